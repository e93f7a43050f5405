// The prompt service of the program's windows asks choices in the choice
// dialog through the dialog runner: the request shown as radio buttons, the
// answer given back, the default without a runner, and the question linked
// items ask when their data disagree.

#include "../core/undodoubles.h"

#include "core/prompt.h"
#include "ui/runner/dialogprompt.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace
{
// A copy of what the dialog showed, taken while it was open, so the test can compare it after the
// answer has come back. The index in on counts within options and stays -1 when no radio button is
// checked.
struct SShownChoice
{
    QString title;
    bool icon = false;
    QString question;
    QStringList options;
    int on = -1;
};

// Reads the dialog through its object names and its grid. The options are collected from column 0
// downwards, starting at row 1, so their order is the order on screen; rows without a radio button
// there are skipped and leave no gap in options.
SShownChoice ShownChoice(QDialog &dialog)
{
    SShownChoice shown;
    shown.title = dialog.windowTitle();
    shown.icon = !dialog.windowIcon().pixmap(16).isNull();
    shown.question = dialog.findChild<QLabel *>(QStringLiteral("m_pTitle"))->text();
    auto *layout = dialog.findChild<QGridLayout *>(QStringLiteral("m_pLayout"));
    for (int row = 1; row < layout->rowCount(); ++row) {
        QLayoutItem *item = layout->itemAtPosition(row, 0);
        auto *button = item ? qobject_cast<QRadioButton *>(item->widget()) : nullptr;
        if (!button)
            continue;
        // Must come before the append: the size so far is the index this button is about to get.
        // With red and green already collected and blue checked, on becomes 2, whatever grid row
        // blue sits in.
        if (button->isChecked())
            shown.on = shown.options.size();
        shown.options.append(button->text());
    }
    return shown;
}

// A step that notes the choice shown, clicks an option (none for -1) and
// presses OK or Cancel.
CScriptedDialogRunner::DialogStep AnswerChoice(SShownChoice &shown, int click, bool ok)
{
    // The step runs later, when the dialog is shown, and writes through the reference, so the
    // caller's SShownChoice must still exist then. The click and the button to press are copied.
    return [&shown, click, ok](QDialog &dialog) {
        // Taken before the click below, so on reports the option the dialog opened with and not
        // the one the step picks.
        shown = ShownChoice(dialog);
        const QList<QRadioButton *> buttons = dialog.findChildren<QRadioButton *>();
        for (QRadioButton *button : buttons) {
            // The button is found by its text, so the result does not depend on the order
            // findChildren returns. This needs options with distinct texts. An index of -1 or one
            // past the end clicks nothing.
            if (click >= 0 && click < shown.options.size() && button->text() == shown.options.at(click))
                button->click();
        }
        dialog.findChild<QPushButton *>(QLatin1String(ok ? "m_pOKB" : "m_pCancelB"))->click();
        // The same value is returned for OK and Cancel, yet the rows that press OK expect an
        // accepted answer: the outcome has to come from the button pressed, not from this value.
        return int(QDialog::Rejected);
    };
}

// The items made here share their kind and Shape and differ in Link.Data, name and linked state,
// so it is the data that two of them disagree on.
qint64 AddLinkable(CUndoTestSimulation &simulation, const QString &data, bool linked, const QString &name)
{
    const qint64 id = simulation.Add(1, QString());
    CItem *item = simulation.GetItem(id, 0);
    item->SetString(QStringLiteral("Shape"), QStringLiteral("S"), QString());
    item->SetString(QStringLiteral("Link.Data"), data, QString());
    item->SetLinked(linked);
    item->SetNamePart(name, 0);
    return id;
}
} // namespace

class TestDialogPrompt : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void choiceAnswers_data();
    void choiceAnswers();
    void withoutRunnerTheDefault();
    void linkingDisagreeingItems_data();
    void linkingDisagreeingItems();
    void linkingInBatchRunsAsksNobody();

private:
    CDialogPromptService m_service;
    CScriptedDialogRunner m_runner;
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
};

void TestDialogPrompt::initTestCase()
{
    InitializeUiResources();
}

void TestDialogPrompt::init()
{
    Prompt::Install(&m_service);
    // A fresh runner drops the steps and the transcript of the previous test; the transcript
    // checks below count on starting from empty.
    m_runner = CScriptedDialogRunner();
    m_runnerScope.reset(new CDialogRunnerScope(&m_runner));
}

void TestDialogPrompt::cleanup()
{
    m_runnerScope.reset();
    Prompt::Install(nullptr);
}

// The first three columns drive the dialog, the other four are expected. In "clicked" the dialog
// opens on 0 and green is clicked, so on is 0 but index is 1. In "cancelled" the same click is
// thrown away: index -1 and no text.
void TestDialogPrompt::choiceAnswers_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("click");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("on");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::newRow("untouched") << 0 << -1 << true << 0 << true << 0 << "red";
    QTest::newRow("the current one on") << 2 << -1 << true << 2 << true << 2 << "blue";
    QTest::newRow("clicked") << 0 << 1 << true << 0 << true << 1 << "green";
    QTest::newRow("cancelled") << 0 << 1 << false << 0 << false << -1 << "";
}

void TestDialogPrompt::choiceAnswers()
{
    QFETCH(int, current);
    QFETCH(int, click);
    QFETCH(bool, ok);
    QFETCH(int, on);
    QFETCH(bool, accepted);
    QFETCH(int, index);
    QFETCH(QString, text);
    SPromptChoice request;
    request.title = QStringLiteral("Colour");
    request.label = QStringLiteral("Which colour?");
    request.items = QStringList{"red", "green", "blue"};
    request.current = current;
    SShownChoice shown;
    // Queued before the call, because Choice returns only once the dialog has been answered; shown
    // is filled in by then.
    m_runner.QueueDialog(AnswerChoice(shown, click, ok));
    const SPromptChoiceAnswer answer = Prompt::Choice(nullptr, request);
    QCOMPARE(m_runner.Transcript(), QStringList{"dialog: Colour"});
    QCOMPARE(shown.question, QStringLiteral("Which colour?"));
    QCOMPARE(shown.options, request.items);
    QCOMPARE(shown.on, on);
    QVERIFY(!shown.icon);
    QCOMPARE(answer.accepted, accepted);
    QCOMPARE(answer.index, index);
    QCOMPARE(answer.text, text);
}

void TestDialogPrompt::withoutRunnerTheDefault()
{
    // The old scope gives its runner back first; the new one then installs none.
    m_runnerScope.reset();
    m_runnerScope.reset(new CDialogRunnerScope(nullptr));
    SPromptChoice request;
    request.title = QStringLiteral("Colour");
    request.items = QStringList{"red", "green"};
    request.current = 1;
    const SPromptChoiceAnswer answer = Prompt::Choice(nullptr, request);
    QVERIFY(answer.accepted);
    QCOMPARE(answer.index, 1);
    QCOMPARE(answer.text, QStringLiteral("green"));
    // No options: nothing to choose.
    request.items.clear();
    // The request still has current at 1, which no longer names an option, so the answer must be a
    // refusal and not the default.
    QVERIFY(!Prompt::Choice(nullptr, request).accepted);
    QVERIFY(m_runner.Transcript().isEmpty());
}

// dataOfB tells which way the data went: "group" is c's, "wall" is a's and "own" is b's, left
// alone. Choosing "Cancel link" with OK ends the same as Cancel after picking another option: no
// link and no data changed.
void TestDialogPrompt::linkingDisagreeingItems_data()
{
    QTest::addColumn<int>("click");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("dataOfB");
    QTest::newRow("cancel link") << 0 << true << false << "own";
    QTest::newRow("unify items to group") << 1 << true << true << "group";
    QTest::newRow("unify group to items") << 2 << true << true << "wall";
    QTest::newRow("dialog cancelled") << 1 << false << false << "own";
}

void TestDialogPrompt::linkingDisagreeingItems()
{
    QFETCH(int, click);
    QFETCH(bool, ok);
    QFETCH(bool, result);
    QFETCH(QString, dataOfB);
    CUndoTestHost host;
    CUndoTestSimulation simulation;
    simulation.SetSimulationId(1);
    host.Show(&simulation, {7});
    // a joins the linked group of c; b disagrees with both.
    const qint64 a = AddLinkable(simulation, QStringLiteral("wall"), false, QStringLiteral("Wall"));
    const qint64 b = AddLinkable(simulation, QStringLiteral("own"), false, QStringLiteral("Inlet"));
    const qint64 c = AddLinkable(simulation, QStringLiteral("group"), true, QStringLiteral("Outlet"));
    SShownChoice shown;
    m_runner.QueueDialog(AnswerChoice(shown, click, ok));

    // Only a and b are passed in; c is not listed, yet its data is what "Unify items to group"
    // gives to b. The title checked below carries the name of a, the first in the list.
    QCOMPARE(simulation.LinkItems({a, b}, true), result);

    QCOMPARE(shown.title, QStringLiteral("Link Items: Wall"));
    QVERIFY(shown.icon);
    QCOMPARE(shown.question, QStringLiteral("The data between the linked items must match. What would you like to do?"));
    QCOMPARE(shown.options, (QStringList{"Cancel link", "Unify items to group", "Unify group to items"}));
    QCOMPARE(shown.on, 0);
    QCOMPARE(simulation.GetItem(b, 0)->GetString(QStringLiteral("Link.Data"), QString()), dataOfB);
    QCOMPARE(simulation.GetItem(a, 0)->IsLinked(), result);
    QCOMPARE(simulation.GetItem(b, 0)->IsLinked(), result);
    QVERIFY(simulation.GetItem(c, 0)->IsLinked());
}

// A batch record never asks; without a runner the default (cancel the link)
// is taken at once as well.
void TestDialogPrompt::linkingInBatchRunsAsksNobody()
{
    // Each pass takes away one reason to ask. With the batch record set, the runner stays
    // installed, so the silence is due to the record; without it, no runner is installed and the
    // default decides.
    for (const bool batchRecord : {true, false}) {
        CUndoTestHost host;
        CUndoTestSimulation simulation;
        simulation.SetSimulationId(1);
        host.Show(&simulation, {7});
        simulation.SetBool(QStringLiteral("IsBatchMode"), batchRecord, false);
        const qint64 a = AddLinkable(simulation, QStringLiteral("one"), false, QStringLiteral("A"));
        const qint64 b = AddLinkable(simulation, QStringLiteral("two"), false, QStringLiteral("B"));
        // Nested inside the scope made in init and ended with each pass, before the next pass asks
        // for the installed runner.
        CDialogRunnerScope runner(batchRecord ? DialogRunner::Installed() : nullptr);
        QVERIFY(!simulation.LinkItems({a, b}, true));
        QVERIFY(!simulation.GetItem(a, 0)->IsLinked());
        QCOMPARE(simulation.GetItem(b, 0)->GetString(QStringLiteral("Link.Data"), QString()), QStringLiteral("two"));
    }
    QVERIFY(m_runner.Transcript().isEmpty());
}

QTEST_MAIN(TestDialogPrompt)
#include "tst_dialogprompt.moc"
