#include "ui/Unit1.h"

#include "events/AlarmEvents.h"
#include "protocol/PasswordHash.h"
#include "session/DeviceSession.h"
#include "ui/StopWorker.h"
#include "ui/TextAreas.h"
#include "ui/Widgets.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

#include <utility>

namespace {

// Design widths of the event table's columns: date, type, channel, status.
constexpr int EventColumnWidths[] = {117, 81, 44, 46};

const QColor Cream(0xFF, 0xFB, 0xF0);

// Owns the listener threads: a window destroyed while one runs stops it first.
class ThreadReaper : public QObject {
public:
    using QObject::QObject;
    ~ThreadReaper() override {
        const QList<QThread*> threads = findChildren<QThread*>(Qt::FindDirectChildrenOnly);
        for (QThread* t : threads)
            t->requestInterruption();
        for (QThread* t : threads)
            StopWorker(t);
    }
};

} // namespace

void TForm1::BuildEventTable() {
    EventTable = Named<QTableWidget>("EventTable", 0, 4);
    EventTable->verticalHeader()->hide();
    EventTable->verticalHeader()->setDefaultSectionSize(18);
    EventTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    EventTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    EventTable->setWordWrap(false);
    QPalette cream = EventTable->palette();
    cream.setColor(QPalette::Base, Cream);
    EventTable->setPalette(cream);
    // The design's widths, in the 8-point font they are made for.
    const QList<int> widths{std::begin(EventColumnWidths), std::end(EventColumnWidths)};
    UseGridHeader(EventTable, widths);
    // The columns fill the table exactly, with room for the vertical scroll bar that a
    // long list brings, so no horizontal one is ever needed; a column whose texts need
    // more than its design width in this font widens the table with it.
    EventTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    EventTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    KeepColumnsFitted(EventTable, widths, [this](int columns) {
        EventTable->setFixedWidth(columns + 2 * EventTable->frameWidth() +
                                  EventTable->verticalScrollBar()->sizeHint().width());
    });
    EventTable->setItemDelegate(new GridCellDelegate(
        [this](int row, int column, bool selected) {
            return EventTableDrawCell(row + 1, column, selected);
        },
        EventTable));
    EventTableHeaderColours();
    m_alarmOwner = new ThreadReaper(this);
}

CellLook TForm1::EventTableDrawCell(int row, int, bool selected) const {
    if (row == 0)
        return AlarmThread ? CellLook{QColor(Qt::green), QColor(Qt::black)}
                           : CellLook{QColor(Qt::lightGray), QColor(Qt::black)};
    return selected ? SelectedLook() : CellLook();
}

void TForm1::EventTableHeaderColours() {
    const CellLook look = EventTableDrawCell(0, 0, false);
    static_cast<GridHeader*>(EventTable->horizontalHeader())
        ->SetColours(look.background, look.text);
}

void TForm1::EventEnButtonClick() {
    if (!SessionOpen())
        return;
    if (AlarmThread)
        StopAlarmEventTask();
    else
        StartAlarmEventTask();
}

void TForm1::StartAlarmEventTask() {
    if (AlarmThread)
        return;
    auto* t = new AlarmEventTSyncThread(m_alarmOwner);
    t->Host = Session->Host();
    t->Port = Session->Port();
    t->User = User->text();
    t->Pass = PasswordHash(Password->text());
    t->ConnectTimeout = EditTCP_ConnectTimeout->text().toInt();
    t->ReadTimeout = EditTCP_ReadTimeout->text().toInt();
    const quint64 generation = ++m_alarmGeneration;
    connect(t, &AlarmEventTSyncThread::Subscribed, this, [this, generation] {
        if (generation != m_alarmGeneration)
            return;
        EventEnButton->setText(AlarmPageText::tr("Отключить события"));
        EventEnButton->repaint();
        EventTable->viewport()->update();
    });
    connect(t, &AlarmEventTSyncThread::EventReceived, this,
            [this, generation](const QStringList& cells) {
                if (generation != m_alarmGeneration)
                    return;
                const int row = EventTable->rowCount();
                EventTable->insertRow(row);
                for (int c = 0; c < 4 && c < cells.size(); ++c)
                    EventTable->setItem(row, c, new QTableWidgetItem(cells[c]));
                EventTable->viewport()->update();
            });
    connect(t, &QThread::finished, this, [this, generation] { AlarmThreadEnded(generation); });
    AlarmThread = t;
    EventTableHeaderColours();
    t->start(QThread::NormalPriority);
}

void TForm1::StopAlarmEventTask() {
    if (!AlarmThread)
        return;
    ++m_alarmGeneration; // what a listener left to end by itself still sends is not shown
    StopWorker(std::exchange(AlarmThread, nullptr));
    EventEnButton->setText(AlarmPageText::tr("Включить события"));
    EventTableHeaderColours();
}

void TForm1::AlarmThreadEnded(quint64 generation) {
    // A listener stopped from here has been dealt with; a later one is not this one.
    if (generation != m_alarmGeneration || !AlarmThread)
        return;
    StopWorker(std::exchange(AlarmThread, nullptr));
    EventEnButton->setText(AlarmPageText::tr("Включить события"));
    EventEnButton->repaint();
    EventTableHeaderColours();
}

void TForm1::EventClearButtonClick() {
    EventTable->setRowCount(0);
}
