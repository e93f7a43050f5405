// The Kelvo module's import and export commands in the program's main
// window (test panes, scripted file questions): the input file, the zones'
// grids, a self-contained copy of the simulation (read back by the CGNS
// library's converter and opened in a fresh process), a solver log, PLOT3D
// grids and another simulation's items brought in as one undo step each,
// a display file of the run's folder chosen and loaded, the solver dock, and
// commands that nobody can answer.

#include "../../grid/plot3dtestfile.h"
#include "../../ui/listdialogdriver.h"
#include "convertedgridcheck.h"
#include "kelvotestsimulation.h"
#include "kelvowindowfixture.h"

#include "core/filequestion.h"
#include "core/prompt.h"
#include "core/services/preferences.h"
#include "frame/framedocumenthost.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "grid/gridmanager.h"
#include "grid/igrid.h"
#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/kelvomodule.h"
#include "modules/kelvo/kelvomoduleregistration.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/kelvooffers.h"
#include "selectables/itemselectable.h"
#include "ui/dialogs/dialogregistration.h"
#include "ui/dock/dockwidget.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{
// Set in the child process of the fresh-process check: the copy to open and
// where to write what it found.
const char kImExChildCopy[] = "VORNA_KELVO_EXPORTED_COPY";
const char kImExChildReport[] = "VORNA_KELVO_EXPORTED_REPORT";
// This preference decides whether the input file export writes one file or two. init() turns it
// off and cleanup() turns it back on, so a test that needs the split has to set it itself.
const QString kImExSplitKey = QStringLiteral("KELVO.IsSplitInputFile");
const QString kImExMach = QStringLiteral("Flow.Mach");
// The order matters: ImExZoneKeys and the tests pick these keys by position, 0 and 1 read as text,
// 2 as an integer and 3 as a matrix.
const QStringList kImExGridKeys = {QStringLiteral("Grid.AbsoluteFileName"), QStringLiteral("Grid.RelativeFileName"),
                                   QStringLiteral("Grid.FileIndex"), QStringLiteral("Grid.Transform")};

// A zone read back (an undo, a restore) keeps the grid file name it was
// saved with as its relative name: tests that restore start from that state.
void ImExAsRestored(CKelvoSimulation &simulation)
{
    // The simulation is fed its own bytes, so a Save() taken right afterwards can be compared byte
    // for byte with one taken after Undo(). Without this step the relative grid names alone would
    // make the two differ.
    simulation.RestoreItemsAndSolver(simulation.Save());
}

using KelvoWindowFixture::LoadFileData;
using KelvoWindowFixture::ReadAll;

// Builds the grid file that tests read as input and also the bytes they expect from an export.
// Both come from the same variant, so the export checks compare whole files and not just points.
QByteArray ImExGridBytes(const QVector<SP3dBlock> &blocks)
{
    SP3dVariant variant;
    variant.marker = 4;
    return BuildPlot3D(variant, blocks);
}

// Turns the matrix into the hex text of its serialized bytes. Comparing that text is an exact
// comparison of the stored values, with no rounding from number formatting.
QString ImExMatrixText(const DMatrix4x4 &matrix)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << matrix;
    return QString::fromLatin1(bytes.toHex());
}

// The four grid keys of a zone as text, for comparing before and after.
QStringList ImExZoneKeys(const CItem &zone)
{
    return {zone.GetString(kImExGridKeys.at(0), QStringLiteral("<none>")),
            zone.GetString(kImExGridKeys.at(1), QStringLiteral("<none>")),
            QString::number(zone.GetInt64(kImExGridKeys.at(2), -7)),
            ImExMatrixText(zone.GetMatrix(kImExGridKeys.at(3), DMatrix4x4()))};
}

// Each zone's name, size and the sum of its grid's coordinates: what the
// child process reports and the parent expects.
QString ImExGridLine(const QString &name, qint64 i, qint64 j, qint64 k, double sum)
{
    // Spaces separate the three fields and the parent splits on them, so a zone name must not
    // contain one. Seventeen significant digits are enough to carry a double through text
    // unchanged. A zone0 of 2 by 3 by 2 points that sums to 1.5 gives "zone0 2x3x2 1.5".
    return QStringLiteral("%1 %2x%3x%4 %5").arg(name).arg(i).arg(j).arg(k).arg(sum, 0, 'g', 17);
}

// Adds up axis by axis, while the child process adds x, y and z point by point. The totals agree
// only up to rounding, which is why the parent compares them with a tolerance.
double ImExBlockSum(const SP3dBlock &block)
{
    double sum = 0.0;
    for (const auto &axis : block.xyz) {
        for (double value : axis)
            sum += value;
    }
    return sum;
}

// These two lines open and close the part of the log that holds zones and boundary conditions;
// ImExEcho puts its zone between them.
const QByteArray kImExTopology = "######## boundary conditions and grid topology ########\n";
const QByteArray kImExEnd = "##################################\n";

// Builds a log with one zone "fin" of 4 x 4 x 4 points and a thread load of 7, which the import
// test looks for afterwards. The conditions go in unchanged and the closing line follows directly,
// so they must end with a newline. An index range such as i=1,4 spans the zone's whole side.
QByteArray ImExEcho(const QByteArray &conditions)
{
    return QByteArray("# Execution H-hour: 1\n") + kImExTopology + "# zone fin\n# zone size: 4 x 4 x 4\n" +
           conditions + kImExEnd + "##### Maximal thread load : 7\n";
}
} // namespace

// The main window is built once and shared by all tests, while the folder, the scripted answers
// and the grid blocks are made anew for each data row. A test must therefore leave the window's
// docks and the preferences as it found them, or restore them through cleanup().
class TestKelvoImportExport : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() and cleanupTestCase() once around the whole run, and init() and
    // cleanup() around each data row of each test. A slot whose name ends in _data fills the rows
    // for the slot named without that ending.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void exportInputFile_data();
    void exportInputFile();
    void exportPlot3D_data();
    void exportPlot3D();
    void exportSimulation_data();
    void exportSimulation();
    void exportedCopyReadBackByConverter();
    void exportedCopyOpensInFreshProcess();
    void exportSimulationWithoutZones();
    void copyThatCannotBeWritten();
    void importGlobalLog_data();
    void importGlobalLog();
    void simulationClosedWhileLogWaits();
    void importPlot3D_data();
    void importPlot3D();
    void importSimulation_data();
    void importSimulation();
    void importSimulationRefused_data();
    void importSimulationRefused();
    void importAnalyzeDisplay_data();
    void importAnalyzeDisplay();
    void solverDock_data();
    void solverDock();
    void importRefreshesTheOpenSolverDock();
    void nobodyToAsk_data();
    void nobodyToAsk();

private:
    CKelvoModule *Module() const { return KelvoWindowFixture::Module(); }
    CKelvoSimulation *Simulation(qint64 id) const
    {
        // The cast gives null when no simulation has this id or when it belongs to another type.
        // Tests check that the id is not negative before they use the result.
        return dynamic_cast<CKelvoSimulation *>(CSimulationManager::Instance()->GetSimulation(id));
    }
    // A new set-up simulation, active in the active viewer, with a zone per
    // block of one grid file; its id.
    qint64 ActiveCaseWithZones(int zoneCount);
    // Positions count from 0 in the order of the simulation's zone list, not by item id. An empty
    // list leaves nothing selected.
    void SelectZones(qint64 simulationId, const QVector<int> &positions);
    QStringList FilesIn(const QString &directory) const;
    // Kept out of the private slots so that Qt Test doesn't run it as a test of its own;
    // exportedCopyOpensInFreshProcess calls it in the child process.
    void RunChild();

    std::unique_ptr<KelvoWindowFixture::CWindow> m_fixture;
    // Borrowed from m_fixture, which owns the window. It is valid from initTestCase() until
    // cleanupTestCase() clears it.
    CMainWindow *m_window = nullptr;
    // Fresh for each test: an answer a test leaves unused is not the next one's.
    std::unique_ptr<CScriptedPromptService> m_promptService;
    // Held by pointer so that each test gets a new empty folder. Destroying the object removes the
    // folder and the files in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The blocks written to m_sourceGrid, with zone n taken from block n. Expected exports are
    // built from this list, so tests must not change it after init().
    QVector<SP3dBlock> m_blocks;
    QString m_sourceGrid;
};

void TestKelvoImportExport::initTestCase()
{
    InitializeUiResources();
    // The scripted service is in place before the window is built, so a question put during
    // construction meets a script and not a real dialog. init() replaces it before the first test.
    m_promptService = std::make_unique<CScriptedPromptService>();
    Prompt::Install(m_promptService.get());
    m_fixture = std::make_unique<KelvoWindowFixture::CWindow>();
    QVERIFY(m_fixture->IsValid());
    m_window = m_fixture->window.get();
}

void TestKelvoImportExport::cleanupTestCase()
{
    // The borrowed pointer is cleared before its owner is released, so it never points at a
    // destroyed window.
    m_window = nullptr;
    m_fixture.reset();
}

void TestKelvoImportExport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Prompt is given a raw pointer, so each new service has to be installed again after the old
    // one is replaced.
    m_promptService = std::make_unique<CScriptedPromptService>();
    Prompt::Install(m_promptService.get());
    FileQuestion::ResetFirstQuestion();
    // Tests start from the single-file export whatever the user's preference says;
    // exportInputFile() sets the value of its row later.
    CPreferences::Instance()->SetBool(kImExSplitKey, false, true);
    m_blocks.clear();
    // The first three arguments run (2,3,2), (3,3,3), (4,3,2), (2,3,3), (3,3,2) and the fourth
    // runs from 40 to 44. No two blocks are made alike, so a block exported in the wrong place or
    // order changes the bytes.
    for (unsigned n = 0; n < 5; ++n)
        m_blocks.append(MakeP3dBlock(2 + n % 3, 3, 2 + n % 2, 40 + n));
    // The grid gets a subfolder of its own, so the output folders that tests list hold only what a
    // command wrote or the test put there.
    m_sourceGrid = m_dir->filePath(QStringLiteral("source/blocks.x"));
    QVERIFY(QDir().mkpath(QFileInfo(m_sourceGrid).path()));
    QVERIFY(WriteBytes(m_sourceGrid, ImExGridBytes(m_blocks)));
}

void TestKelvoImportExport::cleanup()
{
    // The order matters here. Simulations close while the prompt service still exists, then cached
    // grids are dropped, then the service is uninstalled before it is destroyed. The folder goes
    // last, when no open simulation refers to its files any more.
    KelvoWindowFixture::CloseSimulations();
    CPreferences::Instance()->SetBool(kImExSplitKey, true, true);
    CGridManager::Instance()->ClearCaches();
    Prompt::Install(nullptr);
    m_promptService.reset();
    m_dir.reset();
}

qint64 TestKelvoImportExport::ActiveCaseWithZones(int zoneCount)
{
    // Only the first zoneCount blocks become zones, although the file holds five. With 0 the
    // simulation is active but has no zones.
    return KelvoWindowFixture::ActiveSimulationWithZones(m_window->GetActiveViewerId(), m_blocks, zoneCount,
                                                         m_sourceGrid, true);
}

void TestKelvoImportExport::SelectZones(qint64 simulationId, const QVector<int> &positions)
{
    const qint64 viewer = m_window->GetActiveViewerId();
    // The zones are looked up again on each call, so the positions match the list as it stands
    // now. A position past its end is a mistake in the test: at() doesn't check it in a release
    // build.
    const QList<CItem *> zones = Simulation(simulationId)->GetItemsOfKind(CKelvoItem::kZoneKind);
    SelectableList list;
    for (int position : positions)
        list.append(zones.at(position)->GetSelectable(viewer));
    CSelectableManager::Instance()->SetSelected(viewer, simulationId, list);
}

QStringList TestKelvoImportExport::FilesIn(const QString &directory) const
{
    // Only plain files are listed, sorted by name. The expected lists must be in the same order,
    // for example "deck_geometry" before "deck_solver".
    return QDir(directory).entryList(QDir::Files, QDir::Name);
}

void TestKelvoImportExport::exportInputFile_data()
{
    QTest::addColumn<bool>("withSimulation");
    QTest::addColumn<bool>("split");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QStringList>("written");

    // An answer is queued in this row too, so the missing simulation alone has to keep the file
    // from being written.
    QTest::newRow("no simulation") << false << false << true << QStringList();
    QTest::newRow("combined") << true << false << true << QStringList{"deck"};
    // One answer, "deck", becomes two files: the given name serves as a stem to which "_geometry"
    // and "_solver" are added.
    QTest::newRow("split") << true << true << true << QStringList{"deck_geometry", "deck_solver"};
    QTest::newRow("cancelled") << true << false << false << QStringList();
}

void TestKelvoImportExport::exportInputFile()
{
    QFETCH(bool, withSimulation);
    QFETCH(bool, split);
    QFETCH(bool, answered);
    QFETCH(QStringList, written);
    if (withSimulation)
        QVERIFY(ActiveCaseWithZones(1) >= 0);
    // Set before the command is triggered, since the choice between one file and two is made
    // during the export.
    CPreferences::Instance()->SetBool(kImExSplitKey, split, true);
    const QString out = m_dir->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    if (answered)
        m_promptService->QueueFiles({QDir(out).filePath(QStringLiteral("deck"))});

    // The checks follow at once without running the event loop, so the command must have finished
    // its work when trigger() returns.
    Module()->GetAction(CKelvoModule::Action_ExportInputFile)->trigger();

    const auto &asked = m_promptService->Transcript();
    // Guards the first() and last() calls below, which need at least one entry.
    QVERIFY(!asked.isEmpty());
    QCOMPARE(asked.first().kind, QStringLiteral("files"));
    QCOMPARE(asked.first().title, QStringLiteral("Save Input File"));
    QCOMPARE(FilesIn(out), written);
    // The export tells how it went; nothing written, nothing told.
    QCOMPARE(asked.last().title, written.isEmpty() ? QStringLiteral("Save Input File")
                                                   : QStringLiteral("Export Input File"));
    // The first expected name is the file with the zones in both rows: it is "deck" when combined,
    // and "deck_geometry" when split because that name sorts first.
    if (!written.isEmpty()) {
        QCOMPARE(asked.last().icon, PromptIcon_Information);
        // The zones go into the combined or the geometry file.
        QVERIFY(ReadAll(QDir(out).filePath(written.first())).contains("zone0"));
    }
}

void TestKelvoImportExport::exportPlot3D_data()
{
    QTest::addColumn<QVector<int>>("selected");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QVector<int>>("blocks");

    // The name "a" gains the suffix ".x".
    QTest::newRow("two of five") << QVector<int>{1, 3} << "a" << "a.x" << QVector<int>{1, 3};
    // With nothing selected the command exports all five zones and not an empty file.
    QTest::newRow("none selected") << QVector<int>() << "a" << "a.x" << QVector<int>{0, 1, 2, 3, 4};
    // A name that already has a suffix is kept: "a.grd" does not become "a.grd.x".
    QTest::newRow("own suffix") << QVector<int>{2} << "a.grd" << "a.grd" << QVector<int>{2};
    // An empty answer means that nothing is queued, which stands for a cancelled question. The
    // empty file name then tells the test to expect no output.
    QTest::newRow("cancelled") << QVector<int>{2} << "" << "" << QVector<int>();
}

void TestKelvoImportExport::exportPlot3D()
{
    QFETCH(QVector<int>, selected);
    QFETCH(QString, answer);
    QFETCH(QString, file);
    QFETCH(QVector<int>, blocks);
    // Five zones, more than any selecting row picks, so exporting everything by mistake would
    // show.
    const qint64 id = ActiveCaseWithZones(5);
    QVERIFY(id >= 0);
    SelectZones(id, selected);
    const QString out = m_dir->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    if (!answer.isEmpty())
        m_promptService->QueueFiles({QDir(out).filePath(answer)});

    Module()->GetAction(CKelvoModule::Action_ExportPlot3D)->trigger();

    // The transcript holds just the file question: unlike the input file export, this command
    // doesn't report success with a message.
    QCOMPARE(m_promptService->Transcript().size(), 1);
    QCOMPARE(m_promptService->Transcript().first().title, QStringLiteral("Select grid file"));
    if (file.isEmpty()) {
        QVERIFY(FilesIn(out).isEmpty());
        return;
    }
    QCOMPARE(FilesIn(out), QStringList{file});
    // The expected file is rebuilt from the chosen blocks in ascending order. For the selection
    // {1, 3} it holds blocks 1 and 3 only, and the byte comparison covers their count, order,
    // sizes and points.
    QVector<SP3dBlock> expected;
    for (int block : blocks)
        expected.append(m_blocks.at(block));
    QCOMPARE(ReadAll(QDir(out).filePath(file)), ImExGridBytes(expected));
}

void TestKelvoImportExport::exportSimulation_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<bool>("saved");
    QTest::newRow("plain base, saved case") << "B" << true;
    // The suffixes are added to the whole answer and never replace a part of it: "B.vorna" gives
    // "B.vorna.vorna" and "B.vorna.x".
    QTest::newRow("base ending in .vorna, unsaved case") << "B.vorna" << false;
}

// Works in three steps: give the zones keys that the copy must not inherit, record the open
// simulation's state, then export and check both sides. The copy must hold clean keys and the open
// simulation must not have changed at all.
void TestKelvoImportExport::exportSimulation()
{
    QFETCH(QString, base);
    QFETCH(bool, saved);
    const qint64 id = ActiveCaseWithZones(3);
    QVERIFY(id >= 0);
    CKelvoSimulation *simulation = Simulation(id);
    const QList<CItem *> zones = simulation->GetItemsOfKind(CKelvoItem::kZoneKind);
    // Keys that differ from what the copy writes, also a placement kept on
    // the record only.
    zones.at(1)->SetString(kImExGridKeys.at(1), QStringLiteral("old/relative.x"), QString());
    // Zone 2 gets a matrix that differs from the default in one element. The 2.5 must turn up
    // neither in the copied zone's matrix nor in the exported points, which are compared with the
    // unmoved blocks.
    DMatrix4x4 moved;
    moved.m[3] = 2.5;
    zones.at(2)->SetMatrix(kImExGridKeys.at(3), moved, DMatrix4x4());
    const QString own = m_dir->filePath(QStringLiteral("own/case.vorna"));
    QVERIFY(QDir().mkpath(QFileInfo(own).path()));
    // Saved before the optional solver change, so the simulation has a file path in both rows
    // while only the second row is left with an unsaved change.
    QVERIFY(Module()->SaveSimulation(own, id));
    if (!saved)
        simulation->GetSolver().SetDouble(kImExMach, 3.5, 999999.0);

    // The state is recorded after the last preparation and before the command, so any difference
    // found later comes from the export itself.
    QVector<QStringList> keysBefore;
    for (const CItem *zone : zones)
        keysBefore.append(ImExZoneKeys(*zone));
    const QByteArray bytesBefore = simulation->Save();
    const QByteArray savedBefore = simulation->GetSavedBytes();
    const QByteArray displayBefore = simulation->GetSavedDisplayBytes();
    const QString closeBefore = simulation->ConfirmClose();
    const QString nameBefore = simulation->GetName();
    const QString titleBefore = m_window->windowTitle();
    const int undoBefore = simulation->GetUndoCount();
    // ConfirmClose() returns an empty text when there is nothing to lose. This checks the premise
    // of the row: without it, the later comparison could pass on a simulation that was never in
    // the intended state.
    QCOMPARE(closeBefore.isEmpty(), saved);

    const QString out = m_dir->filePath(QStringLiteral("export"));
    QVERIFY(QDir().mkpath(out));
    m_promptService->QueueFiles({QDir(out).filePath(base)});
    Module()->GetAction(CKelvoModule::Action_ExportSimulation)->trigger();

    QCOMPARE(m_promptService->Transcript().size(), 1);
    QCOMPARE(m_promptService->Transcript().first().title, QStringLiteral("Export Kelvo Simulation"));
    QCOMPARE(FilesIn(out), (QStringList{base + ".vorna", base + ".x"}));
    // Every zone in zone order.
    QCOMPARE(ReadAll(QDir(out).filePath(base + ".x")), ImExGridBytes(m_blocks.mid(0, 3)));

    // The copy is read from disk into a separate simulation that isn't opened in the window, so
    // the checks see what was written and not the state of the open one.
    CKelvoSimulation copy;
    QVERIFY(LoadFileData(QDir(out).filePath(base + ".vorna"), copy));
    const QList<CItem *> copied = copy.GetItemsOfKind(CKelvoItem::kZoneKind);
    QCOMPARE(copied.size(), 3);
    for (int z = 0; z < copied.size(); ++z) {
        QCOMPARE(copied.at(z)->GetNamePart(0), QStringLiteral("zone%1").arg(z));
        QCOMPARE(ImExZoneKeys(*copied.at(z)),
                 (QStringList{"<none>", base + ".x", QString::number(z), ImExMatrixText(DMatrix4x4())}));
    }
    // The settings as they stand, saved or not.
    QCOMPARE(copy.GetSolver().GetDouble(kImExMach, -1.0), simulation->GetSolver().GetDouble(kImExMach, -1.0));

    // The open simulation is as it was: its own file, keys and state.
    for (int z = 0; z < zones.size(); ++z)
        QCOMPARE(ImExZoneKeys(*zones.at(z)), keysBefore.at(z));
    // Compared as whole serialized bytes, which also catches a change in an item or setting that
    // has no check of its own here.
    QCOMPARE(simulation->Save(), bytesBefore);
    QCOMPARE(simulation->GetFilePath(), own);
    QCOMPARE(simulation->GetSavedBytes(), savedBefore);
    QCOMPARE(simulation->GetSavedDisplayBytes(), displayBefore);
    QCOMPARE(simulation->ConfirmClose(), closeBefore);
    QCOMPARE(simulation->GetName(), nameBefore);
    QCOMPARE(m_window->windowTitle(), titleBefore);
    QCOMPARE(simulation->GetUndoCount(), undoBefore);
    // A null cursor means that a wait cursor set during the export was taken off again.
    QVERIFY(!QApplication::overrideCursor());
}

void TestKelvoImportExport::exportedCopyReadBackByConverter()
{
    // The skip ends the test here, so a machine without the conversion tools reports it as skipped
    // and not as failed.
    if (ConvertedGridCheck::Converter().isEmpty())
        QSKIP("The CGNS conversion tools (cgns-convert) are not installed");
    QVERIFY(ActiveCaseWithZones(4) >= 0);
    const QString base = m_dir->filePath(QStringLiteral("copy"));
    m_promptService->QueueFiles({base});
    Module()->GetAction(CKelvoModule::Action_ExportSimulation)->trigger();
    // An outside reader checks the grid file, so an error shared by this program's own writer and
    // reader would still show. The result is empty when the converted grid matches, and otherwise
    // it becomes the failure message.
    const QString mismatch = ConvertedGridCheck::Mismatch(base + QStringLiteral(".x"),
                                                          m_dir->filePath(QStringLiteral("copy.cgns")),
                                                          m_blocks.mid(0, 4));
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

// The child's half of the fresh-process check: opens the copy named in the environment and writes
// one line per zone for the parent to compare. A failed check returns from this method only, but
// Qt Test still counts the test as failed in the child.
void TestKelvoImportExport::RunChild()
{
    const QString path = qEnvironmentVariable(kImExChildCopy);
    QFile report(qEnvironmentVariable(kImExChildReport));
    QVERIFY(report.open(QIODevice::WriteOnly));
    const qint64 id = Module()->OpenSimulation(path, -1);
    QVERIFY(id >= 0);
    // The copy must open without asking anything, for example where its grid file is.
    QVERIFY(m_promptService->Transcript().isEmpty());
    for (CItem *item : Simulation(id)->GetItemsOfKind(CKelvoItem::kZoneKind)) {
        // The value -1 stands for a grid without an issue; the zone has to find its file through
        // the relative name alone.
        QCOMPARE(item->GetGridIssue(), qint64(-1));
        IGrid *grid = CGridManager::Instance()->GetGrid(id, item->GetItemId(), -1, -1.0);
        QVERIFY(grid);
        const IVector3D dims = item->GetDimensions();
        double sum = 0.0;
        for (qint64 p = 0; p < grid->GetPointCount(); ++p) {
            const DVector3D point = grid->GetPoint(p);
            sum += point.x + point.y + point.z;
        }
        // The grid is released by hand once its points are summed. It must not be used after this
        // line.
        grid->Dispose();
        report.write(ImExGridLine(item->GetNamePart(0), dims.x, dims.y, dims.z, sum).toUtf8() + '\n');
    }
}

void TestKelvoImportExport::exportedCopyOpensInFreshProcess()
{
    // Parent and child run this same slot, and the environment variable tells them apart. Without
    // this branch the child would go on to start a child of its own, and so on without end.
    if (qEnvironmentVariableIsSet(kImExChildCopy)) {
        RunChild();
        return;
    }
    QVERIFY(ActiveCaseWithZones(3) >= 0);
    // The answer only names a place; the folder is made on the next line and has to exist before
    // the command is triggered.
    m_promptService->QueueFiles({m_dir->filePath(QStringLiteral("made/B"))});
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("made"))));
    Module()->GetAction(CKelvoModule::Action_ExportSimulation)->trigger();
    // The copy moves to another machine: its grids go with it, the source
    // stays behind.
    const QString moved = m_dir->filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(moved));
    for (const QString &name : {QStringLiteral("B.vorna"), QStringLiteral("B.x")})
        QVERIFY(QFile::rename(m_dir->filePath(QStringLiteral("made/") + name), QDir(moved).filePath(name)));
    // With the source gone, a copy that still pointed to the original grid could not load its
    // points in the child.
    QVERIFY(QFile::remove(m_sourceGrid));

    const QString report = m_dir->filePath(QStringLiteral("report.txt"));
    QByteArray output;
    // The child is told by name which test to run, so this string must change together with the
    // slot's name. Its output is shown if the run fails.
    QVERIFY2(KelvoWindowFixture::RunInChild(
                 QStringLiteral("kelvoimportexport"), QStringLiteral("exportedCopyOpensInFreshProcess"),
                 {{QString::fromLatin1(kImExChildCopy), QDir(moved).filePath(QStringLiteral("B.vorna"))},
                  {QString::fromLatin1(kImExChildReport), report}},
                 m_dir->path(), output),
             output.constData());

    QStringList expected;
    for (int z = 0; z < 3; ++z) {
        const SP3dBlock &block = m_blocks.at(z);
        // The sum is given as 0.0 because this field isn't compared as text; the loop below uses
        // only the name and the size from these lines.
        expected.append(ImExGridLine(QStringLiteral("zone%1").arg(z), block.i, block.j, block.k, 0.0));
    }
    const QStringList lines = QString::fromUtf8(ReadAll(report)).split('\n', Qt::SkipEmptyParts);
    // Checked before the loop, which reads the lines by position.
    QCOMPARE(lines.size(), 3);
    for (int z = 0; z < 3; ++z) {
        // Sums taken in another order may differ in the last bits.
        const QStringList fields = lines.at(z).split(' ');
        QCOMPARE(fields.mid(0, 2), expected.at(z).split(' ').mid(0, 2));
        QVERIFY(qAbs(fields.at(2).toDouble() - ImExBlockSum(m_blocks.at(z))) < 1e-6);
    }
}

// The question is put even when there is nothing to export, but the given answer leads to no file
// and no further message.
void TestKelvoImportExport::exportSimulationWithoutZones()
{
    QVERIFY(ActiveCaseWithZones(0) >= 0);
    const QString out = m_dir->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    m_promptService->QueueFiles({QDir(out).filePath(QStringLiteral("B"))});
    Module()->GetAction(CKelvoModule::Action_ExportSimulation)->trigger();
    QCOMPARE(m_promptService->Transcript().size(), 1);
    QVERIFY(FilesIn(out).isEmpty());
}

void TestKelvoImportExport::copyThatCannotBeWritten()
{
    const qint64 id = ActiveCaseWithZones(1);
    QVERIFY(id >= 0);
    CKelvoSimulation *simulation = Simulation(id);
    const QString own = m_dir->filePath(QStringLiteral("own.vorna"));
    QVERIFY(Module()->SaveSimulation(own, id));
    // The change comes after the save, so the simulation has something to lose. The last check
    // needs this: a failed copy must not count as a save.
    simulation->GetSolver().SetDouble(kImExMach, 1.5, 999999.0);
    const QByteArray saved = simulation->GetSavedBytes();

    // Calls the module directly, as only the writing is of interest. The folder in the path
    // doesn't exist, so the file can't be created.
    QVERIFY(!Module()->SaveSimulationCopy(m_dir->filePath(QStringLiteral("no/such/dir/copy.vorna")), id));

    QCOMPARE(m_promptService->Transcript().size(), 1);
    QCOMPARE(m_promptService->Transcript().first().title, QStringLiteral("Save Simulation"));
    QCOMPARE(simulation->GetFilePath(), own);
    QCOMPARE(simulation->GetSavedBytes(), saved);
    // The text is still there, so the program would still ask before closing and the unsaved Mach
    // number isn't dropped silently.
    QVERIFY(!simulation->ConfirmClose().isEmpty());
}

// Covers a simulation that disappears in the middle of its own import. From the import on, the
// test works with the id alone, since a pointer to the simulation would dangle.
void TestKelvoImportExport::simulationClosedWhileLogWaits()
{
    const qint64 id = ActiveCaseWithZones(1);
    QVERIFY(id >= 0);
    const QString log = m_dir->filePath(QStringLiteral("global.log"));
    // The log is a valid one, so closing the tab is the one thing that can stop this import.
    QVERIFY(WriteBytes(log, ImExEcho("# jmin; i=1,4; noslip\n")));
    m_promptService->QueueFiles({log});
    CSimulationManager *simulations = CSimulationManager::Instance();
    // Runs when the import lets the event loop run: closes the tab.
    QMetaObject::invokeMethod(
        this,
        [simulations, id] {
            for (const qint64 viewerId : simulations->GetViewersOfSimulation(id))
                simulations->CloseSimulationInViewer(id, viewerId);
        },
        Qt::QueuedConnection);

    Module()->GetAction(CKelvoModule::Action_ImportGlobalLog)->trigger();

    // Nothing in the test runs the event loop after the command, so the simulation can only have
    // been closed while the import was under way.
    QVERIFY(!simulations->GetSimulation(id));
    QVERIFY(!QApplication::overrideCursor());
    // The import ends quietly: the file question is the only entry, with no error message about
    // the closed simulation.
    QCOMPARE(m_promptService->Transcript().size(), 1);
}

void TestKelvoImportExport::importGlobalLog_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("run directory") << "run directory";
    QTest::newRow("cancelled") << "cancelled";
    QTest::newRow("unreadable") << "unreadable";
    QTest::newRow("imported") << "imported";
    QTest::newRow("malformed condition") << "malformed";
}

void TestKelvoImportExport::importGlobalLog()
{
    QFETCH(QString, kind);
    const qint64 id = ActiveCaseWithZones(2);
    QVERIFY(id >= 0);
    CKelvoSimulation *simulation = Simulation(id);
    // The log import is refused for a simulation in this mode, before any question is put.
    if (kind == QLatin1String("run directory"))
        simulation->SetMode(CKelvoSimulation::kAnalysisMode);
    const QString log = m_dir->filePath(QStringLiteral("run/global.log"));
    QVERIFY(QDir().mkpath(QFileInfo(log).path()));
    // The malformed log starts with the same good condition and follows it with a reversed range,
    // i=4,1. The import thus fails after it has already read something usable, and must still
    // leave nothing behind. For the unreadable row no file is written at all.
    if (kind == QLatin1String("imported"))
        QVERIFY(WriteBytes(log, ImExEcho("# jmin; i=1,4; noslip\n")));
    else if (kind == QLatin1String("malformed"))
        QVERIFY(WriteBytes(log, ImExEcho("# jmin; i=1,4; noslip\n# jmax; i=4,1; noslip\n")));
    // Without a queued answer the question counts as cancelled. The other rows queue the path even
    // where no file exists.
    if (kind != QLatin1String("cancelled"))
        m_promptService->QueueFiles({log});
    ImExAsRestored(*simulation);
    const QByteArray before = simulation->Save();
    const int undoBefore = simulation->GetUndoCount();

    Module()->GetAction(CKelvoModule::Action_ImportGlobalLog)->trigger();

    // Checked for every outcome, as a state left over from the import would affect the next
    // restore of this simulation.
    QCOMPARE(simulation->IsMergeLoad(), false);
    QCOMPARE(simulation->GetImportBaseId(), qint64(0));
    QVERIFY(!QApplication::overrideCursor());
    const auto &asked = m_promptService->Transcript();
    if (kind == QLatin1String("run directory")) {
        QVERIFY(asked.isEmpty());
        return;
    }
    QCOMPARE(asked.first().title, QStringLiteral("Import Global Log"));
    QCOMPARE(asked.first().kind, QStringLiteral("files"));
    if (kind == QLatin1String("imported")) {
        // The import adds a zone, a boundary condition and a solver setting, yet all of them count
        // as one undo step.
        QCOMPARE(simulation->GetUndoCount(), undoBefore + 1);
        const QList<CItem *> zones = simulation->GetItemsOfKind(CKelvoItem::kZoneKind);
        // The two zones the simulation had plus "fin" from the log, which is added at the end.
        QCOMPARE(zones.size(), 3);
        QCOMPARE(dynamic_cast<CKelvoItem *>(zones.last())->GetAnalyzeName(), QStringLiteral("fin"));
        QCOMPARE(dynamic_cast<CZone *>(zones.last())->GetBCCount(), 1);
        QCOMPARE(simulation->GetSolver().GetInt64(QStringLiteral("Exec.ThreadLimit"), 0), qint64(7));
        // One step takes it all back.
        simulation->Undo();
        QCOMPARE(simulation->Save(), before);
        return;
    }
    // The cancelled, unreadable and malformed rows reach this point, and all three must leave both
    // the data and the undo history alone.
    QCOMPARE(simulation->Save(), before);
    QCOMPARE(simulation->GetUndoCount(), undoBefore);
    if (kind == QLatin1String("cancelled")) {
        QCOMPARE(asked.size(), 1);
        return;
    }
    // The file question and then one error message.
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked.last().icon, PromptIcon_Critical);
    if (kind == QLatin1String("unreadable")) {
        QCOMPARE(asked.last().title, QStringLiteral("Import Global Log"));
        QCOMPARE(asked.last().text, QStringLiteral("Failed to open the selected file"));
    } else {
        QCOMPARE(asked.last().text, QStringLiteral("Failed to extract boundary condition data"));
    }
}

void TestKelvoImportExport::importAnalyzeDisplay_data()
{
    QTest::addColumn<int>("files");
    QTest::newRow("three display files") << 3;
    QTest::newRow("none") << 0;
}

void TestKelvoImportExport::importAnalyzeDisplay()
{
    QFETCH(int, files);
    const qint64 id = ActiveCaseWithZones(2);
    QVERIFY(id >= 0);
    CKelvoSimulation *simulation = Simulation(id);
    const qint64 viewer = m_window->GetActiveViewerId();
    const QDir directory(m_dir->filePath(QStringLiteral("case")));
    QVERIFY(QDir().mkpath(directory.path()));
    // The command takes its candidates from this folder rather than from a file question, so no
    // answer is queued.
    simulation->SetString(QStringLiteral("Directory"), directory.path(), QString());
    // A file that isn't a display file; it must not show up in the list, nor count as a candidate
    // when there are no others.
    QVERIFY(WriteBytes(directory.filePath(QStringLiteral("notes.txt")), QByteArrayLiteral("{}")));
    // Written a day apart, not in name order; only the oldest mirrors the
    // view about x.
    const QStringList names{"2026-03-01~09-00-00~analyze.disp", "2026-03-03~09-00-00~analyze.disp",
                            "2026-03-02~09-00-00~analyze.disp"};
    // Only the file with n == 0 turns the mirror on, so the mirror setting shows later which of
    // the three was really loaded.
    for (int n = 0; n < files; ++n) {
        const QJsonObject document{{"version", 1.0},
                                   {"userCustomSettings", QJsonObject{{"mirror.X", n == 0}}},
                                   {"viewportDisp", QJsonObject{{"meshBlocks", QJsonArray()}}}};
        QVERIFY(WriteBytes(directory.filePath(names.at(n)), QJsonDocument(document).toJson()));
    }
    // The runner answers the dialog in place of a user. It is declared before the scope that
    // installs it, so it is destroyed after the scope has ended.
    CScriptedDialogRunner runner;
    const CDialogRunnerScope scope(&runner);
    UiDialogRegistration::RegisterDialogs();
    QStringList shown;
    QVector<int> preselected;
    QString box;
    // Runs while the command has its dialog open. It copies what the dialog shows into local
    // variables, because the dialog is not available once the command has returned. A missing
    // check box gives an empty text, which fails the comparison below and doesn't crash.
    runner.QueueDialog([&](QDialog &dialog) {
        using namespace ListDialogDriver;
        shown = Column(dialog);
        preselected = SelectedRows(dialog);
        box = CheckBox(dialog) ? CheckBox(dialog)->text() : QString();
        Pick(dialog, {2});
        PressOK(dialog);
        return int(QDialog::Accepted);
    });
    const int undoBefore = simulation->GetUndoCount();

    Module()->GetAction(CKelvoModule::Action_ImportAnalyzeDisplay)->trigger();

    // With no candidates the dialog isn't opened at all, and neither the display path nor the undo
    // count changes.
    if (files == 0) {
        QVERIFY(runner.Transcript().isEmpty());
        QVERIFY(simulation->GetDisplayFilePath().isEmpty());
        QCOMPARE(simulation->GetUndoCount(), undoBefore);
        return;
    }
    QCOMPARE(runner.Transcript(), QStringList{"dialog: Import Analyze Display"});
    // Newest first by the date in the name: March 3, 2, 1. The files were written in the order 1,
    // 3, 2, so neither writing order nor its reverse would give this list.
    QCOMPARE(shown, (QStringList{names.at(1), names.at(2), names.at(0)}));
    // The newest is preselected, but the dialog script picks row 2, the oldest. The loaded file
    // therefore proves that the choice was followed and not the default.
    QCOMPARE(preselected, QVector<int>{0});
    QCOMPARE(box, QStringLiteral("Read Data (Refresh)"));
    // The oldest, picked, is loaded into the view.
    QCOMPARE(simulation->GetDisplayFilePath(), directory.filePath(names.at(0)));
    QVERIFY(CSimulationManager::Instance()->GetMirrorSettings(viewer, id).mirrorX);
}

void TestKelvoImportExport::importPlot3D_data()
{
    QTest::addColumn<bool>("answered");
    QTest::newRow("two files") << true;
    QTest::newRow("cancelled") << false;
}

void TestKelvoImportExport::importPlot3D()
{
    QFETCH(bool, answered);
    const qint64 id = ActiveCaseWithZones(1);
    QVERIFY(id >= 0);
    CKelvoSimulation *simulation = Simulation(id);
    // A run-directory simulation imports grids too.
    simulation->SetMode(CKelvoSimulation::kAnalysisMode);
    const QString second = m_dir->filePath(QStringLiteral("second.x"));
    QVERIFY(WriteBytes(second, ImExGridBytes({m_blocks.at(4)})));
    if (answered)
        m_promptService->QueueFiles({m_sourceGrid, second});
    const int undoBefore = simulation->GetUndoCount();

    Module()->GetAction(CKelvoModule::Action_ImportPlot3D)->trigger();

    QCOMPARE(m_promptService->Transcript().size(), 1);
    QCOMPARE(m_promptService->Transcript().first().title, QStringLiteral("Select grid file(s)"));
    // One zone is there already, the source file brings five and the second file one, so 1 + 5 + 1
    // = 7.
    QCOMPARE(simulation->GetItemsOfKind(CKelvoItem::kZoneKind).size(), answered ? 7 : 1);
    // Both files together make a single undo step, and a cancelled question makes none.
    QCOMPARE(simulation->GetUndoCount(), undoBefore + (answered ? 1 : 0));
    QCOMPARE(simulation->GetChangeDepth(), qint64(0));
}

void TestKelvoImportExport::importSimulation_data()
{
    QTest::addColumn<bool>("answered");
    QTest::newRow("imported") << true;
    QTest::newRow("cancelled") << false;
}

void TestKelvoImportExport::importSimulation()
{
    QFETCH(bool, answered);
    // The file: three zones and its own solver setting.
    const qint64 sourceId = ActiveCaseWithZones(3);
    // This simulation is only the source of the file. The one created next becomes the active one,
    // and the command imports into that.
    QVERIFY(sourceId >= 0);
    Simulation(sourceId)->GetSolver().SetDouble(kImExMach, 4.0, 999999.0);
    const QString file = m_dir->filePath(QStringLiteral("other.vorna"));
    QVERIFY(Module()->SaveSimulation(file, sourceId));
    const qint64 id = ActiveCaseWithZones(2);
    QVERIFY(id >= 0);
    CKelvoSimulation *simulation = Simulation(id);
    const QString own = m_dir->filePath(QStringLiteral("own.vorna"));
    QVERIFY(Module()->SaveSimulation(own, id));
    ImExAsRestored(*simulation);
    const QByteArray before = simulation->Save();
    const double machBefore = simulation->GetSolver().GetDouble(kImExMach, -1.0);
    // The two Mach numbers must differ, or the check that the import keeps the simulation's own
    // setting would prove nothing.
    QVERIFY(machBefore != 4.0);
    // Cleared so that the count below covers the import command alone.
    m_promptService->ClearTranscript();
    if (answered)
        m_promptService->QueueFiles({file});

    Module()->GetAction(CKelvoModule::Action_ImportSimulation)->trigger();

    const auto &asked = m_promptService->Transcript();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().title, QStringLiteral("Import Simulation Items"));
    QCOMPARE(simulation->IsMergeLoad(), false);
    // The offset is used to renumber incoming items; it must be back at 0, or later restores would
    // shift their ids too.
    QCOMPARE(simulation->GetItemIdOffset(), qint64(0));
    QCOMPARE(simulation->GetFilePath(), own);
    if (!answered) {
        // Compared with 0 outright: saving and restoring while preparing must not leave undo steps
        // either.
        QCOMPARE(simulation->GetUndoCount(), 0);
        QCOMPARE(simulation->Save(), before);
        return;
    }
    QCOMPARE(simulation->GetUndoCount(), 1);
    const QVector<qint64> ids = simulation->GetItemIdsOfKind(CKelvoItem::kZoneKind);
    // The simulation's own zones keep ids 1 and 2, and the three imported ones, numbered from 1 in
    // their own file, continue with 3, 4 and 5 so that no id appears twice.
    QCOMPARE(ids, (QVector<qint64>{1, 2, 3, 4, 5}));
    // The items come with their grids; the settings stay the simulation's.
    for (CItem *zone : simulation->GetItemsOfKind(CKelvoItem::kZoneKind))
        QCOMPARE(zone->GetGridIssue(), qint64(-1));
    QCOMPARE(simulation->GetSolver().GetDouble(kImExMach, -1.0), machBefore);
    simulation->Undo();
    QCOMPARE(simulation->Save(), before);
}

void TestKelvoImportExport::importSimulationRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("run directory") << "run directory" << "";
    // The rows with a text expect that error message; an empty text means that no message follows
    // the file question.
    QTest::newRow("missing file") << "missing" << "Failed to open the selected file";
    QTest::newRow("another module") << "foreign" << "The selected file is not a valid Kelvo simulation";
    QTest::newRow("cut short") << "cut" << "Failed to open the selected file";
    // These bytes are well formed on the outside but hold no simulation, so they are turned down
    // later than the other files.
    QTest::newRow("refused bytes") << "refused" << "";
}

void TestKelvoImportExport::importSimulationRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    const qint64 id = ActiveCaseWithZones(2);
    QVERIFY(id >= 0);
    CKelvoSimulation *simulation = Simulation(id);
    const QString good = m_dir->filePath(QStringLiteral("good.vorna"));
    QVERIFY(Module()->SaveSimulation(good, id));
    const QString path = m_dir->filePath(QStringLiteral("import.vorna"));
    QByteArray bytes = ReadAll(good);
    if (kind == QLatin1String("foreign")) {
        QByteArray other;
        QDataStream out(&other, QIODevice::WriteOnly);
        out << QStringLiteral("Dorva");
        QByteArray head;
        QDataStream headOut(&head, QIODevice::WriteOnly);
        headOut << QStringLiteral("Kelvo");
        // Swaps only the module name at the start and keeps the rest of a good file. The name
        // "Kelvo" is serialized merely to measure it: a 4-byte length and five 2-byte characters
        // make 14 bytes to cut off.
        bytes = other + bytes.mid(head.size());
    } else if (kind == QLatin1String("cut")) {
        // Keeps the first third of a good file, so reading starts well and then runs out of data.
        bytes = bytes.left(bytes.size() / 3);
    } else if (kind == QLatin1String("refused")) {
        QByteArray laid;
        QDataStream out(&laid, QIODevice::WriteOnly);
        // Lays out a module name, two numbers and two byte arrays in sequence, with plain text
        // where the simulation's data would be.
        out << QStringLiteral("Kelvo") << 1.0 << 1.0 << QByteArray("not a simulation") << QByteArray();
        bytes = laid;
    } else if (kind == QLatin1String("run directory")) {
        simulation->SetMode(CKelvoSimulation::kAnalysisMode);
    }
    if (kind != QLatin1String("missing"))
        QVERIFY(WriteBytes(path, bytes));
    simulation->SetMode(kind == QLatin1String("run directory") ? CKelvoSimulation::kAnalysisMode
                                                               : CKelvoSimulation::kSetUpMode);
    ImExAsRestored(*simulation);
    const QByteArray before = simulation->Save();
    const QString ownPath = simulation->GetFilePath();
    m_promptService->ClearTranscript();
    // Queued in every row. In the run directory row it stays unused, since the command must refuse
    // before asking.
    m_promptService->QueueFiles({path});

    Module()->GetAction(CKelvoModule::Action_ImportSimulation)->trigger();

    const auto &asked = m_promptService->Transcript();
    // Every refusal must leave the simulation, its path and its undo history as they were, and
    // must reset the merge state.
    QCOMPARE(simulation->GetUndoCount(), 0);
    QCOMPARE(simulation->Save(), before);
    QCOMPARE(simulation->GetFilePath(), ownPath);
    QCOMPARE(simulation->IsMergeLoad(), false);
    QCOMPARE(simulation->GetItemIdOffset(), qint64(0));
    QVERIFY(!QApplication::overrideCursor());
    if (kind == QLatin1String("run directory")) {
        QVERIFY(asked.isEmpty());
        return;
    }
    QCOMPARE(asked.size(), text.isEmpty() ? 1 : 2);
    if (!text.isEmpty()) {
        QCOMPARE(asked.last().title, QStringLiteral("Import Simulation Items"));
        QCOMPARE(asked.last().icon, PromptIcon_Critical);
        QCOMPARE(asked.last().text, text);
    }
}

void TestKelvoImportExport::solverDock_data()
{
    QTest::addColumn<qint64>("mode");
    // The value -1 isn't a mode; it tells the test to create no simulation, as the dock has to
    // open without one too.
    QTest::newRow("no simulation") << qint64(-1);
    QTest::newRow("set-up") << CKelvoSimulation::kSetUpMode;
    QTest::newRow("run directory") << CKelvoSimulation::kAnalysisMode;
}

void TestKelvoImportExport::solverDock()
{
    QFETCH(qint64, mode);
    if (mode >= 0) {
        const qint64 id = ActiveCaseWithZones(0);
        QVERIFY(id >= 0);
        Simulation(id)->SetMode(mode);
    }
    CDockWidget *dock = Module()->GetSolverDock();
    QVERIFY(dock);
    // Hidden first, so that finding it shown afterwards is the command's doing. isHidden() is
    // asked because isVisible() stays false as long as the parent window isn't shown.
    dock->hide();
    Module()->GetAction(CKelvoModule::Action_Solver)->trigger();
    // The window itself is not shown in these tests.
    QVERIFY(!dock->isHidden());
    QVERIFY(m_promptService->Transcript().isEmpty());
    dock->hide();
}

void TestKelvoImportExport::importRefreshesTheOpenSolverDock()
{
    const qint64 id = ActiveCaseWithZones(2);
    QVERIFY(id >= 0);
    CKelvoSimulation *simulation = Simulation(id);
    ImExAsRestored(*simulation);
    // The window is not shown here: the dock floats, visible on its own.
    CDockWidget *dock = Module()->GetSolverDock();
    QVERIFY(dock);
    Module()->GetAction(CKelvoModule::Action_Solver)->trigger();
    // A floating dock is a window of its own, so it can be visible although the main window isn't.
    // The test needs a dock that is really visible when the import refreshes it.
    dock->setFloating(true);
    dock->show();
    QVERIFY(dock->isVisible());
    auto *mach = dock->findChild<QLineEdit *>(QStringLiteral("m_pFlowEntry1E"));
    QVERIFY(mach);
    // The starting value differs from the 0.85 in the log, so the later text can only come from
    // the refresh.
    QCOMPARE(mach->text(), QStringLiteral("0.4"));

    const QString log = m_dir->filePath(QStringLiteral("run/global.log"));
    QVERIFY(QDir().mkpath(QFileInfo(log).path()));
    QVERIFY(WriteBytes(log, ImExEcho("# jmin; i=1,4; noslip\n") +
                                "## Far Field Conditions \n#   mach: 0.85\n#############\n"));
    m_promptService->QueueFiles({log});
    Module()->GetAction(CKelvoModule::Action_ImportGlobalLog)->trigger();
    // The setting is checked at once and the field only afterwards with a wait: the data changes
    // within the command, while the dock follows when the event loop runs.
    QCOMPARE(simulation->GetSolver().GetDouble(kImExMach, -1.0), 0.85);
    // The refresh follows once the import is done.
    QTRY_COMPARE(mach->text(), QStringLiteral("0.85"));
    // The window is shared, so the dock is hidden and docked again for the tests that follow.
    // cleanup() doesn't do this.
    dock->hide();
    dock->setFloating(false);
}

void TestKelvoImportExport::nobodyToAsk_data()
{
    // Actions by number: the enum is not a registered test type here.
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("batchRecord");
    const QVector<QPair<const char *, CKelvoModule::Action_e>> commands{
        {"input file", CKelvoModule::Action_ExportInputFile},
        {"grids", CKelvoModule::Action_ExportPlot3D},
        {"simulation copy", CKelvoModule::Action_ExportSimulation},
        {"global log", CKelvoModule::Action_ImportGlobalLog},
        {"grid import", CKelvoModule::Action_ImportPlot3D},
        {"item import", CKelvoModule::Action_ImportSimulation}};
    // Each of the six commands gets two rows, one without a prompt service and one with a batch
    // simulation, which makes twelve in all.
    for (const auto &command : commands) {
        QTest::newRow(qPrintable(QStringLiteral("%1, no service").arg(command.first))) << int(command.second)
                                                                                        << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, batch simulation").arg(command.first)))
            << int(command.second) << true;
    }
}

void TestKelvoImportExport::nobodyToAsk()
{
    QFETCH(int, action);
    QFETCH(bool, batchRecord);
    const qint64 id = ActiveCaseWithZones(2);
    QVERIFY(id >= 0);
    CKelvoSimulation *simulation = Simulation(id);
    const QString out = m_dir->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    const QString log = QDir(out).filePath(QStringLiteral("global.log"));
    // A valid log, so an import that wrongly went ahead would succeed and show up as a change to
    // the simulation.
    QVERIFY(WriteBytes(log, ImExEcho("# jmin; i=1,4; noslip\n")));
    if (batchRecord) {
        // Answers are there, but a batch simulation's questions are not put.
        simulation->SetBool(QStringLiteral("IsBatchMode"), true, false);
        // The log import gets a file it could really read; the other commands get a path in the
        // output folder, where an export that went ahead would leave its files.
        m_promptService->QueueFiles({action == CKelvoModule::Action_ImportGlobalLog ? log : QDir(out).filePath("B")});
    } else {
        // The service is uninstalled but not destroyed, so its transcript can still be checked at
        // the end.
        Prompt::Install(nullptr);
    }
    const QByteArray before = simulation->Save();

    Module()->GetAction(CKelvoModule::Action_e(action))->trigger();

    // Only the log that the test wrote itself may be there, so none of the exports has produced
    // anything.
    QCOMPARE(FilesIn(out), QStringList{"global.log"});
    QCOMPARE(simulation->Save(), before);
    QCOMPARE(simulation->GetUndoCount(), 0);
    QVERIFY(m_promptService->Transcript().isEmpty());
    // The answer was never taken.
    if (batchRecord)
        QVERIFY(!m_promptService->AskFiles(SPromptFiles()).isEmpty());
}

// QTEST_MAIN supplies main() with an application object. The moc file is included after it because
// the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestKelvoImportExport)
#include "tst_kelvoimportexport.moc"
