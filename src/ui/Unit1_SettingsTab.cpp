/*
 * Builds the program-settings page and moves its values between those controls and the settings
 * file. BuildSettingsTab creates every control through Named, which gives it an object name.
 * ReadSettingsFile and WriteSettingsFile walk SettingsTable, find each entry's control by that
 * name with SettingControl, and convert the value by the control's class. KeptSetting sends three
 * keys to string members of the form instead of to controls. The language choice takes a separate
 * path: StoreLanguage writes it as soon as the user picks it, and a hint appears while it differs
 * from the running language.
 */
#include "ui/Unit1.h"

#include "app/IniFile.h"
#include "app/ProgramFolder.h"
#include "app/Settings.h"
#include "protocol/Errors.h"
#include "ui/KeyFilters.h"
#include "ui/Language.h"
#include "ui/Prompts.h"
#include "ui/TextAreas.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

void TForm1::BuildSettingsTab() {
    auto* page = new QVBoxLayout(TabSheet6);
    page->setContentsMargins(10, 10, 10, 10);
    page->setSpacing(6);

    CheckUpdate =
        Named<QCheckBox>("CheckUpdate", SettingsPageText::tr("Check and download program updates"));
    CheckOpenTableFile = Named<QCheckBox>("CheckOpenTableFile",
                                          SettingsPageText::tr("Open the last device list file"));
    CheckSyncTimeOnSaveParam = Named<QCheckBox>("CheckSyncTimeOnSaveParam",
                                                SettingsPageText::tr("Sync time on save param"));
    CheckStartVideoOnConnect = Named<QCheckBox>("CheckStartVideoOnConnect",
                                                SettingsPageText::tr("Start video on connect"));
    CheckStartEventOnConnect = Named<QCheckBox>(
        "CheckStartEventOnConnect", SettingsPageText::tr("Start alarm event on connect"));
    for (QCheckBox* c : {CheckUpdate, CheckOpenTableFile, CheckSyncTimeOnSaveParam,
                         CheckStartVideoOnConnect, CheckStartEventOnConnect})
        page->addWidget(c);

    // The window's language: kept in the settings file as soon as it is chosen, used from
    // the next start on (the texts are made in the running language).
    ComboBoxLanguage = Named<QComboBox>("ComboBoxLanguage");
    // The item data, not the visible text, is what gets stored and compared, so the captions can
    // be translated freely. The first item is also the fallback when ReadSettingsFile finds no
    // matching data.
    ComboBoxLanguage->addItem(SettingsPageText::tr("As designed"),
                              QString::fromLatin1(ProgramLanguage::Designed));
    ComboBoxLanguage->addItem(SettingsPageText::tr("English"),
                              QString::fromLatin1(ProgramLanguage::English));
    LanguageRestartHint = Named<QLabel>("LanguageRestartHint",
                                        SettingsPageText::tr("Takes effect at the next start"));
    // Stays hidden until currentIndexChanged finds a choice that differs from the running
    // language.
    LanguageRestartHint->hide();
    auto* language = new QHBoxLayout;
    language->addWidget(CaptionFor(ComboBoxLanguage, SettingsPageText::tr("Language")));
    language->addWidget(ComboBoxLanguage);
    language->addWidget(LanguageRestartHint);
    language->addStretch(1);
    page->addLayout(language);
    // This also fires when ReadSettingsFile sets the index, so after loading, the hint matches the
    // stored choice without any user action.
    connect(ComboBoxLanguage, &QComboBox::currentIndexChanged, this, [this] {
        LanguageRestartHint->setVisible(ComboBoxLanguage->currentData().toString() !=
                                        ProgramLanguage::Running());
    });
    // activated comes only from a user's choice, never from setCurrentIndex, so loading the
    // settings never writes the language back.
    connect(ComboBoxLanguage, &QComboBox::activated, this, [this] { StoreLanguage(); });

    auto* numbers = new QFormLayout;
    numbers->setLabelAlignment(Qt::AlignLeft);
    // Each number field is 80 pixels wide, accepts only the keys InstallDigitKeyFilter lets
    // through, and joins the form under its caption. The reference parameter fills the form's
    // member pointer, so the member is set as the row is added.
    auto number = [numbers](QLineEdit*& edit, const char* name, const QString& caption) {
        edit = Named<QLineEdit>(name);
        edit->setFixedWidth(80);
        InstallDigitKeyFilter(edit);
        numbers->addRow(CaptionFor(edit, caption), edit);
    };
    number(EditUDPSearchTimeOut, "EditUDPSearchTimeOut",
           SettingsPageText::tr("UDP search timeout"));
    number(EditUDPSearchCount, "EditUDPSearchCount", SettingsPageText::tr("UDP search count"));
    // Networks behind a router, which a broadcast does not reach: each of their addresses
    // is asked by itself. Empty: the broadcast alone.
    EditUDPSearchRanges = Named<QLineEdit>("EditUDPSearchRanges");
    EditUDPSearchRanges->setMinimumWidth(240);
    EditUDPSearchRanges->setPlaceholderText(QStringLiteral("10.1.0.0/22, 10.1.4.10-10.1.4.60"));
    EditUDPSearchRanges->setToolTip(
        SettingsPageText::tr("Address ranges the search asks one by one besides the broadcast"));
    numbers->addRow(CaptionFor(EditUDPSearchRanges, SettingsPageText::tr("Ranges")),
                    EditUDPSearchRanges);
    number(EditNVRSearchTimeOut, "EditNVRSearchTimeOut",
           SettingsPageText::tr("Search timeout through NVR"));
    number(EditTCP_ConnectTimeout, "EditTCP_ConnectTimeout",
           SettingsPageText::tr("TCP connect timeout"));
    number(EditTCP_ReadTimeout, "EditTCP_ReadTimeout", SettingsPageText::tr("TCP read timeout"));
    number(EditUpdateReadTimeout, "EditUpdateReadTimeout",
           SettingsPageText::tr("Read timeout during Update FW"));
    page->addLayout(numbers);

    DefaultLanGroup =
        Named<QGroupBox>("DefaultLanGroup", SettingsPageText::tr(" Default LAN settings "));
    auto* lan = new QFormLayout(DefaultLanGroup);
    // Address fields get 120 pixels and, unlike the number fields, no digit filter here.
    auto address = [lan](IpEdit*& edit, const char* name, const QString& caption) {
        edit = Named<IpEdit>(name);
        edit->setFixedWidth(120);
        lan->addRow(CaptionFor(edit, caption), edit);
    };
    address(DefaultIPAddress, "DefaultIPAddress", SettingsPageText::tr("IP"));
    address(DefaultSubmask, "DefaultSubmask", SettingsPageText::tr("Mask"));
    address(DefaultGateWay, "DefaultGateWay", SettingsPageText::tr("GW"));
    address(DefailtDNS1, "DefailtDNS1", SettingsPageText::tr("DNS1"));
    address(DefailtDNS2, "DefailtDNS2", SettingsPageText::tr("DNS2"));
    DefaultDHCP_IPAdaptive = Named<QCheckBox>("DefaultDHCP_IPAdaptive",
                                              SettingsPageText::tr("Disable DCHP and IPAdaptive"));
    lan->addRow(DefaultDHCP_IPAdaptive);
    page->addWidget(DefaultLanGroup);
    page->addStretch(1);

    // Where the settings file, lists and downloads go: beside the program or in the
    // user's configuration folder.
    auto* folder = Named<QLabel>(
        "ProgramFolderLabel", SettingsPageText::tr("Settings and files: %1").arg(ProgramFolder()));
    folder->setWordWrap(true);
    // Selectable so the folder path can be copied from the page.
    folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    page->addWidget(folder);

    GoHome =
        Named<QLabel>("GoHome", SettingsPageText::tr("<a href=\"home\">Torvin_LQ home page</a>"));
    GoHome->setTextFormat(Qt::RichText);
    GoHome->setCursor(Qt::PointingHandCursor);
    GoHome->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // The link target written in the label text is not looked at: any activation calls
    // GoHomeClick.
    connect(GoHome, &QLabel::linkActivated, this, [this] { GoHomeClick(); });
    page->addWidget(GoHome, 0, Qt::AlignRight | Qt::AlignBottom);
}

// Searches this form's descendants by object name, so it depends on the names given through Named.
// An unknown name gives nullptr; every qobject_cast in the callers then fails, so that entry
// touches no control.
QWidget* TForm1::SettingControl(const QString& name) const {
    return findChild<QWidget*>(name);
}

// Maps three keys to members of the form that have no control on this page. The returned pointer
// lets ReadSettingsFile assign and WriteSettingsFile read the same member. The comparison is
// case-sensitive, and any other key gives nullptr and is handled through its control.
QString* TForm1::KeptSetting(const QString& key) {
    if (key == QLatin1String("TableFileName"))
        return &ListFileName;
    if (key == QLatin1String("HomePage"))
        return &HomePage;
    if (key == QLatin1String("UpdatePublicKey"))
        return &UpdatePublicKey;
    return nullptr;
}

void TForm1::ReadSettingsFile() {
    IniFile ini(SettingsFilePath());
    ini.Load();
    // The warning is only shown; the loop below runs in either case, so each key takes whatever
    // ReadSettingValue returns for it.
    if (ini.TooBig())
        prompts().Message(
            this, Prompts::Warning,
            FileTooBigText(SettingsPageText::tr("Файл настроек"), ini.Path(), ini.TooBigSize(),
                           IniFile::MaxSize) +
                SettingsPageText::tr(" Он не прочитан: действуют настройки по умолчанию, "
                                     "при выходе файл будет записан заново."));
    for (const SettingKey& k : SettingsTable()) {
        const QString value = ReadSettingValue(ini, k);
        // A kept key never reaches a control, even when a control has the same name.
        if (QString* kept = KeptSetting(k.key)) {
            *kept = value;
            continue;
        }
        QWidget* w = SettingControl(k.control);
        // Conversion goes by the control's class. A check box is ticked only for exactly "1", so
        // "true" leaves it clear. A slider takes toInt, which is 0 for text that is no number. An
        // edit takes the text as it is. For a combo, findData gives -1 for data not among its
        // items, and std::max turns that into index 0, the first item.
        if (auto* check = qobject_cast<QCheckBox*>(w))
            check->setChecked(value == QLatin1String("1"));
        else if (auto* slider = qobject_cast<QSlider*>(w))
            slider->setValue(value.toInt());
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            // Nothing chosen yet (the program did not start through main): the running one.
            combo->setCurrentIndex(
                std::max(0, combo->findData(ProgramLanguage::Known(value).isEmpty()
                                                ? ProgramLanguage::Running()
                                                : value)));
        else if (auto* edit = qobject_cast<QLineEdit*>(w))
            edit->setText(value);
    }
}

// Returns true when closing may go on: after a successful write and also after a FileError. Only a
// ConversionError yields false.
bool TForm1::WriteSettingsFile() {
    IniFile ini(SettingsFilePath());
    // WriteSettings receives the file as loaded from disk, not an empty one.
    ini.Load();
    try {
        // Mirrors ReadSettingsFile: kept members first, then the control's class, with a check box
        // written as "1" or "0". An entry whose control is not found writes its defaultValue.
        WriteSettings(ini, [this](const SettingKey& k) -> QString {
            if (QString* kept = KeptSetting(k.key))
                return *kept;
            QWidget* w = SettingControl(k.control);
            if (auto* check = qobject_cast<QCheckBox*>(w))
                return check->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
            if (auto* slider = qobject_cast<QSlider*>(w))
                return QString::number(slider->value());
            if (auto* combo = qobject_cast<QComboBox*>(w))
                return combo->currentData().toString();
            if (auto* edit = qobject_cast<QLineEdit*>(w))
                return edit->text();
            return k.defaultValue;
        });
        return true;
    } catch (const FileError& e) {
        // Closing goes on: keeping the window open would not make the file writable.
        ShowFailure(e, FailureEffect::SessionStays,
                    SettingsPageText::tr("Не удалось записать файл настроек"));
        return true;
    } catch (const ConversionError& e) {
        ShowFailure(e, FailureEffect::SessionStays);
        return false;
    }
}

// Runs only from the activated signal. A failed write is reported without ending the session, and
// the combo keeps the choice.
void TForm1::StoreLanguage() {
    try {
        ProgramLanguage::Store(ComboBoxLanguage->currentData().toString());
    } catch (const FileError& e) {
        ShowFailure(e, FailureEffect::SessionStays,
                    SettingsPageText::tr("Не удалось записать файл настроек"));
    }
}
