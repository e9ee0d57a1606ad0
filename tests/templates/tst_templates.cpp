// Settings templates: the file, the section texts, and capture, audit and apply through the
// command-line tool against simulated devices.
#include "CliRun.h"
#include "DevsimTestSupport.h"
#include "Simulator.h"
#include "protocol/Errors.h"
#include "templates/SettingsTemplate.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Gives the device as "address:port", the form in which the tool's commands take a target, using
// whatever TCP port the simulator bound.
QString Target(devsim::Simulator& sim, int d) {
    return sim.device(d).address().toString() + ':' + QString::number(sim.device(d).tcpPort());
}

// What the request log knows a device by.
QString Ip(devsim::Simulator& sim, int d) {
    return sim.device(d).address().toString();
}

// Parses one JSON object per non-empty line, because --format json prints one line per device. A
// line that is not JSON becomes an empty object, so the field checks that follow fail on it.
QList<QJsonObject> Objects(const QString& out) {
    QList<QJsonObject> objects;
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts))
        objects << QJsonDocument::fromJson(line.toUtf8()).object();
    return objects;
}

// "section key device template" of each difference.
QStringList Differences(const QJsonArray& list) {
    // Keeps the differences in the order the tool printed them, so a QCOMPARE on the result checks
    // that order too.
    QStringList out;
    for (const QJsonValue& v : list) {
        const QJsonObject o = v.toObject();
        out << QStringList{o["section"].toString(), o["key"].toString(), ValueText(o["device"]),
                           ValueText(o["template"])}
                   .join(' ');
    }
    return out;
}

// The configuration sets ("1004") the device got: name and JSON.
QList<QPair<QString, QString>> Sets(devsim::Simulator& sim, const QString& device) {
    // Keeps log order, which lets the callers check which section was set first.
    QList<QPair<QString, QString>> sets;
    for (const QJsonObject& e : sim.log().entries(device))
        if (e["idText"].toString() == "1004")
            sets.append({e["name"].toString(), e["json"].toString()});
    return sets;
}

// Sets `key` of a stored section to `value`, in the device's own text.
QString ChangeStored(devsim::Simulator& sim, int d, const QString& section, const QString& from,
                     const QString& to) {
    // Replaces every occurrence of `from`, and ends the run with qFatal if none occurs or the
    // simulator refuses the text. The unchanged text is returned so a test can expect an apply to
    // put exactly it back.
    const QString before = sim.device(d).section(section);
    QString after = before;
    after.replace(from, to);
    if (after == before || !sim.device(d).setSection(section, after))
        qFatal("cannot change %s", qPrintable(section));
    return before;
}

} // namespace

class TestTemplates : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // Writes into the temporary directory, which lives as long as the test object, so files
    // written in one slot persist into later slots. Returns the full path; a failed open or a
    // short write aborts the run.
    QString Write(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(name));
        return f.fileName();
    }

private slots:
    // SectionLeaves gives each scalar leaf a key, with '.' between object levels and [n] for array
    // items, plus the start and length of its value in the text. mid() then recovers the raw
    // value, including the quotes of strings.
    void sectionTextRewrite() {
        const QString kept = "\"X.[0]\" : { \"A\" : 5, \"B\" : { \"C\" : \"0x00000002\", \"D\" : "
                             "[ 1, 2 ] }, \"E\" : [ { \"F\" : true } ], \"G\" : 1.5 }";
        QStringList keys;
        for (const TextLeaf& leaf : SectionLeaves(kept))
            keys << leaf.key + '=' + kept.mid(leaf.start, leaf.length);
        QCOMPARE(keys, QStringList({"A=5", "B.C=\"0x00000002\"", "B.D[0]=1", "B.D[1]=2",
                                    "E[0].F=true", "G=1.5"}));
        // Only the values change; spacing and everything else stay as the device sent them.
        const QString rewritten =
            SectionWithValues(kept, {{"X.[0]", "B.C", "0x00000002", "0x00000010"},
                                     {"X.[0]", "E[0].F", true, false},
                                     {"X.[0]", "A", 5, 12}});
        QCOMPARE(rewritten, QString("\"X.[0]\" : { \"A\" : 12, \"B\" : { \"C\" : \"0x00000010\", "
                                    "\"D\" : [ 1, 2 ] }, \"E\" : [ { \"F\" : false } ], \"G\" : "
                                    "1.5 }"));
        // A new value containing a double quote is refused with InputError rather than being
        // written into the text.
        QVERIFY_THROWS_EXCEPTION(InputError,
                                 SectionWithValues(kept, {{"X.[0]", "B.C", "", "a\"b"}}));
        // The five cases are a missing value, an unclosed object, a missing comma, a missing colon
        // and an unclosed string; each must throw ConversionError.
        for (const char* bad : {"\"X\" : { \"A\" : }", "\"X\" : { \"A\" : 1", "\"X\" : [ 1 2 ]",
                                "\"X\" : { \"A\" 1 }", "\"X\" : { \"A\" : \"open }"})
            QVERIFY_THROWS_EXCEPTION(ConversionError, SectionLeaves(QString::fromLatin1(bad)));
    }

    // Each row pairs a template file with text that the refusal message must contain. Keys that
    // look like addresses or passwords, a quote inside a value and an object used as a value are
    // refused, naming the section and the key.
    void templateFileRefusals_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("message");
        const QByteArray head =
            "{\"format\":\"torvin-lq-template\",\"version\":1,\"kind\":\"camera\",";
        QTest::newRow("address")
            << head + "\"sections\":{\"NetWork.NetNTP\":{\"Server.Address\":\"0x01\"}}}"
            << "NetWork.NetNTP Server.Address";
        QTest::newRow("password") << head + "\"sections\":{\"X\":{\"Server.Password\":\"a\"}}}"
                                  << "X Server.Password";
        QTest::newRow("host ip") << head + "\"sections\":{\"X\":{\"HostIP\":\"0x0A00A8C0\"}}}"
                                 << "X HostIP";
        QTest::newRow("quote in a value") << head + "\"sections\":{\"X\":{\"Mode\":\"a\\\"b\"}}}"
                                          << "X Mode";
        QTest::newRow("object as a value") << head + "\"sections\":{\"X\":{\"Mode\":{\"a\":1}}}}"
                                           << "X Mode";
        QTest::newRow("later version")
            << QByteArray("{\"format\":\"torvin-lq-template\",\"version\":2,\"kind\":\"camera\","
                          "\"sections\":{}}")
            << "version 2";
        QTest::newRow("another file")
            << QByteArray("{\"sections\":{}}") << "not a settings template";
        QTest::newRow("no kind")
            << QByteArray("{\"format\":\"torvin-lq-template\",\"version\":1,\"sections\":{}}")
            << "kind";
    }
    // Catches MessageError and anything derived from it; any other exception type escapes and
    // fails the test.
    void templateFileRefusals() {
        QFETCH(QByteArray, json);
        QFETCH(QString, message);
        try {
            ParseTemplate(json, "t.json");
            QFAIL("accepted");
        } catch (const MessageError& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
    }

    // Captures from camera a and audits a and b while they match. It then changes two keys on b,
    // audits again, does a dry run, applies, resumes from the journal and finally audits once
    // more, each step through the command-line tool.
    void captureAuditApply() {
        devsim::Simulator sim;
        const int a = AddDevice(sim, "camera,ip=127.0.0.190,tcp=0");
        const int b = AddDevice(sim, "camera,ip=127.0.0.191,tcp=0");
        VERIFY_STARTS(sim);
        const QString file = dir.filePath("site.json");
        const CliRun capture = Cli({"template", "capture", Target(sim, a), file});
        QCOMPARE(capture.status, 0);

        // The file: our format, the default sections, no key that makes a device itself.
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
        QCOMPARE(root["format"].toString(), QString("torvin-lq-template"));
        QCOMPARE(root["version"].toInt(), 1);
        QCOMPARE(root["kind"].toString(), QString("camera"));
        const QJsonObject sections = root["sections"].toObject();
        for (const char* name :
             {"AVEnc.Encode", "Camera.Param.[0]", "NetWork.NetNTP", "Detect.MotionDetect.[0]"})
            QVERIFY2(sections.contains(name), name);
        for (const char* name : {"NetWork.NetCommon", "NetWork.Wifi", "NetWork.NetDHCP.[0]"})
            QVERIFY2(!sections.contains(name), name);
        // A value of 5 here matches what ChangeStored later replaces with 2 on device b.
        QCOMPARE(sections["Camera.Param.[0]"].toObject()["AeSensitivity"].toInt(), 5);
        for (auto s = sections.begin(); s != sections.end(); ++s)
            for (const QString& key : s.value().toObject().keys())
                QVERIFY2(!IsIdentityKey(key), qPrintable(s.key() + ' ' + key));
        // Individual keys are left out even when their section is captured, as the channel title
        // and the NTP password show.
        QVERIFY(!sections["AVEnc.VideoWidget"].toObject().contains("[0].ChannelTitle.Name"));
        QVERIFY(!sections["NetWork.NetNTP"].toObject().contains("Server.Password"));

        const QStringList audit = {"audit",        "--template", file,  Target(sim, a),
                                   Target(sim, b), "--format",   "json"};
        CliRun r = Cli(audit);
        QCOMPARE(r.status, 0);
        QList<QJsonObject> lines = Objects(r.out);
        QCOMPARE(lines.size(), 2);
        for (const QJsonObject& o : lines) {
            QVERIFY(o["ok"].toBool());
            QCOMPARE(o["text"].toString(), QString("same"));
            QVERIFY(o["differences"].toArray().isEmpty());
        }

        // Two keys changed on one device: the audit names exactly those, with both values.
        const QString param = ChangeStored(sim, b, "Camera.Param.[0]", "\"AeSensitivity\" : 5",
                                           "\"AeSensitivity\" : 2");
        const QString encode =
            ChangeStored(sim, b, "AVEnc.Encode", "\"BitRate\" : 2048", "\"BitRate\" : 1024");
        r = Cli(audit);
        // Status 3 reports that at least one device differs. The lines follow the order the
        // targets were given, so a comes first and stays ok.
        QCOMPARE(r.status, 3);
        lines = Objects(r.out);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0]["ok"].toBool());
        QCOMPARE(lines[1]["address"].toString(), sim.device(b).address().toString());
        QCOMPARE(lines[1]["port"].toInt(), int(sim.device(b).tcpPort()));
        QVERIFY(!lines[1]["ok"].toBool());
        // Each difference lists the device's value first and the template's second; the two keys
        // come from two different sections.
        QCOMPARE(Differences(lines[1]["differences"].toArray()),
                 QStringList({"AVEnc.Encode [0].MainFormat.Video.BitRate 1024 2048",
                              "Camera.Param.[0] AeSensitivity 2 5"}));
        const CliRun table = Cli({"audit", "--template", file, Target(sim, b)});
        QCOMPARE(table.status, 3);
        // In table form the target is padded to 22 characters and followed by a summary. Each
        // difference sits below it on its own line, indented four spaces, in the form "section
        // key: device -> template".
        QVERIFY2(table.out.contains(Target(sim, b).leftJustified(22) + " 2 keys differ\n") &&
                     table.out.contains("    Camera.Param.[0] AeSensitivity: 2 -> 5\n"),
                 qPrintable(table.out));

        // Without --yes: what would change, and nothing sent.
        const CliRun dry = Cli({"apply", "--template", file, Target(sim, b)});
        // Without --yes, apply reports the pending change, exits with 3 and sends no 1004 set, as
        // the next check confirms.
        QCOMPARE(dry.status, 3);
        QVERIFY2(dry.out.contains("would change 2 keys") && dry.out.contains("add --yes"),
                 qPrintable(dry.out));
        QVERIFY(Sets(sim, Ip(sim, b)).isEmpty());

        const QString journal = dir.filePath("apply.jsonl");
        const QString report = dir.filePath("apply.csv");
        const CliRun apply =
            Cli({"apply", "--template", file, Target(sim, a), Target(sim, b), "--yes", "--format",
                 "json", "--parallel", "2", "--journal", journal, "--report", report});
        QCOMPARE(apply.status, 0);
        lines = Objects(apply.out);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[1]["ok"].toBool());
        QCOMPARE(lines[1]["verified"].toBool(), true);
        QCOMPARE(Differences(lines[1]["differences"].toArray()).size(), 2);
        // One set per section that differed: the device's own text with only the key changed.
        QVERIFY(Sets(sim, Ip(sim, a)).isEmpty());
        const QList<QPair<QString, QString>> sets = Sets(sim, Ip(sim, b));
        QCOMPARE(sets.size(), 2);
        QCOMPARE(sets[0].first, QString("AVEnc.Encode"));
        // Each set carries the device's whole original section text with only the differing key
        // changed back, so its spacing matches what ChangeStored returned.
        QVERIFY2(sets[0].second.endsWith("\"AVEnc.Encode\" : " + encode + " }"),
                 qPrintable(sets[0].second));
        QCOMPARE(sets[1].first, QString("Camera.Param.[0]"));
        QVERIFY2(sets[1].second.endsWith("\"Camera.Param.[0]\" : " + param + " }"),
                 qPrintable(sets[1].second));
        // After the apply, b's stored section is again the text from before ChangeStored.
        QCOMPARE(sim.device(b).section("Camera.Param.[0]"), param);
        QFile csv(report);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // Report rows end in CRLF: one header row plus one row per device gives 3.
        QCOMPARE(csv.readAll().count("\r\n"), 3); // the header and both devices

        // Resumed from its journal, the run sends nothing again.
        const CliRun resumed =
            Cli({"apply", "--template", file, "--resume", journal, "--yes", "--format", "json"});
        // No targets are given, so they come from the journal. Both lines are marked as resumed,
        // and b's set count stays at the 2 sent earlier.
        QCOMPARE(resumed.status, 0);
        lines = Objects(resumed.out);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0]["resumed"].toBool() && lines[1]["resumed"].toBool());
        QCOMPARE(Sets(sim, Ip(sim, b)).size(), 2);

        // Once applied, both devices match the template again, so the audit exits with 0.
        QCOMPARE(Cli(audit).status, 0);
    }

    // The fault on b makes its writes to Camera.Param.[0] not take, so the read-back after an
    // apply still shows the changed value. The NetWork.RTSP change, by contrast, is restored.
    void writeThatDoesNotTake() {
        devsim::Simulator sim;
        const int a = AddDevice(sim, "camera,ip=127.0.0.192,tcp=0");
        const int b = AddDevice(sim, "camera,ip=127.0.0.193,tcp=0");
        sim.device(b).setFaults(FaultsOf("keep=Camera.Param.[0]"));
        VERIFY_STARTS(sim);
        const QString file = dir.filePath("kept.json");
        // --sections limits the capture to a comma-separated list, which keeps this file to the
        // faulted section and one that is not faulted.
        QCOMPARE(Cli({"template", "capture", Target(sim, a), file, "--sections",
                      "Camera.Param.[0],NetWork.RTSP"})
                     .status,
                 0);
        ChangeStored(sim, b, "Camera.Param.[0]", "\"AeSensitivity\" : 5", "\"AeSensitivity\" : 2");
        ChangeStored(sim, b, "NetWork.RTSP", "\"Port\" : 554", "\"Port\" : 8554");

        const CliRun r =
            Cli({"apply", "--template", file, Target(sim, b), "--yes", "--format", "json"});
        QCOMPARE(r.status, 3);
        const QList<QJsonObject> lines = Objects(r.out);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0]["outcome"].toString(), QString("not-verified"));
        // The default of true makes a missing "verified" field fail this comparison rather than
        // pass it.
        QCOMPARE(lines[0]["verified"].toBool(true), false);
        QCOMPARE(Differences(lines[0]["notVerified"].toArray()),
                 QStringList({"Camera.Param.[0] AeSensitivity 2 5"}));
        // The RTSP port, which did take, is back at 554 and so is not listed under notVerified.
        QVERIFY(sim.device(b).section("NetWork.RTSP").contains("\"Port\" : 554"));

        const CliRun table = Cli({"apply", "--template", file, Target(sim, b), "--yes"});
        QCOMPARE(table.status, 3);
        QVERIFY2(table.out.contains(Target(sim, b).leftJustified(22) +
                                    " not verified\n"
                                    "    Camera.Param.[0] AeSensitivity: 2 -> 5\n"),
                 qPrintable(table.out));
    }

    void recorderAgainstCameraTemplate() {
        devsim::Simulator sim;
        const int cam = AddDevice(sim, "camera,ip=127.0.0.194,tcp=0");
        const int nvr = AddDevice(sim, "nvr4,ip=127.0.0.195,tcp=0");
        VERIFY_STARTS(sim);
        const QString file = dir.filePath("camera.json");
        QCOMPARE(Cli({"template", "capture", Target(sim, cam), file}).status, 0);
        // With a device nobody answers for: its line says it could not be read.
        const CliRun r = Cli(
            {"audit", "--template", file, Target(sim, nvr), "127.0.0.199:9", "--format", "json"});
        QCOMPARE(r.status, 3);
        const QList<QJsonObject> lines = Objects(r.out);
        QCOMPARE(lines.size(), 2);
        QVERIFY(!lines[1]["ok"].toBool());
        QCOMPARE(lines[1]["outcome"].toString(), QString("no-answer"));
        QCOMPARE(lines[1]["differences"].toArray(), QJsonArray());
        QCOMPARE(lines[0]["kind"].toString(), QString("recorder"));
        QStringList sections;
        // Entries without "key" stand for whole sections; entries with a key name single keys.
        for (const QJsonValue& v : lines[0]["notApplicable"].toArray())
            if (!v.toObject().contains("key"))
                sections << v.toObject()["section"].toString();
        // These sections are absent on a recorder, so they are listed as not applicable; the
        // sections both kinds have, checked below, are compared instead.
        for (const char* name : {"AVEnc.Encode", "AVEnc.EncodeStaticParam", "AVEnc.VideoWidget",
                                 "Camera.ClearFog", "Camera.ParamEx.[0]"})
            QVERIFY2(sections.contains(name), qPrintable(sections.join(", ")));
        // Not asked for at all; the sections both kinds have are compared.
        for (const QJsonObject& e : sim.log().entries(Ip(sim, nvr)))
            QVERIFY(e["name"].toString() != "AVEnc.Encode");
        QVERIFY(!sections.contains("Camera.Param.[0]"));
        QVERIFY(!sections.contains("NetWork.RTSP"));
    }

    // Three hand-written templates, each fed to both apply and audit. The first holds an address
    // in NetWork.NetCommon, the second Wifi keys, and the third a value that hides a quote and a
    // comma.
    void refusedTemplates() {
        devsim::Simulator sim;
        const int a = AddDevice(sim, "camera,ip=127.0.0.196,tcp=0");
        VERIFY_STARTS(sim);
        const QByteArray head =
            "{\"format\":\"torvin-lq-template\",\"version\":1,\"kind\":\"camera\",";
        const QString address =
            Write("address.json",
                  head + "\"sections\":{\"NetWork.NetCommon\":{\"HostIP\":\"0x0A00A8C0\"}}}");
        const QString password =
            Write("password.json", head + "\"sections\":{\"NetWork.Wifi\":{\"Keys\":\"secret\"}}}");
        const QString quote = Write(
            "quote.json", head + "\"sections\":{\"NetWork.PMS\":{\"ServName\":\"a\\\", \\\"x\"}}}");
        for (const QString& file : {address, password, quote}) {
            for (const char* command : {"apply", "audit"}) {
                QStringList args = {command, "--template", file, Target(sim, a)};
                if (QByteArray(command) == "apply")
                    args << "--yes";
                const CliRun r = Cli(args);
                QCOMPARE(r.status, 2);
                // The quote file's error names its key, ServName, while the other two give the
                // general text about addresses, names and passwords.
                QVERIFY2(r.err.contains(file == quote ? "ServName" : "addresses, names, passwords"),
                         qPrintable(r.err));
            }
        }
        // A count of zero shows that all six refusals happened before the tool contacted the
        // device.
        QCOMPARE(RequestCount(sim, Ip(sim, a)), 0);
    }
};

// Runs the slots in order, so files written by one slot stay in dir for later ones.
QTEST_GUILESS_MAIN(TestTemplates)
#include "tst_templates.moc"
