#include "Unit1.h"

#include "Widgets.h"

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
    b = Named<QPushButton>(name, caption);
    b->setAutoDefault(false);
    return b;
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
    lan->addWidget(Button(IPDefaultButton, "IPDefaultButton", QStringLiteral("Default settings")), 1, 2);
    lan->addWidget(IPAdapt, 1, 3);
    AddLabelled(lan, 2, 0, GateWay, QStringLiteral("GW"));
    lan->addWidget(Button(CopyDNSButton, "CopyDNSButton", QStringLiteral("Copy gateway to DNS")), 2, 2, 1, 2);
    AddLabelled(lan, 3, 0, DNS1, QStringLiteral("DNS1"));
    lan->addWidget(Button(GoogleDNSButton, "GoogleDNSButton", QStringLiteral("Google DNS")), 3, 2, 1, 2);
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
    WifiTable = Named<QTableWidget>("WifiTable", 0, 5);
    WifiTable->verticalHeader()->hide();
    WifiTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    WifiTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    wifi->addWidget(WifiTable, 5, 0, 1, 4);
    wifi->setColumnStretch(1, 1);
    wifi->setColumnStretch(3, 1);
    page->addWidget(WifiGroupBox, 1);
}
