/*
 * Keeps the simulator's request log, every method taking one mutex so several threads can append
 * and read. append stamps each entry with UTC time, keeps it in memory when setKeepEntries allows
 * and writes it as one compact JSON line to the file from openFile; ReadFile reads such a file
 * back. Unicast searches are counted, with monotonic times of unanswered ones for
 * maxUnansweredWithin.
 */
#include "RequestLog.h"

#include <QDateTime>
#include <QJsonDocument>

#include <QDeadlineTimer>

#include <algorithm>

namespace devsim {

bool RequestLog::openFile(const QString& path, QString* error) {
    QMutexLocker lock(&m_mutex);
    // A file already open is closed first; the new one starts empty.
    m_file.close();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        if (error)
            *error = path + QStringLiteral(": ") + m_file.errorString();
        return false;
    }
    return true;
}

void RequestLog::setKeepEntries(bool keep) {
    QMutexLocker lock(&m_mutex);
    m_keep = keep;
    if (!keep)
        m_entries.clear();
}

void RequestLog::append(const QJsonObject& entry) {
    QJsonObject e = entry;
    // Stamped before taking the lock, so times can stand slightly out of append order.
    e.insert(QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    QMutexLocker lock(&m_mutex);
    if (m_keep)
        m_entries << e;
    if (m_file.isOpen()) {
        m_file.write(QJsonDocument(e).toJson(QJsonDocument::Compact) + '\n');
        // Flushed per line so the file holds every entry up to the last one.
        m_file.flush();
    }
}

QList<QJsonObject> RequestLog::entries() const {
    QMutexLocker lock(&m_mutex);
    return m_entries;
}

QList<QJsonObject> RequestLog::entries(const QString& device) const {
    QList<QJsonObject> out;
    // Filters a copy taken under the lock, so the loop runs without holding it.
    for (const QJsonObject& e : entries())
        if (e.value(QStringLiteral("device")).toString() == device)
            out << e;
    return out;
}

void RequestLog::clear() {
    QMutexLocker lock(&m_mutex);
    m_entries.clear();
}

QList<QJsonObject> RequestLog::ReadFile(const QString& path) {
    QList<QJsonObject> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            out << QJsonDocument::fromJson(line).object();
    return out;
}

void RequestLog::noteUnicastSearch(bool answered) {
    QMutexLocker lock(&m_mutex);
    ++m_unicastSearches;
    if (!answered)
        m_unanswered << QDeadlineTimer::current().deadline();
}

int RequestLog::maxUnansweredWithin(int windowMs) const {
    QMutexLocker lock(&m_mutex);
    QList<qint64> times = m_unanswered;
    std::sort(times.begin(), times.end());
    int most = 0;
    qsizetype first = 0;
    for (qsizetype i = 0; i < times.size(); ++i) {
        // Sliding window over sorted times: 0, 400, 900, 1500 with 1000 ms counts 3 at 900, then
        // drops 0 and 400 at 1500 for 2; the result is 3.
        while (times[i] - times[first] >= windowMs)
            ++first;
        most = std::max(most, int(i - first + 1));
    }
    return most;
}

int RequestLog::unicastSearches() const {
    QMutexLocker lock(&m_mutex);
    return m_unicastSearches;
}

} // namespace devsim
