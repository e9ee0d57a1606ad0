/*
 * Tests the UDP device search and the address helpers around it. UdpSearch::Request builds the
 * query datagram. HandleReply parses one answer into a TableString appended to the caller's list;
 * it remembers each MAC it has listed so that repeats are dropped, and it stops at MaxDevices
 * until Reset. HandleDatagram does the same work into the search's own Found list and counts each
 * datagram in a SearchReport. Reply builds a fake device answer as a 20-byte header followed by
 * JSON text. Log captures the exchange log through the global sink, which logBlock sets and clears
 * together with a fixed clock. The data-driven ranges test and the subnet test cover
 * ParseAddressRanges and OutsideSubnets.
 */
#include "discovery/AddressRanges.h"
#include "discovery/UdpSearch.h"
#include "protocol/Clock.h"
#include "protocol/Errors.h"
#include "protocol/Exchange.h"
#include "protocol/JsonText.h"
#include "protocol/Packet.h"

#include <QTest>

namespace {

// Because LogEnabled returns true, the search writes its log block, and AppendLine collects each
// line in order for logBlock to compare.
class Log : public ExchangeLogSink {
public:
    QStringList lines;
    bool LogEnabled() const override { return true; }
    void AppendLine(const QString& l) override { lines << l; }
};

QByteArray Reply(const QString& mac, const QString& hostIp, bool withObject = true,
                 const QString& name = "cam") {
    // Every reply carries all five keys. An empty mac or hostIp leaves that key present with an
    // empty value, which is how the unusable replies are made.
    QString body = QStringLiteral("\"GateWay\" : \"0x0101A8C0\", \"HostIP\" : \"%1\", "
                                  "\"HostName\" : \"%2\", \"MAC\" : \"%3\", \"TCPPort\" : 34567")
                       .arg(hostIp, name, mac);
    // With withObject false, the same keys sit in a bare object with no NetWork.NetCommon member
    // and no Ret.
    QString text = withObject ? QStringLiteral("{ \"NetWork.NetCommon\" : { ") + body +
                                    QStringLiteral(" }, \"Ret\" : 100 }")
                              : QStringLiteral("{ ") + body + QStringLiteral(" }");
    const QByteArray payload = text.toUtf8();
    // Only four header bytes are set and the rest stay zero. The JSON payload starts at offset 20.
    QByteArray h(20, '\0');
    h[0] = char(0xFF);
    h[1] = 0x01;
    h[14] = char(0xFB);
    h[15] = 0x05;
    return h + payload;
}

// True when the reply was appended.
bool Add(UdpSearch& search, QList<TableString>& list, const QByteArray& datagram,
         const QHostAddress& from = QHostAddress("10.78.0.2"), quint16 port = 34569) {
    // Reduces the three-way result to a bool, so ListFull and Ignored both count as not added.
    return search.HandleReply(list, datagram, from, port) == UdpSearch::Reply::Added;
}

} // namespace

class TestSearchReply : public QObject {
    Q_OBJECT
private slots:
    void request() {
        const QByteArray r = UdpSearch::Request();
        QCOMPARE(r.size(), 20);
        // The request is a header alone, 20 bytes with no payload.
        QCOMPARE(r.toHex(), "ff" + QByteArray(26, '0') + "fa05" + "00000000");
    }

    void keepsFirstReplyOfEachDevice() {
        UdpSearch search;
        QList<TableString> list;
        const QHostAddress from("10.78.0.2");
        QVERIFY(Add(search, list, Reply("00:12:aa", "0x02004E0A"), from, 34569));
        // A second reply with the same MAC is dropped even though its HostIP differs, and the
        // first reply's text is the one kept, as the HostIP check below confirms.
        QVERIFY(!Add(search, list, Reply("00:12:aa", "0x09004E0A"), from, 34569));
        QVERIFY(Add(search, list, Reply("00:12:AA", "0x03004E0A"), from,
                    34569)); // case-sensitive
        QCOMPARE(list.size(), 2);
        QCOMPARE(JsonField(list[0].NetWork_NetCommon_udp, "", "", "HostIP", ""),
                 QString("0x02004E0A"));
        // The stored text is the NetWork.NetCommon member taken out of the reply, not the whole
        // JSON. A new entry starts unchecked on channel 0.
        QVERIFY(list[0].NetWork_NetCommon_udp.startsWith("\"NetWork.NetCommon\" : { "));
        QVERIFY(!list[0].check);
        QCOMPARE(list[0].Channel, 0);
    }

    void dropsUnusableReplies() {
        UdpSearch search;
        QList<TableString> list;
        const QHostAddress from("10.78.0.2");
        // A reply cut to its 20-byte header, one with an empty MAC, and one with an empty HostIP
        // are all dropped without adding anything.
        QVERIFY(!Add(search, list, Reply("00:01", "0x02004E0A").left(20), from, 1));
        QVERIFY(!Add(search, list, Reply("", "0x02004E0A"), from, 1));
        QVERIFY(!Add(search, list, Reply("00:01", ""), from, 1));
        QVERIFY(list.isEmpty());
        // Address and MAC but no object: listed with an empty text.
        QVERIFY(Add(search, list, Reply("00:02", "0x02004E0A", false), from, 1));
        QCOMPARE(list.size(), 1);
        QVERIFY(list[0].NetWork_NetCommon_udp.isEmpty());
        // Nothing listed holds its "MAC", so it is not known.
        QVERIFY(Add(search, list, Reply("00:02", "0x02004E0A", false), from, 1));
    }

    // A flood of fresh MACs stops at the cap; repeats stay repeats; a new search forgets.
    void capsTheListAndForgetsAtReset() {
        UdpSearch search;
        QList<TableString> list;
        auto mac = [](int i) { return QStringLiteral("02:00:00:%1").arg(i, 6, 16, QChar('0')); };
        // Exactly MaxDevices fresh MACs fit, and ListFull still reports false once the list holds
        // that many. Only the next new MAC is refused; it returns ListFull and sets the flag.
        for (int i = 0; i < UdpSearch::MaxDevices; ++i)
            QVERIFY(Add(search, list, Reply(mac(i), "0x02004E0A")));
        QVERIFY(!search.ListFull());
        QCOMPARE(search.HandleReply(list, Reply(mac(UdpSearch::MaxDevices), "0x02004E0A"),
                                    QHostAddress("10.78.0.2"), 34569),
                 UdpSearch::Reply::ListFull);
        QCOMPARE(list.size(), UdpSearch::MaxDevices);
        QVERIFY(search.ListFull());
        // Once the list is full, a MAC already listed is still reported as Ignored rather than
        // ListFull.
        QCOMPARE(
            search.HandleReply(list, Reply(mac(7), "0x02004E0A"), QHostAddress("10.78.0.2"), 34569),
            UdpSearch::Reply::Ignored);

        // Reset clears the remembered MACs and the full flag, but the list belongs to the caller,
        // so the test clears it separately.
        search.Reset();
        list.clear();
        QVERIFY(!search.ListFull());
        QVERIFY(Add(search, list, Reply(mac(7), "0x02004E0A")));
    }

    void cyrillicNameKeptAsText() {
        UdpSearch search;
        QList<TableString> list;
        // The name travels as UTF-8 in the payload and is read back unchanged from the stored
        // text.
        QVERIFY(Add(search, list, Reply("00:03", "0x02004E0A", true, "Подъезд"),
                    QHostAddress("10.78.0.2"), 34569));
        QCOMPARE(JsonField(list[0].NetWork_NetCommon_udp, "", "", "HostName", ""),
                 QString("Подъезд"));
    }

    void logBlock() {
        Log log;
        SetExchangeLogSink(&log);
        // A fixed clock makes the first log line's time exact. The sink and the clock are
        // process-wide, so both are undone below before the checks can fail.
        SetLocalNowOverride([] { return QDateTime(QDate(2026, 5, 1), QTime(23, 59, 58)); });
        UdpSearch search;
        QList<TableString> list;
        const QByteArray reply = Reply("00:04", "0x02004E0A");
        Add(search, list, reply, QHostAddress("10.78.0.2"), 34569);
        Add(search, list, reply, QHostAddress("10.78.0.2"), 34569); // dropped: no lines
        SetExchangeLogSink(nullptr);
        SetLocalNowOverride({});
        // All five lines come from the first reply, since the dropped repeat logs nothing: sender
        // and port, command and byte count, the hex and text dumps, then 72 asterisks.
        QCOMPARE(log.lines.size(), 5);
        QCOMPARE(log.lines[0], QString("23:59:58 - IP: 10.78.0.2 : 34569"));
        QCOMPARE(log.lines[1], QString("Команда: [ Search ] - Принято: %1 байт").arg(reply.size()));
        QCOMPARE(log.lines[2], BytesToHex(reply, 20));
        QCOMPARE(log.lines[3], BytesToText(reply, 20));
        QCOMPARE(log.lines[4], QString(72, u'*'));
    }

    // What a range text stands for: its addresses, or the part that cannot be read.
    void addressRanges_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("spans"); // "first-last (size)" of each range
        QTest::addColumn<QString>("error");     // a part of the message; empty: none
        QTest::newRow("/24 hosts")
            << "10.1.2.0/24" << QStringList{"10.1.2.1-10.1.2.254 (254)"} << "";
        QTest::newRow("/22 from an inner address")
            << "10.1.5.77/22" << QStringList{"10.1.4.1-10.1.7.254 (1022)"} << "";
        QTest::newRow("/31 and /32 whole")
            << "10.0.0.8/31, 10.0.0.9/32"
            << QStringList{"10.0.0.8-10.0.0.9 (2)", "10.0.0.9-10.0.0.9 (1)"} << "";
        QTest::newRow("span and single, spaces")
            << " 10.1.4.10-10.1.4.60  192.168.1.5 "
            << QStringList{"10.1.4.10-10.1.4.60 (51)", "192.168.1.5-192.168.1.5 (1)"} << "";
        QTest::newRow("empty") << "" << QStringList{} << "";
        QTest::newRow("backwards") << "10.0.0.9-10.0.0.1" << QStringList{} << "ends before";
        QTest::newRow("prefix too wide") << "10.0.0.0/7" << QStringList{} << "10.0.0.0/7";
        QTest::newRow("not an address") << "10.0.0/24" << QStringList{} << "10.0.0/24";
        QTest::newRow("a name") << "camera.local" << QStringList{} << "camera.local";
        QTest::newRow("too many") << "10.0.0.0/16, 10.2.0.0/24" << QStringList{} << "65536";
    }
    void addressRanges() {
        QFETCH(QString, text);
        QFETCH(QStringList, spans);
        QFETCH(QString, error);
        try {
            QStringList got;
            // Each range holds first and last as IPv4 integers. Any part that cannot be read
            // throws an InputError and no ranges are returned.
            for (const AddressRange& r : ParseAddressRanges(text))
                got << QStringLiteral("%1-%2 (%3)")
                           .arg(QHostAddress(r.first).toString(), QHostAddress(r.last).toString())
                           .arg(r.Size());
            // Getting here means no exception was thrown, which fails every row that expects an
            // error.
            QVERIFY2(error.isEmpty(), "no error raised");
            QCOMPARE(got, spans);
        } catch (const InputError& e) {
            QVERIFY2(!error.isEmpty() && e.message().contains(error), qPrintable(e.message()));
        }
    }

    void outsideSubnets() {
        const QList<LocalSubnet> pc = {{QHostAddress("10.78.0.1").toIPv4Address(), 0xFFFFFF00},
                                       {QHostAddress("192.168.1.9").toIPv4Address(), 0xFFFF0000}};
        QVERIFY(!OutsideSubnets("10.78.0.200", pc));
        QVERIFY(!OutsideSubnets("192.168.77.3", pc));
        QVERIFY(OutsideSubnets("10.78.1.2", pc));
        QVERIFY(!OutsideSubnets("127.0.0.65", pc)); // loopback: the PC itself
        QVERIFY(!OutsideSubnets("", pc));           // no address: nothing to say
        QVERIFY(!OutsideSubnets("10.80.0.1", {}));  // no adapters: nothing to compare with
    }

    // Every datagram heard is counted once, by what became of it, and a device found by the
    // broadcast listener says so.
    void reportCountsWhatWasHeard() {
        UdpSearch search;
        const QHostAddress from("10.78.0.2");
        // The search's own request is only a header, so it is counted as too short.
        search.HandleDatagram(UdpSearch::Request(), from, 34569); // our own request
        // This first reply is the one added. The fifth argument is stored as foundVia, and the
        // entry is marked as found by the broadcast listener.
        search.HandleDatagram(Reply("00:12:aa", "0x02004E0A"), from, 34569, false, "veth0");
        search.HandleDatagram(Reply("00:12:aa", "0x02004E0A"), from, 34569);
        search.HandleDatagram(Reply("", "0x02004E0A"), from, 34569);
        search.HandleDatagram(Reply("00:12:bb", ""), from, 34569);
        const SearchReport& r = search.Report();
        // Five heard = 1 too short + 1 added + 1 duplicate + 2 not a reply (empty MAC and empty
        // HostIP).
        QCOMPARE(r.datagramsHeard, 5);
        QCOMPARE(r.tooShort, 1);
        QCOMPARE(r.duplicate, 1);
        QCOMPARE(r.notReply, 2);
        QCOMPARE(search.Found().size(), 1);
        QCOMPARE(search.Found()[0].found, TableString::Found::Broadcast);
        QCOMPARE(search.Found()[0].foundVia, QString("veth0"));
        // The report's last line sums up the datagrams that were ignored, in this order.
        QCOMPARE(r.Lines().last(),
                 QString("ignored: 1 too short, 2 not a search reply, 1 duplicate"));
    }
};

QTEST_GUILESS_MAIN(TestSearchReply)
#include "tst_searchreply.moc"
