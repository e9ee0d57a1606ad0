/*
 * Builds the Network tab's widgets and moves values between them and NetworkValues.
 * BuildNetworkTab creates and lays out the fields once. ShowNetworkValues fills them from a loaded
 * section and enables the extra controls that come with that section. NetworkShown reads the
 * fields back for saving, leaving out the transfer plan while its list is disabled and the Wi-Fi
 * details while Wi-Fi is not set. The ConnectedViaWifi flag set while showing travels back with
 * the values.
 */
#include "ui/Unit1.h"

#include "ui/PageControls.h"
#include "ui/TextAreas.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The new button is stored in the member passed by reference and returned, so one expression keeps
// the pointer and puts the button in a layout.
QPushButton* Button(QPushButton*& b, const char* name, const QString& caption) {
    return b = PushButton(name, caption);
}

} // namespace

void TForm1::BuildNetworkTab() {
    // The layout is installed on TabSheet3, the tab ActivePage reports as PageKind::Network.
    auto* page = new QVBoxLayout(TabSheet3);
    page->setContentsMargins(8, 8, 8, 8);
    page->setSpacing(4);

    auto* top = new QGridLayout;
    HostName = Named<QLineEdit>("HostName");
    TransferPlan = PickList("TransferPlan", {"AutoAdapt", "Quality", "Fluency", "Transmission"});
    HttpPort = Named<QLineEdit>("HttpPort");
    TcpPort = Named<QLineEdit>("TcpPort");
    UdpPort = Named<QLineEdit>("UdpPort");
    RtspPort = Named<QLineEdit>("RtspPort");
    RTSP = Named<QCheckBox>("RTSP", NetworkPageText::tr("RTSP"));
    RefuseQuoteBreakers(HostName);
    for (QLineEdit* port : {HttpPort, TcpPort, UdpPort, RtspPort})
        PortsOnly(port);
    // Columns 1 and 3 are stretched below, so the labelled pairs are started at columns 0 and 2
    // and the plan list spans columns 2 and 3.
    AddLabelled(top, 0, 0, HostName, NetworkPageText::tr("Name"));
    top->addWidget(TransferPlan, 0, 2, 1, 2);
    AddLabelled(top, 1, 0, HttpPort, NetworkPageText::tr("HTTP port"));
    AddLabelled(top, 1, 2, TcpPort, NetworkPageText::tr("TCP port"));
    AddLabelled(top, 2, 0, UdpPort, NetworkPageText::tr("UDP port"));
    AddLabelled(top, 2, 2, RtspPort, NetworkPageText::tr("RTSP port"));
    top->addWidget(RTSP, 2, 4);
    top->setColumnStretch(1, 1);
    top->setColumnStretch(3, 1);
    page->addLayout(top);

    // The padded group titles are swapped for " WiFi connected " by ShowNetworkValues and back by
    // SetDefault, so the padding is kept the same in all three places.
    LanGroupBox = Named<QGroupBox>("LanGroupBox", NetworkPageText::tr(" LAN "));
    auto* lan = new QGridLayout(LanGroupBox);
    IP = Named<IpEdit>("IP");
    Submask = Named<IpEdit>("Submask");
    GateWay = Named<IpEdit>("GateWay");
    DNS1 = Named<IpEdit>("DNS1");
    DNS2 = Named<IpEdit>("DNS2");
    DHCP = Named<QCheckBox>("DHCP", NetworkPageText::tr("DHCP"));
    IPAdapt = Named<QCheckBox>("IPAdapt", NetworkPageText::tr("IPAdaptive"));
    AddLabelled(lan, 0, 0, IP, NetworkPageText::tr("IP"));
    lan->addWidget(Button(IPSetButton, "IPSetButton", NetworkPageText::tr("PC IP +1")), 0, 2);
    lan->addWidget(DHCP, 0, 3);
    AddLabelled(lan, 1, 0, Submask, NetworkPageText::tr("Mask"));
    lan->addWidget(
        Button(IPDefaultButton, "IPDefaultButton", NetworkPageText::tr("Default settings")), 1, 2);
    lan->addWidget(IPAdapt, 1, 3);
    AddLabelled(lan, 2, 0, GateWay, NetworkPageText::tr("GW"));
    lan->addWidget(
        Button(CopyDNSButton, "CopyDNSButton", NetworkPageText::tr("Copy gateway to DNS")), 2, 2, 1,
        2);
    AddLabelled(lan, 3, 0, DNS1, NetworkPageText::tr("DNS1"));
    lan->addWidget(Button(GoogleDNSButton, "GoogleDNSButton", NetworkPageText::tr("Google DNS")), 3,
                   2, 1, 2);
    AddLabelled(lan, 4, 0, DNS2, NetworkPageText::tr("DNS2"));
    lan->setColumnStretch(1, 1);
    page->addWidget(LanGroupBox);

    auto* switches = new QHBoxLayout;
    OnlineUpgrade = Named<QCheckBox>("OnlineUpgrade", NetworkPageText::tr("Upgrade"));
    AutoOnlineUpgrade = Named<QCheckBox>("AutoOnlineUpgrade", NetworkPageText::tr("Auto Upgrade"));
    NAT = Named<QCheckBox>("NAT", NetworkPageText::tr("NAT"));
    PMS = Named<QCheckBox>("PMS", NetworkPageText::tr("PMS"));
    NTP = Named<QCheckBox>("NTP", NetworkPageText::tr("NTP"));
    for (QCheckBox* c : {OnlineUpgrade, AutoOnlineUpgrade, NAT, PMS, NTP})
        switches->addWidget(c);
    switches->addStretch(1);
    page->addLayout(switches);

    WifiGroupBox = Named<QGroupBox>("WifiGroupBox", NetworkPageText::tr(" WiFi "));
    auto* wifi = new QGridLayout(WifiGroupBox);
    Wifi_IP = Named<IpEdit>("Wifi_IP");
    Wifi_Submask = Named<IpEdit>("Wifi_Submask");
    Wifi_GateWay = Named<IpEdit>("Wifi_GateWay");
    Wifi_DHCP = Named<QCheckBox>("Wifi_DHCP", NetworkPageText::tr("DHCP"));
    Wifi = Named<QCheckBox>("Wifi", NetworkPageText::tr("Wifi"));
    Wifi_SSID = Named<QLineEdit>("Wifi_SSID");
    Wifi_pass = Named<QLineEdit>("Wifi_pass");
    // The key is only hidden on screen; NetworkShown still reads it back as plain text.
    Wifi_pass->setEchoMode(QLineEdit::Password);
    Wifi_Auth = Named<QLineEdit>("Wifi_Auth");
    Wifi_Encrypt = Named<QLineEdit>("Wifi_Encrypt");
    for (QLineEdit* e : {Wifi_SSID, Wifi_pass, Wifi_Auth, Wifi_Encrypt})
        RefuseQuoteBreakers(e);
    AddLabelled(wifi, 0, 0, Wifi_IP, NetworkPageText::tr("IP"));
    AddLabelled(wifi, 0, 2, Wifi_SSID, NetworkPageText::tr("SSID name"));
    AddLabelled(wifi, 1, 0, Wifi_Submask, NetworkPageText::tr("Mask"));
    AddLabelled(wifi, 1, 2, Wifi_pass, NetworkPageText::tr("password"));
    AddLabelled(wifi, 2, 0, Wifi_GateWay, NetworkPageText::tr("GW"));
    AddLabelled(wifi, 2, 2, Wifi_Auth, NetworkPageText::tr("Auth"));
    auto* flags = new QHBoxLayout;
    flags->addWidget(Wifi);
    flags->addWidget(Wifi_DHCP);
    flags->addWidget(Button(WiFiIPSetButton, "WiFiIPSetButton", NetworkPageText::tr("PC IP +1")));
    wifi->addLayout(flags, 3, 0, 1, 2);
    AddLabelled(wifi, 3, 2, Wifi_Encrypt, NetworkPageText::tr("Type"));
    wifi->addWidget(Button(WiFiScanButton, "WiFiScanButton", NetworkPageText::tr("Scan")), 4, 3);
    // The scan table spans all four columns in row 5, and the Wi-Fi group gets stretch 1 when
    // added to the page, so the table takes the page's spare height.
    WifiTable = BuildWifiTable();
    wifi->addWidget(WifiTable, 5, 0, 1, 4);
    wifi->setColumnStretch(1, 1);
    wifi->setColumnStretch(3, 1);
    page->addWidget(WifiGroupBox, 1);
}

namespace {

// Enable undoes the disabling that SetDefault applies, so a section's extra buttons come back only
// once that section has been shown.
void Enable(std::initializer_list<QWidget*> widgets) {
    for (QWidget* w : widgets)
        w->setEnabled(true);
}

} // namespace

void TForm1::ShowNetworkValues(SectionId id, const NetworkValues& v) {
    Show(IP, v.ip);
    Show(GateWay, v.gateway);
    Show(Submask, v.submask);
    Show(TcpPort, v.tcpPort);
    Show(UdpPort, v.udpPort);
    Show(HttpPort, v.httpPort);
    Show(HostName, v.hostName);
    // The plan is optional: only when the device sent one is the list filled and enabled, and
    // NetworkShown reads it back only while enabled, so a device without it is sent none.
    if (v.transferPlan) {
        TransferPlan->setEditText(*v.transferPlan);
        TransferPlan->setEnabled(true);
    }
    Show(DNS1, v.dns1);
    Show(DNS2, v.dns2);
    Show(NAT, v.nat);
    Show(IPAdapt, v.ipAdaptive);
    Show(DHCP, v.dhcp);
    Show(NTP, v.ntp);
    Show(PMS, v.pms);
    Show(RTSP, v.rtsp);
    Show(RtspPort, v.rtspPort);
    Show(AutoOnlineUpgrade, v.autoOnlineUpgrade);
    Show(OnlineUpgrade, v.onlineUpgrade);
    Show(Wifi_IP, v.wifiIp);
    Show(Wifi_Submask, v.wifiSubmask);
    Show(Wifi_GateWay, v.wifiGateway);
    Show(Wifi_SSID, v.ssid);
    Show(Wifi_pass, v.keys);
    Show(Wifi_Encrypt, v.encrypt);
    Show(Wifi_Auth, v.auth);
    Show(Wifi, v.wifi);
    Show(Wifi_DHCP, v.wifiDhcp);

    // What comes with a section beyond its values.
    switch (id) {
    case SectionId::NetCommon:
        Enable({WebSnapButton, IPSetButton, IPDefaultButton});
        break;
    case SectionId::Wifi:
        // Scan results from an earlier device are cleared each time the Wi-Fi section loads.
        WifiTable->setRowCount(0);
        Enable({WifiTable, WiFiScanButton, WiFiIPSetButton});
        // ConnectedViaWifi is set true only here and cleared by a Network or All reset in
        // SetDefault; a device not reached over Wi-Fi leaves it as it was.
        if (v.connectedViaWifi) {
            ConnectedViaWifi = true;
            WifiGroupBox->setTitle(NetworkPageText::tr(" WiFi connected "));
        }
        break;
    case SectionId::NetDNS:
        Enable({CopyDNSButton, GoogleDNSButton});
        break;
    case SectionId::RTSP:
        RtspPlayButton->setEnabled(true);
        break;
    case SectionId::SystemOnlineUpgrade:
    case SectionId::NetworkOnlineUpgrade:
        // The upgrade button follows the Upgrade box as loaded; SaveParamButtonClick repeats this
        // after a save.
        OnlineUpgradeButton->setEnabled(OnlineUpgrade->isChecked());
        break;
    default:
        break;
    }
}

NetworkValues TForm1::NetworkShown() const {
    NetworkValues v;
    v.ip = Shown(IP);
    v.gateway = Shown(GateWay);
    v.submask = Shown(Submask);
    v.tcpPort = Shown(TcpPort);
    v.udpPort = Shown(UdpPort);
    v.httpPort = Shown(HttpPort);
    v.hostName = Shown(HostName);
    // A disabled list means the device sent no plan, so none is sent back.
    if (TransferPlan->isEnabled())
        v.transferPlan = TransferPlan->currentText();
    v.dns1 = Shown(DNS1);
    v.dns2 = Shown(DNS2);
    v.onlineUpgrade = Shown(OnlineUpgrade);
    // Auto upgrade is only filled in when v.onlineUpgrade tests true, which leaves it unset
    // whenever the Upgrade value does not.
    if (v.onlineUpgrade)
        v.autoOnlineUpgrade = AutoOnlineUpgrade->isChecked();
    v.nat = Shown(NAT);
    v.ipAdaptive = Shown(IPAdapt);
    v.dhcp = Shown(DHCP);
    v.ntp = Shown(NTP);
    v.pms = Shown(PMS);
    v.rtsp = Shown(RTSP);
    v.wifi = Shown(Wifi);
    if (v.wifi) {
        // The Wi-Fi fields go back whole whenever the Wi-Fi section is saved.
        v.wifiDhcp = Wifi_DHCP->isChecked();
        v.wifiIp = Wifi_IP->text();
        v.wifiSubmask = Wifi_Submask->text();
        v.wifiGateway = Wifi_GateWay->text();
        v.ssid = Wifi_SSID->text();
        v.keys = Wifi_pass->text();
        v.encrypt = Wifi_Encrypt->text();
        v.auth = Wifi_Auth->text();
    }
    // The flag set by ShowNetworkValues goes back with the values whether or not Wi-Fi is set.
    v.connectedViaWifi = ConnectedViaWifi;
    return v;
}
