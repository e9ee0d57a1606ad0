/*
 * Checks typed values against three rules, text, port and dotted IPv4, each given as a regex
 * pattern for editors and as a test for saves; the Checked functions raise InputError with a
 * translated message when a test fails.
 */
#include "protocol/DeviceText.h"

#include "protocol/Errors.h"
#include "protocol/JsonText.h"

#include <QRegularExpression>

namespace {

bool Matches(const QString& pattern, const QString& text) {
    // anchoredPattern makes the whole text match, not just a part of it.
    const QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
    return re.match(text).hasMatch();
}

} // namespace

const QString& DeviceTextPattern() {
    static const QString pattern = QStringLiteral("[^\"\\\\\\x{0}-\\x{1f}\\x{7f}]*");
    return pattern;
}

const QString& PortPattern() {
    static const QString pattern = QStringLiteral("[0-9]{0,5}");
    return pattern;
}

const QString& IPv4Pattern() {
    // No leading zeros: "01" or "001" is not an octet.
    static const QString octet = QStringLiteral("(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])");
    static const QString pattern = QStringLiteral("(%1\\.){3}%1").arg(octet);
    return pattern;
}

bool IsDeviceText(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The same exclusions as DeviceTextPattern, checked per UTF-16 unit; an empty text passes.
        if (u == u'"' || u == u'\\' || u < 0x20 || u == 0x7f)
            return false;
    }
    return true;
}

bool IsPortText(const QString& text) {
    // The pattern also accepts an empty text and any five digits, so emptiness and range are
    // checked apart: "00080" passes as 80, "0" and "99999" fail.
    if (!Matches(PortPattern(), text) || text.isEmpty())
        return false;
    const int port = text.toInt();
    return port >= 1 && port <= 65535;
}

bool IsIPv4(const QString& text) {
    return Matches(IPv4Pattern(), text);
}

QString CheckedDeviceText(const QString& text) {
    if (!IsDeviceText(text))
        throw InputError(QCoreApplication::translate(
                             "Input", "Недопустимые символы (кавычки, обратная черта) в «%1»")
                             .arg(text));
    return text;
}

QString CheckedPort(const QString& text) {
    if (!IsPortText(text))
        throw InputError(
            QCoreApplication::translate("Input", "Неверный номер порта: «%1»").arg(text));
    return text;
}

QString CheckedIPToHex(const QString& dotted) {
    if (!IsIPv4(dotted))
        throw InputError(
            QCoreApplication::translate("Input", "Неверный IP адрес: «%1»").arg(dotted));
    return IPToHex(dotted);
}
