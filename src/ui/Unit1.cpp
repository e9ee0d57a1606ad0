/*
 * Builds the main window and runs its start-up and shutdown. The build is split: BuildFrame makes
 * the panels, the tab sheets, the status bar and the System page, and BuildRest makes the other
 * pages, the session, search and timers, the connections and the start from the settings file.
 * With Start::FirstPageFirst, BuildRest waits for the first paint or for the 500 ms fallback in
 * showEvent. Closing runs through closeEvent, which asks first unless EndBySignal has set
 * m_endBySignal, then writes the settings and stops the connections and timers.
 */
#include "ui/Unit1.h"

#include "app/ProgramFolder.h"
#include "discovery/DeviceListModel.h"
#include "discovery/UdpSearch.h"
#include "events/AlarmEvents.h"
#include "media/VideoTSyncThread.h"
#include "session/DeviceSession.h"
#include "ui/BulkRun.h"
#include "ui/DeviceGrid.h"
#include "ui/DoubleClick.h"
#include "ui/FleetWindowRun.h"
#include "ui/KeyFilters.h"
#include "ui/Prompts.h"
#include "ui/TextAreas.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Widgets.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTcpSocket>
#include <QTimer>

#include <QVBoxLayout>
#include <memory>

namespace {

// Marked with QT_TRANSLATE_NOOP under the MainWindow context; they are translated only where the
// title is set, by MainWindowText::tr, whose context is the same.
const char* const WindowCaption =
    QT_TRANSLATE_NOOP("MainWindow", "Torvin_LQ Portable version (2020)");
const char* const MakersCredit = QT_TRANSLATE_NOOP("MainWindow", " - made by the Torvin_LQ team");

// Drawn at run time at 121 x 49, the fixed size of HeaderImage, so the scaled label shows it
// unstretched.
QPixmap HeaderPicture() {
    QPixmap pm(121, 49);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 121, 49);
    g.setColorAt(0, QColor(18, 52, 96));
    g.setColorAt(1, QColor(40, 120, 190));
    p.fillRect(pm.rect(), g);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(17);
    p.setFont(f);
    p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("Torvin_LQ"));
    return pm;
}

} // namespace

// BuildFrame runs in both modes, so the frame, the status bar and the System page always exist
// when the constructor returns; Built() tells whether the other pages, the session and the timers
// do too.
TForm1::TForm1(QWidget* parent, Start start) : QMainWindow(parent) {
    BuildFrame();
    if (start == Start::Whole)
        BuildRest();
    else
        m_restPending = true; // built once the window has been drawn the first time
}

// The runs are deleted here, before the base class destructors tear down the widget children, so
// each run ends while the widgets it works with are still alive.
TForm1::~TForm1() {
    // A run over the devices still going is cancelled (its BulkRun needs the widgets).
    for (FleetWindowRun* run : findChildren<FleetWindowRun*>(Qt::FindDirectChildrenOnly))
        delete run;
    // The video and update workers are stopped while the window is whole; the exchange log sink
    // set in BuildRest is then cleared, so later exchange log lines no longer reach this window.
    StopVideoTask();
    StopUpdateTask();
    SetExchangeLogSink(nullptr);
}

// Lays out a zero-margin column: the top panel, a middle row where the device area takes all spare
// width beside the 502 pixel tab widget, and the bottom panel. The eight sheets are created empty,
// their tab indexes 0 to 7 following the array order.
void TForm1::BuildFrame() {
    setObjectName(QStringLiteral("Form1"));
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    BuildTopPanel();
    outer->addWidget(Panel3);

    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(2);
    BuildDeviceArea();
    middle->addWidget(Panel4, 1);

    PageControl1 = Named<QTabWidget>("PageControl1");
    PageControl1->setTabPosition(QTabWidget::East);
    PageControl1->setFixedWidth(502);
    PageControl1->setUsesScrollButtons(false);
    // sheet holds the address of the member field, so the loop below stores each new sheet
    // straight into TabSheet1 to TabSheet8.
    struct Page {
        QWidget** sheet;
        const char* name;
        QString caption;
    };
    const Page pages[] = {
        {&TabSheet1, "TabSheet1", MainWindowText::tr("System")},
        {&TabSheet2, "TabSheet2", MainWindowText::tr("Camera")},
        {&TabSheet3, "TabSheet3", MainWindowText::tr("Network")},
        {&TabSheet4, "TabSheet4", MainWindowText::tr("Alarm")},
        {&TabSheet5, "TabSheet5", MainWindowText::tr("PTZ")},
        {&TabSheet6, "TabSheet6", MainWindowText::tr("Settings")},
        {&TabSheet7, "TabSheet7", MainWindowText::tr("Тест")},
        {&TabSheet8, "TabSheet8", MainWindowText::tr("Log")},
    };
    for (const Page& p : pages) {
        *p.sheet = Named<QWidget>(p.name);
        PageControl1->addTab(*p.sheet, p.caption);
    }
    middle->addWidget(PageControl1);
    outer->addLayout(middle, 1);

    BuildBottomPanel();
    outer->addWidget(Panel1);
    setCentralWidget(central);

    BuildStatusBar();

    // The page that shows first; the others wait for BuildRest.
    BuildSystemTab();

    setWindowTitle(MainWindowText::tr(WindowCaption) + MainWindowText::tr(MakersCredit));
    // The bar's height is added on top of 640, so the panels above it keep 640 pixels whatever
    // height the style gives the status bar.
    resize(1080, 640 + statusBar()->sizeHint().height());
    // The window is centred in the primary screen's available area, which leaves out task bars;
    // with no primary screen the window system places it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
}

// The flag is cleared before anything is built, so a call to BuildRestIfPending from an event
// handled during the build does not start a second one. ConnectFrame needs every page and the
// session, search and timers; the log sink needs LogMemo1; FormCreate comes last because it fills
// the controls from the settings file.
void TForm1::BuildRest() {
    m_restPending = false;
    BuildCameraTab();
    BuildNetworkTab();
    BuildAlarmTab();
    BuildSettingsTab();
    BuildTestTab();
    BuildLogTab();

    Session = new DeviceSession(this);
    Session->SetHooks(this);
    // IdTCPClient is the session's own socket and TimerUDP the search's own timer, not new
    // objects.
    IdTCPClient = Session->Socket();
    IdTCPClientStream = Named<QTcpSocket>("IdTCPClientStream", this);
    Search = new UdpSearch(this);
    TimerUDP = Search->Timer();
    TimerKeepAlive = Named<QTimer>("TimerKeepAlive", this);
    // 3 s is only the start value; RestartKeepAlive replaces it with KeepAliveInterval seconds
    // once a login has set them, so 20 gives 20000 ms.
    TimerKeepAlive->setInterval(3000);
    // A coarse timer fires up to 5 % early; the keep-alive must wait the whole interval.
    TimerKeepAlive->setTimerType(Qt::PreciseTimer);
    FPSTimer = Named<QTimer>("FPSTimer", this);
    FPSTimer->setInterval(1000);

    Form2 = new TForm2(this);
    Form3 = new TForm3(this);

    ConnectFrame();
    BuildVideoControls();
    BindSessionControls();
    SetExchangeLogSink(this);

    FormCreate();
}

void TForm1::paintEvent(QPaintEvent* event) {
    QMainWindow::paintEvent(event);
    // The first picture of the window is on the screen once this paint is flushed; the
    // rest of the window is built right after it.
    if (m_restPending && !m_restScheduled) {
        m_restScheduled = true;
        // The picture goes out to the display when the event loop has nothing left to do
        // and is about to wait: the rest is built from then on.
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = connect(QAbstractEventDispatcher::instance(),
                        &QAbstractEventDispatcher::aboutToBlock, this, [this, once] {
                            // aboutToBlock fires every time the loop goes idle; dropping the
                            // connection at the first emission keeps BuildRestIfPending from being
                            // queued on every idle. The handle sits in a shared_ptr so the lambda
                            // can hold it before connect returns it.
                            disconnect(*once);
                            // A zero timer rather than a direct call, so the long build runs as an
                            // ordinary event once the dispatcher's aboutToBlock notification has
                            // returned.
                            QTimer::singleShot(0, this, &TForm1::BuildRestIfPending);
                        });
    }
}

// Reached from the idle hook, from the 500 ms fallback in showEvent and from closeEvent; whichever
// comes first builds, and the others find m_restPending false and do nothing.
void TForm1::BuildRestIfPending() {
    if (m_restPending)
        BuildRest();
}

void TForm1::BuildTopPanel() {
    Panel3 = Named<QFrame>("Panel3");
    Panel3->setFixedHeight(49);
    Panel3->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(Panel3);
    row->setContentsMargins(4, 2, 0, 2);
    row->setSpacing(4);

    // Puts the caption above the widget in a column of its own; a width of 0 or less leaves the
    // widget's width to the layout, and any other width fixes it.
    auto labelled = [row](QWidget* w, const QString& caption, int width) {
        auto* box = new QVBoxLayout;
        box->setSpacing(0);
        box->addWidget(CaptionFor(w, caption));
        box->addWidget(w);
        if (width > 0)
            w->setFixedWidth(width);
        row->addLayout(box);
    };

    User = Named<QLineEdit>("User", QStringLiteral("admin"));
    RefuseQuoteBreakers(User); // the name goes into every login as a quoted value
    Password = Named<QLineEdit>("Password");
    Password->setEchoMode(QLineEdit::Password);
    NewPassword = Named<QLineEdit>("NewPassword");
    NewPassword->setEchoMode(QLineEdit::Password);
    ChangePassButton = PushButton("ChangePassButton", MainWindowText::tr("Change"));
    labelled(User, MainWindowText::tr("User"), 80);
    labelled(Password, MainWindowText::tr("Password"), 80);
    labelled(NewPassword, MainWindowText::tr("New password"), 80);
    row->addWidget(ChangePassButton, 0, Qt::AlignBottom);
    row->addSpacing(8);

    StartIP = Named<IpEdit>("StartIP");
    AutorenumButton = PushButton("AutorenumButton", MainWindowText::tr("Autorenum"));
    labelled(StartIP, MainWindowText::tr("Start IP"), 100);
    row->addWidget(AutorenumButton, 0, Qt::AlignBottom);
    row->addSpacing(8);

    SelectInterfaces = Named<QComboBox>("SelectInterfaces");
    SelectIP = Named<QComboBox>("SelectIP");
    InstallNoTypingFilter(SelectInterfaces);
    InstallNoTypingFilter(SelectIP);
    labelled(SelectInterfaces, MainWindowText::tr("Interface"), 220);
    labelled(SelectIP, MainWindowText::tr("IP"), 120);
    row->addStretch(1);

    HeaderImage = Named<QLabel>("HeaderImage");
    HeaderImage->setFixedSize(121, 49);
    HeaderImage->setScaledContents(true);
    HeaderImage->setPixmap(HeaderPicture());
    row->addWidget(HeaderImage);
}

void TForm1::BuildDeviceArea() {
    Panel4 = Named<QFrame>("Panel4");
    auto* col = new QVBoxLayout(Panel4);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    SobelPanel = Named<QFrame>("SobelPanel");
    SobelPanel->setFixedHeight(24);
    col->addWidget(SobelPanel);

    BuildDeviceTable();
    col->addWidget(Table, 1);

    PopupMenu1 = Named<QMenu>("PopupMenu1", this);
    // Each entry holds a name, a caption left untranslated here and a handler; the caption is
    // translated by DeviceListText::tr, whose context matches the QT_TRANSLATE_NOOP entries. Add,
    // Import, Export and Sort share their handlers with the buttons of the same names below.
    struct Item {
        const char* name;
        const char* caption;
        void (TForm1::*handler)();
    };
    const Item items[] = {
        {"SelectAll", QT_TRANSLATE_NOOP("DeviceList", "Select All"), &TForm1::SelectAllClick},
        {"CancelAll", QT_TRANSLATE_NOOP("DeviceList", "Cancel All"), &TForm1::CancelAllClick},
        {"AddTable", QT_TRANSLATE_NOOP("DeviceList", "Add"), &TForm1::AddTableClick},
        {"EditTable", QT_TRANSLATE_NOOP("DeviceList", "Edit"), &TForm1::EditTableClick},
        {"DeleteTable", QT_TRANSLATE_NOOP("DeviceList", "Delete"), &TForm1::DeleteTableClick},
        {"ClearTable", QT_TRANSLATE_NOOP("DeviceList", "Clear"), &TForm1::ClearTableClick},
        {"ImportTable", QT_TRANSLATE_NOOP("DeviceList", "Impport"), &TForm1::ImportTableClick},
        {"ExportTable", QT_TRANSLATE_NOOP("DeviceList", "Export"), &TForm1::ExportTableClick},
        {"SortTable", QT_TRANSLATE_NOOP("DeviceList", "Sort"), &TForm1::SortTableClick}};
    for (const Item& it : items) {
        QAction* a = PopupMenu1->addAction(DeviceListText::tr(it.caption));
        a->setObjectName(QString::fromLatin1(it.name));
        connect(a, &QAction::triggered, this, it.handler);
    }

    Panel5 = Named<QFrame>("Panel5");
    auto* bar = new QHBoxLayout(Panel5);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(4);
    ScanButton = PushButton("ScanButton", DeviceListText::tr("Scan"));
    Add = PushButton("Add", DeviceListText::tr("Add"));
    Import = PushButton("Import", DeviceListText::tr("Import"));
    Export = PushButton("Export", DeviceListText::tr("Export"));
    Sorting = PushButton("Sorting", DeviceListText::tr("Sort"));
    for (QPushButton* b : {ScanButton, Add, Import, Export, Sorting})
        bar->addWidget(b);
    // BuildTemplateMenu creates TemplateButton, so it must run before the button is added to the
    // bar.
    BuildTemplateMenu();
    bar->addWidget(TemplateButton);
    bar->addStretch(1);
    FocusLabel = Named<QLabel>("FocusLabel", VideoText::tr("Precision: 50%"));
    FocusTrack = Named<QSlider>("FocusTrack", Qt::Horizontal);
    FocusTrack->setRange(5, 9);
    FocusTrack->setValue(5);
    FocusTrack->setFixedWidth(90);
    Sobel = Named<QCheckBox>("Sobel", VideoText::tr("Focus"));
    bar->addWidget(FocusLabel);
    bar->addWidget(FocusTrack);
    bar->addWidget(Sobel);
    col->addWidget(Panel5);
}

// A 27 pixel strip: the video and snapshot buttons on the left, a stretch, then the stream type
// and channel boxes with their captions and the program's own buttons on the right.
void TForm1::BuildBottomPanel() {
    Panel1 = Named<QFrame>("Panel1");
    Panel1->setFixedHeight(27);
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(4);
    RtspPlayButton = PushButton("RtspPlayButton", VideoText::tr("VLC RTSP"));
    WebSnapButton = PushButton("WebSnapButton", VideoText::tr("WEB Snap"));
    GetSnapButton = PushButton("GetSnapButton", VideoText::tr("JPEG Snap"));
    VideoButton = PushButton("VideoButton", VideoText::tr("Start Video"));
    PhotoButton = PushButton("PhotoButton", VideoText::tr("JPEG Photo"));
    for (QPushButton* b : {RtspPlayButton, WebSnapButton, GetSnapButton, VideoButton, PhotoButton})
        row->addWidget(b);
    row->addStretch(1);

    StreamType = Named<QComboBox>("StreamType");
    InstallNoTypingFilter(StreamType);
    StreamType->setFixedWidth(70);
    Channel = Named<QComboBox>("Channel");
    InstallNoTypingFilter(Channel);
    Channel->setFixedWidth(60);
    SaveParamButton = PushButton("SaveParamButton", MainWindowText::tr("Save params"));
    UpdateButton = PushButton("UpdateButton", MainWindowText::tr("Update program"));
    OpenDirButton = PushButton("OpenDirButton", MainWindowText::tr("OpenDir"));
    ExitButton = PushButton("ExitButton", MainWindowText::tr("Exit"));
    row->addWidget(CaptionFor(StreamType, VideoText::tr("Тип:")));
    row->addWidget(StreamType);
    row->addWidget(CaptionFor(Channel, VideoText::tr("Channel:")));
    row->addWidget(Channel);
    for (QPushButton* b : {SaveParamButton, UpdateButton, OpenDirButton, ExitButton})
        row->addWidget(b);
}

// Four sunken panels in the order of the Panel enumeration: connection, session id and telnet
// state at fixed widths, then the message panel, added with stretch 1, which takes the rest of the
// bar.
void TForm1::BuildStatusBar() {
    StatusBar1 = Named<QStatusBar>("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    const int widths[] = {200, 80, 80, 50};
    for (int i = 0; i < 4; ++i) {
        // Made without a parent; addWidget below makes the status bar its parent.
        m_panels[i] = new QLabel;
        m_panels[i]->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
        m_panels[i]->setMinimumWidth(widths[i]);
        m_panels[i]->setFrameShape(QFrame::Panel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        if (i < 3) {
            int width = widths[i];
            if (i == int(Panel::SessionId)) {
                // A session id ("0x" and eight hexadecimal digits) shows whole in this
                // machine's font, however wide its widest digit is.
                const QFontMetrics metrics = m_panels[i]->fontMetrics();
                int digit = 0;
                for (QChar c : QStringLiteral("0123456789ABCDEF"))
                    digit = qMax(digit, metrics.horizontalAdvance(c));
                // For example, with a widest digit of 9 pixels, 15 for "0x", a frame width of 1
                // and 7 for 'x', the need is 15 + 72 + 2 + 7 + 2 = 98, which replaces the 80
                // minimum; a narrow enough font keeps 80.
                width = qMax(width, metrics.horizontalAdvance(QStringLiteral("0x")) + 8 * digit +
                                        2 * m_panels[i]->frameWidth() +
                                        metrics.horizontalAdvance(u'x') + 2);
            }
            m_panels[i]->setFixedWidth(width);
            StatusBar1->addWidget(m_panels[i]);
        } else {
            StatusBar1->addWidget(m_panels[i], 1);
        }
    }
    setStatusBar(StatusBar1);
}

// Runs only from BuildRest: it connects widgets of every page as well as Session, Search and the
// timers, all of which must exist by then.
void TForm1::ConnectFrame() {
    connect(ExitButton, &QPushButton::clicked, this, &TForm1::ExitButtonClick);
    connect(ScanButton, &QPushButton::clicked, this, &TForm1::ScanButtonClick);
    connect(Add, &QPushButton::clicked, this, &TForm1::AddTableClick);
    connect(Import, &QPushButton::clicked, this, &TForm1::ImportTableClick);
    connect(Export, &QPushButton::clicked, this, &TForm1::ExportTableClick);
    connect(Sorting, &QPushButton::clicked, this, &TForm1::SortTableClick);
    connect(Search, &UdpSearch::deviceFound, this, &TForm1::SearchFound);
    connect(Search, &UdpSearch::listFull, this, &TForm1::SearchListFull);
    connect(Search, &UdpSearch::sendFailed, this, &TForm1::SearchSendFailed);
    connect(Search, &UdpSearch::finished, this, &TForm1::SearchEnded);
    connect(TimerKeepAlive, &QTimer::timeout, this, &TForm1::TimerKeepAliveTimer);
    connect(Session, &DeviceSession::disconnected, this, &TForm1::IdTCPClientDisconnected);
    // Every state change of the main session renders the main session again, even when the panel
    // last showed a bulk run's session.
    connect(Session, &DeviceSession::stateChanged, this, [this] { RenderSessionState(Session); });
    // A device that vanishes (switched off, unplugged) ends the session with the message a
    // device that stops answering gets.
    connect(Session, &DeviceSession::connectionLost, this, [this] {
        // The hourglass is cleared before the box, so the user is not left with a busy cursor
        // while the message waits.
        NormalCursor();
        prompts().Message(this, Prompts::Error, SessionText::tr("Ошибка обмена!"));
    });
    // A double click first offers the template differences of the cell; only when that declines
    // does TableDblClick run.
    connect(Table, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& cell) {
        if (!ShowTemplateDifferences(cell.column(), cell.row()))
            TableDblClick();
    });
    connect(PageControl1, &QTabWidget::currentChanged, this, &TForm1::PageControl1Change);
    connect(SaveParamButton, &QPushButton::clicked, this, &TForm1::SaveParamButtonClick);
    // activated, not currentIndexChanged: only a choice the user makes reaches the handlers, not
    // an index the code sets.
    connect(Channel, &QComboBox::activated, this, &TForm1::ChannelChange);
    connect(StreamType, &QComboBox::activated, this, &TForm1::StreamTypeChange);
    connect(RebootButton, &QPushButton::clicked, this, &TForm1::RebootButtonClick);
    connect(SelectInterfaces, &QComboBox::activated, this, &TForm1::SelectInterfacesChange);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(SaveLogButton, &QPushButton::clicked, this, &TForm1::SaveLogButtonClick);
    connect(SaveResultsButton, &QPushButton::clicked, this, &TForm1::SaveResultsButtonClick);
    connect(ClearButton, &QPushButton::clicked, this, &TForm1::ClearButtonClick);
    connect(CompareButton, &QPushButton::clicked, this, &TForm1::CompareButtonClick);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(OpenDirButton, &QPushButton::clicked, this, &TForm1::OpenDirButtonClick);
    connect(UpdateButton, &QPushButton::clicked, this, &TForm1::UpdateButtonClick);
    // The position comes in viewport coordinates and is mapped to the screen before the popup.
    connect(Table, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(Table->viewport()->mapToGlobal(at)); });
    connect(TelnetEnButton, &QPushButton::clicked, this, &TForm1::TelnetEnButtonClick);
    connect(Uart0EnButton, &QPushButton::clicked, this, &TForm1::Uart0EnButtonClick);
    connect(Uart1EnButton, &QPushButton::clicked, this, &TForm1::Uart1EnButtonClick);
    connect(DumpButton, &QPushButton::clicked, this, &TForm1::DumpButtonClick);
    connect(ClearMtdButton, &QPushButton::clicked, this, &TForm1::ClearMtdButtonClick);
    connect(ReadButton, &QPushButton::clicked, this, &TForm1::ReadButtonClick);
    connect(ReadButton1, &QPushButton::clicked, this, &TForm1::ReadButton1Click);
    connect(WriteButton, &QPushButton::clicked, this, &TForm1::WriteButtonClick);
    connect(WriteButton1, &QPushButton::clicked, this, &TForm1::WriteButton1Click);
    connect(ChangePassButton, &QPushButton::clicked, this, &TForm1::ChangePassButtonClick);
    OnDoubleClick(User, [this] { UserDblClick(); });
    OnDoubleClick(Password, [this] { PasswordDblClick(); });
    OnDoubleClick(NewPassword, [this] { NewPasswordDblClick(); });
    connect(AutorenumButton, &QPushButton::clicked, this, &TForm1::AutorenumButtonClick);
    connect(ResetSettingsButton, &QPushButton::clicked, this, &TForm1::ResetSettingsButtonClick);
    connect(SetCurrentTimeButton, &QPushButton::clicked, this, &TForm1::SetCurrentTimeButtonClick);
    connect(LocalUpgradeButton, &QPushButton::clicked, this, &TForm1::LocalUpgradeButtonClick);
    connect(OnlineUpgradeButton, &QPushButton::clicked, this, &TForm1::OnlineUpgradeButtonClick);
    connect(DownloadOPLogButton, &QPushButton::clicked, this, &TForm1::DownloadOPLogButtonClick);
    connect(DeleteOPLogButton, &QPushButton::clicked, this, &TForm1::DeleteOPLogButtonClick);
    connect(DownloadSettingsButton, &QPushButton::clicked, this,
            &TForm1::DownloadSettingsButtonClick);
    connect(UploadSettingsButton, &QPushButton::clicked, this, &TForm1::UploadSettingsButtonClick);
    connect(WiFiScanButton, &QPushButton::clicked, this, &TForm1::WiFiScanButtonClick);
    // Qt numbers the Wi-Fi rows from 0 and passes the row first; WifiTableSelectCell takes the
    // column first and counts the header as row 0, so Qt's row 0 becomes row 1.
    connect(WifiTable, &QTableWidget::currentCellChanged, this,
            [this](int row, int column) { WifiTableSelectCell(column, row + 1); });
    connect(WifiTable, &QTableWidget::cellDoubleClicked, this, &TForm1::WifiTableDblClick);
    connect(IPSetButton, &QPushButton::clicked, this, &TForm1::IPSetButtonClick);
    connect(WiFiIPSetButton, &QPushButton::clicked, this, &TForm1::WiFiIPSetButtonClick);
    connect(IPDefaultButton, &QPushButton::clicked, this, &TForm1::IPDefaultButtonClick);
    connect(CopyDNSButton, &QPushButton::clicked, this, &TForm1::CopyDNSButtonClick);
    connect(GoogleDNSButton, &QPushButton::clicked, this, &TForm1::GoogleDNSButtonClick);
    connect(EventEnButton, &QPushButton::clicked, this, &TForm1::EventEnButtonClick);
    connect(EventClearButton, &QPushButton::clicked, this, &TForm1::EventClearButtonClick);
    connect(DVRChannel, &QPushButton::clicked, this, &TForm1::DVRChannelClick);
}

// ReadSettingsFile comes first, so CheckUpdate, CheckOpenTableFile and ListFileName hold the saved
// values when they are tested below.
void TForm1::FormCreate() {
    ReadSettingsFile();
    UpdateButton->setEnabled(false);
    // The Test and Log pages stay built and connected, but their tabs are hidden, as are the
    // service buttons whose slots do nothing.
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet7), false);
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet8), false);
    for (QWidget* w : std::initializer_list<QWidget*>{TelnetEnButton, Uart0EnButton, Uart1EnButton,
                                                      DumpButton, DumpPart, ClearMtdButton})
        w->setVisible(false);

    WifiTable->setRowCount(0);
    WifiTable->setColumnCount(5);
    WifiTable->setHorizontalHeaderLabels(
        {NetworkPageText::tr(" SSID"), NetworkPageText::tr(" RSSI"), NetworkPageText::tr(" Ch"),
         NetworkPageText::tr(" Auth"), NetworkPageText::tr(" Type")});
    // The device table's header texts come from the device list model.
    EventTable->setRowCount(0);
    EventTable->setColumnCount(4);
    EventTable->setHorizontalHeaderLabels({AlarmPageText::tr(" Дата"), AlarmPageText::tr(" Тип"),
                                           AlarmPageText::tr(" Канал"),
                                           AlarmPageText::tr(" Статус")});

    SetDefault(PageReset::All);
    PageControl1->setCurrentWidget(TabSheet1);
    ReadLanInterfaces();
    if (CheckUpdate->isChecked())
        StartUpdateTask();
    if (CheckOpenTableFile->isChecked() && !ListFileName.isEmpty())
        ImportTableFile(ListFileName);
    // Once the window shows: a run cut short last time is offered for resumption.
    QTimer::singleShot(0, this, &TForm1::OfferFleetResume);
}

bool TForm1::SessionOpen() const {
    return Session->IsConnected();
}

void TForm1::FormShow() {
    SobelPanel->setVisible(false);
}

// Integer division of what the four leading columns and a 10 pixel margin leave: a table 800 wide
// with columns of 30, 120, 60 and 100 gives (800 - 310 - 10) / 3 = 160. A narrow table can give 0
// or less; FormResize raises it to 20.
int TForm1::StretchColumnWidth(int tableWidth, int w0, int w1, int w2, int w3) {
    return (tableWidth - w0 - w1 - w2 - w3 - 10) / 3;
}

void TForm1::FormResize() {
    // While a run's results show, their column keeps the room it needs; otherwise the
    // MAC, Cloud ID and name columns share the width.
    if (!Table->isColumnHidden(DeviceListModel::Result)) {
        // need is the widest text among the rows that hold a result; rows without one add nothing,
        // and with none at all 0 is passed.
        int need = 0;
        for (int r = 0; r < TableStrings->Count(); ++r)
            if (const std::optional<RowResult> result = TableStrings->ResultOf(r))
                need = qMax(need, ResultTextWidth(*result));
        FitResultColumn(need);
    } else {
        const int w =
            StretchColumnWidth(Table->width(), Table->columnWidth(0), Table->columnWidth(1),
                               Table->columnWidth(2), Table->columnWidth(3));
        for (int c = DeviceListModel::Mac; c <= DeviceListModel::Name; ++c)
            Table->setColumnWidth(c, qMax(w, 20));
    }

    // The Wi-Fi group and table, the exchange log and the event table take the height
    // the page leaves them through their layouts' stretch, so they follow the window.
    HeaderImage->update();
    update();
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The children are laid out after the window's own resize; size the columns then.
    QTimer::singleShot(0, this, &TForm1::FormResize);
    // Sized once now as well, from the old child geometry, so the columns do not wait an event
    // cycle; the timer corrects them after the layout.
    FormResize();
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // showEvent also fires when a hidden or minimised window is shown again; m_shown limits
    // FormShow and the fallback to the first time.
    if (!m_shown) {
        m_shown = true;
        FormShow();
        // Should the window not be drawn soon (hidden by the desktop), the rest is built
        // all the same.
        if (m_restPending)
            QTimer::singleShot(500, this, &TForm1::BuildRestIfPending);
    }
}

// The settings are written first; when that fails nothing is stopped, and false lets closeEvent
// keep the window open with its connection intact.
bool TForm1::FormClose() {
    if (!WriteSettingsFile())
        return false;
    Session->Disconnect();
    IdTCPClientStream->abort();
    TimerUDP->stop();
    TimerKeepAlive->stop();
    FPSTimer->stop();
    Search->StopListening();
    return true;
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Closed before its first picture was drawn (a signal at start): the settings and the
    // workers the close handles need the whole window.
    BuildRestIfPending();
    // A close already accepted is accepted again without asking or writing the settings a second
    // time.
    if (m_closed) {
        event->accept();
        return;
    }
    if (m_endBySignal) {
        // What the questions of a close would lead to when answered "yes".
        if (BulkRunning())
            m_bulkRun->RequestStop();
        // Marking a running transfer as abandoned makes it end without its failure message, as
        // when the user ends the session.
        m_transferAbandoned = m_transferAbandoned || Session->State() == SessionState::Transferring;
        Session->Disconnect();
        NormalCursor();
        FormClose(); // a value that cannot be written cannot be corrected now either
    } else if (!FormCloseQuery() || !FormClose()) {
        event->ignore();
        return;
    }
    m_closed = true;
    event->accept();
}

void TForm1::EndBySignal() {
    // Every event loop ends, so that nothing waits for an answer (a question shown from
    // here on is not answered), and the program ends once the close below is done.
    QCoreApplication::exit(0);
    // Set before close(), so that closeEvent takes the branch without questions.
    m_endBySignal = true;
    // The workers are all asked at once, so that their ends overlap.
    const QList<QThread*> workers = {VideoThread, AlarmThread, m_updateRunning.data()};
    for (QThread* t : workers)
        if (t)
            t->requestInterruption();
    close();
}

void TForm1::ExitButtonClick() {
    close();
}

void TForm1::OpenDirButtonClick() {
    prompts().OpenWithDefault(ProgramFolder());
}

void TForm1::GoHomeClick() {
    prompts().OpenWithDefault(HomePage);
}

void TForm1::TelnetEnButtonClick() {}
void TForm1::Uart0EnButtonClick() {}
void TForm1::Uart1EnButtonClick() {}
void TForm1::DumpButtonClick() {}
void TForm1::ClearMtdButtonClick() {}
void TForm1::ReadButtonClick() {}
void TForm1::ReadButton1Click() {}
void TForm1::WriteButtonClick() {}
void TForm1::WriteButton1Click() {}

// Indexes outside 0 to 3 give an empty string; SetPanelText ignores them the same way.
QString TForm1::PanelText(int index) const {
    return (index >= 0 && index < 4) ? m_panels[index]->text() : QString();
}

void TForm1::SetPanelText(int index, const QString& text) {
    if (index >= 0 && index < 4)
        m_panels[index]->setText(text);
}

void TForm1::LogStatusBar(const QString& text) {
    SetPanelText(PanelCount() - 1, text);
    // repaint() draws at once instead of waiting for the event loop, so the message shows even
    // while a blocking exchange holds the thread.
    StatusBar1->repaint();
}

void TForm1::StopKeepAlive() {
    TimerKeepAlive->stop();
}

// start(ms) sets the interval and restarts the count, so every call puts the next keep-alive a
// whole interval away: an interval of 20 gives 20000 ms from now.
void TForm1::RestartKeepAlive() {
    // An interval of 0 (no login yet) means no keep-alive at all.
    if (KeepAliveInterval > 0)
        TimerKeepAlive->start(KeepAliveInterval * 1000);
    else
        TimerKeepAlive->stop();
}

// The exchange's messages go to the status bar's message panel, not to a dialog.
void TForm1::ShowMessage(const QString& text) {
    LogStatusBar(text);
}

// Handlers of any queued event, a close included, can run inside this call.
void TForm1::ProcessEvents() {
    QCoreApplication::processEvents();
}

// LogEnable does not exist until BuildRest has built the Log page; until then logging reads as
// off.
bool TForm1::LogEnabled() const {
    return LogEnable && LogEnable->isChecked();
}

void TForm1::AppendLine(const QString& line) {
    LogMemo1->appendPlainText(line);
}
