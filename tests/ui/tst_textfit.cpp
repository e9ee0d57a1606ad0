// The width check of the window's pictures (tools/shots/TextFit.h): a text wider than its
// widget is reported with the widget's name and both widths, one that fits is not.
#include "TextFit.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

// Builds a window with narrow widgets holding a long text and wide ones holding a short text:
// labels, buttons, combo boxes, a table header and side tabs. Once the window is exposed, each cut
// that CutTexts reports must need more width than it has and carry the long text. The sorted set
// of reported names must be exactly the five narrow ones.
class TestTextFit : public QObject {
    Q_OBJECT
private slots:
    void reportsWhatDoesNotFit() {
        const QString longText = QStringLiteral("A caption far too long for its place");
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto add = [layout](QWidget* w, const char* name, int width) {
            w->setObjectName(QString::fromLatin1(name));
            w->setFixedWidth(width);
            layout->addWidget(w);
        };
        add(new QLabel(longText), "NarrowLabel", 60);
        add(new QLabel(QStringLiteral("Fits")), "WideLabel", 300);
        add(new QPushButton(longText), "NarrowButton", 60);
        add(new QPushButton(QStringLiteral("OK")), "WideButton", 300);
        auto* narrowCombo = new QComboBox;
        // The current item is Ok, yet the long second item is reported, so every item is measured.
        narrowCombo->addItems({QStringLiteral("Ok"), longText});
        add(narrowCombo, "NarrowCombo", 80);
        auto* wideCombo = new QComboBox;
        wideCombo->addItem(QStringLiteral("Ok"));
        add(wideCombo, "WideCombo", 300);
        auto* table = new QTableWidget(0, 2);
        table->setHorizontalHeaderLabels({longText, QStringLiteral("Ok")});
        // The long header gets 40 pixels and Ok gets 100, so only the first section is cut.
        table->horizontalHeader()->resizeSection(0, 40);
        table->horizontalHeader()->resizeSection(1, 100);
        add(table, "Table", 300);
        auto* tabs = new QTabWidget;
        // The tabs sit on the east side and the height is fixed at 60 pixels, so the tab's long
        // text does not fit.
        tabs->setTabPosition(QTabWidget::East);
        tabs->addTab(new QWidget, longText);
        add(tabs, "SideTabs", 300);
        tabs->setFixedHeight(60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QStringList found;
        for (const CutText& c : CutTexts(&window)) {
            QVERIFY2(c.needed > c.available, qPrintable(c.Line()));
            QCOMPARE(c.text, longText);
            // A child is reported as its parent's name, >, and its class, as in Table >
            // QHeaderView.
            found << c.widget;
        }
        found.sort();
        QCOMPARE(found, QStringList({"NarrowButton", "NarrowCombo", "NarrowLabel",
                                     "SideTabs > QTabBar", "Table > QHeaderView"}));
    }
};

QTEST_MAIN(TestTextFit)
#include "tst_textfit.moc"
