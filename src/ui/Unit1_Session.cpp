/*
 * Opens and closes the session with a device from the table and keeps the window in step with it.
 * A double-click on a row checks that its address and port appear once and connects;
 * IdTCPClientConnected then logs in through StartSession, whose callback SessionLoggedIn fills the
 * channel and stream boxes, and ShowIdentity fills the device fields, while
 * IdTCPClientDisconnected resets the window. Which buttons work is left to SessionControls, set up
 * in BindSessionControls. The wait cursor is counted in m_busy, and a transfer in progress makes
 * disconnecting and closing ask first.
 */
#include "ui/Unit1.h"

#include "app/TelnetProbe.h"
#include "discovery/DeviceList.h"
#include "discovery/DeviceListModel.h"
#include "maintenance/DeviceRun.h"
#include "protocol/Errors.h"
#include "protocol/RetCode.h"
#include "session/DeviceSession.h"
#include "session/SessionStart.h"
#include "ui/BulkRun.h"
#include "ui/DeviceGrid.h"
#include "ui/Prompts.h"
#include "ui/SessionControls.h"
#include "ui/TextAreas.h"
#include "ui/Widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

void TForm1::BusyCursor() {
    // Only the first call sets the wait cursor; later ones only raise the count.
    if (m_busy++ == 0)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TForm1::NormalCursor() {
    // Ends the busy state in one call, however many BusyCursor calls came before.
    while (m_busy > 0) {
        --m_busy;
        QApplication::restoreOverrideCursor();
    }
}

// Outside a transfer ending needs no question. Yes is answer 0; once set, m_transferAbandoned
// stays set here.
bool TForm1::MayEndWhileUpdating(const QString& question) {
    if (Session->State() != SessionState::Transferring)
        return true;
    const bool end =
        prompts().Question(this, Prompts::Warning, question,
                           {SessionText::tr("Yes"), SessionText::tr("No")}, SessionCaption()) == 0;
    // The transfer then ends quietly: the user chose to end it.
    m_transferAbandoned = m_transferAbandoned || end;
    return end;
}

void TForm1::RenderSessionState(const DeviceSession* session) {
    m_panelSession = session;
    SetPanelText(Panel::Connection, session->StateText());
    // repaint draws at once rather than waiting for the event loop, so the new state shows even
    // while a blocking exchange holds the thread.
    StatusBar1->repaint();
    Table->viewport()->repaint();
}

void TForm1::TableDblClick() {
    if (TableStrings->IsEmpty() || BulkRunning())
        return;
    // A double-click with a session open only disconnects, after asking when a transfer is under
    // way.
    if (SessionOpen()) {
        if (!MayEndWhileUpdating(
                SessionText::tr("Устройство обновляется,\rвсе равно отключиться?")))
            return;
        Session->Disconnect();
        return;
    }

    // The session goes to the device of the active row, as its entry lists it.
    DeviceTarget target;
    try {
        // An active index outside the table ends the click without a message.
        if (ActiveIndex < 0 || ActiveIndex >= TableStrings->Count())
            return;
        target = TargetOf(TableStrings->Entry(ActiveIndex));
    } catch (const ConversionError& e) {
        ShowFailure(e, FailureEffect::SessionStays);
        return;
    }
    // Rows are compared by address and numeric port: two rows listing the same pair give 2 and the
    // connection is refused, as is 0 when no row matches the target.
    int matches = 0;
    for (int r = 0; r < TableStrings->Count(); ++r) {
        const DeviceRow cells = TableStrings->Cells(r);
        bool portOk = false;
        const uint port = cells.port.toUInt(&portOk);
        if (cells.ip == target.host && portOk && port == target.port)
            ++matches;
    }
    if (matches != 1) {
        prompts().Message(this, Prompts::Warning,
                          SessionText::tr("Подключение невозможно, адрес или порт повторяется"));
        return;
    }

    BusyCursor();
    bool connectOk = false;
    bool readOk = false;
    // Parsed with toInt; when both fields are bad the message names the connect timeout, and the
    // cursor set above is restored first.
    const int connectTimeout = EditTCP_ConnectTimeout->text().toInt(&connectOk);
    const int readTimeout = EditTCP_ReadTimeout->text().toInt(&readOk);
    if (!connectOk || !readOk) {
        NormalCursor();
        const QString bad =
            !connectOk ? EditTCP_ConnectTimeout->text() : EditTCP_ReadTimeout->text();
        prompts().Message(this, Prompts::Error,
                          MainWindowText::tr("'%1' is not a valid integer value").arg(bad));
        return;
    }

    // The connection panel follows the session's state from here on.
    try {
        Session->Connect(target.host, target.port, connectTimeout, readTimeout);
    } catch (const SocketError& e) {
        // A router may still reach a device in another subnet, so it was tried; when it
        // fails, that is the likely reason.
        const bool elsewhere = TableStrings->OutsideLocalSubnets(ActiveIndex);
        ShowFailure(e, FailureEffect::SessionEnds,
                    SessionText::tr("Нет подключения!") +
                        (elsewhere ? QStringLiteral("\r\n") + DeviceListModel::OutsideSubnetsText()
                                   : QString()));
        return;
    }
    // Login follows straight after Connect returns, in the same call.
    IdTCPClientConnected();
}

void TForm1::BindSessionControls() {
    m_sessionControls = new SessionControls(Session, this);
    // These work only while logged in; the second list below is disabled during a transfer. The
    // password and renumbering buttons are only in the second, as they also run without a session.
    m_sessionControls->EnabledWhileLoggedIn(
        {LocalUpgradeButton, ResetSettingsButton, DownloadOPLogButton, DeleteOPLogButton,
         DownloadSettingsButton, UploadSettingsButton, SetCurrentTimeButton, TelnetEnButton,
         Uart0EnButton, Uart1EnButton, GetSnapButton, RebootButton, SaveParamButton, DumpButton,
         DumpPart, ClearMtdButton, VideoButton});
    // Everything that would exchange on the main connection, or start a run beside it.
    QList<QWidget*> exchange = {
        LocalUpgradeButton, OnlineUpgradeButton,    ResetSettingsButton,  DownloadOPLogButton,
        DeleteOPLogButton,  DownloadSettingsButton, UploadSettingsButton, SetCurrentTimeButton,
        TelnetEnButton,     Uart0EnButton,          Uart1EnButton,        GetSnapButton,
        RebootButton,       SaveParamButton,        DumpButton,           ClearMtdButton,
        ChangePassButton,   AutorenumButton,        DVRChannel,           Channel,
        StreamType,         WiFiScanButton};
    for (QPushButton* b : TabSheet5->findChildren<QPushButton*>()) // PTZ
        exchange << b;
    m_sessionControls->DisabledWhileTransferring(exchange);
}

void TForm1::SessionLoggedIn(const DeviceIdentity& id) {
    SetPanelText(Panel::SessionId, id.login.sessionId);
    KeepAliveInterval = id.keepAliveSeconds;
    TimerKeepAlive->stop();
    RestartKeepAlive();

    StartTelnetProbe(Session->Host());
    SelectInterfaceOf(IP->text());

    m_sessionControls->Render();

    // With no channel count in the login reply the channel box is left as it was and only the
    // count field is disabled.
    const QString& channels = id.login.channelNum;
    ChannelNum->setText(channels);
    ChannelNum->setEnabled(!channels.isEmpty());
    if (!channels.isEmpty()) {
        // The blocker keeps clear and addItem from firing the box's change handlers while it is
        // refilled.
        const QSignalBlocker block(Channel);
        Channel->clear();
        for (int i = 1; i <= id.channels; ++i)
            Channel->addItem(QString::number(i));
        // Index -1 when the device reports no channels, leaving the box empty.
        Channel->setCurrentIndex(Channel->count() > 0 ? 0 : -1);
        Channel->setEnabled(true);
        // The DVR channel choice opens only for more than one channel.
        DVRChannel->setEnabled(id.channels > 1);
    }
    {
        const QSignalBlocker block(StreamType);
        StreamType->clear();
        // The stream names go to the device as they are: never translated.
        StreamType->addItems({QStringLiteral("Main"), QStringLiteral("Extra1")});
        StreamType->setCurrentIndex(0);
        StreamType->setEnabled(true);
    }
    DeviceType->setText(id.login.deviceType);
    DeviceType->setEnabled(!id.login.deviceType.isEmpty());
}

void TForm1::ShowIdentity(const DeviceIdentity& id) {
    // Fields are filled only from what was actually read, and the run time only when it is
    // present.
    if (id.infoRead) {
        SoftWareVersion->setText(id.softwareVersion);
        BuildTime->setText(id.buildTime);
        HardWare->setText(id.hardware);
        CloudID->setText(id.serialNo);
        for (QWidget* w : {SoftWareVersion, BuildTime, HardWare, CloudID})
            w->setEnabled(true);
        if (!id.runTime.isEmpty()) {
            Aging->setText(id.runTime);
            Aging->setEnabled(true);
        }
    }
    if (id.videoFormat) {
        VideoFormat->setEditText(*id.videoFormat);
        VideoFormat->setEnabled(true);
    }
    if (id.netCommonRead)
        SectionLoaded(SectionId::NetCommon);
    // The web snapshot is offered only for a device found by the search.
    if (FoundBySearch(SessionDevice()))
        WebSnapButton->setEnabled(true);
    if (id.rtspRead)
        SectionLoaded(SectionId::RTSP);
}

void TForm1::IdTCPClientConnected() {
    try {
        Table->viewport()->update();
        m_sessionDevice = TableString();
        if (ActiveIndex >= 0 && ActiveIndex < TableStrings->Count())
            m_sessionDevice = TableStrings->Entry(ActiveIndex);
        const DeviceIdentity id =
            StartSession(*Session, User->text(), Password->text(), SessionDevice(),
                         [this](const DeviceIdentity& in) { SessionLoggedIn(in); });
        // A refused login closes the connection and shows the reason taken from the return code.
        if (!id.loggedIn) {
            Session->Disconnect();
            NormalCursor();
            prompts().Message(this, Prompts::Error, RefusalText(id.login.ret));
            return;
        }
        ShowIdentity(id);
        TCP_UpdatePages();
        // Events start while the wait cursor is still up; video starts after it is gone, and only
        // when no video thread runs already.
        if (CheckStartEventOnConnect->isChecked())
            StartAlarmEventTask();
        NormalCursor();
        if (CheckStartVideoOnConnect->isChecked() && !VideoThread)
            StartVideoTask();
    } catch (const std::exception& e) {
        // Any exchange error during login or page loading ends the session.
        ShowFailure(e, FailureEffect::SessionEnds, SessionText::tr("Ошибка обмена"));
    }
}

void TForm1::IdTCPClientDisconnected() {
    TimerKeepAlive->stop();
    // The PTZ hold is dropped without a stop request, the connection being gone.
    EndPtzHold();
    StopAlarmEventTask();
    StopVideoTask();
    NormalCursor();
    SetDefault(PageReset::All);
    m_sessionDevice = TableString(); // what the session read goes with it
    // qMax turns the table's -1 for no current row into 0.
    ActiveIndex = qMax(Table->currentRow(), 0);
    // The UDP pages are refreshed only when there are rows to show.
    if (!TableStrings->IsEmpty())
        UDP_UpdatePages();
    Table->viewport()->update();
}

void TForm1::TimerKeepAliveTimer() {
    // A firmware transfer owns the connection: no keep-alive may mix with its reports.
    if (!SessionOpen() || Session->State() == SessionState::Transferring)
        return;
    try {
        // A keep-alive answered with a failure code ends the session with its own message; an
        // exchange error goes through ShowFailure instead.
        if (!IsSuccess(Session->KeepAlive())) {
            Session->Disconnect();
            prompts().Message(this, Prompts::Error, SessionText::tr("Соединение отсутствует!"));
        }
    } catch (const std::exception& e) {
        ShowFailure(e, FailureEffect::SessionEnds, SessionText::tr("Ошибка обмена!"));
    }
}

bool TForm1::FormCloseQuery() {
    if (BulkRunning()) {
        // The run stops before its next device and closes the window then.
        m_bulkRun->RequestStop();
        return false;
    }
    if (!SessionOpen())
        return true;
    // Closing during a transfer asks first, and No keeps the window open.
    if (!MayEndWhileUpdating(
            SessionText::tr("Устройство обновляется,\rвсе равно закрыть программу?")))
        return false;
    Session->Disconnect();
    NormalCursor();
    return true;
}

void TForm1::SelectInterfaceOf(const QString& deviceIp) {
    for (int i = 0; i < InterfaceLists.size(); ++i) {
        const QStringList& ips = InterfaceLists[i].IP;
        for (int j = 0; j < ips.size(); ++j) {
            // The first three dot-separated parts of each interface address, a.b.c from a.b.c.d,
            // are looked for anywhere in the device address; the first interface and address that
            // match are selected, and with no match the boxes stay as they were.
            const QString prefix = ips[j].section(u'.', 0, 2);
            if (!deviceIp.contains(prefix))
                continue;
            SelectInterfaces->setCurrentIndex(i);
            SelectIP->clear();
            SelectIP->addItems(ips);
            SelectIP->setCurrentIndex(j);
            return;
        }
    }
}

void TForm1::StartTelnetProbe(const QString& host) {
    // A separate low-priority thread tries port 23 with a 2000 ms connect timeout; its report sets
    // the panel text and labels the button to disable Telnet when the port was open, to enable it
    // otherwise.
    auto* probe = new TelnetTSyncThread;
    probe->Host = host;
    probe->Port = 23;
    probe->ConnectTimeout = 2000;
    connect(probe, &TelnetTSyncThread::Reported, this, [this](bool open, const QString& answer) {
        SetPanelText(Panel::Telnet, MainWindowText::tr("Telnet: %1").arg(answer));
        TelnetEnButton->setText(open ? SystemPageText::tr("Отключить Telnet")
                                     : SystemPageText::tr("Включить Telnet"));
    });
    probe->start(QThread::LowPriority);
}
