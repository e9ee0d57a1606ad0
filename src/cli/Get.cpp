/*
 * Implements the get command. It logs in through WithDevice and fetches each named configuration
 * section in argument order. Secret values are masked unless --show-secrets is set. The sections
 * are printed as text lines or as one indented JSON object keyed by section name. A refused
 * section is reported and skipped without stopping the others.
 */
#include "cli/DeviceCommand.h"
#include "protocol/RetCode.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <QRegularExpression>

namespace {

// A section with the values of its secret keys (passwords, a Wi-Fi key) replaced by
// "********", as the channel table shows them; an empty value stays empty.
QString MaskedSection(const QString& text) {
    // Group 1 keeps the key and the opening quote. The value, made of characters that are neither
    // quote nor backslash or of escaped pairs, is replaced by the stars. Example: "PassWord" :
    // "ab\"c" becomes "PassWord" : "********". The + leaves an empty value as it is.
    static const QRegularExpression quoted(QStringLiteral(
        "(\"(?:PassWord|NewPassWord|Password|Keys)\" : \")(?:[^\"\\\\]|\\\\.)+(?=\")"));
    QString out = text;
    out.replace(quoted, QStringLiteral("\\1********"));
    return out;
}

int Run(CliCall& call) {
    CliDevice device;
    QString format;
    // At least the address and one section name are needed.
    if (call.arguments.size() < 2)
        return call.Usage();
    // ReadDeviceTarget takes the address off the arguments, so the loop below sees only section
    // names.
    if (!ReadDeviceTarget(call, device) ||
        !call.ChoiceOption(QStringLiteral("format"), {"text", "json"}, &format))
        return ExitUsage;
    return WithDevice(call, device, [&](DeviceSession& s, const DeviceSession::Login&) {
        int status = ExitDone;
        QJsonObject json;
        for (const QString& name : call.arguments) {
            const DeviceSession::Section got = s.GetSection(name);
            // A refused section sets the status to ExitRefused, but the loop goes on.
            if (!IsSuccess(got.ret)) {
                call.Error() << name << ": " << Refusal(got.ret) << '\n';
                status = ExitRefused;
                continue;
            }
            const QString shown = call.options.isSet(QStringLiteral("show-secrets"))
                                      ? got.object
                                      : MaskedSection(got.object);
            // In json format the text is stored as a string value, and a name given twice keeps
            // only its last text.
            if (format == QLatin1String("json"))
                json.insert(name, shown);
            else
                call.out << shown << '\n';
        }
        // The JSON object is printed once, after all sections, so refused sections are simply
        // absent from it.
        if (format == QLatin1String("json"))
            call.out << QJsonDocument(json).toJson(QJsonDocument::Indented);
        return status;
    });
}

// Registers the get command with the shared device options, --format and --show-secrets.
const CliRegistration registration({
    .name = QStringLiteral("get"),
    .summary = QStringLiteral("print configuration sections as the device sends them"),
    .arguments = QStringLiteral("ADDR[:PORT] SECTION..."),
    .description = QStringLiteral(
        "Log in to the device at ADDR (TCP port 34567 unless PORT is given) and print each named "
        "configuration section exactly as the device sent it, one per line as \"name\" : { ... "
        "}. A section the device refuses is reported on the error stream with the device's "
        "return code; the others are still printed, and the exit status is 1.\n\n"
        "Passwords and keys in the sections (\"PassWord\", \"Password\", \"NewPassWord\", "
        "\"Keys\") read \"********\" unless --show-secrets is given."),
    .options =
        DeviceOptions()
        << FormatOption({"text", "json"})
        << QCommandLineOption(QStringLiteral("show-secrets"),
                              QStringLiteral("print passwords and keys as the device sends them")),
    .examples = {"torvin-lq-cli get 192.168.1.10 NetWork.NetCommon --password secret",
                 "torvin-lq-cli get 192.168.1.10 AVEnc.Encode General.Location --format json"},
    .run = Run,
});

} // namespace
