#include "Unit1.h"

#include "DatedFileName.h"
#include "DeviceGrid.h"
#include "DeviceList.h"
#include "Errors.h"
#include "ListFile.h"
#include "ProgramFolder.h"
#include "Prompts.h"
#include "Unit2.h"
#include "Widgets.h"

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
                            QString(), QStringLiteral("Cam%1").arg(Table->rowCount() + 1)};
    if (!AskDevice(Form2, QStringLiteral("Добавить в список"), initial, &row))
        return;
    TableString entry;
    try {
        entry.NetWork_NetCommon_udp = AddedEntryText(row.ip, row.name, row.port);
    } catch (const ConversionError& e) {
        prompts().Message(this, Prompts::Error, e.message());
        return;
    }
    TableStrings << entry;
    const int n = int(TableStrings.size());
    Table->setRowCount(n);
    SetTableRow(n, row.Fields());
    Table->setCurrentCell(n - 1, 0);
    ActiveIndex = n - 1;
    Table->viewport()->update();
    Table->setFocus();
    UDP_UpdatePages();
}

void TForm1::EditTableClick() {
    if (SessionOpen() || TableStrings.isEmpty())
        return;
    const int r = ActiveIndex + 1;
    const DeviceRow initial{CellText(2, r), CellText(3, r), CellText(4, r), CellText(5, r),
                            CellText(6, r)};
    DeviceRow row;
    if (!AskDevice(Form2, QStringLiteral("Изменить устройство"), initial, &row))
        return;
    QString text = TableStrings[ActiveIndex].NetWork_NetCommon_udp;
    try {
        EditEntryText(text, row.ip, row.port, row.name);
    } catch (const ConversionError& e) {
        prompts().Message(this, Prompts::Error, e.message());
        return;
    }
    TableStrings[ActiveIndex].NetWork_NetCommon_udp = text;
    SetTableRow(r, row.Fields());
    UDP_UpdatePages();
}

void TForm1::DeleteTableClick() {
    if (SessionOpen() || TableStrings.isEmpty())
        return;
    const int selected = Table->currentRow() + 1;
    if (selected < 1)
        return;
    if (selected == Table->rowCount()) {
        if (selected > 1)
            Table->setCurrentCell(selected - 2, 0); // shows the device above
        Table->removeRow(selected - 1);
        TableStrings.removeLast();
        if (TableStrings.isEmpty()) {
            SetDefault(QStringLiteral("Все"));
            ActiveIndex = 0;
            return;
        }
        ActiveIndex = qMin(ActiveIndex, int(TableStrings.size()) - 1);
    } else {
        TableStrings.removeAt(ActiveIndex);
        {
            const QSignalBlocker block(Table);
            Table->removeRow(selected - 1);
            Table->setCurrentCell(selected - 1, 0);
        }
        Renumeration();
    }
    UDP_UpdatePages();
}

void TForm1::ClearTableClick() {
    if (SessionOpen() || TableStrings.isEmpty())
        return;
    TableStrings.clear();
    Table->setRowCount(0);
    ActiveIndex = 0;
    SetDefault(QStringLiteral("Все"));
    ListFileName.clear();
}

void TForm1::Renumeration() {
    for (int r = 1; r <= Table->rowCount(); ++r) {
        auto* item = Table->item(r - 1, 0);
        if (!item) {
            item = new QTableWidgetItem;
            Table->setItem(r - 1, 0, item);
        }
        item->setText(QString::number(r));
    }
}

void TForm1::ExportTableClick() {
    if (SessionOpen() || Table->rowCount() == 0)
        return;
    const QString proposal =
        ListFileName.isEmpty() ? DatedFileName(false, QStringLiteral("csv")) : ListFileName;
    const QString path = prompts().SaveFileName(
        this, QStringLiteral("Export"), QString::fromLatin1(ListFile::DialogFilter),
        QDir(ProgramFolder()).filePath(QFileInfo(proposal).fileName()), QString());
    if (path.isEmpty())
        return;
    ListFileName = path;
    QList<DeviceRow> rows;
    for (int r = 1; r <= Table->rowCount(); ++r)
        rows << DeviceRow{CellText(2, r), CellText(3, r), CellText(4, r), CellText(5, r),
                          CellText(6, r)};
    QString error;
    QStringList unstorable;
    if (!ListFile::Write(path, rows, &error, &unstorable)) {
        prompts().Message(this, Prompts::Error, error);
        return;
    }
    LogStatusBar(QStringLiteral("Файл таблицы: ") + QFileInfo(path).fileName());
    if (!unstorable.isEmpty()) {
        // The file stays Windows-1251 (other installations read it); say what changed.
        constexpr int Shown = 20;
        QString text = QStringLiteral("В кодировке файла (Windows-1251) нет некоторых символов "
                                      "этих имён, в файле они заменены на «?»:\n") +
                       unstorable.mid(0, Shown).join(u'\n');
        if (unstorable.size() > Shown)
            text += QStringLiteral("\n… и ещё %1").arg(unstorable.size() - Shown);
        prompts().Message(this, Prompts::Warning, text);
    }
}

void TForm1::ImportTableClick() {
    if (SessionOpen())
        return;
    const QString path =
        prompts().OpenFileName(this, QStringLiteral("Import"),
                               QString::fromLatin1(ListFile::DialogFilter), ProgramFolder());
    if (path.isEmpty())
        return;
    ListFileName = path;
    TableStrings.clear();
    Table->setRowCount(0);
    ActiveIndex = 0;
    SetDefault(QStringLiteral("Все"));
    ImportTableFile(path);
    Table->setFocus();
}

void TForm1::ImportTableFile(const QString& path) {
    ListFile::Loaded loaded = ListFile::Read(path);
    if (!loaded.exists)
        return;
    TableStrings.reserve(TableStrings.size() + loaded.entries.size());
    for (qsizetype i = 0; i < loaded.rows.size(); ++i) {
        TableStrings << std::move(loaded.entries[i]);
        const int n = int(TableStrings.size());
        Table->setRowCount(n);
        SetTableRow(n, loaded.rows[i].Fields());
    }
    if (!TableStrings.isEmpty()) {
        Table->setEnabled(true);
        {
            const QSignalBlocker block(Table);
            Table->setCurrentCell(0, 0);
        }
        ActiveIndex = 0;
        Table->viewport()->update();
        UDP_UpdatePages();
    }
    if (!loaded.error.isEmpty()) {
        prompts().Message(this, Prompts::Error, loaded.error);
        return;
    }
    LogStatusBar(QStringLiteral("Файл таблицы: ") + QFileInfo(path).fileName());
}
