/*
 * Upgrades the connected device's firmware, either from a local .bin file (UpdateFunction(5)) or
 * from an offer the device finds online (UpdateFunction(6)). UpdateFunction checks both time-out
 * fields and sets the longer upgrade read time-out. It then marks the session transferring and
 * sends the file or orders the offer. Finally it waits through AwaitUpgradeEnd and disconnects.
 * UpgradeEnd resets the transferring flag and the read time-out on every exit, exceptions
 * included. UpgradeProgress callbacks update the status bar and keep events flowing.
 */
#include "ui/Unit1.h"

#include "app/ProgramFolder.h"
#include "maintenance/Firmware.h"
#include "protocol/Errors.h"
#include "protocol/RetCode.h"
#include "protocol/RetText.h"
#include "session/DeviceSession.h"
#include "ui/Prompts.h"
#include "ui/TextAreas.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>

namespace {

// Puts the session back as it was before the upgrade, however the upgrade ends.
class UpgradeEnd {
public:
    UpgradeEnd(DeviceSession* session, int readTimeout)
        : m_session(session), m_readTimeout(readTimeout) {}
    // As a local in UpdateFunction this runs on each return and exception after it is made; it
    // clears the transferring flag even when it was never set.
    ~UpgradeEnd() {
        m_session->SetTransferring(false);
        m_session->SetReadTimeoutMs(m_readTimeout);
    }

private:
    DeviceSession* m_session;
    int m_readTimeout;
};

} // namespace

void TForm1::LocalUpgradeButtonClick() {
    UpdateFunction(5);
}

void TForm1::OnlineUpgradeButtonClick() {
    UpdateFunction(6);
}

QString TForm1::SessionCaption() const {
    return Session->Host() + QStringLiteral(": ") + QString::number(Session->Port());
}

QString TForm1::ChooseFirmwareFile(const QString& caption) {
    // A remembered file is offered first: Yes (0) reuses it, No (1) opens the file dialog, and
    // Cancel or closing the box gives an empty path.
    if (!FirmwareFileName.isEmpty()) {
        const QFileInfo last(FirmwareFileName);
        const int answer = prompts().Question(
            this, Prompts::Confirmation, FileUpgradeQuestion(last.fileName(), last.size()),
            {MaintenanceText::tr("Yes"), MaintenanceText::tr("No"), MaintenanceText::tr("Cancel")},
            caption);
        if (answer == 0)
            return FirmwareFileName;
        if (answer != 1)
            return QString();
    }
    return prompts().OpenFileName(this, QString(), MaintenanceText::tr("Bin Files (*.bin)"),
                                  ProgramFolder());
}

void TForm1::UpdateFunction(int Source) {
    // One upgrade at a time: the window keeps handling clicks while one runs.
    if (!SessionOpen() || Session->State() == SessionState::Transferring)
        return;
    bool upgradeOk = false;
    bool readOk = false;
    // Both fields are parsed before anything changes; when both are bad the message names the
    // upgrade field.
    const int upgradeTimeout = EditUpdateReadTimeout->text().toInt(&upgradeOk);
    const int readTimeout = EditTCP_ReadTimeout->text().toInt(&readOk);
    if (!upgradeOk || !readOk) {
        prompts().Message(
            this, Prompts::Error,
            MaintenanceText::tr("'%1' is not a valid integer value")
                .arg(!upgradeOk ? EditUpdateReadTimeout->text() : EditTCP_ReadTimeout->text()));
        return;
    }
    // From here the read time-out is the upgrade one; restore later sets the value from the TCP
    // read time-out field.
    Session->SetReadTimeoutMs(upgradeTimeout);
    const UpgradeEnd restore(Session, readTimeout);
    // Reset for this run; when it is set the catch below ends quietly.
    m_transferAbandoned = false;
    const QString caption = SessionCaption();

    UpgradeProgress progress;
    // Once the device is waiting for the end of the upgrade the keep-alive timer is stopped.
    progress.waiting = [this] {
        TimerKeepAlive->stop();
        LogStatusBar(MaintenanceText::tr("Ожидание обновления..."));
    };
    progress.upgrading = [this](int percent) { LogStatusBar(UpgradeProgressText(percent)); };
    progress.pump = [this] { ProcessEvents(); };
    // Starting at -1 makes even 0 % show once.
    int shown = -1; // the upload's per cent in the panel
    try {
        // Any Source other than 6 takes the local file path.
        if (Source == 6) {
            BusyCursor();
            LogStatusBar(MaintenanceText::tr("Запрос наличия обновлений..."));
            const FirmwareOffer offer = QueryFirmwareOffer(*Session);
            NormalCursor();
            // A refusal code only shows a box; the session stays open.
            if (!IsSuccess(offer.ret)) {
                LogStatusBar(QString());
                prompts().Message(this, Prompts::Error, RefusalText(offer.ret));
                return;
            }
            if (!offer.available()) {
                LogStatusBar(MaintenanceText::tr("Обновлений не найдено"));
                return;
            }
            LogStatusBar(QString());
            // Only the first button (OK) goes on; Cancel or closing returns.
            if (prompts().Question(this, Prompts::Confirmation, OnlineUpgradeQuestion(offer),
                                   {MaintenanceText::tr("OK"), MaintenanceText::tr("Cancel")},
                                   caption) != 0)
                return;
            BusyCursor();
            LogStatusBar(MaintenanceText::tr("Ожидание прошивки из сети..."));
            Session->SetTransferring(true);
            OrderFirmware(*Session, offer);
        } else {
            const QString path = ChooseFirmwareFile(caption);
            if (path.isEmpty())
                return;
            FirmwareFileName = path;
            const QString name = QFileInfo(path).fileName();
            LogStatusBar(FileStatusText(name, MaintenanceText::tr("Ожидание загрузки")));
            BusyCursor();
            // Opened before the device is told to start, so that a file that cannot be read
            // does not leave it waiting for firmware.
            QFile file(path);
            const bool opened = file.open(QIODevice::ReadOnly);
            // An empty file is refused as well as one that will not open, and the device is not
            // told to start.
            if (!opened || file.size() == 0) {
                ShowFailure(
                    FileError(path, opened ? MaintenanceText::tr("файл пуст") : file.errorString()),
                    FailureEffect::SessionStays, MaintenanceText::tr("Не удалось прочитать файл"));
                LogStatusBar(QString());
                return;
            }
            Session->SetTransferring(true);
            progress.uploaded = [this, name, &shown](int percent) {
                // The status bar is repainted only when its text changes.
                if (percent != shown)
                    LogStatusBar(UploadStatusText(name, percent));
                shown = percent;
            };
            // UploadFirmware returns the refusal text, empty when the upload succeeded.
            const QString refused = UploadFirmware(*Session, file, progress);
            if (!refused.isEmpty()) {
                // The device is left in the middle of its upgrade: the session ends.
                Session->Disconnect();
                NormalCursor();
                LogStatusBar(QString());
                prompts().Message(this, Prompts::Error,
                                  SessionText::tr("Ошибка обмена!") + QStringLiteral("\r\n") +
                                      RefusalText(refused));
                return;
            }
        }
        // The session is closed whatever code the device ends with, and the status bar shows that
        // code's text.
        const int result = AwaitUpgradeEnd(*Session, progress);
        Session->Disconnect();
        NormalCursor();
        LogStatusBar(RetText(result));
    } catch (const std::exception& e) {
        // When the transfer was abandoned no box is shown and the session is not ended here.
        if (m_transferAbandoned) {
            NormalCursor();
            return;
        }
        ShowFailure(e, FailureEffect::SessionEnds, SessionText::tr("Ошибка обмена!"));
    }
}
