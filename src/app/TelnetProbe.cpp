#include "app/TelnetProbe.h"

#include <QTcpSocket>

TelnetTSyncThread::TelnetTSyncThread(QObject* parent) : QThread(parent) {
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TelnetTSyncThread::run() {
    QTcpSocket client;
    client.connectToHost(Host, quint16(Port));
    if (client.waitForConnected(ConnectTimeout)) {
        Answer = QStringLiteral("есть");
        client.abort();
    } else {
        Answer = QStringLiteral("нет");
    }
    emit Reported(Answer);
}
