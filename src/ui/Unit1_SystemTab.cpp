/*
 * Builds the system page and copies its pick-list values to and from a SystemValues. The page has
 * three parts: read-only identity fields, pick lists whose items are the device's own values, and
 * a grid of action buttons. ShowSystemValues and SystemShown handle the same eight lists, pairing
 * each field with the same control in both directions.
 */
#include "ui/Unit1.h"

#include "pages/PageValues.h"
#include "ui/PageControls.h"
#include "ui/TextAreas.h"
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

// Identity fields only display; SystemShown never reads them.
QLineEdit* Identity(const char* name) {
    auto* e = Named<QLineEdit>(name);
    e->setReadOnly(true);
    return e;
}

// Gives "0" to "23" without padding, one item per hour, as the reboot-hour choices.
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

    auto* identity = Named<QGroupBox>("IdentityGroupBox", SystemPageText::tr(" Device "));
    auto* id = new QGridLayout(identity);
    HardWare = Identity("HardWare");
    CloudID = Identity("CloudID");
    SoftWareVersion = Identity("SoftWareVersion");
    BuildTime = Identity("BuildTime");
    DeviceType = Identity("DeviceType");
    ChannelNum = Identity("ChannelNum");
    Aging = Identity("Aging");
    // A wide field spans columns 1 to 3, so it lines up with row 4, which holds two AddLabelled
    // pairs starting at columns 0 and 2.
    auto wide = [id](int row, QWidget* w, const QString& caption) {
        id->addWidget(CaptionFor(w, caption), row, 0);
        id->addWidget(w, row, 1, 1, 3);
    };
    wide(0, HardWare, SystemPageText::tr("Platform"));
    wide(1, CloudID, SystemPageText::tr("Cloud ID"));
    wide(2, SoftWareVersion, SystemPageText::tr("System version"));
    wide(3, BuildTime, SystemPageText::tr("Build date"));
    AddLabelled(id, 4, 0, DeviceType, SystemPageText::tr("Type"));
    AddLabelled(id, 4, 2, ChannelNum, SystemPageText::tr("Channels"));
    wide(5, Aging, SystemPageText::tr("On the go"));
    // Only column 1 stretches, so extra width goes to the field column and the captions keep their
    // natural width.
    id->setColumnStretch(1, 1);
    page->addWidget(identity);

    auto* settings = Named<QGroupBox>("SettingsGroupBox", SystemPageText::tr(" Settings "));
    auto* set = new QGridLayout(settings);
    // The items are the values the device reads and writes as they are: never translated.
    DateFormat = PickList("DateFormat", {"YYMMDD", "MMDDYY", "DDMMYY"});
    DateSeparator = PickList("DateSeparator", {".", "-", "/"});
    TimeFormat = PickList("TimeFormat", {"12", "24"});
    TimeZone = PickList("TimeZone", TimeZoneItems());
    VideoFormat = PickList("VideoFormat", {"PAL", "NTSC"});
    // These are values for the device, separate from the program's own language on the settings
    // page.
    Language = PickList("Language", {"Russian", "English"});
    AutoReboot = PickList("AutoReboot", {"Never", "Everyday", "Sunday", "Monday", "Tuesday",
                                         "Wednesday", "Thursday", "Friday", "Saturday"});
    AutoRebootTime = PickList("AutoRebootTime", Hours());
    AddLabelled(set, 0, 0, DateFormat, SystemPageText::tr("Date format"));
    AddLabelled(set, 0, 2, DateSeparator, SystemPageText::tr("Separator"));
    AddLabelled(set, 1, 0, TimeZone, SystemPageText::tr("Timezone"));
    AddLabelled(set, 1, 2, TimeFormat, SystemPageText::tr("Format"));
    AddLabelled(set, 2, 0, VideoFormat, SystemPageText::tr("TV standard"));
    AddLabelled(set, 2, 2, Language, SystemPageText::tr("Language"));
    AddLabelled(set, 3, 0, AutoReboot, SystemPageText::tr("Period and reboot time"));
    // The hour list has no caption of its own: the AutoReboot caption covers both lists, and the
    // hour list spans columns 2 and 3.
    set->addWidget(AutoRebootTime, 3, 2, 1, 2);
    // Columns 1 and 3 hold the lists and share any extra width equally.
    set->setColumnStretch(1, 1);
    set->setColumnStretch(3, 1);
    page->addWidget(settings);

    // Two-column grid: related actions sit side by side, and single actions span both columns.
    auto* actions = new QGridLayout;
    // Stores the new button in the member and returns it, so one call both assigns the member and
    // adds the button to the grid.
    auto button = [](QPushButton*& b, const char* name, const QString& caption) {
        return b = PushButton(name, caption);
    };
    actions->addWidget(button(DownloadSettingsButton, "DownloadSettingsButton",
                              SystemPageText::tr("Download settings")),
                       0, 0);
    actions->addWidget(
        button(UploadSettingsButton, "UploadSettingsButton", SystemPageText::tr("Upload settings")),
        0, 1);
    actions->addWidget(
        button(DownloadOPLogButton, "DownloadOPLogButton", SystemPageText::tr("Download Log")), 1,
        0);
    actions->addWidget(
        button(DeleteOPLogButton, "DeleteOPLogButton", SystemPageText::tr("Delete Log")), 1, 1);
    actions->addWidget(
        button(ResetSettingsButton, "ResetSettingsButton", SystemPageText::tr("Reset Settings")), 2,
        0);
    actions->addWidget(button(RebootButton, "RebootButton", SystemPageText::tr("Reboot device")), 2,
                       1);
    actions->addWidget(button(SetCurrentTimeButton, "SetCurrentTimeButton",
                              SystemPageText::tr("Set current computer time")),
                       3, 0, 1, 2);
    actions->addWidget(
        button(OnlineUpgradeButton, "OnlineUpgradeButton", SystemPageText::tr("Online upgrade")), 4,
        0);
    actions->addWidget(
        button(LocalUpgradeButton, "LocalUpgradeButton", SystemPageText::tr("Upgrade from file")),
        4, 1);
    actions->addWidget(
        button(DVRChannel, "DVRChannel", SystemPageText::tr("Setting up digital channels")), 5, 0,
        1, 2);
    // Service functions this build does not offer; hidden at start-up.
    actions->addWidget(
        button(TelnetEnButton, "TelnetEnButton", SystemPageText::tr("Enable Telnet")), 6, 0);
    actions->addWidget(button(Uart0EnButton, "Uart0EnButton", SystemPageText::tr("Enable UART0")),
                       6, 1);
    actions->addWidget(button(Uart1EnButton, "Uart1EnButton", SystemPageText::tr("Enable UART1")),
                       7, 0);
    actions->addWidget(button(DumpButton, "DumpButton", SystemPageText::tr("Make a Flash copy")), 7,
                       1);
    DumpPart = Named<QCheckBox>("DumpPart", SystemPageText::tr("+ copy by partitions"));
    actions->addWidget(DumpPart, 8, 0);
    actions->addWidget(button(ClearMtdButton, "ClearMtdButton", SystemPageText::tr("Clear mtd")), 8,
                       1);
    page->addLayout(actions);
    page->addStretch(1);
}

// Fills each of the eight lists from its field. The pairing matches SystemShown field for field;
// changing one without the other would make the value read back differ from the one shown.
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

// Reads the eight lists into a fresh SystemValues; any field not set here keeps its default.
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
