// The commands that change devices: passwd, reboot, timesync, reset and renumber. They ask
// nothing: --yes says that the change is wanted. Each device's outcome is printed in the
// order the devices were given, as a table or as one JSON object per line.
#include "Cli.h"

#include "Clock.h"
#include "DeviceList.h"
#include "DeviceRun.h"
#include "Errors.h"
#include "Interfaces.h"
#include "JsonText.h"
#include "ListFile.h"
#include "Maintenance.h"
#include "PasswordHash.h"
#include "Renumber.h"
#include "RetText.h"

#include <QCommandLineParser>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr int ExitDone = 0;
constexpr int ExitRefused = 1; // one device: it or the network refused
constexpr int ExitUsage = 2;
constexpr int ExitSomeFailed = 3; // several devices: not every one succeeded

// One command's options. Parse() returns the exit status when the command ends there
// (help, or a usage error already reported).
class Command {
public:
    Command(const char* name, const QString& synopsis, const QString& description)
        : m_name(QString::fromLatin1(name)), m_synopsis(synopsis) {
        p.setApplicationDescription(description);
        p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        p.addOptions({help, yes, format, parallel, connectTimeout, readTimeout});
    }

    // --list FILE: more devices from a device list file.
    void AddList() {
        p.addOption(list);
        hasList = true;
    }

    void AddLogin(bool passwordRequired) {
        p.addOption(user);
        password.setDescription(passwordRequired ? QStringLiteral("the current password")
                                                 : QStringLiteral("password (default empty)"));
        p.addOption(password);
    }

    std::optional<int> Parse(const QStringList& args, QTextStream& out, QTextStream& err) {
        if (!p.parse(QStringList{QStringLiteral("torvin-lq-cli ") + m_name} + args))
            return Usage(p.errorText(), err);
        if (p.isSet(help)) {
            const QString text = p.helpText();
            out << "usage: torvin-lq-cli " << m_name << ' ' << m_synopsis << "\n\n"
                << p.applicationDescription() << "\n\n"
                << text.mid(text.indexOf(QStringLiteral("Options:"))) << '\n';
            return ExitDone;
        }
        const QString f = p.value(format);
        if (f != QLatin1String("table") && f != QLatin1String("json"))
            return Usage(QStringLiteral("--format is table or json"), err);
        json = f == QLatin1String("json");
        if (!Number(parallel, 1, 256, &jobs) ||
            !Number(connectTimeout, 1, 600000, &login.connectTimeoutMs) ||
            !Number(readTimeout, 1, 600000, &login.readTimeoutMs))
            return Usage(QStringLiteral("--parallel, --connect-timeout and --read-timeout take a "
                                        "positive whole number"),
                         err);
        login.user = p.value(user);
        login.password = p.value(password);
        return std::nullopt;
    }

    // A usage error: the message and the synopsis on standard error.
    int Usage(const QString& message, QTextStream& err) const {
        err << "torvin-lq-cli " << m_name << ": " << message << "\nusage: torvin-lq-cli " << m_name
            << ' ' << m_synopsis << "\n";
        return ExitUsage;
    }

    // Nothing that changes a device runs unless asked for with --yes.
    std::optional<int> RequireYes(QTextStream& err) const {
        if (p.isSet(yes))
            return std::nullopt;
        return Usage(QStringLiteral("this changes devices; add --yes to go ahead"), err);
    }

    QCommandLineParser p;
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("show this help")};
    QCommandLineOption yes{QStringLiteral("yes"),
                           QStringLiteral("go ahead: without it nothing is changed")};
    QCommandLineOption format{QStringLiteral("format"),
                              QStringLiteral("table (default) or json: one object per device "
                                             "and line"),
                              QStringLiteral("FORMAT"), QStringLiteral("table")};
    QCommandLineOption parallel{QStringLiteral("parallel"),
                                QStringLiteral("work on up to N devices at once (default 1); "
                                               "results still come in list order"),
                                QStringLiteral("N"), QStringLiteral("1")};
    QCommandLineOption connectTimeout{QStringLiteral("connect-timeout"),
                                      QStringLiteral("connect time-out (default 3000)"),
                                      QStringLiteral("MS"), QStringLiteral("3000")};
    QCommandLineOption readTimeout{QStringLiteral("read-timeout"),
                                   QStringLiteral("read time-out (default 3000)"),
                                   QStringLiteral("MS"), QStringLiteral("3000")};
    QCommandLineOption user{QStringLiteral("user"), QStringLiteral("user name (default admin)"),
                            QStringLiteral("U"), QStringLiteral("admin")};
    QCommandLineOption password{QStringLiteral("password"), QString(), QStringLiteral("P")};
    QCommandLineOption list{QStringLiteral("list"),
                            QStringLiteral("a device list file (as the program exports it); its "
                                           "devices follow those given on the command line"),
                            QStringLiteral("FILE")};

    DeviceLogin login;
    bool hasList = false;
    int jobs = 1;
    bool json = false;

private:
    bool Number(const QCommandLineOption& o, int min, int max, int* value) const {
        bool ok = false;
        const int v = p.value(o).toInt(&ok);
        if (!ok || v < min || v > max)
            return false;
        *value = v;
        return true;
    }

    QString m_name;
    QString m_synopsis;
};

// "ADDR[:PORT]" (port 34567 unless given).
std::optional<DeviceTarget> ParseTarget(const QString& text) {
    DeviceTarget t;
    t.host = text.section(u':', 0, 0);
    if (t.host.isEmpty())
        return std::nullopt;
    if (text.contains(u':')) {
        bool ok = false;
        const uint port = text.section(u':', 1).toUInt(&ok);
        if (!ok || port == 0 || port > 65535)
            return std::nullopt;
        t.port = quint16(port);
    }
    return t;
}

// The devices of the command line, then those of --list, in their order.
std::optional<QList<DeviceTarget>> Targets(const Command& c, QTextStream& err) {
    QList<DeviceTarget> targets;
    for (const QString& a : c.p.positionalArguments()) {
        const std::optional<DeviceTarget> t = ParseTarget(a);
        if (!t) {
            c.Usage(QStringLiteral("'%1' is not ADDR[:PORT]").arg(a), err);
            return std::nullopt;
        }
        targets << *t;
    }
    if (c.hasList && c.p.isSet(c.list)) {
        const ListFile::Loaded file = ListFile::Read(c.p.value(c.list));
        if (!file.exists || !file.error.isEmpty()) {
            c.Usage(QStringLiteral("cannot read the list %1: %2")
                        .arg(c.p.value(c.list),
                             file.exists ? file.error : QStringLiteral("no such file")),
                    err);
            return std::nullopt;
        }
        for (const DeviceRow& row : file.rows) {
            const std::optional<DeviceTarget> t = ParseTarget(row.ip + u':' + row.port);
            if (!t) {
                c.Usage(QStringLiteral("the list gives '%1:%2', not an address and port")
                            .arg(row.ip, row.port),
                        err);
                return std::nullopt;
            }
            targets << *t;
        }
    }
    if (targets.isEmpty()) {
        c.Usage(QStringLiteral("no device given"), err);
        return std::nullopt;
    }
    return targets;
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
int RunOverTargets(const Command& c, const QList<DeviceTarget>& targets,
                   const std::function<OpResult(DeviceSession&)>& op, QTextStream& out) {
    Report report(out, c.json);
    RunSummary summary;
    summary.selected = int(targets.size());
    RunInOrder(
        int(targets.size()), c.jobs,
        [&](int i) {
            DeviceSession session;
            const DeviceOutcome o = RunOnDevice(session, targets[i], c.login, op);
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
    return summary.errors == 0 ? ExitDone : ExitSomeFailed;
}

// reboot and timesync: the same shape, another operation.
int RunSimple(const char* name, const QString& description, const QStringList& args,
              const std::function<OpResult(DeviceSession&)>& op, QTextStream& out,
              QTextStream& err) {
    Command c(name,
              QStringLiteral("ADDR[:PORT]... [--list FILE] [--user U] [--password P] --yes "
                             "[--parallel N] [--format table|json]"),
              description);
    c.AddLogin(false);
    c.AddList();
    c.p.addPositionalArgument(QStringLiteral("ADDR[:PORT]"),
                              QStringLiteral("a device (port 34567 unless given)"));
    if (const std::optional<int> status = c.Parse(args, out, err))
        return *status;
    const std::optional<QList<DeviceTarget>> targets = Targets(c, err);
    if (!targets)
        return ExitUsage;
    if (const std::optional<int> status = c.RequireYes(err))
        return *status;
    return RunOverTargets(c, *targets, op, out);
}

} // namespace

int RunPasswd(const QStringList& args, QTextStream& out, QTextStream& err) {
    Command c("passwd",
              QStringLiteral("ADDR[:PORT]... [--list FILE] [--user U] --password OLD "
                             "--new-password NEW --yes [--parallel N] [--format table|json]"),
              QStringLiteral("Changes the password of the user on every device given."));
    c.AddLogin(true);
    const QCommandLineOption newPassword(QStringLiteral("new-password"),
                                         QStringLiteral("the new password"), QStringLiteral("NEW"));
    c.AddList();
    c.p.addOption(newPassword);
    c.p.addPositionalArgument(QStringLiteral("ADDR[:PORT]"),
                              QStringLiteral("a device (port 34567 unless given)"));
    if (const std::optional<int> status = c.Parse(args, out, err))
        return *status;
    if (!c.p.isSet(c.password) || !c.p.isSet(newPassword))
        return c.Usage(QStringLiteral("--password and --new-password are needed"), err);
    const std::optional<QList<DeviceTarget>> targets = Targets(c, err);
    if (!targets)
        return ExitUsage;
    const QString user = c.login.user;
    const QString oldPassword = c.login.password;
    const QString next = c.p.value(newPassword);
    if (PasswordHash(oldPassword) == PasswordHash(next))
        return c.Usage(QStringLiteral("Пароли одинаковые"), err);
    if (const std::optional<int> status = c.RequireYes(err))
        return *status;
    return RunOverTargets(
        c, *targets,
        [user, oldPassword, next](DeviceSession& s) {
            return ChangePassword(s, user, oldPassword, next);
        },
        out);
}

int RunReboot(const QStringList& args, QTextStream& out, QTextStream& err) {
    return RunSimple(
        "reboot", QStringLiteral("Restarts every device given."), args,
        [](DeviceSession& s) { return Reboot(s); }, out, err);
}

int RunTimeSync(const QStringList& args, QTextStream& out, QTextStream& err) {
    return RunSimple(
        "timesync", QStringLiteral("Sets the clock of every device given to this PC's local time."),
        args, [](DeviceSession& s) { return SetDeviceTime(s, LocalNow()); }, out, err);
}

int RunReset(const QStringList& args, QTextStream& out, QTextStream& err) {
    QStringList names;
    for (const ResetGroupDef& g : ResetGroupsFor(1))
        names << QString::fromLatin1(g.member);
    Command c("reset",
              QStringLiteral("ADDR[:PORT] --groups NAME,... [--user U] [--password P] --yes "
                             "[--format table|json]"),
              QStringLiteral("Returns the named groups of the device's settings to factory "
                             "values. Groups: %1 (the last two on single-channel cameras "
                             "only).")
                  .arg(names.join(QStringLiteral(", "))));
    c.AddLogin(false);
    const QCommandLineOption groupsOption(QStringLiteral("groups"),
                                          QStringLiteral("the groups to reset, comma-separated"),
                                          QStringLiteral("NAME,..."));
    c.p.addOption(groupsOption);
    c.p.addPositionalArgument(QStringLiteral("ADDR[:PORT]"),
                              QStringLiteral("the device (port 34567 unless given)"));
    if (const std::optional<int> status = c.Parse(args, out, err))
        return *status;
    if (c.p.positionalArguments().size() != 1)
        return c.Usage(QStringLiteral("one device, please"), err);
    const std::optional<QList<DeviceTarget>> targets = Targets(c, err);
    if (!targets)
        return ExitUsage;
    QList<ResetGroup> groups;
    for (const QString& name : c.p.value(groupsOption).split(u',', Qt::SkipEmptyParts)) {
        qsizetype found = -1;
        for (qsizetype j = 0; j < names.size(); ++j)
            if (names[j].compare(name.trimmed(), Qt::CaseInsensitive) == 0)
                found = j;
        if (found < 0)
            return c.Usage(QStringLiteral("unknown group '%1' (groups: %2)")
                               .arg(name, names.join(QStringLiteral(", "))),
                           err);
        groups << ResetGroupsFor(1)[found].group;
    }
    if (groups.isEmpty())
        return c.Usage(QStringLiteral("--groups names at least one group"), err);
    if (const std::optional<int> status = c.RequireYes(err))
        return *status;

    const DeviceTarget target = targets->first();
    int channels = 0;
    DeviceSession session;
    DeviceOutcome o = RunOnDevice(
        session, target, c.login,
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
    Report report(out, c.json);
    report.Device(target, o);
    return o.ok() ? ExitDone : ExitRefused;
}

int RunRenumber(const QStringList& args, QTextStream& out, QTextStream& err) {
    Command c("renumber",
              QStringLiteral("--start IP --list FILE [--local ADDR] [--mask M] [--gateway G] "
                             "[--user U] [--password P] --yes [--verify] [--format table|json]"),
              QStringLiteral(
                  "Gives the devices of the list (named by their MAC, in the list's order) "
                  "consecutive addresses from IP on by the UDP address change, without logging "
                  "in. A search finds them first; a device it does not find is skipped. A device "
                  "that does not answer keeps its address and does not use one up. The devices "
                  "are changed one after another: their replies do not say which device "
                  "answered."));
    c.AddLogin(false);
    const QCommandLineOption start(QStringLiteral("start"), QStringLiteral("the first address"),
                                   QStringLiteral("IP"));
    const QCommandLineOption local(
        QStringLiteral("local"),
        QStringLiteral("this PC's address to search and send from (default: any)"),
        QStringLiteral("ADDR"));
    const QCommandLineOption mask(
        QStringLiteral("mask"),
        QStringLiteral("the mask for every device (default: the first found device's)"),
        QStringLiteral("M"));
    const QCommandLineOption gateway(
        QStringLiteral("gateway"),
        QStringLiteral("the gateway for every device (default: the first found device's)"),
        QStringLiteral("G"));
    const QCommandLineOption verify(
        QStringLiteral("verify"),
        QStringLiteral("search again afterwards: does each device answer at its new address?"));
    c.AddList();
    c.p.addOptions({start, local, mask, gateway, verify});
    if (const std::optional<int> status = c.Parse(args, out, err))
        return *status;
    if (!c.p.positionalArguments().isEmpty())
        return c.Usage(QStringLiteral("the devices come from --list"), err);
    if (!c.p.isSet(start) || !c.p.isSet(c.list))
        return c.Usage(QStringLiteral("--start and --list are needed"), err);
    if (c.jobs != 1)
        return c.Usage(QStringLiteral("--parallel: the devices' replies do not say which device "
                                      "answered, so they are changed one after another"),
                       err);
    for (const QCommandLineOption* o : {&start, &local, &mask, &gateway})
        if (c.p.isSet(*o) &&
            QHostAddress(c.p.value(*o)).protocol() != QAbstractSocket::IPv4Protocol)
            return c.Usage(QStringLiteral("--%1 takes an IPv4 address").arg(o->names().first()),
                           err);
    const ListFile::Loaded file = ListFile::Read(c.p.value(c.list));
    if (!file.exists || !file.error.isEmpty())
        return c.Usage(
            QStringLiteral("cannot read the list %1: %2")
                .arg(c.p.value(c.list), file.exists ? file.error : QStringLiteral("no such file")),
            err);

    // The replies are matched by the hardware address of the adapter the requests leave by.
    const QString from = c.p.value(local);
    int chosen = -1;
    const QList<InterfaceList> adapters = BuildInterfaceLists(SystemAdapters(), &chosen);
    if (!from.isEmpty()) {
        chosen = -1;
        for (qsizetype i = 0; i < adapters.size(); ++i)
            if (adapters[i].IP.contains(from))
                chosen = int(i);
    }
    if (chosen < 0) {
        err << "torvin-lq-cli renumber: no network adapter"
            << (from.isEmpty() ? QString() : QStringLiteral(" has the address ") + from) << '\n';
        return ExitRefused;
    }
    const QString pcMac = adapters[chosen].MAC;
    if (const std::optional<int> status = c.RequireYes(err))
        return *status;

    QList<TableString> found;
    QString error;
    if (!SearchLan(from, 3, 3000, found, &error)) {
        err << "torvin-lq-cli renumber: " << error << '\n';
        return ExitRefused;
    }
    auto byMac = [](const QList<TableString>& list, const QString& mac) -> const TableString* {
        for (const TableString& e : list)
            if (!mac.isEmpty() &&
                KeyValue(e.NetWork_NetCommon_udp, "MAC").compare(mac, Qt::CaseInsensitive) == 0)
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
    for (const DeviceRow& row : file.rows) {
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
        plan = Renumber::MakePlan(
            c.p.value(start),
            c.p.isSet(mask) ? c.p.value(mask) : dotted(first ? first->entry : nullptr, "Submask"),
            c.p.isSet(gateway) ? c.p.value(gateway)
                               : dotted(first ? first->entry : nullptr, "GateWay"),
            int(devices.size()), skipped);
    } catch (const ConversionError& e) {
        err << "torvin-lq-cli renumber: " << e.message() << '\n';
        return ExitRefused;
    }
    if (const QString refusal = Renumber::PlanRefusal(plan); !refusal.isEmpty())
        return c.Usage(refusal, err);

    Report report(out, c.json);
    const bool verifying = c.p.isSet(verify);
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
                                            c.login.user, c.login.password, from);
                d.outcome = Renumber::OutcomeOf(step, current);
            } catch (const ConversionError& e) {
                d.outcome = FailedOutcome(e.message());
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
        if (!SearchLan(from, 3, 3000, again, &error)) {
            err << "torvin-lq-cli renumber: " << error << '\n';
            return ExitRefused;
        }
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
    return allOk ? ExitDone : ExitSomeFailed;
}
