// Live video and the focus measure: the window's side of VideoTSyncThread.
#include "ui/Unit1.h"

#include "media/VideoTSyncThread.h"
#include "protocol/PasswordHash.h"
#include "session/DeviceSession.h"
#include "ui/FocusAssistantBar.h"
#include "ui/StopWorker.h"
#include "ui/TextAreas.h"
#include "ui/VideoWidgets.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

void TForm1::BuildVideoControls() {
    SobelJvGradientProgressBar = Named<GradientBar>("SobelJvGradientProgressBar");
    SobelLabel = Named<ClickLabel>("SobelLabel");
    SobelLabel->setAlignment(Qt::AlignCenter);
    QFont font = SobelLabel->font();
    font.setBold(true);
    font.setPixelSize(13);
    SobelLabel->setFont(font);
    // Yellow bold text on a transparent ground lets the label show over the bar it shares a cell
    // with.
    SobelLabel->setStyleSheet(QStringLiteral("color: yellow; background: transparent;"));
    // The assistant sits at the right of the bar and its label, on the label's ground.
    FocusAssistantPanel = new FocusAssistantBar(SobelPanel);
    FocusAssistantPanel->setAutoFillBackground(true);
    QPalette ground = FocusAssistantPanel->palette();
    ground.setColor(QPalette::Window, QColor(48, 48, 48));
    ground.setColor(QPalette::WindowText, QColor(255, 230, 0));
    ground.setColor(QPalette::ButtonText, QColor(120, 230, 120));
    FocusAssistantPanel->setPalette(ground);
    // The bar and the label share cell (0,0), and the label is added later, so it lies over the
    // bar. Column 0 takes all spare width.
    auto* stack = new QGridLayout(SobelPanel);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(SobelJvGradientProgressBar, 0, 0);
    stack->addWidget(SobelLabel, 0, 0);
    stack->addWidget(FocusAssistantPanel, 0, 1);
    stack->setColumnStretch(0, 1);

    connect(VideoButton, &QPushButton::clicked, this, &TForm1::VideoButtonClick);
    connect(PhotoButton, &QPushButton::clicked, this, &TForm1::PhotoButtonClick);
    connect(GetSnapButton, &QPushButton::clicked, this, &TForm1::GetSnapButtonClick);
    connect(WebSnapButton, &QPushButton::clicked, this, &TForm1::WebSnapButtonClick);
    connect(RtspPlayButton, &QPushButton::clicked, this, &TForm1::RtspPlayButtonClick);
    connect(FPSTimer, &QTimer::timeout, this, &TForm1::FPSTimerTimer);
    connect(FocusTrack, &QSlider::valueChanged, this, &TForm1::FocusTrackChange);
    connect(SobelLabel, &ClickLabel::doubleClicked, this, &TForm1::SobelLabelDblClick);
    // Video.Sobel follows the check box at once, while the statistics tick reads the box itself.
    connect(Sobel, &QCheckBox::toggled, this, [this](bool on) { Video.Sobel = on; });
    // Video.FocusTrack starts at the slider's value, and later changes come through
    // FocusTrackChange.
    Video.FocusTrack = FocusTrack->value();
}

void TForm1::VideoButtonClick() {
    // A click toggles the video: a running thread is stopped, otherwise one is started. Nothing
    // happens without an open session.
    if (!SessionOpen())
        return;
    if (VideoThread)
        StopVideoTask();
    else
        StartVideoTask();
}

void TForm1::StartVideoTask() {
    if (VideoThread)
        return;
    // A photo requested in an earlier run is dropped before the new thread starts.
    Video.PhotoRequested = false;
    KeepFreedMemorySmall();
    auto* t = new VideoTSyncThread;
    t->Host = Session->Host();
    t->Port = Session->Port();
    t->User = User->text();
    // The thread gets the password through PasswordHash, not the edit's raw text.
    t->Pass = PasswordHash(Password->text());
    // qMax turns a combo box with no selection (index -1) into channel 0.
    t->SetStream(StreamType->currentText(), qMax(Channel->currentIndex(), 0));
    bool ok = false;
    const int connectTimeout = EditTCP_ConnectTimeout->text().toInt(&ok);
    // An unreadable time-out falls back to 3000 ms. A negative number is passed on as it is.
    t->ConnectTimeout = ok ? connectTimeout : 3000;
    const int readTimeout = EditTCP_ReadTimeout->text().toInt(&ok);
    t->ReadTimeout = ok ? readTimeout : 3000;
    t->HardWare = HardWare->text();
    t->CloudID = CloudID->text();
    t->Shared = m_videoShared;

    // The video area: made here, on the window's thread, before the thread draws into it.
    auto* column = static_cast<QVBoxLayout*>(Panel4->layout());
    VideoStatusPanel = Named<QLabel>("VideoStatusPanel", VideoText::tr("Соединение..."));
    VideoStatusPanel->setFixedHeight(22);
    QFont font = VideoStatusPanel->font();
    font.setPointSize(10);
    VideoStatusPanel->setFont(font);
    VideoStatusPanel->setAutoFillBackground(true);
    QPalette pal = VideoStatusPanel->palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    pal.setColor(QPalette::WindowText, Qt::black);
    VideoStatusPanel->setPalette(pal);
    // The status line goes to the top of the column.
    column->insertWidget(0, VideoStatusPanel);
    VideoPanel = new VideoPanelWidget(Video);
    // SDL draws into an X window; on other platforms (Wayland, offscreen) the thread draws
    // into images that the panel paints.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        VideoPanel->UseImages();
    VideoPanel->setObjectName(QStringLiteral("VideoPanel"));
    // The panel starts one pixel high. KeepVideoAspect sets its real height once pictureSize gives
    // the picture's ratio.
    VideoPanel->setFixedHeight(1);
    // The panel goes right below SobelPanel.
    column->insertWidget(column->indexOf(SobelPanel) + 1, VideoPanel);
    connect(VideoPanel, &VideoPanelWidget::resized, this, &TForm1::KeepVideoAspect);
    // Values over another region do not compare with the last ones: the assistant and the
    // label's best value start anew, as after a double click on the label.
    connect(VideoPanel, &VideoPanelWidget::regionChanged, this, [this] {
        FocusAssistantPanel->Clear();
        SobelLabelDblClick();
    });
    FocusAssistantPanel->Clear();
    // A zero aspect makes KeepVideoAspect do nothing until the first pictureSize arrives.
    m_videoAspect = 0;
    repaint();
    if (!VideoPanel->UsesImages()) {
        // On xcb the thread gets the panel's native window id. Elsewhere it draws into images that
        // pictureImage carries to ShowImage.
        t->NativeWindow = quintptr(VideoPanel->winId());
    } else {
        t->DrawImages = true;
        connect(t, &VideoTSyncThread::pictureImage, VideoPanel, &VideoPanelWidget::ShowImage);
    }

    // Each start takes a new generation, and VideoThreadEnded raises it too. The finished handler
    // of an older thread therefore does nothing. A thread started as generation 3 and then stopped
    // finds m_videoGeneration at 4 when it finishes.
    const int generation = ++m_videoGeneration;
    connect(t, &VideoTSyncThread::sessionStarted, this, [this] { FPSTimer->start(1000); });
    connect(t, &VideoTSyncThread::streaming, this, [this] {
        VideoButton->setText(VideoText::tr("Stop Video"));
        VideoButton->repaint();
        PhotoButton->setEnabled(true);
    });
    connect(t, &VideoTSyncThread::pictureSize, this, [this](int w, int h) {
        // The ratio is width over height, or 0 for a zero height: 1920x1080 gives about 1.78.
        m_videoAspect = h > 0 ? double(w) / h : 0;
        KeepVideoAspect();
    });
    connect(t, &VideoTSyncThread::statusLine, this, [this](const QString& text, bool late) {
        if (!VideoStatusPanel)
            return;
        // Text and colour are set only when they change, so identical status lines cause no new
        // set. A late status is drawn in red.
        if (VideoStatusPanel->text() != text)
            VideoStatusPanel->setText(text);
        QPalette p = VideoStatusPanel->palette();
        const QColor colour = late ? Qt::red : Qt::black;
        if (p.color(QPalette::WindowText) != colour) {
            p.setColor(QPalette::WindowText, colour);
            VideoStatusPanel->setPalette(p);
        }
    });
    connect(t, &VideoTSyncThread::focusMeasured, this, [this](int min, int value, int max) {
        SobelJvGradientProgressBar->setMaximum(max);
        SobelJvGradientProgressBar->setPosition(value);
        SobelJvGradientProgressBar->setMinimum(min);
        const QString text = FocusLabelText(min, value, max);
        if (SobelLabel->text() != text)
            SobelLabel->setText(text);
        // The bar and the label follow every measure, and the panel shows itself on the first one.
        if (SobelPanel->isHidden())
            SobelPanel->setVisible(true);
    });
    connect(t, &VideoTSyncThread::focusSample, FocusAssistantPanel,
            [this](qint64, int value) { FocusAssistantPanel->Take(value); });
    connect(t, &VideoTSyncThread::focusOff, this, [this] {
        // focusOff clears the assistant and hides the whole Sobel panel, bar and label included.
        FocusAssistantPanel->Clear();
        if (!SobelPanel->isHidden())
            SobelPanel->setVisible(false);
    });
    connect(t, &VideoTSyncThread::photoSaved, this, [this](const QString& path) {
        LogStatusBar(VideoText::tr("Фото: %1").arg(QFileInfo(path).fileName()));
    });
    // A failed photo is written to the log area, not shown in a message box.
    connect(t, &VideoTSyncThread::photoFailed, this,
            [this](const QString& text) { LogMemo1->appendPlainText(text); });
    // A thread that ends by itself (a lost connection, a failure) leaves the idle state.
    connect(t, &QThread::finished, this, [this, generation] {
        if (generation == m_videoGeneration && VideoThread)
            VideoThreadEnded();
    });
    VideoThread = t;
    t->start();
}

void TForm1::StopVideoTask() {
    if (VideoThread)
        VideoThreadEnded();
}

void TForm1::VideoThreadEnded() {
    // std::exchange clears VideoThread first, so StopVideoTask and the finished handler see no
    // thread while the rest runs.
    VideoTSyncThread* t = std::exchange(VideoThread, nullptr);
    // Raising the generation keeps this thread's own finished handler from calling in again.
    ++m_videoGeneration;
    FPSTimer->stop();
    // The thread's renderer draws into the panel's window: the panel goes only after the
    // thread has ended, later if it is left to end by itself.
    if (t && VideoPanel)
        connect(t, &QThread::finished, VideoPanel, &QObject::deleteLater);
    // On true the panel is deleted now and freed memory is returned. On false it is only hidden
    // and left to the deleteLater connected above.
    if (StopWorker(t)) {
        delete VideoPanel;
        ReturnFreedMemory();
    } else if (VideoPanel)
        VideoPanel->hide();
    // VideoPanel is cleared in both cases, so a later pictureSize or resize finds no panel and
    // returns.
    VideoPanel = nullptr;
    delete VideoStatusPanel;
    VideoStatusPanel = nullptr;
    SobelPanel->setVisible(false);
    VideoButton->setText(VideoText::tr("Start Video"));
    PhotoButton->setEnabled(false);
    Video.PhotoRequested = false;
    Video.Pressed = false;
}

void TForm1::KeepVideoAspect() {
    if (!VideoPanel || m_videoAspect <= 0)
        return;
    // Height is width divided by the ratio, rounded: a panel 640 wide at 16:9 gets 360.
    const int height = int(std::nearbyint(VideoPanel->width() / m_videoAspect));
    if (VideoPanel->height() != height)
        VideoPanel->setFixedHeight(height);
}

void TForm1::VideoStreamChanged() {
    // A running thread switches stream and channel in place. Without a thread the choice is read
    // at the next start.
    if (SessionOpen() && VideoThread)
        VideoThread->SetStream(StreamType->currentText(), qMax(Channel->currentIndex(), 0));
}

void TForm1::PhotoButtonClick() {
    // This only sets Video.PhotoRequested, which is cleared again on each start and stop.
    if (SessionOpen() && VideoThread)
        Video.PhotoRequested = true;
}

void TForm1::FPSTimerTimer() {
    // This runs each second while FPSTimer runs. The timer starts on sessionStarted and stops in
    // VideoThreadEnded.
    StatisticsTick(Video, Sobel->isChecked());
}

void TForm1::FocusTrackChange(int position) {
    FocusLabel->setText(FocusPrecisionText(position));
    Video.FocusTrack = position;
}

void TForm1::SobelLabelDblClick() {
    // Zeroing the three values restarts the range shown by the label. A region change of the video
    // panel also calls this.
    Video.SobelMin = 0;
    Video.SobelValue = 0;
    Video.SobelMax = 0;
}
