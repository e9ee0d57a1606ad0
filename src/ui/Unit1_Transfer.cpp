/*
 * Carries out the window's maintenance actions over an open device session: downloading and
 * deleting the device's operation log, downloading settings into a dated .cfg file, and uploading
 * a chosen settings file. Each handler first checks MaintenanceReady, then runs its exchange under
 * a busy cursor. Outcomes fall into three kinds. A device refusal is shown as a message. A local
 * file failure leaves the session open. Any other exception is reported as an exchange error that
 * ends the session. Received bytes are written through SaveReceivedFile, which turns a file error
 * into a message and a false return.
 */
#include "ui/Unit1.h"

#include "app/DatedFileName.h"
#include "app/ProgramFolder.h"
#include "maintenance/DeviceTransfer.h"
#include "maintenance/Firmware.h"
#include "protocol/Errors.h"
#include "session/DeviceSession.h"
#include "ui/Prompts.h"
#include "ui/TextAreas.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

bool TForm1::MaintenanceReady() const {
    // A maintenance action is refused while no session is open or while the session reports
    // Transferring.
    return SessionOpen() && Session->State() != SessionState::Transferring;
}

// Returns true when the bytes are written. On false the error has already been shown, so callers
// just stop.
bool TForm1::SaveReceivedFile(const QString& path, const QByteArray& bytes) {
    try {
        WriteFileAtomically(path, bytes);
        return true;
    } catch (const FileError& e) {
        // Only this PC's file failed: the device is fine and the session goes on.
        ShowFailure(e, FailureEffect::SessionStays, MainWindowText::tr("Не удалось записать файл"));
        return false;
    }
}

void TForm1::DownloadOPLogButtonClick() {
    if (!MaintenanceReady())
        return;
    try {
        BusyCursor();
        const DeviceLog log = QueryDeviceLog(*Session);
        NormalCursor();
        // A device refusal is shown through RefusalText and ends the action without a file. No
        // exception is thrown, so the session stays open.
        if (!IsSuccess(log.ret)) {
            prompts().Message(this, Prompts::Error, RefusalText(log.ret));
            return;
        }
        // An empty member means the device holds no log, which gives a status line and no file.
        if (log.member.isEmpty()) {
            LogStatusBar(MaintenanceText::tr("Журнал пуст"));
            return;
        }
        const QString path =
            DatedFileName(true, QStringLiteral("log"), HardWare->text(), CloudID->text());
        // log.FileBytes() supplies what is written. When the write fails, the message is already
        // shown and the file is not opened.
        if (!SaveReceivedFile(path, log.FileBytes()))
            return;
        LogStatusBar(MaintenanceText::tr("Файл журнала: %1").arg(QFileInfo(path).fileName()));
        // Only after a successful save is the file opened with the system's default program.
        prompts().OpenWithDefault(path);
    } catch (const std::exception& e) {
        // Exceptions other than the FileError caught inside SaveReceivedFile come from the
        // exchange, and they end the session.
        ShowFailure(e, FailureEffect::SessionEnds, SessionText::tr("Ошибка обмена"));
    }
}

void TForm1::DeleteOPLogButtonClick() {
    if (!MaintenanceReady())
        return;
    try {
        BusyCursor();
        const OpResult result = DeleteDeviceLog(*Session);
        NormalCursor();
        // result.text serves both cases: it is an error message on failure and a status line on
        // success.
        if (!result.ok()) {
            prompts().Message(this, Prompts::Error, result.text);
            return;
        }
        LogStatusBar(result.text);
    } catch (const std::exception& e) {
        ShowFailure(e, FailureEffect::SessionEnds, SessionText::tr("Ошибка обмена"));
    }
}

void TForm1::DownloadSettingsButtonClick() {
    if (!MaintenanceReady())
        return;
    try {
        BusyCursor();
        const SettingsDownload settings = DownloadSettings(*Session);
        NormalCursor();
        // A non-empty refusal is checked first. An empty byte array with no refusal still counts
        // as a failed download.
        if (!settings.refusal.isEmpty()) {
            prompts().Message(this, Prompts::Error, RefusalText(settings.refusal));
            return;
        }
        if (settings.bytes.isEmpty()) {
            prompts().Message(this, Prompts::Error, MaintenanceText::tr("Ошибка скачивания"));
            return;
        }
        const QString path =
            DatedFileName(true, QStringLiteral("cfg"), HardWare->text(), CloudID->text());
        if (!SaveReceivedFile(path, settings.bytes))
            return;
        LogStatusBar(MaintenanceText::tr("Файл настроек: %1").arg(QFileInfo(path).fileName()));
    } catch (const std::exception& e) {
        ShowFailure(e, FailureEffect::SessionEnds, SessionText::tr("Ошибка обмена"));
    }
}

void TForm1::UploadSettingsButtonClick() {
    if (!MaintenanceReady())
        return;
    // The dialog starts in ProgramFolder and filters on .cfg. Cancelling gives an empty path, and
    // nothing is sent.
    const QString path = prompts().OpenFileName(
        this, QString(), MaintenanceText::tr("Config Files (*.cfg)"), ProgramFolder());
    if (path.isEmpty())
        return;
    const QString name = QFileInfo(path).fileName();
    try {
        BusyCursor();
        LogStatusBar(FileStatusText(name, MaintenanceText::tr("Ожидание загрузки")));
        QByteArray settings;
        // This inner catch handles only a failure to read the local file: the session stays and
        // the waiting status is cleared. Errors from UploadSettings reach the outer catch and end
        // the session.
        try {
            settings = ::ReadSettingsFile(path);
        } catch (const FileError& e) {
            // Nothing was sent yet.
            ShowFailure(e, FailureEffect::SessionStays,
                        MainWindowText::tr("Не удалось прочитать файл"));
            LogStatusBar(QString());
            return;
        }
        const OpResult result = UploadSettings(*Session, settings);
        // The 100% status is set before the result is checked. On success the result text then
        // replaces it.
        LogStatusBar(MaintenanceText::tr("Файл настроек: %1 - Загрузка: 100%").arg(name));
        NormalCursor();
        // A NeedsReboot return is not shown as an error. The handler asks for a device reboot
        // through RebootDevice instead.
        if (result.ok())
            LogStatusBar(result.text);
        else if (IsRet(result.ret, Ret::NeedsReboot))
            RebootDevice(MaintenanceText::tr("Требуется перезагрузить устройство"));
        else
            prompts().Message(this, Prompts::Error, result.text);
    } catch (const std::exception& e) {
        ShowFailure(e, FailureEffect::SessionEnds, SessionText::tr("Ошибка обмена"));
    }
}
