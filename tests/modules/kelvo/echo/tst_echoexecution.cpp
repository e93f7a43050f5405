// The driver of the echo's Execution section: its thirteen readers in their
// order, the first refusal ending it, and the thread-load line it reads
// last; and the import's solver-settings step running it.

#include "../kelvofixture.h"

#include "modules/kelvo/echo/echoexecution.h"
#include "modules/kelvo/echo/kelvoimport.h"

#include <QtTest>

namespace
{
using namespace KelvoFixture;

// Indexed by the value of EExecutionSection, so the order must follow the enum and the list needs
// one name per section. A section added to the enum without a name here makes at(n) run out of
// range.
const QStringList kExecutionStepNames = {"equation set", "scheme",      "tricks",    "chimera settings",
                                         "gas",          "multigrid",   "reference", "far field",
                                         "steps",        "outputs",     "logs",      "cut rules",
                                         "files"};

// Every section answered by a recorder that notes its name and answers
// false for the names in failing.
class CExecutionRecorders
{
public:
    // Swaps in a recorder for every section and keeps what Install returns, the reader that was
    // there before. The lambdas hold this object's address, so it must outlive every run of the
    // driver that uses them.
    CExecutionRecorders()
    {
        for (int n = 0; n < static_cast<int>(EExecutionSection::Count); ++n) {
            m_previous.append(ExecutionSectionReaders::Install(
                static_cast<EExecutionSection>(n), [this, n](CKelvoSimulation &) {
                    // Noted before answering, so a section that refuses still appears in calls.
                    calls.append(kExecutionStepNames.at(n));
                    // Looked up at call time. A test can therefore fill or clear failing after the
                    // recorders have been installed.
                    return !failing.contains(kExecutionStepNames.at(n));
                }));
        }
    }
    // The installed readers outlast a single simulation. Without putting the old ones back, later
    // tests would call lambdas whose object is gone.
    ~CExecutionRecorders()
    {
        for (int n = 0; n < m_previous.size(); ++n)
            ExecutionSectionReaders::Install(static_cast<EExecutionSection>(n), m_previous.at(n));
    }
    // A copy would restore the readers a second time, while the installed lambdas would still
    // write to the original.
    CExecutionRecorders(const CExecutionRecorders &) = delete;
    CExecutionRecorders &operator=(const CExecutionRecorders &) = delete;

    QStringList calls;
    QStringList failing;

private:
    // One entry per section, in enum order, so the index in the destructor is the section again.
    QList<ExecutionSectionReader> m_previous;
};

// An echo holding every section title, each section a line, and the thread
// load.
QStringList ExecutionEcho(const QString &threadLoad)
{
    QStringList lines = {QStringLiteral("# Execution H-hour: 1")};
    for (int n = 0; n < static_cast<int>(EExecutionSection::Count); ++n) {
        lines << QStringLiteral("%1 #####").arg(ExecutionSectionReaders::Title(static_cast<EExecutionSection>(n)))
              << QStringLiteral("# value : 1") << QStringLiteral("#############");
    }
    // A null string leaves the line out, which is how the "missing line" row asks for it.
    if (!threadLoad.isNull())
        lines << QStringLiteral("##### Maximal thread load : %1").arg(threadLoad);
    return lines;
}
} // namespace

// Most tests replace the section readers with recorders and look at the driver alone;
// builtInReaders() is the one that lets a real section reader store something.
class TestEchoExecution : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void titles();
    void order_data();
    void order();
    void firstRefusalStops_data();
    void firstRefusalStops();
    void threadLoad_data();
    void threadLoad();
    void threadLoadOnAHugeLine();
    void builtInReaders();
    void importStepRunsTheDriver();

private:
    std::unique_ptr<CEnvironment> m_environment;
    CTestKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
};

void TestEchoExecution::init()
{
    m_environment = std::make_unique<CEnvironment>();
    m_simulation = new CTestKelvoSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{95});
}

// Same order as the set-up reversed: m_shown first, the environment last.
void TestEchoExecution::cleanup()
{
    m_shown.reset();
    m_simulation = nullptr;
    m_environment.reset();
}

// Two pairs of sections share a title: outputs and logs, and the chimera settings and the cut
// rules. A title therefore does not identify its reader.
void TestEchoExecution::titles()
{
    QStringList titles;
    for (int n = 0; n < static_cast<int>(EExecutionSection::Count); ++n)
        titles.append(ExecutionSectionReaders::Title(static_cast<EExecutionSection>(n)));
    // The parentheses around the list keep the commas in its braces from being taken as separate
    // macro arguments.
    QCOMPARE(titles, (QStringList{"## Equation Set", "## Scheme", "### Tricks", "## Chimera",
                                  "### Multi-Component Gas (MCG)", "## Multigrid", "## Global Reference Values",
                                  "## Far Field Conditions ", "## Step / Iteration", "###### Out ######",
                                  "###### Out ######", "## Chimera", "## Files & Folders"}));
}

void TestEchoExecution::order_data()
{
    QTest::addColumn<QStringList>("echo");
    QTest::newRow("every section") << ExecutionEcho(QStringLiteral("4"));
    // The driver calls all thirteen readers whether or not their titles occur in the echo; dealing
    // with a missing section is left to the reader.
    QTest::newRow("no section") << QStringList{QStringLiteral("# Execution H-hour: 1")};
    QTest::newRow("no echo") << QStringList();
}

void TestEchoExecution::order()
{
    QFETCH(QStringList, echo);
    m_simulation->SetEchoLines(echo);
    // Lives until the end of the function, after which the previous readers are back in place.
    CExecutionRecorders recorders;
    QVERIFY(m_simulation->ReadExecutionSection());
    QCOMPARE(recorders.calls, kExecutionStepNames);
}

void TestEchoExecution::firstRefusalStops_data()
{
    QTest::addColumn<QStringList>("failing");
    // How many readers run, the refusing one included: "chimera settings" is the fourth name, so
    // 4.
    QTest::addColumn<int>("calls");
    QTest::newRow("first") << QStringList{"equation set"} << 1;
    QTest::newRow("chimera settings") << QStringList{"chimera settings"} << 4;
    // "steps" is ninth and "logs" eleventh. The order of the sections counts, not that of the
    // list, so nine readers run.
    QTest::newRow("two refuse, the first ends it") << QStringList{"logs", "steps"} << 9;
    QTest::newRow("last") << QStringList{"files"} << 13;
}

void TestEchoExecution::firstRefusalStops()
{
    QFETCH(QStringList, failing);
    QFETCH(int, calls);
    m_simulation->SetEchoLines(ExecutionEcho(QStringLiteral("8")));
    // Differs from the 8 in the echo, so the check at the end can tell whether the thread-load
    // line was read.
    m_simulation->GetSolver().SetInt64(QStringLiteral("Exec.ThreadLimit"), 5, 0);
    CExecutionRecorders recorders;
    recorders.failing = failing;
    QVERIFY(!m_simulation->ReadExecutionSection());
    // The calls must be exactly the first names of the list, which checks the order as well as the
    // number.
    QCOMPARE(recorders.calls, kExecutionStepNames.mid(0, calls));
    // The thread-load line is not read.
    QCOMPARE(m_simulation->GetSolver().GetThreadLimit(), qint64(5));
}

void TestEchoExecution::threadLoad_data()
{
    QTest::addColumn<QStringList>("echo");
    // -1: the key is removed.
    QTest::addColumn<qint64>("stored");

    const QString line = QStringLiteral("##### Maximal thread load : %1");
    QTest::newRow("value") << ExecutionEcho(QStringLiteral("8")) << qint64(8);
    QTest::newRow("blanks around") << QStringList{line.arg("  12  ")} << qint64(12);
    // The whole value must be a number. The leading 8 is not taken on its own, and the key is
    // removed.
    QTest::newRow("followed by a word") << QStringList{line.arg("8 threads")} << qint64(-1);
    QTest::newRow("zero") << QStringList{line.arg(0)} << qint64(-1);
    QTest::newRow("missing line") << ExecutionEcho(QString()) << qint64(-1);
    QTest::newRow("no echo") << QStringList() << qint64(-1);
    QTest::newRow("label without five hashes") << QStringList{"# Maximal thread load : 8"} << qint64(-1);
    // This is 2^32 + 8. Cutting it to 32 bits would give a plausible 8, so the row catches a
    // silent truncation.
    QTest::newRow("beyond 32 bits") << QStringList{line.arg("4294967304")} << qint64(-1);
    // One more than the largest signed 64-bit number, so the conversion itself overflows.
    QTest::newRow("2^63") << QStringList{line.arg("9223372036854775808")} << qint64(-1);
    QTest::newRow("a number with a point") << QStringList{line.arg("8.0")} << qint64(-1);
    QTest::newRow("no value") << QStringList{QStringLiteral("##### Maximal thread load :")} << qint64(-1);
    QTest::newRow("NUL") << QStringList{line.arg(QString(QChar(0)))} << qint64(-1);
    // Hashes are taken out before the number is read: "1#6#" becomes 16.
    QTest::newRow("hashes in the value are stripped") << QStringList{line.arg("1#6#")} << qint64(16);
    QTest::newRow("with two lines the first counts") << QStringList{line.arg(4), line.arg(9)} << qint64(4);
    // The first line with the label decides even when its value is unreadable; the 9 on the second
    // line is not a fallback.
    QTest::newRow("a first line without a value counts") << QStringList{line.arg("x"), line.arg(9)} << qint64(-1);
}

void TestEchoExecution::threadLoad()
{
    QFETCH(QStringList, echo);
    QFETCH(qint64, stored);
    m_simulation->SetEchoLines(echo);
    CSolver &solver = m_simulation->GetSolver();
    // An earlier limit of 3 has to be in place, otherwise a removed key could not be told from one
    // that was never set.
    solver.SetInt64(QStringLiteral("Exec.ThreadLimit"), 3, 0);
    QVERIFY(m_simulation->ReadExecutionSection());
    // The fallback -1 is returned when the key is missing, which matches the -1 in the rows and
    // keeps that case apart from a stored 0.
    QCOMPARE(solver.GetInt64(QStringLiteral("Exec.ThreadLimit"), -1), stored);
}

void TestEchoExecution::threadLoadOnAHugeLine()
{
    // Megabytes of digits read as one number: simply too large.
    const QString digits(4 * 1024 * 1024, QLatin1Char('7'));
    // About four million digits on one line. The reader has to get through them and then treat the
    // value like any other that is too large, removing the key.
    m_simulation->SetEchoLines({QStringLiteral("##### Maximal thread load : ") + digits});
    m_simulation->GetSolver().SetInt64(QStringLiteral("Exec.ThreadLimit"), 3, 0);
    QVERIFY(m_simulation->ReadExecutionSection());
    QCOMPARE(m_simulation->GetSolver().GetInt64(QStringLiteral("Exec.ThreadLimit"), -1), qint64(-1));
}

// Without installed readers the driver runs the built-in ones: the overset
// settings of step 4 come back, the sections without a reader pass.
void TestEchoExecution::builtInReaders()
{
    // No recorders are installed here. The section is the shared "## Chimera" title with a single
    // setting, followed by the thread load.
    m_simulation->SetEchoLines({QStringLiteral("# Execution H-hour: 1"), QStringLiteral("## Chimera #####"),
                                QStringLiteral("# layers : 3"), QStringLiteral("#############"),
                                QStringLiteral("##### Maximal thread load : 6")});
    QVERIFY(m_simulation->ReadExecutionSection());
    // The 3 shows that the built-in overset reader ran, and the 6 below that the driver got
    // through the remaining sections to its last line.
    QCOMPARE(m_simulation->GetSolver().GetLayers(), qint64(3));
    QCOMPARE(m_simulation->GetSolver().GetThreadLimit(), qint64(6));
}

void TestEchoExecution::importStepRunsTheDriver()
{
    m_simulation->SetEchoLines(ExecutionEcho(QStringLiteral("7")));
    CExecutionRecorders recorders;
    recorders.failing = QStringList{"files"};
    // The refusal of the last reader must come back as the result of the import step. "files" is
    // the thirteenth section, so all names have been noted by then.
    QVERIFY(!KelvoImportReaders::Run(EKelvoImportStep::SolverSettings, *m_simulation, SKelvoImportContext()));
    QCOMPARE(recorders.calls, kExecutionStepNames);
    // With nothing refusing, the same echo passes on the second run, and the thread-load line is
    // reached and stores 7.
    recorders.failing.clear();
    QVERIFY(KelvoImportReaders::Run(EKelvoImportStep::SolverSettings, *m_simulation, SKelvoImportContext()));
    QCOMPARE(m_simulation->GetSolver().GetThreadLimit(), qint64(7));
}

QTEST_MAIN(TestEchoExecution)
#include "tst_echoexecution.moc"
