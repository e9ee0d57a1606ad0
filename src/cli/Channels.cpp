/*
 * Prints one recorder's digital channel table, after WithDevice has logged in, as aligned columns
 * or as a JSON array with one object per channel keyed by the header names. Passwords are masked
 * before either output. Fields that could not be read are listed on standard error after the table
 * and make the status ExitRefused.
 */
#include "channels/ChannelTable.h"
#include "cli/DeviceCommand.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The JSON loop reads row[c] for each header, so every row needs the channel number plus one cell
// for each remaining header.
const QStringList Headers = {"Ch",       "IP address", "TCP port",    "User",   "Password",
                             "SynchRes", "SynchTime",  "DelayDecode", "Channel"};

int Run(CliCall& call) {
    CliDevice device;
    QString format;
    if (call.arguments.size() != 1)
        return call.Usage();
    if (!ReadDeviceTarget(call, device) ||
        !call.ChoiceOption(QStringLiteral("format"), {"table", "json"}, &format))
        return ExitUsage;
    return WithDevice(call, device, [&](DeviceSession& s, const DeviceSession::Login& login) {
        const int channels = ChannelCount(login.channelNum);
        // A count of one or less means there is nothing to list; for example, a count of 1 is
        // refused with the raw ChannelNum in the message.
        if (channels <= 1) {
            call.Error() << "the device has no digital channels to set up (ChannelNum "
                         << login.channelNum << ")\n";
            return int(ExitRefused);
        }
        const ChannelTable table = ReadChannelTable(s, channels);
        QList<QStringList> rows;
        for (int r = 0; r < table.rows.size(); ++r) {
            QStringList cells = table.rows[r].Cells();
            // Passwords are never printed, only whether there is one.
            cells[3] = MaskedPassword(cells[3]);
            // Channel numbers start at 1 and go first, so cells[3], the password, lands under
            // "Password".
            rows << (QStringList{QString::number(r + 1)} + cells);
        }
        if (format == QLatin1String("json")) {
            QJsonArray out;
            for (const QStringList& row : rows) {
                QJsonObject o;
                for (int c = 0; c < Headers.size(); ++c)
                    o.insert(Headers[c], row[c]);
                out.append(o);
            }
            call.out << QJsonDocument(out).toJson(QJsonDocument::Indented);
        } else {
            PrintColumns(call.out, QList<QStringList>{Headers} + rows);
        }
        // The rows are printed as far as they could be read; what could not is named.
        for (const QString& problem : table.problems)
            call.Error() << problem << '\n';
        // Run returns whatever WithDevice returns, and this lambda gives ExitDone only when no
        // field failed.
        return int(table.problems.isEmpty() ? ExitDone : ExitRefused);
    });
}

// This static object is built during static initialisation and adds the command to the registry
// before RunCli lists or runs any command.
const CliRegistration registration({
    .name = QStringLiteral("channels"),
    .summary = QStringLiteral("print a recorder's digital channel table"),
    .arguments = QStringLiteral("ADDR[:PORT]"),
    .description = QStringLiteral(
        "Log in to the recorder at ADDR (TCP port 34567 unless PORT is given) and print which "
        "camera each of its digital channels shows: address, TCP port, user, password, whether "
        "the camera keeps its own resolution (SynchRes \"Yes\"), the time synchronisation, the "
        "decode delay and the camera's own channel. Passwords show as asterisks. A device with "
        "one channel or none has no table and gives status 1. A value the recorder sent that "
        "cannot be read is left empty and named on standard error (channel and field), with "
        "status 1."),
    .options = DeviceOptions() << FormatOption({"table", "json"}),
    .examples = {"torvin-lq-cli channels 192.168.1.20 --password secret",
                 "torvin-lq-cli channels 192.168.1.20:34567 --format json"},
    .run = Run,
});

} // namespace
