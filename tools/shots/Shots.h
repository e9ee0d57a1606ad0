#pragma once

// Shared by the programs that take pictures of the window in the demo's network.

#include "discovery/DeviceListModel.h"

#include <QString>
#include <QTest>
#include <QWidget>

#include <cstdio>

// Saves a picture of the widget once its last repaints landed; says so on standard output
// after "PROGRAM: ".
inline bool SaveShot(QWidget& widget, const QString& path, const char* program) {
    QTest::qWait(300);
    if (!widget.grab().save(path))
        return false;
    printf("%s: %s\n", program, qPrintable(path));
    return true;
}

// The row (from 0) whose name column reads `name`; -1 when none does.
inline int RowNamed(const DeviceListModel& list, const QString& name) {
    for (int r = 0; r < list.Count(); ++r)
        if (list.Cells(r).name == name)
            return r;
    return -1;
}
