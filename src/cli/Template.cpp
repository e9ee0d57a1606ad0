// torvin-lq-cli template capture, audit and apply: one device's settings as a template, the
// devices of a list compared with it, and the differences written to them.
#include "cli/Command.h"
#include "cli/DeviceCommand.h"
#include "cli/FleetRun.h"
#include "fleet/FleetReport.h"
#include "protocol/Errors.h"
#include "templates/TemplateOperations.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Supplies the --template option that audit and apply share. Its value is the path of a file in
// the form that template capture writes.
QCommandLineOption TemplateOption() {
    return {QStringLiteral("template"),
            QStringLiteral("a settings template file, as template capture makes it"),
            QStringLiteral("FILE")};
}

// Builds the option list for audit (apply false) and apply (apply true). Only apply gets --yes,
// because audit never writes to a device. Both accept table or json output.
QList<QCommandLineOption> FleetTemplateOptions(bool apply) {
    QList<QCommandLineOption> options = DeviceOptions();
    options << TemplateOption() << ListOption();
    if (apply)
        options << YesOption();
    options << FleetOptions(false, 1, apply) << FormatOption({"table", "json"});
    return options;
}

// Accepts only "capture ADDR FILE", three arguments in all, and shows the usage otherwise. Once
// "capture" is removed and the device target has been read, the first argument left is taken as
// the file.
int RunCapture(CliCall& call) {
    if (call.arguments.value(0) != QLatin1String("capture") || call.arguments.size() != 3)
        return call.Usage();
    call.arguments.removeFirst();
    CliDevice device;
    if (!ReadDeviceTarget(call, device))
        return ExitUsage;
    const QString file = call.arguments.takeFirst();
    // Splits a comma-separated option and trims each item. For example, "NetWork.NetNTP,
    // UpdatePeriod" becomes ["NetWork.NetNTP", "UpdatePeriod"], and an option that is not set
    // gives an empty list. CaptureTemplate then decides what an empty list means.
    const auto list = [&call](const char* name) {
        QStringList items;
        for (const QString& item :
             call.options.value(QString::fromLatin1(name)).split(u',', Qt::SkipEmptyParts))
            items << item.trimmed();
        return items;
    };
    const QStringList sections = list("sections");
    const QStringList drop = list("drop");
    // The device kind comes from the channel count that the login reports. The section lists are
    // passed unchanged.
    return WithDevice(call, device, [&](DeviceSession& s, const DeviceSession::Login& login) {
        try {
            const SettingsTemplate t =
                CaptureTemplate(s, DeviceKind(login.channelNum), sections, drop);
            // A template with no sections is refused, so no file is written and the exit status is
            // ExitRefused.
            if (t.sections.isEmpty()) {
                call.Error() << "the device gave none of the sections\n";
                return int(ExitRefused);
            }
            // A failed write throws FileError. The handler below turns it into a message and
            // ExitRefused, so no summary line is printed.
            WriteTemplate(file, t);
            call.out << file << ": " << t.sections.size() << " sections, " << t.KeyCount()
                     << " keys (" << t.kind << ")\n";
            return int(ExitDone);
        } catch (const FileError& e) {
            call.Error() << e.message() << '\n';
            return int(ExitRefused);
        }
    });
}

// The template of --template; false after printing why it cannot be used.
bool ReadTemplateOption(const CliCall& call, std::shared_ptr<const SettingsTemplate>& t) {
    // --template has no default. Without it, the command fails before any device is read.
    if (!call.options.isSet(QStringLiteral("template"))) {
        call.Error() << "--template FILE is needed\n";
        return false;
    }
    try {
        // Errors from reading the template, such as a file that can't be read or parsed, arrive as
        // MessageError and are printed as their message. The template is held through a shared
        // pointer to const because it is handed to the audit or apply operation.
        t = std::make_shared<const SettingsTemplate>(
            ReadTemplate(call.options.value(QStringLiteral("template"))));
    } catch (const MessageError& e) {
        call.Error() << e.message() << '\n';
        return false;
    }
    return true;
}

// The rows of an audit, an apply and an apply without --yes.
class TemplateRows {
public:
    // Audit compares only. Apply is apply with --yes. WouldApply is apply without --yes, which
    // reads and compares but writes nothing.
    enum Mode { Audit, Apply, WouldApply };
    TemplateRows(QTextStream& out, bool json, Mode mode) : m_out(out), m_json(json), m_mode(mode) {}

    // Called once per device as RunFleet reports it. In json mode it writes one compact line per
    // device. In table mode it writes a padded row, indented detail lines, and updates the
    // counters that Summary prints.
    void Row(const FleetTarget& target, const FleetResult& r) {
        if (m_json) {
            QJsonObject o = FleetResultJson(target, r);
            // A device that could not be read has none, and says so by "ok" and its text.
            if (!o.contains(QStringLiteral("differences")))
                o.insert(QStringLiteral("differences"), QJsonArray());
            m_out << QJsonDocument(o).toJson(QJsonDocument::Compact) << '\n';
            // Each row is flushed at once, so results appear as devices finish rather than when
            // the run ends.
            m_out.flush();
            return;
        }
        // The header is printed only before the first table row. A run that reports no device
        // prints no header.
        if (!m_headed) {
            m_out << QStringLiteral("Device").leftJustified(22) << " Result\n";
            m_headed = true;
        }
        const QJsonArray differences = r.extra.value("differences").toArray();
        QStringList details;
        QString result;
        // A result is taken as coming from a device that was read when its extra data holds
        // "kind". This choice selects the comparison wording below instead of a failure label.
        const bool read = r.extra.contains("kind");
        if (m_mode == Apply) {
            if (r.outcome == FleetOutcome::NotVerified) {
                result = QStringLiteral("not verified");
                details = DifferenceLines(r.extra.value("notVerified").toArray());
            } else if (r.ok()) {
                // A verified apply reads "applied and verified", followed by a count such as " (2
                // keys)", or " (1 key)" for a single key. An unverified apply uses the result's
                // own text.
                result =
                    r.verified.value_or(false) ? QStringLiteral("applied and verified") : r.text;
                if (!differences.isEmpty() && r.verified.value_or(false))
                    result += QStringLiteral(" (%1 %2)")
                                  .arg(differences.size())
                                  .arg(differences.size() == 1 ? "key" : "keys");
                // When nothing differed, this wording replaces whatever was set just above.
                if (differences.isEmpty())
                    result = QStringLiteral("same, nothing to change");
            } else {
                result = OutcomeLabel(r.outcome) + QStringLiteral(": ") + r.text;
            }
        } else if (read) {
            if (differences.isEmpty())
                result = QStringLiteral("same");
            else if (m_mode == WouldApply)
                result = QStringLiteral("would change %1 %2")
                             .arg(differences.size())
                             .arg(differences.size() == 1 ? "key" : "keys");
            else
                result = DifferText(differences.size());
            details = DifferenceLines(differences);
        } else {
            // A device that could not be read shows its outcome label and text.
            result = OutcomeLabel(r.outcome) + QStringLiteral(": ") + r.text;
        }
        // Keys and sections that the device lacks are listed in every mode and case, after any
        // difference lines.
        details << NotApplicableLines(r.extra.value("notApplicable").toArray());
        m_out << target.Text().leftJustified(22) << ' ' << result << '\n';
        for (const QString& line : details)
            m_out << "    " << line << '\n';
        m_out.flush();
        // An ok result counts as ok. A read device that differs counts as "differ" in audit and
        // would-apply only. Every other result counts as failed, including every unsuccessful
        // apply.
        if (r.ok())
            ++m_ok;
        else if (read && m_mode != Apply)
            ++m_differ;
        else
            ++m_failed;
    }

    // Summary is printed only for the table format. For example, 3 ok, 1 differing and 0 failed
    // devices print "Devices: 4, 3 same, 1 differ, 0 failed". In apply mode the word "done"
    // replaces "same".
    void Summary() {
        if (m_json)
            return;
        const QString alike = m_mode == Apply ? QStringLiteral("done") : QStringLiteral("same");
        m_out << '\n'
              << "Devices: " << m_ok + m_differ + m_failed << ", " << m_ok << ' ' << alike << ", "
              << m_differ << " differ, " << m_failed << " failed\n";
        if (m_mode == WouldApply)
            m_out << "Nothing was changed: add --yes to apply.\n";
        m_out.flush();
    }

private:
    QTextStream& m_out;
    bool m_json;
    Mode m_mode;
    bool m_headed = false;
    int m_ok = 0;
    int m_differ = 0;
    int m_failed = 0;
};

int RunTemplateFleet(CliCall& call, bool apply) {
    FleetCall fleet;
    QList<FleetTarget> targets;
    std::shared_ptr<const SettingsTemplate> t;
    // Fleet options and the template are checked first and give ExitUsage after their own message.
    // Bad targets show the full usage.
    if (!ReadFleetOptions(call, fleet) || !ReadTemplateOption(call, t))
        return ExitUsage;
    if (!ReadFleetTargets(call, fleet, targets))
        return call.Usage();
    // Only apply with --yes writes. Apply without --yes runs the same audit operation as audit, so
    // the devices are only read.
    const bool change = apply && call.options.isSet(QStringLiteral("yes"));
    const std::unique_ptr<FleetOperation> op =
        change ? TemplateApplyOperation(t) : TemplateAuditOperation(t);
    TemplateRows rows(call.out, fleet.json,
                      change ? TemplateRows::Apply
                             : (apply ? TemplateRows::WouldApply : TemplateRows::Audit));
    const FleetRunEnd end =
        RunFleet(call, fleet, targets, *op,
                 [&](const FleetTarget& target, const FleetResult& r) { rows.Row(target, r); });
    // The summary is skipped when RunFleet did not run the devices. The status it returns is
    // passed through either way.
    if (end.ran)
        rows.Summary();
    return end.status;
}

// The command is registered under the name "template". RunCapture itself requires "capture" as its
// first argument.
const CliRegistration capture({
    .name = QStringLiteral("template"),
    .summary = QStringLiteral("save a device's settings as a template (template capture)"),
    .arguments = QStringLiteral("capture ADDR[:PORT] FILE"),
    .description = QStringLiteral(
        "Read chosen configuration sections of the device and save them as a settings "
        "template: a JSON file with a format version and, for each section, its keys and "
        "values as the device sent them. By default the sections of the Camera page, the "
        "network services of the Network page and the Alarm page. Keys that make a device "
        "itself (addresses, MAC, names, serial numbers, the ports it is reached at, "
        "passwords) are never taken.\n\nUse the template with audit and apply."),
    .options = DeviceOptions()
               << QCommandLineOption(QStringLiteral("sections"),
                                     QStringLiteral("take these sections (comma-separated, as "
                                                    "the device names them) instead"),
                                     QStringLiteral("LIST"))
               << QCommandLineOption(QStringLiteral("drop"),
                                     QStringLiteral("leave out these keys (comma-separated: KEY "
                                                    "in every section, or SECTION:KEY)"),
                                     QStringLiteral("LIST")),
    .examples = {"torvin-lq-cli template capture 192.168.1.10 site.json --password secret",
                 "torvin-lq-cli template capture 192.168.1.10 ntp.json --sections "
                 "NetWork.NetNTP --drop UpdatePeriod"},
    .run = RunCapture,
});

// Audit takes the shared option set without --yes and runs RunTemplateFleet with apply false.
const CliRegistration audit({
    .name = QStringLiteral("audit"),
    .summary = QStringLiteral("compare devices with a settings template"),
    .arguments = QStringLiteral("--template FILE ADDR[:PORT]..."),
    .description = QStringLiteral(
        "Read every device given (and those of --list) and compare it with the template, key "
        "by key. Each device's row says \"same\" or how many keys differ, then each differing "
        "key with the device's value and the template's; keys and sections the device does "
        "not have are \"not applicable\" (a recorder has none of a camera's own sections). "
        "With --format json, one object per device with \"address\", \"port\", \"ok\" and "
        "\"differences\", a list of {\"section\", \"key\", \"device\", \"template\"}.\n\nThe "
        "exit status is 0 when every device is like the template, 3 when some differ or "
        "could not be read."),
    .options = FleetTemplateOptions(false),
    .examples = {"torvin-lq-cli audit --template site.json 192.168.1.10 192.168.1.11",
                 "torvin-lq-cli audit --template site.json --list site.csv --parallel 64 "
                 "--format json"},
    .run = [](CliCall& call) { return RunTemplateFleet(call, false); },
});

// Apply adds --yes to the shared option set. Without --yes it goes through the would-apply path
// and changes nothing.
const CliRegistration apply({
    .name = QStringLiteral("apply"),
    .summary = QStringLiteral("write a settings template's differing keys to devices"),
    .arguments = QStringLiteral("--template FILE ADDR[:PORT]..."),
    .description = QStringLiteral(
        "Compare every device given (and those of --list) with the template and write only "
        "the keys that differ: each section that has any goes back as the device's own text "
        "with those values changed, section by section. Then the sections are read back: a "
        "device is \"applied and verified\" when every key took, \"not verified\" with the "
        "keys that did not otherwise.\n\nWithout --yes nothing is changed: the rows say what "
        "would change (the exit status then is that of audit). A template holding an address "
        "or password key, or a value the device's text cannot take, is refused before "
        "anything is sent."),
    .options = FleetTemplateOptions(true),
    .examples = {"torvin-lq-cli apply --template site.json 192.168.1.11",
                 "torvin-lq-cli apply --template site.json --list site.csv --parallel 64 --yes "
                 "--journal apply.jsonl"},
    .run = [](CliCall& call) { return RunTemplateFleet(call, true); },
});

} // namespace
