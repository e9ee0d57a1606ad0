#include "DeviceListModel.h"

DeviceListModel::DeviceListModel(QObject* parent) : QAbstractTableModel(parent) {}

int DeviceListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Count();
}

int DeviceListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DeviceListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Count())
        return {};
    const int row = index.row();
    if (role == Qt::CheckStateRole && index.column() == Check)
        return m_entries[row].check ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::ToolTipRole && index.column() == Result && m_results[row])
        return ResultText(*m_results[row]);
    if (role != Qt::DisplayRole)
        return {};
    const DeviceRow& c = m_cells[row];
    switch (index.column()) {
    case Number:
        return QString::number(row + 1);
    case Address:
        return c.ip;
    case Port:
        return c.port;
    case Mac:
        return c.mac;
    case CloudId:
        return c.sn;
    case Name:
        return c.name;
    case Result:
        return m_results[row] ? ResultText(*m_results[row]) : QString();
    default:
        return QString();
    }
}

QVariant DeviceListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const QStringList headers = {QStringLiteral(" №"),           QString(),
                                        QStringLiteral(" IP address"),  QStringLiteral(" TCP port"),
                                        QStringLiteral(" MAC address"), QStringLiteral(" Cloud ID"),
                                        QStringLiteral(" Name"),        QStringLiteral(" Result")};
    return headers.value(section);
}

void DeviceListModel::RowChanged(int row, int first, int last) {
    emit dataChanged(index(row, first), index(row, last));
}

void DeviceListModel::SetCells(int row, const DeviceRow& cells) {
    m_cells[row] = cells;
    RowChanged(row, Address, Name);
}

void DeviceListModel::Append(const TableString& entry, const DeviceRow& cells) {
    beginInsertRows({}, Count(), Count());
    m_entries.append(entry);
    m_cells.append(cells);
    m_results.append(std::nullopt);
    endInsertRows();
}

void DeviceListModel::Append(QList<TableString> entries, QList<DeviceRow> cells) {
    if (entries.isEmpty())
        return;
    beginInsertRows({}, Count(), Count() + int(entries.size()) - 1);
    m_results.resize(m_results.size() + entries.size());
    if (m_entries.isEmpty()) {
        m_entries = std::move(entries);
        m_cells = std::move(cells);
    } else {
        m_entries.append(std::move(entries));
        m_cells.append(std::move(cells));
    }
    endInsertRows();
}

void DeviceListModel::RemoveAt(int row) {
    const bool hadResults = HasResults();
    beginRemoveRows({}, row, row);
    m_entries.removeAt(row);
    m_cells.removeAt(row);
    if (m_results[row])
        --m_resultCount;
    m_results.removeAt(row);
    endRemoveRows();
    // The numbers of the rows below moved up.
    if (row < Count())
        emit dataChanged(index(row, Number), index(Count() - 1, Number));
    if (hadResults && !HasResults())
        emit resultsShownChanged(false);
}

void DeviceListModel::Clear() {
    Replace({});
}

void DeviceListModel::Replace(QList<TableString> entries) {
    const bool hadResults = HasResults();
    beginResetModel();
    m_entries = std::move(entries);
    m_cells.clear();
    m_cells.reserve(m_entries.size());
    for (const TableString& e : m_entries)
        m_cells.append(RowOf(e));
    m_results = QList<std::optional<RowResult>>(m_entries.size());
    m_resultCount = 0;
    endResetModel();
    if (hadResults)
        emit resultsShownChanged(false);
}

void DeviceListModel::SortByAddress() {
    // A result belongs to the run that wrote it; a new order starts without.
    QList<TableString> sorted = std::move(m_entries);
    ::SortByAddress(sorted);
    Replace(std::move(sorted));
}

void DeviceListModel::SetChecked(int row, bool checked) {
    m_entries[row].check = checked;
    RowChanged(row, Check, Check);
}

void DeviceListModel::ToggleChecked(int row) {
    SetChecked(row, !m_entries[row].check);
}

void DeviceListModel::SetAllChecked(bool checked) {
    for (TableString& e : m_entries)
        e.check = checked;
    if (!IsEmpty())
        emit dataChanged(index(0, Check), index(Count() - 1, Check));
}

QList<int> DeviceListModel::CheckedRows() const {
    QList<int> rows;
    for (int i = 0; i < Count(); ++i)
        if (m_entries[i].check)
            rows << i;
    return rows;
}

void DeviceListModel::SetResult(int row, const RowResult& result) {
    const bool shown = HasResults();
    if (!m_results[row])
        ++m_resultCount;
    m_results[row] = result;
    RowChanged(row, Result, Result);
    if (!shown)
        emit resultsShownChanged(true);
}

void DeviceListModel::ClearResults() {
    if (!HasResults())
        return;
    for (auto& r : m_results)
        r.reset();
    m_resultCount = 0;
    emit dataChanged(index(0, Result), index(Count() - 1, Result));
    emit resultsShownChanged(false);
}

QString DeviceListModel::ResultText(const RowResult& r) {
    QString text = r.time.toString(QStringLiteral("hh:mm:ss")) + u' ' + r.text;
    if (r.ret)
        text += QStringLiteral(" (%1)").arg(*r.ret);
    return text;
}

void DeviceListModel::RefreshAll() {
    if (!IsEmpty())
        emit dataChanged(index(0, 0), index(Count() - 1, ColumnCount - 1));
}
