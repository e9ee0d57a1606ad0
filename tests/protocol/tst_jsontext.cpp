/*
 * Checks the text-level JSON helpers against hand-written device texts. JsonField reads a value,
 * returns a whole object region or replaces a value, optionally scoped by an object and a
 * sub-object name. It works on the raw text rather than a parsed tree, so unterminated strings,
 * brackets or objects make it return nothing or leave the text unchanged. The address, number and
 * boolean converters and the validators for texts, ports and addresses are checked both for what
 * they accept and for the ConversionError or InputError they raise.
 */
#include "protocol/DeviceText.h"
#include "protocol/Errors.h"
#include "protocol/JsonText.h"

#include <QRegularExpression>
#include <QTest>

namespace {
// Mixes bare and quoted values, an empty quoted Name and a key that ends in a space.
const QString Login =
    QStringLiteral("{ \"AliveInterval\" : 20, \"ChannelNum\" : 1, \"DeviceType \" : \"IPC\", "
                   "\"Name\" : \"\", \"Ret\" : 100, \"SessionID\" : \"0x0000000A\" }");

// HostIP appears both at top level and inside the named object, so a scoped lookup and an unscoped
// one give different addresses.
const QString NetCommon = QStringLiteral(
    "{ \"HostIP\" : \"0x0101A8C0\", \"Name\" : \"NetWork.NetCommon\", \"NetWork.NetCommon\" : { "
    "\"GateWay\" : \"0x0101A8C0\", \"HostIP\" : \"0x0A01A8C0\", \"HostName\" : \"cam\", "
    "\"TCPPort\" : 34567 }, \"Ret\" : 100 }");

// A bare fragment beginning with the quoted name, whose value is an array holding one object with
// nested MainFormat, ExtraFormat and Video objects.
const QString Encode =
    QStringLiteral("\"Simplify.Encode\" : [ { \"MainFormat\" : { \"AudioEnable\" : false, "
                   "\"Compression\" : \"H.265\", \"Resolution\" : \"1080P\" }, \"ExtraFormat\" : { "
                   "\"Video\" : { \"Compression\" : \"H.264\" } } } ]");
} // namespace

class TestJsonText : public QObject {
    Q_OBJECT
private slots:
    // Columns are the text, the object scope, the sub-object scope, the key and the expected
    // result; an empty expected result means nothing was found.
    void read_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("sub");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        QTest::newRow("bare number") << Login << ""
                                     << ""
                                     << "Ret"
                                     << "100";
        QTest::newRow("quoted") << Login << ""
                                << ""
                                << "SessionID"
                                << "0x0000000A";
        QTest::newRow("empty quoted") << Login << ""
                                      << ""
                                      << "Name"
                                      << "";
        QTest::newRow("key with trailing space") << Login << ""
                                                 << ""
                                                 << "DeviceType "
                                                 << "IPC";
        // Inside the object no key is exactly "Name": HostName ends with the same letters, but
        // only whole quoted names match, and the top-level Name lies outside the scope.
        QTest::newRow("whole-name match only") << NetCommon << "NetWork.NetCommon"
                                               << ""
                                               << "Name"
                                               << "";
        QTest::newRow("nested object only") << NetCommon << "NetWork.NetCommon"
                                            << ""
                                            << "HostIP"
                                            << "0x0A01A8C0";
        // 34567 is followed by a space and then a brace; the bare value stops before them.
        QTest::newRow("bare before brace") << NetCommon << "NetWork.NetCommon"
                                           << ""
                                           << "TCPPort"
                                           << "34567";
        QTest::newRow("absent key") << NetCommon << "NetWork.NetCommon"
                                    << ""
                                    << "Missing"
                                    << "";
        QTest::newRow("absent object") << NetCommon << "NetWork.Wifi"
                                       << ""
                                       << "HostIP"
                                       << "";
        // With an empty key the result is the object's text, from its quoted name to its closing
        // brace.
        QTest::newRow("object text with its name")
            << NetCommon << "NetWork.NetCommon"
            << ""
            << ""
            << "\"NetWork.NetCommon\" : { \"GateWay\" : \"0x0101A8C0\", \"HostIP\" : "
               "\"0x0A01A8C0\", \"HostName\" : \"cam\", \"TCPPort\" : 34567 }";
        // The named object's value may be an array; the sub-object is then looked for inside its
        // element.
        QTest::newRow("array object") << Encode << "Simplify.Encode"
                                      << "MainFormat"
                                      << "Compression"
                                      << "H.265";
        // MainFormat has no Video member, so the search falls back to MainFormat itself and finds
        // its own Compression.
        QTest::newRow("missing sub-object searches the object") << Encode << "MainFormat"
                                                                << "Video"
                                                                << "Compression"
                                                                << "H.265";
        QTest::newRow("sub-object found") << Encode << "ExtraFormat"
                                          << "Video"
                                          << "Compression"
                                          << "H.264";
        // Nested brackets are balanced and only the outer pair is dropped, keeping the spaces
        // inside it.
        QTest::newRow("array with inner brackets")
            << "{ \"Numbers\" : [ 1, [ 2, 3 ], 4 ], \"X\" : 1 }"
            << ""
            << ""
            << "Numbers"
            << " 1, [ 2, 3 ], 4 ";
        // The quoted form of the key wins even when it is nested and comes after a bare match at
        // top level.
        QTest::newRow("quoted wins over earlier bare") << "{ \"A\" : 5, \"B\" : { \"A\" : \"q\" } }"
                                                       << ""
                                                       << ""
                                                       << "A"
                                                       << "q";
        // A closing bracket does not end a bare value; it stays in the result.
        QTest::newRow("bare ends at bracket? no") << "{ \"A\" : 5] }"
                                                  << ""
                                                  << ""
                                                  << "A"
                                                  << "5]";
        // A bare value with nothing after it is not taken.
        QTest::newRow("bare at end without terminator") << "\"A\" : 5"
                                                        << ""
                                                        << ""
                                                        << "A"
                                                        << "";
        QTest::newRow("unterminated quoted") << "{ \"A\" : \"abc"
                                             << ""
                                             << ""
                                             << "A"
                                             << "";
        QTest::newRow("unterminated array") << "{ \"A\" : [ 1, [ 2 ]"
                                            << ""
                                            << ""
                                            << "A"
                                            << "";
        QTest::newRow("unterminated object") << "{ \"O\" : { \"A\" : 1 "
                                             << "O"
                                             << ""
                                             << ""
                                             << "";
        // Once the object's brace never closes, nothing inside it is read, even a key that is
        // present.
        QTest::newRow("key in unterminated object") << "{ \"O\" : { \"A\" : 1, "
                                                    << "O"
                                                    << ""
                                                    << "A"
                                                    << "";
        // S is present but its bracket never closes, so the result is empty instead of the
        // fallback search of the object that an absent sub-object gets.
        QTest::newRow("unterminated sub-object") << "{ \"O\" : { \"S\" : [ \"A\" : 1 } }"
                                                 << "O"
                                                 << "S"
                                                 << "A"
                                                 << "";
    }
    // Reading passes an empty value, because any non-empty value would make JsonField edit
    // instead.
    void read() {
        QFETCH(QString, text);
        QFETCH(QString, object);
        QFETCH(QString, sub);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QCOMPARE(JsonField(text, object, sub, key, QString()), expected);
    }

    void replace_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");

        const QString gw = QStringLiteral("{ \"GateWay\" : \"0x0101A8C0\", \"X\" : 1 }");
        // When the old value starts with 0x, a decimal value is written as eight upper-case hex
        // digits: 1 becomes 0x00000001 and -1 becomes 0xFFFFFFFF, its 32-bit pattern.
        QTest::newRow("0x rule, decimal value") << gw << ""
                                                << "GateWay"
                                                << "1"
                                                << "{ \"GateWay\" : \"0x00000001\", \"X\" : 1 }";
        QTest::newRow("0x rule, minus one") << gw << ""
                                            << "GateWay"
                                            << "-1"
                                            << "{ \"GateWay\" : \"0xFFFFFFFF\", \"X\" : 1 }";
        // A value that already starts with 0x is written as given.
        QTest::newRow("0x value given as is") << gw << ""
                                              << "GateWay"
                                              << "0x00000000"
                                              << "{ \"GateWay\" : \"0x00000000\", \"X\" : 1 }";
        // Unlike reading, a missing key or object gives the whole text back unchanged rather than
        // an empty string.
        QTest::newRow("absent key gives the text back") << gw << ""
                                                        << "Missing"
                                                        << "7" << gw;
        QTest::newRow("absent object gives the text back") << gw << "Nope"
                                                           << "X"
                                                           << "7" << gw;
        QTest::newRow("bare value") << gw << ""
                                    << "X"
                                    << "25"
                                    << "{ \"GateWay\" : \"0x0101A8C0\", \"X\" : 25 }";
        // Only the HostIP inside NetWork.NetCommon changes; the top-level one keeps its address.
        QTest::newRow("inside object only")
            << NetCommon << "NetWork.NetCommon"
            << "HostIP"
            << "0x0B01A8C0"
            << QString(NetCommon).replace("\"HostIP\" : \"0x0A01A8C0\"",
                                          "\"HostIP\" : \"0x0B01A8C0\"");
        // The content between the brackets is replaced and the brackets kept, so " 3 " gives "[ 3
        // ]".
        QTest::newRow("array value") << "{ \"L\" : [ 1, 2 ], \"M\" : 0 }"
                                     << ""
                                     << "L"
                                     << " 3 "
                                     << "{ \"L\" : [ 3 ], \"M\" : 0 }";
        // An empty quoted value has a place to fill, so it takes the new text.
        QTest::newRow("empty quoted value filled") << "{ \"Name\" : \"\", \"B\" : 1 }"
                                                   << ""
                                                   << "Name"
                                                   << "cam"
                                                   << "{ \"Name\" : \"cam\", \"B\" : 1 }";
        // Fields that cannot be read are not edited either.
        QTest::newRow("unterminated quoted left alone") << "{ \"A\" : \"abc"
                                                        << ""
                                                        << "A"
                                                        << "x"
                                                        << "{ \"A\" : \"abc";
        QTest::newRow("bare at end left alone") << "\"A\" : 5"
                                                << ""
                                                << "A"
                                                << "6"
                                                << "\"A\" : 5";
        // Replacement works on characters, so a value of a different length in Cyrillic fits
        // without shifting the rest.
        QTest::newRow("cyrillic value") << "{ \"HostName\" : \"Камера\" }"
                                        << ""
                                        << "HostName"
                                        << "Подъезд"
                                        << "{ \"HostName\" : \"Подъезд\" }";
    }
    void replace() {
        QFETCH(QString, text);
        QFETCH(QString, object);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(JsonField(text, object, QString(), key, value), expected);
    }

    // With an empty key a non-empty value does not edit: the object region comes back as when
    // reading, and an absent object gives an empty string rather than the text.
    void replaceWithEmptyKeyGivesRegion() {
        QCOMPARE(JsonField(NetCommon, "NetWork.Wifi", "", "", "x"), QString());
        QVERIFY(JsonField(NetCommon, "NetWork.NetCommon", "", "", "x")
                    .startsWith("\"NetWork.NetCommon\""));
    }

    // Under the 0x rule the new value must be a decimal number; letters or a dotted address raise.
    void hexRuleRejectsNonDecimal() {
        const QString gw = QStringLiteral("{ \"GateWay\" : \"0x0101A8C0\" }");
        QVERIFY_THROWS_EXCEPTION(ConversionError, JsonField(gw, "", "", "GateWay", "abc"));
        QVERIFY_THROWS_EXCEPTION(ConversionError, JsonField(gw, "", "", "GateWay", "192.168.1.1"));
    }

    // JsonFieldSet edits its first argument in place and also writes the result into the last
    // argument.
    void fieldSetEditsInPlace() {
        QString kept = QStringLiteral(
            "\"General.Location\" : { \"Language\" : \"English\", \"VideoFormat\" : \"PAL\" }");
        QString copy;
        JsonFieldSet(kept, "General.Location", "", "VideoFormat", "NTSC", copy);
        QCOMPARE(kept, QStringLiteral("\"General.Location\" : { \"Language\" : \"English\", "
                                      "\"VideoFormat\" : \"NTSC\" }"));
        QCOMPARE(copy, kept);
        const QString before = kept;
        JsonFieldSet(kept, "General.Location", "", "VideoFormat", "", copy);
        QCOMPARE(kept, before); // an empty value cannot empty anything
        QCOMPARE(copy, before);
    }

    void addresses_data() {
        QTest::addColumn<QString>("dotted");
        QTest::addColumn<QString>("hex");
        QTest::newRow("usual") << "192.168.1.10"
                               << "0x0A01A8C0";
        QTest::newRow("zeros") << "0.0.0.0"
                               << "0x00000000";
        QTest::newRow("all 255") << "255.255.255.255"
                                 << "0xFFFFFFFF";
    }
    void addresses() {
        QFETCH(QString, dotted);
        QFETCH(QString, hex);
        QCOMPARE(IPToHex(dotted), hex);
        // HexToIP is the exact inverse for these rows, so converting back gives the dotted text.
        QCOMPARE(HexToIP(hex), dotted);
        // HexToIP also accepts lower-case hex digits.
        QCOMPARE(HexToIP(hex.toLower().replace("0x", "0x")), dotted);
    }

    // The one rule for typed values: quoted texts, ports and addresses.
    void typedValues_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("ok");
        // Any letters are accepted, Cyrillic included, and so is an empty text; a quote,
        // backslash, tab, newline or DEL is refused, so a value cannot close its JSON string and
        // add a field, as the quote row tries to.
        QTest::newRow("text") << "text"
                              << "Двор 1" << true;
        QTest::newRow("text empty") << "text"
                                    << "" << true;
        QTest::newRow("text quote") << "text"
                                    << "WPA2PSK\", \"Injected\" : \"1" << false;
        QTest::newRow("text backslash") << "text"
                                        << "a\\b" << false;
        QTest::newRow("text tab") << "text"
                                  << "a\tb" << false;
        QTest::newRow("text newline") << "text"
                                      << "a\nb" << false;
        QTest::newRow("text delete") << "text" << QString("a") + QChar(0x7f) << false;
        // Ports are digits from 1 to 65535; zero, 65536, an empty text and anything with other
        // characters are refused.
        QTest::newRow("port") << "port"
                              << "34567" << true;
        QTest::newRow("port zero") << "port"
                                   << "0" << false;
        QTest::newRow("port big") << "port"
                                  << "65536" << false;
        QTest::newRow("port injected") << "port"
                                       << "80, \"X\" : 1" << false;
        QTest::newRow("port empty") << "port"
                                    << "" << false;
        // An address needs four dot-separated parts, each 0 to 255 and without leading zeros;
        // empty parts and short forms are refused.
        QTest::newRow("address") << "ip"
                                 << "192.168.1.10" << true;
        QTest::newRow("address octet") << "ip"
                                       << "999.1.1.1" << false;
        QTest::newRow("address partial") << "ip"
                                         << "192.168.1" << false;
        QTest::newRow("address empty part") << "ip"
                                            << "10.78..2" << false;
        QTest::newRow("address empty") << "ip"
                                       << "" << false;
        QTest::newRow("address leading zero") << "ip"
                                              << "192.168.01.1" << false;
    }
    void typedValues() {
        QFETCH(QString, kind);
        QFETCH(QString, value);
        QFETCH(bool, ok);
        // Each kind is checked three ways: by the predicate, by its pattern anchored to the whole
        // value, and by the Checked function, which must raise InputError for every refused value.
        const bool accepted = kind == "text"   ? IsDeviceText(value)
                              : kind == "port" ? IsPortText(value)
                                               : IsIPv4(value);
        QCOMPARE(accepted, ok);
        // The validators' patterns say the same of whole values.
        const QString& pattern = kind == "text"   ? DeviceTextPattern()
                                 : kind == "port" ? PortPattern()
                                                  : IPv4Pattern();
        const bool matches = QRegularExpression(QRegularExpression::anchoredPattern(pattern))
                                 .match(value)
                                 .hasMatch();
        if (kind != "port") // the port pattern takes digits; the number is checked apart
            QCOMPARE(matches, ok);
        // Accepted values stop here; only refused ones go on to the raising check.
        if (ok)
            return;
        if (kind == "text")
            QVERIFY_THROWS_EXCEPTION(InputError, CheckedDeviceText(value));
        else if (kind == "port")
            QVERIFY_THROWS_EXCEPTION(InputError, CheckedPort(value));
        else
            QVERIFY_THROWS_EXCEPTION(InputError, CheckedIPToHex(value));
    }

    void addressEdges() {
        // A wrong number of numeric parts gives an empty string, while a part that is not a number
        // raises.
        QCOMPARE(IPToHex("1.2.3"), QString());
        QCOMPARE(IPToHex("1.2.3.4.5"), QString());
        // An empty hex text gives an empty address rather than raising.
        QCOMPARE(HexToIP(""), QString());
        QVERIFY_THROWS_EXCEPTION(ConversionError, IPToHex("1.2.x.4"));
        QVERIFY_THROWS_EXCEPTION(ConversionError, IPToHex("1.2..4"));
        // Parts are converted before they are counted: a bad part raises whatever the count.
        QVERIFY_THROWS_EXCEPTION(ConversionError, IPToHex(""));
        QVERIFY_THROWS_EXCEPTION(ConversionError, IPToHex("1.x.3"));
        // Six hex digits are too few, and G is not a hex digit; both raise.
        QVERIFY_THROWS_EXCEPTION(ConversionError, HexToIP("0x0A01A8"));
        QVERIFY_THROWS_EXCEPTION(ConversionError, HexToIP("0xGG01A8C0"));
        // An octet above 255 would make a nine-digit "address" (0x0101013E7 for 999.1.1.1).
        QVERIFY_THROWS_EXCEPTION(ConversionError, IPToHex("999.1.1.1"));
        QVERIFY_THROWS_EXCEPTION(ConversionError, IPToHex("1.1.1.256"));

        // IPAddLast adds to the last octet: 250 + 5 = 255 is returned, while 250 + 6 = 256 gives
        // an empty string.
        QCOMPARE(IPAddLast("192.168.1.250", 5), QString("192.168.1.255"));
        QCOMPARE(IPAddLast("192.168.1.250", 6), QString());
        // Leading zeros are read as plain numbers here, so 001 prints as 1 and 007 + 1 as 8,
        // although IsIPv4 refuses such parts.
        QCOMPARE(IPAddLast("192.168.001.007", 1), QString("192.168.1.8"));
        // Three parts give an empty string, but an empty fourth part after a trailing dot raises.
        QCOMPARE(IPAddLast("10.0.0", 1), QString());
        QVERIFY_THROWS_EXCEPTION(ConversionError, IPAddLast("10.0.0.", 1));
    }

    // Text starting with 0x is read as hex and other text as decimal; an empty text gives -1, and
    // 0xFFFFFFFF wraps to -1 as a 32-bit int.
    void valueToInt_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("hex") << "0x00000010" << 16;
        QTest::newRow("decimal") << "16" << 16;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("negative") << "-5" << -5;
        QTest::newRow("all bits") << "0xFFFFFFFF" << -1;
        QTest::newRow("lower-case hex") << "0x0000001f" << 31;
    }
    void valueToInt() {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(ValueToInt(text), value);
    }
    // Text that is neither decimal nor valid 0x hex raises, words such as true included.
    void valueToIntRejects() {
        QVERIFY_THROWS_EXCEPTION(ConversionError, ValueToInt("abc"));
        QVERIFY_THROWS_EXCEPTION(ConversionError, ValueToInt("0xZZ"));
        QVERIFY_THROWS_EXCEPTION(ConversionError, ValueToInt("true"));
    }

    void smallConverters() {
        QCOMPARE(BoolText(true), QString("true"));
        QCOMPARE(BoolText(false), QString("false"));
        QCOMPARE(BoolDigit(true), QString("1"));
        QCOMPARE(BoolDigit(false), QString("0"));
        // Quotes and spaces are removed from each item, so "Simplified Chinese" becomes
        // "SimplifiedChinese", and objects become key:value with their braces dropped.
        QCOMPARE(JsonListToStrings("[ \"English\", \"Simplified Chinese\" ]"),
                 QStringList({"English", "SimplifiedChinese"}));
        QCOMPARE(JsonListToStrings(""), QStringList());
        QCOMPARE(JsonListToStrings("[ { \"a\" : 1 }, { \"b\" : 2 } ]"),
                 QStringList({"a:1", "b:2"}));
        // The text is appended as UTF-8 after the packet's bytes, its NUL kept: Ж becomes D0 96.
        QCOMPARE(PacketWithText(QByteArray("\xff\x00", 2), "Ж"), QByteArray("\xff\x00\xd0\x96", 4));
    }
};

QTEST_APPLESS_MAIN(TestJsonText)
#include "tst_jsontext.moc"
