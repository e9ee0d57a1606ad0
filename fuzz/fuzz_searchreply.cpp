// The search-reply handler (UdpSearch::HandleReply) with the exchange log on.
//
// Input: one or more datagrams separated by the four bytes "<##>"; they are handled in
// order into one device list, as the replies of one search are.
//
// Besides "no crash": a datagram is listed exactly when it is longer than the header,
// reads a non-empty "MAC" and "HostIP", and its "MAC" is not that of a listed entry; a
// listed entry is unticked, on channel 0, and holds the reply's "NetWork.NetCommon"
// object text.

#include "FuzzSupport.h"
#include "discovery/UdpSearch.h"
#include "protocol/JsonText.h"

#include <QSet>

namespace {

QString Member(const QString& text, const char* key) {
    return JsonField(text, QString(), QString(), QLatin1String(key), QString());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::CountingLog log;
    SetExchangeLogSink(&log);
    UdpSearch search; // a fresh search: no socket is opened before StartListening
    QList<TableString> list;
    QSet<QString> listedMacs;
    const QHostAddress from(QStringLiteral("::ffff:10.78.0.2"));
    for (const QByteArray& d : fuzz::Parts(fuzz::Bytes(data, size))) {
        const qsizetype before = list.size();
        const qsizetype linesBefore = log.lines;
        const bool added =
            search.HandleReply(list, d, from, Packet::UdpPort) == UdpSearch::Reply::Added;
        FUZZ_CHECK(list.size() == before + (added ? 1 : 0));

        const QString text = DeviceText(d, Packet::HeaderSize);
        const QString mac = Member(text, "MAC");
        const bool usable =
            d.size() > Packet::HeaderSize && !mac.isEmpty() && !Member(text, "HostIP").isEmpty();
        FUZZ_CHECK(added == (usable && !listedMacs.contains(mac)));
        FUZZ_CHECK(log.lines == linesBefore + (added ? 5 : 0));
        if (!added)
            continue;
        const TableString& e = list.last();
        FUZZ_CHECK(!e.check && e.Channel == 0);
        FUZZ_CHECK(e.NetWork_NetCommon_udp == JsonField(text, QStringLiteral("NetWork.NetCommon"),
                                                        QString(), QString(), QString()));
        listedMacs.insert(Member(e.NetWork_NetCommon_udp, "MAC"));
    }
    SetExchangeLogSink(nullptr);
    return 0;
}
