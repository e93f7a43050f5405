// The PLOT3D module's commands: unify, the display-file and FieldView
// imports, the analyse and reload roads, and all of them in batch runs.

#include "../ui/listdialogdriver.h"
#include "plot3dmodulefixture.h"

#include "modules/plot3d/plot3drecordsource.h"
#include "ui/dialogs/dialogregistration.h"
#include "ui/dialogs/listdialog.h"
#include "ui/dialogs/listdialoginterface.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace
{
// Triggers the module's commands and compares the calls recorded by a test simulation, the prompts
// asked and the dialogs run with what each row expects. The init step installs a scripted dialog
// runner; a test queues its answers first and then triggers, because a command is finished when
// trigger() returns. List dialogs come from a factory registered by name, and the one used here
// writes its set-up into a record on the test's stack. The batch test drops the runner and relies
// on default answers, with a watchdog thread to end a hang.
constexpr qint64 kViewer = 701;

// How a list dialog was set up and answered; it outlives the dialog.
struct SListRecord
{
    QString header;
    int selectionMode = 0;
    QStringList rowPaths;
    QStringList rowNames;
    // Holds the preselection first and the user's choice later. A queued answer changes it, and
    // GetSelectedRows() then returns the change to the command.
    QVector<int> selected;
    QString checkText;
    // Starts as true, so finding it false when the dialog is shown proves that the command cleared
    // it through SetCheckBox().
    bool checked = true;
};

// A list dialog that notes its set-up in a record.
class CListDialogDouble : public QDialog, public IListDialog
{
public:
    // Keeps only a reference, so the record has to live at least as long as the dialog.
    explicit CListDialogDouble(SListRecord &record) : m_record(record) {}

    void SetHeaderLabel(const QString &label) override { m_record.header = label; }
    void SetSelectionMode(int mode) override { m_record.selectionMode = mode; }
    // This and the next two setters drop their input, because the display import is checked
    // through SetFileRows().
    void SetRows(const QStringList &, int, bool) override {}
    void SetCancelText(const QString &) override {}
    void SetRowsWithCurrent(QStringList &, QStringList &, const QString &) override {}
    // Paths and names are parallel lists, one entry per row. The remaining arguments are not
    // recorded.
    void SetFileRows(const QStringList &paths, const QStringList &names, const QStringList &, int) override
    {
        m_record.rowPaths = paths;
        m_record.rowNames = names;
    }
    void SelectRows(const QVector<int> &rows) override { m_record.selected = rows; }
    QVector<int> GetSelectedRows() const override { return m_record.selected; }
    void SetCheckBox(const QString &text, bool checked) override
    {
        m_record.checkText = text;
        m_record.checked = checked;
    }
    bool IsCheckBoxChecked() const override { return m_record.checked; }

private:
    SListRecord &m_record;
};

// Describes no files: the reload of a simulation without data.
class CEmptyRecordSource : public IPlot3DRecordSource
{
public:
    // Takes any set of files and ignores it, so the getters below answer as if nothing had been
    // described.
    void SetSingleFiles(const QString &, const QVector<qint64> &, const QString &, const QStringList &,
                        const QList<QStringList> &, bool) override
    {
    }
    CDataPack GetGridRecord() const override { return CDataPack(); }
    CDataPack GetQRecord() const override { return CDataPack(); }
    QList<CDataPack> GetFunctionRecords() const override { return {}; }
    bool IsReadTransient() const override { return false; }
};

// Aborts the process when a batch command waits for an answer nobody gives.
class CWatchdog
{
public:
    // Starts the thread at once, so the time runs from construction. The limit covers everything
    // done while the object lives, not one command.
    explicit CWatchdog(int seconds)
        : m_thread([this, seconds] {
              // Sleeps in steps of a tenth of a second: 120 seconds make 1200 turns. The short
              // step also bounds how long the destructor waits for the thread.
              for (int tenths = 0; tenths < seconds * 10; ++tenths) {
                  if (m_done)
                      return;
                  std::this_thread::sleep_for(std::chrono::milliseconds(100));
              }
              std::fputs("a batch command waited for an answer\n", stderr);
              // The main thread would be stuck waiting inside a command, and another thread cannot
              // make it return. Ending the process turns an endless wait into a failed run.
              std::abort();
          })
    {
    }
    // The flag must be set before the join. Otherwise the join would wait for the whole time
    // limit, and the thread would then abort a test that had finished.
    ~CWatchdog()
    {
        m_done = true;
        m_thread.join();
    }

private:
    // Must stay declared before the thread: members are initialised in this order, and the thread
    // reads the flag as soon as it starts. It is atomic because two threads use it.
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};
} // namespace

// Every case gets its own environment, module and runner. Queued answers, recorded calls and list
// factories therefore do not carry over from one data row to the next.
class TestPlot3DModuleSlots : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void unify_data();
    void unify();
    void displayImport_data();
    void displayImport();
    void displayImportWithoutFiles();
    void displayImportInTheProgramsList();
    void fieldViewImport_data();
    void fieldViewImport();
    void analyse_data();
    void analyse();
    void reload_data();
    void reload();
    void batchRunsEndWithDefaults();

private:
    // A test simulation of the module in kViewer, made active.
    CModuleTestSimulation *AddActive(qint64 viewer = kViewer);

    std::unique_ptr<CModuleEnvironment> m_environment;
    std::unique_ptr<CTestPlot3DModule> m_module;
    std::unique_ptr<CScriptedDialogRunner> m_runner;
    // Declared after the runner whose raw pointer it is given, so it is also destroyed before it.
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
};

void TestPlot3DModuleSlots::init()
{
    m_environment = std::make_unique<CModuleEnvironment>();
    m_module = std::make_unique<CTestPlot3DModule>();
    m_module->Initialize();
    m_runner = std::make_unique<CScriptedDialogRunner>();
    // The runner is installed as long as this scope lives; the batch test resets the scope to take
    // it out.
    m_runnerScope = std::make_unique<CDialogRunnerScope>(m_runner.get());
}

void TestPlot3DModuleSlots::cleanup()
{
    // The factories registered by the tests capture local variables by reference. Replacing them
    // with an empty factory keeps a later dialog from reaching variables of a finished test.
    DialogFactories::Register(QLatin1String(kListDialogName), DialogFactory());
    // The scope goes before the runner it refers to, and the module before its environment.
    m_runnerScope.reset();
    m_runner.reset();
    DeleteModule(m_module);
    m_environment.reset();
}

CModuleTestSimulation *TestPlot3DModuleSlots::AddActive(qint64 viewer)
{
    // The cast relies on CTestPlot3DModule, which makes its simulations of this test class. It
    // would not hold for a plain CPlot3DModule.
    auto *simulation = static_cast<CModuleTestSimulation *>(m_module->NewPlot3DSimulation());
    const qint64 id = CSimulationManager::Instance()->AddSimulation(simulation, viewer);
    // The commands work on the window's active viewer and simulation, so both are set here by
    // hand.
    CModuleEnvironment::Window().activeViewer = viewer;
    CModuleEnvironment::Window().activeSimulation = id;
    return simulation;
}

void TestPlot3DModuleSlots::unify_data()
{
    // Tells how many of the three blocks share the first one's dimensions. The question counts the
    // others: three alike give "2 occurrence(s)".
    QTest::addColumn<int>("sameShaped");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("unified");
    // Yes is queued here although no question may come. If the command did ask, the blocks would
    // be unified and the checks would fail.
    QTest::newRow("one occurrence") << 1 << int(PromptButton_Yes) << "" << false;
    QTest::newRow("three occurrences, no") << 3 << int(PromptButton_No)
                                           << "Would you like to unify the data of 'Block 1' with its 2 occurrence(s)?"
                                           << false;
    QTest::newRow("three occurrences, yes")
        << 3 << int(PromptButton_Yes) << "Would you like to unify the data of 'Block 1' with its 2 occurrence(s)?"
        << true;
}

void TestPlot3DModuleSlots::unify()
{
    QFETCH(int, sameShaped);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(bool, unified);
    CCommandsFixture fixture({kViewer});
    QList<qint64> blocks;
    // Blocks past the count get 4 + n points in k. With a count of 1 the sizes are 3 x 3 x 3, 3 x
    // 3 x 5 and 3 x 3 x 6, so no two are alike.
    for (int n = 0; n < 3; ++n)
        blocks.append(fixture.AddBlock(n < sameShaped ? IVector3D(3, 3, 3) : IVector3D(3, 3, 4 + n),
                                       DVector3D(4.0 * n, 0, 0)));
    fixture.Block(blocks.first())->SetNamePart(QStringLiteral("Block 1"), 0);
    // Only the first block gets this setting. Without it the blocks might hold equal data, and a
    // unification could not be seen.
    CDataPack settings;
    settings.SetDouble(QStringLiteral("Scale"), 2.5, 1.0);
    fixture.Block(blocks.first())->SetSubPack(QStringLiteral("1D"), settings);
    // The saved bytes of each block before the command serve as the expected values when nothing
    // may change, and the first entry as the expected value after unifying.
    QList<QByteArray> before;
    for (qint64 id : blocks)
        before.append(fixture.Block(id)->SaveExtraData());
    CModuleEnvironment::Window().activeViewer = kViewer;
    CModuleEnvironment::Window().activeSimulation = fixture.SimulationId();
    fixture.Select(kViewer, {fixture.Main(kViewer, blocks.first())});
    // Queued before the trigger, because the prompt is answered while trigger() is still running.
    m_environment->prompt.QueueButton(PromptButton_e(answer));
    const int undo = fixture.Simulation()->GetUndoCount();

    m_module->UnifyAction()->trigger();

    const auto &asked = m_environment->prompt.Transcript();
    QCOMPARE(asked.size(), question.isEmpty() ? 0 : 1);
    if (!question.isEmpty()) {
        QCOMPARE(asked.first().icon, PromptIcon_Warning);
        QCOMPARE(asked.first().title, QStringLiteral("Unify Data"));
        QCOMPARE(asked.first().text, question);
    }
    // Starts at 1, since block 0 is the source and the other two are the targets.
    for (int n = 1; n < 3; ++n) {
        const QByteArray now = fixture.Block(blocks.at(n))->SaveExtraData();
        QCOMPARE(now, unified ? before.first() : before.at(n));
    }
    // Both targets have to change within one undo step, not one step each, and the docks are
    // refreshed once.
    QCOMPARE(fixture.Simulation()->GetUndoCount(), undo + (unified ? 1 : 0));
    QCOMPARE(CModuleEnvironment::Window().dockRefreshes, unified ? 1 : 0);
}

void TestPlot3DModuleSlots::displayImport_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("refresh");
    QTest::addColumn<bool>("clearSelection");
    // "%1" marks the temporary directory, whose path is unknown until the test runs.
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("accepted") << int(QDialog::Accepted) << false << false
                              << QStringList{"load %1/2026-02-01~analyze.disp 1"};
    QTest::newRow("accepted, read data") << int(QDialog::Accepted) << true << false
                                         << QStringList{"load %1/2026-02-01~analyze.disp 1", "reload"};
    // This row and the next tick the refresh box and still expect no call. Neither a rejected
    // dialog nor an empty choice may reload the data.
    QTest::newRow("rejected") << int(QDialog::Rejected) << true << false << QStringList();
    QTest::newRow("nothing selected") << int(QDialog::Accepted) << true << true << QStringList();
}

void TestPlot3DModuleSlots::displayImport()
{
    QFETCH(int, result);
    QFETCH(bool, refresh);
    QFETCH(bool, clearSelection);
    QFETCH(QStringList, calls);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    // Three display files, one of them in a sub-folder, and one other file that must not show up
    // in the list.
    for (const char *name : {"2026-01-01~analyze.disp", "2026-02-01~analyze.disp", "sub/2026-03-01~analyze.disp",
                             "notes.txt"}) {
        QFile file(dir.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    CModuleTestSimulation *simulation = AddActive();
    simulation->SetString(QStringLiteral("Directory"), dir.path(), QString());

    SListRecord record;
    // Remains null unless the factory runs, so the check after the trigger shows that the command
    // really asked for a list dialog.
    SListRecord *shown = nullptr;
    DialogFactories::Register(QLatin1String(kListDialogName), [&](QWidget *) {
        shown = &record;
        return std::unique_ptr<QDialog>(new CListDialogDouble(record));
    });
    // Starts opposite to the expected value, so an answer that never ran could not pass the check.
    bool checkedWhenShown = true;
    QVector<int> selectedWhenShown;
    // Plays the user while the dialog is up. It first copies what the command had set and only
    // then changes the record, because both go through the same fields.
    m_runner->QueueDialog([&](QDialog &) {
        checkedWhenShown = record.checked;
        selectedWhenShown = record.selected;
        record.checked = refresh;
        if (clearSelection)
            record.selected.clear();
        return result;
    });

    m_module->ImportDisplayAction()->trigger();

    QVERIFY(shown);
    QCOMPARE(m_runner->Transcript(), QStringList{"dialog: Import Analyze Display"});
    QCOMPARE(shown->header, QStringLiteral("Available Display Files"));
    QCOMPARE(shown->selectionMode, 1);
    QCOMPARE(shown->checkText, QStringLiteral("Read Data (Refresh)"));
    QVERIFY(!checkedWhenShown);
    // This case's newest file comes preselected, not the other case's in
    // the sub-folder.
    QCOMPARE(selectedWhenShown, QVector<int>{1});
    // Newest first, another case's file with its folder.
    QCOMPARE(shown->rowNames, (QStringList{"sub/2026-03-01~analyze.disp", "2026-02-01~analyze.disp",
                                           "2026-01-01~analyze.disp"}));
    QCOMPARE(shown->rowPaths.first(), dir.filePath(QStringLiteral("sub/2026-03-01~analyze.disp")));
    // Only entries with a place marker get the directory. "reload" has none, and QString::arg()
    // would warn about a missing marker.
    QStringList expected;
    for (const QString &call : qAsConst(calls))
        expected.append(call.contains(QLatin1String("%1")) ? call.arg(dir.path()) : call);
    QCOMPARE(simulation->calls, expected);
}

void TestPlot3DModuleSlots::displayImportWithoutFiles()
{
    QTemporaryDir dir;
    CModuleTestSimulation *simulation = AddActive();
    simulation->SetString(QStringLiteral("Directory"), dir.path(), QString());
    // Covers both triggers below: the flag may not be set by the empty directory or by the empty
    // path.
    bool made = false;
    SListRecord record;
    DialogFactories::Register(QLatin1String(kListDialogName), [&](QWidget *) {
        made = true;
        return std::unique_ptr<QDialog>(new CListDialogDouble(record));
    });
    m_module->ImportDisplayAction()->trigger();
    // No directory at all must not list the working directory either.
    simulation->SetString(QStringLiteral("Directory"), QString(), QString());
    m_module->ImportDisplayAction()->trigger();
    QVERIFY(!made);
    QVERIFY(m_runner->Transcript().isEmpty());
    QVERIFY(simulation->calls.isEmpty());
}

// The list the program registers: the older file picked, its data read.
void TestPlot3DModuleSlots::displayImportInTheProgramsList()
{
    QTemporaryDir dir;
    for (const char *name : {"2026-01-01~analyze.disp", "2026-02-01~analyze.disp"}) {
        QFile file(dir.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    CModuleTestSimulation *simulation = AddActive();
    simulation->SetString(QStringLiteral("Directory"), dir.path(), QString());
    // Registers the program's own dialogs, the list among them, in place of the recording one. The
    // cleanup step takes the list out again.
    UiDialogRegistration::RegisterDialogs();
    bool real = false;
    QStringList rows;
    QString box;
    m_runner->QueueDialog([&](QDialog &dialog) {
        using namespace ListDialogDriver;
        // Makes sure that the program's class was driven; the recording dialog would give null
        // here.
        real = dynamic_cast<CListDialog *>(&dialog) != nullptr;
        rows = Column(dialog);
        QCheckBox *check = CheckBox(dialog);
        // Leaves early because the next lines use the pointer. The comparisons of the box text and
        // the calls then report the failure.
        if (!check)
            return int(QDialog::Rejected);
        box = check->text();
        check->click();
        // Rows count from 0, so 1 is the second row, the older file. The preselected row is
        // thereby replaced.
        Pick(dialog, {1});
        PressOK(dialog);
        // Rejected is returned although a load is expected below, so the acceptance has to come
        // from pressing OK.
        return int(QDialog::Rejected);
    });

    m_module->ImportDisplayAction()->trigger();

    QVERIFY(real);
    QCOMPARE(rows, (QStringList{"2026-02-01~analyze.disp", "2026-01-01~analyze.disp"}));
    QCOMPARE(box, QStringLiteral("Read Data (Refresh)"));
    QCOMPARE(simulation->calls,
             (QStringList{QStringLiteral("load %1/2026-01-01~analyze.disp 1").arg(dir.path()), "reload"}));
}

void TestPlot3DModuleSlots::fieldViewImport_data()
{
    // "none" leaves the window without a simulation, "foreign" gives it one owned by module 7, and
    // only "own" may be imported into directly.
    QTest::addColumn<QString>("active");
    QTest::addColumn<bool>("makesNew");
    QTest::newRow("no active simulation") << "none" << true;
    QTest::newRow("active simulation of another module") << "foreign" << true;
    QTest::newRow("active simulation of this module") << "own" << false;
}

void TestPlot3DModuleSlots::fieldViewImport()
{
    QFETCH(QString, active);
    QFETCH(bool, makesNew);
    // Set in all rows, because a newly made simulation has to appear in this viewer.
    CModuleEnvironment::Window().activeViewer = kViewer;
    CModuleTestSimulation *existing = nullptr;
    if (active != QLatin1String("none")) {
        existing = AddActive();
        if (active == QLatin1String("foreign"))
            existing->SetModuleId(7);
    }
    CSimulationManager *manager = CSimulationManager::Instance();
    // Counted after the existing simulation was added, so the difference is due to the command
    // alone.
    const int open = manager->GetSimulationIds().size();

    m_module->ImportFieldViewAction()->trigger();

    CModuleTestSimulation *imported = makesNew ? m_module->lastMade : existing;
    QVERIFY(imported);
    // The module's last made simulation could still be the one from AddActive() if the command
    // made none, so the two must differ. In the "own" row this only repeats the null check.
    QVERIFY(imported != (makesNew ? existing : nullptr));
    // Inside one undo step; a cancelled import keeps the new simulation.
    QCOMPARE(imported->calls, QStringList{"import 1"});
    QCOMPARE(manager->GetSimulationIds().size(), open + (makesNew ? 1 : 0));
    if (makesNew)
        QCOMPARE(manager->GetActiveSimulationId(kViewer), imported->GetSimulationId());
    // Being active is not enough: a simulation of another module may not receive the import.
    if (existing && makesNew)
        QVERIFY(existing->calls.isEmpty());
}

void TestPlot3DModuleSlots::analyse_data()
{
    QTest::addColumn<bool>("imports");
    QTest::addColumn<QStringList>("calls");
    // The import is recorded with 0 here and with 1 in the FieldView test, where it runs inside an
    // undo step. The numbers after "choose" are viewer ids.
    QTest::newRow("cancelled") << false << QStringList{"import 0"};
    QTest::newRow("imported") << true << QStringList{"import 0", "choose 702", "choose 703"};
}

void TestPlot3DModuleSlots::analyse()
{
    QFETCH(bool, imports);
    QFETCH(QStringList, calls);
    // The call below passes -1 as its viewer, so the simulation has to land in this active one.
    CModuleEnvironment::Window().activeViewer = 703;
    // Runs in place of the import, and its return value is the import's outcome. The second viewer
    // is added in both rows, so a missing display choice can only be due to a cancelled import.
    m_module->importStep = [imports](CModuleTestSimulation &simulation) {
        // A second viewer with a lower id: the display choice goes in id order.
        CSimulationManager::Instance()->AddSimulationToViewer(simulation.GetSimulationId(), 702, -1);
        return imports;
    };
    const qint64 id = m_module->OpenSolutionDirectory(QStringLiteral("/ignored"), -1);
    // Has to hold for the cancelled row as well: the new simulation stays open and its id is
    // returned.
    QVERIFY(id > 0);
    CModuleTestSimulation *simulation = m_module->lastMade;
    QCOMPARE(CSimulationManager::Instance()->GetSimulation(id), simulation);
    QVERIFY(CSimulationManager::Instance()->GetViewersOfSimulation(id).contains(703));
    QCOMPARE(simulation->calls, calls);
}

void TestPlot3DModuleSlots::reload_data()
{
    QTest::addColumn<QString>("simulation");
    QTest::addColumn<bool>("reloaded");
    QTest::newRow("own") << "own" << true;
    QTest::newRow("of another module") << "foreign" << false;
    QTest::newRow("missing") << "missing" << false;
}

void TestPlot3DModuleSlots::reload()
{
    QFETCH(QString, simulation);
    QFETCH(bool, reloaded);
    CModuleTestSimulation *made = AddActive();
    qint64 id = made->GetSimulationId();
    if (simulation == QLatin1String("foreign"))
        made->SetModuleId(7);
    else if (simulation == QLatin1String("missing"))
        id = 999;
    // The return value tells whether the simulation was the module's to reload.
    QCOMPARE(m_module->CreateTransientDataMenu(id), reloaded);
    // In the "missing" row this simulation is active and belongs to the module, yet must stay
    // untouched: the id passed decides, not the active simulation.
    QCOMPARE(made->calls, reloaded ? QStringList{"reload"} : QStringList());
}

void TestPlot3DModuleSlots::batchRunsEndWithDefaults()
{
    // No dialog runner and records in batch mode: nothing may wait for a user.
    m_runnerScope.reset();
    QVERIFY(!DialogRunner::Installed());
    // Made before the first command, and also stopped by its destructor when a failed check leaves
    // the test early.
    CWatchdog watchdog(120);
    SListRecord record;
    DialogFactories::Register(QLatin1String(kListDialogName),
                              [&record](QWidget *) { return std::unique_ptr<QDialog>(new CListDialogDouble(record)); });

    CCommandsFixture fixture({kViewer});
    CPlot3DSimulation *simulation = fixture.Simulation();
    simulation->SetBool(QStringLiteral("IsBatchMode"), true, false);
    QList<qint64> blocks;
    // Three equal blocks, so Unify finds two other occurrences and comes to the point where it
    // would ask.
    for (int n = 0; n < 3; ++n)
        blocks.append(fixture.AddBlock(IVector3D(3, 3, 3), DVector3D(4.0 * n, 0, 0)));
    QTemporaryDir dir;
    // One display file gives the list a row. With an empty directory the import would end before
    // it made a dialog, and nothing would be tested.
    QFile display(dir.filePath(QStringLiteral("a.disp")));
    QVERIFY(display.open(QIODevice::WriteOnly));
    display.close();
    simulation->SetString(QStringLiteral("Directory"), dir.path(), QString());
    CModuleEnvironment::Window().activeViewer = kViewer;
    CModuleEnvironment::Window().activeSimulation = fixture.SimulationId();
    const QByteArray second = fixture.Block(blocks.at(1))->SaveExtraData();

    // Unify: the default answer keeps the settings.
    fixture.Select(kViewer, {fixture.Main(kViewer, blocks.first())});
    m_module->UnifyAction()->trigger();
    QCOMPARE(fixture.Block(blocks.at(1))->SaveExtraData(), second);
    // Display import: the list is rejected at once.
    const int undo = simulation->GetUndoCount();
    m_module->ImportDisplayAction()->trigger();
    // This simulation keeps no list of calls, so an unchanged undo count is the sign that nothing
    // was loaded.
    QCOMPARE(simulation->GetUndoCount(), undo);
    // Delete: the default answer keeps the blocks.
    simulation->DeleteSelection(kViewer);
    QCOMPARE(simulation->GetItemsOfKind(0).size(), 3);
    // Reload: without a record source there is nothing to read, and no question.
    QVERIFY(m_module->CreateTransientDataMenu(fixture.SimulationId()));
    // Covers the unify, import, delete and reload steps above: each took its default without a
    // recorded prompt.
    QVERIFY(m_environment->prompt.Transcript().isEmpty());

    // Analyse and open with the program's own simulation: the import dialog
    // is rejected, the display choice offers nothing.
    CPlot3DModule module;
    const qint64 analysed = module.OpenSolutionDirectory(QString(), kViewer);
    QVERIFY(analysed > 0);
    // The simulation is kept although its import was rejected, and it holds no items.
    QCOMPARE(CSimulationManager::Instance()->GetSimulation(analysed)->GetItemCount(), 0);
    // Set before saving, so that the file is written from a simulation in batch mode.
    CSimulationManager::Instance()->GetSimulation(analysed)->SetBool(QStringLiteral("IsBatchMode"), true, false);
    const QString path = dir.filePath(QStringLiteral("batch.vorna"));
    QVERIFY(module.SaveSimulation(path, analysed));
    // Opening the file needs a record source that answers without a user. The empty factory two
    // lines below removes this one again at once.
    InstallPlot3DRecordSourceFactory([] { return std::unique_ptr<IPlot3DRecordSource>(new CEmptyRecordSource); });
    const qint64 opened = module.OpenSimulation(path, -1);
    InstallPlot3DRecordSourceFactory(Plot3DRecordSourceFactory());
    QVERIFY(opened > 0);
    // Asked a second time to include analysing, saving and opening, which ran after the first
    // check.
    QVERIFY(m_environment->prompt.Transcript().isEmpty());
}

// The dialogs are widgets, so they need the QApplication this macro makes before it runs the
// class.
QTEST_MAIN(TestPlot3DModuleSlots)
#include "tst_plot3dmoduleslots.moc"
