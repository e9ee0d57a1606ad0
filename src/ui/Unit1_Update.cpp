/*
 * Runs the background update check and installs an update once one is found. StartUpdateTask fills
 * an UpdateTSyncThread's input from the window and starts it at low priority. The input covers the
 * home page, program folder, executable path, the TCP time-out edits, folder writability and the
 * public key. The thread reports through UpdateReported, which stores the found file and enables
 * UpdateButton. UpdateButtonClick opens the home page and, when a file was reported, installs it
 * and restarts the program, or drops the file if the install is refused.
 */
#include "ui/Unit1.h"

#include "app/ProgramFolder.h"
#include "app/UpdateCheck.h"
#include "app/UpdateInstall.h"
#include "ui/Prompts.h"
#include "ui/StopWorker.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

namespace {

// A time-out edit as milliseconds; -1 when its text is not a whole number.
int Milliseconds(const QLineEdit* edit) {
    bool ok = false;
    const int ms = edit->text().toInt(&ok);
    // Negative numbers also give -1, so "-5" and "abc" both reach the thread as -1.
    return ok && ms >= 0 ? ms : -1;
}

} // namespace

// Once UpdateThread is set, later calls return at once.
void TForm1::StartUpdateTask() {
    // Test runs set this so that no window they create asks the makers' server.
    if (UpdateThread || qEnvironmentVariableIsSet("TORVIN_LQ_NO_UPDATE_CHECK"))
        return;
    auto* thread = new UpdateTSyncThread;
    thread->Input.HomePage = HomePage;
    thread->Input.ProgramFolder = ProgramFolder();
    thread->Input.ExecutablePath = UpdateExecutablePath();
    // An unreadable or negative time-out passes -1 rather than a default value.
    thread->Input.ConnectTimeout = Milliseconds(EditTCP_ConnectTimeout);
    thread->Input.ReadTimeout = Milliseconds(EditTCP_ReadTimeout);
    thread->Input.ProgramFolderWritable = FolderWritable(ProgramFolder());
    thread->Input.PublicKeyHex = UpdatePublicKey;
    // Reported is connected before start(), so no report from the thread arrives unconnected.
    connect(thread, &UpdateTSyncThread::Reported, this, &TForm1::UpdateReported);
    UpdateThread = thread;
    // StopUpdateTask passes this handle's data() to StopWorker.
    m_updateRunning = thread;
    thread->start(QThread::LowPriority);
}

void TForm1::StopUpdateTask() {
    StopWorker(m_updateRunning.data());
}

void TForm1::UpdateReported(const QString& updateFile, const QString& message) {
    UpdateFile = updateFile;
    // An empty updateFile leaves the button as it was, so a report never disables it.
    if (!UpdateFile.isEmpty())
        UpdateButton->setEnabled(true);
    LogStatusBar(message);
}

void TForm1::UpdateButtonClick() {
    // The home page opens on every click, whether or not an update file is ready.
    prompts().OpenWithDefault(HomePage);
    if (!UpdateFile.isEmpty()) {
        BusyCursor();
        LogStatusBar(QCoreApplication::translate("UpdateCheck", UpdateText::Installing));
        const QString executable = UpdateExecutablePath();
        const UpdateInstallResult result =
            InstallUpdate({UpdateFile, executable, ProgramFolder(), UpdatePublicKey, MaxUpdateBytes,
                           MaxUpdateEntries});
        if (result == UpdateInstallResult::Installed) {
            // The new executable is started with no arguments before this instance quits, through
            // EndProgram when it is set.
            prompts().StartProgram(executable, {});
            NormalCursor();
            if (EndProgram)
                EndProgram();
            else
                QCoreApplication::exit(0); // without the close path: no settings written
            return;
        }
        // The refused archive is gone: nothing is left to install until the next check.
        UpdateFile.clear();
        // The button is turned off together with the file. The message adds InstallFailureReason
        // for this result on a second line.
        UpdateButton->setEnabled(false);
        LogStatusBar(QCoreApplication::translate("UpdateCheck", UpdateText::InstallFailed));
        NormalCursor();
        prompts().Message(this, Prompts::Error,
                          QCoreApplication::translate("UpdateCheck", UpdateText::InstallFailed) +
                              u'\n' + InstallFailureReason(result));
    }
    // Focus is brought back to the window after the home page has been opened.
    activateWindow();
    setFocus();
}
