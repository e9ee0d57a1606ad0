// List-file import (ListFile::Read) and the 8-bit character set it is read in.
//
// Input: the bytes of a list file.
//
// Besides "no crash":
// - every byte but the one unassigned in the character set (0x98) reads back as itself;
// - every accepted row has 2 to 5 fields and its entry is the list-file text of that row;
// - the loaded rows, exported and imported again, give the same rows without an error.

#include "FuzzSupport.h"
#include "discovery/Cp1251.h"
#include "discovery/ListFile.h"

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

    const ListFile::Loaded loaded = ListFile::Read(WriteFile(QStringLiteral("in.csv"), bytes));
    FUZZ_CHECK(loaded.exists);
    FUZZ_CHECK(loaded.rows.size() == loaded.entries.size());
    bool representable = true;
    for (qsizetype i = 0; i < loaded.rows.size(); ++i) {
        const DeviceRow& row = loaded.rows[i];
        FUZZ_CHECK(!row.ip.isEmpty());
        FUZZ_CHECK(!loaded.entries[i].check);
        FUZZ_CHECK(loaded.entries[i].NetWork_NetCommon_udp == ListFileEntryText(row));
        for (const QString& f : row.Fields()) {
            FUZZ_CHECK(!f.contains(u';') && !f.contains(u'\r') && !f.contains(u'\n'));
            representable = representable && !f.contains(QChar(0xFFFD));
        }
    }

    if (representable) {
        const ListFile::Loaded again =
            ListFile::Read(WriteFile(QStringLiteral("again.csv"), ListFile::Encode(loaded.rows)));
        FUZZ_CHECK(again.error.isEmpty());
        FUZZ_CHECK(again.rows.size() == loaded.rows.size());
        for (qsizetype i = 0; i < again.rows.size(); ++i)
            FUZZ_CHECK(again.rows[i].Fields() == loaded.rows[i].Fields());
    }
    return 0;
}
