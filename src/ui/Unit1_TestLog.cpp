#include "Unit1.h"

#include "Widgets.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

void TForm1::BuildLogTab() {
    auto* page = new QVBoxLayout(TabSheet8);
    page->setContentsMargins(4, 4, 4, 4);
    LogMemo1 = Named<QPlainTextEdit>("LogMemo1");
    LogMemo1->setReadOnly(true);
    LogMemo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    LogMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    page->addWidget(LogMemo1, 1);
    auto* row = new QHBoxLayout;
    LogEnable = Named<QCheckBox>("LogEnable", QStringLiteral("Лог"));
    Button2 = Named<QPushButton>("Button2", QStringLiteral("Clear"));
    SaveLogButton = Named<QPushButton>("SaveLogButton", QStringLiteral("Save Log"));
    row->addWidget(LogEnable);
    row->addStretch(1);
    row->addWidget(Button2);
    row->addWidget(SaveLogButton);
    page->addLayout(row);
}

void TForm1::BuildTestTab() {
    auto* page = new QVBoxLayout(TabSheet7);
    page->setContentsMargins(4, 4, 4, 4);

    auto* cmds = new QGridLayout;
    EditCmd = Named<QLineEdit>("EditCmd", QStringLiteral("NetWork.RemoteDeviceV3"));
    EditCmdNumb = Named<QLineEdit>("EditCmdNumb", QStringLiteral("1204"));
    EditCmd1 = Named<QLineEdit>("EditCmd1", QStringLiteral("SystemFunction"));
    EditCmdNumb1 = Named<QLineEdit>("EditCmdNumb1", QStringLiteral("5005"));
    ReadButton = Named<QPushButton>("ReadButton", QStringLiteral("Read"));
    WriteButton = Named<QPushButton>("WriteButton", QStringLiteral("Write"));
    ReadButton1 = Named<QPushButton>("ReadButton1", QStringLiteral("Read"));
    WriteButton1 = Named<QPushButton>("WriteButton1", QStringLiteral("Write"));
    SeparateText = Named<QCheckBox>("SeparateText", QStringLiteral("Separate"));
    StartStream = Named<QPushButton>("StartStream", QStringLiteral("Start audio stream"));
    cmds->addWidget(EditCmd, 0, 0);
    cmds->addWidget(EditCmdNumb, 0, 1);
    cmds->addWidget(ReadButton, 0, 2);
    cmds->addWidget(WriteButton, 0, 3);
    cmds->addWidget(EditCmd1, 1, 0);
    cmds->addWidget(EditCmdNumb1, 1, 1);
    cmds->addWidget(ReadButton1, 1, 2);
    cmds->addWidget(WriteButton1, 1, 3);
    cmds->addWidget(SeparateText, 2, 0);
    cmds->addWidget(StartStream, 2, 1);
    page->addLayout(cmds);

    auto* names = new QHBoxLayout;
    Edit1 = Named<QLineEdit>("Edit1");
    Edit2 = Named<QLineEdit>("Edit2");
    names->addWidget(Edit1);
    names->addWidget(Edit2);
    page->addLayout(names);

    auto* texts = new QHBoxLayout;
    Memo1 = Named<QPlainTextEdit>("Memo1");
    Memo2 = Named<QPlainTextEdit>("Memo2");
    texts->addWidget(Memo1);
    texts->addWidget(Memo2);
    page->addLayout(texts, 2);

    auto* buttons = new QHBoxLayout;
    TrueCheck = Named<QCheckBox>("TrueCheck", QStringLiteral("True"));
    CompareButton = Named<QPushButton>("CompareButton", QStringLiteral("Compare strings"));
    Button1 = Named<QPushButton>("Button1", QStringLiteral("Compare parameters"));
    ClearButton = Named<QPushButton>("ClearButton", QStringLiteral("Clear"));
    buttons->addWidget(TrueCheck);
    buttons->addStretch(1);
    buttons->addWidget(CompareButton);
    buttons->addWidget(Button1);
    buttons->addWidget(ClearButton);
    page->addLayout(buttons);

    CompareMemo = Named<QPlainTextEdit>("CompareMemo");
    page->addWidget(CompareMemo, 1);
}
