/*
 * Turns configuration texts into lines and compares them, either line by line or by substring.
 */
#include "app/TextCompare.h"

#include "protocol/JsonText.h"

#include <QCoreApplication>

QStringList SplitConfigLines(const QString& text) {
    QString t = text;
    // {"a":1,"b":2} becomes a line break, "a":1, a line break and "b":2 before TextLines splits
    // it.
    t.replace(u',', QStringLiteral("\r\n"));
    t.replace(u'{', QStringLiteral("\r\n"));
    t.remove(u'}');
    return TextLines(t);
}

QStringList CompareStrings(const QString& first, const QString& second) {
    const QStringList a = SplitConfigLines(first);
    const QStringList b = SplitConfigLines(second);
    // Lines are matched by position only: an inserted line shifts every later pair, and lines
    // beyond the first text's count are never reported.
    QStringList out{QCoreApplication::translate("TestPage", "Изменения строк:")};
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (i >= b.size() || a[i].isEmpty() || b[i].isEmpty())
            continue;
        if (a[i] != b[i])
            out << a[i] + QStringLiteral(" --> ") + b[i];
    }
    return out;
}

QString MissingLines(const QString& first, const QString& second, bool onlyTrue) {
    const QStringList f = SplitConfigLines(first);
    const QStringList s = SplitConfigLines(second);
    QString out;
    for (const QString& line : f) {
        if (line.isEmpty())
            continue;
        bool found = false;
        // A line counts as found when it is contained anywhere in another line, so "a":1 counts as
        // present in "a":10.
        for (const QString& other : s)
            if (other.contains(line)) {
                found = true;
                break;
            }
        if (!found && (!onlyTrue || line.contains(QStringLiteral("true"))))
            out += line + QStringLiteral("\r\n");
    }
    return out;
}
