/*
 * Turns per-device results into reports. FleetResultJson builds one object from a target and its
 * result, and the JSON report is an array of these. The CSV report is a header plus one line per
 * target and result pair, each field passed through CsvField. Targets and results are paired by
 * index. WriteFleetReport picks the format from the extension and writes through QSaveFile, so a
 * failed write leaves any existing file untouched.
 */
#include "fleet/FleetReport.h"

#include "protocol/Errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

namespace {

// Sums milliseconds per step name, so a step run several times reports its total. Example: connect
// 120 and connect 80 give "connect": 200.
QJsonObject StepTimes(const QList<FleetStepTime>& steps) {
    QJsonObject out;
    for (const FleetStepTime& s : steps)
        out.insert(s.step, out.value(s.step).toInteger() + s.ms);
    return out;
}

// Quotes a field that holds a comma, a quote, CR or LF, or that is guarded, and doubles any inner
// quotes. Examples: =SUM(A1) becomes "'=SUM(A1)"; -5 stays -5 because it parses as a number; say
// "hi" becomes "say ""hi""".
QString CsvField(QString text) {
    // A spreadsheet takes a cell starting with one of these for a formula (a device's name
    // or text can start so): a "'" in front keeps it text. A number stays a number.
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    bool number = false;
    text.toDouble(&number);
    // An empty text is never guarded.
    const bool guarded = !text.isEmpty() && formulaStarts.contains(text.front()) && !number;
    if (!guarded && !text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + (guarded ? QStringLiteral("'") : QString()) + text + u'"';
}

// The match ignores case, so REPORT.CSV counts as .csv.
bool EndsWith(const QString& path, const char* extension) {
    return path.endsWith(QLatin1String(extension), Qt::CaseInsensitive);
}

} // namespace

// Starts from the operation's extra, so its keys appear too. Any extra key with the same name as a
// fixed key is overwritten by the insertions below. "verified", "mac", "name" and "resumed" appear
// only when set or known.
QJsonObject FleetResultJson(const FleetTarget& target, const FleetResult& r) {
    QJsonObject o = r.extra;
    const std::optional<qint32> ret = r.RetCode();
    o.insert(QStringLiteral("address"), target.host);
    o.insert(QStringLiteral("port"), int(target.port));
    o.insert(QStringLiteral("ok"), r.ok());
    // A ret that gives no code becomes JSON null.
    o.insert(QStringLiteral("ret"), ret ? QJsonValue(*ret) : QJsonValue());
    o.insert(QStringLiteral("text"), r.text);
    o.insert(QStringLiteral("outcome"), OutcomeName(r.outcome));
    o.insert(QStringLiteral("step"), r.step);
    if (r.verified)
        o.insert(QStringLiteral("verified"), *r.verified);
    if (!target.mac.isEmpty())
        o.insert(QStringLiteral("mac"), target.mac);
    if (!target.name.isEmpty())
        o.insert(QStringLiteral("name"), target.name);
    o.insert(QStringLiteral("steps"), StepTimes(r.steps));
    o.insert(QStringLiteral("ms"), r.TotalMs());
    o.insert(QStringLiteral("attempts"), r.attempts);
    if (r.fromJournal)
        o.insert(QStringLiteral("resumed"), true);
    return o;
}

QByteArray FleetReportCsv(const QList<FleetTarget>& targets, const QList<FleetResult>& results) {
    QString out =
        QStringLiteral("address,port,mac,name,outcome,step,code,text,verified,ms,steps\r\n");
    // Stops at the shorter list; unmatched entries in the longer one are left out.
    for (qsizetype i = 0; i < results.size() && i < targets.size(); ++i) {
        const FleetTarget& t = targets[i];
        const FleetResult& r = results[i];
        const std::optional<qint32> ret = r.RetCode();
        QStringList steps;
        for (const FleetStepTime& s : r.steps)
            steps << s.step + u'=' + QString::number(s.ms);
        const QStringList fields = {
            t.host,
            QString::number(t.port),
            t.mac,
            t.name,
            OutcomeName(r.outcome),
            r.step,
            ret ? QString::number(*ret) : QString(),
            r.text,
            r.verified ? QString::fromLatin1(*r.verified ? "true" : "false") : QString(),
            QString::number(r.TotalMs()),
            steps.join(u';'),
        };
        QStringList quoted;
        for (const QString& f : fields)
            quoted << CsvField(f);
        out += quoted.join(u',') + QStringLiteral("\r\n");
    }
    return out.toUtf8();
}

QByteArray FleetReportJson(const QList<FleetTarget>& targets, const QList<FleetResult>& results) {
    QJsonArray all;
    for (qsizetype i = 0; i < results.size() && i < targets.size(); ++i)
        all.append(FleetResultJson(targets[i], results[i]));
    return QJsonDocument(all).toJson(QJsonDocument::Indented);
}

bool IsFleetReportName(const QString& path) {
    return EndsWith(path, ".csv") || EndsWith(path, ".json");
}

void WriteFleetReport(const QString& path, const QList<FleetTarget>& targets,
                      const QList<FleetResult>& results) {
    if (!IsFleetReportName(path))
        throw FileError(path, QStringLiteral("a report is a .csv or a .json file"));
    // After the name check, any name that is not .csv is .json.
    const QByteArray bytes = EndsWith(path, ".csv") ? FleetReportCsv(targets, results)
                                                    : FleetReportJson(targets, results);
    QSaveFile file(path);
    // commit() is reached only after a complete write. On any failure, the error text goes into
    // the FileError.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw FileError(path, file.errorString());
}
