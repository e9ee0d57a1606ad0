/*
 * Sets up the digital channels of a multi-channel recorder over the open session. DVRChannelClick
 * reads the recorder's channel table and fills the TForm4 dialog with it. It also offers the
 * checked devices of the list as candidates. After OK it builds the changed table and writes it
 * back. NetLocalSearch makes the recorder search its own network and refills the same dialog's
 * candidate list; the dialog reaches it through SearchInRecorder. A cell that is not a number
 * keeps the session; any other exchange failure ends it.
 */
#include "ui/Unit1.h"

#include "channels/ChannelTable.h"
#include "channels/NetLocalSearch.h"
#include "discovery/DeviceList.h"
#include "discovery/DeviceListModel.h"
#include "protocol/Errors.h"
#include "protocol/JsonText.h"
#include "protocol/RetCode.h"
#include "session/DeviceSession.h"
#include "ui/Prompts.h"
#include "ui/TextAreas.h"
#include "ui/Unit4.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

namespace {

// toInt gives 0 for text that is not a whole number, so a blank field reads as 0.
int Number(const QLineEdit* edit) {
    return edit->text().toInt();
}

} // namespace

// Each candidate is a checked row's cell fields with the channel count from its listed values
// appended; unchecked rows are left out.
void TForm1::ListCandidates() {
    QList<QStringList> candidates;
    const QString connected = PanelText(Panel::Connection);
    for (int i = 0; i < TableStrings->Count(); ++i) {
        const TableString entry = TableStrings->Entry(i);
        const DeviceRow cells = TableStrings->Cells(i);
        // The recorder itself is no candidate.
        if (!entry.check || connected.contains(cells.ip + u':' + cells.port))
            continue;
        // operator<< on the returned field list adds the channel count as one more column at its
        // end.
        candidates << (cells.Fields() << ListedValuesOf(entry).channelNum);
    }
    Form4->SetCandidates(candidates);
}

// Nothing happens without an open session, a valid active row, or a recorder with more than one
// channel.
void TForm1::DVRChannelClick() {
    if (!SessionOpen() || TableStrings->IsEmpty() || ActiveIndex < 0 ||
        ActiveIndex >= TableStrings->Count())
        return;
    const int channels = SessionDevice().Channel;
    if (channels <= 1)
        return;
    // The dialog is made once, owned by this window, and reused; the search callback is wired only
    // at that time.
    if (!Form4) {
        Form4 = new TForm4(this);
        Form4->SearchInRecorder = [this] { NetLocalSearch(); };
    }

    // The busy cursor covers only the reading; it is put back before any warning or the dialog
    // appears.
    BusyCursor();
    try {
        const ChannelTable table = ReadChannelTable(*Session, channels);
        Form4->SetDecodeDelays(table.decodeDelays);
        Form4->SetChannelRows(table.rows);
        ListCandidates();
        Form4->setWindowTitle(ChannelsText::tr("Настройка цифровых каналов %1:%2")
                                  .arg(Session->Host(), QString::number(Session->Port())));
        Form4->DeviceType->setText(DeviceType->text());
        // The dialog opens with its first row's Ip cell current.
        Form4->Table->setCurrentCell(0, TForm4::Ip);
        Form4->Channel = channels;
        NormalCursor();
        // What the recorder sent that could not be read stays empty; the user is told where.
        if (!table.problems.isEmpty())
            prompts().Message(this, Prompts::Warning, table.problems.join(QStringLiteral("\r\n")));
        // The session may have ended while the dialog was open, so it is checked again before
        // anything is written.
        if (Form4->exec() != QDialog::Accepted || !SessionOpen())
            return;

        BusyCursor();
        // The rows, the first decode delay and the first sync-time item are turned into one write;
        // the callback lets queued Qt events run.
        const ChannelWrite write = BuildChannelWrite(Form4->ChannelRows(), Form4->FirstDelay(),
                                                     Form4->SynchTime->itemText(0),
                                                     [] { QCoreApplication::processEvents(); });
        const QList<ChannelRefusal> refused = WriteChannelTable(*Session, write);
        NormalCursor();
        // The status bar is cleared first, then shows either the count summary or nothing while
        // the refusals go to an error box.
        LogStatusBar(QString());
        if (refused.isEmpty())
            LogStatusBar(ChannelSummaryText(write.configured, write.removed));
        else
            prompts().Message(this, Prompts::Error, ChannelRefusalText(refused));
    } catch (const InputError& e) {
        // A cell that is no port or channel: nothing was sent, the session stays.
        ShowFailure(e, FailureEffect::SessionStays);
    } catch (const std::exception& e) {
        // The session is closed before the error box appears.
        ShowFailure(e, FailureEffect::SessionEnds, SessionText::tr("Ошибка обмена"));
    }
}

void TForm1::NetLocalSearch() {
    // Returns silently when the dialog was never opened or the recorder has no such search.
    if (!SessionOpen() || !Form4 || !SupportsNetLocalSearch(SessionDevice()))
        return;
    // The old candidates are cleared and repainted at once, so they are not shown during the
    // blocking search.
    Form4->SetCandidates({});
    Form4->FoundTable->repaint();
    BusyCursor();
    try {
        // The recorder answers late: the read time-out is the longer one meanwhile.
        const QList<FoundDevice> found =
            ::NetLocalSearch(*Session, Number(EditNVRSearchTimeOut), Number(EditTCP_ReadTimeout));
        NormalCursor();
        QList<QStringList> rows;
        for (const FoundDevice& d : found)
            rows << d.Cells();
        Form4->SetCandidates(rows);
    } catch (const std::exception& e) {
        ShowFailure(e, FailureEffect::SessionEnds, SessionText::tr("Ошибка обмена"));
    }
}
