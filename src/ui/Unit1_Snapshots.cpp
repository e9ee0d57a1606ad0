// Snapshots from the device, its web snapshot page and its RTSP stream in a player.
#include "ui/Unit1.h"

#include "app/DatedFileName.h"
#include "maintenance/DeviceTransfer.h"
#include "maintenance/Snapshots.h"
#include "protocol/Errors.h"
#include "protocol/JsonText.h"
#include "protocol/PasswordHash.h"
#include "protocol/RetCode.h"
#include "protocol/RetText.h"
#include "session/DeviceSession.h"
#include "ui/Prompts.h"
#include "ui/TextAreas.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>

// Sends the size chosen in SnapSize to the device before a snapshot. Returns false only when the
// exchange throws, which ends the session. When no return code comes back, or the device refuses
// (the refusal is shown), it still returns true, so the caller carries on.
bool TForm1::SnapSizeStep() {
    try {
        const auto ret =
            SetSnapshotSize(*Session, SessionDevice().AVEnc_Encode, SnapSize->currentText());
        if (!ret)
            return true;
        if (!IsSuccess(*ret))
            prompts().Message(this, Prompts::Error, RefusalText(*ret));
        else
            LogStatusBar(MainWindowText::tr("Настройки успешно сохранены"));
        return true;
    } catch (const std::exception& e) {
        ShowFailure(e, FailureEffect::SessionEnds, SessionText::tr("Ошибка обмена"));
        return false;
    }
}

// Channel's index is zero-based when passed to TakeSnapshot; the web and RTSP addresses below get
// index + 1.
void TForm1::GetSnapButtonClick() {
    if (!SessionOpen())
        return;
    BusyCursor();
    if (!SnapSizeStep())
        return;
    QString path;
    try {
        const Snapshot shot = TakeSnapshot(*Session, Channel->currentIndex());
        NormalCursor();
        // The refusal code is checked before the JPEG, so a refusal that also carries data still
        // ends with an error message.
        if (!shot.ret.isEmpty()) {
            prompts().Message(this, Prompts::Error, RefusalText(shot.ret));
            return;
        }
        if (shot.jpeg.isEmpty()) {
            prompts().Message(this, Prompts::Error, NoSnapshotText());
            return;
        }
        path = DatedFileName(true, QStringLiteral("jpg"), HardWare->text(), CloudID->text());
        // FileError is caught before std::exception, so a failed file write keeps the session
        // while any other failure ends it.
        WriteFileAtomically(path, shot.jpeg);
    } catch (const FileError& e) {
        ShowFailure(e, FailureEffect::SessionStays, MainWindowText::tr("Не удалось записать файл"));
        return;
    } catch (const std::exception& e) {
        // A broken exchange, or a refusal whose "Ret" is no number.
        ShowFailure(e, FailureEffect::SessionEnds, SessionText::tr("Ошибка обмена"));
        return;
    }
    // Reached only after the file is written; the status bar shows just the file name, not the
    // folder.
    LogStatusBar(VideoText::tr("Файл снимка: %1").arg(QFileInfo(path).fileName()));
    prompts().OpenWithDefault(path);
}

void TForm1::WebSnapButtonClick() {
    // Without a session the size step is skipped and the page opens anyway; with one, a failed
    // exchange stops here. Example: the first channel, index 0, is addressed as 1.
    if (SessionOpen() && !SnapSizeStep())
        return;
    prompts().OpenWithDefault(WebSnapAddress(IP->text(), HttpPort->text(),
                                             Channel->currentIndex() + 1, User->text(),
                                             PasswordHash(Password->text())));
}

// Needs an open session, though the player gets only the address built from the fields; the
// password goes into it as its hash.
void TForm1::RtspPlayButtonClick() {
    if (!SessionOpen())
        return;
    prompts().StartProgram(
        RtspPlayerProgram(),
        {RtspAddress(IP->text(), RtspPort->text(), User->text(), PasswordHash(Password->text()),
                     Channel->currentIndex() + 1, StreamType->currentIndex())});
}
