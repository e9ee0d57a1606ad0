#include "app/TelnetProbe.h"

#include <QTcpSocket>

TelnetTSyncThread::TelnetTSyncThread(QObject* parent) : QThread(parent) {
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TelnetTSyncThread::run() {
    QTcpSocket client;
    client.connectToHost(Host, quint16(Port));
    Open = client.waitForConnected(ConnectTimeout);
    client.abort();
    Answer = Open ? QStringLiteral("есть") : QStringLiteral("нет");
    emit Reported(Open, Answer);
}
