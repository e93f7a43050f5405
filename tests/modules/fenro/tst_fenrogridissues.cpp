// The grid issues a Fenro simulation's load puts to the user: none while
// every grid file is there, a rejected issues dialog that comes back until
// accepted, and a run that cannot ask, which loads without a dialog and
// leaves the issues recorded on the blocks.

#include "../unstructured/unsfixture.h"

#include "modules/fenro/fenrosimulation.h"
#include "ui/dialogs/issuesdialog.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QDialog>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
using namespace UnsFixture;

// The viewer each loaded simulation is shown in; presentGridAsksNothing() looks for the block's
// selectable there.
const qint64 kFenroIssuesViewer = 141;

// A Fenro simulation of one block whose grid file is path, as bytes.
QByteArray FenroSavedWithGrid(const QString &path)
{
    // This simulation is never shown and lives only until its bytes are saved. The path is stored
    // as plain text, so it may name a file that doesn't exist, which is how the tests get a
    // missing grid.
    CFenroSimulation source;
    const qint64 block = source.CreateItem(CFenroSimulation::kBlockKind, 0, false, -1, -1, 0);
    source.GetItem(block, -1)->SetString(QStringLiteral("Grid.AbsoluteFileName"), path, QString());
    return source.Save();
}
} // namespace

class TestFenroGridIssues : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void presentGridAsksNothing();
    void rejectedDialogComesBack();
    void runThatCannotAskSkipsTheDialog();

private:
    // Shows the simulation first and then loads into it, so the load runs with a viewer open. Null
    // when Load() refuses the bytes.
    CFenroSimulation *Loaded(const QByteArray &bytes);

    CEnvironment m_environment;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CScriptedDialogRunner> m_runner;
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
    std::unique_ptr<CShown> m_shown;
    // Counts the issues dialogs the registered factory has built, which shows whether a dialog was
    // made at all and not just how it was answered.
    int m_made = 0;
};

void TestFenroGridIssues::initTestCase()
{
    InitializeUiResources();
}

void TestFenroGridIssues::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_runner = std::make_unique<CScriptedDialogRunner>();
    // The scope gets a bare pointer to the runner, so cleanup() has to reset the scope before the
    // runner.
    m_runnerScope = std::make_unique<CDialogRunnerScope>(m_runner.get());
    m_made = 0;
    // The factory captures this test object and stays registered after init() returns, so
    // cleanup() replaces it with an empty one.
    DialogFactories::Register(QLatin1String(kIssuesDialogName), [this](QWidget *parent) {
        ++m_made;
        return std::make_unique<CIssuesDialog>(parent);
    });
}

void TestFenroGridIssues::cleanup()
{
    m_shown.reset();
    DialogFactories::Register(QLatin1String(kIssuesDialogName), DialogFactory());
    m_runnerScope.reset();
    m_runner.reset();
    m_dir.reset();
}

CFenroSimulation *TestFenroGridIssues::Loaded(const QByteArray &bytes)
{
    auto *simulation = new CFenroSimulation;
    m_shown = std::make_unique<CShown>(simulation, QList<qint64>{kFenroIssuesViewer});
    return simulation->Load(bytes, 1.0) ? simulation : nullptr;
}

void TestFenroGridIssues::presentGridAsksNothing()
{
    const QString path = m_dir->filePath(QStringLiteral("box.cgns"));
    QVERIFY(WriteCgns(path, {BoxZone()}));
    CFenroSimulation *simulation = Loaded(FenroSavedWithGrid(path));
    QVERIFY(simulation);
    QCOMPARE(m_made, 0);
    QVERIFY(m_runner->Transcript().isEmpty());
    const CItem *block = simulation->GetItemsOfKind(CFenroSimulation::kBlockKind).first();
    // -1 means no issue. A missing grid file gives 0 in the two tests below.
    QCOMPARE(block->GetGridIssue(), qint64(-1));
    QVERIFY(block->GetSelectable(kFenroIssuesViewer));
}

void TestFenroGridIssues::rejectedDialogComesBack()
{
    // One answer for each time the dialog is expected: two rejections bring it back, and the
    // acceptance ends the round. The transcript of 3 and the 0 pending steps show that it was
    // asked neither more nor less often.
    m_runner->QueueDialog([](QDialog &) { return int(QDialog::Rejected); });
    m_runner->QueueDialog([](QDialog &) { return int(QDialog::Rejected); });
    m_runner->QueueDialog([](QDialog &) { return int(QDialog::Accepted); });
    CFenroSimulation *simulation = Loaded(FenroSavedWithGrid(m_dir->filePath(QStringLiteral("gone.cgns"))));
    QVERIFY(simulation);
    QCOMPARE(m_runner->Transcript().size(), 3);
    QCOMPARE(m_runner->PendingSteps(), 0);
    // Accepting the dialog doesn't clear the issue, as the file is still missing.
    QCOMPARE(simulation->GetItemsOfKind(CFenroSimulation::kBlockKind).first()->GetGridIssue(), qint64(0));
}

void TestFenroGridIssues::runThatCannotAskSkipsTheDialog()
{
    // Dropping the scope before the load leaves the run without a dialog runner. The load must
    // still succeed, without even building a dialog, and keep the issue on the block.
    m_runnerScope.reset();
    CFenroSimulation *simulation = Loaded(FenroSavedWithGrid(m_dir->filePath(QStringLiteral("gone.cgns"))));
    QVERIFY(simulation);
    QCOMPARE(m_made, 0);
    QCOMPARE(simulation->GetItemsOfKind(CFenroSimulation::kBlockKind).first()->GetGridIssue(), qint64(0));
}

QTEST_MAIN(TestFenroGridIssues)
#include "tst_fenrogridissues.moc"
