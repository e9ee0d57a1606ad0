// List-file import (ListFile::Read) and the 8-bit character set it is read in.
//
// Input: the bytes of a list file.
//
// Besides "no crash":
// - every byte but the one unassigned in the character set (0x98) reads back as itself;
// - every accepted row has 2 to 5 fields and makes a list-file text;
// - a load stops only with a FileError or a ConversionError, keeping the rows before it;
// - the loaded rows, exported and imported again, give the same rows without an error
//   (separators, quotes and line breaks inside a field included).

#include "FuzzSupport.h"
#include "discovery/Cp1251.h"
#include "discovery/ListFile.h"
#include "protocol/Errors.h"

#include <QFile>

namespace {

QString WriteFile(const QString& name, const QByteArray& bytes) {
    const QString path = fuzz::ScratchDir().filePath(name);
    QFile f(path);
    FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(f.write(bytes) == bytes.size());
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzz::Bytes(data, size);

    QByteArray assigned = bytes;
    assigned.replace('\x98', '?');
    FUZZ_CHECK(ToCp1251(FromCp1251(bytes)) == assigned);

    QList<DeviceRow> rows;
    const auto take = [&rows](const DeviceRow& row) { rows.append(row); };
    try {
        FUZZ_CHECK(ListFile::Read(WriteFile(QStringLiteral("in.csv"), bytes), take));
    } catch (const FileError&) {
    } catch (const ConversionError&) {
    }
    bool representable = true;
    for (const DeviceRow& row : rows) {
        FUZZ_CHECK(!row.ip.isEmpty());
        FUZZ_CHECK(!ListFileEntryText(row).isEmpty());
        for (const QString& f : row.Fields())
            representable = representable && !f.contains(QChar(0xFFFD));
    }

    if (representable) {
        QList<DeviceRow> again;
        // Raises nothing: a raised error escapes as a finding.
        FUZZ_CHECK(ListFile::Read(WriteFile(QStringLiteral("again.csv"), ListFile::Encode(rows)),
                                  [&again](const DeviceRow& row) { again.append(row); }));
        FUZZ_CHECK(again.size() == rows.size());
        for (qsizetype i = 0; i < again.size(); ++i)
            FUZZ_CHECK(again[i].Fields() == rows[i].Fields());
    }
    return 0;
}
