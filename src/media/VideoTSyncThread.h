#pragma once

#include "media/MonitorConnection.h"

#include <QMutex>
#include <QThread>

#include <atomic>
#include <memory>

struct VideoShared;

// The live video of one channel: a connection and login of its own, the claimed and
// started monitor, the stream decoded and drawn into the video panel's native window.
// Its fields are set before start(); it touches no widget: what the window should show
// leaves through the signals, which the window receives on its own thread.
class VideoTSyncThread : public QThread {
    Q_OBJECT
public:
    explicit VideoTSyncThread(QObject* parent = nullptr);
    ~VideoTSyncThread() override;

    QString Host;
    quint16 Port = 34567;
    QString User;
    QString Pass; // the password's hash
    int ConnectTimeout = 3000;
    int ReadTimeout = 3000;
    // The video panel's native window that SDL draws into; 0 for none.
    quintptr NativeWindow = 0;
    // Without a native window: draw into images the window paints (pictureImage); false
    // runs without drawing.
    bool DrawImages = false;
    std::shared_ptr<VideoShared> Shared; // shared with the window, which it may outlive
    // Named into photo file names.
    QString HardWare;
    QString CloudID;

    // The stream to show; a change while running opens a new session for it.
    void SetStream(const QString& streamType, int channel);
    QString StreamType() const;
    int Channel() const;
    std::atomic<bool> ReConnect{false};

    // The last text handed to the status hook.
    QString StringMessage() const;

signals:
    void statusMessage(const QString& text);
    // A session begins: the statistics timer runs from here.
    void sessionStarted();
    // It logged in and the stream runs: the buttons follow.
    void streaming();
    void pictureSize(int width, int height);
    void statusLine(const QString& text, bool late);
    void focusMeasured(int min, int value, int max);
    // The same measure with the number of the picture in its stream (1 = the first).
    void focusSample(qint64 picture, int value);
    void focusOff();
    // A drawn picture in image mode (see VideoOutput::OpenImage); the receiver clears
    // VideoShared::ImagePending when it has taken it.
    void pictureImage(const QByteArray& pixels, int width, int height);
    void photoSaved(const QString& path);
    void photoFailed(const QString& text);

protected:
    void run() override;

private:
    void Hook(const QString& text);
    bool StopAsked() const;

    mutable QMutex m_mutex;
    QString m_streamType = QStringLiteral("Main");
    int m_channel = 0;
    QString m_message;
};
