/*
 * Implements the events command. It connects to one device, lets ListenAlarms log in and wait for
 * alarm reports, and prints each report as one compact JSON line on standard output. A counter
 * shared with the stop predicate ends the listen after --count reports. Otherwise it runs until
 * the device stops answering or the process is interrupted.
 */
#include "cli/DeviceCommand.h"
#include "events/AlarmEvents.h"
#include "protocol/Errors.h"
#include "protocol/PasswordHash.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The keys follow the command's documented JSON line, and Compact keeps each report on a single
// line.
QByteArray EventLine(const AlarmEvent& e) {
    QJsonObject o;
    o.insert(QStringLiteral("StartTime"), e.startTime);
    o.insert(QStringLiteral("Event"), e.event);
    o.insert(QStringLiteral("Channel"), e.channel.toInt());
    o.insert(QStringLiteral("Status"), e.status);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

int Run(CliCall& call) {
    CliDevice device;
    int count = 0;
    // Exactly one argument, the address; anything else is a usage error.
    if (call.arguments.size() != 1)
        return call.Usage();
    if (!ReadDeviceTarget(call, device) || !call.IntOption(QStringLiteral("count"), &count))
        return ExitUsage;
    // The listener's own connection and login, as the window's alarm listener has.
    DeviceSession session;
    try {
        session.Connect(device.host, device.port, device.connectTimeout, device.readTimeout);
    } catch (const SocketError& e) {
        call.Error() << "cannot connect to " << device.host << ':' << device.port << ": "
                     << e.message() << '\n';
        return ExitRefused;
    }
    int received = 0;
    try {
        // ListenAlarms gets the PasswordHash of the password and asks the predicate when to stop.
        // With count 0 it never stops; with count 5 it stops once received reaches 5.
        const AlarmListenEnd end = ListenAlarms(
            session, device.user, PasswordHash(device.password),
            [&] { return count > 0 && received >= count; }, {},
            [&](const AlarmEvent& e) {
                // Flushed per report, so a reader on a pipe sees each line as it comes.
                call.out << EventLine(e) << '\n';
                call.out.flush();
                ++received;
            });
        // stopped false means the listen ended because the device stopped answering, not because
        // the predicate asked.
        if (!end.stopped) {
            call.Error() << "the device stopped answering: " << end.reason << '\n';
            return ExitRefused;
        }
    } catch (const std::exception& e) {
        call.Error() << ErrorText(e) << '\n';
        return ExitRefused;
    }
    // Reached only after a stop the predicate asked for.
    session.Disconnect();
    return ExitDone;
}

// Building this object at static initialisation hands the command's help, options and Run to
// CliRegistration; --count defaults to 0.
const CliRegistration registration({
    .name = QStringLiteral("events"),
    .summary = QStringLiteral("print a device's alarm reports as they come"),
    .arguments = QStringLiteral("ADDR[:PORT]"),
    .description = QStringLiteral(
        "Log in to the device at ADDR (TCP port 34567 unless PORT is given), subscribe to its "
        "alarm reports and print each report as it arrives, one JSON line with \"StartTime\", "
        "\"Event\", \"Channel\" (counted from 1, -1 when the report names none) and \"Status\". "
        "Runs until interrupted, or until --count reports were printed. A keep-alive goes to the "
        "device after the number of half-second polls its login gives; a connection that drops "
        "or a refused keep-alive ends the command with status 1."),
    .options = DeviceOptions() << QCommandLineOption(
                   QStringLiteral("count"),
                   QStringLiteral("stop after N reports (0: run until interrupted)"),
                   QStringLiteral("N"), QStringLiteral("0")),
    .examples = {"torvin-lq-cli events 192.168.1.10 --password secret",
                 "torvin-lq-cli events 192.168.1.10:34567 --count 5"},
    .run = Run,
});

} // namespace
