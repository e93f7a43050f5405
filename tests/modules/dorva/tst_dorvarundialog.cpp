// The "Start Run" dialog on a registered Dorva simulation, run through the
// scripted dialog runner with its real widgets: the rows the settings show,
// edits stored at once, the Start checks in the order the user meets them,
// the continue question over saved data, the server dialog, and the grid
// upload and browse buttons over a recording connection.

#include "dorvasimulationfixture.h"
#include "../unstructured/unsfixture.h"
#include "recordingconnection.h"

#include "core/item.h"
#include "core/services/preferences.h"
#include "core/services/secretstore.h"
#include "core/services/taskbusyindicator.h"
#include "frame/taskbusydialog.h"
#include "modules/dorva/dorvarundialog.h"
#include "modules/unstructured/unsblock.h"
#include "remote/botanconnection.h"
#include "remote/remoteconnectionfactory.h"
#include "ui/dialogs/serverprocessdialoginterface.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QImage>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
using namespace UnsFixture;
using RecordingRemote::CRecordingConnection;
using RecordingRemote::SConnectionScript;

// init() passes this id to CShown as the only entry of its list, so every test shows the
// simulation under the same viewer.
const qint64 kRunDialogViewer = 95;
// ConfigureServers() writes its "Remote.N.Name" keys below this group, and both it and cleanup()
// remove the whole group, so servers from one test don't reach the next.
const QString kRemoteGroup = QStringLiteral("Remote");

// Finds a widget at any depth by object name and type, and gives nullptr when either does not
// match. The tests therefore depend on the object names set in the dialog: renaming a widget there
// means changing the strings here.
template<class Widget>
Widget *Child(QDialog &dialog, const char *name)
{
    return dialog.findChild<Widget *>(QLatin1String(name));
}

// The click runs the connected slots before it returns, so a dialog or wait the button opens is
// over by the next line. A disabled button ignores the click. QVERIFY here leaves only this
// helper, and the calling test goes on after marking the failure.
void Click(QDialog &dialog, const char *button)
{
    QPushButton *pushButton = Child<QPushButton>(dialog, button);
    QVERIFY(pushButton);
    pushButton->click();
}

// Setting the text from code does not make a QLineEdit emit editingFinished, so the signal is sent
// by hand, as leaving the field would send it. Without it a slot that stores the value on that
// signal would not run.
void EditLine(QDialog &dialog, const char *name, const QString &text)
{
    QLineEdit *edit = Child<QLineEdit>(dialog, name);
    QVERIFY(edit);
    edit->setText(text);
    emit edit->editingFinished();
}

// The push button of a grid cell (row, column 0 upload, 1 browse).
QPushButton *CellButton(QDialog &dialog, int row, int column)
{
    // A missing table, an empty cell and a cell without a button all give nullptr, so a caller may
    // test the result. The search takes the first push button inside the cell widget, which is
    // enough while each cell holds just one.
    QTableWidget *table = Child<QTableWidget>(dialog, "m_pLocalRemoteGridTable");
    QWidget *cell = table ? table->cellWidget(row, column) : nullptr;
    return cell ? cell->findChild<QPushButton *>() : nullptr;
}

// The field in the same grid cells: column 0 shows the local grid path and column 1 the remote
// one, as form() checks. It gives nullptr in the same cases as CellButton().
QLineEdit *CellEdit(QDialog &dialog, int row, int column)
{
    QTableWidget *table = Child<QTableWidget>(dialog, "m_pLocalRemoteGridTable");
    QWidget *cell = table ? table->cellWidget(row, column) : nullptr;
    return cell ? cell->findChild<QLineEdit *>() : nullptr;
}

// The box text with its "%1" filled, when it has one.
QString Filled(const QString &box, const QString &value)
{
    // QString::arg() on a text without a place marker prints a warning and fills nothing, so such
    // boxes are handed back as they are. "Failed to locate remote grid file ''" is one of them.
    return box.contains(QLatin1String("%1")) ? box.arg(value) : box;
}

// A listener on 127.0.0.1 that takes connections and never says a word.
class CSilentListener
{
public:
    CSilentListener() = default;
    // Also covers a Listen() that failed after the socket was made: the descriptor is kept in
    // m_socket and closed here. The value -1 means there was never a socket.
    ~CSilentListener()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    // The object owns its descriptor, and a copy would close the same one a second time.
    CSilentListener(const CSilentListener &) = delete;
    CSilentListener &operator=(const CSilentListener &) = delete;

    // Opens the listener and learns its port; on false, Port() stays 0. There is no accept() call:
    // the system completes the TCP handshake for connections in the backlog, so a client sees
    // itself connected and then waits for bytes that never come.
    bool Listen()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        // The braces zero the address, so sin_port is 0 and bind() picks a free port. Tests
        // running side by side then can't collide on a fixed number.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The calls must run in this order, and the chain stops at the first failure.
        // getsockname() comes last because the port is known only after bind(); it overwrites
        // address with the real one.
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), length) != 0
            || ::listen(m_socket, 4) != 0
            || ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return false;
        m_port = ntohs(address.sin_port);
        return true;
    }
    quint16 Port() const { return m_port; }

private:
    int m_socket = -1;
    quint16 m_port = 0;
};

// A server dialog that notes what it was given and answers as told.
class CServerDialogDouble : public QDialog, public IServerProcessDialog
{
public:
    // Keeps the lists the run dialog hands over, so that serverDialog() can compare them with the
    // stored settings.
    void SetData(QVector<qint64> serverIds, QVector<qint64> processCounts) override
    {
        givenIds = serverIds;
        givenCounts = processCounts;
    }
    QVector<qint64> GetServerIds() const override { return answerIds; }
    QVector<qint64> GetProcessCounts() const override { return answerCounts; }

    QVector<qint64> givenIds;
    QVector<qint64> givenCounts;
    // The answer differs from the {1, 3} and {6, 1} that serverDialog() stores first, so a taken
    // answer can be told from the old settings. The counts add up to 4 + 5 = 9, the number
    // expected in the server entry.
    QVector<qint64> answerIds{2, 3};
    QVector<qint64> answerCounts{4, 5};
};
} // namespace

// Qt Test calls init() and cleanup() around each test function and around each row of its _data
// function, so every row starts from a new directory, simulation, script and runner. Most tests
// store settings on m_simulation, drive a dialog through RunDialog(), and then compare the
// settings, Boxes(), the runner's transcript and m_script.calls.
class TestDorvaRunDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void form();
    void rowsFollowTheSettings_data();
    void rowsFollowTheSettings();
    void remoteEntryCountsExistingServers_data();
    void remoteEntryCountsExistingServers();
    void editsStayAfterCancel();
    void unknownSimulationRejects();
    void startChecks_data();
    void startChecks();
    void continueQuestion_data();
    void continueQuestion();
    void remoteContinueListsTheSaveDirectory();
    void serverDialog();
    void serversGoneStopBrowseAndUpload();
    void upload_data();
    void upload();
    void localBrowse();
    void gridButtonsShowInTheirCells_data();
    void gridButtonsShowInTheirCells();
    void silentServerWaitCancels_data();
    void silentServerWaitCancels();

private:
    QString Path(const QString &name) const { return m_dir->filePath(name); }
    void ConfigureServers(const QList<qint64> &ids);
    void SetRemote(const QVector<qint64> &ids, const QVector<qint64> &counts);
    QStringList Boxes() const;
    // Runs a fresh dialog on the simulation; the step drives it and the
    // dialog's result comes back.
    int RunDialog(const std::function<void(QDialog &)> &step);

    CEnvironment m_environment;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Created in init() and handed to m_shown. Nothing here deletes it; cleanup() resets m_shown
    // and then clears this pointer, which must not be used after that.
    CTestDorvaSimulation *m_simulation = nullptr;
    CUnsBlock *m_block = nullptr;
    std::unique_ptr<CShown> m_shown;
    // Every recording connection gets a pointer to this one script. It tells them what to refuse
    // and gathers their calls in a single list, so a test can also see how many connections were
    // made.
    SConnectionScript m_script;
    // The factory that was installed before init() put in the recording one. cleanup() puts it
    // back, which also undoes the replacement made by silentServerWaitCancels().
    RemoteConnections::Factory m_oldConnections;
    CScriptedDialogRunner m_runner;
    // Holds a pointer to m_runner, so it is declared after it and is destroyed before it.
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
};

void TestDorvaRunDialog::initTestCase()
{
    InitializeUiResources();
}

// Builds what the tests share: a directory with "run", "solver" and "wing.grd", a simulation with
// one block, the recording connection factory and the scripted runner. The data rows count on
// these names, and on "nowhere", "nosolver" and "none.grd" not being there.
void TestDorvaRunDialog::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkdir(Path(QStringLiteral("run"))));
    QVERIFY(WriteBytes(Path(QStringLiteral("solver")), "#!/bin/sh\n"));
    QVERIFY(WriteBytes(Path(QStringLiteral("wing.grd")), "grid bytes"));
    m_simulation = new CTestDorvaSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kRunDialogViewer});
    const qint64 id = m_simulation->CreateItem(CDorvaSimulation::kBlockKind, -1, false, -1, -1, 0);
    // The cast gives nullptr if the item is missing or of another kind, and the check below then
    // ends the setup before the pointer is used.
    m_block = dynamic_cast<CUnsBlock *>(m_simulation->GetItem(id, -1));
    QVERIFY(m_block);
    // continueQuestion() compares the entries of the save directory with this name: "Wing.sav" is
    // expected to match and "wing.sav" is not.
    m_block->SetNamePart(QStringLiteral("Wing"), 0);
    m_block->SetGridAbsoluteFileName(Path(QStringLiteral("wing.grd")));
    m_script = SConnectionScript();
    // The factory makes a new connection on each call but always with the same script. It captures
    // this, so it must not stay installed longer than the test object lives; cleanup() takes it
    // out.
    m_oldConnections = RemoteConnections::Install(
        [this]() -> std::unique_ptr<IRemoteConnection> { return std::make_unique<CRecordingConnection>(&m_script); });
    // A new runner drops the steps and transcript left by the row before. It is assigned before
    // the scope below makes it the one in use.
    m_runner = CScriptedDialogRunner();
    m_runnerScope = std::make_unique<CDialogRunnerScope>(&m_runner);
    // Done last, so that anything asked during the setup does not show up in Boxes().
    m_environment.prompt.ClearTranscript();
}

// Undoes init() from the outside in: first the runner and the factories that point into this
// object, then the preferences, then the simulation, and the directory at the end.
void TestDorvaRunDialog::cleanup()
{
    m_runnerScope.reset();
    RemoteConnections::Install(m_oldConnections);
    // An empty factory takes the place of the one serverDialog() registers. The other tests
    // register none, so for them this changes nothing.
    DialogFactories::Register(QLatin1String(kServerProcessDialogName), DialogFactory());
    CPreferences::Instance()->RemoveSubPack(kRemoteGroup);
    m_shown.reset();
    m_simulation = nullptr;
    m_block = nullptr;
    m_dir.reset();
}

// Makes exactly the given servers exist, with only a name each: id 2 becomes "host2". The default
// "-" differs from every such name, so no name can be taken for the default. Ids left out here are
// the "gone" servers of the tests.
void TestDorvaRunDialog::ConfigureServers(const QList<qint64> &ids)
{
    CPreferences *preferences = CPreferences::Instance();
    preferences->RemoveSubPack(kRemoteGroup);
    for (qint64 id : ids)
        preferences->SetString(QStringLiteral("Remote.%1.Name").arg(id), QStringLiteral("host%1").arg(id),
                               QStringLiteral("-"));
}

// Stores the remote choice the way the dialog reads it: two lists matched by position, so
// counts[i] belongs to ids[i]. Neither their lengths nor the existence of the servers is checked,
// which lets tests store lists that don't fit together.
void TestDorvaRunDialog::SetRemote(const QVector<qint64> &ids, const QVector<qint64> &counts)
{
    m_simulation->SetBool(QStringLiteral("Run.IsRemoteServer"), true, false);
    m_simulation->SetInt64List(QStringLiteral("Run.RemoteServerIdList"), ids, {});
    m_simulation->SetInt64List(QStringLiteral("Run.RemoteServerProcessCountList"), counts, {});
}

// Gives each recorded prompt as "title: text", the form the "box" columns of the data functions
// use. File choices are in the same transcript, so an empty list also means that no file was asked
// for.
QStringList TestDorvaRunDialog::Boxes() const
{
    QStringList boxes;
    for (const CScriptedPromptService::SAsked &asked : m_environment.prompt.Transcript())
        boxes << QStringLiteral("%1: %2").arg(asked.title, asked.text);
    return boxes;
}

// The step is queued first because Run() does not return until the dialog is done, and the step
// runs inside it. Capturing the step by reference is enough for the same reason. Further dialogs
// and menus can be queued before the call or from within the step.
int TestDorvaRunDialog::RunDialog(const std::function<void(QDialog &)> &step)
{
    CDorvaRunDialog dialog;
    dialog.SetSimulation(m_shown->SimulationId());
    m_runner.QueueDialog([&step](QDialog &shown) {
        step(shown);
        // A step that did not finish the dialog leaves it open: rejected.
        return shown.result() == QDialog::Accepted ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    return DialogRunner::Run(dialog);
}

void TestDorvaRunDialog::form()
{
    CDorvaRunDialog dialog;
    dialog.SetSimulation(m_shown->SimulationId());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Start Run"));
    QComboBox *servers = Child<QComboBox>(dialog, "m_pServerCB");
    QComboBox *balance = Child<QComboBox>(dialog, "m_pPerformanceBalanceCB");
    QComboBox *method = Child<QComboBox>(dialog, "m_pParallelMethodCB");
    QVERIFY(servers && balance && method);
    // One parallel method is offered, so there is no choice to store for it.
    QCOMPARE(method->count(), 1);
    QCOMPARE(method->itemText(0), QStringLiteral("MPI"));
    // Nothing was stored for the balance, so this is the default, index 1. editsStayAfterCancel()
    // relies on the same default when it expects the key to go.
    QCOMPARE(balance->currentIndex(), 1);
    QCOMPARE(balance->itemText(2), QStringLiteral("High memory & speed"));
    QCOMPARE(servers->itemText(0), QStringLiteral("Local"));
    QTableWidget *table = Child<QTableWidget>(dialog, "m_pLocalRemoteGridTable");
    QVERIFY(table);
    // One row for the one block that init() creates.
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("Remote Grid Path"));
    QLineEdit *local = CellEdit(dialog, 0, 0);
    QVERIFY(local);
    QCOMPARE(local->text(), Path(QStringLiteral("wing.grd")));
    // The local path comes from the block and can't be typed over, while the remote path may be
    // edited by hand.
    QVERIFY(local->isReadOnly());
    QVERIFY(!CellEdit(dialog, 0, 1)->isReadOnly());
    QCOMPARE(CellButton(dialog, 0, 0)->toolTip(), QStringLiteral("Upload to working directory"));
    QCOMPARE(CellButton(dialog, 0, 1)->toolTip(), QStringLiteral("Browse grid file"));
    QVERIFY(Child<QPushButton>(dialog, "m_pStartB")->isDefault());
}

void TestDorvaRunDialog::rowsFollowTheSettings_data()
{
    QTest::addColumn<bool>("remote");
    QTest::addColumn<bool>("countShown");
    QTest::addColumn<bool>("serverButton");

    // A local run takes its process count from the spin box. A remote run has one count per
    // server, so the spin box goes and the server button and the grid table are used instead.
    QTest::newRow("local") << false << true << false;
    QTest::newRow("remote") << true << false << true;
}

void TestDorvaRunDialog::rowsFollowTheSettings()
{
    QFETCH(bool, remote);
    QFETCH(bool, countShown);
    QFETCH(bool, serverButton);
    m_simulation->SetBool(QStringLiteral("Run.IsRemoteServer"), remote, false);
    CDorvaRunDialog dialog;
    dialog.SetSimulation(m_shown->SimulationId());
    // The dialog is never shown here, so isVisible() would be false for every widget.
    // isVisibleTo() asks whether the widget would show if the dialog did, which is what the
    // settings decide.
    QCOMPARE(Child<QSpinBox>(dialog, "m_pProcessCountE")->isVisibleTo(&dialog), countShown);
    // The thread count stays hidden in both rows.
    QCOMPARE(Child<QSpinBox>(dialog, "m_pThreadE")->isVisibleTo(&dialog), false);
    QCOMPARE(Child<QPushButton>(dialog, "m_pServerB")->isEnabled(), serverButton);
    QCOMPARE(Child<QTableWidget>(dialog, "m_pLocalRemoteGridTable")->isVisibleTo(&dialog), remote);

    // Switching the server flips the rows and stores the choice at once.
    Child<QComboBox>(dialog, "m_pServerCB")->setCurrentIndex(remote ? 0 : 1);
    QCOMPARE(Child<QSpinBox>(dialog, "m_pProcessCountE")->isVisibleTo(&dialog), !countShown);
    QCOMPARE(Child<QPushButton>(dialog, "m_pServerB")->isEnabled(), !serverButton);
    // Read with the default false, this gives the new choice in both rows: "local" switches to
    // remote and stores true, "remote" switches to local and reads false.
    QCOMPARE(m_simulation->GetBool(QStringLiteral("Run.IsRemoteServer"), false), !remote);
    // A default removes the key: a reader with another default sees that one.
    QVERIFY(m_simulation->GetBool(QStringLiteral("Run.IsRemoteServer"), true));
}

void TestDorvaRunDialog::remoteEntryCountsExistingServers_data()
{
    QTest::addColumn<QVector<qint64>>("ids");
    QTest::addColumn<QVector<qint64>>("counts");
    QTest::addColumn<QString>("entry");

    QTest::newRow("all configured") << QVector<qint64>{1, 2} << QVector<qint64>{3, 4}
                                    << QStringLiteral("Remote (7 processes)");
    // Server 9 is not configured, so its 50 is left out and the sum is 3 + 4 = 7. The count 4 must
    // still go to server 2, so a gone server is skipped together with its position in both lists.
    QTest::newRow("one gone") << QVector<qint64>{1, 9, 2} << QVector<qint64>{3, 50, 4}
                              << QStringLiteral("Remote (7 processes)");
    // Server 2 has no count in the shorter list and adds 0, which leaves 3.
    QTest::newRow("count missing") << QVector<qint64>{1, 2} << QVector<qint64>{3}
                                   << QStringLiteral("Remote (3 processes)");
    QTest::newRow("none") << QVector<qint64>{} << QVector<qint64>{} << QStringLiteral("Remote (0 processes)");
}

void TestDorvaRunDialog::remoteEntryCountsExistingServers()
{
    QFETCH(QVector<qint64>, ids);
    QFETCH(QVector<qint64>, counts);
    QFETCH(QString, entry);
    ConfigureServers({1, 2});
    SetRemote(ids, counts);
    CDorvaRunDialog dialog;
    dialog.SetSimulation(m_shown->SimulationId());
    QCOMPARE(Child<QComboBox>(dialog, "m_pServerCB")->itemText(1), entry);
}

void TestDorvaRunDialog::editsStayAfterCancel()
{
    // Cancel rejects the dialog but takes nothing back, because each edit was already stored when
    // it was made. The checks below therefore expect the new values and no box.
    const int result = RunDialog([this](QDialog &dialog) {
        Child<QSpinBox>(dialog, "m_pProcessCountE")->setValue(6);
        Child<QComboBox>(dialog, "m_pPerformanceBalanceCB")->setCurrentIndex(2);
        EditLine(dialog, "m_pWorkingDirectoryE", Path(QStringLiteral("run")));
        EditLine(dialog, "m_pSolverPathE", QStringLiteral("/opt/solver"));
        Click(dialog, "m_pCancelB");
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(m_simulation->GetInt64(QStringLiteral("Run.ProcessCount"), 1), qint64(6));
    QCOMPARE(m_simulation->GetInt64(QStringLiteral("Run.PerformanceBalance"), 1), qint64(2));
    QCOMPARE(m_simulation->GetString(QStringLiteral("Run.WorkingDirectory"), QString()), Path(QStringLiteral("run")));
    QCOMPARE(m_simulation->GetString(QStringLiteral("Run.SolverPath"), QString()), QStringLiteral("/opt/solver"));
    QVERIFY(Boxes().isEmpty());

    // Back to the defaults: the keys go.
    RunDialog([](QDialog &dialog) {
        // The values 1 and 1 are the defaults of the process count and the balance, and an empty
        // text is the default of the solver path.
        Child<QSpinBox>(dialog, "m_pProcessCountE")->setValue(1);
        Child<QComboBox>(dialog, "m_pPerformanceBalanceCB")->setCurrentIndex(1);
        EditLine(dialog, "m_pSolverPathE", QString());
        Click(dialog, "m_pCancelB");
    });
    // The odd default -7 comes back only when the key is missing. Reading with the default 1 could
    // not tell a removed key from a stored 1.
    for (const char *key : {"Run.ProcessCount", "Run.PerformanceBalance"})
        QVERIFY2(m_simulation->GetInt64(QLatin1String(key), -7) == -7, key);
    QCOMPARE(m_simulation->GetString(QStringLiteral("Run.SolverPath"), QStringLiteral("none")), QStringLiteral("none"));
    // This field was not touched in the second dialog, so the value from the first one must still
    // be there.
    QCOMPARE(m_simulation->GetString(QStringLiteral("Run.WorkingDirectory"), QString()), Path(QStringLiteral("run")));
}

void TestDorvaRunDialog::unknownSimulationRejects()
{
    CDorvaRunDialog dialog;
    // No simulation is registered under this id. The dialog must then keep no id, shown as -1,
    // instead of one it can't look up.
    dialog.SetSimulation(987654);
    QCOMPARE(dialog.GetSimulationId(), qint64(-1));
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

// The failing rows follow the checks: servers, process total, connection, working directory,
// solver, remote grid. Each breaks one thing and names the single box it must give; an empty box
// means that the start is accepted. The file names are resolved below the temporary directory by
// startChecks().
void TestDorvaRunDialog::startChecks_data()
{
    QTest::addColumn<bool>("remote");
    QTest::addColumn<QVector<qint64>>("ids");
    QTest::addColumn<QVector<qint64>>("counts");
    QTest::addColumn<bool>("connects");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("solver");
    QTest::addColumn<QString>("remoteGrid");
    QTest::addColumn<QString>("box");

    // These are list contents: the rows with ids one and counts two mean server 1 with 2
    // processes. The local rows carry them only to fill the columns, since startChecks() stores
    // them just for remote rows.
    const QVector<qint64> one{1};
    const QVector<qint64> two{2};
    const QString run = QStringLiteral("run");
    const QString solver = QStringLiteral("solver");
    const QString grid = QStringLiteral("wing.grd");
    const QString dirBox = QStringLiteral("Working Directory: Please set a valid working directory");
    const QString solverBox = QStringLiteral("Solver Path: Please set a valid solver path");
    const QString connection = QStringLiteral("Connection: Failed to connect to remote server");

    QTest::newRow("remote without servers") << true << QVector<qint64>{} << QVector<qint64>{} << true << run
                                            << solver << grid << QStringLiteral("Invalid Servers: Please set the remote server(s)");
    // Two servers but a single count of 0: the missing count adds nothing, so the total is 0 and
    // the start stops before any connection is tried.
    QTest::newRow("remote total 0") << true << QVector<qint64>{1, 2} << QVector<qint64>{0} << true << run << solver
                                    << grid << QStringLiteral("Invalid Process: Please set a valid process count");
    QTest::newRow("connection refused") << true << one << two << false << run << solver << grid << connection;
    // Server 7 is not configured, yet its count of 2 gets past the process check, unlike in the
    // server entry, where gone servers are not counted. The start fails at the connection,
    // although the script would let one through.
    QTest::newRow("listed servers gone") << true << QVector<qint64>{7} << two << true << run << solver << grid
                                         << connection;
    QTest::newRow("local directory empty") << false << one << two << true << QString() << solver << grid << dirBox;
    QTest::newRow("local directory missing") << false << one << two << true << QStringLiteral("nowhere") << solver
                                             << grid << dirBox;
    // The path exists but is the solver file, so mere existence is not enough for a working
    // directory.
    QTest::newRow("remote directory is a file") << true << one << two << true << solver << solver << grid << dirBox;
    QTest::newRow("local solver empty") << false << one << two << true << run << QString() << grid << solverBox;
    QTest::newRow("remote solver is missing") << true << one << two << true << run << QStringLiteral("nosolver")
                                              << grid << solverBox;
    QTest::newRow("remote grid missing") << true << one << two << true << run << solver << QStringLiteral("none.grd")
                                         << QStringLiteral("Invalid Grid: Failed to locate remote grid file '%1'");
    // The unset name leaves nothing between the quotes, so the text is written out in full here,
    // without a place marker.
    QTest::newRow("remote grid unset") << true << one << two << true << run << solver << QString()
                                       << QStringLiteral("Invalid Grid: Failed to locate remote grid file ''");
    // The remote grid is left empty on purpose: a local start does not ask for it.
    QTest::newRow("local passes") << false << one << two << true << run << solver << QString() << QString();
    QTest::newRow("remote passes") << true << one << two << true << run << solver << grid << QString();
}

void TestDorvaRunDialog::startChecks()
{
    QFETCH(bool, remote);
    QFETCH(QVector<qint64>, ids);
    QFETCH(QVector<qint64>, counts);
    QFETCH(bool, connects);
    QFETCH(QString, directory);
    QFETCH(QString, solver);
    QFETCH(QString, remoteGrid);
    QFETCH(QString, box);
    ConfigureServers({1, 2});
    if (remote)
        SetRemote(ids, counts);
    m_script.connects = connects;
    // An empty name must stay empty. Path() would turn it into the temporary directory itself,
    // which exists, and the "empty" rows would no longer test an unset value.
    const auto resolve = [this](const QString &name) { return name.isEmpty() ? name : Path(name); };
    m_simulation->SetString(QStringLiteral("Run.WorkingDirectory"), resolve(directory), QString());
    m_simulation->SetString(QStringLiteral("Run.SolverPath"), resolve(solver), QString());
    m_block->SetString(QStringLiteral("Grid.RemoteFileName"), resolve(remoteGrid), QString());
    // Set to true so that a change can be seen. With no saved data an accepted start puts it to
    // false, while a start that is stopped must leave it true.
    m_simulation->SetContinueRun(true);

    const int result = RunDialog([](QDialog &dialog) { Click(dialog, "m_pStartB"); });

    // The "%1" of the grid box stands for the full remote path, so it can be filled in only here,
    // when the temporary directory is known.
    const QStringList expected = box.isEmpty() ? QStringList() : QStringList{Filled(box, resolve(remoteGrid))};
    QCOMPARE(Boxes(), expected);
    QCOMPARE(result, int(box.isEmpty() ? QDialog::Accepted : QDialog::Rejected));
    // Only an accepted start decides the continue flag.
    QCOMPARE(m_simulation->IsContinueRun(), !box.isEmpty());
    // No configured server is left to choose, so the one connection attempt is made with the id
    // -1, and nothing follows it.
    if (QTest::currentDataTag() == QLatin1String("listed servers gone"))
        QCOMPARE(m_script.calls, QStringList{QStringLiteral("connect -1")});
    // A local start must not open a connection at all, whether it passes or fails.
    if (!remote)
        QVERIFY(m_script.calls.isEmpty());
}

void TestDorvaRunDialog::continueQuestion_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("continued");

    // Qt Test compares the type of each value with that of its column, so the enum value is turned
    // into an int first.
    const int accepted = QDialog::Accepted;
    QTest::newRow("no save entries") << QStringList() << QString() << false << accepted << false;
    QTest::newRow("continue") << QStringList{"Wing.sav"} << QStringLiteral("Continue Simulation") << true << accepted
                              << true;
    // Several matching entries still lead to one question. The slash at the end of "Wing.dir/"
    // makes continueQuestion() create a directory instead of a file.
    QTest::newRow("restart, many matches")
        << QStringList{"Wing.sav", "Wing_2.sav", "Wingtip", "Wing.dir/"} << QStringLiteral("Restart Simulation")
        << true << accepted << false;
    QTest::newRow("other case does not match") << QStringList{"wing.sav", "Tail.sav"} << QString() << false
                                               << accepted << false;
    // The question is asked but no entry is chosen. The start is then given up, RunDialog()
    // reports the open dialog as rejected, and the flag stays true.
    QTest::newRow("dismissed keeps the dialog open")
        << QStringList{"Wing.sav"} << QString() << true << int(QDialog::Rejected) << true;
}

void TestDorvaRunDialog::continueQuestion()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, choice);
    QFETCH(bool, asked);
    QFETCH(int, result);
    QFETCH(bool, continued);
    const QString run = Path(QStringLiteral("run"));
    // The save directory is there in every row, so "no save entries" means an empty directory, not
    // a missing one.
    QVERIFY(QDir().mkdir(run + QStringLiteral("/save")));
    for (const QString &entry : entries) {
        const QString path = run + QStringLiteral("/save/") + entry;
        QVERIFY(entry.endsWith(QLatin1Char('/')) ? QDir().mkdir(path) : WriteBytes(path, "saved"));
    }
    m_simulation->SetString(QStringLiteral("Run.WorkingDirectory"), run, QString());
    m_simulation->SetString(QStringLiteral("Run.SolverPath"), Path(QStringLiteral("solver")), QString());
    // A dismissed menu must leave the flag as it was.
    m_simulation->SetContinueRun(result != int(QDialog::Accepted));
    // The three cases are a chosen entry, a menu closed without a choice, and no menu at all. For
    // the last one nothing is queued, and the transcript check below expects no menu.
    if (!choice.isEmpty())
        m_runner.QueueMenuEntry(choice);
    else if (asked)
        m_runner.QueueMenu([](QMenu &) -> QAction * { return nullptr; });

    QCOMPARE(RunDialog([](QDialog &dialog) { Click(dialog, "m_pStartB"); }), result);
    // The transcript also holds a line for the run dialog, so only the menu lines are compared.
    // They show both the entries and their order.
    const QStringList menus = m_runner.Transcript().filter(QStringLiteral("menu:"));
    QCOMPARE(menus, asked ? QStringList{QStringLiteral("menu: Continue Simulation|Restart Simulation")}
                          : QStringList());
    QCOMPARE(m_simulation->IsContinueRun(), continued);
    QVERIFY(Boxes().isEmpty());
}

void TestDorvaRunDialog::remoteContinueListsTheSaveDirectory()
{
    // A remote start has to pass every check before it gets to the question, so the server,
    // directory, solver and remote grid are all set up. The remote paths point into the same
    // temporary directory as the local ones.
    ConfigureServers({1});
    SetRemote({1}, {2});
    const QString run = Path(QStringLiteral("run"));
    QVERIFY(QDir().mkdir(run + QStringLiteral("/save")));
    QVERIFY(WriteBytes(run + QStringLiteral("/save/Wing.sav"), "saved"));
    m_simulation->SetString(QStringLiteral("Run.WorkingDirectory"), run, QString());
    m_simulation->SetString(QStringLiteral("Run.SolverPath"), Path(QStringLiteral("solver")), QString());
    m_block->SetString(QStringLiteral("Grid.RemoteFileName"), Path(QStringLiteral("wing.grd")), QString());
    m_runner.QueueMenuEntry(CDorvaRunDialog::ContinueText());

    QCOMPARE(RunDialog([](QDialog &dialog) { Click(dialog, "m_pStartB"); }), int(QDialog::Accepted));
    QVERIFY(m_simulation->IsContinueRun());
    // The remote directory is checked with "/" appended; one connection.
    QCOMPARE(m_script.calls, (QStringList{QStringLiteral("connect 1"), QStringLiteral("list %1//save").arg(run)}));
}

void TestDorvaRunDialog::serverDialog()
{
    // The server button asks for its dialog by this name, so registering the double here puts it
    // in place of the real one. cleanup() takes it out again.
    DialogFactories::Register(QLatin1String(kServerProcessDialogName),
                              [](QWidget *) { return std::make_unique<CServerDialogDouble>(); });
    ConfigureServers({1, 2, 3});
    // The total is 6 + 1 = 7 at first. The 9 expected later can come only from the double's
    // answer.
    SetRemote({1, 3}, {6, 1});
    QString title;
    bool withIcon = false;
    QVector<qint64> givenIds;
    QVector<qint64> givenCounts;
    QString entry;
    // The steps only copy what they see into the locals above, and the checks follow once the
    // dialogs are closed. A failed QVERIFY inside a step would leave just that step.
    RunDialog([&](QDialog &dialog) {
        // Queued from within the outer step, just before the click that opens the server dialog.
        // The outer dialog's own step is already running and can't take this one.
        m_runner.QueueDialog([&](QDialog &servers) {
            title = servers.windowTitle();
            withIcon = !servers.windowIcon().isNull();
            auto *fake = dynamic_cast<CServerDialogDouble *>(&servers);
            if (fake) {
                givenIds = fake->givenIds;
                givenCounts = fake->givenCounts;
            }
            return int(QDialog::Accepted);
        });
        Click(dialog, "m_pServerB");
        // Read while the run dialog is still open, to show that the entry is renewed at once and
        // not only in the next dialog.
        entry = Child<QComboBox>(dialog, "m_pServerCB")->itemText(1);
        Click(dialog, "m_pCancelB");
    });
    QCOMPARE(title, QStringLiteral("Remote Servers"));
    QVERIFY(withIcon);
    QCOMPARE(givenIds, (QVector<qint64>{1, 3}));
    QCOMPARE(givenCounts, (QVector<qint64>{6, 1}));
    QCOMPARE(entry, QStringLiteral("Remote (9 processes)"));
    QCOMPARE(m_simulation->GetInt64List(QStringLiteral("Run.RemoteServerIdList"), {}), (QVector<qint64>{2, 3}));
    QCOMPARE(m_simulation->GetInt64List(QStringLiteral("Run.RemoteServerProcessCountList"), {}),
             (QVector<qint64>{4, 5}));

    // A cancelled server dialog changes nothing.
    RunDialog([&](QDialog &dialog) {
        // With a rejected dialog the answer must not be read: the entry and the stored list stay
        // as the first dialog left them.
        m_runner.QueueDialog([](QDialog &) { return int(QDialog::Rejected); });
        Click(dialog, "m_pServerB");
        entry = Child<QComboBox>(dialog, "m_pServerCB")->itemText(1);
        Click(dialog, "m_pCancelB");
    });
    QCOMPARE(entry, QStringLiteral("Remote (9 processes)"));
    QCOMPARE(m_simulation->GetInt64List(QStringLiteral("Run.RemoteServerIdList"), {}), (QVector<qint64>{2, 3}));
}

void TestDorvaRunDialog::serversGoneStopBrowseAndUpload()
{
    ConfigureServers({1});
    // Server 8 is listed but only server 1 is configured. Unlike Start, which tries a connection
    // with the id -1, the browse and upload buttons stop before any connection.
    SetRemote({8}, {2});
    m_simulation->SetString(QStringLiteral("Run.WorkingDirectory"), Path(QStringLiteral("run")), QString());
    RunDialog([](QDialog &dialog) {
        Click(dialog, "m_pWorkingDirectoryB");
        Click(dialog, "m_pSolverPathB");
        CellButton(dialog, 0, 0)->click();
        CellButton(dialog, 0, 1)->click();
        Click(dialog, "m_pCancelB");
    });
    const QString box = QStringLiteral("Remote Server: Please first select the remote server(s)");
    // One box for each of the four buttons. The transcript below holds just the run dialog, so
    // none of them went on to open a browse dialog.
    QCOMPARE(Boxes(), (QStringList{box, box, box, box}));
    QVERIFY(m_script.calls.isEmpty());
    QCOMPARE(m_runner.Transcript(), QStringList{QStringLiteral("dialog: Start Run")});
}

void TestDorvaRunDialog::upload_data()
{
    QTest::addColumn<QString>("directory");
    QTest::addColumn<bool>("connects");
    QTest::addColumn<QString>("refusedDirectory");
    QTest::addColumn<QString>("refusedUpload");
    QTest::addColumn<QString>("box");

    const QString run = QStringLiteral("run");
    QTest::newRow("uploaded") << run << true << QString() << QString() << QString();
    // The path already ends in "/", and the test expects the same remote path as without it:
    // "run/grids/wing.grd", with no doubled slash.
    QTest::newRow("trailing slash kept") << QStringLiteral("run/") << true << QString() << QString() << QString();
    // Only blanks, which must count as no directory at all.
    QTest::newRow("no directory") << QStringLiteral("  ") << true << QString() << QString()
                                  << QStringLiteral("Working Directory: Please set the simulation working directory");
    QTest::newRow("directory missing") << QStringLiteral("nowhere") << true << QString() << QString()
                                       << QStringLiteral("Working Directory: Failed to locate working directory %1/");
    // The one failure without a box. The test sees it only by the missing upload and the empty
    // remote path.
    QTest::newRow("connection fails silently") << run << false << QString() << QString() << QString();
    QTest::newRow("grids refused") << run << true << QStringLiteral("run/grids") << QString()
                                   << QStringLiteral("Grids Directory: Failed to grids directory in %1/");
    QTest::newRow("upload refused") << run << true << QString() << QStringLiteral("run/grids/wing.grd")
                                    << QStringLiteral("Upload Failed: Failed to upload grid file");
}

void TestDorvaRunDialog::upload()
{
    QFETCH(QString, directory);
    QFETCH(bool, connects);
    QFETCH(QString, refusedDirectory);
    QFETCH(QString, refusedUpload);
    QFETCH(QString, box);
    ConfigureServers({1});
    SetRemote({1}, {2});
    m_script.connects = connects;
    if (!refusedDirectory.isEmpty())
        m_script.refusedDirectory = Path(refusedDirectory);
    if (!refusedUpload.isEmpty())
        m_script.refusedUpload = Path(refusedUpload);
    // The blank text is stored as it is. Path() would put the temporary directory before it and so
    // hide that nothing was set.
    const QString typed = directory.trimmed().isEmpty() ? directory : Path(directory);
    m_simulation->SetString(QStringLiteral("Run.WorkingDirectory"), typed, QString());
    QString shown;
    RunDialog([&shown](QDialog &dialog) {
        // The remote field is read after the upload and before Cancel, while the dialog still
        // exists.
        CellButton(dialog, 0, 0)->click();
        shown = CellEdit(dialog, 0, 1)->text();
        Click(dialog, "m_pCancelB");
    });

    const QString remoteGrid = Path(QStringLiteral("run/grids/wing.grd"));
    // In spite of its name this is the path without the slash at the end: "run/" becomes "run".
    // The box texts add their own "/", so "nowhere" gives "Failed to locate working directory",
    // the temporary path and "nowhere/".
    const QString directoryWithSlash = typed.endsWith(QLatin1Char('/')) ? typed.chopped(1) : typed;
    // An empty box is not enough, because a failed connection shows none either.
    const bool uploaded = box.isEmpty() && connects;
    QCOMPARE(Boxes(), box.isEmpty() ? QStringList() : QStringList{Filled(box, directoryWithSlash)});
    QCOMPARE(m_block->GetString(QStringLiteral("Grid.RemoteFileName"), QString()),
             uploaded ? remoteGrid : QString());
    QCOMPARE(shown, uploaded ? remoteGrid : QString());
    // The remote path lies in the temporary directory, so a finished upload can be checked as a
    // real file there.
    QCOMPARE(QFileInfo(remoteGrid).isFile(), uploaded);
    if (uploaded) {
        // Connect, make the directory, then upload, all over one connection. The directory must
        // come before the file that goes into it.
        QCOMPARE(m_script.calls, (QStringList{QStringLiteral("connect 1"),
                                              QStringLiteral("mkdir %1").arg(Path(QStringLiteral("run/grids"))),
                                              QStringLiteral("upload %1 %2").arg(Path(QStringLiteral("wing.grd")),
                                                                                 remoteGrid)}));
    }
}

void TestDorvaRunDialog::localBrowse()
{
    const QString run = Path(QStringLiteral("run"));
    // The answers are used in the order they are queued: the directory for the first button and an
    // empty list, meaning a cancelled choice, for the second.
    m_environment.prompt.QueueFiles({run});
    m_environment.prompt.QueueFiles({});
    QString shownDirectory;
    RunDialog([&shownDirectory](QDialog &dialog) {
        Click(dialog, "m_pWorkingDirectoryB");
        Click(dialog, "m_pSolverPathB");
        shownDirectory = Child<QLineEdit>(dialog, "m_pWorkingDirectoryE")->text();
        Click(dialog, "m_pCancelB");
    });
    QCOMPARE(shownDirectory, run);
    QCOMPARE(m_simulation->GetString(QStringLiteral("Run.WorkingDirectory"), QString()), run);
    // A cancelled choice keeps what was there.
    QCOMPARE(m_simulation->GetString(QStringLiteral("Run.SolverPath"), QStringLiteral("none")), QStringLiteral("none"));
    const QList<CScriptedPromptService::SAsked> &asked = m_environment.prompt.Transcript();
    // Boxes would be in this transcript too, so two entries mean the two file choices and nothing
    // else.
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked.at(0).title, QStringLiteral("Select Working Directory"));
    QCOMPARE(asked.at(1).title, QStringLiteral("Select Dorva Solver Path"));
}

void TestDorvaRunDialog::gridButtonsShowInTheirCells_data()
{
    QTest::addColumn<int>("raise");
    QTest::newRow("program's font") << 0;
    QTest::newRow("font 10 points larger") << 10;
}

// Each grid cell holds a field over a button: both show whole inside their
// cell, whatever the font.
void TestDorvaRunDialog::gridButtonsShowInTheirCells()
{
    QFETCH(int, raise);
    ConfigureServers({1});
    SetRemote({1}, {2});
    m_block->SetString(QStringLiteral("Grid.RemoteFileName"), QStringLiteral("/data/run/grids/wing.grd"), QString());
    // The larger font is set before the dialog is built, so that its cells are laid out with it.
    // The program's font is put back before the first check, because a check that fails leaves the
    // function and would pass the large font on to later tests.
    const QFont programFont = QApplication::font();
    QFont font = programFont;
    font.setPointSizeF(programFont.pointSizeF() + raise);
    QApplication::setFont(font);
    CDorvaRunDialog dialog;
    dialog.SetSimulation(m_shown->SimulationId());
    dialog.show();
    const bool exposed = QTest::qWaitForWindowExposed(&dialog);
    QApplication::setFont(programFont);
    QVERIFY(exposed);

    QTableWidget *table = Child<QTableWidget>(dialog, "m_pLocalRemoteGridTable");
    QVERIFY(table && table->isVisible());
    // One picture of the whole table, headers included, is used for the icon check of both
    // columns.
    const QImage shown = table->grab().toImage();
    for (int column : {0, 1}) {
        // The cell is cut down to the part inside the viewport, so a widget that reaches into a
        // scrolled-off part of its cell fails as well.
        const QRect cell =
            table->visualRect(table->model()->index(0, column)).intersected(table->viewport()->rect());
        QWidget *edit = CellEdit(dialog, 0, column);
        QPushButton *button = CellButton(dialog, 0, column);
        QVERIFY(edit && button);
        // The cast gives both list members the same type, which the braces need for the loop to
        // compile.
        for (QWidget *part : {edit, static_cast<QWidget *>(button)}) {
            // Mapped into the viewport, because visualRect() uses those coordinates. contains()
            // then asks for the whole widget, not just an overlap.
            const QRect rect(part->mapTo(table->viewport(), QPoint(0, 0)), part->size());
            QVERIFY2(part->isVisible() && cell.contains(rect),
                     qPrintable(QStringLiteral("column %1: %2 at %3,%4 %5x%6 in the cell %7,%8 %9x%10")
                                    .arg(column)
                                    .arg(QLatin1String(part->metaObject()->className()))
                                    .arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height())
                                    .arg(cell.x()).arg(cell.y()).arg(cell.width()).arg(cell.height())));
        }
        // The button's icon is drawn in the table's picture.
        const QRect onTable(button->mapTo(table, QPoint(0, 0)), button->size());
        // This rectangle is in the table's own coordinates, not the viewport's, because the
        // picture starts at the table's corner and includes the headers.
        const QImage part = shown.copy(onTable);
        bool drawn = false;
        for (int y = 0; y < part.height() && !drawn; ++y) {
            // Any pixel that differs from the top left one counts as drawn, and both loops end at
            // the first such pixel. A button painted in one flat colour fails.
            for (int x = 0; x < part.width() && !drawn; ++x)
                drawn = part.pixel(x, y) != part.pixel(0, 0);
        }
        QVERIFY2(drawn, qPrintable(QStringLiteral("column %1").arg(column)));
    }
}

void TestDorvaRunDialog::silentServerWaitCancels_data()
{
    QTest::addColumn<bool>("fromProgress");
    QTest::newRow("progress dialog's Cancel") << true;
    QTest::newRow("run dialog closed while it waits") << false;
}

// A server that takes the connection and never answers: the wait shows a
// progress dialog whose Cancel ends it at once; closing the run dialog ends
// it too. Either way nothing is told, then or later.
void TestDorvaRunDialog::silentServerWaitCancels()
{
    QFETCH(bool, fromProgress);
    CSilentListener silent;
    QVERIFY(silent.Listen());
    CPreferences *preferences = CPreferences::Instance();
    // Set before the server is added, because AddRemoteServer() is handed a secret and this keeps
    // it in the test's own store.
    preferences->SetSecretStore(std::make_shared<CMemorySecretStore>());
    const qint64 serverId = preferences->AddRemoteServer(QStringLiteral("silent"), QStringLiteral("127.0.0.1"),
                                                         silent.Port(), QStringLiteral("nobody"), 0,
                                                         QStringLiteral("secret"), QString());
    QVERIFY(serverId > 0);
    SetRemote({serverId}, {2});
    // These paths need not exist: the connection is tried before them and never gets finished.
    m_simulation->SetString(QStringLiteral("Run.WorkingDirectory"), QStringLiteral("/data/run"), QString());
    m_simulation->SetString(QStringLiteral("Run.SolverPath"), QStringLiteral("/opt/dorva"), QString());
    const QString knownHosts = Path(QStringLiteral("known_hosts"));
    // A real connection takes the place of the recording one, since the wait itself is under test.
    // Its known hosts files lie in the temporary directory, so the run doesn't depend on the
    // user's own.
    RemoteConnections::Install([knownHosts]() -> std::unique_ptr<IRemoteConnection> {
        SRemoteConnectionOptions options;
        options.knownHostsFile = knownHosts;
        options.globalKnownHostsFile = knownHosts + QStringLiteral(".global");
        // Far longer than the one second allowed below, so a wait that ends in time was ended by
        // the cancel and not by this limit.
        options.timeoutSeconds = 100;
        return std::make_unique<CBotanConnection>(options);
    });
    const TaskBusyIndicatorFactory previousBusy = TaskBusyIndicator::InstallFactory(CTaskBusyDialog::Factory());

    QDialog *runDialog = nullptr;
    bool progressShown = false;
    // A default QDeadlineTimer counts as expired. If the timer below never gets to cancel
    // anything, inTime comes out false and the test fails.
    QDeadlineTimer afterCancel;
    QTimer user;
    user.setInterval(20);
    // Plays the user. The click on Start does not return while the connection is waited for, so
    // the cancel has to come from a timer that fires in the event loop running meanwhile. It looks
    // every 20 ms and stops itself before it acts, so it acts only once.
    connect(&user, &QTimer::timeout, this, [&]() {
        auto *progress = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        if (fromProgress) {
            // The progress dialog may not be up yet. Returning without stopping the timer means
            // looking again at the next tick.
            if (!progress || !progress->isVisible())
                return;
            progressShown = true;
            user.stop();
            // The second starts right before the click, so it measures only how long the cancel
            // takes, not how long the dialog took to appear.
            afterCancel.setRemainingTime(1000);
            QPushButton *cancel = progress->findChild<QPushButton *>();
            QVERIFY(cancel);
            QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
            cancel->click();
            return;
        }
        // Before the progress dialog comes, the run dialog can still be closed.
        user.stop();
        // Here the first tick acts at once, before a progress dialog is up, so this must be false.
        // The comparison with fromProgress further down checks that each row took its own path.
        progressShown = progress != nullptr;
        afterCancel.setRemainingTime(1000);
        Click(*runDialog, "m_pCancelB");
    });
    bool inTime = false;
    const int result = RunDialog([&](QDialog &dialog) {
        // The timer's slot uses this pointer, so it is set before the timer starts.
        runDialog = &dialog;
        user.start();
        Click(dialog, "m_pStartB");
        // Read as soon as Start returns, before anything else can use up the time.
        inTime = !afterCancel.hasExpired();
    });
    user.stop();
    // Put back before the first check, since a failed one leaves the function at once. The
    // connection factory needs no such care, because cleanup() restores it in any case.
    TaskBusyIndicator::InstallFactory(previousBusy);

    QCOMPARE(progressShown, fromProgress);
    QVERIFY(inTime);
    QCOMPARE(result, int(QDialog::Rejected));
    // The abandoned attempt says nothing later either.
    QTest::qWait(300);
    QCOMPARE(Boxes(), QStringList());
    // No progress dialog may come up late for the attempt that was given up.
    QVERIFY(!qobject_cast<QProgressDialog *>(QApplication::activeModalWidget()));
    preferences->RemoveRemoteServer(serverId);
}

// Makes the main function with the application object the widgets need. The include after it
// brings in the generated code for the Q_OBJECT class, which must be compiled here because the
// class is defined in this source.
QTEST_MAIN(TestDorvaRunDialog)
#include "tst_dorvarundialog.moc"
