/*
 * Checks the table that maps device return codes to Russian messages, and the password digest.
 * RetText returns a fixed text for each known code and an empty QString for codes outside the
 * table. Md5Digest gives the raw 16-byte digest of a byte string. PasswordHash turns any password,
 * empty or long, into an eight-character alphanumeric text.
 */
#include "protocol/PasswordHash.h"
#include "protocol/RetText.h"

#include <QRegularExpression>
#include <QTest>

class TestRetTextHash : public QObject {
    Q_OBJECT
private slots:
    // Known codes fall in the bands 100–121, 150, 202–216, 502–504, 511–515, 521–523 and 602–608.
    // The rows list each band in full, so any change to a text shows here.
    void retText_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        // The success text is written in Cyrillic letters, as okIsCyrillic checks byte by byte.
        QTest::newRow("100") << 100 << QStringLiteral("ОК");
        QTest::newRow("101") << 101 << QStringLiteral("Неизвестная ошибка");
        QTest::newRow("102") << 102 << QStringLiteral("Не поддерживается в версии");
        QTest::newRow("103") << 103 << QStringLiteral("Незаконный запрос");
        QTest::newRow("104") << 104 << QStringLiteral("Пользователь авторизован");
        QTest::newRow("105") << 105 << QStringLiteral("Пользователь не залогинен");
        QTest::newRow("106") << 106 << QStringLiteral("Ошибка имени пользователя и пароля");
        QTest::newRow("107") << 107 << QStringLiteral("Нет разрешения");
        QTest::newRow("108") << 108 << QStringLiteral("Тайм-аут");
        QTest::newRow("109")
            << 109
            << QStringLiteral("Поиск не удалось, не найдено ни одного соответствующего файла");
        QTest::newRow("110") << 110 << QStringLiteral("Найти успех, вернуть все файлы");
        QTest::newRow("111") << 111 << QStringLiteral("Найти успех, вернуть несколько файлов");
        QTest::newRow("112") << 112 << QStringLiteral("Пользователь уже существует");
        QTest::newRow("113") << 113 << QStringLiteral("Пользователь не существует");
        QTest::newRow("114") << 114 << QStringLiteral("Группа пользователей уже существует");
        QTest::newRow("115") << 115 << QStringLiteral("Группа пользователей не существует");
        // Code 116 is in the table, but its text is empty.
        QTest::newRow("116") << 116 << QStringLiteral("");
        QTest::newRow("117") << 117 << QStringLiteral("Ошибка формата сообщения");
        QTest::newRow("118") << 118 << QStringLiteral("Протокол PTZ не установлен");
        QTest::newRow("119") << 119 << QStringLiteral("Не найдено файлов");
        QTest::newRow("120") << 120 << QStringLiteral("Настроен как включенный");
        QTest::newRow("121") << 121
                             << QStringLiteral("MEDIA_CHN_NOTCONNECT Цифровой канал не подключен");
        QTest::newRow("150") << 150
                             << QStringLiteral("Успешно, устройство необходимо перезагрузить");
        // Codes 202 and 105 map to the same text.
        QTest::newRow("202") << 202 << QStringLiteral("Пользователь не залогинен");
        QTest::newRow("203") << 203 << QStringLiteral("Пароль неверный");
        QTest::newRow("204") << 204 << QStringLiteral("Незаконный пользователь");
        QTest::newRow("205") << 205 << QStringLiteral("Пользователь заблокирован");
        QTest::newRow("206") << 206 << QStringLiteral("Пользователей в черном списке");
        QTest::newRow("207") << 207 << QStringLiteral("Имя пользователя уже залогинено");
        QTest::newRow("208") << 208 << QStringLiteral("Незаконный ввод");
        QTest::newRow("209")
            << 209
            << QStringLiteral(
                   "Дублирование индекса, если добавляемый пользователь уже существует и т. Д.");
        QTest::newRow("210") << 210
                             << QStringLiteral(
                                    "Объект не существует, когда используется для запроса");
        QTest::newRow("211") << 211 << QStringLiteral("Объект не существует");
        QTest::newRow("212") << 212 << QStringLiteral("Аккаунт используется");
        QTest::newRow("213") << 213
                             << QStringLiteral(
                                    "Подмножество вне диапазона Вне групповых разрешений и т. Д.)");
        QTest::newRow("214") << 214 << QStringLiteral("Неверный пароль");
        QTest::newRow("215") << 215 << QStringLiteral("Пароли не совпадают");
        QTest::newRow("216") << 216 << QStringLiteral("Зарезервированный аккаунт");
        QTest::newRow("502") << 502 << QStringLiteral("Команда незаконна");
        QTest::newRow("503") << 503 << QStringLiteral("Домофон включен");
        QTest::newRow("504") << 504 << QStringLiteral("Домофон не включен");
        QTest::newRow("511") << 511 << QStringLiteral("Начал модернизацию");
        QTest::newRow("512") << 512 << QStringLiteral("Обновление не началось");
        QTest::newRow("513") << 513 << QStringLiteral("Ошибка обновления данных");
        QTest::newRow("514") << 514 << QStringLiteral("Не удалось обновить");
        QTest::newRow("515") << 515 << QStringLiteral("Обновление выполнено успешно");
        QTest::newRow("521") << 521 << QStringLiteral("Восстановление не удалось по умолчанию");
        QTest::newRow("522") << 522 << QStringLiteral("Устройство необходимо перезапустить");
        QTest::newRow("523") << 523 << QStringLiteral("Нелегальная конфигурация по умолчанию");
        QTest::newRow("602") << 602 << QStringLiteral("Приложение необходимо перезапустить");
        QTest::newRow("603") << 603 << QStringLiteral("Требуется перезагрузка устройства");
        QTest::newRow("604") << 604 << QStringLiteral("Ошибка записи файла");
        QTest::newRow("605") << 605 << QStringLiteral("Функция не поддерживается");
        QTest::newRow("606") << 606 << QStringLiteral("Проверка не удалась");
        QTest::newRow("607") << 607 << QStringLiteral("Конфигурация не существует");
        QTest::newRow("608") << 608 << QStringLiteral("Ошибка разбора конфигурации");
        // These unknown codes sit just outside the bands (0, -1, 122, 201, 600), so they test the
        // edges of the table and not only values far from it.
        QTest::newRow("unknown 0") << 0 << QString();
        QTest::newRow("unknown -1") << -1 << QString();
        QTest::newRow("unknown 122") << 122 << QString();
        QTest::newRow("unknown 201") << 201 << QString();
        QTest::newRow("unknown 600") << 600 << QString();
    }
    void retText() {
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(RetText(code), text);
    }

    void okIsCyrillic() {
        // The success text is the two Cyrillic letters, not the Latin "OK".
        QCOMPARE(RetText(100), QString::fromUtf8("\xd0\x9e\xd0\x9a"));
        // Two codes share one message, and comparing them keeps the two entries in step.
        QCOMPARE(RetText(202), RetText(105));
    }

    void md5Digest() {
        // Md5Digest returns raw bytes; toHex makes the 32-character form used for comparison.
        QCOMPARE(Md5Digest("abc").toHex(), QByteArray("900150983cd24fb0d6963f7d28e17f72"));
        // An empty input still yields a full 16-byte digest and not an empty result.
        QCOMPARE(Md5Digest("").toHex(), QByteArray("d41d8cd98f00b204e9800998ecf8427e"));
    }

    void passwordHash_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("hash");
        // The expected hashes are fixed values. Any change to how the digest is folded into
        // characters breaks these rows.
        QTest::newRow("abc") << "abc"
                             << "LkM7s2Ht";
        // An empty password is hashed like any other text.
        QTest::newRow("empty") << ""
                               << "tlJwpbo6";
    }
    void passwordHash() {
        QFETCH(QString, password);
        QFETCH(QString, hash);
        QCOMPARE(PasswordHash(password), hash);
    }

    void passwordHashAlphabet() {
        // Every hash is exactly eight characters, and each character is an ASCII digit or letter.
        static const QRegularExpression form("^[0-9A-Za-z]{8}$");
        // The inputs cover an empty (null) string, one character, a 1000-character string, and a
        // space and punctuation. The length of the output does not follow the length of the input.
        for (const QString& p :
             {QString(), QString("a"), QString(1000, 'x'), QString("pass word!")})
            QVERIFY2(form.match(PasswordHash(p)).hasMatch(), qPrintable(p));
    }
};

// QTEST_APPLESS_MAIN is enough here because nothing creates widgets.
QTEST_APPLESS_MAIN(TestRetTextHash)
#include "tst_rettext_hash.moc"
