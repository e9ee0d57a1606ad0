#pragma once

#include "DeviceList.h"
#include "TableString.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QList>
#include <optional>

// What a bulk run did to one device: shown in the table's result column until the next run.
struct RowResult {
    QString text;              // what happened, for the user
    std::optional<qint32> ret; // the device's return code, when it answered
    QDateTime time;            // when
    bool ok = false;
};

// The device list: one entry per device with its tick, its kept section texts, the cells
// its table row shows and the result of the last bulk run. The device table is a view of
// it; the list file is written from it.
class DeviceListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Columns of the table as the user sees them; the result column shows only after a
    // bulk run wrote results.
    enum Column { Number = 0, Check, Address, Port, Mac, CloudId, Name, Result, ColumnCount };

    explicit DeviceListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    int Count() const { return int(m_entries.size()); }
    bool IsEmpty() const { return m_entries.isEmpty(); }
    TableString& Entry(int row) { return m_entries[row]; }
    const TableString& Entry(int row) const { return m_entries[row]; }
    const QList<TableString>& Entries() const { return m_entries; }

    // The texts row `row` shows in the columns address to name.
    const DeviceRow& Cells(int row) const { return m_cells[row]; }
    void SetCells(int row, const DeviceRow& cells);
    // Every row's cells, in list order (what the list file holds).
    const QList<DeviceRow>& AllCells() const { return m_cells; }

    // Adds an entry whose row shows `cells` (by default what its search-result text says).
    void Append(const TableString& entry, const DeviceRow& cells);
    void Append(const TableString& entry) { Append(entry, RowOf(entry)); }
    // Adds many entries at once (a list file), each with its cells.
    void Append(QList<TableString> entries, QList<DeviceRow> cells);
    void RemoveAt(int row);
    void Clear();
    // Replaces the whole list; every row shows what its search-result text says.
    void Replace(QList<TableString> entries);
    // Sorts by address in the device table's order and rebuilds every row from its text.
    void SortByAddress();

    void SetChecked(int row, bool checked);
    void ToggleChecked(int row);
    void SetAllChecked(bool checked);
    QList<int> CheckedRows() const;

    void SetResult(int row, const RowResult& result);
    const std::optional<RowResult>& ResultOf(int row) const { return m_results[row]; }
    void ClearResults();
    bool HasResults() const { return m_resultCount > 0; }
    // The result column's text for a result: "hh:mm:ss text" and the code in brackets.
    static QString ResultText(const RowResult& result);

    // Repaints every row (a row's connected look depends on the session).
    void RefreshAll();

signals:
    // The result column appeared or went away.
    void resultsShownChanged(bool shown);

private:
    void RowChanged(int row, int first = Number, int last = Result);

    QList<TableString> m_entries;
    QList<DeviceRow> m_cells;
    QList<std::optional<RowResult>> m_results;
    int m_resultCount = 0;
};
