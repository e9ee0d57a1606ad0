#include "DeviceListModel.h"
#include "SessionFixture.h"

#include "CameraValues.h"
#include "DeviceSession.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>

#include <array>

using devsim::Store;

namespace {

const QStringList CameraPageRequests = {
    "1204 AVEnc.Encode",     "1204 AVEnc.EncodeStaticParam", "1204 Camera.ParamEx.[0]",
    "1204 Camera.ClearFog",  "1204 AVEnc.VideoWidget",       "1204 Simplify.Encode",
    "5005 EncodeCapability", "1204 AVEnc.SmartH264V2.[0]",   "1204 Camera.Param.[0]"};

// What the Camera page of a camera sends, in this order, with every section loaded.
const QStringList CameraPageSets = {"1004 AVEnc.Encode",       "1004 AVEnc.EncodeStaticParam",
                                    "1004 AVEnc.VideoWidget",  "1004 AVEnc.SmartH264V2.[0]",
                                    "1004 Simplify.Encode",    "1004 Camera.Param.[0]",
                                    "1004 Camera.ParamEx.[0]", "1004 Camera.ClearFog"};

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

// A value of a stored device object replaced the way the device's spacing has it.
void Change(devsim::SimDevice& d, const QString& name, const QString& object, const QString& key,
            const QString& value, Store store = Store::Config) {
    const QString before = d.section(name, store);
    const QString after = JsonField(before, object, "", key, value);
    QVERIFY2(after != before, qPrintable(name + " " + key));
    QVERIFY(d.setSection(name, after, store));
}

// The kept text with values replaced: how a save must send it. The first of each change
// is the object, "Object/Sub" for a key inside a sub-object.
QString With(QString text, std::initializer_list<std::array<QString, 3>> changes) {
    for (const auto& [object, key, value] : changes)
        text = JsonField(text, object.section('/', 0, 0), object.section('/', 1), key, value);
    return text;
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

    // The fixture camera: every flag on, both smart versions, the usual 2-megapixel masks.
    void cameraFillsThePage() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.101,tcp=0");
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        OpenSession(f, sim, d, f.TabSheet1);
        const QString dev = "127.0.0.101";
        const int seen = RequestCount(sim, dev);
        ShowPage(f, f.TabSheet2);
        // Version 1 of smart encoding is not asked for when version 2 loaded.
        QCOMPARE(Requests(sim, dev, seen), CameraPageRequests);
        QVERIFY(fake.Texts().isEmpty());

        QCOMPARE(f.MainResolution->currentText(), QString("1080P"));
        QCOMPARE(Items(f.MainResolution), QStringList({"720P", "1080P"}));
        QCOMPARE(f.ExtraResolution->currentText(), QString("D1"));
        QCOMPARE(Items(f.ExtraResolution), QStringList({"D1", "CIF", "QVGA"}));
        QCOMPARE(Items(f.SnapSize), QStringList({"D1", "CIF", "QVGA", "720P", "1080P"}));
        QCOMPARE(f.SnapSize->currentText(), QString("1080P"));
        QCOMPARE(Items(f.MainCompression), QStringList({"H.264", "H.265"}));
        QCOMPARE(f.MainCompression->currentText(), QString("H.265"));
        QCOMPARE(f.MainFPS->count(), 25);
        QCOMPARE(f.MainGOP->count(), 12);
        QCOMPARE(f.ExtraQuality->count(), 6);
        QCOMPARE(Items(f.MainBitRateControl), QStringList({"CBR", "VBR"}));
        QCOMPARE(f.MainBitRate->currentText(), QString("2048"));
        QCOMPARE(f.ExtraBitRate->count(), 4);
        QVERIFY(f.MainVideo->isChecked() && !f.MainAudio->isChecked());
        QCOMPARE(f.ProfileEncode->currentText(), QString("high"));
        QCOMPARE(Items(f.SmartH264_1), QStringList({"Нет", "Smart", "Smart+"}));
        QCOMPARE(f.SmartH264_1->currentText(), QString("Smart"));
        QCOMPARE(f.SmartH264_2->currentText(), QString("Нет"));

        QCOMPARE(f.ElecLevelTrackBar->value(), 50);
        QCOMPARE(f.ElecLevel->text(), QString("Яркость: 50"));
        QCOMPARE(f.AGC->text(), QString("AGC: 50"));
        QVERIFY(f.AGC->isChecked());
        QCOMPARE(f.DNRDay->text(), QString("Шум день: 3"));
        QCOMPARE(f.AutomaticAdjustment->text(), QString("Умный: 3"));
        QCOMPARE(f.EsShutter->currentText(), QString("низкий"));
        QCOMPARE(f.ExposureParam->currentText(), QString("авто"));
        QCOMPARE(f.DayNightColor->count(), 6); // soft photosensitivity
        QCOMPARE(f.Style->currentText(), QString("type1"));
        QCOMPARE(Items(f.Style), QStringList({"typedefault", "type1", "type2"}));
        QCOMPARE(f.ChannelTitleName->text(), QString("CAM01"));
        QCOMPARE(f.ChannelTitlePosition->currentText(), QString("По умолчанию"));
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

    // Values at the edges, shown on the widgets and written back.
    void edgeValuesShownAndSaved() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.102,tcp=0");
        devsim::SimDevice& cam = sim.device(d);
        Change(cam, "General.Location", "", "VideoFormat", "NTSC");
        QString cap = cam.section("EncodeCapability", Store::Ability);
        QStringList ex = JsonListToStrings(JsonField(cap, "", "", "ExImageSizePerChannelEx", ""));
        ex[14] = "0x00000048"; // 1080P main stream: CIF or QVGA beside it
        QStringList quoted;
        for (const QString& m : ex)
            quoted << '"' + m + '"';
        QVERIFY(cam.setSection(
            "EncodeCapability",
            JsonField(cap, "", "", "ExImageSizePerChannelEx", " [ " + quoted.join(", ") + " ] "),
            Store::Ability));
        QVERIFY(cam.setSection(
            "AVEnc.SmartH264V2.[0]",
            "{ \"Smart264PlusV2\" : [ { \"SmartH264Plus\" : 1 }, { \"SmartH264Plus\" : 0 } ], "
            "\"Smart264V2\" : [ { \"SmartH264\" : true }, { \"SmartH264\" : true } ] }"));
        Change(cam, "Camera.Param.[0]", "", "DncThr", "60");
        Change(cam, "Camera.Param.[0]", "", "EsShutter", "4");
        Change(cam, "Camera.Param.[0]", "", "DayNightColor", "7"); // no such mode
        Change(cam, "Camera.Param.[0]", "", "AeSensitivity", "0");
        Change(cam, "AVEnc.EncodeStaticParam", "", "Profile", "1");
        Change(cam, "AVEnc.VideoWidget", "ChannelTitleAttribute", "FrontColor", "0x80FF0000");
        Change(cam, "AVEnc.VideoWidget", "ChannelTitleAttribute", "RelativePos", " 10, 10, 0, 0 ");
        Change(cam, "AVEnc.VideoWidget", "TimeTitleAttribute", "RelativePos", " 0, 0, 0 ");
        Change(cam, "SystemFunction", "", "SupportCamareStyle", "false", Store::Ability);
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        OpenSession(f, sim, d, f.TabSheet2);
        const QString dev = "127.0.0.102";
        QVERIFY2(fake.Texts().isEmpty(), qPrintable(fake.Texts().join('|')));

        QCOMPARE(Items(f.MainResolution), QStringList({"720P", "1080P"}));
        QCOMPARE(Items(f.ExtraResolution), QStringList({"CIF", "QVGA"}));
        QCOMPARE(Items(f.SnapSize), QStringList({"CIF", "QVGA", "720P", "1080P"}));
        QCOMPARE(f.MainFPS->count(), 30);
        QCOMPARE(f.ExtraFPS->itemText(29), QString("30"));
        QCOMPARE(f.SmartH264_1->currentText(), QString("Smart+"));
        QCOMPARE(f.SmartH264_2->currentText(), QString("Smart"));
        QCOMPARE(f.DncThrTrackBar->value(), 50);
        QCOMPARE(f.DncThr->text(), QString("Переключ: 50"));
        QCOMPARE(f.AeSensitivityTrackBar->value(), 1);
        QCOMPARE(f.EsShutter->currentText(), QString("средний"));
        QCOMPARE(f.DayNightColor->currentIndex(), -1);
        QCOMPARE(f.DayNightColor->currentText(), QString());
        QCOMPARE(f.ProfileEncode->currentText(), QString("baseline"));
        QCOMPARE(f.ColorPanel->palette().color(QPalette::Window), QColor(255, 0, 0));
        QCOMPARE(f.ChannelTitlePosition->currentText(), QString("Не менять"));
        QVERIFY(f.ChannelTitlePosition->isEnabled());
        QVERIFY(!f.TimeTitlePosition->isEnabled());
        QVERIFY(!f.Style->isEnabled());

        const TableString kept = f.TableStrings->Entry(0);
        Pick(f.EsShutter, 3);       // "высокий"
        Pick(f.ProfileEncode, 2);   // "high"
        Pick(f.MainCompression, 0); // "H.264" for both streams
        Pick(f.SmartH264_2, 0);     // "Нет"
        const int seen = RequestCount(sim, dev);
        ClickSave(f);
        QCOMPARE(Requests(sim, dev, seen), CameraPageSets);
        QCOMPARE(f.PanelText(3), QString("Настройки успешно сохранены"));
        const QString sid = f.PanelText(1);
        // Clamped values go back clamped; a list without a selection leaves its key; the
        // shutter is doubled and keeps the device's hexadecimal form.
        QCOMPARE(Sent(sim, dev, "Camera.Param.[0]"),
                 SetRequestText("Camera.Param.[0]", sid,
                                With(kept.Camera_Param, {{{"", "DncThr", "50"}},
                                                         {{"", "AeSensitivity", "1"}},
                                                         {{"", "EsShutter", "0x00000006"}}})));
        QCOMPARE(Sent(sim, dev, "AVEnc.EncodeStaticParam"),
                 SetRequestText("AVEnc.EncodeStaticParam", sid,
                                With(kept.AVEnc_EncodeStaticParam,
                                     {{{"", "Level", "40"}}, {{"", "Profile", "3"}}})));
        // "Не менять" and an unreadable position leave the positions as they were; the
        // colour goes back opaque.
        QCOMPARE(Sent(sim, dev, "AVEnc.VideoWidget"),
                 SetRequestText("AVEnc.VideoWidget", sid,
                                With(kept.AVEnc_VideoWidget,
                                     {{{"ChannelTitleAttribute", "FrontColor", "0xFFFF0000"}}})));
        // No style without the flag: the section goes back as it came.
        QCOMPARE(Sent(sim, dev, "Camera.ParamEx.[0]"),
                 SetRequestText("Camera.ParamEx.[0]", sid, kept.Camera_ParamEx));
        QCOMPARE(
            Sent(sim, dev, "AVEnc.SmartH264V2.[0]"),
            SetRequestText("AVEnc.SmartH264V2.[0]", sid,
                           With(kept.AVEnc_SmartH264V2,
                                {{{"", "Smart264PlusV2",
                                   " { \"SmartH264Plus\" : 1 }, { \"SmartH264Plus\" : 0 } "}},
                                 {{"", "Smart264V2",
                                   " { \"SmartH264\" : false }, { \"SmartH264\" : false } "}}})));
        const QString encode = Sent(sim, dev, "Simplify.Encode");
        QCOMPARE(JsonField(encode, "MainFormat", "Video", "Compression", ""), QString("H.264"));
        QCOMPARE(JsonField(encode, "ExtraFormat", "Video", "Compression", ""), QString("H.264"));
    }

    // A save after loading sends each loaded section back as it came; a change of a
    // control changes only its own key.
    void saveChangesOnlyWhatWasChanged() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.103,tcp=0");
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        OpenSession(f, sim, d, f.TabSheet2);
        const QString dev = "127.0.0.103";
        const QString sid = f.PanelText(1);
        const TableString kept = f.TableStrings->Entry(0);
        const std::pair<const char*, QString TableString::*> sections[] = {
            {"AVEnc.Encode", &TableString::AVEnc_Encode},
            {"AVEnc.EncodeStaticParam", &TableString::AVEnc_EncodeStaticParam},
            {"AVEnc.VideoWidget", &TableString::AVEnc_VideoWidget},
            {"AVEnc.SmartH264V2.[0]", &TableString::AVEnc_SmartH264V2},
            {"Simplify.Encode", &TableString::Simplify_Encode},
            {"Camera.Param.[0]", &TableString::Camera_Param},
            {"Camera.ParamEx.[0]", &TableString::Camera_ParamEx},
            {"Camera.ClearFog", &TableString::Camera_ClearFog}};

        int seen = RequestCount(sim, dev);
        ClickSave(f);
        QCOMPARE(Requests(sim, dev, seen), CameraPageSets);
        for (const auto& [name, field] : sections) {
            QString expected = kept.*field;
            // The overlay colour always goes back opaque (the device sent alpha F0).
            if (field == &TableString::AVEnc_VideoWidget)
                expected =
                    With(expected, {{{"ChannelTitleAttribute", "FrontColor", "0xFFFFFFFF"}}});
            QCOMPARE(Sent(sim, dev, name), SetRequestText(name, sid, expected));
        }

        const TableString before = f.TableStrings->Entry(0);
        f.MainBitRate->setEditText("4096");
        Pick(f.ExtraBitRateControl, 0); // "CBR"
        f.ExtraAudio->setChecked(true);
        f.ChannelTitleName->setText("Gate");
        f.TimeTitle->setChecked(false);
        Pick(f.TimeTitlePosition, 5); // "Низ право"
        f.ElecLevelTrackBar->setValue(70);
        f.PictureFlip->setChecked(true);
        f.DWDR->setChecked(true);
        f.ClearFogTrackBar->setValue(20);
        Pick(f.DayNightColor, 4); // "умная регул."
        Pick(f.SnapSize, 0);      // "D1"
        seen = RequestCount(sim, dev);
        ClickSave(f);
        QCOMPARE(Requests(sim, dev, seen), CameraPageSets);
        const QMap<QString, QString> expected = {
            {"AVEnc.Encode", With(before.AVEnc_Encode, {{{"SnapFormat", "Resolution", "D1"}}})},
            {"AVEnc.EncodeStaticParam", before.AVEnc_EncodeStaticParam},
            {"AVEnc.VideoWidget",
             With(before.AVEnc_VideoWidget,
                  {{{"ChannelTitle", "Name", "Gate"}},
                   {{"TimeTitleAttribute", "EncodeBlend", "false"}},
                   {{"TimeTitleAttribute", "RelativePos", " 8000, 8000, 0, 0 "}}})},
            {"AVEnc.SmartH264V2.[0]", before.AVEnc_SmartH264V2},
            {"Simplify.Encode",
             With(before.Simplify_Encode, {{{"MainFormat/Video", "BitRate", "4096"}},
                                           {{"ExtraFormat/Video", "BitRateControl", "CBR"}},
                                           {{"ExtraFormat", "AudioEnable", "true"}}})},
            {"Camera.Param.[0]",
             With(before.Camera_Param, {{{"", "ElecLevel", "70"}},
                                        {{"", "PictureFlip", "0x00000001"}},
                                        {{"", "DayNightColor", "0x00000004"}}})},
            {"Camera.ParamEx.[0]",
             With(before.Camera_ParamEx, {{{"BroadTrends", "AutoGain", "1"}}})},
            {"Camera.ClearFog", With(before.Camera_ClearFog, {{{"", "level", "20"}}})}};
        for (const auto& [name, field] : sections) {
            QCOMPARE(Sent(sim, dev, name), SetRequestText(name, sid, expected.value(name)));
            QCOMPARE(f.TableStrings->Entry(0).*field, expected.value(name)); // kept as sent
        }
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
    void smartVersion1() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.104,tcp=0");
        VERIFY_STARTS(sim);
        sim.device(d).setFaults(FaultsOf("refuse=AVEnc.SmartH264V2.[0]:607"));
        FakePrompts fake;
        TForm1 f;
        OpenSession(f, sim, d, f.TabSheet1);
        const QString dev = "127.0.0.104";
        int seen = RequestCount(sim, dev);
        ShowPage(f, f.TabSheet2);
        QStringList expected = CameraPageRequests;
        expected.insert(8, "1204 AVEnc.SmartH264.[0]");
        QCOMPARE(Requests(sim, dev, seen), expected);
        QVERIFY(fake.Texts().isEmpty());
        QCOMPARE(Items(f.SmartH264_1), QStringList({"Нет", "Smart"}));
        QCOMPARE(f.SmartH264_1->currentText(), QString("Smart"));
        QVERIFY(f.SmartH264_1->isEnabled());
        QVERIFY(!f.SmartH264_2->isEnabled());

        Pick(f.SmartH264_1, 0);
        f.MainBitRateControl->setCurrentIndex(0);
        f.ExtraBitRateControl->setCurrentIndex(0);
        Pick(f.SmartH264_1, 0); // "Нет" changes nothing
        QCOMPARE(f.MainBitRateControl->currentText(), QString("CBR"));
        QCOMPARE(f.ExtraBitRateControl->currentText(), QString("CBR"));
        Pick(f.SmartH264_1, 1);
        QCOMPARE(f.MainBitRateControl->currentText(), QString("VBR"));
        QCOMPARE(f.ExtraBitRateControl->currentText(), QString("VBR"));

        Pick(f.SmartH264_1, 0);
        seen = RequestCount(sim, dev);
        ClickSave(f);
        QStringList sets = CameraPageSets;
        sets.replace(3, "1004 AVEnc.SmartH264.[0]");
        QCOMPARE(Requests(sim, dev, seen), sets);
        QCOMPARE(Sent(sim, dev, "AVEnc.SmartH264.[0]"),
                 SetRequestText("AVEnc.SmartH264.[0]", f.PanelText(1),
                                "\"AVEnc.SmartH264.[0]\" : { \"SmartH264\" : false }"));
        QCOMPARE(JsonField(Sent(sim, dev, "Simplify.Encode"), "ExtraFormat", "Video",
                           "BitRateControl", ""),
                 QString("VBR"));
    }

    // A refused encoding section: the sub-stream sizes come from the first entry, and the
    // section is not sent back.
    void refusedEncodingSection() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.107,tcp=0");
        VERIFY_STARTS(sim);
        sim.device(d).setFaults(FaultsOf("refuse=Simplify.Encode:607"));
        FakePrompts fake;
        TForm1 f;
        OpenSession(f, sim, d, f.TabSheet2);
        const QString dev = "127.0.0.107";
        QVERIFY(fake.Texts().isEmpty());
        QVERIFY(!f.MainResolution->isEnabled() && !f.MainBitRateControl->isEnabled());
        QCOMPARE(f.MainResolution->currentText(), QString());
        QCOMPARE(Items(f.ExtraResolution), QStringList({"CIF", "QVGA"}));
        QCOMPARE(Items(f.MainResolution), QStringList({"720P", "1080P"}));
        const int seen = RequestCount(sim, dev);
        ClickSave(f);
        QStringList sets = CameraPageSets;
        sets.removeAll("1004 Simplify.Encode");
        QCOMPARE(Requests(sim, dev, seen), sets);
    }

    // Smart lists the device gives for one stream only: nothing is chosen on the page, so
    // the device's lists go back as they came.
    void smartListsOfOneStream() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,ip=127.0.0.108,tcp=0");
        QVERIFY(sim.device(d).setSection("AVEnc.SmartH264V2.[0]",
                                         "{ \"Smart264PlusV2\" : [ { \"SmartH264Plus\" : 1 } ], "
                                         "\"Smart264V2\" : [ { \"SmartH264\" : true } ] }"));
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        OpenSession(f, sim, d, f.TabSheet2);
        QVERIFY(!f.SmartH264_1->isEnabled() && !f.SmartH264_2->isEnabled());
        const QString kept = f.TableStrings->Entry(0).AVEnc_SmartH264V2;
        ClickSave(f);
        QCOMPARE(Sent(sim, "127.0.0.108", "AVEnc.SmartH264V2.[0]"),
                 SetRequestText("AVEnc.SmartH264V2.[0]", f.PanelText(1), kept));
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

    void recorderChannels() {
        devsim::Simulator sim;
        const int d = AddDevice(sim, "nvr4,ip=127.0.0.106,tcp=0");
        VERIFY_STARTS(sim);
        FakePrompts fake;
        TForm1 f;
        OpenSession(f, sim, d, f.TabSheet2);
        const QString dev = "127.0.0.106";
        const QStringList log = Requests(sim, dev);
        const QStringList first = log.mid(log.indexOf("1204 NetUse.DigitalEncode.[0]"));
        QCOMPARE(first,
                 QStringList({"1204 NetUse.DigitalEncode.[0]", "1204 NetUse.DigitalAbility.[0]",
                              "5205 ChannelSystemFunction@SmartH264V2",
                              "1204 AVEnc.SmartH264V2.[0]", "1204 Camera.Param.[0]",
                              "5205 ChannelSystemFunction@SoftPhotoSensitiveMask"}));
        QCOMPARE(f.DayNightColor->count(), 6); // channel 1 has soft photosensitivity
        QCOMPARE(f.SmartH264_1->currentText(), QString("Smart+"));
        // The camera-only sections are not on a recorder.
        QVERIFY(!f.ColorPanel->isEnabled() && !f.Style->isEnabled() && !f.SnapSize->isEnabled());

        // Channel 2 with the Camera page shown: its sections, with index 1.
        int seen = RequestCount(sim, dev);
        Pick(f.Channel, 1);
        QCOMPARE(Requests(sim, dev, seen),
                 QStringList({"1204 NetUse.DigitalEncode.[1]", "1204 NetUse.DigitalAbility.[1]",
                              "5205 ChannelSystemFunction@SmartH264V2",
                              "1204 AVEnc.SmartH264V2.[1]", "1204 Camera.Param.[1]",
                              "5205 ChannelSystemFunction@SoftPhotoSensitiveMask"}));
        QCOMPARE(f.MainResolution->currentText(), QString("720P"));
        QCOMPARE(Items(f.MainResolution), QStringList({"720P"}));
        QCOMPARE(Items(f.MainCompression), QStringList({"H.264"}));
        QCOMPARE(Items(f.ExtraResolution), QStringList({"CIF", "QVGA"}));
        QCOMPARE(f.DayNightColor->count(), 3); // entry 1 of the list: no soft photosensitivity
        seen = RequestCount(sim, dev);
        ClickSave(f);
        QCOMPARE(Requests(sim, dev, seen),
                 QStringList({"1004 AVEnc.SmartH264V2.[1]", "1004 NetUse.DigitalEncode.[1]",
                              "1004 Camera.Param.[1]"}));

        // Channel 3 with the Network page shown: the page is reset and nothing is asked
        // until the Camera page is opened again; that channel has smart encoding version 1.
        ShowPage(f, f.TabSheet3);
        seen = RequestCount(sim, dev);
        Pick(f.Channel, 2);
        QCOMPARE(Requests(sim, dev, seen), QStringList());
        QVERIFY(!f.MainResolution->isEnabled() && f.MainResolution->currentText().isEmpty());
        QVERIFY(f.TableStrings->Entry(0).Simplify_Encode.isEmpty() &&
                f.TableStrings->Entry(0).Camera_Param.isEmpty());
        ShowPage(f, f.TabSheet2);
        QCOMPARE(Requests(sim, dev, seen),
                 QStringList({"1204 NetUse.DigitalEncode.[2]", "1204 NetUse.DigitalAbility.[2]",
                              "5205 ChannelSystemFunction@SmartH264V2",
                              "5205 ChannelSystemFunction@SmartH264", "1204 AVEnc.SmartH264.[2]",
                              "1204 Camera.Param.[2]",
                              "5205 ChannelSystemFunction@SoftPhotoSensitiveMask"}));
        QCOMPARE(Items(f.SmartH264_1), QStringList({"Нет", "Smart"}));
        QVERIFY(!f.SmartH264_2->isEnabled());
        QVERIFY(fake.Texts().isEmpty());
    }

    // Values the page cannot show end the load like a broken connection.
    void unreadableValues_data() {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("store");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("profile 4") << "127.0.0.110"
                                   << "AVEnc.EncodeStaticParam" << int(Store::Config) << ""
                                   << "Profile"
                                   << "4";
        QTest::newRow("sub-stream list too short")
            << "127.0.0.111"
            << "EncodeCapability" << int(Store::Ability) << ""
            << "ExImageSizePerChannelEx"
            << " [ \"0x00000001\", \"0x00000008\" ] ";
        QTest::newRow("compression past the names")
            << "127.0.0.112"
            << "EncodeCapability" << int(Store::Ability) << "EncodeInfo"
            << "CompressionMask"
            << "0x00000300";
        QTest::newRow("position not a number")
            << "127.0.0.113"
            << "AVEnc.VideoWidget" << int(Store::Config) << "TimeTitleAttribute"
            << "RelativePos"
            << " 5166, \"x\", 255, 24 ";
    }
    void unreadableValues() {
        QFETCH(QString, ip);
        QFETCH(QString, name);
        QFETCH(int, store);
        QFETCH(QString, object);
        QFETCH(QString, key);
        QFETCH(QString, value);
        devsim::Simulator sim;
        const int d = AddDevice(sim, "camera,tcp=0,ip=" + ip);
        Change(sim.device(d), name, object, key, value, Store(store));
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
