// The yardstick for the window's start: a bare Qt window with a table, nothing else.
#include <QApplication>
#include <QHeaderView>
#include <QMainWindow>
#include <QTableWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    auto* table = new QTableWidget(20, 6, &window);
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 6; ++c)
            table->setItem(r, c, new QTableWidgetItem(QStringLiteral("%1.%2").arg(r).arg(c)));
    window.setCentralWidget(table);
    window.resize(900, 600);
    window.setWindowTitle(QStringLiteral("bare"));
    window.show();
    return app.exec();
}
