// The import of a PLOT3D simulation through its file chooser, scripted
// through the dialog runner: cancelling, the "No Data Read" roads, and the
// data road with appended grid files, their boundary files, a FieldView
// restart written as a display document and a display file, each loaded into
// every viewer.

#include "plot3dsimulationfixture.h"

#include "core/prompt.h"
#include "frame/selectablemanager.h"
#include "modules/plot3d/plot3ddialoginterface.h"
#include "modules/plot3d/restart/fieldviewdocument.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"

#include <QDialog>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{

// Name of the display document the import writes for a FieldView restart. The tests append it to
// the folder they expect, both to find the document and to prove that none was written.
const QString kDocumentName = QStringLiteral("fieldview-import~analyze.disp");

// What the scripted chooser answers and what it was told.
struct SChooserScript
{
    // The first record also answers GetGridRecord(); the whole list answers GetGridRecords(). An
    // empty CDataPack in it stands for a grid entry without a file.
    QList<CDataPack> grids;
    QList<CDataPack> qs;
    QList<CDataPack> functions;
    bool readTransient = false;
    bool fieldView = false;
    SFieldViewRestart restart;
    QString restartPath;
    QString displayFile;
    bool noDataRead = false;

    // One line per prefill call, in call order, so comparing the whole list checks the order as
    // well as the values.
    QStringList told;
    // Counts constructions, not runs: a chooser that is made but never executed still adds one.
    int made = 0;
};

// Comma-joins the numbers without spaces, so {0, 2} gives "0,2" and an empty vector gives an empty
// string.
QString Join(const QVector<qint64> &values)
{
    QStringList texts;
    for (qint64 v : values)
        texts << QString::number(v);
    return texts.join(',');
}

// The factory hands this object out as a plain QDialog, and the IPlot3DDialog side takes the
// prefilled files and answers the getters. It keeps no state of its own: answers and notes live in
// the shared script, which the test can still read after the dialog is destroyed.
class CScriptedChooser : public QDialog, public IPlot3DDialog
{
public:
    explicit CScriptedChooser(std::shared_ptr<SChooserScript> script) : m_script(std::move(script))
    {
        ++m_script->made;
    }

    void SetSingleFiles(const QString &gridFile, const QVector<qint64> &indices, const QString &qFile,
                        const QStringList &functionFiles, const QList<QStringList> &names, bool readTransient) override
    {
        // The four-string arg() fills %1 to %4 in one pass, so a percent sign in a path is not
        // taken for a later placeholder; the two numbers then fill %5 and %6. The names entry
        // counts the outer lists, one per function file, and the flag prints as 1 or 0.
        m_script->told << QStringLiteral("single %1 [%2] %3 [%4] %5 %6")
                              .arg(gridFile, Join(indices), qFile, functionFiles.join(','))
                              .arg(names.size())
                              .arg(readTransient);
    }
    void PrepareDataFiles(const QStringList &gridFiles, const QVector<qint64> &indices, const QStringList &qFiles,
                          const QStringList &functionFiles, const QList<QStringList> &names,
                          bool readTransient) override
    {
        m_script->told << QStringLiteral("series %1 [%2] %3 [%4] %5 %6")
                              .arg(gridFiles.join(','), Join(indices), qFiles.join(','), functionFiles.join(','))
                              .arg(names.size())
                              .arg(readTransient);
    }
    void SetPreviousFiles(const QString &displayFile, const QString &restartFile) override
    {
        m_script->told << QStringLiteral("previous %1 %2").arg(displayFile, restartFile);
    }
    // value(0) yields a default record on an empty list, where at(0) would assert. A script left
    // untouched therefore answers "no grid" without any special case, and the Q record works the
    // same way.
    CDataPack GetGridRecord() const override { return m_script->grids.value(0); }
    CDataPack GetQRecord() const override { return m_script->qs.value(0); }
    QList<CDataPack> GetFunctionRecords() const override { return m_script->functions; }
    bool IsReadTransient() const override { return m_script->readTransient; }
    QList<CDataPack> GetGridRecords() const override { return m_script->grids; }
    QList<CDataPack> GetQRecords() const override { return m_script->qs; }
    bool IsFieldViewChosen() const override { return m_script->fieldView; }
    SFieldViewRestart GetFieldViewRestart() const override { return m_script->restart; }
    QString GetFieldViewRestartPath() const override { return m_script->restartPath; }
    QString GetDisplayFilePath() const override { return m_script->displayFile; }
    bool IsNoDataRead() const override { return m_script->noDataRead; }

private:
    std::shared_ptr<SChooserScript> m_script;
};

// One load of a display file into a viewer, with the file as it was then.
struct SDisplayLoad
{
    QString path;
    qint64 viewerId = -1;
    QByteArray bytes;
};

// Stands in for the real simulation with display loading replaced by a log. The import logic
// inherited from CPlot3DSimulation runs unchanged, but no display file is parsed or applied, so
// paths such as /d/view.disp need not exist.
class CImportSimulation : public CPlot3DSimulation
{
public:
    bool LoadDisplayFile(const QString &path, qint64 viewerId) override
    {
        QFile file(path);
        // The content is read now because a later step could rewrite or remove the file. A file
        // that cannot be opened is logged with empty bytes and does not fail the load.
        loads.append({path, viewerId, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray()});
        // Taken before this load returns, so each entry shows how many hide calls the earlier
        // steps had made.
        hiddenBeforeLoad.append(hidden);
        // The load is logged before the failure is reported, so a failing viewer still appears in
        // the list.
        return !failingViewers.contains(viewerId);
    }

    QList<SDisplayLoad> loads;
    QSet<qint64> failingViewers;
    // Runs parallel to loads. With three blocks in two viewers and hiding after each restart load,
    // the entries go 0, 3, 6, and then stay at 6 for the display files, which hide nothing.
    QList<int> hiddenBeforeLoad;
    int hidden = 0;
};

// Block selectables that note being hidden on their simulation.
class CHidingSelectable : public CTestSelectable
{
public:
    CHidingSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId, CImportSimulation *owner)
        : CTestSelectable(mask, simulationId, viewerId, itemId, true), m_owner(owner)
    {
    }
    // Counts calls that ask for hiding, not changes of state: hiding a selectable twice counts
    // twice. The base class still does the real work, so the visibility itself stays correct.
    void SetVisible(bool visible, bool includeSubItems) override
    {
        if (!visible && m_owner)
            ++m_owner->hidden;
        CTestSelectable::SetVisible(visible, includeSubItems);
    }

private:
    CImportSimulation *m_owner;
};

// Replaces the selectables that the fixture's host would make by counting ones. Each selectable
// copies the owner pointer when it is created, so owner has to be set before the simulation gets
// blocks or viewers; a null owner just switches the counting off.
class CImportHost : public CBlockTestHost
{
public:
    ISelectable *CreateItemSelectable(qint64 type, qint64 simulationId, qint64 viewerId, qint64 itemId) override
    {
        return new CHidingSelectable(type, simulationId, viewerId, itemId, owner);
    }
    CImportSimulation *owner = nullptr;
};

// Text that is not a JSON object gives an empty object here, so a broken document shows up as
// missing values in the comparisons that follow, not as a crash.
QJsonObject Settings(const QByteArray &bytes)
{
    return QJsonDocument::fromJson(bytes).object().value("userCustomSettings").toObject();
}

} // namespace

// Each test registers a simulation in some viewers, fills m_script with the chooser's answers,
// queues how the dialog ends and calls ImportWithDialog(). The outcome is then read from the
// simulation's load log, the prompt transcript and the files in the temporary folder.
class TestPlot3DImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void cancelled_data();
    void cancelled();
    void prefilled_data();
    void prefilled();
    void noDataReadWithoutData_data();
    void noDataReadWithoutData();
    void noDataFieldView_data();
    void noDataFieldView();
    void noDataFieldViewUnwritable_data();
    void noDataFieldViewUnwritable();
    void noDataDisplayFile();
    void viewerLoopStopsAtFailure();
    void dataRoad();
    void dataRoadUnwritableDocument();
    void dataRoadWithoutGrid_data();
    void dataRoadWithoutGrid();
    void boundaryFilesOfAppendedGrids();
    void boundaryFileBesideTwoGrids();

private:
    // The import simulation shown in the viewers, in the order given.
    CImportSimulation *Register(const QList<qint64> &viewers);
    QString Write(const QString &name, const QByteArray &bytes);
    // A grid file of the dims in the folder (made when missing); its record.
    CDataPack Grid(const QString &relativePath, const QVector<IVector3D> &dims, unsigned seed);
    // Queues the answer for one dialog, so it has to come before the ImportWithDialog() call it is
    // meant for. The chooser's content comes from m_script, not from this function.
    void Accept() { m_runner.QueueDialog([](QDialog &) { return int(QDialog::Accepted); }); }
    // Null when the id belongs to no item or to an item that is not a CBlock, so callers pass only
    // ids taken from the block list.
    CBlock *Block(qint64 id) const { return dynamic_cast<CBlock *>(m_simulation->GetItem(id, -1)); }
    // A simulation with data: the record names a grid file of two blocks.
    void GiveData();

    CImportHost m_host;
    CScriptedPromptService m_prompt;
    CScriptedDialogRunner m_runner;
    // Keeps m_runner installed as long as it lives. It is declared after m_runner and so is
    // destroyed before it.
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
    std::shared_ptr<SChooserScript> m_script;
    // Every viewer handed to Register(), so that cleanup() can empty them even when a test stopped
    // halfway.
    QList<qint64> m_viewers;
    CImportSimulation *m_simulation = nullptr;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestPlot3DImport::initTestCase()
{
    DocumentHost::Install(&m_host);
    CBlock::InstallSelectableMaker(&m_host);
    Prompt::Install(&m_prompt);
}

void TestPlot3DImport::cleanupTestCase()
{
    Prompt::Install(nullptr);
    CBlock::InstallSelectableMaker(nullptr);
    // An empty factory replaces the one set by the last init(), which also lets go of the script
    // that its lambda holds.
    DialogFactories::Register(QString::fromLatin1(kPlot3DDialogName), DialogFactory());
}

void TestPlot3DImport::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    m_script = std::make_shared<SChooserScript>();
    // The lambda captures this local copy instead of the fixture, so a factory stays tied to the
    // script of its own test. init() registers a new one each time because m_script is replaced as
    // well.
    const std::shared_ptr<SChooserScript> script = m_script;
    DialogFactories::Register(QString::fromLatin1(kPlot3DDialogName), [script](QWidget *) {
        return std::unique_ptr<QDialog>(new CScriptedChooser(script));
    });
    // A fresh runner drops answers that an earlier test queued but never used; they would
    // otherwise close the wrong dialog. It is replaced before the new scope installs it.
    m_runner = CScriptedDialogRunner();
    m_runnerScope.reset(new CDialogRunnerScope(&m_runner));
    m_prompt.ClearTranscript();
}

void TestPlot3DImport::cleanup()
{
    m_runnerScope.reset();
    m_host.owner = nullptr;
    for (qint64 viewer : qAsConst(m_viewers))
        CSimulationManager::Instance()->RemoveViewer(viewer);
    m_viewers.clear();
    m_simulation = nullptr;
    // Objects released with deleteLater() wait for an event loop that may not run between tests.
    // Sending the deferred deletes here makes them go now, before the next init() replaces the
    // temporary folder.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

CImportSimulation *TestPlot3DImport::Register(const QList<qint64> &viewers)
{
    m_simulation = new CImportSimulation;
    // Set before the simulation is shown anywhere, because selectables made from then on copy this
    // pointer.
    m_host.owner = m_simulation;
    CSimulationManager *manager = CSimulationManager::Instance();
    // The first viewer registers the simulation and yields its id; the remaining ones are added to
    // that same id. The list must therefore not be empty.
    const qint64 id = manager->AddSimulation(m_simulation, viewers.first());
    for (int n = 1; n < viewers.size(); ++n)
        manager->AddSimulationToViewer(id, viewers[n], -1);
    m_viewers += viewers;
    return m_simulation;
}

QString TestPlot3DImport::Write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir->filePath(name);
    // Creates the folders in between, so names such as caseA/a.fvbnd work without preparation.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as a failure too. The caller gets an empty path then.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

// Writes blocks whose coordinates follow from the dims and the seed, so a test can call
// GridBlocks() again with the same values to get the expected points. The record lists all blocks
// of the file, with indices from 0 to dims.size() - 1.
CDataPack TestPlot3DImport::Grid(const QString &relativePath, const QVector<IVector3D> &dims, unsigned seed)
{
    const QString path = m_dir->filePath(relativePath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!WriteGridFile(path, GridBlocks(dims, seed)))
        qFatal("cannot write the grid file");
    QVector<qint64> indices;
    for (int b = 0; b < dims.size(); ++b)
        indices.append(b);
    return GridRecord(path, indices, dims);
}

void TestPlot3DImport::GiveData()
{
    // Two blocks, generated with seed 7. noDataFieldView() rebuilds the first one from the same
    // dims and seed to check a seed position, so the values here and there must change together.
    const CDataPack grid = Grid(QStringLiteral("data/grid.x"), {IVector3D(3, 4, 5), IVector3D(4, 3, 2)}, 7);
    m_simulation->LoadData(grid, CDataPack(), {}, false, false);
    QCOMPARE(m_simulation->GetItemsOfKind(0).size(), 2);
}

void TestPlot3DImport::cancelled_data()
{
    QTest::addColumn<bool>("withRunner");
    QTest::newRow("rejected") << true;
    QTest::newRow("no dialog runner (batch run)") << false;
}

void TestPlot3DImport::cancelled()
{
    QFETCH(bool, withRunner);
    Register({11});
    if (withRunner) {
        m_runner.QueueDialog([](QDialog &) { return int(QDialog::Rejected); });
    } else {
        // The old scope gives its runner back first; the new one then installs none.
        m_runnerScope.reset();
        // A null runner leaves nobody to show the dialog, which the import has to treat like a
        // rejected one.
        m_runnerScope.reset(new CDialogRunnerScope(nullptr));
    }
    // The script offers a grid and a restart on purpose: if the import read any answer after a
    // cancelled dialog, one of the checks below would see a block, a grid file or a remembered
    // restart.
    m_script->grids = {Grid(QStringLiteral("g.x"), {IVector3D(2, 2, 2)}, 1)};
    m_script->fieldView = true;
    m_script->restartPath = QStringLiteral("/somewhere/case.dat");

    QVERIFY(!m_simulation->ImportWithDialog());
    // Holds for the row without a runner as well: the chooser is built before it turns out that it
    // cannot be run.
    QCOMPARE(m_script->made, 1);
    QCOMPARE(m_simulation->GetName(), QStringLiteral("Plot3D"));
    QVERIFY(m_simulation->GetItemsOfKind(0).isEmpty());
    QVERIFY(m_simulation->GetGridFile().isEmpty());
    QVERIFY(m_simulation->GetLastFieldViewRestartFile().isEmpty());
    QVERIFY(m_simulation->loads.isEmpty());
    QVERIFY(!m_simulation->GetSkipNextDisplayChoice());
}

void TestPlot3DImport::prefilled_data()
{
    QTest::addColumn<QStringList>("gridFiles");
    QTest::addColumn<QStringList>("qFiles");
    QTest::addColumn<QString>("expected");

    // More than one grid file or more than one Q file is enough to switch from SetSingleFiles() to
    // PrepareDataFiles(). The last number is the transient flag, which the test never sets, so the
    // 1 is the simulation's default.
    QTest::newRow("single files") << QStringList{"/d/a.x"} << QStringList{"/d/a.q"}
                                  << "single /d/a.x [0,2] /d/a.q [/d/f.f] 1 1";
    QTest::newRow("two grid files: a series") << QStringList{"/d/a.x", "/d/b.x"} << QStringList{"/d/a.q"}
                                              << "series /d/a.x,/d/b.x [0,2] /d/a.q [/d/f.f] 1 1";
    QTest::newRow("two Q files: a series") << QStringList{"/d/a.x"} << QStringList{"/d/a.q", "/d/b.q"}
                                           << "series /d/a.x [0,2] /d/a.q,/d/b.q [/d/f.f] 1 1";
}

void TestPlot3DImport::prefilled()
{
    QFETCH(QStringList, gridFiles);
    QFETCH(QStringList, qFiles);
    QFETCH(QString, expected);
    Register({12});
    m_simulation->SetString("GridFile", gridFiles.first(), QString());
    m_simulation->SetString("QFile", qFiles.first(), QString());
    m_simulation->SetGridFileList(gridFiles);
    m_simulation->SetQFileList(qFiles);
    m_simulation->SetInt64List("GridFileIndexList", {0, 2}, QVector<qint64>());
    m_simulation->SetFunctionFileList({"/d/f.f"});
    // One function file with two variable names, hence the 1 for the names in the expected text.
    m_simulation->SetFunctionVariableNames({{"F1", "F2"}});
    m_simulation->SetDisplayFilePath("/d/view.disp");
    m_simulation->SetLastFieldViewRestartFile("/d/case.dat");
    m_runner.QueueDialog([](QDialog &) { return int(QDialog::Rejected); });

    QVERIFY(!m_simulation->ImportWithDialog());
    // The data files are passed first and the previous display and restart files second. Rejecting
    // the dialog does not matter here, as the prefilling happens before it runs.
    QCOMPARE(m_script->told, (QStringList{expected, "previous /d/view.disp /d/case.dat"}));
}

void TestPlot3DImport::noDataReadWithoutData_data()
{
    QTest::addColumn<bool>("fieldView");
    QTest::addColumn<QString>("displayFile");
    QTest::newRow("FieldView restart") << true << QString();
    QTest::newRow("display file") << false << QStringLiteral("/d/view.disp");
}

void TestPlot3DImport::noDataReadWithoutData()
{
    QFETCH(bool, fieldView);
    QFETCH(QString, displayFile);
    Register({13});
    // A folder that can be written to, so a missing document below shows that the data check
    // stopped the import, not a failed write.
    m_simulation->SetString("Directory", m_dir->path(), QString());
    m_script->noDataRead = true;
    m_script->fieldView = fieldView;
    m_script->restartPath = fieldView ? QStringLiteral("/d/case.dat") : QString();
    m_script->displayFile = displayFile;
    Accept();

    QVERIFY(!m_simulation->ImportWithDialog());
    QCOMPARE(m_prompt.Transcript().size(), 1);
    QCOMPARE(m_prompt.Transcript().first().icon, PromptIcon_Warning);
    QCOMPARE(m_prompt.Transcript().first().title, QStringLiteral("No Data Read"));
    QCOMPARE(m_prompt.Transcript().first().text,
             QString::fromUtf8("The simulation has no data loaded.\n\n'No Data Read' applies a display on top of "
                               "existing data \xE2\x80\x94 load data first, or uncheck 'No Data Read'."));
    QVERIFY(m_simulation->loads.isEmpty());
    QVERIFY(!QFileInfo::exists(m_dir->filePath(kDocumentName)));
    QVERIFY(!m_simulation->GetSkipNextDisplayChoice());
    // The restart chosen is remembered all the same.
    QCOMPARE(m_simulation->GetLastFieldViewRestartFile(), m_script->restartPath);
}

void TestPlot3DImport::noDataFieldView_data()
{
    QTest::addColumn<bool>("withDirectory");
    QTest::newRow("into the simulation's directory") << true;
    QTest::newRow("beside the grid file without one") << false;
}

void TestPlot3DImport::noDataFieldView()
{
    QFETCH(bool, withDirectory);
    // The viewers are given in descending order while the loads are expected as 21, then 22: the
    // import does not follow the order of registration.
    Register({22, 21});
    GiveData();
    const QString directory = withDirectory ? m_dir->filePath("elsewhere") : QFileInfo(m_simulation->GetGridFile()).absolutePath();
    QDir().mkpath(directory);
    m_simulation->SetString("Directory", withDirectory ? directory : QString(), QString());
    // Only the names matter, as neither file is opened. Two of them make the document carry the
    // qFiles list besides the single qFile entry.
    m_simulation->SetQFileList({"/q/a.q", "/q/b.q"});
    m_simulation->SetString("QFile", "/q/a.q", QString());
    const int blocksBefore = m_simulation->GetItemsOfKind(0).size();

    // A seed by indices, placed on the simulation's grid file (not the
    // restart's own), and a surface of block 1.
    SFieldViewRestart restart;
    restart.gridFiles = QStringList{"/not/this/one.x"};
    SFieldViewRake rake;
    SFieldViewSeed seed;
    // Grid numbers of seeds count from 1, so this is the first block, and the coordinates are
    // point indices that count from 1 too.
    seed.grid = 1;
    seed.coords = DVector3D(2, 2, 2);
    rake.seeds.append(seed);
    restart.rakes.append(rake);
    SFieldViewSurface surface;
    // Unlike the seed's, a surface's grid number counts from 0 here: 1 ends up as "Block 2" in the
    // document.
    surface.grid = 1;
    surface.directionPlane = 2;
    restart.surfaces.append(surface);
    m_script->noDataRead = true;
    m_script->fieldView = true;
    m_script->restart = restart;
    m_script->restartPath = QStringLiteral("/d/case.dat");
    Accept();

    QVERIFY(m_simulation->ImportWithDialog());
    const QString path = directory + QDir::separator() + kDocumentName;
    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(m_simulation->loads.size(), 2);
    QCOMPARE(m_simulation->loads.at(0).viewerId, qint64(21));
    QCOMPARE(m_simulation->loads.at(1).viewerId, qint64(22));
    QCOMPARE(m_simulation->loads.at(0).path, path);
    // Tells a road that got as far as loading displays from one that did not: cancelled imports
    // and those that fail before a load leave the flag unset.
    QVERIFY(m_simulation->GetSkipNextDisplayChoice());
    QCOMPARE(m_simulation->GetItemsOfKind(0).size(), blocksBefore);
    // No block is hidden on this road.
    QCOMPARE(m_simulation->hidden, 0);
    QCOMPARE(m_simulation->GetLastFieldViewRestartFile(), QStringLiteral("/d/case.dat"));

    const QJsonObject document = QJsonDocument::fromJson(m_simulation->loads.at(0).bytes).object();
    const QJsonObject settings = document.value("userCustomSettings").toObject();
    QCOMPARE(settings.value("dataFiles.gridFile").toString(), m_simulation->GetGridFile());
    QCOMPARE(settings.value("dataFiles.qFile").toString(), QStringLiteral("/q/a.q"));
    QCOMPARE(settings.value("dataFiles.qFiles").toArray(), QJsonArray({"/q/a.q", "/q/b.q"}));
    QCOMPARE(settings.value("dataFiles.gridFileIndexList").toArray(), QJsonArray({0, 1}));
    // The simulation has a single grid file, so the list is left out; dataRoad() has two and
    // expects it to be present.
    QVERIFY(!settings.contains("dataFiles.gridFiles"));
    QVERIFY(!settings.contains("dataFiles.functionFiles"));
    const QJsonArray blocks = document.value("viewportDisp").toObject().value("meshBlocks").toArray();
    QCOMPARE(blocks.size(), 1);
    QCOMPARE(blocks.first().toObject().value("blockName").toString(), QStringLiteral("Block 2"));
    const QJsonArray seeds = settings.value("streamline.0.seeds").toArray();
    QCOMPARE(seeds.size(), 1);
    // The seed sits on the grid point (2, 2, 2) of the first block.
    const SP3dBlock first = GridBlocks({IVector3D(3, 4, 5)}, 7).first();
    const qint64 n = 1 + 3 * (1 + 4 * 1);
    QCOMPARE(seeds.first().toArray(), QJsonArray({first.xyz[0][n], first.xyz[1][n], first.xyz[2][n]}));
}

void TestPlot3DImport::noDataFieldViewUnwritable_data()
{
    QTest::addColumn<bool>("withDirectory");
    QTest::newRow("directory that does not exist") << true;
    // Without a directory or a grid file the name would point at the
    // file-system root.
    QTest::newRow("no directory and no grid file") << false;
}

void TestPlot3DImport::noDataFieldViewUnwritable()
{
    QFETCH(bool, withDirectory);
    Register({14});
    // Never created, neither by the test nor by the import, so opening the document for writing
    // has to fail.
    const QString missing = m_dir->filePath("no/such/folder");
    if (withDirectory) {
        GiveData();
        m_simulation->SetString("Directory", missing, QString());
    } else {
        // The list alone gets the import past the check for loaded data, as the prompt expected
        // below is the one about saving. GetGridFile() has no name to offer, so no folder can be
        // derived from it.
        m_simulation->SetGridFileList({"/d/a.x"});
    }
    m_script->noDataRead = true;
    m_script->fieldView = true;
    Accept();

    QVERIFY(!m_simulation->ImportWithDialog());
    QCOMPARE(m_prompt.Transcript().size(), 1);
    QCOMPARE(m_prompt.Transcript().first().title, QStringLiteral("FieldView Restart"));
    // Without a folder the path is empty, and the message ends right after its line break.
    const QString path = withDirectory ? missing + QDir::separator() + kDocumentName : QString();
    QCOMPARE(m_prompt.Transcript().first().text, QStringLiteral("Failed to save display file:\n%1").arg(path));
    QVERIFY(m_simulation->loads.isEmpty());
    QVERIFY(!m_simulation->GetSkipNextDisplayChoice());
    QVERIFY(!QFileInfo::exists(QDir::rootPath() + kDocumentName));
}

void TestPlot3DImport::noDataDisplayFile()
{
    Register({31, 32, 33});
    GiveData();
    const QString gridBefore = m_simulation->GetGridFile();
    m_script->noDataRead = true;
    m_script->displayFile = QStringLiteral("/d/view.disp");
    // Grid records are offered but not read on this road.
    m_script->grids = {Grid(QStringLiteral("other/g.x"), {IVector3D(2, 2, 2)}, 3)};
    Accept();

    QVERIFY(m_simulation->ImportWithDialog());
    QCOMPARE(m_simulation->loads.size(), 3);
    for (int n = 0; n < 3; ++n) {
        // The chosen path is passed on as it is, once per viewer, and no document is generated on
        // the way.
        QCOMPARE(m_simulation->loads.at(n).path, QStringLiteral("/d/view.disp"));
        QCOMPARE(m_simulation->loads.at(n).viewerId, qint64(31 + n));
    }
    QCOMPARE(m_simulation->GetGridFile(), gridBefore);
    QCOMPARE(m_simulation->GetItemsOfKind(0).size(), 2);
    QVERIFY(m_simulation->GetSkipNextDisplayChoice());
}

void TestPlot3DImport::viewerLoopStopsAtFailure()
{
    Register({41, 42, 43});
    GiveData();
    m_simulation->failingViewers = {42};
    m_script->noDataRead = true;
    m_script->displayFile = QStringLiteral("/d/view.disp");
    Accept();

    // A viewer that fails ends the loop, so viewer 43 gets no load, yet the import as a whole
    // still reports success and sets the skip flag.
    QVERIFY(m_simulation->ImportWithDialog());
    QCOMPARE(m_simulation->loads.size(), 2);
    QCOMPARE(m_simulation->loads.at(1).viewerId, qint64(42));
    QVERIFY(m_simulation->GetSkipNextDisplayChoice());
}

void TestPlot3DImport::dataRoad()
{
    Register({61, 62});
    const CDataPack first = Grid(QStringLiteral("caseA/grid1.x"), {IVector3D(3, 4, 5), IVector3D(4, 3, 2)}, 21);
    const CDataPack second = Grid(QStringLiteral("caseB/grid2.x"), {IVector3D(3, 3, 3)}, 24);
    const QString display = Write(QStringLiteral("view.disp"), "{}");
    SFieldViewSurface surface;
    // Counts from 0 across the blocks of both grid files: the first file holds blocks 0 and 1, so
    // 2 is the only block of the second file, named "Block 3" in the document.
    surface.grid = 2;
    surface.directionPlane = 3;
    m_script->restart.surfaces.append(surface);
    // The empty record at the end has to be passed over: two grid files and 2 + 1 = 3 blocks are
    // expected below.
    m_script->grids = {first, second, CDataPack()};
    m_script->fieldView = true;
    m_script->restartPath = QStringLiteral("/d/case.dat");
    m_script->displayFile = display;
    m_script->readTransient = false;
    Accept();

    QVERIFY(m_simulation->ImportWithDialog());
    // Name and tool tip come from the folder of the first grid file; the appended file in caseB
    // has no say in them.
    QCOMPARE(m_simulation->GetName(), QStringLiteral("caseA-Plot3D"));
    QCOMPARE(m_simulation->GetToolTip(), m_dir->filePath("caseA"));
    QCOMPARE(m_simulation->GetItemsOfKind(0).size(), 3);
    QCOMPARE(m_simulation->GetGridFile(), first.GetString("FileName", QString()));
    QCOMPARE(m_simulation->GetGridFileList().size(), 2);
    QCOMPARE(m_simulation->GetLastFieldViewRestartFile(), QStringLiteral("/d/case.dat"));

    // The restart's document into both viewers, then the display file.
    const QString document = m_dir->filePath("caseA") + QDir::separator() + kDocumentName;
    // Two files times two viewers. The order is by file first, so the chosen display file is
    // applied on top of the restart's document in both viewers.
    QCOMPARE(m_simulation->loads.size(), 4);
    QCOMPARE(m_simulation->loads.at(0).path, document);
    QCOMPARE(m_simulation->loads.at(1).path, document);
    QCOMPARE(m_simulation->loads.at(2).path, display);
    QCOMPARE(m_simulation->loads.at(3).path, display);
    // After each restart load the viewer's whole-block selectables are hidden.
    QCOMPARE(m_simulation->hiddenBeforeLoad, (QList<int>{0, 3, 6, 6}));
    for (qint64 viewer : {61, 62}) {
        const SelectableList blocks = CSelectableManager::Instance()->GetSelectables(
            viewer, m_simulation->GetSimulationId(), CBlock::kBlockMask, false);
        // Hiding leaves the selectables in place, so each viewer still holds one for each of the
        // three blocks.
        QCOMPARE(blocks.size(), 3);
    }
    QVERIFY(m_simulation->GetSkipNextDisplayChoice());

    const QJsonObject settings = Settings(m_simulation->loads.at(0).bytes);
    QCOMPARE(settings.value("dataFiles.gridFile").toString(), first.GetString("FileName", QString()));
    QCOMPARE(settings.value("dataFiles.functionFiles").toArray(), QJsonArray());
    QCOMPARE(settings.value("dataFiles.gridFiles").toArray().size(), 2);
    // Directions count from 1 in the restart and from 0 in the document, so plane 3 becomes 2.
    QCOMPARE(settings.value("surface.Block 3.0.constantDirection").toInt(), 2);
}

void TestPlot3DImport::dataRoadUnwritableDocument()
{
    Register({63});
    // This folder does not exist, so the restart's document cannot be written even though the grid
    // itself loads.
    const QString missing = m_dir->filePath("gone");
    m_simulation->SetString("Directory", missing, QString());
    const QString display = Write(QStringLiteral("view.disp"), "{}");
    m_script->grids = {Grid(QStringLiteral("g.x"), {IVector3D(2, 2, 2)}, 5)};
    m_script->fieldView = true;
    m_script->displayFile = display;
    Accept();

    QVERIFY(m_simulation->ImportWithDialog());
    QCOMPARE(m_simulation->GetItemsOfKind(0).size(), 1);
    // Here the failed document raises no prompt, unlike on the "No Data Read" road. The import
    // goes on with the display file and succeeds, because the data was read.
    QVERIFY(m_prompt.Transcript().isEmpty());
    QCOMPARE(m_simulation->loads.size(), 1);
    QCOMPARE(m_simulation->loads.first().path, display);
}

void TestPlot3DImport::dataRoadWithoutGrid_data()
{
    QTest::addColumn<bool>("emptyRecord");
    QTest::newRow("no grid record") << false;
    QTest::newRow("first grid record without a file") << true;
}

void TestPlot3DImport::dataRoadWithoutGrid()
{
    QFETCH(bool, emptyRecord);
    Register({64});
    // The second record is usable, yet the import must refuse: the first record alone decides
    // whether there is a grid.
    if (emptyRecord)
        m_script->grids = {CDataPack(), Grid(QStringLiteral("g.x"), {IVector3D(2, 2, 2)}, 5)};
    // The display file exists, so an empty load log shows that it was left alone for lack of a
    // grid.
    m_script->displayFile = Write(QStringLiteral("view.disp"), "{}");
    Accept();

    QVERIFY(!m_simulation->ImportWithDialog());
    QCOMPARE(m_simulation->GetName(), QStringLiteral("Plot3D"));
    QVERIFY(m_simulation->GetItemsOfKind(0).isEmpty());
    QVERIFY(m_simulation->loads.isEmpty());
}

// Grid numbers of a boundary file count the blocks of the grid file beside
// it: the appended file's face lands on the appended block.
void TestPlot3DImport::boundaryFilesOfAppendedGrids()
{
    Register({71});
    const CDataPack first = Grid(QStringLiteral("caseA/grid1.x"), {IVector3D(3, 4, 5), IVector3D(4, 3, 2)}, 31);
    const CDataPack second = Grid(QStringLiteral("caseB/grid2.x"), {IVector3D(3, 3, 3)}, 34);
    // In a face line the first number picks a name from the list above it, counted from 1, and the
    // second the grid. "2 2 ..." is therefore "wall" on the second block of grid1.x, and "1 1 ..."
    // is "inlet" on the first.
    Write(QStringLiteral("caseA/a.fvbnd"), "FVBND 1 4\ninlet\nwall\nBOUNDARIES\n1 1 1 1 1 $ 1 $\n2 2 1 $ 1 1 1 $\n");
    // Grid 1 again, but of grid2.x: after the two blocks of the first file it has to reach the
    // third block, ids[2].
    Write(QStringLiteral("caseB/b.fvbnd"), "FVBND 1 4\nouter\nBOUNDARIES\n1 1 3 3 1 $ 1 $\n");
    m_script->grids = {first, second};
    Accept();

    QVERIFY(m_simulation->ImportWithDialog());
    const QVector<qint64> ids = m_simulation->GetItemIdsOfKind(0);
    QCOMPARE(ids.size(), 3);
    QCOMPARE(Block(ids[0])->GetBoundaryFaces().size(), 1);
    QCOMPARE(Block(ids[0])->GetBoundaryFaces().first().name, QStringLiteral("inlet"));
    QCOMPARE(Block(ids[1])->GetBoundaryFaces().size(), 1);
    QCOMPARE(Block(ids[1])->GetBoundaryFaces().first().name, QStringLiteral("wall"));
    QCOMPARE(Block(ids[2])->GetBoundaryFaces().size(), 1);
    QCOMPARE(Block(ids[2])->GetBoundaryFaces().first().name, QStringLiteral("outer"));
    QCOMPARE(Block(ids[2])->GetBoundaryFaces().first().imin, qint64(3));
}

// One boundary file beside both grid files is applied once, to the first
// file's blocks.
void TestPlot3DImport::boundaryFileBesideTwoGrids()
{
    Register({72});
    const CDataPack first = Grid(QStringLiteral("case/grid1.x"), {IVector3D(3, 4, 5)}, 41);
    const CDataPack second = Grid(QStringLiteral("case/grid2.x"), {IVector3D(3, 3, 3)}, 42);
    // Both grid files have a block 1 that this line could mean. Applying the file once per grid
    // file would add a second face to ids[0] or one to ids[1], and the two checks at the end rule
    // out both.
    Write(QStringLiteral("case/all.fvbnd"), "FVBND 1 4\ninlet\nBOUNDARIES\n1 1 1 1 1 $ 1 $\n");
    m_script->grids = {first, second};
    Accept();

    QVERIFY(m_simulation->ImportWithDialog());
    const QVector<qint64> ids = m_simulation->GetItemIdsOfKind(0);
    QCOMPARE(ids.size(), 2);
    QCOMPARE(Block(ids[0])->GetBoundaryFaces().size(), 1);
    QVERIFY(Block(ids[1])->GetBoundaryFaces().isEmpty());
}

// The chooser is a QDialog and needs a QApplication, which QTEST_MAIN creates when Qt Widgets is
// part of the build.
QTEST_MAIN(TestPlot3DImport)
#include "tst_plot3dimport.moc"
