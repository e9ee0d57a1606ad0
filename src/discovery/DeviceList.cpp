#include "discovery/DeviceList.h"

#include "protocol/DeviceText.h"
#include "protocol/Errors.h"
#include "protocol/JsonText.h"

#include <QtEndian>

#include <algorithm>

namespace {

QString Key(const QString& text, const char* key) {
    return JsonField(text, QString(), QString(), QString::fromLatin1(key), QString());
}

QString Key(const TableString& e, const char* key) {
    return Key(e.NetWork_NetCommon_udp, key);
}

qint32 SortKeyOfHex(const QString& hex);

QString DottedOrEmpty(const QString& hex) {
    try {
        return HexToIP(hex);
    } catch (const ConversionError&) {
        return QString();
    }
}

QString Quoted(const QString& key, const QString& value) {
    return QStringLiteral("\"%1\" : \"%2\"").arg(key, value);
}

} // namespace

DeviceRow RowOf(const TableString& e) {
    return RowOfText(e.NetWork_NetCommon_udp);
}

DeviceRow RowOfText(const QString& text) {
    return {DottedOrEmpty(Key(text, "HostIP")), Key(text, "TCPPort"), Key(text, "MAC"),
            Key(text, "SN"), Key(text, "HostName")};
}

QString RowCellOfText(const QString& text, int field) {
    static const char* const keys[] = {"HostIP", "TCPPort", "MAC", "SN", "HostName"};
    if (field < 0 || field > 4)
        return QString();
    const QString value = Key(text, keys[field]);
    return field == 0 ? DottedOrEmpty(value) : value;
}

bool FoundBySearch(const TableString& e) {
    return !Key(e, "HttpPort").isEmpty();
}

ListedValues ListedValuesOf(const TableString& e) {
    ListedValues v;
    v.ip = DottedOrEmpty(Key(e, "HostIP"));
    if (!v.ip.isEmpty()) {
        try {
            v.nextIp = IPAddLast(v.ip, 1);
        } catch (const ConversionError&) {
            v.nextIp.clear();
        }
    }
    v.gateway = DottedOrEmpty(Key(e, "GateWay"));
    v.submask = DottedOrEmpty(Key(e, "Submask"));
    v.serialNo = Key(e, "SN");
    v.tcpPort = Key(e, "TCPPort");
    v.udpPort = Key(e, "UDPPort");
    v.httpPort = Key(e, "HttpPort");
    v.hostName = Key(e, "HostName");
    v.transferPlan = Key(e, "TransferPlan");
    v.version = Key(e, "Version");
    v.buildDate = Key(e, "BuildDate");
    v.channelNum = Key(e, "ChannelNum");
    v.deviceType = Key(e, "DeviceType");
    return v;
}

qint32 SortKey(const TableString& e) {
    return SortKeyOfText(e.NetWork_NetCommon_udp);
}

qint32 SortKeyOfText(const QString& text) {
    return SortKeyOfHex(Key(text, "HostIP"));
}

namespace {

qint32 SortKeyOfHex(const QString& hex) {
    // What HexToIP reads: eight hex digits after two characters, the octets in reverse
    // order; anything else has no address.
    if (hex.size() < 10)
        return -1;
    quint32 v = 0;
    for (qsizetype i = 2; i < 10; ++i) {
        const char16_t c = hex[i].unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0)
            return -1;
        v = (v << 4) | quint32(digit);
    }
    return qint32(qbswap(v));
}

} // namespace

namespace {

// Counts per position with prefix sums, and the position of the k-th count.
class Fenwick {
public:
    // `ones`: every position starts with a count of 1.
    Fenwick(int size, bool ones) : m_tree(size_t(size) + 1, 0) {
        if (ones)
            for (int i = 1; i <= size; ++i)
                m_tree[size_t(i)] = i & -i;
    }
    void Add(int pos, int delta) {
        for (int i = pos + 1; i < int(m_tree.size()); i += i & -i)
            m_tree[size_t(i)] += delta;
    }
    // The sum over positions [0, end).
    int Prefix(int end) const {
        int sum = 0;
        for (int i = end; i > 0; i -= i & -i)
            sum += m_tree[size_t(i)];
        return sum;
    }
    // The position holding the (k + 1)-th count, counts being 0 or 1.
    int Find(int k) const {
        const int size = int(m_tree.size()) - 1;
        int pos = 0;
        int step = 1;
        while (step * 2 <= size)
            step *= 2;
        for (; step > 0; step /= 2)
            if (pos + step <= size && m_tree[size_t(pos + step)] <= k) {
                pos += step;
                k -= m_tree[size_t(pos)];
            }
        return pos;
    }

private:
    std::vector<int> m_tree;
};

// Appends the entries of one key in the order the exchange sort leaves them. `group` holds
// them in input order; `before[e]` counts the smaller keys ahead of entry e (it grows along
// the group), `smaller` counts all smaller keys.
//
// Why this is the exchange sort's order: step i of that sort carries the smallest key of
// the rest to position i through the chain of successive strictly smaller keys, each
// chain member moving to the next one's place. Seen from the rest, that is one pass of a
// bubble sort which also swaps equal neighbours, so entries of one key change their
// relative order only while one of them leads the entries of keys up to it: that leading
// run then turns by one (its first entry goes behind the others) at each of the
// `smaller` steps that still find a smaller key, and an entry joins the back of the run
// after before[e] steps. The run is kept as `base` turned by `offset`; a join inserts
// into `base` at `offset`.
void AppendGroup(const int* group, int count, const std::vector<int>& before, int smaller,
                 std::vector<int>& order) {
    if (count == 1) {
        order.push_back(group[0]);
        return;
    }
    std::vector<int> insertAt;
    int joined = 0;
    int offset = 0;
    int lastStep = 0;
    for (; joined < count && before[size_t(group[joined])] <= smaller; ++joined) {
        const int step = before[size_t(group[joined])];
        if (step > lastStep && joined > 0)
            offset = (offset + (step - lastStep)) % joined;
        lastStep = step;
        insertAt.push_back(offset++);
    }
    if (joined > 0)
        offset = (offset + (smaller - lastStep)) % joined;

    // Where each join ends in `base`: later joins at or before its index push it right.
    std::vector<int> base(size_t(joined), 0);
    Fenwick free(joined, true);
    for (int k = joined - 1; k >= 0; --k) {
        const int pos = free.Find(insertAt[size_t(k)]);
        base[size_t(pos)] = group[k];
        free.Add(pos, -1);
    }
    for (int k = 0; k < joined; ++k)
        order.push_back(base[size_t((offset + k) % joined)]);
    for (int k = joined; k < count; ++k)
        order.push_back(group[k]);
}

} // namespace

std::vector<int> ExchangeSortOrder(const std::vector<qint32>& keys) {
    const int n = int(keys.size());
    std::vector<qint32> distinct(keys);
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    const int levels = int(distinct.size());
    std::vector<int> rank(size_t(n), 0);
    for (int i = 0; i < n; ++i)
        rank[size_t(i)] = int(std::lower_bound(distinct.begin(), distinct.end(), keys[size_t(i)]) -
                              distinct.begin());

    std::vector<int> before(size_t(n), 0);
    Fenwick seen(levels, false);
    for (int i = 0; i < n; ++i) {
        before[size_t(i)] = seen.Prefix(rank[size_t(i)]);
        seen.Add(rank[size_t(i)], 1);
    }

    // The entries of each key in input order; start[r] is also the number of smaller keys.
    std::vector<int> start(size_t(levels) + 1, 0);
    for (int i = 0; i < n; ++i)
        ++start[size_t(rank[size_t(i)]) + 1];
    for (int r = 0; r < levels; ++r)
        start[size_t(r) + 1] += start[size_t(r)];
    std::vector<int> members(size_t(n), 0);
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (int i = 0; i < n; ++i)
        members[size_t(fill[size_t(rank[size_t(i)])]++)] = i;

    std::vector<int> order;
    order.reserve(size_t(n));
    for (int r = 0; r < levels; ++r)
        AppendGroup(members.data() + start[size_t(r)], start[size_t(r) + 1] - start[size_t(r)],
                    before, start[size_t(r)], order);
    return order;
}

void SortByAddress(QList<TableString>& list) {
    std::vector<qint32> keys;
    keys.reserve(size_t(list.size()));
    for (const TableString& e : list)
        keys.push_back(SortKey(e));
    // Each entry moves once, cycle by cycle of the permutation.
    const std::vector<int> order = ExchangeSortOrder(keys);
    std::vector<bool> placed(order.size(), false);
    for (int start = 0; start < int(order.size()); ++start) {
        if (placed[size_t(start)])
            continue;
        TableString first = std::move(list[start]);
        int at = start;
        while (order[size_t(at)] != start) {
            list[at] = std::move(list[order[size_t(at)]]);
            placed[size_t(at)] = true;
            at = order[size_t(at)];
        }
        list[at] = std::move(first);
        placed[size_t(at)] = true;
    }
}

QString AddedEntryText(const QString& ip, const QString& name, const QString& port) {
    return QStringLiteral("\"NetWork.NetCommon\" : { ") + Quoted("HostIP", CheckedIPToHex(ip)) +
           QStringLiteral(", ") + Quoted("HostName", CheckedDeviceText(name)) +
           QStringLiteral(", \"TCPPort\" : ") + CheckedPort(port) + QStringLiteral(" }");
}

namespace {

// A list-file field goes into the entry's text as it is: whatever a device calls itself
// comes back from a search without a double quote (a quoted value ends at the first one),
// and anything without one reads back from the text unchanged.
void CheckListFileRow(const DeviceRow& r) {
    for (const QString& field : r.Fields())
        if (field.contains(u'"'))
            throw InputError(
                QCoreApplication::translate("Input", "Недопустимые символы (кавычки) в «%1»")
                    .arg(field));
}

} // namespace

QString ListFileEntryText(const DeviceRow& r) {
    CheckListFileRow(r);
    return QStringLiteral("\"NetWork.NetCommon\" : { ") + Quoted("HostIP", IPToHex(r.ip)) +
           QStringLiteral(", ") + Quoted("TCPPort", r.port) + QStringLiteral(", ") +
           Quoted("MAC", r.mac) + QStringLiteral(", ") + Quoted("SN", r.sn) + QStringLiteral(", ") +
           Quoted("HostName", r.name) + QStringLiteral(" }");
}

DeviceRow ListFileRowShown(const DeviceRow& row, qint32* sortKey) {
    CheckListFileRow(row);
    // No field can hold a quote, so each value reads back as it was written.
    const QString hex = IPToHex(row.ip);
    if (sortKey)
        *sortKey = SortKeyOfHex(hex);
    DeviceRow shown = row;
    shown.ip = DottedOrEmpty(hex);
    return shown;
}

void EditEntryText(QString& text, const QString& ip, const QString& port, const QString& name) {
    const QString hex = CheckedIPToHex(ip);
    CheckedPort(port);
    JsonFieldSet(text, QString(), QString(), QStringLiteral("HostName"), CheckedDeviceText(name));
    JsonFieldSet(text, QString(), QString(), QStringLiteral("HostIP"), hex);
    JsonFieldSet(text, QString(), QString(), QStringLiteral("TCPPort"), port);
}
