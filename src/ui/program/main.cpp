#include "ui/GuardedApplication.h"
#include "ui/Language.h"
#include "ui/TerminationSignals.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

int main(int argc, char* argv[]) {
    // The video panel is a native window; its siblings need not be.
    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Torvin_LQ"));
    // Ties the window to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("torvin-lq"));
    // Taken before anything else (the video's SDL) could take them.
    TerminationSignals ends;
    // The texts are translated as they are made: the translator comes before the window.
    ProgramLanguage::Install(ProgramLanguage::ChooseAtStart());
    TForm1 form(nullptr, TForm1::Start::FirstPageFirst);
    QObject::connect(&ends, &TerminationSignals::received, &form, &TForm1::EndBySignal);
    form.show();
    // The icon theme is searched once the window is up: the search takes longer than
    // anything else the window needs before it appears.
    QTimer::singleShot(0, &form, [] {
        QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("torvin-lq")));
    });
    return app.exec();
}
