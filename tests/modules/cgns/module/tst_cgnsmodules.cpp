// The three CGNS modules: their place in the program's registry and their
// answers, "Analyze CGNS Folder" over folders written with the CGNS library,
// the kind lists and actions of the structured and unstructured modules, and
// the unstructured reload with its convergence histories.

#include "../../../grid/cgnsfixtures.h"
#include "../../unstructured/unsfixture.h"
#include "../simulation/cgnsstructfixture.h"

#include "app/applicationmodules.h"
#include "core/services/preferences.h"
#include "modules/cgns/cgnsmodule.h"
#include "modules/cgns/cgnsstructmodule.h"
#include "modules/cgns/cgnsstructsimulation.h"
#include "modules/cgns/cgnsunstructmodule.h"
#include "modules/cgns/cgnsunstructsimulation.h"
#include "modules/dorva/dorvabcdatadock.h"
#include "modules/dorva/dorvaunsblockdatadock.h"
#include "solution/solutionmanager.h"
#include "ui/uiresources.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QMap>
#include <QMenu>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include <memory>

namespace
{
// Viewer the tests open their simulations in. cleanup() removes this one viewer, so a test that
// used another id would have to remove it itself.
constexpr qint64 kCgnsViewer = 661;
// init() and cleanup() both blank this preference, so analysis() can read a non-empty value as
// stored by the call under test.
const QString kRecentKey = QStringLiteral("IO.RecentDirectory");

// The box zone with a vertex "Pressure", the base's global convergence
// history when rows are given and reference values when given.
bool WriteUnsCgnsResult(const QString &path, const std::vector<double> &residuals,
                        const QList<QPair<QByteArray, double>> &reference = {})
{
    // The fixture writes the grid as a complete file first. It is then opened again in modify
    // mode, which keeps the grid and lets the nodes below be added to it.
    if (!UnsFixture::WriteCgns(path, {UnsFixture::BoxZone()}))
        return false;
    int fn = 0;
    if (cg_open(QFile::encodeName(path).constData(), CG_MODE_MODIFY, &fn) != 0)
        return false;
    std::vector<double> pressure;
    // The values run from 1.0 to 2.75 in steps of 0.25. cg_field_write takes no length and reads
    // one value per vertex of the zone, so the count here must follow the vertex count of the box
    // zone.
    for (int n = 0; n < 8; ++n)
        pressure.push_back(1.0 + 0.25 * n);
    int s = 0;
    int f = 0;
    // From here on ok is chained with &&, so the first failing write skips the later ones, while
    // the function still reaches cg_close.
    bool ok = cg_sol_write(fn, 1, 1, "FlowSolution", CGNS_ENUMV(Vertex), &s) == 0
              && cg_field_write(fn, 1, 1, s, CGNS_ENUMV(RealDouble), "Pressure", pressure.data(), &f) == 0;
    // With no residuals no history node is written at all. unstructuredReload() relies on this to
    // make the history disappear from a file that had one.
    if (!residuals.empty()) {
        cgsize_t count = cgsize_t(residuals.size());
        // cg_convergence_write works on the node that cg_goto selected, here the base, which makes
        // it the global history. The second cg_goto then steps into the new node; without it the
        // residual array would land under the base.
        ok = ok && cg_goto(fn, 1, "end") == 0 && cg_convergence_write(int(residuals.size()), "") == 0;
        ok = ok && cg_goto(fn, 1, "ConvergenceHistory_t", 1, "end") == 0;
        ok = ok && cg_array_write("RSD", CGNS_ENUMV(RealDouble), 1, &count, residuals.data()) == 0;
    }
    // The same two steps as for the history: make the node under the base, then move into it
    // before its values are written.
    if (!reference.isEmpty()) {
        ok = ok && cg_goto(fn, 1, "end") == 0 && cg_state_write("ReferenceState") == 0;
        ok = ok && cg_goto(fn, 1, "ReferenceState_t", 1, "end") == 0;
        for (const auto &value : reference) {
            // The CGNS call takes the dimensions by address, so the length of a single value needs
            // a variable too.
            cgsize_t one = 1;
            ok = ok && cg_array_write(value.first.constData(), CGNS_ENUMV(RealDouble), 1, &one, &value.second) == 0;
        }
    }
    // The close stands on the left of && so that it runs even after a failed write. With the
    // operands swapped a failure would leave the file open.
    return cg_close(fn) == 0 && ok;
}

// Writes one base with one structured zone. The fields and the cell dimension are what the callers
// vary; the three residuals are written for every caller, so an accepted file brings a convergence
// history with it.
bool WriteStructCgns(const QString &path, const QStringList &fields, int cellDim = 3)
{
    CgnsStructFixture::SZoneSetup zone;
    zone.ni = 3;
    zone.fields = fields;
    CgnsStructFixture::SFileSetup setup = CgnsStructFixture::OneBase({zone});
    // Passing 2 turns the base into the flat one that the "structured error" row of
    // analysis_data() expects to be refused.
    setup.bases.first().cellDim = cellDim;
    setup.residuals = {1.0, 0.5, 0.25};
    return CgnsStructFixture::WriteStructuredCgns(path, setup);
}

// A base without zones: no zone of a known type.
bool WriteZonelessCgns(const QString &path)
{
    int fn = 0;
    int base = 0;
    if (cg_open(QFile::encodeName(path).constData(), CG_MODE_WRITE, &fn) != 0)
        return false;
    // The base is an ordinary 3-D one in 3-D space, so the missing zones are what sets this file
    // apart, not its dimensions.
    const bool ok = cg_base_write(fn, "Base", 3, 3, &base) == 0;
    return cg_close(fn) == 0 && ok;
}

// Lets a test look for an action by its label where it has no accessor or pointer to compare with.
QStringList ActionTextsOf(const QList<QAction *> &actions)
{
    QStringList texts;
    for (const QAction *action : actions)
        texts.append(action->text());
    return texts;
}

// Histories given by the test, without a file.
template <typename T>
class THistorySimulation : public T
{
public:
    // Replaces the histories with count made-up ones; 0 hands over an empty list, the case of a
    // result without a history. Call it before the simulation is shown, as the tests do, so that
    // the module finds the histories when it is first asked.
    void GiveHistories(int count)
    {
        QVector<SCgnsConvergenceHistory> histories;
        for (int n = 0; n < count; ++n) {
            SCgnsConvergenceHistory history;
            history.kind = QStringLiteral("GlobalConvergenceHistory");
            history.columnNames = QStringList{QStringLiteral("RSD")};
            // Two rows of one value each: every row needs as many values as there are column
            // names.
            history.rows = {{1.0}, {0.5}};
            histories.append(history);
        }
        // The base class depends on T, so the call needs this-> for the compiler to look the name
        // up there.
        this->SetConvergenceHistories(histories);
    }
};
using CHistoryStructSimulation = THistorySimulation<CCgnsStructSimulation>;
using CHistoryUnstructSimulation = THistorySimulation<CCgnsUnstructSimulation>;
} // namespace

// The three modules are made once and shared by all tests, so a state a test leaves in them is
// seen by the next one. The prompt environment and the folder are new for each test and each data
// row: init() makes them, the test writes files and opens the folder, and cleanup() takes the
// simulations away again.
class TestCgnsModules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void registry_data();
    void registry();
    void analysis_data();
    void analysis();
    void unreadableFileNamed_data();
    void unreadableFileNamed();
    void damagedZoneNamed_data();
    void damagedZoneNamed();
    void folderDialog();
    void unstructuredReload();
    void structuredKinds_data();
    void structuredKinds();
    void unstructuredKinds_data();
    void unstructuredKinds();
    void unstructuredBlockDock();

private:
    // Valid between init() and cleanup() alone, as the folder exists just for that time.
    QString Path(const QString &name) const { return m_dir->filePath(name); }
    // The transcript belongs to the environment of the running test, so it starts anew with each
    // data row, and the reference must not be kept beyond cleanup().
    const QList<CScriptedPromptService::SAsked> &Asked() const { return m_environment->prompt.Transcript(); }
    // Titles in the order the prompts came. Comparing the whole list also proves that nothing
    // further was asked.
    QStringList AskedTitles() const
    {
        QStringList titles;
        for (const auto &asked : Asked())
            titles.append(asked.title);
        return titles;
    }
    bool WriteFolderFile(const QString &setup);

    // Holds the settings for the whole run. As a member of the test object it outlives the
    // modules, which cleanupTestCase() deletes.
    QTemporaryDir m_config;
    std::unique_ptr<UnsFixture::CEnvironment> m_environment;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CCgnsModule> m_cgns;
    std::unique_ptr<CCgnsStructModule> m_struct;
    std::unique_ptr<CCgnsUnstructModule> m_unstruct;
    // Simulation ids known before the test. A refused analysis must leave the manager's list equal
    // to it.
    QList<qint64> m_before;
};

// The order matters: the settings are redirected before the modules are made and initialized, so
// that whatever they read or store goes to the temporary folder and not to the user's own
// settings.
void TestCgnsModules::initTestCase()
{
    QVERIFY(m_config.isValid());
    InitializeUiResources();
    QStandardPaths::setTestModeEnabled(true);
    // setPath affects QSettings objects made after it, so both formats are set before any module
    // exists.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_config.path());
    m_cgns = std::make_unique<CCgnsModule>();
    m_struct = std::make_unique<CCgnsStructModule>();
    m_unstruct = std::make_unique<CCgnsUnstructModule>();
    m_cgns->Initialize();
    m_struct->Initialize();
    m_unstruct->Initialize();
}

// Collects the menus and toolbars first, because the modules cannot be asked once they are gone,
// then deletes the modules and last the collected widgets. This relies on the modules leaving
// these widgets alone; one that deleted its menus itself would make qDeleteAll delete them twice.
void TestCgnsModules::cleanupTestCase()
{
    // The menus and toolbars would pass to the main window: they go after
    // their module.
    QVector<QMenu *> menus;
    QVector<QToolBar *> toolBars;
    for (IModuleInterface *module : std::initializer_list<IModuleInterface *>{m_struct.get(), m_unstruct.get()}) {
        menus += module->GetMenus();
        toolBars += module->GetToolBars();
    }
    m_unstruct.reset();
    m_struct.reset();
    m_cgns.reset();
    // No event loop runs here, so deletions posted with deleteLater would stay pending. They are
    // carried out now, before the menus and toolbars go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qDeleteAll(menus);
    qDeleteAll(toolBars);
}

// Runs before each test and each data row, so the transcript, the folder and the recent directory
// start empty every time.
void TestCgnsModules::init()
{
    m_environment = std::make_unique<UnsFixture::CEnvironment>();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Taken before the test acts, so the comparison holds whatever simulations the manager already
    // had.
    m_before = CSimulationManager::Instance()->GetSimulationIds();
    CPreferences::Instance()->SetString(kRecentKey, QString(), QString());
}

// Undoes what a test opened, also after a failed check, since Qt Test calls it either way.
void TestCgnsModules::cleanup()
{
    CSimulationManager *manager = CSimulationManager::Instance();
    // The ids are read before the viewer is removed, so the loop below still reaches the solutions
    // and variables of a simulation that the manager no longer lists by then.
    const QList<qint64> ids = manager->GetSimulationIds();
    manager->RemoveViewer(kCgnsViewer);
    // Carries out pending deleteLater calls first, so objects that go with the viewer are gone
    // before their solutions and variables are cleared.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (qint64 id : ids) {
        CSolutionManager::Instance()->RemoveItemSolutions(id, -1, -1);
        CVariableManager::Instance()->RemoveSimulationVariables(id);
    }
    m_dir.reset();
    m_environment.reset();
    CPreferences::Instance()->SetString(kRecentKey, QString(), QString());
}

// Of the three, just the "CGNS" module is offered for analysis. It sorts the folder's files out
// itself and hands back a simulation of module 7 or 8, as analysis() shows.
void TestCgnsModules::registry_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("offeredForAnalysis");
    QTest::newRow("CGNS") << 6 << "CGNS" << true;
    QTest::newRow("CGNS Structured") << 7 << "CGNS Structured" << false;
    QTest::newRow("CGNS Unstructured") << 8 << "CGNS Unstructured" << false;
}

void TestCgnsModules::registry()
{
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(bool, offeredForAnalysis);
    // These are fresh instances owned by the test, apart from the shared ones, and they answer
    // without Initialize() having been called.
    std::unique_ptr<IModuleInterface> module(ApplicationModules::MakeModule(id, name));
    QVERIFY(module);
    QCOMPARE(module->GetId(), id);
    QCOMPARE(module->GetName(), name);
    // The id and the name alone would not show that the right class was made, so the type is
    // checked as well. The default branch stands for id 8, the one remaining id of the table.
    switch (id) {
    case 6:
        QVERIFY(dynamic_cast<CCgnsModule *>(module.get()));
        break;
    case 7:
        QVERIFY(dynamic_cast<CCgnsStructModule *>(module.get()));
        break;
    default:
        QVERIFY(dynamic_cast<CCgnsUnstructModule *>(module.get()));
    }
    QCOMPARE(module->CanAnalyze(), offeredForAnalysis);
    QVERIFY(!module->CanCreateSimulation());
    QVERIFY(!module->HandlesSimulationFiles());
    // Ids of -1 mean that there is no simulation; the analysis tests read them the same way.
    if (id == 6)
        QCOMPARE(module->NewSimulation(), qint64(-1));
}

// A folder file as "name:kind": uns (unstructured result), history (the
// same with a convergence history), struct (structured with fields),
// struct-other (other fields), flat (2-D structured), zoneless, or a layout
// listing the file after the kind ("name:layout:flow.cgns").
bool TestCgnsModules::WriteFolderFile(const QString &setup)
{
    // "flow-t2.fvlayout:layout:flow.cgns" splits into the file name, the kind and the file to
    // list. At least one colon is needed, and two for a layout, because at() does not accept an
    // index past the end. A file name cannot hold a colon itself.
    const QStringList parts = setup.split(QLatin1Char(':'));
    const QString path = Path(parts.at(0));
    const QString kind = parts.at(1);
    if (kind == QLatin1String("uns"))
        return WriteUnsCgnsResult(path, {});
    // Attribute strings exactly as long as their text, as h5py writes them.
    if (kind == QLatin1String("uns-exact"))
        return WriteUnsCgnsResult(path, {}) && CgnsFixture::MakeAttributeStringsExact(path);
    // The same fields as "struct", so a different outcome can come from nothing but the way the
    // strings are stored.
    if (kind == QLatin1String("struct-exact"))
        return WriteStructCgns(path, {QStringLiteral("Density"), QStringLiteral("MomentumX")})
               && CgnsFixture::MakeAttributeStringsExact(path);
    // Text without the HDF5 signature at its start, for the refusal that names it.
    if (kind == QLatin1String("garbage"))
        return UnsFixture::WriteBytes(path, "not a CGNS file\n");
    // Only the opening text of the old storage is needed to recognize it. The zero bytes are added
    // by count, since a string literal passed to QByteArray ends at its first zero.
    if (kind == QLatin1String("adf"))
        return UnsFixture::WriteBytes(path, QByteArray("@(#)ADF Database Version A02011>") + QByteArray(64, '\0'));
    // analysis() looks these two fields up again as "R" and "RU", so the names here and there
    // belong together.
    if (kind == QLatin1String("struct"))
        return WriteStructCgns(path, {QStringLiteral("Density"), QStringLiteral("MomentumX")});
    // Another set of fields than "struct", which makes this file the odd one out in a series of
    // such files.
    if (kind == QLatin1String("struct-other"))
        return WriteStructCgns(path, {QStringLiteral("Pressure")});
    if (kind == QLatin1String("flat"))
        return WriteStructCgns(path, {QStringLiteral("Density")}, 2);
    if (kind == QLatin1String("zoneless"))
        return WriteZonelessCgns(path);
    // A result of a good zone "Body" and a damaged zone "Tail" (zones 1 and
    // 2: they are numbered in name order), or of "Tail" alone without a zone
    // type.
    const QMap<QString, CgnsFixture::ZoneDamage_e> damages{
        {QStringLiteral("damaged-coordinate"), CgnsFixture::ZoneDamage_e::ShortCoordinate},
        {QStringLiteral("damaged-connectivity"), CgnsFixture::ZoneDamage_e::ShortConnectivity},
        {QStringLiteral("damaged-type"), CgnsFixture::ZoneDamage_e::NoZoneType},
        {QStringLiteral("no-coordinate-z"), CgnsFixture::ZoneDamage_e::NoCoordinateZ},
        {QStringLiteral("only-coordinate-x"), CgnsFixture::ZoneDamage_e::OnlyCoordinateX},
        {QStringLiteral("untyped"), CgnsFixture::ZoneDamage_e::NoZoneType}};
    // One table serves both as the list of damage kinds and as the way to the damage.
    // "damaged-type" and "untyped" carry the same damage and differ in whether the good zone is
    // there.
    if (damages.contains(kind)) {
        CgnsFixture::CHdfCgnsWriter w(path);
        const QByteArray base = w.Base("Base", 3, 3);
        // With "Body" written, "Tail" is zone 2, and the messages expected in
        // damagedZoneNamed_data() count on that number. For "untyped" it is left out, so no zone
        // of the file has a type.
        if (kind != QLatin1String("untyped"))
            CgnsFixture::WriteTetraZone(w, base, "Body");
        CgnsFixture::WriteTetraZone(w, base, "Tail", damages.value(kind));
        // Tells whether the file could be opened, not whether each zone was written.
        return w.File() >= 0;
    }
    // For "flow.cgns" the file has two lines: the header and the name of the one partition. The
    // name has no folder, so the partition is expected beside the layout.
    if (kind == QLatin1String("layout"))
        return UnsFixture::WriteBytes(path, "FIELDVIEW LAYOUT 1\n" + parts.at(2).toUtf8() + '\n');
    // A mistyped kind in a table fails the test with the entry's text, instead of analysing a
    // folder that lacks the file.
    return false;
}

// A moduleId of -1 stands for a refused analysis. The titles are the complete list of prompts in
// their order. The recent directory is expected in the rows that end in module 8 and for the empty
// folder, and not in the other rows.
void TestCgnsModules::analysis_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("moduleId");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("steps");
    QTest::addColumn<bool>("recentStored");

    const QString structuredTitle = QStringLiteral("CGNS (Structured)");
    // The structured "a.cgns" comes first by name, yet the result is module 8 with one step, for
    // the one layout.
    QTest::newRow("layout files win over a structured file")
        << QStringList{"a.cgns:struct", "flow.cgns:uns", "flow-t2.fvlayout:layout:flow.cgns"} << 8 << QStringList()
        << 1 << true;
    // A single result file is one step.
    QTest::newRow("unstructured file") << QStringList{"flow.cgns:uns"} << 8 << QStringList() << 1 << true;
    // Two files whose names differ in the number after "-t" form a series. The question is
    // answered with its default, and both files become steps.
    QTest::newRow("unstructured series asks")
        << QStringList{"flow-t10.cgns:uns", "flow-t20.cgns:uns"} << 8 << QStringList{"Transient Simulation"} << 2
        << true;
    QTest::newRow("no CGNS and no layout files")
        << QStringList() << -1 << QStringList{"Analyze Error"} << 0 << true;
    // The file without zones comes first and decides: the good structured file beside it does not
    // save the analysis, and the message must name 'a.cgns'.
    QTest::newRow("zones of no known type") << QStringList{"a.cgns:zoneless", "b.cgns:struct"} << -1
                                            << QStringList{"CGNS"} << 0 << false;
    QTest::newRow("structured single step") << QStringList{"a.cgns:struct"} << 7 << QStringList() << 1 << false;
    QTest::newRow("structured, exact-length attribute strings")
        << QStringList{"a.cgns:struct-exact"} << 7 << QStringList() << 1 << false;
    QTest::newRow("unstructured, exact-length attribute strings")
        << QStringList{"flow.cgns:uns-exact"} << 8 << QStringList() << 1 << true;
    QTest::newRow("structured series asks")
        << QStringList{"flow-t1.cgns:struct", "flow-t2.cgns:struct"} << 7 << QStringList{"Transient Simulation"}
        << 2 << false;
    // The third file has other fields than the first two. It is left out with a warning, and the
    // two that remain still make a series, so the question follows and the result has 2 steps, not
    // 3.
    QTest::newRow("structured series with a skipped file")
        << QStringList{"flow-t1.cgns:struct", "flow-t2.cgns:struct", "flow-t3.cgns:struct-other"} << 7
        << QStringList{structuredTitle, "Transient Simulation"} << 2 << false;
    // The structured title shows that the file was recognized as structured and refused after
    // that.
    QTest::newRow("structured error") << QStringList{"a.cgns:flat"} << -1 << QStringList{structuredTitle} << 0
                                      << false;
}

void TestCgnsModules::analysis()
{
    QFETCH(QStringList, files);
    QFETCH(int, moduleId);
    QFETCH(QStringList, titles);
    QFETCH(int, steps);
    QFETCH(bool, recentStored);
    for (const QString &file : files)
        QVERIFY2(WriteFolderFile(file), qPrintable(file));

    const qint64 id = m_cgns->OpenSolutionDirectory(m_dir->path(), kCgnsViewer);

    // Checked before the result, so a failing row shows at once which prompt came or was missing.
    QCOMPARE(AskedTitles(), titles);
    // QStringList::contains compares whole entries, so "CGNS (Structured)" does not lead in here.
    if (titles.contains(QStringLiteral("CGNS"))) {
        QCOMPARE(Asked().first().icon, PromptIcon_Critical);
        QVERIFY2(Asked().first().text.contains(QStringLiteral("'a.cgns'")), qPrintable(Asked().first().text));
    }
    // The question comes after any warning, so it is the last prompt and not always the first.
    if (titles.contains(QStringLiteral("Transient Simulation")))
        QCOMPARE(Asked().last().icon, PromptIcon_Question);
    // value(0) gives an empty string when nothing was asked, where first() would need an entry. A
    // refusal must be critical; leaving a file out and going on is a warning.
    if (titles.value(0) == QLatin1String("CGNS (Structured)"))
        QCOMPARE(Asked().first().icon, moduleId == -1 ? PromptIcon_Critical : PromptIcon_Warning);
    // init() blanked the preference, so anything in it now was stored by this analysis.
    QCOMPARE(CPreferences::Instance()->GetString(kRecentKey, QString()).isEmpty(), !recentStored);

    CSimulationManager *manager = CSimulationManager::Instance();
    // The id alone would not show a half-made simulation left behind, so the manager's list is
    // compared too.
    if (moduleId == -1) {
        QCOMPARE(id, qint64(-1));
        QCOMPARE(manager->GetSimulationIds(), m_before);
        return;
    }
    ISimulation *simulation = manager->GetSimulation(id);
    QVERIFY(simulation);
    QCOMPARE(simulation->GetModuleId(), qint64(moduleId));
    QCOMPARE(simulation->GetName(), QStringLiteral("CGNS"));
    QCOMPARE(simulation->GetTimeStepCount(), qint64(steps));
    if (moduleId == 7) {
        auto *structured = dynamic_cast<CCgnsStructSimulation *>(simulation);
        QVERIFY(structured);
        // The series' question was answered with its default: one grid.
        QVERIFY(!structured->IsMovingGrid());
        // WriteStructCgns() writes residuals into each structured file, so every structured row
        // must come out with a history.
        QVERIFY(structured->HasConvergenceHistory());
        QVERIFY(m_struct->GetCategoryMasks(id).contains(CCgnsStructModule::kConvergenceKind));
        QCOMPARE(structured->GetItemsOfKind(1000).size(), 1);
        // The conservative fields under the names the derived variables use.
        for (const char *name : {"R", "RU"})
            QVERIFY2(CVariableManager::Instance()->FindVariable(id, QLatin1String(name), 1) != -1, name);
    } else {
        QVERIFY(dynamic_cast<CCgnsUnstructSimulation *>(simulation));
        // It cannot be saved and runs nothing: closing it asks nothing.
        QCOMPARE(simulation->ConfirmClose(), QString());
        const QList<CItem *> blocks = simulation->GetItemsOfKind(CDorvaSimulation::kBlockKind);
        QCOMPARE(blocks.size(), 1);
        // The three boundary conditions come from the fixture's box zone and must be attached to
        // its block.
        QCOMPARE(dynamic_cast<CUnsBlock *>(blocks.first())->GetBCIds().size(), 3);
    }
}

// A CGNS file that cannot be read is refused with its name and what is
// wrong with it, not with a guess about its zones.
void TestCgnsModules::unreadableFileNamed_data()
{
    // The cause is the text that follows the quoted path in the message, so it has to match word
    // for word.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("cause");
    QTest::newRow("not HDF5") << "garbage" << "is not a CGNS file (no HDF5 signature)";
    QTest::newRow("old ADF storage") << "adf" << "is a CGNS file in the old ADF storage";
}

void TestCgnsModules::unreadableFileNamed()
{
    QFETCH(QString, kind);
    QFETCH(QString, cause);
    QVERIFY(WriteFolderFile(QStringLiteral("a.cgns:") + kind));

    QCOMPARE(m_cgns->OpenSolutionDirectory(m_dir->path(), kCgnsViewer), qint64(-1));
    QCOMPARE(AskedTitles(), QStringList{QStringLiteral("CGNS")});
    QCOMPARE(Asked().first().icon, PromptIcon_Critical);
    const QString text = Asked().first().text;
    // The full path is expected, as in "'<folder>/a.cgns' is not a CGNS file (no HDF5 signature)".
    // Both parts go into one arg() call, which keeps a percent sign in the folder's name from
    // being taken for a placeholder.
    QVERIFY2(text.contains(QStringLiteral("'%1' %2").arg(Path(QStringLiteral("a.cgns")), cause)), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("no zones")), qPrintable(text));
    QCOMPARE(CSimulationManager::Instance()->GetSimulationIds(), m_before);
}

// A zone whose arrays do not hold what it declares would give a block that
// draws nothing: the analysis is refused, naming the file, the zone and the
// cause, and no simulation stays.
void TestCgnsModules::damagedZoneNamed_data()
{
    // The title tells which stage refused the file: "CGNS" while the kind of result is being found
    // out, "Analyze Error" once it is known. The damaged file must be the first entry, because the
    // test takes the expected path from there.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("cause");
    const QString shortCoordinate =
        QStringLiteral("Zone 2 of base 1 declares 12 vertices, but its coordinate CoordinateX does not hold them");
    QTest::newRow("short coordinate array") << QStringList{"flow.cgns:damaged-coordinate"} << "Analyze Error"
                                            << shortCoordinate;
    // The range 2..3 includes both ends, so it declares two elements. Two tetrahedra take four
    // nodes each, 8 values, and the 4 stored ones cover just one.
    QTest::newRow("short connectivity")
        << QStringList{"flow.cgns:damaged-connectivity"} << "Analyze Error"
        << "Section 'cells' declares elements 2..3 but stores 4 connectivity values";
    // The typed zone "Body" settles the kind, so the fault is met in the later stage and comes
    // under the other title than in the next row.
    QTest::newRow("missing zone type after a typed zone")
        << QStringList{"flow.cgns:damaged-type"} << "Analyze Error" << "Zone 'Tail' has no readable ZoneType";
    // No zone tells the kind of result: the kind's question refuses it.
    QTest::newRow("missing zone type of the only zone")
        << QStringList{"flow.cgns:untyped"} << "CGNS" << "Zone 'Tail' has no readable ZoneType";
    // Refused before the series' question.
    QTest::newRow("first step of a series")
        << QStringList{"flow-t10.cgns:damaged-coordinate", "flow-t20.cgns:uns"} << "Analyze Error"
        << shortCoordinate;
    QTest::newRow("partition of a layout")
        << QStringList{"flow.cgns:damaged-coordinate", "flow-t2.fvlayout:layout:flow.cgns"} << "Analyze Error"
        << shortCoordinate;
    QTest::newRow("no CoordinateZ") << QStringList{"flow.cgns:no-coordinate-z"} << "Analyze Error"
                                    << "Zone 2 of base 1 has no coordinate CoordinateZ";
    // Y and Z are both missing here, and the message names the first of them.
    QTest::newRow("only CoordinateX") << QStringList{"flow.cgns:only-coordinate-x"} << "Analyze Error"
                                      << "Zone 2 of base 1 has no coordinate CoordinateY";
}

void TestCgnsModules::damagedZoneNamed()
{
    QFETCH(QStringList, files);
    QFETCH(QString, title);
    QFETCH(QString, cause);
    for (const QString &file : files)
        QVERIFY2(WriteFolderFile(file), qPrintable(file));

    QCOMPARE(m_cgns->OpenSolutionDirectory(m_dir->path(), kCgnsViewer), qint64(-1));
    QCOMPARE(AskedTitles(), QStringList{title});
    QCOMPARE(Asked().first().icon, PromptIcon_Critical);
    const QString text = Asked().first().text;
    // section() cuts the entry at its first colon: "flow.cgns:damaged-coordinate" gives
    // "flow.cgns".
    const QString damaged = QFileInfo(Path(files.first().section(QLatin1Char(':'), 0, 0))).absoluteFilePath();
    // The later stage opens with a fixed sentence that names the zone and the file. The question
    // about the kind has its own wording, so there just the path is looked for.
    if (title == QLatin1String("Analyze Error")) {
        QVERIFY2(text.startsWith(QStringLiteral("The zone \"Tail\" of the CGNS file '%1' cannot be read.\n").arg(damaged)),
                 qPrintable(text));
    } else {
        QVERIFY2(text.contains(damaged), qPrintable(text));
    }
    QVERIFY2(text.contains(cause), qPrintable(text));
    QCOMPARE(CSimulationManager::Instance()->GetSimulationIds(), m_before);
}

void TestCgnsModules::folderDialog()
{
    // Cancelled: nothing else is asked and nothing made.
    m_environment->prompt.QueueFiles(QStringList());
    // An empty path makes the module ask for the folder, and the empty list queued above plays the
    // cancelled dialog.
    QCOMPARE(m_cgns->OpenSolutionDirectory(QString(), kCgnsViewer), qint64(-1));
    QCOMPARE(Asked().size(), 1);
    QCOMPARE(Asked().first().kind, QStringLiteral("files"));
    QCOMPARE(Asked().first().title, QStringLiteral("Analyze CGNS Folder"));
    QCOMPARE(CSimulationManager::Instance()->GetSimulationIds(), m_before);

    QVERIFY(WriteStructCgns(Path(QStringLiteral("a.cgns")), {QStringLiteral("Density")}));
    // The answer has to be queued before the call, which asks and goes on without returning to the
    // test in between.
    m_environment->prompt.QueueFiles({m_dir->path()});
    const qint64 id = m_cgns->OpenSolutionDirectory(QString(), kCgnsViewer);
    QVERIFY(id != -1);
    // The transcript still holds the cancelled dialog, so this half checks the simulation and not
    // the number of prompts.
    QCOMPARE(CSimulationManager::Instance()->GetSimulation(id)->GetModuleId(), qint64(7));
}

// Rewrites one file under the same name twice and reloads after each: first with a longer history,
// then with none. The item, its id and the variable ids must survive, since other objects may
// refer to them.
void TestCgnsModules::unstructuredReload()
{
    const QString file = Path(QStringLiteral("flow.cgns"));
    QVERIFY(WriteUnsCgnsResult(file, {1.0, 0.5, 0.25}, {{"Mach", 2.0}, {"VelocitySound", 300.0}}));
    const qint64 id = m_cgns->OpenSolutionDirectory(m_dir->path(), kCgnsViewer);
    QVERIFY(id != -1);
    auto *simulation = dynamic_cast<CCgnsUnstructSimulation *>(CSimulationManager::Instance()->GetSimulation(id));
    QVERIFY(simulation);
    // The speed is the Mach number times the speed of sound: 2.0 * 300.0 = 600.0.
    QCOMPARE(simulation->GetFreeStreamVelocity(), 600.0);
    QVERIFY(m_unstruct->GetCategoryMasks(id).contains(CCgnsUnstructModule::kConvergenceKind));
    QList<CItem *> items = simulation->GetItemsOfKind(1001);
    QCOMPARE(items.size(), 1);
    // The pointer and the id are both kept, to prove after the reload that the item was updated in
    // place and not replaced by an equal one.
    const CItem *first = items.first();
    const qint64 itemId = first->GetItemId();
    QCOMPARE(items.first()->GetString(QStringLiteral("LogName"), QString()),
             QStringLiteral("GlobalConvergenceHistory"));
    QCOMPARE(QFileInfo(items.first()->GetString(QStringLiteral("FileName"), QString())).fileName(),
             QStringLiteral("flow.cgns"));
    QCOMPARE(items.first()->GetInt64(QStringLiteral("HistoryIndex"), -1), qint64(0));
    QCOMPARE(items.first()->GetLogRowCount(), 3);
    QCOMPARE(UnsFixture::Registry()->GetSelectables(kCgnsViewer, id, 32, false).size(), 1);

    CVariableManager *variables = CVariableManager::Instance();
    // Name to id, so that the comparison after the reload notices a variable that was added,
    // dropped or given a new id.
    QMap<QString, qint64> variableIds;
    for (const qint64 variableId : variables->GetVariables(id, false))
        variableIds.insert(variables->GetVariable(variableId)->GetName(), variableId);
    // Without this check two empty maps would compare equal below and prove nothing.
    QVERIFY(variableIds.contains(QStringLiteral("Pressure")));

    // A grown history: the same item, the longer data; the reference state
    // read at analysis stays, and so does every variable's id.
    QVERIFY(WriteUnsCgnsResult(file, {1.0, 0.5, 0.25, 0.125, 0.0625}, {{"Mach", 3.0}}));
    // The module's reload command: one step, so nothing is asked.
    QVERIFY(m_unstruct->CreateTransientDataMenu(id));
    QMap<QString, qint64> reloadedIds;
    for (const qint64 variableId : variables->GetVariables(id, false))
        reloadedIds.insert(variables->GetVariable(variableId)->GetName(), variableId);
    QCOMPARE(reloadedIds, variableIds);
    items = simulation->GetItemsOfKind(1001);
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first(), first);
    QCOMPARE(items.first()->GetItemId(), itemId);
    QCOMPARE(items.first()->GetLogRowCount(), 5);
    QCOMPARE(UnsFixture::Registry()->GetSelectables(kCgnsViewer, id, 32, false).size(), 1);
    // The rewritten file has Mach 3.0 and no speed of sound, so a reference state read again would
    // show up as another value here.
    QCOMPARE(simulation->GetFreeStreamVelocity(), 600.0);

    // The history gone: the item keeps its data, the kind is no longer
    // offered.
    QVERIFY(WriteUnsCgnsResult(file, {}));
    // The reload succeeds although the history is missing from the file; that is not treated as an
    // error.
    QVERIFY(m_unstruct->ReloadAllData(simulation));
    items = simulation->GetItemsOfKind(1001);
    QCOMPARE(items.size(), 1);
    // Still the five rows of the file before. The item and the offered kind are separate answers:
    // the data stay while the mask goes.
    QCOMPARE(items.first()->GetLogRowCount(), 5);
    QVERIFY(!m_unstruct->GetCategoryMasks(id).contains(CCgnsUnstructModule::kConvergenceKind));

    // Another module's simulation is left alone.
    CDorvaSimulation dorva(2);
    QVERIFY(!m_unstruct->ReloadAllData(&dorva));
}

void TestCgnsModules::structuredKinds_data()
{
    QTest::addColumn<int>("histories");
    QTest::newRow("without histories") << 0;
    QTest::newRow("with a history") << 1;
}

void TestCgnsModules::structuredKinds()
{
    QFETCH(int, histories);
    // The test does not delete the simulation itself. It is handed to CShown, whose lifetime
    // covers the rest of the test.
    auto *simulation = new CHistoryStructSimulation;
    simulation->GiveHistories(histories);
    UnsFixture::CShown shown(simulation, {kCgnsViewer});
    const qint64 id = shown.SimulationId();
    CCgnsStructModule &module = *m_struct;

    const QVector<qint64> masks = module.GetCategoryMasks(id);
    // An empty list would pass the next check without meaning anything, so it is ruled out first.
    QVERIFY(!masks.isEmpty());
    QVERIFY(!masks.contains(1));
    // 256 is the convergence kind here, as its category name below shows; the unstructured module
    // uses 32 for it.
    QCOMPARE(masks.contains(256), histories > 0);
    const QStringList toggles = ActionTextsOf(module.GetSimulationMaskActions(id));
    QVERIFY(!toggles.contains(QStringLiteral("Surfaces")));
    QCOMPARE(toggles.contains(QStringLiteral("Convergence History")), histories > 0);
    QCOMPARE(module.GetCategoryName(128), QStringLiteral("Boundary Conditions"));
    QCOMPARE(module.GetCategoryName(256), QStringLiteral("Convergence History"));
    QCOMPARE(module.GetCategoryName(16), QStringLiteral("Blocks"));
    QVERIFY(!module.GetCategoryIcon(256).isNull());
    QVERIFY(module.IsGroupedCategory(128));
    QVERIFY(!module.IsGroupedCategory(256));
    // For an id without a simulation the module answers with an empty list.
    QVERIFY(module.GetCategoryMasks(-1).isEmpty());
    QCOMPARE(module.GetIntersectionKinds(id), QVector<qint64>{16});
    QVERIFY(module.GetIntersectionKinds(-1).isEmpty());
    QVERIFY(!module.CanSaveSimulation(id));
    QVERIFY(!module.CanSaveSimulationAs(id));
    QVERIFY(module.HasSimulationActions(id));

    // The actions belong to the shared module, so their visibility is set anew for this simulation
    // before it is checked.
    module.ShowUi(id);
    QVERIFY(!module.CreateSurfaceAction()->isVisible());
    QVERIFY(!module.ImportPlot3DAction()->isVisible());
    QVERIFY(!module.ImportFieldViewAction()->isVisible());
    QVERIFY(!module.ExportPlot3DAction()->isVisible());
    QVERIFY(module.ImportDisplayAction()->isVisible());
    QVERIFY(module.CreateCoordinateSurfaceAction()->isVisible());
    QCOMPARE(module.ConvergenceHistoryToggle()->isVisible(), histories > 0);
    QVERIFY(!module.GetMaskActions().first()->isVisible());

    // The update for a viewer must not bring back the surface action that ShowUi() hid.
    module.UpdateActions(kCgnsViewer, id);
    QVERIFY(!module.CreateSurfaceAction()->isVisible());
    QVERIFY(!module.CreateSurfaceAction()->isEnabled());
    QMenu menu;
    // The streamline action is checked as well, because a menu that was not filled would also lack
    // the surface action.
    module.FillContextMenu(&menu, id);
    QVERIFY(!menu.actions().contains(module.CreateSurfaceAction()));
    QVERIFY(menu.actions().contains(module.CreateStreamlineAction()));

    // Nothing active: the FieldView import stays PLOT3D's alone.
    module.HideUi();
    QVERIFY(!module.ImportFieldViewAction()->isVisible());
}

void TestCgnsModules::unstructuredKinds_data()
{
    QTest::addColumn<int>("histories");
    QTest::newRow("without histories") << 0;
    QTest::newRow("with a history") << 1;
}

void TestCgnsModules::unstructuredKinds()
{
    QFETCH(int, histories);
    auto *simulation = new CHistoryUnstructSimulation;
    simulation->GiveHistories(histories);
    UnsFixture::CShown shown(simulation, {kCgnsViewer});
    const qint64 id = shown.SimulationId();
    CCgnsUnstructModule &module = *m_unstruct;

    QAction *toggle = module.ConvergenceHistoryToggle();
    QVERIFY(toggle);
    // The toggle is no extra action: it is the very one that LogPlaceholder() returns.
    QCOMPARE(toggle, module.LogPlaceholder());
    QCOMPARE(toggle->text(), QStringLiteral("Convergence History"));
    // The module is shared, so this also fails if an earlier test or row left the toggle
    // unchecked.
    QVERIFY(toggle->isCheckable() && toggle->isChecked());
    QCOMPARE(module.GetCategoryName(32), QStringLiteral("Convergence History"));
    QVERIFY(!module.GetCategoryIcon(32).isNull());
    QCOMPARE(module.GetCategoryName(1), QStringLiteral("Unstructured Blocks"));

    QCOMPARE(module.GetCategoryMasks(id).contains(32), histories > 0);
    QCOMPARE(module.GetSimulationMaskActions(id).contains(toggle), histories > 0);
    // The mask holds one bit per kind. A value of 35, which is 32 + 2 + 1, would include the
    // history; 3 would not.
    QCOMPARE((module.GetDefaultMask(id) & 32) != 0, histories > 0);
    QVERIFY(module.GetCategoryMasks(-1).isEmpty());
    // Blocks and boundary conditions may be cut.
    QCOMPARE(module.GetIntersectionKinds(id), (QVector<qint64>{1, 2}));
    QVERIFY(module.GetIntersectionKinds(-1).isEmpty());
    QVERIFY(!module.CanSaveSimulation(id));
    QVERIFY(module.HasSimulationActions(id));

    // No solver: the "Create" menu only; the Dorva block and
    // boundary-condition docks.
    QStringList menus;
    for (const QMenu *menu : module.GetMenus())
        menus.append(menu->title());
    QCOMPARE(menus, QStringList{QStringLiteral("Create")});
    QCOMPARE(module.GetDocks().size(), 2);

    module.ShowUi(id);
    QCOMPARE(toggle->isVisible(), histories > 0);
    QVERIFY(module.BlocksToggle()->isVisible());
}

void TestCgnsModules::unstructuredBlockDock()
{
    // The Dorva block and boundary-condition docks, its own instances, for
    // the module's simulations.
    const QVector<QDockWidget *> docks = m_unstruct->GetDocks();
    // Checked first, because first() and at(1) below need both docks to be there, and a failed
    // check leaves the test.
    QCOMPARE(docks.size(), 2);
    auto *dock = qobject_cast<CDorvaUnsBlockDataDock *>(docks.first());
    QVERIFY(dock);
    QCOMPARE(dock->objectName(), QStringLiteral("CDorvaUnsBlockDataDock"));
    auto *simulation = new CCgnsUnstructSimulation;
    const UnsFixture::CShown shown(simulation, {kCgnsViewer});
    // The dock finds the simulation by viewer and id, so the simulation must have been shown in
    // that viewer before.
    dock->SetActiveSimulation(kCgnsViewer, simulation->GetSimulationId());
    QVERIFY(dock->IsSimulationAvailable());
    auto *bcDock = qobject_cast<CDorvaBCDataDock *>(docks.at(1));
    QVERIFY(bcDock);
    bcDock->SetActiveSimulation(kCgnsViewer, simulation->GetSimulationId());
    QVERIFY(bcDock->IsSimulationAvailable());
}

// Supplies main() with the application object the widgets need. The generated moc code is included
// after it because the class with Q_OBJECT is declared in a source file and must be known at that
// point.
QTEST_MAIN(TestCgnsModules)
#include "tst_cgnsmodules.moc"
