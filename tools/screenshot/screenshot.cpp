// Saves a picture of the whole X display: `screenshot OUT.png [DELAY_MS]`.
// Used by the demo and by developers looking at the program under Xvfb.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        fprintf(stderr, "usage: screenshot OUT.png [DELAY_MS]\n");
        return 2;
    }
    if (argc > 2)
        QThread::msleep(QByteArray(argv[2]).toULong());
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !screen->grabWindow(0).save(QString::fromLocal8Bit(argv[1]))) {
        fprintf(stderr, "screenshot: could not grab or save\n");
        return 1;
    }
    return 0;
}
