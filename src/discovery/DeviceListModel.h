#pragma once

#include "discovery/AddressRanges.h"
#include "discovery/DeviceList.h"
#include "discovery/TableString.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QList>
#include <memory>
#include <optional>
#include <vector>

// What a bulk run did to one device: shown in the table's result column until the next run.
struct RowResult {
    QString text;              // what happened, for the user
    std::optional<qint32> ret; // the device's return code, when it answered
    QDateTime time;            // when
    bool ok = false;
};

// The device list: one entry per device with its tick, its search-result text, the cells
// its table row shows and the result of the last bulk run. The device table is a view of
// it; the list file is written from it.
//
// A list can hold thousands of devices, so a row keeps only what it needs and little more
// than its line in the list file: the text as UTF-8, the cells only where they differ from
// what the text says, and for a row read from the list file the cells alone (its text is
// made from them when asked). What a session reads from a device is kept by the session,
// not in the list.
class DeviceListModel : public QAbstractTableModel {
    Q_OBJECT
    // One device of the list.
    struct Row {
        enum Kind : quint8 {
            TextOnly,  // data: the search-result text as UTF-8; the cells are what it says
            CellsOnly, // data: the packed cells; the text is ListFileEntryText of them
            Both,      // data: the packed cells, then the text
        };
        QByteArray data;
        std::unique_ptr<RowResult> result;
        Kind kind = TextOnly;
        bool check = false;
        TableString::Found found = TableString::Found::Unknown;
        quint16 via = 0; // 1 + the index in m_vias of where it was found; 0: not said
    };

public:
    // Columns of the table as the user sees them; the result column shows only after a
    // bulk run wrote results.
    enum Column { Number = 0, Check, Address, Port, Mac, CloudId, Name, Result, ColumnCount };

    explicit DeviceListModel(QObject* parent = nullptr);
    ~DeviceListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    int Count() const { return int(m_rows.size()); }
    bool IsEmpty() const { return m_rows.empty(); }

    // Entry `row` as a device record: its tick and its search-result text.
    TableString Entry(int row) const;
    // The search-result text of entry `row`, and a new one (its cells stay as shown).
    QString Text(int row) const;
    void SetText(int row, const QString& text);
    bool Checked(int row) const { return m_rows[size_t(row)].check; }

    // The texts row `row` shows in the columns address to name.
    DeviceRow Cells(int row) const;
    void SetCells(int row, const DeviceRow& cells);
    // Every row's cells, in list order (what the list file holds).
    QList<DeviceRow> AllCells() const;

    // Adds an entry whose row shows `cells` (by default what its search-result text says).
    void Append(const TableString& entry, const DeviceRow& cells);
    void Append(const TableString& entry);
    // Rows of a list file, whose lines the list file has checked, gathered as they are
    // read: each entry's text is ListFileEntryText of its cells.
    class FileRows {
    public:
        void Add(const DeviceRow& cells);

    private:
        friend class DeviceListModel;
        std::vector<Row> m_rows;
    };
    void Append(FileRows fileRows);
    void Append(const QList<DeviceRow>& fileRows);
    void RemoveAt(int row);
    void Clear();
    // Replaces the whole list; every row shows what its search-result text says.
    void Replace(const QList<TableString>& entries);
    // Sorts by address in the device table's order and rebuilds every row from its text.
    void SortByAddress();

    void SetChecked(int row, bool checked);
    void ToggleChecked(int row);
    void SetAllChecked(bool checked);
    QList<int> CheckedRows() const;

    void SetResult(int row, const RowResult& result);
    std::optional<RowResult> ResultOf(int row) const;
    void ClearResults();
    bool HasResults() const { return m_resultCount > 0; }
    // The result column's text for a result: "hh:mm:ss text" and the code in brackets.
    static QString ResultText(const RowResult& result);

    // Repaints every row (a row's connected look depends on the session).
    void RefreshAll();

    // The PC's subnets: a row whose address lies outside all of them is marked (the
    // address cell's tooltip says so).
    void SetLocalSubnets(const QList<LocalSubnet>& subnets);
    bool OutsideLocalSubnets(int row) const;
    // The tooltip, and the hint a failed connection to such a device adds.
    static QString OutsideSubnetsText();

signals:
    // The result column appeared or went away.
    void resultsShownChanged(bool shown);

private:
    static QString TextOf(const Row& row);
    static DeviceRow CellsOf(const Row& row);
    static QString CellOf(const Row& row, int field);
    // Keeps `text` and the cells (what the text says when null) in the smallest form.
    static void Store(Row& row, const DeviceRow* cells, const QString& text);
    // A row that shows what its text says.
    Row Found(const TableString& entry);
    // Keeps how and where the entry was found in the row.
    void SetFound(Row& row, const TableString& entry);
    // How the row came into the list, for its address cell's tooltip (empty: not known).
    QString FoundText(const Row& row) const;
    // Replaces every row; the results go.
    void ResetRows(std::vector<Row> rows);

    void RowChanged(int row, int first = Number, int last = Result);

    std::vector<Row> m_rows;
    int m_resultCount = 0;
    QList<LocalSubnet> m_subnets;
    // Where rows were found (adapters, ranges), each kept once for all the rows.
    QStringList m_vias;
};
