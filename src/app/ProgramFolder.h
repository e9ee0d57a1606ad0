#pragma once

#include <QString>

// The folder the program keeps its files in: its settings file, exported lists, logs,
// snapshots. That is the executable's folder; TORVIN_LQ_HOME overrides it (tests).
QString ProgramFolder();
// A file of that folder.
QString ProgramFile(const QString& name);
