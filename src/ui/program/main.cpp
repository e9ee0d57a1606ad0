#include "ui/Unit1.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[]) {
    // The video panel is a native window; its siblings need not be.
    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Torvin_LQ"));
    // Ties the window to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("torvin-lq"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("torvin-lq")));
    TForm1 form;
    form.show();
    return app.exec();
}
