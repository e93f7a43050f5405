// The "Start Run" dialog the Dorva and Fenro simulations share, run through
// the scripted dialog runner with its real widgets: every row on both
// dialogs (loading, edits kept after Cancel, the start checks in the order
// the user meets them, the continue question, the batch road), then what
// is the Fenro dialog's own: its form's name and size and the question for
// its solver, here and on a server.

#include "../unstructured/unsfixture.h"
#include "../dorva/recordingconnection.h"

#include "core/filequestion.h"
#include "core/item.h"
#include "core/services/preferences.h"
#include "modules/dorva/dorvarundialog.h"
#include "modules/dorva/dorvasimulation.h"
#include "modules/fenro/fenrorundialog.h"
#include "modules/fenro/fenrosimulation.h"
#include "remote/remoteconnectionfactory.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace
{
using namespace UnsFixture;
using RecordingRemote::CRecordingConnection;
using RecordingRemote::SConnectionScript;

const qint64 kFenroRunDialogViewer = 201;

// The lookup goes by object name and class together, through the whole child tree. It gives null
// when either does not match, so a widget renamed in the form shows up in these helpers.
template<class Widget>
Widget *RunDialogChild(QDialog &dialog, const char *name)
{
    return dialog.findChild<Widget *>(QLatin1String(name));
}

// A failed QVERIFY returns from this helper only; the test goes on and reports the failure
// afterwards. The click is synchronous, so whatever the button opens has run and closed before
// this returns, and answers for it must be queued beforehand.
void RunDialogClick(QDialog &dialog, const char *button)
{
    QPushButton *pushButton = RunDialogChild<QPushButton>(dialog, button);
    QVERIFY(pushButton);
    pushButton->click();
}

// QLineEdit::setText does not emit editingFinished, which a user causes by pressing Return or
// leaving the field, so the helper emits it by hand after the text is in place.
void RunDialogEdit(QDialog &dialog, const char *name, const QString &text)
{
    QLineEdit *edit = RunDialogChild<QLineEdit>(dialog, name);
    QVERIFY(edit);
    edit->setText(text);
    emit edit->editingFinished();
}

// Returned through the shared base class, so one test body can drive both dialogs and find the
// widgets by the same names.
std::unique_ptr<CUnstructuredRunDialog> MakeRunDialog(bool fenro)
{
    if (fenro)
        return std::make_unique<CFenroRunDialog>();
    return std::make_unique<CDorvaRunDialog>();
}

// Each row once per dialog.
void AddRunDialogKinds()
{
    // The column comes first, so each row of a table that calls this must stream its dialog flag
    // before its other values.
    QTest::addColumn<bool>("fenro");
}

// Notes where each file question starts.
class CRunDialogQuestions : public CScriptedPromptService
{
public:
    // The start directory is noted before the scripted answer is taken, so a cancelled question
    // leaves its entry too.
    QStringList AskFiles(const SPromptFiles &request) override
    {
        directories.append(request.directory);
        return CScriptedPromptService::AskFiles(request);
    }
    QStringList directories;
};
} // namespace

// The tests that cover both dialogs take a "fenro" column and build the matching simulation with
// MakeSimulation; the fenro... slots at the end build only that kind. A test sets servers and run
// settings on the simulation first and creates the dialog afterwards, since SetSimulation is where
// the dialog picks them up. Boxes, menu transcript and connection calls are then compared with the
// row. init() and cleanup() run around every row, so no row sees another's files, servers or
// queued answers.
class TestFenroRunDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loading_data();
    void loading();
    void editsStayAfterCancel_data();
    void editsStayAfterCancel();
    void startChecks_data();
    void startChecks();
    void continueQuestion_data();
    void continueQuestion();
    void batchRunEndsCancelled_data();
    void batchRunEndsCancelled();
    void otherKindRejected_data();
    void otherKindRejected();

    void fenroForm();
    void fenroLocalSolverQuestion_data();
    void fenroLocalSolverQuestion();
    void fenroRemoteSolverQuestion();

private:
    QString Path(const QString &name) const { return m_dir->filePath(name); }
    // A simulation of the kind with the blocks "Wing" and "Tail", shown.
    void MakeSimulation(bool fenro);
    // Replaces the configured servers with exactly these ids.
    void ConfigureServers(const QList<qint64> &ids);
    // Switches the run to remote. The two lists belong together by position, and tests pass lists
    // of unequal length on purpose.
    void SetRemote(const QVector<qint64> &ids, const QVector<qint64> &counts);
    QStringList Boxes() const;
    // Runs a fresh dialog of the kind on the simulation; the step drives it
    // and the dialog's result comes back.
    int RunDialog(bool fenro, const std::function<void(QDialog &)> &step);

    CEnvironment m_environment;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Handed to m_shown when it is made and not deleted here; cleanup() only clears the pointer
    // once m_shown is gone.
    CUnstructuredSolverSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
    // Every connection the installed factory makes gets a pointer to this one script, so it sets
    // their behaviour and collects their calls in one place.
    SConnectionScript m_script;
    // The factory that was installed before init(), put back by cleanup().
    RemoteConnections::Factory m_oldConnections;
    CScriptedDialogRunner m_runner;
    // Holds a pointer to m_runner and is therefore declared after it, so that it is destroyed
    // first.
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
};

void TestFenroRunDialog::initTestCase()
{
    InitializeUiResources();
}

// Runs before each data row. The files made here serve the local and the remote rows alike: the
// remote rows name paths in this same temporary directory, so "solver" is an existing file on both
// sides and also stands for a directory that is really a file.
void TestFenroRunDialog::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkdir(Path(QStringLiteral("run"))));
    QVERIFY(WriteBytes(Path(QStringLiteral("solver")), "#!/bin/sh\n"));
    QVERIFY(WriteBytes(Path(QStringLiteral("wing.grd")), "wing grid"));
    QVERIFY(WriteBytes(Path(QStringLiteral("tail.grd")), "tail grid"));
    // Assigned in place, so the address the factory captures stays the same while calls and
    // settings of the previous row are dropped.
    m_script = SConnectionScript();
    m_oldConnections = RemoteConnections::Install(
        [this]() -> std::unique_ptr<IRemoteConnection> { return std::make_unique<CRecordingConnection>(&m_script); });
    // A fresh runner has an empty transcript and no queued steps; one left over from a failed row
    // would otherwise answer the next row's dialog.
    m_runner = CScriptedDialogRunner();
    m_runnerScope = std::make_unique<CDialogRunnerScope>(&m_runner);
    m_environment.prompt.ClearTranscript();
}

// The installed runner and factory go first, as they point into this object. The preferences are
// one shared instance that outlives the row, so its servers are removed by hand. The simulation
// goes before the directory that its paths name.
void TestFenroRunDialog::cleanup()
{
    m_runnerScope.reset();
    RemoteConnections::Install(m_oldConnections);
    CPreferences::Instance()->RemoveSubPack(QStringLiteral("Remote"));
    m_shown.reset();
    m_simulation = nullptr;
    m_dir.reset();
}

// The order of the blocks matters to the tests: "Wing" is the first block, whose saved data raise
// the continue question, and "Tail" the second, whose grid is varied in the start checks. Each
// grid is the lower-case name, so "Wing" gets wing.grd from init().
void TestFenroRunDialog::MakeSimulation(bool fenro)
{
    if (fenro)
        m_simulation = new CFenroSimulation;
    else
        m_simulation = new CDorvaSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kFenroRunDialogViewer});
    for (const char *name : {"Wing", "Tail"}) {
        const qint64 id = m_simulation->CreateItem(CUnstructuredSolverSimulation::kBlockKind, -1, false, -1, -1, 0);
        CItem *block = m_simulation->GetItem(id, -1);
        QVERIFY(block);
        block->SetNamePart(QLatin1String(name), 0);
        block->SetGridAbsoluteFileName(Path(QString::fromLatin1(name).toLower() + QStringLiteral(".grd")));
    }
}

void TestFenroRunDialog::ConfigureServers(const QList<qint64> &ids)
{
    // Clearing first makes the ids given the complete set: after {1, 2}, a call with {1} leaves
    // server 2 unknown. A name is all that is stored, for example "host1" under Remote.1.Name.
    CPreferences *preferences = CPreferences::Instance();
    preferences->RemoveSubPack(QStringLiteral("Remote"));
    for (qint64 id : ids)
        preferences->SetString(QStringLiteral("Remote.%1.Name").arg(id), QStringLiteral("host%1").arg(id),
                               QStringLiteral("-"));
}

void TestFenroRunDialog::SetRemote(const QVector<qint64> &ids, const QVector<qint64> &counts)
{
    m_simulation->SetBool(QStringLiteral("Run.IsRemoteServer"), true, false);
    m_simulation->SetInt64List(QStringLiteral("Run.RemoteServerIdList"), ids, {});
    m_simulation->SetInt64List(QStringLiteral("Run.RemoteServerProcessCountList"), counts, {});
}

// Reads the environment's own prompt service, in the order asked. Questions put to another service
// installed by a test do not appear here.
QStringList TestFenroRunDialog::Boxes() const
{
    QStringList boxes;
    for (const CScriptedPromptService::SAsked &asked : m_environment.prompt.Transcript())
        boxes << QStringLiteral("%1: %2").arg(asked.title, asked.text);
    return boxes;
}

int TestFenroRunDialog::RunDialog(bool fenro, const std::function<void(QDialog &)> &step)
{
    std::unique_ptr<CUnstructuredRunDialog> dialog = MakeRunDialog(fenro);
    // The simulation's settings must be complete by now, because the dialog loads from them here.
    dialog->SetSimulation(m_shown->SimulationId());
    // The step is captured by reference, which holds because the queued call is made inside Run
    // below, before this function returns.
    m_runner.QueueDialog([&step](QDialog &shown) {
        step(shown);
        // A step that did not finish the dialog leaves it open: rejected.
        return shown.result() == QDialog::Accepted ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    return DialogRunner::Run(*dialog);
}

void TestFenroRunDialog::loading_data()
{
    AddRunDialogKinds();
    QTest::addColumn<bool>("remote");
    QTest::addColumn<QVector<qint64>>("ids");
    QTest::addColumn<QVector<qint64>>("counts");
    QTest::addColumn<QString>("entry");
    for (bool fenro : {false, true}) {
        const char *kind = fenro ? "Fenro" : "Dorva";
        // The lists are filled though the run is local: the remote entry must still show its
        // total, 3.
        QTest::addRow("%s: local", kind) << fenro << false << QVector<qint64>{1} << QVector<qint64>{3}
                                         << QStringLiteral("Remote (3 processes)");
        QTest::addRow("%s: remote", kind) << fenro << true << QVector<qint64>{1, 2} << QVector<qint64>{3, 4}
                                          << QStringLiteral("Remote (7 processes)");
        // Server 9 is not configured, so its 50 is left out and 3 + 4 gives 7. The counts must
        // stay with their own servers: taking the first two counts for the two servers left would
        // give 53.
        QTest::addRow("%s: remote, a server gone", kind) << fenro << true << QVector<qint64>{1, 9, 2}
                                                         << QVector<qint64>{3, 50, 4}
                                                         << QStringLiteral("Remote (7 processes)");
        // Server 2 has no count at its position and adds nothing, which leaves 3.
        QTest::addRow("%s: remote, a count missing", kind) << fenro << true << QVector<qint64>{1, 2}
                                                           << QVector<qint64>{3} << QStringLiteral("Remote (3 processes)");
    }
}

void TestFenroRunDialog::loading()
{
    QFETCH(bool, fenro);
    QFETCH(bool, remote);
    QFETCH(QVector<qint64>, ids);
    QFETCH(QVector<qint64>, counts);
    QFETCH(QString, entry);
    MakeSimulation(fenro);
    ConfigureServers({1, 2});
    // This also turns the remote flag on, so the row's own value has to be set after it.
    SetRemote(ids, counts);
    m_simulation->SetBool(QStringLiteral("Run.IsRemoteServer"), remote, false);
    // The dialog is only loaded, not run. Since it is never shown, isVisible() would be false for
    // its widgets throughout; isVisibleTo() tells whether they would appear with it.
    std::unique_ptr<CUnstructuredRunDialog> dialog = MakeRunDialog(fenro);
    dialog->SetSimulation(m_shown->SimulationId());

    QComboBox *servers = RunDialogChild<QComboBox>(*dialog, "m_pServerCB");
    QCOMPARE(servers->currentIndex(), remote ? 1 : 0);
    QCOMPARE(servers->itemText(1), entry);
    QCOMPARE(RunDialogChild<QPushButton>(*dialog, "m_pServerB")->isEnabled(), remote);
    QCOMPARE(RunDialogChild<QTableWidget>(*dialog, "m_pLocalRemoteGridTable")->isVisibleTo(dialog.get()), remote);
    QCOMPARE(RunDialogChild<QSpinBox>(*dialog, "m_pProcessCountE")->isVisibleTo(dialog.get()), !remote);
    QTableWidget *table = RunDialogChild<QTableWidget>(*dialog, "m_pLocalRemoteGridTable");
    QCOMPARE(table->rowCount(), 2);
    // Row 1 is the second block, so this also checks that the table follows the block order.
    QCOMPARE(table->cellWidget(1, 0)->findChild<QLineEdit *>()->text(), Path(QStringLiteral("tail.grd")));
}

void TestFenroRunDialog::editsStayAfterCancel_data()
{
    AddRunDialogKinds();
    QTest::newRow("Dorva") << false;
    QTest::newRow("Fenro") << true;
}

void TestFenroRunDialog::editsStayAfterCancel()
{
    QFETCH(bool, fenro);
    MakeSimulation(fenro);
    // The server list is switched to remote with no server chosen, and editing goes on from there:
    // the choice alone must raise no box.
    const int result = RunDialog(fenro, [this](QDialog &dialog) {
        RunDialogChild<QSpinBox>(dialog, "m_pProcessCountE")->setValue(6);
        RunDialogChild<QComboBox>(dialog, "m_pPerformanceBalanceCB")->setCurrentIndex(2);
        RunDialogChild<QComboBox>(dialog, "m_pServerCB")->setCurrentIndex(1);
        RunDialogEdit(dialog, "m_pWorkingDirectoryE", Path(QStringLiteral("run")));
        RunDialogEdit(dialog, "m_pSolverPathE", QStringLiteral("/opt/solver"));
        RunDialogClick(dialog, "m_pCancelB");
    });
    QCOMPARE(result, int(QDialog::Rejected));
    // The fallbacks here and below differ from the values entered (1 against 6, 1 against 2, false
    // against true), so an edit that was not stored cannot pass as one.
    QCOMPARE(m_simulation->GetInt64(QStringLiteral("Run.ProcessCount"), 1), qint64(6));
    QCOMPARE(m_simulation->GetInt64(QStringLiteral("Run.PerformanceBalance"), 1), qint64(2));
    QVERIFY(m_simulation->GetBool(QStringLiteral("Run.IsRemoteServer"), false));
    QCOMPARE(m_simulation->GetString(QStringLiteral("Run.WorkingDirectory"), QString()), Path(QStringLiteral("run")));
    QCOMPARE(m_simulation->GetString(QStringLiteral("Run.SolverPath"), QString()), QStringLiteral("/opt/solver"));
    QVERIFY(Boxes().isEmpty());
}

// Qt Test calls this before init(), when no temporary directory exists yet. The rows therefore
// hold bare file names and a box text with %1, and the test turns them into paths.
void TestFenroRunDialog::startChecks_data()
{
    AddRunDialogKinds();
    QTest::addColumn<bool>("remote");
    QTest::addColumn<QVector<qint64>>("ids");
    QTest::addColumn<QVector<qint64>>("counts");
    QTest::addColumn<bool>("connects");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("solver");
    QTest::addColumn<QString>("tailGrid");
    QTest::addColumn<QString>("box");

    // A server list holding id 1; the next constant is a count list holding 2, not a second
    // server.
    const QVector<qint64> one{1};
    const QVector<qint64> two{2};
    const QString run = QStringLiteral("run");
    const QString solver = QStringLiteral("solver");
    const QString grid = QStringLiteral("tail.grd");
    const QString directoryBox = QStringLiteral("Working Directory: Please set a valid working directory");
    const QString solverBox = QStringLiteral("Solver Path: Please set a valid solver path");
    const QString connection = QStringLiteral("Connection: Failed to connect to remote server");
    for (bool fenro : {false, true}) {
        const char *kind = fenro ? "Fenro" : "Dorva";
        QTest::addRow("%s: remote without servers", kind)
            << fenro << true << QVector<qint64>{} << QVector<qint64>{} << true << run << solver << grid
            << QStringLiteral("Invalid Servers: Please set the remote server(s)");
        // Server 1 has 0 processes and server 2 no count, so the sum is 0 although the server list
        // itself is not empty.
        QTest::addRow("%s: remote counts add up to 0", kind)
            << fenro << true << QVector<qint64>{1, 2} << QVector<qint64>{0} << true << run << solver << grid
            << QStringLiteral("Invalid Process: Please set a valid process count");
        QTest::addRow("%s: connection refused", kind)
            << fenro << true << one << two << false << run << solver << grid << connection;
        // The list is not empty and the count is 2, so the first two checks pass. Connections
        // would succeed in this row, but id 7 is not configured and leaves nothing to connect to,
        // which gives the same box as a refusal.
        QTest::addRow("%s: listed servers gone", kind)
            << fenro << true << QVector<qint64>{7} << two << true << run << solver << grid << connection;
        QTest::addRow("%s: local directory missing", kind)
            << fenro << false << one << two << true << QStringLiteral("nowhere") << solver << grid << directoryBox;
        // "solver" exists but is a plain file, so existence alone must not be enough for a working
        // directory.
        QTest::addRow("%s: remote directory is a file", kind)
            << fenro << true << one << two << true << solver << solver << grid << directoryBox;
        QTest::addRow("%s: local solver empty", kind)
            << fenro << false << one << two << true << run << QString() << grid << solverBox;
        QTest::addRow("%s: remote solver missing", kind)
            << fenro << true << one << two << true << run << QStringLiteral("nosolver") << grid << solverBox;
        // The first block's grid is valid in each row, so this one fails only if the check goes on
        // past the first block.
        QTest::addRow("%s: the second block's remote grid missing", kind)
            << fenro << true << one << two << true << run << solver << QStringLiteral("none.grd")
            << QStringLiteral("Invalid Grid: Failed to locate remote grid file '%1'");
        // The second block has no remote grid here; a local start must not ask for one.
        QTest::addRow("%s: local passes", kind) << fenro << false << one << two << true << run << solver << QString()
                                                << QString();
        QTest::addRow("%s: remote passes", kind) << fenro << true << one << two << true << run << solver << grid
                                                 << QString();
    }
}

void TestFenroRunDialog::startChecks()
{
    QFETCH(bool, fenro);
    QFETCH(bool, remote);
    QFETCH(QVector<qint64>, ids);
    QFETCH(QVector<qint64>, counts);
    QFETCH(bool, connects);
    QFETCH(QString, directory);
    QFETCH(QString, solver);
    QFETCH(QString, tailGrid);
    QFETCH(QString, box);
    MakeSimulation(fenro);
    ConfigureServers({1, 2});
    if (remote)
        SetRemote(ids, counts);
    // Set before the dialog runs, as the connections read the script through their pointer.
    m_script.connects = connects;
    // An empty name stays empty to mean "not set"; Path() would turn it into a path within the
    // temporary directory.
    const auto resolve = [this](const QString &name) { return name.isEmpty() ? name : Path(name); };
    m_simulation->SetString(QStringLiteral("Run.WorkingDirectory"), resolve(directory), QString());
    m_simulation->SetString(QStringLiteral("Run.SolverPath"), resolve(solver), QString());
    const QList<CItem *> blocks = m_simulation->GetItemsOfKind(CUnstructuredSolverSimulation::kBlockKind);
    blocks.at(0)->SetString(QStringLiteral("Grid.RemoteFileName"), Path(QStringLiteral("wing.grd")), QString());
    blocks.at(1)->SetString(QStringLiteral("Grid.RemoteFileName"), resolve(tailGrid), QString());
    // Starts as true so that a change can be seen: "run" has no saved data, so an accepted start
    // must clear the flag, while a refused one must leave it.
    m_simulation->SetContinueRun(true);

    const int result = RunDialog(fenro, [](QDialog &dialog) { RunDialogClick(dialog, "m_pStartB"); });

    // Only the grid row has a place marker; calling arg() on a text without one would print a Qt
    // warning.
    const QString expected = box.contains(QLatin1String("%1")) ? box.arg(resolve(tailGrid)) : box;
    // Comparing the whole list shows that the checks stop at the first failure, with no second box
    // after it.
    QCOMPARE(Boxes(), expected.isEmpty() ? QStringList() : QStringList{expected});
    QCOMPARE(result, int(box.isEmpty() ? QDialog::Accepted : QDialog::Rejected));
    // Only an accepted start decides the continue flag.
    QCOMPARE(m_simulation->IsContinueRun(), !box.isEmpty());
    // A local start must not open a connection at all, even though servers are configured.
    if (!remote)
        QVERIFY(m_script.calls.isEmpty());
}

void TestFenroRunDialog::continueQuestion_data()
{
    AddRunDialogKinds();
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("continued");
    const int accepted = QDialog::Accepted;
    for (bool fenro : {false, true}) {
        const char *kind = fenro ? "Fenro" : "Dorva";
        QTest::addRow("%s: no save entries", kind) << fenro << QStringList() << QString() << false << accepted << false;
        // Four entries fit the first block: a plain match, a suffixed one, a longer name and a
        // directory, marked by its trailing slash. Together they must raise a single menu.
        QTest::addRow("%s: continue, asked once for many entries", kind)
            << fenro << QStringList{"Wing.sav", "Wing_2.sav", "Wingtip", "Wing.dir/"}
            << QStringLiteral("Continue Simulation") << true << accepted << true;
        QTest::addRow("%s: restart", kind) << fenro << QStringList{"Wing.sav"} << QStringLiteral("Restart Simulation")
                                           << true << accepted << false;
        // Neither entry counts: "Tail.sav" belongs to the second block, and "wing.sav" differs
        // from "Wing" in case. The start is accepted without a question.
        QTest::addRow("%s: only the second block saved", kind)
            << fenro << QStringList{"Tail.sav", "wing.sav"} << QString() << false << accepted << false;
        // No choice but asked means the menu is closed without an entry. The last value is true
        // because the test sets the flag to true before such a row.
        QTest::addRow("%s: dismissed keeps the dialog open", kind)
            << fenro << QStringList{"Wing.sav"} << QString() << true << int(QDialog::Rejected) << true;
    }
}

void TestFenroRunDialog::continueQuestion()
{
    QFETCH(bool, fenro);
    QFETCH(QStringList, entries);
    QFETCH(QString, choice);
    QFETCH(bool, asked);
    QFETCH(int, result);
    QFETCH(bool, continued);
    MakeSimulation(fenro);
    const QString run = Path(QStringLiteral("run"));
    // Made even for the row without entries, so that row is about an empty "save" and not a
    // missing one.
    QVERIFY(QDir().mkdir(run + QStringLiteral("/save")));
    for (const QString &entry : entries) {
        const QString path = run + QStringLiteral("/save/") + entry;
        QVERIFY(entry.endsWith(QLatin1Char('/')) ? QDir().mkdir(path) : WriteBytes(path, "saved"));
    }
    m_simulation->SetString(QStringLiteral("Run.WorkingDirectory"), run, QString());
    m_simulation->SetString(QStringLiteral("Run.SolverPath"), Path(QStringLiteral("solver")), QString());
    // A dismissed menu must leave the flag as it was.
    m_simulation->SetContinueRun(result != int(QDialog::Accepted));
    // Queued ahead of RunDialog because the menu opens inside the click on Start. A null action
    // stands for a menu closed without a choice.
    if (!choice.isEmpty())
        m_runner.QueueMenuEntry(choice);
    else if (asked)
        m_runner.QueueMenu([](QMenu &) -> QAction * { return nullptr; });

    QCOMPARE(RunDialog(fenro, [](QDialog &dialog) { RunDialogClick(dialog, "m_pStartB"); }), result);
    // The filter leaves out the runner's other entries. Comparing with a list of one also proves
    // that the menu came up just once.
    QCOMPARE(m_runner.Transcript().filter(QStringLiteral("menu:")),
             asked ? QStringList{QStringLiteral("menu: Continue Simulation|Restart Simulation")} : QStringList());
    // Accepted rows began with false, so "Continue Simulation" has to turn the flag on; the
    // dismissed row began with true and has to keep it.
    QCOMPARE(m_simulation->IsContinueRun(), continued);
    // Shows that a queued menu answer was really used and not left waiting.
    QCOMPARE(m_runner.PendingSteps(), 0);
    QVERIFY(Boxes().isEmpty());
}

void TestFenroRunDialog::batchRunEndsCancelled_data()
{
    AddRunDialogKinds();
    QTest::newRow("Dorva") << false;
    QTest::newRow("Fenro") << true;
}

void TestFenroRunDialog::batchRunEndsCancelled()
{
    QFETCH(bool, fenro);
    MakeSimulation(fenro);
    m_simulation->SetString(QStringLiteral("Run.WorkingDirectory"), Path(QStringLiteral("run")), QString());
    m_simulation->SetString(QStringLiteral("Run.SolverPath"), Path(QStringLiteral("solver")), QString());
    // RunDialog() is not used here, as it would queue a step on m_runner that nobody takes.
    std::unique_ptr<CUnstructuredRunDialog> dialog = MakeRunDialog(fenro);
    dialog->SetSimulation(m_shown->SimulationId());
    // Replaces the scripted runner with none until the end of this function, before cleanup()
    // drops the outer scope. Run must then come back as rejected without waiting for a user,
    // although the settings would let a start pass.
    CDialogRunnerScope none(nullptr);
    QCOMPARE(DialogRunner::Run(*dialog), int(QDialog::Rejected));
    QVERIFY(!m_simulation->IsContinueRun());
    QVERIFY(Boxes().isEmpty());
}

// The flag names the dialog; the simulation is of the opposite kind.
void TestFenroRunDialog::otherKindRejected_data()
{
    AddRunDialogKinds();
    QTest::newRow("a Fenro simulation in the Dorva dialog") << false;
    QTest::newRow("a Dorva simulation in the Fenro dialog") << true;
}

void TestFenroRunDialog::otherKindRejected()
{
    QFETCH(bool, fenro);
    MakeSimulation(!fenro);
    std::unique_ptr<CUnstructuredRunDialog> dialog = MakeRunDialog(fenro);
    dialog->SetSimulation(m_shown->SimulationId());
    // -1 means the dialog has taken no simulation.
    QCOMPARE(dialog->GetSimulationId(), qint64(-1));
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
}

void TestFenroRunDialog::fenroForm()
{
    MakeSimulation(true);
    CFenroRunDialog dialog;
    dialog.SetSimulation(m_shown->SimulationId());
    QCOMPARE(dialog.objectName(), QStringLiteral("CFenroRunDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Start Run"));
    QCOMPARE(dialog.size(), QSize(752, 658));
    // Nothing has set the performance balance on this new simulation, so this is the default
    // entry.
    QCOMPARE(RunDialogChild<QComboBox>(dialog, "m_pPerformanceBalanceCB")->currentIndex(), 1);
    QVERIFY(RunDialogChild<QPushButton>(dialog, "m_pStartB")->isDefault());
}

void TestFenroRunDialog::fenroLocalSolverQuestion_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("firstQuestion");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("start"); // 0 the typed text, 1 the current directory, 2 none
    QTest::newRow("typed path") << QStringLiteral("/opt/fenro/bin") << true << QStringLiteral("/opt/fenro/bin/fenro")
                                << 0;
    QTest::newRow("empty, first question") << QString() << true << QStringLiteral("/opt/fenro") << 1;
    QTest::newRow("empty, later question") << QString() << false << QStringLiteral("/opt/fenro") << 2;
    // An empty answer stands for a cancelled question. The typed path is still where it starts.
    QTest::newRow("cancelled keeps the path") << QStringLiteral("/opt/old") << false << QString() << 0;
}

void TestFenroRunDialog::fenroLocalSolverQuestion()
{
    QFETCH(QString, typed);
    QFETCH(bool, firstQuestion);
    QFETCH(QString, answer);
    QFETCH(int, start);
    MakeSimulation(true);
    m_simulation->SetString(QStringLiteral("Run.SolverPath"), typed, QString());
    // Whether the first question is still to come is kept outside the dialog, so each row sets it
    // explicitly and does not depend on the rows before it.
    if (firstQuestion)
        FileQuestion::ResetFirstQuestion();
    else
        FileQuestion::ClearFirstQuestion();
    // Lives on the stack, so the previous service must be installed again before this function
    // ends. No QVERIFY or QCOMPARE stands between the two Install calls here, since a failing one
    // would return early.
    CRunDialogQuestions questions;
    IPromptService *previous = Prompt::Install(&questions);
    questions.QueueFiles(answer.isEmpty() ? QStringList() : QStringList{answer});
    QString shown;
    RunDialog(true, [&shown](QDialog &dialog) {
        RunDialogClick(dialog, "m_pSolverPathB");
        // Read inside the step, because the dialog no longer exists once RunDialog returns.
        shown = RunDialogChild<QLineEdit>(dialog, "m_pSolverPathE")->text();
        RunDialogClick(dialog, "m_pCancelB");
    });
    Prompt::Install(previous);

    QCOMPARE(questions.Transcript().size(), 1);
    QCOMPARE(questions.Transcript().first().kind, QStringLiteral("files"));
    QCOMPARE(questions.Transcript().first().title, QStringLiteral("Select Fenro Solver Path"));
    // Indexed by the row's start column: "empty, first question" has 1 and expects the current
    // directory, "empty, later question" has 2 and expects an empty directory.
    const QStringList starts{typed, QDir::currentPath(), QString()};
    QCOMPARE(questions.directories, QStringList{starts.at(start)});
    const QString kept = answer.isEmpty() ? typed : answer;
    QCOMPARE(shown, kept);
    QCOMPARE(m_simulation->GetString(QStringLiteral("Run.SolverPath"), QString()), kept);
}

void TestFenroRunDialog::fenroRemoteSolverQuestion()
{
    MakeSimulation(true);
    m_simulation->SetString(QStringLiteral("Run.SolverPath"), Path(QStringLiteral("run")), QString());
    // No valid server: the question is not asked.
    ConfigureServers({1});
    // Only server 1 is configured, so a list naming just 8 counts as having none.
    SetRemote({8}, {2});
    RunDialog(true, [](QDialog &dialog) {
        RunDialogClick(dialog, "m_pSolverPathB");
        RunDialogClick(dialog, "m_pCancelB");
    });
    QCOMPARE(Boxes(), QStringList{QStringLiteral("Remote Server: Please first select the remote server(s)")});
    QVERIFY(m_script.calls.isEmpty());

    // On the first listed server that is configured: browsed there, the
    // chosen file kept; a cancelled browse keeps what was there.
    m_environment.prompt.ClearTranscript();
    // The unknown 8 stands first and must be skipped, so the first recorded call is "connect 1".
    SetRemote({8, 1}, {2, 2});
    QString title;
    QString chosen;
    RunDialog(true, [&](QDialog &dialog) {
        // Queued from within the outer dialog's step, since RunDialog queues that step itself and
        // it has to be taken before the browser's.
        m_runner.QueueDialog([&title, this](QDialog &browser) {
            title = browser.windowTitle();
            QLineEdit *path = RunDialogChild<QLineEdit>(browser, "m_pPathE");
            path->setText(Path(QStringLiteral("solver")));
            // Setting the text alone does not make the browser go there; Return confirms the path
            // before Select is clicked.
            QTest::keyClick(path, Qt::Key_Return);
            RunDialogClick(browser, "m_pSelectB");
            return browser.result();
        });
        RunDialogClick(dialog, "m_pSolverPathB");
        chosen = RunDialogChild<QLineEdit>(dialog, "m_pSolverPathE")->text();
        // The second browse is cancelled, so the path compared at the end must still be the one
        // chosen in the first.
        m_runner.QueueDialog([](QDialog &) { return int(QDialog::Rejected); });
        RunDialogClick(dialog, "m_pSolverPathB");
        RunDialogClick(dialog, "m_pCancelB");
    });
    QCOMPARE(title, QStringLiteral("Select Fenro Solver Path"));
    QCOMPARE(m_script.calls.value(0), QStringLiteral("connect 1"));
    QCOMPARE(chosen, Path(QStringLiteral("solver")));
    QCOMPARE(m_simulation->GetString(QStringLiteral("Run.SolverPath"), QString()), Path(QStringLiteral("solver")));
    QVERIFY(Boxes().isEmpty());
}

// The tests build real widgets and so need the application object this macro creates. The moc file
// is included because the class with Q_OBJECT is declared in a source file.
QTEST_MAIN(TestFenroRunDialog)
#include "tst_fenrorundialog.moc"
