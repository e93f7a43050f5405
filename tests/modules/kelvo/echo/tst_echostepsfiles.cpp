// Steps, CFL schedules, multigrid and the run's files read back from the
// echo: tables of echo snippets and the keys they leave in the solver record
// and in the zones of the running import.

#include "../kelvofixture.h"
#include "echorecordrows.h"

#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/model/solver.h"

#include <QHash>
#include <QStringList>
#include <QtTest>

#include <memory>

namespace
{
// Tells EchoRecordRows how to store and compare the text after "=" in a table entry. A key not
// listed here counts as an integer, so a new real, bool or text key has to be added before a row
// uses it.
EchoRecordRows::EKeyType StepsFilesKeyType(const QString &key)
{
    static const QHash<QString, EchoRecordRows::EKeyType> types = {
        {"Steps.UseNSResDrop", EchoRecordRows::EKeyType::Bool},
        {"Steps.SaveOverwrite", EchoRecordRows::EKeyType::Bool},
        {"Steps.NSResDrop", EchoRecordRows::EKeyType::Real},
        {"CFL.InitialMFCFL", EchoRecordRows::EKeyType::Real},
        {"CFL.InitialTurbCFL", EchoRecordRows::EKeyType::Real},
        {"CFL.InitialNeqCFL", EchoRecordRows::EKeyType::Real},
        {"1D.CFLFactor", EchoRecordRows::EKeyType::Real},
        {"Chimera.ChimeraSave", EchoRecordRows::EKeyType::Text},
        {"Chimera.ChimeraLoad", EchoRecordRows::EKeyType::Text},
        {"Chimera.WallDistanceSave", EchoRecordRows::EKeyType::Text},
        {"Chimera.WallDistanceLoad", EchoRecordRows::EKeyType::Text},
    };
    // These key names carry an axis and a level, as in 1D.MultigridCoarse1_2, so they are matched
    // by prefix. Numerical.MultigridCoarsestIterations starts differently and stays an integer.
    if (key.startsWith(QLatin1String("1D.MultigridCoarse")))
        return EchoRecordRows::EKeyType::Bool;
    return types.value(key, EchoRecordRows::EKeyType::Integer);
}

// Creates a zone and names it as the echo would. Whether it belongs to the running import depends
// only on its id, so calls before and after SetImportBaseId() give zones of different standing.
// Null when the item made is no zone.
CZone *AddStepsFilesZone(CKelvoSimulation &simulation, const QString &analyzeName)
{
    const qint64 id = simulation.CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
    auto *zone = dynamic_cast<CZone *>(simulation.GetItem(id, -1));
    if (zone)
        zone->SetAnalyzeName(analyzeName);
    return zone;
}

// "growth/iterations/cfl" of each segment, ";"-joined.
QString StepsFilesSchedule(const CSolver &solver, qint64 schedule)
{
    // The growth prints as its number; by the rows below 0 is linear, 1 exponential and 2
    // tangential. A schedule without segments gives an empty string, which compares equal to the
    // null strings in the tables.
    QStringList segments;
    for (const SCFLSegment &segment : solver.GetCFLSegments(schedule))
        segments.append(QStringLiteral("%1/%2/%3").arg(segment.growth).arg(segment.iterations).arg(segment.cfl));
    return segments.join(QLatin1Char(';'));
}

QList<SCFLSegment> StepsFilesSegments(std::initializer_list<SCFLSegment> segments)
{
    return QList<SCFLSegment>(segments);
}
} // namespace

// Each row passes through Run(): the "before" entries go into the records, an echo is built around
// the row's section, one reader of the simulation parses it, and the "after" entries are compared.
// The driver test instead puts all three sections into one echo and calls ReadExecutionSection().
// init() makes a new simulation for each row, so no key carries over.
class TestEchoStepsFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void steps_data();
    void steps();
    void multigrid_data();
    void multigrid();
    void files_data();
    void files();
    void driverRunsTheReaders();

private:
    void AddColumns();
    // "Key" names the solver record's key, "Zone:Key" a zone's.
    CDataPack *Target(const QString &entry, QString *key);
    // Takes the reader as a member pointer so that the three table tests share one body. It
    // fetches the row's columns itself, which works because QFETCH refers to the row being run,
    // not to the calling function.
    void Run(const QString &title, bool (CKelvoSimulation::*read)());

    std::unique_ptr<KelvoFixture::CEnvironment> m_environment;
    // Never deleted by this class: cleanup() just clears the pointer once m_shown, which was given
    // the simulation, is gone.
    CTestKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<KelvoFixture::CShown> m_shown;
    // Looked up by the zone part of an entry. Holds plain pointers into the simulation, so they
    // are valid no longer than it is.
    QHash<QString, CZone *> m_zones;
};

void TestEchoStepsFiles::init()
{
    m_environment = std::make_unique<KelvoFixture::CEnvironment>();
    m_simulation = new CTestKelvoSimulation;
    m_shown = std::make_unique<KelvoFixture::CShown>(m_simulation, QList<qint64>{83});
    m_zones.clear();
    m_zones.insert(QStringLiteral("Old"), AddStepsFilesZone(*m_simulation, QStringLiteral("Old")));
    // The base is the last id given out before the import. "Old" was made earlier and is not above
    // it, while "W" and "F", made next, are. Moving this line would change which zones the readers
    // may touch.
    m_simulation->SetImportBaseId(m_simulation->GetNextItemId() - 1);
    m_zones.insert(QStringLiteral("W"), AddStepsFilesZone(*m_simulation, QStringLiteral("W")));
    m_zones.insert(QStringLiteral("F"), AddStepsFilesZone(*m_simulation, QStringLiteral("F")));
}

void TestEchoStepsFiles::cleanup()
{
    // Undoes init() in reverse, with the environment last, so that it is still there while the
    // rest is torn down.
    m_shown.reset();
    m_simulation = nullptr;
    m_zones.clear();
    m_environment.reset();
}

// Splits at the first colon: "W:1D.CFLFactor" gives the record of zone W and the key
// "1D.CFLFactor", while "Steps.Iterations" has no colon and goes to the solver. A zone name that
// init() did not make gives null.
CDataPack *TestEchoStepsFiles::Target(const QString &entry, QString *key)
{
    const int colon = entry.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        *key = entry;
        return &m_simulation->GetSolver();
    }
    *key = entry.mid(colon + 1);
    return m_zones.value(entry.left(colon));
}

void TestEchoStepsFiles::AddColumns()
{
    // Entries are written "Key=value"; in "after", the value "absent" demands that the key is not
    // in the record. The columns are shared by the three tables, and steps_data() adds one more
    // for the schedules.
    QTest::addColumn<QStringList>("before");
    // Empty: an echo without the section.
    QTest::addColumn<QStringList>("section");
    QTest::addColumn<QStringList>("after");
}

void TestEchoStepsFiles::Run(const QString &title, bool (CKelvoSimulation::*read)())
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, section);
    QFETCH(QStringList, after);

    const auto target = [this](const QString &name, QString *key) { return Target(name, key); };
    // Stored before the echo is read, so a row can tell a key that the reader changed or removed
    // from one it left alone.
    QVERIFY(EchoRecordRows::StoreEntries(before, target, StepsFilesKeyType));
    QStringList echo{QStringLiteral("# Execution H-hour: 1")};
    // For an empty section the title is left out too, so the reader meets an echo that lacks the
    // section, not one whose section is empty.
    if (!section.isEmpty()) {
        echo.append(title);
        echo.append(section);
        // What follows the end marker is no part of the section.
        echo.append({QStringLiteral("#############"), QStringLiteral("#   Iterations: 77"),
                     QStringLiteral("#   backup: 9"), QStringLiteral("#   Levels: 7"), QStringLiteral("# W: cfl factor: 7")});
    }
    m_simulation->SetEchoLines(echo);
    // The readers must report success in each row, also when the section is missing or its values
    // cannot be read.
    QVERIFY((m_simulation->*read)());

    // Compares the list of entries that differ with an empty one, so a failure names the offending
    // keys instead of just reporting false.
    QCOMPARE(EchoRecordRows::MismatchedEntries(after, target, StepsFilesKeyType), QStringList());
}

void TestEchoStepsFiles::steps_data()
{
    AddColumns();
    // The three schedules after the reader, "growth/iterations/cfl" per
    // segment.
    QTest::addColumn<QStringList>("schedules");
    const QStringList none;
    const QStringList noSchedules{QString(), QString(), QString()};
    // The reader resets before it parses: both modes become 2 even without a section, while a
    // plain setting such as the 300 iterations is kept.
    QTest::newRow("no section clears the schedules, both modes 2")
        << QStringList{"CFL.TurbCFL=0", "CFL.NeqCFL=1", "Steps.Iterations=300"} << none
        << QStringList{"CFL.TurbCFL=2", "CFL.NeqCFL=2", "Steps.Iterations=300"} << noSchedules;
    // The threshold is stored without its sign, so -6 becomes 6. That is the default, hence the
    // old 4 is removed and only the flag remains; -4.5 further down is stored as 4.5.
    QTest::newRow("residual drop of -6")
        << QStringList{"Steps.NSResDrop=4"}
        << EchoRecordRows::Lines({"#   Convergence criteria for virtual time: stop at LOG(NS)@global < -6"})
        << QStringList{"Steps.UseNSResDrop=true", "Steps.NSResDrop=absent"} << noSchedules;
    QTest::newRow("residual drop needs both phrases")
        << none << EchoRecordRows::Lines({"#   Convergence criteria for virtual time: LOG(TU)@global < -6"})
        << QStringList{"Steps.UseNSResDrop=absent"} << noSchedules;
    QTest::newRow("residual drop of nan")
        << none << EchoRecordRows::Lines({"#   Convergence criteria for virtual time: LOG(NS)@global < nan"})
        << QStringList{"Steps.UseNSResDrop=absent", "Steps.NSResDrop=absent"} << noSchedules;
    QTest::newRow("residual drop of 4.5")
        << none << EchoRecordRows::Lines({"#   Convergence criteria for virtual time: LOG(NS)@global < -4.5"})
        << QStringList{"Steps.UseNSResDrop=true", "Steps.NSResDrop=4.5"} << noSchedules;
    // Blanks are taken out of the value before it is read, so "2 00" is 200. Zero and negative
    // counts are refused, which leaves the 40 steps as they were.
    QTest::newRow("iterations 0 and -5 change nothing, 200 stores")
        << QStringList{"Steps.Iterations=300", "Steps.Steps=40"}
        << EchoRecordRows::Lines({"#   Iterations: 0", "#   Steps: -5", "#   Iterations : 2 00"})
        << QStringList{"Steps.Iterations=200", "Steps.Steps=40"} << noSchedules;
    QTest::newRow("steps, 500 removes; empty and word values are unread")
        << QStringList{"Steps.Steps=40", "Steps.Iterations=300"}
        << EchoRecordRows::Lines({"#   Steps: 500", "#   Iterations:", "#   Iterations: many"})
        << QStringList{"Steps.Steps=absent", "Steps.Iterations=300"} << noSchedules;
    // A segment starts on the step its predecessor ended on: the export's
    // 100 and 100 iterations come back as they were written.
    QTest::newRow("mean-flow segments ending at 100 and 200 run 100 each")
        << none
        << EchoRecordRows::Lines({"#   CFL(MF):", "#     1 [2.5] -> 100 [5] linear", "#     100 [5] -> 200 [10] exponential"})
        << QStringList{"CFL.InitialMFCFL=2.5"} << QStringList{"0/100/5;1/100/10", QString(), QString()};
    // A segment's length is its end step less that of the line before, with 0 ahead of the first
    // line: 30 - 0 = 30, 80 - 30 = 50, 81 - 80 = 1. The start step printed in the line does not
    // enter.
    QTest::newRow("first, middle and last segments keep their lengths")
        << none
        << EchoRecordRows::Lines({"#   CFL(MF):", "#     1 [1] -> 30 [2] linear", "#     30 [2] -> 80 [4] exponential",
                                  "#     80 [4] -> 81 [5] tangential"})
        << none << QStringList{"0/30/2;1/50/4;2/1/5", QString(), QString()};
    // The const line ends before its end step counts.
    QTest::newRow("const first line sets the initial CFL only")
        << none << EchoRecordRows::Lines({"# CFL (MF) :", "#     1 [3] -> 50 [3] const", "#  50 [3] -> 80 [6] tangential"})
        << QStringList{"CFL.InitialMFCFL=3"} << QStringList{"2/80/6", QString(), QString()};
    // The initial CFL comes from the bracket of the block's first line before the growth word
    // matters, so 2 is stored although no segment follows.
    QTest::newRow("an unknown growth adds no segment")
        << none << EchoRecordRows::Lines({"#   CFL(MF):", "#     1 [2] -> 100 [5] cubic"})
        << QStringList{"CFL.InitialMFCFL=2"} << noSchedules;
    QTest::newRow("initial CFL 1 removes the key")
        << QStringList{"CFL.InitialMFCFL=4"} << EchoRecordRows::Lines({"#   CFL(MF):", "#     1 [1] -> 10 [2] linear"})
        << QStringList{"CFL.InitialMFCFL=absent"} << QStringList{"0/10/2", QString(), QString()};
    // "x" gives no segment and sets the running end step to 0, so the next line is 10 - 0 = 10
    // long.
    QTest::newRow("unreadable end step counts as 0 for the next segment")
        << none
        << EchoRecordRows::Lines({"#   CFL(MF):", "#     1 [1] -> x [2] linear", "#     x [2] -> 10 [3] linear"})
        << none << QStringList{"0/10/3", QString(), QString()};
    // Here the end step 10 can be read and is kept although the line adds nothing, so the next
    // segment has 20 - 10 = 10 iterations, not 20.
    QTest::newRow("nan final CFL adds no segment, the end step still counts")
        << none
        << EchoRecordRows::Lines({"#   CFL(MF):", "#  1 [1] -> 10 [nan] linear", "#  10 [2] -> 20 [3] linear"})
        << none << QStringList{"0/10/3", QString(), QString()};
    QTest::newRow("segment lines before any block are ignored")
        << none << EchoRecordRows::Lines({"#     1 [2] -> 100 [5] linear"}) << QStringList{"CFL.InitialMFCFL=absent"}
        << noSchedules;
    // Following the mean flow is expressed by the key's absence, next to 0 for infinite and 2 for
    // a schedule of its own. Chemistry has no block here and keeps the 2 from the reset.
    QTest::newRow("turbulence follows the mean flow")
        << QStringList{"CFL.TurbCFL=0"} << EchoRecordRows::Lines({"#   CFL(TRB):", "#     = CFL(MF)"})
        << QStringList{"CFL.TurbCFL=absent", "CFL.NeqCFL=2"} << noSchedules;
    QTest::newRow("turbulence infinite, chemistry its own")
        << none
        << EchoRecordRows::Lines({"#   CFL(TRB):", "#     Infinite", "#   CFL(NEQ):", "#     1 [0.5] -> 10 [2] linear"})
        << QStringList{"CFL.TurbCFL=0", "CFL.NeqCFL=2", "CFL.InitialNeqCFL=0.5"}
        << QStringList{QString(), QString(), "0/10/2"};
    // A new block starts counting from 0 again. If the mean flow's end step of 100 carried over,
    // the turbulence segment would be 50 - 100 = -50 iterations long.
    QTest::newRow("each block starts its steps at 1")
        << none
        << EchoRecordRows::Lines({"#   CFL(MF):", "#   1 [1] -> 100 [5] linear", "#   CFL(TRB):",
                                  "#   1 [2] -> 50 [4] linear"})
        << QStringList{"CFL.TurbCFL=2", "CFL.InitialTurbCFL=2"} << QStringList{"0/100/5", "0/50/4", QString()};
    // "Infinite" and "= CFL(MF)" set a mode only in the other blocks. Here the first adds nothing,
    // and the second is parsed as a segment from the numbers behind it.
    QTest::newRow("inside the mean-flow block those lines are segments")
        << none
        << EchoRecordRows::Lines({"#   CFL(MF):", "#   Infinite", "#   = CFL(MF) 1 [2] -> 10 [3] linear"})
        << QStringList{"CFL.InitialMFCFL=2", "CFL.TurbCFL=2"} << QStringList{"0/10/3", QString(), QString()};
    QTest::newRow("a second run of the reader replaces the schedules")
        << QStringList{"CFL.List0.0.Growth=1", "CFL.List0.0.Iteration=5", "CFL.List0.0.CFL=9"}
        << EchoRecordRows::Lines({"#   CFL(MF):", "#   1 [1] -> 20 [4] linear"}) << none
        << QStringList{"0/20/4", QString(), QString()};
    // The second length is -2147483648 - 2147483647 = -4294967295, which needs 64 bits. The end
    // steps themselves are read as 32-bit numbers, so 2147483648 in the third line is unreadable
    // and adds no segment.
    QTest::newRow("end steps near 2^31 are counted in 64 bits")
        << none
        << EchoRecordRows::Lines({"#   CFL(MF):", "#   1 [1] -> 2147483647 [4] linear",
                                  "#   1 [1] -> -2147483648 [4] linear", "#   1 [1] -> 2147483648 [4] linear"})
        << none << QStringList{"0/2147483647/4;0/-4294967295/4", QString(), QString()};
    // W takes its factor; F keeps 0.7 because a negative factor is refused. "Old" has a valid line
    // but predates the import, and a name without a zone is passed over.
    QTest::newRow("zone CFL factors")
        << QStringList{"Old:1D.CFLFactor=0.3", "F:1D.CFLFactor=0.7"}
        << EchoRecordRows::Lines({"#   W: cfl factor: 0.5", "#   F: cfl factor: -1", "#   Old: cfl factor: 0.9",
                                  "#   Nobody: cfl factor: 0.2"})
        << QStringList{"W:1D.CFLFactor=0.5", "F:1D.CFLFactor=0.7", "Old:1D.CFLFactor=0.3"} << noSchedules;
    // 0 is the lowest factor accepted. For F the 1 is the default and removes the key, and the nan
    // after it must not bring anything back.
    QTest::newRow("zone CFL factor 0 is stored, 1 and nan are not kept")
        << QStringList{"W:1D.CFLFactor=0.5", "F:1D.CFLFactor=0.7"}
        << EchoRecordRows::Lines({"#   W: cfl factor: 0", "#   F: cfl factor: 1", "#   F: cfl factor: nan"})
        << QStringList{"W:1D.CFLFactor=0", "F:1D.CFLFactor=absent"} << noSchedules;
}

void TestEchoStepsFiles::steps()
{
    QFETCH(QStringList, schedules);
    Run(QStringLiteral("## Step / Iteration ####"), &CKelvoSimulation::ReadStepIterationSection);
    const CSolver &solver = m_simulation->GetSolver();
    // The schedules are numbered mean flow, turbulence, chemistry, the same order as in the
    // "schedules" column.
    for (int schedule = 0; schedule < 3; ++schedule)
        QCOMPARE(StepsFilesSchedule(solver, schedule), schedules.value(schedule));
}

void TestEchoStepsFiles::multigrid_data()
{
    AddColumns();
    const QStringList none;
    QTest::newRow("no section changes nothing")
        << QStringList{"Numerical.MultigridLevel=3", "W:1D.MultigridLevel=2"} << none
        << QStringList{"Numerical.MultigridLevel=3", "W:1D.MultigridLevel=2"};
    // The two kinds of value differ: "1 2" loses its blank and becomes 12 levels, while of "3 5"
    // only the first word counts, giving 3.
    QTest::newRow("levels and defect correction lose their blanks, init takes a word")
        << none << EchoRecordRows::Lines({"#  Levels: 1 2", "#  Init Cycle: 3 5", "#  Defect correction: 4"})
        << QStringList{"Numerical.MultigridLevel=12", "Numerical.MultigridInitIterations=3",
                       "Numerical.MultigridDefectIterations=4"};
    QTest::newRow("defaults remove, words and 10 digits are unread")
        << QStringList{"Numerical.MultigridLevel=3", "Numerical.MultigridInitIterations=2",
                       "Numerical.MultigridDefectIterations=5"}
        << EchoRecordRows::Lines({"#  Levels: 1", "#  Init Cycle: many", "#  Defect correction: 9999999999"})
        << QStringList{"Numerical.MultigridLevel=absent", "Numerical.MultigridInitIterations=2",
                       "Numerical.MultigridDefectIterations=5"};
    QTest::newRow("main cycles: three numbers")
        << none << EchoRecordRows::Lines({"#  Main Cycles: 1, 4, 2"})
        << QStringList{"Numerical.MultigridFineToCoarseIterations=1", "Numerical.MultigridCoarsestIterations=4",
                       "Numerical.MultigridCoarseToFineIterations=2"};
    // The three counts are stored together or not at all. Each line is checked as a whole first,
    // so "1, x, 2" does not leave its readable 1 behind, and the old 5 survives all three lines.
    QTest::newRow("main cycles: two, four or an unreadable one store none")
        << QStringList{"Numerical.MultigridFineToCoarseIterations=5"}
        << EchoRecordRows::Lines({"#  Main Cycles: 1, 4", "#  Main Cycles: 1, 4, 2, 8", "#  Main Cycles: 1, x, 2"})
        << QStringList{"Numerical.MultigridFineToCoarseIterations=5", "Numerical.MultigridCoarsestIterations=absent",
                       "Numerical.MultigridCoarseToFineIterations=absent"};
    // What is stored is the number of levels, one more than the highest index: W~2 gives 3. The
    // later lines for level 0 must not lower it.
    QTest::newRow("zone levels in any order keep the highest")
        << none << EchoRecordRows::Lines({"# zone W~1", "# zone W~2", "# zone W", "# zone W~0"})
        << QStringList{"W:1D.MultigridLevel=3"};
    QTest::newRow("a zone line without a tilde is level 0")
        << none << EchoRecordRows::Lines({"# zone W", "#   Damp: No"})
        << QStringList{"W:1D.MultigridLevel=1", "W:1D.MultigridDamp=0"};
    QTest::newRow("level-0 damping other than No stores 1")
        << none << EchoRecordRows::Lines({"# zone W~0", "#   Damp: yes"}) << QStringList{"W:1D.MultigridDamp=1"};
    QTest::newRow("damping at level 1 is not read")
        << none << EchoRecordRows::Lines({"# zone W~1", "#   Damp: No"})
        << QStringList{"W:1D.MultigridDamp=absent", "W:1D.MultigridLevel=2"};
    // The key is built from the axis, 0 to 2 for i, j and k, and the level plus one, so j at level
    // 1 is Coarse1_2. The line decides all three axes: the two it does not name lose their old
    // false.
    QTest::newRow("coarsening at level 1 in j")
        << QStringList{"W:1D.MultigridCoarse0_2=false", "W:1D.MultigridCoarse2_2=false"}
        << EchoRecordRows::Lines({"# zone W~1", "#   Coarsening: do.no.coarse.in.j"})
        << QStringList{"W:1D.MultigridCoarse1_2=false", "W:1D.MultigridCoarse0_2=absent",
                       "W:1D.MultigridCoarse2_2=absent"};
    // A zone line replaces the current zone even when its zone is not part of the import.
    // Otherwise the lines below "Old" would be credited to W, the zone before it.
    QTest::newRow("coarsening of a pre-import zone, and after it, is skipped")
        << none
        << EchoRecordRows::Lines({"# zone W~1", "# zone Old~1", "#   Coarsening: do.no.coarse.in.i", "#   Damp: No"})
        << QStringList{"Old:1D.MultigridLevel=absent", "Old:1D.MultigridCoarse0_2=absent",
                       "W:1D.MultigridCoarse0_2=absent", "W:1D.MultigridDamp=absent"};
    // A level that cannot be used still closes the zone before it, so "Damp: No" does not reach W.
    // 9999999999 does not fit 32 bits, so F gets neither a level nor a coarsening key.
    QTest::newRow("a negative or 10-digit level ends the zone")
        << none
        << EchoRecordRows::Lines({"# zone W", "# zone W~-1", "#   Damp: No", "# zone F~9999999999",
                                  "#   Coarsening: do.no.coarse.in.k"})
        << QStringList{"W:1D.MultigridLevel=1", "W:1D.MultigridDamp=absent", "F:1D.MultigridLevel=absent",
                       "F:1D.MultigridCoarse2_1=absent"};
    // 2147483647 is the largest 32-bit index. Adding one for the count and for the key name has to
    // happen in 64 bits, or both would turn negative.
    QTest::newRow("the largest level counts in 64 bits")
        << none << EchoRecordRows::Lines({"# zone W~2147483647", "#   Coarsening: do.no.coarse.in.k"})
        << QStringList{"W:1D.MultigridLevel=2147483648", "W:1D.MultigridCoarse2_2147483648=false"};
}

void TestEchoStepsFiles::multigrid()
{
    Run(QStringLiteral("## Multigrid ####"), &CKelvoSimulation::ReadMultigridSection);
}

void TestEchoStepsFiles::files_data()
{
    AddColumns();
    const QStringList none;
    QTest::newRow("no section changes nothing")
        << QStringList{"Steps.SaveEvery=50", "Chimera.ChimeraLoad=/a"} << none
        << QStringList{"Steps.SaveEvery=50", "Chimera.ChimeraLoad=/a"};
    // The number is taken from in front of the arrow. The label alone decides the overwrite flag:
    // save.every stores false, save.overwrite in the next row removes the key.
    QTest::newRow("save every 50 without overwrite")
        << none << EchoRecordRows::Lines({"#   save.every: 50 -> ./restart/"})
        << QStringList{"Steps.SaveEvery=50", "Steps.SaveOverwrite=false"};
    QTest::newRow("save.overwrite 100 removes both")
        << QStringList{"Steps.SaveEvery=50", "Steps.SaveOverwrite=false"}
        << EchoRecordRows::Lines({"#   save.overwrite: 100"})
        << QStringList{"Steps.SaveEvery=absent", "Steps.SaveOverwrite=absent"};
    // The flag changes only along with a readable interval. If it were set from the label first,
    // these lines would remove the stored false.
    QTest::newRow("an unreadable or 33-bit save interval sets nothing")
        << QStringList{"Steps.SaveEvery=50", "Steps.SaveOverwrite=false"}
        << EchoRecordRows::Lines({"#   save.overwrite: often", "#   save.overwrite: 4294967296", "#   save.overwrite:"})
        << QStringList{"Steps.SaveEvery=50", "Steps.SaveOverwrite=false"};
    // The last word of the value is read, so "keep 3" gives 3. The label has to be exactly
    // "backup", which keeps the 8 of "backups" out.
    QTest::newRow("backup takes the last word, 1 removes")
        << QStringList{"Steps.BackupAmount=5"} << EchoRecordRows::Lines({"#   backup: keep 3", "#   backups: 8"})
        << QStringList{"Steps.BackupAmount=3"};
    QTest::newRow("backup of 1, of nothing, of 33 bits")
        << QStringList{"Steps.BackupAmount=5"}
        << EchoRecordRows::Lines({"#   backup: 4294967296", "#   backup:", "#   backup: keep 1"})
        << QStringList{"Steps.BackupAmount=absent"};
    // A line is a save when that word stands before the arrow and a load otherwise, so "read"
    // works as well as "load". Blanks around the path are trimmed.
    QTest::newRow("chimera save and load")
        << none << EchoRecordRows::Lines({"#   chimera: save -> /r/c", "#   chimera: read -> /r/d "})
        << QStringList{"Chimera.ChimeraSave=/r/c", "Chimera.ChimeraLoad=/r/d"};
    // The path is whatever follows the arrow in the line. Taken from the usual label and value
    // split it would end at the next colon, leaving just "D".
    QTest::newRow("a path keeps its colons")
        << none << EchoRecordRows::Lines({"#   chimera: load -> D:/runs/c", "# wall.distance: save -> C:/w:x"})
        << QStringList{"Chimera.ChimeraLoad=D:/runs/c", "Chimera.WallDistanceSave=C:/w:x"};
    QTest::newRow("chimera must equal the label, wall.distance be in it")
        << none
        << EchoRecordRows::Lines({"#   chimeras: save -> /r/c", "#   my.wall.distance.file: load -> /r/w"})
        << QStringList{"Chimera.ChimeraSave=absent", "Chimera.WallDistanceLoad=/r/w"};
    // Three ways to have no usable entry: no word before the arrow, nothing but blanks after it,
    // and no arrow at all. Each leaves the old path standing.
    QTest::newRow("no path: arrow first, blanks after, no arrow")
        << QStringList{"Chimera.ChimeraSave=/x", "Chimera.ChimeraLoad=/y"}
        << EchoRecordRows::Lines({"#   chimera:->/r/c", "#   chimera: save ->   ", "#   chimera: load /r/c"})
        << QStringList{"Chimera.ChimeraSave=/x", "Chimera.ChimeraLoad=/y"};
    // "saved" contains "save" but is another word, so the line falls through to the load key.
    QTest::newRow("save must be a word of its own")
        << none << EchoRecordRows::Lines({"#   wall.distance: saved -> /r/w"})
        << QStringList{"Chimera.WallDistanceLoad=/r/w", "Chimera.WallDistanceSave=absent"};
}

void TestEchoStepsFiles::files()
{
    Run(QStringLiteral("## Files & Folders ####"), &CKelvoSimulation::ReadFilesAndFoldersSection);
}

// Runs one echo with all three sections through the driver, so it shows that each reader is
// reached. The huge counts and very long lines also make it a test of size: runs of 10000 tildes
// and dashes and 10000 schedule lines.
void TestEchoStepsFiles::driverRunsTheReaders()
{
    CSolver &solver = m_simulation->GetSolver();
    // Gives the turbulence schedule a segment that the echo does not mention, so that finding it
    // empty at the end proves the reset took place.
    solver.SetCFLSegments(CSolver::CFLSchedule_Turbulence, StepsFilesSegments({{0, 10, 2.0}}));
    QStringList echo{QStringLiteral("# Execution H-hour: 1"), QStringLiteral("## Multigrid ####"),
                     QStringLiteral("#  Levels: 3"), QStringLiteral("# zone ") + QString(10000, QLatin1Char('~')),
                     QStringLiteral("#############"), QStringLiteral("## Step / Iteration ####"),
                     QStringLiteral("#   CFL(MF):")};
    // Line n runs from step n to n + 1. The first segment is therefore 2 - 0 = 2 iterations long
    // and the last 10001 - 10000 = 1, as checked below.
    for (int n = 1; n <= 10000; ++n)
        echo.append(QStringLiteral("#   %1 [1] -> %2 [2] linear").arg(n).arg(n + 1));
    // The run of dashes ends in "->", so the arrow is its last dash with the ">" behind it, and
    // the path is still "/r".
    echo.append({QStringLiteral("#############"), QStringLiteral("## Files & Folders ####"),
                 QStringLiteral("#   chimera: save ") + QString(10000, QLatin1Char('-')) + QStringLiteral("> /r"),
                 QStringLiteral("#   backup: 2"), QStringLiteral("#############")});
    m_simulation->SetEchoLines(echo);
    QVERIFY(m_simulation->ReadExecutionSection());
    QCOMPARE(solver.GetMultigridLevel(), qint64(3));
    const QList<SCFLSegment> segments = solver.GetCFLSegments(CSolver::CFLSchedule_MeanFlow);
    QCOMPARE(segments.size(), 10000);
    QCOMPARE(segments.first().iterations, qint64(2));
    QCOMPARE(segments.last().iterations, qint64(1));
    QVERIFY(solver.GetCFLSegments(CSolver::CFLSchedule_Turbulence).isEmpty());
    QCOMPARE(solver.GetTurbCFL(), qint64(2));
    // The fallback 1 differs from the expected 2, so the check passes only if the key was really
    // stored.
    QCOMPARE(solver.GetInt64(QStringLiteral("Steps.BackupAmount"), 1), qint64(2));
    QCOMPARE(solver.GetString(QStringLiteral("Chimera.ChimeraSave"), QString()), QStringLiteral("/r"));
}

QTEST_MAIN(TestEchoStepsFiles)
#include "tst_echostepsfiles.moc"
