// The focus assistant beside the focus label and the focus region dragged on the video
// panel, without looking at pixels (the offscreen platform: the thread decodes and
// measures, nothing is drawn).
#include "../session/SessionFixture.h"
#include "media/VideoShared.h"
#include "media/VideoTSyncThread.h"
#include "ui/FocusAssistantBar.h"
#include "ui/VideoWidgets.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

class TestFocusUi : public QObject {
    Q_OBJECT
    QTemporaryDir home;

private slots:
    void initTestCase() { qputenv("TORVIN_LQ_HOME", home.path().toLocal8Bit()); }

    // What the bar shows follows the assistant; a click on the peak starts it anew.
    void barShowsValuePeakShareAndTheSign() {
        FocusAssistantBar bar;
        bar.show();
        QCOMPARE(bar.ValueLabel->text(), QString("—"));
        QCOMPARE(bar.PeakButton->text(), QString("пик —"));
        QCOMPARE(bar.ShareLabel->text(), QString("—"));
        QVERIFY(bar.TooFarSign->isHidden());
        const QList<int> values = {20, 40, 60, 80, 80, 80, 70, 60, 50, 40};
        for (qsizetype i = 0; i < values.size(); ++i)
            bar.TakeAt(i * 200, values[i]);
        QCOMPARE(bar.ValueLabel->text(), QString("40"));
        QCOMPARE(bar.PeakButton->text(), QString("пик 80"));
        QCOMPARE(bar.ShareLabel->text(), QString("50%"));
        QVERIFY(bar.TooFarSign->isVisible());
        QCOMPARE(bar.Assistant().Trend().size(), size_t(values.size()));

        QTest::mouseClick(bar.PeakButton, Qt::LeftButton);
        QVERIFY(bar.TooFarSign->isHidden());
        QCOMPARE(bar.Assistant().Peak(), 0);
        QCOMPARE(bar.ShareLabel->text(), QString("—"));
        bar.TakeAt(2000, 42);
        QCOMPARE(bar.PeakButton->text(), QString("пик 42"));
        QCOMPARE(bar.ShareLabel->text(), QString("100%"));
        QCOMPARE(bar.Assistant().Trend().size(), size_t(values.size() + 1));
    }

    // In focus mode the live values reach the bar beside the label, whose text keeps its
    // form; a left drag on the panel sets the region, a double click gives it up, and both
    // start the assistant anew. Without focus mode a drag moves the zoomed window as before.
    void liveValuesAndTheRegionDraggedOnThePanel() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.102,tcp=0");
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        OpenSession(f, sim, d, f.TabSheet1);
        f.Sobel->setChecked(true);
        QTest::mouseClick(f.VideoButton, Qt::LeftButton);
        QVERIFY(f.VideoThread);
        QTRY_VERIFY_WITH_TIMEOUT(f.FocusAssistantPanel->Assistant().HasValue(), 10000);
        QVERIFY(f.FocusAssistantPanel->isVisible());
        QVERIFY(f.SobelLabel->isVisible());
        const FocusAssistant& a = f.FocusAssistantPanel->Assistant();
        QTRY_VERIFY_WITH_TIMEOUT(a.Peak() > 0, 5000);
        QCOMPARE(f.FocusAssistantPanel->PeakButton->text(), "пик " + QString::number(a.Peak()));
        QVERIFY(f.SobelLabel->text().contains(" . . . "));
        QTRY_VERIFY_WITH_TIMEOUT(f.VideoPanel->height() > 100, 5000);

        // A best value no picture reaches: only the reset on a new region takes it away.
        f.Video.SobelMax = 100000;
        // A drag over the panel's top left quarter (QTest takes (0, 0) for the middle).
        QWidget* panel = f.VideoPanel;
        const QRect quarter(1, 1, panel->width() / 2, panel->height() / 2);
        QTest::mousePress(panel, Qt::LeftButton, {}, quarter.topLeft());
        QTest::mouseMove(panel, quarter.bottomRight());
        QTest::mouseRelease(panel, Qt::LeftButton, {}, quarter.bottomRight() + QPoint(1, 1));
        QCOMPARE(f.Video.RegionOnPanel.load(),
                 PackPanelRegion(QRect(quarter.topLeft(), quarter.bottomRight() + QPoint(1, 1)),
                                 panel->size()));
        QVERIFY(!f.Video.Pressed);
        QVERIFY(!a.HasValue() || a.Trend().size() <= 2); // started anew
        QVERIFY(f.Video.SobelMax.load() < 100000);
        QTRY_VERIFY_WITH_TIMEOUT(a.Trend().size() >= 3, 5000);

        // A click is not a region; a double click goes back to the whole picture.
        const quint64 region = f.Video.RegionOnPanel.load();
        QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(50, 50));
        QCOMPARE(f.Video.RegionOnPanel.load(), region);
        QTest::mouseDClick(panel, Qt::LeftButton, {}, QPoint(50, 50));
        QCOMPARE(f.Video.RegionOnPanel.load(), quint64(0));

        // Focus mode off: the left button moves the zoomed window again.
        f.Sobel->setChecked(false);
        QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(f.Video.Pressed);
        QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(60, 60));
        QCOMPARE(f.Video.RegionOnPanel.load(), quint64(0));
        QTRY_VERIFY_WITH_TIMEOUT(!a.HasValue(), 5000); // focusOff cleared it
        f.StopVideoTask();
    }
};

QTEST_MAIN(TestFocusUi)
#include "tst_focus_ui.moc"
