// Settings templates in the window: one taken from the connected device, the ticked
// devices compared with it, and its differing keys written to them, on the fleet engine.
#include "ui/Unit1.h"

#include "discovery/DeviceListModel.h"
#include "protocol/Errors.h"
#include "templates/TemplateOperations.h"
#include "ui/FleetWindowRun.h"
#include "ui/Prompts.h"
#include "ui/TextAreas.h"
#include "ui/Widgets.h"

#include <QDir>
#include <QJsonArray>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace {

// Marked for the translation tools under the Fleet context but left untranslated here, because a
// file-scope constant is initialised before any translator is loaded. Each use passes it through
// FleetText::tr.
const char* const TemplateFilter = QT_TRANSLATE_NOOP("Fleet", "Template (*.json)");

} // namespace

// The three actions get object names like the other controls, and each one triggers its own slot.
void TForm1::BuildTemplateMenu() {
    TemplateButton = PushButton("TemplateButton", FleetText::tr("Template"));
    TemplateMenu = Named<QMenu>("TemplateMenu", this);
    TemplateCapture = TemplateMenu->addAction(FleetText::tr("Capture from connected device..."));
    TemplateAudit = TemplateMenu->addAction(FleetText::tr("Audit ticked devices..."));
    TemplateApply = TemplateMenu->addAction(FleetText::tr("Apply to ticked devices..."));
    TemplateCapture->setObjectName(QStringLiteral("TemplateCapture"));
    TemplateAudit->setObjectName(QStringLiteral("TemplateAudit"));
    TemplateApply->setObjectName(QStringLiteral("TemplateApply"));
    TemplateButton->setMenu(TemplateMenu);
    connect(TemplateCapture, &QAction::triggered, this, &TForm1::TemplateCaptureClick);
    connect(TemplateAudit, &QAction::triggered, this, &TForm1::TemplateAuditClick);
    connect(TemplateApply, &QAction::triggered, this, &TForm1::TemplateApplyClick);
}

// Does nothing while a bulk run is going. The save dialog offers the last template file, or
// template.json in the home folder when there is none.
void TForm1::TemplateCaptureClick() {
    if (BulkRunning())
        return;
    if (!SessionOpen()) {
        prompts().Message(this, Prompts::Warning, FleetText::tr("Нет подключения к устройству"));
        return;
    }
    const QString path = prompts().SaveFileName(
        this, FleetText::tr("Save Template"), FleetText::tr(TemplateFilter),
        TemplateFile.isEmpty() ? QDir::home().filePath("template.json") : TemplateFile,
        QStringLiteral("json"));
    if (path.isEmpty())
        return;
    BusyCursor();
    try {
        // The device kind is derived from the connected device's channel count, turned into text.
        const SettingsTemplate t =
            CaptureTemplate(*Session, DeviceKind(QString::number(SessionDevice().Channel)));
        WriteTemplate(path, t);
        // The remembered path changes only after the write succeeded.
        TemplateFile = path;
        NormalCursor();
        LogStatusBar(FleetText::tr("Шаблон сохранен: %1 разделов, %2 ключей")
                         .arg(t.sections.size())
                         .arg(t.KeyCount()));
    } catch (const FileError& e) {
        ShowFailure(e, FailureEffect::SessionStays, MainWindowText::tr("Не удалось записать файл"));
    } catch (const std::exception& e) {
        ShowFailure(e, FailureEffect::SessionEnds, SessionText::tr("Ошибка обмена"));
    }
    // Restores the cursor on the error paths too; on success it was already restored.
    NormalCursor();
}

void TForm1::TemplateAuditClick() {
    RunTemplate(false);
}

void TForm1::TemplateApplyClick() {
    RunTemplate(true);
}

// Audit and apply share the checks and the target list; apply adds a confirmation and uses the
// apply operation instead of the audit one.
void TForm1::RunTemplate(bool apply) {
    if (BulkRunning() || SearchRunning())
        return;
    const QList<int> rows = TableStrings->CheckedRows();
    if (rows.isEmpty()) {
        prompts().Message(this, Prompts::Warning, FleetText::tr("Устройство не выбрано"));
        return;
    }
    const QString path =
        prompts().OpenFileName(this, FleetText::tr("Open Template"), FleetText::tr(TemplateFilter),
                               TemplateFile.isEmpty() ? QDir::homePath() : TemplateFile);
    if (path.isEmpty())
        return;
    std::shared_ptr<const SettingsTemplate> t;
    DeviceLogin login{User->text(), Password->text()};
    QList<FleetTarget> targets;
    // All inputs are gathered before any run exists, so a bad timeout field or a bad row stops the
    // whole action rather than leaving a partial run.
    try {
        t = std::make_shared<const SettingsTemplate>(ReadTemplate(path));
        login.connectTimeoutMs = WholeNumber(EditTCP_ConnectTimeout);
        login.readTimeoutMs = WholeNumber(EditTCP_ReadTimeout);
        for (int row : rows) {
            const DeviceTarget target = TargetOf(TableStrings->Entry(row));
            const DeviceRow cells = TableStrings->Cells(row);
            targets << FleetTarget{target.host, target.port, cells.mac, cells.name};
        }
    } catch (const MessageError& e) {
        // Nothing was sent to any device.
        ShowFailure(e, FailureEffect::SessionStays);
        return;
    }
    // Remembered only once the template has been read.
    TemplateFile = path;

    if (apply) {
        // What the last audit of these devices against a template found, where it did.
        int known = 0;
        // Looks up each target by Key in the previous run's results, taking the first match that
        // carries differences. Example: three targets whose audits found 2, 0 and 5 differences
        // give known 3 and keys 7, so the prompt names 7 keys. If any target lacks such a result,
        // the prompt uses the template's whole key count instead.
        int keys = 0;
        for (const FleetTarget& target : std::as_const(targets))
            for (qsizetype i = 0; i < m_runTargets.size() && i < m_runResults.size(); ++i)
                if (m_runTargets[i].Key() == target.Key() &&
                    m_runResults[i].extra.contains(QStringLiteral("differences"))) {
                    ++known;
                    keys += int(m_runResults[i].extra.value("differences").toArray().size());
                    break;
                }
        const QString what =
            known == targets.size()
                ? FleetText::tr("Записать %1 отличающихся ключей на %2 устройств?")
                      .arg(keys)
                      .arg(targets.size())
                : FleetText::tr("Записать отличающиеся ключи шаблона (в нем %1 ключей) на %2 "
                                "устройств?")
                      .arg(t->KeyCount())
                      .arg(targets.size());
        // Any answer other than 0 returns before any device is contacted.
        if (prompts().Question(this, Prompts::Confirmation, what, OkCancel()) != 0)
            return;
    }

    FleetPolicy policy;
    // At most 16 devices are handled at once, and verify is set for both audit and apply.
    policy.parallel = 16;
    policy.verify = true;
    struct Counts {
        int same = 0;
        int differ = 0;
        int failed = 0;
    };
    // Shared because the hooks are moved into the run and called after this function returns. Each
    // result adds to exactly one counter.
    auto counts = std::make_shared<Counts>();
    FleetWindowRun::Hooks hooks;
    // An ok result counts as same. In an audit, a failed result that carries differences counts as
    // differing, not as an error; in apply, the same result counts as failed.
    hooks.result = [counts, apply](int, const FleetResult& r) {
        if (r.ok())
            ++counts->same;
        else if (!apply && r.extra.contains(QStringLiteral("differences")))
            ++counts->differ;
        else
            ++counts->failed;
    };
    // The total is captured now, so the summary reports the number of devices chosen even if fewer
    // results arrive. Lines are separated by \r, as in ShowTemplateDifferences.
    hooks.summary = [counts, apply, total = int(targets.size())](const FleetSummary&) {
        if (apply)
            return FleetText::tr("Выбрано устройств: %1\rЗаписано и проверено: %2\rОбнаружены "
                                 "ошибки: %3")
                .arg(total)
                .arg(counts->same)
                .arg(counts->failed);
        return FleetText::tr("Выбрано устройств: %1\rКак в шаблоне: %2\rОтличаются: %3\rОбнаружены "
                             "ошибки: %4")
            .arg(total)
            .arg(counts->same)
            .arg(counts->differ)
            .arg(counts->failed);
    };
    // Rows and targets line up index for index, since both come from the same rows list in order.
    auto* run = new FleetWindowRun(
        *this, apply ? FleetText::tr("Применение шаблона") : FleetText::tr("Проверка по шаблону"),
        rows, targets, apply ? TemplateApplyOperation(t) : TemplateAuditOperation(t), policy, login,
        std::move(hooks));
    run->Start();
}

// Returns true only when it showed a dialog, so the caller can handle other clicks normally. It
// acts only on the Result column of a row in range that has a result, and not while a bulk run is
// going.
bool TForm1::ShowTemplateDifferences(int column, int row) {
    if (column != DeviceListModel::Result || BulkRunning() || row < 0 ||
        row >= TableStrings->Count() || !TableStrings->ResultOf(row))
        return false;
    const DeviceRow cells = TableStrings->Cells(row);
    // Matches the row's IP cell and port cell as text, not by Key, and takes the first matching
    // result that carries differences.
    for (qsizetype i = 0; i < m_runTargets.size() && i < m_runResults.size(); ++i) {
        const FleetTarget& target = m_runTargets[i];
        const QJsonObject& extra = m_runResults[i].extra;
        if (target.host != cells.ip || QString::number(target.port) != cells.port ||
            !extra.contains(QStringLiteral("differences")))
            continue;
        // After an apply, notVerified lists the keys that did not take and is shown instead of
        // differences. An empty differences list means the device matched the template.
        const bool notTaken = extra.contains(QStringLiteral("notVerified"));
        QStringList lines =
            DifferenceLines(extra.value(notTaken ? "notVerified" : "differences").toArray());
        if (notTaken)
            lines.prepend(FleetText::tr("Не записались:"));
        else if (lines.isEmpty())
            lines << FleetText::tr("Как в шаблоне");
        // Keys that do not apply to this device are appended in every case.
        lines << NotApplicableLines(extra.value("notApplicable").toArray());
        prompts().Message(this, Prompts::Information, lines.join(u'\r'), target.Text());
        return true;
    }
    return false;
}
