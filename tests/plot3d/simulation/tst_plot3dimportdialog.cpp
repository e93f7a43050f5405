// The import of a PLOT3D simulation with the program's own file dialog, as
// the module registers it, driven offscreen through the scripted dialog
// runner and the prompt seam: cancelling, the dialog filled from what the
// simulation holds, the "No Data Read" roads with a restart or a display
// file chosen in the dialog, and the data road with sets added, a restart
// and a display file, loaded into every viewer.

#include "plot3dsimulationfixture.h"
#include "../dialog/plot3ddialogfixture.h"

#include "core/filequestion.h"
#include "core/prompt.h"
#include "modules/plot3d/plot3ddialoginterface.h"
#include "modules/plot3d/plot3dmoduleregistration.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QDialog>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Plot3DDialogTest::Click;
using Plot3DDialogTest::CPickingListDialog;
using Plot3DDialogTest::CRecordingPrompt;
using Plot3DDialogTest::NoDataRead;
using Plot3DDialogTest::PickBlocks;
using Plot3DDialogTest::PressOK;
using Plot3DDialogTest::RowText;

namespace
{
// The name under which the tests expect the display document made from a restart. It is looked for
// in the simulation's "Directory" and in the recorded loads.
const QString kImportDocument = QStringLiteral("fieldview-import~analyze.disp");

// Notes every display file loaded into a viewer.
class CDialogImportSimulation : public CPlot3DSimulation
{
public:
    // Stands in for the real load: the base class is not called, so no display file is applied.
    // The attempt is noted before the result is worked out, so a viewer that fails still leaves
    // its entry, such as "view.disp 42".
    bool LoadDisplayFile(const QString &path, qint64 viewerId) override
    {
        loads.append(QStringLiteral("%1 %2").arg(QFileInfo(path).fileName()).arg(viewerId));
        return !failingViewers.contains(viewerId);
    }
    QStringList loads;
    // Viewers whose load reports failure. Empty unless a test fills it, so loads succeed by
    // default.
    QSet<qint64> failingViewers;
};

// Builds the text of a restart: two fixed header lines, then one "filename:" line for each grid,
// in the order given. The grids are only named here, so they need not exist.
QByteArray Restart(const QStringList &grids)
{
    QByteArray text("data_file_restart_version: 1\ndata_type: 1\n");
    for (const QString &grid : grids)
        text += "filename: " + grid.toUtf8() + "\n";
    return text;
}
} // namespace

// One object serves all the tests. The host, the settings folder and the dialog factories are set
// up once, while the prompt, the runner and the temporary folder are renewed before each test. A
// test registers a simulation, queues file answers and a dialog step, and only then calls
// ImportWithDialog, which uses up what was queued.
class TestPlot3DImportDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void registeredDialogIsTheProgramsOwn();
    void cancelled();
    void prefilled_data();
    void prefilled();
    void noDataReadWithoutData_data();
    void noDataReadWithoutData();
    void noDataFieldView();
    void noDataFieldViewUnwritable();
    void noDataDisplayFile();
    void viewerLoopStopsAtFailure();
    void dataRoad();
    void dataRoadUnwritableDocument();
    void dataRoadWithoutGrid();
    void boundaryFilesOfAppendedGrids();
    void boundaryFileBesideTwoGrids();

private:
    CDialogImportSimulation *Register(const QList<qint64> &viewers);
    QString Path(const QString &name) const { return m_dir->filePath(name); }
    QString Write(const QString &name, const QByteArray &bytes);
    QString Grid(const QString &name, const QVector<IVector3D> &dims, unsigned seed);
    // Gives the simulation a grid file of two blocks, loaded.
    void GiveData();
    // Queues the step that drives the shown dialog.
    void Drive(std::function<void(QDialog &)> act);

    CBlockTestHost m_host;
    CRecordingPrompt m_prompt;
    // Renewed by assignment in init, so its address stays the same for the scope below, which is
    // declared later and therefore destroyed first.
    CScriptedDialogRunner m_runner;
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
    // Every viewer handed to Register, so that cleanup can remove them even when a test stopped
    // early.
    QList<qint64> m_viewers;
    // Set by Register and not deleted here. Cleanup removes the viewers and then drops the
    // pointer, so it holds for one test only.
    CDialogImportSimulation *m_simulation = nullptr;
    std::unique_ptr<QTemporaryDir> m_dir;
    QTemporaryDir m_settings;
};

void TestPlot3DImportDialog::initTestCase()
{
    InitializeUiResources();
    QVERIFY(m_settings.isValid());
    // User settings are pointed at a temporary folder in both formats, so that settings kept in
    // files neither influence the tests nor are changed by them.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
    DocumentHost::Install(&m_host);
    CBlock::InstallSelectableMaker(&m_host);
    Plot3DModuleRegistration::RegisterDialogs();
    // The list dialog is replaced by one that a queued step can work, because picking a grid file
    // opens it to ask for the blocks.
    DialogFactories::Register(QLatin1String(kListDialogName),
                              [](QWidget *) { return std::unique_ptr<QDialog>(new CPickingListDialog); });
    FileQuestion::ClearFirstQuestion();
}

void TestPlot3DImportDialog::cleanupTestCase()
{
    CBlock::InstallSelectableMaker(nullptr);
    // A default-constructed factory holds no function, so this takes the place of the one
    // registered in initTestCase.
    DialogFactories::Register(QLatin1String(kPlot3DDialogName), DialogFactory());
    DialogFactories::Register(QLatin1String(kListDialogName), DialogFactory());
}

void TestPlot3DImportDialog::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    // Assigning fresh objects drops answers, messages and steps left over from the test before,
    // which matters most when that test failed before using them up.
    m_prompt = CRecordingPrompt();
    Prompt::Install(&m_prompt);
    m_runner = CScriptedDialogRunner();
    m_runnerScope.reset(new CDialogRunnerScope(&m_runner));
}

void TestPlot3DImportDialog::cleanup()
{
    // The runner and prompt are withdrawn first, then the viewers removed.
    m_runnerScope.reset();
    Prompt::Install(nullptr);
    for (qint64 viewer : qAsConst(m_viewers))
        CSimulationManager::Instance()->RemoveViewer(viewer);
    m_viewers.clear();
    m_simulation = nullptr;
    // Carries out pending deleteLater calls now. Without it, objects of this test could still be
    // waiting for deletion while the next one runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Creates the simulation under the first viewer and attaches the others to it by the id the
// manager returns. The list must not be empty, since the first entry is read unchecked. The order
// given is the order of registration: {22, 21} starts with viewer 22.
CDialogImportSimulation *TestPlot3DImportDialog::Register(const QList<qint64> &viewers)
{
    m_simulation = new CDialogImportSimulation;
    CSimulationManager *manager = CSimulationManager::Instance();
    const qint64 id = manager->AddSimulation(m_simulation, viewers.first());
    for (int n = 1; n < viewers.size(); ++n)
        manager->AddSimulationToViewer(id, viewers[n], -1);
    m_viewers += viewers;
    return m_simulation;
}

QString TestPlot3DImportDialog::Write(const QString &name, const QByteArray &bytes)
{
    const QString path = Path(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The check macros of Qt Test return without a value and so cannot be used in a function that
    // returns a path. A fixture that cannot be written ends the program instead.
    if (!WriteBytes(path, bytes))
        qFatal("cannot write the fixture");
    return path;
}

// Writes a grid file with one block for each entry of dims, creating the folders on the way. Two
// entries, such as 3x4x5 and 4x3x2, give a file of two blocks.
QString TestPlot3DImportDialog::Grid(const QString &name, const QVector<IVector3D> &dims, unsigned seed)
{
    const QString path = Path(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!WriteGridFile(path, GridBlocks(dims, seed)))
        qFatal("cannot write the grid file");
    return path;
}

// Loads directly, without the dialog, so that the "No Data Read" tests start from a simulation
// that has data. Register must have been called before.
void TestPlot3DImportDialog::GiveData()
{
    const QVector<IVector3D> dims{IVector3D(3, 4, 5), IVector3D(4, 3, 2)};
    // The index list {0, 1} takes both blocks of the file.
    m_simulation->LoadData(GridRecord(Grid("data/grid.x", dims, 7), {0, 1}, dims), CDataPack(), {}, false, false);
    QCOMPARE(m_simulation->GetItemsOfKind(0).size(), 2);
}

// The step is only stored here and runs when ImportWithDialog shows the dialog, so whatever act
// captures by reference must live until that call returns. The step hands back Rejected in every
// case. An import that act accepted through PressOK is still expected to succeed, and one where
// act pressed nothing is expected to return false.
void TestPlot3DImportDialog::Drive(std::function<void(QDialog &)> act)
{
    m_runner.QueueDialog([act](QDialog &shown) {
        act(shown);
        return int(QDialog::Rejected);
    });
}

void TestPlot3DImportDialog::registeredDialogIsTheProgramsOwn()
{
    const std::unique_ptr<QDialog> dialog = DialogFactories::Create(QLatin1String(kPlot3DDialogName), nullptr);
    // The cast also yields null when no dialog was made, so this check stops the test before the
    // title is read through the pointer.
    QVERIFY(dynamic_cast<CPlot3DDialog *>(dialog.get()));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Simulation Files"));
}

void TestPlot3DImportDialog::cancelled()
{
    Register({11});
    m_prompt.QueueFiles({Grid("g.x", {IVector3D(2, 2, 2)}, 1)});
    Drive([this](QDialog &shown) {
        // The block choice is queued before the click, because the list dialog opens while the
        // click is still being handled. The outer step is running at that time, so the two dialogs
        // are nested.
        m_runner.QueueDialog(PickBlocks());
        Click(shown, 0, -1, 0);
        shown.findChild<QPushButton *>(QStringLiteral("m_pCancelB"))->click();
    });
    QVERIFY(!m_simulation->ImportWithDialog());
    // Shows that the grid was really picked before the cancel. The checks that follow then prove
    // that the choice was discarded, not that none was made.
    QCOMPARE(m_runner.Transcript(), (QStringList{"dialog: Simulation Files", "dialog: Import Grids"}));
    QCOMPARE(m_simulation->GetName(), QStringLiteral("Plot3D"));
    QVERIFY(m_simulation->GetItemsOfKind(0).isEmpty());
    QVERIFY(m_simulation->GetGridFile().isEmpty());
    QVERIFY(m_simulation->loads.isEmpty());
}

void TestPlot3DImportDialog::prefilled_data()
{
    QTest::addColumn<bool>("twoGrids");
    QTest::newRow("single files") << false;
    QTest::newRow("two grid files") << true;
}

// The dialog opens on what the simulation holds, with the files it applied
// shown by name.
void TestPlot3DImportDialog::prefilled()
{
    QFETCH(bool, twoGrids);
    Register({12});
    // Three blocks in the first file, of which the index list below picks 0 and 2, hence "2 / 3
    // grids". Both indexes fall inside that file, so the second file, when present, shows "0 / 1
    // grids".
    const QVector<IVector3D> dims{IVector3D(3, 4, 5), IVector3D(4, 3, 2), IVector3D(2, 2, 2)};
    const QString grid = Grid("d/a.x", dims, 3);
    const QString second = Grid("d/b.x", {IVector3D(2, 3, 2)}, 4);
    QVERIFY(WriteSolutionFile(Path("d/a.q"), 49, SolutionBlocks(49, dims, 5)));
    QVERIFY(WriteSolutionFile(Path("d/f.f"), 53, SolutionBlocks(53, dims, 6, 2)));
    m_simulation->SetString("GridFile", grid, QString());
    m_simulation->SetString("QFile", Path("d/a.q"), QString());
    m_simulation->SetGridFileList(twoGrids ? QStringList{grid, second} : QStringList{grid});
    m_simulation->SetQFileList({Path("d/a.q")});
    m_simulation->SetInt64List("GridFileIndexList", {0, 2}, QVector<qint64>());
    m_simulation->SetFunctionFileList({Path("d/f.f")});
    m_simulation->SetFunctionVariableNames({{"F1", "F2"}});
    // These two paths are never written. Their rows are expected to show the bare file name,
    // unlike the grid, solution and function rows, which show the full path and a block count.
    m_simulation->SetDisplayFilePath("/d/view.disp");
    m_simulation->SetLastFieldViewRestartFile("/d/case.dat");
    QStringList shown;
    // The rows are copied while the dialog is open, and compared after the import has returned. No
    // button is pressed, so the import counts as cancelled.
    Drive([&shown](QDialog &dialog) {
        shown << RowText(dialog, 0, 1) << RowText(dialog, 1, 1) << RowText(dialog, 0, 2) << RowText(dialog, 2, 0)
              << RowText(dialog, 4, 0) << RowText(dialog, 3, 0);
    });
    QVERIFY(!m_simulation->ImportWithDialog());
    QCOMPARE(shown, (QStringList{grid + "\t(2 / 3 grids)", Path("d/a.q") + "\t(3 grids)",
                                 twoGrids ? second + "\t(0 / 1 grids)" : QString("<no row>"),
                                 Path("d/f.f") + "\t(3 grids)", "view.disp", "case.dat"}));
}

void TestPlot3DImportDialog::noDataReadWithoutData_data()
{
    QTest::addColumn<int>("kind");
    // The number is the row kind passed to Click, 3 for the restart and 4 for the display file.
    // The test also uses it to choose which file to write.
    QTest::newRow("FieldView restart") << 3;
    QTest::newRow("display file") << 4;
}

void TestPlot3DImportDialog::noDataReadWithoutData()
{
    QFETCH(int, kind);
    Register({13});
    // The restart's document would be written to this folder, so its absence at the end shows that
    // the import stopped before making it.
    m_simulation->SetString("Directory", m_dir->path(), QString());
    const QString grid = Grid("data/grid.x", {IVector3D(2, 2, 2)}, 2);
    const QString file =
        kind == 3 ? Write("case.dat", Restart({grid}))
                  : Write("view.disp", QJsonDocument(QJsonObject{{"userCustomSettings",
                                                                  QJsonObject{{"dataFiles.gridFile", grid}}}})
                                           .toJson());
    m_prompt.QueueFiles({file});
    Drive([kind](QDialog &shown) {
        NoDataRead(shown)->setChecked(true);
        Click(shown, kind, -1, 0);
        PressOK(shown);
    });
    QVERIFY(!m_simulation->ImportWithDialog());
    QCOMPARE(m_prompt.Messages().size(), 1);
    QVERIFY(m_prompt.Messages().first().startsWith(QStringLiteral("No Data Read: The simulation has no data")));
    QVERIFY(m_simulation->loads.isEmpty());
    QVERIFY(!QFileInfo::exists(Path(kImportDocument)));
    // The chosen restart is remembered even though the import was refused. With a display file
    // there is none to remember.
    QCOMPARE(m_simulation->GetLastFieldViewRestartFile(), kind == 3 ? file : QString());
}

void TestPlot3DImportDialog::noDataFieldView()
{
    // Registered as 22 then 21, while the loads are expected as 21 then 22: the viewers are served
    // in ascending order, not in the order of registration.
    Register({22, 21});
    GiveData();
    // A folder apart from both the restart and the grid, so that the document found there can only
    // have been placed by the "Directory" setting.
    const QString directory = Path("elsewhere");
    QDir().mkpath(directory);
    m_simulation->SetString("Directory", directory, QString());
    // The grid named in the restart does not exist. The import succeeds all the same and the two
    // blocks stay, because no data is read on this road.
    const QString restart = Write("restart/case.dat", Restart({Path("restart/other.x")}));
    m_prompt.QueueFiles({restart});
    Drive([](QDialog &shown) {
        NoDataRead(shown)->setChecked(true);
        Click(shown, 3, -1, 0);
        PressOK(shown);
    });
    QVERIFY(m_simulation->ImportWithDialog());
    QVERIFY(m_prompt.Messages().isEmpty());
    QVERIFY(QFileInfo::exists(directory + QDir::separator() + kImportDocument));
    QCOMPARE(m_simulation->loads, (QStringList{kImportDocument + " 21", kImportDocument + " 22"}));
    QCOMPARE(m_simulation->GetItemsOfKind(0).size(), 2);
    QCOMPARE(m_simulation->GetLastFieldViewRestartFile(), restart);
}

void TestPlot3DImportDialog::noDataFieldViewUnwritable()
{
    Register({14});
    GiveData();
    // The folder is never created, so saving the document must fail. The import then returns false
    // with one message naming the full path, loads nothing and leaves the skip flag unset.
    const QString missing = Path("no/such/folder");
    m_simulation->SetString("Directory", missing, QString());
    m_prompt.QueueFiles({Write("case.dat", Restart({m_simulation->GetGridFile()}))});
    Drive([](QDialog &shown) {
        NoDataRead(shown)->setChecked(true);
        Click(shown, 3, -1, 0);
        PressOK(shown);
    });
    QVERIFY(!m_simulation->ImportWithDialog());
    QCOMPARE(m_prompt.Messages(), QStringList{QStringLiteral("FieldView Restart: Failed to save display file:\n%1")
                                                  .arg(missing + QDir::separator() + kImportDocument)});
    QVERIFY(m_simulation->loads.isEmpty());
    QVERIFY(!m_simulation->GetSkipNextDisplayChoice());
}

void TestPlot3DImportDialog::noDataDisplayFile()
{
    Register({31, 32, 33});
    GiveData();
    const QString gridBefore = m_simulation->GetGridFile();
    // This grid exists and differs from the loaded one. If the import did read data, the grid file
    // would change and the count would drop from two blocks to one.
    const QString other = Grid("other/g.x", {IVector3D(2, 2, 2)}, 3);
    const QString display = Write("views/view.disp", QJsonDocument(QJsonObject{{"userCustomSettings",
                                                                                QJsonObject{{"dataFiles.gridFile",
                                                                                             other}}}})
                                                         .toJson());
    m_prompt.QueueFiles({display});
    Drive([](QDialog &shown) {
        NoDataRead(shown)->setChecked(true);
        Click(shown, 4, -1, 0);
        PressOK(shown);
    });
    QVERIFY(m_simulation->ImportWithDialog());
    QCOMPARE(m_simulation->loads, (QStringList{"view.disp 31", "view.disp 32", "view.disp 33"}));
    QCOMPARE(m_simulation->GetGridFile(), gridBefore);
    QCOMPARE(m_simulation->GetItemsOfKind(0).size(), 2);
    QVERIFY(m_simulation->GetSkipNextDisplayChoice());
}

void TestPlot3DImportDialog::viewerLoopStopsAtFailure()
{
    Register({41, 42, 43});
    GiveData();
    // The middle of three viewers fails, so the record must end with 42 and hold no entry for 43.
    // The failure does not undo the import: it still returns true and sets the skip flag.
    m_simulation->failingViewers = {42};
    const QString display = Write("view.disp", QJsonDocument(QJsonObject{{"userCustomSettings",
                                                                          QJsonObject{{"dataFiles.gridFile",
                                                                                       m_simulation->GetGridFile()}}}})
                                                   .toJson());
    m_prompt.QueueFiles({display});
    Drive([](QDialog &shown) {
        NoDataRead(shown)->setChecked(true);
        Click(shown, 4, -1, 0);
        PressOK(shown);
    });
    QVERIFY(m_simulation->ImportWithDialog());
    QCOMPARE(m_simulation->loads, (QStringList{"view.disp 41", "view.disp 42"}));
    QVERIFY(m_simulation->GetSkipNextDisplayChoice());
}

// Two sets from a display file, the second's blocks picked in the dialog,
// a restart on top: three blocks, the restart's document and the display
// file loaded into both viewers.
void TestPlot3DImportDialog::dataRoad()
{
    Register({61, 62});
    const QString first = Grid("caseA/grid1.x", {IVector3D(3, 4, 5), IVector3D(4, 3, 2)}, 21);
    const QString second = Grid("caseB/grid2.x", {IVector3D(3, 3, 3)}, 24);
    // The indexes run on across the files: 0 and 1 are the two blocks of the first grid, and the
    // single block of the second would be 2. The second set therefore arrives with no block
    // picked.
    const QJsonObject settings{{"dataFiles.gridFiles", QJsonArray{first, second}},
                               {"dataFiles.gridFileIndexList", QJsonArray{0, 1}}};
    const QString display =
        Write("view.disp", QJsonDocument(QJsonObject{{"userCustomSettings", settings}}).toJson());
    const QString restart = Write("restart/case.dat", Restart({first}));
    // File questions are answered in the order queued, which must match the clicks below: the
    // display file, the second grid, then the restart.
    m_prompt.QueueFiles({display});
    m_prompt.QueueFiles({second});
    m_prompt.QueueFiles({restart});
    QStringList messages;
    Drive([&](QDialog &shown) {
        Click(shown, 4, -1, 0);
        // This first OK is refused because the second set has no blocks, and the dialog stays open
        // for the step to go on.
        PressOK(shown);
        // Copied at this point, so that the comparison after the import covers the refused OK
        // alone.
        messages = m_prompt.Messages();
        m_runner.QueueDialog(PickBlocks());
        // Chooses the grid file of the second set again, which brings up the block list that the
        // step queued just before answers.
        Click(shown, 0, 2, 1);
        Click(shown, 3, -1, 0);
        PressOK(shown);
    });
    QVERIFY(m_simulation->ImportWithDialog());
    QCOMPARE(messages, QStringList{QStringLiteral("Grid File: Please select the blocks for %1").arg(second)});
    // The name takes the folder of the first grid file, "caseA".
    QCOMPARE(m_simulation->GetName(), QStringLiteral("caseA-Plot3D"));
    QCOMPARE(m_simulation->GetItemsOfKind(0).size(), 3);
    QCOMPARE(m_simulation->GetGridFile(), first);
    QCOMPARE(m_simulation->GetGridFileList(), (QStringList{first, second}));
    QCOMPARE(m_simulation->GetLastFieldViewRestartFile(), restart);
    // The restart's document goes to both viewers before the display file goes to either, so the
    // display file is the last one applied in each.
    QCOMPARE(m_simulation->loads, (QStringList{kImportDocument + " 61", kImportDocument + " 62", "view.disp 61",
                                               "view.disp 62"}));
    QVERIFY(m_simulation->GetSkipNextDisplayChoice());
}

// The restart's document cannot be written: the data and the display file
// load all the same, quietly.
void TestPlot3DImportDialog::dataRoadUnwritableDocument()
{
    Register({63});
    // A folder that is not created, so the document cannot be saved. On the "No Data Read" road
    // the same condition ends the import with a message.
    m_simulation->SetString("Directory", Path("gone"), QString());
    const QString grid = Grid("g.x", {IVector3D(2, 2, 2)}, 5);
    const QString display =
        Write("view.disp", QJsonDocument(QJsonObject{{"userCustomSettings", QJsonObject{{"dataFiles.gridFile", grid}}}})
                               .toJson());
    m_prompt.QueueFiles({display});
    m_prompt.QueueFiles({Write("restart/case.dat", Restart({grid}))});
    Drive([](QDialog &shown) {
        Click(shown, 4, -1, 0);
        Click(shown, 3, -1, 0);
        PressOK(shown);
    });
    QVERIFY(m_simulation->ImportWithDialog());
    QCOMPARE(m_simulation->GetItemsOfKind(0).size(), 1);
    QVERIFY(m_prompt.Messages().isEmpty());
    QCOMPARE(m_simulation->loads, QStringList{"view.disp 63"});
}

void TestPlot3DImportDialog::dataRoadWithoutGrid()
{
    Register({64});
    // OK is pressed with no file chosen. The dialog asks for a grid and is not accepted, so the
    // import returns false and the simulation keeps its default name.
    Drive([](QDialog &shown) { PressOK(shown); });
    QVERIFY(!m_simulation->ImportWithDialog());
    QCOMPARE(m_prompt.Messages(), QStringList{"Grid File: Please select a valid grid file"});
    QCOMPARE(m_simulation->GetName(), QStringLiteral("Plot3D"));
    QVERIFY(m_simulation->GetItemsOfKind(0).isEmpty());
}

// Sets added through the dialog's questions: the boundary file beside each
// grid lands on that grid's blocks.
void TestPlot3DImportDialog::boundaryFilesOfAppendedGrids()
{
    Register({71});
    const QString first = Grid("caseA/grid1.x", {IVector3D(3, 4, 5), IVector3D(4, 3, 2)}, 31);
    const QString second = Grid("caseB/grid2.x", {IVector3D(3, 3, 3)}, 34);
    // Each line after BOUNDARIES starts with the number of a name and the number of a block, both
    // counted from 1. "1 1" puts inlet on the first block of this file and "2 2" puts wall on the
    // second.
    Write("caseA/a.fvbnd", "FVBND 1 4\ninlet\nwall\nBOUNDARIES\n1 1 1 1 1 $ 1 $\n2 2 1 $ 1 1 1 $\n");
    // Block 1 here is counted within grid2.x. In the simulation it is the third block, after the
    // two of grid1.x, so "outer" must appear last and not beside "inlet".
    Write("caseB/b.fvbnd", "FVBND 1 4\nouter\nBOUNDARIES\n1 1 3 3 1 $ 1 $\n");
    m_prompt.QueueFiles({first});
    m_prompt.QueueFiles({second});
    Drive([this](QDialog &shown) {
        // Each grid click opens its own block list, so a choice is queued before each of the two.
        m_runner.QueueDialog(PickBlocks());
        Click(shown, 0, -1, 0);
        m_runner.QueueDialog(PickBlocks());
        Click(shown, 0, -1, 0);
        PressOK(shown);
    });
    QVERIFY(m_simulation->ImportWithDialog());
    const QVector<qint64> ids = m_simulation->GetItemIdsOfKind(0);
    QCOMPARE(ids.size(), 3);
    QStringList faces;
    for (qint64 id : ids) {
        const auto *block = dynamic_cast<CBlock *>(m_simulation->GetItem(id, -1));
        QVERIFY(block);
        for (const auto &face : block->GetBoundaryFaces())
            faces.append(face.name);
        // Closes the block's entry, so that the list also tells which block a face belongs to.
        // Without it, inlet and wall on one block would look the same as one on each.
        faces.append(QStringLiteral("|"));
    }
    QCOMPARE(faces, (QStringList{"inlet", "|", "wall", "|", "outer", "|"}));
}

// One boundary file beside both grid files is applied once, to the first
// file's blocks.
void TestPlot3DImportDialog::boundaryFileBesideTwoGrids()
{
    Register({72});
    const QString first = Grid("case/grid1.x", {IVector3D(3, 4, 5)}, 41);
    const QString second = Grid("case/grid2.x", {IVector3D(3, 3, 3)}, 42);
    // The one face is on block 1, a number that exists in both grid files. Applied to each file it
    // would give both blocks a face, whereas one and none are expected.
    Write("case/all.fvbnd", "FVBND 1 4\ninlet\nBOUNDARIES\n1 1 1 1 1 $ 1 $\n");
    m_prompt.QueueFiles({first});
    m_prompt.QueueFiles({second});
    Drive([this](QDialog &shown) {
        m_runner.QueueDialog(PickBlocks());
        Click(shown, 0, -1, 0);
        m_runner.QueueDialog(PickBlocks());
        Click(shown, 0, -1, 0);
        PressOK(shown);
    });
    QVERIFY(m_simulation->ImportWithDialog());
    const QVector<qint64> ids = m_simulation->GetItemIdsOfKind(0);
    QCOMPARE(ids.size(), 2);
    QCOMPARE(dynamic_cast<CBlock *>(m_simulation->GetItem(ids[0], -1))->GetBoundaryFaces().size(), 1);
    QVERIFY(dynamic_cast<CBlock *>(m_simulation->GetItem(ids[1], -1))->GetBoundaryFaces().isEmpty());
}

// The generated source is included after it because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_MAIN(TestPlot3DImportDialog)
#include "tst_plot3dimportdialog.moc"
