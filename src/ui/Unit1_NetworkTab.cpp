#include "ui/Unit1.h"

#include "ui/PageControls.h"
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

QPushButton* Button(QPushButton*& b, const char* name, const QString& caption) {
    return b = PushButton(name, caption);
}

} // namespace

void TForm1::BuildNetworkTab() {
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
    RTSP = Named<QCheckBox>("RTSP", QStringLiteral("RTSP"));
    RefuseQuoteBreakers(HostName);
    for (QLineEdit* port : {HttpPort, TcpPort, UdpPort, RtspPort})
        PortsOnly(port);
    AddLabelled(top, 0, 0, HostName, QStringLiteral("Name"));
    top->addWidget(TransferPlan, 0, 2, 1, 2);
    AddLabelled(top, 1, 0, HttpPort, QStringLiteral("HTTP port"));
    AddLabelled(top, 1, 2, TcpPort, QStringLiteral("TCP port"));
    AddLabelled(top, 2, 0, UdpPort, QStringLiteral("UDP port"));
    AddLabelled(top, 2, 2, RtspPort, QStringLiteral("RTSP port"));
    top->addWidget(RTSP, 2, 4);
    top->setColumnStretch(1, 1);
    top->setColumnStretch(3, 1);
    page->addLayout(top);

    LanGroupBox = Named<QGroupBox>("LanGroupBox", QStringLiteral(" LAN "));
    auto* lan = new QGridLayout(LanGroupBox);
    IP = Named<IpEdit>("IP");
    Submask = Named<IpEdit>("Submask");
    GateWay = Named<IpEdit>("GateWay");
    DNS1 = Named<IpEdit>("DNS1");
    DNS2 = Named<IpEdit>("DNS2");
    DHCP = Named<QCheckBox>("DHCP", QStringLiteral("DHCP"));
    IPAdapt = Named<QCheckBox>("IPAdapt", QStringLiteral("IPAdaptive"));
    AddLabelled(lan, 0, 0, IP, QStringLiteral("IP"));
    lan->addWidget(Button(IPSetButton, "IPSetButton", QStringLiteral("PC IP +1")), 0, 2);
    lan->addWidget(DHCP, 0, 3);
    AddLabelled(lan, 1, 0, Submask, QStringLiteral("Mask"));
    lan->addWidget(Button(IPDefaultButton, "IPDefaultButton", QStringLiteral("Default settings")),
                   1, 2);
    lan->addWidget(IPAdapt, 1, 3);
    AddLabelled(lan, 2, 0, GateWay, QStringLiteral("GW"));
    lan->addWidget(Button(CopyDNSButton, "CopyDNSButton", QStringLiteral("Copy gateway to DNS")), 2,
                   2, 1, 2);
    AddLabelled(lan, 3, 0, DNS1, QStringLiteral("DNS1"));
    lan->addWidget(Button(GoogleDNSButton, "GoogleDNSButton", QStringLiteral("Google DNS")), 3, 2,
                   1, 2);
    AddLabelled(lan, 4, 0, DNS2, QStringLiteral("DNS2"));
    lan->setColumnStretch(1, 1);
    page->addWidget(LanGroupBox);

    auto* switches = new QHBoxLayout;
    OnlineUpgrade = Named<QCheckBox>("OnlineUpgrade", QStringLiteral("Upgrade"));
    AutoOnlineUpgrade = Named<QCheckBox>("AutoOnlineUpgrade", QStringLiteral("Auto Upgrade"));
    NAT = Named<QCheckBox>("NAT", QStringLiteral("NAT"));
    PMS = Named<QCheckBox>("PMS", QStringLiteral("PMS"));
    NTP = Named<QCheckBox>("NTP", QStringLiteral("NTP"));
    for (QCheckBox* c : {OnlineUpgrade, AutoOnlineUpgrade, NAT, PMS, NTP})
        switches->addWidget(c);
    switches->addStretch(1);
    page->addLayout(switches);

    WifiGroupBox = Named<QGroupBox>("WifiGroupBox", QStringLiteral(" WiFi "));
    auto* wifi = new QGridLayout(WifiGroupBox);
    Wifi_IP = Named<IpEdit>("Wifi_IP");
    Wifi_Submask = Named<IpEdit>("Wifi_Submask");
    Wifi_GateWay = Named<IpEdit>("Wifi_GateWay");
    Wifi_DHCP = Named<QCheckBox>("Wifi_DHCP", QStringLiteral("DHCP"));
    Wifi = Named<QCheckBox>("Wifi", QStringLiteral("Wifi"));
    Wifi_SSID = Named<QLineEdit>("Wifi_SSID");
    Wifi_pass = Named<QLineEdit>("Wifi_pass");
    Wifi_pass->setEchoMode(QLineEdit::Password);
    Wifi_Auth = Named<QLineEdit>("Wifi_Auth");
    Wifi_Encrypt = Named<QLineEdit>("Wifi_Encrypt");
    for (QLineEdit* e : {Wifi_SSID, Wifi_pass, Wifi_Auth, Wifi_Encrypt})
        RefuseQuoteBreakers(e);
    AddLabelled(wifi, 0, 0, Wifi_IP, QStringLiteral("IP"));
    AddLabelled(wifi, 0, 2, Wifi_SSID, QStringLiteral("SSID name"));
    AddLabelled(wifi, 1, 0, Wifi_Submask, QStringLiteral("Mask"));
    AddLabelled(wifi, 1, 2, Wifi_pass, QStringLiteral("password"));
    AddLabelled(wifi, 2, 0, Wifi_GateWay, QStringLiteral("GW"));
    AddLabelled(wifi, 2, 2, Wifi_Auth, QStringLiteral("Auth"));
    auto* flags = new QHBoxLayout;
    flags->addWidget(Wifi);
    flags->addWidget(Wifi_DHCP);
    flags->addWidget(Button(WiFiIPSetButton, "WiFiIPSetButton", QStringLiteral("PC IP +1")));
    wifi->addLayout(flags, 3, 0, 1, 2);
    AddLabelled(wifi, 3, 2, Wifi_Encrypt, QStringLiteral("Type"));
    wifi->addWidget(Button(WiFiScanButton, "WiFiScanButton", QStringLiteral("Scan")), 4, 3);
    WifiTable = BuildWifiTable();
    wifi->addWidget(WifiTable, 5, 0, 1, 4);
    wifi->setColumnStretch(1, 1);
    wifi->setColumnStretch(3, 1);
    page->addWidget(WifiGroupBox, 1);
}

namespace {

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
        WifiTable->setRowCount(0);
        Enable({WifiTable, WiFiScanButton, WiFiIPSetButton});
        if (v.connectedViaWifi) {
            ConnectedViaWifi = true;
            WifiGroupBox->setTitle(QStringLiteral(" WiFi connected "));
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
    if (TransferPlan->isEnabled())
        v.transferPlan = TransferPlan->currentText();
    v.dns1 = Shown(DNS1);
    v.dns2 = Shown(DNS2);
    v.onlineUpgrade = Shown(OnlineUpgrade);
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
    v.connectedViaWifi = ConnectedViaWifi;
    return v;
}
