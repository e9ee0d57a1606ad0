<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>AlarmEvents</name>
    <message>
        <source>Нет подключения</source>
        <translation>No connection</translation>
    </message>
    <message>
        <source>Подключено</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>Отключено</source>
        <translation>Disconnected</translation>
    </message>
</context>
<context>
    <name>AlarmPage</name>
    <message>
        <source> Дата</source>
        <translation> Date</translation>
    </message>
    <message>
        <source> Тип</source>
        <translation> Type</translation>
    </message>
    <message>
        <source> Канал</source>
        <translation> Channel</translation>
    </message>
    <message>
        <source> Статус</source>
        <translation> Status</translation>
    </message>
    <message>
        <source>Отключить события</source>
        <translation>Disable events</translation>
    </message>
    <message>
        <source>Включить события</source>
        <translation>Enable events</translation>
    </message>
    <message>
        <source>Enable events</source>
        <translation>Enable events</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source> Channels events </source>
        <translation> Channels events </translation>
    </message>
    <message>
        <source>Motion</source>
        <translation>Motion</translation>
    </message>
    <message>
        <source>Blind</source>
        <translation>Blind</translation>
    </message>
    <message>
        <source>Video loss</source>
        <translation>Video loss</translation>
    </message>
    <message>
        <source>Alarm in</source>
        <translation>Alarm in</translation>
    </message>
    <message>
        <source>VideoAnalyze</source>
        <translation>VideoAnalyze</translation>
    </message>
    <message>
        <source>Human</source>
        <translation>Human</translation>
    </message>
    <message>
        <source> Device errors </source>
        <translation> Device errors </translation>
    </message>
    <message>
        <source>IP conflict</source>
        <translation>IP conflict</translation>
    </message>
    <message>
        <source>Storage failure</source>
        <translation>Storage failure</translation>
    </message>
    <message>
        <source>Storage not exist</source>
        <translation>Storage not exist</translation>
    </message>
    <message>
        <source>Disk full</source>
        <translation>Disk full</translation>
    </message>
    <message>
        <source>Connection failure</source>
        <translation>Connection failure</translation>
    </message>
</context>
<context>
    <name>CameraPage</name>
    <message>
        <source>Неверный битрейт: «%1»</source>
        <translation>Invalid bit rate: «%1»</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>None</translation>
    </message>
    <message>
        <source>Яркость: </source>
        <translation>Brightness: </translation>
    </message>
    <message>
        <source>Туман: </source>
        <translation>Fog: </translation>
    </message>
    <message>
        <source>Шум день: </source>
        <translation>Noise day: </translation>
    </message>
    <message>
        <source>Шум ночь: </source>
        <translation>Noise night: </translation>
    </message>
    <message>
        <source>Чувствит: </source>
        <translation>Sensitivity: </translation>
    </message>
    <message>
        <source>Умный: </source>
        <translation>Smart: </translation>
    </message>
    <message>
        <source>Переключ: </source>
        <translation>Switch: </translation>
    </message>
    <message>
        <source>авто</source>
        <translation>auto</translation>
    </message>
    <message>
        <source>внутренний</source>
        <translation>indoor</translation>
    </message>
    <message>
        <source>уличный</source>
        <translation>outdoor</translation>
    </message>
    <message>
        <source>нет</source>
        <translation>none</translation>
    </message>
    <message>
        <source>низкий</source>
        <translation>low</translation>
    </message>
    <message>
        <source>средний</source>
        <translation>medium</translation>
    </message>
    <message>
        <source>высокий</source>
        <translation>high</translation>
    </message>
    <message>
        <source>датчик ик</source>
        <translation>IR sensor</translation>
    </message>
    <message>
        <source>цвет</source>
        <translation>colour</translation>
    </message>
    <message>
        <source>ч/б</source>
        <translation>B/W</translation>
    </message>
    <message>
        <source>умная тревога</source>
        <translation>smart alarm</translation>
    </message>
    <message>
        <source>умная регул.</source>
        <translation>smart adjust</translation>
    </message>
    <message>
        <source>умная ик</source>
        <translation>smart IR</translation>
    </message>
    <message>
        <source>Не менять</source>
        <translation>Keep</translation>
    </message>
    <message>
        <source>По умолчанию</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>Верх лево</source>
        <translation>Top left</translation>
    </message>
    <message>
        <source>Низ лево</source>
        <translation>Bottom left</translation>
    </message>
    <message>
        <source>Верх право</source>
        <translation>Top right</translation>
    </message>
    <message>
        <source>Низ право</source>
        <translation>Bottom right</translation>
    </message>
    <message>
        <source> Encoding </source>
        <translation> Encoding </translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Main</source>
        <translation>Main</translation>
    </message>
    <message>
        <source>Sub</source>
        <translation>Sub</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Frames/sec</source>
        <translation>Frames/sec</translation>
    </message>
    <message>
        <source>Interval</source>
        <translation>Interval</translation>
    </message>
    <message>
        <source>Bitrate</source>
        <translation>Bitrate</translation>
    </message>
    <message>
        <source>Bitrate type</source>
        <translation>Bitrate type</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>Quality</translation>
    </message>
    <message>
        <source>Smart</source>
        <translation>Smart</translation>
    </message>
    <message>
        <source> Format </source>
        <translation> Format </translation>
    </message>
    <message>
        <source>Compression</source>
        <translation>Compression</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>Profile</translation>
    </message>
    <message>
        <source>SNAP size</source>
        <translation>SNAP size</translation>
    </message>
    <message>
        <source> Overlay </source>
        <translation> Overlay </translation>
    </message>
    <message>
        <source>Channel name</source>
        <translation>Channel name</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>Text color</source>
        <translation>Text color</translation>
    </message>
    <message>
        <source> Image </source>
        <translation> Image </translation>
    </message>
    <message>
        <source>Brightness :0</source>
        <translation>Brightness :0</translation>
    </message>
    <message>
        <source>AGC :0</source>
        <translation>AGC :0</translation>
    </message>
    <message>
        <source>DWDR :0</source>
        <translation>DWDR :0</translation>
    </message>
    <message>
        <source>Fog :0</source>
        <translation>Fog :0</translation>
    </message>
    <message>
        <source>Noise day :0</source>
        <translation>Noise day :0</translation>
    </message>
    <message>
        <source>Noise night :0</source>
        <translation>Noise night :0</translation>
    </message>
    <message>
        <source>Sensetive:0</source>
        <translation>Sensitive:0</translation>
    </message>
    <message>
        <source>Smart:0</source>
        <translation>Smart:0</translation>
    </message>
    <message>
        <source>Switch:0</source>
        <translation>Switch:0</translation>
    </message>
    <message>
        <source>Exposure</source>
        <translation>Exposure</translation>
    </message>
    <message>
        <source>Template</source>
        <translation>Template</translation>
    </message>
    <message>
        <source>Shutter</source>
        <translation>Shutter</translation>
    </message>
    <message>
        <source>IRcut</source>
        <translation>IRcut</translation>
    </message>
    <message>
        <source>Day/Night</source>
        <translation>Day/Night</translation>
    </message>
    <message>
        <source>Style</source>
        <translation>Style</translation>
    </message>
    <message>
        <source>Aperture</source>
        <translation>Aperture</translation>
    </message>
    <message>
        <source>Flip</source>
        <translation>Flip</translation>
    </message>
    <message>
        <source>Mirror</source>
        <translation>Mirror</translation>
    </message>
    <message>
        <source>Flicker</source>
        <translation>Flicker</translation>
    </message>
    <message>
        <source>IRcut swap</source>
        <translation>IRcut swap</translation>
    </message>
    <message>
        <source>BLC</source>
        <translation>BLC</translation>
    </message>
</context>
<context>
    <name>Channels</name>
    <message>
        <source>Канал %1: неверный номер порта: «%2»</source>
        <translation>Channel %1: invalid port number: «%2»</translation>
    </message>
    <message>
        <source>Канал %1: неверный номер канала камеры: «%2»</source>
        <translation>Channel %1: invalid camera channel number: «%2»</translation>
    </message>
    <message>
        <source>Настроено цифровых каналов: %1, удалено: %2</source>
        <translation>Digital channels set: %1, removed: %2</translation>
    </message>
    <message>
        <source>Настройка цифровых каналов %1:%2</source>
        <translation>Digital channel setup %1:%2</translation>
    </message>
</context>
<context>
    <name>DeviceList</name>
    <message>
        <source>Найдено широковещательным поиском</source>
        <translation>Found by broadcast search</translation>
    </message>
    <message>
        <source>Найдено поиском по адресам</source>
        <translation>Found by address range search</translation>
    </message>
    <message>
        <source>Из файла списка</source>
        <translation>From list file</translation>
    </message>
    <message>
        <source>Добавлено вручную</source>
        <translation>Added by hand</translation>
    </message>
    <message>
        <source>Адрес устройства в другой подсети, чем адреса ПК: подключиться можно только через маршрутизатор. Перенести устройство в подсеть ПК можно кнопкой &quot;Autorenum&quot; или на странице Network.</source>
        <translation>The device is in another subnet than the PC: it can only be reached through a router. Move it into the PC&apos;s subnet with the &quot;Autorenum&quot; button or on the Network page.</translation>
    </message>
    <message>
        <source>Файл таблицы</source>
        <translation>List file</translation>
    </message>
    <message>
        <source>В файле больше %1 устройств: загружены первые %1.</source>
        <translation>The file holds more than %1 devices: the first %1 are loaded.</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Select All</translation>
    </message>
    <message>
        <source>Cancel All</source>
        <translation>Cancel All</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Impport</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Sort</source>
        <translation>Sort</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>Scan</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>Добавить в список</source>
        <translation>Add to list</translation>
    </message>
    <message>
        <source>Изменить устройство</source>
        <translation>Edit device</translation>
    </message>
    <message>
        <source>Не удалось записать файл</source>
        <translation>Could not write the file</translation>
    </message>
    <message>
        <source>Файл таблицы: %1</source>
        <translation>List file: %1</translation>
    </message>
    <message>
        <source>В кодировке файла (Windows-1251) нет некоторых символов этих имён, в файле они заменены на «?»:
</source>
        <translation>The file&apos;s encoding (Windows-1251) lacks some characters of these names; the file has «?» in their place:
</translation>
    </message>
    <message>
        <source>
… и ещё %1</source>
        <translation>
… and %1 more</translation>
    </message>
    <message>
        <source>Поиск: широковещательный запрос с %1%2%3</source>
        <translation>Search: broadcast request from %1%2%3</translation>
    </message>
    <message>
        <source> - не отправлен: %1</source>
        <translation> - not sent: %1</translation>
    </message>
    <message>
        <source>Поиск: диапазоны %1 (адресов: %2)</source>
        <translation>Search: ranges %1 (addresses: %2)</translation>
    </message>
    <message>
        <source>Поиск: отправлено запросов %1 (%2 широковещательных, %3 по диапазонам)</source>
        <translation>Search: requests sent %1 (%2 broadcast, %3 to ranges)</translation>
    </message>
    <message>
        <source>Поиск: принято датаграмм %1, найдено устройств %2</source>
        <translation>Search: datagrams received %1, devices found %2</translation>
    </message>
    <message>
        <source>Поиск: пропущено датаграмм: коротких %1, не ответов на поиск %2, повторных %3, сверх списка %4</source>
        <translation>Search: datagrams skipped: too short %1, not search replies %2, repeated %3, over the list limit %4</translation>
    </message>
    <message>
        <source>Поиск устройств...</source>
        <translation>Searching for devices...</translation>
    </message>
    <message>
        <source>Поиск устройств... найдено: %1</source>
        <translation>Searching for devices... found: %1</translation>
    </message>
    <message>
        <source>Поиск устройств... найдено: %1 (список заполнен)</source>
        <translation>Searching for devices... found: %1 (list full)</translation>
    </message>
    <message>
        <source>Ответили больше %1 устройств: в список внесены первые %1, ответы остальных пропущены.</source>
        <translation>More than %1 devices answered: the first %1 were listed, the other replies were skipped.</translation>
    </message>
</context>
<context>
    <name>DeviceSession</name>
    <message>
        <source>Устройство не отвечает</source>
        <translation>The device does not answer</translation>
    </message>
    <message>
        <source>Соединение %1</source>
        <translation>Connecting %1</translation>
    </message>
    <message>
        <source>Подключен %1</source>
        <translation>Connected %1</translation>
    </message>
    <message>
        <source>Отключен</source>
        <translation>Disconnected</translation>
    </message>
    <message>
        <source>%1 минут</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <source>%1 часов</source>
        <translation>%1 h</translation>
    </message>
</context>
<context>
    <name>Exchange</name>
    <message>
        <source>%1 - [ UDP ] - Принято: %2 байт</source>
        <translation>%1 - [ UDP ] - Received: %2 bytes</translation>
    </message>
    <message>
        <source>Команда: [ %1 ] - Принято: %2 байт</source>
        <translation>Command: [ %1 ] - Received: %2 bytes</translation>
    </message>
    <message>
        <source>Устройство присылает пакеты, которые не являются ответом</source>
        <translation>The device sends packets that are not the reply</translation>
    </message>
    <message>
        <source>Ответ устройства не получен вовремя</source>
        <translation>No reply from the device in time</translation>
    </message>
    <message>
        <source>Время чтения: %1 мсек.</source>
        <translation>Read time: %1 ms</translation>
    </message>
    <message>
        <source>Команда: [ %1 ] - Передано: %2 байт</source>
        <translation>Command: [ %1 ] - Sent: %2 bytes</translation>
    </message>
</context>
<context>
    <name>Files</name>
    <message>
        <source> (%1 МБ)</source>
        <translation> (%1 MB)</translation>
    </message>
    <message>
        <source>%1 слишком большой: %2. Допустимый размер — не больше %3 МБ.</source>
        <translation>%1 too large: %2. Allowed size: up to %3 MB.</translation>
    </message>
</context>
<context>
    <name>Firmware</name>
    <message>
        <source>Обновить устройство из сети?<byte value="xd"/>
<byte value="xd"/>
Прошивка: %1<byte value="xd"/>
Дата: %2<byte value="xd"/>
Размер: %3 байт</source>
        <translation>Upgrade the device from the network?<byte value="xd"/>
<byte value="xd"/>
Firmware: %1<byte value="xd"/>
Date: %2<byte value="xd"/>
Size: %3 bytes</translation>
    </message>
    <message>
        <source>Обновить устройство из файла?<byte value="xd"/>
<byte value="xd"/>
Прошивка: %1<byte value="xd"/>
Размер: %2 байт</source>
        <translation>Upgrade the device from a file?<byte value="xd"/>
<byte value="xd"/>
Firmware: %1<byte value="xd"/>
Size: %2 bytes</translation>
    </message>
    <message>
        <source>Файл: %1 - %2</source>
        <translation>File: %1 - %2</translation>
    </message>
    <message>
        <source>Загрузка: %1%</source>
        <translation>Uploading: %1%</translation>
    </message>
    <message>
        <source>Обновление: %1%</source>
        <translation>Upgrading: %1%</translation>
    </message>
    <message>
        <source>Устройство перестало сообщать о ходе обновления</source>
        <translation>The device stopped reporting the upgrade progress</translation>
    </message>
</context>
<context>
    <name>Fleet</name>
    <message>
        <source>%1; не подтверждено: %2</source>
        <translation>%1; not confirmed: %2</translation>
    </message>
    <message>
        <source>Отправлено до остановки, не проверено</source>
        <translation>Sent before the stop, not checked</translation>
    </message>
    <message>
        <source>Отправлено до остановки</source>
        <translation>Sent before the stop</translation>
    </message>
    <message>
        <source>Отменено</source>
        <translation>Cancelled</translation>
    </message>
    <message>
        <source>%1 с</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>вход не принят %1</source>
        <translation>login refused %1</translation>
    </message>
    <message>
        <source>устройство не отвечает на вход (%1)</source>
        <translation>device does not answer the login (%1)</translation>
    </message>
    <message>
        <source>Пароль успешно изменен</source>
        <translation>Password changed</translation>
    </message>
    <message>
        <source>новый пароль не принят, старый принят</source>
        <translation>new password refused, old one accepted</translation>
    </message>
    <message>
        <source>новый пароль не принят %1</source>
        <translation>new password refused %1</translation>
    </message>
    <message>
        <source>Время установлено %1</source>
        <translation>Time set %1</translation>
    </message>
    <message>
        <source>устройство не сообщает время %1</source>
        <translation>device does not report its time %1</translation>
    </message>
    <message>
        <source>время устройства не читается: %1</source>
        <translation>device time cannot be read: %1</translation>
    </message>
    <message>
        <source>часы устройства показывают %1</source>
        <translation>device clock shows %1</translation>
    </message>
    <message>
        <source>время работы %1 мин</source>
        <translation>running for %1 min</translation>
    </message>
    <message>
        <source>Устройство перезагружено</source>
        <translation>Device rebooted</translation>
    </message>
    <message>
        <source>устройство не вернулось за %1</source>
        <translation>device did not come back within %1</translation>
    </message>
    <message>
        <source>устройство не перезагрузилось за %1 (%2)</source>
        <translation>device did not reboot within %1 (%2)</translation>
    </message>
    <message>
        <source>Настройки сброшены; %1</source>
        <translation>Settings reset; %1</translation>
    </message>
    <message>
        <source>Настройки сброшены</source>
        <translation>Settings reset</translation>
    </message>
    <message>
        <source>Настройки успешно загружены</source>
        <translation>Settings uploaded</translation>
    </message>
    <message>
        <source>Новый IP: %1</source>
        <translation>New IP: %1</translation>
    </message>
    <message>
        <source>не найдено по новому адресу</source>
        <translation>not found at the new address</translation>
    </message>
    <message>
        <source>Ошибка скачивания</source>
        <translation>Download failed</translation>
    </message>
    <message>
        <source>Файл настроек: %1</source>
        <translation>Settings file: %1</translation>
    </message>
    <message>
        <source>вход не принят (Ret %1)</source>
        <translation>login refused (Ret %1)</translation>
    </message>
    <message>
        <source>версия прошивки не изменилась (%1)</source>
        <translation>firmware version unchanged (%1)</translation>
    </message>
    <message>
        <source>устройство не вернулось после обновления</source>
        <translation>device did not come back after the upgrade</translation>
    </message>
    <message>
        <source>Выбрано устройств: %1<byte value="xd"/>Выполнено успешно: %2<byte value="xd"/>Обнаружены ошибки: %3</source>
        <translation>Devices selected: %1<byte value="xd"/>Succeeded: %2<byte value="xd"/>Errors found: %3</translation>
    </message>
    <message>
        <source>Выбрано устройств: %1<byte value="xd"/>Пропущено: %2<byte value="xd"/>Выполнено успешно: %3<byte value="xd"/>Обнаружены ошибки: %4</source>
        <translation>Devices selected: %1<byte value="xd"/>Skipped: %2<byte value="xd"/>Succeeded: %3<byte value="xd"/>Errors found: %4</translation>
    </message>
    <message>
        <source>%1: %2 устройств</source>
        <translation>%1: %2 devices</translation>
    </message>
    <message>
        <source>Прервано</source>
        <translation>Interrupted</translation>
    </message>
    <message>
        <source> (Ret %1)</source>
        <translation> (Ret %1)</translation>
    </message>
    <message>
        <source>Нет данных для сохранения</source>
        <translation>No data to save</translation>
    </message>
    <message>
        <source>Save Results</source>
        <translation>Save Results</translation>
    </message>
    <message>
        <source>CSV (*.csv);;JSON (*.json)</source>
        <translation>CSV (*.csv);;JSON (*.json)</translation>
    </message>
    <message>
        <source>Результаты: %1</source>
        <translation>Results: %1</translation>
    </message>
    <message>
        <source>Смена пароля</source>
        <translation>Password change</translation>
    </message>
    <message>
        <source>Автонумерация</source>
        <translation>Auto-numbering</translation>
    </message>
    <message>
        <source>Журнал прерванного запуска не читается: %1</source>
        <translation>The interrupted run&apos;s journal cannot be read: %1</translation>
    </message>
    <message>
        <source>%1 прервана: готово %2 из %3 устройств. Продолжить?</source>
        <translation>%1 was interrupted: %2 of %3 devices done. Continue?</translation>
    </message>
    <message>
        <source>Продолжить</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>Отказаться</source>
        <translation>Discard</translation>
    </message>
    <message>
        <source>Нажмите «Autorenum»: готовые устройства пропускаются</source>
        <translation>Press «Autorenum»: devices already done are skipped</translation>
    </message>
    <message>
        <source>Введите пароль и новый пароль и нажмите «Change»: готовые устройства пропускаются</source>
        <translation>Enter the password and the new password and press «Change»: devices already done are skipped</translation>
    </message>
    <message>
        <source>Журнал запуска не ведётся: %1</source>
        <translation>The run is not journaled: %1</translation>
    </message>
    <message>
        <source>Устройство не выбрано</source>
        <translation>No device selected</translation>
    </message>
    <message>
        <source>Продолжить смену пароля: устройств %1?</source>
        <translation>Continue the password change: %1 devices?</translation>
    </message>
    <message>
        <source>Сменить пароль %1 устройств?</source>
        <translation>Change the password of %1 devices?</translation>
    </message>
    <message>
        <source>%1, продолжить?</source>
        <translation>%1, continue?</translation>
    </message>
    <message>
        <source>Устройство не отвечает, продолжить дальше?</source>
        <translation>The device does not answer, go on?</translation>
    </message>
    <message>
        <source>Возможно только в режиме UDP</source>
        <translation>Only possible in UDP mode</translation>
    </message>
    <message>
        <source>Template (*.json)</source>
        <translation>Template (*.json)</translation>
    </message>
    <message>
        <source>Template</source>
        <translation>Template</translation>
    </message>
    <message>
        <source>Capture from connected device...</source>
        <translation>Capture from connected device...</translation>
    </message>
    <message>
        <source>Audit ticked devices...</source>
        <translation>Audit ticked devices...</translation>
    </message>
    <message>
        <source>Apply to ticked devices...</source>
        <translation>Apply to ticked devices...</translation>
    </message>
    <message>
        <source>Нет подключения к устройству</source>
        <translation>Not connected to a device</translation>
    </message>
    <message>
        <source>Save Template</source>
        <translation>Save Template</translation>
    </message>
    <message>
        <source>Шаблон сохранен: %1 разделов, %2 ключей</source>
        <translation>Template saved: %1 sections, %2 keys</translation>
    </message>
    <message>
        <source>Open Template</source>
        <translation>Open Template</translation>
    </message>
    <message>
        <source>Записать %1 отличающихся ключей на %2 устройств?</source>
        <translation>Write %1 differing keys to %2 devices?</translation>
    </message>
    <message>
        <source>Записать отличающиеся ключи шаблона (в нем %1 ключей) на %2 устройств?</source>
        <translation>Write the template&apos;s differing keys (it has %1 keys) to %2 devices?</translation>
    </message>
    <message>
        <source>Выбрано устройств: %1<byte value="xd"/>Записано и проверено: %2<byte value="xd"/>Обнаружены ошибки: %3</source>
        <translation>Devices selected: %1<byte value="xd"/>Written and verified: %2<byte value="xd"/>Errors found: %3</translation>
    </message>
    <message>
        <source>Выбрано устройств: %1<byte value="xd"/>Как в шаблоне: %2<byte value="xd"/>Отличаются: %3<byte value="xd"/>Обнаружены ошибки: %4</source>
        <translation>Devices selected: %1<byte value="xd"/>As in template: %2<byte value="xd"/>Differ: %3<byte value="xd"/>Errors found: %4</translation>
    </message>
    <message>
        <source>Применение шаблона</source>
        <translation>Applying template</translation>
    </message>
    <message>
        <source>Проверка по шаблону</source>
        <translation>Template audit</translation>
    </message>
    <message>
        <source>Не записались:</source>
        <translation>Not written:</translation>
    </message>
    <message>
        <source>Как в шаблоне</source>
        <translation>As in template</translation>
    </message>
</context>
<context>
    <name>FleetWindowRun</name>
    <message>
        <source>%1 из %2, ошибок: %3</source>
        <translation>%1 of %2, errors: %3</translation>
    </message>
    <message>
        <source>, осталось %1 с</source>
        <translation>, %1 s left</translation>
    </message>
</context>
<context>
    <name>FocusAssistantBar</name>
    <message>
        <source>пик %1</source>
        <translation>peak %1</translation>
    </message>
    <message>
        <source>Резкость сейчас</source>
        <translation>Sharpness now</translation>
    </message>
    <message>
        <source>Лучшая резкость; щелчок начинает поиск заново</source>
        <translation>Best sharpness; a click starts the search again</translation>
    </message>
    <message>
        <source>Резкость сейчас в процентах от лучшей</source>
        <translation>Sharpness now as a percentage of the best</translation>
    </message>
    <message>
        <source>Резкость за последние 30 с</source>
        <translation>Sharpness over the last 30 s</translation>
    </message>
    <message>
        <source>◀ пик пройден</source>
        <translation>◀ peak passed</translation>
    </message>
    <message>
        <source>Резкость прошла пик и падает: поверните объектив назад</source>
        <translation>Sharpness passed its peak and is falling: turn the lens back</translation>
    </message>
</context>
<context>
    <name>Input</name>
    <message>
        <source>Недопустимые символы (кавычки) в «%1»</source>
        <translation>Characters not allowed (quotes) in «%1»</translation>
    </message>
    <message>
        <source>Недопустимые символы (кавычки, обратная черта) в «%1»</source>
        <translation>Characters not allowed (quotes, backslash) in «%1»</translation>
    </message>
    <message>
        <source>Неверный номер порта: «%1»</source>
        <translation>Invalid port number: «%1»</translation>
    </message>
    <message>
        <source>Неверный IP адрес: «%1»</source>
        <translation>Invalid IP address: «%1»</translation>
    </message>
</context>
<context>
    <name>LogPage</name>
    <message>
        <source>Лог</source>
        <translation>Log</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Save Log</source>
        <translation>Save Log</translation>
    </message>
    <message>
        <source>Save Results</source>
        <translation>Save Results</translation>
    </message>
    <message>
        <source>Нет данных для сохранения</source>
        <translation>Nothing to save</translation>
    </message>
    <message>
        <source>Файл лог: %1</source>
        <translation>Log file: %1</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>есть</source>
        <translation>on</translation>
    </message>
    <message>
        <source>нет</source>
        <translation>off</translation>
    </message>
    <message>
        <source>Внутренняя ошибка программы: %1</source>
        <translation>Internal program error: %1</translation>
    </message>
    <message>
        <source>unknown exception</source>
        <translation>unknown exception</translation>
    </message>
    <message>
        <source>Torvin_LQ Portable version (2020)</source>
        <translation>Torvin_LQ Portable version (2020)</translation>
    </message>
    <message>
        <source> - made by the Torvin_LQ team</source>
        <translation> - made by the Torvin_LQ team</translation>
    </message>
    <message>
        <source>System</source>
        <translation>System</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>Camera</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>Network</translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation>Alarm</translation>
    </message>
    <message>
        <source>PTZ</source>
        <translation>PTZ</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Тест</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Log</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>User</source>
        <translation>User</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>New password</source>
        <translation>New password</translation>
    </message>
    <message>
        <source>Autorenum</source>
        <translation>Autorenum</translation>
    </message>
    <message>
        <source>Start IP</source>
        <translation>Start IP</translation>
    </message>
    <message>
        <source>Interface</source>
        <translation>Interface</translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>Save params</source>
        <translation>Save params</translation>
    </message>
    <message>
        <source>Update program</source>
        <translation>Update program</translation>
    </message>
    <message>
        <source>OpenDir</source>
        <translation>OpenDir</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Telnet:</source>
        <translation>Telnet:</translation>
    </message>
    <message>
        <source>Настройки успешно сохранены</source>
        <translation>Settings saved</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>&apos;%1&apos; is not a valid integer value</translation>
    </message>
    <message>
        <source>Telnet: %1</source>
        <translation>Telnet: %1</translation>
    </message>
    <message>
        <source>Не удалось записать файл</source>
        <translation>Could not write the file</translation>
    </message>
    <message>
        <source>Не удалось прочитать файл</source>
        <translation>Could not read the file</translation>
    </message>
</context>
<context>
    <name>Maintenance</name>
    <message>
        <source>Журнал удален</source>
        <translation>Log deleted</translation>
    </message>
    <message>
        <source>Файл настроек</source>
        <translation>Settings file</translation>
    </message>
    <message>
        <source>Настройки успешно загружены</source>
        <translation>Settings uploaded</translation>
    </message>
    <message>
        <source>Устройство перезагружено</source>
        <translation>Device rebooted</translation>
    </message>
    <message>
        <source>Время установлено %1</source>
        <translation>Time set %1</translation>
    </message>
    <message>
        <source>Пароль успешно изменен</source>
        <translation>Password changed</translation>
    </message>
    <message>
        <source>Общие</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Пользователи</source>
        <translation>Users</translation>
    </message>
    <message>
        <source>Сеть</source>
        <translation>Network</translation>
    </message>
    <message>
        <source>Сетевые службы</source>
        <translation>Network services</translation>
    </message>
    <message>
        <source>Настройки тревоги</source>
        <translation>Alarm settings</translation>
    </message>
    <message>
        <source>Запись</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>Дисплей</source>
        <translation>Display</translation>
    </message>
    <message>
        <source>Компрессия</source>
        <translation>Compression</translation>
    </message>
    <message>
        <source>Настройки камеры</source>
        <translation>Camera settings</translation>
    </message>
    <message>
        <source>Настройки сброшены</source>
        <translation>Settings reset</translation>
    </message>
    <message>
        <source>Устройство не прислало снимок</source>
        <translation>The device sent no snapshot</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Bin Files (*.bin)</source>
        <translation>Bin Files (*.bin)</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>&apos;%1&apos; is not a valid integer value</translation>
    </message>
    <message>
        <source>Ожидание обновления...</source>
        <translation>Waiting for the upgrade...</translation>
    </message>
    <message>
        <source>Запрос наличия обновлений...</source>
        <translation>Checking for updates...</translation>
    </message>
    <message>
        <source>Обновлений не найдено</source>
        <translation>No updates found</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Ожидание прошивки из сети...</source>
        <translation>Waiting for firmware from the network...</translation>
    </message>
    <message>
        <source>Ожидание загрузки</source>
        <translation>Waiting for upload</translation>
    </message>
    <message>
        <source>файл пуст</source>
        <translation>the file is empty</translation>
    </message>
    <message>
        <source>Не удалось прочитать файл</source>
        <translation>Could not read the file</translation>
    </message>
    <message>
        <source>Перезагрузить устройство?</source>
        <translation>Reboot the device?</translation>
    </message>
    <message>
        <source>Сбросить настройки</source>
        <translation>Reset settings</translation>
    </message>
    <message>
        <source>Требуется перезагрузить устройство</source>
        <translation>The device needs a reboot</translation>
    </message>
    <message>
        <source>Пароли одинаковые</source>
        <translation>The passwords are the same</translation>
    </message>
    <message>
        <source>Журнал пуст</source>
        <translation>The log is empty</translation>
    </message>
    <message>
        <source>Файл журнала: %1</source>
        <translation>Log file: %1</translation>
    </message>
    <message>
        <source>Ошибка скачивания</source>
        <translation>Download failed</translation>
    </message>
    <message>
        <source>Файл настроек: %1</source>
        <translation>Settings file: %1</translation>
    </message>
    <message>
        <source>Config Files (*.cfg)</source>
        <translation>Config Files (*.cfg)</translation>
    </message>
    <message>
        <source>Файл настроек: %1 - Загрузка: 100%</source>
        <translation>Settings file: %1 - Upload: 100%</translation>
    </message>
</context>
<context>
    <name>NetworkPage</name>
    <message>
        <source>WiFi IP адрес изменен</source>
        <translation>WiFi IP address changed</translation>
    </message>
    <message>
        <source>Lan IP адрес изменен</source>
        <translation>LAN IP address changed</translation>
    </message>
    <message>
        <source> SSID</source>
        <translation> SSID</translation>
    </message>
    <message>
        <source> RSSI</source>
        <translation> RSSI</translation>
    </message>
    <message>
        <source> Ch</source>
        <translation> Ch</translation>
    </message>
    <message>
        <source> Auth</source>
        <translation> Auth</translation>
    </message>
    <message>
        <source> Type</source>
        <translation> Type</translation>
    </message>
    <message>
        <source>RTSP</source>
        <translation>RTSP</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>HTTP port</source>
        <translation>HTTP port</translation>
    </message>
    <message>
        <source>TCP port</source>
        <translation>TCP port</translation>
    </message>
    <message>
        <source>UDP port</source>
        <translation>UDP port</translation>
    </message>
    <message>
        <source>RTSP port</source>
        <translation>RTSP port</translation>
    </message>
    <message>
        <source> LAN </source>
        <translation> LAN </translation>
    </message>
    <message>
        <source>DHCP</source>
        <translation>DHCP</translation>
    </message>
    <message>
        <source>IPAdaptive</source>
        <translation>IPAdaptive</translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>PC IP +1</source>
        <translation>PC IP +1</translation>
    </message>
    <message>
        <source>Mask</source>
        <translation>Mask</translation>
    </message>
    <message>
        <source>Default settings</source>
        <translation>Default settings</translation>
    </message>
    <message>
        <source>GW</source>
        <translation>GW</translation>
    </message>
    <message>
        <source>Copy gateway to DNS</source>
        <translation>Copy gateway to DNS</translation>
    </message>
    <message>
        <source>DNS1</source>
        <translation>DNS1</translation>
    </message>
    <message>
        <source>Google DNS</source>
        <translation>Google DNS</translation>
    </message>
    <message>
        <source>DNS2</source>
        <translation>DNS2</translation>
    </message>
    <message>
        <source>Upgrade</source>
        <translation>Upgrade</translation>
    </message>
    <message>
        <source>Auto Upgrade</source>
        <translation>Auto Upgrade</translation>
    </message>
    <message>
        <source>NAT</source>
        <translation>NAT</translation>
    </message>
    <message>
        <source>PMS</source>
        <translation>PMS</translation>
    </message>
    <message>
        <source>NTP</source>
        <translation>NTP</translation>
    </message>
    <message>
        <source> WiFi </source>
        <translation> WiFi </translation>
    </message>
    <message>
        <source>Wifi</source>
        <translation>Wifi</translation>
    </message>
    <message>
        <source>SSID name</source>
        <translation>SSID name</translation>
    </message>
    <message>
        <source>password</source>
        <translation>password</translation>
    </message>
    <message>
        <source>Auth</source>
        <translation>Auth</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>Scan</translation>
    </message>
    <message>
        <source> WiFi connected </source>
        <translation> WiFi connected </translation>
    </message>
    <message>
        <source>Настройка сети по UDP...</source>
        <translation>Setting up the network over UDP...</translation>
    </message>
    <message>
        <source>UDP ответ не получен</source>
        <translation>No UDP reply received</translation>
    </message>
    <message>
        <source>IP выходит за диапазон</source>
        <translation>IP is out of range</translation>
    </message>
</context>
<context>
    <name>Prompts</name>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>Ptz</name>
    <message>
        <source>PTZ %1 успешно</source>
        <translation>PTZ %1 done</translation>
    </message>
</context>
<context>
    <name>PtzPage</name>
    <message>
        <source>Step: %1</source>
        <translation>Step: %1</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>ON</source>
        <translation>ON</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>OFF</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Focusing</source>
        <translation>Focusing</translation>
    </message>
    <message>
        <source>Aperture</source>
        <translation>Aperture</translation>
    </message>
    <message>
        <source>Panorama</source>
        <translation>Panorama</translation>
    </message>
    <message>
        <source>Reverse directions</source>
        <translation>Reverse directions</translation>
    </message>
</context>
<context>
    <name>Renumber</name>
    <message>
        <source>IP выходит за диапазон</source>
        <translation>IP out of range</translation>
    </message>
    <message>
        <source>Не указана маска (поле Submask пусто)</source>
        <translation>No mask (Submask field empty)</translation>
    </message>
    <message>
        <source>Не указан шлюз (поле GateWay пусто)</source>
        <translation>No gateway (GateWay field empty)</translation>
    </message>
    <message>
        <source>Отсутсвует маска или шлюз</source>
        <translation>Mask or gateway missing</translation>
    </message>
    <message>
        <source>Неверная маска: «%1»</source>
        <translation>Invalid mask: «%1»</translation>
    </message>
    <message>
        <source>Неверный шлюз: «%1»</source>
        <translation>Invalid gateway: «%1»</translation>
    </message>
    <message>
        <source>Автонумеровать %1 устройств?<byte value="xd"/>Будет пропущено: %2<byte value="xd"/>IP диапазон: %3 - %4<byte value="xd"/>Маска: %5<byte value="xd"/>Шлюз: %6</source>
        <translation>Renumber %1 devices?<byte value="xd"/>To be skipped: %2<byte value="xd"/>IP range: %3 - %4<byte value="xd"/>Mask: %5<byte value="xd"/>Gateway: %6</translation>
    </message>
    <message>
        <source>Новый IP: %1</source>
        <translation>New IP: %1</translation>
    </message>
    <message>
        <source>UDP ответ не получен</source>
        <translation>No UDP reply</translation>
    </message>
    <message>
        <source>Пропущено</source>
        <translation>Skipped</translation>
    </message>
</context>
<context>
    <name>ReturnCodes</name>
    <message>
        <source>ОК</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Неизвестная ошибка</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>Не поддерживается в версии</source>
        <translation>Not supported by this version</translation>
    </message>
    <message>
        <source>Незаконный запрос</source>
        <translation>Invalid request</translation>
    </message>
    <message>
        <source>Пользователь авторизован</source>
        <translation>User already logged in</translation>
    </message>
    <message>
        <source>Пользователь не залогинен</source>
        <translation>User not logged in</translation>
    </message>
    <message>
        <source>Ошибка имени пользователя и пароля</source>
        <translation>Wrong user name or password</translation>
    </message>
    <message>
        <source>Нет разрешения</source>
        <translation>No permission</translation>
    </message>
    <message>
        <source>Тайм-аут</source>
        <translation>Timed out</translation>
    </message>
    <message>
        <source>Поиск не удалось, не найдено ни одного соответствующего файла</source>
        <translation>Search failed, no matching file found</translation>
    </message>
    <message>
        <source>Найти успех, вернуть все файлы</source>
        <translation>Search succeeded, all files returned</translation>
    </message>
    <message>
        <source>Найти успех, вернуть несколько файлов</source>
        <translation>Search succeeded, some files returned</translation>
    </message>
    <message>
        <source>Пользователь уже существует</source>
        <translation>User already exists</translation>
    </message>
    <message>
        <source>Пользователь не существует</source>
        <translation>User does not exist</translation>
    </message>
    <message>
        <source>Группа пользователей уже существует</source>
        <translation>User group already exists</translation>
    </message>
    <message>
        <source>Группа пользователей не существует</source>
        <translation>User group does not exist</translation>
    </message>
    <message>
        <source>Ошибка формата сообщения</source>
        <translation>Message format error</translation>
    </message>
    <message>
        <source>Протокол PTZ не установлен</source>
        <translation>PTZ protocol not set</translation>
    </message>
    <message>
        <source>Не найдено файлов</source>
        <translation>No files found</translation>
    </message>
    <message>
        <source>Настроен как включенный</source>
        <translation>Already enabled</translation>
    </message>
    <message>
        <source>MEDIA_CHN_NOTCONNECT Цифровой канал не подключен</source>
        <translation>MEDIA_CHN_NOTCONNECT Digital channel not connected</translation>
    </message>
    <message>
        <source>Успешно, устройство необходимо перезагрузить</source>
        <translation>Succeeded, the device must be rebooted</translation>
    </message>
    <message>
        <source>Пароль неверный</source>
        <translation>Wrong password</translation>
    </message>
    <message>
        <source>Незаконный пользователь</source>
        <translation>Invalid user</translation>
    </message>
    <message>
        <source>Пользователь заблокирован</source>
        <translation>User locked</translation>
    </message>
    <message>
        <source>Пользователей в черном списке</source>
        <translation>User blacklisted</translation>
    </message>
    <message>
        <source>Имя пользователя уже залогинено</source>
        <translation>User name already logged in</translation>
    </message>
    <message>
        <source>Незаконный ввод</source>
        <translation>Invalid input</translation>
    </message>
    <message>
        <source>Дублирование индекса, если добавляемый пользователь уже существует и т. Д.</source>
        <translation>Duplicate entry, e.g. the user to add already exists</translation>
    </message>
    <message>
        <source>Объект не существует, когда используется для запроса</source>
        <translation>Object to query does not exist</translation>
    </message>
    <message>
        <source>Объект не существует</source>
        <translation>Object does not exist</translation>
    </message>
    <message>
        <source>Аккаунт используется</source>
        <translation>Account in use</translation>
    </message>
    <message>
        <source>Подмножество вне диапазона Вне групповых разрешений и т. Д.)</source>
        <translation>Permissions beyond the group&apos;s (subset out of range)</translation>
    </message>
    <message>
        <source>Неверный пароль</source>
        <translation>Wrong password</translation>
    </message>
    <message>
        <source>Пароли не совпадают</source>
        <translation>Passwords do not match</translation>
    </message>
    <message>
        <source>Зарезервированный аккаунт</source>
        <translation>Reserved account</translation>
    </message>
    <message>
        <source>Команда незаконна</source>
        <translation>Invalid command</translation>
    </message>
    <message>
        <source>Домофон включен</source>
        <translation>Intercom on</translation>
    </message>
    <message>
        <source>Домофон не включен</source>
        <translation>Intercom off</translation>
    </message>
    <message>
        <source>Начал модернизацию</source>
        <translation>Upgrade started</translation>
    </message>
    <message>
        <source>Обновление не началось</source>
        <translation>Upgrade not started</translation>
    </message>
    <message>
        <source>Ошибка обновления данных</source>
        <translation>Upgrade data error</translation>
    </message>
    <message>
        <source>Не удалось обновить</source>
        <translation>Upgrade failed</translation>
    </message>
    <message>
        <source>Обновление выполнено успешно</source>
        <translation>Upgrade succeeded</translation>
    </message>
    <message>
        <source>Восстановление не удалось по умолчанию</source>
        <translation>Restoring defaults failed</translation>
    </message>
    <message>
        <source>Устройство необходимо перезапустить</source>
        <translation>The device must be restarted</translation>
    </message>
    <message>
        <source>Нелегальная конфигурация по умолчанию</source>
        <translation>Invalid default configuration</translation>
    </message>
    <message>
        <source>Приложение необходимо перезапустить</source>
        <translation>The application must be restarted</translation>
    </message>
    <message>
        <source>Требуется перезагрузка устройства</source>
        <translation>Device reboot required</translation>
    </message>
    <message>
        <source>Ошибка записи файла</source>
        <translation>File write error</translation>
    </message>
    <message>
        <source>Функция не поддерживается</source>
        <translation>Feature not supported</translation>
    </message>
    <message>
        <source>Проверка не удалась</source>
        <translation>Verification failed</translation>
    </message>
    <message>
        <source>Конфигурация не существует</source>
        <translation>Configuration does not exist</translation>
    </message>
    <message>
        <source>Ошибка разбора конфигурации</source>
        <translation>Configuration parse error</translation>
    </message>
</context>
<context>
    <name>Session</name>
    <message>
        <source>Ошибка обмена!</source>
        <translation>Exchange error!</translation>
    </message>
    <message>
        <source>Ошибка обмена</source>
        <translation>Exchange error</translation>
    </message>
    <message>
        <source>Отключен</source>
        <translation>Disconnected</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Устройство обновляется,<byte value="xd"/>все равно отключиться?</source>
        <translation>The device is updating,<byte value="xd"/>disconnect anyway?</translation>
    </message>
    <message>
        <source>Подключение невозможно, адрес или порт повторяется</source>
        <translation>Cannot connect: the address or port is repeated</translation>
    </message>
    <message>
        <source>Нет подключения!</source>
        <translation>No connection!</translation>
    </message>
    <message>
        <source>Соединение отсутствует!</source>
        <translation>Connection lost!</translation>
    </message>
    <message>
        <source>Устройство обновляется,<byte value="xd"/>все равно закрыть программу?</source>
        <translation>The device is updating,<byte value="xd"/>close the program anyway?</translation>
    </message>
</context>
<context>
    <name>SettingsPage</name>
    <message>
        <source>Check and download program updates</source>
        <translation>Check and download program updates</translation>
    </message>
    <message>
        <source>Open the last device list file</source>
        <translation>Open the last device list file</translation>
    </message>
    <message>
        <source>Sync time on save param</source>
        <translation>Sync time on save param</translation>
    </message>
    <message>
        <source>Start video on connect</source>
        <translation>Start video on connect</translation>
    </message>
    <message>
        <source>Start alarm event on connect</source>
        <translation>Start alarm event on connect</translation>
    </message>
    <message>
        <source>As designed</source>
        <translation>As designed</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Takes effect at the next start</source>
        <translation>Takes effect at the next start</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>UDP search timeout</source>
        <translation>UDP search timeout</translation>
    </message>
    <message>
        <source>UDP search count</source>
        <translation>UDP search count</translation>
    </message>
    <message>
        <source>Address ranges the search asks one by one besides the broadcast</source>
        <translation>Address ranges the search asks one by one besides the broadcast</translation>
    </message>
    <message>
        <source>Ranges</source>
        <translation>Ranges</translation>
    </message>
    <message>
        <source>Search timeout through NVR</source>
        <translation>Search timeout through NVR</translation>
    </message>
    <message>
        <source>TCP connect timeout</source>
        <translation>TCP connect timeout</translation>
    </message>
    <message>
        <source>TCP read timeout</source>
        <translation>TCP read timeout</translation>
    </message>
    <message>
        <source>Read timeout during Update FW</source>
        <translation>Read timeout during Update FW</translation>
    </message>
    <message>
        <source> Default LAN settings </source>
        <translation> Default LAN settings </translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>Mask</source>
        <translation>Mask</translation>
    </message>
    <message>
        <source>GW</source>
        <translation>GW</translation>
    </message>
    <message>
        <source>DNS1</source>
        <translation>DNS1</translation>
    </message>
    <message>
        <source>DNS2</source>
        <translation>DNS2</translation>
    </message>
    <message>
        <source>Disable DCHP and IPAdaptive</source>
        <translation>Disable DCHP and IPAdaptive</translation>
    </message>
    <message>
        <source>Settings and files: %1</source>
        <translation>Settings and files: %1</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;home&quot;&gt;Torvin_LQ home page&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;home&quot;&gt;Torvin_LQ home page&lt;/a&gt;</translation>
    </message>
    <message>
        <source>Файл настроек</source>
        <translation>Settings file</translation>
    </message>
    <message>
        <source> Он не прочитан: действуют настройки по умолчанию, при выходе файл будет записан заново.</source>
        <translation> It was not read: default settings apply, and the file will be rewritten on exit.</translation>
    </message>
    <message>
        <source>Не удалось записать файл настроек</source>
        <translation>Could not write the settings file</translation>
    </message>
</context>
<context>
    <name>SystemPage</name>
    <message>
        <source>Включить Telnet</source>
        <translation>Enable Telnet</translation>
    </message>
    <message>
        <source>Отключить Telnet</source>
        <translation>Disable Telnet</translation>
    </message>
    <message>
        <source> Device </source>
        <translation> Device </translation>
    </message>
    <message>
        <source>Platform</source>
        <translation>Platform</translation>
    </message>
    <message>
        <source>Cloud ID</source>
        <translation>Cloud ID</translation>
    </message>
    <message>
        <source>System version</source>
        <translation>System version</translation>
    </message>
    <message>
        <source>Build date</source>
        <translation>Build date</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Channels</source>
        <translation>Channels</translation>
    </message>
    <message>
        <source>On the go</source>
        <translation>On the go</translation>
    </message>
    <message>
        <source> Settings </source>
        <translation> Settings </translation>
    </message>
    <message>
        <source>Date format</source>
        <translation>Date format</translation>
    </message>
    <message>
        <source>Separator</source>
        <translation>Separator</translation>
    </message>
    <message>
        <source>Timezone</source>
        <translation>Timezone</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>TV standard</source>
        <translation>TV standard</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Period and reboot time</source>
        <translation>Period and reboot time</translation>
    </message>
    <message>
        <source>Download settings</source>
        <translation>Download settings</translation>
    </message>
    <message>
        <source>Upload settings</source>
        <translation>Upload settings</translation>
    </message>
    <message>
        <source>Download Log</source>
        <translation>Download Log</translation>
    </message>
    <message>
        <source>Delete Log</source>
        <translation>Delete Log</translation>
    </message>
    <message>
        <source>Reset Settings</source>
        <translation>Reset Settings</translation>
    </message>
    <message>
        <source>Reboot device</source>
        <translation>Reboot device</translation>
    </message>
    <message>
        <source>Set current computer time</source>
        <translation>Set current computer time</translation>
    </message>
    <message>
        <source>Online upgrade</source>
        <translation>Online upgrade</translation>
    </message>
    <message>
        <source>Upgrade from file</source>
        <translation>Upgrade from file</translation>
    </message>
    <message>
        <source>Setting up digital channels</source>
        <translation>Setting up digital channels</translation>
    </message>
    <message>
        <source>Enable Telnet</source>
        <translation>Enable Telnet</translation>
    </message>
    <message>
        <source>Enable UART0</source>
        <translation>Enable UART0</translation>
    </message>
    <message>
        <source>Enable UART1</source>
        <translation>Enable UART1</translation>
    </message>
    <message>
        <source>Make a Flash copy</source>
        <translation>Make a Flash copy</translation>
    </message>
    <message>
        <source>+ copy by partitions</source>
        <translation>+ copy by partitions</translation>
    </message>
    <message>
        <source>Clear mtd</source>
        <translation>Clear mtd</translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>IP address</source>
        <translation>IP address</translation>
    </message>
    <message>
        <source>TCP port</source>
        <translation>TCP port</translation>
    </message>
    <message>
        <source>MAC address</source>
        <translation>MAC address</translation>
    </message>
    <message>
        <source>Cloud ID</source>
        <translation>Cloud ID</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TForm3</name>
    <message>
        <source>Select</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
</context>
<context>
    <name>TForm4</name>
    <message>
        <source>To all</source>
        <translation>To all</translation>
    </message>
    <message>
        <source> IP address</source>
        <translation> IP address</translation>
    </message>
    <message>
        <source> TCP port</source>
        <translation> TCP port</translation>
    </message>
    <message>
        <source> MAC adress</source>
        <translation> MAC adress</translation>
    </message>
    <message>
        <source> Cloud ID</source>
        <translation> Cloud ID</translation>
    </message>
    <message>
        <source> Name</source>
        <translation> Name</translation>
    </message>
    <message>
        <source> ChNum</source>
        <translation> ChNum</translation>
    </message>
    <message>
        <source> Ch</source>
        <translation> Ch</translation>
    </message>
    <message>
        <source> User</source>
        <translation> User</translation>
    </message>
    <message>
        <source> Password</source>
        <translation> Password</translation>
    </message>
    <message>
        <source> SynchRes</source>
        <translation> SynchRes</translation>
    </message>
    <message>
        <source> SynchTime</source>
        <translation> SynchTime</translation>
    </message>
    <message>
        <source> DelayDecode</source>
        <translation> DelayDecode</translation>
    </message>
    <message>
        <source> Channel</source>
        <translation> Channel</translation>
    </message>
    <message>
        <source>Add all</source>
        <translation>Add all</translation>
    </message>
    <message>
        <source>Search in the local network of the NVR</source>
        <translation>Search in the local network of the NVR</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>User</source>
        <translation>User</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>SynchRes</source>
        <translation>SynchRes</translation>
    </message>
    <message>
        <source>SynchTime</source>
        <translation>SynchTime</translation>
    </message>
    <message>
        <source>DelayDecode</source>
        <translation>DelayDecode</translation>
    </message>
    <message>
        <source>delete everything except the selected one</source>
        <translation>delete everything except the selected one</translation>
    </message>
    <message>
        <source>Delete selected</source>
        <translation>Delete selected</translation>
    </message>
    <message>
        <source>Delete all</source>
        <translation>Delete all</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>Вставить &quot;%1&quot;</source>
        <translation>Paste &quot;%1&quot;</translation>
    </message>
</context>
<context>
    <name>Templates</name>
    <message>
        <source>Текст раздела устройства не читается (символ %1)</source>
        <translation>The device&apos;s section text cannot be read (character %1)</translation>
    </message>
    <message>
        <source>Значение устройства не читается: %1</source>
        <translation>The device&apos;s value cannot be read: %1</translation>
    </message>
    <message>
        <source>Значение шаблона не может быть записано: %1</source>
        <translation>The template value cannot be written: %1</translation>
    </message>
    <message>
        <source>Файл шаблона</source>
        <translation>Template file</translation>
    </message>
</context>
<context>
    <name>TestPage</name>
    <message>
        <source>Изменения строк:</source>
        <translation>Changed lines:</translation>
    </message>
    <message>
        <source>Read</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>Write</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>Separate</source>
        <translation>Separate</translation>
    </message>
    <message>
        <source>Start audio stream</source>
        <translation>Start audio stream</translation>
    </message>
    <message>
        <source>True</source>
        <translation>True</translation>
    </message>
    <message>
        <source>Compare strings</source>
        <translation>Compare strings</translation>
    </message>
    <message>
        <source>Compare parameters</source>
        <translation>Compare parameters</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Есть в %1 и нет в %2</source>
        <translation>In %1 and not in %2</translation>
    </message>
</context>
<context>
    <name>UpdateCheck</name>
    <message>
        <source>Ошибка поиска обновлений</source>
        <translation>Update search failed</translation>
    </message>
    <message>
        <source>Обновление программы не требуется</source>
        <translation>The program is up to date</translation>
    </message>
    <message>
        <source>Обновление программы готово к установке</source>
        <translation>Program update ready to install</translation>
    </message>
    <message>
        <source>Обновление программы не найдено</source>
        <translation>No program update found</translation>
    </message>
    <message>
        <source>Ошибка подключения к серверу обновлений</source>
        <translation>Cannot connect to the update server</translation>
    </message>
    <message>
        <source>Есть новая версия программы: она устанавливается обновлением пакетов системы</source>
        <translation>A new program version is out: it comes with the system&apos;s package updates</translation>
    </message>
    <message>
        <source>Обновление программы...</source>
        <translation>Updating the program...</translation>
    </message>
    <message>
        <source>Ошибка обновления!</source>
        <translation>Update failed!</translation>
    </message>
    <message>
        <source>Обновление программы отклонено</source>
        <translation>Program update refused</translation>
    </message>
</context>
<context>
    <name>UpdateInstall</name>
    <message>
        <source>Подпись архива обновления не подтверждена: архив удалён.</source>
        <translation>The update archive&apos;s signature is not confirmed: archive deleted.</translation>
    </message>
    <message>
        <source>Архив обновления повреждён: архив удалён.</source>
        <translation>The update archive is damaged: archive deleted.</translation>
    </message>
    <message>
        <source>Архив обновления пишет за пределы папки программы: архив удалён.</source>
        <translation>The update archive writes outside the program folder: archive deleted.</translation>
    </message>
    <message>
        <source>Имя или дата архива обновления не подтверждены подписью: архив удалён.</source>
        <translation>The update archive&apos;s name or date is not confirmed by its signature: archive deleted.</translation>
    </message>
    <message>
        <source>Архив обновления не новее установленной программы: архив удалён.</source>
        <translation>The update archive is not newer than the installed program: archive deleted.</translation>
    </message>
    <message>
        <source>В архиве обновления больше %1 файлов: архив удалён.</source>
        <translation>The update archive holds more than %1 files: archive deleted.</translation>
    </message>
    <message>
        <source>Архив обновления распаковывается больше чем в %1 МБ: архив удалён.</source>
        <translation>The update archive unpacks to more than %1 MB: archive deleted.</translation>
    </message>
    <message>
        <source>В архиве обновления нет файла программы: архив удалён.</source>
        <translation>The update archive holds no program file: archive deleted.</translation>
    </message>
    <message>
        <source>Не удалось переименовать программу: она не изменена.</source>
        <translation>Could not rename the program: it is unchanged.</translation>
    </message>
    <message>
        <source>Не удалось распаковать архив обновления: программа не изменена.</source>
        <translation>Could not unpack the update archive: the program is unchanged.</translation>
    </message>
    <message>
        <source>Не удалось заменить файлы программы: прежние файлы восстановлены.</source>
        <translation>Could not replace the program files: the previous files are restored.</translation>
    </message>
</context>
<context>
    <name>Video</name>
    <message>
        <source>Нет подключения</source>
        <translation>No connection</translation>
    </message>
    <message>
        <source>Точность: %1%</source>
        <translation>Precision: %1%</translation>
    </message>
    <message>
        <source>Подключено</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>Отключено</source>
        <translation>Disconnected</translation>
    </message>
    <message>
        <source>Precision: 50%</source>
        <translation>Precision: 50%</translation>
    </message>
    <message>
        <source>Focus</source>
        <translation>Focus</translation>
    </message>
    <message>
        <source>VLC RTSP</source>
        <translation>VLC RTSP</translation>
    </message>
    <message>
        <source>WEB Snap</source>
        <translation>WEB Snap</translation>
    </message>
    <message>
        <source>JPEG Snap</source>
        <translation>JPEG Snap</translation>
    </message>
    <message>
        <source>Start Video</source>
        <translation>Start Video</translation>
    </message>
    <message>
        <source>JPEG Photo</source>
        <translation>JPEG Photo</translation>
    </message>
    <message>
        <source>Тип:</source>
        <translation>Type:</translation>
    </message>
    <message>
        <source>Channel:</source>
        <translation>Channel:</translation>
    </message>
    <message>
        <source>Файл снимка: %1</source>
        <translation>Snapshot file: %1</translation>
    </message>
    <message>
        <source>Соединение...</source>
        <translation>Connecting...</translation>
    </message>
    <message>
        <source>Stop Video</source>
        <translation>Stop Video</translation>
    </message>
    <message>
        <source>Фото: %1</source>
        <translation>Photo: %1</translation>
    </message>
</context>
</TS>
