#pragma once

#include <QString>
#include <QThread>

// Checks in the background whether a device accepts connections on its telnet port.
// It only connects and closes; nothing is sent. Fill the fields, connect to Reported
// and start it; the thread deletes itself when done.
class TelnetTSyncThread : public QThread {
    Q_OBJECT
public:
    explicit TelnetTSyncThread(QObject* parent = nullptr);

    QString Host;
    int Port = 23;
    int ConnectTimeout = 2000; // ms
    bool Open = false;         // the port took the connection
    QString Answer;            // for the status bar: "есть" or "нет"

signals:
    void Reported(bool open, const QString& answer);

protected:
    void run() override;
};
