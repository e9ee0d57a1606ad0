#include "Unit1.h"

#include "DeviceGrid.h"
#include "DeviceSession.h"
#include "Errors.h"
#include "JsonText.h"
#include "PasswordHash.h"
#include "Prompts.h"
#include "RetText.h"
#include "UdpAddressChange.h"
#include "Widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

PageKind TForm1::ActivePage() const {
    const QWidget* page = PageControl1->currentWidget();
    if (page == TabSheet1)
        return PageKind::System;
    if (page == TabSheet2)
        return PageKind::Camera;
    if (page == TabSheet3)
        return PageKind::Network;
    if (page == TabSheet4)
        return PageKind::Alarm;
    return PageKind::Other;
}

int TForm1::ChannelIndex() const {
    return qMax(Channel->currentIndex(), 0);
}

void TForm1::PageControl1Change(int) {
    TCP_UpdatePages();
}

void TForm1::TCP_UpdatePages() {
    if (!SessionOpen()) {
        SaveParamButton->setEnabled(ActivePage() == PageKind::Network && !TableStrings.isEmpty());
        return;
    }
    BusyCursor();
    PageControl1->repaint();
    const PageKind page = ActivePage();
    try {
        if (page == PageKind::Alarm && !EventTable->isEnabled()) {
            EventEnButton->setEnabled(true);
            EventClearButton->setEnabled(true);
            EventTable->setRowCount(0);
            EventTable->setEnabled(true);
        }
        if (page != PageKind::Other)
            LoadPageSections(page, *Session, SessionDevice(), ChannelIndex(), *this);
    } catch (const std::exception&) {
        ExchangeFailed();
        PageControl1->repaint();
        return;
    }
    if (m_busy > 0) {
        --m_busy;
        QApplication::restoreOverrideCursor();
    }
    PageControl1->repaint();
}

void TForm1::SectionLoaded(int no) {
    switch (SectionByNo(no).page) {
    case PageKind::System:
        FillSystemSection(no);
        break;
    case PageKind::Camera:
        FillCameraSection(no);
        break;
    case PageKind::Network:
        FillNetworkSection(no);
        break;
    case PageKind::Alarm:
        FillAlarmSection(no);
        break;
    default:
        break;
    }
}

void TForm1::LanguagesLoaded(const QStringList& languages) {
    const QString shown = Language->currentText();
    Language->clear();
    Language->addItems(languages);
    Language->setEditText(shown);
}

void TForm1::SendSection(const QString& name, const QString& keptText, SaveOutcome& outcome) {
    outcome.Collect(name, Session->SetSection(name, keptText));
}

void TForm1::SaveParamButtonClick() {
    BusyCursor();
    if (!SessionOpen()) {
        if (ActivePage() == PageKind::Network && !HttpPort->text().isEmpty())
            UdpNetworkSave();
        NormalCursor();
        return;
    }
    const PageKind page = ActivePage();
    if (page == PageKind::Other) {
        NormalCursor();
        return;
    }
    SaveOutcome outcome;
    bool addressChanged = false;
    try {
        switch (page) {
        case PageKind::System:
            SaveSystemPage(outcome);
            LogStatusBar(QString());
            break;
        case PageKind::Camera:
            SaveCameraPage(outcome);
            break;
        case PageKind::Network:
            addressChanged = SaveNetworkPage(outcome);
            break;
        case PageKind::Alarm:
            SaveAlarmPage(outcome);
            break;
        default:
            break;
        }
        NormalCursor();
        if (outcome.R == QLatin1String("100")) {
            if (!addressChanged)
                LogStatusBar(QStringLiteral("Настройки успешно сохранены"));
        } else if (outcome.R == QLatin1String("603")) {
            RebootDevice(QStringLiteral("Требуется перезагрузить устройство"));
        } else if (!outcome.R.isEmpty()) {
            prompts().Message(this, Prompts::Error,
                              RetText(ValueToInt(outcome.R)) + QStringLiteral("\r\n") + outcome.F);
        }
    } catch (const std::exception&) {
        ExchangeFailed();
    }
    NormalCursor();
}

void TForm1::UdpNetworkSave() {
    if (ActiveIndex < 0 || ActiveIndex >= TableStrings.size())
        return;
    LogStatusBar(QStringLiteral("Настройка сети по UDP..."));
    QString copy = TableStrings[ActiveIndex].NetWork_NetCommon_udp;
    QString ret;
    try {
        auto hex = [](const QLineEdit* e) {
            return e->text().isEmpty() ? QString() : IPToHex(e->text());
        };
        JsonFieldSet(copy, QString(), QString(), QStringLiteral("HostName"), HostName->text());
        JsonFieldSet(copy, QString(), QString(), QStringLiteral("HostIP"), hex(IP));
        JsonFieldSet(copy, QString(), QString(), QStringLiteral("Submask"), hex(Submask));
        JsonFieldSet(copy, QString(), QString(), QStringLiteral("GateWay"), hex(GateWay));
        JsonFieldSet(copy, QString(), QString(), QStringLiteral("HttpPort"), HttpPort->text());
        JsonFieldSet(copy, QString(), QString(), QStringLiteral("TCPPort"), TcpPort->text());
        JsonFieldSet(copy, QString(), QString(), QStringLiteral("UDPPort"), UdpPort->text());
        JsonFieldSet(copy, QString(), QString(), QStringLiteral("TransferPlan"),
                     TransferPlan->currentText());

        const int selected = SelectInterfaces->currentIndex();
        const QString pcMac = selected >= 0 && selected < InterfaceLists.size()
                                  ? InterfaceLists[selected].MAC
                                  : QString();
        const QByteArray datagram = UdpAddressChange::Datagram(
            pcMac, User->text(), PasswordHash(Password->text()), UdpAddressChange::Members(copy));
        QString error;
        const std::optional<QString> answer = UdpAddressChange::Send(
            datagram, pcMac, SelectIP->currentText(), [] { QCoreApplication::processEvents(); },
            &error);
        if (!error.isEmpty()) {
            NormalCursor();
            prompts().Message(this, Prompts::Error, error);
            LogStatusBar(QString());
        } else if (!answer) {
            NormalCursor();
            prompts().Message(this, Prompts::Error, QStringLiteral("UDP ответ не получен"));
            LogStatusBar(QString());
        } else {
            ret = *answer;
        }
        if (!ret.isEmpty() && ret != QLatin1String("100")) {
            NormalCursor();
            prompts().Message(this, Prompts::Error, RetText(ValueToInt(ret)));
            LogStatusBar(QString());
        } else if (ret == QLatin1String("100")) {
            LogStatusBar(QStringLiteral("Настройки успешно сохранены"));
            TableString& entry = TableStrings[ActiveIndex];
            entry.NetWork_NetCommon_udp = copy;
            auto key = [&copy](const char* k) {
                return JsonField(copy, QString(), QString(), QString::fromLatin1(k), QString());
            };
            QStringList cells = {HexToIP(key("HostIP")), key("TCPPort"),
                                 CellText(4, ActiveIndex + 1), CellText(5, ActiveIndex + 1),
                                 key("HostName")};
            SetTableRow(ActiveIndex + 1, cells);
        }
    } catch (const std::exception& e) {
        NormalCursor();
        prompts().Message(this, Prompts::Error, ErrorText(e));
        LogStatusBar(QString());
    }
    UDP_UpdatePages();
}
