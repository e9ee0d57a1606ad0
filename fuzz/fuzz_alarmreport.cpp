// An alarm report (ReadAlarmReport).
//
// Input: the report's text bytes.
//
// Besides "no crash": the start time, event and status are pieces of the report; the
// channel is "-1" or a number.

#include "FuzzSupport.h"
#include "events/AlarmEvents.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = fuzz::Text(fuzz::Bytes(data, size));
    const AlarmEvent e = ReadAlarmReport(text);
    FUZZ_CHECK(text.contains(e.startTime) && text.contains(e.event) && text.contains(e.status));
    bool number = false;
    e.channel.toLongLong(&number);
    FUZZ_CHECK(number || e.channel.isEmpty() || text.contains(e.channel));
    FUZZ_CHECK(e.Cells().size() == 4);
    return 0;
}
