/*
 * Lays out the alarm page and moves alarm flags between loaded values and the page's check boxes.
 * BuildAlarmTab puts the event table and its two buttons on the left and two groups of check boxes
 * on the right, storing each box in its window member. The AlarmBoxes table then pairs each of
 * those members with its section id, so ShowAlarmValues and AlarmShown walk one list. A box's
 * enabled state marks that it holds a value: showing a value enables the box, and reading back
 * takes enabled boxes only.
 */
#include "ui/Unit1.h"

#include "ui/TextAreas.h"
#include "ui/Widgets.h"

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
    // BuildEventTable is what creates EventTable, so it has to run before the table goes into the
    // layout.
    BuildEventTable();
    events->addWidget(EventTable, 1);
    auto* buttons = new QHBoxLayout;
    EventEnButton = Named<QPushButton>("EventEnButton", AlarmPageText::tr("Enable events"));
    EventClearButton = Named<QPushButton>("EventClearButton", AlarmPageText::tr("Clear"));
    buttons->addWidget(EventEnButton);
    buttons->addWidget(EventClearButton);
    events->addLayout(buttons);
    page->addLayout(events, 1);

    auto* right = new QVBoxLayout;
    // Builds one captioned group. Each pair names the window member to fill, plus the object name
    // and untranslated caption of its box. Groups land in the right column in call order.
    auto group =
        [right](const char* name, const QString& caption,
                std::initializer_list<std::pair<QCheckBox**, std::pair<const char*, const char*>>>
                    boxes) {
            auto* g = Named<QGroupBox>(name, caption);
            auto* col = new QVBoxLayout(g);
            for (const auto& [slot, text] : boxes) {
                *slot = Named<QCheckBox>(text.first, AlarmPageText::tr(text.second));
                col->addWidget(*slot);
            }
            right->addWidget(g);
        };
    group("ChannelEventsGroupBox", AlarmPageText::tr(" Channels events "),
          {{&MotionDetect, {"MotionDetect", QT_TRANSLATE_NOOP("AlarmPage", "Motion")}},
           {&BlindDetect, {"BlindDetect", QT_TRANSLATE_NOOP("AlarmPage", "Blind")}},
           {&LossDetect, {"LossDetect", QT_TRANSLATE_NOOP("AlarmPage", "Video loss")}},
           {&AlarmIn, {"AlarmIn", QT_TRANSLATE_NOOP("AlarmPage", "Alarm in")}},
           {&VideoAnalyze, {"VideoAnalyze", QT_TRANSLATE_NOOP("AlarmPage", "VideoAnalyze")}},
           {&HumanDetection, {"HumanDetection", QT_TRANSLATE_NOOP("AlarmPage", "Human")}}});
    group("DeviceErrorsGroupBox", AlarmPageText::tr(" Device errors "),
          {{&NetIPConflict, {"NetIPConflict", QT_TRANSLATE_NOOP("AlarmPage", "IP conflict")}},
           {&StorageFailure, {"StorageFailure", QT_TRANSLATE_NOOP("AlarmPage", "Storage failure")}},
           {&StorageNotExist,
            {"StorageNotExist", QT_TRANSLATE_NOOP("AlarmPage", "Storage not exist")}},
           {&StorageLowSpace, {"StorageLowSpace", QT_TRANSLATE_NOOP("AlarmPage", "Disk full")}},
           {&NetAbort, {"NetAbort", QT_TRANSLATE_NOOP("AlarmPage", "Connection failure")}}});
    // The stretch keeps both groups at the top of the column instead of spreading them over its
    // height.
    right->addStretch(1);
    page->addLayout(right);

    // The PTZ page comes next in the page list.
    BuildPtzTab();
}

namespace {

// The check box of each alarm section.
struct AlarmBox {
    SectionId id;
    // A pointer to a window member rather than to a box, so the static table can be written before
    // any window exists.
    QCheckBox* TForm1::*box;
};
// All eleven boxes made in BuildAlarmTab appear here. Some ids differ in name from their box:
// Analyze goes with VideoAnalyze, and LocalAlarm with AlarmIn.
const AlarmBox AlarmBoxes[] = {{SectionId::MotionDetect, &TForm1::MotionDetect},
                               {SectionId::LossDetect, &TForm1::LossDetect},
                               {SectionId::BlindDetect, &TForm1::BlindDetect},
                               {SectionId::Analyze, &TForm1::VideoAnalyze},
                               {SectionId::HumanDetection, &TForm1::HumanDetection},
                               {SectionId::LocalAlarm, &TForm1::AlarmIn},
                               {SectionId::NetIPConflict, &TForm1::NetIPConflict},
                               {SectionId::NetAbort, &TForm1::NetAbort},
                               {SectionId::StorageFailure, &TForm1::StorageFailure},
                               {SectionId::StorageLowSpace, &TForm1::StorageLowSpace},
                               {SectionId::StorageNotExist, &TForm1::StorageNotExist}};

} // namespace

void TForm1::ShowAlarmValues(const AlarmValues& v) {
    for (const AlarmBox& a : AlarmBoxes) {
        // A section the values lack leaves its box untouched, in both checked and enabled state.
        if (!v.contains(a.id))
            continue;
        QCheckBox* box = this->*a.box;
        box->setChecked(v.value(a.id));
        box->setEnabled(true);
    }
}

AlarmValues TForm1::AlarmShown() const {
    AlarmValues v;
    for (const AlarmBox& a : AlarmBoxes) {
        const QCheckBox* box = this->*a.box;
        // A disabled box is left out of the result instead of being reported as unchecked.
        if (box->isEnabled())
            v.insert(a.id, box->isChecked());
    }
    return v;
}
