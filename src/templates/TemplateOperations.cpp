/*
 * Builds the two template operations that the fleet engine runs per device. The audit only reads
 * and compares. The apply reads in Prepare, writes in Change and reads back in Verify. Both use
 * Audit, which compares the device with the template for the device's kind and puts the kind and
 * the not-applicable items in the device's extra. ApplyRun keeps each device's audit from Prepare
 * in a mutex-guarded hash keyed by device index, and Change takes it out, so a device's Prepare
 * must come before its Change.
 */
#include "templates/TemplateOperations.h"

#include "pages/Sections.h"
#include "protocol/RetCode.h"
#include "session/DeviceSession.h"

#include <QHash>
#include <QJsonObject>
#include <QMutex>

namespace {

// A pair with an empty key becomes {"section"} alone. For example, ("Video", "") gives {"section":
// "Video"}, while ("Video", "bitrate") also carries "key".
QJsonArray NotApplicableJson(const QList<QPair<QString, QString>>& items) {
    QJsonArray out;
    for (const auto& [section, key] : items) {
        QJsonObject o{{"section", section}};
        if (!key.isEmpty())
            o.insert("key", key);
        out.append(o);
    }
    return out;
}

// Reads the device and compares it, noting what it found in the result's extra.
TemplateAudit Audit(FleetDevice& d, const SettingsTemplate& t) {
    // The kind is derived from the channel count in the device's login answer.
    const QString kind = DeviceKind(d.LoginAnswer().channelNum);
    TemplateAudit audit = AuditTemplate(d.Session(), t, kind);
    d.Extra().insert("kind", kind);
    d.Extra().insert("notApplicable", NotApplicableJson(audit.notApplicable));
    return audit;
}

class AuditRun : public FleetOperation {
public:
    explicit AuditRun(std::shared_ptr<const SettingsTemplate> t) : m_t(std::move(t)) {}
    QString Name() const override { return QStringLiteral("template-audit"); }
    bool Changes() const override { return false; }

    FleetStep Change(FleetDevice& d) override {
        d.Step(QStringLiteral("read"));
        const TemplateAudit audit = Audit(d, *m_t);
        d.Extra().insert("differences", DifferencesJson(audit.differences));
        // The audit never writes. Any difference fails the step, with a counted text: 3
        // differences give "3 keys differ".
        if (audit.Same())
            return FleetStep::Done(QStringLiteral("same"));
        return FleetStep::Failure(DifferText(audit.differences.size()));
    }

private:
    std::shared_ptr<const SettingsTemplate> m_t;
};

class ApplyRun : public FleetOperation {
public:
    explicit ApplyRun(std::shared_ptr<const SettingsTemplate> t) : m_t(std::move(t)) {}
    QString Name() const override { return QStringLiteral("template-apply"); }

    FleetStep Prepare(FleetDevice& d) override {
        d.Step(QStringLiteral("read"));
        // The audit is stored under the device's index so that Change can use it, and the number
        // of differing keys goes into the facts.
        TemplateAudit audit = Audit(d, *m_t);
        d.Extra().insert("differences", DifferencesJson(audit.differences));
        d.Facts().insert("keys", int(audit.differences.size()));
        // Every device's Prepare and Change share this one hash, so each access is under the
        // mutex.
        QMutexLocker lock(&m_mutex);
        m_found.insert(d.Index(), std::move(audit));
        return {};
    }

    FleetStep Change(FleetDevice& d) override {
        TemplateAudit audit;
        {
            QMutexLocker lock(&m_mutex);
            // take removes the entry, so each stored audit is used once and the hash empties as
            // devices finish.
            audit = m_found.take(d.Index());
        }
        if (audit.Same())
            return FleetStep::Done(QStringLiteral("same, nothing to change"));
        SaveOutcome outcome;
        // Sections are written in template order. A section without a kept device text is skipped.
        // Each kept section gets only its own differences, which SectionWithValues merges into the
        // device's text. A kept section with no differences is still sent, with an empty list.
        // Every SetSection result is gathered in outcome.
        for (const TemplateSection& s : m_t->sections) {
            const auto kept = audit.kept.constFind(s.name);
            if (kept == audit.kept.cend())
                continue;
            QList<TemplateDifference> here;
            for (const TemplateDifference& diff : audit.differences)
                if (diff.section == s.name)
                    here << diff;
            outcome.Collect(s.name, d.Session().SetSection(s.name, SectionWithValues(*kept, here)));
        }
        // The count is that of the audit's differences, not of what the device accepted. For
        // example, 1 gives "1 key applied" and 4 gives "4 keys applied".
        const QString written = QStringLiteral("%1 %2 applied")
                                    .arg(audit.differences.size())
                                    .arg(audit.differences.size() == 1 ? "key" : "keys");
        if (IsSuccess(outcome.R))
            return FleetStep::Done(written);
        // A restart request still counts as done and keeps its return code. Any other failure is a
        // refusal naming outcome.F in parentheses.
        if (IsRet(outcome.R, Ret::NeedsReboot))
            return FleetStep::Done(written + QStringLiteral("; the device needs a restart"),
                                   outcome.R);
        return FleetStep::Refusal(outcome.R,
                                  RefusalText(outcome.R) + QStringLiteral(" (") + outcome.F + u')');
    }

    FleetStep Verify(FleetDevice& d) override {
        // If the session has closed, it is reopened with the device's passwords. A failed open
        // fails the step before anything is read.
        if (!d.Session().IsConnected()) {
            const FleetDevice::Access a = d.Open(Passwords(d), false);
            if (a.state != FleetDevice::Access::Open)
                return FleetStep::Failure(QStringLiteral("the device could not be read back"));
        }
        const TemplateAudit after =
            AuditTemplate(d.Session(), *m_t, DeviceKind(d.LoginAnswer().channelNum));
        // The same comparison is run again. Any difference left goes to notVerified and is listed
        // as "Section key".
        if (after.Same())
            return FleetStep::Done(QStringLiteral("applied and verified"));
        d.Extra().insert("notVerified", DifferencesJson(after.differences));
        QStringList keys;
        for (const TemplateDifference& diff : after.differences)
            keys << diff.section + u' ' + diff.key;
        return FleetStep::Failure(QStringLiteral("keys that did not take: ") +
                                  keys.join(QStringLiteral(", ")));
    }

private:
    std::shared_ptr<const SettingsTemplate> m_t;
    QMutex m_mutex;
    QHash<int, TemplateAudit> m_found;
};

} // namespace

std::unique_ptr<FleetOperation> TemplateAuditOperation(std::shared_ptr<const SettingsTemplate> t) {
    return std::make_unique<AuditRun>(std::move(t));
}

std::unique_ptr<FleetOperation> TemplateApplyOperation(std::shared_ptr<const SettingsTemplate> t) {
    return std::make_unique<ApplyRun>(std::move(t));
}

// The template's value is stored under "template". DifferenceLines reads these same names back.
QJsonArray DifferencesJson(const QList<TemplateDifference>& differences) {
    QJsonArray out;
    for (const TemplateDifference& d : differences)
        out.append(QJsonObject{
            {"section", d.section}, {"key", d.key}, {"device", d.device}, {"template", d.wanted}});
    return out;
}

QString DifferText(qsizetype count) {
    return count == 1 ? QStringLiteral("1 key differs")
                      : QStringLiteral("%1 keys differ").arg(count);
}

// For example, {"section": "Video", "key": "bitrate", "device": 2048, "template": 4096} gives
// "Video bitrate: 2048 -> 4096", with each value formatted by ValueText.
QStringList DifferenceLines(const QJsonArray& differences) {
    QStringList lines;
    for (const QJsonValue& v : differences) {
        const QJsonObject o = v.toObject();
        lines << QStringLiteral("%1 %2: %3 -> %4")
                     .arg(o.value("section").toString(), o.value("key").toString(),
                          ValueText(o.value("device")), ValueText(o.value("template")));
    }
    return lines;
}

QStringList NotApplicableLines(const QJsonArray& items) {
    QStringList lines;
    for (const QJsonValue& v : items) {
        const QJsonObject o = v.toObject();
        lines << QStringLiteral("not applicable: ") + o.value("section").toString() +
                     (o.contains("key") ? u' ' + o.value("key").toString() : QString());
    }
    return lines;
}
