/*
 * Finds and rewrites values in device JSON text by plain string search, never by parsing.
 * JsonField narrows the text to an object, and optionally a member inside it, with FindMember. It
 * then locates the key's value with FindValue and either returns that value or splices a
 * replacement into the whole text, so everything around it is kept byte for byte. The address and
 * number helpers below check their input with ParseDecimal, ParseInt32 and IsHexDigits, and raise
 * ConversionError on bad text.
 */
#include "protocol/JsonText.h"

#include "protocol/Errors.h"

namespace {

const QString Quote = QStringLiteral("\"");

// Position just after the bracket that closes the one at `openAt`, counting only
// brackets of this kind (quotes are not recognised). -1 when the text ends first.
qsizetype MatchingClose(const QString& s, qsizetype openAt, QChar open, QChar close) {
    // Returns the index of the closing bracket itself, which callers turn into "one past" by
    // adding 1. For "{a{b}}" with openAt 0, opened reaches 2 and closed reaches 2 at index 5, so 5
    // is returned. The closed != 0 test keeps the very first step from matching.
    int opened = 1;
    int closed = 0;
    for (qsizetype i = openAt + 1; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == open)
            ++opened;
        else if (c == close)
            ++closed;
        if (closed != 0 && opened == closed)
            return i;
    }
    return -1;
}

struct Region {
    bool found = false;    // pattern occurred
    bool complete = false; // its end was found
    qsizetype start = 0;
    qsizetype end = 0; // one past the closing bracket
};

// Finds the member `name` (object in braces first, then array in brackets) in s[from, to).
Region FindMember(const QString& s, qsizetype from, qsizetype to, const QString& name) {
    // The search runs on a copy of s[from, to), so positions in it are shifted back by `from`. The
    // pattern needs the exact spacing "name" : {. When the brace form is found but never closed,
    // the result is found but not complete, and the bracket form is not tried.
    Region r;
    const QString view = s.mid(from, to - from);
    struct Kind {
        QChar open, close;
    };
    const Kind kinds[] = {{u'{', u'}'}, {u'[', u']'}};
    for (const Kind& k : kinds) {
        const QString pattern = Quote + name + QStringLiteral("\" : ") + k.open;
        const qsizetype at = view.indexOf(pattern);
        if (at < 0)
            continue;
        r.found = true;
        r.start = from + at;
        // The opening bracket is the pattern's last character. For "Net" the pattern `"Net" : {`
        // has 9 characters, so a match at 4 puts openAt at 12.
        const qsizetype openAt = at + pattern.size() - 1;
        const qsizetype closeAt = MatchingClose(view, openAt, k.open, k.close);
        if (closeAt >= 0) {
            r.complete = true;
            r.end = from + closeAt + 1;
        }
        return r;
    }
    return r;
}

struct Value {
    bool found = false;
    bool terminated = false;
    qsizetype start = 0; // in the region
    qsizetype end = 0;   // one past the last character of the value
};

// The forms are tried as quoted, then array, then bare, because the bare pattern is a prefix of
// the other two and would match them as well. A quoted value ends at the next double quote. An
// array value holds only what lies between its brackets. A bare value ends at the first comma,
// space, semicolon or closing brace; one that runs to the end of the region is found but not
// terminated.
Value FindValue(const QString& region, const QString& key) {
    Value v;
    const QString quoted = Quote + key + QStringLiteral("\" : \"");
    const QString array = Quote + key + QStringLiteral("\" : [");
    const QString bare = Quote + key + QStringLiteral("\" : ");

    if (qsizetype at = region.indexOf(quoted); at >= 0) {
        v.found = true;
        v.start = at + quoted.size();
        const qsizetype close = region.indexOf(u'"', v.start);
        if (close >= 0) {
            v.terminated = true;
            v.end = close;
        }
        return v;
    }
    if (qsizetype at = region.indexOf(array); at >= 0) {
        v.found = true;
        v.start = at + array.size();
        const qsizetype close = MatchingClose(region, v.start - 1, u'[', u']');
        if (close >= 0) {
            v.terminated = true;
            v.end = close;
        }
        return v;
    }
    if (qsizetype at = region.indexOf(bare); at >= 0) {
        v.found = true;
        v.start = at + bare.size();
        for (qsizetype i = v.start; i < region.size(); ++i) {
            const QChar c = region.at(i);
            if (c == u',' || c == u' ' || c == u';' || c == u'}') {
                v.terminated = true;
                v.end = i;
                break;
            }
        }
    }
    return v;
}

// An optional sign and decimal digits, nothing else (no spaces, no prefix).
bool ParseDecimal(const QString& text, qint64& out) {
    // A lone sign or an empty text is rejected. The limit of 18 digits keeps every accepted text
    // inside qint64, so toLongLong cannot overflow.
    qsizetype i = 0;
    if (!text.isEmpty() && (text.at(0) == u'-' || text.at(0) == u'+'))
        i = 1;
    if (i >= text.size() || text.size() - i > 18)
        return false;
    for (qsizetype j = i; j < text.size(); ++j)
        if (text.at(j) < u'0' || text.at(j) > u'9')
            return false;
    bool ok = false;
    out = text.toLongLong(&ok, 10);
    return ok;
}

bool ParseInt32(const QString& text, qint32& out) {
    qint64 v = 0;
    if (!ParseDecimal(text, v) || v < -2147483648LL || v > 2147483647LL)
        return false;
    out = qint32(v);
    return true;
}

} // namespace

QString JsonField(const QString& text, const QString& object, const QString& subObject,
                  const QString& key, const QString& newValue) {
    // Replace mode depends only on newValue being non-empty, so an empty value can never be
    // written through this function.
    const bool replace = !newValue.isEmpty();

    // Region of the text the key is looked for in, and where it starts in the text.
    qsizetype regionStart = 0;
    qsizetype regionEnd = text.size();
    bool regionEmpty = false;
    // A missing or unclosed object empties the region. Reading then gives an empty text, and
    // replacing gives `text` unchanged. A sub-object that is absent leaves the search on the whole
    // object, while one that is present but unclosed empties the region.
    if (!object.isEmpty()) {
        const Region o = FindMember(text, 0, text.size(), object);
        if (!o.found || !o.complete) {
            regionEmpty = true;
        } else {
            regionStart = o.start;
            regionEnd = o.end;
            if (!subObject.isEmpty()) {
                const Region b = FindMember(text, regionStart, regionEnd, subObject);
                if (b.found && b.complete) {
                    regionStart = b.start;
                    regionEnd = b.end;
                } else if (b.found) {
                    regionEmpty = true;
                }
            }
        }
    }
    const QString region = regionEmpty ? QString() : text.mid(regionStart, regionEnd - regionStart);

    if (key.isEmpty())
        return region;

    const Value v = FindValue(region, key);
    if (!v.found || !v.terminated)
        return replace ? text : QString();

    const QString current = region.mid(v.start, v.end - v.start);
    if (!replace)
        return current;

    QString replacement = newValue;
    // Hexadecimal values keep their form. If the current value is "0x00000010" and newValue is
    // "255", the result is "0x000000FF". A negative number such as -1 wraps through quint32 to
    // "0xFFFFFFFF".
    if (current.contains(QStringLiteral("0x")) && !newValue.contains(QStringLiteral("0x"))) {
        qint64 n = 0;
        if (!ParseDecimal(newValue, n) || n < -2147483648LL || n > 4294967295LL)
            throw ConversionError(
                QStringLiteral("'%1' is not a valid integer value").arg(newValue));
        replacement = QStringLiteral("0x") +
                      QStringLiteral("%1").arg(quint32(n), 8, 16, QLatin1Char('0')).toUpper();
    }
    // An empty current value is filled as well: the caller gets the whole text back either way.
    const qsizetype from = regionStart + v.start;
    const qsizetype to = regionStart + v.end;
    return text.left(from) + replacement + text.mid(to);
}

void JsonFieldSet(QString& storedText, const QString& object, const QString& subObject,
                  const QString& key, const QString& newValue, QString& copy) {
    if (!newValue.isEmpty())
        storedText = JsonField(storedText, object, subObject, key, newValue);
    // The copy is taken after any replacement, so it matches storedText whether or not a value was
    // given.
    copy = storedText;
}

void JsonFieldSet(QString& storedText, const QString& object, const QString& subObject,
                  const QString& key, const QString& newValue) {
    QString copy;
    JsonFieldSet(storedText, object, subObject, key, newValue, copy);
}

namespace {

// For an empty part the message quotes the whole text, so "192..1.1" is reported in full rather
// than as ''.
int DecimalPart(const QString& part, const QString& whole) {
    qint32 v = 0;
    if (!ParseInt32(part, v))
        throw ConversionError(
            QStringLiteral("'%1' is not a valid integer value").arg(part.isEmpty() ? whole : part));
    return v;
}

bool IsHexDigits(const QString& t) {
    if (t.isEmpty())
        return false;
    for (QChar c : t) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f')))
            return false;
    }
    return true;
}

} // namespace

namespace {
QString Latin(const char* s) {
    return s ? QString::fromLatin1(s) : QString();
}
} // namespace

QString KeyValue(const QString& text, const char* key, const char* object, const char* sub) {
    return JsonField(text, Latin(object), Latin(sub), Latin(key), QString());
}

void SetKeyValue(QString& text, const char* key, const QString& value, const char* object,
                 const char* sub) {
    JsonFieldSet(text, Latin(object), Latin(sub), Latin(key), value);
}

// The first two characters are skipped and the four bytes are read from the last to the first. For
// "0x0A01A8C0", C0, A8, 01 and 0A give 192.168.1.10. Any characters after the tenth are ignored.
QString HexToIP(const QString& hex) {
    if (hex.isEmpty())
        return QString();
    if (hex.size() < 10 || !IsHexDigits(hex.mid(2, 8)))
        throw ConversionError(QStringLiteral("'%1' is not a valid address").arg(hex));
    QStringList parts;
    for (int at : {8, 6, 4, 2})
        parts << QString::number(hex.mid(at, 2).toUInt(nullptr, 16));
    return parts.join(u'.');
}

// Every part is converted first (a part that is not a decimal number raises), then the
// number of parts is checked.
QString IPToHex(const QString& ip) {
    // Because every part is converted before the count is checked, "1.2.x" raises while "1.2.3"
    // returns the empty text.
    const QStringList parts = ip.split(u'.');
    QList<int> v;
    for (const QString& p : parts)
        v << DecimalPart(p, ip);
    if (v.size() != 4)
        return QString();
    // An octet takes two digits; a larger number would make a longer, wrong address.
    for (const int octet : v)
        if (octet < 0 || octet > 255)
            throw ConversionError(
                QCoreApplication::translate("Input", "Неверный IP адрес: «%1»").arg(ip));
    QString out = QStringLiteral("0x");
    for (int i = 3; i >= 0; --i)
        out +=
            QStringLiteral("%1").arg(uint(v[i]) & 0xFFFFFFFFu, 2, 16, QLatin1Char('0')).toUpper();
    return out;
}

QString IPAddLast(const QString& ip, int n) {
    const QStringList parts = ip.split(u'.');
    QList<int> v;
    for (const QString& p : parts)
        v << DecimalPart(p, ip);
    if (v.size() != 4)
        return QString();
    const qint64 last = qint64(v[3]) + n;
    if (last > 255)
        return QString();
    return QStringLiteral("%1.%2.%3.%4").arg(v[0]).arg(v[1]).arg(v[2]).arg(last);
}

qint32 ValueToInt(const QString& value) {
    if (value.isEmpty())
        return -1;
    // The first two characters are dropped as the prefix, and up to eight hex digits are read.
    // "0xFFFFFFFF" casts to -1, the same result as an empty text.
    if (value.contains(QStringLiteral("0x"))) {
        const QString digits = value.mid(2);
        if (digits.size() > 8 || !IsHexDigits(digits))
            throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(value));
        return qint32(digits.toUInt(nullptr, 16));
    }
    qint32 v = 0;
    if (!ParseInt32(value, v))
        throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(value));
    return v;
}

QString BoolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString BoolDigit(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QStringList JsonListToStrings(const QString& list) {
    QString t;
    t.reserve(list.size());
    for (QChar c : list) {
        // Spaces inside items are removed as well, so [ "English", "Simplified Chinese" ] gives
        // "English" and "SimplifiedChinese".
        if (c == u'"' || c == u'[' || c == u']' || c == u'{' || c == u'}' || c == u' ')
            continue;
        t += (c == u',') ? QChar(u'\n') : c;
    }
    return TextLines(t);
}

QStringList TextLines(const QString& text) {
    QString t = text;
    // CR LF is replaced before a lone CR, so the pair counts as one line end and not two.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    if (t.isEmpty())
        return {};
    QStringList lines = t.split(u'\n');
    if (t.endsWith(u'\n'))
        lines.removeLast();
    return lines;
}

QByteArray PacketWithText(const QByteArray& bytes, const QString& text) {
    return bytes + text.toUtf8();
}
