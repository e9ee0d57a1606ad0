// JsonField and JsonFieldSet with any object, sub-object and key names, in read and
// replace mode, and the value converters on what they read.
//
// Input: object, sub-object, key and new value, one per line, then the text (which may
// hold further lines). Each part is decoded as a device text is (UTF-8 when valid).
//
// Properties checked besides "no crash":
// - a value that is read is a piece of the text;
// - a replace gives the text back with only the value that read mode finds replaced:
//   everything before and after it is the same, character for character;
// - the replacement is the new value, or, for a value in the "0x" form and a decimal
//   new value, that number as "0x" and eight upper-case hexadecimal digits;
// - JsonFieldSet stores and copies exactly what JsonField returns;
// - a device address read back from dotted text gives the same address.

#include "FuzzSupport.h"
#include "pages/PageValues.h"
#include "protocol/JsonText.h"
#include "session/DeviceSession.h"

#include <QRegularExpression>

namespace {

qsizetype CommonPrefix(const QString& a, const QString& b) {
    const qsizetype n = qMin(a.size(), b.size());
    qsizetype i = 0;
    while (i < n && a.at(i) == b.at(i))
        ++i;
    return i;
}

qsizetype CommonSuffix(const QString& a, const QString& b) {
    const qsizetype n = qMin(a.size(), b.size());
    qsizetype i = 0;
    while (i < n && a.at(a.size() - 1 - i) == b.at(b.size() - 1 - i))
        ++i;
    return i;
}

// True when `out` is `text` with one occurrence of `current` replaced by `replacement`,
// and nothing else changed.
bool SplicedOnce(const QString& text, const QString& out, const QString& current,
                 const QString& replacement) {
    if (out.size() != text.size() - current.size() + replacement.size())
        return false;
    const qsizetype lcp = CommonPrefix(text, out);
    const qsizetype lcs = CommonSuffix(text, out);
    const qsizetype last = qMin(lcp, text.size() - current.size());
    for (qsizetype from = qMax<qsizetype>(0, text.size() - current.size() - lcs); from <= last;
         ++from) {
        if (QStringView(text).mid(from, current.size()) == current &&
            QStringView(out).mid(from, replacement.size()) == replacement)
            return true;
    }
    return false;
}

// What the "0x" rule turns a new value into, or an empty text when it must raise.
QString HexReplacement(const QString& newValue) {
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]{1,18}$"));
    if (!decimal.match(newValue).hasMatch())
        return QString();
    const qint64 n = newValue.toLongLong();
    if (n < -2147483648LL || n > 4294967295LL)
        return QString();
    return QStringLiteral("0x") +
           QStringLiteral("%1").arg(quint32(n), 8, 16, QLatin1Char('0')).toUpper();
}

template <typename F> void IgnoringConversionErrors(F f) {
    try {
        f();
    } catch (const ConversionError&) {
    }
}

void Converters(const QString& value, int n) {
    IgnoringConversionErrors([&] {
        const QString ip = HexToIP(value);
        if (ip.isEmpty())
            return;
        // Characters 3 to 10 were read as four bytes; writing them back gives them again.
        FUZZ_CHECK(IPToHex(ip) == QStringLiteral("0x") + value.mid(2, 8).toUpper());
    });
    IgnoringConversionErrors([&] {
        const QString hex = IPToHex(value);
        FUZZ_CHECK(hex.isEmpty() || hex.startsWith(QStringLiteral("0x")));
    });
    IgnoringConversionErrors([&] { IPAddLast(value, n); });
    IgnoringConversionErrors([&] { ValueToInt(value); });
    for (const QString& item : JsonListToStrings(value))
        for (QChar c : {u'"', u'[', u']', u'{', u'}', u' ', u',', u'\n'})
            FUZZ_CHECK(!item.contains(c));
    IgnoringConversionErrors([&] { TimeZoneText(value); });
    IgnoringConversionErrors([&] { TimeMinText(value); });
    IgnoringConversionErrors([&] { RunTimeText(value); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QList<QByteArray> parts = fuzz::SplitHead(fuzz::Bytes(data, size), 4);
    const QString object = fuzz::Text(parts[0]);
    const QString subObject = fuzz::Text(parts[1]);
    const QString key = fuzz::Text(parts[2]);
    const QString newValue = fuzz::Text(parts[3]);
    const QString text = fuzz::Text(parts[4]);

    // Read mode never raises.
    const QString read = JsonField(text, object, subObject, key, QString());
    FUZZ_CHECK(read.isEmpty() || text.contains(read));
    if (object.isEmpty() && key.isEmpty())
        FUZZ_CHECK(read == text);

    if (!newValue.isEmpty()) {
        QString out;
        bool raised = false;
        try {
            out = JsonField(text, object, subObject, key, newValue);
        } catch (const ConversionError&) {
            raised = true;
        }
        const bool hexRule =
            read.contains(QStringLiteral("0x")) && !newValue.contains(QStringLiteral("0x"));
        if (key.isEmpty()) {
            // No key: the region itself, as in read mode.
            FUZZ_CHECK(!raised);
            FUZZ_CHECK(out == read);
        } else if (raised) {
            FUZZ_CHECK(hexRule && HexReplacement(newValue).isEmpty());
        } else {
            const QString replacement = hexRule ? HexReplacement(newValue) : newValue;
            FUZZ_CHECK(!replacement.isEmpty());
            if (read.isEmpty()) // key absent, unterminated, or an empty value filled in
                FUZZ_CHECK(out == text || SplicedOnce(text, out, read, replacement));
            else
                FUZZ_CHECK(SplicedOnce(text, out, read, replacement));
        }

        QString stored = text;
        QString copy = QStringLiteral("stale");
        bool setRaised = false;
        try {
            JsonFieldSet(stored, object, subObject, key, newValue, copy);
        } catch (const ConversionError&) {
            setRaised = true;
        }
        FUZZ_CHECK(setRaised == raised);
        if (raised)
            FUZZ_CHECK(stored == text);
        else
            FUZZ_CHECK(stored == out && copy == stored);
    } else {
        QString stored = text;
        QString copy;
        JsonFieldSet(stored, object, subObject, key, newValue, copy);
        FUZZ_CHECK(stored == text && copy == text);
    }

    Converters(read, newValue.size() - 4);
    Converters(newValue, read.size());
    return 0;
}
