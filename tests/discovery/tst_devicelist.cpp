/*
 * These tests check the device table that discovery fills, where each entry holds a device's
 * "NetWork.NetCommon" text. SortKey reads HostIP, eight hex digits in the device's byte order,
 * into a signed 32-bit key, and uses -1 when the text gives no address. SortByAddress orders
 * entries by that key and must give the same permutation as a plain exchange sort, ties included.
 * RowOf turns an entry's text into the shown cells. Rows read from a list file, entry texts built
 * or edited from cells, gateways and adapter lists are each checked against the text forms they
 * must match.
 */
#include "discovery/DeviceList.h"
#include "discovery/Interfaces.h"
#include "protocol/Errors.h"
#include "protocol/JsonText.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <climits>

namespace {

// The device table's exchange sort as it was written first: the order every faster sort
// must give, ties included.
std::vector<int> ReferenceOrder(const std::vector<qint32>& keys) {
    // The order starts as the identity, so the result lists original indexes.
    std::vector<int> order(keys.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    // Each position i takes in turn any later index with a smaller key, through swaps, so equal
    // keys can change places. For keys {5,5,1}: at i=0, j=2 swaps to [2,1,0]; at i=1, 5<5 fails,
    // so [2,1,0] stays, with the two 5s reversed.
    for (size_t i = 0; i + 1 < order.size(); ++i)
        for (size_t j = i + 1; j < order.size(); ++j)
            if (keys[size_t(order[j])] < keys[size_t(order[i])])
                std::swap(order[i], order[j]);
    return order;
}

// The entry's text holds only HostIP (empty when ip is empty), HostName and TCPPort. Tests pass a
// name so they can tell rows apart after sorting.
TableString Device(const QString& ip, const QString& name = QString()) {
    TableString t;
    t.NetWork_NetCommon_udp = QStringLiteral("\"NetWork.NetCommon\" : { \"HostIP\" : \"%1\", "
                                             "\"HostName\" : \"%2\", \"TCPPort\" : 34567 }")
                                  .arg(ip.isEmpty() ? QString() : IPToHex(ip), name);
    return t;
}
} // namespace

class TestDeviceList : public QObject {
    Q_OBJECT
private slots:
    void sortOrder_data() {
        QTest::addColumn<QStringList>("input");
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("signed: 192.x before 10.x")
            << QStringList{"10.0.0.5", "192.168.1.20", "192.168.1.3"}
            << QStringList{"192.168.1.3", "192.168.1.20", "10.0.0.5"};
        QTest::newRow("128 and up first")
            << QStringList{"127.0.0.9", "128.0.0.1", "255.0.0.1", "1.1.1.1"}
            << QStringList{"128.0.0.1", "255.0.0.1", "1.1.1.1", "127.0.0.9"};
        // No address gives key -1. That sits after 192.168.x.x, which is near -1.06e9, and before
        // every positive 10.x key.
        QTest::newRow("no address counts as 255.255.255.255")
            << QStringList{"10.0.0.1", "", "192.168.0.1"}
            << QStringList{"192.168.0.1", "", "10.0.0.1"};
    }
    void sortOrder() {
        QFETCH(QStringList, input);
        QFETCH(QStringList, sorted);
        QList<TableString> list;
        for (const QString& ip : input)
            list << Device(ip, ip);
        // The tick on the first input row must travel with that device, as the loop after the
        // compare checks.
        list[0].check = true;
        SortByAddress(list);
        QStringList got;
        for (const TableString& e : list)
            got << RowOf(e).name;
        QCOMPARE(got, sorted);
        // The tick moves with its device.
        for (const TableString& e : list)
            QCOMPARE(e.check, RowOf(e).name == input[0]);
    }

    void sortKey_data() {
        QTest::addColumn<QString>("hostIp");
        QTest::addColumn<qint32>("key");
        // The eight digits are four bytes read in reverse: 0A 01 A8 C0 gives 0xC0A8010A, the key
        // of 192.168.1.10.
        QTest::newRow("device form") << "0x0A01A8C0" << qint32(0xC0A8010A);
        QTest::newRow("lower case") << "0x0a01a8c0" << qint32(0xC0A8010A);
        QTest::newRow("below 128") << "0x0500000A" << qint32(0x0A000005);
        QTest::newRow("longer: the rest ignored") << "0x0A01A8C0FF" << qint32(0xC0A8010A);
        // The first two characters are not checked, so only the eight digits that follow count.
        QTest::newRow("prefix not looked at") << "1x0A01A8C0" << qint32(0xC0A8010A);
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("short") << "0x0A01A8" << -1;
        QTest::newRow("not hex") << "0x0A01A8G0" << -1;
        QTest::newRow("all ones") << "0xFFFFFFFF" << -1;
    }
    void sortKey() {
        QFETCH(QString, hostIp);
        QFETCH(qint32, key);
        TableString t;
        t.NetWork_NetCommon_udp =
            QStringLiteral("\"NetWork.NetCommon\" : { \"HostIP\" : \"%1\" }").arg(hostIp);
        QCOMPARE(SortKey(t), key);
        // The row shows an address exactly when the key comes from one.
        if (key != -1)
            QCOMPARE(RowOf(t).ip.split('.').size(), 4);
    }

    // Same permutation as the exchange sort on every kind of input, ties above all.
    void sortOrderMatchesExchangeSort_data() {
        QTest::addColumn<int>("maxSize");
        // A row with distinct 0 draws from as many values as the round has entries.
        QTest::addColumn<int>("distinct"); // 0: as many as entries
        QTest::addColumn<int>("rounds");
        QTest::newRow("all equal") << 40 << 1 << 50;
        QTest::newRow("two keys") << 60 << 2 << 400;
        QTest::newRow("few keys") << 60 << 4 << 800;
        QTest::newRow("many ties") << 80 << 12 << 800;
        QTest::newRow("mostly distinct") << 80 << 0 << 400;
        QTest::newRow("large, many ties") << 600 << 40 << 30;
    }
    void sortOrderMatchesExchangeSort() {
        QFETCH(int, maxSize);
        QFETCH(int, distinct);
        QFETCH(int, rounds);
        // The generator is seeded from the row's parameters, so a failing round repeats on every
        // run.
        QRandomGenerator rng(quint32(maxSize * 1000 + distinct));
        // Keys include -1 (no address) and both signs, as addresses give them.
        const std::vector<qint32> pool = {-1, INT_MIN, INT_MAX, 0, -2, 5, 7, 100, -100, 3};
        for (int round = 0; round < rounds; ++round) {
            const int n = int(rng.bounded(maxSize + 1));
            const int range = distinct > 0 ? distinct : qMax(n, 1);
            std::vector<qint32> keys;
            for (int i = 0; i < n; ++i) {
                const int v = int(rng.bounded(range));
                // When the range fits within the ten pool values, keys come from the pool, with
                // its extremes and -1. Otherwise v*7919-40000 spreads them over both signs; for
                // example, v=3 gives -16243.
                keys.push_back(v < int(pool.size()) && range <= int(pool.size())
                                   ? pool[size_t(v)]
                                   : qint32(v * 7919) - 40000);
            }
            // Every fourth round sorted or reversed, with the ties left in place.
            if (round % 4 == 1)
                std::sort(keys.begin(), keys.end(), std::greater<>());
            else if (round % 4 == 2)
                std::sort(keys.begin(), keys.end());
            const std::vector<int> got = ExchangeSortOrder(keys);
            // The whole permutation is compared, not just the sorted keys, so any different
            // placing of tied keys fails.
            if (got != ReferenceOrder(keys)) {
                QStringList text;
                for (qint32 k : keys)
                    text << QString::number(k);
                QFAIL(qPrintable("differs for keys " + text.join(' ')));
            }
        }
    }

    // Devices at one address keep the exchange sort's order, each moved whole.
    void sortKeepsTiedDevicesInExchangeOrder() {
        // Keys repeat on purpose. "bad" gets the HostIP "0xZZ", which cannot be read, and so ties
        // at -1 with the two empty addresses.
        const QStringList ips = {"10.0.0.9",    "10.0.0.1", "", "10.0.0.9", "10.0.0.1",
                                 "192.168.1.1", "10.0.0.9", "", "10.0.0.1", "bad"};
        QList<TableString> list;
        std::vector<qint32> keys;
        for (int i = 0; i < ips.size(); ++i) {
            list << Device(ips[i] == "bad" ? "" : ips[i], QString::number(i));
            if (ips[i] == "bad")
                list.last().NetWork_NetCommon_udp.replace("\"HostIP\" : \"\"",
                                                          "\"HostIP\" : \"0xZZ\"");
            keys.push_back(SortKey(list.last()));
        }
        SortByAddress(list);
        QStringList got;
        for (const TableString& e : list)
            got << RowOf(e).name;
        QStringList expected;
        // Names are the original indexes, so the expected order is the reference permutation
        // written as names.
        for (int i : ReferenceOrder(keys))
            expected << QString::number(i);
        QCOMPARE(got, expected);
    }

    void rowOfEntry() {
        TableString t;
        t.NetWork_NetCommon_udp =
            "\"NetWork.NetCommon\" : { \"BuildDate\" : \"2020-01-01\", \"HostIP\" : "
            "\"0x1400A8C0\", "
            "\"HostName\" : \"Гараж\", \"MAC\" : \"00:12:34:56:78:9a\", \"SN\" : \"abc123\", "
            "\"TCPPort\" : 34567 }";
        // 0x1400A8C0 reads back as 192.168.0.20. The cells are in the order ip, port, MAC, SN,
        // name, and BuildDate is not shown.
        QCOMPARE(RowOf(t).Fields(),
                 QStringList({"192.168.0.20", "34567", "00:12:34:56:78:9a", "abc123", "Гараж"}));
        // An entry with no text gives five empty cells, not an error.
        QCOMPARE(RowOf(TableString()).Fields(), QStringList({"", "", "", "", ""}));
    }

    // A list-file row read without its text gives what its text gives.
    void listFileRowShown_data() {
        // The cells are ip, port, MAC, SN and name, as a list file gives them.
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("plain") << QStringList{"192.168.1.20", "34567", "00:11", "sn", "Gate"};
        QTest::newRow("leading zeros") << QStringList{"010.001.002.003", "80", "", "", ""};
        QTest::newRow("three parts") << QStringList{"10.1.2", "1", "", "", ""};
        QTest::newRow("negative key") << QStringList{"255.255.255.255", "1", "", "", ""};
        QTest::newRow("zero") << QStringList{"0.0.0.0", "", "", "", ""};
        QTest::newRow("spaces") << QStringList{" 10.0.0.1", " 80 ", " m ", "s ", " Склад №2 "};
        QTest::newRow("five parts") << QStringList{"1.2.3.4.5", "1", "", "", "x"};
        QTest::newRow("octet too big") << QStringList{"10.0.0.256", "1", "", "", ""};
        QTest::newRow("not a number") << QStringList{"10.x.0.1", "1", "", "", ""};
        QTest::newRow("quote in name") << QStringList{"10.0.0.1", "1", "", "", "a\"b"};
        QTest::newRow("escapes and breaks")
            << QStringList{"10.0.0.1", "1", "a\\", "\x1b[0m;", "x\r\ny"};
    }
    // ListFileRowShown must give the same result as building the entry text and reading it back.
    // If building the text throws ConversionError, the direct path must throw it too.
    void listFileRowShown() {
        QFETCH(QStringList, cells);
        const DeviceRow row{cells[0], cells[1], cells[2], cells[3], cells[4]};
        QString text;
        try {
            text = ListFileEntryText(row);
        } catch (const ConversionError&) {
            qint32 key = 0;
            QVERIFY_THROWS_EXCEPTION(ConversionError, ListFileRowShown(row, &key));
            return;
        }
        qint32 key = 0;
        // Both the shown cells and the sort key must match what the text gives.
        QCOMPARE(ListFileRowShown(row, &key).Fields(), RowOfText(text).Fields());
        QCOMPARE(key, SortKeyOfText(text));
    }

    void entryTexts() {
        // An added entry holds HostIP, HostName and TCPPort, with the port as a bare number.
        QCOMPARE(AddedEntryText("192.168.1.10", "Cam1", "34567"),
                 QString("\"NetWork.NetCommon\" : { \"HostIP\" : \"0x0A01A8C0\", \"HostName\" : "
                         "\"Cam1\", \"TCPPort\" : 34567 }"));
        QCOMPARE(ListFileEntryText({"192.168.1.20", "34567", "", "", "Gate"}),
                 QString("\"NetWork.NetCommon\" : { \"HostIP\" : \"0x1401A8C0\", \"TCPPort\" : "
                         "\"34567\", \"MAC\" : \"\", \"SN\" : \"\", \"HostName\" : \"Gate\" }"));
        // Three parts: no address, no error.
        QVERIFY(ListFileEntryText({"10.1.2", "1", "", "", ""}).contains("\"HostIP\" : \"\""));
        // An empty address or a non-numeric octet throws, while three parts only leave HostIP
        // empty.
        QVERIFY_THROWS_EXCEPTION(ConversionError, ListFileEntryText({"", "1", "", "", ""}));
        QVERIFY_THROWS_EXCEPTION(ConversionError, ListFileEntryText({"10.x.1.1", "1", "", "", ""}));

        QString text = AddedEntryText("192.168.1.10", "Cam1", "34567");
        // EditEntryText rewrites the address, port and name in place. MAC and SN were never in the
        // text and read empty.
        EditEntryText(text, "10.0.0.7", "8000", "Вход");
        TableString edited;
        edited.NetWork_NetCommon_udp = text;
        QCOMPARE(RowOf(edited).Fields(), QStringList({"10.0.0.7", "8000", "", "", "Вход"}));
        // A key the text does not hold is not added.
        QString bare = "\"NetWork.NetCommon\" : { \"HostIP\" : \"0x0A01A8C0\" }";
        EditEntryText(bare, "10.0.0.8", "1", "x");
        QCOMPARE(bare, QString("\"NetWork.NetCommon\" : { \"HostIP\" : \"0x0800000A\" }"));
    }

    void gateway_data() {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("gw");
        // The last octet becomes 1 and leading zeros are dropped, so 010 becomes 10. Any count of
        // parts other than four gives an empty gateway.
        QTest::newRow("plain") << "10.0.0.25"
                               << "10.0.0.1";
        QTest::newRow("leading zeros") << "192.168.010.7"
                                       << "192.168.10.1";
        QTest::newRow("two dots") << "10.0.25"
                                  << "";
        QTest::newRow("four dots") << "10.0.0.25.1"
                                   << "";
    }
    void gateway() {
        QFETCH(QString, ip);
        QFETCH(QString, gw);
        QCOMPARE(GatewayFromIP(ip), gw);
    }

    void interfaceLists() {
        auto adapter = [](const char* name, int index, QList<QPair<QString, QString>> addresses) {
            AdapterInfo a;
            a.description = name;
            a.index = index;
            a.hardware = QByteArray::fromHex("001A2B3C4D5E");
            a.addresses = addresses;
            return a;
        };
        // def starts at 99 so the test shows that BuildInterfaceLists overwrites it, to -1 when no
        // adapter is left.
        int def = 99;
        QVERIFY(
            BuildInterfaceLists({adapter("down", 1, {{"0.0.0.0", "0.0.0.0"}})}, &def).isEmpty());
        QCOMPARE(def, -1);

        const QList<InterfaceList> lists =
            BuildInterfaceLists({adapter("a", 12, {{"10.0.0.2", "255.0.0.0"}}),
                                 adapter("unplugged", 3, {{"0.0.0.0", "0.0.0.0"}}),
                                 adapter("b", 7,
                                         {{"192.168.1.5", "255.255.255.0"},
                                          {"0.0.0.0", "0.0.0.0"},
                                          {"172.16.0.9", "255.255.0.0"}}),
                                 adapter("c", 7, {{"10.9.9.9", "255.0.0.0"}})},
                                &def);
        QCOMPARE(lists.size(), 3);
        QCOMPARE(def, 1); // indexes 12, 7, 7: the first 7 wins
        QCOMPARE(lists[1].Description, QString("b"));
        // The hardware bytes are shown as lower-case hex pairs joined by colons.
        QCOMPARE(lists[1].MAC, QString("00:1a:2b:3c:4d:5e"));
        QCOMPARE(lists[1].IP, QStringList({"192.168.1.5", "172.16.0.9"}));
        QCOMPARE(lists[1].Mask, QStringList({"255.255.255.0", "255.255.0.0"}));
        QCOMPARE(lists[1].Getaway, QStringList({"192.168.1.1", "172.16.0.1"}));
    }
};

// This runs the slots without creating any application object.
QTEST_APPLESS_MAIN(TestDeviceList)
#include "tst_devicelist.moc"
