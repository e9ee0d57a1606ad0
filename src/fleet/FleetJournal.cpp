/*
 * Writes and reads the journal of a fleet run, one compact JSON object per line. Create writes a
 * head line naming the operation and the targets. Append reopens a stopped run's journal with a
 * resumed line. Write adds one line per call from any thread and syncs it to disk before
 * returning. ReadFleetJournal rebuilds the targets and, per device, whether an earlier run
 * finished it or only sent its change, which FleetEngine uses to skip or only check that device.
 */
#include "fleet/FleetJournal.h"

#include "protocol/Errors.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

const char* const Kind = "torvin-lq fleet journal";

QString Now() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// Flushes the descriptor to the disk with the platform's call; true on success.
bool SyncToDisk(int fd) {
#ifdef Q_OS_WIN
    return _commit(fd) == 0;
#else
    return ::fsync(fd) == 0;
#endif
}

QJsonArray StepsJson(const QList<FleetStepTime>& steps) {
    QJsonArray out;
    for (const FleetStepTime& s : steps)
        out.append(QJsonObject{{QStringLiteral("step"), s.step}, {QStringLiteral("ms"), s.ms}});
    return out;
}

QList<FleetStepTime> StepsOf(const QJsonArray& steps) {
    QList<FleetStepTime> out;
    for (const QJsonValue& v : steps)
        out.append(
            {v[QStringLiteral("step")].toString(), qint64(v[QStringLiteral("ms")].toDouble())});
    return out;
}

} // namespace

void FleetJournal::Create(const QString& path, const QString& operation,
                          const QList<FleetTarget>& targets, const QJsonObject& settings) {
    // The journal of a run that stopped is what its resumption needs: never written over.
    if (QFileInfo(path).size() > 0)
        throw FileError(path, QStringLiteral("exists already (resume its run, or remove it)"));
    m_file.setFileName(path);
    // Unbuffered, so each write goes straight to the file and Write only has to sync it.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw FileError(path, m_file.errorString());
    QJsonArray list;
    for (const FleetTarget& t : targets) {
        QJsonObject o{{QStringLiteral("address"), t.host}, {QStringLiteral("port"), int(t.port)}};
        if (!t.mac.isEmpty())
            o.insert(QStringLiteral("mac"), t.mac);
        if (!t.name.isEmpty())
            o.insert(QStringLiteral("name"), t.name);
        list.append(o);
    }
    QJsonObject head{{QStringLiteral("journal"), QString::fromLatin1(Kind)},
                     {QStringLiteral("version"), 1},
                     {QStringLiteral("operation"), operation},
                     {QStringLiteral("started"), Now()},
                     {QStringLiteral("targets"), list}};
    if (!settings.isEmpty())
        head.insert(QStringLiteral("settings"), settings);
    // Write records failures instead of throwing, so its first error is checked here.
    Write(head);
    if (!m_error.isEmpty())
        throw FileError(path, m_error);
}

void FleetJournal::Append(const QString& path) {
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        throw FileError(path, m_file.errorString());
    // A line the crash cut short ends here, so that the next one stands on its own.
    if (m_file.size() > 0)
        m_file.write("\n");
    Write({{QStringLiteral("resumed"), Now()}});
    if (!m_error.isEmpty())
        throw FileError(path, m_error);
}

// Serializes outside the lock. With the file not open the line is dropped, and only the first
// write or sync error is kept.
void FleetJournal::Write(const QJsonObject& line) {
    const QByteArray bytes = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    QMutexLocker lock(&m_mutex);
    if (!m_file.isOpen())
        return;
    if (m_file.write(bytes) != bytes.size() && m_error.isEmpty())
        m_error = m_file.errorString();
    // This line's ticket: the loop returns once some sync has covered it.
    const quint64 mine = ++m_written;
    // One thread takes the lines written so far to the disk while the others wait for it.
    while (m_onDisk < mine) {
        // Another thread is syncing: wait, then see whether that sync reached this line.
        if (m_syncing) {
            m_synced.wait(&m_mutex);
            continue;
        }
        m_syncing = true;
        const quint64 upTo = m_written;
        const int fd = m_file.handle();
        // Unlocked during the sync, so other threads can append lines meanwhile.
        lock.unlock();
        const bool ok = SyncToDisk(fd);
        lock.relock();
        if (!ok && m_error.isEmpty())
            m_error = QStringLiteral("cannot write the journal to the disk");
        m_syncing = false;
        m_onDisk = upTo;
        m_synced.wakeAll();
    }
}

// Waits for a sync in progress so the handle is not closed under it.
void FleetJournal::Close() {
    QMutexLocker lock(&m_mutex);
    while (m_syncing)
        m_synced.wait(&m_mutex);
    m_file.close();
}

QString FleetJournal::WriteError() const {
    QMutexLocker lock(&m_mutex);
    return m_error;
}

namespace FleetJournalLine {

QJsonObject StepEnded(int device, const QString& step, qint64 ms) {
    return {{QStringLiteral("device"), device},
            {QStringLiteral("step"), step},
            {QStringLiteral("ms"), ms}};
}

QJsonObject Sending(int device, const QJsonObject& facts) {
    return {{QStringLiteral("device"), device},
            {QStringLiteral("step"), QStringLiteral("change")},
            {QStringLiteral("sending"), true},
            {QStringLiteral("facts"), facts}};
}

// verified goes in only when set and extra only when not empty. Facts go in only for a sent
// change, because a resumed run needs them to check that change.
QJsonObject Result(int device, const FleetResult& r, const QJsonObject& facts) {
    QJsonObject o{{QStringLiteral("device"), device},
                  {QStringLiteral("result"), OutcomeName(r.outcome)},
                  {QStringLiteral("step"), r.step},
                  {QStringLiteral("ret"), r.ret},
                  {QStringLiteral("text"), r.text},
                  {QStringLiteral("sent"), r.sent},
                  {QStringLiteral("attempts"), r.attempts},
                  {QStringLiteral("steps"), StepsJson(r.steps)}};
    if (r.verified)
        o.insert(QStringLiteral("verified"), *r.verified);
    if (!r.extra.isEmpty())
        o.insert(QStringLiteral("extra"), r.extra);
    if (r.sent && !facts.isEmpty())
        o.insert(QStringLiteral("facts"), facts);
    return o;
}

} // namespace FleetJournalLine

// The first usable line must be the head; later lines count only with a device index inside its
// target list. Unreadable lines are skipped.
FleetJournalState ReadFleetJournal(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(path, file.errorString());
    FleetJournalState state;
    bool headed = false;
    // Per device: the last result, and the last change line after it.
    QList<QJsonObject> results;
    QList<QJsonObject> sending;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty())
            continue;
        // A line that does not parse as a JSON object gives an empty object and is skipped.
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.isEmpty())
            continue; // cut short by the crash
        if (!headed) {
            if (o.value(QStringLiteral("journal")).toString() != QLatin1String(Kind))
                throw FileError(path, QStringLiteral("not a journal of a run over devices"));
            headed = true;
            state.operation = o.value(QStringLiteral("operation")).toString();
            state.settings = o.value(QStringLiteral("settings")).toObject();
            for (const QJsonValue& v : o.value(QStringLiteral("targets")).toArray()) {
                FleetTarget t;
                t.host = v[QStringLiteral("address")].toString();
                t.port = quint16(v[QStringLiteral("port")].toInt());
                t.mac = v[QStringLiteral("mac")].toString();
                t.name = v[QStringLiteral("name")].toString();
                state.targets << t;
            }
            results.resize(state.targets.size());
            sending.resize(state.targets.size());
            continue;
        }
        const int i = o.value(QStringLiteral("device")).toInt(-1);
        if (i < 0 || i >= state.targets.size())
            continue;
        // A result line clears an earlier Sending line, and a Sending line after the last result
        // replaces it, so the later of the two decides.
        if (o.contains(QStringLiteral("result"))) {
            results[i] = o;
            sending[i] = {};
        } else if (o.value(QStringLiteral("sending")).toBool()) {
            sending[i] = o;
        }
    }
    if (!headed)
        throw FileError(path, QStringLiteral("empty journal"));
    for (qsizetype i = 0; i < state.targets.size(); ++i) {
        FleetJournalState::Device d;
        const QJsonObject& r = results[i];
        // A change sent and never followed by a result makes the device Sent, to be checked and
        // not sent again.
        if (!sending[i].isEmpty()) {
            d.state = FleetJournalState::Device::Sent;
            d.facts = sending[i].value(QStringLiteral("facts")).toObject();
        } else if (!r.isEmpty()) {
            const std::optional<FleetOutcome> outcome =
                OutcomeFromName(r.value(QStringLiteral("result")).toString());
            const bool sent = r.value(QStringLiteral("sent")).toBool();
            const QJsonValue verified = r.value(QStringLiteral("verified"));
            // Done counts only when verified is absent or true. An unverified Done that was sent
            // becomes Sent below, so the next run checks it. Any other result leaves d as
            // constructed.
            if (outcome == FleetOutcome::Done && (verified.isUndefined() || verified.toBool())) {
                d.state = FleetJournalState::Device::Done;
                FleetResult& res = d.result;
                res.outcome = FleetOutcome::Done;
                res.step = r.value(QStringLiteral("step")).toString();
                res.ret = r.value(QStringLiteral("ret")).toString();
                res.text = r.value(QStringLiteral("text")).toString();
                res.sent = sent;
                if (!verified.isUndefined())
                    res.verified = verified.toBool();
                res.attempts = r.value(QStringLiteral("attempts")).toInt();
                res.steps = StepsOf(r.value(QStringLiteral("steps")).toArray());
                res.extra = r.value(QStringLiteral("extra")).toObject();
                res.fromJournal = true;
            } else if (sent) {
                d.state = FleetJournalState::Device::Sent;
                // The facts went with the change line, which the result line follows.
                d.facts = r.value(QStringLiteral("facts")).toObject();
            }
        }
        state.devices << d;
    }
    return state;
}
