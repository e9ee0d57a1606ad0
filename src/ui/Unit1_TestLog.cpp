/*
 * Builds the log and test tabs of the main window and handles their buttons. BuildLogTab fills
 * TabSheet8 with a read-only, unwrapped log area above a row of log controls. BuildTestTab fills
 * TabSheet7 with two rows of command fields, two named text areas side by side and a result area
 * below. The log handlers clear LogMemo1 or write its text to a dated file. The test handlers
 * compare Memo1 with Memo2, either line by line through CompareStrings or as two blocks of missing
 * lines through MissingLines, and write the result into CompareMemo. Both builders must run before
 * any handler, since the handlers use the widget pointers the builders set.
 */
#include "ui/Unit1.h"

#include "protocol/Packet.h"

#include "app/DatedFileName.h"
#include "app/TextCompare.h"
#include "maintenance/DeviceTransfer.h"
#include "protocol/Errors.h"
#include "ui/Prompts.h"
#include "ui/TextAreas.h"
#include "ui/Widgets.h"

#include <QFileInfo>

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
    // With no wrapping, each logged line stays one row. With the vertical bar always shown, the
    // text width does not change once the log grows past one screen.
    LogMemo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    LogMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Stretch factor 1 gives the log all the height the button row below does not take.
    page->addWidget(LogMemo1, 1);
    auto* row = new QHBoxLayout;
    LogEnable = Named<QCheckBox>("LogEnable", LogPageText::tr("Лог"));
    Button2 = Named<QPushButton>("Button2", LogPageText::tr("Clear"));
    SaveLogButton = Named<QPushButton>("SaveLogButton", LogPageText::tr("Save Log"));
    row->addWidget(LogEnable);
    // The stretch pushes the buttons to the right end and leaves the check box alone at the left.
    row->addStretch(1);
    row->addWidget(Button2);
    row->addWidget(SaveLogButton);
    SaveResultsButton = Named<QPushButton>("SaveResultsButton", LogPageText::tr("Save Results"));
    row->addWidget(SaveResultsButton);
    page->addLayout(row);
}

void TForm1::BuildTestTab() {
    auto* page = new QVBoxLayout(TabSheet7);
    page->setContentsMargins(4, 4, 4, 4);

    auto* cmds = new QGridLayout;
    // The command fields start with a read of the digital channels and of the abilities.
    EditCmd = Named<QLineEdit>("EditCmd", QString::fromLatin1(SectionNames::RemoteDevices));
    EditCmdNumb = Named<QLineEdit>("EditCmdNumb", QString::fromLatin1(MsgId::ConfigGet));
    EditCmd1 = Named<QLineEdit>("EditCmd1", QString::fromLatin1(SectionNames::Abilities));
    EditCmdNumb1 = Named<QLineEdit>("EditCmdNumb1", QString::fromLatin1(MsgId::Ability));
    ReadButton = Named<QPushButton>("ReadButton", TestPageText::tr("Read"));
    WriteButton = Named<QPushButton>("WriteButton", TestPageText::tr("Write"));
    ReadButton1 = Named<QPushButton>("ReadButton1", TestPageText::tr("Read"));
    WriteButton1 = Named<QPushButton>("WriteButton1", TestPageText::tr("Write"));
    SeparateText = Named<QCheckBox>("SeparateText", TestPageText::tr("Separate"));
    StartStream = Named<QPushButton>("StartStream", TestPageText::tr("Start audio stream"));
    // Each name field is paired with its message-id field in one grid row, and rows 0 and 1 each
    // have their own Read and Write buttons in columns 2 and 3.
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
    // Only this pair (stretch 2) and CompareMemo (stretch 1) stretch, so the two inputs get two
    // thirds of the spare height and the result area one third.
    page->addLayout(texts, 2);

    auto* buttons = new QHBoxLayout;
    TrueCheck = Named<QCheckBox>("TrueCheck", TestPageText::tr("True"));
    CompareButton = Named<QPushButton>("CompareButton", TestPageText::tr("Compare strings"));
    Button1 = Named<QPushButton>("Button1", TestPageText::tr("Compare parameters"));
    ClearButton = Named<QPushButton>("ClearButton", TestPageText::tr("Clear"));
    buttons->addWidget(TrueCheck);
    buttons->addStretch(1);
    buttons->addWidget(CompareButton);
    buttons->addWidget(Button1);
    buttons->addWidget(ClearButton);
    page->addLayout(buttons);

    CompareMemo = Named<QPlainTextEdit>("CompareMemo");
    page->addWidget(CompareMemo, 1);
}

void TForm1::Button2Click() {
    LogMemo1->clear();
}

void TForm1::SaveLogButtonClick() {
    // An empty log gives a warning and returns before a name is made, so no empty file is written.
    if (LogMemo1->document()->isEmpty()) {
        prompts().Message(this, Prompts::Warning, LogPageText::tr("Нет данных для сохранения"));
        return;
    }
    // The arguments are the same as in DownloadOPLogButtonClick, so the window log and the device
    // log are named the same way.
    const QString path =
        DatedFileName(true, QStringLiteral("log"), HardWare->text(), CloudID->text());
    QString text = LogMemo1->toPlainText();
    // Each LF becomes CR LF, and one more CR LF is appended so the file ends with a line break:
    // "a\nb" is written as "a\r\nb\r\n", in the system's local 8-bit encoding.
    text.replace(u'\n', QStringLiteral("\r\n"));
    try {
        WriteFileAtomically(path, text.toLocal8Bit() + "\r\n");
    } catch (const FileError& e) {
        // A failed write keeps the session open, and no status line is set.
        ShowFailure(e, FailureEffect::SessionStays, MainWindowText::tr("Не удалось записать файл"));
        return;
    }
    // The status line shows only the file name, without its folder.
    LogStatusBar(LogPageText::tr("Файл лог: %1").arg(QFileInfo(path).fileName()));
}

void TForm1::ClearButtonClick() {
    CompareMemo->clear();
    Memo1->clear();
    Memo2->clear();
}

void TForm1::CompareButtonClick() {
    // Earlier results are cleared, then each line returned by CompareStrings becomes one line of
    // CompareMemo.
    CompareMemo->clear();
    for (const QString& line : CompareStrings(Memo1->toPlainText(), Memo2->toPlainText()))
        CompareMemo->appendPlainText(line);
}

void TForm1::Button1Click() {
    // A row of 30 hyphens frames and separates the two result blocks.
    const QString hyphens(30, u'-');
    // add drops one trailing CR LF and turns the rest into LF, because appendPlainText starts its
    // own paragraph: "x\r\ny\r\n" is appended as "x\ny". The empty check uses the original text,
    // so an empty string adds nothing, while "\r\n" still adds one empty line.
    auto add = [this](const QString& text) {
        QString t = text;
        if (t.endsWith(QStringLiteral("\r\n")))
            t.chop(2);
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (!text.isEmpty())
            CompareMemo->appendPlainText(t);
    };
    CompareMemo->clear();
    add(hyphens);
    // The first block holds what MissingLines returns for Memo1 against Memo2 under the Edit1 and
    // Edit2 names. The second block swaps both the texts and the names.
    add(TestPageText::tr("Есть в %1 и нет в %2").arg(Edit1->text(), Edit2->text()));
    // TrueCheck's state goes to both MissingLines calls, so the two blocks use the same option.
    add(MissingLines(Memo1->toPlainText(), Memo2->toPlainText(), TrueCheck->isChecked()));
    add(hyphens);
    add(TestPageText::tr("Есть в %1 и нет в %2").arg(Edit2->text(), Edit1->text()));
    add(MissingLines(Memo2->toPlainText(), Memo1->toPlainText(), TrueCheck->isChecked()));
    add(hyphens);
}
