// The Camera page's window: loaded values reach the controls, a save reads them back, and
// what is about the controls themselves (captions, key filters, the colour dialog).

#include "SessionFixture.h"
#include "discovery/DeviceListModel.h"

#include "CameraFixture.h"
#include "pages/CameraPage.h"
#include "session/DeviceSession.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>

using devsim::Store;

namespace {

QStringList Items(const QComboBox* c) {
    QStringList items;
    for (int i = 0; i < c->count(); ++i)
        items << c->itemText(i);
    return items;
}

// Picks item `index` the way a user does: open the list, move to the item, press Enter.
void Pick(QComboBox* c, int index) {
    c->showPopup();
    QAbstractItemView* view = c->view();
    QTRY_VERIFY(view->isVisible());
    view->setCurrentIndex(view->model()->index(index, 0));
    QTest::keyClick(view, Qt::Key_Return);
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(c->currentIndex(), index);
}

QString Sent(devsim::Simulator& sim, const QString& dev, const QString& name) {
    return LastJson(sim, dev, name);
}

} // namespace

class TestCameraUi : public QObject {
    Q_OBJECT
    QTemporaryDir home;

private slots:
    void initTestCase() { qputenv("TORVIN_LQ_HOME", home.path().toLocal8Bit()); }

    // What the loaded sections give reaches the controls, and every control that shows a
    // device value is then enabled.
    void loadedValuesShown() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.101,tcp=0");
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        OpenSession(f, sim, d, f.TabSheet1);
        ShowPage(f, f.TabSheet2);
        QVERIFY(fake.Texts().isEmpty());

        QCOMPARE(f.MainResolution->currentText(), QString("1080P"));
        QCOMPARE(Items(f.MainResolution), QStringList({"720P", "1080P"}));
        QCOMPARE(Items(f.ExtraResolution), QStringList({"D1", "CIF", "QVGA"}));
        QCOMPARE(f.SnapSize->currentText(), QString("1080P"));
        QCOMPARE(f.MainCompression->currentText(), QString("H.265"));
        QCOMPARE(f.ExtraBitRate->currentText(), QString("512"));
        QVERIFY(f.MainVideo->isChecked() && !f.MainAudio->isChecked());
        QCOMPARE(f.ProfileEncode->currentText(), QString("high"));
        QCOMPARE(f.SmartH264_1->currentText(), QString("Smart"));
        QCOMPARE(f.SmartH264_2->currentText(), QString("Нет"));

        // Track bars move their captions.
        QCOMPARE(f.ElecLevel->text(), QString("Яркость: 50"));
        QCOMPARE(f.AGC->text(), QString("AGC: 50"));
        QVERIFY(f.AGC->isChecked());
        QCOMPARE(f.DNRDay->text(), QString("Шум день: 3"));
        QCOMPARE(f.AutomaticAdjustment->text(), QString("Умный: 3"));
        QCOMPARE(f.EsShutter->currentText(), QString("низкий"));
        QCOMPARE(f.DayNightColor->count(), 6);
        QCOMPARE(f.Style->currentText(), QString("type1"));
        QCOMPARE(f.ChannelTitleName->text(), QString("CAM01"));
        QCOMPARE(f.TimeTitlePosition->currentText(), QString("По умолчанию"));
        QCOMPARE(f.ColorPanel->palette().color(QPalette::Window), QColor(Qt::white));

        // Enabled means loaded: this camera gives every value of the page.
        QStringList disabled;
        for (QWidget* w : f.TabSheet2->findChildren<QWidget*>())
            if ((qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w) ||
                 qobject_cast<QSlider*>(w) || qobject_cast<QLineEdit*>(w)) &&
                !w->objectName().isEmpty() && !w->isEnabled())
                disabled << w->objectName();
        QVERIFY2(disabled.isEmpty(), qPrintable(disabled.join(", ")));
    }

    // How the controls show values at the edges: a bar at its end with its caption, a list
    // without an item for the value, a position it cannot show, a colour.
    void edgeValuesShown() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.102,tcp=0");
        devsim::SimDevice& cam = sim.device(d);
        Change(cam, "Camera.Param.[0]", "", "DncThr", "60");
        Change(cam, "Camera.Param.[0]", "", "DayNightColor", "7"); // no such mode
        Change(cam, "AVEnc.VideoWidget", "ChannelTitleAttribute", "FrontColor", "0x80FF0000");
        Change(cam, "AVEnc.VideoWidget", "TimeTitleAttribute", "RelativePos", " 0, 0, 0 ");
        Change(cam, "SystemFunction", "", "SupportCamareStyle", "false", Store::Ability);
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        OpenSession(f, sim, d, f.TabSheet2);
        QVERIFY2(fake.Texts().isEmpty(), qPrintable(fake.Texts().join('|')));

        QCOMPARE(f.DncThrTrackBar->value(), 50);
        QCOMPARE(f.DncThr->text(), QString("Переключ: 50"));
        QCOMPARE(f.DayNightColor->currentIndex(), -1);
        QCOMPARE(f.DayNightColor->currentText(), QString());
        QVERIFY(f.DayNightColor->isEnabled());
        QCOMPARE(f.ColorPanel->palette().color(QPalette::Window), QColor(255, 0, 0));
        QVERIFY(f.ChannelTitlePosition->isEnabled());
        QVERIFY(!f.TimeTitlePosition->isEnabled() && f.TimeTitlePosition->count() == 0);
        QVERIFY(!f.Style->isEnabled());
    }

    // "Save params" reads every enabled control into the values the core saves: after a
    // change of one control of each kind the device gets what the core makes of the loaded
    // values with those changes, and the kept texts are what was sent.
    void saveSendsWhatIsShown() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.103,tcp=0");
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        OpenSession(f, sim, d, f.TabSheet2);
        const QString dev = "127.0.0.103";
        TableString model = f.SessionDevice();
        CameraValues v = ReadCameraPage(model, *f.Session, 0, f.VideoFormat->currentText()).values;

        f.MainBitRate->setEditText("4096");
        v.main.bitRate = "4096";
        Pick(f.SmartH264_2, 2); // "Smart+", which switches the sub-stream to "VBR"
        v.extra.smart = 2;
        Pick(f.ExtraBitRateControl, 0);
        v.extra.bitRateControl = "CBR";
        f.ExtraAudio->setChecked(true);
        v.extra.audio = true;
        Pick(f.MainCompression, 0);
        v.compression = "H.264";
        Pick(f.ProfileEncode, 1);
        v.profile = 1;
        Pick(f.SnapSize, 0);
        v.snapSize = "D1";
        f.ChannelTitleName->setText("Gate");
        v.channelTitleName = "Gate";
        f.TimeTitle->setChecked(false);
        v.timeTitle = false;
        Pick(f.TimeTitlePosition, 5);
        v.timeTitlePosition = 5;
        f.ElecLevelTrackBar->setValue(70);
        v.elecLevel = 70;
        f.PictureFlip->setChecked(true);
        v.flip = true;
        f.DWDR->setChecked(true);
        v.dwdr = true;
        f.ClearFogTrackBar->setValue(20);
        v.clearFogLevel = 20;
        Pick(f.DayNightColor, 4);
        v.dayNight = 4;
        Pick(f.EsShutter, 3);
        v.shutter = 3;
        Pick(f.Style, 2);
        v.style = "type2";
        const QList<SectionWrite> writes = SaveCameraPage(model, v, 0);

        const int seen = RequestCount(sim, dev);
        ClickSave(f);
        QCOMPARE(Requests(sim, dev, seen), CameraPageSets);
        QCOMPARE(f.PanelText(3), QString("Настройки успешно сохранены"));
        QVERIFY(fake.Texts().isEmpty());
        for (const SectionWrite& w : writes)
            QCOMPARE(Sent(sim, dev, w.name), SetRequestText(w.name, f.PanelText(1), w.text));
        for (TableString::TextField field : TableString::TextFields())
            QCOMPARE(f.SessionDevice().*field, model.*field); // kept as sent
        // The device took them.
        QVERIFY(sim.device(d).section("AVEnc.VideoWidget").contains("\"Name\" : \"Gate\""));

        // A reset of the Camera page leaves the other pages as they are.
        ShowPage(f, f.TabSheet1);
        ShowPage(f, f.TabSheet3);
        f.SetDefault("Камера");
        QVERIFY(!f.MainResolution->isEnabled() && f.MainResolution->currentText().isEmpty());
        QVERIFY(!f.ColorPanel->isEnabled());
        QCOMPARE(f.ColorPanel->palette().color(QPalette::Window), QColor(Qt::white));
        QVERIFY(f.DateFormat->isEnabled() && !f.DateFormat->currentText().isEmpty());
        QVERIFY(f.IP->isEnabled() && f.IP->text() == "127.0.0.103");
    }

    // Version 1 of smart encoding: one list, and both streams follow it to "VBR".
    void smartVersion1SwitchesBothStreams() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.104,tcp=0");
        VERIFY_STARTS(sim);
        sim.device(d).setFaults(FaultsOf("refuse=AVEnc.SmartH264V2.[0]:607"));
        FakePrompts fake;
        TForm1 f;
        OpenSession(f, sim, d, f.TabSheet2);
        QCOMPARE(Items(f.SmartH264_1), QStringList({"Нет", "Smart"}));
        QVERIFY(f.SmartH264_1->isEnabled() && !f.SmartH264_2->isEnabled());

        Pick(f.SmartH264_1, 0);
        f.MainBitRateControl->setCurrentIndex(0);
        f.ExtraBitRateControl->setCurrentIndex(0);
        Pick(f.SmartH264_1, 0); // "Нет" changes nothing
        QCOMPARE(f.MainBitRateControl->currentText(), QString("CBR"));
        QCOMPARE(f.ExtraBitRateControl->currentText(), QString("CBR"));
        Pick(f.SmartH264_1, 1);
        QCOMPARE(f.MainBitRateControl->currentText(), QString("VBR"));
        QCOMPARE(f.ExtraBitRateControl->currentText(), QString("VBR"));
    }

    void smartChoiceWithBothLists() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.105,tcp=0");
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        OpenSession(f, sim, d, f.TabSheet2);
        f.MainBitRateControl->setCurrentIndex(0);
        f.ExtraBitRateControl->setCurrentIndex(0);
        Pick(f.SmartH264_1, 2); // "Smart+": the sub-stream has its own list
        QCOMPARE(f.MainBitRateControl->currentText(), QString("VBR"));
        QCOMPARE(f.ExtraBitRateControl->currentText(), QString("CBR"));
        Pick(f.SmartH264_2, 1);
        QCOMPARE(f.ExtraBitRateControl->currentText(), QString("VBR"));
    }

    // The channel list of a recorder: a change reloads the Camera page for that channel,
    // or, with another page shown, resets it until it is shown again.
    void recorderChannelChange() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "nvr4,ip=127.0.0.106,tcp=0");
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        OpenSession(f, sim, d, f.TabSheet2);
        const QString dev = "127.0.0.106";
        QCOMPARE(f.MainResolution->currentText(), QString("1080P"));
        // The camera-only sections are not on a recorder.
        QVERIFY(!f.ColorPanel->isEnabled() && !f.Style->isEnabled() && !f.SnapSize->isEnabled());

        // Channel 2 with the Camera page shown: its sections, with index 1.
        int seen = RequestCount(sim, dev);
        Pick(f.Channel, 1);
        QVERIFY(Requests(sim, dev, seen).contains("1204 NetUse.DigitalEncode.[1]"));
        QCOMPARE(f.MainResolution->currentText(), QString("720P"));
        QCOMPARE(f.DayNightColor->count(), 3);
        seen = RequestCount(sim, dev);
        ClickSave(f);
        QCOMPARE(Requests(sim, dev, seen),
                 QStringList({"1004 AVEnc.SmartH264V2.[1]", "1004 NetUse.DigitalEncode.[1]",
                              "1004 Camera.Param.[1]"}));

        // Channel 3 with the Network page shown: nothing is asked until the Camera page is
        // shown again.
        ShowPage(f, f.TabSheet3);
        seen = RequestCount(sim, dev);
        Pick(f.Channel, 2);
        QCOMPARE(Requests(sim, dev, seen), QStringList());
        QVERIFY(!f.MainResolution->isEnabled() && f.MainResolution->currentText().isEmpty());
        QVERIFY(f.SessionDevice().Simplify_Encode.isEmpty() &&
                f.SessionDevice().Camera_Param.isEmpty());
        ShowPage(f, f.TabSheet2);
        QVERIFY(Requests(sim, dev, seen).contains("1204 NetUse.DigitalEncode.[2]"));
        QCOMPARE(Items(f.SmartH264_1), QStringList({"Нет", "Smart"}));
        QVERIFY(fake.Texts().isEmpty());
    }

    // A value the page cannot show ends the load like a broken connection.
    void unreadableValueEndsSession() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,tcp=0,ip=127.0.0.110");
        Change(sim.device(d), "AVEnc.EncodeStaticParam", "", "Profile", "4");
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        OpenSession(f, sim, d, f.TabSheet1);
        ShowPage(f, f.TabSheet2);
        QCOMPARE(fake.Texts(), QStringList({"Ошибка обмена"}));
        QVERIFY(!f.SessionOpen());
        QVERIFY(!f.MainResolution->isEnabled() && !f.SaveParamButton->isEnabled());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void trackBarsAfterReset() {
        TForm1 f;
        for (const TrackBarDef& t : CameraTrackBars()) {
            auto* bar = f.findChild<QSlider*>(t.name);
            QWidget* caption = f.findChild<QWidget*>(t.caption);
            QVERIFY2(bar && caption, t.name);
            QCOMPARE(QList<int>({bar->minimum(), bar->maximum(), bar->value()}),
                     QList<int>({t.min, t.max, t.min}));
            QVERIFY(!bar->isEnabled());
            // Bars whose minimum is above 0 were moved by the reset; the others show the
            // form's caption until their first change.
            const QString shown = caption->property("text").toString();
            QCOMPARE(shown, t.min > 0 ? QString::fromUtf8(t.prefix) + QString::number(t.min)
                                      : QString::fromUtf8(t.formCaption));
            // A label caption looks as loaded as its bar.
            if (qobject_cast<QLabel*>(caption)) {
                QVERIFY(!caption->isEnabled());
                bar->setEnabled(true);
                QVERIFY(caption->isEnabled());
            }
            bar->setValue(t.max + 7);
            QCOMPARE(caption->property("text").toString(),
                     QString::fromUtf8(t.prefix) + QString::number(t.max));
        }
    }

    void keyFilters() {
        TForm1 f;
        f.show();
        ShowPage(f, f.TabSheet2);
        for (QComboBox* c : {f.MainBitRate, f.ExtraBitRate}) {
            c->setEnabled(true);
            c->setEditText("512");
            c->setFocus();
            QTest::keyClicks(c->lineEdit(), "k");
            QCOMPARE(c->currentText(), QString("512"));
            c->setEditText(QString());
            QTest::keyClicks(c->lineEdit(), "4096");
            QCOMPARE(c->currentText(), QString("4096"));
            QTest::keyClick(c->lineEdit(), Qt::Key_Backspace);
            QCOMPARE(c->currentText(), QString("409"));
        }
        // The overlay name cannot take the characters that would end it in the device's text.
        f.ChannelTitleName->setEnabled(true);
        QTest::keyClicks(f.ChannelTitleName, "Gate \"A\\1\"");
        QCOMPARE(f.ChannelTitleName->text(), QString("Gate A1"));
        // The other lists are chosen from, never typed into.
        f.MainResolution->setEnabled(true);
        f.MainResolution->setEditText("720P");
        QTest::keyClicks(f.MainResolution->lineEdit(), "1080");
        QCOMPARE(f.MainResolution->currentText(), QString("720P"));
    }

    void colourDialog() {
        FakePrompts fake;
        TForm1 f;
        f.show();
        ShowPage(f, f.TabSheet2);
        const QColor white(Qt::white);
        QTest::mouseClick(f.ColorPanel, Qt::LeftButton); // not loaded: no dialog
        QVERIFY(fake.unexpected.isEmpty());

        f.ColorPanel->setEnabled(true);
        fake.colorAnswers << std::nullopt << QColor(0, 128, 255);
        QTest::mouseClick(f.ColorPanel, Qt::LeftButton); // cancelled
        QCOMPARE(f.ColorPanel->palette().color(QPalette::Window), white);
        QTest::mouseClick(f.ColorPanel, Qt::LeftButton);
        QCOMPARE(f.ColorPanel->palette().color(QPalette::Window), QColor(0, 128, 255));
        QVERIFY(fake.colorAnswers.isEmpty() && fake.unexpected.isEmpty());
    }
};

QTEST_MAIN(TestCameraUi)
#include "tst_camera_ui.moc"
