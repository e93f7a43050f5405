// The widget prompt service driven like a user: message boxes, choice lists
// and pop-up menus answered by clicks and keys.

#include "core/prompt.h"
#include "frame/widgetprompt.h"

#include <QApplication>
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
    // The prompts block until they are answered, so this has to be called before the prompt: the
    // timer then fires inside the prompt's own event loop.
    auto *timer = new QTimer;
    timer->setInterval(10);
    // The action is captured by value because the caller's function object is gone by the time the
    // timer fires.
    QObject::connect(timer, &QTimer::timeout, [timer, action]() {
        QWidget *widget = QApplication::activePopupWidget();
        if (!widget)
            widget = QApplication::activeModalWidget();
        // Nothing can be answered yet, so the timer keeps running and looks again 10 ms later.
        if (!widget || !widget->isVisible())
            return;
        // Stopping before the action makes it run once even if answering processes events. The
        // timer is deleted later because its own signal is still being handled.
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

class TestWidgetPrompt : public QObject
{
    Q_OBJECT

private slots:
    void widgetMessageBox_data();
    void widgetMessageBox();
    void widgetChoice();
    void widgetMenu();
};

void TestWidgetPrompt::widgetMessageBox_data()
{
    QTest::addColumn<int>("press"); // a button to click, or 0 for Escape
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("expected");

    QTest::newRow("No clicked") << int(QMessageBox::No) << int(PromptButton_Yes | PromptButton_No | PromptButton_Cancel)
                                << int(PromptButton_No);
    QTest::newRow("Yes clicked") << int(QMessageBox::Yes)
                                 << int(PromptButton_Yes | PromptButton_No | PromptButton_Cancel)
                                 << int(PromptButton_Yes);
    // No button is clicked in this row; Escape has to come back as Cancel, not as No or as an
    // empty answer.
    QTest::newRow("Escape on Yes/No/Cancel") << 0 << int(PromptButton_Yes | PromptButton_No | PromptButton_Cancel)
                                             << int(PromptButton_Cancel);
    QTest::newRow("Ok only") << int(QMessageBox::Ok) << int(PromptButton_Ok) << int(PromptButton_Ok);
}

void TestWidgetPrompt::widgetMessageBox()
{
    QFETCH(int, press);
    QFETCH(int, buttons);
    QFETCH(int, expected);

    QString title;
    QString informative;
    WhenShown([press, &title, &informative](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (!box)
            return;
        // The box is read while it is open, into locals that outlive it, because the checks run
        // only after AskMessage has returned.
        title = box->windowTitle();
        informative = box->informativeText();
        if (press == 0)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->button(static_cast<QMessageBox::StandardButton>(press))->click();
    });
    SPromptMessage message = Question();
    message.informativeText = "Unsaved edits are lost.";
    message.buttons = PromptButtons(buttons);
    // The default has to be among the buttons shown: the "Ok only" row lacks the Cancel bit, so it
    // takes Ok instead of the Cancel set by Question.
    message.defaultButton = (buttons & PromptButton_Cancel) ? PromptButton_Cancel : PromptButton_Ok;
    CWidgetPromptService service;
    QCOMPARE(int(service.AskMessage(message)), expected);
    QCOMPARE(title, QString("Save Simulation"));
    QCOMPARE(informative, QString("Unsaved edits are lost."));
}

void TestWidgetPrompt::widgetChoice()
{
    WhenShown([](QWidget *widget) {
        auto *dialog = qobject_cast<QInputDialog *>(widget);
        if (!dialog)
            return;
        // Choosing by text must yield the position too: gamma is the third item, so the answer's
        // index is 2, counted from 0.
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

void TestWidgetPrompt::widgetMenu()
{
    WhenShown([](QWidget *widget) {
        auto *menu = qobject_cast<QMenu *>(widget);
        if (!menu)
            return;
        // Action 2 is Paste, and the answer uses the same count from 0 over all three items;
        // Return triggers the action made active here.
        menu->setActiveAction(menu->actions().at(2));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    CWidgetPromptService service;
    QCOMPARE(service.AskMenu(SPromptMenu{QStringList{"Copy", "", "Paste"}, QPoint(10, 10)}), 2);

    WhenShown([](QWidget *widget) {
        if (auto *menu = qobject_cast<QMenu *>(widget))
            menu->close();
    });
    // Closing the menu without a choice gives -1, which cannot be mistaken for index 0, the answer
    // for Copy.
    QCOMPARE(service.AskMenu(SPromptMenu{QStringList{"Copy"}, QPoint(10, 10)}), -1);
}
QTEST_MAIN(TestWidgetPrompt)
#include "tst_widgetprompt.moc"
