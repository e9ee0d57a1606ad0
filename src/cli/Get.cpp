#include "cli/DeviceCommand.h"
#include "protocol/RetCode.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

int Run(CliCall& call) {
    CliDevice device;
    QString format;
    if (call.arguments.size() < 2)
        return call.Usage();
    if (!ReadDeviceTarget(call, device) ||
        !call.ChoiceOption(QStringLiteral("format"), {"text", "json"}, &format))
        return ExitUsage;
    return WithDevice(call, device, [&](DeviceSession& s, const DeviceSession::Login&) {
        int status = ExitDone;
        QJsonObject json;
        for (const QString& name : call.arguments) {
            const DeviceSession::Section got = s.GetSection(name);
            if (!IsSuccess(got.ret)) {
                call.Error() << name << ": " << Refusal(got.ret) << '\n';
                status = ExitRefused;
                continue;
            }
            if (format == QLatin1String("json"))
                json.insert(name, got.object);
            else
                call.out << got.object << '\n';
        }
        if (format == QLatin1String("json"))
            call.out << QJsonDocument(json).toJson(QJsonDocument::Indented);
        return status;
    });
}

const CliRegistration registration({
    .name = QStringLiteral("get"),
    .summary = QStringLiteral("print configuration sections as the device sends them"),
    .arguments = QStringLiteral("ADDR[:PORT] SECTION..."),
    .description = QStringLiteral(
        "Log in to the device at ADDR (TCP port 34567 unless PORT is given) and print each named "
        "configuration section exactly as the device sent it, one per line as \"name\" : { ... "
        "}. A section the device refuses is reported on the error stream with the device's "
        "return code; the others are still printed, and the exit status is 1."),
    .options = DeviceOptions() << FormatOption({"text", "json"}),
    .examples = {"torvin-lq-cli get 192.168.1.10 NetWork.NetCommon --password secret",
                 "torvin-lq-cli get 192.168.1.10 AVEnc.Encode General.Location --format json"},
    .run = Run,
});

} // namespace
