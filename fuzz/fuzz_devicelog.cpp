// The device log reply and the log file made of it (the reading of QueryDeviceLog,
// ReformatLog, DeviceLog::FileBytes).
//
// Input: the reply's payload bytes.
//
// Besides "no crash": the file holds the device's bytes unchanged, only with line breaks
// added around brackets and braces and in place of each comma.

#include "FuzzSupport.h"
#include "maintenance/DeviceTransfer.h"
#include "protocol/JsonText.h"
#include "session/DeviceSession.h"

namespace {

QByteArray WithoutBreaks(QByteArray bytes) {
    bytes.replace("\r\n", "");
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString reply = BytesToText(fuzz::Bytes(data, size), 0);
    DeviceLog log;
    log.ret = RetOf(reply);
    log.member = JsonField(reply, QStringLiteral("OPLogQuery"), QString(), QString(), QString());
    const QByteArray file = log.FileBytes();
    QByteArray member = log.member.toLatin1();
    if (member.contains("\r\n"))
        return 0; // the device's own line breaks cannot be told from the added ones
    member.replace(",", "");
    FUZZ_CHECK(WithoutBreaks(file) == member);
    return 0;
}
