#pragma once

#include "fleet/FleetOperation.h"
#include "templates/SettingsTemplate.h"

#include <QJsonArray>

#include <memory>

// Runs of a settings template over many devices, on the fleet engine.

// Compares each device with the template and changes nothing. Done ("same") when every
// key that applies to the device has the template's value; otherwise failed, its text
// "N keys differ". The result's extra holds "kind" (the device's), "differences" (a list of
// {"section", "key", "device", "template"}) and "notApplicable" (a list of {"section"} or
// {"section", "key"}).
std::unique_ptr<FleetOperation> TemplateAuditOperation(std::shared_ptr<const SettingsTemplate> t);

// Writes each differing key: per section, the device's own text with the changed values,
// section by section; then reads the sections back. Done ("applied and verified" when the
// run verifies) when every key holds the template's value; "not verified" otherwise, with
// the keys that did not take in the extra's "notVerified" (as the differences). The extra
// also holds "kind", "differences" (what was found before the change) and "notApplicable".
std::unique_ptr<FleetOperation> TemplateApplyOperation(std::shared_ptr<const SettingsTemplate> t);

// The differences as the JSON lines carry them.
QJsonArray DifferencesJson(const QList<TemplateDifference>& differences);
// "N key(s) differ" for an audit that found differences.
QString DifferText(qsizetype count);
// "Section key: device -> template", one per line.
QStringList DifferenceLines(const QJsonArray& differences);
// "not applicable: Section" or "not applicable: Section key", one per item.
QStringList NotApplicableLines(const QJsonArray& items);
