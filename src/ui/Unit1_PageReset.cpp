#include "Unit1.h"

#include "Widgets.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

void TForm1::SetDefault(const QString& PageName) {
    const bool all = PageName == QStringLiteral("Все");

    if (all) {
        WifiGroupBox->setTitle(QStringLiteral(" WiFi "));
        SetPanelText(0, QStringLiteral("Отключен"));
        SetPanelText(1, QString::fromLatin1(Packet::NoSession));
        SetPanelText(2, QStringLiteral("Telnet:"));
        LogStatusBar(QString());
        StartIP->clear();
        for (QPushButton* b : {WebSnapButton, GetSnapButton, RtspPlayButton, SaveParamButton,
                               RebootButton, VideoButton, PhotoButton})
            b->setEnabled(false);
        for (QComboBox* c : {Channel, StreamType}) {
            c->clear();
            c->setEnabled(false);
        }
    }
}
