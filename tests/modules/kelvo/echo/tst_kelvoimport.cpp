// Importing a run directory or a chosen echo: the readers' order, where the
// import stops, what a failed import leaves, how the imported selectables
// are shown; and zones added from grid files.

#include "../kelvofixture.h"

#include "../../../grid/plot3dtestfile.h"
#include "../../../ui/listdialogdriver.h"

#include "modules/kelvo/echo/kelvoimport.h"
#include "selectables/itemselectable.h"
#include "modules/kelvo/items/zone.h"
#include "ui/dialogs/dialogregistration.h"
#include "ui/dialogs/issuesdialog.h"
#include "ui/dialogs/listdialog.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QDataStream>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
using namespace KelvoFixture;

// Two viewers, so that work done once per viewer can be told from work done for the first one
// alone. runDirectoryOrder expects both ids from OfferDisplayFiles(), in the order init() passes
// them.
const qint64 kImportViewer = 91;
const qint64 kOtherImportViewer = 92;

// A name's position is the number of its step in EKelvoImportStep, because the recorder looks it
// up with at(step). A step added to the enum or moved within it needs the same change here, or
// calls are noted under the wrong name.
const QStringList kStepNames = {"zones",     "bodies",  "formations", "envelopes",  "overlaps",
                                "vertices",  "phantoms", "transforms", "legends",    "settings",
                                "forces",    "runfiles", "forcefiles", "errorfile",  "logfiles"};

// Every import step answered by a recorder that notes its name, the
// directory it was handed and the working directory it ran in.
class CRecordingReaders
{
public:
    // Replaces the reader of every step from 0 up to Count and keeps what Install() hands back.
    // The installed lambdas write through this object, so it has to outlive the imports that a
    // test runs.
    CRecordingReaders()
    {
        for (int step = 0; step < static_cast<int>(EKelvoImportStep::Count); ++step) {
            m_previous.append(KelvoImportReaders::Install(
                static_cast<EKelvoImportStep>(step),
                [this, step](CKelvoSimulation &, const SKelvoImportContext &context) {
                    calls.append(kStepNames.at(step));
                    directories.append(context.directory);
                    workingDirectories.append(QDir::currentPath());
                    // The list is read when the step runs, not when the recorder is built, so a
                    // test may fill it after construction. A listed step is still noted in calls
                    // before it reports failure.
                    return !failing.contains(kStepNames.at(step));
                }));
        }
    }
    // The readers are shared beyond this object, so the earlier ones go back here; otherwise a
    // later import would call lambdas whose recorder is gone. As all steps are restored, this also
    // removes readers that a test installed over a recorder.
    ~CRecordingReaders()
    {
        for (int step = 0; step < m_previous.size(); ++step)
            KelvoImportReaders::Install(static_cast<EKelvoImportStep>(step), m_previous.at(step));
    }
    // A copy would not be the object the lambdas point to, and its destructor would put the old
    // readers back while the first recorder is still in use.
    CRecordingReaders(const CRecordingReaders &) = delete;
    CRecordingReaders &operator=(const CRecordingReaders &) = delete;

    // The three lists grow together, one entry per recorded call, so the same index in each of
    // them describes the same call.
    QStringList calls;
    QStringList directories;
    QStringList workingDirectories;
    // Names from kStepNames whose recorder is to return false. An empty string matches no step,
    // which is how the rows without a failure work.
    QStringList failing;

private:
    // Filled in step order, so the index is the step number the destructor needs.
    QList<KelvoImportReader> m_previous;
};

// Notes the viewers it is asked to pick a display file for.
class CDisplayRecordingSimulation : public CTestKelvoSimulation
{
public:
    // Answers true without opening anything, so the tests can check which viewers were asked and
    // in which order.
    bool ChooseDisplayFile(qint64 viewerId) override
    {
        chosenDisplays.append(viewerId);
        return true;
    }
    QList<qint64> chosenDisplays;
};

// A selectable that keeps what it is told about its look instead of handing
// it to drawables; registered in its viewer. bcId >= 0 makes it one of a
// zone's boundary conditions.
class CRecordingSelectable : public CItemSelectable, public IKelvoBCSelectable
{
public:
    CRecordingSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId, qint64 bcId = -1)
        : CItemSelectable(mask, simulationId, viewerId, itemId, true), m_bcId(bcId)
    {
    }
    // Stays -1 for the selectables that stand for a zone or its error cells, which is how they
    // differ from those of a boundary condition.
    qint64 GetBCId() const override { return m_bcId; }
    bool IsVisible(bool) const override { return visible; }
    void SetVisible(bool value, bool) override { visible = value; }
    int GetDisplayType() const override { return displayType; }
    void SetDisplayType(int value, bool) override { displayType = value; }
    void SetShowHoles(bool value, bool) override { showHoles = value; }

    // The starting look differs from what the import is expected to give zones and boundary
    // conditions: display type 0 against 1 or 2, holes shown against hidden. A selectable the
    // import passes over is therefore recognised by these three values.
    bool visible = true;
    int displayType = 0;
    bool showHoles = true;

private:
    qint64 m_bcId;
};

// Both lines begin with "#" and both come back from GetEchoLines() after a whole import, without
// their line ends.
const QByteArray kEcho("# Execution H-hour: 1\n# set-up\n");

// Gives false when the file cannot be opened or is written short. An existing file is replaced,
// and empty bytes give an empty file and true, since 0 bytes written equals size 0. The file is
// closed on return, so the import can read it at once.
bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Writes one block per entry of dims, in that order, with seeds 1, 2, 3 and so on. It returns the
// path so that a caller can queue the file directly. A failed write ends the program through
// qFatal, because QVERIFY returns without a value and cannot be used in a function that returns a
// string.
QString WriteGrid(const QString &path, const QVector<IVector3D> &dims)
{
    QVector<SP3dBlock> blocks;
    unsigned seed = 1;
    for (const IVector3D &d : dims)
        blocks.append(MakeP3dBlock(d.x, d.y, d.z, seed++));
    SP3dVariant variant;
    variant.marker = 4;
    if (!WriteBytes(path, BuildPlot3D(variant, blocks)))
        qFatal("cannot write the grid file");
    return path;
}

// Keeps the order in which the simulation lists its zones, so one comparison covers the number of
// zones, their sizes and their order.
QVector<IVector3D> ZoneDimensions(const CKelvoSimulation &simulation)
{
    QVector<IVector3D> dims;
    for (CItem *item : simulation.GetItemsOfKind(CKelvoItem::kZoneKind))
        dims.append(item->GetDimensions());
    return dims;
}
} // namespace

// init() and cleanup() run around each data row, so every row gets its own environment, directory
// and simulation and cannot see items or files of the row before.
class TestKelvoImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void runDirectoryOrder_data();
    void runDirectoryOrder();
    void runDirectoryWithoutEcho();
    void runDirectoryWithEmptyEcho();
    void runDirectoryShowsWalls_data();
    void runDirectoryShowsWalls();
    void chosenEchoOrder_data();
    void chosenEchoOrder();
    void chosenEchoMissing();
    void chosenEchoGridIssues_data();
    void chosenEchoGridIssues();
    void chosenEchoConvertsOnlyItsZones();

    void gridFilesOneFile();
    void gridFilesNoBlockPicked();
    void gridFilesCancelled();
    void gridFilesSeveral();
    void gridFilesOneWithoutBlocks();
    void gridFilesLinkedZoneSettings();

private:
    std::unique_ptr<CEnvironment> m_environment;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Not deleted here: init() hands the object to m_shown, and cleanup() clears this pointer as
    // soon as m_shown is reset.
    CDisplayRecordingSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
};

void TestKelvoImport::initTestCase()
{
    InitializeUiResources();
}

// The environment comes first and the shown simulation last, as the later parts are built on the
// earlier ones. cleanup() takes them down the other way round.
void TestKelvoImport::init()
{
    m_environment = std::make_unique<CEnvironment>();
    UiDialogRegistration::RegisterDialogs();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_simulation = new CDisplayRecordingSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kImportViewer, kOtherImportViewer});
    // ImportRunDirectory() gets no path from its caller; this setting is where it finds global.log
    // and what it hands to the readers. The directory is still empty here, so a test that wants an
    // echo writes it itself.
    m_simulation->SetString(QStringLiteral("Directory"), m_dir->path(), QString());
}

void TestKelvoImport::cleanup()
{
    // Empty factories take the place of the two that RegisterDialogs() set up, so they do not stay
    // registered once the environment they were made for is gone.
    DialogFactories::Register(QLatin1String(kIssuesDialogName), DialogFactory());
    DialogFactories::Register(QLatin1String(kListDialogName), DialogFactory());
    m_shown.reset();
    m_simulation = nullptr;
    m_dir.reset();
    m_environment.reset();
}

void TestKelvoImport::runDirectoryOrder_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("result");
    QTest::addColumn<qint64>("mode");

    // The expected order is spelled out apart from kStepNames: that list gives numbers their
    // names, this one says in which order the import must ask. A change to the import's order then
    // shows up as a difference.
    const QStringList all = {"zones",   "bodies",   "formations", "envelopes", "overlaps",
                             "vertices", "phantoms", "transforms", "legends",   "settings",
                             "forces",  "runfiles", "forcefiles", "errorfile", "logfiles"};
    const qint64 setUp = CKelvoSimulation::kSetUpMode;
    const qint64 run = CKelvoSimulation::kAnalysisMode;
    QTest::newRow("all pass") << QString() << all << true << setUp;
    // The failing step is itself called, so the expected length is its index plus one: "zones" is
    // index 0 and gives mid(0, 1), "phantoms" is index 6 and gives mid(0, 7).
    QTest::newRow("zones fail") << "zones" << QStringList(all.mid(0, 1)) << false << setUp;
    QTest::newRow("phantoms fail") << "phantoms" << QStringList(all.mid(0, 7)) << false << setUp;
    // A false from this step neither stops the import nor changes its result: the six steps after
    // it are still asked. The error file row below checks the same for a step near the end, where
    // only the log files follow.
    QTest::newRow("legends do not count") << "legends" << all << true << setUp;
    QTest::newRow("run files fail") << "runfiles" << QStringList(all.mid(0, 12)) << false << setUp;
    QTest::newRow("force files fail") << "forcefiles" << QStringList(all.mid(0, 13)) << false << setUp;
    QTest::newRow("error file does not count") << "errorfile" << all << true << setUp;
    // A run directory saves no data; its reload keeps the items aside.
    QTest::newRow("run directory, all pass") << QString() << all << true << run;
    QTest::newRow("run directory, zones fail") << "zones" << QStringList(all.mid(0, 1)) << false << run;
    QTest::newRow("run directory, force files fail") << "forcefiles" << QStringList(all.mid(0, 13)) << false << run;
}

// Fills the simulation with things an import could lose, runs the import with at most one failing
// step, then checks one of two outcomes: the old contents are gone, or they are back byte for
// byte.
void TestKelvoImport::runDirectoryOrder()
{
    QFETCH(QString, failing);
    QFETCH(QStringList, calls);
    QFETCH(bool, result);
    QFETCH(qint64, mode);

    m_simulation->SetMode(mode);
    const qint64 oldZone = m_simulation->CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
    m_simulation->GetItem(oldZone, -1)->SetNamePart(QStringLiteral("held"), 0);
    // A line that does not occur in kEcho, so the old echo and the imported one cannot be mistaken
    // for each other afterwards.
    m_simulation->SetEchoLines({"# before"});
    // An output entry scoped to the zone, which removing the zone drops.
    CSolver &solver = m_simulation->GetSolver();
    const qint64 output = solver.AddOutput(true);
    solver.SetInt64(QStringLiteral("Output.%1.Data.%2.ScopeId")
                        .arg(solver.GetOutputId(output))
                        .arg(solver.GetOutputDataId(output, 0)),
                    oldZone, -1);
    // Taken after the output entry is scoped to the zone, so the comparison after a failed import
    // covers that entry as well as the items.
    const QByteArray held = m_simulation->SaveItemsAndSolver();
    // Without this file the import ends before the first reader, as runDirectoryWithoutEcho shows,
    // and no row would reach its failing step.
    QVERIFY(WriteFile(m_dir->filePath(QStringLiteral("global.log")), kEcho));
    // Display bytes kept from an open: the zone's look and nothing else.
    QByteArray kept;
    {
        QDataStream out(&kept, QIODevice::WriteOnly);
        // The qint64 casts matter: QDataStream writes as many bytes as the type has, so a plain 1
        // or 0 would take four bytes instead of eight and shift everything behind it.
        out << qint64(1) << m_simulation->GetItem(oldZone, -1)->GetReference() << QByteArray("look") << qint64(0)
            << qint64(0) << qint64(0) << qint64(0);
    }
    m_simulation->SetSavedDisplayBytes(kept);

    CRecordingReaders readers;
    readers.failing = QStringList{failing};
    // Taken before the import, so that both a change during the readers and one left behind
    // afterwards are noticed.
    const QString workingDirectory = QDir::currentPath();
    QCOMPARE(m_simulation->ImportRunDirectory(true), result);
    // Comes before the loops over the directories, which would pass without checking anything if
    // no reader had been called.
    QCOMPARE(readers.calls, calls);
    // Every reader is handed the run directory; none finds it made current.
    for (const QString &directory : qAsConst(readers.directories))
        QCOMPARE(directory, m_dir->path());
    for (const QString &directory : qAsConst(readers.workingDirectories))
        QCOMPARE(directory, workingDirectory);
    QCOMPARE(QDir::currentPath(), workingDirectory);

    // The recorders create no items, so whatever answers to this id after the import is the old
    // zone.
    CItem *heldZone = m_simulation->GetItem(oldZone, -1);
    if (result) {
        // A whole import starts from an empty simulation and keeps the echo.
        QVERIFY(!heldZone);
        // The removed zone's look goes with it.
        QVERIFY(m_simulation->KeptDisplayBytes() != kept);
        // The extra parentheses keep the comma inside the braces from being taken as a separator
        // of macro arguments.
        QCOMPARE(m_simulation->GetEchoLines(), (QStringList{"# Execution H-hour: 1", "# set-up"}));
        // Display files are offered once the views show the run, not by the
        // import itself.
        QVERIFY(m_simulation->chosenDisplays.isEmpty());
        m_simulation->OfferDisplayFiles();
        QCOMPARE(m_simulation->chosenDisplays, (QList<qint64>{kImportViewer, kOtherImportViewer}));
    } else {
        // A failed one gives back what the simulation held, the solver
        // record's entry scoped to the zone too.
        QVERIFY(heldZone);
        QCOMPARE(heldZone->GetNamePart(0), QStringLiteral("held"));
        // One item means that the old zone came back once and that nothing from the broken import
        // stayed next to it.
        QCOMPARE(m_simulation->GetItemCount(), 1);
        QCOMPARE(m_simulation->SaveItemsAndSolver(), held);
        QCOMPARE(m_simulation->GetEchoLines(), QStringList{"# before"});
        QCOMPARE(m_simulation->KeptDisplayBytes(), kept);
        QVERIFY(m_simulation->chosenDisplays.isEmpty());
    }
}

// The fresh directory holds no global.log. The zone must survive, so the file has to be looked for
// before the simulation is emptied, and the user is told the full path that was tried.
void TestKelvoImport::runDirectoryWithoutEcho()
{
    const qint64 oldZone = m_simulation->CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
    CRecordingReaders readers;
    QVERIFY(!m_simulation->ImportRunDirectory(true));
    QVERIFY(readers.calls.isEmpty());
    QVERIFY(m_simulation->GetItem(oldZone, -1));
    const auto &asked = m_environment->prompt.Transcript();
    // Checked before first() is used, which needs a list that is not empty. It also proves that
    // the failure is reported once.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().icon, PromptIcon_Critical);
    QCOMPARE(asked.first().title, QStringLiteral("Analyze Error"));
    QCOMPARE(asked.first().text, QStringLiteral("Failed to analyze simulation. File %1 not found")
                                     .arg(m_dir->filePath(QStringLiteral("global.log"))));
}

void TestKelvoImport::runDirectoryWithEmptyEcho()
{
    const qint64 oldZone = m_simulation->CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
    m_simulation->SetEchoLines({"# before"});
    // The file exists but neither line counts as echo. The import gives up before the readers, as
    // it does without the file, but asks nothing and leaves the old zone and echo in place.
    QVERIFY(WriteFile(m_dir->filePath(QStringLiteral("global.log")), "iteration 1\n# ----\n"));
    CRecordingReaders readers;
    QVERIFY(!m_simulation->ImportRunDirectory(true));
    QVERIFY(readers.calls.isEmpty());
    QVERIFY(m_simulation->GetItem(oldZone, -1));
    QCOMPARE(m_simulation->GetEchoLines(), QStringList{"# before"});
    QVERIFY(m_environment->prompt.Transcript().isEmpty());
}

void TestKelvoImport::runDirectoryShowsWalls_data()
{
    QTest::addColumn<bool>("is2D");
    QTest::newRow("shaded") << false;
    QTest::newRow("flat zone in wireframe") << true;
}

// Two readers do the work: the zone step makes a zone with two boundary conditions, and the error
// file step makes recording selectables for it in both viewers. What the import then tells these
// selectables is compared by sort.
void TestKelvoImport::runDirectoryShowsWalls()
{
    QFETCH(bool, is2D);
    QVERIFY(WriteFile(m_dir->filePath(QStringLiteral("global.log")), kEcho));
    CRecordingReaders readers;
    // Takes the place of the recorder's own lambda for this step, so the step no longer appears in
    // readers.calls. The recorder's destructor removes this reader too.
    KelvoImportReaders::Install(EKelvoImportStep::ZonesAndBoundaryConditions,
                                [is2D](CKelvoSimulation &simulation, const SKelvoImportContext &) {
                                    const qint64 id =
                                        simulation.CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
                                    auto *zone = dynamic_cast<CZone *>(simulation.GetItem(id, -1));
                                    zone->SetDimensions(IVector3D(3, 3, 3));
                                    zone->SetBool(QStringLiteral("Is2D"), is2D, false);
                                    // The order counts further down: the first id of GetBCIds()
                                    // serves as the wall and the second as the far field.
                                    zone->AddBC(2, 0, false);
                                    zone->AddBC(3, 1, false);
                                    return true;
                                });
    // Selectables of every sort, made where the run's error cells come:
    // after the items' own selectables.
    QList<CRecordingSelectable *> zones, walls, farFields, errorCells;
    KelvoImportReaders::Install(
        EKelvoImportStep::ErrorFile,
        [&](CKelvoSimulation &simulation, const SKelvoImportContext &) {
            const qint64 simulationId = simulation.GetSimulationId();
            const qint64 zoneId = simulation.GetItemIdsOfKind(CKelvoItem::kZoneKind).value(0);
            const QVector<qint64> bcIds = dynamic_cast<CZone *>(simulation.GetItem(zoneId, -1))->GetBCIds();
            for (qint64 viewer : {kImportViewer, kOtherImportViewer}) {
                zones.append(new CRecordingSelectable(CKelvoItem::kZoneType, simulationId, viewer, zoneId));
                walls.append(new CRecordingSelectable(16, simulationId, viewer, zoneId, bcIds.at(0)));
                farFields.append(new CRecordingSelectable(16, simulationId, viewer, zoneId, bcIds.at(1)));
                // Belongs to the same zone as the others but has a different mask and no boundary
                // condition. It shows that the import chooses by sort and does not restyle
                // everything that belongs to a zone.
                errorCells.append(new CRecordingSelectable(16384, simulationId, viewer, zoneId));
            }
            return true;
        });
    QVERIFY(m_simulation->ImportRunDirectory(true));
    // One per viewer. Without this check the loops below would pass on empty lists if the error
    // file step had not run.
    QCOMPARE(walls.size(), 2);
    for (CRecordingSelectable *wall : qAsConst(walls)) {
        QVERIFY(wall->visible);
        // The flat zone gives its wall display type 1, the solid one type 2. The wall is the one
        // sort here whose type depends on Is2D.
        QCOMPARE(wall->displayType, is2D ? 1 : 2);
        QVERIFY(!wall->showHoles);
    }
    // Hidden selectables are given type 2 and no holes as well, for the flat zone too, so they
    // already have that look if they are made visible later.
    for (const QList<CRecordingSelectable *> &hidden : {zones, farFields}) {
        for (CRecordingSelectable *selectable : hidden) {
            QVERIFY(!selectable->visible);
            QCOMPARE(selectable->displayType, 2);
            QVERIFY(!selectable->showHoles);
        }
    }
    // All three values are still those of the constructor, so the import left the error cells
    // alone.
    for (CRecordingSelectable *cells : qAsConst(errorCells)) {
        QVERIFY(cells->visible);
        QCOMPARE(cells->displayType, 0);
        QVERIFY(cells->showHoles);
    }
}

void TestKelvoImport::chosenEchoOrder_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("result");

    // Ten steps instead of the fifteen of a run directory: legends, run files, force files, error
    // file and log files are not asked for when an echo is chosen by itself.
    const QStringList all = {"zones",    "bodies",     "formations", "envelopes", "overlaps",
                             "vertices", "phantoms",   "transforms", "settings",  "forces"};
    QTest::newRow("all pass") << QString() << all << true;
    QTest::newRow("bodies fail") << "bodies" << QStringList(all.mid(0, 2)) << false;
    // Forces is the last step here, so the list of calls is complete although the result is false.
    QTest::newRow("forces fail") << "forces" << all << false;
}

void TestKelvoImport::chosenEchoOrder()
{
    QFETCH(QString, failing);
    QFETCH(QStringList, calls);
    QFETCH(bool, result);

    // The echo lies one level below the directory set in init(), so the readers can only be handed
    // the right path if it is taken from the echo file and not from the simulation's setting.
    const QString sub = m_dir->filePath(QStringLiteral("run"));
    QVERIFY(QDir().mkpath(sub));
    const QString echo = QDir(sub).filePath(QStringLiteral("global.log"));
    QVERIFY(WriteFile(echo, kEcho));
    const qint64 oldZone = m_simulation->CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);

    CRecordingReaders readers;
    readers.failing = QStringList{failing};
    const QString workingDirectory = QDir::currentPath();
    QCOMPARE(m_simulation->LoadDataFiles(echo), result);
    QCOMPARE(readers.calls, calls);
    for (const QString &directory : qAsConst(readers.directories))
        QCOMPARE(directory, QFileInfo(sub).absoluteFilePath());
    QCOMPARE(QDir::currentPath(), workingDirectory);
    // The chosen echo adds to the items the simulation had.
    QVERIFY(m_simulation->GetItem(oldZone, -1));
    QVERIFY(m_simulation->chosenDisplays.isEmpty());
}

// Unlike ImportRunDirectory(), loading a chosen echo that does not exist fails without a prompt.
void TestKelvoImport::chosenEchoMissing()
{
    CRecordingReaders readers;
    QVERIFY(!m_simulation->LoadDataFiles(m_dir->filePath(QStringLiteral("none.log"))));
    QVERIFY(readers.calls.isEmpty());
    QVERIFY(m_environment->prompt.Transcript().isEmpty());
}

void TestKelvoImport::chosenEchoGridIssues_data()
{
    QTest::addColumn<bool>("withRunner");
    QTest::newRow("dialog rejected") << true;
    QTest::newRow("nobody to ask") << false;
}

void TestKelvoImport::chosenEchoGridIssues()
{
    QFETCH(bool, withRunner);
    const QString echo = m_dir->filePath(QStringLiteral("global.log"));
    QVERIFY(WriteFile(echo, kEcho));
    CRecordingReaders readers;
    KelvoImportReaders::Install(EKelvoImportStep::ZonesAndBoundaryConditions,
                                [](CKelvoSimulation &simulation, const SKelvoImportContext &) {
                                    const qint64 id =
                                        simulation.CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
                                    CItem *zone = simulation.GetItem(id, -1);
                                    zone->SetDimensions(IVector3D(3, 3, 3));
                                    zone->SetGridAbsoluteFileName(QStringLiteral("/no/such/grid.x"));
                                    // The same issue number that the zone reader leaves on a zone
                                    // whose grid file is not found, which fits the path given
                                    // above.
                                    zone->SetGridIssue(0);
                                    return true;
                                });
    CScriptedDialogRunner runner;
    // More answers are queued than the one that is expected. If the import asked again after the
    // rejection, the second dialog would be answered and counted, and the size check below would
    // fail.
    for (int n = 0; n < 3; ++n)
        runner.QueueDialog([](QDialog &dialog) {
            dialog.close();
            return int(QDialog::Rejected);
        });
    // With a null runner no dialog can be shown at all. The scripted runner then stays unused and
    // its transcript is empty, hence the expected 0.
    CDialogRunnerScope scope(withRunner ? &runner : nullptr);
    // A rejected dialog, or none that can be shown, ends the asking: the
    // import goes on with the issue left on the zone.
    QVERIFY(m_simulation->LoadDataFiles(echo));
    QCOMPARE(runner.Transcript().size(), withRunner ? 1 : 0);
    QCOMPARE(m_simulation->GetItemsOfKind(CKelvoItem::kZoneKind).value(0)->GetGridIssue(), qint64(0));
}

namespace
{
// A zone whose grid is read mirrored in i, with a condition on the first
// two i planes of its j-min face.
CZone *ConvertedImportZone(CKelvoSimulation &simulation)
{
    auto *zone = dynamic_cast<CZone *>(
        simulation.GetItem(simulation.CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0), -1));
    // Both callers test for null: one through QVERIFY, the other by letting its reader report
    // failure.
    if (!zone)
        return nullptr;
    zone->SetDimensions(IVector3D(10, 10, 10));
    zone->SetGridConvert(IVector3D(1, 0, 0), false);
    const qint64 bc = zone->AddBC(2, 0, false);
    // A narrow range at the low end of i, so that mirroring moves it visibly; one covering all of
    // i from 1 to 10 would look the same afterwards.
    zone->SetBCRange(bc, IVector3D(1, 1, 1), IVector3D(2, 1, 10));
    return zone;
}
} // namespace

// The grid conversion applies to the zones the echo brought, not again to
// those the simulation had.
void TestKelvoImport::chosenEchoConvertsOnlyItsZones()
{
    const QString echo = m_dir->filePath(QStringLiteral("global.log"));
    QVERIFY(WriteFile(echo, kEcho));
    // Built by the same helper as the imported zone, so the two differ in nothing but when they
    // were made.
    const CZone *own = ConvertedImportZone(*m_simulation);
    QVERIFY(own);
    const qint64 ownBC = own->GetBCIds().value(0);
    CRecordingReaders readers;
    qint64 importedId = -1;
    KelvoImportReaders::Install(EKelvoImportStep::ZonesAndBoundaryConditions,
                                [&importedId](CKelvoSimulation &simulation, const SKelvoImportContext &) {
                                    const CZone *zone = ConvertedImportZone(simulation);
                                    importedId = zone ? zone->GetItemId() : -1;
                                    return zone != nullptr;
                                });
    // Separates the zones the simulation had from those the echo brings. The old zone has exactly
    // this id and must stay as it is; the zone made later is converted.
    m_simulation->SetImportBaseId(own->GetItemId());
    QVERIFY(m_simulation->LoadDataFiles(echo));
    m_simulation->SetImportBaseId(0);

    QCOMPARE(own->GetBCStart(ownBC), IVector3D(1, 1, 1));
    QCOMPARE(own->GetBCEnd(ownBC), IVector3D(2, 1, 10));
    // Looked up again by the id noted in the reader, so no pointer from inside the import is
    // relied on after it has ended.
    const auto *imported = dynamic_cast<const CZone *>(m_simulation->GetItem(importedId, -1));
    QVERIFY(imported);
    const qint64 importedBC = imported->GetBCIds().value(0);
    // With 10 points in i, mirroring turns i into 11 - i: 1 becomes 10 and 2 becomes 9. The ends
    // are then put in rising order, so the range runs from 9 to 10 while j and k stay the same.
    QCOMPARE(imported->GetBCStart(importedBC), IVector3D(9, 1, 1));
    QCOMPARE(imported->GetBCEnd(importedBC), IVector3D(10, 1, 10));
}

void TestKelvoImport::gridFilesOneFile()
{
    const QString grid = WriteGrid(m_dir->filePath(QStringLiteral("three.x")),
                                   {IVector3D(3, 4, 5), IVector3D(6, 7, 8), IVector3D(2, 2, 2)});
    m_environment->prompt.QueueFiles({grid});
    CScriptedDialogRunner runner;
    runner.QueueDialog([](QDialog &dialog) {
        // Rows 0 and 2 of the three blocks, so the 6 x 7 x 8 block in the middle must not become a
        // zone.
        ListDialogDriver::Pick(dialog, {0, 2});
        ListDialogDriver::PressOK(dialog);
        // The cancel test returns the same code, yet this import succeeds, so it is the button
        // pressed in the dialog that decides and not this value.
        return int(QDialog::Rejected);
    });
    CDialogRunnerScope scope(&runner);
    QVERIFY(m_simulation->ImportGridFiles());
    QCOMPARE(ZoneDimensions(*m_simulation), (QVector<IVector3D>{IVector3D(3, 4, 5), IVector3D(2, 2, 2)}));
    const QList<CItem *> zones = m_simulation->GetItemsOfKind(CKelvoItem::kZoneKind);
    QCOMPARE(dynamic_cast<CZone *>(zones.at(1))->GetGridAbsoluteFileName(), grid);
    // The index counts from zero within the file, not among the picked blocks: the second zone
    // comes from the third block and has 2, not 1.
    QCOMPARE(dynamic_cast<CZone *>(zones.at(1))->GetGridFileIndex(), qint64(2));
    QCOMPARE(zones.at(1)->GetDescription(), QStringLiteral("(2 x 2 x 2)"));
    QVERIFY(zones.at(0)->GetSelectable(kImportViewer));
    QCOMPARE(m_environment->prompt.Transcript().first().title, QStringLiteral("Select grid file(s)"));
}

// A file with a single block still brings up the block list, and cancelling it ends the import
// with no zone made.
void TestKelvoImport::gridFilesNoBlockPicked()
{
    const QString grid = WriteGrid(m_dir->filePath(QStringLiteral("one.x")), {IVector3D(3, 4, 5)});
    m_environment->prompt.QueueFiles({grid});
    CScriptedDialogRunner runner;
    runner.QueueDialog([](QDialog &dialog) {
        ListDialogDriver::PressCancel(dialog);
        return int(QDialog::Rejected);
    });
    CDialogRunnerScope scope(&runner);
    QVERIFY(!m_simulation->ImportGridFiles());
    QCOMPARE(m_simulation->GetItemCount(), 0);
}

// No file is queued, so the file prompt comes back without a choice, which counts as cancelling.
void TestKelvoImport::gridFilesCancelled()
{
    QVERIFY(!m_simulation->ImportGridFiles());
    QCOMPARE(m_simulation->GetItemCount(), 0);
}

void TestKelvoImport::gridFilesSeveral()
{
    const QString first = WriteGrid(m_dir->filePath(QStringLiteral("a.x")), {IVector3D(3, 4, 5), IVector3D(4, 4, 4)});
    const QString second = WriteGrid(m_dir->filePath(QStringLiteral("b.x")), {IVector3D(2, 3, 2)});
    m_environment->prompt.QueueFiles({first, second});
    CScriptedDialogRunner runner;
    // The runner has nothing queued; it is there so that a dialog shown by the import would appear
    // in its transcript.
    CDialogRunnerScope scope(&runner);
    QVERIFY(m_simulation->ImportGridFiles());
    // No block list is offered: every block of every file, in order.
    QVERIFY(runner.Transcript().isEmpty());
    QCOMPARE(ZoneDimensions(*m_simulation),
             (QVector<IVector3D>{IVector3D(3, 4, 5), IVector3D(4, 4, 4), IVector3D(2, 3, 2)}));
}

// The good file comes first, so its block has already been offered when the empty one is met. The
// import is all or nothing: no zone of the first file may remain.
void TestKelvoImport::gridFilesOneWithoutBlocks()
{
    const QString first = WriteGrid(m_dir->filePath(QStringLiteral("a.x")), {IVector3D(3, 4, 5)});
    const QString empty = m_dir->filePath(QStringLiteral("empty.x"));
    QVERIFY(WriteFile(empty, QByteArray()));
    m_environment->prompt.QueueFiles({first, empty});
    QVERIFY(!m_simulation->ImportGridFiles());
    QCOMPARE(m_simulation->GetItemCount(), 0);
}

void TestKelvoImport::gridFilesLinkedZoneSettings()
{
    const QString grid = WriteGrid(m_dir->filePath(QStringLiteral("a.x")), {IVector3D(3, 4, 5)});
    const QString copy = m_dir->filePath(QStringLiteral("b.x"));
    QVERIFY(QFile::copy(grid, copy));
    // Naming the same file twice gives two zones, so one can be linked while the other serves as
    // the comparison.
    m_environment->prompt.QueueFiles({grid, grid});
    QVERIFY(m_simulation->ImportGridFiles());
    // The first zone is linked and carries a setting of its own.
    CItem *older = m_simulation->GetItemsOfKind(CKelvoItem::kZoneKind).value(0);
    QVERIFY(older);
    older->SetLinked(true);
    dynamic_cast<CZone *>(older)->SetIntOption(QStringLiteral("1D"), QStringLiteral("BCDetect"), 3, -1);
    CItem *unlinked = m_simulation->GetItemsOfKind(CKelvoItem::kZoneKind).value(1);

    // The copy has another path but the same contents. Both new zones must take over the linked
    // zone's setting, whichever of the two files they come from.
    m_environment->prompt.QueueFiles({copy, grid});
    QVERIFY(m_simulation->ImportGridFiles());
    const QList<CItem *> zones = m_simulation->GetItemsOfKind(CKelvoItem::kZoneKind);
    // Two zones from each import. The new ones are listed after the old ones, so they are at
    // positions 2 and 3.
    QCOMPARE(zones.size(), 4);
    for (CItem *zone : {zones.at(2), zones.at(3)})
        QCOMPARE(dynamic_cast<CZone *>(zone)->GetIntOption(QStringLiteral("1D"), QStringLiteral("BCDetect"), -1),
                 qint64(3));
    // A zone of the first import that was not linked kept its own settings.
    QCOMPARE(dynamic_cast<CZone *>(unlinked)->GetIntOption(QStringLiteral("1D"), QStringLiteral("BCDetect"), -1),
             qint64(-1));
}

// The .moc include that follows is needed because the Q_OBJECT class is declared in this source
// file and not in a header.
QTEST_MAIN(TestKelvoImport)
#include "tst_kelvoimport.moc"
