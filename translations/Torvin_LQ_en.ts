<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>SettingsPage</name>
    <message>
        <source>Check and download program updates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open the last device list file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sync time on save param</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start video on connect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start alarm event on connect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>As designed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>English</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Takes effect at the next start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UDP search timeout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UDP search count</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Address ranges the search asks one by one besides the broadcast</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ranges</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search timeout through NVR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TCP connect timeout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TCP read timeout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read timeout during Update FW</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Default LAN settings </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mask</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GW</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DNS1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DNS2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disable DCHP and IPAdaptive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings and files: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;a href=&quot;home&quot;&gt;Torvin_LQ home page&lt;/a&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Файл настроек</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Он не прочитан: действуют настройки по умолчанию, при выходе файл будет записан заново.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Не удалось записать файл настроек</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
