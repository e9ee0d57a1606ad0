/*
 * Edits which camera each channel of a recorder shows, in a dialog with two grids. The candidate
 * grid FoundTable is filled by SetCandidates and is only read. The channel grid Table holds one
 * row per channel: SetChannelRows fills it and ChannelRows reads it back. Every channel cell goes
 * through Cell and SetCell, so a password keeps its real value apart from its masked text. Cameras
 * reach channel rows by dragging a candidate, by Add all, by copy and paste, or by typing, and
 * rows are reordered by dragging their channel number. The three list columns are edited by shared
 * combo boxes laid over the current cell, and one event filter handles their focus loss, the
 * table's key filtering and all drag and drop.
 */
#include "ui/Unit4.h"

#include "ui/GridCells.h"
#include "ui/KeyFilters.h"
#include "ui/Widgets.h"

#include <QAction>
#include <QComboBox>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Drag payloads: the value is the dragged row's index as decimal text, and the type tells a
// candidate from a channel row on drop.
const char* const CandidateMime = "application/x-torvin-candidate";
const char* const ChannelMime = "application/x-torvin-channel";
// A drag begins once the mouse moved this far with the button held.
constexpr int DragDistance = 3;
// Columns Ch to ChannelCol; SetCell ignores any column from this one on.
constexpr int ChannelColumns = 9;
// The delay used while the recorder offers none; it is also TimeDecode's placeholder text.
const QString DesignDelay = QStringLiteral("150");

// Starting column widths, one per header of the candidate grid and of the channel grid
// respectively.
const QList<int> FoundWidths = {100, 61, 113, 113, 159, 45};
const QList<int> TableWidths = {29, 102, 60, 67, 68, 63, 62, 76, 60};

// The in-cell line editors: digits for addresses, ports and channels, a masked password
// that typing replaces, and no quotes or backslashes in texts sent inside the device's JSON.
class ChannelCellDelegate : public GridCellDelegate {
public:
    // Edits go through the form rather than the model, so typed values get the same lazy item
    // creation and password masking as SetCell gives everywhere else.
    ChannelCellDelegate(TForm4* form, Look look, QObject* parent)
        : GridCellDelegate(std::move(look), parent), m_form(form) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        auto* edit = new QLineEdit(parent);
        switch (index.column()) {
        case TForm4::Ip:
        case TForm4::Port:
            InstallDigitKeyFilter(edit);
            break;
        case TForm4::ChannelCol:
            // Only a camera channel, or nothing: "1." or "99999999999" never reaches the
            // cell.
            InstallDigitKeyFilter(edit);
            // The channel pattern is wrapped as optional, so an emptied cell is accepted and
            // clears the channel.
            edit->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("(?:%1)?").arg(ChannelNumberPattern())), edit));
            break;
        case TForm4::PassCol:
            edit->setEchoMode(QLineEdit::Password);
            RefuseQuoteBreakers(edit);
            break;
        default:
            RefuseQuoteBreakers(edit);
        }
        return edit;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* edit = static_cast<QLineEdit*>(editor);
        // The editor reads through Cell, so a password editor starts with the real password rather
        // than its mask. The whole text is selected, so typing replaces it.
        edit->setText(m_form->Cell(index.column(), index.row()));
        edit->selectAll();
    }
    void setModelData(QWidget* editor, QAbstractItemModel*,
                      const QModelIndex& index) const override {
        // The model argument is unused: SetCell creates the item if needed and masks a password.
        m_form->SetCell(index.column(), index.row(), static_cast<QLineEdit*>(editor)->text());
    }

private:
    TForm4* m_form;
};

QTableWidget* Grid(const char* name, const QStringList& headers, const QList<int>& widths) {
    auto* g = Named<QTableWidget>(name, 0, int(headers.size()));
    UseGridHeader(g, widths);
    g->setHorizontalHeaderLabels(headers);
    g->verticalHeader()->hide();
    g->setWordWrap(false);
    // The callback gets the columns' total width. The minimum width adds both frame sides and a
    // vertical scroll bar's width to it.
    KeepColumnsFitted(g, widths, [g](int total) {
        g->setMinimumWidth(total + 2 * g->frameWidth() +
                           g->verticalScrollBar()->sizeHint().width());
    });
    return g;
}

QPushButton* ToAllButton(const char* name) {
    return PushButton(name, TForm4::tr("To all"));
}

} // namespace

TForm4::TForm4(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form4"));
    // The widgets must exist before FormCreate sizes rows from ComboBox1 and fills the lists.
    BuildForm();
    FormCreate();
}

void TForm4::BuildForm() {
    FoundTable = Grid("FoundTable",
                      {tr(" IP address"), tr(" TCP port"), tr(" MAC adress"), tr(" Cloud ID"),
                       tr(" Name"), tr(" ChNum")},
                      FoundWidths);
    FoundTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    FoundTable->setSelectionMode(QAbstractItemView::SingleSelection);
    // Candidates are read-only; they are taken by dragging them or by Add all.
    FoundTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FoundTable->setFixedHeight(150);
    FoundTable->setItemDelegate(new GridCellDelegate(
        [this](int row, int column, bool selected) {
            return FoundTableDrawCell(row, column, selected);
        },
        FoundTable));

    Table = Grid("Table",
                 {tr(" Ch"), tr(" IP address"), tr(" TCP port"), tr(" User"), tr(" Password"),
                  tr(" SynchRes"), tr(" SynchTime"), tr(" DelayDecode"), tr(" Channel")},
                 TableWidths);
    Table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Any key starts editing; eventFilter first discards keys the current column refuses.
    Table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    Table->setItemDelegate(new ChannelCellDelegate(
        this,
        [this](int row, int column, bool selected) { return TableDrawCell(row, column, selected); },
        Table));
    Table->setContextMenuPolicy(Qt::CustomContextMenu);
    Table->setMinimumHeight(260);

    User = Named<QLineEdit>("User", QStringLiteral("admin"));
    Password = Named<QLineEdit>("Password");
    Password->setEchoMode(QLineEdit::Password);
    RefuseQuoteBreakers(User);
    RefuseQuoteBreakers(Password);
    SynchRes = Named<QComboBox>("SynchRes");
    SynchTime = Named<QComboBox>("SynchTime");
    TimeDecode = Named<QComboBox>("TimeDecode");
    TimeDecode->setPlaceholderText(DesignDelay);
    // The in-cell lists are children of the viewport, so visualRect's viewport coordinates place
    // them directly over a cell.
    ComboBox1 = Named<QComboBox>("ComboBox1", Table->viewport());
    ComboBox2 = Named<QComboBox>("ComboBox2", Table->viewport());
    ComboBox3 = Named<QComboBox>("ComboBox3", Table->viewport());
    for (QComboBox* c : {SynchRes, SynchTime, TimeDecode, ComboBox1, ComboBox2, ComboBox3})
        InstallNoTypingFilter(c);
    AllUser = ToAllButton("AllUser");
    AllPass = ToAllButton("AllPass");
    AllSynchRes = ToAllButton("AllSynchRes");
    AllSynchTime = ToAllButton("AllSynchTime");
    AllDelay = ToAllButton("AllDelay");
    AddAll = PushButton("AddAll", tr("Add all"));
    Button1 = PushButton("Button1", tr("Search in the local network of the NVR"));
    DeviceType = Named<QLabel>("DeviceType");
    QFont big = DeviceType->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    DeviceType->setFont(big);
    DeviceType->setStyleSheet(QStringLiteral("color: blue;"));
    ButtonOk = Named<QPushButton>("ButtonOk", tr("Apply"));
    ButtonOk->setDefault(true);
    ButtonCancel = PushButton("ButtonCancel", tr("Cancel"));

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(FoundTable);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(Button1);
    searchRow->addStretch(1);
    searchRow->addWidget(AddAll);
    outer->addLayout(searchRow);

    auto* controls = new QGridLayout;
    const std::pair<QWidget*, QPushButton*> columns[] = {{User, AllUser},
                                                         {Password, AllPass},
                                                         {SynchRes, AllSynchRes},
                                                         {SynchTime, AllSynchTime},
                                                         {TimeDecode, AllDelay}};
    const char* captions[] = {QT_TR_NOOP("User"), QT_TR_NOOP("Password"), QT_TR_NOOP("SynchRes"),
                              QT_TR_NOOP("SynchTime"), QT_TR_NOOP("DelayDecode")};
    // Five columns, each with a caption, a field and a To all button, in the same order as the
    // channel columns they fill.
    for (int i = 0; i < 5; ++i) {
        controls->addWidget(CaptionFor(columns[i].first, tr(captions[i])), 0, i);
        controls->addWidget(columns[i].first, 1, i);
        controls->addWidget(columns[i].second, 2, i);
    }
    outer->addLayout(controls);
    outer->addWidget(Table, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(DeviceType);
    bottom->addStretch(1);
    bottom->addWidget(ButtonOk);
    bottom->addWidget(ButtonCancel);
    outer->addLayout(bottom);
    // With this constraint the dialog takes its layout's size and cannot be resized.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    PopupMenu1 = Named<QMenu>("PopupMenu1", this);
    auto item = [this](QAction** slot, const char* name, const QString& caption,
                       void (TForm4::*handler)()) {
        *slot = PopupMenu1->addAction(caption);
        (*slot)->setObjectName(QString::fromLatin1(name));
        connect(*slot, &QAction::triggered, this, handler);
    };
    item(&TableDeleteNoAll, "TableDeleteNoAll", tr("delete everything except the selected one"),
         &TForm4::TableDeleteNoAllClick);
    item(&TableDelete, "TableDelete", tr("Delete selected"), &TForm4::TableDeleteClick);
    item(&TableDeleteAll, "TableDeleteAll", tr("Delete all"), &TForm4::TableDeleteAllClick);
    item(&TableCopy, "TableCopy", tr("Copy"), &TForm4::TableCopyClick);
    item(&TablePaste, "TablePaste", tr("Paste"), &TForm4::TablePasteClick);

    connect(Table, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(Table->viewport()->mapToGlobal(at)); });
    // currentCellChanged gives the row first; TableSelectCell takes the column first.
    connect(Table, &QTableWidget::currentCellChanged, this,
            [this](int row, int column) { TableSelectCell(column, row); });
    connect(ComboBox1, &QComboBox::currentTextChanged, this, &TForm4::ComboBox1Change);
    connect(ComboBox2, &QComboBox::currentTextChanged, this, &TForm4::ComboBox2Change);
    connect(ComboBox3, &QComboBox::currentTextChanged, this, &TForm4::ComboBox3Change);
    connect(AllUser, &QPushButton::clicked, this, [this] { ToAll(UserCol, User->text()); });
    connect(AllPass, &QPushButton::clicked, this, [this] { ToAll(PassCol, Password->text()); });
    connect(AllSynchRes, &QPushButton::clicked, this,
            [this] { ToAll(SynchResCol, SynchRes->currentText()); });
    connect(AllSynchTime, &QPushButton::clicked, this,
            [this] { ToAll(SynchTimeCol, SynchTime->currentText()); });
    // DelayText falls back to 150 when no delay was offered, so no row gets an empty delay.
    connect(AllDelay, &QPushButton::clicked, this, [this] { ToAll(DelayCol, DelayText()); });
    connect(AddAll, &QPushButton::clicked, this, &TForm4::AddAllClick);
    connect(Button1, &QPushButton::clicked, this, &TForm4::Button1Click);
    connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Filters: the lists for focus loss, Table for keys, both viewports for mouse and drag events,
    // and Password for double clicks.
    for (QComboBox* c : {ComboBox1, ComboBox2, ComboBox3})
        c->installEventFilter(this);
    Table->installEventFilter(this);
    Table->viewport()->installEventFilter(this);
    // Only the channel grid takes drops; the candidate viewport is watched only to start drags.
    Table->viewport()->setAcceptDrops(true);
    FoundTable->viewport()->installEventFilter(this);
    Password->installEventFilter(this);
}

void TForm4::FormCreate() {
    // Rows are as tall as a combo box, so an in-cell list fits its cell.
    Table->verticalHeader()->setDefaultSectionSize(ComboBox1->sizeHint().height());
    FoundTable->verticalHeader()->setDefaultSectionSize(ComboBox1->sizeHint().height());
    SynchTime->addItems(SynchTimeItems());
    SynchRes->addItems(SynchResItems());
    ComboBox1->addItems(SynchResItems());
    ComboBox2->addItems(SynchTimeItems());
    // ComboBox3 gets its items only from SetDecodeDelays.
    for (QComboBox* c : {ComboBox1, ComboBox2, ComboBox3})
        c->hide();
    // Paste stays off until a row has been copied.
    TablePaste->setEnabled(false);
}

void TForm4::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TForm4::FormShow() {
    if (CandidateCount() >= 1)
        FoundTable->setFocus();
    else
        Table->setFocus();
}

void TForm4::SetDecodeDelays(const QStringList& delays) {
    for (QComboBox* c : {TimeDecode, ComboBox3}) {
        // Blocking signals keeps the refill of ComboBox3 from writing a cell through EditorChange.
        const QSignalBlocker block(c);
        c->clear();
        c->addItems(delays);
    }
    // With no delays TimeDecode has nothing selected and DelayText falls back to 150.
    TimeDecode->setCurrentIndex(delays.isEmpty() ? -1 : 0);
}

QString TForm4::DelayText() const {
    return TimeDecode->currentIndex() < 0 ? DesignDelay : TimeDecode->currentText();
}

QString TForm4::FirstDelay() const {
    return TimeDecode->count() == 0 ? DesignDelay : TimeDecode->itemText(0);
}

QString TForm4::Cell(int column, int row) const {
    const QTableWidgetItem* it = Table->item(row, column);
    if (!it)
        return QString();
    // A missing item reads as empty.
    return column == PassCol ? it->data(Qt::UserRole).toString() : it->text();
}

void TForm4::SetCell(int column, int row, const QString& text) {
    // Out-of-range rows and columns are ignored, so callers need not check them; an item is
    // created on the first write to its cell.
    if (row < 0 || row >= Table->rowCount() || column < 0 || column >= ChannelColumns)
        return;
    QTableWidgetItem* it = Table->item(row, column);
    if (!it) {
        it = new QTableWidgetItem;
        // The list columns are never text-editable because ComboBox1 to ComboBox3 edit them, and
        // the channel number column is not editable at all.
        const bool editable = column == Ip || column == Port || column == UserCol ||
                              column == PassCol || column == ChannelCol;
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable |
                     (editable ? Qt::ItemIsEditable : Qt::NoItemFlags));
        Table->setItem(row, column, it);
    }
    if (column == PassCol) {
        // The password is kept as it is and never shown.
        it->setData(Qt::UserRole, text);
        it->setText(MaskedPassword(text));
    } else {
        it->setText(text);
    }
}

ChannelRow TForm4::Row(int row) const {
    QStringList cells;
    for (int c = Ip; c <= ChannelCol; ++c)
        cells << Cell(c, row);
    // A row covers the eight cells from Ip to ChannelCol; SetRow expects Cells() to return them in
    // the same order.
    return ChannelRow::FromCells(cells);
}

void TForm4::SetRow(int row, const ChannelRow& r) {
    const QStringList cells = r.Cells();
    for (int c = Ip; c <= ChannelCol; ++c)
        SetCell(c, row, cells[c - Ip]);
}

void TForm4::ClearRow(int row) {
    SetRow(row, ChannelRow());
}

void TForm4::SetChannelRows(const QList<ChannelRow>& rows) {
    // Clearing to zero first drops every old item, so no value survives into the new rows.
    Table->setRowCount(0);
    Table->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        // Channel numbers start at 1 with a leading space, so row 0 shows " 1".
        SetCell(Ch, r, QStringLiteral(" ") + QString::number(r + 1));
        SetRow(r, rows[r]);
    }
}

QList<ChannelRow> TForm4::ChannelRows() const {
    QList<ChannelRow> rows;
    for (int r = 0; r < Table->rowCount(); ++r)
        rows << Row(r);
    return rows;
}

void TForm4::SetCandidates(const QList<QStringList>& rows) {
    FoundTable->setRowCount(0);
    FoundTable->setRowCount(int(rows.size()));
    // Cells beyond the grid's six columns are dropped, and a short row leaves its last cells
    // without items.
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < FoundTable->columnCount() && c < rows[r].size(); ++c)
            FoundTable->setItem(r, c, new QTableWidgetItem(rows[r][c]));
    // This selects the whole first candidate row, since the grid selects by rows.
    if (!rows.isEmpty())
        FoundTable->setCurrentCell(0, 1);
    FoundTable->viewport()->update();
}

int TForm4::CandidateCount() const {
    return FoundTable->rowCount();
}

bool TForm4::TableKeyPasses(int column, QChar key) {
    switch (column) {
    case Ip:
    case Port:
        // Backspace passes wherever a digit does, and Ip and Port also take a dot. The channel
        // number and list columns take no typed characters.
        return key.isDigit() || key == u'.' || key == u'\b';
    case ChannelCol:
        return key.isDigit() || key == u'\b';
    case UserCol:
    case PassCol:
        return true;
    default:
        return false;
    }
}

QComboBox* TForm4::EditorOf(int column) const {
    switch (column) {
    case SynchResCol:
        return ComboBox1;
    case SynchTimeCol:
        return ComboBox2;
    case DelayCol:
        return ComboBox3;
    default:
        return nullptr;
    }
}

void TForm4::TableSelectCell(int column, int row) {
    QComboBox* editor = EditorOf(column);
    // Only list columns on rows that already have an address get a list.
    if (!editor || row < 0 || Cell(Ip, row).isEmpty())
        return;
    const QRect cell = Table->visualRect(Table->model()->index(row, column));
    // The list is nudged one pixel into the cell's viewport rectangle.
    editor->setGeometry(cell.x() + 1, cell.y() + 1, cell.width() + 1, cell.height() + 1);
    {
        const QSignalBlocker block(editor);
        // With signals blocked, showing the cell's value does not write it back. findText gives -1
        // for a value not in the list, which leaves the list blank.
        editor->setCurrentIndex(editor->findText(Cell(column, row)));
    }
    editor->show();
    editor->raise();
    editor->setFocus();
}

void TForm4::EditorChange(int column) {
    QComboBox* editor = EditorOf(column);
    const int row = Table->currentRow();
    // A hidden or blank list never writes, so an unknown value stays in its cell.
    if (editor->isVisible() && row >= 0 && editor->currentIndex() >= 0)
        SetCell(column, row, editor->currentText());
}

CellLook TForm4::TableDrawCell(int, int column, bool selected) const {
    if (selected)
        return SelectedLook();
    if (column == Ch)
        return CellLook{QColor(Qt::green), QColor(Qt::black)};
    return CellLook();
}

CellLook TForm4::FoundTableDrawCell(int, int, bool selected) const {
    return selected ? SelectedLook() : CellLook();
}

bool TForm4::TableKeyPress(const QString& text) const {
    // True discards the key. Only printable characters are judged, so navigation and control keys
    // always reach the table.
    return !text.isEmpty() && text.at(0).isPrint() &&
           !TableKeyPasses(Table->currentColumn(), text.at(0));
}

void TForm4::ComboBox1Change() {
    EditorChange(SynchResCol);
}
void TForm4::ComboBox2Change() {
    EditorChange(SynchTimeCol);
}
void TForm4::ComboBox3Change() {
    EditorChange(DelayCol);
}
void TForm4::ComboBox1Exit() {
    EditorExit(SynchResCol);
}
void TForm4::ComboBox2Exit() {
    EditorExit(SynchTimeCol);
}
void TForm4::ComboBox3Exit() {
    EditorExit(DelayCol);
}

void TForm4::EditorExit(int column) {
    // The current value is written once more before the list hides, and then focus returns to the
    // table.
    EditorChange(column);
    EditorOf(column)->hide();
    Table->setFocus();
}

void TForm4::ToAll(int column, const QString& text) {
    for (int r = 0; r < Table->rowCount(); ++r)
        if (!Cell(Ip, r).isEmpty())
            SetCell(column, r, text);
}

void TForm4::FillFromCandidate(int candidate, int row, const QString& channel) {
    auto found = [this, candidate](int c) {
        const QTableWidgetItem* it = FoundTable->item(candidate, c);
        return it ? it->text() : QString();
    };
    // The address and port come from the candidate, and the rest from the dialog's own fields.
    SetRow(row, {found(0), found(1), User->text(), Password->text(), SynchRes->currentText(),
                 SynchTime->currentText(), DelayText(), channel});
}

bool TForm4::TableDragOver(int column, int row, bool fromCandidates) {
    if (row < 0)
        return false;
    {
        // Only the row is marked: no list editor opens under a passing drag.
        const QSignalBlocker block(Table);
        // qMax keeps the marked cell off column Ch and off the -1 that columnAt gives outside the
        // columns.
        Table->setCurrentCell(row, qMax(column, int(Ip)));
    }
    // A channel move is taken anywhere on a row. A candidate is taken only over a camera column,
    // not over the channel number or outside the columns.
    return !fromCandidates || column > Ch;
}

void TForm4::TableDragDrop(int candidate, int row) {
    if (candidate < 0 || candidate >= CandidateCount() || row < 0 || row >= Table->rowCount())
        return;
    auto found = [this, candidate](int c) {
        const QTableWidgetItem* it = FoundTable->item(candidate, c);
        return it ? it->text() : QString();
    };
    const QString ip = found(0);
    const QString port = found(1);
    const QString chNum = found(5);
    // Each further row showing this camera takes its next channel, up to the camera's count.
    int next = 1;
    // Example: if two other rows show the same address and port and the candidate's count is 4,
    // next is 3. With a count of 2 it stops at 2, and a count that does not parse gives 1.
    for (int r = 0; r < Table->rowCount(); ++r)
        if (r != row && Cell(Ip, r) == ip && Cell(Port, r) == port)
            ++next;
    bool ok = false;
    const int channels = chNum.toInt(&ok);
    next = qMin(next, ok ? channels : 1);
    FillFromCandidate(candidate, row, QString::number(next));
}

void TForm4::AddAllClick() {
    // Candidate k goes to row k with camera channel 1. The loop stops at the smallest of the
    // candidate count, Channel and the row count, so with Channel still 0 nothing is filled.
    for (int k = 0; k < CandidateCount() && k < Channel && k < Table->rowCount(); ++k)
        FillFromCandidate(k, k, QStringLiteral("1"));
    Table->setFocus();
}

void TForm4::MoveRow(int from, int to) {
    const int rows = Table->rowCount();
    if (from < 0 || to < 0 || from >= rows || to >= rows || from == to)
        return;
    QList<ChannelRow> all = ChannelRows();
    // QList::move shifts the rows in between: moving 0 to 2 turns A, B, C into B, C, A.
    all.move(from, to);
    for (int r = 0; r < rows; ++r)
        SetRow(r, all[r]);
    TableRowMoved();
    Table->setCurrentCell(to, Table->currentColumn() < 0 ? Ip : Table->currentColumn());
}

void TForm4::TableRowMoved() {
    for (int r = 0; r < Table->rowCount(); ++r)
        SetCell(Ch, r, QStringLiteral(" ") + QString::number(r + 1));
}

void TForm4::TableDeleteNoAllClick() {
    // Rows are cleared, not removed, so the table keeps one row per channel. With no current row
    // keep is -1, and every row is cleared.
    const int keep = Table->currentRow();
    for (int r = 0; r < Table->rowCount(); ++r)
        if (r != keep)
            ClearRow(r);
}

void TForm4::TableDeleteClick() {
    if (Table->currentRow() >= 0)
        ClearRow(Table->currentRow());
}

void TForm4::TableDeleteAllClick() {
    for (int r = 0; r < Table->rowCount(); ++r)
        ClearRow(r);
}

void TForm4::TableCopyClick() {
    const int row = Table->currentRow();
    if (row < 0)
        return;
    // All eight camera cells are stored, the real password included.
    ChannelClipboard = Row(row).Cells();
    TablePaste->setEnabled(true);
    TablePaste->setText(tr("Вставить \"%1\"").arg(Cell(Ip, row)));
}

void TForm4::TablePasteClick() {
    const int row = Table->currentRow();
    if (row < 0 || ChannelClipboard.isEmpty())
        return;
    SetRow(row, ChannelRow::FromCells(ChannelClipboard));
}

void TForm4::Button1Click() {
    // The search runs only if the main window assigned one; afterwards focus moves as in FormShow.
    if (SearchInRecorder)
        SearchInRecorder();
    if (CandidateCount() >= 1)
        FoundTable->setFocus();
    else
        Table->setFocus();
}

void TForm4::StartDrag(QTableWidget* source, int row) {
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(source == FoundTable ? CandidateMime : ChannelMime),
                  QByteArray::number(row));
    auto* drag = new QDrag(source);
    drag->setMimeData(mime);
    // exec blocks until the drag ends; the drop itself arrives through this filter on Table's
    // viewport.
    drag->exec(Qt::CopyAction | Qt::MoveAction);
}

bool TForm4::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // The dialog's password field: a double click empties it.
    if (watched == Password) {
        // Returning false lets the double click reach the field as well.
        if (type == QEvent::MouseButtonDblClick)
            Password->clear();
        return false;
    }
    // The in-cell lists: leaving one writes its value and hides it.
    if (auto* combo = qobject_cast<QComboBox*>(watched)) {
        // Losing focus to the list's own popup, or while the list is hidden, does not count as
        // leaving it.
        if (type != QEvent::FocusOut ||
            static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason ||
            !combo->isVisible())
            return false;
        if (combo == ComboBox1)
            ComboBox1Exit();
        else if (combo == ComboBox2)
            ComboBox2Exit();
        else
            ComboBox3Exit();
        return false;
    }
    // Returning true discards a refused key before the table sees it.
    if (watched == Table && type == QEvent::KeyPress)
        return TableKeyPress(static_cast<QKeyEvent*>(event)->text());
    const bool found = watched == FoundTable->viewport();
    const bool channels = watched == Table->viewport();
    if (!found && !channels)
        return QDialog::eventFilter(watched, event);
    QTableWidget* const grid = found ? FoundTable : Table;
    switch (type) {
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(event);
        const QPoint at = m->position().toPoint();
        // Every press forgets any earlier drag start.
        m_pressGrid = nullptr;
        // Candidates are dragged from anywhere in their row, channels by their number.
        if (m->button() == Qt::LeftButton && (found || grid->columnAt(at.x()) == Ch)) {
            m_pressGrid = grid;
            m_pressAt = at;
            m_pressRow = grid->rowAt(at.y());
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(event);
        if (m_pressGrid != grid || m_pressRow < 0 || !(m->buttons() & Qt::LeftButton) ||
            (m->position().toPoint() - m_pressAt).manhattanLength() < DragDistance)
            return false;
        const int row = m_pressRow;
        m_pressGrid = nullptr;
        m_pressRow = -1;
        StartDrag(grid, row);
        // The move is consumed, so the grid does not also see it.
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_pressGrid = nullptr;
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // The candidate grid takes no drops.
        if (!channels)
            return false;
        auto* d = static_cast<QDragMoveEvent*>(event);
        const bool fromCandidates = d->mimeData()->hasFormat(QString::fromLatin1(CandidateMime));
        const bool fromChannels = d->mimeData()->hasFormat(QString::fromLatin1(ChannelMime));
        const QPoint at = d->position().toPoint();
        if ((fromCandidates || fromChannels) &&
            TableDragOver(Table->columnAt(at.x()), Table->rowAt(at.y()), fromCandidates))
            d->acceptProposedAction();
        else
            d->ignore();
        return true;
    }
    case QEvent::Drop: {
        if (!channels)
            return false;
        auto* d = static_cast<QDropEvent*>(event);
        const QPoint at = d->position().toPoint();
        // rowAt gives -1 below the last row, and both TableDragDrop and MoveRow then change
        // nothing.
        const int row = Table->rowAt(at.y());
        const QMimeData* mime = d->mimeData();
        if (mime->hasFormat(QString::fromLatin1(CandidateMime)))
            TableDragDrop(mime->data(QString::fromLatin1(CandidateMime)).toInt(), row);
        else if (mime->hasFormat(QString::fromLatin1(ChannelMime)))
            MoveRow(mime->data(QString::fromLatin1(ChannelMime)).toInt(), row);
        d->acceptProposedAction();
        return true;
    }
    default:
        return false;
    }
}
