#include "discovery/DeviceListModel.h"
#include "discovery/ListFile.h"
#include "protocol/Errors.h"

#include <QTemporaryDir>
#include <QTest>

#include <malloc.h>

namespace {

const QString SearchText =
    "\"NetWork.NetCommon\" : { \"HostIP\" : \"0x0A01A8C0\", \"HostName\" : \"Вход\", "
    "\"MAC\" : \"00:12:31:aa:bb:01\", \"SN\" : \"sn-01\", \"TCPPort\" : 34567 }";

TableString Found(const QString& text, bool check = false) {
    TableString t;
    t.NetWork_NetCommon_udp = text;
    t.check = check;
    return t;
}

QStringList Shown(const DeviceListModel& list, int row) {
    QStringList cells;
    for (int c = DeviceListModel::Address; c <= DeviceListModel::Name; ++c)
        cells << list.index(row, c).data().toString();
    return cells;
}

} // namespace

class TestDeviceListModel : public QObject {
    Q_OBJECT

private slots:
    // A row's text and its cells are two things: setting one leaves the other as it was,
    // however the row keeps them.
    void textAndCellsStayApart() {
        const DeviceRow file{"192.168.1.20", "34567", "00:11", "sn", "Склад"};
        const DeviceRow typed{"10.0.0.9", "8000", "", "", "Cam9"};
        DeviceListModel list;
        list.Append(QList<DeviceRow>{file, {"10.1.2", "9", "", "", ""}});
        list.Append(Found(SearchText, true));
        list.Append(Found(AddedEntryText("10.0.0.9", "Cam9", "8000")), typed);

        QCOMPARE(list.Count(), 4);
        QCOMPARE(list.Text(0), ListFileEntryText(file));
        QCOMPARE(list.Cells(0).Fields(), file.Fields());
        QCOMPARE(Shown(list, 0), file.Fields());
        // Three address parts: the row shows them, the text has no address.
        QCOMPARE(list.Cells(1).ip, QString("10.1.2"));
        QVERIFY(list.Text(1).contains("\"HostIP\" : \"\""));
        QCOMPARE(list.Text(2), SearchText);
        QCOMPARE(Shown(list, 2),
                 QStringList({"192.168.1.10", "34567", "00:12:31:aa:bb:01", "sn-01", "Вход"}));
        QCOMPARE(list.CheckedRows(), QList<int>({2}));
        QCOMPARE(list.Entry(2).NetWork_NetCommon_udp, SearchText);
        QVERIFY(list.Entry(2).check);
        QCOMPARE(list.Cells(3).Fields(), typed.Fields());

        // A new text leaves the cells; new cells leave the text.
        const QString moved = QString(SearchText).replace("0x0A01A8C0", "0x3201A8C0");
        list.SetText(0, moved);
        QCOMPARE(list.Text(0), moved);
        QCOMPARE(list.Cells(0).Fields(), file.Fields());
        const DeviceRow renamed{"192.168.1.77", "1", "m", "s", "Двор"};
        list.SetCells(2, renamed);
        QCOMPARE(list.Text(2), SearchText);
        QCOMPARE(Shown(list, 2), renamed.Fields());
        list.SetText(2, ListFileEntryText(renamed));
        QCOMPARE(list.Text(2), ListFileEntryText(renamed));
        QCOMPARE(list.Cells(2).Fields(), renamed.Fields());
        QCOMPARE(list.AllCells().size(), 4);
        QCOMPARE(list.AllCells()[2].Fields(), renamed.Fields());

        // The sort rebuilds every row from its text and drops the results.
        list.SetResult(3, {"done", 100, QDateTime::currentDateTime(), true});
        QVERIFY(list.HasResults());
        list.SortByAddress();
        QVERIFY(!list.HasResults());
        QStringList order;
        for (int r = 0; r < list.Count(); ++r)
            order << list.Cells(r).ip;
        // Keys: .77 and .50 are 192.168.x (negative), 10.0.0.9 positive, no address -1.
        QCOMPARE(order, QStringList({"192.168.1.50", "192.168.1.77", "", "10.0.0.9"}));
        QCOMPARE(list.Cells(0).name, QString("Вход")); // what the new text says
        QVERIFY(list.Checked(1));
    }

    // A listed device costs a small multiple of its line in the list file, not a record
    // with room for everything a session reads.
    void rowMemoryNearItsLine() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the sanitizer's allocator keeps its own accounts");
#endif
        QTemporaryDir dir;
        const int rows = MaxListDevices;
        QList<DeviceRow> written;
        for (int i = 0; i < rows; ++i)
            written.append(
                {QStringLiteral("10.%1.%2.%3").arg(i / 65536).arg(i / 256 % 256).arg(i % 256),
                 QStringLiteral("34567"), QStringLiteral("00:12:31:%1").arg(i, 6, 16, QChar(u'0')),
                 QStringLiteral("SN%1").arg(i, 10, 10, QChar(u'0')),
                 QStringLiteral("Камера %1").arg(i)});
        QFile f(dir.filePath("list.csv"));
        QVERIFY_THROWS_NO_EXCEPTION(ListFile::Write(f.fileName(), written));
        const qint64 lineBytes = f.size() / (rows + 1);
        written.clear();
        written.squeeze();

        // Read as the window reads it: each row goes into the list as it is read.
        const size_t before = mallinfo2().uordblks;
        auto* list = new DeviceListModel;
        DeviceListModel::FileRows read;
        QVERIFY_THROWS_NO_EXCEPTION(
            ListFile::Read(f.fileName(), [&read](const DeviceRow& row) { read.Add(row); }));
        list->Append(std::move(read));
        const size_t after = mallinfo2().uordblks;
        QCOMPARE(list->Count(), rows);
        const qint64 perRow = (qint64(after) - qint64(before)) / rows;
        qInfo("line %lld bytes, row %lld bytes", lineBytes, perRow);
        QVERIFY2(perRow <= 3 * lineBytes, qPrintable(QString::number(perRow)));
        QCOMPARE(list->Cells(rows - 1).name, QString("Камера %1").arg(rows - 1));
        delete list;
    }
};

QTEST_GUILESS_MAIN(TestDeviceListModel)
#include "tst_devicelistmodel.moc"
