// The commands that change devices: passwd, reboot, timesync, reset and renumber. They ask
// nothing: --yes says that the change is wanted. Each device's outcome is printed in the
// order the devices were given, as a table or as one JSON object per line.
#include "cli/Command.h"
#include "cli/DeviceCommand.h"
#include "cli/LanSearch.h"
#include "discovery/DeviceList.h"
#include "discovery/Interfaces.h"
#include "discovery/ListFile.h"
#include "maintenance/DeviceRun.h"
#include "maintenance/Maintenance.h"
#include "maintenance/Renumber.h"
#include "protocol/Clock.h"
#include "protocol/Errors.h"
#include "protocol/JsonText.h"
#include "protocol/PasswordHash.h"
#include "protocol/RetCode.h"
#include "protocol/RetText.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A usage error: why, then the usage line.
int Misuse(const CliCall& call, const QString& message) {
    call.Error() << message << '\n';
    return call.Usage();
}

// What every command of this file reads from its options.
struct BulkOptions {
    DeviceLogin login;
    int jobs = 1;
    bool json = false;
};

bool ReadBulkOptions(const CliCall& call, BulkOptions& opt, bool parallel) {
    QString format;
    if (!call.ChoiceOption(QStringLiteral("format"), {"table", "json"}, &format) ||
        !call.IntOption(QStringLiteral("connect-timeout"), &opt.login.connectTimeoutMs, 1) ||
        !call.IntOption(QStringLiteral("read-timeout"), &opt.login.readTimeoutMs, 1))
        return false;
    if (parallel && (!call.IntOption(QStringLiteral("parallel"), &opt.jobs, 1) || opt.jobs > 256)) {
        if (opt.jobs > 256)
            call.BadOption(QStringLiteral("parallel"));
        return false;
    }
    opt.json = format == QLatin1String("json");
    opt.login.user = call.options.value(QStringLiteral("user"));
    opt.login.password = call.options.value(QStringLiteral("password"));
    return true;
}

QCommandLineOption ListOption() {
    return {QStringLiteral("list"),
            QStringLiteral("a device list file (as the program exports it); its devices follow "
                           "those given on the command line"),
            QStringLiteral("FILE")};
}

QCommandLineOption ParallelOption() {
    return {QStringLiteral("parallel"),
            QStringLiteral("work on up to N devices at once (1 to 256); results still come in "
                           "list order"),
            QStringLiteral("N"), QStringLiteral("1")};
}

// The options of a command over several devices.
QList<QCommandLineOption> BulkOptionList(bool parallel) {
    QList<QCommandLineOption> options = DeviceOptions();
    options << YesOption() << ListOption();
    if (parallel)
        options << ParallelOption();
    options << FormatOption({"table", "json"});
    return options;
}

// The devices of the command line, then those of --list, in their order; false after
// printing why.
bool Targets(CliCall& call, QList<DeviceTarget>& targets, bool withList = true) {
    QList<CliDevice> devices;
    if (!ReadDeviceList(call, devices, withList)) {
        call.Usage();
        return false;
    }
    for (const CliDevice& d : devices)
        targets << DeviceTarget{d.host, d.port};
    return true;
}

// Prints each device's outcome as it comes, and the summary of the run.
class Report {
public:
    Report(QTextStream& out, bool json) : m_out(out), m_json(json) {}

    void Device(const DeviceTarget& target, const DeviceOutcome& o, QJsonObject extra = {},
                const QString& label = QString()) {
        if (m_json) {
            const std::optional<qint32> ret = o.RetCode();
            extra.insert(QStringLiteral("address"), target.host);
            extra.insert(QStringLiteral("port"), int(target.port));
            extra.insert(QStringLiteral("ok"), o.ok());
            extra.insert(QStringLiteral("ret"), ret ? QJsonValue(*ret) : QJsonValue());
            extra.insert(QStringLiteral("text"), o.text);
            m_out << QJsonDocument(extra).toJson(QJsonDocument::Compact) << '\n';
        } else {
            if (!m_headed) {
                m_out << QStringLiteral("Device").leftJustified(22) << "Result  Ret  Text\n";
                m_headed = true;
            }
            const std::optional<qint32> ret = o.RetCode();
            m_out << (label.isEmpty() ? target.Text() : label).leftJustified(22) << ' '
                  << QString::fromLatin1(o.ok() ? "ok" : "failed").leftJustified(7)
                  << (ret ? QString::number(*ret) : QStringLiteral("-")).leftJustified(4) << ' '
                  << o.text << '\n';
        }
        m_out.flush();
    }

    // The summary the window shows, in the table form only.
    void Summary(QString text) {
        if (m_json)
            return;
        text.replace(u'\r', u'\n');
        m_out << '\n' << text << '\n';
        m_out.flush();
    }

private:
    QTextStream& m_out;
    bool m_json;
    bool m_headed = false;
};

// One operation over every target, each over a short session of its own.
int RunOverTargets(const CliCall& call, const BulkOptions& opt, const QList<DeviceTarget>& targets,
                   const std::function<OpResult(DeviceSession&)>& op) {
    Report report(call.out, opt.json);
    RunSummary summary;
    summary.selected = int(targets.size());
    RunInOrder(
        int(targets.size()), opt.jobs,
        [&](int i) {
            DeviceSession session;
            const DeviceOutcome o = RunOnDevice(session, targets[i], opt.login, op);
            session.Disconnect();
            return o;
        },
        [&](int i, const DeviceOutcome& o) {
            report.Device(targets[i], o);
            if (o.ok())
                ++summary.done;
            else
                summary.AddError(targets[i], o.text);
        },
        RepeatsOf(targets));
    report.Summary(summary.PasswordText());
    return summary.errors == 0 ? int(ExitDone) : int(ExitSomeFailed);
}

// reboot and timesync: the same shape, another operation.
int RunSimple(CliCall& call, const std::function<OpResult(DeviceSession&)>& op) {
    BulkOptions opt;
    QList<DeviceTarget> targets;
    if (!ReadBulkOptions(call, opt, true) || !Targets(call, targets) || !Confirmed(call))
        return ExitUsage;
    return RunOverTargets(call, opt, targets, op);
}

int RunPasswd(CliCall& call) {
    BulkOptions opt;
    QList<DeviceTarget> targets;
    if (!ReadBulkOptions(call, opt, true))
        return ExitUsage;
    if (!call.options.isSet(QStringLiteral("password")) ||
        !call.options.isSet(QStringLiteral("new-password")))
        return Misuse(call, QStringLiteral("--password and --new-password are needed"));
    if (!Targets(call, targets))
        return ExitUsage;
    const QString user = opt.login.user;
    const QString oldPassword = opt.login.password;
    const QString next = call.options.value(QStringLiteral("new-password"));
    if (PasswordHash(oldPassword) == PasswordHash(next))
        return Misuse(call, QStringLiteral("Пароли одинаковые"));
    if (!Confirmed(call))
        return ExitUsage;
    return RunOverTargets(call, opt, targets, [user, oldPassword, next](DeviceSession& s) {
        return ChangePassword(s, user, oldPassword, next);
    });
}

QStringList ResetGroupNames() {
    QStringList names;
    for (const ResetGroupDef& g : ResetGroupsFor(1))
        names << QString::fromLatin1(g.member);
    return names;
}

int RunReset(CliCall& call) {
    BulkOptions opt;
    QList<DeviceTarget> targets;
    if (!ReadBulkOptions(call, opt, false))
        return ExitUsage;
    if (call.arguments.size() != 1)
        return call.Usage();
    if (!Targets(call, targets, false))
        return ExitUsage;
    const QStringList names = ResetGroupNames();
    QList<ResetGroup> groups;
    for (const QString& name :
         call.options.value(QStringLiteral("groups")).split(u',', Qt::SkipEmptyParts)) {
        qsizetype found = -1;
        for (qsizetype j = 0; j < names.size(); ++j)
            if (names[j].compare(name.trimmed(), Qt::CaseInsensitive) == 0)
                found = j;
        if (found < 0)
            return Misuse(call, QStringLiteral("unknown group '%1' (groups: %2)")
                                    .arg(name, names.join(QStringLiteral(", "))));
        groups << ResetGroupsFor(1)[found].group;
    }
    if (groups.isEmpty())
        return Misuse(call, QStringLiteral("--groups names at least one group"));
    if (!Confirmed(call))
        return ExitUsage;

    const DeviceTarget target = targets.first();
    int channels = 0;
    DeviceSession session;
    DeviceOutcome o = RunOnDevice(
        session, target, opt.login,
        [&](DeviceSession& s) {
            for (ResetGroup g : groups) {
                bool offered = false;
                for (const ResetGroupDef& d : ResetGroupsFor(channels))
                    offered = offered || d.group == g;
                if (!offered)
                    return OpResult{QString(), QStringLiteral("the groups Encode and CameraPARAM "
                                                              "are for single-channel cameras")};
            }
            return FactoryReset(s, groups, target.host);
        },
        [&channels](const DeviceSession::Login& l) {
            channels = l.channelNum.isEmpty() ? 0 : l.channelNum.toInt();
        });
    session.Disconnect();
    // The device did it and wants a restart ("torvin-lq-cli reboot").
    if (IsRet(o.ret, Ret::NeedsReboot)) {
        o.stage = DeviceOutcome::Done;
        o.text = QStringLiteral("Настройки сброшены; ") + RetText(int(Ret::NeedsReboot));
    }
    Report report(call.out, opt.json);
    report.Device(target, o);
    return o.ok() ? ExitDone : ExitRefused;
}

int RunRenumber(CliCall& call) {
    BulkOptions opt;
    if (!ReadBulkOptions(call, opt, false))
        return ExitUsage;
    if (!call.arguments.isEmpty())
        return Misuse(call, QStringLiteral("the devices come from --list"));
    if (!call.options.isSet(QStringLiteral("start")) || !call.options.isSet(QStringLiteral("list")))
        return Misuse(call, QStringLiteral("--start and --list are needed"));
    for (const char* name : {"start", "local", "mask", "gateway"}) {
        const QString option = QString::fromLatin1(name);
        if (call.options.isSet(option) &&
            QHostAddress(call.options.value(option)).protocol() != QAbstractSocket::IPv4Protocol)
            return Misuse(call, QStringLiteral("--%1 takes an IPv4 address").arg(option));
    }
    QList<DeviceRow> rows;
    if (!ReadListOption(call, rows))
        return call.Usage();

    // The replies are matched by the hardware address of the adapter the requests leave by.
    const QString from = call.options.value(QStringLiteral("local"));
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
    const QString pcMac = adapters[chosen].MAC;
    if (!Confirmed(call))
        return ExitUsage;

    QList<TableString> found;
    if (!SearchLan(call, {from}, {from}, 3, 3000, found))
        return ExitRefused;
    auto byMac = [](const QList<TableString>& list, const QString& mac) -> const TableString* {
        for (const TableString& e : list)
            if (!mac.isEmpty() && RowOf(e).mac.compare(mac, Qt::CaseInsensitive) == 0)
                return &e;
        return nullptr;
    };
    struct Device {
        DeviceRow listed;
        const TableString* entry = nullptr; // as the search found it; none: skipped
        DeviceTarget target;
        DeviceOutcome outcome;
        QString newAddress;
    };
    QList<Device> devices;
    int skipped = 0;
    for (const DeviceRow& row : rows) {
        Device d;
        d.listed = row;
        d.entry = byMac(found, row.mac);
        if (d.entry && !Renumber::Reachable(*d.entry))
            d.entry = nullptr;
        const DeviceRow shown = d.entry ? RowOf(*d.entry) : row;
        d.target = {shown.ip, quint16(shown.port.toUInt())};
        skipped += d.entry == nullptr;
        devices << d;
    }
    const Device* first = nullptr;
    for (const Device& d : devices)
        if (!first && d.entry)
            first = &d;
    auto dotted = [](const TableString* e, const char* key) {
        return e ? HexToIP(KeyValue(e->NetWork_NetCommon_udp, key)) : QString();
    };
    Renumber::Plan plan;
    try {
        plan = Renumber::MakePlan(call.options.value(QStringLiteral("start")),
                                  call.options.isSet(QStringLiteral("mask"))
                                      ? call.options.value(QStringLiteral("mask"))
                                      : dotted(first ? first->entry : nullptr, "Submask"),
                                  call.options.isSet(QStringLiteral("gateway"))
                                      ? call.options.value(QStringLiteral("gateway"))
                                      : dotted(first ? first->entry : nullptr, "GateWay"),
                                  int(devices.size()), skipped);
    } catch (const ConversionError& e) {
        call.Error() << e.message() << '\n';
        return ExitRefused;
    }
    if (const QString refusal = Renumber::PlanRefusal(plan); !refusal.isEmpty())
        return Misuse(call, refusal);

    Report report(call.out, opt.json);
    const bool verifying = call.options.isSet(QStringLiteral("verify"));
    auto print = [&](const Device& d, std::optional<bool> verified) {
        QJsonObject extra{{QStringLiteral("mac"), d.listed.mac}};
        if (d.outcome.ok())
            extra.insert(QStringLiteral("newAddress"), d.newAddress);
        DeviceOutcome o = d.outcome;
        if (verified) {
            extra.insert(QStringLiteral("verified"), *verified);
            if (!*verified)
                o.text += QStringLiteral("; не найдено по новому адресу");
        }
        report.Device(d.target, o, extra, d.target.Text() + u' ' + d.listed.mac);
    };
    RunSummary summary;
    summary.selected = plan.selected;
    summary.skipped = plan.skipped;
    QString current = plan.start;
    for (Device& d : devices) {
        if (!d.entry) {
            d.outcome = FailedOutcome(Renumber::SkippedText());
        } else {
            try {
                const Renumber::Step step =
                    Renumber::ChangeAddress(d.entry->NetWork_NetCommon_udp, current, plan, pcMac,
                                            opt.login.user, opt.login.password, from);
                d.outcome = Renumber::OutcomeOf(step, current);
            } catch (const ConversionError& e) {
                d.outcome = FailedOutcome(e.message());
            } catch (const SocketError& e) {
                d.outcome = Renumber::OutcomeOf(e);
            }
            if (d.outcome.ok()) {
                d.newAddress = current;
                current = IPAddLast(current, 1);
                ++summary.done;
            } else if (d.outcome.stage == DeviceOutcome::Refused) {
                ++summary.errors;
            }
        }
        if (!verifying)
            print(d, std::nullopt);
    }
    bool allOk = summary.done == int(devices.size());
    if (verifying) {
        QList<TableString> again;
        if (!SearchLan(call, {from}, {from}, 3, 3000, again))
            return ExitRefused;
        for (const Device& d : devices) {
            std::optional<bool> verified;
            if (d.outcome.ok()) {
                const TableString* now = byMac(again, d.listed.mac);
                verified = now && RowOf(*now).ip == d.newAddress;
                allOk = allOk && *verified;
            }
            print(d, verified);
        }
    }
    report.Summary(summary.RenumberText());
    return allOk ? int(ExitDone) : int(ExitSomeFailed);
}

const QString DeviceArguments = QStringLiteral("ADDR[:PORT]...");

const CliRegistration passwd({
    .name = QStringLiteral("passwd"),
    .summary = QStringLiteral("change the password on one or many devices"),
    .arguments = DeviceArguments,
    .description = QStringLiteral(
        "Log in to every device given (TCP port 34567 unless PORT is given), then those of the "
        "list file, with the user and the current password, and change that user's password. "
        "Each device's outcome is printed as it is known, in the order the devices were given; "
        "the table ends with the summary the program shows.\n\n"
        "Exit status: 0 every device succeeded, 3 some failed, 2 a usage error."),
    .options = BulkOptionList(true)
               << QCommandLineOption(QStringLiteral("new-password"),
                                     QStringLiteral("the new password"), QStringLiteral("NEW")),
    .examples = {"torvin-lq-cli passwd 192.168.1.10 --password a --new-password b --yes",
                 "torvin-lq-cli passwd --list cams.csv --password a --new-password b --yes"},
    .run = RunPasswd,
});

const CliRegistration reboot({
    .name = QStringLiteral("reboot"),
    .summary = QStringLiteral("restart one or many devices"),
    .arguments = DeviceArguments,
    .description = QStringLiteral(
        "Log in to every device given, then those of the list file, and ask it to restart.\n\n"
        "Exit status: 0 every device succeeded, 3 some failed, 2 a usage error."),
    .options = BulkOptionList(true),
    .examples = {"torvin-lq-cli reboot 192.168.1.10 --password secret --yes",
                 "torvin-lq-cli reboot --list devices.csv --yes --parallel 8"},
    .run =
        [](CliCall& call) { return RunSimple(call, [](DeviceSession& s) { return Reboot(s); }); },
});

const CliRegistration timesync({
    .name = QStringLiteral("timesync"),
    .summary = QStringLiteral("set the clock of one or many devices to this PC's"),
    .arguments = DeviceArguments,
    .description = QStringLiteral(
        "Log in to every device given, then those of the list file, and set its clock to this "
        "PC's local time.\n\n"
        "Exit status: 0 every device succeeded, 3 some failed, 2 a usage error."),
    .options = BulkOptionList(true),
    .examples = {"torvin-lq-cli timesync 192.168.1.10 192.168.1.11 --yes",
                 "torvin-lq-cli timesync --list devices.csv --yes --format json"},
    .run =
        [](CliCall& call) {
            return RunSimple(call, [](DeviceSession& s) { return SetDeviceTime(s, LocalNow()); });
        },
});

const CliRegistration
    reset({
        .name = QStringLiteral("reset"),
        .summary = QStringLiteral("return groups of a device's settings to factory values"),
        .arguments = QStringLiteral("ADDR[:PORT]"),
        .description = QStringLiteral(
                           "Log in to the device and return the named groups of its settings to "
                           "factory values. Groups: %1 (the last two on single-channel cameras "
                           "only). A device that did it and wants a restart is reported as done "
                           "with that message (see reboot).\n\n"
                           "Exit status: 0 done, 1 the device or the network refused, 2 a usage "
                           "error.")
                           .arg(ResetGroupNames().join(QStringLiteral(", "))),
        .options = DeviceOptions()
                   << YesOption()
                   << QCommandLineOption(QStringLiteral("groups"),
                                         QStringLiteral("the groups to reset, comma-separated"),
                                         QStringLiteral("NAME,..."))
                   << FormatOption({"table", "json"}),
        .examples = {"torvin-lq-cli reset 192.168.1.10 --groups General,NetServer --yes"},
        .run = RunReset,
    });

const CliRegistration renumber({
    .name = QStringLiteral("renumber"),
    .summary = QStringLiteral("give the devices of a list consecutive addresses"),
    .arguments = QString(),
    .description = QStringLiteral(
        "Give the devices of the list (named by their MAC, in the list's order) consecutive "
        "addresses from the start address on by the UDP address change, without logging in. "
        "A search finds them first; a device it does not find is skipped. A device that does "
        "not answer keeps its address and does not use one up. The devices are changed one "
        "after another: their replies do not say which device answered.\n\n"
        "Exit status: 0 every device succeeded, 3 some failed or were skipped, 1 the network "
        "refused, 2 a usage error."),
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
                      {QStringLiteral("verify"),
                       QStringLiteral("search again afterwards: does each device answer at its "
                                      "new address?")},
                  },
    .examples = {"torvin-lq-cli renumber --start 192.168.1.101 --list devices.csv --yes",
                 "torvin-lq-cli renumber --start 10.0.0.50 --mask 255.255.255.0 --list d.csv --yes"},
    .run = RunRenumber,
});

} // namespace
