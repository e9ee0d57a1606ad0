/*
 * Loads and saves the window's parameter pages. TCP_UpdatePages runs on each tab change and asks
 * LoadPageSections to fetch the active page over the open session, passing the window so each
 * section can be shown by SectionLoaded or LanguagesLoaded. SectionLoaded picks the System,
 * Camera, Network or Alarm reader by the section's page and shows its values. SaveParamButtonClick
 * turns the active page's shown values into section writes and sends them; with no session, only
 * the Network page of a device found by search can be saved, over UDP, by UdpNetworkSave.
 * Exceptions end the session, except input errors and the failures of the UDP save.
 */
#include "ui/Unit1.h"

#include "discovery/DeviceList.h"
#include "discovery/DeviceListModel.h"
#include "protocol/Clock.h"
#include "protocol/Errors.h"
#include "protocol/RetCode.h"
#include "session/DeviceSession.h"
#include "ui/DeviceGrid.h"
#include "ui/Prompts.h"
#include "ui/TextAreas.h"
#include "ui/Widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

PageKind TForm1::ActivePage() const {
    // Any tab other than the four parameter pages gives Other, which is neither loaded nor saved.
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
    // No selected channel (-1) counts as channel 0.
    return qMax(Channel->currentIndex(), 0);
}

void TForm1::PageControl1Change(int) {
    TCP_UpdatePages();
}

void TForm1::TCP_UpdatePages() {
    if (!SessionOpen()) {
        // With no session, Save is enabled only on the Network page with devices listed, because
        // SaveParamButtonClick can then save over UDP.
        SaveParamButton->setEnabled(ActivePage() == PageKind::Network && !TableStrings->IsEmpty());
        return;
    }
    // A firmware transfer holds the connection: the page shows what it has until it ends.
    if (Session->State() == SessionState::Transferring)
        return;
    BusyCursor();
    // The repaint draws the tab before the load blocks the window.
    PageControl1->repaint();
    const PageKind page = ActivePage();
    try {
        // The event controls are turned on only while the table is disabled, that is on the first
        // visit after SetDefault, so later visits keep the table's rows.
        if (page == PageKind::Alarm && !EventTable->isEnabled()) {
            EventEnButton->setEnabled(true);
            EventClearButton->setEnabled(true);
            EventTable->setRowCount(0);
            EventTable->setEnabled(true);
        }
        if (page != PageKind::Other)
            LoadPageSections(page, *Session, SessionDevice(), ChannelIndex(), *this);
    } catch (const std::exception& e) {
        ShowFailure(e, FailureEffect::SessionEnds, SessionText::tr("Ошибка обмена"),
                    QStringLiteral("Yes"));
        PageControl1->repaint();
        return;
    }
    // The busy cursor is undone only while the count is positive; the failure path has already
    // returned above.
    if (m_busy > 0) {
        --m_busy;
        QApplication::restoreOverrideCursor();
    }
    PageControl1->repaint();
}

void TForm1::SectionLoaded(SectionId id) {
    const TableString& d = SessionDevice();
    switch (Section(id).page) {
    case PageKind::System:
        // The System page shows the online-upgrade switches of the Network page.
        if (id == SectionId::SystemOnlineUpgrade)
            ShowNetworkValues(id, ReadNetworkSection(id, d));
        else
            ShowSystemValues(ReadSystemSection(id, d));
        break;
    case PageKind::Camera:
        // The sub-stream sizes follow the main stream's size as it is shown.
        ShowCameraValues(
            ReadCameraSection(id, d, *Session, ChannelIndex(),
                              {MainResolution->currentText(), VideoFormat->currentText()}));
        break;
    case PageKind::Network:
        ShowNetworkValues(id, ReadNetworkSection(id, d));
        break;
    case PageKind::Alarm:
        ShowAlarmValues(ReadAlarmSection(id, d));
        break;
    default:
        break;
    }
}

void TForm1::LanguagesLoaded(const QStringList& languages) {
    // The shown language is put back as text so refilling the list does not replace it with the
    // first item.
    const QString shown = Language->currentText();
    Language->clear();
    Language->addItems(languages);
    Language->setEditText(shown);
}

void TForm1::SaveParamButtonClick() {
    BusyCursor();
    if (!SessionOpen()) {
        // The UDP save needs the Network page, a valid ActiveIndex and a device entry found by
        // search; in any other case the click does nothing.
        if (ActivePage() == PageKind::Network && ActiveIndex >= 0 &&
            ActiveIndex < TableStrings->Count() && FoundBySearch(TableStrings->Entry(ActiveIndex)))
            UdpNetworkSave();
        NormalCursor();
        return;
    }
    const PageKind page = ActivePage();
    if (page == PageKind::Other) {
        NormalCursor();
        return;
    }
    try {
        TableString& d = SessionDevice();
        QList<SectionWrite> writes;
        NetworkSave network;
        switch (page) {
        case PageKind::System:
            writes =
                SaveSystemPage(d, SystemShown(), CheckSyncTimeOnSaveParam->isChecked(), LocalNow());
            break;
        case PageKind::Camera:
            writes = SaveCameraPage(d, CameraShown(), ChannelIndex());
            break;
        case PageKind::Network:
            network = SaveNetworkPage(d, NetworkShown());
            writes = network.writes;
            // The list keeps the address the device is now reached at.
            TableStrings->SetText(ActiveIndex, d.NetWork_NetCommon_udp);
            if (OnlineUpgrade->isEnabled())
                OnlineUpgradeButton->setEnabled(OnlineUpgrade->isChecked());
            if (network.listedIp) {
                // The list row is ActiveIndex + 1, the offset UdpNetworkSave also uses; cells 4
                // and 5 keep their current text.
                const int r = ActiveIndex + 1;
                SetTableRow(r, {*network.listedIp, TcpPort->text(), CellText(4, r), CellText(5, r),
                                HostName->text()});
            }
            break;
        case PageKind::Alarm:
            writes = SaveAlarmPage(d, AlarmShown(), ChannelIndex());
            break;
        default:
            break;
        }
        const SaveResult result = SendWrites(*Session, writes);
        // After a System save the status bar is cleared before the outcome is shown.
        if (page == PageKind::System)
            LogStatusBar(QString());
        NormalCursor();
        // When the save ended the session, the notice from SaveNetworkPage is shown; other pages
        // leave it default.
        if (result.sessionEnded)
            LogStatusBar(network.notice);
        // On success the "saved" message is shown only while the session is still open, so an
        // ended session keeps its notice.
        if (IsSuccess(result.outcome.R)) {
            if (!result.sessionEnded)
                LogStatusBar(MainWindowText::tr("Настройки успешно сохранены"));
        } else if (IsRet(result.outcome.R, Ret::NeedsReboot)) {
            RebootDevice(MaintenanceText::tr("Требуется перезагрузить устройство"));
        } else if (!result.outcome.R.isEmpty()) {
            prompts().Message(this, Prompts::Error,
                              RefusalText(result.outcome.R) + QStringLiteral("\r\n") +
                                  result.outcome.F,
                              QString(), QStringLiteral("Yes"));
        }
    } catch (const InputError& e) {
        // Nothing was sent: the session and what the page shows stay as they are.
        ShowFailure(e, FailureEffect::SessionStays, SessionText::tr("Ошибка обмена"));
    } catch (const std::exception& e) {
        ShowFailure(e, FailureEffect::SessionEnds, SessionText::tr("Ошибка обмена"));
    }
    NormalCursor();
}

void TForm1::UdpNetworkSave() {
    if (ActiveIndex < 0 || ActiveIndex >= TableStrings->Count())
        return;
    LogStatusBar(NetworkPageText::tr("Настройка сети по UDP..."));
    try {
        const int selected = SelectInterfaces->currentIndex();
        // With no adapter selected the PC MAC is sent empty.
        const QString pcMac = selected >= 0 && selected < InterfaceLists.size()
                                  ? InterfaceLists[selected].MAC
                                  : QString();
        const UdpSaveResult save = SaveNetworkOverUdp(
            TableStrings->Text(ActiveIndex), NetworkShown(), pcMac, User->text(), Password->text(),
            SelectIP->currentText(), [] { QCoreApplication::processEvents(); });
        const QString ret = save.ret.value_or(QString());
        // With no reply, ret is empty, so neither branch below runs and only this message is
        // shown.
        if (!save.ret) {
            NormalCursor();
            prompts().Message(this, Prompts::Error, NetworkPageText::tr("UDP ответ не получен"));
            LogStatusBar(QString());
        }
        if (!ret.isEmpty() && !IsSuccess(ret)) {
            NormalCursor();
            prompts().Message(this, Prompts::Error, RefusalText(ret));
            LogStatusBar(QString());
        } else if (IsSuccess(ret)) {
            LogStatusBar(MainWindowText::tr("Настройки успешно сохранены"));
            TableStrings->SetText(ActiveIndex, save.entryText);
            const DeviceRow row = RowOfText(save.entryText);
            SetTableRow(ActiveIndex + 1, {row.ip, row.port, CellText(4, ActiveIndex + 1),
                                          CellText(5, ActiveIndex + 1), row.name});
        }
    } catch (const SocketError& e) {
        // The broadcast socket could not be had: its reason alone says what is wrong.
        ShowFailure(e, FailureEffect::SessionStays);
        LogStatusBar(QString());
    } catch (const std::exception& e) {
        ShowFailure(e, FailureEffect::SessionStays, SessionText::tr("Ошибка обмена"));
        LogStatusBar(QString());
    }
    // The pages are refreshed after every outcome, the failures included.
    UDP_UpdatePages();
}
