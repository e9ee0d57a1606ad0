// A recorder's channel table: the decode delays reply and the remote device, time sync and
// decoder parameter answers (DecodeDelaysFrom, FillRemoteDevices, FillTimeSync,
// FillDecodeParams).
//
// Input: the first line is the number of channels (0 to 64; other text gives 4), the rest
// holds the four texts separated by "<##>".
//
// Besides "no crash": every reader leaves one row per channel; a value it cannot read is
// raised as a ConversionError, nothing else; no delay offered is empty; a row's cells make
// the same row again.

#include "FuzzSupport.h"
#include "channels/ChannelTable.h"
#include "protocol/Errors.h"

#include <functional>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QList<QByteArray> head = fuzz::SplitHead(fuzz::Bytes(data, size), 1);
    bool ok = false;
    int channels = head[0].toInt(&ok);
    if (!ok || channels < 0 || channels > 64)
        channels = 4;
    QStringList texts;
    for (const QByteArray& part : fuzz::Parts(head[1]))
        texts << fuzz::Text(part);
    while (texts.size() < 4)
        texts << QString();

    try {
        for (const QString& delay : DecodeDelaysFrom(texts[0]))
            FUZZ_CHECK(!delay.isEmpty());
    } catch (const ConversionError&) {
    }
    using Fill = std::function<void(QList<ChannelRow>&, const QString&)>;
    QStringList problems;
    const Fill fills[] = {[&](QList<ChannelRow>& rows, const QString& text) {
                              FillRemoteDevices(rows, text, &problems);
                          },
                          FillTimeSync, FillDecodeParams};
    QList<ChannelRow> rows(channels);
    for (int i = 0; i < 3; ++i) {
        try {
            fills[i](rows, texts[i + 1]);
        } catch (const ConversionError&) {
        }
        FUZZ_CHECK(rows.size() == channels);
    }
    for (const QString& problem : problems)
        FUZZ_CHECK(!problem.isEmpty());
    for (const ChannelRow& row : rows)
        FUZZ_CHECK(ChannelRow::FromCells(row.Cells()) == row);
    return 0;
}
