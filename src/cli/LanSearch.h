#pragma once

// The device search that `search` prints and `renumber` works from.

#include "cli/Command.h"
#include "discovery/TableString.h"

struct SearchPlan;

// Runs the search of `plan` to its end (the first reply is awaited plan.timeoutMs ms and
// the search ends 3 s after the last one) and says on stderr where it looked. False after
// printing why when no request could go out; an address that failed among others that
// worked is printed and the search goes on.
bool SearchLan(const CliCall& call, const SearchPlan& plan, QList<TableString>& found);
