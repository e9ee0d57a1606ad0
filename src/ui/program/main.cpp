#include "Unit1.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // The video panel is a native window; its siblings need not be.
    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Torvin_LQ"));
    TForm1 form;
    form.show();
    return app.exec();
}
