// The commands that change devices: passwd, reboot, timesync, reset and renumber. They ask
// nothing: --yes says that the change is wanted. They run on the fleet engine: each
// device's outcome is printed in the order the devices were given, as a table or as one
// JSON object per line, once the engine knows it.
#include "cli/Command.h"
#include "cli/DeviceCommand.h"
#include "cli/FleetRun.h"
#include "cli/LanSearch.h"
#include "discovery/Interfaces.h"
#include "discovery/ListFile.h"
#include "discovery/UdpSearch.h"
#include "fleet/FleetOperations.h"
#include "protocol/Errors.h"
#include "protocol/PasswordHash.h"
#include "protocol/RetText.h"

#include <QHostAddress>

namespace {

// A usage error: why, then the usage line.
int Misuse(const CliCall& call, const QString& message) {
    // Prints the message, then returns whatever Usage returns, so a caller can return the result
    // directly as its exit status.
    call.Error() << message << '\n';
    return call.Usage();
}

// The options of a command over several devices.
QList<QCommandLineOption> BulkOptionList(bool rebootWait) {
    // `rebootWait` goes to FleetOptions; reboot and reset pass true, and their help texts refer to
    // --reboot-wait.
    QList<QCommandLineOption> options = DeviceOptions();
    options << YesOption() << ListOption() << FleetOptions(rebootWait)
            << FormatOption({"table", "json"});
    return options;
}

// The options, then the devices; false after printing why.
bool ReadBulk(CliCall& call, FleetCall& fleet, QList<FleetTarget>& targets) {
    // ReadFleetOptions reports its own failure. A failure to read the targets also prints the
    // usage. Either way the caller ends with ExitUsage.
    if (!ReadFleetOptions(call, fleet))
        return false;
    if (!ReadFleetTargets(call, fleet, targets)) {
        call.Usage();
        return false;
    }
    return true;
}

// reboot and timesync: the same shape, another operation.
int RunSimple(CliCall& call, const std::function<std::unique_ptr<FleetOperation>()>& make) {
    FleetCall fleet;
    QList<FleetTarget> targets;
    // Confirmation is checked only after the options and devices parse, so a usage error is
    // reported before a missing --yes. The operation is built only once the run is confirmed.
    if (!ReadBulk(call, fleet, targets) || !Confirmed(call))
        return ExitUsage;
    const std::unique_ptr<FleetOperation> op = make();
    return RunOverTargets(call, fleet, targets, *op);
}

int RunPasswd(CliCall& call) {
    FleetCall fleet;
    QList<FleetTarget> targets;
    QString next;
    bool newGiven = false;
    // Both password sources are read before checking that each was given, so a bad file or option
    // fails here first.
    if (!ReadFleetOptions(call, fleet) || !ReadPassword(call, NewPassword, &next, &newGiven))
        return ExitUsage;
    if (!fleet.passwordGiven || !newGiven)
        return Misuse(call,
                      QStringLiteral("the current and the new password are needed (--password "
                                     "and --new-password, or their files)"));
    // The devices are read only after both passwords are known to be present, so a missing
    // password is reported first.
    if (!ReadFleetTargets(call, fleet, targets))
        return call.Usage();
    // The current and the new password are compared by their hashes. Identical ones are refused
    // before any device is contacted.
    if (PasswordHash(fleet.login.password) == PasswordHash(next))
        return Misuse(call, QStringLiteral("Пароли одинаковые"));
    if (!Confirmed(call))
        return ExitUsage;
    const std::unique_ptr<FleetOperation> op = PasswordOperation(next);
    return RunOverTargets(call, fleet, targets, *op);
}

// Built from the same ResetGroupsFor(1) list that RunReset indexes, so a name's position here is
// its group's position there.
QStringList ResetGroupNames() {
    QStringList names;
    for (const ResetGroupDef& g : ResetGroupsFor(1))
        names << QString::fromLatin1(g.member);
    return names;
}

int RunReset(CliCall& call) {
    FleetCall fleet;
    QList<FleetTarget> targets;
    if (!ReadBulk(call, fleet, targets))
        return ExitUsage;
    const QStringList names = ResetGroupNames();
    QList<ResetGroup> groups;
    for (const QString& name :
         call.options.value(QStringLiteral("groups")).split(u',', Qt::SkipEmptyParts)) {
        qsizetype found = -1;
        // Names match after trimming and ignoring case, so " netserver" finds "NetServer". The
        // last match wins, and a name given twice adds its group twice.
        for (qsizetype j = 0; j < names.size(); ++j)
            if (names[j].compare(name.trimmed(), Qt::CaseInsensitive) == 0)
                found = j;
        // An unknown name stops the command before any device is touched.
        if (found < 0)
            return Misuse(call, QStringLiteral("unknown group '%1' (groups: %2)")
                                    .arg(name, names.join(QStringLiteral(", "))));
        groups << ResetGroupsFor(1)[found].group;
    }
    if (groups.isEmpty())
        return Misuse(call, QStringLiteral("--groups names at least one group"));
    if (!Confirmed(call))
        return ExitUsage;

    const std::unique_ptr<FleetOperation> op = ResetOperation(groups);
    // Several devices go through RunOverTargets. A single device is run here directly so its exit
    // status can tell a refusal (1) from an unverified change (3), as the help text says.
    if (targets.size() > 1)
        return RunOverTargets(call, fleet, targets, *op);
    // One device: its row alone, and the status of a command on one device.
    FleetRows rows(call.out, fleet.json);
    const FleetRunEnd end =
        RunFleet(call, fleet, targets, *op,
                 [&](const FleetTarget& t, const FleetResult& r) { rows.Row(t, r); });
    // Returned unchanged when the run did not start or ended done. Otherwise the one result
    // decides: NotVerified gives ExitSomeFailed and anything else ExitRefused.
    if (!end.ran || end.status == ExitDone)
        return end.status;
    return end.results.value(0).outcome == FleetOutcome::NotVerified ? int(ExitSomeFailed)
                                                                     : int(ExitRefused);
}

int RunRenumber(CliCall& call) {
    FleetCall fleet;
    if (!ReadFleetOptions(call, fleet))
        return ExitUsage;
    // Replies do not say which device answered, so more than one device at a time is refused
    // before anything else is read.
    if (fleet.policy.parallel > 1)
        return Misuse(call, QStringLiteral("renumber changes one device at a time: the replies "
                                           "do not say which device answered"));
    // Positional device arguments are refused; only --list supplies the devices.
    if (!call.arguments.isEmpty())
        return Misuse(call, QStringLiteral("the devices come from --list"));
    if (!call.options.isSet(QStringLiteral("start")) || !call.options.isSet(QStringLiteral("list")))
        return Misuse(call, QStringLiteral("--start and --list are needed"));
    for (const char* name : {"start", "local", "mask", "gateway"}) {
        const QString option = QString::fromLatin1(name);
        // Each address option given must parse as IPv4. A host name, an IPv6 address or an empty
        // value gives another protocol and is a usage error.
        if (call.options.isSet(option) &&
            QHostAddress(call.options.value(option)).protocol() != QAbstractSocket::IPv4Protocol)
            return Misuse(call, QStringLiteral("--%1 takes an IPv4 address").arg(option));
    }
    QList<DeviceRow> listed;
    if (!ReadListOption(call, listed))
        return call.Usage();

    // The replies are matched by the hardware address of the adapter the requests leave by.
    const QString from = call.options.value(QStringLiteral("local"));
    // BuildInterfaceLists proposes an adapter in `chosen`. With --local, that choice is replaced
    // by the last adapter whose IP field contains the given address, or by -1 when none does.
    int chosen = -1;
    const QList<InterfaceList> adapters = BuildInterfaceLists(SystemAdapters(), &chosen);
    if (!from.isEmpty()) {
        chosen = -1;
        for (qsizetype i = 0; i < adapters.size(); ++i)
            if (adapters[i].IP.contains(from))
                chosen = int(i);
    }
    if (chosen < 0) {
        call.Error() << "no network adapter"
                     << (from.isEmpty() ? QString() : QStringLiteral(" has the address ") + from)
                     << '\n';
        return ExitRefused;
    }
    // Read only after `chosen` is known to be valid.
    const QString pcMac = adapters[chosen].MAC;
    if (!Confirmed(call))
        return ExitUsage;

    QList<TableString> found;
    SearchPlan search;
    // Without --local both fields hold the empty text, which the help calls "any".
    search.broadcastFrom = {from};
    search.adapterNames = {from};
    // The search runs only after confirmation. A failed search is a refusal, not a usage error.
    if (!SearchLan(call, search, found))
        return ExitRefused;
    RenumberTargets matched;
    Renumber::Plan plan;
    // Matching and planning both raise ConversionError and are reported as a refusal. The mask and
    // gateway fall back to the values the matching found, which the help says are the first found
    // device's.
    try {
        matched = MatchRenumberTargets(listed, found);
        plan = Renumber::MakePlan(call.options.value(QStringLiteral("start")),
                                  call.options.isSet(QStringLiteral("mask"))
                                      ? call.options.value(QStringLiteral("mask"))
                                      : matched.mask,
                                  call.options.isSet(QStringLiteral("gateway"))
                                      ? call.options.value(QStringLiteral("gateway"))
                                      : matched.gateway,
                                  int(matched.targets.size()), matched.skipped);
    } catch (const ConversionError& e) {
        call.Error() << e.message() << '\n';
        return ExitRefused;
    }
    // A plan that cannot be carried out is a usage error, because the options chose it.
    if (const QString refusal = Renumber::PlanRefusal(plan); !refusal.isEmpty())
        return Misuse(call, refusal);

    RenumberOperation op(plan, matched.entries, pcMac, from);
    FleetRows rows(call.out, fleet.json);
    RunSummary summary;
    summary.selected = plan.selected;
    summary.skipped = plan.skipped;
    // Results are printed with the device's MAC beside its address, and the summary counts follow
    // the rule in the comment below.
    const FleetRunEnd end = RunFleet(
        call, fleet, matched.targets, op,
        [&](const FleetTarget& t, const FleetResult& r) {
            rows.Row(t, r, t.Text() + u' ' + t.mac);
            // A device that did not answer keeps its address and counts neither way.
            if (r.ok())
                ++summary.done;
            else if (r.failed() && r.outcome != FleetOutcome::NoAnswer)
                ++summary.errors;
        },
        [&op](const QList<FleetJournalState::Device>& devices) { op.ResumeAfter(devices); });
    // The summary line is printed only when the run actually started.
    if (end.ran)
        rows.Summary(summary.RenumberText());
    return end.status;
}

const QString DeviceArguments = QStringLiteral("ADDR[:PORT]...");

// %1 takes each command's own check, as filled in by the registrations below.
const QString FleetHelp = QStringLiteral(
    "\n\nEvery change is checked afterwards unless --no-verify is given: %1. A change the "
    "device reported done but the check did not find is \"changed, not verified\" and "
    "counts as failed. With --journal FILE each step is written to FILE as it happens; "
    "--resume FILE after a crash or a Ctrl-C skips the devices done, checks (without "
    "changing again) those whose change had gone out, and runs the rest.");

const QString ExitHelp = QStringLiteral(
    "\n\nExit status: 0 every device succeeded (and its change was verified), 3 some failed "
    "or were not verified, 2 a usage error.");

// Besides the bulk options, passwd takes the new-password option and its file variant.
const CliRegistration passwd({
    .name = QStringLiteral("passwd"),
    .summary = QStringLiteral("change the password on one or many devices"),
    .arguments = DeviceArguments,
    .description =
        QStringLiteral(
            "Log in to every device given (TCP port 34567 unless PORT is given), then those of "
            "the list file, with the user and the current password, and change that user's "
            "password. Each device's outcome is printed as it is known, in the order the "
            "devices were given; the table ends with the summary the program shows.") +
        FleetHelp.arg(QStringLiteral("a new login with the new password must be accepted (a "
                                     "resumed run logs in with the new password first, then "
                                     "the old one)")) +
        ExitHelp,
    .options = BulkOptionList(false)
               << PasswordOptions(NewPassword, QStringLiteral("the new password")),
    .examples = {"torvin-lq-cli passwd 192.168.1.10 --password a --new-password b --yes",
                 "torvin-lq-cli passwd --list cams.csv --password a --new-password b --yes "
                 "--parallel 16 --journal passwd.jsonl",
                 "torvin-lq-cli passwd --resume passwd.jsonl --password a --new-password b --yes"},
    .run = RunPasswd,
});

const CliRegistration reboot({
    .name = QStringLiteral("reboot"),
    .summary = QStringLiteral("restart one or many devices"),
    .arguments = DeviceArguments,
    .description =
        QStringLiteral("Log in to every device given, then those of the list file, and ask it "
                       "to restart.") +
        FleetHelp.arg(QStringLiteral("the device must stop answering and answer a login again "
                                     "within --reboot-wait seconds, with a shorter running time "
                                     "than before")) +
        ExitHelp,
    .options = BulkOptionList(true),
    .examples = {"torvin-lq-cli reboot 192.168.1.10 --password secret --yes",
                 "torvin-lq-cli reboot --list devices.csv --yes --parallel 64 --report r.csv"},
    .run = [](CliCall& call) { return RunSimple(call, [] { return RebootOperation(); }); },
});

const CliRegistration timesync({
    .name = QStringLiteral("timesync"),
    .summary = QStringLiteral("set the clock of one or many devices to this PC's"),
    .arguments = DeviceArguments,
    .description =
        QStringLiteral("Log in to every device given, then those of the list file, and set its "
                       "clock to this PC's local time.") +
        FleetHelp.arg(QStringLiteral("the device's clock, read back, must be within 2 s of the "
                                     "time sent (the read is the \"1204\" read of "
                                     "\"OPTimeSetting\"; a device without it fails the check)")) +
        ExitHelp,
    .options = BulkOptionList(false),
    .examples = {"torvin-lq-cli timesync 192.168.1.10 192.168.1.11 --yes",
                 "torvin-lq-cli timesync --list devices.csv --yes --format json"},
    .run = [](CliCall& call) { return RunSimple(call, [] { return TimeOperation(); }); },
});

// The group list in the help text is built from the same names that RunReset accepts.
const CliRegistration reset({
    .name = QStringLiteral("reset"),
    .summary = QStringLiteral("return groups of devices' settings to factory values"),
    .arguments = DeviceArguments,
    .description =
        QStringLiteral("Log in to every device given, then those of the list file, and return "
                       "the named groups of its settings to factory values. Groups: %1 (the "
                       "last two on single-channel cameras only). A device that did it and "
                       "wants a restart is reported as done with that message (see reboot).")
            .arg(ResetGroupNames().join(QStringLiteral(", "))) +
        FleetHelp.arg(QStringLiteral("the device must answer a login again within "
                                     "--reboot-wait seconds")) +
        QStringLiteral("\n\nExit status: 0 done, 1 the device or the network refused (one "
                       "device), 3 not verified, or some of several devices failed, 2 a usage "
                       "error."),
    .options = BulkOptionList(true)
               << QCommandLineOption(QStringLiteral("groups"),
                                     QStringLiteral("the groups to reset, comma-separated"),
                                     QStringLiteral("NAME,...")),
    .examples = {"torvin-lq-cli reset 192.168.1.10 --groups General,NetServer --yes"},
    .run = RunReset,
});

// Takes no positional arguments; its four extra options are checked in RunRenumber.
const CliRegistration renumber({
    .name = QStringLiteral("renumber"),
    .summary = QStringLiteral("give the devices of a list consecutive addresses"),
    .arguments = QString(),
    .description =
        QStringLiteral(
            "Give the devices of the list (named by their MAC, in the list's order) consecutive "
            "addresses from the start address on by the UDP address change, without logging "
            "in. A search finds them first; a device it does not find is skipped. A device "
            "that does not answer keeps its address and does not use one up. The devices are "
            "changed one after another (--parallel stays 1): their replies do not say which "
            "device answered.") +
        FleetHelp.arg(QStringLiteral("a login at the new address must reach a device with "
                                     "the listed MAC")) +
        QStringLiteral("\n\nExit status: 0 every device succeeded, 3 some failed, were not "
                       "verified or were skipped, 1 the network refused, 2 a usage error."),
    .options = BulkOptionList(false) << QList<QCommandLineOption>{
                   {QStringLiteral("start"), QStringLiteral("the first address"),
                    QStringLiteral("IP")},
                   {QStringLiteral("local"),
                    QStringLiteral("this PC's address to search and send from (default: any)"),
                    QStringLiteral("ADDR")},
                   {QStringLiteral("mask"),
                    QStringLiteral("the mask for every device (default: the first found "
                                   "device's)"),
                    QStringLiteral("M")},
                   {QStringLiteral("gateway"),
                    QStringLiteral("the gateway for every device (default: the first found "
                                   "device's)"),
                    QStringLiteral("G")},
               },
    .examples = {"torvin-lq-cli renumber --start 192.168.1.101 --list devices.csv --yes",
                 "torvin-lq-cli renumber --start 10.0.0.50 --mask 255.255.255.0 --list d.csv --yes"},
    .run = RunRenumber,
});

} // namespace
