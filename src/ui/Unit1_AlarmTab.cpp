#include "Unit1.h"

#include "JsonText.h"
#include "Widgets.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

void TForm1::BuildAlarmTab() {
    auto* page = new QHBoxLayout(TabSheet4);
    page->setContentsMargins(4, 4, 4, 4);

    auto* events = new QVBoxLayout;
    EventTable = Named<QTableWidget>("EventTable", 0, 4);
    EventTable->verticalHeader()->hide();
    EventTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    EventTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    EventTable->horizontalHeader()->setStretchLastSection(true);
    const int eventWidths[] = {120, 80, 50};
    for (int c = 0; c < 3; ++c)
        EventTable->setColumnWidth(c, eventWidths[c]);
    events->addWidget(EventTable, 1);
    auto* buttons = new QHBoxLayout;
    EventEnButton = Named<QPushButton>("EventEnButton", QStringLiteral("Enable events"));
    EventClearButton = Named<QPushButton>("EventClearButton", QStringLiteral("Clear"));
    buttons->addWidget(EventEnButton);
    buttons->addWidget(EventClearButton);
    events->addLayout(buttons);
    page->addLayout(events, 1);

    auto* right = new QVBoxLayout;
    auto group =
        [right](const char* name, const QString& caption,
                std::initializer_list<std::pair<QCheckBox**, std::pair<const char*, const char*>>>
                    boxes) {
            auto* g = Named<QGroupBox>(name, caption);
            auto* col = new QVBoxLayout(g);
            for (const auto& [slot, text] : boxes) {
                *slot = Named<QCheckBox>(text.first, QString::fromUtf8(text.second));
                col->addWidget(*slot);
            }
            right->addWidget(g);
        };
    group("ChannelEventsGroupBox", QStringLiteral(" Channels events "),
          {{&MotionDetect, {"MotionDetect", "Motion"}},
           {&BlindDetect, {"BlindDetect", "Blind"}},
           {&LossDetect, {"LossDetect", "Video loss"}},
           {&AlarmIn, {"AlarmIn", "Alarm in"}},
           {&VideoAnalyze, {"VideoAnalyze", "VideoAnalyze"}},
           {&HumanDetection, {"HumanDetection", "Human"}}});
    group("DeviceErrorsGroupBox", QStringLiteral(" Device errors "),
          {{&NetIPConflict, {"NetIPConflict", "IP conflict"}},
           {&StorageFailure, {"StorageFailure", "Storage failure"}},
           {&StorageNotExist, {"StorageNotExist", "Storage not exist"}},
           {&StorageLowSpace, {"StorageLowSpace", "Disk full"}},
           {&NetAbort, {"NetAbort", "Connection failure"}}});
    right->addStretch(1);
    page->addLayout(right);
}

namespace {

// The check box of each alarm section, in the order the page loads and saves them.
struct AlarmBox {
    int no;
    QCheckBox* TForm1::*box;
};
const AlarmBox AlarmBoxes[] = {
    {26, &TForm1::MotionDetect},    {27, &TForm1::LossDetect},     {28, &TForm1::BlindDetect},
    {29, &TForm1::VideoAnalyze},    {30, &TForm1::HumanDetection}, {31, &TForm1::AlarmIn},
    {32, &TForm1::NetIPConflict},   {33, &TForm1::NetAbort},       {34, &TForm1::StorageFailure},
    {35, &TForm1::StorageLowSpace}, {36, &TForm1::StorageNotExist}};

} // namespace

void TForm1::FillAlarmSection(int no) {
    for (const AlarmBox& a : AlarmBoxes) {
        if (a.no != no)
            continue;
        const QString& text = SessionDevice().*SectionByNo(no).field;
        QCheckBox* box = this->*a.box;
        box->setChecked(JsonField(text, QString(), QString(), QStringLiteral("Enable"),
                                  QString()) == QLatin1String("true"));
        box->setEnabled(true);
    }
}

void TForm1::SaveAlarmPage(SaveOutcome& outcome) {
    TableString& d = SessionDevice();
    for (const AlarmBox& a : AlarmBoxes) {
        const SectionDef& s = SectionByNo(a.no);
        QString& text = d.*s.field;
        QCheckBox* box = this->*a.box;
        if (!box->isEnabled() || text.isEmpty())
            continue;
        JsonFieldSet(text, QString(), QString(), QStringLiteral("Enable"),
                     BoolText(box->isChecked()));
        SendSection(SectionName(s, d, ChannelIndex()), text, outcome);
    }
}
