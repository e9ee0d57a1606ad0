#pragma once

#include "fleet/FleetTypes.h"

#include <QByteArray>
#include <QJsonObject>

// A run's results for people and scripts: one JSON object per device (the command-line
// tool's JSON lines and the JSON report), or a CSV table.

// "address", "port", "ok", "ret" (the device's code, or null), "text", "outcome", "step",
// "verified" (once a change went out), "mac" and "name" where known, "steps" (milliseconds
// per step), "ms" (all steps), "attempts", "resumed" (taken from the journal of an earlier
// run), and what the operation adds (a new address, a file, values).
QJsonObject FleetResultJson(const FleetTarget& target, const FleetResult& result);

// address, port, mac, name, outcome, step, code, text, verified, ms, steps: a header line,
// then one line per device; UTF-8, CR LF.
QByteArray FleetReportCsv(const QList<FleetTarget>& targets, const QList<FleetResult>& results);
// A JSON array of FleetResultJson objects.
QByteArray FleetReportJson(const QList<FleetTarget>& targets, const QList<FleetResult>& results);

// Whether the file name says which of the two it is (".csv" or ".json").
bool IsFleetReportName(const QString& path);
// Writes the report the file name asks for, atomically. Raises FileError (a name that is
// neither, or a file that cannot be written).
void WriteFleetReport(const QString& path, const QList<FleetTarget>& targets,
                      const QList<FleetResult>& results);
