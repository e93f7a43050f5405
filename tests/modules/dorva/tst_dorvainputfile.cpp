// The whole Dorva input file: the header and parallel section laid out by
// hand in front of the solver sections, the block and boundary-condition
// sections after them (the keyword of every type and sub-type, the
// wall-distance, flow-condition and mass-flow lines, the grid prefix), the
// refusal of names that would break a line, and the export with its
// question, its messages and a failed write that keeps the old file.

#include "dorvasimulationfixture.h"
#include "../unstructured/unsfixture.h"

#include "core/filequestion.h"
#include "modules/dorva/dorvablockinput.h"
#include "modules/unstructured/unsblock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

namespace
{
using namespace UnsFixture;

// The one viewer id init() hands to CShown, next to the simulation under test.
const qint64 kInputViewer = 71;

// The part of the header that is the same in each expected file. It starts with a line break
// because the name line before it already has its own, which leaves one blank line. It stops at
// "--parallel", since the two lines below that depend on the thread count and are added by the
// tests.
const char *const kHeaderTail = "\n"
                                "--def PATH ./\n"
                                "--def PATHPLOT $PATH/plot\n"
                                "--def PATHLOG $PATH/log\n"
                                "--def PATHTABLE $PATH/table\n"
                                "--def PATHSAVE $PATH/save\n"
                                "\n\n"
                                "!%%%%%%%%%%!\n"
                                "! Parallel !\n"
                                "!%%%%%%%%%%!\n"
                                "--parallel\n";

// Opens each block section. The two leading line breaks follow a line that is already ended, so
// two blank lines separate a block from the text before it.
const char *const kUnsBanner = "\n\n!%%%%%!\n! UNS !\n!%%%%%!\n";

// A file that cannot be opened reads as an empty string, just like an empty file, so a test that
// compares whole texts should also look for a known line. The file is opened without
// QIODevice::Text, which keeps its line endings as they are on disk.
QString DorvaInputFileReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// What one write into memory gave: the return value, the text that reached the stream and the
// error message. A refused name is expected to leave text empty and error filled.
struct SWritten
{
    bool ok = false;
    QString text;
    QString error;
};

SWritten WriteToText(const CDorvaSimulation &simulation)
{
    SWritten written;
    QTextStream stream(&written.text);
    written.ok = simulation.WriteInputFile(stream, &written.error);
    stream.flush();
    return written;
}

// The request lines of one scope, taken from the solver itself. Tests that use them as expected
// text check where the lines land in a section, not how they are worded. The scopes used here are
// (0, block id, 999999) for a block and (1, block id, boundary id) for one of its boundaries.
QString ScopeLines(const CDorvaSolver &solver, const IVector3D &scope)
{
    QString text;
    QTextStream stream(&text);
    solver.WriteScopeOutputs(scope, stream);
    stream.flush();
    return text;
}

// The solver part of the file as the solver writes it, so that the tests can lay out by hand what
// comes before and after it. Call it after the solver has its final settings, or the expected text
// may differ from the file.
QString SolverSections(const CDorvaSolver &solver)
{
    QString text;
    QTextStream stream(&text);
    solver.WriteInputSections(stream);
    stream.flush();
    return text;
}
} // namespace

// Qt Test runs each private slot as a test, once per row of the slot with the same name and
// "_data" at its end. init() and cleanup() run around each row, so rows share nothing but
// m_environment and whatever is global to the process.
class TestDorvaInputFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void header_data();
    void header();
    void twoBlocks();
    void bcKeyword_data();
    void bcKeyword();
    void bcRows_data();
    void bcRows();
    void prefixDirectory_data();
    void prefixDirectory();
    void blockGridPath_data();
    void blockGridPath();
    void refusedNames_data();
    void refusedNames();

    void exportToDirectory();
    void exportAsksForName();
    void exportCancelled();
    void exportUnwritable();
    void exportSuccessMessage();
    void exportTellsLeftOutBoundaries_data();
    void exportTellsLeftOutBoundaries();
    void exportTellsRayTablesWithoutPoints_data();
    void exportTellsRayTablesWithoutPoints();
    void exportFailureKeepsOldFile_data();
    void exportFailureKeepsOldFile();

private:
    CUnsBlock *AddBlock(const QString &name, const QString &gridPath);
    qint64 AddBC(CUnsBlock *block, const QString &name, qint64 type, qint64 subType);
    // The questions and messages put to the user since init() cleared the transcript. Its size is
    // checked along with its first entry, so a second, unexpected message fails the test as well.
    const QList<CScriptedPromptService::SAsked> &Asked() const { return m_environment.prompt.Transcript(); }

    // Lives as long as the test object, and being declared first it is destroyed after the other
    // members. Its transcript would carry over from row to row if init() did not clear it.
    CEnvironment m_environment;
    // A new, empty directory for each row. The tests that list its files rely on nothing being
    // left from an earlier row. QTemporaryDir removes it from disk when it is reset.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Created in init() and not deleted here. cleanup() resets m_shown, which was built on this
    // object, and then only clears the pointer.
    CTestDorvaSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
};

void TestDorvaInputFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // A failed check in init() makes Qt Test skip the test function for that row, so the tests can
    // use m_dir without checking it again.
    QVERIFY(m_dir->isValid());
    m_environment.prompt.ClearTranscript();
    m_simulation = new CTestDorvaSimulation;
    // A fixed clock makes the "Created on" line predictable: 5 March 2026, 14:07:33 is written as
    // 05.03.26 14:07, without the seconds. It also lets a test write the same simulation twice and
    // compare the two texts.
    m_simulation->SetInputFileClock([] { return QDateTime(QDate(2026, 3, 5), QTime(14, 7, 33)); });
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kInputViewer});
    // This state belongs to the process, not to the simulation. Without the reset,
    // exportAsksForName() could find it already changed by an earlier test and would prove
    // nothing.
    FileQuestion::ResetFirstQuestion();
}

// m_shown goes first, while the simulation it was built on is still in use; the pointer is cleared
// after that, so no later code can reach the old simulation through it.
void TestDorvaInputFile::cleanup()
{
    m_shown.reset();
    m_simulation = nullptr;
    m_dir.reset();
}

// Creates a block in the current simulation and gives it a name and a local grid path. It returns
// null if the new item is not a CUnsBlock, which is why most callers check the pointer before they
// use it.
CUnsBlock *TestDorvaInputFile::AddBlock(const QString &name, const QString &gridPath)
{
    const qint64 id = m_simulation->CreateItem(CDorvaSimulation::kBlockKind, -1, false, -1, -1, 0);
    auto *block = dynamic_cast<CUnsBlock *>(m_simulation->GetItem(id, -1));
    if (!block)
        return nullptr;
    block->SetNamePart(name, 0);
    block->SetString(QStringLiteral("Grid.AbsoluteFileName"), gridPath, QString());
    return block;
}

// Adds a boundary in two steps: the type goes in with the name, the sub-type is stored afterwards
// under the new id. For id 3 the key is "BC.3.BCSubType". The id returned is also the one that
// scopes and parameter keys need.
qint64 TestDorvaInputFile::AddBC(CUnsBlock *block, const QString &name, qint64 type, qint64 subType)
{
    const qint64 bcId = block->AddBC(name, type, false);
    block->SetInt64(QStringLiteral("BC.%1.BCSubType").arg(bcId), subType, -1);
    return bcId;
}

void TestDorvaInputFile::header_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("method");
    QTest::addColumn<qint64>("threadsPerRank");
    QTest::addColumn<QString>("expectedName");
    // One number for two lines: the test expects it after both "-threads" and "-parts".
    QTest::addColumn<int>("expectedThreads");

    // -1: the key is not stored.
    QTest::newRow("dashes removed, defaults") << "my-case-01" << qint64(-1) << qint64(-1) << "mycase01" << 1;
    // The 8 is stored but must not be used: method 0 stays at one thread, while methods 1 and 2 in
    // the rows below take the stored number.
    QTest::newRow("method 0 ignores the threads") << "wing" << qint64(0) << qint64(8) << "wing" << 1;
    QTest::newRow("method 1 with 4 threads") << "wing" << qint64(1) << qint64(4) << "wing" << 4;
    // Unlike dashes, spaces stay in the simulation name.
    QTest::newRow("method 2 takes the threads") << "a b" << qint64(2) << qint64(3) << "a b" << 3;
    // The name loses its only character, so the name line ends right after "!Simulation Name: ".
    // Method 1 without a stored thread count falls back to 1.
    QTest::newRow("method 1, threads unset") << "-" << qint64(1) << qint64(-1) << "" << 1;
}

void TestDorvaInputFile::header()
{
    QFETCH(QString, name);
    QFETCH(qint64, method);
    QFETCH(qint64, threadsPerRank);
    QFETCH(QString, expectedName);
    QFETCH(int, expectedThreads);

    m_simulation->SetName(name);
    if (method >= 0)
        m_simulation->SetInt64(QStringLiteral("Run.ParallelMethod"), method, -1);
    if (threadsPerRank >= 0)
        m_simulation->SetInt64(QStringLiteral("Run.ThreadPerRank"), threadsPerRank, -1);

    // Taken from the same solver that is written below. The check that it is not empty keeps the
    // comparison from passing with the solver part missing on both sides.
    const QString solverSections = SolverSections(m_simulation->GetSolver());
    QVERIFY(!solverSections.isEmpty());
    // arg() binds to the last literal alone, so a percent sign in the name or in the solver
    // sections is left as it is. It replaces both %1 at once: with 4 threads the lines read
    // "-all.ranks -threads 4" and "-parts 4".
    const QString expected = QStringLiteral("!VORNA Version 2026.2.0-0\n"
                                            "!Created on 05.03.26 14:07\n"
                                            "!Simulation Name: ") +
                             expectedName + QLatin1Char('\n') + QString::fromUtf8(kHeaderTail) +
                             QStringLiteral("\t-all.ranks -threads %1\n\t-parts %1\n").arg(expectedThreads) +
                             solverSections;
    const SWritten written = WriteToText(*m_simulation);
    QVERIFY(written.ok);
    // Without blocks the file ends with the solver sections.
    QCOMPARE(written.text, expected);
}

// Compares a complete file with two blocks, so it fixes the order of the parts as well as their
// content: header, solver sections, then each block followed by its own boundaries, in the order
// they were added.
void TestDorvaInputFile::twoBlocks()
{
    m_simulation->SetName(QStringLiteral("case"));
    CUnsBlock *wing = AddBlock(QStringLiteral("wing"), QStringLiteral("/data/My Grids/wing.cel"));
    CUnsBlock *tail = AddBlock(QStringLiteral("tail"), QStringLiteral("/data/tail/tail.cel"));
    QVERIFY(wing && tail);
    // One factor, written once per axis as "-scale 0.001 0.001 0.001". The tail block gets no
    // factor and is expected to have no scale line.
    wing->SetScale(0.001);
    // Sub-type 1 of a wall leaves the keyword to the flow regime and wall function. Neither is set
    // in this test, and the expected result is "noslip.wall".
    const qint64 upper = AddBC(wing, QStringLiteral("upper"), 0, 1);
    wing->SetInt64(QStringLiteral("BC.%1.IsDistance").arg(upper), 1, 2);
    const qint64 far = AddBC(wing, QStringLiteral("far"), 1, 1);
    wing->SetDouble(QStringLiteral("BC.%1.Parameter.Mach").arg(far), 0.8, 999999.0);
    AddBC(tail, QStringLiteral("sym"), 2, 1);
    AddBC(tail, QStringLiteral("outlet"), 1, 12);

    // Requests for the wing block and its farfield land in their sections.
    CDorvaSolver &solver = m_simulation->GetSolver();
    solver.SetString(QStringLiteral("Output.0.Junk"), QStringLiteral("Junk"), QString());
    solver.SetOutputParameterList(0, {QStringLiteral("p"), QStringLiteral("mach")});
    // Two scopes for one output: the wing block as a whole and its farfield boundary. The tail
    // block is not named, so no request lines are expected in its sections.
    solver.SetOutputScopeInfoList(0, {IVector3D(0, wing->GetItemId(), 999999), IVector3D(1, wing->GetItemId(), far)});
    const QString wingLines = ScopeLines(solver, IVector3D(0, wing->GetItemId(), 999999));
    const QString farLines = ScopeLines(solver, IVector3D(1, wing->GetItemId(), far));
    QVERIFY(!wingLines.isEmpty());
    QVERIFY(!farLines.isEmpty());

    // The places of the request lines are the point here. Those of the block stand between its
    // prefix and its scale, those of a boundary close its section after the flow conditions. The
    // space in "My Grids" turns into a question mark, and the last part of the prefix has no
    // ".cel".
    const QString blocks = QString::fromUtf8(kUnsBanner) +
                           QStringLiteral("--uns\n"
                                          "\t-name wing\n"
                                          "\t-prefix.starcd /data/My?Grids/wing\n") +
                           wingLines +
                           QStringLiteral("\t-scale 0.001 0.001 0.001\n"
                                          "--bc\n"
                                          "\t-name upper\n"
                                          "\t-type noslip.wall\n"
                                          "\t-wall.distance\n"
                                          "--bc\n"
                                          "\t-name far\n"
                                          "\t-type riemann\n"
                                          "\t-mach 0.8\n") +
                           farLines + QString::fromUtf8(kUnsBanner) +
                           QStringLiteral("--uns\n"
                                          "\t-name tail\n"
                                          "\t-prefix.starcd /data/tail/tail\n"
                                          "--bc\n"
                                          "\t-name sym\n"
                                          "\t-type symmetry\n"
                                          "--bc\n"
                                          "\t-name outlet\n"
                                          "\t-type outlet\n");
    // SolverSections() is called only now, after the output was given its parameters and scopes,
    // so that it describes the same solver state as the write below.
    const QString expected = QStringLiteral("!VORNA Version 2026.2.0-0\n"
                                            "!Created on 05.03.26 14:07\n"
                                            "!Simulation Name: case\n") +
                             QString::fromUtf8(kHeaderTail) + QStringLiteral("\t-all.ranks -threads 1\n\t-parts 1\n") +
                             SolverSections(solver) + blocks;
    const SWritten written = WriteToText(*m_simulation);
    QVERIFY2(written.ok, qPrintable(written.error));
    QCOMPARE(written.text, expected);
}

// Sub-type 1 means the default of the type. For a wall the regime then decides: 0 gives
// "impermeable.wall", 1 gives "noslip.wall", and 2 looks up the wall function. Other known
// sub-types name their keyword directly, whatever the regime is.
void TestDorvaInputFile::bcKeyword_data()
{
    QTest::addColumn<qint64>("type");
    QTest::addColumn<qint64>("subType");
    QTest::addColumn<qint64>("regime");
    QTest::addColumn<qint64>("wallFunction");
    QTest::addColumn<QString>("keyword"); // empty: no section

    QTest::newRow("wall default, inviscid") << qint64(0) << qint64(1) << qint64(0) << qint64(2) << "impermeable.wall";
    QTest::newRow("wall default, laminar") << qint64(0) << qint64(1) << qint64(1) << qint64(2) << "noslip.wall";
    // The position in this list is the value of Turb.WallFunction, so the order matters: 0 is
    // "noslip.wall", 1 "nichols.wall.function", 2 "automatic.wall.function".
    const QStringList wallFunctions = {"noslip.wall", "nichols.wall.function", "automatic.wall.function"};
    for (int w = 0; w < wallFunctions.size(); ++w)
        QTest::addRow("wall default, turbulent, wall function %d", w)
            << qint64(0) << qint64(1) << qint64(2) << qint64(w) << wallFunctions.at(w);
    // A regime outside 0 to 2 takes the same way as 2: the wall function 1 picks the keyword.
    QTest::newRow("wall default, regime 7") << qint64(0) << qint64(1) << qint64(7) << qint64(1)
                                            << "nichols.wall.function";
    // The next three rows use a regime that would lead the default elsewhere. Sub-type 2 stays
    // impermeable with regime 2, and sub-types 3 and 4 keep their keywords although regime 0 would
    // make a default wall impermeable.
    QTest::newRow("wall impermeable") << qint64(0) << qint64(2) << qint64(2) << qint64(2) << "impermeable.wall";
    QTest::newRow("wall no slip") << qint64(0) << qint64(3) << qint64(0) << qint64(2) << "noslip.wall";
    QTest::newRow("wall wall function") << qint64(0) << qint64(4) << qint64(0) << qint64(1)
                                        << "nichols.wall.function";
    QTest::newRow("farfield default") << qint64(1) << qint64(1) << qint64(2) << qint64(0) << "riemann";
    // The keywords of sub-types 5 to 16 in that order. Sub-type 12 is at index 12 - 5 = 7,
    // "outlet", and 16 is at index 11, "Stagnation-Inlet". An entry added in the middle would
    // shift those after it.
    const QStringList farfield = {"riemann", "riemann.outlet", "riemann.inlet", "turkel",  "turkel.outlet",
                                  "turkel.inlet", "inout",  "outlet", "inlet", "extrap", "fixed",
                                  "Stagnation-Inlet"};
    for (int s = 5; s <= 16; ++s)
        QTest::addRow("farfield sub-type %d", s)
            << qint64(1) << qint64(s) << qint64(2) << qint64(0) << farfield.at(s - 5);
    QTest::newRow("symmetry") << qint64(2) << qint64(1) << qint64(2) << qint64(0) << "symmetry";
    QTest::newRow("2D") << qint64(3) << qint64(1) << qint64(2) << qint64(0) << "2d";
    // A sub-type other than the default wins over the type: 4 looks up the wall function even on a
    // symmetry boundary, and wall function 2 gives "automatic.wall.function".
    QTest::newRow("symmetry, sub-type 4") << qint64(2) << qint64(4) << qint64(2) << qint64(2)
                                          << "automatic.wall.function";
    // From here on there is no keyword to find, because the type, the sub-type or the wall
    // function lies outside its list. The sub-type 17 is the first one past the farfield keywords.
    QTest::newRow("type 4, default") << qint64(4) << qint64(1) << qint64(2) << qint64(0) << "";
    QTest::newRow("type 4, sub-type 0") << qint64(4) << qint64(0) << qint64(2) << qint64(0) << "";
    QTest::newRow("negative type") << qint64(-1) << qint64(1) << qint64(2) << qint64(0) << "";
    QTest::newRow("wall, sub-type 0") << qint64(0) << qint64(0) << qint64(2) << qint64(0) << "";
    QTest::newRow("farfield, sub-type 17") << qint64(1) << qint64(17) << qint64(2) << qint64(0) << "";
    QTest::newRow("farfield, sub-type -3") << qint64(1) << qint64(-3) << qint64(2) << qint64(0) << "";
    QTest::newRow("wall function outside") << qint64(0) << qint64(4) << qint64(2) << qint64(3) << "";
    // The sub-type is read as a 32-bit number.
    QTest::newRow("sub-type beyond 32 bits") << qint64(1) << (qint64(1) << 32 | 12) << qint64(2) << qint64(0)
                                             << "outlet";
}

void TestDorvaInputFile::bcKeyword()
{
    QFETCH(qint64, type);
    QFETCH(qint64, subType);
    QFETCH(qint64, regime);
    QFETCH(qint64, wallFunction);
    QFETCH(QString, keyword);

    CDorvaSolver &solver = m_simulation->GetSolver();
    // Both settings belong to the solver, not to the block, and must be in place before the
    // section is written, since a default wall gets its keyword from them.
    solver.SetInt64(QStringLiteral("Physical.FlowRegime"), regime, -1);
    solver.SetInt64(QStringLiteral("Turb.WallFunction"), wallFunction, -1);
    CUnsBlock *block = AddBlock(QStringLiteral("b"), QStringLiteral("/g/b.cel"));
    QVERIFY(block);
    // The sub-type is stored as 64 bits. In the last row it is 4294967308, which is 2 to the power
    // of 32 plus 12; its low 32 bits are 12, hence "outlet".
    const qint64 bcId = AddBC(block, QStringLiteral("bc"), type, subType);
    // A parameter and a request that leave with a section that has no keyword.
    block->SetDouble(QStringLiteral("BC.%1.Parameter.Mach").arg(bcId), 0.5, 999999.0);
    solver.SetString(QStringLiteral("Log.0.Junk"), QStringLiteral("Junk"), QString());
    solver.SetLogParameterList(0, {QStringLiteral("p")});
    solver.SetLogScopeInfoList(0, {IVector3D(1, block->GetItemId(), bcId)});
    const QString requests = ScopeLines(solver, IVector3D(1, block->GetItemId(), bcId));
    // If there were no request lines, the rows without a keyword could not show that the lines are
    // dropped together with the section.
    QVERIFY(!requests.isEmpty());

    QString text;
    QTextStream stream(&text);
    // The result is true for rows without a keyword too. Leaving a boundary out is no write error,
    // so a caller cannot learn of it from the return value.
    QVERIFY(CDorvaBlockInput(*block).WriteBCSection(bcId, stream));
    stream.flush();
    if (keyword.isEmpty()) {
        QCOMPARE(text, QString());
        return;
    }
    QString expected = QStringLiteral("--bc\n\t-name bc\n\t-type %1\n").arg(keyword);
    // The flow-condition list is read for every type.
    expected += QStringLiteral("\t-mach 0.5\n") + requests;
    QCOMPARE(text, expected);
}

// Each row lists what follows the type line, in the writer's fixed order: wall distance, flow
// conditions, mass flow. Parameters that are not stored give no line.
void TestDorvaInputFile::bcRows_data()
{
    QTest::addColumn<qint64>("type");
    QTest::addColumn<qint64>("subType");
    QTest::addColumn<qint64>("isDistance"); // -1: not stored
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QString>("lines"); // after the type line

    const qint64 unset = -1;
    QTest::newRow("wall, no distance") << qint64(0) << qint64(3) << qint64(0) << QVariantMap()
                                       << "\t-no.wall.distance\n";
    QTest::newRow("wall, distance") << qint64(0) << qint64(3) << qint64(1) << QVariantMap() << "\t-wall.distance\n";
    QTest::newRow("wall, distance not given") << qint64(0) << qint64(3) << qint64(2) << QVariantMap() << "";
    QTest::newRow("wall, distance unset") << qint64(0) << qint64(3) << unset << QVariantMap() << "";
    // The distance lines belong to walls: a stored 0 writes "-no.wall.distance" for type 0 above
    // and nothing for this farfield.
    QTest::newRow("farfield never writes distance") << qint64(1) << qint64(1) << qint64(0) << QVariantMap() << "";
    QTest::newRow("entry unset, Mach only") << qint64(1) << qint64(1) << unset << QVariantMap{{"Mach", 0.8}}
                                            << "\t-mach 0.8\n";
    // FlowConditionEntry selects which parameters are read. 0, or no entry at all, reads Mach,
    // Alpha and Beta, so the stored Vx of 9 must not show up.
    QTest::newRow("entry 0, all three")
        << qint64(1) << qint64(1) << unset
        << QVariantMap{{"FlowConditionEntry", 0.0}, {"Mach", 2.0}, {"Alpha", 3.5}, {"Beta", -1.25}, {"Vx", 9.0}}
        << "\t-mach 2\n\t-alpha 3.5\n\t-beta -1.25\n";
    // The entry is a double and is cut, not rounded: 1.9 becomes 1, which reads the velocity and
    // leaves Mach out. Rounding would give 2, which is why the row also has Beta, written here as
    // "-beta 4".
    QTest::newRow("entry 1.9 counts as 1")
        << qint64(1) << qint64(1) << unset
        << QVariantMap{{"FlowConditionEntry", 1.9}, {"Mach", 2.0}, {"Velocity", 250.0}, {"Beta", 4.0}}
        << "\t-velocity.magnitude 250\n\t-beta 4\n";
    // Numbers are written with six significant digits, so 123.456789 becomes 123.457.
    QTest::newRow("entry 2 keeps the velocity")
        << qint64(1) << qint64(1) << unset << QVariantMap{{"FlowConditionEntry", 2.0}, {"Velocity", 123.456789}}
        << "\t-velocity.magnitude 123.457\n";
    // Entry 3 reads the three components, written as -u, -v and -w. A very small value is written
    // with an exponent, 1e-7 as "1e-07".
    QTest::newRow("entry 3, components")
        << qint64(1) << qint64(1) << unset
        << QVariantMap{{"FlowConditionEntry", 3.0}, {"Mach", 2.0}, {"Vx", 1.0}, {"Vy", -2.0}, {"Vz", 1e-7}}
        << "\t-u 1\n\t-v -2\n\t-w 1e-07\n";
    QTest::newRow("entry 4, nothing")
        << qint64(1) << qint64(1) << unset << QVariantMap{{"FlowConditionEntry", 4.0}, {"Mach", 2.0}} << "";
    // C++ does not define the conversion of NaN, or of a value as large as 1e300, to an integer.
    // These two rows fix the result: such an entry selects nothing, and Mach is not written.
    QTest::newRow("entry not a number")
        << qint64(1) << qint64(1) << unset << QVariantMap{{"FlowConditionEntry", qQNaN()}, {"Mach", 2.0}} << "";
    QTest::newRow("entry beyond any integer")
        << qint64(1) << qint64(1) << unset << QVariantMap{{"FlowConditionEntry", 1e300}, {"Mach", 2.0}} << "";
    // The mass-flow line has a space before its line break, unlike the lines above, and the
    // comparison is exact. It is written for sub-type 12, the outlet, but not for sub-type 13, the
    // inlet, as a row below shows.
    QTest::newRow("outlet mass flow") << qint64(1) << qint64(12) << unset << QVariantMap{{"MassFlowRate", 2.5}}
                                      << "\t-mass.flow 2.5 \n";
    QTest::newRow("outlet, Mach then mass flow")
        << qint64(1) << qint64(12) << unset << QVariantMap{{"MassFlowRate", 2.5}, {"Mach", 0.3}}
        << "\t-mach 0.3\n\t-mass.flow 2.5 \n";
    QTest::newRow("inlet has no mass flow") << qint64(1) << qint64(13) << unset
                                            << QVariantMap{{"MassFlowRate", 2.5}} << "";
    QTest::newRow("wall distance, then Mach") << qint64(0) << qint64(2) << qint64(0) << QVariantMap{{"Mach", 0.2}}
                                              << "\t-no.wall.distance\n\t-mach 0.2\n";
}

void TestDorvaInputFile::bcRows()
{
    QFETCH(qint64, type);
    QFETCH(qint64, subType);
    QFETCH(qint64, isDistance);
    QFETCH(QVariantMap, parameters);
    QFETCH(QString, lines);

    CUnsBlock *block = AddBlock(QStringLiteral("b"), QStringLiteral("/g/b.cel"));
    QVERIFY(block);
    const qint64 bcId = AddBC(block, QStringLiteral("bc"), type, subType);
    if (isDistance >= 0)
        block->SetInt64(QStringLiteral("BC.%1.IsDistance").arg(bcId), isDistance, -1);
    // The map is sorted by name, so the parameters are not stored in the order they are written:
    // Alpha goes in before Mach, yet "-mach" is expected first.
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        block->SetDouble(QStringLiteral("BC.%1.Parameter.%2").arg(bcId).arg(it.key()), it.value().toDouble(),
                         999999.0);

    QString text;
    QTextStream stream(&text);
    QVERIFY(CDorvaBlockInput(*block).WriteBCSection(bcId, stream));
    stream.flush();
    // This holds the place where the type line starts. The first line break after it ends that
    // line, and what follows is compared with the row, so a wrong keyword does not matter here;
    // bcKeyword() covers it.
    const int typeLineEnd = text.indexOf(QStringLiteral("\t-type "));
    QVERIFY(typeLineEnd > 0);
    QCOMPARE(text.mid(text.indexOf(QLatin1Char('\n'), typeLineEnd) + 1), lines);
}

void TestDorvaInputFile::prefixDirectory_data()
{
    // The test may run in a directory with spaces in its path, so the expected text gets the same
    // question marks as the result.
    const QString current = QDir::currentPath().replace(QLatin1Char(' '), QLatin1Char('?'));
    QTest::addColumn<QString>("gridPath");
    QTest::addColumn<QString>("directory");
    // A path with a drive letter counts as absolute on each platform. It must not get the current
    // directory put in front of it.
    QTest::newRow("drive letter") << "C:/My Grids/wing.cel" << "C:/My?Grids";
    // The path is cleaned before the space is replaced: "d:/a/./b/../c d" becomes "d:/a/c d" and
    // then "d:/a/c?d". The letter of the drive keeps its case.
    QTest::newRow("lower-case drive, dots") << "d:/a/./b/../c d/w.cel" << "d:/a/c?d";
    QTest::newRow("absolute") << "/data/a b/./c/../wing.cel" << "/data/a?b";
    // The directory of a file in the root is "/", not an empty string.
    QTest::newRow("root") << "/wing.cel" << "/";
    QTest::newRow("relative") << "grids/wing.cel" << current + QStringLiteral("/grids");
    QTest::newRow("relative upward") << "../x/wing.cel" << QDir::cleanPath(QDir::currentPath() + "/../x")
                                                                .replace(QLatin1Char(' '), QLatin1Char('?'));
    QTest::newRow("file name alone") << "wing.cel" << current;
    // An empty path gives the same result as a bare file name, the current directory.
    QTest::newRow("no grid") << "" << current;
}

void TestDorvaInputFile::prefixDirectory()
{
    QFETCH(QString, gridPath);
    QFETCH(QString, directory);
    QCOMPARE(CDorvaBlockInput::PrefixDirectory(gridPath), directory);
}

// Shows which of the two stored paths is used and that only its directory counts: the remote file
// is mesh.cel, but the prefix ends in "wing", the name of the block.
void TestDorvaInputFile::blockGridPath_data()
{
    QTest::addColumn<bool>("remote");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("local") << false << "\t-prefix.starcd C:/My?Grids/wing\n";
    QTest::newRow("remote") << true << "\t-prefix.starcd /scratch/run?1/wing\n";
}

void TestDorvaInputFile::blockGridPath()
{
    QFETCH(bool, remote);
    QFETCH(QString, prefix);
    CUnsBlock *block = AddBlock(QStringLiteral("wing"), QStringLiteral("C:/My Grids/wing.cel"));
    QVERIFY(block);
    block->SetString(QStringLiteral("Grid.RemoteFileName"), QStringLiteral("/scratch/run 1/mesh.cel"), QString());
    // The third argument is the opposite of the value, so the two differ in both rows.
    m_simulation->SetBool(QStringLiteral("Run.IsRemoteServer"), remote, !remote);

    QString text;
    QTextStream stream(&text);
    QVERIFY(CDorvaBlockInput(*block).WriteInputSection(stream));
    stream.flush();
    // No scale set, no boundary conditions: the section ends with the prefix.
    QCOMPARE(text, QString::fromUtf8(kUnsBanner) + QStringLiteral("--uns\n\t-name wing\n") + prefix);
}

// Each row spoils one field and leaves the others valid, so the message can only come from that
// field. The last column is the part of the message that tells the user where to look.
void TestDorvaInputFile::refusedNames_data()
{
    QTest::addColumn<QString>("simulationName");
    QTest::addColumn<QString>("blockName");
    QTest::addColumn<QString>("gridPath");
    QTest::addColumn<QString>("bcName");
    QTest::addColumn<QString>("named");

    // Written as it is, this name would end its comment line and add a "--def" line of its own to
    // the file.
    QTest::newRow("simulation name") << "case\n--def PATH /" << "wing" << "/g/wing.cel" << "wall"
                                     << "the simulation name";
    QTest::newRow("block name") << "case" << "wing\r" << "/g/wing.cel" << "wall" << "the name of block";
    QTest::newRow("grid directory") << "case" << "wing" << "/g\n--bc/wing.cel" << "wall"
                                    << "Grid.AbsoluteFileName of block wing";
    // The three bytes are U+2028, the Unicode line separator, so the check covers more than the
    // ASCII line breaks. The dash after them is no hex digit and therefore ends the last escape.
    QTest::newRow("BC name") << "case" << "wing" << "/g/wing.cel" << QString::fromUtf8("wall\xE2\x80\xA8-type x")
                             << "the name of boundary condition 1 of block wing";
    QTest::newRow("BC name with a tab") << "case" << "wing" << "/g/wing.cel" << "wa\tll"
                                        << "the name of boundary condition 1 of block wing";
}

void TestDorvaInputFile::refusedNames()
{
    QFETCH(QString, simulationName);
    QFETCH(QString, blockName);
    QFETCH(QString, gridPath);
    QFETCH(QString, bcName);
    QFETCH(QString, named);

    m_simulation->SetName(simulationName);
    CUnsBlock *block = AddBlock(blockName, gridPath);
    QVERIFY(block);
    AddBC(block, bcName, 0, 3);

    const SWritten written = WriteToText(*m_simulation);
    QVERIFY(!written.ok);
    // Nothing may reach the stream, even when the bad name belongs to a boundary, whose section
    // comes at the very end of the file. The names therefore have to be checked before the first
    // line is written.
    QCOMPARE(written.text, QString());
    QVERIFY2(written.error.contains(named), qPrintable(written.error));
}

void TestDorvaInputFile::exportToDirectory()
{
    // The solver comes with a table of its own. A ray table without a point would add a warning to
    // the transcript, which has to stay empty here.
    GiveTablesAStartPoint(m_simulation->GetSolver());
    m_simulation->SetString(QStringLiteral("Directory"), m_dir->path(), QString());
    AddBC(AddBlock(QStringLiteral("wing"), QStringLiteral("/g/wing.cel")), QStringLiteral("wall"), 0, 3);

    // With no path given, the file goes into "Directory" under the name "dorva_input". The second
    // argument is false, and no success message is expected; exportSuccessMessage() passes true
    // and gets one.
    QVERIFY(m_simulation->ExportInputFile(QString(), false));
    QVERIFY(Asked().isEmpty());
    const QString path = m_dir->path() + QDir::separator() + QStringLiteral("dorva_input");
    const QString text = DorvaInputFileReadAll(path);
    QCOMPARE(text, WriteToText(*m_simulation).text);
    QVERIFY(text.endsWith(QStringLiteral("--bc\n\t-name wall\n\t-type noslip.wall\n")));
}

void TestDorvaInputFile::exportAsksForName()
{
    GiveTablesAStartPoint(m_simulation->GetSolver());
    const QString path = m_dir->filePath(QStringLiteral("chosen.inp"));
    // The answer has to be queued before the export, which asks for it during the call.
    // "Directory" is not set in this test, so there is no other source for the path.
    m_environment.prompt.QueueFiles({path});

    QVERIFY(m_simulation->ExportInputFile(QString(), false));
    QCOMPARE(Asked().size(), 1);
    QCOMPARE(Asked().first().kind, QStringLiteral("files"));
    QCOMPARE(Asked().first().title, QStringLiteral("Export Input File Name"));
    // The question counts as the process's first file question.
    QVERIFY(!FileQuestion::IsFirstQuestionPending());
    QCOMPARE(DorvaInputFileReadAll(path), WriteToText(*m_simulation).text);
}

void TestDorvaInputFile::exportCancelled()
{
    // No answer is queued, which the prompt treats as a cancelled question. The export then
    // returns false without a message, although the second argument is true: the question is the
    // only entry.
    QVERIFY(!m_simulation->ExportInputFile(QString(), true));
    QCOMPARE(Asked().size(), 1);
    QCOMPARE(Asked().first().kind, QStringLiteral("files"));
    QVERIFY(QDir(m_dir->path()).entryList(QDir::Files).isEmpty());
}

void TestDorvaInputFile::exportUnwritable()
{
    // The directory "missing" does not exist in the new temporary directory, and the export does
    // not create it, so opening the file fails.
    const QString path = m_dir->filePath(QStringLiteral("missing/dorva_input"));
    QVERIFY(!m_simulation->ExportInputFile(path, true));
    QCOMPARE(Asked().size(), 1);
    QCOMPARE(Asked().first().icon, PromptIcon_Critical);
    QCOMPARE(Asked().first().title, QStringLiteral("Write File"));
    QCOMPARE(Asked().first().text, QStringLiteral("Failed to open input file %1 for writing").arg(path));
}

void TestDorvaInputFile::exportSuccessMessage()
{
    GiveTablesAStartPoint(m_simulation->GetSolver());
    // A path given wins over "Directory".
    m_simulation->SetString(QStringLiteral("Directory"), m_dir->filePath(QStringLiteral("elsewhere")), QString());
    const QString path = m_dir->filePath(QStringLiteral("given"));
    // The icon is part of what is tested: success is told as information, left-out content as a
    // warning and a failed write as critical.
    QVERIFY(m_simulation->ExportInputFile(path, true));
    QCOMPARE(Asked().size(), 1);
    QCOMPARE(Asked().first().icon, PromptIcon_Information);
    QCOMPARE(Asked().first().title, QStringLiteral("Export Input File"));
    QCOMPARE(Asked().first().text, QStringLiteral("The input file was exported successfully %1").arg(path));
    QVERIFY(DorvaInputFileReadAll(path).startsWith(QStringLiteral("!VORNA Version 2026.2.0-0\n")));
}

// A boundary condition without a keyword is left out of the file, as the
// writer leaves it out; the export names it.
void TestDorvaInputFile::exportTellsLeftOutBoundaries_data()
{
    QTest::addColumn<qint64>("type");
    // The boundaries the warning has to name, each as "block: boundary". An empty list means that
    // no message may appear.
    QTest::addColumn<QStringList>("told");
    QTest::newRow("every boundary typed") << qint64(2) << QStringList();
    QTest::newRow("an untyped boundary") << qint64(4) << QStringList{QStringLiteral("wing: gap")};
    QTest::newRow("a type outside the list") << qint64(-1) << QStringList{QStringLiteral("wing: gap")};
}

void TestDorvaInputFile::exportTellsLeftOutBoundaries()
{
    GiveTablesAStartPoint(m_simulation->GetSolver());
    QFETCH(qint64, type);
    QFETCH(QStringList, told);
    CUnsBlock *block = AddBlock(QStringLiteral("wing"), QStringLiteral("/g/wing.cel"));
    QVERIFY(block);
    // This boundary has a keyword in each row. It shows that leaving out its neighbour does not
    // cost the block its other sections.
    AddBC(block, QStringLiteral("skin"), 0, 1);
    AddBC(block, QStringLiteral("gap"), type, 1);
    const QString path = m_dir->filePath(QStringLiteral("dorva_input"));
    // The export succeeds and the warning appears even with false as the second argument, so that
    // argument does not silence it.
    QVERIFY(m_simulation->ExportInputFile(path, false));
    const QString text = DorvaInputFileReadAll(path);
    QVERIFY(text.contains(QStringLiteral("\t-name skin\n")));
    QCOMPARE(text.contains(QStringLiteral("\t-name gap\n")), told.isEmpty());
    if (told.isEmpty()) {
        QVERIFY(Asked().isEmpty());
        return;
    }
    QCOMPARE(Asked().size(), 1);
    QCOMPARE(Asked().first().icon, PromptIcon_Warning);
    QCOMPARE(Asked().first().title, QStringLiteral("Export Input File"));
    // arg() with two strings fills both places in one pass, so a percent sign in the path cannot
    // be taken for the second place.
    QCOMPARE(Asked().first().text, QStringLiteral("The input file %1 leaves out these boundary conditions, whose type "
                                                  "the solver does not know:\n%2")
                                       .arg(path, told.join(QLatin1Char('\n'))));
}

// A ray table without a point writes its keyword with nothing after it:
// the file is written as it is, and the export names the table.
void TestDorvaInputFile::exportTellsRayTablesWithoutPoints_data()
{
    QTest::addColumn<qint64>("type");
    QTest::addColumn<QString>("points"); // "", "start", "end" or "both"
    // The whole line with its trailing spaces. Without a point the keyword is followed by a space
    // and nothing else, and one point is enough to avoid the warning, whether it is the start or
    // the end.
    QTest::addColumn<QString>("typeLine");
    QTest::addColumn<bool>("told");
    QTest::newRow("ray without a point") << qint64(0) << "" << "\t-ray \n" << true;
    QTest::newRow("ray with a start point") << qint64(0) << "start" << "\t-ray 1 2 3 \n" << false;
    QTest::newRow("ray with an end point") << qint64(0) << "end" << "\t-ray 4 5 6 \n" << false;
    QTest::newRow("ray with both points") << qint64(0) << "both" << "\t-ray 1 2 3 4 5 6 \n" << false;
    // The warning is meant for rays. A table of type 2 has no point either, but nothing is told
    // about it.
    QTest::newRow("boundary table") << qint64(2) << "" << "\t-bc  \n" << false;
}

void TestDorvaInputFile::exportTellsRayTablesWithoutPoints()
{
    QFETCH(qint64, type);
    QFETCH(QString, points);
    QFETCH(QString, typeLine);
    QFETCH(bool, told);
    CDorvaSolver &solver = m_simulation->GetSolver();
    // The record's own table, then one named by the test.
    QCOMPARE(solver.GetTableCount(), 1);
    // AddTable() gives an index and GetTableId() turns it into an id. The keys are built from the
    // id, so using the index in its place could address another table.
    const qint64 id = solver.GetTableId(solver.AddTable());
    const auto key = [id](const QString &name) { return QStringLiteral("Table.%1.%2").arg(id).arg(name); };
    solver.SetString(key(QStringLiteral("Name")), QStringLiteral("probe"), QString());
    solver.SetInt64(key(QStringLiteral("Type")), type, 0);
    const QList<QPair<QString, double>> start{{"X", 1}, {"Y", 2}, {"Z", 3}};
    const QList<QPair<QString, double>> end{{"X", 4}, {"Y", 5}, {"Z", 6}};
    // A coordinate needs two keys, for example "ExistStartingPointX" for the flag and
    // "StartingPointX" for the value. With "start" the end point is skipped, with "both" neither
    // is, and with an empty string both are, which leaves the ray without a point.
    for (const QString &point : {QStringLiteral("StartingPoint"), QStringLiteral("EndPoint")}) {
        const bool isStart = point == QLatin1String("StartingPoint");
        if (points != QLatin1String("both") && points != (isStart ? QLatin1String("start") : QLatin1String("end")))
            continue;
        for (const auto &axis : isStart ? start : end) {
            solver.SetBool(key(QStringLiteral("Exist") + point + axis.first), true, false);
            solver.SetDouble(key(point + axis.first), axis.second, 0.0);
        }
    }
    // The record's own table gets both points.
    const qint64 own = solver.GetTableId(0);
    // Only the flags are set, without values, and that is enough to keep this table out of the
    // warning. The message can then name "probe" alone.
    for (const char *name : {"StartingPointX", "StartingPointY", "StartingPointZ", "EndPointX", "EndPointY", "EndPointZ"})
        solver.SetBool(QStringLiteral("Table.%1.Exist%2").arg(own).arg(QLatin1String(name)), true, false);

    const QString path = m_dir->filePath(QStringLiteral("dorva_input"));
    QVERIFY(m_simulation->ExportInputFile(path, false));
    const QString text = DorvaInputFileReadAll(path);
    QVERIFY2(text.contains(QStringLiteral("--table\n\t-name probe\n")), qPrintable(text));
    const int probe = text.indexOf(QStringLiteral("\t-name probe\n"));
    // The type line has to be found by its place, since its keyword is what is tested. The search
    // goes to the name, then to the "-vertical" line after it; the + 1 steps past the tab of that
    // line, so the next match is the line below.
    QCOMPARE(text.mid(text.indexOf(QStringLiteral("\t-"), text.indexOf(QStringLiteral("\t-vertical\n"), probe) + 1),
                      typeLine.size()),
             typeLine);
    if (!told) {
        QVERIFY(Asked().isEmpty());
        return;
    }
    QCOMPARE(Asked().size(), 1);
    QCOMPARE(Asked().first().icon, PromptIcon_Warning);
    QCOMPARE(Asked().first().title, QStringLiteral("Export Input File"));
    QCOMPARE(Asked().first().text, QStringLiteral("The input file %1 holds these tables of type ray without a point, "
                                                  "so the solver has no ray to write them along:\nprobe")
                                       .arg(path));
}

// Two ways to fail: a name refused by the check and a solver record that points to a simulation
// that is not open. Both must end in the same way for the user's file.
void TestDorvaInputFile::exportFailureKeepsOldFile_data()
{
    QTest::addColumn<bool>("badName");
    QTest::addColumn<QString>("named");
    QTest::newRow("refused boundary name") << true << "the name of boundary condition 1 of block wing";
    QTest::newRow("solver record of no open simulation") << false << "simulation 4242 is not open";
}

void TestDorvaInputFile::exportFailureKeepsOldFile()
{
    QFETCH(bool, badName);
    QFETCH(QString, named);
    const QString path = m_dir->filePath(QStringLiteral("dorva_input"));
    // The old content has to be there before the export, at the very path it will write to.
    QVERIFY(WriteBytes(path, "previous run\n"));
    AddBC(AddBlock(QStringLiteral("wing"), QStringLiteral("/g/wing.cel")),
          badName ? QStringLiteral("wall\n--bc") : QStringLiteral("wall"), 0, 3);
    if (!badName)
        m_simulation->GetSolver().SetInt64(QStringLiteral("#SimulationId"), 4242, -1);

    QVERIFY(!m_simulation->ExportInputFile(path, true));
    QCOMPARE(DorvaInputFileReadAll(path), QStringLiteral("previous run\n"));
    // The old file is still the only one in the directory, so a failed export leaves no temporary
    // or half-written file beside it.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("dorva_input")});
    // One critical message and nothing more: the reason for the failure is part of its text, and
    // no warning or success message follows, although the second argument is true.
    QCOMPARE(Asked().size(), 1);
    QCOMPARE(Asked().first().icon, PromptIcon_Critical);
    QCOMPARE(Asked().first().title, QStringLiteral("Write File"));
    QVERIFY2(Asked().first().text.contains(named), qPrintable(Asked().first().text));
}

// Supplies main() for this test program. The include after it brings in the meta-object code that
// moc makes for a Q_OBJECT class defined in a .cpp file, and it has to come after the class.
QTEST_MAIN(TestDorvaInputFile)
#include "tst_dorvainputfile.moc"
