/*
 * Shows a fixed-size dialog of checkable items laid out in two columns of five. The caller fills
 * it through SetItems, runs it, and after acceptance reads the ticked indexes from Checked. Select
 * and Remove tick or untick every item at once. Ok accepts only when at least one item is ticked,
 * so an accepted dialog always leaves Checked non-empty.
 */
#include "ui/Unit3.h"

#include "ui/Widgets.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The list's size comes from these three values: two columns of ColumnWidth and RowsPerColumn rows
// of RowHeight.
constexpr int RowsPerColumn = 5;
constexpr int ColumnWidth = 170;
constexpr int RowHeight = 20;

} // namespace

TForm3::TForm3(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form3"));
    auto* outer = new QVBoxLayout(this);

    // Items run down a column and then into the next one: two columns of up to five.
    CheckListBox1 = Named<QListWidget>("CheckListBox1");
    CheckListBox1->setFlow(QListView::TopToBottom);
    CheckListBox1->setWrapping(true);
    CheckListBox1->setResizeMode(QListView::Adjust);
    CheckListBox1->setGridSize(QSize(ColumnWidth, RowHeight));
    CheckListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    CheckListBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list has room for exactly ten items plus a small frame margin. Later items wrap into
    // columns past the fixed width, and with both scroll bars off they cannot be reached.
    CheckListBox1->setFixedSize(2 * ColumnWidth + 8, RowsPerColumn * RowHeight + 8);
    outer->addWidget(CheckListBox1);

    auto* buttons = new QHBoxLayout;
    Button1 = PushButton("Button1", tr("Select"));
    Button2 = PushButton("Button2", tr("Remove"));
    ButtonCancel = PushButton("ButtonCancel", tr("Cancel"));
    ButtonOk = Named<QPushButton>("ButtonOk", tr("Ok"));
    ButtonOk->setDefault(true);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch(1);
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    outer->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm3::Button2Click);
    connect(ButtonCancel, &QPushButton::clicked, this, &TForm3::ButtonCancelClick);
    connect(ButtonOk, &QPushButton::clicked, this, &TForm3::ButtonOkClick);
    // The size is taken after every widget is in the layout, so the dialog locks to the size they
    // need.
    setFixedSize(sizeHint());
}

void TForm3::SetItems(const QStringList& items) {
    CheckListBox1->clear();
    for (const QString& text : items) {
        auto* item = new QListWidgetItem(text, CheckListBox1);
        // Without ItemIsSelectable the items carry ticks but can never be selected.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

// The indexes follow the order of the list last passed to SetItems, so the caller maps them
// straight back to its own items.
QList<int> TForm3::Checked() const {
    QList<int> ticked;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        if (CheckListBox1->item(i)->checkState() == Qt::Checked)
            ticked << i;
    return ticked;
}

void TForm3::TickAll(bool ticked) {
    for (int i = 0; i < CheckListBox1->count(); ++i)
        CheckListBox1->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void TForm3::Button1Click() {
    TickAll(true);
}

void TForm3::Button2Click() {
    TickAll(false);
}

void TForm3::ButtonCancelClick() {
    reject();
}

void TForm3::ButtonOkClick() {
    // Nothing ticked means nothing to do: the dialog closes as if cancelled.
    if (Checked().isEmpty())
        reject();
    else
        accept();
}
