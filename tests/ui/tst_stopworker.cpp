// The window's bounded stop of a worker thread: a thread that ends in time is deleted at
// once; one that runs on is left to end by itself, free of its parent, and deleted then.
#include "ui/StopWorker.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSemaphore>
#include <QTest>
#include <QThread>

class TestStopWorker : public QObject {
    Q_OBJECT

private slots:
    void endsInTime() {
        QObject owner;
        QThread* t = QThread::create([] {
            while (!QThread::currentThread()->isInterruptionRequested())
                QThread::msleep(5);
        });
        t->setParent(&owner);
        QPointer<QThread> watched = t;
        t->start();
        QVERIFY(StopWorker(t, 5000));
        QVERIFY(!watched);
        QVERIFY(StopWorker(nullptr, 0));
    }

    // A thread that pays no heed for a while: the wait gives up at the bound, and neither
    // the owner's end nor anything else deletes the thread before it has ended.
    void leftToEndByItself() {
        auto* owner = new QObject;
        QSemaphore release;
        QThread* t = QThread::create([&release] { release.acquire(); });
        t->setParent(owner);
        QPointer<QThread> watched = t;
        t->start();
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!StopWorker(t, 100));
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(watched && watched->isRunning());
        QVERIFY(!watched->parent());
        delete owner; // would end the process were the running thread still its child
        QTest::qWait(50);
        QVERIFY(watched);
        release.release();
        QTRY_VERIFY(!watched);
    }
};

QTEST_MAIN(TestStopWorker)
#include "tst_stopworker.moc"
