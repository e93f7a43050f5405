// The Kelvo input file written whole: a combined file against a text laid
// by hand, the split into solver and geometry files, unique names, the
// order of forcings and integrators, the messages, and files that are only
// replaced once written whole.

#include "kelvofixture.h"

#include "model/solverfixture.h"
#include "model/solverlinesfixture.h"

#include "core/services/preferences.h"
#include "modules/kelvo/items/bodies.h"
#include "modules/kelvo/items/forcing.h"
#include "modules/kelvo/items/integrators.h"
#include "modules/kelvo/items/phantoms.h"
#include "modules/kelvo/items/zone.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
using namespace KelvoFixture;

// The one viewer id in the list that init() hands to CShown with the simulation. No test reads it
// back.
const qint64 kExportViewer = 98;

// A fixed time for the header, so that a whole file can be compared. 07:32:45 on 12 December 2026
// comes out as "12.12.26 07:32": the header drops the seconds.
QDateTime ExportTestClock()
{
    return QDateTime(QDate(2026, 12, 12), QTime(7, 32, 45));
}

// Gives "<missing>" for a file that cannot be opened, so that a comparison tells a file that is
// not there from an empty one. A check that some text is absent passes on this marker too, so pair
// it with a check that the export succeeded.
QByteArray ExportFileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

// What the item's own writer gives, caught in a string. forcingsByPriority() builds its expected
// text from these blocks, so it tests the order and the choice of blocks and leaves their wording
// to combinedFile().
QString ExportBlockText(CKelvoItem *item)
{
    QString text;
    QTextStream out(&text);
    item->WriteInputSection(out, {});
    out.flush();
    return text;
}

// Restores the split preference a test changed.
class CSplitPreference
{
public:
    // The old value is read in the initialiser list, before the body overwrites it. Where the
    // preference was not set, GetBool() falls back to true, so the destructor then stores an
    // explicit true.
    explicit CSplitPreference(bool split)
        : m_old(CPreferences::Instance()->GetBool(QStringLiteral("KELVO.IsSplitInputFile"), true))
    {
        CPreferences::Instance()->SetBool(QStringLiteral("KELVO.IsSplitInputFile"), split, true);
    }
    // QVERIFY and QCOMPARE leave a test by returning, so a restore at the end of the test body
    // would be skipped on a failure. The destructor runs on that road too.
    ~CSplitPreference() { CPreferences::Instance()->SetBool(QStringLiteral("KELVO.IsSplitInputFile"), m_old, true); }
    // A copy would write the old value back a second time, perhaps while the other object still
    // needs its own setting.
    CSplitPreference(const CSplitPreference &) = delete;
    CSplitPreference &operator=(const CSplitPreference &) = delete;

private:
    bool m_old;
};
} // namespace

// Each test, and each data row, runs between its own init() and cleanup(), so item numbers,
// prompts and files start afresh. The tests build items with Make() and MakeZone(), call
// ExportInputFile(), then read the folder with ExportFileBytes() and the prompts with Messages().
class TestInputFileExport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void combinedFile();
    void splitByPreference_data();
    void splitByPreference();
    void otherModeIsCombinedGeometry();
    void solverFileKeepsNumbers();
    void uniqueNames();
    void savedStateKept_data();
    void savedStateKept();
    void emptyBlocksTold_data();
    void emptyBlocksTold();
    void forcingsByPriority();
    void itemOrder();
    void messages_data();
    void messages();
    void refusingWriterKeepsOldFile();
    void refusingSolverKeepsOldFile();
    void headerNameIsOneLine();
    void unwritablePath();
    void emptyPath();

private:
    template <class T>
    T *Make(qint64 kind, const QString &name, qint64 subKind = -1);
    CZone *MakeZone(const QString &name);
    QStringList Messages() const;

    std::unique_ptr<CEnvironment> m_environment;
    // Handed to m_shown in init(). cleanup() only clears this pointer, after m_shown is reset, and
    // has no delete for it.
    CTestKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Brings up the environment first, then the simulation, then the CShown that holds it. The folder
// comes last because only the simulation's Directory setting needs it.
void TestInputFileExport::init()
{
    m_environment = std::make_unique<CEnvironment>();
    m_simulation = new CTestKelvoSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kExportViewer});
    // Without the fixed clock the "Created on" line would differ from run to run, and two exports
    // in one test could fall in different minutes.
    m_simulation->SetExportClock(&ExportTestClock);
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The simulation's own directory is the temporary one. messages() empties this setting for the
    // row that needs a simulation without a directory.
    m_simulation->SetString(QStringLiteral("Directory"), m_dir->path(), QString());
}

// m_shown goes while the environment is still there, the reverse of init(). Qt Test calls this
// after a failed test as well, so the next row does not inherit the items.
void TestInputFileExport::cleanup()
{
    m_shown.reset();
    m_simulation = nullptr;
    m_environment.reset();
    m_dir.reset();
}

// Creates an item, looks it up by its id and sets its first name part. The result is null when the
// item is not a T, for example when the sub-kind belongs to another phantom shape, so callers
// check it with QVERIFY before use.
template <class T>
T *TestInputFileExport::Make(qint64 kind, const QString &name, qint64 subKind)
{
    const qint64 id = m_simulation->CreateItem(kind, subKind, false, -1, -1, 0);
    auto *item = dynamic_cast<T *>(m_simulation->GetItem(id, -1));
    if (item)
        item->SetNamePart(name, 0);
    return item;
}

// A zone of 21 x 5 x 3 = 315 points that names the grid file /data/<name>.x. That path is only
// text for the exporter to write, and no test puts a grid there. The grid index 0 counts from zero
// and appears in the file as 1: "-zone newp3d /data/Wing.x 1 Wing".
CZone *TestInputFileExport::MakeZone(const QString &name)
{
    auto *zone = Make<CZone>(CKelvoItem::kZoneKind, name);
    if (zone) {
        zone->SetDimensions(IVector3D(21, 5, 3));
        zone->SetGridAbsoluteFileName(QStringLiteral("/data/%1.x").arg(name));
        zone->SetGridFileIndex(0);
    }
    return zone;
}

// The prompts of kind "message" as "title: text", in the order they were asked. The transcript
// grows through a test, so a test that exports more than once calls ClearTranscript() between the
// exports.
QStringList TestInputFileExport::Messages() const
{
    QStringList texts;
    for (const CScriptedPromptService::SAsked &asked : m_environment->prompt.Transcript()) {
        if (asked.kind == QLatin1String("message"))
            texts.append(asked.title + QStringLiteral(": ") + asked.text);
    }
    return texts;
}

// ------------------------------------------------------------ whole file

void TestInputFileExport::combinedFile()
{
    // The hyphen is dropped in the header, which reads "mycase". headerNameIsOneLine() checks the
    // same rule together with a line break.
    m_simulation->SetName(QStringLiteral("my-case"));
    m_simulation->SetCropMethod(1);
    // Top has 21 x 5 x 3 = 315 points, above this limit, and is halved at i = 11. Both blocks keep
    // that plane, so each has 11 x 5 x 3 = 165 points. Wing, set to 11 x 5 x 3 below, has 165
    // points from the start and stays whole.
    m_simulation->SetCropMaximumPoints(200);
    // The umlaut is there for the encoding: the expected text holds it as UTF-8.
    auto *body = Make<CBody>(CKelvoItem::kBodyKind, QStringLiteral("Flügel"));
    CZone *wing = MakeZone(QStringLiteral("Wing"));
    CZone *top = MakeZone(QStringLiteral("Top"));
    auto *cylinder = Make<CCylinderPhantom>(CKelvoItem::kPhantomKind, QStringLiteral("C"), CPhantom::kCylinderShape);
    auto *formation = Make<CFormation>(CKelvoItem::kFormationKind, QStringLiteral("F"));
    auto *integrator = Make<CIntegrator>(CKelvoItem::kIntegratorKind, QStringLiteral("Lift"));
    auto *low = Make<CForcing>(CKelvoItem::kForcingKind, QStringLiteral("Low"));
    auto *high = Make<CForcing>(CKelvoItem::kForcingKind, QStringLiteral("High"));
    auto *vertex = Make<CVertex>(CKelvoItem::kVertexKind, QStringLiteral("P"));
    QVERIFY(body && wing && top && cylinder && formation && integrator && low && high && vertex);
    // Wing is too small to be cut, Top is cut in two.
    wing->SetDimensions(IVector3D(11, 5, 3));
    // Wing hangs under the body and the body under the formation, so all three come out as one
    // nested block. Top is left without a parent and must get a body made for it, "body_Top".
    body->AddChild(wing->GetItemId(), false);
    formation->AddChild(body->GetItemId(), false);
    // Marks Wing as a subject of the cylinder, which is what gives the line "-chimera cut.holes.in
    // Wing".
    cylinder->SetBool(QStringLiteral("Subject.0.%1.Data").arg(wing->GetItemId()), true, false);
    // Side 4 is kmin, so the range stays at k = 1 while i and j run over the whole face. Elsewhere
    // in this test side 5 comes out as kmax and side 1 as imax.
    integrator->SetSubject(integrator->AddSubject(), wing->GetItemId(), 4, IVector3D(1, 1, 1), IVector3D(11, 5, 1));
    for (CForcing *forcing : {low, high}) {
        // Both forcings share their first side, Wing kmin. They differ only in the side of Top
        // they meet and in their priority, so any difference between their lines comes from those
        // two.
        forcing->SetZone(0, wing->GetItemId(), 4, IVector3D(1, 1, 1), IVector3D(11, 5, 3));
        forcing->SetOverlapMethod(1);
    }
    // The kmax face of Top spans the whole i range, so it lies in both crops and the one forcing
    // becomes two lines.
    low->SetZone(1, top->GetItemId(), 5, IVector3D(1, 1, 1), IVector3D(21, 5, 3));
    // The imax face is at i = 21. Only the second crop, i from 11 to 21, reaches it, so this
    // forcing gives one line.
    high->SetZone(1, top->GetItemId(), 1, IVector3D(1, 1, 1), IVector3D(21, 5, 3));
    // High was made after Low, so creation order alone would put it last. Its priority has to move
    // it ahead of Low, which keeps priority 0.
    high->SetPriority(2);
    vertex->SetXYZ(DVector3D(0.5, -1.25, 2.0));

    // The bytes are UTF-8 with LF line ends whatever the locale says.
    const QLocale oldLocale;
    // German writes a decimal comma. A writer that used the default locale would give "0,5" for
    // the vertex instead of "0.5".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString path = m_dir->filePath(QStringLiteral("input"));
    const bool exported = m_simulation->ExportInputFile(path, 0, {}, true, false);
    // Restored before the result is checked: QVERIFY returns from the test on a failure and would
    // leave the German locale set for the tests after it.
    QLocale::setDefault(oldLocale);
    QVERIFY(exported);

    // The numbers in brackets follow the order of writing, with bodies from 1001, phantoms from
    // 2001 and zones from 3001. Top's own body takes 1001 and its crops 3001 and 3002, so the body
    // written later gets 1002 and Wing 3003. Moving a block in the file therefore changes the
    // numbers as well.
    const QByteArray golden =
        // The export's header, its clock replaced.
        "#\t VORNA Version 2026.2.0-0\n"
        "#\t Created on 12.12.26 07:32\n"
        "#\t Simulation Name: mycase\n"
        "#\t -vorna 1.30\n"
        // The solver settings' writer: banner, settings, output and log files.
        "\n"
        "\n"
        "############################################\n"
        "#            Solver Section                #\n"
        "############################################\n"
        "\n"
        "\n"
        "\n"
        "#---------------#\n"
        "#   Execution   #\n"
        "#---------------#\n"
        "\n"
        "-sim detect.tolerance 1.0000000000000000209e-08\n"
        "-sim detect yes\n"
        "-sim bc noslip\n"
        "\n"
        "#--------------------#\n"
        "#   Flow Condition   #\n"
        "#--------------------#\n"
        "\n"
        "-solve mach 0.4\n"
        "-solve alpha 0\n"
        "-solve beta 0\n"
        "-solve p 101325\n"
        "-solve T 288\n"
        "\n"
        "#----------------------#\n"
        "#   Numerical Scheme   #\n"
        "#----------------------#\n"
        "\n"
        "-solve equationset turbulent\n"
        "-solve scheme lgs\n"
        "-solve order uw3\n"
        "-solve limiter vanalbada\n"
        "-solve convrhs hllc.davis\n"
        "-solve convjacs hllc\n"
        "\n"
        "#----------------------#\n"
        "#      Turbulence      #\n"
        "#----------------------#\n"
        "\n"
        "-solve model.tu tnt\n"
        "-solve visgrad thin.metrics\n"
        "\n"
        "#----------------------#\n"
        "#  Steps & Iterations  #\n"
        "#----------------------#\n"
        "\n"
        "-solve iters 500\n"
        "-sim backup 1 ./backup/\n"
        "-sim save.overwrite 100 ./restart/\n"
        "\n"
        "#----------------------#\n"
        "#         CFL          #\n"
        "#----------------------#\n"
        "\n"
        "-solve cfl 1\n"
        "-solve cfl.tu finite\n"
        "\n"
        "#----------------------#\n"
        "#       Cutoff         #\n"
        "#----------------------#\n"
        "\n"
        "\n"
        "#----------------------#\n"
        "#     Output Files     #\n"
        "#----------------------#\n"
        "\n"
        "-p3d global_c cell  combined.fn\n"
        "\tglobal\n"
        "do end\n"
        "-p3d global_n node  combined.fn\n"
        "\tglobal\n"
        "do end\n"
        "\n"
        "#----------------------#\n"
        "#      Log Files       #\n"
        "#----------------------#\n"
        "\n"
        "\n"
        "#----------------------#\n"
        "#   Reference Values   #\n"
        "#----------------------#\n"
        "\n"
        "\n"
        "#----------------------#\n"
        "#        Chimera       #\n"
        "#----------------------#\n"
        "\n"
        "-sim chimera surface.cut far\n"
        // The export's integrators box, then the integrator's own lines.
        "\n"
        "#----------------------#\n"
        "#     Integrators     #\n"
        "#----------------------#\n"
        "\n"
        "-force Lift noslip \n"
        "\tWing kmin \n"
        "\n"
        // The export's geometry banner.
        "\n"
        "\n"
        "############################################\n"
        "#           Geometry Section               #\n"
        "############################################\n"
        "\n"
        "\n"
        // The top zone, cropped by size, under a body of its own (zone writer).
        "# Zone: Top\n"
        "# AutoBody: Top (1001)\n"
        "-body new body_Top external multiblock\n"
        "# Zone: Top Crop: #1 (3001)\n"
        "-zone newp3d /data/Top.x 1 Top_Crop1\n"
        "-zone crop 1 11 1 5 1 3\n"
        "# ZonePointCount: 165\n"
        "# Zone: Top Crop: #2 (3002)\n"
        "-zone newp3d /data/Top.x 1 Top_Crop2\n"
        "-zone crop 11 21 1 5 1 3\n"
        "# ZonePointCount: 165\n"
        "\n"
        // The cylinder killing in Wing (phantom writer).
        "# Phantom: C (2001)\n"
        "-vertex C.c1 0 0 0\n"
        "-vertex C.c2 1 0 0\n"
        "-phantom kill_C cylinder c1 C.c1 c2 C.c2 rmax1 0.5 rmax2 0.5 rmin1 0 rmin2 0\n"
        "-chimera do.not.cut.holes.in all\n"
        "\t-chimera cut.holes.in Wing\n"
        "\n"
        // The formation with the body and its zone (formation, body and zone writers).
        "-formation new F\n"
        "# Body: Flügel (1002)\n"
        "-body new Flügel external \n"
        "# Zone: Wing (3003)\n"
        "-zone newp3d /data/Wing.x 1 Wing\n"
        "# ZonePointCount: 165\n"
        "\n"
        "\n"
        "-formation clear\n"
        "\n"
        // The vertex (vertex writer).
        "-vertex P 0.5 -1.25 2\n"
        "\n"
        // Forcings, priority 2 before 0 (forcing writer, once per crop the side meets).
        "-chimera force.overlap Wing kmin  Top_Crop2 imax   \n"
        "\n"
        "-chimera force.overlap Wing kmin  Top_Crop1 kmax   \n"
        "-chimera force.overlap Wing kmin  Top_Crop2 kmax   \n"
        "\n";
    // The comparison is byte for byte, so the blanks before some line ends and the runs of empty
    // lines count as well.
    QCOMPARE(ExportFileBytes(path), golden);
}

// ------------------------------------------------------------ split

void TestInputFileExport::splitByPreference_data()
{
    QTest::addColumn<bool>("split");
    QTest::addColumn<bool>("noSplit");
    QTest::addColumn<QStringList>("files");

    // Split by preference: two files and no plain "input" beside them. The list is in name order,
    // as the folder is read, so the geometry file stands before the solver file although the
    // solver file is written first.
    QTest::newRow("save command, default") << true << false
                                           << QStringList{QStringLiteral("input_geometry"),
                                                          QStringLiteral("input_solver")};
    QTest::newRow("save command, not split") << false << false << QStringList{QStringLiteral("input")};
    // The noSplit argument wins over a preference that asks for two files.
    QTest::newRow("run directory") << true << true << QStringList{QStringLiteral("input")};
}

// Exports one loose zone and checks first which files exist, then what each holds. The number of
// expected files picks the second set of checks.
void TestInputFileExport::splitByPreference()
{
    QFETCH(bool, split);
    QFETCH(bool, noSplit);
    QFETCH(QStringList, files);

    CSplitPreference preference(split);
    QVERIFY(MakeZone(QStringLiteral("Wing")));
    const QString path = m_dir->filePath(QStringLiteral("input"));
    QVERIFY(m_simulation->ExportInputFile(path, 0, {}, noSplit, false));
    // The folder must hold these files and no others, so a leftover from writing would show here
    // as well.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files, QDir::Name), files);

    if (files.size() == 2) {
        const QByteArray solver = ExportFileBytes(path + QStringLiteral("_solver"));
        const QByteArray geometry = ExportFileBytes(path + QStringLiteral("_geometry"));
        QVERIFY(solver.contains("Solver Section"));
        QVERIFY(!solver.contains("Geometry Section"));
        QVERIFY(!solver.contains("-zone newp3d"));
        QVERIFY(!geometry.contains("Solver Section"));
        // In the combined file this box stands ahead of the geometry banner, among the solver
        // settings. In a split export the geometry file has to carry it too.
        QVERIFY(geometry.contains("#     Output Files     #"));
        QVERIFY(geometry.contains("Geometry Section"));
        // Body line and zone line follow each other directly, with no "multiblock" and no crop
        // comment between them, because this zone is not cut. The zone has no parent, so the body
        // is one the export makes for it.
        QVERIFY(geometry.contains("# AutoBody: Wing (1001)\n-body new body_Wing external\n-zone newp3d /data/Wing.x "));
    } else {
        const QByteArray combined = ExportFileBytes(path);
        QVERIFY(combined.indexOf("Solver Section") < combined.indexOf("Geometry Section"));
        QVERIFY(combined.contains("# AutoBody: Wing (1001)\n-body new body_Wing external\n-zone newp3d /data/Wing.x "));
    }
}

// A mode other than 0, 1 and 2, here 7, writes the combined text but under the "_geometry" name,
// and it does so without being told not to split.
void TestInputFileExport::otherModeIsCombinedGeometry()
{
    QVERIFY(MakeZone(QStringLiteral("Wing")));
    const QString path = m_dir->filePath(QStringLiteral("input"));
    QVERIFY(m_simulation->ExportInputFile(path, 7, {}, false, false));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("input_geometry")});
    // The reference file gets another base name, so it stands beside the first result instead of
    // replacing it.
    QVERIFY(m_simulation->ExportInputFile(path + QStringLiteral("_c"), 0, {}, true, false));
    const QByteArray combined = ExportFileBytes(path + QStringLiteral("_c"));
    // The two can only be equal because the clock is fixed and each export starts its item numbers
    // again. A count that ran on would give the second file a body 1002 where the first has 1001.
    QCOMPARE(ExportFileBytes(path + QStringLiteral("_geometry")), combined);
}

// A solver-only export, mode 2, writes no zones, bodies or phantoms, so it must leave their number
// counters where they were. The three values differ so that a mix-up between kinds would show.
void TestInputFileExport::solverFileKeepsNumbers()
{
    QVERIFY(MakeZone(QStringLiteral("Wing")));
    QVERIFY(m_simulation->SetItemNumber(CKelvoItem::kZoneKind, 17));
    QVERIFY(m_simulation->SetItemNumber(CKelvoItem::kBodyKind, 18));
    QVERIFY(m_simulation->SetItemNumber(CKelvoItem::kPhantomKind, 19));
    const QString path = m_dir->filePath(QStringLiteral("input"));
    QVERIFY(m_simulation->ExportInputFile(path, 2, {}, false, false));
    QCOMPARE(m_simulation->TakeItemNumber(CKelvoItem::kZoneKind), qint64(17));
    QCOMPARE(m_simulation->TakeItemNumber(CKelvoItem::kBodyKind), qint64(18));
    QCOMPARE(m_simulation->TakeItemNumber(CKelvoItem::kPhantomKind), qint64(19));
    QVERIFY(!ExportFileBytes(path + QStringLiteral("_solver")).contains("-zone"));
}

// ------------------------------------------------------------ names and order

void TestInputFileExport::uniqueNames()
{
    // The body is made first but named last. Names are given in file order, zones before bodies,
    // so the two zones take "W" and "W_Id2" and the body "W_Id3".
    auto *body = Make<CBody>(CKelvoItem::kBodyKind, QStringLiteral("W"));
    CZone *first = MakeZone(QStringLiteral("W"));
    CZone *second = MakeZone(QStringLiteral("W"));
    // An earlier export's appended id is not kept.
    first->SetAppendedId(9);
    QVERIFY(body && first && second);

    const QString path = m_dir->filePath(QStringLiteral("input"));
    // The second pass starts from the names the first one gave. It must arrive at the same result
    // and not count on to "W_Id4".
    for (int pass = 0; pass < 2; ++pass) {
        QVERIFY(m_simulation->ExportInputFile(path, 0, {}, true, false));
        QCOMPARE(first->GetSolverName(-1), QStringLiteral("W"));
        QCOMPARE(second->GetSolverName(-1), QStringLiteral("W_Id2"));
        QCOMPARE(body->GetSolverName(-1), QStringLiteral("W_Id3"));
        const QByteArray text = ExportFileBytes(path);
        QVERIFY(text.contains("-zone newp3d /data/W.x 1 W\n"));
        QVERIFY(text.contains("-zone newp3d /data/W.x 1 W_Id2\n"));
        // The comment line keeps the user's name while the command uses the unique one. The number
        // is 1003 because the two loose zones are written first and their own bodies take 1001 and
        // 1002.
        QVERIFY(text.contains("# Body: W (1003)\n-body new W_Id3 "));
    }

    // An excluded item keeps its id and takes no name.
    m_simulation->MakeUniqueSolverNames({first->GetItemId()});
    // -1 means no appended id. The exports above put it in place of the 9, since this zone was
    // first to claim the name. With it excluded, "W" is free again, so the second zone takes it
    // and the body moves up to "W_Id2".
    QCOMPARE(first->GetAppendedId(), qint64(-1));
    QCOMPARE(second->GetSolverName(-1), QStringLiteral("W"));
    QCOMPARE(body->GetSolverName(-1), QStringLiteral("W_Id2"));
}

// The names an export gives are no edit: a simulation saved before it is
// still saved after it, an unsaved one still unsaved.
void TestInputFileExport::savedStateKept_data()
{
    QTest::addColumn<bool>("savedBefore");
    QTest::addColumn<bool>("split");
    QTest::newRow("saved, one file") << true << false;
    QTest::newRow("saved, split files") << true << true;
    QTest::newRow("unsaved") << false << false;
}

// Compares the stored saved bytes with a fresh Save() after the export, which is how a simulation
// counts as unchanged here. If new names reached Save() but not the stored bytes, the first two
// rows would fail.
void TestInputFileExport::savedStateKept()
{
    QFETCH(bool, savedBefore);
    QFETCH(bool, split);
    CSplitPreference preference(split);
    // Two zones of one name: the export names the second "W_Id2".
    QVERIFY(MakeZone(QStringLiteral("W")) && MakeZone(QStringLiteral("W")));
    // "older" is no result of Save(), so it stands for a simulation with unsaved edits. The export
    // must not turn that state into a saved one either.
    m_simulation->SetSavedBytes(savedBefore ? m_simulation->Save() : QByteArray("older"));
    QVERIFY(m_simulation->ExportInputFile(m_dir->filePath(QStringLiteral("input")), 0, {}, false, false));
    QCOMPARE(m_simulation->GetSavedBytes() == m_simulation->Save(), savedBefore);
}

// Blocks that give the solver nothing to work on are written as they are,
// and the user is told which.
void TestInputFileExport::emptyBlocksTold_data()
{
    // An empty "told" means that no message at all is expected. The text in "kind" steers the
    // set-up in emptyBlocksTold().
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("told");
    QTest::newRow("body with its zone") << "body" << "";
    QTest::newRow("body whose zone is gone") << "bare body" << "body \"Pod\" has no zone";
    // Here the zone still exists in the simulation and is only excluded from this export. The
    // body's block is as empty as with a removed zone, so the message is the same.
    QTest::newRow("body whose zone is left out") << "excluded body" << "body \"Pod\" has no zone";
    QTest::newRow("integrator with its subject") << "integrator" << "";
    QTest::newRow("integrator whose zone is gone") << "bare integrator"
                                                   << "integrator \"Drag\" has no subject";
    // An integrator of unknown type gives no block, so there is no empty block to tell about.
    QTest::newRow("integrator of no quantity is left out whole") << "unknown integrator" << "";
}

// Builds a body or an integrator around one zone, then takes the zone away in the manner the row
// asks for. The holder is linked to the zone before that, so the export meets a reference that
// leads nowhere and not a holder that was never filled.
void TestInputFileExport::emptyBlocksTold()
{
    QFETCH(QString, kind);
    QFETCH(QString, told);
    CZone *zone = MakeZone(QStringLiteral("Ogrid"));
    QVERIFY(zone);
    QVector<qint64> excluded;
    QByteArray written;
    // The three body rows have a kind ending in "body". The integrator rows go to the other
    // branch.
    if (kind.endsWith(QLatin1String("body"))) {
        auto *body = Make<CBody>(CKelvoItem::kBodyKind, QStringLiteral("Pod"));
        QVERIFY(body);
        body->AddChild(zone->GetItemId(), false);
        if (kind == QLatin1String("bare body"))
            m_simulation->RemoveItem(zone->GetItemId(), -1);
        if (kind == QLatin1String("excluded body"))
            excluded.append(zone->GetItemId());
        written = "-body new Pod ";
    } else {
        auto *integrator = Make<CIntegrator>(CKelvoItem::kIntegratorKind, QStringLiteral("Drag"));
        QVERIFY(integrator);
        integrator->SetSubjectZone(integrator->AddSubject(), zone->GetItemId());
        if (kind == QLatin1String("bare integrator"))
            m_simulation->RemoveItem(zone->GetItemId(), -1);
        if (kind == QLatin1String("unknown integrator"))
            integrator->SetIntegratorType(99);
        // Left empty for the unknown type, which switches off the check for written text further
        // down.
        written = kind == QLatin1String("unknown integrator") ? QByteArray() : QByteArray("-force Drag ");
    }
    const QString path = m_dir->filePath(QStringLiteral("input"));
    // The last argument is false, so no success message is wanted. The message about empty blocks
    // has to come all the same.
    QVERIFY(m_simulation->ExportInputFile(path, 0, excluded, true, false));
    if (!written.isEmpty())
        QVERIFY(ExportFileBytes(path).contains(written));
    QStringList expected;
    // Both texts go into one arg() call, which fills them in together. With two calls in a row, a
    // "%2" inside the path would be taken for a placeholder.
    if (!told.isEmpty())
        expected.append(QStringLiteral("Export Input File: The input file %1 hands the solver empty blocks:\n%2")
                            .arg(path, told));
    QCOMPARE(Messages(), expected);
}

// Five forcings between the same two zones. Priorities 2, 0, 2, 1, -1 must come out as forcings 0,
// 2, 3, 1: highest first, equal ones in the order they were made, and the negative one not at all.
void TestInputFileExport::forcingsByPriority()
{
    CZone *a = MakeZone(QStringLiteral("A"));
    CZone *b = MakeZone(QStringLiteral("B"));
    QVERIFY(a && b);
    const QVector<qint64> priorities{2, 0, 2, 1, -1};
    // Each forcing joins its own pair of sides. Their blocks therefore differ, and a block's text
    // in the file identifies the forcing it came from.
    const qint64 faces[][2] = {{4, 5}, {0, 1}, {2, 3}, {5, 4}, {1, 0}};
    QList<CForcing *> forcings;
    for (int n = 0; n < priorities.size(); ++n) {
        auto *forcing = Make<CForcing>(CKelvoItem::kForcingKind, QStringLiteral("F%1").arg(n));
        QVERIFY(forcing);
        forcing->SetZone(0, a->GetItemId(), faces[n][0], IVector3D(1, 1, 1), a->GetDimensions());
        forcing->SetZone(1, b->GetItemId(), faces[n][1], IVector3D(1, 1, 1), b->GetDimensions());
        forcing->SetOverlapMethod(1);
        forcing->SetPriority(priorities.at(n));
        forcings.append(forcing);
    }
    const QString path = m_dir->filePath(QStringLiteral("input"));
    QVERIFY(m_simulation->ExportInputFile(path, 1, {}, false, false));

    QString expected;
    for (int n : {0, 2, 3, 1}) {
        const QString block = ExportBlockText(forcings.at(n));
        QVERIFY(block.startsWith(QLatin1String("-chimera force.overlap ")));
        // The export puts an empty line after each forcing's block, as in the text laid by hand
        // above.
        expected += block + QStringLiteral("\n");
    }
    const QString text = QString::fromUtf8(ExportFileBytes(path + QStringLiteral("_geometry")));
    // The end of the file is compared, which also shows that the forcings are its last part.
    QVERIFY2(text.endsWith(expected), qPrintable(text));
    // Forcing 3 joins the same axis the other way round from forcing 0, and forcing 4 from forcing
    // 1, so this text is not found by chance in a neighbour's line.
    QVERIFY(!text.contains(ExportBlockText(forcings.at(4))));
}

void TestInputFileExport::itemOrder()
{
    // Made in the reverse of the file's order.
    auto *vertex = Make<CVertex>(CKelvoItem::kVertexKind, QStringLiteral("V"));
    auto *body = Make<CBody>(CKelvoItem::kBodyKind, QStringLiteral("B"));
    auto *phantom = Make<CRegionPhantom>(CKelvoItem::kPhantomKind, QStringLiteral("R"), CPhantom::kRegionShape);
    CZone *inner = MakeZone(QStringLiteral("Inner"));
    CZone *loose = MakeZone(QStringLiteral("Loose"));
    QVERIFY(vertex && body && phantom && inner && loose);
    body->AddChild(inner->GetItemId(), false);

    // This list names the zone inside the body too, and ahead of the body. The file does not
    // follow it there: that zone is written inside the body's block.
    const QList<CKelvoItem *> items = m_simulation->GetInputFileItems();
    QCOMPARE(items.size(), 5);
    QCOMPARE(items.at(0), inner);
    QCOMPARE(items.at(1), loose);
    QCOMPARE(items.at(2), phantom);
    QCOMPARE(items.at(3), body);
    QCOMPARE(items.at(4), vertex);

    const QString path = m_dir->filePath(QStringLiteral("input"));
    QVERIFY(m_simulation->ExportInputFile(path, 1, {}, false, false));
    const QString text = QString::fromUtf8(ExportFileBytes(path + QStringLiteral("_geometry")));
    const int geometry = text.indexOf(QLatin1String("#           Geometry Section               #\n"));
    const int looseAt = text.indexOf(QLatin1String("# AutoBody: Loose"));
    const int phantomAt = text.indexOf(QLatin1String("# Phantom: R (2001)"));
    // 1002, because the loose zone comes earlier and the body made for it takes 1001.
    const int bodyAt = text.indexOf(QLatin1String("# Body: B (1002)"));
    const int innerAt = text.indexOf(QLatin1String("-zone newp3d /data/Inner.x"));
    const int vertexAt = text.indexOf(QLatin1String("-vertex V "));
    // indexOf() gives -1 for a text that is not found. As the first position must be above zero
    // and each later one larger still, one absent block breaks the chain.
    QVERIFY2(geometry > 0 && geometry < looseAt && looseAt < phantomAt && phantomAt < bodyAt && bodyAt < innerAt
                 && innerAt < vertexAt,
             qPrintable(text));
    // The zone held by the body is written once, inside the body's block.
    QCOMPARE(text.count(QLatin1String("-zone newp3d /data/Inner.x")), 1);
}

// ------------------------------------------------------------ messages and failures

void TestInputFileExport::messages_data()
{
    // The rows vary one reason for silence at a time. An empty "message" stands for no message at
    // all.
    QTest::addColumn<bool>("split");
    QTest::addColumn<bool>("batch");
    QTest::addColumn<bool>("showMessage");
    QTest::addColumn<bool>("ownDirectory");
    QTest::addColumn<QString>("message");

    // %1 is the folder the files went into.
    QTest::newRow("combined") << false << false << true << true
                              << "Export Input File: The input file was exported successfully %1/input";
    QTest::newRow("split") << true << false << true << true
                           << "Export Input File: The input file was exported successfully in directory %1 as "
                              "input_solver and input_geometry";
    // A new simulation has no directory of its own: the message still says
    // where the files are.
    QTest::newRow("split, simulation without a directory")
        << true << false << true << false
        << "Export Input File: The input file was exported successfully in directory %1 as input_solver and "
           "input_geometry";
    QTest::newRow("not asked") << false << false << false << true << "";
    // Batch mode silences the success message even when the caller asks for it.
    QTest::newRow("batch run") << true << true << true << true << "";
}

// Passes noSplit as false, so the preference alone decides between one file and two, and with that
// between the two wordings.
void TestInputFileExport::messages()
{
    QFETCH(bool, split);
    QFETCH(bool, batch);
    QFETCH(bool, showMessage);
    QFETCH(bool, ownDirectory);
    QFETCH(QString, message);

    CSplitPreference preference(split);
    m_simulation->SetBool(QStringLiteral("IsBatchMode"), batch, false);
    QString folder = m_dir->path();
    if (!ownDirectory) {
        // Without a directory of its own the simulation cannot supply the folder for the text, so
        // the message has to take it from the export path.
        m_simulation->SetString(QStringLiteral("Directory"), QString(), QString());
        folder = m_dir->filePath(QStringLiteral("chosen"));
        QVERIFY(QDir().mkpath(folder));
    }
    QVERIFY(m_simulation->ExportInputFile(QDir(folder).filePath(QStringLiteral("input")), 0, {}, false, showMessage));
    // An empty expectation must become an empty list. A list holding one empty string would ask
    // for a message without text.
    QCOMPARE(Messages(), message.isEmpty() ? QStringList() : QStringList{message.arg(QDir::toNativeSeparators(folder))});
}

// A writer that refuses in the middle of an export must leave the file of that name as it was. The
// test lays an old file, makes the zone unwritable and looks for the old bytes afterwards.
void TestInputFileExport::refusingWriterKeepsOldFile()
{
    CZone *zone = MakeZone(QStringLiteral("Wing"));
    QVERIFY(zone);
    const QString path = m_dir->filePath(QStringLiteral("input"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("a good file\n");
    }
    // A line break in the grid path would end the zone's command line.
    zone->SetGridAbsoluteFileName(QStringLiteral("/data/a\n-zone newp3d /etc/passwd"));
    QVERIFY(!m_simulation->ExportInputFile(path, 0, {}, true, true));
    QCOMPARE(ExportFileBytes(path), QByteArray("a good file\n"));
    const QStringList messages = Messages();
    QCOMPARE(messages.size(), 1);
    // The message has to name the zone, so that the user knows which item to change.
    QVERIFY2(messages.first().startsWith(QLatin1String("Write File: ")) && messages.first().contains(QLatin1String("Wing")),
             qPrintable(messages.first()));
    // Nothing but the old file may be listed: a half-written file beside it would show here.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("input")});
}

// The solver counterpart of the test above: the settings refuse, not an item. It uses a split
// export to show as well that the second file is not started.
void TestInputFileExport::refusingSolverKeepsOldFile()
{
    // Loaded before the chemistry settings are made, and checked, so that the refusal further down
    // is not due to a species list that failed to load.
    QVERIFY(LoadSolverTestSpecies());
    CSolver &solver = m_simulation->GetSolver();
    // A non-equilibrium chemistry set-up whose reaction file is missing.
    solver.SetInt64(QStringLiteral("Numerical.PhysicalModel"), 4, 0);
    solver.SetInt64(QStringLiteral("Zult.ChemicalKinetics"), 1, 0);
    solver.SetMCGPreset(3);
    solver.SetInt64(QStringLiteral("Zult.MCGPreset"), 0, 3);
    const QString path = m_dir->filePath(QStringLiteral("input"));
    {
        QFile old(path + QStringLiteral("_solver"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("a good file\n");
    }
    // There is no CSplitPreference here, so the "_solver" name rests on the default, which is to
    // split, and on other tests having put the preference back.
    QVERIFY(!m_simulation->ExportInputFile(path, 0, {}, false, true));
    QCOMPARE(ExportFileBytes(path + QStringLiteral("_solver")), QByteArray("a good file\n"));
    // The solver's own check may ask first; the export names the cause once.
    const QStringList messages = Messages().filter(QRegularExpression(QStringLiteral("^Write File: ")));
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().contains(QLatin1String("Zult.ReactionFile")), qPrintable(messages.first()));
    // The geometry file is not tried after the solver file failed.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("input_solver")});
}

// The name of the simulation is free text and goes into a comment line of the file. A line break
// kept there would let the rest, "-zone newp3d ...", start a line of its own and be read as a
// command.
void TestInputFileExport::headerNameIsOneLine()
{
    m_simulation->SetName(QStringLiteral("a\n-zone newp3d x-y"));
    const QString path = m_dir->filePath(QStringLiteral("input"));
    QVERIFY(m_simulation->ExportInputFile(path, 2, {}, false, false));
    const QByteArray text = ExportFileBytes(path + QStringLiteral("_solver"));
    // The line break becomes "?" and the hyphens are dropped: "a\n-zone newp3d x-y" reads "a?zone
    // newp3d xy". The next header line is part of the comparison, so nothing can stand between the
    // two.
    QVERIFY2(text.contains("\n#\t Simulation Name: a?zone newp3d xy\n#\t -vorna 1.30\n"), text.constData());
}

// The folder "missing" is not there and the export does not make it. The message names the file it
// could not open, with the "_solver" ending in a split export.
void TestInputFileExport::unwritablePath()
{
    QVERIFY(MakeZone(QStringLiteral("Wing")));
    const QString path = m_dir->filePath(QStringLiteral("missing/input"));
    QVERIFY(!m_simulation->ExportInputFile(path, 0, {}, true, true));
    QCOMPARE(Messages(), QStringList{QStringLiteral("Write File: Failed to open input file %1 for writing").arg(path)});

    // In a split export the geometry file is not tried after the solver file failed.
    m_environment->prompt.ClearTranscript();
    QVERIFY(!m_simulation->ExportInputFile(path, 0, {}, false, true));
    QCOMPARE(Messages(), QStringList{QStringLiteral("Write File: Failed to open input file %1_solver for writing")
                                         .arg(path)});

    // In batch mode the failure is still returned to the caller, but no message is put to the
    // user.
    m_simulation->SetBool(QStringLiteral("IsBatchMode"), true, false);
    m_environment->prompt.ClearTranscript();
    QVERIFY(!m_simulation->ExportInputFile(path, 0, {}, true, true));
    QCOMPARE(Messages(), QStringList());
}

// An empty path must fail in each mode. With an ending added it would read "_solver" or
// "_geometry", which are good relative file names, so opening the file would not be sure to fail.
void TestInputFileExport::emptyPath()
{
    QVERIFY(MakeZone(QStringLiteral("Wing")));
    for (int mode : {0, 1, 2}) {
        QVERIFY(!m_simulation->ExportInputFile(QString(), mode, {}, false, true));
        QVERIFY(!m_simulation->ExportInputFile(QString(), mode, {}, true, true));
    }
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList());
}

// The Q_OBJECT class is declared in this .cpp file, so the output of moc is included below, after
// the class it refers to.
QTEST_MAIN(TestInputFileExport)
#include "tst_inputfileexport.moc"
