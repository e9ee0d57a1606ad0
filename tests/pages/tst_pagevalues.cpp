/*
 * Tests the pure value conversions behind the settings pages without any network or window. These
 * include time-zone text to and from the device's timeMin minutes, run time in minutes shown as
 * minutes or hours, and the merged return code of a multi-section save. Section names for cameras
 * and recorders are also covered, as are the fixed layouts of the login and set-config request
 * texts and the binary datagram for an address change by UDP. Data-driven cases pair a _data
 * method with its test.
 */
#include "discovery/UdpAddressChange.h"
#include "pages/PageValues.h"
#include "pages/Sections.h"
#include "protocol/Errors.h"
#include "protocol/JsonText.h"
#include "session/DeviceSession.h"

#include <QTest>

class TestPageValues : public QObject {
    Q_OBJECT
private slots:
    void timeZoneShown_data() {
        QTest::addColumn<QString>("timeMin");
        QTest::addColumn<QString>("shown");
        // timeMin has the opposite sign to the shown offset: -180 minutes shows as +03:00, and 210
        // shows as -03:30.
        QTest::newRow("UTC+3") << "-180"
                               << "+03:00";
        QTest::newRow("UTC-5") << "300"
                               << "-05:00";
        QTest::newRow("UTC-3:30") << "210"
                                  << "-03:30";
        QTest::newRow("UTC+5:45") << "-345"
                                  << "+05:45";
        QTest::newRow("UTC") << "0"
                             << "00:00";
        QTest::newRow("half hour") << "-30"
                                   << "+00:30";
        // The 32-bit hexadecimal form must show the same text as "-180".
        QTest::newRow("hexadecimal") << "0xFFFFFF4C"
                                     << "+03:00";
        // A device that sends no "timeMin" reads as -1, like any missing number.
        QTest::newRow("missing") << ""
                                 << "+00:01";
    }
    void timeZoneShown() {
        QFETCH(QString, timeMin);
        QFETCH(QString, shown);
        // TimeZoneText turns the device's minutes into the shown offset, one row of data at a
        // time.
        QCOMPARE(TimeZoneText(timeMin), shown);
    }

    void timeZoneWritten_data() {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("timeMin");
        QTest::newRow("-03:30") << "-03:30"
                                << "210";
        QTest::newRow("+05:45") << "+05:45"
                                << "-345";
        QTest::newRow("+03:00") << "+03:00"
                                << "-180";
        // Both "+00:00" and "00:00" are written back as "-0", keeping the sign.
        QTest::newRow("+00:00") << "+00:00"
                                << "-0";
        QTest::newRow("00:00") << "00:00"
                               << "-0";
    }
    void timeZoneWritten() {
        QFETCH(QString, shown);
        QFETCH(QString, timeMin);
        // TimeMinText is the reverse of TimeZoneText for the shown forms listed above.
        QCOMPARE(TimeMinText(shown), timeMin);
        // Back in the device's hexadecimal form when it sent that.
        if (shown == "+03:00")
            QCOMPARE(JsonField("{ \"timeMin\" : \"0x00000000\" }", "", "", "timeMin",
                               TimeMinText(shown)),
                     QString("{ \"timeMin\" : \"0xFFFFFF4C\" }"));
    }

    void timeZoneErrors() {
        // Text that is not a number or an offset throws ConversionError instead of giving a
        // default; an empty offset is rejected too.
        QVERIFY_THROWS_EXCEPTION(ConversionError, TimeZoneText("abc"));
        QVERIFY_THROWS_EXCEPTION(ConversionError, TimeMinText("+3h"));
        QVERIFY_THROWS_EXCEPTION(ConversionError, TimeMinText(""));
        // The time-zone choice list holds 33 entries.
        QCOMPARE(TimeZoneItems().size(), 33);
    }

    void runTime_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        // Below 60 minutes the value shows in minutes. From 60 it shows whole hours, cut down, so
        // 149 gives 2.
        QTest::newRow("59") << "0x0000003B"
                            << "59 минут";
        QTest::newRow("60") << "0x0000003C"
                            << "1 часов";
        QTest::newRow("149") << "0x00000095"
                             << "2 часов";
        QTest::newRow("short form") << "0x3B"
                                    << "59 минут";
        // Hex values without leading zeros read the same as the padded 0x0000 forms.
        QTest::newRow("short hours") << "0x95"
                                     << "2 часов";
    }
    void runTime() {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QCOMPARE(RunTimeText(value), shown);
    }

    void runTimeErrors() {
        // The 0x prefix and at least one valid hex digit are both required.
        for (const char* bad : {"0x", "3B", "0xZZ", ""})
            QVERIFY_THROWS_EXCEPTION(ConversionError, RunTimeText(bad));
    }

    void saveOutcome() {
        SaveOutcome a;
        for (const auto& [name, ret] :
             QList<QPair<QString, QString>>{{"A", "100"}, {"B", "607"}, {"C", "100"}})
            a.Collect(name, ret);
        // The first code other than "100" sticks, even when a later section returns "100" again,
        // and F names the section that gave it.
        QCOMPARE(a.R, QString("607"));
        QCOMPARE(a.F, QString("B"));
        SaveOutcome b;
        b.Collect("A", "603");
        b.Collect("B", "107");
        // Of two codes other than "100", the first one is kept.
        QCOMPARE(b.R, QString("603"));
        SaveOutcome c;
        c.Collect("A", "");
        c.Collect("B", "100");
        // An empty return does not block a later "100".
        QCOMPARE(c.R, QString("100"));
        SaveOutcome none;
        // With nothing collected, R stays empty.
        QVERIFY(none.R.isEmpty());
    }

    void sectionNames() {
        TableString camera;
        camera.Channel = 1;
        TableString recorder;
        recorder.Channel = 4;
        // A one-channel camera uses the plain section name and ignores the index.
        QCOMPARE(SectionName(SectionId::SimplifyEncode, camera, 0), QString("Simplify.Encode"));
        // A recorder, with 4 channels, gets indexed names, and some sections also change their
        // base name.
        QCOMPARE(SectionName(SectionId::SimplifyEncode, recorder, 2),
                 QString("NetUse.DigitalEncode.[2]"));
        QCOMPARE(SectionName(SectionId::EncodeCapability, recorder, 1),
                 QString("NetUse.DigitalAbility.[1]"));
        QCOMPARE(SectionName(SectionId::CameraParam, recorder, 3), QString("Camera.Param.[3]"));
        // LocalAlarm is always index 0, whatever index is passed.
        QCOMPARE(SectionName(SectionId::LocalAlarm, recorder, 3), QString("Alarm.LocalAlarm.[0]"));
        // The table is indexed by the enum: each row stands where its id says.
        for (const SectionDef& s : SectionTable())
            QCOMPARE(&Section(s.id), &s);
    }

    void requestTexts() {
        // Members appear in a fixed order and spacing, so the request text must match exactly.
        QCOMPARE(
            LoginText("LkM7s2Ht", "admin"),
            QString("{ \"EncryptType\" : \"MD5\", \"LoginType\" : \"DVRIP-Web\", \"PassWord\" : "
                    "\"LkM7s2Ht\", \"UserName\" : \"admin\" }"));
        // The section object is inserted verbatim after Name and SessionID.
        QCOMPARE(SetRequestText("NetWork.Nat", "0x0000000A",
                                "\"NetWork.Nat\" : { \"NatEnable\" : true }"),
                 QString("{ \"Name\" : \"NetWork.Nat\", \"SessionID\" : \"0x0000000A\", "
                         "\"NetWork.Nat\" : { \"NatEnable\" : true } }"));
    }

    void udpAddressChange() {
        const QString object =
            "\"NetWork.NetCommon\" : { \"HostIP\" : \"0x0A01A8C0\", \"HostName\" : "
            "\"Камера\", \"MAC\" : \"00:12:34\" }";
        // Members strips the named object down to the text between its braces, spaces kept.
        const QString members = UdpAddressChange::Members(object);
        QCOMPARE(members, QString(" \"HostIP\" : \"0x0A01A8C0\", \"HostName\" : \"Камера\", "
                                  "\"MAC\" : \"00:12:34\" "));
        const QByteArray d =
            UdpAddressChange::Datagram("aa:bb:cc:dd:ee:ff", "admin", "tlJwpbo6", members);
        // The datagram is a 20-byte header followed by the JSON payload.
        const QByteArray payload = d.mid(20);
        QCOMPARE(d.mid(14, 2), QByteArray::fromHex("fc05"));
        // Bytes 16–17 hold the payload length, low byte first.
        const quint32 length = quint8(d[16]) | (quint8(d[17]) << 8);
        QCOMPARE(int(length), payload.size());
        // The Cyrillic name makes the UTF-8 payload longer in bytes than in characters, so the
        // length must count bytes.
        QVERIFY(payload.size() >
                QString::fromUtf8(payload).size()); // Cyrillic: bytes, not characters
        // The members are appended after the fixed fields, and the closing brace follows them
        // directly.
        QCOMPARE(
            QString::fromUtf8(payload),
            "{ \"DvrMac\" : \"aa:bb:cc:dd:ee:ff\", \"EncryptType\" : 1, \"Username\" : \"admin\", "
            "\"Password\" : \"tlJwpbo6\", " +
                members + "}");
    }
};

// No QApplication is built, since nothing here needs widgets or an event loop.
QTEST_APPLESS_MAIN(TestPageValues)
#include "tst_pagevalues.moc"
