#include "Unit1.h"

#include "Clock.h"
#include "DeviceSession.h"
#include "JsonText.h"
#include "PageValues.h"
#include "Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit* Identity(const char* name) {
    auto* e = Named<QLineEdit>(name);
    e->setReadOnly(true);
    return e;
}

QStringList Hours() {
    QStringList h;
    for (int i = 0; i < 24; ++i)
        h << QString::number(i);
    return h;
}

} // namespace

void TForm1::BuildSystemTab() {
    auto* page = new QVBoxLayout(TabSheet1);
    page->setContentsMargins(8, 8, 8, 8);

    auto* identity = Named<QGroupBox>("IdentityGroupBox", QStringLiteral(" Device "));
    auto* id = new QGridLayout(identity);
    HardWare = Identity("HardWare");
    CloudID = Identity("CloudID");
    SoftWareVersion = Identity("SoftWareVersion");
    BuildTime = Identity("BuildTime");
    DeviceType = Identity("DeviceType");
    ChannelNum = Identity("ChannelNum");
    Aging = Identity("Aging");
    auto wide = [id](int row, QWidget* w, const QString& caption) {
        id->addWidget(CaptionFor(w, caption), row, 0);
        id->addWidget(w, row, 1, 1, 3);
    };
    wide(0, HardWare, QStringLiteral("Platform"));
    wide(1, CloudID, QStringLiteral("Cloud ID"));
    wide(2, SoftWareVersion, QStringLiteral("System version"));
    wide(3, BuildTime, QStringLiteral("Build date"));
    AddLabelled(id, 4, 0, DeviceType, QStringLiteral("Type"));
    AddLabelled(id, 4, 2, ChannelNum, QStringLiteral("Channels"));
    wide(5, Aging, QStringLiteral("On the go"));
    id->setColumnStretch(1, 1);
    page->addWidget(identity);

    auto* settings = Named<QGroupBox>("SettingsGroupBox", QStringLiteral(" Settings "));
    auto* set = new QGridLayout(settings);
    DateFormat = PickList("DateFormat", {"YYMMDD", "MMDDYY", "DDMMYY"});
    DateSeparator = PickList("DateSeparator", {".", "-", "/"});
    TimeFormat = PickList("TimeFormat", {"12", "24"});
    TimeZone = PickList("TimeZone", TimeZoneItems());
    VideoFormat = PickList("VideoFormat", {"PAL", "NTSC"});
    Language = PickList("Language", {"Russian", "English"});
    AutoReboot = PickList("AutoReboot", {"Never", "Everyday", "Sunday", "Monday", "Tuesday",
                                         "Wednesday", "Thursday", "Friday", "Saturday"});
    AutoRebootTime = PickList("AutoRebootTime", Hours());
    AddLabelled(set, 0, 0, DateFormat, QStringLiteral("Date format"));
    AddLabelled(set, 0, 2, DateSeparator, QStringLiteral("Separator"));
    AddLabelled(set, 1, 0, TimeZone, QStringLiteral("Timezone"));
    AddLabelled(set, 1, 2, TimeFormat, QStringLiteral("Format"));
    AddLabelled(set, 2, 0, VideoFormat, QStringLiteral("TV standard"));
    AddLabelled(set, 2, 2, Language, QStringLiteral("Language"));
    AddLabelled(set, 3, 0, AutoReboot, QStringLiteral("Period and reboot time"));
    set->addWidget(AutoRebootTime, 3, 2, 1, 2);
    set->setColumnStretch(1, 1);
    set->setColumnStretch(3, 1);
    page->addWidget(settings);

    auto* actions = new QGridLayout;
    auto button = [](QPushButton*& b, const char* name, const QString& caption) {
        return b = PushButton(name, caption);
    };
    actions->addWidget(button(DownloadSettingsButton, "DownloadSettingsButton",
                              QStringLiteral("Download settings")),
                       0, 0);
    actions->addWidget(
        button(UploadSettingsButton, "UploadSettingsButton", QStringLiteral("Upload settings")), 0,
        1);
    actions->addWidget(
        button(DownloadOPLogButton, "DownloadOPLogButton", QStringLiteral("Download Log")), 1, 0);
    actions->addWidget(button(DeleteOPLogButton, "DeleteOPLogButton", QStringLiteral("Delete Log")),
                       1, 1);
    actions->addWidget(
        button(ResetSettingsButton, "ResetSettingsButton", QStringLiteral("Reset Settings")), 2, 0);
    actions->addWidget(button(RebootButton, "RebootButton", QStringLiteral("Reboot device")), 2, 1);
    actions->addWidget(button(SetCurrentTimeButton, "SetCurrentTimeButton",
                              QStringLiteral("Set current computer time")),
                       3, 0, 1, 2);
    actions->addWidget(
        button(OnlineUpgradeButton, "OnlineUpgradeButton", QStringLiteral("Online upgrade")), 4, 0);
    actions->addWidget(
        button(LocalUpgradeButton, "LocalUpgradeButton", QStringLiteral("Upgrade from file")), 4,
        1);
    actions->addWidget(
        button(DVRChannel, "DVRChannel", QStringLiteral("Setting up digital channels")), 5, 0, 1,
        2);
    // Service functions this build does not offer; hidden at start-up.
    actions->addWidget(button(TelnetEnButton, "TelnetEnButton", QStringLiteral("Enable Telnet")), 6,
                       0);
    actions->addWidget(button(Uart0EnButton, "Uart0EnButton", QStringLiteral("Enable UART0")), 6,
                       1);
    actions->addWidget(button(Uart1EnButton, "Uart1EnButton", QStringLiteral("Enable UART1")), 7,
                       0);
    actions->addWidget(button(DumpButton, "DumpButton", QStringLiteral("Make a Flash copy")), 7, 1);
    DumpPart = Named<QCheckBox>("DumpPart", QStringLiteral("+ copy by partitions"));
    actions->addWidget(DumpPart, 8, 0);
    actions->addWidget(button(ClearMtdButton, "ClearMtdButton", QStringLiteral("Clear mtd")), 8, 1);
    page->addLayout(actions);
    page->addStretch(1);
}

namespace {

QString Key(const QString& text, const char* key) {
    return JsonField(text, QString(), QString(), QString::fromLatin1(key), QString());
}

void Show(QComboBox* c, const QString& value) {
    c->setEditText(value);
    c->setEnabled(true);
}

} // namespace

void TForm1::FillSystemSection(int no) {
    const TableString& d = SessionDevice();
    switch (no) {
    case 1:
        Show(DateFormat, Key(d.General_Location, "DateFormat"));
        Show(DateSeparator, Key(d.General_Location, "DateSeparator"));
        Show(TimeFormat, Key(d.General_Location, "TimeFormat"));
        Show(VideoFormat, Key(d.General_Location, "VideoFormat"));
        Show(Language, Key(d.General_Location, "Language"));
        break;
    case 2:
        Show(AutoReboot, Key(d.General_AutoMaintain, "AutoRebootDay"));
        Show(AutoRebootTime, Key(d.General_AutoMaintain, "AutoRebootHour"));
        break;
    case 3:
        Show(TimeZone, TimeZoneText(Key(d.System_TimeZone, "timeMin")));
        break;
    case 4:
        FillNetworkSection(25);
        break;
    default:
        break;
    }
}

void TForm1::SaveSystemPage(SaveOutcome& outcome) {
    TableString& d = SessionDevice();
    auto set = [](QString& text, const char* key, const QString& value) {
        JsonFieldSet(text, QString(), QString(), QString::fromLatin1(key), value);
    };
    set(d.General_Location, "DateFormat", DateFormat->currentText());
    set(d.General_Location, "DateSeparator", DateSeparator->currentText());
    set(d.General_Location, "TimeFormat", TimeFormat->currentText());
    set(d.General_Location, "VideoFormat", VideoFormat->currentText());
    set(d.General_Location, "Language", Language->currentText());
    SendSection(QStringLiteral("General.Location"), d.General_Location, outcome);

    if (CheckSyncTimeOnSaveParam->isChecked()) {
        const QString now = LocalNow().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        const QString reply = Session->Request(
            QStringLiteral("Set OPTimeSetting"),
            QStringLiteral("{ \"Name\" : \"OPTimeSetting\", \"OPTimeSetting\" : \"") + now +
                QStringLiteral("\", \"SessionID\" : \"") + Session->SessionId() +
                QStringLiteral("\" }"),
            QString::fromLatin1(MsgId::Operation));
        outcome.Collect(QStringLiteral("OPTimeSetting"), RetOf(reply));
    }

    set(d.General_AutoMaintain, "AutoRebootDay", AutoReboot->currentText());
    set(d.General_AutoMaintain, "AutoRebootHour", AutoRebootTime->currentText());
    SendSection(QStringLiteral("General.AutoMaintain"), d.General_AutoMaintain, outcome);

    if (TimeZone->isEnabled()) {
        set(d.System_TimeZone, "timeMin", TimeMinText(TimeZone->currentText()));
        SendSection(QStringLiteral("System.TimeZone"), d.System_TimeZone, outcome);
    }
}
