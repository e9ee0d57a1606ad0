/*
 * Holds the device table's rows for a Qt view and keeps each one compact. A row stores its five
 * cells packed, its search-result text, or both, and Store picks whichever form lets both be read
 * back exactly. Each row also keeps where it was found, as an index into a shared list of names,
 * along with its check mark and an optional result. A count of rows that have a result drives
 * resultsShownChanged. The local subnets only feed the address tooltip. Replacing or sorting the
 * list always drops every result.
 */
#include "discovery/DeviceListModel.h"

#include "protocol/Errors.h"

namespace {

// A row's cells in one array: per cell its UTF-8 length (7 bits a byte, low bits first)
// and its bytes. Never empty: five empty cells take five bytes.
QByteArray Pack(const DeviceRow& cells) {
    QByteArray packed;
    for (const QString& cell : cells.Fields()) {
        const QByteArray bytes = cell.toUtf8();
        quint32 size = quint32(bytes.size());
        // Lengths go out seven bits a byte, low bits first, with the top bit set while more
        // follow: 200 becomes 0xC8 0x01, and 0 becomes a single 0x00.
        do {
            const char low = char(size & 0x7F);
            size >>= 7;
            packed += size ? char(low | 0x80) : low;
        } while (size);
        packed += bytes;
    }
    // Many rows are kept at once, so spare capacity is trimmed.
    packed.squeeze();
    return packed;
}

// Reads the length of the cell at `at`: where its bytes start, its size in *size.
qsizetype CellSize(const QByteArray& packed, qsizetype at, quint32* size) {
    *size = 0;
    int shift = 0;
    // A length cut short by the end of the array yields what was read and stops there.
    while (at < packed.size()) {
        const auto byte = quint8(packed[at++]);
        *size |= quint32(byte & 0x7F) << shift;
        shift += 7;
        if (!(byte & 0x80))
            break;
    }
    return at;
}

// Cell `field` (0 address ... 4 name) of a packed row.
QString Unpacked(const QByteArray& packed, int field) {
    qsizetype at = 0;
    for (int i = 0; i <= field && at < packed.size(); ++i) {
        quint32 size = 0;
        at = CellSize(packed, at, &size);
        if (i == field)
            return QString::fromUtf8(packed.constData() + at,
                                     qMin(qsizetype(size), packed.size() - at));
        at += qsizetype(size);
    }
    return QString();
}

// Where the packed cells end (and a text kept after them starts).
qsizetype PackedEnd(const QByteArray& packed) {
    qsizetype at = 0;
    // Five cells are skipped, and the rest of the array is the text a Both row carries.
    for (int i = 0; i < 5 && at < packed.size(); ++i) {
        quint32 size = 0;
        at = CellSize(packed, at, &size) + qsizetype(size);
    }
    return qMin(at, packed.size());
}

DeviceRow Unpack(const QByteArray& packed) {
    return {Unpacked(packed, 0), Unpacked(packed, 1), Unpacked(packed, 2), Unpacked(packed, 3),
            Unpacked(packed, 4)};
}

bool SameCells(const DeviceRow& a, const DeviceRow& b) {
    return a.ip == b.ip && a.port == b.port && a.mac == b.mac && a.sn == b.sn && a.name == b.name;
}

QByteArray Utf8(const QString& text) {
    QByteArray bytes = text.toUtf8();
    bytes.squeeze();
    return bytes;
}

} // namespace

DeviceListModel::DeviceListModel(QObject* parent) : QAbstractTableModel(parent) {}

DeviceListModel::~DeviceListModel() = default;

// A TextOnly row holds the text alone, and a Both row holds it after the packed cells.
QString DeviceListModel::TextOf(const Row& row) {
    switch (row.kind) {
    case Row::TextOnly:
        return QString::fromUtf8(row.data);
    case Row::Both: {
        const qsizetype end = PackedEnd(row.data);
        return QString::fromUtf8(row.data.constData() + end, row.data.size() - end);
    }
    case Row::CellsOnly:
        break;
    }
    try {
        // Store keeps cells alone only when ListFileEntryText rebuilds the text from them exactly,
        // so this gives back the stored text.
        return ListFileEntryText(Unpack(row.data));
    } catch (const ConversionError&) {
        // Cells are kept alone only when they make a text.
        return QString();
    }
}

DeviceRow DeviceListModel::CellsOf(const Row& row) {
    return row.kind == Row::TextOnly ? RowOfText(TextOf(row)) : Unpack(row.data);
}

// One cell is read without decoding the others: TextOnly rows read it from the text, other rows
// from the packed array.
QString DeviceListModel::CellOf(const Row& row, int field) {
    return row.kind == Row::TextOnly ? RowCellOfText(TextOf(row), field)
                                     : Unpacked(row.data, field);
}

void DeviceListModel::Store(Row& row, const DeviceRow* cells, const QString& text) {
    // With no cells given, the shown cells are the ones the text yields, so SameCells holds and
    // the row never becomes Both.
    const DeviceRow said = RowOfText(text);
    const DeviceRow& shown = cells ? *cells : said;
    try {
        // The preferred form is cells alone, since they pack smaller than the text.
        if (ListFileEntryText(shown) == text) {
            row.kind = Row::CellsOnly;
            row.data = Pack(shown);
            return;
        }
    } catch (const ConversionError&) {
        // Cells no list-file line could hold: the text is kept.
    }
    if (SameCells(shown, said)) {
        row.kind = Row::TextOnly;
        row.data = Utf8(text);
        return;
    }
    row.kind = Row::Both;
    // The text follows the packed cells, and PackedEnd finds where it begins.
    row.data = Pack(shown) + text.toUtf8();
    row.data.squeeze();
}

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
    const Row& r = m_rows[size_t(row)];
    if (role == Qt::CheckStateRole && index.column() == Check)
        return r.check ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::ToolTipRole && index.column() == Result && r.result)
        return ResultText(*r.result);
    if (role == Qt::ToolTipRole && index.column() == Address) {
        // How the device came into the list, and a warning when it is in another subnet.
        QStringList tip;
        if (const QString found = FoundText(r); !found.isEmpty())
            tip << found;
        // The tooltip's subnet warning works from the displayed address cell.
        if (OutsideLocalSubnets(row))
            tip << OutsideSubnetsText();
        return tip.isEmpty() ? QVariant() : QVariant(tip.join(u'\n'));
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Number:
        // Numbers come from the row's position, which is why RemoveAt refreshes this column for
        // the rows below.
        return QString::number(row + 1);
    case Address:
    case Port:
    case Mac:
    case CloudId:
    case Name:
        // Column minus Address gives the field: 0 for the address up to 4 for the name.
        return CellOf(r, index.column() - Address);
    case Result:
        return r.result ? ResultText(*r.result) : QString();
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
    // value() gives an empty header for a section past the list.
    return headers.value(section);
}

void DeviceListModel::RowChanged(int row, int first, int last) {
    emit dataChanged(index(row, first), index(row, last));
}

TableString DeviceListModel::Entry(int row) const {
    const Row& r = m_rows[size_t(row)];
    TableString entry;
    entry.check = r.check;
    entry.NetWork_NetCommon_udp = TextOf(r);
    entry.found = r.found;
    // via is 1-based and 0 means no name, hence the minus one.
    entry.foundVia = r.via > 0 ? m_vias.value(r.via - 1) : QString();
    return entry;
}

QString DeviceListModel::Text(int row) const {
    return TextOf(m_rows[size_t(row)]);
}

void DeviceListModel::SetText(int row, const QString& text) {
    Row& r = m_rows[size_t(row)];
    // Taking the cells before Store changes the row keeps the view unchanged while only the text
    // moves on.
    const DeviceRow shown = CellsOf(r); // the row keeps showing what it showed
    Store(r, &shown, text);
}

DeviceRow DeviceListModel::Cells(int row) const {
    return CellsOf(m_rows[size_t(row)]);
}

void DeviceListModel::SetCells(int row, const DeviceRow& cells) {
    Row& r = m_rows[size_t(row)];
    Store(r, &cells, TextOf(r)); // the text stays what it was
    RowChanged(row, Address, Name);
}

QList<DeviceRow> DeviceListModel::AllCells() const {
    QList<DeviceRow> all;
    all.reserve(Count());
    for (const Row& r : m_rows)
        all.append(CellsOf(r));
    return all;
}

void DeviceListModel::Append(const TableString& entry, const DeviceRow& cells) {
    beginInsertRows({}, Count(), Count());
    Row r;
    Store(r, &cells, entry.NetWork_NetCommon_udp);
    r.check = entry.check;
    SetFound(r, entry);
    m_rows.push_back(std::move(r));
    endInsertRows();
}

DeviceListModel::Row DeviceListModel::Found(const TableString& entry) {
    Row r;
    // The search text is kept as it is; its cells are read from it only when shown.
    r.data = Utf8(entry.NetWork_NetCommon_udp);
    r.check = entry.check;
    SetFound(r, entry);
    return r;
}

void DeviceListModel::SetFound(Row& row, const TableString& entry) {
    row.found = entry.found;
    row.via = 0;
    if (entry.foundVia.isEmpty())
        return;
    qsizetype i = m_vias.indexOf(entry.foundVia);
    // Names are capped at 0xFFFF so that index plus one fits a quint16; past the cap a new name is
    // left out and via stays 0.
    if (i < 0 && m_vias.size() < 0xFFFF) {
        m_vias << entry.foundVia;
        i = m_vias.size() - 1;
    }
    if (i >= 0)
        row.via = quint16(i + 1);
}

QString DeviceListModel::FoundText(const Row& row) const {
    const QString via = row.via > 0 ? m_vias.value(row.via - 1) : QString();
    // The name is shown only for the two search kinds below.
    const QString where = via.isEmpty() ? QString() : QStringLiteral(" (") + via + u')';
    switch (row.found) {
    case TableString::Found::Broadcast:
        return QCoreApplication::translate("DeviceList", "Найдено широковещательным поиском") +
               where;
    case TableString::Found::Range:
        return QCoreApplication::translate("DeviceList", "Найдено поиском по адресам") + where;
    case TableString::Found::ListFile:
        return QCoreApplication::translate("DeviceList", "Из файла списка");
    case TableString::Found::Hand:
        return QCoreApplication::translate("DeviceList", "Добавлено вручную");
    case TableString::Found::Unknown:
        break;
    }
    return QString();
}

void DeviceListModel::Append(const TableString& entry) {
    beginInsertRows({}, Count(), Count());
    m_rows.push_back(Found(entry));
    endInsertRows();
}

void DeviceListModel::FileRows::Add(const DeviceRow& cells) {
    Row r;
    // The cells are packed without building a text, so loading a large file stays cheap;
    // SortByAddress later checks what the text would give.
    r.kind = Row::CellsOnly;
    r.data = Pack(cells);
    r.found = TableString::Found::ListFile;
    m_rows.push_back(std::move(r));
}

void DeviceListModel::Append(FileRows fileRows) {
    if (fileRows.m_rows.empty())
        return;
    beginInsertRows({}, Count(), Count() + int(fileRows.m_rows.size()) - 1);
    // An empty table takes the whole vector instead of moving row by row.
    if (m_rows.empty()) {
        m_rows = std::move(fileRows.m_rows);
        m_rows.shrink_to_fit();
    } else {
        m_rows.reserve(m_rows.size() + fileRows.m_rows.size());
        for (Row& r : fileRows.m_rows)
            m_rows.push_back(std::move(r));
    }
    endInsertRows();
}

void DeviceListModel::Append(const QList<DeviceRow>& fileRows) {
    FileRows rows;
    for (const DeviceRow& cells : fileRows)
        rows.Add(cells);
    Append(std::move(rows));
}

void DeviceListModel::RemoveAt(int row) {
    // Reading this before the erase lets the signal fire when the last row that had a result goes.
    const bool hadResults = HasResults();
    beginRemoveRows({}, row, row);
    if (m_rows[size_t(row)].result)
        --m_resultCount;
    m_rows.erase(m_rows.begin() + row);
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

void DeviceListModel::Replace(const QList<TableString>& entries) {
    std::vector<Row> rows;
    rows.reserve(size_t(entries.size()));
    // The old indices would point at the wrong names once rows are rebuilt, and each entry carries
    // its own foundVia text.
    m_vias.clear(); // the entries say where they were found themselves
    for (const TableString& e : entries)
        rows.push_back(Found(e));
    ResetRows(std::move(rows));
}

void DeviceListModel::SortByAddress() {
    // Each row's key, and every row shows what its text says.
    std::vector<qint32> keys;
    keys.reserve(m_rows.size());
    // Each row is first made to show what its text yields, so every key and its cells agree.
    for (Row& r : m_rows) {
        if (r.kind == Row::CellsOnly) {
            // A list-file row: read from its cells what its text would give.
            try {
                const DeviceRow cells = Unpack(r.data);
                qint32 key = 0;
                // This gives the key and the address the text would give back without building the
                // text; only a row whose cells differ from that is stored again.
                const DeviceRow shown = ListFileRowShown(cells, &key);
                keys.push_back(key);
                if (!SameCells(shown, cells))
                    Store(r, nullptr, TextOf(r));
                continue;
            } catch (const ConversionError&) {
                // Read from the text below.
            }
        }
        const QString text = TextOf(r);
        keys.push_back(SortKeyOfText(text));
        // A Both row is stored again from its text alone, so it becomes CellsOnly or TextOnly.
        if (r.kind != Row::TextOnly)
            Store(r, nullptr, text);
    }
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    // Element r of the order names the row that ends at position r.
    for (int from : ExchangeSortOrder(keys))
        sorted.push_back(std::move(m_rows[size_t(from)]));
    ResetRows(std::move(sorted));
}

void DeviceListModel::ResetRows(std::vector<Row> rows) {
    // A result belongs to the run that wrote it; a new list or order starts without.
    const bool hadResults = HasResults();
    beginResetModel();
    m_rows = std::move(rows);
    for (Row& r : m_rows)
        r.result.reset();
    m_resultCount = 0;
    endResetModel();
    if (hadResults)
        emit resultsShownChanged(false);
}

void DeviceListModel::SetChecked(int row, bool checked) {
    m_rows[size_t(row)].check = checked;
    RowChanged(row, Check, Check);
}

void DeviceListModel::ToggleChecked(int row) {
    SetChecked(row, !m_rows[size_t(row)].check);
}

void DeviceListModel::SetAllChecked(bool checked) {
    for (Row& r : m_rows)
        r.check = checked;
    if (!IsEmpty())
        emit dataChanged(index(0, Check), index(Count() - 1, Check));
}

QList<int> DeviceListModel::CheckedRows() const {
    QList<int> rows;
    for (int i = 0; i < Count(); ++i)
        if (m_rows[size_t(i)].check)
            rows << i;
    return rows;
}

void DeviceListModel::SetResult(int row, const RowResult& result) {
    // The state is taken before the count grows, so the signal fires only for the first result.
    const bool shown = HasResults();
    std::unique_ptr<RowResult>& kept = m_rows[size_t(row)].result;
    if (!kept)
        ++m_resultCount;
    kept = std::make_unique<RowResult>(result);
    RowChanged(row, Result, Result);
    if (!shown)
        emit resultsShownChanged(true);
}

std::optional<RowResult> DeviceListModel::ResultOf(int row) const {
    const std::unique_ptr<RowResult>& kept = m_rows[size_t(row)].result;
    return kept ? std::optional<RowResult>(*kept) : std::nullopt;
}

void DeviceListModel::ClearResults() {
    // This also spares an empty table the invalid index(0) to index(-1) range below.
    if (!HasResults())
        return;
    for (Row& r : m_rows)
        r.result.reset();
    m_resultCount = 0;
    emit dataChanged(index(0, Result), index(Count() - 1, Result));
    emit resultsShownChanged(false);
}

QString DeviceListModel::ResultText(const RowResult& r) {
    // With time 09:05:01, text "done" and ret 3 this gives "09:05:01 done (3)".
    QString text = r.time.toString(QStringLiteral("hh:mm:ss")) + u' ' + r.text;
    if (r.ret)
        text += QStringLiteral(" (%1)").arg(*r.ret);
    return text;
}

void DeviceListModel::RefreshAll() {
    if (!IsEmpty())
        emit dataChanged(index(0, 0), index(Count() - 1, ColumnCount - 1));
}

void DeviceListModel::SetLocalSubnets(const QList<LocalSubnet>& subnets) {
    m_subnets = subnets;
    // The address tooltip depends on the subnets, so only that column is refreshed.
    if (!m_rows.empty())
        emit dataChanged(index(0, Address), index(Count() - 1, Address));
}

bool DeviceListModel::OutsideLocalSubnets(int row) const {
    return OutsideSubnets(CellOf(m_rows[size_t(row)], 0), m_subnets);
}

QString DeviceListModel::OutsideSubnetsText() {
    return QCoreApplication::translate(
        "DeviceList", "Адрес устройства в другой подсети, чем адреса ПК: подключиться можно "
                      "только через маршрутизатор. Перенести устройство в подсеть ПК можно "
                      "кнопкой \"Autorenum\" или на странице Network.");
}
