// Progress of long work: the scripted object cancels at its step, the silent
// default never does, and the dialog's Cancel button stops the work.

#include "core/prompt.h"
#include "core/services/progress.h"
#include "ui/runner/dialogprompt.h"
#include "ui/runner/dialogrunner.h"
#include "ui/runner/progressdialog.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace
{
// A long operation as the program writes one: stops at the first refused step.
qint64 CountSteps(IProgress &progress, qint64 steps)
{
    // The maximum goes in before the first step, so each step can be related to the whole.
    progress.SetMaximum(steps);
    qint64 done = 0;
    for (qint64 step = 1; step <= steps; ++step) {
        // A refused step leaves the loop before it is counted: a cancel at step 4 of 10 returns 3,
        // and a run that is never refused returns the full number. With zero steps the loop does
        // not run and the result is 0.
        if (!progress.SetStep(step))
            break;
        ++done;
    }
    return done;
}
// Counts the times a widget is shown.
class CProgressShowCounter : public QObject
{
public:
    // Takes effect once installed on a widget with installEventFilter(). A show that is undone at
    // once still leaves its mark in count, which a later isVisible() would miss.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            ++count;
        // The base class returns false, so the event goes on to the widget and counting does not
        // change whether it shows.
        return QObject::eventFilter(watched, event);
    }
    int count = 0;
};
} // namespace

class TestProgress : public QObject
{
    Q_OBJECT

private slots:
    void scriptedCancelsAtItsStep_data();
    void scriptedCancelsAtItsStep();
    void silentWithoutFactory();
    void installedFactoryIsUsed();
    void dialogCancelButtonStopsTheWork();
    void dialogScalesHugeCounts();
    void questionsShowAboveTheProgress();
    void progressDueDuringAQuestionWaits();
    void messageBoxesShowAboveTheProgress();
};

// Each row pairs the step to be refused with the steps finished out of 10. As the refused step
// does not count, cancelAt 1 gives 0 and cancelAt 10 gives 9. The values -1 and 11 match no step
// from 1 to 10, so the work runs to its end.
void TestProgress::scriptedCancelsAtItsStep_data()
{
    QTest::addColumn<qint64>("cancelAt");
    QTest::addColumn<qint64>("done");
    QTest::newRow("never") << qint64(-1) << qint64(10);
    QTest::newRow("first step") << qint64(1) << qint64(0);
    QTest::newRow("step 4") << qint64(4) << qint64(3);
    QTest::newRow("last step") << qint64(10) << qint64(9);
    QTest::newRow("beyond the work") << qint64(11) << qint64(10);
}

void TestProgress::scriptedCancelsAtItsStep()
{
    QFETCH(qint64, cancelAt);
    QFETCH(qint64, done);
    CScriptedProgress progress(cancelAt);
    QCOMPARE(CountSteps(progress, 10), done);
    // Fewer than 10 finished steps means one was refused, and the object must report a cancel in
    // just those rows: with cancelAt 11 it stays uncanceled.
    QCOMPARE(progress.IsCanceled(), done < 10);
    QCOMPARE(progress.Maximum(), qint64(10));
}

void TestProgress::silentWithoutFactory()
{
    // InstallFactory() hands back the factory it replaces. It is kept here because the setting
    // outlives this test and has to be put back at the end.
    const ProgressFactory previous = Progress::InstallFactory(ProgressFactory());
    std::unique_ptr<IProgress> progress = Progress::Create("Load", "Loading", 5);
    // Create() has to give a usable object even with an empty factory.
    QVERIFY(progress);
    QCOMPARE(CountSteps(*progress, 5), qint64(5));
    QVERIFY(!progress->IsCanceled());
    Progress::InstallFactory(previous);
}

void TestProgress::installedFactoryIsUsed()
{
    QString seenTitle;
    // The lambda holds seenTitle by reference, so it must not stay installed once this function's
    // locals are gone. Putting previous back at the end takes care of that.
    const ProgressFactory previous =
        Progress::InstallFactory([&seenTitle](const QString &title, const QString &label, qint64 maximum) {
            seenTitle = title;
            auto progress = std::make_unique<CScriptedProgress>(2);
            progress->SetLabelText(label);
            progress->SetMaximum(maximum);
            return progress;
        });
    std::unique_ptr<IProgress> progress = Progress::Create("Read Log", "Reading", 4);
    QCOMPARE(seenTitle, QStringLiteral("Read Log"));
    // The cast is valid because the factory above makes a CScriptedProgress. The label shows that
    // Create() passes its second argument on.
    QCOMPARE(static_cast<CScriptedProgress &>(*progress).LabelText(), QStringLiteral("Reading"));
    // The object was made to refuse step 2, so one step of the four is finished.
    QCOMPARE(CountSteps(*progress, 4), qint64(1));
    Progress::InstallFactory(previous);
}

void TestProgress::dialogCancelButtonStopsTheWork()
{
    CProgressDialog progress("Apply", "Applying the edit", 10);
    // QProgressDialog normally waits a few seconds before it shows itself. With a duration of zero
    // the first step brings it up, and the visibility check below needs no waiting.
    progress.Dialog().setMinimumDuration(0);
    QVERIFY(progress.SetStep(1));
    QVERIFY(progress.Dialog().isVisible());
    QCOMPARE(progress.Dialog().value(), 1);
    progress.SetLabelText("Applying to item 2");
    QCOMPARE(progress.Dialog().labelText(), QStringLiteral("Applying to item 2"));

    // The search goes by type alone, so it relies on Cancel being the push button found first in
    // the dialog.
    QPushButton *cancel = progress.Dialog().findChild<QPushButton *>();
    QVERIFY(cancel);
    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY(progress.IsCanceled());
    // The work learns of the click through SetStep(): the next step is refused, and that is where
    // a loop such as CountSteps() stops.
    QVERIFY(!progress.SetStep(2));
}

void TestProgress::dialogScalesHugeCounts()
{
    // 2^40 does not fit the int that QProgressDialog counts in, so the dialog's range is the
    // largest int, 2147483647, and steps are scaled to it. Half the work, 2^39, should land near
    // 1073741823.
    const qint64 huge = qint64(1) << 40;
    CProgressDialog progress("Scan", "Scanning", huge);
    QVERIFY(progress.SetStep(huge / 2));
    const int value = progress.Dialog().value();
    QVERIFY(value > 0);
    QCOMPARE(progress.Dialog().maximum(), std::numeric_limits<int>::max());
    // The share is compared with a tolerance, so rounding in the scaling does not matter.
    QVERIFY(qAbs(double(value) / progress.Dialog().maximum() - 0.5) < 1e-6);
    QVERIFY(progress.SetStep(huge));
    // The last step must land on the maximum itself, without a rounding remainder.
    QCOMPARE(progress.Dialog().value(), progress.Dialog().maximum());
}

void TestProgress::questionsShowAboveTheProgress()
{
    CScriptedDialogRunner runner;
    CDialogRunnerScope scope(&runner);
    CProgressDialog progress("Reopen", "Reopening simulations...", 10);
    progress.Dialog().setMinimumDuration(0);
    QVERIFY(progress.SetStep(1));
    QVERIFY(progress.Dialog().isVisible());

    // The error box of the work is the one the user can answer: the modal
    // progress is out of its way while it is open, and back after it.
    bool progressHidden = false;
    bool questionShown = false;
    // Queued before Run(), this step stands in for the user while the question is open. It just
    // records what it sees, because QVERIFY returns without a value and cannot be used in a lambda
    // that returns int. Both flags start as false, so a step that is never called fails the test.
    runner.QueueDialog([&](QDialog &question) {
        progressHidden = !progress.Dialog().isVisible();
        questionShown = question.isVisible();
        return int(QDialog::Accepted);
    });
    QDialog question;
    question.setWindowTitle(QStringLiteral("Open Simulation"));
    QCOMPARE(DialogRunner::Run(question), int(QDialog::Accepted));
    QVERIFY(progressHidden);
    QVERIFY(questionShown);
    QVERIFY(progress.Dialog().isVisible());
    QVERIFY(progress.SetStep(2));
}

void TestProgress::progressDueDuringAQuestionWaits()
{
    CScriptedDialogRunner runner;
    CDialogRunnerScope scope(&runner);
    CProgressDialog progress("Reopen", "Reopening simulations...", 10);
    // Not shown yet; its time to show comes while the question is open.
    progress.Dialog().setMinimumDuration(10);
    // Step 0 gets the dialog's 10 ms wait going without showing it yet.
    QVERIFY(progress.SetStep(0));
    QVERIFY(!progress.Dialog().isVisible());
    CProgressShowCounter shows;
    progress.Dialog().installEventFilter(&shows);
    // Starts as true so that the test fails if the queued step never runs.
    bool shownOverQuestion = true;
    bool timerFired = false;
    runner.QueueDialog([&](QDialog &) {
        // The box's own timer fires meanwhile and is put aside at once.
        timerFired = QTest::qWaitFor([&shows] { return shows.count > 0; }, 60000);
        // Another round of events lets the reaction to the show finish, so the state read next is
        // the settled one.
        QCoreApplication::processEvents();
        shownOverQuestion = progress.Dialog().isVisible();
        return int(QDialog::Rejected);
    });
    QDialog question;
    DialogRunner::Run(question);
    QVERIFY(timerFired);
    QVERIFY(!shownOverQuestion);
    // After the question the work's progress shows.
    QTRY_VERIFY_WITH_TIMEOUT(progress.Dialog().isVisible(), 60000);
}

void TestProgress::messageBoxesShowAboveTheProgress()
{
    CDialogPromptService service;
    IPromptService *previous = Prompt::Install(&service);
    CProgressDialog progress("Complete Restart File", "Reopening simulations...", 10);
    progress.Dialog().setMinimumDuration(0);
    QVERIFY(progress.SetStep(1));
    QVERIFY(progress.Dialog().isVisible());

    // An error box of the work, as the modules ask: the progress is out of
    // its way while it is open, and back once it is answered.
    bool boxShown = false;
    bool progressHidden = false;
    // Prompt::Critical() below does not return until its box is answered, so the answer is
    // scheduled first. The timer fires in the event loop that the open box runs, and waits there
    // until the message box is the active modal widget.
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()), 60000);
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        boxShown = box->isVisible();
        progressHidden = !progress.Dialog().isVisible();
        // Closing the box lets Prompt::Critical() return, and the checks after it can run.
        box->done(QMessageBox::Ok);
    });
    Prompt::Critical(nullptr, QStringLiteral("Open Simulation"), QStringLiteral("Failed to open the data file"));
    Prompt::Install(previous);
    QVERIFY(boxShown);
    QVERIFY(progressHidden);
    QVERIFY(progress.Dialog().isVisible());
    QVERIFY(progress.SetStep(2));
}

QTEST_MAIN(TestProgress)
#include "tst_progress.moc"
