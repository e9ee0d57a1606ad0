#pragma once

#include "discovery/Interfaces.h"
#include "discovery/TableString.h"
#include "fleet/FleetTypes.h"
#include "maintenance/Maintenance.h"
#include "media/VideoShared.h"
#include "pages/AlarmPage.h"
#include "pages/CameraPage.h"
#include "pages/NetworkPage.h"
#include "pages/Sections.h"
#include "pages/SystemPage.h"
#include "protocol/Exchange.h"
#include "ui/GridCells.h"

#include <QHash>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QThread>
#include <functional>
#include <memory>
#include <optional>

class FocusAssistantBar;
class QCheckBox;
class QHostAddress;
class QJsonObject;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPainter;
class QPlainTextEdit;
class QPushButton;
class QRect;
class QSlider;
class QStatusBar;
class QTabWidget;
class QTableWidget;
class QTimer;
class QWidget;
class IpEdit;
class IniFile;
class DeviceGrid;
class DeviceListModel;
struct RowResult;
class QTcpSocket;
class TForm2;
class TForm3;
class BulkRun;
class FleetWindowRun;
struct FleetJournalState;
class TForm4;
class AlarmEventTSyncThread;
class SessionControls;
class UdpSearch;
class UpdateTSyncThread;
class VideoTSyncThread;
class VideoPanelWidget;
class GradientBar;
class ClickLabel;

// The main window. Its implementation is spread over Unit1.cpp (frame, start-up,
// shutdown, layout) and one Unit1_<Area>.cpp per area; each block below belongs to
// the file named in its heading.
class DeviceSession;
struct DeviceIdentity;

class TForm1 : public QMainWindow,
               public ExchangeHooks,
               public ExchangeLogSink,
               public PageLoadHooks {
    Q_OBJECT

public:
    // Whole: every page is built before the constructor returns. FirstPageFirst (the
    // program's start): the frame and the page that shows first are built, and the rest
    // once the window has been drawn the first time, so that it appears sooner.
    enum class Start { Whole, FirstPageFirst };
    explicit TForm1(QWidget* parent = nullptr, Start start = Start::Whole);
    bool Built() const { return !m_restPending; }
    ~TForm1() override;

    // ---- Unit1.cpp: frame, start-up, shutdown, layout ----------------------------
public slots:
    void FormShow();
    void FormResize();
    void ExitButtonClick();
    void OpenDirButtonClick();
    void GoHomeClick();
    // Buttons of the service functions this build does not offer: they do nothing.
    void TelnetEnButtonClick();
    void Uart0EnButtonClick();
    void Uart1EnButtonClick();
    void DumpButtonClick();
    void ClearMtdButtonClick();
    void ReadButtonClick();
    void ReadButton1Click();
    void WriteButtonClick();
    void WriteButton1Click();

public:
    void FormCreate();
    // Writes the settings file; false when a value stopped the writing (message shown).
    bool FormClose();
    // Whether the window may close now.
    bool FormCloseQuery();
    // SIGTERM or SIGINT: nobody is there to answer, so the program ends without asking; the
    // window closes as a close answered "yes" would, settings written.
    void EndBySignal();

    // Status bar: 0 connection state, 1 session id, 2 telnet state, last: messages.
    enum class Panel { Connection = 0, SessionId = 1, Telnet = 2, Message = 3 };
    QString PanelText(int index) const;
    QString PanelText(Panel panel) const { return PanelText(int(panel)); }
    void SetPanelText(int index, const QString& text);
    void SetPanelText(Panel panel, const QString& text) { SetPanelText(int(panel), text); }
    int PanelCount() const { return 4; }
    void LogStatusBar(const QString& text);

    // Width of the three stretching device-table columns for a table `tableWidth` wide.
    static int StretchColumnWidth(int tableWidth, int w0, int w1, int w2, int w3);

    // ExchangeHooks (the main connection) and ExchangeLogSink (the Log page).
    void StopKeepAlive() override;
    void RestartKeepAlive() override;
    void ShowMessage(const QString& text) override;
    void ProcessEvents() override;
    bool LogEnabled() const override;
    void AppendLine(const QString& line) override;

    int KeepAliveInterval = 0; // seconds, set by the login (0: no keep-alive)
    QString ListFileName;

    // Top panel
    QFrame* Panel3 = nullptr;
    QLineEdit* User = nullptr;
    QLineEdit* Password = nullptr;
    QLineEdit* NewPassword = nullptr;
    QPushButton* ChangePassButton = nullptr;
    IpEdit* StartIP = nullptr;
    QPushButton* AutorenumButton = nullptr;
    QComboBox* SelectInterfaces = nullptr;
    QComboBox* SelectIP = nullptr;
    QLabel* HeaderImage = nullptr;

    // Device area
    QFrame* Panel4 = nullptr;
    QFrame* SobelPanel = nullptr;
    DeviceGrid* Table = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QFrame* Panel5 = nullptr;
    QPushButton* ScanButton = nullptr;
    QPushButton* Add = nullptr;
    QPushButton* Import = nullptr;
    QPushButton* Export = nullptr;
    QPushButton* Sorting = nullptr;
    QLabel* FocusLabel = nullptr;
    QSlider* FocusTrack = nullptr;
    QCheckBox* Sobel = nullptr;

    // Page list
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* TabSheet3 = nullptr;
    QWidget* TabSheet4 = nullptr;
    QWidget* TabSheet5 = nullptr;
    QWidget* TabSheet6 = nullptr;
    QWidget* TabSheet7 = nullptr;
    QWidget* TabSheet8 = nullptr;

    // Bottom panel
    QFrame* Panel1 = nullptr;
    QPushButton* RtspPlayButton = nullptr;
    QPushButton* WebSnapButton = nullptr;
    QPushButton* GetSnapButton = nullptr;
    QPushButton* VideoButton = nullptr;
    QPushButton* PhotoButton = nullptr;
    QPushButton* ExitButton = nullptr;
    QPushButton* OpenDirButton = nullptr;
    QPushButton* UpdateButton = nullptr;
    QPushButton* SaveParamButton = nullptr;
    QComboBox* Channel = nullptr;
    QComboBox* StreamType = nullptr;

    // Status bar
    QStatusBar* StatusBar1 = nullptr;

    // Non-visual components
    DeviceSession* Session = nullptr;        // the session on the main connection
    QTcpSocket* IdTCPClient = nullptr;       // its socket
    QTcpSocket* IdTCPClientStream = nullptr; // kept for the video stream, not connected here
    UdpSearch* Search = nullptr;             // the search's sender and listener
    QTimer* TimerUDP = nullptr;
    QTimer* TimerKeepAlive = nullptr;
    QTimer* FPSTimer = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildFrame();
    void BuildRest();
    void BuildRestIfPending();
    void BuildTopPanel();
    void BuildDeviceArea();
    void BuildBottomPanel();
    void BuildStatusBar();
    void ConnectFrame();
    QLabel* m_panels[4] = {};
    bool m_shown = false;
    bool m_restPending = false; // the pages after the first one are still to be built
    bool m_restScheduled = false;
    bool m_closed = false;
    bool m_endBySignal = false;

public:
    // Dialogs
    TForm2* Form2 = nullptr;

    // Whether a device session is open on the main connection.
    bool SessionOpen() const;

    // ---- Unit1_DeviceTable.cpp: the device list and its table ----------------------
public:
    // The device list; the table `Table` is its view.
    DeviceListModel* TableStrings = nullptr;
    int ActiveIndex = 0;

    void SortingIP();
    void UDP_UpdatePages();
    // column and row in the table's numbering (row 0 is the header); false refuses.
    bool TableSelectCell(int ACol, int ARow);
    // Whether a table row (1 = first device) is the one panel 0 shows as connected.
    bool RowConnected(int ARow) const;
    // Sets the cells of table row ARow (1 = first device) and its number.
    void SetTableRow(int ARow, const QStringList& columns2to6);
    QString CellText(int ACol, int ARow) const;

public slots:
    void SelectAllClick();
    void CancelAllClick();
    void SortTableClick();

private:
    void BuildDeviceTable();
    void TableCurrentChanged(int row, int column);

    // ---- Unit1_DeviceList.cpp: editing the list and the list file -------------------
public slots:
    void AddTableClick();
    void EditTableClick();
    void DeleteTableClick();
    void ClearTableClick();
    void ImportTableClick();
    void ExportTableClick();

public:
    void ImportTableFile(const QString& path);
    void Renumeration();

    // ---- Unit1_Search.cpp: the UDP device search ------------------------------------
public slots:
    void ScanButtonClick();
    void IdUDPServerUDPRead(const QByteArray& data, const QHostAddress& from, quint16 port);
    void TimerUDPTimer();

private:
    void SearchFound(int count);
    void SearchListFull();
    void SearchSendFailed(int index, const QString& reason);
    void SearchEnded();
    bool m_searchCursor = false;
    bool m_searchSendFailed = false; // one message per search
    TableString m_sessionDevice;     // see SessionDevice()

    // ---- Unit1_Interfaces.cpp: the PC's network adapters ----------------------------
public:
    QList<InterfaceList> InterfaceLists;
    void ReadLanInterfaces();
public slots:
    void SelectInterfacesChange(int index);

public:
    // ---- Unit1_Failures.cpp: how every failure is shown ------------------------------
    // Whether the session goes with a failure (a broken exchange leaves the device in an
    // unknown state) or stays (nothing was sent, or only a file on this PC failed).
    enum class FailureEffect { SessionStays, SessionEnds };
    // The one way a caught failure is shown: ends the session when `effect` says so,
    // restores the normal cursor and shows one error box: `headline` with the error's
    // detail for the user on the next line, or without a headline the error's message.
    // `button` names the box's single button ("Yes" for the page loader's box).
    void ShowFailure(const std::exception& error, FailureEffect effect,
                     const QString& headline = QString(), const QString& button = QString());

public:
    // ---- Unit1_Session.cpp: opening, keeping and closing the device session --------
public slots:
    void TableDblClick();
    void IdTCPClientConnected();
    void IdTCPClientDisconnected();
    void TimerKeepAliveTimer();

public:
    // The device of the open session (entry ActiveIndex when it opened) with what the
    // session read from it; empty without a session.
    TableString& SessionDevice() { return m_sessionDevice; }
    // The session id text of status panel 1.
    QString SessionText() const { return PanelText(1); }
    // Restores the normal cursor if the hourglass is shown.
    void NormalCursor();
    void BusyCursor();

    // The connection panel shows `session`'s state (the main session, or the one a bulk
    // run works with) and the table paints that session's row as connected.
    void RenderSessionState(const DeviceSession* session);

private:
    // What the window shows once the login succeeded, and of the device's identity.
    void SessionLoggedIn(const DeviceIdentity& id);
    void ShowIdentity(const DeviceIdentity& id);
    void SelectInterfaceOf(const QString& deviceIp);
    // While a firmware transfer runs, asks `question` first; true when the session may end.
    bool MayEndWhileUpdating(const QString& question);
    void StartTelnetProbe(const QString& host);
    // Binds the controls that follow the session to its state, once.
    void BindSessionControls();
    int m_busy = 0;
    const DeviceSession* m_panelSession = nullptr;
    SessionControls* m_sessionControls = nullptr;

    // ---- Unit1_Pages.cpp: page loading and saving ------------------------------------
public slots:
    void PageControl1Change(int index);
    void SaveParamButtonClick();

public:
    void TCP_UpdatePages();
    PageKind ActivePage() const;
    // The channel index chosen in the bottom panel (0 when none).
    int ChannelIndex() const;
    void SectionLoaded(SectionId id) override;
    void LanguagesLoaded(const QStringList& languages) override;

private:
    void UdpNetworkSave();
    // Each page shows what a loaded section gives, and reads back what its enabled
    // controls show (Unit1_SystemTab.cpp, Unit1_NetworkTab.cpp, Unit1_AlarmTab.cpp).
    void ShowSystemValues(const SystemValues& v);
    SystemValues SystemShown() const;
    void ShowNetworkValues(SectionId id, const NetworkValues& v);
    NetworkValues NetworkShown() const;
    void ShowAlarmValues(const AlarmValues& v);
    AlarmValues AlarmShown() const;

    // ---- Unit1_Maintenance.cpp: reboot and other device operations ------------------
public:
    void RebootDevice(const QString& question);
public slots:
    void RebootButtonClick();

public:
    // ---- Unit1_SettingsTab.cpp: the Settings page and the settings file -----------
public:
    QCheckBox* CheckUpdate = nullptr;
    QCheckBox* CheckOpenTableFile = nullptr;
    QCheckBox* CheckSyncTimeOnSaveParam = nullptr;
    QCheckBox* CheckStartVideoOnConnect = nullptr;
    QCheckBox* CheckStartEventOnConnect = nullptr;
    QLineEdit* EditUDPSearchTimeOut = nullptr;
    QLineEdit* EditUDPSearchCount = nullptr;
    QLineEdit* EditUDPSearchRanges =
        nullptr; // address ranges the search asks besides the broadcast
    QLineEdit* EditNVRSearchTimeOut = nullptr;
    QLineEdit* EditTCP_ConnectTimeout = nullptr;
    QLineEdit* EditTCP_ReadTimeout = nullptr;
    QLineEdit* EditUpdateReadTimeout = nullptr;
    QGroupBox* DefaultLanGroup = nullptr;
    IpEdit* DefaultIPAddress = nullptr;
    IpEdit* DefaultSubmask = nullptr;
    IpEdit* DefaultGateWay = nullptr;
    IpEdit* DefailtDNS1 = nullptr;
    IpEdit* DefailtDNS2 = nullptr;
    QCheckBox* DefaultDHCP_IPAdaptive = nullptr;
    QLabel* GoHome = nullptr;
    QComboBox* ComboBoxLanguage = nullptr; // the window's language, from the next start on
    QLabel* LanguageRestartHint = nullptr; // shown while the choice differs from the running one

private:
    void BuildSettingsTab();
    // Writes the chosen language to the settings file at once.
    void StoreLanguage();
    void ReadSettingsFile();
    // Writes every key; false when a value stopped it (the message is shown).
    bool WriteSettingsFile();
    QWidget* SettingControl(const QString& name) const;
    // The value of a key that no control holds (nullptr for the others).
    QString* KeptSetting(const QString& key);

    // ---- Unit1_SystemTab.cpp: the System page ---------------------------------------
public:
    QLineEdit* HardWare = nullptr;
    QLineEdit* CloudID = nullptr;
    QLineEdit* SoftWareVersion = nullptr;
    QLineEdit* BuildTime = nullptr;
    QLineEdit* DeviceType = nullptr;
    QLineEdit* ChannelNum = nullptr;
    QLineEdit* Aging = nullptr;
    QComboBox* DateFormat = nullptr;
    QComboBox* DateSeparator = nullptr;
    QComboBox* TimeFormat = nullptr;
    QComboBox* TimeZone = nullptr;
    QComboBox* VideoFormat = nullptr;
    QComboBox* Language = nullptr;
    QComboBox* AutoReboot = nullptr;
    QComboBox* AutoRebootTime = nullptr;
    QPushButton* DownloadSettingsButton = nullptr;
    QPushButton* UploadSettingsButton = nullptr;
    QPushButton* DownloadOPLogButton = nullptr;
    QPushButton* DeleteOPLogButton = nullptr;
    QPushButton* ResetSettingsButton = nullptr;
    QPushButton* RebootButton = nullptr;
    QPushButton* SetCurrentTimeButton = nullptr;
    QPushButton* OnlineUpgradeButton = nullptr;
    QPushButton* LocalUpgradeButton = nullptr;
    QPushButton* DVRChannel = nullptr;
    QPushButton* TelnetEnButton = nullptr;
    QPushButton* Uart0EnButton = nullptr;
    QPushButton* Uart1EnButton = nullptr;
    QPushButton* DumpButton = nullptr;
    QCheckBox* DumpPart = nullptr;
    QPushButton* ClearMtdButton = nullptr;

private:
    void BuildSystemTab();

    // ---- Unit1_NetworkTab.cpp: the Network page -------------------------------------
public:
    QLineEdit* HostName = nullptr;
    QComboBox* TransferPlan = nullptr;
    QLineEdit* HttpPort = nullptr;
    QLineEdit* TcpPort = nullptr;
    QLineEdit* UdpPort = nullptr;
    QLineEdit* RtspPort = nullptr;
    QCheckBox* RTSP = nullptr;
    QGroupBox* LanGroupBox = nullptr;
    IpEdit* IP = nullptr;
    IpEdit* Submask = nullptr;
    IpEdit* GateWay = nullptr;
    IpEdit* DNS1 = nullptr;
    IpEdit* DNS2 = nullptr;
    QCheckBox* DHCP = nullptr;
    QCheckBox* IPAdapt = nullptr;
    QPushButton* IPDefaultButton = nullptr;
    QPushButton* IPSetButton = nullptr;
    QPushButton* CopyDNSButton = nullptr;
    QPushButton* GoogleDNSButton = nullptr;
    QCheckBox* OnlineUpgrade = nullptr;
    QCheckBox* AutoOnlineUpgrade = nullptr;
    QCheckBox* NAT = nullptr;
    QCheckBox* PMS = nullptr;
    QCheckBox* NTP = nullptr;
    QGroupBox* WifiGroupBox = nullptr;
    IpEdit* Wifi_IP = nullptr;
    IpEdit* Wifi_Submask = nullptr;
    IpEdit* Wifi_GateWay = nullptr;
    QCheckBox* Wifi_DHCP = nullptr;
    QCheckBox* Wifi = nullptr;
    QLineEdit* Wifi_SSID = nullptr;
    QLineEdit* Wifi_pass = nullptr;
    QLineEdit* Wifi_Auth = nullptr;
    QLineEdit* Wifi_Encrypt = nullptr;
    QPushButton* WiFiIPSetButton = nullptr;
    QPushButton* WiFiScanButton = nullptr;
    QTableWidget* WifiTable = nullptr;
    bool ConnectedViaWifi = false;

private:
    void BuildNetworkTab();

    // ---- Unit1_CameraTab.cpp: the Camera page (encoding, image, overlays) ------------
public:
    // The resolution and compression names a device mask's bits stand for are the core's
    // ResolutionNames() and CompressionNames().

    // Encoding: the main stream and the sub-stream
    QComboBox* MainResolution = nullptr;
    QComboBox* ExtraResolution = nullptr;
    QComboBox* MainFPS = nullptr;
    QComboBox* ExtraFPS = nullptr;
    QComboBox* MainGOP = nullptr;
    QComboBox* ExtraGOP = nullptr;
    QComboBox* MainBitRate = nullptr;
    QComboBox* ExtraBitRate = nullptr;
    QComboBox* MainBitRateControl = nullptr;
    QComboBox* ExtraBitRateControl = nullptr;
    QComboBox* MainQuality = nullptr;
    QComboBox* ExtraQuality = nullptr;
    QComboBox* SmartH264_1 = nullptr;
    QComboBox* SmartH264_2 = nullptr;
    QCheckBox* MainVideo = nullptr;
    QCheckBox* MainAudio = nullptr;
    QCheckBox* ExtraVideo = nullptr;
    QCheckBox* ExtraAudio = nullptr;
    QComboBox* MainCompression = nullptr;
    QComboBox* ProfileEncode = nullptr;
    QComboBox* SnapSize = nullptr;

    // Image settings
    QSlider* ElecLevelTrackBar = nullptr;
    QSlider* AGCTrackBar = nullptr;
    QSlider* DWDRTrackBar = nullptr;
    QSlider* ClearFogTrackBar = nullptr;
    QSlider* DNRDayTrackBar = nullptr;
    QSlider* DNRNightTrackBar = nullptr;
    QSlider* AeSensitivityTrackBar = nullptr;
    QSlider* AutomaticAdjustmentTrackBar = nullptr;
    QSlider* DncThrTrackBar = nullptr;
    QLabel* ElecLevel = nullptr;
    QCheckBox* AGC = nullptr;
    QCheckBox* DWDR = nullptr;
    QCheckBox* ClearFog = nullptr;
    QLabel* DNRDay = nullptr;
    QLabel* DNRNight = nullptr;
    QLabel* AeSensitivity = nullptr;
    QLabel* AutomaticAdjustment = nullptr;
    QLabel* DncThr = nullptr;
    QComboBox* ExposureParam = nullptr;
    QComboBox* WhiteBalance = nullptr;
    QComboBox* EsShutter = nullptr;
    QComboBox* IRCUTMode = nullptr;
    QComboBox* DayNightColor = nullptr;
    QComboBox* Style = nullptr;
    QCheckBox* ApertureMode = nullptr;
    QCheckBox* PictureFlip = nullptr;
    QCheckBox* PictureMirror = nullptr;
    QCheckBox* RejectFlicker = nullptr;
    QCheckBox* IrcutSwap = nullptr;
    QCheckBox* BLC = nullptr;

    // Overlays
    QCheckBox* ChannelTitle = nullptr;
    QLineEdit* ChannelTitleName = nullptr;
    QComboBox* ChannelTitlePosition = nullptr;
    QCheckBox* TimeTitle = nullptr;
    QComboBox* TimeTitlePosition = nullptr;
    QFrame* ColorPanel = nullptr; // its background is the overlay text colour

public slots:
    void ChannelChange(int index);
    void StreamTypeChange(int index);
    // Shared by the Camera page's track bars: their caption shows the position.
    void TrackBarChange(int position);
    void SmartH264_1Change(int index);
    void ColorPanelClick();

private:
    void BuildCameraTab();
    QWidget* BuildEncodingGroup();
    QWidget* BuildFormatGroup();
    QWidget* BuildImageGroup();
    QWidget* BuildOverlayGroup();
    void ResetCameraPage();
    // What a loaded section gives goes into the controls; the enabled controls are read
    // back for a save. Unit1_CameraEncoding.cpp maps the encoding controls,
    // Unit1_CameraImage.cpp the picture and overlay controls.
    void ShowCameraValues(const CameraSection& section);
    CameraValues CameraShown() const;
    void ShowEncodingValues(const CameraSection& section);
    void EncodingShown(CameraValues& v) const;
    void ShowImageValues(const CameraSection& section);
    void ImageShown(CameraValues& v) const;

    // ---- Unit1_AlarmTab.cpp: the Alarm page -----------------------------------------
public:
    QTableWidget* EventTable = nullptr;
    QPushButton* EventEnButton = nullptr;
    QPushButton* EventClearButton = nullptr;
    QCheckBox* MotionDetect = nullptr;
    QCheckBox* BlindDetect = nullptr;
    QCheckBox* LossDetect = nullptr;
    QCheckBox* AlarmIn = nullptr;
    QCheckBox* VideoAnalyze = nullptr;
    QCheckBox* HumanDetection = nullptr;
    QCheckBox* NetIPConflict = nullptr;
    QCheckBox* StorageFailure = nullptr;
    QCheckBox* StorageNotExist = nullptr;
    QCheckBox* StorageLowSpace = nullptr;
    QCheckBox* NetAbort = nullptr;

private:
    void BuildAlarmTab();

    // ---- Unit1_PageReset.cpp: resetting pages to their idle state -----------------
public:
    // What a reset covers: everything and the window-wide part, or one page.
    enum class PageReset { All, System, Camera, Network, Alarm };
    void SetDefault(PageReset what);
    // The same by the reset's name: "Все", "Система", "Камера", "Сеть", "Аларм". An unknown
    // name resets nothing and says so (false, and a warning in the debug output).
    bool SetDefault(const QString& PageName);

    // ---- Unit1_TestLog.cpp: the Test and Log pages ----------------------------------
public:
    QPlainTextEdit* LogMemo1 = nullptr;
    QCheckBox* LogEnable = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* SaveLogButton = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QPlainTextEdit* CompareMemo = nullptr;
    QCheckBox* TrueCheck = nullptr;
    QPushButton* CompareButton = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* ClearButton = nullptr;
    QLineEdit* EditCmd = nullptr;
    QLineEdit* EditCmdNumb = nullptr;
    QLineEdit* EditCmd1 = nullptr;
    QLineEdit* EditCmdNumb1 = nullptr;
    QCheckBox* SeparateText = nullptr;
    QPushButton* ReadButton = nullptr;
    QPushButton* WriteButton = nullptr;
    QPushButton* ReadButton1 = nullptr;
    QPushButton* WriteButton1 = nullptr;
    QPushButton* StartStream = nullptr;

public slots:
    void Button2Click();
    void SaveLogButtonClick();
    void ClearButtonClick();
    void CompareButtonClick();
    void Button1Click();

private:
    void BuildTestTab();
    void BuildLogTab();

    // ---- Unit1_Update.cpp: the program's self-update ---------------------------------
public:
    QString HomePage;        // settings file; archives are fetched beside it
    QString UpdatePublicKey; // settings file; hex Ed25519 key the archives are signed with
    QString UpdateFile;      // the archive ready to install, empty when there is none
    // Set when the check starts and never cleared, so it runs once per run. The thread
    // deletes itself when done: never dereference this.
    UpdateTSyncThread* UpdateThread = nullptr;
    // Ends the program after an installed update has been started (tests replace it).
    std::function<void()> EndProgram;

    void StartUpdateTask();
public slots:
    void UpdateButtonClick();

private:
    void UpdateReported(const QString& updateFile, const QString& message);
    // Asks a check still running to stop and waits a bounded time for it (the window is
    // closing).
    void StopUpdateTask();
    QPointer<QThread> m_updateRunning;

    // ---- Unit1_Video.cpp: live video and the focus measure ---------------------------
public:
    VideoTSyncThread* VideoThread = nullptr; // the running video, or none
    // The figures shared with it, held by the thread too: a thread left to end by itself
    // may outlive the window.
    std::shared_ptr<VideoShared> m_videoShared = std::make_shared<VideoShared>();
    VideoShared& Video = *m_videoShared;
    VideoPanelWidget* VideoPanel = nullptr; // exists while a video thread does
    QLabel* VideoStatusPanel = nullptr;
    GradientBar* SobelJvGradientProgressBar = nullptr;
    ClickLabel* SobelLabel = nullptr;
    FocusAssistantBar* FocusAssistantPanel = nullptr; // beside the focus label

    void StartVideoTask();
    void StopVideoTask();

public slots:
    void VideoButtonClick();
    void PhotoButtonClick();
    void FPSTimerTimer();
    void FocusTrackChange(int position);
    void SobelLabelDblClick();

private:
    void BuildVideoControls();
    // Hands the current stream type and channel to a running video.
    void VideoStreamChanged();
    // Stops the video thread, waiting a bounded time for it, and puts the window back in
    // the idle state; also the window's part of a thread that ended by itself.
    void VideoThreadEnded();
    void KeepVideoAspect();
    int m_videoGeneration = 0;
    double m_videoAspect = 0; // picture width / height, 0 before the first picture

    // ---- Unit1_Snapshots.cpp: snapshots and external viewers -------------------------
public slots:
    void GetSnapButtonClick();
    void WebSnapButtonClick();
    void RtspPlayButtonClick();

private:
    // Puts the chosen snapshot size into the device first when it differs; false when
    // the exchange failed (the session is then closed).
    bool SnapSizeStep();

    // ---- Unit1_Bulk.cpp, Unit1_Password.cpp, Unit1_Renumber.cpp, Unit1_Maintenance.cpp:
    // ---- password change, renumbering, factory reset and time, runs over ticked devices
public:
    TForm3* Form3 = nullptr; // the check list of the factory reset

    // Whether a run over the ticked devices (password change, renumbering) is going on:
    // the commands that would start another exchange or change the list wait for its end.
    bool BulkRunning() const { return m_bulkRun != nullptr; }
    // The device row (0 = first device) a renumbering is working on, painted as connected.
    bool BulkRowShown(int ARow) const;
    // On the Log page: the last run's results to a CSV or JSON file.
    QPushButton* SaveResultsButton = nullptr;
    // The results of the run that just ended (cancelled ones too), for SaveResultsButton.
    void KeepRunResults(const QList<FleetTarget>& targets, const QList<FleetResult>& results);

public slots:
    void ChangePassButtonClick();
    void UserDblClick();
    void PasswordDblClick();
    void NewPasswordDblClick();
    void AutorenumButtonClick();
    void ResetSettingsButtonClick();
    void SetCurrentTimeButtonClick();
    void SaveResultsButtonClick();

private:
    friend class BulkRun;
    void ChangePasswordSingle();
    // An operation over the open session: its success text in the status bar, a refusal
    // as an error; a broken exchange ends the session. `then` runs before the result is
    // shown; false shows nothing.
    void RunSessionOperation(const std::function<OpResult()>& operation,
                             const std::function<bool(const OpResult&)>& then = {});
    void ChangePasswordBulk();
    // Whether a search is filling the list right now (a run must not start then).
    bool SearchRunning() const;
    // Makes room for the result column of this width: the MAC, Cloud ID and name columns
    // share what is left.
    void FitResultColumn(int width);
    // The width a result's text needs in its column.
    int ResultTextWidth(const RowResult& result) const;
    BulkRun* m_bulkRun = nullptr;
    QList<FleetTarget> m_runTargets;
    QList<FleetResult> m_runResults;

    // ---- Unit1_FleetJournal.cpp: the journal of the runs over devices, and the offer to
    // ---- resume a run that was cut short
public:
    // Where the runs keep their journal: beside the settings file.
    static QString FleetJournalPath();
    // A journal left by a run cut short (the window closed during it, the program ended
    // or died) is offered for resumption: "Продолжить" arms the run's button to resume
    // it (the passwords are typed again), "Отказаться" sets the journal aside.
    void OfferFleetResume();
    // Whether a resumption of this operation ("passwd", "renumber") is armed.
    bool FleetResumeArmed(const QString& operation) const;

private:
    // Gives the run its journal: the armed resumption's, or a new one. A journal that
    // cannot be written is said on the Log page, and the run goes on without it.
    void JournalFleetRun(FleetWindowRun& run, const QJsonObject& settings);
    // The table rows (0 = first device) of the resumed run's devices, found by MAC or
    // else by address and port; -1 for a device the list does not hold.
    QList<int> ResumeRows() const;
    std::shared_ptr<FleetJournalState> m_fleetResume; // armed until its run starts

    // ---- Unit1_Firmware.cpp: firmware upgrade from a file and online -----------------
public:
    QString FirmwareFileName; // the file last chosen for an upgrade; kept for the run only
    // Source 5: from a file, 6: online.
    void UpdateFunction(int Source);
public slots:
    void LocalUpgradeButtonClick();
    void OnlineUpgradeButtonClick();

private:
    // The last file again, or one from the dialog; empty when the user stops.
    QString ChooseFirmwareFile(const QString& caption);
    QString SessionCaption() const;
    // The user ended the session while a transfer ran: the transfer ends without a message.
    bool m_transferAbandoned = false;

    // ---- Unit1_Transfer.cpp: the device log and the settings files --------------------
public slots:
    void DownloadOPLogButtonClick();
    void DeleteOPLogButtonClick();
    void DownloadSettingsButtonClick();
    void UploadSettingsButtonClick();

private:
    // A session is open and no firmware transfer holds its connection.
    bool MaintenanceReady() const;
    // Writes a received file beside the program; false (session ended, message shown) when
    // it cannot.
    bool SaveReceivedFile(const QString& path, const QByteArray& bytes);

    // ---- Unit1_Wifi.cpp: the Wi-Fi scan and the address helpers ----------------------
public:
    int WifiRow = 0; // the last row the Wi-Fi table was asked to select (0: header)
    // Rows count from 1 (row 0 is the header, which cannot be selected).
    bool WifiTableSelectCell(int ACol, int ARow);
    void WifiTableDrawCell(QPainter* Canvas, const QRect& Rect, int ACol, int ARow, bool selected);
public slots:
    void WiFiScanButtonClick();
    void WifiTableDblClick();
    void IPSetButtonClick();
    void WiFiIPSetButtonClick();
    void IPDefaultButtonClick();
    void CopyDNSButtonClick();
    void GoogleDNSButtonClick();

private:
    QTableWidget* BuildWifiTable();
    void SetPcAddressPlusOne(IpEdit* ip, IpEdit* submask, IpEdit* gateway);

    // ---- Unit1_AlarmEvents.cpp: the alarm event listener ------------------------------
public:
    // The running listener, or none; cleared when it ends.
    AlarmEventTSyncThread* AlarmThread = nullptr;
    void StartAlarmEventTask();
    void StopAlarmEventTask();
    // Colours of an event table cell; the header row is lime while a listener runs.
    CellLook EventTableDrawCell(int row, int column, bool selected) const;
public slots:
    void EventEnButtonClick();
    void EventClearButtonClick();

private:
    void BuildEventTable();
    void AlarmThreadEnded(quint64 generation);
    void EventTableHeaderColours();
    quint64 m_alarmGeneration = 0;
    QObject* m_alarmOwner = nullptr; // owns the listener; stops it before the window goes

    // ---- Unit1_PtzTab.cpp: the PTZ page -------------------------------------------------
public:
    QPushButton* PTZ_DirectionUp = nullptr;
    QPushButton* PTZ_DirectionDown = nullptr;
    QPushButton* PTZ_DirectionLeft = nullptr;
    QPushButton* PTZ_DirectionRight = nullptr;
    QPushButton* PTZ_DirectionLeftUp = nullptr;
    QPushButton* PTZ_DirectionRightUp = nullptr;
    QPushButton* PTZ_DirectionLeftDown = nullptr;
    QPushButton* PTZ_DirectionRightDown = nullptr;
    QPushButton* PTZ_Menu = nullptr;
    QPushButton* PTZ_ZoomTile = nullptr;
    QPushButton* PTZ_ZoomWide = nullptr;
    QPushButton* PTZ_FocusFar = nullptr;
    QPushButton* PTZ_FocusNear = nullptr;
    QPushButton* PTZ_IrisLarge = nullptr;
    QPushButton* PTZ_IrisSmall = nullptr;
    QPushButton* PTZ_AutoPanOn = nullptr;
    QPushButton* PTZ_AutoPanOff = nullptr;
    QPushButton* PTZ_Spare = nullptr; // has the handlers but no command; never shown
    QCheckBox* ReversPTZ = nullptr;
    QSlider* PTZStepTrackBar = nullptr;
    QLabel* StepLabel = nullptr;
    // The 48 x 48 pictures of the PTZ buttons, by button name.
    QHash<QString, QPixmap> ImageList1;
    bool PTZReleased = true;

    // A press on a command button sends the start request and remembers the hold; the
    // release sends the stop. Neither waits for the other.
    void PTZDown(QPushButton* button);
    void PTZUp();

private:
    void BuildPtzTab();
    // The held command's stop request, when a command is held (and the session is open).
    void SendPtzStop();
    // A session that ends while a button is held ends the hold too: no stop is sent.
    void EndPtzHold();
    // The command a held button started, what it was sent with, and whether its start
    // request is still under way.
    struct PtzHold {
        QString command;
        int channel = 0;
        int step = 0;
        bool starting = true;
    };
    std::optional<PtzHold> m_ptzHold;
    quint64 m_ptzPresses = 0;

    // ---- Unit1_Channels.cpp: a recorder's digital channels and its LAN search ----------
public:
    TForm4* Form4 = nullptr;
    // Lists the cameras the recorder found on its own LAN as the dialog's candidates.
    void NetLocalSearch();
public slots:
    void DVRChannelClick();

private:
    void ListCandidates();

    // ---- Unit1_Templates.cpp: settings templates, captured from the connected device,
    // ---- audited against and applied to the ticked devices
public:
    QPushButton* TemplateButton = nullptr; // beside the list's buttons; opens TemplateMenu
    QMenu* TemplateMenu = nullptr;
    QAction* TemplateCapture = nullptr;
    QAction* TemplateAudit = nullptr;
    QAction* TemplateApply = nullptr;
    // The template file last captured or chosen: audit and apply start from it.
    QString TemplateFile;
public slots:
    void TemplateCaptureClick();
    void TemplateAuditClick();
    void TemplateApplyClick();

private:
    void BuildTemplateMenu();
    // The template audit or apply over the ticked devices.
    void RunTemplate(bool apply);
    // A double click on a row's result after a template run: its differences; false when
    // the cell holds no such result.
    bool ShowTemplateDifferences(int column, int row);
};

// The makers' home page: the default of the "HomePage" setting (defined with the update).
extern const char* const HomePageUrl;
