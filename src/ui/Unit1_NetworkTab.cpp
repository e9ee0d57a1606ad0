#include "Unit1.h"

#include "DeviceSession.h"
#include "JsonText.h"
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
    for (QLineEdit* e : {Wifi_SSID, Wifi_pass})
        RefuseQuoteBreakers(e);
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
    WifiTable->horizontalHeader()->setStretchLastSection(true);
    const int wifiWidths[] = {140, 50, 40, 90};
    for (int c = 0; c < 4; ++c)
        WifiTable->setColumnWidth(c, wifiWidths[c]);
    wifi->addWidget(WifiTable, 5, 0, 1, 4);
    wifi->setColumnStretch(1, 1);
    wifi->setColumnStretch(3, 1);
    page->addWidget(WifiGroupBox, 1);
}

namespace {

QString Key(const QString& text, const char* key, const char* object = nullptr) {
    return JsonField(text, object ? QString::fromLatin1(object) : QString(), QString(),
                     QString::fromLatin1(key), QString());
}

void ShowText(QLineEdit* e, const QString& value) {
    e->setText(value);
    e->setEnabled(true);
}

void ShowCheck(QCheckBox* c, const QString& value, const char* on = "true") {
    c->setChecked(value == QLatin1String(on));
    c->setEnabled(true);
}

// The device form of a shown address; an empty field leaves the value as it is.
QString HexOf(const QLineEdit* e) {
    return e->text().isEmpty() ? QString() : IPToHex(e->text());
}

void Set(QString& text, const char* key, const QString& value, const char* object = nullptr) {
    JsonFieldSet(text, object ? QString::fromLatin1(object) : QString(), QString(),
                 QString::fromLatin1(key), value);
}

} // namespace

void TForm1::FillNetworkSection(int no) {
    const TableString& d = SessionDevice();
    switch (no) {
    case 15: {
        const QString& t = d.NetWork_NetCommon_tcp;
        ShowText(IP, HexToIP(Key(t, "HostIP")));
        ShowText(GateWay, HexToIP(Key(t, "GateWay")));
        ShowText(Submask, HexToIP(Key(t, "Submask")));
        ShowText(TcpPort, Key(t, "TCPPort"));
        ShowText(UdpPort, Key(t, "UDPPort"));
        ShowText(HttpPort, Key(t, "HttpPort"));
        ShowText(HostName, Key(t, "HostName"));
        TransferPlan->setEditText(Key(t, "TransferPlan"));
        TransferPlan->setEnabled(true);
        for (QWidget* w : {static_cast<QWidget*>(WebSnapButton), static_cast<QWidget*>(IPSetButton),
                           static_cast<QWidget*>(IPDefaultButton)})
            w->setEnabled(true);
        break;
    }
    case 16: {
        const QString& t = d.NetWork_Wifi;
        ShowText(Wifi_IP, HexToIP(Key(t, "HostIP")));
        ShowText(Wifi_Submask, HexToIP(Key(t, "Submask")));
        ShowText(Wifi_GateWay, HexToIP(Key(t, "GateWay")));
        ShowText(Wifi_SSID, Key(t, "SSID"));
        ShowText(Wifi_pass, Key(t, "Keys"));
        ShowText(Wifi_Encrypt, Key(t, "EncrypType"));
        ShowText(Wifi_Auth, Key(t, "Auth"));
        ShowCheck(Wifi, Key(t, "Enable"));
        WifiTable->setRowCount(0);
        WifiTable->setEnabled(true);
        WiFiScanButton->setEnabled(true);
        WiFiIPSetButton->setEnabled(true);
        if (Wifi->isChecked()) {
            const QString listed = HexToIP(Key(d.NetWork_NetCommon_udp, "HostIP"));
            if (listed == Wifi_IP->text()) {
                ConnectedViaWifi = true;
                WifiGroupBox->setTitle(QStringLiteral(" WiFi connected "));
            }
        }
        break;
    }
    case 17:
        ShowCheck(Wifi_DHCP, Key(d.NetWork_NetDHCP_Wifi, "Enable"));
        break;
    case 18:
        ShowCheck(NAT, Key(d.NetWork_Nat, "NatEnable"));
        break;
    case 19:
        ShowCheck(IPAdapt, Key(d.NetWork_IPAdaptive, "IPAdaptive"));
        break;
    case 20:
        ShowText(DNS1, HexToIP(Key(d.NetWork_NetDNS, "Address")));
        ShowText(DNS2, HexToIP(Key(d.NetWork_NetDNS, "SpareAddress")));
        CopyDNSButton->setEnabled(true);
        GoogleDNSButton->setEnabled(true);
        break;
    case 21:
        ShowCheck(DHCP, Key(d.NetWork_NetDHCP_Lan, "Enable"));
        break;
    case 22:
        ShowCheck(NTP, Key(d.NetWork_NetNTP, "Enable"));
        break;
    case 23:
        ShowCheck(PMS, Key(d.NetWork_PMS, "Enable", "NetWork.PMS"));
        break;
    case 24:
        ShowCheck(RTSP, Key(d.NetWork_RTSP, "IsServer"));
        ShowText(RtspPort, Key(d.NetWork_RTSP, "Port"));
        RtspPlayButton->setEnabled(true);
        break;
    case 25: {
        const QString& t = d.NetWork_OnlineUpgrade;
        const QString autoCheck = Key(t, "AutoCheck");
        const QString autoUpgrade = Key(t, "AutoUpgrade");
        if (!autoCheck.isEmpty())
            ShowCheck(AutoOnlineUpgrade, autoCheck, "1");
        else if (!autoUpgrade.isEmpty())
            ShowCheck(AutoOnlineUpgrade, autoUpgrade);
        const QString enable = Key(t, "Enable");
        if (!enable.isEmpty())
            ShowCheck(OnlineUpgrade, enable);
        OnlineUpgradeButton->setEnabled(OnlineUpgrade->isChecked());
        break;
    }
    default:
        break;
    }
}

bool TForm1::SaveNetworkPage(SaveOutcome& outcome) {
    TableString& d = SessionDevice();
    bool changed = false;

    if (DNS1->isEnabled() || DNS2->isEnabled()) {
        if (DNS1->isEnabled())
            Set(d.NetWork_NetDNS, "Address", HexOf(DNS1));
        if (DNS2->isEnabled())
            Set(d.NetWork_NetDNS, "SpareAddress", HexOf(DNS2));
        SendSection(QStringLiteral("NetWork.NetDNS"), d.NetWork_NetDNS, outcome);
    }
    if (OnlineUpgrade->isEnabled()) {
        QString& t = d.NetWork_OnlineUpgrade;
        if (!Key(t, "AutoCheck").isEmpty())
            Set(t, "AutoCheck", BoolDigit(AutoOnlineUpgrade->isChecked()));
        else
            Set(t, "AutoUpgrade", BoolText(AutoOnlineUpgrade->isChecked()));
        Set(t, "Enable", BoolText(OnlineUpgrade->isChecked()));
        OnlineUpgradeButton->setEnabled(OnlineUpgrade->isChecked());
        SendSection(QStringLiteral("NetWork.OnlineUpgrade"), t, outcome);
    }
    if (NAT->isEnabled()) {
        Set(d.NetWork_Nat, "NatEnable", BoolText(NAT->isChecked()));
        Set(d.NetWork_Nat, "DnsServer1", HexOf(DNS1));
        Set(d.NetWork_Nat, "DnsServer2", HexOf(DNS2));
        SendSection(QStringLiteral("NetWork.Nat"), d.NetWork_Nat, outcome);
    }
    struct Switch {
        QCheckBox* box;
        QString TableString::*field;
        const char* key;
        const char* object;
        const char* name;
    };
    const Switch switches[] = {
        {IPAdapt, &TableString::NetWork_IPAdaptive, "IPAdaptive", nullptr, "NetWork.IPAdaptive"},
        {DHCP, &TableString::NetWork_NetDHCP_Lan, "Enable", nullptr, "NetWork.NetDHCP.[0]"},
        {NTP, &TableString::NetWork_NetNTP, "Enable", nullptr, "NetWork.NetNTP"},
        {PMS, &TableString::NetWork_PMS, "Enable", "NetWork.PMS", "NetWork.PMS"},
        {RTSP, &TableString::NetWork_RTSP, "IsServer", nullptr, "NetWork.RTSP"}};
    for (const Switch& s : switches) {
        if (!s.box->isEnabled())
            continue;
        Set(d.*s.field, s.key, BoolText(s.box->isChecked()), s.object);
        SendSection(QString::fromLatin1(s.name), d.*s.field, outcome);
    }

    if (Wifi->isEnabled()) {
        // Only a loaded Wi-Fi DHCP section is written back; an empty one has nothing to send.
        if (!d.NetWork_NetDHCP_Wifi.isEmpty()) {
            Set(d.NetWork_NetDHCP_Wifi, "Enable", BoolText(Wifi_DHCP->isChecked()));
            SendSection(QStringLiteral("NetWork.NetDHCP.[2]"), d.NetWork_NetDHCP_Wifi, outcome);
        }
        if (ConnectedViaWifi) {
            QString& udp = d.NetWork_NetCommon_udp;
            Set(udp, "HostName", HostName->text());
            Set(udp, "HostIP", HexOf(Wifi_IP));
            Set(udp, "Submask", HexOf(Wifi_Submask));
            Set(udp, "GateWay", HexOf(Wifi_GateWay));
            Set(udp, "HttpPort", HttpPort->text());
            Set(udp, "TCPPort", TcpPort->text());
            Set(udp, "UDPPort", UdpPort->text());
            Set(udp, "TransferPlan", TransferPlan->currentText());
            const int r = ActiveIndex + 1;
            SetTableRow(r, {Wifi_IP->text(), TcpPort->text(), CellText(4, r), CellText(5, r),
                            HostName->text()});
            changed =
                Key(d.NetWork_Wifi, "HostIP").compare(HexOf(Wifi_IP), Qt::CaseInsensitive) != 0;
        }
        QString& w = d.NetWork_Wifi;
        Set(w, "HostIP", HexOf(Wifi_IP));
        Set(w, "Submask", HexOf(Wifi_Submask));
        Set(w, "GateWay", HexOf(Wifi_GateWay));
        Set(w, "SSID", Wifi_SSID->text());
        Set(w, "Keys", Wifi_pass->text());
        Set(w, "EncrypType", Wifi_Encrypt->text());
        Set(w, "Auth", Wifi_Auth->text());
        Set(w, "Enable", BoolText(Wifi->isChecked()));
        Set(w, "Channel", QStringLiteral("0"));
        Set(w, "KeyType", QStringLiteral("1"));
        Set(w, "NetType", QStringLiteral("Infra"));
        if (changed) {
            Session->SetSection(QStringLiteral("NetWork.Wifi"), w, false);
            Session->Disconnect();
            LogStatusBar(QStringLiteral("WiFi IP адрес изменен"));
            return true;
        }
        SendSection(QStringLiteral("NetWork.Wifi"), w, outcome);
    }

    // Without the section read over the session there is nothing to write back.
    if (d.NetWork_NetCommon_tcp.isEmpty())
        return false;
    QString& tcp = d.NetWork_NetCommon_tcp;
    changed = Key(tcp, "HostIP").compare(HexOf(IP), Qt::CaseInsensitive) != 0;
    auto writeLan = [this](QString& text) {
        Set(text, "HostIP", HexOf(IP));
        Set(text, "GateWay", HexOf(GateWay));
        Set(text, "Submask", HexOf(Submask));
        Set(text, "TCPPort", TcpPort->text());
        Set(text, "UDPPort", UdpPort->text());
        Set(text, "HttpPort", HttpPort->text());
        Set(text, "HostName", HostName->text());
        Set(text, "TransferPlan", TransferPlan->currentText());
    };
    writeLan(tcp);
    if (!ConnectedViaWifi) {
        writeLan(d.NetWork_NetCommon_udp);
        const int r = ActiveIndex + 1;
        SetTableRow(
            r, {IP->text(), TcpPort->text(), CellText(4, r), CellText(5, r), HostName->text()});
    }
    if (changed) {
        Session->SetSection(QStringLiteral("NetWork.NetCommon"), tcp, false);
        Session->Disconnect();
        LogStatusBar(QStringLiteral("Lan IP адрес изменен"));
        return true;
    }
    SendSection(QStringLiteral("NetWork.NetCommon"), tcp, outcome);
    return false;
}
