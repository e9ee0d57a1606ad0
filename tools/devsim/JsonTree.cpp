/*
 * Reads a JSON text into the ordered JValue tree and writes such trees back out. A
 * recursive-descent Parser walks the text once with a single offset, building objects and arrays
 * from nested parseValue calls and keeping numbers and Booleans as their original text; ParseJson
 * and WriteJson are the entry points. The writer escapes strings and spaces containers in the
 * device's style, so a reply parsed and written again keeps its member order and number spelling.
 */
#include "JsonTree.h"

namespace devsim {

namespace {

class Parser {
public:
    // Holds a reference to the text, so a Parser must not outlive it; ParseJson uses one only
    // within a single call.
    explicit Parser(const QString& text) : m_s(text) {}

    std::optional<JValue> parseDocument(QString* error) {
        std::optional<JValue> v = parseValue(0);
        skipSpace();
        // Trailing text is flagged only when a value was read, so an earlier error stays the one
        // reported.
        if (v && m_at != m_s.size())
            fail(QStringLiteral("text after the value"));
        if (!m_error.isEmpty()) {
            if (error)
                *error = QStringLiteral("%1 at offset %2").arg(m_error).arg(m_at);
            return std::nullopt;
        }
        return v;
    }

private:
    // Each container's values are parsed one level deeper, so a value inside more than 64
    // containers fails instead of recursing further.
    static constexpr int MaxDepth = 64;

    void fail(const QString& why) {
        // Only the first failure is kept; callers up the recursion that fail afterwards do not
        // overwrite it.
        if (m_error.isEmpty())
            m_error = why;
    }
    void skipSpace() {
        while (m_at < m_s.size() && (m_s[m_at] == u' ' || m_s[m_at] == u'\t' ||
                                     m_s[m_at] == u'\n' || m_s[m_at] == u'\r'))
            ++m_at;
    }
    bool eat(char16_t c) {
        // Whitespace is skipped before each expected token, so spacing between tokens never
        // matters.
        skipSpace();
        if (m_at < m_s.size() && m_s[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }

    std::optional<JValue> parseValue(int depth) {
        if (depth > MaxDepth) {
            fail(QStringLiteral("nesting too deep"));
            return std::nullopt;
        }
        skipSpace();
        if (m_at >= m_s.size()) {
            fail(QStringLiteral("unexpected end"));
            return std::nullopt;
        }
        const QChar c = m_s[m_at];
        if (c == u'{')
            return parseObject(depth);
        if (c == u'[')
            return parseArray(depth);
        if (c == u'"') {
            std::optional<QString> s = parseString();
            if (!s)
                return std::nullopt;
            return JValue::String(*s);
        }
        // Literals match by prefix only; what follows them is checked by the caller as a separator
        // or as trailing text.
        for (const char* word : {"true", "false", "null"}) {
            const QLatin1String w(word);
            if (QStringView(m_s).mid(m_at).startsWith(w)) {
                m_at += w.size();
                // null becomes the default JValue; true and false keep their text so they are
                // written back unchanged.
                return w == QLatin1String("null") ? JValue() : JValue::Raw(JValue::Type::Bool, w);
            }
        }
        // Anything else is tried as a number, which also yields "value expected" for a stray
        // character.
        return parseNumber();
    }

    std::optional<JValue> parseObject(int depth) {
        ++m_at; // '{'
        JValue obj = JValue::Object();
        if (eat(u'}'))
            return obj;
        do {
            skipSpace();
            if (m_at >= m_s.size() || m_s[m_at] != u'"') {
                fail(QStringLiteral("member name expected"));
                return std::nullopt;
            }
            std::optional<QString> name = parseString();
            if (!name)
                return std::nullopt;
            if (!eat(u':')) {
                fail(QStringLiteral("':' expected"));
                return std::nullopt;
            }
            std::optional<JValue> v = parseValue(depth + 1);
            if (!v)
                return std::nullopt;
            // Members are appended in text order; a repeated name is kept twice, and member() then
            // finds the first.
            obj.members.push_back({*name, std::move(*v)});
        } while (eat(u','));
        if (!eat(u'}')) {
            fail(QStringLiteral("'}' expected"));
            return std::nullopt;
        }
        return obj;
    }

    std::optional<JValue> parseArray(int depth) {
        ++m_at; // '['
        JValue arr;
        arr.type = JValue::Type::Array;
        if (eat(u']'))
            return arr;
        do {
            std::optional<JValue> v = parseValue(depth + 1);
            if (!v)
                return std::nullopt;
            arr.items.push_back(std::move(*v));
        } while (eat(u','));
        if (!eat(u']')) {
            fail(QStringLiteral("']' expected"));
            return std::nullopt;
        }
        return arr;
    }

    std::optional<QString> parseString() {
        ++m_at; // opening quote
        QString out;
        while (m_at < m_s.size()) {
            const QChar c = m_s[m_at++];
            if (c == u'"')
                return out;
            // Characters other than quote and backslash, control characters included, are copied
            // unchanged.
            if (c != u'\\') {
                out += c;
                continue;
            }
            if (m_at >= m_s.size())
                break;
            const QChar e = m_s[m_at++];
            switch (e.unicode()) {
            case u'"':
                out += u'"';
                break;
            case u'\\':
                out += u'\\';
                break;
            case u'/':
                out += u'/';
                break;
            case u'b':
                out += u'\b';
                break;
            case u'f':
                out += u'\f';
                break;
            case u'n':
                out += u'\n';
                break;
            case u'r':
                out += u'\r';
                break;
            case u't':
                out += u'\t';
                break;
            case u'u': {
                bool ok = false;
                const uint code = m_s.mid(m_at, 4).toUInt(&ok, 16);
                // Fewer than four characters left fails here even when the short hex reads as a
                // number; each escape adds one UTF-16 unit, so a surrogate pair arrives as two
                // escapes placed side by side.
                if (!ok || m_at + 4 > m_s.size()) {
                    fail(QStringLiteral("bad \\u escape"));
                    return std::nullopt;
                }
                out += QChar(char16_t(code));
                m_at += 4;
                break;
            }
            default:
                fail(QStringLiteral("bad escape"));
                return std::nullopt;
            }
        }
        fail(QStringLiteral("unterminated string"));
        return std::nullopt;
    }

    std::optional<JValue> parseNumber() {
        const qsizetype start = m_at;
        if (m_at < m_s.size() && m_s[m_at] == u'-')
            ++m_at;
        while (m_at < m_s.size() &&
               (m_s[m_at].isDigit() || m_s[m_at] == u'.' || m_s[m_at] == u'e' ||
                m_s[m_at] == u'E' || m_s[m_at] == u'+' || m_s[m_at] == u'-'))
            ++m_at;
        const QString digits = m_s.mid(start, m_at - start);
        bool ok = false;
        digits.toDouble(&ok);
        // Accepts only text that converts to a double and ends in a digit: "-12" and "1.5e3" pass,
        // "1.", "-" and "e" fail.
        if (digits.isEmpty() || !ok || !(digits.back().isDigit())) {
            // Resetting the offset makes the error point at the start of the bad token.
            m_at = start;
            fail(QStringLiteral("value expected"));
            return std::nullopt;
        }
        // The text is kept as written, so "1.50" is written back as "1.50", not "1.5".
        return JValue::Raw(JValue::Type::Number, digits);
    }

    const QString& m_s;
    qsizetype m_at = 0;
    QString m_error;
};

void WriteString(const QString& s, QString& out) {
    out += u'"';
    for (QChar c : s) {
        switch (c.unicode()) {
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += u'"';
}

void Write(const JValue& v, QString& out) {
    switch (v.type) {
    case JValue::Type::Null:
        out += QLatin1String("null");
        return;
    case JValue::Type::Bool:
    case JValue::Type::Number:
        // Bools and numbers are written from their stored text, so a hand-built Raw value goes out
        // verbatim.
        out += v.text;
        return;
    case JValue::Type::String:
        WriteString(v.text, out);
        return;
    case JValue::Type::Array:
        out += QLatin1String("[ ");
        for (size_t i = 0; i < v.items.size(); ++i) {
            if (i)
                out += QLatin1String(", ");
            Write(v.items[i], out);
        }
        // An empty array gets no second space: "[ " plus "]" gives "[ ]".
        out += v.items.empty() ? QLatin1String("]") : QLatin1String(" ]");
        return;
    case JValue::Type::Object:
        out += QLatin1String("{ ");
        for (size_t i = 0; i < v.members.size(); ++i) {
            if (i)
                out += QLatin1String(", ");
            WriteString(v.members[i].name, out);
            out += QLatin1String(" : ");
            Write(v.members[i].value, out);
        }
        out += v.members.empty() ? QLatin1String("}") : QLatin1String(" }");
        return;
    }
}

} // namespace

JValue JValue::String(const QString& s) {
    return Raw(Type::String, s);
}
JValue JValue::Number(qint64 n) {
    return Raw(Type::Number, QString::number(n));
}
JValue JValue::Raw(Type type, const QString& text) {
    JValue v;
    v.type = type;
    v.text = text;
    return v;
}
JValue JValue::Object() {
    JValue v;
    v.type = Type::Object;
    return v;
}

const JValue* JValue::member(const QString& name) const {
    // Linear search in member order; an array or scalar has no members and so gives nullptr.
    for (const JMember& m : members)
        if (m.name == name)
            return &m.value;
    return nullptr;
}

JValue* JValue::member(const QString& name) {
    for (JMember& m : members)
        if (m.name == name)
            return &m.value;
    return nullptr;
}

void JValue::set(const QString& name, const JValue& value) {
    // Updates the first member of that name, keeping its place; a new name goes at the end.
    if (JValue* m = member(name))
        *m = value;
    else
        members.push_back({name, value});
}

QString JValue::scalarText() const {
    // Null falls through to its text, which is empty.
    return (type == Type::Array || type == Type::Object) ? QString() : text;
}

std::optional<JValue> ParseJson(const QString& text, QString* error) {
    return Parser(text).parseDocument(error);
}

QString WriteJson(const JValue& value) {
    QString out;
    Write(value, out);
    return out;
}

QString MemberText(const JValue& object, const QString& member) {
    const JValue* v = object.member(member);
    return v ? v->scalarText() : QString();
}

} // namespace devsim
