// How a loader runs the grid issues dialog: asked for by name, given the
// simulation, shown only while it reports issues, with the wait cursor
// lifted meanwhile; a rejection, a missing dialog or a missing runner end
// it at once, so neither a closed window nor the batch road loops.

#include "ui/dialogs/issuesdialoginterface.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"

#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QtTest>

namespace
{
// The dialog double just notes this id, and resolve() checks that it arrives once and unchanged.
const qint64 kIssuesSimulationId = 17;

// The dialog is handed over in a unique_ptr, so the tests read what happened from this record and
// keep no pointer to the dialog.
struct SIssuesRecord
{
    QStringList files;
    QVector<qint64> simulationIds;
    int discardButtonShown = 0;
};

class CRecordingIssuesDialog : public QDialog, public IIssuesDialog
{
public:
    explicit CRecordingIssuesDialog(SIssuesRecord *record) : m_record(record) {}
    void SetSimulationId(qint64 simulationId) override { m_record->simulationIds.append(simulationId); }
    void ShowDiscardDisplayButton() override { ++m_record->discardButtonShown; }
    // Answers just the question for all kinds, -1. The list does not shrink after a run, so the
    // accepted rows also show that one accepted run is enough.
    QStringList GetGridFileNames(qint64 issueKind) const override
    {
        return issueKind == -1 ? m_record->files : QStringList();
    }

private:
    // Not owned: it points to the fixture's m_record, which outlives the dialogs.
    SIssuesRecord *m_record;
};

// None leaves the name without a factory, and Plain registers a QDialog that does not implement
// IIssuesDialog.
enum DialogKind_e
{
    DialogKind_None,
    DialogKind_Plain,
    DialogKind_Issues
};
} // namespace

// Needed to use the enum as a data column. The macro specialises a Qt template, so it has to stand
// outside the unnamed namespace.
Q_DECLARE_METATYPE(DialogKind_e)

class TestGridIssues : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void resolve_data();
    void resolve();
    void waitCursorLiftedWhileShown();

private:
    SIssuesRecord m_record;
    DialogFactory m_previous;
};

// Each row starts with no dialog under the name. Register returns the factory it replaces, which
// cleanup() puts back.
void TestGridIssues::init()
{
    m_record = SIssuesRecord();
    m_previous = DialogFactories::Register(QString::fromLatin1(kIssuesDialogName), DialogFactory());
}

void TestGridIssues::cleanup()
{
    DialogFactories::Register(QString::fromLatin1(kIssuesDialogName), m_previous);
    // A failed check leaves its test early with the wait cursor still set. Override cursors are
    // stacked, hence the loop.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

void TestGridIssues::resolve_data()
{
    QTest::addColumn<DialogKind_e>("dialogKind");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("withRunner");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("offerDiscard");
    QTest::addColumn<bool>("resolved");
    QTest::addColumn<int>("runs");

    const QStringList missing = {QStringLiteral("/grids/wing.xyz"), QStringLiteral("/grids/tail.xyz")};
    const int accepted = QDialog::Accepted;
    const int rejected = QDialog::Rejected;
    QTest::newRow("no dialog registered") << DialogKind_None << missing << true << accepted << false << false << 0;
    QTest::newRow("dialog without the interface")
        << DialogKind_Plain << missing << true << accepted << false << false << 0;
    // Nothing to report counts as resolved without a run, while a dialog that cannot be asked, in
    // the two rows above, counts as unresolved.
    QTest::newRow("no issues") << DialogKind_Issues << QStringList() << true << accepted << false << true << 0;
    QTest::newRow("accepted") << DialogKind_Issues << missing << true << accepted << false << true << 1;
    QTest::newRow("accepted, discard offered") << DialogKind_Issues << missing << true << accepted << true << true << 1;
    QTest::newRow("rejected ends at once") << DialogKind_Issues << missing << true << rejected << false << false << 1;
    // Issues are reported but nobody can be shown them, so the answer is unresolved after 0 runs.
    QTest::newRow("no runner") << DialogKind_Issues << missing << false << accepted << false << false << 0;
}

void TestGridIssues::resolve()
{
    QFETCH(DialogKind_e, dialogKind);
    QFETCH(QStringList, files);
    QFETCH(bool, withRunner);
    QFETCH(int, result);
    QFETCH(bool, offerDiscard);
    QFETCH(bool, resolved);
    QFETCH(int, runs);

    m_record.files = files;
    if (dialogKind == DialogKind_Plain) {
        DialogFactories::Register(QString::fromLatin1(kIssuesDialogName),
                                  [](QWidget *) { return std::make_unique<QDialog>(); });
    } else if (dialogKind == DialogKind_Issues) {
        DialogFactories::Register(QString::fromLatin1(kIssuesDialogName), [this](QWidget *) {
            return std::unique_ptr<QDialog>(new CRecordingIssuesDialog(&m_record));
        });
    }
    CScriptedDialogRunner runner;
    // More steps than a loop that stops should use: a second run would show.
    for (int n = 0; n < 3; ++n)
        runner.QueueDialog([result](QDialog &) { return result; });
    // Declared after the runner so that it is destroyed first. With a null pointer the queued
    // steps stay unused and the transcript must stay empty.
    CDialogRunnerScope scope(withRunner ? &runner : nullptr);

    QCOMPARE(GridIssues::Resolve(kIssuesSimulationId, offerDiscard), resolved);
    QCOMPARE(runner.Transcript().size(), runs);
    // One entry means that the id was set once, even in the rows where the dialog is not run.
    if (dialogKind == DialogKind_Issues)
        QCOMPARE(m_record.simulationIds, QVector<qint64>{kIssuesSimulationId});
    QCOMPARE(m_record.discardButtonShown, dialogKind == DialogKind_Issues && offerDiscard ? 1 : 0);
}

void TestGridIssues::waitCursorLiftedWhileShown()
{
    m_record.files = QStringList{QStringLiteral("/grids/wing.xyz")};
    DialogFactories::Register(QString::fromLatin1(kIssuesDialogName), [this](QWidget *) {
        return std::unique_ptr<QDialog>(new CRecordingIssuesDialog(&m_record));
    });
    // Starts as true, so the test also fails if the step does not run.
    bool cursorWhileShown = true;
    CScriptedDialogRunner runner;
    runner.QueueDialog([&cursorWhileShown](QDialog &) {
        cursorWhileShown = QGuiApplication::overrideCursor() != nullptr;
        return int(QDialog::Accepted);
    });
    CDialogRunnerScope scope(&runner);

    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QVERIFY(GridIssues::Resolve(kIssuesSimulationId, false));
    QVERIFY(!cursorWhileShown);
    // The same cursor has to be back after the call, and just once: a single restore below must
    // leave no override cursor.
    QVERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QGuiApplication::restoreOverrideCursor();
    QVERIFY(!QGuiApplication::overrideCursor());
}

QTEST_MAIN(TestGridIssues)
#include "tst_gridissues.moc"
