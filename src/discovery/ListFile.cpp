#include "discovery/ListFile.h"

#include "discovery/Cp1251.h"
#include "protocol/Errors.h"
#include "protocol/JsonText.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QSet>

namespace ListFile {

const char* const DialogFilter = "Table Files (*.csv)";

QStringList HeaderFields() {
    return {QStringLiteral(" IP address"), QStringLiteral(" TCP port"),
            QStringLiteral(" MAC address"), QStringLiteral(" Cloud ID"), QStringLiteral(" Name")};
}

QString StoredField(const QString& field) {
    // A spreadsheet takes a cell starting with one of these for a formula; the "'" in front
    // keeps it text there and is dropped again on reading.
    static const QString formulaStarts = QStringLiteral("=+-@\t\r'");
    const bool guarded = !field.isEmpty() && formulaStarts.contains(field.front());
    if (!guarded && !field.contains(u';') && !field.contains(u'"') && !field.contains(u'\r') &&
        !field.contains(u'\n'))
        return field;
    QString quoted = field;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + (guarded ? QStringLiteral("'") : QString()) + quoted + u'"';
}

QByteArray Encode(const QList<DeviceRow>& rows, QStringList* unstorable) {
    QString text = HeaderFields().join(u';') + QStringLiteral("\r\n");
    QSet<QString> reported;
    for (const DeviceRow& r : rows) {
        const QStringList fields = r.Fields();
        if (unstorable)
            for (const QString& field : fields)
                if (!FitsCp1251(field) && !reported.contains(field)) {
                    reported.insert(field);
                    *unstorable << field;
                }
        QStringList stored;
        for (const QString& field : fields)
            stored << StoredField(field);
        text += stored.join(u';') + QStringLiteral("\r\n");
    }
    return ToCp1251(text);
}

void Write(const QString& path, const QList<DeviceRow>& rows, QStringList* unstorable) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw FileError(path, f.errorString());
    f.write(Encode(rows, unstorable));
    if (!f.commit())
        throw FileError(path, f.errorString());
}

namespace {

// Splits a file into records of ";"-separated fields. A field that starts with a double quote
// runs to the quote that closes it ("" inside stands for one quote), with any ";" and line
// breaks it holds; outside such a field CR LF, CR or LF end a record. One record is held at a
// time. False at the end of the file or after `limit` bytes.
class RecordReader {
public:
    RecordReader(QIODevice& device, qint64 limit) : m_device(device), m_limit(limit) {}

    // The record's fields; an unquoted empty field at the very end does not count.
    bool Next(QList<QByteArray>* fields) {
        fields->clear();
        QByteArray field;
        bool any = false;      // a byte of this record was read
        bool atStart = true;   // at the start of a field
        bool quoted = false;   // the field started with a quote
        bool inQuotes = false; // inside that quote
        bool closed = false;   // just after a quote that may close it or stand doubled
        const auto endField = [&] {
            if (quoted && field.startsWith('\''))
                field.remove(0, 1); // the writer's guard against spreadsheet formulas
            fields->append(field);
            field.clear();
        };
        char c = 0;
        while (m_read < m_limit && m_device.getChar(&c)) {
            ++m_read;
            const bool afterCr = m_afterCr;
            m_afterCr = false;
            if (inQuotes) {
                if (c == '"') {
                    inQuotes = false;
                    closed = true;
                } else
                    field += c;
                continue;
            }
            if (c == '"' && closed) {
                field += '"';
                inQuotes = true;
                closed = false;
                continue;
            }
            closed = false;
            if (c == '\n' && afterCr && !any)
                continue;
            any = true;
            if (c == '\n' || c == '\r') {
                m_afterCr = c == '\r';
                return Finish(fields, endField, quoted);
            }
            if (c == ';') {
                endField();
                atStart = true;
                quoted = false;
                continue;
            }
            if (c == '"' && atStart) {
                quoted = inQuotes = true;
                atStart = false;
                continue;
            }
            atStart = false;
            field += c;
        }
        m_overLimit = m_read >= m_limit && !m_device.atEnd();
        if (!any && !quoted)
            return false;
        return Finish(fields, endField, quoted);
    }
    // Whether reading stopped at the limit with more to come.
    bool OverLimit() const { return m_overLimit; }

private:
    template <typename EndField>
    static bool Finish(QList<QByteArray>* fields, const EndField& endField, bool quoted) {
        endField();
        if (!quoted && fields->last().isEmpty())
            fields->removeLast();
        return true;
    }

    QIODevice& m_device;
    qint64 m_limit;
    qint64 m_read = 0;
    bool m_afterCr = false;
    bool m_overLimit = false;
};

} // namespace

namespace {

FileError TooBig(const QString& path, qint64 size) {
    const QString text = FileTooBigText(QCoreApplication::translate("DeviceList", "Файл таблицы"),
                                        path, size, MaxFileSize);
    return FileError(path, text, text);
}

} // namespace

bool Read(const QString& path, const std::function<void(const DeviceRow&)>& take) {
    int count = 0;
    QFile f(path);
    if (!f.exists())
        return false;
    if (f.size() > MaxFileSize)
        throw TooBig(path, f.size());
    if (!f.open(QIODevice::ReadOnly))
        throw FileError(path, f.errorString());
    RecordReader reader(f, MaxFileSize);
    QList<QByteArray> bytes;
    reader.Next(&bytes); // the header, whatever it holds
    while (reader.Next(&bytes)) {
        if (bytes.size() < 2 || bytes.size() > 5)
            continue;
        QStringList fields;
        for (const QByteArray& field : bytes)
            fields << FromCp1251(field);
        if (count == MaxListDevices) {
            const QString text =
                QCoreApplication::translate("DeviceList",
                                            "В файле больше %1 устройств: загружены первые %1.")
                    .arg(MaxListDevices);
            throw FileError(path, text, text);
        }
        DeviceRow row;
        row.ip = fields.value(0);
        row.port = fields.value(1);
        row.mac = fields.value(2);
        row.sn = fields.value(3);
        row.name = fields.value(4);
        ListFileEntryText(row); // raises ConversionError for an address that is not one
        take(row);
        ++count;
    }
    if (reader.OverLimit()) // a file that grew, or a device without a size
        throw TooBig(path, -1);
    return true;
}

} // namespace ListFile
