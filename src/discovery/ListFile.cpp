#include "ListFile.h"

#include "Cp1251.h"
#include "Errors.h"
#include "JsonText.h"

#include <QFile>
#include <QSaveFile>

namespace ListFile {

const char* const DialogFilter = "Table Files (*.csv)";

QStringList HeaderFields() {
    return {QStringLiteral(" IP address"), QStringLiteral(" TCP port"),
            QStringLiteral(" MAC address"), QStringLiteral(" Cloud ID"), QStringLiteral(" Name")};
}

QByteArray Encode(const QList<DeviceRow>& rows) {
    QString text = HeaderFields().join(u';') + QStringLiteral("\r\n");
    for (const DeviceRow& r : rows)
        text += r.Fields().join(u';') + QStringLiteral("\r\n");
    return ToCp1251(text);
}

bool Write(const QString& path, const QList<DeviceRow>& rows, QString* error) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        *error = f.errorString();
        return false;
    }
    f.write(Encode(rows));
    if (!f.commit()) {
        *error = f.errorString();
        return false;
    }
    return true;
}

QStringList SplitLine(const QString& line) {
    QStringList fields = line.split(u';');
    if (!fields.isEmpty() && fields.last().isEmpty())
        fields.removeLast();
    return fields;
}

Loaded Read(const QString& path) {
    Loaded out;
    QFile f(path);
    if (!f.exists()) {
        out.exists = false;
        return out;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        out.error = f.errorString();
        return out;
    }
    const QStringList lines = TextLines(FromCp1251(f.readAll()));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList fields = SplitLine(lines[i]);
        if (fields.size() < 2 || fields.size() > 5)
            continue;
        DeviceRow row;
        row.ip = fields.value(0);
        row.port = fields.value(1);
        row.mac = fields.value(2);
        row.sn = fields.value(3);
        row.name = fields.value(4);
        TableString entry;
        try {
            entry.NetWork_NetCommon_udp = ListFileEntryText(row);
        } catch (const ConversionError& e) {
            out.error = e.message();
            break;
        }
        out.rows << row;
        out.entries << entry;
    }
    return out;
}

} // namespace ListFile
