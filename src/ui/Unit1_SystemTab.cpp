#include "ui/Unit1.h"

#include "pages/PageValues.h"
#include "ui/PageControls.h"
#include "ui/Widgets.h"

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

void TForm1::ShowSystemValues(const SystemValues& v) {
    Show(DateFormat, v.dateFormat);
    Show(DateSeparator, v.dateSeparator);
    Show(TimeFormat, v.timeFormat);
    Show(VideoFormat, v.videoFormat);
    Show(Language, v.language);
    Show(AutoReboot, v.autoRebootDay);
    Show(AutoRebootTime, v.autoRebootHour);
    Show(TimeZone, v.timeZone);
}

SystemValues TForm1::SystemShown() const {
    SystemValues v;
    v.dateFormat = Shown(DateFormat);
    v.dateSeparator = Shown(DateSeparator);
    v.timeFormat = Shown(TimeFormat);
    v.videoFormat = Shown(VideoFormat);
    v.language = Shown(Language);
    v.autoRebootDay = Shown(AutoReboot);
    v.autoRebootHour = Shown(AutoRebootTime);
    v.timeZone = Shown(TimeZone);
    return v;
}
