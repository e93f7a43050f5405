// The Fenro input file, byte for byte: a new simulation's whole file and an
// ablation simulation's, laid out by hand; the parallel layout, the entries,
// tables, systems, materials, solve and Krylov lines as rows; the blocks
// with their boundary conditions; numbers in every locale; the refusal of
// values outside their lists and of text that would break a line; and the
// export with its question, its messages and a refused write that keeps the
// old file.

#include "../unstructured/unsfixture.h"

#include "core/filequestion.h"
#include "core/flowconditions.h"
#include "modules/fenro/fenrosimulation.h"
#include "modules/fenro/fenrounsblock.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

namespace
{
using namespace UnsFixture;

// The viewer in which the simulation of each test is shown.
const qint64 kFenroInputViewer = 171;
// Fills the places of a scope entry that aren't narrowed down. {3, any, any} asks for a quantity
// in the energy system, while blocks() replaces the second place by a block's id and the third by
// a boundary condition's.
const qint64 kFenroInputAny = CFenroSolver::kAnyScope;

// The file of a simulation that has only its name set. The time comes from the clock set in
// init(), 14:07:33 without its seconds. The "-ray " line ends in a blank because the default table
// has no point to write after the keyword.
const char *const kFenroNewSimulationFile =
    "!VORNA Version 2026.2.0-0\n"
    "!Created on 05.03.26 14:07\n"
    "!Simulation Name: case1\n"
    "\n\n"
    "!%%%%%%%%%%!\n! Parallel !\n!%%%%%%%%%%!\n"
    "--parallel\n\t-all.ranks -threads 1\n\t-parts 1\n"
    "\n\n"
    "!%%%%%%%%%%%%%%%%%%%!\n! Equation Of State !\n!%%%%%%%%%%%%%%%%%%%!\n"
    "--equation.of.state\n\t-name Ablation\n\t-type eos.ablation\n"
    "\n\n"
    "!%%%%%%!\n! Plot !\n!%%%%%%!\n"
    "--plot\n\t-name plot\n\t-prefix ./plot/plot\n\t-interval 200\n\t-overwrite\n\t-cgns\n"
    "\n\n"
    "!%%%%%%!\n! Logs !\n!%%%%%%!\n"
    "--log\n\t-name convergence\n\t-prefix ./log/convergence\n\t-per iter\n\t-screen\n"
    "\n\n"
    "!%%%%%%%!\n! Table !\n!%%%%%%%!\n"
    "--table\n\t-name table\n\t-prefix ./table/table\n\t-interval 200\n\t-overwrite\n\t-vertical\n\t-ray \n"
    "\n\n"
    "!%%%%%%%%%%%!\n! Ablation System !\n!%%%%%%%%%%%!\n"
    "--system\n\t-name energy.eq\n\t-type ablation.energy.eq\n\t-iteration.convergence -6\n"
    "\n\n"
    "!%%%%%%%%%%!\n! Material !\n!%%%%%%%%%%!\n"
    "--material\n\t-name Material 1\n"
    "\n\n"
    "!%%%%%%%!\n! Solve !\n!%%%%%%%!\n"
    "--solve\n\t-eos Ablation\n\t-Ts 288\n\t-Pg 101325\n\t-time.march implicit.petsc\n\t-iterations 1000\n"
    "\t-save 200\n\t-save.path ./save/\n\t-no.recession\n"
    "\n\n"
    "!%%%%%%%%!\n! Krylov !\n!%%%%%%%%!\n"
    "--petsc\n\t-sys_ablation_energy_eq_ksp_atol 1e-100\n";

// The ablation simulation of ablationFile: requests in the energy,
// decomposition and solve sections, Krylov settings of the energy system.
const char *const kFenroAblationFile =
    "!VORNA Version 2026.2.0-0\n"
    "!Created on 05.03.26 14:07\n"
    "!Simulation Name: charring plate\n"
    "\n\n"
    "!%%%%%%%%%%!\n! Parallel !\n!%%%%%%%%%%!\n"
    "--parallel\n\t-all.ranks -threads 1\n\t-parts 1\n"
    "\n\n"
    "!%%%%%%%%%%%%%%%%%%%!\n! Equation Of State !\n!%%%%%%%%%%%%%%%%%%%!\n"
    "--equation.of.state\n\t-name Ablation\n\t-type eos.ablation\n"
    "\n\n"
    "!%%%%%%!\n! Plot !\n!%%%%%%!\n"
    "--plot\n\t-name plot\n\t-prefix ./plot/plot\n\t-interval 200\n\t-overwrite\n\t-cgns\n"
    "\n\n"
    "!%%%%%%!\n! Logs !\n!%%%%%%!\n"
    "--log\n\t-name convergence\n\t-prefix ./log/convergence\n\t-per iter\n\t-screen\n"
    "\n\n"
    "!%%%%%%%!\n! Table !\n!%%%%%%%!\n"
    "--table\n\t-name table\n\t-prefix ./table/table\n\t-interval 200\n\t-overwrite\n\t-vertical\n\t-ray \n"
    "\n\n"
    "!%%%%%%%%%%%!\n! Ablation System !\n!%%%%%%%%%%%!\n"
    "--system\n\t-name energy.eq\n\t-type ablation.energy.eq\n"
    "\t-plot plot Ts qs\n\n"
    "\t-log convergence log.residual\n\n"
    "\t-kappa 3\n\t-relax 0.5\n\t-iteration.convergence -6\n"
    "\n\n"
    "!%%%%%%%%%%%%%%%%%%%!\n! Ablation System !\n!%%%%%%%%%%%%%%%%%%%!\n"
    "--system\n\t-name composition\n\t-type ablation.decomposition\n"
    "\t-plot plot rs\n\n"
    "\t-relax 0.5\n\t-iteration.convergence -6\n"
    "\n\n"
    "!%%%%%%%%%%%%%%%%%%%!\n! Ablation System !\n!%%%%%%%%%%%%%%%%%%%!\n"
    "--system\n\t-name gas.eq\n\t-type ablation.gas\n\t-relax 0.5\n\t-iteration.convergence -6\n"
    "\n\n"
    "!%%%%%%%%%%%%%%%%%%%!\n! Ablation System !\n!%%%%%%%%%%%%%%%%%%%!\n"
    "--system\n\t-name grid.movement\n\t-type ablation.grid.movement\n\t-iteration.convergence -6\n"
    "\n\n"
    "!%%%%%%%%%%!\n! Material !\n!%%%%%%%%%%!\n"
    "--material\n\t-name Material 1\n"
    "\n\n"
    "!%%%%%%%!\n! Solve !\n!%%%%%%%!\n"
    "--solve\n\t-eos Ablation\n\t-Ts 288\n\t-Pg 101325\n\t-time.march implicit.petsc\n\t-iterations 1000\n"
    "\t-unsteady 0.1 1000\n\t-save 200\n\t-save.path ./save/\n"
    "\t-log convergence iter\n\n"
    "\n\n"
    "!%%%%%%%%!\n! Krylov !\n!%%%%%%%%!\n"
    "--petsc\n"
    "\t-sys_ablation_decomposition_ksp_atol 1e-100\n"
    "\t-sys_ablation_energy_eq_ksp_type gmres\n"
    "\t-sys_ablation_energy_eq_pc_type ilu\n"
    "\t-sys_ablation_energy_eq_ksp_rtol 1e-06\n"
    "\t-sys_ablation_energy_eq_ksp_max_it 1.23457e+06\n"
    "\t-sys_ablation_energy_eq_ksp_atol 1e-100\n"
    "\t-sys_ablation_gas_typeI_ksp_atol 1e-100\n"
    "\t-sys_ablation_grid_movement_ksp_atol 1e-100\n";

// The heading is repeated before each block, and its two leading line feeds make the empty lines
// that part it from the section above.
const char *const kFenroUnsBanner = "\n\n!%%%%%!\n! UNS !\n!%%%%%!\n";

QString FenroReadAll(const QString &path)
{
    // A file that can't be opened gives a null string, which exportRoads() uses as the expected
    // text when nothing may have been written.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The outcome of one direct call of the writer, so that a test can check the result, the text and
// the error of a refusal together.
struct SFenroWritten
{
    bool ok = false;
    QString text;
    QString error;
};

SFenroWritten FenroWriteToText(const CFenroSimulation &simulation)
{
    SFenroWritten written;
    // The stream writes straight into the result's text, so whatever the writer put out before a
    // refusal would be seen there. The refusal tests check that this is nothing.
    QTextStream stream(&written.text);
    written.ok = simulation.WriteInputFile(stream, &written.error);
    stream.flush();
    return written;
}

// The text of the file from the line that is first exactly from up to, not
// including, the first line after it that is exactly to (a null to: the
// end).
QString FenroLinesBetween(const QString &text, const QString &from, const QString &to)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    const int first = lines.indexOf(from);
    // A missing start line returns a text that names it, so the comparison fails with a readable
    // reason instead of an empty string.
    if (first < 0)
        return QStringLiteral("<no line %1>").arg(from);
    // Null and empty differ here: QString() runs to the end of the text, while QStringLiteral("")
    // stops at the first empty line. The search begins one line after the start, so the start line
    // can't end its own range.
    int last = to.isNull() ? -1 : lines.indexOf(to, first + 1);
    // An end line that isn't found also means the rest of the text.
    if (last < 0)
        last = lines.size();
    return lines.mid(first, last - first).join(QLatin1Char('\n'));
}
} // namespace

class TestFenroInputFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newSimulationFile();
    void ablationFile_data();
    void ablationFile();
    void recessionOff();
    void recessionLine_data();
    void recessionLine();
    void explicitMethod();
    void standardAtmosphere();
    void parallel_data();
    void parallel();
    void entries_data();
    void entries();
    void tables_data();
    void tables();
    void solveLines_data();
    void solveLines();
    void materials();
    void scopeLines_data();
    void scopeLines();
    void blocks();
    void remoteGridFolder();
    void keywordOutsideItsList_data();
    void keywordOutsideItsList();
    void textThatBreaksALine_data();
    void textThatBreaksALine();
    void solverOfNoOpenSimulation();

    void exportToDirectory();
    void exportTellsLeftOutBoundaries_data();
    void exportTellsLeftOutBoundaries();
    void exportTellsRayTablesWithoutPoints();
    void exportRoads_data();
    void exportRoads();
    void exportRefusalKeepsOldFile();

private:
    CFenroUnsBlock *AddBlock(const QString &name, const QString &gridPath);
    CFenroSolver &Solver() { return m_simulation->GetSolver(); }
    // A refusal comes back as a marked text with the error in it, so a test that compares the file
    // shows why nothing was written.
    QString Written()
    {
        const SFenroWritten written = FenroWriteToText(*m_simulation);
        return written.ok ? written.text : QStringLiteral("<refused: %1>").arg(written.error);
    }
    const QList<CScriptedPromptService::SAsked> &Asked() const { return m_environment.prompt.Transcript(); }

    CEnvironment m_environment;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Handed to m_shown in init() and not deleted through this pointer.
    CFenroSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
};

void TestFenroInputFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_environment.prompt.ClearTranscript();
    m_simulation = new CFenroSimulation;
    // The header holds the time of writing, so a fixed clock is needed to compare the file byte
    // for byte: 5 March 2026, 14:07:33 is written as "05.03.26 14:07".
    m_simulation->SetInputFileClock([] { return QDateTime(QDate(2026, 3, 5), QTime(14, 7, 33)); });
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kFenroInputViewer});
    // The state kept by the file question is shared by the tests, so it is reset and exportRoads()
    // does not depend on what was asked before.
    FileQuestion::ResetFirstQuestion();
}

void TestFenroInputFile::cleanup()
{
    // ablationFile() changes the default locale of the whole process. It is put back here and not
    // in the test, because a failing comparison leaves the test early.
    QLocale::setDefault(QLocale::c());
    m_shown.reset();
    m_simulation = nullptr;
    m_dir.reset();
}

// Adds a block without reading a grid: the path is only stored as text, so the tests can use
// folders that don't exist. Null when the new item is not a Fenro block.
CFenroUnsBlock *TestFenroInputFile::AddBlock(const QString &name, const QString &gridPath)
{
    const qint64 id = m_simulation->CreateItem(CFenroSimulation::kBlockKind, -1, false, -1, -1, 0);
    auto *block = dynamic_cast<CFenroUnsBlock *>(m_simulation->GetItem(id, -1));
    if (!block)
        return nullptr;
    block->SetNamePart(name, 0);
    block->SetString(QStringLiteral("Grid.AbsoluteFileName"), gridPath, QString());
    return block;
}

void TestFenroInputFile::newSimulationFile()
{
    // The hyphen doesn't reach the file: "case-1" is written as "!Simulation Name: case1".
    m_simulation->SetName(QStringLiteral("case-1"));
    const QString text = Written();
    QCOMPARE(text, QString::fromUtf8(kFenroNewSimulationFile));
    QCOMPARE(text.count(QLatin1Char('\n')), 89);
}

void TestFenroInputFile::ablationFile_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("C locale") << QLocale::c();
    // A German default locale would write 0,5 and 1,23457e+06.
    QTest::newRow("German locale") << QLocale(QLocale::German, QLocale::Germany);
}

void TestFenroInputFile::ablationFile()
{
    QFETCH(QLocale, locale);
    m_simulation->SetName(QStringLiteral("charring plate"));
    CFenroSolver &solver = Solver();
    // Type 1 turns the single energy system of a new simulation into four: energy.eq, composition,
    // gas.eq and grid.movement.
    solver.SetInt64(QStringLiteral("Physical.SimulationType"), 1, 0);
    // Adds the line "-unsteady 0.1 1000" after the iterations.
    solver.SetTimeMarching(1);
    // 999999 is passed as the default that stands for an unset number. Kappa is written for the
    // energy system alone, while the relaxation below goes to energy.eq, composition and gas.eq
    // but not to grid.movement.
    solver.SetInt64(QStringLiteral("HeatTransfer.Kappa"), 3, 999999);
    solver.SetDouble(QStringLiteral("Numerical.Relaxation"), 0.5, 999999.0);
    // These settings carry the name of one system, so they add Krylov lines to the energy system
    // only. The other systems keep their single ksp_atol line.
    solver.SetString(QStringLiteral("Numerical.Ablation_energy_eq.KspTyp"), QStringLiteral("gmres"), QString());
    solver.SetString(QStringLiteral("Numerical.Ablation_energy_eq.PcType"), QStringLiteral("ilu"), QString());
    solver.SetDouble(QStringLiteral("Numerical.Ablation_energy_eq.Rtol"), 1e-6, 999999.0);
    // Numbers are written with six significant digits: 1234567 becomes 1.23457e+06.
    solver.SetDouble(QStringLiteral("Numerical.Ablation_energy_eq.MaxIter"), 1234567.0, 999999.0);
    // The parameters and the scopes in the next list are paired by position. Ts and qs have scope
    // 3 and share the line "-plot plot Ts qs" of energy.eq, while rs has scope 5 and goes to
    // composition. If the two lists got out of step, the quantities would move to other systems.
    solver.SetOutputParameterList(0, {"Ts", "rs", "qs"});
    solver.SetOutputScopeInfoList(0, {{3, kFenroInputAny, kFenroInputAny},
                                      {5, kFenroInputAny, kFenroInputAny},
                                      {3, kFenroInputAny, kFenroInputAny}});
    solver.SetLogParameterList(0, {"iter", "log.residual"});
    // Scope 2 is the solve section, so "iter" is written there and "log.residual" under energy.eq.
    solver.SetLogScopeInfoList(0, {{2, kFenroInputAny, kFenroInputAny}, {3, kFenroInputAny, kFenroInputAny}});
    // Set last and just before writing, so the locale can affect only the writing. Both rows
    // expect the same bytes.
    QLocale::setDefault(locale);
    QCOMPARE(Written(), QString::fromUtf8(kFenroAblationFile));
}

void TestFenroInputFile::recessionOff()
{
    Solver().SetInt64(QStringLiteral("Physical.SimulationType"), 1, 0);
    Solver().SetBool(QStringLiteral("Physical.SurfaceRecession"), false, true);
    const QString text = Written();
    QVERIFY(text.contains(QStringLiteral("\t-name gas.eq\n")));
    // The system's name is written with a dot and the Krylov key with an underscore, so this check
    // can't be confused by the Krylov lines.
    QVERIFY(!text.contains(QStringLiteral("grid.movement\n")));
    QVERIFY(text.contains(QStringLiteral("\t-save.path ./save/\n\t-no.recession\n")));
    // Turning the recession off removes the grid movement system but not its Krylov line.
    QVERIFY(text.endsWith(QStringLiteral("\t-sys_ablation_gas_typeI_ksp_atol 1e-100\n"
                                         "\t-sys_ablation_grid_movement_ksp_atol 1e-100\n")));
}

void TestFenroInputFile::recessionLine_data()
{
    QTest::addColumn<qint64>("type");
    QTest::addColumn<bool>("recession");
    QTest::addColumn<bool>("written");
    // Type 0 writes the line even with the recession on. Types 1 and 2 write it only when the
    // recession is off.
    QTest::newRow("type 0 with recession") << qint64(0) << true << true;
    QTest::newRow("type 1 with recession") << qint64(1) << true << false;
    QTest::newRow("type 1 without recession") << qint64(1) << false << true;
    QTest::newRow("type 2 with recession") << qint64(2) << true << false;
    QTest::newRow("type 2 without recession") << qint64(2) << false << true;
}

void TestFenroInputFile::recessionLine()
{
    QFETCH(qint64, type);
    QFETCH(bool, recession);
    QFETCH(bool, written);
    Solver().SetInt64(QStringLiteral("Physical.SimulationType"), type, 0);
    // The default passed here is true: the recession counts as on until it is turned off, as
    // ablationFile() shows by having no such line.
    Solver().SetBool(QStringLiteral("Physical.SurfaceRecession"), recession, true);
    QCOMPARE(Written().contains(QStringLiteral("\t-no.recession\n")), written);
}

void TestFenroInputFile::explicitMethod()
{
    // Method 1 is the explicit one. It has no Krylov section, and as there are no blocks either,
    // the solve section ends the file.
    Solver().SetInt64(QStringLiteral("Numerical.Method"), 1, 0);
    const QString text = Written();
    QVERIFY(text.contains(QStringLiteral("\t-time.march explicit.euler\n")));
    QVERIFY(!text.contains(QStringLiteral("Krylov")));
    QVERIFY(text.endsWith(QStringLiteral("\t-no.recession\n")));
}

void TestFenroInputFile::standardAtmosphere()
{
    // With this switch on, temperature and pressure are worked out from the atmosphere code and
    // the height, and the stored values are not used.
    Solver().SetBool(QStringLiteral("Flow.UseISA"), true, false);
    Solver().SetInt64(QStringLiteral("Flow.ISA"), 15, 0);
    Solver().SetDouble(QStringLiteral("Flow.Height"), 8000.0, 0.0);
    // A stored temperature that would show up as "-Ts 500" if the writer took it in spite of the
    // switch.
    Solver().SetDouble(QStringLiteral("Flow.Temperature"), 500.0, 288.0);
    // Formatted as the writer does it, with six significant digits, so that the comparison does
    // not fail on rounding.
    const QString expected = QStringLiteral("\t-Ts %1\n\t-Pg %2\n")
                                 .arg(QString::number(StandardAtmosphereTemperature(15, 8000.0), 'g', 6),
                                      QString::number(StandardAtmospherePressure(15, 8000.0), 'g', 6));
    QVERIFY2(Written().contains(expected), qPrintable(expected));
    QVERIFY(!Written().contains(QStringLiteral("\t-Ts 500\n")));
}

void TestFenroInputFile::parallel_data()
{
    QTest::addColumn<qint64>("method");
    QTest::addColumn<qint64>("threadsPerRank");
    QTest::addColumn<int>("threads");
    // -1: the key is not stored.
    QTest::newRow("method 0 ignores the threads") << qint64(0) << qint64(8) << 1;
    QTest::newRow("method 1 with 4 threads") << qint64(1) << qint64(4) << 4;
    QTest::newRow("method 1, threads unset") << qint64(1) << qint64(-1) << 1;
}

void TestFenroInputFile::parallel()
{
    QFETCH(qint64, method);
    QFETCH(qint64, threadsPerRank);
    QFETCH(int, threads);
    m_simulation->SetInt64(QStringLiteral("Run.ParallelMethod"), method, -1);
    // A negative row value leaves the key unset, to test the writer's fallback and not a stored
    // -1.
    if (threadsPerRank >= 0)
        m_simulation->SetInt64(QStringLiteral("Run.ThreadPerRank"), threadsPerRank, -1);
    // The range runs to the end of the file, and section() keeps its first three lines. The same
    // number is expected for the threads and for the parts.
    QCOMPARE(FenroLinesBetween(Written(), QStringLiteral("--parallel"), QString()).section(QLatin1Char('\n'), 0, 2),
             QStringLiteral("--parallel\n\t-all.ranks -threads %1\n\t-parts %1").arg(threads));
}

void TestFenroInputFile::entries_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");

    // The heading is written even when the group is empty, followed directly by the empty lines
    // before the next heading.
    QTest::newRow("no outputs") << "Output" << 0
                                << "! Plot !\n!%%%%%%!\n\n\n!%%%%%%!\n! Logs !";
    // The second output covers the other keyword of each pair: stamp 0 gives -sequential where 1
    // gives -overwrite, and type 1 gives -vorna where 0 gives -cgns. Its prefix is made from its
    // name, ./plot/p2.
    QTest::newRow("two outputs, one empty line between")
        << "Output" << 2
        << "! Plot !\n!%%%%%%!\n--plot\n\t-name plot\n\t-prefix ./plot/plot\n\t-interval 200\n\t-overwrite\n\t-cgns\n"
           "\n--plot\n\t-name p2\n\t-prefix ./plot/p2\n\t-interval 50\n\t-sequential\n\t-vorna\n\n\n!%%%%%%!\n! Logs !";
    QTest::newRow("no logs") << "Log" << 0 << "! Logs !\n!%%%%%%!\n\n\n!%%%%%%%!\n! Table !";
    // A log without a name is written as NONAME, in the prefix as well. Interval 2 stands for
    // "pos" where 0 stands for "iter".
    QTest::newRow("two logs")
        << "Log" << 2
        << "! Logs !\n!%%%%%%!\n--log\n\t-name convergence\n\t-prefix ./log/convergence\n\t-per iter\n\t-screen\n"
           "\n--log\n\t-name NONAME\n\t-prefix ./log/NONAME\n\t-per pos\n\n\n!%%%%%%%!\n! Table !";
}

void TestFenroInputFile::entries()
{
    QFETCH(QString, group);
    QFETCH(int, count);
    QFETCH(QString, expected);
    CFenroSolver &solver = Solver();
    if (count == 0) {
        // Removes the whole group, including the entry a new simulation starts with.
        solver.RemoveSubPack(group);
    } else if (group == QLatin1String("Output")) {
        // AddOutput() returns a position, but the keys are built from ids, so the position has to
        // be turned into an id first. The log below and the materials need the same step.
        const qint64 id = solver.GetOutputId(solver.AddOutput());
        solver.SetString(QStringLiteral("Output.%1.Name").arg(id), QStringLiteral("p2"), QString());
        solver.SetInt64(QStringLiteral("Output.%1.WriteInterval").arg(id), 50, 200);
        solver.SetInt64(QStringLiteral("Output.%1.PositionStamp").arg(id), 0, 1);
        solver.SetInt64(QStringLiteral("Output.%1.Type").arg(id), 1, 0);
    } else {
        const qint64 id = solver.GetLogId(solver.AddLog());
        solver.SetInt64(QStringLiteral("Log.%1.WriteInterval").arg(id), 2, 0);
    }
    const QString text = Written();
    // The first and the last line of the expected text also mark the range to cut from the file.
    // FenroLinesBetween() leaves the end line out, so it is put back before comparing.
    const QString title = expected.section(QLatin1Char('\n'), 0, 0);
    const QString next = expected.section(QLatin1Char('\n'), -1);
    QCOMPARE(FenroLinesBetween(text, title, next) + QLatin1Char('\n') + next, expected);
}

void TestFenroInputFile::tables_data()
{
    QTest::addColumn<qint64>("type");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QString>("bcName");
    QTest::addColumn<QString>("line");

    // The flags are read as three starting point axes and then three end point axes. A '-' or a
    // missing character means the coordinate is not set, so "XYZ-" has a starting point and no end
    // point.
    QTest::newRow("ray, start only") << qint64(0) << "XYZ-" << "" << "\t-ray 1.5 -2 3e-07 ";
    QTest::newRow("ray, both points") << qint64(0) << "XYZXYZ" << "" << "\t-ray 1.5 -2 3e-07 4 5 6 ";
    // A point with only two of its three coordinates is left out whole, so just the end point 4 5
    // 6 is written.
    QTest::newRow("ray, two of three flags") << qint64(0) << "XY-XYZ" << "" << "\t-ray 4 5 6 ";
    // Type 1 writes the point followed by the boundary condition's name. Type 2 in the next row
    // writes the name alone, although both points are set.
    QTest::newRow("plane through a BC") << qint64(1) << "XYZ-" << "wall1" << "\t-plane.bc 1.5 -2 3e-07 wall1 ";
    QTest::newRow("BC") << qint64(2) << "XYZXYZ" << "wall1" << "\t-bc wall1 ";
}

void TestFenroInputFile::tables()
{
    QFETCH(qint64, type);
    QFETCH(QString, flags);
    QFETCH(QString, bcName);
    QFETCH(QString, line);
    CFenroSolver &solver = Solver();
    solver.SetInt64(QStringLiteral("Table.0.Type"), type, 0);
    // Shape 1 writes "-horizontal", which marks the place in the file: the line to test comes
    // directly after it.
    solver.SetInt64(QStringLiteral("Table.0.Shape"), 1, 0);
    solver.SetString(QStringLiteral("Table.0.BCName"), bcName, QString());
    const QVector<double> start{1.5, -2.0, 3e-7};
    const QVector<double> end{4.0, 5.0, 6.0};
    const QString axes = QStringLiteral("XYZ");
    for (int n = 0; n < 3; ++n) {
        solver.SetBool(QStringLiteral("Table.0.ExistStartingPoint%1").arg(axes.at(n)), flags.at(n) != QLatin1Char('-'),
                       false);
        solver.SetDouble(QStringLiteral("Table.0.StartingPoint%1").arg(axes.at(n)), start.at(n), 0.0);
        // The length is tested first, since a short flag text such as "XYZ-" has no characters for
        // the later axes.
        solver.SetBool(QStringLiteral("Table.0.ExistEndPoint%1").arg(axes.at(n)),
                       flags.size() > 3 + n && flags.at(3 + n) != QLatin1Char('-'), false);
        solver.SetDouble(QStringLiteral("Table.0.EndPoint%1").arg(axes.at(n)), end.at(n), 0.0);
    }
    QCOMPARE(FenroLinesBetween(Written(), QStringLiteral("\t-horizontal"), QString()).section(QLatin1Char('\n'), 1, 1),
             line);
}

void TestFenroInputFile::solveLines_data()
{
    QTest::addColumn<QString>("key");
    // The value is a QVariant because its type decides which setter solveLines() uses.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");

    // One component at 999999, the mark of an unset number elsewhere, does not drop the line: the
    // vector is written as it is.
    QTest::newRow("moment point with one unset component")
        << "Ref.MomentPoint" << QVariant::fromValue(DVector3D(0, 999999, 0)) << "\t-reference.point 0 999999 0\n";
    QTest::newRow("moment lengths") << "Ref.MomentLength" << QVariant::fromValue(DVector3D(1.5, 2, 1e-7))
                                    << "\t-reference.len 1.5 2 1e-07\n";
    QTest::newRow("reference velocity") << "Ref.Velocity" << QVariant(250.0) << "\t-reference.velocity 250\n";
    QTest::newRow("reference length") << "Ref.Length" << QVariant(0.25) << "\t-reference.longitudinal 0.25\n";
    QTest::newRow("reference area") << "Ref.Area" << QVariant(1.23456789e6) << "\t-reference.area 1.23457e+06\n";
    // The blank in the folder is kept as it is, whereas the grid folder in blocks() gets a '?' in
    // its place.
    QTest::newRow("a save folder") << "Steps.SaveDirectory" << QVariant(QStringLiteral("/runs/my save"))
                                   << "\t-save.path /runs/my save\n";
    QTest::newRow("unsteady") << "Numerical.TimeMarching" << QVariant(qint64(1))
                              << "\t-iterations 1000\n\t-unsteady 0.1 1000\n";
    // A code outside the list writes neither the iterations nor the unsteady line: the save line
    // follows directly after the marching method.
    QTest::newRow("a marching code outside the list") << "Numerical.TimeMarching" << QVariant(qint64(5))
                                                       << "\t-time.march implicit.petsc\n\t-save 200\n";
    // 999999 means no residual drop, so the convergence line is missing and the system ends with
    // its type.
    QTest::newRow("no residual drop") << "Steps.ResConverge" << QVariant(999999.0)
                                      << "\t-type ablation.energy.eq\n\n\n!%%%%%%%%%%!";
    // The drop is stored as a positive number and written with its sign reversed: 4.5 becomes
    // -4.5, just as a new simulation writes -6.
    QTest::newRow("a residual drop") << "Steps.ResConverge" << QVariant(4.5) << "\t-iteration.convergence -4.5\n";
    QTest::newRow("steps and checkpoints") << "Steps.SaveCheckPointEvery" << QVariant(qint64(25)) << "\t-save 25\n";
}

void TestFenroInputFile::solveLines()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    CFenroSolver &solver = Solver();
    // A whole number has to reach SetInt64(), and the rows make sure of that by wrapping it as
    // qint64. Anything that is not a vector, a string or a 64-bit integer is set as a double.
    if (value.userType() == qMetaTypeId<DVector3D>())
        solver.SetDVector3D(key, value.value<DVector3D>(), DVector3D(-1, -1, -1));
    else if (value.userType() == QMetaType::QString)
        solver.SetString(key, value.toString(), QString());
    else if (value.userType() == QMetaType::LongLong)
        solver.SetInt64(key, value.toLongLong(), -1);
    else
        solver.SetDouble(key, value.toDouble(), -1.0);
    const QString text = Written();
    QVERIFY2(text.contains(expected), qPrintable(text));
}

void TestFenroInputFile::materials()
{
    CFenroUnsBlock *first = AddBlock(QStringLiteral("first"), QStringLiteral("/g/first.vrt"));
    CFenroUnsBlock *second = AddBlock(QStringLiteral("second"), QStringLiteral("/g/second.vrt"));
    QVERIFY(first && second);
    CFenroSolver &solver = Solver();
    // Material 1 lists a block that is gone and the second block.
    solver.SetInt64List(QStringLiteral("Material.0.BlockList"), {4242, second->GetItemId()}, {});
    // The second material of the solver, beside the "Material 1" a new simulation has. Its
    // position is turned into an id for the keys below.
    const qint64 carbon = solver.AddMaterial();
    solver.SetMaterialName(carbon, QStringLiteral("carbon"));
    const qint64 id = solver.GetMaterialId(carbon);
    // Both materials list the second block. The -uns lines follow the order of this list, second
    // before first.
    solver.SetInt64List(QStringLiteral("Material.%1.BlockList").arg(id), {second->GetItemId(), first->GetItemId()}, {});
    solver.SetString(QStringLiteral("Material.%1.BTable").arg(id), QStringLiteral("b.tab"), QString());
    solver.SetString(QStringLiteral("Material.%1.VirginTable").arg(id), QStringLiteral("virgin.tab"), QString());
    solver.SetString(QStringLiteral("Material.%1.GasTable").arg(id), QStringLiteral("gas.tab"), QString());
    solver.SetDouble(QStringLiteral("Material.%1.PermC").arg(id), 2e-11, 999999.0);
    solver.SetDouble(QStringLiteral("Material.%1.Porosity").arg(id), 0.3, 999999.0);
    // Adds a component and stores its texts. The new position is turned into an id, because the
    // key needs the id.
    const auto addComponent = [&solver, carbon, id](const QStringList &texts) {
        const qint64 component = solver.GetMaterialAblationComponentId(carbon, solver.AddAblationComponent(carbon));
        solver.SetStringList(
            QStringLiteral("Material.%1.AblationComponent.%2.ParameterList").arg(id).arg(component), texts, {});
    };
    // The seven texts belong to rv, rc, A, T, psi, T.react and gamma in this order. An empty text
    // drops its keyword too, so rc and psi are missing from the line. The texts are copied and not
    // reformatted: 4.5e9 stays 4.5e9.
    addComponent({"1200", "", "4.5e9", "8556", "", "500", "1.5"});
    // Fewer than seven texts: no component line.
    addComponent({"1", "2", "3", "4", "5", "6"});
    // A text after the seventh is ignored: "extra" is not in the file.
    addComponent({"900", "300", "1e4", "7000", "3", "400", "2", "extra"});

    const QString text = Written();
    // The empty, but not null, end line stops at the end of the section. The block 4242 doesn't
    // exist, so it gives no -uns line.
    QCOMPARE(FenroLinesBetween(text, QStringLiteral("--material"), QStringLiteral("")),
             QStringLiteral("--material\n\t-name Material 1\n\t-uns second"));
    // The lines have a fixed order that is not the order of setting: the B table comes before the
    // components, the virgin and gas tables after them, and the numbers last.
    QCOMPARE(FenroLinesBetween(text, QStringLiteral("\t-name carbon"), QStringLiteral("")),
             QStringLiteral("\t-name carbon\n\t-uns second\n\t-uns first\n\t-Btable b.tab\n"
                            "\t-component rv 1200 A 4.5e9 T 8556 T.react 500 gamma 1.5 component.end\n"
                            "\t-component rv 900 rc 300 A 1e4 T 7000 psi 3 T.react 400 gamma 2 component.end\n"
                            "\t-virgin virgin.tab\n\t-gas gas.tab\n\t-perm.c 2e-11\n\t-porosity 0.3"));
    // The first material in order that lists a block names it.
    QVERIFY(text.contains(QStringLiteral("\t-name first\n\t-prefix.starcd /g/first\n\t-material carbon\n")));
    // Both materials list this block, so its -material line shows that the earlier one wins. The
    // grid prefix is the folder of the grid file with the block's name.
    QVERIFY(text.contains(QStringLiteral("\t-name second\n\t-prefix.starcd /g/second\n\t-material Material 1\n")));
}

void TestFenroInputFile::scopeLines_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("expected");
    // The request line is followed by an empty line before the next setting.
    QTest::newRow("only a log in scope") << "Log" << "\t-type ablation.energy.eq\n\t-log convergence Ts\n\n\t-it";
    QTest::newRow("only a table in scope") << "Table" << "\t-type ablation.energy.eq\n\t-table table Ts\n\n\t-it";
    // Without a request the empty line is gone as well, so the type is followed directly by the
    // convergence line.
    QTest::newRow("nothing in scope") << "" << "\t-type ablation.energy.eq\n\t-it";
}

void TestFenroInputFile::scopeLines()
{
    QFETCH(QString, group);
    QFETCH(QString, expected);
    if (!group.isEmpty()) {
        // The parameter and its scope are written to two lists of the same entry. Scope 3 is the
        // energy system, so the line is expected there.
        Solver().SetStringList(group + QStringLiteral(".0.ParameterList"), {QStringLiteral("Ts")}, {});
        Solver().SetIVector3DList(group + QStringLiteral(".0.ScopeInfoList"), {{3, kFenroInputAny, kFenroInputAny}},
                                  {});
    }
    QVERIFY2(Written().contains(expected), qPrintable(Written()));
}

void TestFenroInputFile::blocks()
{
    m_simulation->SetName(QStringLiteral("two blocks"));
    // The two blocks show the two treatments of a blank in the prefix: in the folder it becomes a
    // '?', "C:/my?runs/case/blk1", while the one in the block's name stays, "/data/blk2/blk 2".
    CFenroUnsBlock *blk1 = AddBlock(QStringLiteral("blk1"), QStringLiteral("C:/my runs/case/grid.cgns"));
    CFenroUnsBlock *blk2 = AddBlock(QStringLiteral("blk 2"), QStringLiteral("/data/blk2/grid.vrt"));
    QVERIFY(blk1 && blk2);
    // One scale is written three times. The second block has none set and gets no -scale line.
    blk1->SetScale(0.001);
    const qint64 wall = blk1->AddBC(QStringLiteral("wall1"), 0, false);
    // Stores a number of a boundary condition under its key, with 999999 as the default for unset.
    const auto parameter = [](CFenroUnsBlock *block, qint64 bc, const char *key, double value) {
        block->SetDouble(QStringLiteral("BC.%1.Parameter.%2").arg(bc).arg(QLatin1String(key)), value, 999999.0);
    };
    // Stored out of the file's order; the robin pair goes last.
    parameter(blk1, wall, "Robin_G", 3.0);
    parameter(blk1, wall, "NodeZ", 1.0);
    parameter(blk1, wall, "Qs", 1.5e6);
    parameter(blk1, wall, "Temperature", 300.0);
    parameter(blk1, wall, "Robin_A", 2.0);
    // Type 4 is left out of the file, as are the types 7 and -1 further down, so their names must
    // not appear in the expected text.
    blk1->AddBC(QStringLiteral("untyped"), 4, false);
    const qint64 sym = blk1->AddBC(QStringLiteral("sym"), 2, false);
    parameter(blk1, sym, "Conv", 12.0);
    const qint64 axis = blk2->AddBC(QStringLiteral("axis"), 1, false);
    // The robin line needs both of its numbers. Here only Robin_A is set, so axis gets no such
    // line, while wall1 with both gets "-robin 2 3".
    parameter(blk2, axis, "Robin_A", 2.0);
    blk2->AddBC(QStringLiteral("flat"), 3, false);
    blk2->AddBC(QStringLiteral("odd"), 7, false);
    blk2->AddBC(QStringLiteral("negative"), -1, false);
    Solver().SetLogParameterList(0, {QStringLiteral("cl"), QStringLiteral("drag")});
    // "cl" is asked for on the block and gives it a -log line. "drag" is asked for on one boundary
    // condition and gives no line in the block sections, not even under wall1.
    Solver().SetLogScopeInfoList(0, {{0, blk1->GetItemId(), kFenroInputAny}, {1, blk1->GetItemId(), wall}});

    const QString blocks = QString::fromUtf8(kFenroUnsBanner) +
                           QStringLiteral("--uns\n"
                                          "\t-name blk1\n"
                                          "\t-prefix.starcd C:/my?runs/case/blk1\n"
                                          "\t-log convergence cl\n"
                                          "\n"
                                          "\t-scale 0.001 0.001 0.001\n"
                                          "--bc\n"
                                          "\t-name wall1\n"
                                          "\t-type solid.wall\n"
                                          "\t-Ts 300\n"
                                          "\t-qs 1.5e+06\n"
                                          "\t-node_z 1\n"
                                          "\t-robin 2 3\n"
                                          "--bc\n"
                                          "\t-name sym\n"
                                          "\t-type symmetry\n"
                                          "\t-conv 12\n") +
                           QString::fromUtf8(kFenroUnsBanner) +
                           QStringLiteral("--uns\n"
                                          "\t-name blk 2\n"
                                          "\t-prefix.starcd /data/blk2/blk 2\n"
                                          "--bc\n"
                                          "\t-name axis\n"
                                          "\t-type axis\n"
                                          "--bc\n"
                                          "\t-name flat\n"
                                          "\t-type 2d\n");
    const QString text = Written();
    // The blocks are the last part of the file, so comparing the end also shows that nothing
    // follows them.
    QVERIFY2(text.endsWith(blocks), qPrintable(text));
    // Requests that belong to a block must not appear in the solve section, which ends right after
    // its own last setting.
    QVERIFY(text.contains(QStringLiteral("\t-no.recession\n\n\n!%%%%%%%%!\n! Krylov !")));
}

void TestFenroInputFile::remoteGridFolder()
{
    CFenroUnsBlock *block = AddBlock(QStringLiteral("blk"), QStringLiteral("/local/grids/grid.vrt"));
    QVERIFY(block);
    block->SetString(QStringLiteral("Grid.RemoteFileName"), QStringLiteral("/scratch/run one/grid.vrt"), QString());
    // The remote name is stored but not used yet, because the simulation doesn't run on a remote
    // server.
    QVERIFY(Written().contains(QStringLiteral("\t-prefix.starcd /local/grids/blk\n")));
    m_simulation->SetBool(QStringLiteral("Run.IsRemoteServer"), true, false);
    // With the remote server on, the folder comes from the remote name, and its blank is replaced
    // by a '?' just as in a local one.
    QVERIFY(Written().contains(QStringLiteral("\t-prefix.starcd /scratch/run?one/blk\n")));
}

void TestFenroInputFile::keywordOutsideItsList_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<qint64>("value");
    // Each key is listed with the number of keywords it can choose from. Valid codes run from 0 to
    // size - 1, and the two rows per key try the values just outside: for Output.0.Type with size
    // 2 these are -1 and 2.
    const struct
    {
        const char *key;
        qint64 size;
    } lists[] = {{"Physical.EOS", 1},           {"Output.0.PositionStamp", 2}, {"Output.0.Type", 2},
                 {"Log.0.WriteInterval", 3},    {"Table.0.PositionStamp", 2},  {"Table.0.Shape", 2},
                 {"Table.0.Type", 3},           {"Numerical.Method", 2}};
    for (const auto &list : lists) {
        QTest::addRow("%s -1", list.key) << QString::fromLatin1(list.key) << qint64(-1);
        QTest::addRow("%s %lld", list.key, list.size) << QString::fromLatin1(list.key) << list.size;
    }
}

void TestFenroInputFile::keywordOutsideItsList()
{
    QFETCH(QString, key);
    QFETCH(qint64, value);
    Solver().SetInt64(key, value, -99);
    const SFenroWritten written = FenroWriteToText(*m_simulation);
    QVERIFY(!written.ok);
    // The refusal has to leave the text empty, although several sections come before the faulty
    // key in the file.
    QVERIFY(written.text.isEmpty());
    QVERIFY2(written.error.contains(key) && written.error.contains(QStringLiteral("Fenro input file")),
             qPrintable(written.error));
}

void TestFenroInputFile::textThatBreaksALine_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("character");
    // The third column is a part of the expected error, enough to tell the user which entry holds
    // the character.
    QTest::addColumn<QString>("named");

    QTest::newRow("simulation name, line feed") << "simulation" << "\n" << "the simulation name";
    QTest::newRow("block name, carriage return") << "block" << "\r" << "the name of block";
    QTest::newRow("BC name, vertical tab") << "bc" << "\v" << "boundary condition";
    QTest::newRow("material name, form feed") << "material" << "\f" << "Material.0.Name";
    QTest::newRow("output name, next line") << "output" << QString(QChar(0x0085)) << "Output.0.Name";
    QTest::newRow("log name, line separator") << "log" << QString(QChar(0x2028)) << "Log.0.Name";
    QTest::newRow("table name, paragraph separator") << "table" << QString(QChar(0x2029)) << "Table.0.Name";
    // Escape doesn't end a line, but it is refused too: the check covers control characters beyond
    // the line breaks.
    QTest::newRow("table BC name, escape") << "tablebc" << "\x1b" << "Table.0.BCName";
    QTest::newRow("property table path") << "btable" << "\n" << "Material.0.BTable";
    QTest::newRow("save folder") << "save" << "\n" << "Steps.SaveDirectory";
    QTest::newRow("grid folder") << "grid" << "\n" << "Grid.AbsoluteFileName";
    QTest::newRow("Krylov type") << "ksp" << "\n" << "Numerical.Ablation_energy_eq.KspTyp";
    QTest::newRow("preconditioner type") << "pc" << "\r" << "Numerical.Ablation_energy_eq.PcType";
    QTest::newRow("component text") << "component" << "\n" << "AblationComponent";
    QTest::newRow("requested parameter") << "parameter" << "\n" << "Output.0.ParameterList";
}

void TestFenroInputFile::textThatBreaksALine()
{
    QFETCH(QString, item);
    QFETCH(QString, character);
    QFETCH(QString, named);
    // If the character were written out, the rest of the text would stand on a line of its own and
    // read as a new "--bc" section.
    const QString bad = QStringLiteral("a") + character + QStringLiteral("--bc");
    CFenroSolver &solver = Solver();
    // The block, grid and bc rows put their bad text in while the block is being built and match
    // no branch below. The grid row has its own path with the line feed in the folder, since the
    // prefix is made from the folder and not from the file's name.
    CFenroUnsBlock *block = AddBlock(item == QLatin1String("block") ? bad : QStringLiteral("blk"),
                                     item == QLatin1String("grid") ? QStringLiteral("/g/a\n/grid.vrt")
                                                                   : QStringLiteral("/g/grid.vrt"));
    QVERIFY(block);
    block->AddBC(item == QLatin1String("bc") ? bad : QStringLiteral("wall"), 0, false);
    solver.SetInt64List(QStringLiteral("Material.0.BlockList"), {block->GetItemId()}, {});
    // Each branch spoils one entry that is really written. A component needs its full seven texts
    // for that, since a shorter list is skipped and its bad text would go unseen.
    if (item == QLatin1String("simulation"))
        m_simulation->SetName(bad);
    else if (item == QLatin1String("material"))
        solver.SetMaterialName(0, bad);
    else if (item == QLatin1String("output"))
        solver.SetString(QStringLiteral("Output.0.Name"), bad, QString());
    else if (item == QLatin1String("log"))
        solver.SetString(QStringLiteral("Log.0.Name"), bad, QString());
    else if (item == QLatin1String("table"))
        solver.SetString(QStringLiteral("Table.0.Name"), bad, QString());
    else if (item == QLatin1String("tablebc")) {
        // The name of the boundary condition is written only for table types that use one, so the
        // default ray table has to be changed first.
        solver.SetInt64(QStringLiteral("Table.0.Type"), 2, 0);
        solver.SetString(QStringLiteral("Table.0.BCName"), bad, QString());
    } else if (item == QLatin1String("btable"))
        solver.SetString(QStringLiteral("Material.0.BTable"), bad, QString());
    else if (item == QLatin1String("save"))
        solver.SetString(QStringLiteral("Steps.SaveDirectory"), bad, QString());
    else if (item == QLatin1String("ksp"))
        solver.SetString(QStringLiteral("Numerical.Ablation_energy_eq.KspTyp"), bad, QString());
    else if (item == QLatin1String("pc"))
        solver.SetString(QStringLiteral("Numerical.Ablation_energy_eq.PcType"), bad, QString());
    else if (item == QLatin1String("component"))
        solver.SetStringList(QStringLiteral("Material.0.AblationComponent.%1.ParameterList")
                                 .arg(solver.GetMaterialAblationComponentId(0, solver.AddAblationComponent(0))),
                             {"1", "2", "3", bad, "5", "6", "7"}, {});
    else if (item == QLatin1String("parameter")) {
        solver.SetOutputParameterList(0, {bad});
        // A parameter is written only where a scope asks for it. Scope 2 puts it in the solve
        // section.
        solver.SetOutputScopeInfoList(0, {{2, kFenroInputAny, kFenroInputAny}});
    }

    const SFenroWritten written = FenroWriteToText(*m_simulation);
    QVERIFY(!written.ok);
    QVERIFY(written.text.isEmpty());
    QVERIFY2(written.error.contains(named), qPrintable(written.error));
}

void TestFenroInputFile::solverOfNoOpenSimulation()
{
    // Makes the solver point at a simulation that isn't open, so the writer can't find the
    // simulation it belongs to and has to refuse.
    Solver().SetInt64(QStringLiteral("#SimulationId"), 4242, -1);
    const SFenroWritten written = FenroWriteToText(*m_simulation);
    QVERIFY(!written.ok);
    // Not even the header: the file is all or nothing.
    QVERIFY(written.text.isEmpty());
    QVERIFY2(written.error.contains(QStringLiteral("simulation 4242 is not open")), qPrintable(written.error));
}

void TestFenroInputFile::exportToDirectory()
{
    // A ray table without a point brings up a warning, as exportTellsRayTablesWithoutPoints()
    // shows. The starting point keeps the transcript empty here.
    GiveTablesAStartPoint(Solver());
    m_simulation->SetString(QStringLiteral("Directory"), m_dir->path(), QString());
    AddBlock(QStringLiteral("plate"), QStringLiteral("/g/plate.vrt"))->AddBC(QStringLiteral("hot"), 0, false);
    // With an empty path and false, the export asks nothing and writes "fenro_input" to the
    // simulation's directory. With true, exportRoads() gets a question for the name and a message
    // on success.
    QVERIFY(m_simulation->ExportInputFile(QString(), false));
    QVERIFY(Asked().isEmpty());
    const QString text = FenroReadAll(m_dir->path() + QDir::separator() + QStringLiteral("fenro_input"));
    // The exported file has to match what the writer gives directly, byte for byte once decoded as
    // UTF-8.
    QCOMPARE(text, Written());
    QVERIFY(text.endsWith(QStringLiteral("--bc\n\t-name hot\n\t-type solid.wall\n")));
}

// A boundary condition of no Fenro type (the untyped among them) is left
// out of the file, as the writer leaves it out; the export names it.
void TestFenroInputFile::exportTellsLeftOutBoundaries_data()
{
    QTest::addColumn<qint64>("type");
    QTest::addColumn<bool>("told");
    // Types 0 to 3 are known to the file. The other rows try 4, a larger number and a negative
    // one.
    QTest::newRow("every boundary typed") << qint64(2) << false;
    QTest::newRow("an untyped boundary") << qint64(4) << true;
    QTest::newRow("a type beyond the list") << qint64(7) << true;
    QTest::newRow("a negative type") << qint64(-1) << true;
}

void TestFenroInputFile::exportTellsLeftOutBoundaries()
{
    QFETCH(qint64, type);
    QFETCH(bool, told);
    // Leaves the left-out boundary as the only possible reason for a warning.
    GiveTablesAStartPoint(Solver());
    CFenroUnsBlock *block = AddBlock(QStringLiteral("plate"), QStringLiteral("/g/plate.vrt"));
    QVERIFY(block);
    // A boundary of a known type beside the one being tested shows that the rest of the block is
    // still written.
    block->AddBC(QStringLiteral("hot"), 0, false);
    block->AddBC(QStringLiteral("gap"), type, false);
    const QString path = m_dir->filePath(QStringLiteral("fenro_input"));
    QVERIFY(m_simulation->ExportInputFile(path, false));
    const QString text = FenroReadAll(path);
    QVERIFY(text.contains(QStringLiteral("\t-name hot\n")));
    QCOMPARE(text.contains(QStringLiteral("\t-name gap\n")), !told);
    // The known type needs no message, so the checks of the warning below apply only to the other
    // rows.
    if (!told) {
        QVERIFY(Asked().isEmpty());
        return;
    }
    // The export was called with false, which leaves out the message on success but not a warning.
    QCOMPARE(Asked().size(), 1);
    QCOMPARE(Asked().first().icon, PromptIcon_Warning);
    QCOMPARE(Asked().first().text, QStringLiteral("The input file %1 leaves out these boundary conditions, whose type "
                                                  "the solver does not know:\nplate: gap")
                                       .arg(path));
}

// The record's own table is a ray without a point: its type line ends after
// the keyword. The file is written as it is, and the export names the table.
void TestFenroInputFile::exportTellsRayTablesWithoutPoints()
{
    const QString path = m_dir->filePath(QStringLiteral("fenro_input"));
    QVERIFY(m_simulation->ExportInputFile(path, false));
    QVERIFY(FenroReadAll(path).contains(QStringLiteral("\t-name table\n")));
    QVERIFY(FenroReadAll(path).contains(QStringLiteral("\t-ray \n")));
    QCOMPARE(Asked().size(), 1);
    QCOMPARE(Asked().first().icon, PromptIcon_Warning);
    QCOMPARE(Asked().first().title, QStringLiteral("Export Input File"));
    QCOMPARE(Asked().first().text, QStringLiteral("The input file %1 holds these tables of type ray without a point, "
                                                  "so the solver has no ray to write them along:\ntable")
                                       .arg(path));

    // An end point is enough.
    m_environment.prompt.ClearTranscript();
    // The three flags together make a point. The coordinates themselves are not set, so the ray is
    // written with zeros, "-ray 0 0 0 ".
    for (const char *axis : {"X", "Y", "Z"})
        Solver().SetBool(QStringLiteral("Table.0.ExistEndPoint%1").arg(QLatin1String(axis)), true, false);
    QVERIFY(m_simulation->ExportInputFile(path, false));
    QVERIFY(FenroReadAll(path).contains(QStringLiteral("\t-ray 0 0 0 \n")));
    QVERIFY(Asked().isEmpty());
}

void TestFenroInputFile::exportRoads_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("answered");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("told");

    // %1: the file's path.
    QTest::newRow("asked for a name") << "" << "chosen.inp" << true << "Export Input File Name"
                                      << "The input file was exported successfully %1";
    QTest::newRow("question cancelled") << "" << "" << false << "Export Input File Name" << "";
    // The parent folder doesn't exist, so the file can't be opened. The export reports this and
    // does not create the folder.
    QTest::newRow("a folder that is not there") << "missing/fenro_input" << "" << false << ""
                                                << "Failed to open input file %1 for writing";
    QTest::newRow("a path given") << "given" << "" << true << "" << "The input file was exported successfully %1";
}

void TestFenroInputFile::exportRoads()
{
    QFETCH(QString, given);
    QFETCH(QString, answered);
    QFETCH(bool, written);
    QFETCH(QString, asked);
    QFETCH(QString, told);
    GiveTablesAStartPoint(Solver());
    // When the question is cancelled both names are empty, and this is the temporary folder
    // itself. FenroReadAll() can't open a folder and returns the expected empty text.
    const QString path = m_dir->filePath(given.isEmpty() ? answered : given);
    // The answer is queued only for the rows that ask. An answer left in the queue would be there
    // for a later question.
    if (given.isEmpty())
        m_environment.prompt.QueueFiles(answered.isEmpty() ? QStringList() : QStringList{path});

    QCOMPARE(m_simulation->ExportInputFile(given.isEmpty() ? QString() : path, true), written);
    QStringList titles;
    QStringList texts;
    for (const CScriptedPromptService::SAsked &question : Asked()) {
        titles.append(question.title);
        texts.append(question.text);
    }
    // Each condition counts as 0 or 1, so the sum is the number of prompts expected: 2 for an
    // answered question and 1 for a cancelled one.
    QCOMPARE(titles.size(), int(!asked.isEmpty()) + int(!told.isEmpty()));
    QCOMPARE(titles.contains(asked), !asked.isEmpty());
    if (!told.isEmpty())
        QVERIFY2(texts.contains(told.arg(path)), qPrintable(texts.join(QLatin1Char('|'))));
    // On success the file holds exactly what the writer gives. Otherwise there is no file and both
    // sides are empty.
    QCOMPARE(FenroReadAll(path), written ? Written() : QString());
    // Counts the files in the folder to make sure that no temporary file is left behind, whether
    // the export succeeded or not.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), written ? 1 : 0);
    if (!given.isEmpty() && !written)
        QCOMPARE(titles, QStringList{QStringLiteral("Write File")});
}

void TestFenroInputFile::exportRefusalKeepsOldFile()
{
    const QString path = m_dir->filePath(QStringLiteral("fenro_input"));
    QVERIFY(WriteBytes(path, "previous run\n"));
    // A type outside its list of two makes the writer refuse, while the path itself could be
    // written.
    Solver().SetInt64(QStringLiteral("Output.0.Type"), 9, 0);
    QVERIFY(!m_simulation->ExportInputFile(path, true));
    // The old content has to survive, so the export may not empty the file before the new text is
    // known to be complete.
    QCOMPARE(FenroReadAll(path), QStringLiteral("previous run\n"));
    // The folder holds the old file and nothing else, so a refused export leaves no partial file
    // beside it.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("fenro_input")});
    // Although the export was called with true, the error is the only message: nothing is said
    // about a success.
    QCOMPARE(Asked().size(), 1);
    QCOMPARE(Asked().first().icon, PromptIcon_Critical);
    QCOMPARE(Asked().first().title, QStringLiteral("Write File"));
    QVERIFY2(Asked().first().text.contains(QStringLiteral("Output.0.Type")), qPrintable(Asked().first().text));
}

QTEST_MAIN(TestFenroInputFile)
#include "tst_fenroinputfile.moc"
