#pragma once

#include "channels/ChannelTable.h"
#include "ui/GridCells.h"

#include <QDialog>
#include <QPoint>
#include <QStringList>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;

// The digital channel editor: which camera each channel of the connected recorder shows.
// Channel rows are counted from 0 here (row 0 is channel 1); the grid's header is its own.
// Cameras come from the candidate list `FoundTable` by drag and drop or "Add all".
class TForm4 : public QDialog {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);

    // Channel table columns: 0 the channel, then the camera's cells.
    enum Column {
        Ch = 0,
        Ip,
        Port,
        UserCol,
        PassCol,
        SynchResCol,
        SynchTimeCol,
        DelayCol,
        ChannelCol
    };

    QTableWidget* FoundTable = nullptr;
    QTableWidget* Table = nullptr;
    QLineEdit* User = nullptr;
    QLineEdit* Password = nullptr;
    QComboBox* SynchRes = nullptr;
    QComboBox* SynchTime = nullptr;
    QComboBox* TimeDecode = nullptr;
    QComboBox* ComboBox1 = nullptr; // in-cell editors of columns 5, 6 and 7
    QComboBox* ComboBox2 = nullptr;
    QComboBox* ComboBox3 = nullptr;
    QPushButton* AllUser = nullptr;
    QPushButton* AllPass = nullptr;
    QPushButton* AllSynchRes = nullptr;
    QPushButton* AllSynchTime = nullptr;
    QPushButton* AllDelay = nullptr;
    QPushButton* AddAll = nullptr;
    QPushButton* Button1 = nullptr;
    QLabel* DeviceType = nullptr;
    QPushButton* ButtonOk = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* TableDeleteNoAll = nullptr;
    QAction* TableDelete = nullptr;
    QAction* TableDeleteAll = nullptr;
    QAction* TableCopy = nullptr;
    QAction* TablePaste = nullptr;
    int Channel = 0;              // the recorder's channel count
    QStringList ChannelClipboard; // columns 1 to 8 of the row last copied
    // The recorder's own LAN search (the main window sets it).
    std::function<void()> SearchInRecorder;

    // The channel rows: one per channel, numbered in column 0.
    void SetChannelRows(const QList<ChannelRow>& rows);
    QList<ChannelRow> ChannelRows() const;
    ChannelRow Row(int row) const;
    void SetRow(int row, const ChannelRow& r);
    // A cell's value (the password's real value, whatever the cell shows).
    QString Cell(int column, int row) const;
    void SetCell(int column, int row, const QString& text);
    // The delays the recorder offers, for `TimeDecode` and its in-cell editor.
    void SetDecodeDelays(const QStringList& delays);
    // The delay `TimeDecode` shows, and its first item; both "150" (its design text) while
    // the recorder offered none, so that no delay goes out empty.
    QString DelayText() const;
    QString FirstDelay() const;
    // Candidate cameras: address, TCP port, MAC, cloud ID, name, channel count.
    void SetCandidates(const QList<QStringList>& rows);
    int CandidateCount() const;

    // Whether a typed character goes into a cell of `column`.
    static bool TableKeyPasses(int column, QChar key);

    void FormCreate();
    void FormShow();
    void TableSelectCell(int column, int row);
    // How a cell is painted: lime channel numbers, grey selection.
    CellLook TableDrawCell(int row, int column, bool selected) const;
    CellLook FoundTableDrawCell(int row, int column, bool selected) const;
    // A key typed into the channel table: whether it is discarded in the current column.
    bool TableKeyPress(const QString& text) const;
    // The in-cell lists: a change writes the cell, leaving writes it again and hides them.
    void ComboBox1Change();
    void ComboBox2Change();
    void ComboBox3Change();
    void ComboBox1Exit();
    void ComboBox2Exit();
    void ComboBox3Exit();
    // A drag over a channel row: selects it; whether a drop there would be taken.
    bool TableDragOver(int column, int row, bool fromCandidates);
    // A candidate dropped on a channel row.
    void TableDragDrop(int candidate, int row);
    // Moves a channel's camera to another row; the channel numbers stay in order.
    void MoveRow(int from, int to);
    void TableRowMoved();
    void TableDeleteNoAllClick();
    void TableDeleteClick();
    void TableDeleteAllClick();
    void TableCopyClick();
    void TablePasteClick();
    void AddAllClick();
    void Button1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildForm();
    QComboBox* EditorOf(int column) const;
    void EditorChange(int column);
    void EditorExit(int column);
    void ToAll(int column, const QString& text);
    // Fills a row from a candidate as a drop does, with the given camera channel.
    void FillFromCandidate(int candidate, int row, const QString& channel);
    void ClearRow(int row);
    void StartDrag(QTableWidget* source, int row);

    QPoint m_pressAt;
    int m_pressRow = -1;
    QTableWidget* m_pressGrid = nullptr;
};
