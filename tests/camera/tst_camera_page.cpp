// The Camera page's loading and saving against simulated devices, without a window.

#include "CameraFixture.h"
#include "DevsimTestSupport.h"
#include "pages/CameraPage.h"
#include "protocol/Errors.h"
#include "session/DeviceSession.h"
#include "session/SessionStart.h"

#include <QTest>

using devsim::Store;

namespace {

// A simulated device with a session open to it.
struct Bench {
    explicit Bench(const QString& ip, const QString& kind = "camera")
        : d(AddDevice(sim, kind + ",tcp=0,ip=" + ip)), ip(ip) {}
    devsim::SimDevice& dev() { return sim.device(d); }

    devsim::Simulator sim;
    int d;
    QString ip;
    DeviceSession session;
    // The kept section texts of the page, filled by loads and rewritten by saves.
    TableString device;
    QString videoFormat; // the TV standard the session start read
};

void Open(Bench& b) {
    VERIFY_STARTS(b.sim);
    QVERIFY_THROWS_NO_EXCEPTION(b.session.Connect(b.ip, b.dev().tcpPort(), 5000, 5000));
    const DeviceIdentity id = StartSession(b.session, "admin", "", b.device);
    // The admin login with an empty password must succeed, or nothing else is tested.
    QVERIFY(id.loggedIn);
    // An absent video format becomes empty text for the section reads.
    b.videoFormat = id.videoFormat.value_or(QString());
}

// QVERIFY failing in Open returns only from Open, so the macro checks the failure and returns from
// the test itself. The do/while makes it a single statement.
#define OPEN(bench)                                                                                \
    do {                                                                                           \
        Open(bench);                                                                               \
        if (QTest::currentTestFailed())                                                            \
            return;                                                                                \
    } while (false)

// Reads each section as it arrives, as the window does: the capability sees the main
// stream's size the encoding section gave.
class Reader : public PageLoadHooks {
public:
    Reader(Bench& b, int channel) : channel(channel), m_b(b) {}
    // Sections are read in arrival order, and the main resolution from one feeds later reads.
    // Simplify.Encode is asked before EncodeCapability, so the capability sees "1080P".
    void SectionLoaded(SectionId id) override {
        const CameraSection s = ReadCameraSection(id, m_b.device, m_b.session, channel,
                                                  {m_mainResolution, m_b.videoFormat});
        // Only a section that carries a main resolution updates it, so later sections do not clear
        // it.
        if (s.values.main.resolution)
            m_mainResolution = *s.values.main.resolution;
        read.insert(id, s);
    }
    void LanguagesLoaded(const QStringList&) override {}

    const int channel;
    QMap<SectionId, CameraSection> read;

private:
    Bench& m_b;
    QString m_mainResolution;
};

// Loads the Camera page for the reader's channel; the requests it made.
QStringList Load(Bench& b, Reader& reader) {
    // Counting first means only this load's requests are returned.
    const int seen = RequestCount(b.sim, b.ip);
    LoadPageSections(PageKind::Camera, b.session, b.device, reader.channel, reader);
    return Requests(b.sim, b.ip, seen);
}

// Saves the values; the requests the save made, and its result in `ret`.
QStringList Save(Bench& b, const CameraValues& values, int channel = 0, QString* ret = nullptr) {
    const int seen = RequestCount(b.sim, b.ip);
    // Builds the writes from the kept texts, sends them, and keeps the device's result code. The
    // tests expect "100" after a save the device took.
    const SaveResult result = SendWrites(b.session, SaveCameraPage(b.device, values, channel));
    if (ret)
        *ret = result.outcome.R;
    return Requests(b.sim, b.ip, seen);
}

// The text the last set of section `name` carried, and the one expected of it.
QString Sent(Bench& b, const QString& name) {
    return LastJson(b.sim, b.ip, name);
}
QString SetOf(Bench& b, const QString& name, const QString& kept) {
    // The full request text built from the session and the kept text, so comparisons include the
    // framing.
    return SetRequestText(name, b.session.SessionId(), kept);
}

QString Text(const std::optional<QString>& v) {
    // Sentinels that no real value takes, so an absent value never matches an expected one.
    return v.value_or("(none)");
}
int Number(const std::optional<int>& v) {
    return v.value_or(-99);
}
QString Check(const std::optional<bool>& v) {
    return v ? BoolText(*v) : QString("(none)");
}
quint32 Rgb(const std::optional<quint32>& v) {
    return v.value_or(0xFFFFFFFFu); // no colour has alpha bits here
}
QStringList List(const std::optional<QStringList>& v) {
    return v.value_or(QStringList{"(none)"});
}

// The kept sections of a camera's page, by the name they are sent under.
const std::pair<const char*, QString TableString::*> CameraSections[] = {
    {"AVEnc.Encode", &TableString::AVEnc_Encode},
    {"AVEnc.EncodeStaticParam", &TableString::AVEnc_EncodeStaticParam},
    {"AVEnc.VideoWidget", &TableString::AVEnc_VideoWidget},
    {"AVEnc.SmartH264V2.[0]", &TableString::AVEnc_SmartH264V2},
    {"Simplify.Encode", &TableString::Simplify_Encode},
    {"Camera.Param.[0]", &TableString::Camera_Param},
    {"Camera.ParamEx.[0]", &TableString::Camera_ParamEx},
    {"Camera.ClearFog", &TableString::Camera_ClearFog}};

} // namespace

class TestCameraPage : public QObject {
    Q_OBJECT
private slots:
    // The fixture camera: every flag on, both smart versions, the usual 2-megapixel masks.
    void cameraLoads() {
        // Each test uses its own address for its device.
        Bench b("127.0.0.121");
        OPEN(b);
        Reader r(b, 0);
        // Version 1 of smart encoding is not asked for when version 2 loaded.
        QCOMPARE(Load(b, r), CameraPageRequests);

        const CameraSection enc = r.read.value(SectionId::SimplifyEncode);
        QCOMPARE(Text(enc.values.main.resolution), QString("1080P"));
        QCOMPARE(Text(enc.values.extra.resolution), QString("D1"));
        QCOMPARE(Text(enc.values.compression), QString("H.265"));
        QCOMPARE(Text(enc.values.main.bitRate), QString("2048"));
        QCOMPARE(Check(enc.values.main.video), QString("true"));
        QCOMPARE(Check(enc.values.main.audio), QString("false"));
        QCOMPARE(List(enc.items.main.gop).size(), 12);
        QCOMPARE(List(enc.items.extra.qualities).size(), 6);
        QCOMPARE(List(enc.items.extra.bitRateControls), QStringList({"CBR", "VBR"}));

        const CameraItems cap = r.read.value(SectionId::EncodeCapability).items;
        QCOMPARE(List(cap.main.resolutions), QStringList({"720P", "1080P"}));
        QCOMPARE(List(cap.extra.resolutions), QStringList({"D1", "CIF", "QVGA"}));
        QCOMPARE(List(cap.snapSizes), QStringList({"D1", "CIF", "QVGA", "720P", "1080P"}));
        QCOMPARE(List(cap.compressions), QStringList({"H.264", "H.265"}));
        QCOMPARE(List(cap.main.fps).size(), 25);
        QCOMPARE(List(cap.extra.bitRates).size(), 4);

        QCOMPARE(Text(r.read.value(SectionId::AVEncEncode).values.snapSize), QString("1080P"));
        const CameraSection profile = r.read.value(SectionId::AVEncEncodeStaticParam);
        QCOMPARE(Number(profile.values.profile), 2); // "high"
        QCOMPARE(List(profile.items.profiles), ProfileItems());

        const CameraSection smart = r.read.value(SectionId::SmartH264V2);
        QCOMPARE(List(smart.items.main.smart), QStringList({"Нет", "Smart", "Smart+"}));
        QCOMPARE(Number(smart.values.main.smart), 1);
        QCOMPARE(Number(smart.values.extra.smart), 0);

        const CameraSection param = r.read.value(SectionId::CameraParam);
        QCOMPARE(Number(param.values.elecLevel), 50);
        QCOMPARE(Check(param.values.autoGain), QString("true"));
        QCOMPARE(Number(param.values.gain), 50);
        QCOMPARE(Number(param.values.dnrDay), 3);
        // The device's number is halved: 0x00000002 gives index 1, and a save doubles it back.
        QCOMPARE(Number(param.values.shutter), 1); // "низкий" from 0x00000002
        QCOMPARE(Number(param.values.exposure), 0);
        QCOMPARE(List(param.items.dayNight).size(), 6); // soft photosensitivity

        const CameraSection ex = r.read.value(SectionId::CameraParamEx);
        QCOMPARE(Text(ex.values.style), QString("type1"));
        QCOMPARE(List(ex.items.styles), QStringList({"typedefault", "type1", "type2"}));
        QCOMPARE(Number(ex.values.automaticAdjustment), 3);

        const CameraSection widget = r.read.value(SectionId::AVEncVideoWidget);
        QCOMPARE(Text(widget.values.channelTitleName), QString("CAM01"));
        QCOMPARE(Number(widget.values.channelTitlePosition), 1); // "По умолчанию"
        QCOMPARE(Number(widget.values.timeTitlePosition), 1);
        QCOMPARE(Rgb(widget.values.color), 0xFFFFFFu); // alpha F0 is not shown
    }

    // Saving what was loaded sends each section back as it came; a changed value changes
    // only its own key, in the device's form, and the kept texts are what was sent.
    void saveChangesOnlyWhatChanged() {
        Bench b("127.0.0.122");
        OPEN(b);
        Reader r(b, 0);
        Load(b, r);
        // Copied before saving, to compare against what goes out.
        const TableString kept = b.device;
        CameraValues v = ReadCameraPage(b.device, b.session, 0, b.videoFormat).values;

        QString ret;
        // The sets go in their own order, not the load's.
        QCOMPARE(Save(b, v, 0, &ret), CameraPageSets);
        QCOMPARE(ret, QString("100"));
        for (const auto& [name, field] : CameraSections) {
            // .* reads the field that the member pointer names.
            QString expected = kept.*field;
            // The overlay colour always goes back opaque (the device sent alpha F0).
            if (field == &TableString::AVEnc_VideoWidget)
                expected =
                    With(expected, {{{"ChannelTitleAttribute", "FrontColor", "0xFFFFFFFF"}}});
            // Unchanged values must send each text exactly as kept, apart from the colour.
            QCOMPARE(Sent(b, name), SetOf(b, name, expected));
        }

        // Taken after the first save, since that save rewrote the kept colour.
        const TableString before = b.device;
        v.snapSize = "D1";
        v.profile = 0; // "baseline"
        v.main.bitRate = "4096";
        v.extra.bitRateControl = "CBR";
        v.extra.audio = true;
        v.compression = "H.264"; // for both streams
        v.main.smart = 2;
        v.channelTitleName = "Gate";
        v.timeTitle = false;
        v.timeTitlePosition = 5; // "Низ право"
        v.color = 0x0080FF;
        v.elecLevel = 70;
        v.flip = true;
        v.dayNight = 4;
        v.shutter = 3; // doubled, in the device's hexadecimal form
        v.dwdr = true;
        v.style = "type2";
        v.clearFog = true;
        v.clearFogLevel = 20;
        QCOMPARE(Save(b, v, 0, &ret), CameraPageSets);
        QCOMPARE(ret, QString("100"));
        // Each change lands in its own key: baseline index 0 becomes Profile 1 with Level 51,
        // colour 0x0080FF becomes 0xFF0080FF, shutter 3 becomes 0x00000006, one compression goes
        // to both streams, and dwdr is carried by BroadTrends AutoGain.
        const QMap<QString, QString> expected = {
            {"AVEnc.Encode", With(before.AVEnc_Encode, {{{"SnapFormat", "Resolution", "D1"}}})},
            {"AVEnc.EncodeStaticParam",
             With(before.AVEnc_EncodeStaticParam, {{{"", "Level", "51"}}, {{"", "Profile", "1"}}})},
            {"AVEnc.VideoWidget",
             With(before.AVEnc_VideoWidget,
                  {{{"ChannelTitle", "Name", "Gate"}},
                   {{"ChannelTitleAttribute", "FrontColor", "0xFF0080FF"}},
                   {{"TimeTitleAttribute", "EncodeBlend", "false"}},
                   {{"TimeTitleAttribute", "RelativePos", " 8000, 8000, 0, 0 "}}})},
            {"AVEnc.SmartH264V2.[0]",
             With(
                 before.AVEnc_SmartH264V2,
                 {{{"", "Smart264PlusV2",
                    " { \"SmartH264Plus\" : 1 }, { \"SmartH264Plus\" : 0 } "}},
                  {{"", "Smart264V2", " { \"SmartH264\" : false }, { \"SmartH264\" : false } "}}})},
            {"Simplify.Encode",
             With(before.Simplify_Encode, {{{"MainFormat/Video", "BitRate", "4096"}},
                                           {{"MainFormat/Video", "Compression", "H.264"}},
                                           {{"ExtraFormat/Video", "Compression", "H.264"}},
                                           {{"ExtraFormat/Video", "BitRateControl", "CBR"}},
                                           {{"ExtraFormat", "AudioEnable", "true"}}})},
            {"Camera.Param.[0]", With(before.Camera_Param, {{{"", "ElecLevel", "70"}},
                                                            {{"", "PictureFlip", "0x00000001"}},
                                                            {{"", "DayNightColor", "0x00000004"}},
                                                            {{"", "EsShutter", "0x00000006"}}})},
            {"Camera.ParamEx.[0]", With(before.Camera_ParamEx, {{{"BroadTrends", "AutoGain", "1"}},
                                                                {{"", "Style", "type2"}}})},
            {"Camera.ClearFog",
             With(before.Camera_ClearFog, {{{"", "enable", "true"}}, {{"", "level", "20"}}})}};
        for (const auto& [name, field] : CameraSections) {
            QCOMPARE(Sent(b, name), SetOf(b, name, expected.value(name)));
            // The kept text becomes what was sent, so a later save starts from it.
            QCOMPARE(b.device.*field, expected.value(name)); // kept as sent
        }
        // The device took them.
        QVERIFY(b.dev().section("AVEnc.VideoWidget").contains("\"Name\" : \"Gate\""));
    }

    // Values at the edges of what the page shows, and how they go back.
    void edgeValues() {
        Bench b("127.0.0.123");
        devsim::SimDevice& cam = b.dev();
        // The device is changed before OPEN, so the session reads the altered texts.
        Change(cam, "General.Location", "", "VideoFormat", "NTSC");
        QString cap = cam.section("EncodeCapability", Store::Ability);
        // The list is taken out, one entry is replaced, and the entries are requoted into a JSON
        // array.
        QStringList ex = JsonListToStrings(JsonField(cap, "", "", "ExImageSizePerChannelEx", ""));
        ex[14] = "0x00000048"; // 1080P main stream: CIF or QVGA beside it
        QStringList quoted;
        for (const QString& m : ex)
            quoted << '"' + m + '"';
        QVERIFY(cam.setSection(
            "EncodeCapability",
            JsonField(cap, "", "", "ExImageSizePerChannelEx", " [ " + quoted.join(", ") + " ] "),
            Store::Ability));
        // Both streams have Smart on, and the main one has Smart+ too.
        QVERIFY(cam.setSection(
            "AVEnc.SmartH264V2.[0]",
            "{ \"Smart264PlusV2\" : [ { \"SmartH264Plus\" : 1 }, { \"SmartH264Plus\" : 0 } ], "
            "\"Smart264V2\" : [ { \"SmartH264\" : true }, { \"SmartH264\" : true } ] }"));
        // 60 and 0 lie outside the bars and are clamped on reading. A shutter of 4 halves to index
        // 2.
        Change(cam, "Camera.Param.[0]", "", "DncThr", "60");
        Change(cam, "Camera.Param.[0]", "", "EsShutter", "4");
        Change(cam, "Camera.Param.[0]", "", "DayNightColor", "7"); // no such mode
        Change(cam, "Camera.Param.[0]", "", "AeSensitivity", "0");
        Change(cam, "AVEnc.EncodeStaticParam", "", "Profile", "1");
        // An alpha of 80 is read as if absent, and the time position gets only three numbers.
        Change(cam, "AVEnc.VideoWidget", "ChannelTitleAttribute", "FrontColor", "0x80FF0000");
        Change(cam, "AVEnc.VideoWidget", "ChannelTitleAttribute", "RelativePos", " 10, 10, 0, 0 ");
        Change(cam, "AVEnc.VideoWidget", "TimeTitleAttribute", "RelativePos", " 0, 0, 0 ");
        // With the style flag off, the page has no style list.
        Change(cam, "SystemFunction", "", "SupportCamareStyle", "false", Store::Ability);
        OPEN(b);
        Reader r(b, 0);
        QCOMPARE(Load(b, r), CameraPageRequests);

        const CameraSection page = ReadCameraPage(b.device, b.session, 0, b.videoFormat);
        const CameraValues& v = page.values;
        QCOMPARE(List(page.items.main.resolutions), QStringList({"720P", "1080P"}));
        // With entry 14 replaced, the 1080P main stream offers only CIF and QVGA beside it, and
        // the snapshot sizes lose D1.
        QCOMPARE(List(page.items.extra.resolutions), QStringList({"CIF", "QVGA"}));
        QCOMPARE(List(page.items.snapSizes), QStringList({"CIF", "QVGA", "720P", "1080P"}));
        QCOMPARE(List(page.items.extra.fps).size(), 30); // NTSC
        // The main stream has both Plus and Smart set and shows 2. The sub-stream has Smart alone
        // and shows 1.
        QCOMPARE(Number(v.main.smart), 2);               // "Smart+" wins over "Smart"
        QCOMPARE(Number(v.extra.smart), 1);
        QCOMPARE(Number(v.dncThr), 50);              // the bar's end
        QCOMPARE(Number(v.aeSensitivity), 1);        // the bar's start
        QCOMPARE(Number(v.shutter), 2);              // "средний"
        QCOMPARE(Number(v.dayNight), -1);            // no item
        QCOMPARE(Number(v.profile), 0);              // "baseline"
        QCOMPARE(Rgb(v.color), 0xFF0000u);           // alpha ignored
        QCOMPARE(Number(v.channelTitlePosition), 0); // "Не менять"
        QVERIFY(!v.timeTitlePosition && !page.items.timeTitlePositions);
        QVERIFY(!v.style && !page.items.styles);

        const TableString kept = b.device;
        CameraValues changed = v;
        changed.shutter = 3; // "высокий"
        changed.profile = 2; // "high"
        // Clears the sub-stream's Smart, leaving the main stream at Smart+.
        changed.extra.smart = 0;
        QCOMPARE(Save(b, changed), CameraPageSets);
        // Clamped values go back clamped; a list without a selection leaves its key; the
        // shutter is doubled and keeps the device's hexadecimal form.
        QCOMPARE(Sent(b, "Camera.Param.[0]"),
                 SetOf(b, "Camera.Param.[0]",
                       With(kept.Camera_Param, {{{"", "DncThr", "50"}},
                                                {{"", "AeSensitivity", "1"}},
                                                {{"", "EsShutter", "0x00000006"}}})));
        // High, index 2, becomes Profile 3 with Level 40.
        QCOMPARE(Sent(b, "AVEnc.EncodeStaticParam"),
                 SetOf(b, "AVEnc.EncodeStaticParam",
                       With(kept.AVEnc_EncodeStaticParam,
                            {{{"", "Level", "40"}}, {{"", "Profile", "3"}}})));
        // "Не менять" and an unreadable position leave the positions as they were; the
        // colour goes back opaque.
        QCOMPARE(Sent(b, "AVEnc.VideoWidget"),
                 SetOf(b, "AVEnc.VideoWidget",
                       With(kept.AVEnc_VideoWidget,
                            {{{"ChannelTitleAttribute", "FrontColor", "0xFFFF0000"}}})));
        // No style without the flag: the section goes back as it came.
        QCOMPARE(Sent(b, "Camera.ParamEx.[0]"),
                 SetOf(b, "Camera.ParamEx.[0]", kept.Camera_ParamEx));
        // Main Smart+ keeps Plus set and Smart cleared, and the sub-stream's Smart is now cleared
        // too.
        QCOMPARE(Sent(b, "AVEnc.SmartH264V2.[0]"),
                 SetOf(b, "AVEnc.SmartH264V2.[0]",
                       With(kept.AVEnc_SmartH264V2,
                            {{{"", "Smart264PlusV2",
                               " { \"SmartH264Plus\" : 1 }, { \"SmartH264Plus\" : 0 } "}},
                             {{"", "Smart264V2",
                               " { \"SmartH264\" : false }, { \"SmartH264\" : false } "}}})));
    }

    // Version 1 of smart encoding: one list, for the main stream.
    void smartVersion1() {
        Bench b("127.0.0.124");
        OPEN(b);
        // Faults are set after OPEN, so the login is not refused. The V2 refusal makes the page
        // ask version 1 instead.
        b.dev().setFaults(FaultsOf("refuse=AVEnc.SmartH264V2.[0]:607"));
        Reader r(b, 0);
        QStringList expected = CameraPageRequests;
        // Index 8 puts version 1 right after the refused V2 request and before Camera.Param.
        expected.insert(8, "1204 AVEnc.SmartH264.[0]");
        QCOMPARE(Load(b, r), expected);
        const CameraSection smart = r.read.value(SectionId::SmartH264);
        QCOMPARE(List(smart.items.main.smart), QStringList({"Нет", "Smart"}));
        QCOMPARE(Number(smart.values.main.smart), 1);
        QVERIFY(!smart.items.extra.smart && !smart.values.extra.smart);

        CameraValues v = ReadCameraPage(b.device, b.session, 0, b.videoFormat).values;
        v.main.smart = 0;
        QStringList sets = CameraPageSets;
        // Version 1 goes out where the V2 set was.
        sets.replace(3, "1004 AVEnc.SmartH264.[0]");
        QCOMPARE(Save(b, v), sets);
        // Index 0 is Нет, so the single flag goes back false.
        QCOMPARE(
            Sent(b, "AVEnc.SmartH264.[0]"),
            SetOf(b, "AVEnc.SmartH264.[0]", "\"AVEnc.SmartH264.[0]\" : { \"SmartH264\" : false }"));
    }

    // A refused encoding section: the sub-stream sizes come from the first entry, and the
    // section is not sent back.
    void refusedEncodingSection() {
        Bench b("127.0.0.125");
        OPEN(b);
        // The refusal leaves the page with no encoding section.
        b.dev().setFaults(FaultsOf("refuse=Simplify.Encode:607"));
        Reader r(b, 0);
        Load(b, r);
        QVERIFY(!r.read.contains(SectionId::SimplifyEncode));
        // Nothing was kept, so there is nothing to send back.
        QVERIFY(b.device.Simplify_Encode.isEmpty());
        const CameraItems cap = r.read.value(SectionId::EncodeCapability).items;
        // Without a main resolution, the sub-stream sizes come from the first entry.
        QCOMPARE(List(cap.extra.resolutions), QStringList({"CIF", "QVGA"}));
        QCOMPARE(List(cap.main.resolutions), QStringList({"720P", "1080P"}));
        const CameraValues v = ReadCameraPage(b.device, b.session, 0, b.videoFormat).values;
        QVERIFY(!v.main.resolution && !v.compression);
        QStringList sets = CameraPageSets;
        // All other sections are still sent, in their usual order.
        sets.removeAll("1004 Simplify.Encode");
        QCOMPARE(Save(b, v), sets);
    }

    // Smart lists with one entry each: the device says nothing of either stream, so both
    // lists stay unloaded and its lists go back as they came.
    void smartListsWithOneEntry() {
        Bench b("127.0.0.126");
        // Single entries say nothing of the sub-stream, so neither stream is shown.
        QVERIFY(b.dev().setSection("AVEnc.SmartH264V2.[0]",
                                   "{ \"Smart264PlusV2\" : [ { \"SmartH264Plus\" : 1 } ], "
                                   "\"Smart264V2\" : [ { \"SmartH264\" : true } ] }"));
        OPEN(b);
        Reader r(b, 0);
        Load(b, r);
        const CameraValues v = ReadCameraPage(b.device, b.session, 0, b.videoFormat).values;
        QVERIFY(!v.main.smart && !v.extra.smart);
        const QString kept = b.device.AVEnc_SmartH264V2;
        Save(b, v);
        // Unset values leave the lists as they came.
        QCOMPARE(Sent(b, "AVEnc.SmartH264V2.[0]"), SetOf(b, "AVEnc.SmartH264V2.[0]", kept));
    }

    // Smart lists that give one stream's mode only: a change of that stream is sent, the
    // other stream keeps the mode the device gave it, and nothing changed sends the lists
    // back as they came.
    void smartListsOfOneStream_data() {
        QTest::addColumn<QString>("plus");  // the device's "Smart264PlusV2" entries
        QTest::addColumn<QString>("smart"); // its "Smart264V2" entries
        QTest::addColumn<int>("shownMain"); // what the page shows, -1 for an unloaded list
        QTest::addColumn<int>("shownExtra");
        QTest::addColumn<int>("chosenMain");
        QTest::addColumn<int>("chosenExtra");
        QTest::addColumn<QString>("sentPlus"); // empty: the lists go back as they came
        QTest::addColumn<QString>("sentSmart");
        const QString plus10 = "{ \"SmartH264Plus\" : 1 }, { \"SmartH264Plus\" : 0 }";
        const QString plus01 = "{ \"SmartH264Plus\" : 0 }, { \"SmartH264Plus\" : 1 }";
        const QString mainSmart = "{ \"SmartH264\" : true }";
        const QString noPlus = " { \"SmartH264Plus\" : 0 }, { \"SmartH264Plus\" : 0 } ";
        // Leaving Smart+ clears both Plus entries. The Smart entries are written for both streams,
        // and the sub-stream gets false.
        QTest::newRow("main Smart+ to Нет")
            << plus10 << mainSmart << 2 << -1 << 0 << -1 << noPlus
            << " { \"SmartH264\" : false }, { \"SmartH264\" : false } ";
        QTest::newRow("main Smart+ to Smart")
            << plus10 << mainSmart << 2 << -1 << 1 << -1 << noPlus
            << " { \"SmartH264\" : true }, { \"SmartH264\" : false } ";
        // The main stream keeps the Smart the device gave it, and the sub-stream's change to Smart
        // sets its own.
        QTest::newRow("sub-stream Smart+ to Smart, the main stream keeps its Smart")
            << plus01 << mainSmart << -1 << 2 << -1 << 1 << noPlus
            << " { \"SmartH264\" : true }, { \"SmartH264\" : true } ";
        // Nothing chosen changes, so the lists go back as they came.
        QTest::newRow("main Smart+ kept") << plus10 << mainSmart << 2 << -1 << 2 << -1 << ""
                                          << "";
    }
    void smartListsOfOneStream() {
        QFETCH(QString, plus);
        QFETCH(QString, smart);
        QFETCH(int, chosenMain);
        QFETCH(int, chosenExtra);
        QFETCH(QString, sentPlus);
        QFETCH(QString, sentSmart);
        Bench b("127.0.0.130");
        QVERIFY(b.dev().setSection("AVEnc.SmartH264V2.[0]", "{ \"Smart264PlusV2\" : [ " + plus +
                                                                " ], \"Smart264V2\" : [ " + smart +
                                                                " ] }"));
        OPEN(b);
        Reader r(b, 0);
        Load(b, r);
        CameraValues v = ReadCameraPage(b.device, b.session, 0, b.videoFormat).values;
        // QTEST compares the value with the named column of the current row.
        QTEST(v.main.smart.value_or(-1), "shownMain");
        QTEST(v.extra.smart.value_or(-1), "shownExtra");

        const QString kept = b.device.AVEnc_SmartH264V2;
        // -1 leaves the loaded value untouched.
        if (chosenMain >= 0)
            v.main.smart = chosenMain;
        if (chosenExtra >= 0)
            v.extra.smart = chosenExtra;
        QString ret;
        Save(b, v, 0, &ret);
        QCOMPARE(ret, QString("100"));
        // Only the two smart lists may differ from the kept text.
        const QString expected =
            sentPlus.isEmpty()
                ? kept
                : With(kept, {{{"", "Smart264PlusV2", sentPlus}}, {{"", "Smart264V2", sentSmart}}});
        QCOMPARE(Sent(b, "AVEnc.SmartH264V2.[0]"), SetOf(b, "AVEnc.SmartH264V2.[0]", expected));
    }

    void recorderChannels_data() {
        QTest::addColumn<int>("channel");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QStringList>("mainResolutions");
        QTest::addColumn<int>("dayNightModes");
        QTest::addColumn<QStringList>("sets");
        // The camera-only sections are not on a recorder; the smart and picture sections
        // are preceded by the channel's own abilities.
        QTest::newRow("channel 1")
            << 0
            << QStringList{"1204 NetUse.DigitalEncode.[0]",
                           "1204 NetUse.DigitalAbility.[0]",
                           "5205 ChannelSystemFunction@SmartH264V2",
                           "1204 AVEnc.SmartH264V2.[0]",
                           "1204 Camera.Param.[0]",
                           "5205 ChannelSystemFunction@SoftPhotoSensitiveMask"}
            << QStringList{"720P", "1080P"} << 6
            << QStringList{"1004 AVEnc.SmartH264V2.[0]", "1004 NetUse.DigitalEncode.[0]",
                           "1004 Camera.Param.[0]"};
        // A 720p camera, without soft photosensitivity.
        QTest::newRow("channel 2")
            << 1
            << QStringList{"1204 NetUse.DigitalEncode.[1]",
                           "1204 NetUse.DigitalAbility.[1]",
                           "5205 ChannelSystemFunction@SmartH264V2",
                           "1204 AVEnc.SmartH264V2.[1]",
                           "1204 Camera.Param.[1]",
                           "5205 ChannelSystemFunction@SoftPhotoSensitiveMask"}
            << QStringList{"720P"} << 3
            << QStringList{"1004 AVEnc.SmartH264V2.[1]", "1004 NetUse.DigitalEncode.[1]",
                           "1004 Camera.Param.[1]"};
        // Smart encoding version 1 only; no soft photosensitivity.
        QTest::newRow("channel 3")
            << 2
            << QStringList{"1204 NetUse.DigitalEncode.[2]",
                           "1204 NetUse.DigitalAbility.[2]",
                           "5205 ChannelSystemFunction@SmartH264V2",
                           "5205 ChannelSystemFunction@SmartH264",
                           "1204 AVEnc.SmartH264.[2]",
                           "1204 Camera.Param.[2]",
                           "5205 ChannelSystemFunction@SoftPhotoSensitiveMask"}
            << QStringList{"720P", "1080P"} << 3
            << QStringList{"1004 AVEnc.SmartH264.[2]", "1004 NetUse.DigitalEncode.[2]",
                           "1004 Camera.Param.[2]"};
    }
    void recorderChannels() {
        QFETCH(int, channel);
        // A recorder: the channel number picks the [n] in every section name.
        Bench b("127.0.0.127", "nvr4");
        OPEN(b);
        Reader r(b, channel);
        QTEST(Load(b, r), "requests");
        // The second channel is a 720p camera, so its main list has only 720P.
        QTEST(List(r.read.value(SectionId::EncodeCapability).items.main.resolutions),
              "mainResolutions");
        QTEST(int(List(r.read.value(SectionId::CameraParam).items.dayNight).size()),
              "dayNightModes");

        // The channel's sections go back under its own names.
        QTEST(Save(b, CameraValues(), channel), "sets");
    }

    // Values the page cannot show end the load with a conversion error.
    void unreadableValues_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("store");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("profile 4") << "AVEnc.EncodeStaticParam" << int(Store::Config) << ""
                                   << "Profile"
                                   << "4";
        QTest::newRow("sub-stream list too short")
            << "EncodeCapability" << int(Store::Ability) << ""
            << "ExImageSizePerChannelEx"
            << " [ \"0x00000001\", \"0x00000008\" ] ";
        QTest::newRow("compression past the names")
            << "EncodeCapability" << int(Store::Ability) << "EncodeInfo"
            << "CompressionMask"
            << "0x00000300";
        QTest::newRow("position not a number")
            << "AVEnc.VideoWidget" << int(Store::Config) << "TimeTitleAttribute"
            << "RelativePos"
            << " 5166, \"x\", 255, 24 ";
        QTest::newRow("colour not a colour")
            << "AVEnc.VideoWidget" << int(Store::Config) << "ChannelTitleAttribute"
            << "FrontColor"
            << "0xFF00";
    }
    void unreadableValues() {
        QFETCH(QString, name);
        QFETCH(int, store);
        QFETCH(QString, object);
        QFETCH(QString, key);
        QFETCH(QString, value);
        Bench b("127.0.0.128");
        // Changed before OPEN, so the load sees the bad value.
        Change(b.dev(), name, object, key, value, Store(store));
        OPEN(b);
        Reader r(b, 0);
        // The load throws instead of showing a partial page.
        QVERIFY_THROWS_EXCEPTION(ConversionError, Load(b, r));
    }

    // A value the device's text cannot take stops the save before anything is changed.
    void saveRefusedWhole() {
        Bench b("127.0.0.129");
        // A bit rate the device keeps in hexadecimal takes only whole numbers.
        const QString encode = b.dev().section("Simplify.Encode");
        QVERIFY(b.dev().setSection("Simplify.Encode", JsonField(encode, "MainFormat", "Video",
                                                                "BitRate", "\"0x00000800\"")));
        OPEN(b);
        Reader r(b, 0);
        Load(b, r);
        const TableString kept = b.device;
        CameraValues v = ReadCameraPage(b.device, b.session, 0, b.videoFormat).values;
        v.snapSize = "D1"; // written before the encoding section
        v.main.bitRate = "40.5";
        // The throw comes from building the writes, so nothing is sent.
        QVERIFY_THROWS_EXCEPTION(ConversionError, SaveCameraPage(b.device, v, 0));
        // Every kept text is unchanged, even AVEnc.Encode, which is built before the failing
        // section.
        for (TableString::TextField f : TableString::TextFields())
            QCOMPARE(b.device.*f, kept.*f);
    }
};

// The page runs without a window, so no widgets are needed.
QTEST_GUILESS_MAIN(TestCameraPage)
#include "tst_camera_page.moc"
