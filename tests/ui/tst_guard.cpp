// The program's last-resort guard: an exception that leaves an event handler is shown
// and the program goes on.
#include "FakePrompts.h"
#include "protocol/Errors.h"
#include "ui/GuardedApplication.h"

#include <QPushButton>
#include <QTest>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>

#include <optional>
#endif

class TestGuard : public QObject {
    Q_OBJECT
private slots:
    void escapedExceptionIsShownAndTheProgramGoesOn() {
#if defined(__SANITIZE_ADDRESS__)
        // The exception leaves Qt's event delivery midway, which never frees or releases
        // what it held for the click (the button's guarded pointer among them): the price
        // of the guard, not a fault of ours.
        auto abandoned = std::make_optional<__lsan::ScopedDisabler>();
#endif
        FakePrompts prompts;
        QPushButton button;
        int clicks = 0;
        connect(&button, &QPushButton::clicked, this, [&clicks] {
            if (++clicks == 1)
                throw ConversionError(QStringLiteral("'1.' is not a valid integer value"));
        });
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
#if defined(__SANITIZE_ADDRESS__)
        abandoned.reset();
#endif
        QCOMPARE(prompts.Texts(),
                 QStringList{"Внутренняя ошибка программы: '1.' is not a valid integer value"});
        // The event loop still runs: the next click is handled.
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicks, 2);
        QVERIFY(prompts.Texts().size() == 1);
    }
};

int main(int argc, char** argv) {
    GuardedApplication app(argc, argv);
    TestGuard test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_guard.moc"
