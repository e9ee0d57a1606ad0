// The journal of the window's runs over devices (password change, renumbering), beside
// the settings file, and the offer at start to resume a run that was cut short.
#include "ui/Unit1.h"

#include "app/ProgramFolder.h"
#include "discovery/DeviceListModel.h"
#include "fleet/FleetJournal.h"
#include "protocol/Clock.h"
#include "protocol/Errors.h"
#include "ui/FleetWindowRun.h"
#include "ui/Prompts.h"
#include "ui/TextAreas.h"
#include "ui/Widgets.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// What the window calls the runs it journals; empty for another operation.
QString RunTitle(const QString& operation) {
    if (operation == QLatin1String("passwd"))
        return FleetText::tr("Смена пароля");
    if (operation == QLatin1String("renumber"))
        return FleetText::tr("Автонумерация");
    return QString();
}

// A journal no run goes on with is kept beside as ".old" (the last one only).
void SetAside(const QString& path) {
    const QString old = path + QStringLiteral(".old");
    QFile::remove(old);
    if (!QFile::rename(path, old))
        QFile::remove(path);
}

} // namespace

QString TForm1::FleetJournalPath() {
    return ProgramFile(QStringLiteral("Torvin_LQ.journal"));
}

bool TForm1::FleetResumeArmed(const QString& operation) const {
    return m_fleetResume && m_fleetResume->operation == operation;
}

void TForm1::OfferFleetResume() {
    const QString path = FleetJournalPath();
    // A run started before the offer could show has set the old journal aside already.
    if (BulkRunning() || QFileInfo(path).size() <= 0)
        return;
    auto state = std::make_shared<FleetJournalState>();
    try {
        *state = ReadFleetJournal(path);
    } catch (const FileError& e) {
        LogMemo1->appendPlainText(
            FleetText::tr("Журнал прерванного запуска не читается: %1").arg(e.message()));
        SetAside(path);
        return;
    }
    const QString title = RunTitle(state->operation);
    int done = 0;
    for (const FleetJournalState::Device& d : state->devices)
        done += d.state == FleetJournalState::Device::Done;
    if (title.isEmpty() || done == state->targets.size()) {
        SetAside(path);
        return;
    }
    const QString question =
        FleetText::tr("%1 прервана: готово %2 из %3 устройств. Продолжить?")
            .arg(title, QString::number(done), QString::number(state->targets.size()));
    if (prompts().Question(this, Prompts::Confirmation, question,
                           {FleetText::tr("Продолжить"), FleetText::tr("Отказаться")}) != 0) {
        SetAside(path);
        return;
    }
    m_fleetResume = state;
    if (state->operation == QLatin1String("renumber")) {
        const QJsonObject& s = state->settings;
        StartIP->setText(s.value(QStringLiteral("start")).toString());
        Submask->setText(s.value(QStringLiteral("mask")).toString());
        GateWay->setText(s.value(QStringLiteral("gateway")).toString());
        prompts().Message(this, Prompts::Information,
                          FleetText::tr("Нажмите «Autorenum»: готовые устройства пропускаются"));
    } else {
        prompts().Message(this, Prompts::Information,
                          FleetText::tr("Введите пароль и новый пароль и нажмите «Change»: "
                                        "готовые устройства пропускаются"));
    }
}

QList<int> TForm1::ResumeRows() const {
    QList<int> rows;
    if (!m_fleetResume)
        return rows;
    for (const FleetTarget& t : m_fleetResume->targets) {
        int found = -1;
        for (int row = 0; row < TableStrings->Count() && found < 0; ++row) {
            const DeviceRow cells = TableStrings->Cells(row);
            if (!t.mac.isEmpty() && cells.mac.compare(t.mac, Qt::CaseInsensitive) == 0)
                found = row;
        }
        for (int row = 0; row < TableStrings->Count() && found < 0; ++row) {
            const DeviceRow cells = TableStrings->Cells(row);
            if (cells.ip == t.host && cells.port == QString::number(t.port))
                found = row;
        }
        rows << found;
    }
    return rows;
}

void TForm1::JournalFleetRun(FleetWindowRun& run, const QJsonObject& settings) {
    const QString path = FleetJournalPath();
    const std::shared_ptr<FleetJournalState> resume = std::exchange(m_fleetResume, nullptr);
    try {
        if (!resume && QFileInfo(path).size() > 0)
            SetAside(path);
        run.UseJournal(path, settings, resume.get());
    } catch (const FileError& e) {
        LogMemo1->appendPlainText(FleetText::tr("Журнал запуска не ведётся: %1").arg(e.message()));
    }
}
