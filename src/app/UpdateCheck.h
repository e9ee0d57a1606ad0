#pragma once

#include <QString>
#include <QThread>

// The makers' home page: the update page and the archives beside it.
extern const char* const HomePageUrl;
// The makers' Ed25519 public key (hex) that update archives are signed with.
extern const char* const DefaultUpdatePublicKey;

// Texts of the update check and installation, shown in the message panel: source texts
// of the "UpdateCheck" translation context, translated where they are shown.
namespace UpdateText {
extern const char* const SearchFailed;      // no link on the home page
extern const char* const NotNeeded;         // this build is as new as the archive
extern const char* const Ready;             // an archive waits beside the program
extern const char* const NotFound;          // the server sent an empty archive
extern const char* const ConnectionFailed;  // no answer, error status, bad version text
extern const char* const ComesWithPackages; // newer build, but the folder is read-only
extern const char* const Installing;
extern const char* const InstallFailed;
extern const char* const Refused; // a download that does not verify; the reason follows
} // namespace UpdateText

// The archive's file name linked from the home page: within the 100 characters that start
// at the anchor name="Torvin_LQ", the text between href=" and the next double quote.
// Empty when any of them is missing.
QString UpdateLink(const QString& html);

// Whether a link can be used as a file name in the program's folder and appended to the
// home page address: no folder parts, no drive, nothing that leaves the folder.
bool PlainFileName(const QString& link);

// Whether a link is an archive name as the makers give them, "Torvin_LQ_yyyymmdd.zip":
// nothing else is downloaded.
bool ArchiveName(const QString& link);

// The version in an archive name "Torvin_LQ_yyyymmdd.zip": the digits between
// "Torvin_LQ_" and the following "."; false when they are not a whole number.
bool LinkVersion(const QString& link, int* version);

// The last-write date of a file as yyyymmdd; 0 when it cannot be read.
int FileVersion(const QString& path);

// The executable's path with its extension replaced by ".old".
QString BackupPath(const QString& executable);

// The program's executable as the update sees it: its file name in the program folder.
QString UpdateExecutablePath();

// Whether files can be created in `folder` (an installed package's folder cannot).
bool FolderWritable(const QString& folder);

struct UpdateCheckInput {
    QString HomePage; // ends in "/"; archive names are appended to it
    QString ProgramFolder;
    QString ExecutablePath;
    int ConnectTimeout = 3000; // ms; a negative value is a setting that is not a number
    int ReadTimeout = 3000;
    bool ProgramFolderWritable = true;
    QString PublicKeyHex; // a download is kept only when it verifies against this key
};

struct UpdateCheckResult {
    QString AnswerHTML;
    QString AnswerMessage;
    QString UpdateFile; // the archive ready to install, empty when there is none
    int UpdateVersion = 0;
    int CurrentVersion = 0;
};

// The whole check: removes the previous run's backup, asks the home page, and downloads a
// newer archive with the files published beside it (its signature, manifest and the
// manifest's signature) into the program's folder. The archive is written under a
// temporary name and takes its own only when all of it verifies (ArchiveRefusal); a
// download that does not is deleted. Blocks the calling thread for at most the deadlines
// of its requests.
UpdateCheckResult CheckForUpdate(const UpdateCheckInput& input);

// Runs the check in the background. Fill Input, connect to Reported and start it; the
// thread deletes itself when done.
class UpdateTSyncThread : public QThread {
    Q_OBJECT
public:
    explicit UpdateTSyncThread(QObject* parent = nullptr);

    UpdateCheckInput Input;
    UpdateCheckResult Result;

signals:
    void Reported(const QString& updateFile, const QString& message);

protected:
    void run() override;
};
