#pragma once

// The UDP search that `search` prints and `renumber` works from.

#include "cli/Command.h"
#include "discovery/TableString.h"

// A whole search from each address of `from` (an empty text: any address), `count`
// requests each; the first reply is awaited `timeout` ms and the search ends 3 s after the
// last one. `names` label the addresses in error lines when there are several. False after
// printing why when no request could go out; an address that failed among others that
// worked is printed and the search goes on.
bool SearchLan(const CliCall& call, const QStringList& from, const QStringList& names, int count,
               int timeout, QList<TableString>& found);
