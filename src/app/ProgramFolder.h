#pragma once

#include <QString>

// The folder the program keeps its files in: its settings file, device lists, logs,
// snapshots. A portable copy (its executable's folder writable) keeps them beside the
// executable. An installed program, or one in a folder it cannot write, keeps them in
// the user's configuration folder. TORVIN_LQ_HOME overrides both (tests).
QString ProgramFolder();
// A file of that folder.
QString ProgramFile(const QString& name);
