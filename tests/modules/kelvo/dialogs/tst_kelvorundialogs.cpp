// The Kelvo "Start Run" and "Simulation Instructions" dialogs with their real
// widgets, run through the scripted dialog runner on a shown simulation: the
// forms, the Start checks in their order, the continue menu over restart
// files, what Start stores, and the instruction lines OK collects.

#include "../kelvofixture.h"

#include "core/prompt.h"
#include "modules/kelvo/dialogs/instructiondialog.h"
#include "modules/kelvo/dialogs/startrundialog.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"
#include "ui/widgets/lineedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace
{
// Drives the two Kelvo dialogs with scripted clicks and checks what reaches the simulation, the
// prompt transcript and the returned result. init() builds a new environment, temporary directory,
// simulation and runner before a test or data row, and cleanup() takes them down, so settings do
// not leak from one row to the next. Start dialog tests put their starting settings on
// m_simulation first, because SetSimulation() fills the form, and those that run the dialog do so
// through RunStart(). Tests that run the instruction dialog queue a step on m_runner and read
// GetInstructions() once DialogRunner::Run() has returned. Message boxes and file questions land
// in the environment's prompt, menus in the runner.
const qint64 kRunDialogsViewer = 93;

// Looks a widget up by object name and type together, so a renamed widget and one of another class
// both give null. Most tests use the result unchecked: renaming a widget in a dialog therefore
// crashes them instead of failing a comparison. Asking for a base class also finds derived
// widgets.
template<class Widget>
Widget *RunDialogsChild(QDialog &dialog, const char *name)
{
    return dialog.findChild<Widget *>(QLatin1String(name));
}

// False when the file cannot be opened, is written short or refuses its permissions.
// setPermissions() replaces the whole set, so with executable false the owner's execute bit is
// surely absent, whatever the umask gave the new file.
bool WriteRunDialogsFile(const QString &path, const QByteArray &bytes, bool executable)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    // Closed first, so that the buffered bytes are on their way to the file before its permissions
    // change.
    file.close();
    QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (executable)
        permissions |= QFileDevice::ExeOwner;
    return QFile::setPermissions(path, permissions);
}
} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data fills the table for
// the slot without that ending, and runs once before init() is called for the first row. No
// temporary directory exists at that point, so the tables hold placeholders such as "<run>" which
// the test itself turns into paths.
class TestKelvoRunDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startForm();
    void cropRowsFollowTheMethod_data();
    void cropRowsFollowTheMethod();
    void unknownSimulationRejects();
    void startChecks_data();
    void startChecks();
    void continueMenu_data();
    void continueMenu();
    void startStoresTheSettings();
    void methodsOtherThanBySizeKeepTheMaximum_data();
    void methodsOtherThanBySizeKeepTheMaximum();
    void browseButtons();

    void instructionForm();
    void instructionsInOrder();
    void invalidInstructionValues_data();
    void invalidInstructionValues();
    void untickedBoxesSendNothing();

private:
    // Needs a live m_dir, so it works between init() and cleanup() but not in a _data slot.
    QString Path(const QString &name) const { return m_dir->filePath(name); }
    // What the prompt was asked since init(), as "title: text" in the order asked. File questions
    // are recorded in the same transcript and would show up here too.
    QStringList Boxes() const;
    // Runs a fresh start dialog on the simulation; the step drives it.
    int RunStart(const std::function<void(QDialog &)> &step);

    std::unique_ptr<KelvoFixture::CEnvironment> m_environment;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Plain pointer to the simulation handed to m_shown in init(); cleared together with it, so it
    // must not be used after cleanup().
    CTestKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<KelvoFixture::CShown> m_shown;
    // Declared before m_runnerScope, which holds its address: members are destroyed in reverse
    // order, so the scope goes first.
    CScriptedDialogRunner m_runner;
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
    QString m_solver;
};

// Runs once for the whole class, before any dialog is built; what has to be fresh for a row
// belongs in init().
void TestKelvoRunDialogs::initTestCase()
{
    InitializeUiResources();
}

// A failing QVERIFY here makes Qt Test skip the test function, so the tests rely on the
// directories, the solver file and the simulation without checking them again.
void TestKelvoRunDialogs::init()
{
    m_environment = std::make_unique<KelvoFixture::CEnvironment>();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkdir(Path(QStringLiteral("case"))));
    QVERIFY(QDir().mkdir(Path(QStringLiteral("run"))));
    m_solver = Path(QStringLiteral("kelvo solver"));
    // The start checks only ask for an executable file, so a one-line script will do. Its name
    // contains a space, which takes such a path through the tests that store or type m_solver.
    QVERIFY(WriteRunDialogsFile(m_solver, "#!/bin/sh\n", true));
    m_simulation = new CTestKelvoSimulation;
    m_shown = std::make_unique<KelvoFixture::CShown>(m_simulation, QList<qint64>{kRunDialogsViewer});
    QVERIFY(KelvoFixture::AddGridZone(*m_simulation, QStringLiteral("Wing"), IVector3D(3, 4, 2),
                                      QStringLiteral("/data/Wing.x"), 0));
    QVERIFY(KelvoFixture::AddGridZone(*m_simulation, QStringLiteral("Flap"), IVector3D(2, 6, 3),
                                      QStringLiteral("/data/Wing.x"), 1));
    // Only the directory "case" exists, not case.kvs itself. It is the directory a start with an
    // empty working directory field falls back on, and it holds no restart files.
    m_simulation->SetFilePath(Path(QStringLiteral("case/case.kvs")));
    // Replaced before the scope below takes its address: dialogs and menus queued by an earlier
    // row, and its transcript, are gone.
    m_runner = CScriptedDialogRunner();
    m_runnerScope = std::make_unique<CDialogRunnerScope>(&m_runner);
}

// The order matters: the scope is released while the runner it points at is still as the test left
// it, and the temporary directory goes last, after what may refer to paths in it.
void TestKelvoRunDialogs::cleanup()
{
    m_runnerScope.reset();
    m_shown.reset();
    m_simulation = nullptr;
    m_environment.reset();
    m_dir.reset();
}

QStringList TestKelvoRunDialogs::Boxes() const
{
    QStringList boxes;
    for (const CScriptedPromptService::SAsked &asked : m_environment->prompt.Transcript())
        boxes << QStringLiteral("%1: %2").arg(asked.title, asked.text);
    return boxes;
}

// The form is filled by SetSimulation() before the step runs, so a test has to store its settings
// beforehand; changes the step makes to the simulation would not appear in the fields. The result
// is what DialogRunner::Run() returns for the step's answer.
int TestKelvoRunDialogs::RunStart(const std::function<void(QDialog &)> &step)
{
    CStartRunDialog dialog;
    dialog.SetSimulation(m_shown->SimulationId());
    // Capturing the step by reference is enough because it is called inside Run() below, while the
    // caller's function object still lives. It has to be queued before Run(), which takes it from
    // the runner.
    m_runner.QueueDialog([&step](QDialog &shown) {
        step(shown);
        // A step that did not finish the dialog leaves it open: rejected.
        return shown.result() == QDialog::Accepted ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    return DialogRunner::Run(dialog);
}

// Checks the form as filled, without running the dialog. The board count stored above the field's
// range shows the clamp, the core count inside it passes unchanged.
void TestKelvoRunDialogs::startForm()
{
    m_simulation->SetString(QStringLiteral("Run.SolverPath"), m_solver, QString());
    m_simulation->SetBoardCount(5000);
    m_simulation->SetCorePerBoardCount(8);
    CStartRunDialog dialog;
    dialog.SetSimulation(m_shown->SimulationId());
    QCOMPARE(dialog.objectName(), QStringLiteral("CStartRunDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Start Run"));
    QCOMPARE(dialog.size(), QSize(467, 348));
    QVERIFY(!dialog.windowIcon().isNull());

    auto *solver = RunDialogsChild<QLineEdit>(dialog, "m_pSolverPathE");
    auto *directory = RunDialogsChild<QLineEdit>(dialog, "m_pWorkingDirectoryE");
    auto *boards = RunDialogsChild<QSpinBox>(dialog, "m_pBoardCountE");
    auto *cores = RunDialogsChild<QSpinBox>(dialog, "m_pCoresPerBoardE");
    auto *method = RunDialogsChild<QComboBox>(dialog, "m_pCropMethodCB");
    auto *size = RunDialogsChild<QSpinBox>(dialog, "m_pCropSizeE");
    auto *points = RunDialogsChild<QLineEdit>(dialog, "m_pSimPointsE");
    auto *sizeLabel = RunDialogsChild<QLabel>(dialog, "m_pCropSizeT");
    auto *pointsLabel = RunDialogsChild<QLabel>(dialog, "m_pSimPointsT");
    QVERIFY(solver && directory && boards && cores && method && size && points && sizeLabel && pointsLabel);
    QCOMPARE(solver->text(), m_solver);
    QCOMPARE(directory->text(), QString());
    QCOMPARE(directory->placeholderText(), QStringLiteral("Simulation file directory"));
    QCOMPARE(boards->minimum(), 1);
    QCOMPARE(boards->maximum(), 1000);
    // 5000 boards were stored, but the spin box stops at its maximum, so 1000 is shown. Start
    // would then store 1000.
    QCOMPARE(boards->value(), 1000);
    QCOMPARE(cores->maximum(), 1000);
    QCOMPARE(cores->value(), 8);
    QCOMPARE(size->minimum(), 0);
    QCOMPARE(size->maximum(), 1000000000);
    // No maximum was stored, so the box stands at its minimum of 0, where a word takes the place
    // of the number.
    QCOMPARE(size->text(), QStringLiteral("Unlimited"));
    QCOMPARE(method->count(), 3);
    QCOMPARE(method->itemText(1), QStringLiteral("By Size"));
    QCOMPARE(sizeLabel->text(), QStringLiteral("Maximum Points\nPer Zone"));
    QCOMPARE(pointsLabel->text(), QStringLiteral("# Simulations' Points:"));
    QVERIFY(points->isReadOnly());
    QCOMPARE(points->placeholderText(), QStringLiteral("Not Calculated"));
    // The expected number is taken from the simulation, so changing the zones in init() does not
    // break this line.
    QCOMPARE(points->text(), QString::number(m_simulation->GetTotalPointCount()));
    for (const char *name : {"m_pSolverPathB", "m_pWorkingDirectoryB"}) {
        auto *browse = RunDialogsChild<QPushButton>(dialog, name);
        QVERIFY(browse);
        QVERIFY(browse->isFlat());
        QCOMPARE(browse->size(), QSize(22, 22));
        QVERIFY(browse->text().isEmpty());
    }
    // The tab order of the form.
    QCOMPARE(solver->nextInFocusChain(), RunDialogsChild<QWidget>(dialog, "m_pSolverPathB"));
}

// Each row starts from one method and changes to another, so the three together see the crop rows
// appear once, disappear once and stay hidden once.
void TestKelvoRunDialogs::cropRowsFollowTheMethod_data()
{
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<int>("chosen");

    QTest::newRow("none, then by size") << qint64(0) << 1;
    QTest::newRow("by size, then by boards") << qint64(1) << 2;
    QTest::newRow("by boards, then none") << qint64(2) << 0;
}

void TestKelvoRunDialogs::cropRowsFollowTheMethod()
{
    QFETCH(qint64, stored);
    QFETCH(int, chosen);
    m_simulation->SetCropMethod(stored);
    CStartRunDialog dialog;
    dialog.SetSimulation(m_shown->SimulationId());
    // isVisible() is false for a child of a window that is not shown, so without this the rows
    // would count as hidden whatever the method.
    dialog.show();
    const char *rows[] = {"m_pCropSizeT", "m_pCropSizeE", "m_pSimPointsT", "m_pSimPointsE"};
    for (const char *name : rows)
        QCOMPARE(RunDialogsChild<QWidget>(dialog, name)->isVisible(), stored == 1);
    RunDialogsChild<QComboBox>(dialog, "m_pCropMethodCB")->setCurrentIndex(chosen);
    for (const char *name : rows)
        QCOMPARE(RunDialogsChild<QWidget>(dialog, name)->isVisible(), chosen == 1);
}

void TestKelvoRunDialogs::unknownSimulationRejects()
{
    CStartRunDialog dialog;
    // A new dialog already has the result Rejected. Setting Accepted first proves that it is
    // SetSimulation() that turns it back.
    dialog.setResult(QDialog::Accepted);
    // An id well away from the one shown, so that no simulation is found for it.
    dialog.SetSimulation(m_shown->SimulationId() + 1000);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(dialog.GetSimulationId(), qint64(-1));
}

// An empty box column means that Start goes through. The solver is checked before the directory,
// so in the four solver rows the stored directory column is not used: the test expects the
// previous value there.
void TestKelvoRunDialogs::startChecks_data()
{
    QTest::addColumn<QString>("solver");    // "<solver>": the executable one
    QTest::addColumn<QString>("directory"); // typed; "<run>": an existing one
    QTest::addColumn<bool>("fileDirectoryGone");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("storedDirectory"); // after the click

    const QString solverBox = QStringLiteral("Invalid Solver: Please select the desired solver to run");
    QTest::newRow("no solver") << QString() << QStringLiteral("<run>") << false << solverBox << QString();
    QTest::newRow("solver missing") << QStringLiteral("/no/such/solver") << QStringLiteral("<run>") << false
                                    << solverBox << QString();
    QTest::newRow("solver not executable") << QStringLiteral("<plain>") << QStringLiteral("<run>") << false
                                           << solverBox << QString();
    // Directories normally carry the execute bit too, so a check of that bit alone would accept
    // this one.
    QTest::newRow("solver is a directory") << QStringLiteral("<dir>") << QStringLiteral("<run>") << false
                                           << solverBox << QString();
    // Neither the typed directory nor the one of the simulation file exists here, in contrast to
    // the last row, where the latter does; both are refused alike.
    QTest::newRow("no directory at all")
        << QStringLiteral("<solver>") << QStringLiteral("/no/such/dir") << true
        << QStringLiteral("Invalid Directory: Please set the working directory") << QStringLiteral("<previous>");
    QTest::newRow("typed directory") << QStringLiteral("<solver>") << QStringLiteral("<run>") << false << QString()
                                     << QStringLiteral("<run>");
    // Leaving the field empty is allowed while the file's directory exists. The empty text then
    // replaces the previous one instead of the fallback directory being written out.
    QTest::newRow("empty field, file directory")
        << QStringLiteral("<solver>") << QString() << false << QString() << QString();
    // Never the file's directory in place of the one shown.
    QTest::newRow("typed directory missing, file directory")
        << QStringLiteral("<solver>") << QStringLiteral("/no/such/dir") << false
        << QStringLiteral("Invalid Directory: Please set the working directory") << QStringLiteral("<previous>");
}

// The simulation starts with values that differ from those typed, /previous/dir and 3 boards
// against 4, so a setting that was stored can be told from one left alone. A refused start must
// leave all three settings checked here as they were.
void TestKelvoRunDialogs::startChecks()
{
    QFETCH(QString, solver);
    QFETCH(QString, directory);
    QFETCH(bool, fileDirectoryGone);
    QFETCH(QString, box);
    QFETCH(QString, storedDirectory);
    const QString run = QDir::cleanPath(Path(QStringLiteral("run")));
    const QString previous = QStringLiteral("/previous/dir");
    // Texts that are not placeholders, the empty one and /no/such/solver, are typed as they stand.
    if (solver == QLatin1String("<solver>"))
        solver = m_solver;
    else if (solver == QLatin1String("<plain>")) {
        solver = Path(QStringLiteral("plain"));
        QVERIFY(WriteRunDialogsFile(solver, "text", false));
    } else if (solver == QLatin1String("<dir>"))
        solver = run;
    if (directory == QLatin1String("<run>"))
        directory = run;
    if (storedDirectory == QLatin1String("<run>"))
        storedDirectory = run;
    else if (storedDirectory == QLatin1String("<previous>"))
        storedDirectory = previous;
    // The directory "gone" is never created, which takes the fallback away.
    if (fileDirectoryGone)
        m_simulation->SetFilePath(Path(QStringLiteral("gone/case.kvs")));
    m_simulation->SetString(QStringLiteral("Run.WorkingDirectory"), previous, QString());
    m_simulation->SetBoardCount(3);

    const int result = RunStart([&](QDialog &dialog) {
        RunDialogsChild<QLineEdit>(dialog, "m_pSolverPathE")->setText(solver);
        RunDialogsChild<QLineEdit>(dialog, "m_pWorkingDirectoryE")->setText(directory);
        RunDialogsChild<QSpinBox>(dialog, "m_pBoardCountE")->setValue(4);
        RunDialogsChild<QPushButton>(dialog, "m_pStartB")->click();
    });
    QCOMPARE(result, int(box.isEmpty() ? QDialog::Accepted : QDialog::Rejected));
    QCOMPARE(Boxes(), box.isEmpty() ? QStringList() : QStringList{box});
    // A refused solver ends the checks before the directory is looked at. In the other rows the
    // table tells which text must be stored.
    const bool solverRefused = box.startsWith(QLatin1String("Invalid Solver"));
    QCOMPARE(m_simulation->GetString(QStringLiteral("Run.WorkingDirectory"), QString()),
             solverRefused ? previous : storedDirectory);
    QCOMPARE(m_simulation->GetBoardCount(), qint64(box.isEmpty() ? 4 : 3));
    // The solver path is stored only by a start that goes through: a refused directory leaves it
    // empty although the solver itself passed.
    QCOMPARE(m_simulation->GetString(QStringLiteral("Run.SolverPath"), QString()), box.isEmpty() ? solver : QString());
}

void TestKelvoRunDialogs::continueMenu_data()
{
    QTest::addColumn<QString>("entry"); // empty: dismissed
    QTest::addColumn<bool>("continued");

    QTest::newRow("continue") << CStartRunDialog::ContinueText() << true;
    QTest::newRow("restart") << CStartRunDialog::RestartText() << false;
    QTest::newRow("dismissed") << QString() << false;
}

// The menu appears because the run directory has a file in its "restart" subdirectory. Choosing an
// entry accepts the dialog and stores the rest of the form; dismissing the menu keeps the dialog
// from starting and leaves the crop method at 0.
void TestKelvoRunDialogs::continueMenu()
{
    QFETCH(QString, entry);
    QFETCH(bool, continued);
    const QString run = QDir::cleanPath(Path(QStringLiteral("run")));
    // Placed below the directory that is typed, not below the simulation file's own, so the menu
    // also shows that the typed one is searched.
    QVERIFY(QDir(run).mkdir(QStringLiteral("restart")));
    QVERIFY(WriteRunDialogsFile(QDir(run).filePath(QStringLiteral("restart/fake.load")), "step 3\n", false));
    m_simulation->SetString(QStringLiteral("Run.SolverPath"), m_solver, QString());
    // Starts as the opposite of the expected answer, so an entry that stored nothing would fail.
    // When dismissed, continued is false, so the flag starts true and has to stay true.
    m_simulation->SetContinueRun(!continued);
    if (entry.isEmpty())
        m_runner.QueueMenu([](QMenu &) -> QAction * { return nullptr; });
    else
        m_runner.QueueMenuEntry(entry);

    const int result = RunStart([&](QDialog &dialog) {
        RunDialogsChild<QLineEdit>(dialog, "m_pWorkingDirectoryE")->setText(run);
        RunDialogsChild<QComboBox>(dialog, "m_pCropMethodCB")->setCurrentIndex(2);
        RunDialogsChild<QPushButton>(dialog, "m_pStartB")->click();
    });
    // The transcript holds more than menus, hence the filter; one line carries the entries joined
    // by "|", so this checks their order and that the menu came up once.
    QCOMPARE(m_runner.Transcript().filter(QStringLiteral("menu:")),
             QStringList{QStringLiteral("menu: Continue Simulation|Restart Simulation")});
    QCOMPARE(result, int(entry.isEmpty() ? QDialog::Rejected : QDialog::Accepted));
    // The typed directory is stored before the question, whatever the answer.
    QCOMPARE(m_simulation->GetString(QStringLiteral("Run.WorkingDirectory"), QString()), run);
    if (entry.isEmpty()) {
        QCOMPARE(m_simulation->IsContinueRun(), !continued);
        QCOMPARE(m_simulation->GetCropMethod(), qint64(0));
    } else {
        QCOMPARE(m_simulation->IsContinueRun(), continued);
        QCOMPARE(m_simulation->GetCropMethod(), qint64(2));
    }
}

void TestKelvoRunDialogs::startStoresTheSettings()
{
    // Without restart files no menu is shown and the run starts afresh.
    m_simulation->SetContinueRun(true);
    // Beyond the field's maximum and not touched by the step: the form clamps it, and Start writes
    // back 1000, not 4000.
    m_simulation->SetCorePerBoardCount(4000);
    // Takes the present state as the saved one, so that the last line can show that Start changed
    // what would be saved.
    m_simulation->SetSavedBytes(m_simulation->Save());
    const int result = RunStart([&](QDialog &dialog) {
        RunDialogsChild<QLineEdit>(dialog, "m_pSolverPathE")->setText(m_solver);
        RunDialogsChild<QSpinBox>(dialog, "m_pBoardCountE")->setValue(2);
        RunDialogsChild<QComboBox>(dialog, "m_pCropMethodCB")->setCurrentIndex(1);
        RunDialogsChild<QSpinBox>(dialog, "m_pCropSizeE")->setValue(5000);
        RunDialogsChild<QPushButton>(dialog, "m_pStartB")->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QVERIFY(m_runner.Transcript().filter(QStringLiteral("menu:")).isEmpty());
    QCOMPARE(m_simulation->GetString(QStringLiteral("Run.SolverPath"), QString()), m_solver);
    QCOMPARE(m_simulation->GetBoardCount(), qint64(2));
    QCOMPARE(m_simulation->GetCorePerBoardCount(), qint64(1000));
    QCOMPARE(m_simulation->GetCropMethod(), qint64(1));
    QCOMPARE(m_simulation->GetCropMaximumPoints(), qint64(5000));
    QVERIFY(!m_simulation->IsContinueRun());
    // The default "<absent>" tells a missing setting from an empty one: the field was left empty,
    // and Start must not create the setting.
    QVERIFY(m_simulation->GetString(QStringLiteral("Run.WorkingDirectory"), QStringLiteral("<absent>")) == QStringLiteral("<absent>"));
    QVERIFY(m_simulation->Save() != m_simulation->GetSavedBytes());
}

void TestKelvoRunDialogs::methodsOtherThanBySizeKeepTheMaximum_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<qint64>("maximum");

    QTest::newRow("none") << 0 << qint64(777);
    QTest::newRow("by size") << 1 << qint64(123);
    QTest::newRow("by boards") << 2 << qint64(777);
}

// The step types 123 whatever the method, and setValue() works on a hidden spin box as well. Only
// "By Size" may take it over; with the other two the 777 stored before has to survive.
void TestKelvoRunDialogs::methodsOtherThanBySizeKeepTheMaximum()
{
    QFETCH(int, method);
    QFETCH(qint64, maximum);
    m_simulation->SetString(QStringLiteral("Run.SolverPath"), m_solver, QString());
    m_simulation->SetCropMaximumPoints(777);
    const int result = RunStart([&](QDialog &dialog) {
        RunDialogsChild<QComboBox>(dialog, "m_pCropMethodCB")->setCurrentIndex(method);
        RunDialogsChild<QSpinBox>(dialog, "m_pCropSizeE")->setValue(123);
        RunDialogsChild<QPushButton>(dialog, "m_pStartB")->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(m_simulation->GetCropMethod(), qint64(method));
    QCOMPARE(m_simulation->GetCropMaximumPoints(), maximum);
}

// Clicks the buttons on a dialog that is never run. The answers are used up in the order queued,
// one per click, so they must be queued first and match the clicks below: solver, cancelled,
// directory.
void TestKelvoRunDialogs::browseButtons()
{
    CStartRunDialog dialog;
    dialog.SetSimulation(m_shown->SimulationId());
    auto *solver = RunDialogsChild<QLineEdit>(dialog, "m_pSolverPathE");
    auto *directory = RunDialogsChild<QLineEdit>(dialog, "m_pWorkingDirectoryE");
    m_environment->prompt.QueueFiles({m_solver});
    // An empty list is the cancelled question.
    m_environment->prompt.QueueFiles({});
    m_environment->prompt.QueueFiles({Path(QStringLiteral("run"))});
    RunDialogsChild<QPushButton>(dialog, "m_pSolverPathB")->click();
    QCOMPARE(solver->text(), m_solver);
    // A cancelled question leaves the text.
    RunDialogsChild<QPushButton>(dialog, "m_pSolverPathB")->click();
    QCOMPARE(solver->text(), m_solver);
    RunDialogsChild<QPushButton>(dialog, "m_pWorkingDirectoryB")->click();
    QCOMPARE(directory->text(), Path(QStringLiteral("run")));
    const QList<CScriptedPromptService::SAsked> &asked = m_environment->prompt.Transcript();
    QCOMPARE(asked.size(), 3);
    QCOMPARE(asked.at(0).title, QStringLiteral("Select solver path"));
    QCOMPARE(asked.at(2).title, QStringLiteral("Select working directory"));
    // Nothing is stored before Start.
    QVERIFY(m_simulation->GetString(QStringLiteral("Run.WorkingDirectory"), QStringLiteral("<absent>")) == QStringLiteral("<absent>"));
}

// The fields start disabled because no box is ticked yet. The limits checked here matter to
// instructionsInOrder(), which enters the largest step count, 10000000.
void TestKelvoRunDialogs::instructionForm()
{
    CInstructionDialog dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("CInstructionDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Simulation Instructions"));
    QCOMPARE(dialog.size(), QSize(400, 357));
    QVERIFY(RunDialogsChild<QPushButton>(dialog, "m_pOKB")->isDefault());
    QCOMPARE(RunDialogsChild<QLabel>(dialog, "label")->text(), QStringLiteral("Select Desired Instructions"));
    for (const char *name : {"m_pCFLE", "m_pTurbCFLE", "m_pTimeStepE"}) {
        auto *field = RunDialogsChild<CRealLineEdit>(dialog, name);
        QVERIFY(field);
        QVERIFY(!field->isEnabled());
    }
    for (const char *name : {"m_pIterationsE", "m_pStepsE"}) {
        auto *box = RunDialogsChild<QSpinBox>(dialog, name);
        QVERIFY(box);
        QVERIFY(!box->isEnabled());
        QCOMPARE(box->minimum(), 1);
        QCOMPARE(box->maximum(), 10000000);
        QCOMPARE(box->value(), 1);
    }
    QCOMPARE(RunDialogsChild<QCheckBox>(dialog, "m_pCFLCB")->toolTip(), QStringLiteral("Change to constant cfl"));
    QCOMPARE(RunDialogsChild<QCheckBox>(dialog, "m_pP3DCB")->text(), QStringLiteral("Write Plot3D Results"));
}

// The boxes are ticked in the reverse of the expected order, so the lines must follow the dialog's
// own order and not that of the clicks. The real values come out as typed: "0.50" keeps its zero
// and "2.5e1" does not become 25. A time step of 0 counts as valid.
void TestKelvoRunDialogs::instructionsInOrder()
{
    CInstructionDialog dialog;
    m_runner.QueueDialog([](QDialog &shown) {
        for (const char *box : {"m_pP3DCB", "m_pStepsCB", "m_pIterationsCB", "m_pTimeStepCB", "m_pTurbCFLCB",
                                "m_pCFLCB"})
            RunDialogsChild<QCheckBox>(shown, box)->click();
        RunDialogsChild<QLineEdit>(shown, "m_pCFLE")->setText(QStringLiteral("0.50"));
        RunDialogsChild<QLineEdit>(shown, "m_pTurbCFLE")->setText(QStringLiteral("2.5e1"));
        RunDialogsChild<QLineEdit>(shown, "m_pTimeStepE")->setText(QStringLiteral("0"));
        RunDialogsChild<QSpinBox>(shown, "m_pIterationsE")->setValue(250);
        RunDialogsChild<QSpinBox>(shown, "m_pStepsE")->setValue(10000000);
        RunDialogsChild<QPushButton>(shown, "m_pOKB")->click();
        return shown.result();
    });
    QCOMPARE(DialogRunner::Run(dialog), int(QDialog::Accepted));
    QCOMPARE(dialog.GetInstructions(),
             (QStringList{QStringLiteral("cfl 0.50"), QStringLiteral("cfl.tu 2.5e1"), QStringLiteral("dt 0"),
                          QStringLiteral("iters 250"), QStringLiteral("steps 10000000"), QStringLiteral("p3d")}));
    QVERIFY(m_environment->prompt.Transcript().isEmpty());
}

// The real fields must hold a finite number that is not negative. "nan" needs a row of its own
// since a comparison with zero does not catch it, and "inf" because number parsers commonly accept
// it.
void TestKelvoRunDialogs::invalidInstructionValues_data()
{
    QTest::addColumn<QString>("cfl");
    QTest::addColumn<QString>("turbulence");
    QTest::addColumn<QString>("timeStep");
    QTest::addColumn<QString>("box");

    const QString valid = QStringLiteral("1.5");
    const QString cflBox = QStringLiteral("Invalid Data: Please enter a valid CFL value");
    QTest::newRow("cfl negative") << QStringLiteral("-1") << valid << valid << cflBox;
    QTest::newRow("cfl empty") << QString() << valid << valid << cflBox;
    QTest::newRow("cfl letters") << QStringLiteral("abc") << valid << valid << cflBox;
    QTest::newRow("cfl infinite") << QStringLiteral("inf") << valid << valid << cflBox;
    QTest::newRow("cfl not a number") << QStringLiteral("nan") << valid << valid << cflBox;
    QTest::newRow("cfl grouped") << QStringLiteral("1,000") << valid << valid << cflBox;
    // Instructions are single lines, so a value with a line break would bring a second one along.
    QTest::newRow("cfl and a second line") << QStringLiteral("1\nstop") << valid << valid << cflBox;
    // All three values are wrong, yet only the CFL box may appear.
    QTest::newRow("first failure stops")
        << QStringLiteral("x") << QStringLiteral("-2") << QStringLiteral("y") << cflBox;
    QTest::newRow("turbulence cfl") << valid << QStringLiteral("-0.5") << valid
                                    << QStringLiteral("Invalid Data: Please enter a valid turbulence CFL value");
    // Looks like a number but is beyond the range of a double, whose largest value is about
    // 1.8e308.
    QTest::newRow("time step") << valid << valid << QStringLiteral("1e999")
                               << QStringLiteral("Invalid Data: Please enter a valid time step value");
}

// With a bad value OK shows one critical box and leaves the dialog open, so the step itself has to
// hand back Rejected.
void TestKelvoRunDialogs::invalidInstructionValues()
{
    QFETCH(QString, cfl);
    QFETCH(QString, turbulence);
    QFETCH(QString, timeStep);
    QFETCH(QString, box);
    CInstructionDialog dialog;
    m_runner.QueueDialog([&](QDialog &shown) {
        for (const char *name : {"m_pCFLCB", "m_pTurbCFLCB", "m_pTimeStepCB", "m_pP3DCB"})
            RunDialogsChild<QCheckBox>(shown, name)->click();
        RunDialogsChild<QLineEdit>(shown, "m_pCFLE")->setText(cfl);
        RunDialogsChild<QLineEdit>(shown, "m_pTurbCFLE")->setText(turbulence);
        RunDialogsChild<QLineEdit>(shown, "m_pTimeStepE")->setText(timeStep);
        RunDialogsChild<QPushButton>(shown, "m_pOKB")->click();
        // Still open: the step ends it.
        return shown.result() == QDialog::Accepted ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    QCOMPARE(DialogRunner::Run(dialog), int(QDialog::Rejected));
    QCOMPARE(Boxes(), QStringList{box});
    QCOMPARE(m_environment->prompt.Transcript().first().icon, PromptIcon_Critical);
    // The Plot3D box is ticked too, but its line comes last and must not be collected once a value
    // has failed.
    QVERIFY(!dialog.GetInstructions().contains(QStringLiteral("p3d")));
}

// Ticks the CFL box, types 3 and unticks it again: the field is disabled but keeps its text, and
// OK must go by the box, not by the text.
void TestKelvoRunDialogs::untickedBoxesSendNothing()
{
    CInstructionDialog dialog;
    m_runner.QueueDialog([](QDialog &shown) {
        auto *box = RunDialogsChild<QCheckBox>(shown, "m_pCFLCB");
        auto *field = RunDialogsChild<QLineEdit>(shown, "m_pCFLE");
        box->click();
        if (!field->isEnabled())
            return int(QDialog::Rejected);
        field->setText(QStringLiteral("3"));
        box->click();
        if (field->isEnabled() || field->text() != QStringLiteral("3"))
            return int(QDialog::Rejected);
        RunDialogsChild<QPushButton>(shown, "m_pOKB")->click();
        return shown.result();
    });
    QCOMPARE(DialogRunner::Run(dialog), int(QDialog::Accepted));
    QVERIFY(dialog.GetInstructions().isEmpty());
    QVERIFY(m_environment->prompt.Transcript().isEmpty());
}

QTEST_MAIN(TestKelvoRunDialogs)
#include "tst_kelvorundialogs.moc"
