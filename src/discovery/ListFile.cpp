#include "discovery/ListFile.h"

#include "discovery/Cp1251.h"
#include "protocol/Errors.h"
#include "protocol/JsonText.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>

namespace ListFile {

const char* const DialogFilter = "Table Files (*.csv)";

QStringList HeaderFields() {
    return {QStringLiteral(" IP address"), QStringLiteral(" TCP port"),
            QStringLiteral(" MAC address"), QStringLiteral(" Cloud ID"), QStringLiteral(" Name")};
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
        text += fields.join(u';') + QStringLiteral("\r\n");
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

QStringList SplitLine(const QString& line) {
    QStringList fields = line.split(u';');
    if (!fields.isEmpty() && fields.last().isEmpty())
        fields.removeLast();
    return fields;
}

namespace {

// Splits a file into lines as TextLines does (CR LF, CR or LF end a line), holding one
// line at a time. False at the end of the file or after `limit` bytes.
class LineReader {
public:
    LineReader(QIODevice& device, qint64 limit) : m_device(device), m_limit(limit) {}

    bool Next(QByteArray* line) {
        line->clear();
        char c = 0;
        while (m_read < m_limit && m_device.getChar(&c)) {
            ++m_read;
            const bool afterCr = m_afterCr;
            m_afterCr = c == '\r';
            if (c == '\n' && afterCr)
                continue;
            if (c == '\n' || c == '\r')
                return true;
            *line += c;
        }
        m_overLimit = m_read >= m_limit && !m_device.atEnd();
        return !line->isEmpty();
    }
    // Whether reading stopped at the limit with more to come.
    bool OverLimit() const { return m_overLimit; }

private:
    QIODevice& m_device;
    qint64 m_limit;
    qint64 m_read = 0;
    bool m_afterCr = false;
    bool m_overLimit = false;
};

} // namespace

namespace {

FileError TooBig(const QString& path, qint64 size) {
    const QString text = FileTooBigText(QStringLiteral("Файл таблицы"), path, size, MaxFileSize);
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
    LineReader reader(f, MaxFileSize);
    QByteArray bytes;
    reader.Next(&bytes); // the header, whatever it holds
    while (reader.Next(&bytes)) {
        const QStringList fields = SplitLine(FromCp1251(bytes));
        if (fields.size() < 2 || fields.size() > 5)
            continue;
        if (count == MaxListDevices) {
            const QString text = QStringLiteral("В файле больше %1 устройств: загружены первые %1.")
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
