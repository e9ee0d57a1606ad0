#pragma once

#include "fleet/FleetTypes.h"

#include <QFile>
#include <QJsonObject>
#include <QMutex>
#include <QWaitCondition>

// The journal of a run over many devices: a header line naming the operation and the
// devices, then one JSON line per device and step as it happens, each on disk before the
// device's next step starts. A line before each change says it is about to go out, with
// what the check afterwards compares; a line per device gives its result. Nothing secret
// is written: no password and no hash of one.
class FleetJournal {
public:
    FleetJournal() = default;
    FleetJournal(const FleetJournal&) = delete;
    FleetJournal& operator=(const FleetJournal&) = delete;

    // Starts a new journal. Raises FileError, also when the file exists and is not empty:
    // it may be the journal of a run that stopped. `settings` are what the run was started
    // with besides its devices (nothing secret), for the caller that resumes it.
    void Create(const QString& path, const QString& operation, const QList<FleetTarget>& targets,
                const QJsonObject& settings = {});
    // Goes on with the journal of a run that is resumed. Raises FileError.
    void Append(const QString& path);
    bool IsOpen() const { return m_file.isOpen(); }
    // Closes the file; lines written afterwards go nowhere.
    void Close();

    // Adds a line; returns once it is on disk. Safe from any thread: lines written while
    // the disk is busy go to it together.
    void Write(const QJsonObject& line);
    // Why a line could not be written (empty while every write worked).
    QString WriteError() const;

private:
    mutable QMutex m_mutex;
    QWaitCondition m_synced;
    QFile m_file;
    quint64 m_written = 0;
    quint64 m_onDisk = 0;
    bool m_syncing = false;
    QString m_error;
};

// What a journal says about each device of its run, for the run that resumes it.
struct FleetJournalState {
    QString operation;
    QList<FleetTarget> targets;
    QJsonObject settings; // as given to Create()
    struct Device {
        enum State {
            Fresh, // not begun, or failed before its change went out: run it
            Done,  // done (and verified when the operation changes something): skip it
            Sent,  // the change went out but was not found done: check it, do not change again
        } state = Fresh;
        FleetResult result; // Done: the result the journal gives
        QJsonObject facts;  // Sent: what the check compares
    };
    QList<Device> devices; // one per target
};

// Reads a journal; a line cut short by a crash is left out. Raises FileError when the file
// cannot be read or is not a journal.
FleetJournalState ReadFleetJournal(const QString& path);

// The journal's lines, as the engine writes them.
namespace FleetJournalLine {
QJsonObject StepEnded(int device, const QString& step, qint64 ms);
QJsonObject Sending(int device, const QJsonObject& facts);
// With the facts of a change that went out, for the check of a resumed run.
QJsonObject Result(int device, const FleetResult& result, const QJsonObject& facts);
} // namespace FleetJournalLine
