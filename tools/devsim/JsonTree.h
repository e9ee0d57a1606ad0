#pragma once

#include <QString>
#include <optional>
#include <vector>

// The device's own JSON model: members keep the order in which they were written, numbers
// keep their text, and replies are written back with the spacing the devices use
// ("name" : value, ", " between members, one space inside brackets).
namespace devsim {

struct JMember;

struct JValue {
    enum class Type { Null, Bool, Number, String, Array, Object };

    Type type = Type::Null;
    QString text; // a string's value, a number's digits, "true" or "false"
    std::vector<JValue> items;
    std::vector<JMember> members;

    static JValue String(const QString& s);
    static JValue Number(qint64 n);
    static JValue Raw(Type type, const QString& text);
    static JValue Object();

    bool isObject() const { return type == Type::Object; }
    bool isArray() const { return type == Type::Array; }
    // nullptr when this is not an object or has no such member.
    const JValue* member(const QString& name) const;
    JValue* member(const QString& name);
    // Replaces the member's value, or appends the member when it is missing.
    void set(const QString& name, const JValue& value);
    // A string's value or a number's or Boolean's text; empty for containers and null.
    QString scalarText() const;
};

struct JMember {
    QString name;
    JValue value;
};

// The scalar text of an object's member; empty when it is missing or a container.
QString MemberText(const JValue& object, const QString& member);

// Strict parser: the whole text must be one value. On failure `error` says where.
std::optional<JValue> ParseJson(const QString& text, QString* error = nullptr);

// `{ "a" : 1, "b" : [ 2, 3 ] }`; empty containers are written `{ }` and `[ ]`.
QString WriteJson(const JValue& value);

} // namespace devsim
