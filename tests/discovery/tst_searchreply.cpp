#include "discovery/UdpSearch.h"
#include "protocol/Clock.h"
#include "protocol/Exchange.h"
#include "protocol/JsonText.h"
#include "protocol/Packet.h"

#include <QTest>

namespace {

class Log : public ExchangeLogSink {
public:
    QStringList lines;
    bool LogEnabled() const override { return true; }
    void AppendLine(const QString& l) override { lines << l; }
};

QByteArray Reply(const QString& mac, const QString& hostIp, bool withObject = true,
                 const QString& name = "cam") {
    QString body = QStringLiteral("\"GateWay\" : \"0x0101A8C0\", \"HostIP\" : \"%1\", "
                                  "\"HostName\" : \"%2\", \"MAC\" : \"%3\", \"TCPPort\" : 34567")
                       .arg(hostIp, name, mac);
    QString text = withObject ? QStringLiteral("{ \"NetWork.NetCommon\" : { ") + body +
                                    QStringLiteral(" }, \"Ret\" : 100 }")
                              : QStringLiteral("{ ") + body + QStringLiteral(" }");
    const QByteArray payload = text.toUtf8();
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
    return search.HandleReply(list, datagram, from, port) == UdpSearch::Reply::Added;
}

} // namespace

class TestSearchReply : public QObject {
    Q_OBJECT
private slots:
    void request() {
        const QByteArray r = UdpSearch::Request();
        QCOMPARE(r.size(), 20);
        QCOMPARE(r.toHex(), "ff" + QByteArray(26, '0') + "fa05" + "00000000");
    }

    void keepsFirstReplyOfEachDevice() {
        UdpSearch search;
        QList<TableString> list;
        const QHostAddress from("10.78.0.2");
        QVERIFY(Add(search, list, Reply("00:12:aa", "0x02004E0A"), from, 34569));
        QVERIFY(!Add(search, list, Reply("00:12:aa", "0x09004E0A"), from, 34569));
        QVERIFY(Add(search, list, Reply("00:12:AA", "0x03004E0A"), from,
                    34569)); // case-sensitive
        QCOMPARE(list.size(), 2);
        QCOMPARE(JsonField(list[0].NetWork_NetCommon_udp, "", "", "HostIP", ""),
                 QString("0x02004E0A"));
        QVERIFY(list[0].NetWork_NetCommon_udp.startsWith("\"NetWork.NetCommon\" : { "));
        QVERIFY(!list[0].check);
        QCOMPARE(list[0].Channel, 0);
    }

    void dropsUnusableReplies() {
        UdpSearch search;
        QList<TableString> list;
        const QHostAddress from("10.78.0.2");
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
        for (int i = 0; i < UdpSearch::MaxDevices; ++i)
            QVERIFY(Add(search, list, Reply(mac(i), "0x02004E0A")));
        QVERIFY(!search.ListFull());
        QCOMPARE(search.HandleReply(list, Reply(mac(UdpSearch::MaxDevices), "0x02004E0A"),
                                    QHostAddress("10.78.0.2"), 34569),
                 UdpSearch::Reply::ListFull);
        QCOMPARE(list.size(), UdpSearch::MaxDevices);
        QVERIFY(search.ListFull());
        QCOMPARE(
            search.HandleReply(list, Reply(mac(7), "0x02004E0A"), QHostAddress("10.78.0.2"), 34569),
            UdpSearch::Reply::Ignored);

        search.Reset();
        list.clear();
        QVERIFY(!search.ListFull());
        QVERIFY(Add(search, list, Reply(mac(7), "0x02004E0A")));
    }

    void cyrillicNameKeptAsText() {
        UdpSearch search;
        QList<TableString> list;
        QVERIFY(Add(search, list, Reply("00:03", "0x02004E0A", true, "Подъезд"),
                    QHostAddress("10.78.0.2"), 34569));
        QCOMPARE(JsonField(list[0].NetWork_NetCommon_udp, "", "", "HostName", ""),
                 QString("Подъезд"));
    }

    void logBlock() {
        Log log;
        SetExchangeLogSink(&log);
        SetLocalNowOverride([] { return QDateTime(QDate(2026, 5, 1), QTime(23, 59, 58)); });
        UdpSearch search;
        QList<TableString> list;
        const QByteArray reply = Reply("00:04", "0x02004E0A");
        Add(search, list, reply, QHostAddress("10.78.0.2"), 34569);
        Add(search, list, reply, QHostAddress("10.78.0.2"), 34569); // dropped: no lines
        SetExchangeLogSink(nullptr);
        SetLocalNowOverride({});
        QCOMPARE(log.lines.size(), 5);
        QCOMPARE(log.lines[0], QString("23:59:58 - IP: 10.78.0.2 : 34569"));
        QCOMPARE(log.lines[1], QString("Команда: [ Search ] - Принято: %1 байт").arg(reply.size()));
        QCOMPARE(log.lines[2], BytesToHex(reply, 20));
        QCOMPARE(log.lines[3], BytesToText(reply, 20));
        QCOMPARE(log.lines[4], QString(72, u'*'));
    }
};

QTEST_GUILESS_MAIN(TestSearchReply)
#include "tst_searchreply.moc"
