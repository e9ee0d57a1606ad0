#pragma once

#include <QString>
#include <QStringList>

// Comparing two configuration texts on the Test page.

// Every "," and "{" becomes a line end and every "}" is dropped; then the lines.
QStringList SplitConfigLines(const QString& text);

// "Изменения строк:" and one "A --> B" line per index whose two lines differ (lines
// missing or empty on either side are skipped).
QStringList CompareStrings(const QString& first, const QString& second);

// The non-empty lines of the first text that occur in no line of the second, each
// followed by CR LF; with onlyTrue only those that contain "true".
QString MissingLines(const QString& first, const QString& second, bool onlyTrue);
