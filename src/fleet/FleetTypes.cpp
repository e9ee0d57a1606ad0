/*
 * Maps outcomes to machine names and human labels through one table, used both ways, and derives a
 * result's failure flag, code and total time.
 */
#include "fleet/FleetTypes.h"

#include "protocol/RetCode.h"

namespace {

struct Name {
    FleetOutcome outcome;
    const char* name;
    const char* label;
};

// One row per outcome with a distinct name, so OutcomeFromName reverses OutcomeName. Labels are
// shared: four outcomes read "failed".
const Name Names[] = {
    {FleetOutcome::Done, "done", "ok"},
    {FleetOutcome::NotVerified, "not-verified", "changed, not verified"},
    {FleetOutcome::Refused, "refused", "failed"},
    {FleetOutcome::LoginRefused, "login-refused", "failed"},
    {FleetOutcome::NoAnswer, "no-answer", "failed"},
    {FleetOutcome::Failed, "failed", "failed"},
    {FleetOutcome::Skipped, "skipped", "skipped"},
    {FleetOutcome::Cancelled, "cancelled", "cancelled"},
    {FleetOutcome::NotRun, "not-run", "not run"},
};

} // namespace

QString OutcomeName(FleetOutcome outcome) {
    for (const Name& n : Names)
        if (n.outcome == outcome)
            return QString::fromLatin1(n.name);
    // A value missing from the table gives an empty name.
    return QString();
}

// An exact, case-sensitive match; an unknown name gives nullopt.
std::optional<FleetOutcome> OutcomeFromName(const QString& name) {
    for (const Name& n : Names)
        if (name == QLatin1String(n.name))
            return n.outcome;
    return std::nullopt;
}

QString OutcomeLabel(FleetOutcome outcome) {
    for (const Name& n : Names)
        if (n.outcome == outcome)
            return QString::fromLatin1(n.label);
    return QString();
}

bool FleetResult::failed() const {
    // NotVerified and Cancelled therefore count as failures.
    return outcome != FleetOutcome::Done && outcome != FleetOutcome::Skipped &&
           outcome != FleetOutcome::NotRun;
}

std::optional<qint32> FleetResult::RetCode() const {
    return RetValue(ret);
}

qint64 FleetResult::TotalMs() const {
    qint64 total = 0;
    for (const FleetStepTime& s : steps)
        total += s.ms;
    return total;
}
