// The solver part of the Kelvo input file: the frame of sub-sections in the
// export modes, and the output and log blocks over zones, crops, left-handed
// grids and the partial-export list.

#include "kelvofixture.h"

#include "model/solverfixture.h"
#include "model/solverlinesfixture.h"

#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/model/helplists.h"
#include "modules/kelvo/solversection.h"

#include <QtTest>

namespace
{
using namespace KelvoFixture;

const qint64 kSectionViewer = 91;

// Scope ids of the table rows that stand for the zones the fixture makes.
const qint64 kPlainZoneScope = -100;
const qint64 kCroppedZoneScope = -101;
const qint64 kPartialZoneScope = -102;
const qint64 kLeftZoneScope = -103;
// ScopeId() hands this number on as it is, so a row can store the id of an item that does not
// exist. The four numbers above must stay clear of -1, -2, -3 and 0, which the rows use with
// meanings of their own.
const qint64 kMissingItemScope = 4242;

// The vocabularies: slot 1 and slot 2 differ so that the slot taken shows.
const QStringList kLogNamesSlot1 = {QStringLiteral("default"), QStringLiteral("ITIME"), QStringLiteral("STIME"),
                                    QStringLiteral("cl")};
// Shares just "default" with slot 1: "cl" is known in slot 1 alone and "cd" here alone. A row that
// stores both and expects one of them therefore shows which slot was read.
const QStringList kLogNamesSlot2 = {QStringLiteral("default"), QStringLiteral("cd")};
const QStringList kOutputNamesSlot1 = {QStringLiteral("VORNA.ERR"), QStringLiteral("xyzb"), QStringLiteral("p"),
                                       QStringLiteral("mach")};
// Has no name in common with slot 1, so "p" and "rho" stored together come out as "p" from slot 1
// and as "rho" from slot 2.
const QStringList kOutputNamesSlot2 = {QStringLiteral("rho")};

// Runs a writer against a stream held in memory. The text comes back whether the writer reported
// success or not, so the refusal tests can look at what was written before the writer gave up. The
// result pointer must not be null.
QString SolverSectionText(const std::function<bool(QTextStream &)> &write, bool *result)
{
    QString text;
    // The stream keeps the address of the string, so the string is declared first and outlives it.
    QTextStream out(&text);
    *result = write(out);
    out.flush();
    return text;
}

// Each debug-log message with its stamps cut off.
QStringList ProgressMessages(const QStringList &lines)
{
    // Doubles as state for the loop: while it is empty, a line with " T: " alone is accepted,
    // afterwards " DT: " is required too. The blank before the T matters, since " DT: " by itself
    // does not contain " T: ".
    QStringList messages;
    for (const QString &line : lines) {
        // The first stamped message has no earlier one to measure from.
        if (!line.contains(QLatin1String(" T: ")) || (!messages.isEmpty() && !line.contains(QLatin1String(" DT: "))))
            continue;
        // Cuts at the first stamp, so "Start Exporting Solver Data - CFL T: 5 DT: 2" becomes
        // "Start Exporting Solver Data - CFL".
        QString message = line.left(line.indexOf(QLatin1String(" T: ")));
        // qDebug() puts quotes around a QString. A closing quote after the stamps went with the
        // cut, which leaves the opening one to remove.
        if (message.startsWith(QLatin1Char('"')))
            message.remove(0, 1);
        messages.append(message);
    }
    return messages;
}
} // namespace

// Qt Test runs init() and cleanup() around each data row, so a row starts with a new simulation
// and may change the solver freely. The name lists are the exception: they are set once for the
// whole run. Most tests store values under solver keys, let one of the section writers fill a
// string, and compare it whole with the expected text.
class TestSolverSection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void modes_data();
    void modes();
    void noSimulation();
    void outputAddedBesideOutOfOrderIds();
    void chemistryRefusal();
    void progressMessages_data();
    void progressMessages();
    void logBlock_data();
    void logBlock();
    void outputBlock_data();
    void outputBlock();
    void storedKeywordOutsideTable_data();
    void storedKeywordOutsideTable();
    void refusedName_data();
    void refusedName();

private:
    CZone *MakeZone(const QString &name, const IVector3D &dims, bool rightHanded);
    qint64 ScopeId(qint64 rowScope) const;
    QString Expand(QString text) const;

    std::unique_ptr<CEnvironment> m_environment;
    // Not deleted by this class: cleanup() just drops the pointer, between letting go of m_shown
    // and of the environment.
    CTestKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
    // The four zones are looked up in the simulation by init() and are not owned here. cleanup()
    // does not clear them, so they may be used from init() up to cleanup() and not beyond.
    CZone *m_plainZone = nullptr;
    CZone *m_croppedZone = nullptr;
    CZone *m_partialZone = nullptr;
    CZone *m_leftZone = nullptr;
};

// Whether a parameter counts as known is decided by these lists, so the expected texts depend on
// them. "nosuch" stands in none of them and has to vanish from the written text.
void TestSolverSection::initTestCase()
{
    QVERIFY(SetHelpList(HelpList_LogParameterNames, 1, kLogNamesSlot1));
    QVERIFY(SetHelpList(HelpList_LogParameterNames, 2, kLogNamesSlot2));
    QVERIFY(SetHelpList(HelpList_OutputParameterNames, 1, kOutputNamesSlot1));
    QVERIFY(SetHelpList(HelpList_OutputParameterNames, 2, kOutputNamesSlot2));
}

// Empties the lists again for the slots from 1 up to HelpSlotCount - 1, which takes in the two
// that initTestCase() filled. Slot 0 is left alone.
void TestSolverSection::cleanupTestCase()
{
    for (int slot = 1; slot < HelpSlotCount; ++slot) {
        SetHelpList(HelpList_LogParameterNames, slot, QStringList());
        SetHelpList(HelpList_OutputParameterNames, slot, QStringList());
    }
}

// Creates an item of the zone kind and sets it up, or returns null if no zone came of it. QVERIFY
// cannot be used in here, because on failure it returns without a value; init() checks the
// pointers instead.
CZone *TestSolverSection::MakeZone(const QString &name, const IVector3D &dims, bool rightHanded)
{
    const qint64 id = m_simulation->CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
    // The cast gives null for a null pointer as well as for an item of another type, so the one
    // check below covers both.
    auto *zone = dynamic_cast<CZone *>(m_simulation->GetItem(id, -1));
    if (zone) {
        zone->SetNamePart(name, 0);
        zone->SetDimensions(dims);
        zone->SetBool(QStringLiteral("Grid.IsRHS"), rightHanded, true);
    }
    return zone;
}

// Builds the state for one row: the environment first, then the simulation, then the zones inside
// it. cleanup() takes things down in the opposite order.
void TestSolverSection::init()
{
    m_environment = std::make_unique<CEnvironment>();
    m_simulation = new CTestKelvoSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kSectionViewer});
    // The expected ranges are worked out from this size: i runs from 1 to 41, j from 1 to 21 and k
    // from 1 to 11. Changing it means changing the index rows of outputBlock_data().
    const IVector3D dims(41, 21, 11);
    m_plainZone = MakeZone(QStringLiteral("wing"), dims, true);
    m_croppedZone = MakeZone(QStringLiteral("fuselage"), dims, true);
    m_partialZone = MakeZone(QStringLiteral("tail"), dims, true);
    m_leftZone = MakeZone(QStringLiteral("flap"), dims, false);
    // ScopeId() and Expand() use the zones without checking them. A failure here keeps Qt Test
    // from running the test function with a null zone.
    QVERIFY(m_plainZone && m_croppedZone && m_partialZone && m_leftZone);
    // The first list holds the low corners, the second the high ones. Boxes 1 and 2 split the zone
    // along i, into 1 to 20 and 21 to 41, at full height. Box 3 spans all of i but just k 1 to 6,
    // so it overlaps the other two there and is missed by a range at k = 8.
    QVERIFY(m_croppedZone->SetCrops({IVector3D(1, 1, 1), IVector3D(21, 1, 1), IVector3D(1, 1, 1)},
                                    {IVector3D(20, 21, 11), IVector3D(41, 21, 11), IVector3D(41, 21, 6)},
                                    {-1, -1, -1}));
}

// m_shown was made from the simulation, so it is let go while the rest still stands; the
// environment goes last.
void TestSolverSection::cleanup()
{
    m_shown.reset();
    m_simulation = nullptr;
    m_environment.reset();
}

// Turns a row's placeholder into the id of the zone it stands for. Rows cannot hold the real ids,
// because Qt Test calls a _data function before init() has made the zones. Numbers without a zone,
// such as -1 or 4242, pass through unchanged.
qint64 TestSolverSection::ScopeId(qint64 rowScope) const
{
    switch (rowScope) {
    case kPlainZoneScope:
        return m_plainZone->GetItemId();
    case kCroppedZoneScope:
        return m_croppedZone->GetItemId();
    case kPartialZoneScope:
        return m_partialZone->GetItemId();
    case kLeftZoneScope:
        return m_leftZone->GetItemId();
    default:
        return rowScope;
    }
}

// "%Z" the plain zone, "%L" the left-handed one, "%C1".."%C3" the crops.
QString TestSolverSection::Expand(QString text) const
{
    // The names are asked for at run time, for the same reason as the ids in ScopeId(). Index -1
    // gives the name used for a zone as a whole, while 0 to 2 give the names of its crops.
    text.replace(QLatin1String("%Z"), m_plainZone->GetSolverName(-1));
    text.replace(QLatin1String("%L"), m_leftZone->GetSolverName(-1));
    // Crops count from 0 in the code and from 1 in the rows, so b = 0 fills "%C1". arg() replaces
    // the "%1" of the pattern and leaves "%C" as it is.
    for (int b = 0; b < 3; ++b)
        text.replace(QStringLiteral("%C%1").arg(b + 1), m_croppedZone->GetSolverName(b));
    return text;
}

// The expected text is put together from three pieces, so the rows also state how the modes
// relate: combined is head, output and log blocks, then tail; geometry is the middle piece alone;
// solver is head and tail joined without it.
void TestSolverSection::modes_data()
{
    QTest::addColumn<qint64>("mode");
    QTest::addColumn<QString>("expected");

    // What an untouched simulation writes: two outputs, one on cells and one on nodes, and one
    // log. Their parameters must be in the slot 1 lists, or they would be dropped and the text
    // would differ.
    const QString outputAndLog = QStringLiteral(
        "\n#----------------------#\n#     Output Files     #\n#----------------------#\n\n"
        "-p3d global_c cell  VORNA.ERR combined.fn\n\tglobal\ndo end\n"
        "-p3d global_n node  xyzb combined.fn\n\tglobal\ndo end\n"
        "\n#----------------------#\n#      Log Files       #\n#----------------------#\n\n"
        "-log global per.iter\n\tdefault\n\tITIME@global\n\tSTIME@global\n");
    // The tolerance is the double nearest to 1e-8 printed with 20 significant digits, so a change
    // of number format or precision breaks this comparison. The piece ends with the bare Cutoff
    // heading, which has no lines under it at the default settings.
    const QString head = QStringLiteral(
        "\n\n############################################\n"
        "#            Solver Section                #\n"
        "############################################\n\n\n"
        "\n#---------------#\n#   Execution   #\n#---------------#\n\n"
        "-sim detect.tolerance 1.0000000000000000209e-08\n-sim detect yes\n-sim bc noslip\n"
        "\n#--------------------#\n#   Flow Condition   #\n#--------------------#\n\n"
        "-solve mach 0.4\n-solve alpha 0\n-solve beta 0\n-solve p 101325\n-solve T 288\n"
        "\n#----------------------#\n#   Numerical Scheme   #\n#----------------------#\n\n"
        "-solve equationset turbulent\n-solve scheme lgs\n-solve order uw3\n-solve limiter vanalbada\n"
        "-solve convrhs hllc.davis\n-solve convjacs hllc\n"
        "\n#----------------------#\n#      Turbulence      #\n#----------------------#\n\n"
        "-solve model.tu tnt\n-solve visgrad thin.metrics\n"
        "\n#----------------------#\n#  Steps & Iterations  #\n#----------------------#\n\n"
        "-solve iters 500\n-sim backup 1 ./backup/\n-sim save.overwrite 100 ./restart/\n"
        "\n#----------------------#\n#         CFL          #\n#----------------------#\n\n"
        "-solve cfl 1\n-solve cfl.tu finite\n"
        "\n#----------------------#\n#       Cutoff         #\n#----------------------#\n\n");
    // In combined mode the output and log blocks stand before this piece, between Cutoff and
    // Reference Values.
    const QString tail = QStringLiteral(
        "\n#----------------------#\n#   Reference Values   #\n#----------------------#\n\n"
        "\n#----------------------#\n#        Chimera       #\n#----------------------#\n\n"
        "-sim chimera surface.cut far\n");
    // Qt Test compares the type of each value with that of its column at run time, so the
    // enumerator is cast to qint64 and the joined text is made a QString.
    QTest::newRow("combined") << qint64(InputSectionMode_Combined) << QString(head + outputAndLog + tail);
    QTest::newRow("geometry") << qint64(InputSectionMode_Geometry) << outputAndLog;
    QTest::newRow("solver") << qint64(InputSectionMode_Solver) << QString(head + tail);
}

// Changes nothing in the solver, so this test pins down the default settings as well as the order
// of the sub-sections.
void TestSolverSection::modes()
{
    QFETCH(qint64, mode);
    QFETCH(QString, expected);
    const CSolver &solver = m_simulation->GetSolver();
    bool written = false;
    const QString text = SolverSectionText(
        [&](QTextStream &out) { return WriteInputSection(solver, out, {}, mode, QStringLiteral("/unused")); },
        &written);
    QVERIFY(written);
    QCOMPARE(text, expected);
}

// A solver made outside a simulation must be refused in all three modes, with a reason given and
// before the first heading is written. chemistryRefusal() shows the other case, where the refusal
// comes midway and the earlier text stays.
void TestSolverSection::noSimulation()
{
    CSolver orphan;
    orphan.InitDefaults();
    for (qint64 mode : {0, 1, 2}) {
        // Starts as the opposite of the outcome wanted; SolverSectionText() overwrites it with
        // what the writer returned.
        bool written = true;
        QString error;
        const QString text = SolverSectionText(
            [&](QTextStream &out) { return WriteInputSection(orphan, out, {}, mode, QString(), &error); }, &written);
        QVERIFY(!written);
        QVERIFY(text.isEmpty());
        QVERIFY(!error.isEmpty());
    }
}

// A loaded record may hold its outputs out of id order; a new output must
// not take the id of one of them, or that output's lines are lost.
void TestSolverSection::outputAddedBesideOutOfOrderIds()
{
    CSolver &solver = m_simulation->GetSolver();
    solver.RemoveSubPack(QStringLiteral("Output"));
    // Storing id 1 before id 0 makes the last stored id the lower one. Counting on from it would
    // give 0 + 1 = 1, which "second" already has.
    for (const qint64 id : {1, 0}) {
        const QString base = QStringLiteral("Output.%1.").arg(id);
        solver.SetString(base + QStringLiteral("Junk"), QStringLiteral("Junk"), QString());
        solver.SetString(base + QStringLiteral("Name"), id == 1 ? QStringLiteral("second") : QStringLiteral("first"),
                         QString());
        solver.SetStringList(base + QStringLiteral("ParameterList"), {QStringLiteral("p")}, QStringList());
        // Gives the output a data entry. An output without one writes nothing at all, as the row
        // "no data entry" in outputBlock_data() shows.
        solver.SetString(base + QStringLiteral("Data.0.Junk"), QStringLiteral("Junk"), QString());
    }
    // The return value is a position in the list, which is what the two setters below take. It is
    // not the id used in the keys.
    const qint64 added = solver.AddOutput(true);
    solver.SetOutputName(added, QStringLiteral("added"));
    solver.SetOutputParameterList(added, {QStringLiteral("mach")});
    QCOMPARE(solver.GetOutputCount(), Q_INT64_C(3));

    bool written = false;
    const QString text = SolverSectionText(
        [&](QTextStream &out) { return WriteInputSection(solver, out, {}, InputSectionMode_Geometry, QString()); },
        &written);
    QVERIFY(written);
    // The cut falls in the middle of the log heading, after its upper rule. That is why the
    // expected text ends with a line of dashes that belongs to no output.
    const QString outputs = text.left(text.indexOf(QLatin1String("#      Log Files       #")));
    // Outputs are written in stored order and not by id: id 1, then id 0, then the new one. Had
    // the new output taken over an id, one of the three names would be missing.
    QCOMPARE(outputs, QStringLiteral("\n#----------------------#\n#     Output Files     #\n"
                                     "#----------------------#\n\n"
                                     "-p3d second node  p combined.fn\n\tglobal\ndo end\n"
                                     "-p3d first node  p combined.fn\n\tglobal\ndo end\n"
                                     "-p3d added node  mach combined.fn\n\tglobal\ndo end\n"
                                     "\n#----------------------#\n"));
}

// A refusal in the middle of the section: the writer returns false and names the key at fault, but
// does not take back what it has already written.
void TestSolverSection::chemistryRefusal()
{
    QVERIFY(LoadSolverTestSpecies());
    CSolver &solver = m_simulation->GetSolver();
    solver.SetInt64(QStringLiteral("Numerical.PhysicalModel"), 4, 0);
    // A sound species set first, then the Custom preset without its file,
    // with non-equilibrium kinetics, which read the reactions.
    solver.SetMCGPreset(3);
    solver.SetInt64(QStringLiteral("Zult.MCGPreset"), 0, 3);
    solver.SetInt64(QStringLiteral("Zult.ChemicalKinetics"), 1, 0);
    bool written = true;
    QString error;
    const QString text = SolverSectionText(
        [&](QTextStream &out) { return WriteInputSection(solver, out, {}, 0, QString(), &error); }, &written);
    QVERIFY(!written);
    QVERIFY2(error.contains(QLatin1String("Zult.ReactionFile")), qPrintable(error));
    QVERIFY(text.contains(QLatin1String("#         MCG          #")));
    // Nothing after the refusal reaches the stream.
    QVERIFY(!text.contains(QLatin1String("Steps & Iterations")));
    // The whole test, loading the species included, must leave exactly one entry in the transcript
    // of the prompt.
    QCOMPARE(m_environment->prompt.Transcript().size(), 1);
}

void TestSolverSection::progressMessages_data()
{
    QTest::addColumn<qint64>("mode");
    QTest::addColumn<QStringList>("steps");
    const QStringList solverSteps = {QStringLiteral("EXECUTION"), QStringLiteral("FLOW CONDITION"),
                                     QStringLiteral("Numerical Scheme"), QStringLiteral("Turbulence"),
                                     QStringLiteral("MCG"), QStringLiteral("Steps & Iterations"),
                                     QStringLiteral("CFL"), QStringLiteral("Cutoff"),
                                     QStringLiteral("Output Files"), QStringLiteral("Reference Values"),
                                     QStringLiteral("Chimera"), QStringLiteral("Finished")};
    // Combined and solver mode share one list. It names "Output Files" for solver mode too,
    // although modes_data() expects no output block there, and it has no entry for the log files.
    QTest::newRow("combined") << qint64(0) << solverSteps;
    // Geometry mode has messages of its own, in capitals and without a closing "Finished". The
    // comparison is exact, so the case matters.
    QTest::newRow("geometry") << qint64(1) << QStringList{QStringLiteral("OUTPUT FILES"), QStringLiteral("LOG FILES")};
    QTest::newRow("solver") << qint64(2) << solverSteps;
}

void TestSolverSection::progressMessages()
{
    QFETCH(qint64, mode);
    QFETCH(QStringList, steps);
    // Unsteady and laminar: the messages of skipped sub-sections still come.
    CSolver &solver = m_simulation->GetSolver();
    solver.SetInt64(QStringLiteral("Numerical.EquationSet"), 1, 0);
    solver.SetInt64(QStringLiteral("Numerical.TimeMarching"), 2, 0);
    // Made before the first write, so that no message is missed. The captured lines are reached
    // through a static function, hence the explicit clear further down.
    CDebugLogCapture log;
    QString text;
    QTextStream out(&text);
    QVERIFY(WriteInputSection(solver, out, {}, mode, QString()));
    QStringList expected;
    // qAsConst() keeps the loop from detaching the shared list.
    for (const QString &step : qAsConst(steps))
        expected.append(QStringLiteral("Start Exporting Solver Data - ") + step);
    // Compares the whole list, so a message that is missing, added or out of order fails the row.
    QCOMPARE(ProgressMessages(CDebugLogCapture::Lines()), expected);
    // They are level-2 messages: a log at level 1 does not get them.
    CDebugLogCapture::Lines().clear();
    // The lines of the first run had to be cleared before this, or the search for "Start
    // Exporting" below would find them again.
    CDebugLog::Instance()->SetLevelFunction([]() -> qint64 { return 1; });
    // Writes into the same stream, so the text now holds both runs and the checks at the end cover
    // the two together.
    QVERIFY(WriteInputSection(solver, out, {}, mode, QString()));
    QVERIFY(!CDebugLogCapture::Lines().join(QLatin1Char('\n')).contains(QLatin1String("Start Exporting")));
    out.flush();
    // Geometry mode has neither of these sub-sections under any settings tested here, so the check
    // would say nothing about skipping them.
    if (mode != 1) {
        QVERIFY(!text.contains(QLatin1String("Turbulence      #")));
        QVERIFY(!text.contains(QLatin1String("#         CFL          #")));
    }
}

void TestSolverSection::logBlock_data()
{
    // Parameters and scopes are two lists matched by index. The expected text may hold the
    // placeholders that Expand() fills in.
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("writeEvery");
    QTest::addColumn<qint64>("multigrid");
    QTest::addColumn<bool>("pexal");
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<QVector<qint64>>("scopes");
    QTest::addColumn<QString>("expected");

    const QStringList ditime = {QStringLiteral("default"), QStringLiteral("ITIME")};
    const QVector<qint64> global2 = {-1, -1};
    QTest::newRow("every step") << "a" << qint64(1) << qint64(3) << false << ditime << global2
                                << "-log a per.step\n\tdefault\n\tITIME@global\n";
    // This row and the next differ in the multigrid level alone: the same stored value 2 gives
    // "per.iter" on one level and "per.cycle" on three. The row above shows that value 1 stays
    // "per.step" even on three levels.
    QTest::newRow("cycle on one level") << "a" << qint64(2) << qint64(1) << false << ditime << global2
                                        << "-log a per.iter\n\tdefault\n\tITIME@global\n";
    QTest::newRow("cycle on three levels") << "a" << qint64(2) << qint64(3) << false << ditime << global2
                                           << "-log a per.cycle\n\tdefault\n\tITIME@global\n";
    // The special scopes: -1 is written as "global", -2 as "all.zones" and, further down, -3 as
    // "all.bodies".
    QTest::newRow("all zones") << "a" << qint64(0) << qint64(1) << false << QStringList{"cl"}
                               << QVector<qint64>{-2} << "-log a per.iter\n\tcl@all.zones\n";
    QTest::newRow("zone") << "a" << qint64(0) << qint64(1) << false << QStringList{"cl"}
                          << QVector<qint64>{kPlainZoneScope} << "-log a per.iter\n\tcl@%Z\n";
    // A column over a cropped zone is repeated for each of its crops, but "default" takes no scope
    // and is written once.
    QTest::newRow("cropped zone") << "a" << qint64(0) << qint64(1) << false
                                  << QStringList{"default", "cl"}
                                  << QVector<qint64>{kCroppedZoneScope, kCroppedZoneScope}
                                  << "-log a per.iter\n\tdefault\n\tcl@%C1\n\tcl@%C2\n\tcl@%C3\n";
    // logBlock() passes the id of this zone in the partial-export list, so its column is dropped
    // while the one next to it stays.
    QTest::newRow("partial item left out") << "a" << qint64(0) << qint64(1) << false
                                           << QStringList{"cl", "cl"}
                                           << QVector<qint64>{kPartialZoneScope, -3}
                                           << "-log a per.iter\n\tcl@all.bodies\n";
    // In a log an id without an item falls back to "global". An output treats it differently:
    // there the data entry is dropped.
    QTest::newRow("id naming no item") << "a" << qint64(0) << qint64(1) << false << QStringList{"cl"}
                                       << QVector<qint64>{kMissingItemScope} << "-log a per.iter\n\tcl@global\n";
    // A stored empty name is kept as it is, which leaves two blanks in a row after "-log".
    QTest::newRow("empty name") << "" << qint64(0) << qint64(1) << false << QStringList{"ITIME"}
                                << QVector<qint64>{-1} << "-log  per.iter\n\tITIME@global\n";
    // One column goes for its unknown name, the other for its zone. With no column left the "-log"
    // line is not written either.
    QTest::newRow("every column left out") << "a" << qint64(0) << qint64(1) << false
                                           << QStringList{"nosuch", "cl"}
                                           << QVector<qint64>{-1, kPartialZoneScope} << "";
    QTest::newRow("no scopes") << "a" << qint64(0) << qint64(1) << false << QStringList{"default"}
                               << QVector<qint64>{} << "";
    // The shorter list sets the number of columns: one parameter against three scopes gives one
    // column, with the first scope. By the same rule the row above, with no scopes, gives none.
    QTest::newRow("fewer parameters than scopes") << "a" << qint64(0) << qint64(1) << false
                                                  << QStringList{"ITIME"} << QVector<qint64>{-1, -2, -3}
                                                  << "-log a per.iter\n\tITIME@global\n";
    QTest::newRow("slot 2 with the other solver") << "a" << qint64(0) << qint64(1) << true
                                                  << QStringList{"cl", "cd"} << QVector<qint64>{-1, -1}
                                                  << "-log a per.iter\n\tcd@global\n";
}

// Rewrites the log that the simulation starts with and writes that one block, without the headings
// around it.
void TestSolverSection::logBlock()
{
    QFETCH(QString, name);
    QFETCH(qint64, writeEvery);
    QFETCH(qint64, multigrid);
    QFETCH(bool, pexal);
    QFETCH(QStringList, parameters);
    QFETCH(QVector<qint64>, scopes);
    QFETCH(QString, expected);

    CSolver &solver = m_simulation->GetSolver();
    // Keys are built from the stored id, whereas WriteLogSection() below takes the position, here
    // 0.
    const QString base = QStringLiteral("Log.%1.").arg(solver.GetLogId(0));
    // The last argument is a text that no row expects, so the comparison would fail if it ever
    // ended up as the name.
    solver.SetString(base + QStringLiteral("Name"), name, QStringLiteral("unused default"));
    solver.SetInt64(base + QStringLiteral("WriteEvery"), writeEvery, -1);
    solver.SetInt64(QStringLiteral("Numerical.MultigridLevel"), multigrid, -1);
    solver.SetBool(QStringLiteral("Numerical.IsRunningPexal"), pexal, false);
    QVector<qint64> scopeIds;
    for (qint64 scope : qAsConst(scopes))
        scopeIds.append(ScopeId(scope));
    // Stored directly: the list setters keep the two lists of equal length.
    solver.SetStringList(base + QStringLiteral("ParameterList"), parameters, QStringList{QStringLiteral("x")});
    solver.SetInt64List(base + QStringLiteral("ScopeIdList"), scopeIds, QVector<qint64>{-77});

    bool written = false;
    // The list is the same for all rows, but it matters just where a row uses the partial zone.
    // 555 is there as a second entry that no row refers to.
    const QString text = SolverSectionText(
        [&](QTextStream &out) { return WriteLogSection(solver, 0, out, {m_partialZone->GetItemId(), 555}); },
        &written);
    QVERIFY(written);
    QCOMPARE(text, Expand(expected));
}

void TestSolverSection::outputBlock_data()
{
    // As the rows show, type 0 gives "-p3d", 1 a horizontal table and 2 a vertical one. writeEvery
    // 0 gives "do start", 1 "do end" and 2 a step taken from amount. dataType 0 is the scope as a
    // whole, 1 a boundary type and 2 the index range from lo to hi.
    QTest::addColumn<qint64>("type");
    QTest::addColumn<bool>("onNodes");
    QTest::addColumn<qint64>("writeEvery");
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<bool>("pexal");
    QTest::addColumn<QStringList>("functions");
    QTest::addColumn<qint64>("scope"); // 0: no data entry
    QTest::addColumn<qint64>("dataType");
    QTest::addColumn<qint64>("bcType");
    QTest::addColumn<IVector3D>("lo");
    QTest::addColumn<IVector3D>("hi");
    QTest::addColumn<QString>("expected");

    const IVector3D one(1, 1, 1);
    const QStringList pm = {QStringLiteral("p"), QStringLiteral("mach")};
    // The one row in which amount reaches the text: 50 becomes the step in "do 0, end, 50".
    QTest::newRow("vertical cell table") << qint64(2) << false << qint64(2) << qint64(50) << false << pm
                                         << qint64(-1) << qint64(0) << qint64(0) << one << one
                                         << "-table NONAME cell vertical p mach\n\tglobal\ndo 0, end, 50\n";
    QTest::newRow("horizontal table at start") << qint64(1) << true << qint64(0) << qint64(1) << false << pm
                                               << qint64(-1) << qint64(0) << qint64(0) << one << one
                                               << "-table NONAME node horizontal p mach\n\tglobal\ndo start\n";
    QTest::newRow("index range") << qint64(0) << true << qint64(1) << qint64(1) << false << pm
                                 << kPlainZoneScope << qint64(2) << qint64(0) << one << IVector3D(41, 21, 1)
                                 << "-p3d NONAME node  p mach combined.fn\n\t%Z i = 1,41 j = 1,21 k = 1,1\ndo end\n";
    // A range over the whole of i is its own mirror image, so it looks the same as in a
    // right-handed grid. The next row is the one that shows the mirroring.
    QTest::newRow("full range left-handed")
        << qint64(0) << true << qint64(1) << qint64(1) << false << pm << kLeftZoneScope << qint64(2) << qint64(0)
        << one << IVector3D(41, 21, 1) << "-p3d NONAME node  p mach combined.fn\n\t%L i = 1,41 j = 1,21 k = 1,1\ndo end\n";
    // In a left-handed grid i is counted from the other end, as 41 + 1 - i. The range 2 to 5
    // becomes 40 to 37, and the ends are swapped to keep the lower one first. j and k stay as they
    // are.
    QTest::newRow("part range left-handed")
        << qint64(0) << true << qint64(1) << qint64(1) << false << pm << kLeftZoneScope << qint64(2) << qint64(0)
        << IVector3D(2, 1, 1) << IVector3D(5, 21, 1)
        << "-p3d NONAME node  p mach combined.fn\n\t%L i = 37,40 j = 1,21 k = 1,1\ndo end\n";
    // The range is cut against each crop box and counted from the start of that box. i 15 to 25
    // gives 15 to 20 in box 1 and 21 to 25 in box 2, which becomes 1 to 5 after taking off 20. Box
    // 3 ends at k = 6 and gets no line for k = 8.
    QTest::newRow("range over crop boxes")
        << qint64(0) << true << qint64(1) << qint64(1) << false << pm << kCroppedZoneScope << qint64(2) << qint64(0)
        << IVector3D(15, 1, 8) << IVector3D(25, 21, 8)
        << "-p3d NONAME node  p mach combined.fn\n\t%C1 i = 15,20 j = 1,21 k = 8,8\n"
           "\t%C2 i = 1,5 j = 1,21 k = 8,8\ndo end\n";
    QTest::newRow("boundary type") << qint64(0) << true << qint64(1) << qint64(1) << false << pm
                                   << kPlainZoneScope << qint64(1) << qint64(0) << one << one
                                   << "-p3d NONAME node  p mach combined.fn\n\t%Z walls\ndo end\n";
    // The entry is dropped but the output stays, so its first line and the "do" line are written
    // with nothing between them.
    QTest::newRow("range without item") << qint64(0) << true << qint64(1) << qint64(1) << false << pm
                                        << kMissingItemScope << qint64(2) << qint64(0) << one << one
                                        << "-p3d NONAME node  p mach combined.fn\ndo end\n";
    QTest::newRow("partial item left out") << qint64(0) << true << qint64(1) << qint64(1) << false << pm
                                           << kPartialZoneScope << qint64(0) << qint64(0) << one << one
                                           << "-p3d NONAME node  p mach combined.fn\ndo end\n";
    // Unlike the two rows above, where an entry exists and is left out, an output that has no
    // entry at all writes nothing.
    QTest::newRow("no data entry") << qint64(0) << true << qint64(1) << qint64(1) << false << pm << qint64(0)
                                   << qint64(0) << qint64(0) << one << one << "";
    QTest::newRow("no function") << qint64(0) << true << qint64(1) << qint64(1) << false << QStringList()
                                 << qint64(-1) << qint64(0) << qint64(0) << one << one << "";
    // The known functions are kept and the others go without an error: "nosuch" is in no list and
    // "rho" is in slot 2 alone.
    QTest::newRow("unknown functions dropped")
        << qint64(0) << true << qint64(1) << qint64(1) << false << QStringList{"p", "nosuch", "rho"} << qint64(-1)
        << qint64(0) << qint64(0) << one << one << "-p3d NONAME node  p combined.fn\n\tglobal\ndo end\n";
    QTest::newRow("slot 2 with the other solver")
        << qint64(0) << true << qint64(1) << qint64(1) << true << QStringList{"p", "rho"} << qint64(-1) << qint64(0)
        << qint64(0) << one << one << "-p3d NONAME node  rho combined.fn\n\tglobal\ndo end\n";
}

// Adds an output of its own beside the default ones and writes just that one. It is given no name,
// which is why the rows expect "NONAME".
void TestSolverSection::outputBlock()
{
    QFETCH(qint64, type);
    QFETCH(bool, onNodes);
    QFETCH(qint64, writeEvery);
    QFETCH(qint64, amount);
    QFETCH(bool, pexal);
    QFETCH(QStringList, functions);
    QFETCH(qint64, scope);
    QFETCH(qint64, dataType);
    QFETCH(qint64, bcType);
    QFETCH(IVector3D, lo);
    QFETCH(IVector3D, hi);
    QFETCH(QString, expected);

    CSolver &solver = m_simulation->GetSolver();
    const qint64 position = solver.AddOutput(scope != 0);
    const QString base = QStringLiteral("Output.%1.").arg(solver.GetOutputId(position));
    solver.SetInt64(base + QStringLiteral("Type"), type, -1);
    solver.SetBool(base + QStringLiteral("WriteOnNodes"), onNodes, !onNodes);
    solver.SetInt64(base + QStringLiteral("WriteEvery"), writeEvery, -1);
    solver.SetInt64(base + QStringLiteral("WriteEveryAmount"), amount, -1);
    solver.SetBool(QStringLiteral("Numerical.IsRunningPexal"), pexal, false);
    solver.SetOutputParameterList(position, functions);
    // With scope 0 the output was added without a data entry, so there is no entry id to build a
    // key from.
    if (scope != 0) {
        const QString data = base + QStringLiteral("Data.%1.").arg(solver.GetOutputDataId(position, 0));
        solver.SetInt64(data + QStringLiteral("ScopeId"), ScopeId(scope), -77);
        solver.SetInt64(data + QStringLiteral("Type"), dataType, -1);
        solver.SetInt64(data + QStringLiteral("BCType"), bcType, -1);
        solver.SetIVector3D(data + QStringLiteral("IJKMin"), lo, IVector3D(0, 0, 0));
        solver.SetIVector3D(data + QStringLiteral("IJKMax"), hi, IVector3D(0, 0, 0));
    }

    bool written = false;
    const QString text = SolverSectionText(
        [&](QTextStream &out) { return WriteOutputSection(solver, position, out, {m_partialZone->GetItemId()}); },
        &written);
    QVERIFY(written);
    QCOMPARE(text, Expand(expected));
}

// A stored number that has no keyword is not a failure: the write succeeds, leaves out the part it
// cannot name and logs the key. A bad overwrite value costs the whole output, a bad boundary type
// just its own data entry.
void TestSolverSection::storedKeywordOutsideTable_data()
{
    QTest::addColumn<qint64>("overwrite");
    QTest::addColumn<qint64>("bcType");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("overwrite past the table") << qint64(4) << qint64(0) << "Overwrite" << "";
    QTest::newRow("overwrite negative") << qint64(-1) << qint64(0) << "Overwrite" << "";
    QTest::newRow("boundary type past the table")
        << qint64(3) << qint64(1000) << "BCType" << "-table out node horizontal p\n\tglobal\ndo.all end\n";
}

void TestSolverSection::storedKeywordOutsideTable()
{
    QFETCH(qint64, overwrite);
    QFETCH(qint64, bcType);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    CSolver &solver = m_simulation->GetSolver();
    const qint64 position = solver.AddOutput(true);
    // The output now has two entries, so the boundary type row can show that the sound one is
    // still written after the bad one is dropped.
    solver.AddOutputData(position);
    solver.SetOutputName(position, QStringLiteral("out"));
    const QString base = QStringLiteral("Output.%1.").arg(solver.GetOutputId(position));
    solver.SetInt64(base + QStringLiteral("Type"), 1, -1);
    solver.SetInt64(base + QStringLiteral("Overwrite"), overwrite, -77);
    solver.SetOutputParameterList(position, {QStringLiteral("p")});
    // The first entry carries the bad type, the second is sound.
    const QString first = base + QStringLiteral("Data.%1.").arg(solver.GetOutputDataId(position, 0));
    // Makes the first entry one over a boundary type, so that the BCType stored next is looked up.
    solver.SetInt64(first + QStringLiteral("Type"), 1, -1);
    solver.SetInt64(first + QStringLiteral("BCType"), bcType, -77);

    CDebugLogCapture log;
    bool written = false;
    const QString text = SolverSectionText(
        [&](QTextStream &out) { return WriteOutputSection(solver, position, out, {}); }, &written);
    QVERIFY(written);
    QCOMPARE(text, expected);
    // The message has to contain both the start of the key, which tells which output is meant, and
    // the key's last part, checked below.
    QVERIFY(CDebugLogCapture::Lines().join(QLatin1Char('\n')).contains(base));
    QVERIFY(CDebugLogCapture::Lines().join(QLatin1Char('\n')).contains(key));
}

// Names are written into the lines of the input file, so a line break inside one would make the
// rest of the name a line of its own. Such a name has to stop the export and may not be cleaned up
// silently.
void TestSolverSection::refusedName_data()
{
    QTest::addColumn<bool>("isLog");
    QTest::addColumn<QString>("name");
    QTest::newRow("output with a line break") << false << "out\n-sim unsteady 1 1";
    QTest::newRow("output with a control character") << false << QStringLiteral("out\x01");
    QTest::newRow("log with a line break") << true << "log\r\n-log evil per.iter";
}

void TestSolverSection::refusedName()
{
    QFETCH(bool, isLog);
    QFETCH(QString, name);

    CSolver &solver = m_simulation->GetSolver();
    // The output changed is the second one, at position 1, so there is a sound one before it. The
    // text is therefore checked for the bad name and not for being empty.
    const QString key = isLog ? QStringLiteral("Log.%1.Name").arg(solver.GetLogId(0))
                              : QStringLiteral("Output.%1.Name").arg(solver.GetOutputId(1));
    solver.SetString(key, name, QString());

    bool written = true;
    QString error;
    // Mode 1 is the geometry export, which writes both the output and the log blocks and so
    // reaches either kind of name.
    const QString text = SolverSectionText(
        [&](QTextStream &out) { return WriteInputSection(solver, out, {}, 1, QString(), &error); }, &written);
    QVERIFY(!written);
    QVERIFY(error.contains(key));
    QVERIFY(!text.contains(name));
}

// The class uses Q_OBJECT and is declared in a source file, so the .moc file has to be included
// after it for the program to link.
QTEST_MAIN(TestSolverSection)
#include "tst_solversection.moc"
