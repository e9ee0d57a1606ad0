#include "ui/Unit1.h"

#include "app/IniFile.h"
#include "app/ProgramFolder.h"
#include "app/Settings.h"
#include "protocol/Errors.h"
#include "ui/KeyFilters.h"
#include "ui/Prompts.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

void TForm1::BuildSettingsTab() {
    auto* page = new QVBoxLayout(TabSheet6);
    page->setContentsMargins(10, 10, 10, 10);
    page->setSpacing(6);

    CheckUpdate =
        Named<QCheckBox>("CheckUpdate", QStringLiteral("Check and download program updates"));
    CheckOpenTableFile =
        Named<QCheckBox>("CheckOpenTableFile", QStringLiteral("Open the last device list file"));
    CheckSyncTimeOnSaveParam =
        Named<QCheckBox>("CheckSyncTimeOnSaveParam", QStringLiteral("Sync time on save param"));
    CheckStartVideoOnConnect =
        Named<QCheckBox>("CheckStartVideoOnConnect", QStringLiteral("Start video on connect"));
    CheckStartEventOnConnect = Named<QCheckBox>("CheckStartEventOnConnect",
                                                QStringLiteral("Start alarm event on connect"));
    for (QCheckBox* c : {CheckUpdate, CheckOpenTableFile, CheckSyncTimeOnSaveParam,
                         CheckStartVideoOnConnect, CheckStartEventOnConnect})
        page->addWidget(c);

    auto* numbers = new QFormLayout;
    numbers->setLabelAlignment(Qt::AlignLeft);
    auto number = [numbers](QLineEdit*& edit, const char* name, const QString& caption) {
        edit = Named<QLineEdit>(name);
        edit->setFixedWidth(80);
        InstallDigitKeyFilter(edit);
        numbers->addRow(CaptionFor(edit, caption), edit);
    };
    number(EditUDPSearchTimeOut, "EditUDPSearchTimeOut", QStringLiteral("UDP search timeout"));
    number(EditUDPSearchCount, "EditUDPSearchCount", QStringLiteral("UDP search count"));
    // Networks behind a router, which a broadcast does not reach: each of their addresses
    // is asked by itself. Empty: the broadcast alone.
    EditUDPSearchRanges = Named<QLineEdit>("EditUDPSearchRanges");
    EditUDPSearchRanges->setMinimumWidth(240);
    EditUDPSearchRanges->setPlaceholderText(QStringLiteral("10.1.0.0/22, 10.1.4.10-10.1.4.60"));
    EditUDPSearchRanges->setToolTip(
        QStringLiteral("Address ranges the search asks one by one besides the broadcast"));
    numbers->addRow(CaptionFor(EditUDPSearchRanges, QStringLiteral("Ranges")), EditUDPSearchRanges);
    number(EditNVRSearchTimeOut, "EditNVRSearchTimeOut",
           QStringLiteral("Search timeout through NVR"));
    number(EditTCP_ConnectTimeout, "EditTCP_ConnectTimeout", QStringLiteral("TCP connect timeout"));
    number(EditTCP_ReadTimeout, "EditTCP_ReadTimeout", QStringLiteral("TCP read timeout"));
    number(EditUpdateReadTimeout, "EditUpdateReadTimeout",
           QStringLiteral("Read timeout during Update FW"));
    page->addLayout(numbers);

    DefaultLanGroup = Named<QGroupBox>("DefaultLanGroup", QStringLiteral(" Default LAN settings "));
    auto* lan = new QFormLayout(DefaultLanGroup);
    auto address = [lan](IpEdit*& edit, const char* name, const QString& caption) {
        edit = Named<IpEdit>(name);
        edit->setFixedWidth(120);
        lan->addRow(CaptionFor(edit, caption), edit);
    };
    address(DefaultIPAddress, "DefaultIPAddress", QStringLiteral("IP"));
    address(DefaultSubmask, "DefaultSubmask", QStringLiteral("Mask"));
    address(DefaultGateWay, "DefaultGateWay", QStringLiteral("GW"));
    address(DefailtDNS1, "DefailtDNS1", QStringLiteral("DNS1"));
    address(DefailtDNS2, "DefailtDNS2", QStringLiteral("DNS2"));
    DefaultDHCP_IPAdaptive =
        Named<QCheckBox>("DefaultDHCP_IPAdaptive", QStringLiteral("Disable DCHP and IPAdaptive"));
    lan->addRow(DefaultDHCP_IPAdaptive);
    page->addWidget(DefaultLanGroup);
    page->addStretch(1);

    // Where the settings file, lists and downloads go: beside the program or in the
    // user's configuration folder.
    auto* folder = Named<QLabel>("ProgramFolderLabel",
                                 QStringLiteral("Settings and files: ") + ProgramFolder());
    folder->setWordWrap(true);
    folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    page->addWidget(folder);

    GoHome = Named<QLabel>("GoHome", QStringLiteral("<a href=\"home\">Torvin_LQ home page</a>"));
    GoHome->setTextFormat(Qt::RichText);
    GoHome->setCursor(Qt::PointingHandCursor);
    GoHome->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(GoHome, &QLabel::linkActivated, this, [this] { GoHomeClick(); });
    page->addWidget(GoHome, 0, Qt::AlignRight | Qt::AlignBottom);
}

QWidget* TForm1::SettingControl(const QString& name) const {
    return findChild<QWidget*>(name);
}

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
    if (ini.TooBig())
        prompts().Message(this, Prompts::Warning,
                          FileTooBigText(QStringLiteral("Файл настроек"), ini.Path(),
                                         ini.TooBigSize(), IniFile::MaxSize) +
                              QStringLiteral(" Он не прочитан: действуют настройки по умолчанию, "
                                             "при выходе файл будет записан заново."));
    for (const SettingKey& k : SettingsTable()) {
        const QString value = ReadSettingValue(ini, k);
        if (QString* kept = KeptSetting(k.key)) {
            *kept = value;
            continue;
        }
        QWidget* w = SettingControl(k.control);
        if (auto* check = qobject_cast<QCheckBox*>(w))
            check->setChecked(value == QLatin1String("1"));
        else if (auto* slider = qobject_cast<QSlider*>(w))
            slider->setValue(value.toInt());
        else if (auto* edit = qobject_cast<QLineEdit*>(w))
            edit->setText(value);
    }
}

bool TForm1::WriteSettingsFile() {
    IniFile ini(SettingsFilePath());
    ini.Load();
    try {
        WriteSettings(ini, [this](const SettingKey& k) -> QString {
            if (QString* kept = KeptSetting(k.key))
                return *kept;
            QWidget* w = SettingControl(k.control);
            if (auto* check = qobject_cast<QCheckBox*>(w))
                return check->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
            if (auto* slider = qobject_cast<QSlider*>(w))
                return QString::number(slider->value());
            if (auto* edit = qobject_cast<QLineEdit*>(w))
                return edit->text();
            return k.defaultValue;
        });
        return true;
    } catch (const FileError& e) {
        // Closing goes on: keeping the window open would not make the file writable.
        ShowFailure(e, FailureEffect::SessionStays,
                    QStringLiteral("Не удалось записать файл настроек"));
        return true;
    } catch (const ConversionError& e) {
        ShowFailure(e, FailureEffect::SessionStays);
        return false;
    }
}
