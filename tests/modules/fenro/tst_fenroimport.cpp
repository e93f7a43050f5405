// The import commands of a Fenro simulation: one CGNS file names the
// simulation, keeps its folder as the simulation's directory and gives one
// block per zone once every boundary name has passed its check; a Star-CD
// deck gives one block of the grid beside it with one untyped boundary
// condition per region.

#include "fenroresultfixture.h"

#include "core/filequestion.h"
#include "core/services/preferences.h"
#include "modules/fenro/fenrosimulation.h"
#include "modules/fenro/fenrounsblock.h"
#include "solution/solutionmanager.h"
#include "solution/variables/variablemanager.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
using namespace UnsFixture;

// Both viewers show the simulation, so starCDRegions() can check that an import makes selectables
// in each of them.
const qint64 kFenroImportViewer = 181;
const qint64 kOtherFenroImportViewer = 182;
// The preference that holds the folder the next file question opens in. It lives in the
// preferences singleton, so init() and cleanup() blank it to keep the tests apart.
const QString kFenroImportRecent = QStringLiteral("IO.RecentDirectory");

// The file questions asked, with their start directories.
class CFenroImportQuestions : public CScriptedPromptService
{
public:
    // Notes the start directory, which cgnsQuestion() checks, and leaves the answer to the
    // scripted base class, which takes it from its queue.
    QStringList AskFiles(const SPromptFiles &request) override
    {
        directories.append(request.directory);
        return CScriptedPromptService::AskFiles(request);
    }
    QStringList directories;
};

QStringList FenroImportBCNames(const CUnsBlock *block)
{
    QStringList names;
    for (qint64 id : block->GetBCIds())
        names << block->GetBCName(id);
    return names;
}

QByteArray FenroImportRead(const QString &path)
{
    QFile file(path);
    // A file that can't be opened reads as empty, so a check for some content fails for a missing
    // file as well.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestFenroImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void cgnsFile();
    void cgnsFileMissing_data();
    void cgnsFileMissing();
    void cgnsLongNameInSecondZone();
    void cgnsDamagedZoneChangesNothing_data();
    void cgnsDamagedZoneChangesNothing();
    void cgnsQuestion();
    void starCDRegions_data();
    void starCDRegions();
    void starCDUnreadable();

private:
    QString Path(const QString &name) const { return m_dir->filePath(name); }
    // The transcript of the environment's own prompt service. Questions that go to the service
    // installed in cgnsQuestion() don't show up here.
    const QList<CScriptedPromptService::SAsked> &Asked() const { return m_environment.prompt.Transcript(); }
    CFenroUnsBlock *Block(int index) const
    {
        // Blocks are addressed by their position among the items of the block kind. An index past
        // the end gives null, because value() falls back to a null pointer.
        return dynamic_cast<CFenroUnsBlock *>(m_simulation->GetItemsOfKind(CFenroSimulation::kBlockKind).value(index));
    }

    // One folder for the settings of the whole run, while m_dir is made anew for each test.
    QTemporaryDir m_config;
    CEnvironment m_environment;
    std::unique_ptr<QTemporaryDir> m_dir;
    CFenroSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
};

void TestFenroImport::initTestCase()
{
    QVERIFY(m_config.isValid());
    // An import writes the recent folder to the stored preferences. Test mode and the two settings
    // paths are set before the first test so that this goes to places meant for tests and to
    // m_config.
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_config.path());
}

void TestFenroImport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_simulation = new CFenroSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kFenroImportViewer, kOtherFenroImportViewer});
    // The environment outlives the single test, so the questions of an earlier test would still be
    // in its transcript and spoil the counts.
    m_environment.prompt.ClearTranscript();
    CPreferences::Instance()->SetString(kFenroImportRecent, QString(), QString());
}

void TestFenroImport::cleanup()
{
    // Read the id before m_shown is reset, as the simulation must not be used after that. The
    // solution and variable managers are singletons keyed by this id, so their entries are removed
    // by hand.
    const qint64 simulationId = m_simulation->GetSimulationId();
    m_shown.reset();
    CSolutionManager::Instance()->RemoveItemSolutions(simulationId, -1, -1);
    CVariableManager::Instance()->RemoveSimulationVariables(simulationId);
    m_simulation = nullptr;
    m_dir.reset();
    CPreferences::Instance()->SetString(kFenroImportRecent, QString(), QString());
}

void TestFenroImport::cgnsFile()
{
    const QString path = Path(QStringLiteral("wing.cgns"));
    // The file holds results as well as grids, so that the checks below can show that the import
    // takes the grids alone.
    QVERIFY(FenroResultFixture::WriteResult(path, 2, {BoxZone("Skin"), BoxZone("Core")}));

    QVERIFY(m_simulation->ImportCgnsFile(path));

    // The name is the file's base name with "-Fenro" appended, and the full path goes to the tool
    // tip.
    QCOMPARE(m_simulation->GetName(), QStringLiteral("wing-Fenro"));
    QCOMPARE(m_simulation->GetToolTip(), path);
    QCOMPARE(m_simulation->GetString(QStringLiteral("Directory"), QString()), m_dir->path());
    QCOMPARE(CPreferences::Instance()->GetString(kFenroImportRecent, QString()), m_dir->path());
    // A second preferences object loaded from storage: it can have the folder only if the import
    // saved it, not just set it in the singleton.
    CPreferences saved;
    saved.Load(QStringLiteral("QUELTA"), QStringLiteral("VORNA"));
    QCOMPARE(saved.GetString(kFenroImportRecent, QString()), m_dir->path());

    QCOMPARE(m_simulation->GetItemCount(), 2);
    // The CGNS library lists zones by name.
    QCOMPARE(Block(0)->GetNamePart(0), QStringLiteral("Core"));
    // Skin was written first but comes second, after Core.
    QCOMPARE(Block(1)->GetNamePart(0), QStringLiteral("Skin"));
    QCOMPARE(FenroImportBCNames(Block(1)), (QStringList{"inlet", "side", "wall"}));
    // The grids only: no step and no solution, though the file has one.
    QCOMPARE(m_simulation->GetTimeStepCount(), qint64(0));
    QVERIFY(!m_simulation->HasLoadedResults());
    // -1 is the answer for a variable that isn't known, so the file's Temperature was not
    // registered.
    QCOMPARE(CVariableManager::Instance()->FindVariable(m_simulation->GetSimulationId(),
                                                        QStringLiteral("Temperature"), 1),
             qint64(-1));
    QVERIFY(Asked().isEmpty());

    // The input file an export writes by default goes beside the grid.
    QVERIFY(m_simulation->ExportInputFile(QString(), false));
    // An empty path makes the export use the Directory that the import stored, so finding the file
    // here also proves that the directory was set.
    QVERIFY(FenroImportRead(Path(QStringLiteral("fenro_input"))).contains("-name Skin"));
    // And the simulation's results are read from that folder.
    QVERIFY(m_simulation->ReloadResultsKeepingDisplay());
    // Reading the results again uses the two blocks that are there and adds none.
    QCOMPARE(m_simulation->GetItemCount(), 2);
}

void TestFenroImport::cgnsFileMissing_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing") << "none.cgns";
    // cgnsFileMissing() makes a folder of this name, so the path exists but is not a file.
    QTest::newRow("a folder") << "folder.cgns";
    QTest::newRow("empty path") << "";
}

void TestFenroImport::cgnsFileMissing()
{
    QFETCH(QString, name);
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("folder.cgns")));
    // An empty name is passed on as an empty string. Path() would turn it into the path of the
    // temporary folder, which is a different case.
    QVERIFY(!m_simulation->ImportCgnsFile(name.isEmpty() ? QString() : Path(name)));
    QCOMPARE(Asked().size(), 1);
    QCOMPARE(Asked().first().icon, PromptIcon_Critical);
    QCOMPARE(Asked().first().title, QStringLiteral("Import CGNS Files Error"));
    QCOMPARE(Asked().first().text, QStringLiteral("The selected file does not exist or is invalid."));
    // A refused import leaves the default name, the empty item list and the blank recent folder as
    // they were.
    QCOMPARE(m_simulation->GetName(), QStringLiteral("Fenro"));
    QCOMPARE(m_simulation->GetItemCount(), 0);
    QVERIFY(CPreferences::Instance()->GetString(kFenroImportRecent, QString()).isEmpty());
}

void TestFenroImport::cgnsLongNameInSecondZone()
{
    const QString path = Path(QStringLiteral("long.cgns"));
    QVERIFY(WriteCgns(path, {BoxZone("Left"), BoxZone("Right")}));
    // One character more than the 32 a CGNS name may have.
    const QByteArray longName(33, 'n');
    // The boundary's name stands twice under the zone, directly and in its ZoneBC node. Both are
    // renamed alike so that they still belong together and only the length is wrong.
    QVERIFY(FenroResultFixture::RenameNode(path, "/Base/Right/inlet", longName));
    QVERIFY(FenroResultFixture::RenameNode(path, "/Base/Right/ZoneBC/inlet", longName));

    QVERIFY(!m_simulation->ImportCgnsFile(path));

    // The single message carries the long name itself, so the user can find the boundary. Only the
    // zone Right has it, while Left would have passed.
    QCOMPARE(Asked().size(), 1);
    QCOMPARE(Asked().first().title, QStringLiteral("Invalid BC Names"));
    QVERIFY(Asked().first().text.contains(QString::fromLatin1(longName)));
    // Checked before anything is made: not even the first zone's block.
    QCOMPARE(m_simulation->GetItemCount(), 0);
}

// A zone that does not hold the vertices it declares, or lacks a coordinate,
// would import as a block that draws nothing: refused, naming the zone,
// before anything changes.
void TestFenroImport::cgnsDamagedZoneChangesNothing_data()
{
    QTest::addColumn<CgnsFixture::ZoneDamage_e>("damage");
    QTest::addColumn<QString>("cause");
    // Each cause is a part of the expected message. The damaged zone is called zone 1 although it
    // is written second, because Core sorts before Skin.
    QTest::newRow("short coordinate array")
        << CgnsFixture::ZoneDamage_e::ShortCoordinate
        << "declares 12 vertices, but its coordinate CoordinateX does not hold them";
    QTest::newRow("no CoordinateZ") << CgnsFixture::ZoneDamage_e::NoCoordinateZ
                                    << "Zone 1 of base 1 has no coordinate CoordinateZ";
    QTest::newRow("single-precision CoordinateY")
        << CgnsFixture::ZoneDamage_e::SingleCoordinateY
        << "Zone 1 of base 1 stores CoordinateY in single precision; only double precision is read";
}

void TestFenroImport::cgnsDamagedZoneChangesNothing()
{
    QFETCH(CgnsFixture::ZoneDamage_e, damage);
    QFETCH(QString, cause);
    // The damage code in the name gives each row a file of its own.
    const QString path = Path(QStringLiteral("damaged-%1.cgns").arg(int(damage)));
    {
        // The inner block ends the writer's life before the import, so the file is complete and
        // closed when it is read.
        CgnsFixture::CHdfCgnsWriter w(path);
        const QByteArray base = w.Base("Base", 3, 3);
        // An intact zone stands beside the damaged one: the import has to refuse the whole file
        // and may not keep Skin.
        CgnsFixture::WriteTetraZone(w, base, "Skin");
        CgnsFixture::WriteTetraZone(w, base, "Core", damage);
    }
    const QByteArray before = m_simulation->Save();
    // The import runs inside a change bracket, so anything it altered could end up as an undo
    // step. The undo count of 0 and the equal saved bytes show that nothing did.
    m_simulation->BeginChange();
    QVERIFY(!m_simulation->ImportCgnsFile(path));
    m_simulation->EndChange(false);

    QCOMPARE(Asked().size(), 1);
    QCOMPARE(Asked().first().icon, PromptIcon_Critical);
    QCOMPARE(Asked().first().title, QStringLiteral("Import CGNS Files Error"));
    const QString text = Asked().first().text;
    QVERIFY2(text.contains(QStringLiteral("The zone \"Core\" of the CGNS file '%1' cannot be read.\n").arg(path)), qPrintable(text));
    QVERIFY2(text.contains(cause), qPrintable(text));
    QVERIFY(m_simulation->Save() == before);
    QCOMPARE(m_simulation->GetUndoCount(), 0);
    QCOMPARE(m_simulation->GetName(), QStringLiteral("Fenro"));
    QVERIFY(CPreferences::Instance()->GetString(kFenroImportRecent, QString()).isEmpty());
}

void TestFenroImport::cgnsQuestion()
{
    const QString path = Path(QStringLiteral("wing.cgns"));
    QVERIFY(WriteCgns(path, {BoxZone()}));
    // The folder to be seen as the start directory of the file question. The first import stores
    // the same folder again, so both questions start there.
    CPreferences::Instance()->SetString(kFenroImportRecent, m_dir->path(), QString());
    CFenroImportQuestions questions;
    // The local service takes the place of the environment's one and must be uninstalled before it
    // goes out of scope. The results are therefore kept in variables and checked only after the
    // old service is back, since a failing check returns from the function at once.
    IPromptService *previous = Prompt::Install(&questions);
    questions.QueueFiles({path});
    const bool imported = m_simulation->ImportCgnsFileDialog();
    // An empty answer stands for a cancelled question, which makes the command return false and
    // adds no block.
    questions.QueueFiles({});
    const bool cancelled = m_simulation->ImportCgnsFileDialog();
    Prompt::Install(previous);

    QVERIFY(imported);
    QVERIFY(!cancelled);
    QCOMPARE(questions.Transcript().size(), 2);
    QCOMPARE(questions.Transcript().first().title, QStringLiteral("Select CGNS File"));
    QCOMPARE(questions.Transcript().first().text, QStringLiteral("CGNS Files (*.cgns);;All Files (*)"));
    QCOMPARE(questions.directories, (QStringList{m_dir->path(), m_dir->path()}));
    QCOMPARE(m_simulation->GetItemCount(), 1);
}

void TestFenroImport::starCDRegions_data()
{
    QTest::addColumn<QByteArray>("deck");
    QTest::addColumn<bool>("withGrid");
    QTest::addColumn<QStringList>("regions");
    // The VRTX line is passed over. Of "RDEF,2,WALL_main" the text after the last comma is the
    // region.
    QTest::newRow("the last field names the region")
        << QByteArray("VRTX,1,2\nRDEF,1,INLET\nRDEF,2,WALL_main\n") << true << QStringList{"INLET", "WALL_main"};
    QTest::newRow("a line ending in a comma: the empty name") << QByteArray("RDEF,1,\n") << true << QStringList{""};
    // The regions keep the order in which they first appear, outlet before inlet, and are not
    // sorted as the boundaries of a CGNS file are.
    QTest::newRow("a repeated name once") << QByteArray("RDEF,1,outlet\nRDEF,2,inlet\nRDEF,3,outlet\n") << true
                                          << QStringList{"outlet", "inlet"};
    // Only a line that starts with RDEF in capitals counts, so "lower" and "indented" are dropped
    // and "kept" remains.
    QTest::newRow("other case or a leading blank: no region")
        << QByteArray("rdef,1,lower\n RDEF,2,indented\nRDEF,3,kept\n") << true << QStringList{"kept"};
    // The carriage return must not end up in the name: the expected region is "inlet" and not
    // "inlet" with a trailing CR.
    QTest::newRow("CR LF lines") << QByteArray("RDEF,1,inlet\r\nRDEF,2,outlet\r\n") << true
                                 << QStringList{"inlet", "outlet"};
    QTest::newRow("no region line") << QByteArray("VRTX,1\n") << true << QStringList();
    // Without cube.vrt the import still succeeds: the block keeps the path it would have read and
    // just has no registered grid.
    QTest::newRow("no vertex file: block and regions, no grid") << QByteArray("RDEF,1,inlet\n") << false
                                                                << QStringList{"inlet"};
}

void TestFenroImport::starCDRegions()
{
    QFETCH(QByteArray, deck);
    QFETCH(bool, withGrid);
    QFETCH(QStringList, regions);
    if (withGrid)
        QVERIFY(WriteStarCD(Path(QStringLiteral("cube.vrt"))));
    const QString input = Path(QStringLiteral("cube.inp"));
    QVERIFY(WriteBytes(input, deck));
    // The answer to the file question is the .inp deck; the grid is the .vrt file of the same base
    // name beside it.
    m_environment.prompt.QueueFiles({input});

    QVERIFY(m_simulation->ImportStarCDBoundaries());

    QCOMPARE(Asked().size(), 1);
    QCOMPARE(Asked().first().title, QStringLiteral("Select Star CD file"));
    QCOMPARE(Asked().first().text, QStringLiteral("Star CD File (*.inp);; All Files (*)"));
    QCOMPARE(m_simulation->GetItemCount(), 1);
    const CFenroUnsBlock *block = Block(0);
    QVERIFY(block);
    QCOMPARE(block->GetNamePart(0), QStringLiteral("cube"));
    QCOMPARE(block->GetString(QStringLiteral("Grid.AbsoluteFileName"), QString()), Path(QStringLiteral("cube.vrt")));
    // A registered grid is known by its path and an index, "cube.vrt#0" here. In the row without a
    // vertex file the text is empty.
    QCOMPARE(RegisteredGrid(block),
             withGrid ? Path(QStringLiteral("cube.vrt")) + QStringLiteral("#0") : QString());
    QCOMPARE(FenroImportBCNames(block), regions);
    // The type is read with default 0 and must come back as 4, so it is really stored. Even
    // WALL_main gets 4, where a CGNS import would have made a wall of it.
    for (qint64 id : block->GetBCIds()) {
        // Untyped whatever the name says, with the default thermal sub-type.
        QCOMPARE(block->GetInt64(QStringLiteral("BC.%1.BCType").arg(id), 0), qint64(4));
        // Read with the default -1, so a sub-type that isn't stored passes as well as a stored -1.
        QCOMPARE(block->GetInt64(QStringLiteral("BC.%1.BCSubType").arg(id), -1), qint64(-1));
        for (qint64 viewer : {kFenroImportViewer, kOtherFenroImportViewer})
            QCOMPARE(block->GetBCSelectables(viewer, id).size(), 1);
    }
    QVERIFY(block->GetSelectable(kOtherFenroImportViewer));
}

void TestFenroImport::starCDUnreadable()
{
    m_environment.prompt.QueueFiles({Path(QStringLiteral("absent.inp"))});
    QVERIFY(!m_simulation->ImportStarCDBoundaries());
    // Entry 0 is the file question and entry 1 the error about the file that can't be opened.
    QCOMPARE(Asked().size(), 2);
    QCOMPARE(Asked().at(1).icon, PromptIcon_Critical);
    QCOMPARE(Asked().at(1).title, QStringLiteral("Import TARQ"));
    QCOMPARE(Asked().at(1).text, QStringLiteral("Failed to open the selected file"));
    QCOMPARE(m_simulation->GetItemCount(), 0);
}

QTEST_MAIN(TestFenroImport)
#include "tst_fenroimport.moc"
