/*
 * Returns the parameter pages to their empty, disabled state. SetDefault by name turns a page
 * caption into a PageReset value. SetDefault(PageReset) clears the chosen page's fields, unticks
 * its boxes, empties its tables and disables its buttons; All also resets the status panels and
 * the shared controls. Each helper disables what it clears, so controls stay off until showing
 * loaded values turns them on again.
 */
#include "ui/Unit1.h"

#include "ui/TextAreas.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

// Each edit is emptied and then disabled.
void Empty(std::initializer_list<QLineEdit*> edits) {
    for (QLineEdit* e : edits) {
        e->clear();
        e->setEnabled(false);
    }
}

// Lists keep their items; only the shown text goes.
void Empty(std::initializer_list<QComboBox*> lists) {
    for (QComboBox* c : lists) {
        // An editable list loses its typed text; for a fixed list, index -1 shows no selection.
        if (c->isEditable())
            c->setEditText(QString());
        else
            c->setCurrentIndex(-1);
        c->setEnabled(false);
    }
}

void Disable(std::initializer_list<QWidget*> widgets) {
    for (QWidget* w : widgets)
        w->setEnabled(false);
}

void Untick(std::initializer_list<QCheckBox*> boxes) {
    for (QCheckBox* c : boxes) {
        c->setChecked(false);
        c->setEnabled(false);
    }
}

// Rows are removed while the header stays, and the table is disabled until its page loads again.
void HeaderOnly(QTableWidget* table) {
    table->setRowCount(0);
    table->setEnabled(false);
}

} // namespace

bool TForm1::SetDefault(const QString& PageName) {
    // The lookup is exact and case-sensitive; an unknown name logs a warning and returns false
    // without resetting anything.
    static const QHash<QString, PageReset> names = {{QStringLiteral("Все"), PageReset::All},
                                                    {QStringLiteral("Система"), PageReset::System},
                                                    {QStringLiteral("Камера"), PageReset::Camera},
                                                    {QStringLiteral("Сеть"), PageReset::Network},
                                                    {QStringLiteral("Аларм"), PageReset::Alarm}};
    const auto it = names.find(PageName);
    if (it == names.end()) {
        qWarning("SetDefault: no page reset is called '%s'", qUtf8Printable(PageName));
        return false;
    }
    SetDefault(*it);
    return true;
}

void TForm1::SetDefault(PageReset what) {
    const bool all = what == PageReset::All;

    // Only All resets the connection panels, the status bar and StartIP, and it empties Channel
    // and StreamType of their items, unlike Empty, which keeps them.
    if (all) {
        WifiGroupBox->setTitle(NetworkPageText::tr(" WiFi "));
        SetPanelText(Panel::Connection, SessionText::tr("Отключен"));
        SetPanelText(Panel::SessionId, QString::fromLatin1(Packet::NoSession));
        SetPanelText(Panel::Telnet, MainWindowText::tr("Telnet:"));
        LogStatusBar(QString());
        StartIP->clear();
        Disable({WebSnapButton, GetSnapButton, RtspPlayButton, SaveParamButton, RebootButton,
                 VideoButton, PhotoButton});
        for (QComboBox* c : {Channel, StreamType}) {
            c->clear();
            c->setEnabled(false);
        }
    }

    if (all || what == PageReset::System) {
        Empty({ChannelNum, DeviceType, Aging, CloudID, HardWare, SoftWareVersion, BuildTime});
        Empty({TimeZone, DateFormat, DateSeparator, TimeFormat, VideoFormat, Language, AutoReboot,
               AutoRebootTime});
        // The Telnet button gets back its "enable" caption.
        TelnetEnButton->setText(SystemPageText::tr("Включить Telnet"));
        Disable({LocalUpgradeButton, OnlineUpgradeButton, DownloadOPLogButton, DeleteOPLogButton,
                 DownloadSettingsButton, UploadSettingsButton, SetCurrentTimeButton, TelnetEnButton,
                 Uart0EnButton, Uart1EnButton, ResetSettingsButton, DVRChannel, DumpButton,
                 ClearMtdButton});
        Untick({DumpPart});
    }

    if (all || what == PageReset::Network) {
        Untick({OnlineUpgrade, AutoOnlineUpgrade, NAT, IPAdapt, DHCP, Wifi, Wifi_DHCP, NTP, PMS,
                RTSP});
        Empty({Wifi_IP, Wifi_Submask, Wifi_GateWay, Wifi_SSID, Wifi_pass, RtspPort, IP, Submask,
               GateWay, TcpPort, UdpPort, HttpPort, HostName, DNS1, DNS2});
        Empty({TransferPlan});
        Disable({Wifi_Auth, Wifi_Encrypt, WiFiIPSetButton, WiFiScanButton, IPSetButton,
                 IPDefaultButton, CopyDNSButton, GoogleDNSButton});
        HeaderOnly(WifiTable);
        // Clearing the flag keeps a Wi-Fi connection of the previous device from going back in
        // NetworkShown.
        ConnectedViaWifi = false;
    }

    // The Camera page's reset is done by ResetCameraPage.
    if (all || what == PageReset::Camera)
        ResetCameraPage();

    if (all || what == PageReset::Alarm) {
        Disable({EventEnButton, EventClearButton});
        HeaderOnly(EventTable);
        Untick({MotionDetect, BlindDetect, LossDetect, AlarmIn, VideoAnalyze, HumanDetection,
                NetIPConflict, StorageFailure, StorageNotExist, StorageLowSpace, NetAbort});
    }
}
