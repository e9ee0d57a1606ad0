#pragma once

// Shared by the programs that take pictures of the window in the demo's network.

#include "discovery/DeviceListModel.h"
#include "ui/DeviceGrid.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdio>

// What every picture program starts with: the window's default settings in a folder of
// its own, whatever the demo's settings file holds, and the application.
struct ShotApplication {
    QTemporaryDir home;
    QApplication app;
    ShotApplication(int& argc, char** argv)
        : app((qputenv("TORVIN_LQ_HOME", home.path().toLocal8Bit()), argc), argv) {
        QApplication::setApplicationName(QStringLiteral("Torvin_LQ"));
    }
};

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

// Shows the window (at `size` when one is given) and searches the network as a click on
// "Scan" does, until the search ends; false when the window did not show.
inline bool ShowAndSearch(TForm1& form, const QSize& size = QSize()) {
    if (size.isValid())
        form.resize(size);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return false;
    QSignalSpy ended(form.TimerUDP, &QTimer::timeout);
    QTest::mouseClick(form.ScanButton, Qt::LeftButton);
    if (ended.isEmpty())
        ended.wait(30000);
    return true;
}

// Clicks and double-clicks a cell of the device list, as a user opens a device.
inline void DoubleClickCell(TForm1& form, int row, int column) {
    const QRect cell = form.Table->visualRect(form.Table->model()->index(row, column));
    QTest::mouseClick(form.Table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(form.Table->viewport(), Qt::LeftButton, {}, cell.center());
}
