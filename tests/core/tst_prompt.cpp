// The prompt seam: default answers without a service, scripted answers,
// batch mode that only logs, and the widget service driven like a user.

#include "core/datapack.h"
#include "core/prompt.h"
#include "frame/widgetprompt.h"

#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace
{
// Runs action on the first modal widget or pop-up that appears.
void WhenShown(const std::function<void(QWidget *)> &action)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action]() {
        QWidget *widget = QApplication::activePopupWidget();
        if (!widget)
            widget = QApplication::activeModalWidget();
        if (!widget || !widget->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        action(widget);
    });
    timer->start();
}

SPromptMessage Question()
{
    SPromptMessage message;
    message.icon = PromptIcon_Question;
    message.title = "Save Simulation";
    message.text = "Save the changes?";
    message.buttons = PromptButton_Yes | PromptButton_No | PromptButton_Cancel;
    message.defaultButton = PromptButton_Cancel;
    return message;
}
} // namespace

class TestPrompt : public QObject
{
    Q_OBJECT

private slots:
    void defaultsWithoutService();
    void scriptedAnswersAndTranscript();
    void batchModeOnlyLogs_data();
    void batchModeOnlyLogs();
    void widgetMessageBox_data();
    void widgetMessageBox();
    void widgetChoice();
    void widgetMenu();
};

void TestPrompt::defaultsWithoutService()
{
    QVERIFY(Prompt::Install(nullptr) == nullptr);
    QCOMPARE(Prompt::Message(nullptr, Question()), PromptButton_Cancel);
    SPromptFiles files;
    files.mode = PromptFile_Save;
    files.directory = "/tmp/proposed.vorna";
    QVERIFY(Prompt::Files(nullptr, files).isEmpty());
    SPromptChoice choice;
    choice.items = QStringList{"a", "b", "c"};
    choice.current = 1;
    const SPromptChoiceAnswer answer = Prompt::Choice(nullptr, choice);
    QVERIFY(answer.accepted);
    QCOMPARE(answer.index, 1);
    QCOMPARE(answer.text, QString("b"));
    choice.current = 5;
    QVERIFY(!Prompt::Choice(nullptr, choice).accepted);
    QCOMPARE(Prompt::Menu(nullptr, SPromptMenu{QStringList{"Copy", "Paste"}, QPoint()}), -1);
}

void TestPrompt::scriptedAnswersAndTranscript()
{
    CScriptedPromptService first;
    CScriptedPromptService second;
    QVERIFY(Prompt::Install(&first) == nullptr);
    QCOMPARE(Prompt::Install(&second), &first);
    QCOMPARE(Prompt::Service(), &second);

    second.QueueButton(PromptButton_No);
    second.QueueFiles(QStringList{"/data/a.vorna"});
    second.QueueMenu(1);
    CDataPack record;
    QCOMPARE(Prompt::Message(&record, Question()), PromptButton_No);
    QCOMPARE(Prompt::Message(&record, Question()), PromptButton_Cancel); // queue empty: default
    QCOMPARE(Prompt::Files(&record, SPromptFiles()), QStringList{"/data/a.vorna"});
    QCOMPARE(Prompt::Menu(&record, SPromptMenu{QStringList{"Copy", "", "Paste"}, QPoint()}), 1);
    Prompt::Critical(&record, "Item Error", "Item is not inside any simulation");

    QCOMPARE(second.Transcript().size(), 5);
    QCOMPARE(second.Transcript().at(0).title, QString("Save Simulation"));
    QCOMPARE(second.Transcript().at(0).icon, PromptIcon_Question);
    QCOMPARE(second.Transcript().at(2).kind, QString("files"));
    QCOMPARE(second.Transcript().at(3).text, QString("Copy||Paste"));
    QCOMPARE(second.Transcript().at(4).icon, PromptIcon_Critical);
    QVERIFY(first.Transcript().isEmpty());

    QCOMPARE(Prompt::Install(nullptr), &second);
    QVERIFY(Prompt::Service() != &second);
}

void TestPrompt::batchModeOnlyLogs_data()
{
    QTest::addColumn<int>("flag"); // -1 no record, 0 absent, 1 false, 2 true
    QTest::addColumn<bool>("asked");

    QTest::newRow("no record") << -1 << true;
    QTest::newRow("record without the flag") << 0 << true;
    QTest::newRow("flag false") << 1 << true;
    QTest::newRow("flag true") << 2 << false;
}

void TestPrompt::batchModeOnlyLogs()
{
    QFETCH(int, flag);
    QFETCH(bool, asked);

    CDataPack record;
    if (flag == 1)
        record.SetBool("IsBatchMode", false, true);
    if (flag == 2)
        record.SetBool("IsBatchMode", true, false);
    const CDataPack *context = flag < 0 ? nullptr : &record;
    QCOMPARE(Prompt::IsBatchMode(context), flag == 2);

    CScriptedPromptService script;
    script.QueueButton(PromptButton_Yes);
    script.QueueFiles(QStringList{"/x"});
    script.QueueChoice(SPromptChoiceAnswer{true, 2, "c"});
    script.QueueMenu(0);
    IPromptService *previous = Prompt::Install(&script);

    const PromptButton_e button = Prompt::Message(context, Question());
    const QStringList files = Prompt::Files(context, SPromptFiles());
    SPromptChoice choice;
    choice.items = QStringList{"a", "b", "c"};
    const SPromptChoiceAnswer answer = Prompt::Choice(context, choice);
    const int entry = Prompt::Menu(context, SPromptMenu{QStringList{"Copy"}, QPoint()});
    Prompt::Install(previous);

    QCOMPARE(script.Transcript().size(), asked ? 4 : 0);
    QCOMPARE(button, asked ? PromptButton_Yes : PromptButton_Cancel);
    QCOMPARE(files, asked ? QStringList{"/x"} : QStringList());
    QCOMPARE(answer.index, asked ? 2 : 0);
    QCOMPARE(entry, asked ? 0 : -1);
}

void TestPrompt::widgetMessageBox_data()
{
    QTest::addColumn<int>("press"); // a button to click, or 0 for Escape
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("expected");

    QTest::newRow("No clicked") << int(QMessageBox::No) << int(PromptButton_Yes | PromptButton_No | PromptButton_Cancel)
                                << int(PromptButton_No);
    QTest::newRow("Yes clicked") << int(QMessageBox::Yes)
                                 << int(PromptButton_Yes | PromptButton_No | PromptButton_Cancel)
                                 << int(PromptButton_Yes);
    QTest::newRow("Escape on Yes/No/Cancel") << 0 << int(PromptButton_Yes | PromptButton_No | PromptButton_Cancel)
                                             << int(PromptButton_Cancel);
    QTest::newRow("Ok only") << int(QMessageBox::Ok) << int(PromptButton_Ok) << int(PromptButton_Ok);
}

void TestPrompt::widgetMessageBox()
{
    QFETCH(int, press);
    QFETCH(int, buttons);
    QFETCH(int, expected);

    QString title;
    WhenShown([press, &title](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (!box)
            return;
        title = box->windowTitle();
        if (press == 0)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->button(static_cast<QMessageBox::StandardButton>(press))->click();
    });
    SPromptMessage message = Question();
    message.buttons = PromptButtons(buttons);
    message.defaultButton = (buttons & PromptButton_Cancel) ? PromptButton_Cancel : PromptButton_Ok;
    CWidgetPromptService service;
    QCOMPARE(int(service.AskMessage(message)), expected);
    QCOMPARE(title, QString("Save Simulation"));
}

void TestPrompt::widgetChoice()
{
    WhenShown([](QWidget *widget) {
        auto *dialog = qobject_cast<QInputDialog *>(widget);
        if (!dialog)
            return;
        dialog->setTextValue("gamma");
        dialog->accept();
    });
    SPromptChoice choice;
    choice.title = "Variable";
    choice.items = QStringList{"alpha", "beta", "gamma"};
    CWidgetPromptService service;
    const SPromptChoiceAnswer answer = service.AskChoice(choice);
    QVERIFY(answer.accepted);
    QCOMPARE(answer.index, 2);
    QCOMPARE(answer.text, QString("gamma"));

    WhenShown([](QWidget *widget) {
        if (auto *dialog = qobject_cast<QInputDialog *>(widget))
            dialog->reject();
    });
    QVERIFY(!service.AskChoice(choice).accepted);
}

void TestPrompt::widgetMenu()
{
    WhenShown([](QWidget *widget) {
        auto *menu = qobject_cast<QMenu *>(widget);
        if (!menu)
            return;
        menu->setActiveAction(menu->actions().at(2));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    CWidgetPromptService service;
    QCOMPARE(service.AskMenu(SPromptMenu{QStringList{"Copy", "", "Paste"}, QPoint(10, 10)}), 2);

    WhenShown([](QWidget *widget) {
        if (auto *menu = qobject_cast<QMenu *>(widget))
            menu->close();
    });
    QCOMPARE(service.AskMenu(SPromptMenu{QStringList{"Copy"}, QPoint(10, 10)}), -1);
}

QTEST_MAIN(TestPrompt)
#include "tst_prompt.moc"
