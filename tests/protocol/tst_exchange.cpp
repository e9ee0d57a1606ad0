/*
 * Drives SendCommand and ReadReply against a LoopbackPeer on localhost, whose scripted steps read
 * a request, send bytes, pause or close. Each test then checks the reply bytes, any ExchangeError
 * message, the order of hook calls and the log lines. RecordingHooks serves both as the per-call
 * ExchangeHooks and as the global log sink, so one object sees keep-alive, panel, event and log
 * traffic. Packet headers are 20 bytes: bytes 14–15 carry the command code and bytes 16–19 a
 * little-endian payload length, as the logged header and the patched lengths below show.
 */
#include "LoopbackPeer.h"
#include "protocol/Clock.h"
#include "protocol/Exchange.h"
#include "protocol/JsonText.h"

#include <QBuffer>
#include <QTest>

namespace {

class RecordingHooks : public ExchangeHooks, public ExchangeLogSink {
public:
    // Every hook call in order; ShowMessage entries carry their text after "panel:", so a bare
    // "panel:" marks the panel being cleared.
    QStringList calls;
    // Every line the log sink received, compared one by one in logRecords.
    QStringList lines;
    // When false, LogEnabled reports logging off; logOffWritesNothing relies on this to expect no
    // lines at all.
    bool enabled = true;
    void StopKeepAlive() override { calls << "stop"; }
    void RestartKeepAlive() override { calls << "restart"; }
    void ShowMessage(const QString& t) override { calls << "panel:" + t; }
    void ProcessEvents() override { calls << "events"; }
    bool LogEnabled() const override { return enabled; }
    void AppendLine(const QString& l) override { lines << l; }
};

using P = LoopbackPeer;

} // namespace

class TestExchange : public QObject {
    Q_OBJECT

    RecordingHooks hooks;

    void connectTo(QTcpSocket& s, const P& peer) {
        s.connectToHost(QHostAddress::LocalHost, peer.port());
        QVERIFY(s.waitForConnected(3000));
    }

private slots:
    // The same member is reused by every test, so assigning a fresh recorder empties calls and
    // lines and turns logging back on before it is registered again.
    void init() {
        hooks = RecordingHooks();
        SetExchangeLogSink(&hooks);
    }
    // Unregisters the sink and drops the fixed clock so that neither leaks into the next test.
    void cleanup() {
        SetExchangeLogSink(nullptr);
        SetLocalNowOverride({});
    }

    // The peer sends an unrelated packet, then one with an invalid header, then the matching
    // reply; only the third one's payload may come back.
    void skipsUnrelatedAndInvalidPackets() {
        QByteArray invalid = P::Reply(0x13, 0x04, {}, 0x00);
        // If the reader honoured this length, it would swallow five bytes of the next packet and
        // lose the real reply.
        invalid[16] = 5; // a length in an invalid header must not be read
        P peer({P::ReadRequest(), P::Send(P::Reply(0x00, 0x00, "junk")), P::Send(invalid),
                P::Send(P::Reply(0x13, 0x04, "{ \"Ret\" : 100 }"))});
        QTcpSocket s;
        connectTo(s, peer);
        QByteArray reply;
        SendCommand(&s, "0x00000001", "Get X", {}, "{ \"Name\" : \"X\" }", "1204", 0, 0, reply,
                    true);
        QCOMPARE(reply, QByteArray("{ \"Ret\" : 100 }"));
        // Exactly one request was written, and its bytes 14–15 hold the code given as the hex text
        // "1204".
        QCOMPARE(peer.requests().size(), 1);
        QCOMPARE(peer.requests().first().mid(14, 2), QByteArray::fromHex("1204"));
    }

    // A reply without payload yields its 20-byte header rather than an empty array, and reading
    // Ret from that text finds nothing.
    void emptyReplyGivesHeader() {
        const QByteArray header = P::Reply(0xE9, 0x03, {});
        P peer({P::ReadRequest(), P::Send(header)});
        QTcpSocket s;
        connectTo(s, peer);
        QByteArray reply;
        SendCommand(&s, "0x00000000", "Login", {}, "{}", "E803", 0, 0, reply, true);
        QCOMPARE(reply, header);
        QCOMPARE(JsonField(BytesToText(reply, 0), "", "", "Ret", ""), QString());
    }

    // With the wait flag false, SendCommand only writes and returns, leaving the first reply in
    // the socket; the next waiting call therefore reads the stale "first", not its own "second".
    void noWaitLeavesReplyForNextExchange() {
        P peer({P::ReadRequest(), P::Send(P::Reply(0xEF, 0x03, "first")), P::ReadRequest(),
                P::Send(P::Reply(0xEF, 0x03, "second"))});
        QTcpSocket s;
        connectTo(s, peer);
        QByteArray reply("untouched");
        SendCommand(&s, "0x0000000A", "KeepAlive", {}, "{}", "EE03", 0, 0, reply, false);
        QCOMPARE(reply, QByteArray("untouched"));
        // SendCommand did not wait, so the test polls until the peer has read the request.
        QTRY_COMPARE(peer.requests().size(), 1);
        SendCommand(&s, "0x0000000A", "KeepAlive", {}, "{}", "EE03", 0, 0, reply, true);
        QCOMPARE(reply, QByteArray("first"));
        QTRY_COMPARE(peer.requests().size(), 2);
    }

    void failures_data() {
        QTest::addColumn<int>("scenario");
        QTest::addColumn<QString>("message");
        QTest::newRow("not connected") << 0 << "Not connected";
        QTest::newRow("silent device") << 1 << "Read timed out.";
        QTest::newRow("closed during read") << 2 << "Connection Closed Gracefully.";
        QTest::newRow("oversized payload length")
            << 3 << "Payload length 2147483647 exceeds the limit";
    }
    void failures() {
        QFETCH(int, scenario);
        QFETCH(QString, message);
        // Bytes 16 to 19 read little-endian give 0x7FFFFFFF, the 2147483647 named in the expected
        // message.
        QByteArray huge = P::Reply(0xEF, 0x03, {});
        huge[16] = char(0xFF), huge[17] = char(0xFF), huge[18] = char(0xFF), huge[19] = 0x7F;
        QList<P::Step> steps;
        if (scenario == 1)
            steps = {P::ReadRequest()};
        else if (scenario == 2)
            steps = {P::ReadRequest(), P::Send(P::Reply(0xEF, 0x03, {}).left(10)), P::Close()};
        else if (scenario == 3)
            steps = {P::ReadRequest(), P::Send(huge)};
        P peer(steps);
        QTcpSocket s;
        // Scenario 0 leaves the socket unconnected, and its peer has no steps.
        if (scenario != 0)
            connectTo(s, peer);
        // A short read timeout makes the silent-device row end quickly.
        SetReadTimeout(&s, 300);
        QByteArray reply;
        QString raised;
        try {
            SendCommand(&s, "0x0000000A", "KeepAlive", {}, "{}", "EE03", 0, 0, reply, true, &hooks);
        } catch (const ExchangeError& e) {
            raised = e.message();
        }
        QCOMPARE(raised, message);
        // However it ended, the keep-alive is started again and the panel cleared.
        QCOMPARE(hooks.calls.first(), QString("stop"));
        QCOMPARE(hooks.calls.mid(hooks.calls.size() - 3),
                 QStringList({"restart", "panel:", "events"}));
    }

    // The session text "0x12" cannot be converted, so ConversionError is raised before anything is
    // queued or logged. The keep-alive is still stopped and restarted and the panel cleared, but
    // unlike in logRecords no panel line names the command.
    void malformedSessionRaisesBeforeWriting() {
        P peer({P::Pause(300)});
        QTcpSocket s;
        connectTo(s, peer);
        QByteArray reply;
        QVERIFY_THROWS_EXCEPTION(ConversionError, SendCommand(&s, "0x12", "X", {}, "{}", "1204", 0,
                                                              0, reply, false, &hooks));
        QCOMPARE(hooks.calls, QStringList({"stop", "restart", "panel:", "events"}));
        QVERIFY(hooks.lines.isEmpty());
        QCOMPARE(s.bytesToWrite(), 0);
    }

    // With a binary body, empty JSON and 1 in the sixth argument, the hooks see no panel call at
    // all, neither the command name nor the clearing.
    void firmwareDataLeavesPanelAlone() {
        P peer({P::ReadRequest(), P::Send(P::Reply(0xF3, 0x05, "{ \"Ret\" : 100 }"))});
        QTcpSocket s;
        connectTo(s, peer);
        QByteArray reply;
        SendCommand(&s, "0x0000000A", "Set OPSystemUpgrade", QByteArray(16, 'x'), {}, "F205", 1, 0,
                    reply, true, &hooks);
        QCOMPARE(hooks.calls, QStringList({"stop", "restart", "events"}));
    }

    void logRecords() {
        // A fixed clock makes the time line exact.
        SetLocalNowOverride([] { return QDateTime(QDate(2026, 1, 2), QTime(7, 8, 9)); });
        QString json = QStringLiteral("{ \"EncryptType\" : \"MD5\", \"LoginType\" : \"DVRIP-Web\", "
                                      "\"PassWord\" : \"LkM7s2Ht\", \"UserName\" : \"admin\" }");
        // Spaces inserted before the closing " }" pad the JSON to exactly 100 bytes, so the
        // request is 20 header bytes plus 100, the 120 in the log.
        json.insert(json.size() - 2, QString(100 - json.size(), u' '));
        QCOMPARE(json.toUtf8().size(), 100);
        const QByteArray other = P::Reply(0xEE, 0x03, {});
        const QByteArray answer = P::Reply(0xE9, 0x03, "{ \"Ret\" : 100 }");
        P peer({P::ReadRequest(), P::Send(other), P::Send(answer)});
        QTcpSocket s;
        connectTo(s, peer);
        QByteArray reply;
        SendCommand(&s, "0x00000000", "Login", {}, json, "E803", 0, 0, reply, true, &hooks);

        const QString time = "07:08:09 - IP: 127.0.0.1 : " + QString::number(peer.port());
        const QString stars(72, u'*');
        QString masked = json;
        masked.replace("LkM7s2Ht", "********");
        const QStringList l = hooks.lines;
        // Five lines for the request (time, command, header hex, masked JSON, separator), three
        // for the unrelated packet, and six for the answer, which adds its JSON, the read time and
        // a separator.
        QCOMPARE(l.size(), 5 + 3 + 6);
        QCOMPARE(l[0], time);
        QCOMPARE(l[1], QString("Команда: [ Login ] - Передано: 120 байт"));
        // Code E803 sits at bytes 14–15, and the payload length 100 (0x64) is at 16–19, low byte
        // first.
        QCOMPARE(l[2], QString("FF 00 00 00 00 00 00 00 00 00 00 00 00 00 E8 03 64 00 00 00 "));
        // Only the password value changes, to eight stars; the padding and other fields are logged
        // as sent.
        QCOMPARE(l[3], masked);
        QCOMPARE(l[4], stars);
        // The unrelated packet without payload: three lines, no separator.
        QCOMPARE(l[5], time);
        QCOMPARE(l[6], QString("Команда: [ Login ] - Принято: 20 байт"));
        QCOMPARE(l[7], BytesToHex(other, 20));
        QCOMPARE(l[8], time);
        // 35 bytes is the 20-byte header plus the 15-byte payload "{ "Ret" : 100 }".
        QCOMPARE(l[9], QString("Команда: [ Login ] - Принято: 35 байт"));
        QCOMPARE(l[10], BytesToHex(answer, 20));
        QCOMPARE(l[11], QString("{ \"Ret\" : 100 }"));
        QVERIFY2(QRegularExpression("^Время чтения: \\d+ мсек\\.$").match(l[12]).hasMatch(),
                 qPrintable(l[12]));
        QCOMPARE(l[13], stars);
        QVERIFY(!l.join('\n').contains("LkM7s2Ht"));
        // The panel shows the command name while the exchange runs and is cleared only after the
        // keep-alive restarts.
        QCOMPARE(hooks.calls, QStringList({"stop", "panel:Login", "restart", "panel:", "events"}));
    }

    void logOffWritesNothing() {
        hooks.enabled = false;
        P peer({P::ReadRequest(), P::Send(P::Reply(0xEF, 0x03, "x"))});
        QTcpSocket s;
        connectTo(s, peer);
        QByteArray reply;
        SendCommand(&s, "0x00000001", "KeepAlive", {}, "{}", "EE03", 0, 0, reply, true, &hooks);
        QVERIFY(hooks.lines.isEmpty());
    }

    // Each row hands a raw byte stream to ReadReply, with no socket or peer involved.
    void replyReaderOverAnyDevice_data() {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QByteArray>("reply"); // empty: raises
        QByteArray invalid = P::Reply(0x13, 0x04, {}, 0x00);
        invalid[16] = 5;
        const QByteArray answer = P::Reply(0x13, 0x04, "{ \"Ret\" : 100 }");
        QByteArray promised = P::Reply(0x13, 0x04, {});
        promised[19] = 0x03; // 48 MiB announced, 10 bytes sent
        QTest::newRow("skips other packets")
            << P::Reply(0x00, 0x00, "junk") + invalid + answer << QByteArray("{ \"Ret\" : 100 }");
        // 25 bytes is the whole header but only 5 of the 15 payload bytes.
        QTest::newRow("stream ends in a payload") << answer.left(25) << QByteArray();
        QTest::newRow("payload shorter than announced")
            << promised + QByteArray(10, 'x') << QByteArray();
    }
    void replyReaderOverAnyDevice() {
        // The reading half of SendCommand works on any device; one that has nothing more to
        // give counts as a closed connection.
        QFETCH(QByteArray, stream);
        QFETCH(QByteArray, reply);
        QBuffer device(&stream);
        QVERIFY(device.open(QIODevice::ReadOnly));
        QString raised;
        QByteArray got;
        try {
            // The expected code is formed from the two Reply code bytes as high * 256 + low, here
            // 4868 (0x1304).
            got = ReadReply(&device, 100, 0x13 * 256 + 0x04, "Get X");
        } catch (const ExchangeError& e) {
            raised = e.message();
        }
        QCOMPARE(got, reply);
        QCOMPARE(raised, reply.isEmpty() ? QString("Connection Closed Gracefully.") : QString());
    }

    void helpers() {
        // Each byte becomes two upper-case hex digits and a space, so 20 bytes give 60 characters.
        QCOMPARE(BytesToHex(QByteArray::fromHex("ff0100"), 3), QString("FF 01 00 "));
        QCOMPARE(BytesToHex(QByteArray(20, '\0'), 20).size(), 60);
        // Each byte maps to the character with the same code, NUL and 0xD0 included, so three
        // bytes give three characters.
        const QString t = BytesToText(QByteArray("A\xd0\x00", 3), 0);
        QCOMPARE(t.size(), 3);
        QCOMPARE(t.at(1), QChar(0xD0));
        QCOMPARE(t.at(2), QChar(0));
        // An offset past the end of the bytes gives an empty string.
        QCOMPARE(BytesToText(QByteArray("abc"), 5), QString());
        // All three key spellings are masked with eight stars, whether the value is quoted, empty
        // or a bare number.
        QCOMPARE(
            MaskSecrets("{ \"NewPassWord\" : \"x1\", \"PassWord\" : \"\", \"Password\" : 77 }"),
            QString("{ \"NewPassWord\" : \"********\", \"PassWord\" : \"********\", \"Password\" : "
                    "******** }"));
        // The separator goes through the sink registered in init, as a single line of 72 stars.
        AddLogSeparator();
        QCOMPARE(hooks.lines, QStringList({QString(72, u'*')}));
    }
};

QTEST_GUILESS_MAIN(TestExchange)
#include "tst_exchange.moc"
