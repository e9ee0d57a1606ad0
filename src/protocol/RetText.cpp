/*
 * Maps a device return code to its message. A fixed table of source texts is marked with
 * QT_TRANSLATE_NOOP, so translation tools collect the texts without translating them. The text
 * found is passed through translation in the "ReturnCodes" context. Codes missing from the table
 * and codes with an empty text both give an empty string.
 */
#include "protocol/RetText.h"

#include <QCoreApplication>
#include <QHash>

QString RetText(qint32 code) {
    // Built once on the first call and kept for the program's life; the values point to string
    // literals, which last as long, so the table holds no copies. The context "ReturnCodes" here
    // must equal the one passed to translate below, or extracted translations will not be found.
    // Codes between the listed ones, such as 122 to 149, are not held, and several codes share a
    // message, e.g. 105 and 202.
    static const QHash<qint32, const char*> texts = {
        {100, QT_TRANSLATE_NOOP("ReturnCodes", "ОК")},
        {101, QT_TRANSLATE_NOOP("ReturnCodes", "Неизвестная ошибка")},
        {102, QT_TRANSLATE_NOOP("ReturnCodes", "Не поддерживается в версии")},
        {103, QT_TRANSLATE_NOOP("ReturnCodes", "Незаконный запрос")},
        {104, QT_TRANSLATE_NOOP("ReturnCodes", "Пользователь авторизован")},
        {105, QT_TRANSLATE_NOOP("ReturnCodes", "Пользователь не залогинен")},
        {106, QT_TRANSLATE_NOOP("ReturnCodes", "Ошибка имени пользователя и пароля")},
        {107, QT_TRANSLATE_NOOP("ReturnCodes", "Нет разрешения")},
        {108, QT_TRANSLATE_NOOP("ReturnCodes", "Тайм-аут")},
        {109, QT_TRANSLATE_NOOP("ReturnCodes",
                                "Поиск не удалось, не найдено ни одного соответствующего файла")},
        {110, QT_TRANSLATE_NOOP("ReturnCodes", "Найти успех, вернуть все файлы")},
        {111, QT_TRANSLATE_NOOP("ReturnCodes", "Найти успех, вернуть несколько файлов")},
        {112, QT_TRANSLATE_NOOP("ReturnCodes", "Пользователь уже существует")},
        {113, QT_TRANSLATE_NOOP("ReturnCodes", "Пользователь не существует")},
        {114, QT_TRANSLATE_NOOP("ReturnCodes", "Группа пользователей уже существует")},
        {115, QT_TRANSLATE_NOOP("ReturnCodes", "Группа пользователей не существует")},
        {116, ""},
        {117, QT_TRANSLATE_NOOP("ReturnCodes", "Ошибка формата сообщения")},
        {118, QT_TRANSLATE_NOOP("ReturnCodes", "Протокол PTZ не установлен")},
        {119, QT_TRANSLATE_NOOP("ReturnCodes", "Не найдено файлов")},
        {120, QT_TRANSLATE_NOOP("ReturnCodes", "Настроен как включенный")},
        {121, QT_TRANSLATE_NOOP("ReturnCodes", "MEDIA_CHN_NOTCONNECT Цифровой канал не подключен")},
        {150, QT_TRANSLATE_NOOP("ReturnCodes", "Успешно, устройство необходимо перезагрузить")},
        {202, QT_TRANSLATE_NOOP("ReturnCodes", "Пользователь не залогинен")},
        {203, QT_TRANSLATE_NOOP("ReturnCodes", "Пароль неверный")},
        {204, QT_TRANSLATE_NOOP("ReturnCodes", "Незаконный пользователь")},
        {205, QT_TRANSLATE_NOOP("ReturnCodes", "Пользователь заблокирован")},
        {206, QT_TRANSLATE_NOOP("ReturnCodes", "Пользователей в черном списке")},
        {207, QT_TRANSLATE_NOOP("ReturnCodes", "Имя пользователя уже залогинено")},
        {208, QT_TRANSLATE_NOOP("ReturnCodes", "Незаконный ввод")},
        {209, QT_TRANSLATE_NOOP(
                  "ReturnCodes",
                  "Дублирование индекса, если добавляемый пользователь уже существует и т. Д.")},
        {210,
         QT_TRANSLATE_NOOP("ReturnCodes", "Объект не существует, когда используется для запроса")},
        {211, QT_TRANSLATE_NOOP("ReturnCodes", "Объект не существует")},
        {212, QT_TRANSLATE_NOOP("ReturnCodes", "Аккаунт используется")},
        {213, QT_TRANSLATE_NOOP("ReturnCodes",
                                "Подмножество вне диапазона Вне групповых разрешений и т. Д.)")},
        {214, QT_TRANSLATE_NOOP("ReturnCodes", "Неверный пароль")},
        {215, QT_TRANSLATE_NOOP("ReturnCodes", "Пароли не совпадают")},
        {216, QT_TRANSLATE_NOOP("ReturnCodes", "Зарезервированный аккаунт")},
        {502, QT_TRANSLATE_NOOP("ReturnCodes", "Команда незаконна")},
        {503, QT_TRANSLATE_NOOP("ReturnCodes", "Домофон включен")},
        {504, QT_TRANSLATE_NOOP("ReturnCodes", "Домофон не включен")},
        {511, QT_TRANSLATE_NOOP("ReturnCodes", "Начал модернизацию")},
        {512, QT_TRANSLATE_NOOP("ReturnCodes", "Обновление не началось")},
        {513, QT_TRANSLATE_NOOP("ReturnCodes", "Ошибка обновления данных")},
        {514, QT_TRANSLATE_NOOP("ReturnCodes", "Не удалось обновить")},
        {515, QT_TRANSLATE_NOOP("ReturnCodes", "Обновление выполнено успешно")},
        {521, QT_TRANSLATE_NOOP("ReturnCodes", "Восстановление не удалось по умолчанию")},
        {522, QT_TRANSLATE_NOOP("ReturnCodes", "Устройство необходимо перезапустить")},
        {523, QT_TRANSLATE_NOOP("ReturnCodes", "Нелегальная конфигурация по умолчанию")},
        {602, QT_TRANSLATE_NOOP("ReturnCodes", "Приложение необходимо перезапустить")},
        {603, QT_TRANSLATE_NOOP("ReturnCodes", "Требуется перезагрузка устройства")},
        {604, QT_TRANSLATE_NOOP("ReturnCodes", "Ошибка записи файла")},
        {605, QT_TRANSLATE_NOOP("ReturnCodes", "Функция не поддерживается")},
        {606, QT_TRANSLATE_NOOP("ReturnCodes", "Проверка не удалась")},
        {607, QT_TRANSLATE_NOOP("ReturnCodes", "Конфигурация не существует")},
        {608, QT_TRANSLATE_NOOP("ReturnCodes", "Ошибка разбора конфигурации")},
    };
    // The table keeps the source texts; they are translated whenever one is shown, so
    // that the language picked at start applies.
    const char* text = texts.value(code, "");
    // An empty text gives QString() without a translation lookup, so code 116 and an unlisted code
    // such as 999 look alike to callers. RetText(607) gives the translation of "Конфигурация не
    // существует", or that text itself when no translation is loaded.
    return *text ? QCoreApplication::translate("ReturnCodes", text) : QString();
}
