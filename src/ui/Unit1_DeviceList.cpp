/*
 * Edits the device list while no session is open: add, edit, delete, clear, and CSV export and
 * import; every handler returns at once when a session is open. TableStrings holds each entry's
 * text and its shown cells together. ActiveIndex is the model index of the device the pages show,
 * and UDP_UpdatePages refreshes those pages after each change. ListFileName keeps the last file
 * chosen, so the next export proposes it.
 */
#include "ui/Unit1.h"

#include "app/DatedFileName.h"
#include "app/ProgramFolder.h"
#include "discovery/DeviceList.h"
#include "discovery/DeviceListModel.h"
#include "discovery/ListFile.h"
#include "protocol/Errors.h"
#include "ui/DeviceGrid.h"
#include "ui/Prompts.h"
#include "ui/TextAreas.h"
#include "ui/Unit2.h"
#include "ui/Widgets.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

namespace {

// Runs the add/edit dialog with the given values; false unless it ended with OK and the
// address and port can be used.
bool AskDevice(TForm2* d, const QString& caption, const DeviceRow& initial, DeviceRow* result) {
    d->setWindowTitle(caption);
    d->HostName->setText(initial.name);
    d->IP->setText(initial.ip);
    d->TcpPort->setText(initial.port);
    d->MacAddress->setText(initial.mac);
    d->CloudID->setText(initial.sn);
    d->HostName->setFocus();
    // On Cancel *result is left as it was.
    if (d->exec() != QDialog::Accepted)
        return false;
    *result = {d->IP->text(), d->TcpPort->text(), d->MacAddress->text(), d->CloudID->text(),
               d->HostName->text()};
    return result->ip != QLatin1String("0.0.0.0") && !result->port.isEmpty();
}

} // namespace

void TForm1::AddTableClick() {
    if (SessionOpen())
        return;
    DeviceRow row;
    const DeviceRow initial{QStringLiteral("192.168.1.10"), QStringLiteral("34567"), QString(),
                            QString(), QStringLiteral("Cam%1").arg(TableStrings->Count() + 1)};
    if (!AskDevice(Form2, DeviceListText::tr("Добавить в список"), initial, &row))
        return;
    TableString entry;
    try {
        // The entry text is built from the dialog values; if that fails nothing is appended.
        entry.NetWork_NetCommon_udp = AddedEntryText(row.ip, row.name, row.port);
    } catch (const ConversionError& e) {
        ShowFailure(e, FailureEffect::SessionStays);
        return;
    }
    // Marks the entry as added by hand, not found on the network.
    entry.found = TableString::Found::Hand;
    TableStrings->Append(entry, row);
    const int n = TableStrings->Count();
    // The new last row becomes current and active, so the pages show it.
    Table->setCurrentCell(n - 1, 0);
    ActiveIndex = n - 1;
    Table->viewport()->update();
    Table->setFocus();
    UDP_UpdatePages();
}

// r is the view row, one above the model index; the edit works on the active entry, not the
// current grid row.
void TForm1::EditTableClick() {
    if (SessionOpen() || TableStrings->IsEmpty())
        return;
    const int r = ActiveIndex + 1;
    const DeviceRow initial = TableStrings->Cells(ActiveIndex);
    DeviceRow row;
    if (!AskDevice(Form2, DeviceListText::tr("Изменить устройство"), initial, &row))
        return;
    QString text = TableStrings->Text(ActiveIndex);
    try {
        // The text is changed in a copy and stored only if the conversion succeeded.
        EditEntryText(text, row.ip, row.port, row.name);
    } catch (const ConversionError& e) {
        ShowFailure(e, FailureEffect::SessionStays);
        return;
    }
    TableStrings->SetText(ActiveIndex, text);
    // SetTableRow takes the view row and converts it back to the model index.
    SetTableRow(r, row.Fields());
    UDP_UpdatePages();
}

void TForm1::DeleteTableClick() {
    if (SessionOpen() || TableStrings->IsEmpty())
        return;
    // selected is the view row of the current row; with no current row currentRow is -1 and
    // selected is 0.
    const int selected = Table->currentRow() + 1;
    if (selected < 1)
        return;
    // Deleting the last row: with 3 rows and row 3 selected, the current cell moves to model row
    // 1, model row 2 is removed, and ActiveIndex is cut to at most 1.
    if (selected == TableStrings->Count()) {
        if (selected > 1)
            Table->setCurrentCell(selected - 2, 0); // shows the device above
        TableStrings->RemoveAt(selected - 1);
        // Emptying the list resets every page and ActiveIndex to 0.
        if (TableStrings->IsEmpty()) {
            SetDefault(PageReset::All);
            ActiveIndex = 0;
            return;
        }
        ActiveIndex = qMin(ActiveIndex, TableStrings->Count() - 1);
    } else {
        {
            // Selection signals are blocked so that neither the removal nor the new current cell
            // run TableCurrentChanged; the current cell is put back at the same row number.
            const QSignalBlocker block(Table->selectionModel());
            TableStrings->RemoveAt(ActiveIndex);
            Table->setCurrentCell(selected - 1, 0);
        }
        Renumeration();
    }
    UDP_UpdatePages();
}

void TForm1::ClearTableClick() {
    if (SessionOpen() || TableStrings->IsEmpty())
        return;
    TableStrings->Clear();
    ActiveIndex = 0;
    SetDefault(PageReset::All);
    // With no file name the next export proposes a dated name.
    ListFileName.clear();
}

void TForm1::Renumeration() {
    // Row numbers come from the rows' places; the view only has to show them again.
    Table->viewport()->update();
}

void TForm1::ExportTableClick() {
    if (SessionOpen() || TableStrings->IsEmpty())
        return;
    // Only the file name part of the proposal is kept; it is placed in the program folder.
    const QString proposal =
        ListFileName.isEmpty() ? DatedFileName(false, QStringLiteral("csv")) : ListFileName;
    const QString path = prompts().SaveFileName(
        this, DeviceListText::tr("Export"), QString::fromLatin1(ListFile::DialogFilter),
        QDir(ProgramFolder()).filePath(QFileInfo(proposal).fileName()), QString());
    if (path.isEmpty())
        return;
    // The path is remembered before writing, so a failed write still becomes the next proposal.
    ListFileName = path;
    QStringList unstorable;
    try {
        ListFile::Write(path, TableStrings->AllCells(), &unstorable);
    } catch (const FileError& e) {
        ShowFailure(e, FailureEffect::SessionStays, DeviceListText::tr("Не удалось записать файл"));
        return;
    }
    LogStatusBar(DeviceListText::tr("Файл таблицы: %1").arg(QFileInfo(path).fileName()));
    if (!unstorable.isEmpty()) {
        // The file stays Windows-1251 (other installations read it); say what changed.
        constexpr int Shown = 20;
        QString text = DeviceListText::tr("В кодировке файла (Windows-1251) нет некоторых символов "
                                          "этих имён, в файле они заменены на «?»:\n") +
                       unstorable.mid(0, Shown).join(u'\n');
        // At most 20 names are listed; with 25 the box shows the first 20 and a line saying 5
        // more.
        if (unstorable.size() > Shown)
            text += DeviceListText::tr("\n… и ещё %1").arg(unstorable.size() - Shown);
        prompts().Message(this, Prompts::Warning, text);
    }
}

void TForm1::ImportTableClick() {
    if (SessionOpen())
        return;
    const QString path =
        prompts().OpenFileName(this, DeviceListText::tr("Import"),
                               QString::fromLatin1(ListFile::DialogFilter), ProgramFolder());
    if (path.isEmpty())
        return;
    ListFileName = path;
    // The list and pages are emptied before reading, so a failed read leaves an empty list.
    TableStrings->Clear();
    ActiveIndex = 0;
    SetDefault(PageReset::All);
    ImportTableFile(path);
    Table->setFocus();
}

void TForm1::ImportTableFile(const QString& path) {
    DeviceListModel::FileRows rows;
    // The rows read before a line or limit stopped the load are listed all the same.
    const auto list = [this, &rows] {
        TableStrings->Append(std::move(rows));
        if (TableStrings->IsEmpty())
            return;
        Table->setEnabled(true);
        {
            const QSignalBlocker block(Table->selectionModel());
            Table->setCurrentCell(0, 0);
        }
        ActiveIndex = 0;
        Table->viewport()->update();
        UDP_UpdatePages();
    };
    try {
        // When Read returns false, the gathered rows are not listed and no status is shown.
        if (!ListFile::Read(path, [&rows](const DeviceRow& row) { rows.Add(row); }))
            return;
    } catch (const MessageError& e) {
        // A MessageError lists the rows read so far before the box; other exceptions go to the
        // caller unlisted.
        list();
        ShowFailure(e, FailureEffect::SessionStays);
        return;
    }
    list();
    LogStatusBar(DeviceListText::tr("Файл таблицы: %1").arg(QFileInfo(path).fileName()));
}
