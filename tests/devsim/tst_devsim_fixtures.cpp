// The fixture texts the simulated devices answer with: written in the devices' spacing,
// complete for every page of the program, and consistent within each device.
#include "DevsimTestSupport.h"
#include "JsonTree.h"
#include "protocol/JsonText.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

using devsim::Simulator;
using devsim::Store;

namespace {

// All fixture texts live in the "devsim" folder under the simulator's default fixtures folder.
QString Root() {
    return Simulator::DefaultFixturesDir() + QStringLiteral("/devsim");
}

// Number of entries when the text parses as a JSON array, else -1; an empty or missing section
// therefore never equals a channel count.
int Length(const QString& json) {
    const std::optional<devsim::JValue> v = devsim::ParseJson(json);
    return v && v->isArray() ? int(v->items.size()) : -1;
}

// Capability flags and the sections the pages read only when they hold.
const QList<QPair<QString, QString>> FlaggedSections = {
    {"SupportTimeZone", "System.TimeZone"},
    {"SupportCloudUpgrade", "NetWork.OnlineUpgrade"},
    {"NetWifi", "NetWork.Wifi"},
    {"NetNat", "NetWork.Nat"},
    {"IPAdaptive", "NetWork.IPAdaptive"},
    {"NetDNS", "NetWork.NetDNS"},
    {"NetDHCP", "NetWork.NetDHCP.[0]"},
    {"NetNTP", "NetWork.NetNTP"},
    {"NetPMS", "NetWork.PMS"},
    {"NetRTSP", "NetWork.RTSP"},
    {"MotionDetect", "Detect.MotionDetect.[0]"},
    {"LossDetect", "Detect.LossDetect.[0]"},
    {"BlindDetect", "Detect.BlindDetect.[0]"},
    {"VideoAnalyze", "Detect.Analyze.[0]"},
    {"HumanDection", "Detect.HumanDetection.[0]"},
    {"AlarmConfig", "Alarm.LocalAlarm.[0]"},
    {"NetIpConflict", "Alarm.NetIPConflict"},
    {"NetAbort", "Alarm.NetAbort"},
    {"StorageFailure", "Storage.StorageFailure"},
    {"StorageLowSpace", "Storage.StorageLowSpace"},
    {"StorageNotExist", "Storage.StorageNotExist"},
    {"SmartH264V2", "AVEnc.SmartH264V2.[0]"},
    {"SmartH264", "AVEnc.SmartH264.[0]"},
    {"SupportNetLocalSearch", "NetLocalSearch"}};

} // namespace

class TestDevsimFixtures : public QObject {
    Q_OBJECT

private slots:
    // The program finds values by the devices' spacing, so the texts must have it exactly.
    void deviceSpacing_data() {
        QTest::addColumn<QString>("line");
        // One row per non-empty line that does not start with '#', in every .txt file below Root
        // at any depth; the row tag is the relative path and the 1-based line number, as in
        // "camera/config.txt:2".
        QDirIterator files(Root(), {"*.txt"}, QDir::Files, QDirIterator::Subdirectories);
        int count = 0;
        while (files.hasNext()) {
            QFile f(files.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
            for (int i = 0; i < lines.size(); ++i) {
                if (lines[i].isEmpty() || lines[i].startsWith('#'))
                    continue;
                const QString tag =
                    QDir(Root()).relativeFilePath(f.fileName()) + ':' + QString::number(i + 1);
                QTest::newRow(qPrintable(tag)) << lines[i];
                ++count;
            }
        }
        // Guards against an empty or wrong fixtures folder, which would otherwise give zero rows
        // and pass without checking anything.
        QVERIFY(count > 50);
    }
    void deviceSpacing() {
        QFETCH(QString, line);
        QString error;
        const std::optional<devsim::JValue> v = devsim::ParseJson(line, &error);
        QVERIFY2(v, qPrintable(error));
        // The line must survive parse and write unchanged, character for character, so any spacing
        // that differs from what WriteJson produces fails here.
        QCOMPARE(devsim::WriteJson(*v), line);
    }

    void everythingThePagesRead_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("channels");
        // Only the camera has one channel; the test body tells a camera from a recorder by that
        // count alone.
        QTest::newRow("camera") << "camera" << 1;
        QTest::newRow("nvr4") << "nvr4" << 4;
        QTest::newRow("nvr8") << "nvr8" << 8;
        QTest::newRow("nvr16") << "nvr16" << 16;
    }
    void everythingThePagesRead() {
        QFETCH(QString, kind);
        QFETCH(int, channels);
        Simulator sim;
        devsim::SimDevice& d = sim.device(AddDevice(sim, kind));
        const bool camera = channels == 1;
        // A section counts as present when its text in the given store is non-empty; Store::Config
        // is the default.
        auto present = [&](const QString& name, Store store = Store::Config) {
            return !d.section(name, store).isEmpty();
        };
        QStringList missing;
        QStringList required = {"General.Location", "General.AutoMaintain", "NetWork.NetCommon"};
        if (camera)
            required << "AVEnc.Encode"
                     << "AVEnc.EncodeStaticParam"
                     << "Camera.ParamEx.[0]"
                     << "Camera.ClearFog"
                     << "AVEnc.VideoWidget"
                     << "Simplify.Encode";
        else
            required << "NetUse.DigitalEncode.[0]"
                     << "NetUse.DigitalAbility.[0]"
                     << "NetWork.RemoteDeviceV3"
                     << "NetWork.DigTimeSyn"
                     << "Media.DecodeParam";
        // Adds seven names per channel; for nvr4 that is 28 names, Camera.Param.[0] to [3] and so
        // on.
        for (int ch = 0; ch < channels; ++ch)
            for (const char* base :
                 {"Camera.Param.[", "Detect.MotionDetect.[", "Detect.LossDetect.[",
                  "Detect.BlindDetect.[", "Detect.HumanDetection.[", "AVEnc.SmartH264V2.[",
                  "AVEnc.SmartH264.["})
                required << QLatin1String(base) + QString::number(ch) + ']';
        for (const QString& name : std::as_const(required))
            if (!present(name))
                missing << name;
        // The third ability section depends on the kind: EncodeCapability for a camera,
        // DecodeDeleyTimePrame for a recorder.
        for (const char* name : {"SystemFunction", "MultiLanguage",
                                 camera ? "EncodeCapability" : "DecodeDeleyTimePrame"})
            if (!present(name, Store::Ability))
                missing << name;
        if (!present("SystemInfo", Store::Info))
            missing << "SystemInfo";
        // Every missing name is gathered first, so one failure lists them all.
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));

        // Every flag reads "true" or "false", and a flag that holds has its section.
        const QString abilities = d.section("SystemFunction", Store::Ability);
        // A flag reading "true" requires its section; a "false" flag does not forbid it.
        for (const auto& [flag, section] : FlaggedSections) {
            const QString value = JsonField(abilities, {}, {}, flag, {});
            QVERIFY2(value == "true" || value == "false", qPrintable(flag));
            if (value == "true")
                QVERIFY2(present(section), qPrintable(flag + " without " + section));
        }
        // Lists with one entry per channel.
        for (const char* name :
             {"ChannelSystemFunction@SmartH264V2", "ChannelSystemFunction@SmartH264",
              "ChannelSystemFunction@SoftPhotoSensitiveMask"})
            QCOMPARE(Length(d.section(name, Store::ChannelAbility)), channels);
        // The checks below apply to recorders only: their per-channel configuration lists must
        // have one entry per channel.
        if (camera)
            return;
        for (const char* name :
             {"NetWork.RemoteDeviceV3", "NetWork.DigTimeSyn", "Media.DecodeParam"})
            QCOMPARE(Length(d.section(name)), channels);
        // A channel shows a camera exactly when the recorder has one configured for it.
        const std::optional<devsim::JValue> remote =
            devsim::ParseJson(d.section("NetWork.RemoteDeviceV3"));
        for (int ch = 0; ch < channels; ++ch) {
            // Indexing is in range here because the QCOMPARE above has already returned from the
            // test unless NetWork.RemoteDeviceV3 is an array with exactly `channels` entries.
            const bool configured = remote->items[size_t(ch)].member("Enable")->text == "true";
            const QString n = QString::number(ch) + ']';
            QCOMPARE(present("NetUse.DigitalEncode.[" + n), configured);
            QCOMPARE(present("NetUse.DigitalAbility.[" + n), configured);
        }
    }

    void brokenFixtureIsReported() {
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath("devsim/camera")));
        QFile f(dir.filePath("devsim/camera/config.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A trailing comma inside the object makes the second line unparseable, while the first
        // line is a '#' note.
        f.write("# note\n{ \"Name\" : \"General.Location\", \"Ret\" : 100, "
                "\"SessionID\" : \"0x00000000\", \"General.Location\" : { \"A\" : 1, } }\n");
        f.close();
        Simulator sim;
        // The fixtures folder is changed before addDevice, which is when the device's texts are
        // loaded.
        sim.setFixturesDir(dir.path());
        devsim::DeviceSetup setup;
        QString error;
        QCOMPARE(sim.addDevice(setup, &error), -1);
        QVERIFY2(error.contains("config.txt:2"), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestDevsimFixtures)
#include "tst_devsim_fixtures.moc"
