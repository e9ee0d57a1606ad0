/*
 * Checks the byte layout of the protocol's packets. BuildPacket turns a hex session text, a
 * four-digit message id, a sequence number, one byte, a binary block and a text into a 20-byte
 * header followed by the body. UdpHeader builds the same header with only the code and a length
 * filled in. ReadHeader parses a received header. Multi-byte numbers are stored little-endian, and
 * a malformed session or id text throws ConversionError.
 */
#include "protocol/Errors.h"
#include "protocol/Packet.h"

#include <QTest>

class TestPacket : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a session text with the four bytes expected at offsets 4 to 7.
    void sessionBytes_data() {
        QTest::addColumn<QString>("session");
        QTest::addColumn<QByteArray>("bytes");
        // The session text is read as a 32-bit number and stored low byte first, so 0x0000000A
        // gives 0a 00 00 00.
        QTest::newRow("0x0000000A") << "0x0000000A" << QByteArray::fromHex("0a000000");
        QTest::newRow("0x12345678") << "0x12345678" << QByteArray::fromHex("78563412");
        // Lower-case digits are accepted, and characters after the eight hex digits are ignored,
        // so the bytes come from abcdef01 alone.
        QTest::newRow("lower case, longer text")
            << "0xabcdef01zz" << QByteArray::fromHex("01efcdab");
    }
    void sessionBytes() {
        QFETCH(QString, session);
        QFETCH(QByteArray, bytes);
        // The body is empty, so only the session bytes at 4 to 7 are checked.
        const QByteArray p = BuildPacket(session, "EE03", 0, 0, {}, {});
        QCOMPARE(p.mid(4, 4), bytes);
    }

    void headerFields() {
        // The third argument, 0x01020304, is the sequence number and the fourth, 1, lands at byte
        // 13.
        const QByteArray p = BuildPacket("0x00000000", "E803", 0x01020304, 1, {}, {});
        // With no binary block and no text, the packet is just the 20-byte header.
        QCOMPARE(p.size(), 20);
        // Byte 0 is the 0xFF head flag and byte 1 is 0x00 in every packet BuildPacket makes.
        QCOMPARE(quint8(p[0]), quint8(0xFF));
        QCOMPARE(quint8(p[1]), quint8(0x00));
        QCOMPARE(p.mid(8, 4), QByteArray::fromHex("04030201"));
        QCOMPARE(quint8(p[13]), quint8(1));
        // The id text is copied byte by byte in text order, so "E803" gives e8 03, which is 1000
        // when read little-endian.
        QCOMPARE(p.mid(14, 2), QByteArray::fromHex("e803"));
        // Bytes 16 to 19 hold the body length, which is zero here.
        QCOMPARE(p.mid(16, 4), QByteArray::fromHex("00000000"));
        QCOMPARE(MessageIdValue("E803"), quint16(1000));
        // "1204" gives bytes 12 04, which is 0x0412, that is 1042.
        QCOMPARE(MessageIdValue("1204"), quint16(1042));
    }

    void keepAlivePacket() {
        const QString json = QStringLiteral("{ \"Name\" : \"KeepAlive\", \"SessionID\" : \"") +
                             "0x0000000A" + QStringLiteral("\" }");
        // The 52-character ASCII text gives 52 bytes, so the length field is 0x34 and the packet
        // is 20 + 52 = 72 bytes.
        QCOMPARE(json.size(), 52);
        const QByteArray p = BuildPacket("0x0000000A", MsgId::KeepAlive, 0, 0, {}, json);
        QCOMPARE(p.size(), 72);
        QCOMPARE(p.mid(16, 4), QByteArray::fromHex("34000000"));
        QCOMPARE(p.mid(20), json.toUtf8());
    }

    // The length field counts UTF-8 bytes, not characters. The Cyrillic word makes the byte count
    // larger than the QString size.
    void utf8LengthCountsBytes() {
        const QString json = QStringLiteral("{ \"ChannelTitle\" : \"Камера\" }");
        const QByteArray p = BuildPacket("0x00000001", "1004", 0, 0, {}, json);
        const int utf8 = json.toUtf8().size();
        QVERIFY(utf8 > json.size());
        QCOMPARE(p.size(), 20 + utf8);
        // Only the low byte of the length is compared, because this body is shorter than 256
        // bytes.
        QCOMPARE(int(quint8(p[16])), utf8);
    }

    void binaryBlockBeforeText() {
        // The binary block goes straight after the header, so with no text the packet is 22 bytes,
        // and sequence 7 appears at bytes 8 to 11.
        const QByteArray p = BuildPacket("0x00000001", "F205", 7, 0, QByteArray("\x01\x02", 2), {});
        QCOMPARE(p.size(), 22);
        QCOMPARE(p.mid(20), QByteArray("\x01\x02", 2));
        QCOMPARE(p.mid(8, 4), QByteArray::fromHex("07000000"));
    }

    void malformedTexts_data() {
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("id");
        // A session text shorter than "0x" plus eight digits, or one with a non-hex digit, throws.
        QTest::newRow("short session") << "0x1234"
                                       << "E803";
        QTest::newRow("non-hex session") << "0x0000000G"
                                         << "E803";
        // The id must be four hex digits, so three digits or a non-hex character also throws.
        QTest::newRow("three-digit id") << "0x00000000"
                                        << "E80";
        QTest::newRow("non-hex id") << "0x00000000"
                                    << "E8Z3";
    }
    void malformedTexts() {
        QFETCH(QString, session);
        QFETCH(QString, id);
        QVERIFY_THROWS_EXCEPTION(ConversionError, BuildPacket(session, id, 0, 0, {}, "x"));
    }

    void udpHeader() {
        const QByteArray h = UdpHeader(MsgCode::Search);
        // Search gives 0xFF, thirteen zero bytes, code bytes fa 05 at offsets 14 and 15, and a
        // zero length: 20 bytes in all.
        QCOMPARE(h, QByteArray::fromHex("ff" + QByteArray(26, '0') + "fa05" + "00000000"));
        const QByteArray c = UdpHeader(MsgCode::AddressChange, 300);
        // The second argument fills the length field, so 300 = 0x012C is written as 2c 01 00 00.
        QCOMPARE(c.mid(14, 6), QByteArray::fromHex("fc052c010000"));
    }

    void readHeader_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<uint>("length");
        QTest::addColumn<int>("id");
        // The valid reply header has head flag 0xFF, version byte 0x01, id bytes e9 03 and length
        // 0x10.
        QByteArray ok(20, '\0');
        ok[0] = char(0xFF);
        ok[1] = 0x01;
        ok[14] = char(0xE9);
        ok[15] = 0x03;
        ok[16] = 0x10;
        // ReadHeader reads the id with byte 14 as the high byte, giving 0xE903, and reads the
        // length 16 from bytes 16 to 19.
        QTest::newRow("valid") << ok << true << 16u << 0xE903;
        QByteArray version = ok;
        version[1] = 0x00;
        // A rejected header reports length 0 and id 0 and does not pass the parsed fields through.
        QTest::newRow("wrong version: no length, no id") << version << false << 0u << 0;
        QByteArray head = ok;
        head[0] = 0x7F;
        QTest::newRow("wrong head flag") << head << false << 0u << 0;
        // Fewer than 20 bytes is rejected even when the bytes present are otherwise correct.
        QTest::newRow("too short") << ok.left(19) << false << 0u << 0;
    }
    void readHeader() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QFETCH(uint, length);
        QFETCH(int, id);
        const PacketHeader h = ReadHeader(bytes);
        QCOMPARE(h.valid, valid);
        QCOMPARE(h.length, length);
        QCOMPARE(h.id, id);
    }
};

// No widgets are used, so the tests run without an application object.
QTEST_APPLESS_MAIN(TestPacket)
#include "tst_packet.moc"
