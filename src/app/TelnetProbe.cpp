/*
 * Makes one connect attempt on its own thread and reports whether it succeeded. The socket is
 * created inside run, so it belongs to the worker thread and not to the thread that started the
 * probe.
 */
#include "app/TelnetProbe.h"

#include <QCoreApplication>
#include <QTcpSocket>

TelnetTSyncThread::TelnetTSyncThread(QObject* parent) : QThread(parent) {
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TelnetTSyncThread::run() {
    QTcpSocket client;
    client.connectToHost(Host, quint16(Port));
    Open = client.waitForConnected(ConnectTimeout);
    client.abort();
    Answer = Open ? QCoreApplication::translate("MainWindow", "есть")
                  : QCoreApplication::translate("MainWindow", "нет");
    emit Reported(Open, Answer);
}
