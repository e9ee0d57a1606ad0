// The update check's home page and the update archive's entry names (UpdateLink,
// PlainFileName, LinkVersion, SafeEntryName).
//
// Input: the first line is an archive entry name, the rest the home page.
//
// Besides "no crash": the link is a piece of the page without a double quote; a link taken
// as a plain file name has no folder part and does not leave the folder; an entry name
// taken as safe is not absolute and has no ".." part.

#include "FuzzSupport.h"
#include "app/UpdateCheck.h"
#include "app/UpdateInstall.h"

#include <QRegularExpression>

namespace {

bool LeavesFolder(const QString& name) {
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    if (name.startsWith(u'/') || name.startsWith(u'\\') || (name.size() >= 2 && name.at(1) == u':'))
        return true;
    return name.split(separators).contains(QStringLiteral(".."));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QList<QByteArray> head = fuzz::SplitHead(fuzz::Bytes(data, size), 1);
    const QString entry = QString::fromUtf8(head[0]);
    if (SafeEntryName(entry))
        FUZZ_CHECK(!LeavesFolder(entry));

    const QString page = QString::fromUtf8(head[1]);
    const QString link = UpdateLink(page);
    FUZZ_CHECK(page.contains(link) && !link.contains(u'"'));
    if (PlainFileName(link))
        FUZZ_CHECK(!LeavesFolder(link) && !link.contains(u'/') && !link.contains(u'\\'));
    int version = 0;
    if (LinkVersion(link, &version))
        FUZZ_CHECK(version >= 0);
    return 0;
}
