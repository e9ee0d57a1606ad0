// What a device sends back on the main connection to a snapshot request and, after a
// firmware upload, as its progress reports (TakeSnapshot, AwaitUpgradeEnd), read from a
// loopback connection whose other end sends the input and closes.
//
// Input: the first byte chooses the reader (even: snapshot, odd: progress reports), the
// rest is what the device sends.
//
// Besides "no crash": a snapshot is either a picture or a refusal, never both; the
// progress figures reported are 0 to 100; a reader stops only with its result or an
// ExchangeError (the connection closed or a length over the limit), nothing else.

#include "FuzzSupport.h"
#include "maintenance/Firmware.h"
#include "maintenance/Snapshots.h"
#include "protocol/Errors.h"
#include "session/DeviceSession.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace {

QTcpServer& Server() {
    static QTcpServer* server = [] {
        auto* s = new QTcpServer;
        FUZZ_CHECK(s->listen(QHostAddress::LocalHost));
        return s;
    }();
    return *server;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    Server();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const QByteArray sent = fuzz::Bytes(data + 1, size - 1);
    DeviceSession session;
    session.Connect(QStringLiteral("127.0.0.1"), Server().serverPort(), 1000, 200);
    FUZZ_CHECK(Server().waitForNewConnection(1000));
    const std::unique_ptr<QTcpSocket> device(Server().nextPendingConnection());
    device->write(sent);
    device->waitForBytesWritten(1000);
    device->disconnectFromHost();

    try {
        if (data[0] % 2 == 0) {
            const Snapshot s = TakeSnapshot(session, 0);
            FUZZ_CHECK(s.jpeg.isEmpty() || s.ret.isEmpty());
        } else {
            UpgradeProgress progress;
            progress.upgrading = [](int percent) { FUZZ_CHECK(percent >= 0 && percent <= 100); };
            AwaitUpgradeEnd(session, progress);
        }
    } catch (const ExchangeError&) {
    }
    session.Disconnect();
    return 0;
}
