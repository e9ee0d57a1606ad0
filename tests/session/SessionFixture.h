#pragma once

// Shared by the session tests: a window with simulated devices listed and a way to
// read back what the devices were asked.

#include "DevsimTestSupport.h"
#include "FakePrompts.h"
#include "Simulator.h"
#include "discovery/DeviceList.h"
#include "discovery/DeviceListModel.h"
#include "protocol/JsonText.h"
#include "ui/DeviceGrid.h"
#include "ui/Unit1.h"
#include "ui/Widgets.h"

#include <QJsonObject>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

// Lists device `d` as a search would have found it, and selects it.
inline int ListDevice(TForm1& f, devsim::Simulator& sim, int d) {
    TableString e;
    e.NetWork_NetCommon_udp =
        QStringLiteral("\"NetWork.NetCommon\" : ") + sim.device(d).section("NetWork.NetCommon");
    // The simulated device listens on a port of its own; the list shows that one.
    JsonFieldSet(e.NetWork_NetCommon_udp, "", "", "TCPPort",
                 QString::number(sim.device(d).tcpPort()));
    f.TableStrings->Append(e);
    const int row = f.TableStrings->Count();
    f.Table->setCurrentCell(row - 1, 2);
    return row;
}

// Double-clicks the selected device (opens or closes the session).
inline void DoubleClick(TForm1& f) {
    const int row = f.Table->currentRow();
    const QRect cell = f.Table->visualRect(f.Table->model()->index(row, 2));
    // A real double click: a click, then the second press that the system reports as one.
    QTest::mouseClick(f.Table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(f.Table->viewport(), Qt::LeftButton, {}, cell.center());
}

inline void ShowPage(TForm1& f, QWidget* page) {
    f.PageControl1->setCurrentWidget(page);
}

// Opens a session to device `d` from a fresh window and shows `page`.
inline void OpenSession(TForm1& f, devsim::Simulator& sim, int d, QWidget* page) {
    f.show();
    ListDevice(f, sim, d);
    ShowPage(f, page);
    DoubleClick(f);
    QVERIFY(f.SessionOpen());
}

inline void ClickSave(TForm1& f) {
    QTest::mouseClick(f.SaveParamButton, Qt::LeftButton);
}
