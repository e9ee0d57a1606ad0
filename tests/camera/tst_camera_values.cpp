/*
 * Checks the pure conversions behind the camera page: capability masks turned into resolution,
 * snapshot and compression lists, fixed item lists, profile and level, the two-list smart-coding
 * setting, shutter, overlay colour and position texts, and the track-bar table. Each data-driven
 * slot pairs a _data table with a body that fetches each row by QFETCH and checks it by QTEST, so
 * every row runs and reports as its own case. Bad device text is expected to raise ConversionError
 * rather than give a partial result.
 */
#include "pages/CameraValues.h"
#include "protocol/Errors.h"
#include "protocol/JsonText.h"

#include <QTest>

namespace {

// A capability text with the main mask, a sub-stream list and the main stream's
// compression mask, in the device's spacing.
QString Capability(const QString& mainMask, const QStringList& extraMasks,
                   const QString& compressionMask = "0x00000180") {
    // Each sub-stream mask is wrapped in quotes so the list reads as a JSON array of strings,
    // nested inside the outer ExImageSizePerChannelEx array.
    QStringList quoted;
    for (const QString& m : extraMasks)
        quoted << '"' + m + '"';
    // Only the main stream's compression mask varies; the snapshot stream's mask is 0x00000020 in
    // every capability built here.
    return "\"EncodeCapability\" : { \"EncodeInfo\" : [ { \"CompressionMask\" : \"" +
           compressionMask +
           "\", \"StreamType\" : \"MAIN_STREAM\" }, { \"CompressionMask\" : \"0x00000020\", "
           "\"StreamType\" : \"SNAP_STREAM\" } ], \"ExImageSizePerChannelEx\" : [ [ " +
           quoted.join(", ") + " ] ], \"ImageSizePerChannel\" : [ \"" + mainMask + "\" ] }";
}

// 32 sub-stream masks, all empty but the ones given.
QStringList ExtraMasks(std::initializer_list<std::pair<int, const char*>> set) {
    // Starting from 32 zero masks gives one entry per bit of the main mask, so a main resolution
    // at bit 14 finds its sub-stream sizes at index 14.
    QStringList masks(32, "0x00000000");
    for (const auto& [at, mask] : set)
        masks[at] = mask;
    return masks;
}

} // namespace

class TestCameraValues : public QObject {
    Q_OBJECT
private slots:
    // Worked example for the first rows: main mask 0x00004800 has bits 11 and 14, read as 720P and
    // 1080P; sub-stream entry 14, 0x00000048, has bits 3 and 6, read as CIF and QVGA; compression
    // 0x00000180 has bits 7 and 8, read as H.264 and H.265. The snapshot list merges the
    // sub-stream sizes with the main ones.
    void capabilityLists_data() {
        QTest::addColumn<QString>("capability");
        QTest::addColumn<QString>("main");
        QTest::addColumn<QStringList>("mains");
        QTest::addColumn<QStringList>("extras");
        QTest::addColumn<QStringList>("snaps");
        QTest::addColumn<QStringList>("compressions");
        const QString cap =
            Capability("0x00004800", ExtraMasks({{0, "0x00000001"}, {14, "0x00000048"}}));
        // The chosen main size 1080P sits at bit 14, so its sub-stream list is entry 14.
        QTest::newRow("1080P main: entry 14")
            << cap << "1080P" << QStringList{"720P", "1080P"} << QStringList{"CIF", "QVGA"}
            << QStringList{"CIF", "QVGA", "720P", "1080P"} << QStringList{"H.264", "H.265"};
        // The main size is matched without regard to case: "1080p" gives the same lists as
        // "1080P".
        QTest::newRow("size in other letters")
            << cap << "1080p" << QStringList{"720P", "1080P"} << QStringList{"CIF", "QVGA"}
            << QStringList{"CIF", "QVGA", "720P", "1080P"} << QStringList{"H.264", "H.265"};
        // With no main size chosen, entry 0, whose only bit 0 reads as D1, gives the sub-stream
        // sizes.
        QTest::newRow("no main size: entry 0")
            << cap << "" << QStringList{"720P", "1080P"} << QStringList{"D1"}
            << QStringList{"D1", "720P", "1080P"} << QStringList{"H.264", "H.265"};
        // A name not in the resolution list falls back to entry 0, as an empty one does.
        QTest::newRow("unknown size: entry 0")
            << cap << "2K" << QStringList{"720P", "1080P"} << QStringList{"D1"}
            << QStringList{"D1", "720P", "1080P"} << QStringList{"H.264", "H.265"};
        // A size both streams have is listed once for snapshots; the highest bits too.
        QTest::newRow("shared size, last bits")
            << Capability("0xC0000800", ExtraMasks({{11, "0x00000808"}}), "0x00000020") << "720P"
            << QStringList{"720P", "5M_N", "4K_N"} << QStringList{"CIF", "720P"}
            << QStringList{"CIF", "720P", "5M_N", "4K_N"} << QStringList{"MJPG"};
    }
    // CapabilityListsFrom takes the resolution and compression names as arguments, so bit n of a
    // mask names entry n of those lists.
    void capabilityLists() {
        QFETCH(QString, capability);
        QFETCH(QString, main);
        const CapabilityLists lists =
            CapabilityListsFrom(capability, main, ResolutionNames(), CompressionNames());
        QTEST(lists.mainResolutions, "mains");
        QTEST(lists.extraResolutions, "extras");
        QTEST(lists.snapSizes, "snaps");
        QTEST(lists.compressions, "compressions");
    }

    // Each row holds one defect in otherwise valid capability text; the body checks only that the
    // conversion throws.
    void capabilityErrors_data() {
        QTest::addColumn<QString>("capability");
        // Three sub-stream entries leave no entry 14 for 1080P, so the lookup is refused.
        QTest::newRow("sub-stream list too short for 1080P")
            << Capability("0x00004800", {"0x00000001", "0x00000002", "0x00000004"});
        // 0x00000200 is bit 9, while CompressionNames has nine entries, indices 0 to 8, so that
        // bit has no name.
        QTest::newRow("compression bit past the names")
            << Capability("0x00004800", ExtraMasks({}), "0x00000200");
        // Masks need the 0x prefix and hexadecimal digits only; either defect is refused.
        QTest::newRow("mask without 0x") << Capability("00004800", ExtraMasks({}));
        QTest::newRow("mask with other letters") << Capability("0x0000G800", ExtraMasks({}));
        // Renaming the key removes ImageSizePerChannel while everything else stays, so a missing
        // main list alone causes the error.
        QTest::newRow("no main list") << QString(Capability("0x00004800", ExtraMasks({})))
                                             .replace("ImageSizePerChannel\"", "X\"");
    }
    void capabilityErrors() {
        QFETCH(QString, capability);
        QVERIFY_THROWS_EXCEPTION(
            ConversionError,
            CapabilityListsFrom(capability, "1080P", ResolutionNames(), CompressionNames()));
    }

    void itemLists() {
        QCOMPARE(ResolutionNames().size(), 32);
        QCOMPARE(CompressionNames().size(), 9);
        QCOMPARE(FrameRateItems("PAL").last(), QString("25"));
        // FrameRateItems gives 30 entries only for exactly "NTSC"; empty text, "PAL" and
        // lower-case "ntsc" give 25.
        QCOMPARE(FrameRateItems("").size(), 25);
        QCOMPARE(FrameRateItems("NTSC").size(), 30);
        QCOMPARE(FrameRateItems("ntsc").size(), 25); // only the exact text
        QCOMPARE(MainBitRateItems(),
                 QStringList({"2048", "4096", "6144", "8192", "10240", "12288", "14336", "16384"}));
        QCOMPARE(ExtraBitRateItems(), QStringList({"512", "1024", "1536", "2048"}));
        // The first flag gives all six items whatever the second is; the second flag alone adds
        // only the fourth item.
        QCOMPARE(DayNightItems(true, false),
                 QStringList({"авто", "цвет", "ч/б", "умная тревога", "умная регул.", "умная ик"}));
        QCOMPARE(DayNightItems(false, true), QStringList({"авто", "цвет", "ч/б", "умная тревога"}));
        QCOMPARE(DayNightItems(false, false), QStringList({"авто", "цвет", "ч/б"}));
    }

    void profileAndLevel() {
        // ProfileIndex maps the texts "1" to "3" onto indices 0 to 2; "0", "4", empty text and a
        // word all throw.
        QCOMPARE(ProfileIndex("1"), 0);
        QCOMPARE(ProfileIndex("3"), 2);
        for (const char* bad : {"0", "4", "", "high"})
            QVERIFY_THROWS_EXCEPTION(ConversionError, ProfileIndex(bad));
        // LevelForProfile gives 51, 41 and 40 for indices 0 to 2, and 0 for -1.
        QCOMPARE(QList<int>({LevelForProfile(0), LevelForProfile(1), LevelForProfile(2),
                             LevelForProfile(-1)}),
                 QList<int>({51, 41, 40, 0}));
    }

    // Each section has a Smart264PlusV2 list and a Smart264V2 list; entry 0 of each is the main
    // stream, entry 1 the sub-stream. A stream's choice is 2 when its Plus flag is 1, else 1 when
    // its plain flag is true, else 0.
    void smartV2_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<int>("main");
        QTest::addColumn<int>("extra");
        auto text = [](const char* plus, const char* smart) {
            return QString("\"AVEnc.SmartH264V2.[0]\" : { \"Smart264PlusV2\" : [ %1 ], "
                           "\"Smart264V2\" : [ %2 ] }")
                .arg(plus, smart);
        };
        // "Smart+" wins over "Smart"; entry 0 is the main stream.
        QTest::newRow("plus and smart")
            << text("{ \"SmartH264Plus\" : 1 }, { \"SmartH264Plus\" : 0 }",
                    "{ \"SmartH264\" : true }, { \"SmartH264\" : true }")
            << 2 << 1;
        QTest::newRow("smart main only")
            << text("{ \"SmartH264Plus\" : 0 }, { \"SmartH264Plus\" : 0 }",
                    "{ \"SmartH264\" : true }, { \"SmartH264\" : false }")
            << 1 << 0;
        QTest::newRow("plus sub-stream")
            << text("{ \"SmartH264Plus\" : 0 }, { \"SmartH264Plus\" : 1 }",
                    "{ \"SmartH264\" : false }, { \"SmartH264\" : false }")
            << 0 << 2;
        // With only one entry per list, both choices come back -1.
        QTest::newRow("one entry each: nothing")
            << text("{ \"SmartH264Plus\" : 1 }", "{ \"SmartH264\" : true }") << -1 << -1;
    }
    void smartV2() {
        QFETCH(QString, section);
        const SmartChoice c = SmartV2Choice(section);
        QTEST(c.main, "main");
        QTEST(c.extra, "extra");
    }

    // Writing is the reverse of reading: choice 2 sets Plus to 1, choice 1 sets the plain flag
    // true, and 0 or -1 leave both off.
    void smartV2Written() {
        // Main 2 gives Plus 1; sub 1 gives Plus 0.
        QCOMPARE(SmartPlusV2Text(2, 1),
                 QString(" { \"SmartH264Plus\" : 1 }, { \"SmartH264Plus\" : 0 } "));
        // Main 2 writes the plain flag false since Plus already carries it; sub 1 writes it true.
        QCOMPARE(SmartV2Text(2, 1),
                 QString(" { \"SmartH264\" : false }, { \"SmartH264\" : true } "));
        QCOMPARE(SmartV2Text(-1, 0),
                 QString(" { \"SmartH264\" : false }, { \"SmartH264\" : false } "));
        // Written over the device's lists, everything else stays.
        QString kept =
            "\"AVEnc.SmartH264V2.[0]\" : { \"Smart264PlusV2\" : [ { \"SmartH264Plus\" : 0 }, "
            "{ \"SmartH264Plus\" : 0 } ], \"Smart264V2\" : [ { \"SmartH264\" : true }, "
            "{ \"SmartH264\" : false } ] }";
        // Only Smart264PlusV2 is replaced; the device's Smart264V2 list, main true and sub false,
        // remains. Main reads 2 because Plus wins over the plain true left in place; sub stays 0.
        JsonFieldSet(kept, "", "", "Smart264PlusV2", SmartPlusV2Text(2, 0));
        QCOMPARE(SmartV2Choice(kept).main, 2);
        QCOMPARE(SmartV2Choice(kept).extra, 0);
    }

    // ShutterIndex accepts decimal and 0x-prefixed text: "4" gives item 2, "0x00000002" item 1,
    // "7" item 3; ShutterValue turns item 3 back into 6.
    void shutter() {
        QCOMPARE(ShutterIndex("4"), 2);          // "средний"
        QCOMPARE(ShutterIndex("0x00000002"), 1); // the devices send it in hexadecimal
        QCOMPARE(ShutterIndex("7"), 3);
        QCOMPARE(ShutterItems().at(ShutterIndex("4")), QString("средний"));
        QCOMPARE(ShutterValue(3), 6); // "высокий"
        // JsonField with a value returns the text with EsShutter replaced, in the device's
        // eight-digit hexadecimal form: 6 becomes "0x00000006".
        QCOMPARE(JsonField("{ \"EsShutter\" : \"0x00000002\" }", "", "", "EsShutter",
                           QString::number(ShutterValue(3))),
                 QString("{ \"EsShutter\" : \"0x00000006\" }"));
    }

    void overlayColour() {
        // OverlayRgb keeps the low 24 bits and drops the top byte; hex digits may be in either
        // case.
        QCOMPARE(OverlayRgb("0x80FF0000"), 0xFF0000u); // alpha ignored
        QCOMPARE(OverlayRgb("0x00ff0000"), 0xFF0000u);
        QCOMPARE(OverlayRgb("0xF0123456"), 0x123456u);
        // FrontColorText writes alpha FF and eight upper-case hex digits: 0x000001 becomes
        // "0xFF000001".
        QCOMPARE(FrontColorText(0xFF0000), QString("0xFFFF0000"));
        QCOMPARE(FrontColorText(0xabcdef), QString("0xFFABCDEF"));
        QCOMPARE(FrontColorText(0x000001), QString("0xFF000001"));
        // Refused: empty text, six digits, ten digits without 0x, and a non-hex digit.
        for (const char* bad : {"", "0xFF0000", "FFFF0000FF", "0xFFFF00G0"})
            QVERIFY_THROWS_EXCEPTION(ConversionError, OverlayRgb(bad));
    }

    // Item 1 is each overlay's own default place, items 2 to 5 the four corners with 0 or 8000 per
    // axis, 0 any other place, and -1 text that is not four numbers.
    void positions_data() {
        QTest::addColumn<QString>("relativePos");
        QTest::addColumn<bool>("time");
        QTest::addColumn<int>("item");
        QTest::newRow("name default") << " 570, 7552, 255, 24 " << false << 1;
        QTest::newRow("time default") << " 5166, 512, 255, 24 " << true << 1;
        // The time's default place read for the channel name is not the name's default, so it
        // falls to item 0.
        QTest::newRow("name at the time's place") << " 5166, 512, 255, 24 " << false << 0;
        QTest::newRow("top left") << " 0, 0, 0, 0 " << true << 2;
        QTest::newRow("bottom left") << " 0, 8000, 0, 0 " << false << 3;
        QTest::newRow("top right") << " 8000, 0, 0, 0 " << false << 4;
        QTest::newRow("bottom right") << " 8000, 8000, 0, 0 " << true << 5;
        QTest::newRow("elsewhere") << " 10, 10, 0, 0 " << false << 0;
        QTest::newRow("three entries") << " 0, 0, 0 " << false << -1;
        QTest::newRow("nothing") << "" << true << -1;
    }
    void positions() {
        QFETCH(QString, relativePos);
        QFETCH(bool, time);
        QTEST(PositionIndex(relativePos, time ? Overlay::Time : Overlay::ChannelName), "item");
    }

    // PositionText undoes PositionIndex for items 1 to 5; items 0 and -1 give empty text.
    void positionWritten() {
        QCOMPARE(PositionText(1, Overlay::ChannelName), QString(" 570, 7552, 255, 24 "));
        QCOMPARE(PositionText(1, Overlay::Time), QString(" 5166, 512, 255, 24 "));
        QCOMPARE(PositionText(5, Overlay::Time), QString(" 8000, 8000, 0, 0 "));
        QCOMPARE(PositionText(0, Overlay::Time), QString()); // "Не менять"
        QCOMPARE(PositionText(-1, Overlay::Time), QString());
        // Every item reads back as itself.
        for (int i = 1; i <= 5; ++i)
            for (Overlay o : {Overlay::ChannelName, Overlay::Time})
                QCOMPARE(PositionIndex(PositionText(i, o), o), i);
        // A non-numeric entry throws instead of being read as a place.
        QVERIFY_THROWS_EXCEPTION(ConversionError,
                                 PositionIndex(" 570, x, 255, 24 ", Overlay::Time));
    }

    // CameraTrackBar looks a slider up by name in the table of nine; a name not in it, such as
    // PTZStepTrackBar, gives null.
    void trackBarTable() {
        QCOMPARE(CameraTrackBars().size(), 9);
        const TrackBarDef* t = CameraTrackBar("DncThrTrackBar");
        QVERIFY(t);
        QCOMPARE(QList<int>({t->min, t->max}), QList<int>({10, 50}));
        QCOMPARE(QString::fromUtf8(t->prefix), QString("Переключ: "));
        QVERIFY(!CameraTrackBar("PTZStepTrackBar"));
    }
};

// QTEST_MAIN creates the application object and runs each private slot in declaration order.
QTEST_MAIN(TestCameraValues)
#include "tst_camera_values.moc"
