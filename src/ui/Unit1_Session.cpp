#include "Unit1.h"

#include "DeviceGrid.h"
#include "DeviceSession.h"
#include "JsonText.h"
#include "Prompts.h"
#include "RetText.h"
#include "TelnetProbe.h"
#include "Widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

void TForm1::BusyCursor() {
    if (m_busy++ == 0)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TForm1::NormalCursor() {
    while (m_busy > 0) {
        --m_busy;
        QApplication::restoreOverrideCursor();
    }
}

void TForm1::ExchangeFailed(const QString& message) {
    Session->Disconnect();
    NormalCursor();
    prompts().Message(this, Prompts::Error, message);
}

bool TForm1::MayEndWhileUpdating(const QString& question) {
    // A firmware transfer shows its progress in the message panel.
    const QString panel = PanelText(PanelCount() - 1);
    if (!panel.contains(QStringLiteral("Загрузка")) &&
        !panel.contains(QStringLiteral("Обновление")))
        return true;
    return prompts().Question(
               this, Prompts::Warning, question, {QStringLiteral("Yes"), QStringLiteral("No")},
               Session->Host() + QStringLiteral(": ") + QString::number(Session->Port())) == 0;
}

void TForm1::TableDblClick() {
    if (TableStrings.isEmpty())
        return;
    if (SessionOpen()) {
        if (!MayEndWhileUpdating(QStringLiteral("Устройство обновляется,\rвсе равно отключиться?")))
            return;
        Session->Disconnect();
        return;
    }

    int matches = 0;
    for (int r = 1; r <= Table->rowCount(); ++r)
        if (CellText(2, r) == IP->text() && CellText(3, r) == TcpPort->text())
            ++matches;
    if (matches != 1) {
        prompts().Message(this, Prompts::Warning,
                          QStringLiteral("Подключение невозможно, адрес или порт повторяется"));
        return;
    }

    BusyCursor();
    bool portOk = false;
    bool connectOk = false;
    bool readOk = false;
    const QString host = IP->text();
    const int port = TcpPort->text().toInt(&portOk);
    const int connectTimeout = EditTCP_ConnectTimeout->text().toInt(&connectOk);
    const int readTimeout = EditTCP_ReadTimeout->text().toInt(&readOk);
    if (!portOk || !connectOk || !readOk) {
        NormalCursor();
        const QString bad =
            !portOk ? TcpPort->text()
                    : (!connectOk ? EditTCP_ConnectTimeout->text() : EditTCP_ReadTimeout->text());
        prompts().Message(this, Prompts::Error,
                          QStringLiteral("'%1' is not a valid integer value").arg(bad));
        return;
    }
    SetPanelText(0, QStringLiteral("Соединение ") + host + u':' + QString::number(port));
    StatusBar1->repaint();
    Table->viewport()->repaint();

    QString error;
    if (!Session->Connect(host, quint16(port), connectTimeout, readTimeout, &error)) {
        NormalCursor();
        prompts().Message(this, Prompts::Error, QStringLiteral("Нет подключения!"));
        SetPanelText(0, QStringLiteral("Отключен"));
        StatusBar1->repaint();
        Table->viewport()->update();
        return;
    }
    IdTCPClientConnected();
}

void TForm1::IdTCPClientConnected() {
    auto key = [](const QString& text, const char* k) {
        return JsonField(text, QString(), QString(), QString::fromLatin1(k), QString());
    };
    try {
        SetPanelText(0, QStringLiteral("Подключен ") + Session->Host() + u':' +
                            QString::number(Session->Port()));
        Table->viewport()->update();

        const DeviceSession::Login login = Session->LogIn(User->text(), Password->text());
        if (login.ret != QLatin1String("100")) {
            Session->Disconnect();
            NormalCursor();
            prompts().Message(this, Prompts::Error, RetText(ValueToInt(login.ret)));
            return;
        }
        Session->SetSessionId(login.sessionId);
        SetPanelText(1, login.sessionId);
        AddLog(login.sessionId);

        KeepAliveInterval = login.aliveInterval.isEmpty() ? 10 : ValueToInt(login.aliveInterval);
        TimerKeepAlive->stop();
        RestartKeepAlive();

        StartTelnetProbe(Session->Host());
        SelectInterfaceOf(IP->text());

        for (QWidget* w : std::initializer_list<QWidget*>{
                 LocalUpgradeButton, ResetSettingsButton, DownloadOPLogButton, DeleteOPLogButton,
                 DownloadSettingsButton, UploadSettingsButton, SetCurrentTimeButton, TelnetEnButton,
                 Uart0EnButton, Uart1EnButton, GetSnapButton, RebootButton, SaveParamButton,
                 DumpButton, DumpPart, ClearMtdButton, VideoButton})
            w->setEnabled(true);

        TableString& device = SessionDevice();
        device.Channel = 0;
        ChannelNum->setText(login.channelNum);
        ChannelNum->setEnabled(!login.channelNum.isEmpty());
        if (!login.channelNum.isEmpty()) {
            device.Channel = ValueToInt(login.channelNum);
            const QSignalBlocker block(Channel);
            Channel->clear();
            for (int i = 1; i <= device.Channel; ++i)
                Channel->addItem(QString::number(i));
            Channel->setCurrentIndex(Channel->count() > 0 ? 0 : -1);
            Channel->setEnabled(true);
            DVRChannel->setEnabled(device.Channel > 1);
        }
        {
            const QSignalBlocker block(StreamType);
            StreamType->clear();
            StreamType->addItems({QStringLiteral("Main"), QStringLiteral("Extra1")});
            StreamType->setCurrentIndex(0);
            StreamType->setEnabled(true);
        }
        DeviceType->setText(login.deviceType);
        DeviceType->setEnabled(!login.deviceType.isEmpty());

        const DeviceSession::Section abilities = Session->GetSection(
            QStringLiteral("SystemFunction"), QString::fromLatin1(MsgId::Ability));
        if (abilities.ret == QLatin1String("100"))
            device.System_Function = abilities.object;

        const QString info = Session->NamedRequest(QStringLiteral("SystemInfo"),
                                                   QString::fromLatin1(MsgId::SystemInfo));
        if (RetOf(info) == QLatin1String("100")) {
            auto member = [&info](const char* k) {
                return JsonField(info, QStringLiteral("SystemInfo"), QString(),
                                 QString::fromLatin1(k), QString());
            };
            SoftWareVersion->setText(member("SoftWareVersion"));
            BuildTime->setText(member("BuildTime"));
            HardWare->setText(member("HardWare"));
            CloudID->setText(key(info, "SerialNo"));
            for (QWidget* w : {SoftWareVersion, BuildTime, HardWare, CloudID})
                w->setEnabled(true);
            const QString runTime = key(info, "DeviceRunTime");
            if (!runTime.isEmpty()) {
                Aging->setText(RunTimeText(runTime));
                Aging->setEnabled(true);
            }
        }

        // The location is read again by the System page; only the TV standard is shown now.
        const DeviceSession::Section location =
            Session->GetSection(QStringLiteral("General.Location"));
        if (location.ret == QLatin1String("100")) {
            VideoFormat->setEditText(key(location.object, "VideoFormat"));
            VideoFormat->setEnabled(true);
        }

        if (device.NetWork_NetCommon_tcp.isEmpty()) {
            const DeviceSession::Section net =
                Session->GetSection(QStringLiteral("NetWork.NetCommon"));
            if (net.ret == QLatin1String("100")) {
                device.NetWork_NetCommon_tcp = net.object;
                FillNetworkSection(15);
            }
        }
        if (!HttpPort->text().isEmpty())
            WebSnapButton->setEnabled(true);

        if (key(device.System_Function, "NetRTSP") == QLatin1String("true")) {
            const DeviceSession::Section rtsp = Session->GetSection(QStringLiteral("NetWork.RTSP"));
            if (rtsp.ret == QLatin1String("100")) {
                device.NetWork_RTSP = rtsp.object;
                FillNetworkSection(24);
            }
        }

        TCP_UpdatePages();
        NormalCursor();
        if (CheckStartVideoOnConnect->isChecked() && !VideoThread)
            StartVideoTask();
    } catch (const std::exception& e) {
        ExchangeFailed();
    }
}

void TForm1::IdTCPClientDisconnected() {
    TimerKeepAlive->stop();
    StopVideoTask();
    NormalCursor();
    SetDefault(QStringLiteral("Все"));
    if (ActiveIndex >= 0 && ActiveIndex < TableStrings.size())
        TableStrings[ActiveIndex].ClearSessionTexts();
    ActiveIndex = qMax(Table->currentRow(), 0);
    if (!TableStrings.isEmpty())
        UDP_UpdatePages();
    Table->viewport()->update();
}

void TForm1::TimerKeepAliveTimer() {
    if (!SessionOpen())
        return;
    try {
        if (Session->KeepAlive() != QLatin1String("100")) {
            Session->Disconnect();
            prompts().Message(this, Prompts::Error, QStringLiteral("Соединение отсутствует!"));
        }
    } catch (const std::exception&) {
        ExchangeFailed(QStringLiteral("Ошибка обмена!"));
    }
}

bool TForm1::FormCloseQuery() {
    if (!SessionOpen())
        return true;
    if (!MayEndWhileUpdating(
            QStringLiteral("Устройство обновляется,\rвсе равно закрыть программу?")))
        return false;
    Session->Disconnect();
    NormalCursor();
    return true;
}

void TForm1::SelectInterfaceOf(const QString& deviceIp) {
    for (int i = 0; i < InterfaceLists.size(); ++i) {
        const QStringList& ips = InterfaceLists[i].IP;
        for (int j = 0; j < ips.size(); ++j) {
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
    auto* probe = new TelnetTSyncThread;
    probe->Host = host;
    probe->Port = 23;
    probe->ConnectTimeout = 2000;
    connect(probe, &TelnetTSyncThread::Reported, this, [this](const QString& answer) {
        SetPanelText(2, QStringLiteral("Telnet: ") + answer);
        TelnetEnButton->setText(answer == QStringLiteral("есть")
                                    ? QStringLiteral("Отключить Telnet")
                                    : QStringLiteral("Включить Telnet"));
    });
    probe->start(QThread::LowPriority);
}
