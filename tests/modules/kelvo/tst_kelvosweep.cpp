// "Create Sweep Simulations..." in the program's main window (scripted
// dialogs and file questions): the form, the checks that keep it open, the
// case files with the swept value and the parameter's flags, each case's
// own run directory, case directories reused or refused, the open
// simulation left exactly as it was, and a case opened in a fresh process.

#include "kelvowindowfixture.h"

#include "core/filequestion.h"
#include "core/prompt.h"
#include "core/services/preferences.h"
#include "grid/gridmanager.h"
#include "grid/igrid.h"
#include "modules/kelvo/dialogs/sweepsimulationdialog.h"
#include "modules/kelvo/kelvosimulation.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace
{
// Set in the child process of the fresh-process check: the case to open and
// where to write what it found.
const char kSweepChildCase[] = "VORNA_KELVO_SWEEP_CASE";
// The child writes its findings here as plain lines, first the Mach value and then one line per
// zone. The parent reads them back once the child has ended.
const char kSweepChildReport[] = "VORNA_KELVO_SWEEP_REPORT";
const QString kSweepSplitKey = QStringLiteral("KELVO.IsSplitInputFile");
const QString kSweepWorkKey = QStringLiteral("Run.WorkingDirectory");
const QString kSweepUseISA = QStringLiteral("Flow.UseISA");
const QString kSweepEntry = QStringLiteral("Flow.Entry");
// Far from every value swept here: tells an absent key from a stored one.
constexpr double kSweepAbsent = -123456.0;
// Differs both from 0, the default it is stored with, and from -1, the fallback used when reading
// it back. A read of 3 therefore means the flag was kept, and -1 means the sweep left it out of
// the case.
constexpr qint64 kSweepOpenEntry = 3;

using KelvoWindowFixture::LoadFileData;
using KelvoWindowFixture::ReadAll;

// Asks twice with opposite defaults. A stored value answers the same both times and so contradicts
// one of the defaults, while an absent key echoes each default and gives false. Stored false, for
// example, already differs from the first default, true.
bool SweepHasBool(const CDataPack &record, const QString &key)
{
    return record.GetBool(key, true) != true || record.GetBool(key, false) != false;
}

// Numbers start at 1 and are not padded, so sorting by name puts "case10" before "case2".
QString SweepCase(const QString &base, int number)
{
    return QStringLiteral("%1%2case%3").arg(base, QDir::separator()).arg(number);
}

QString SweepCaseFile(const QString &base, int number)
{
    return SweepCase(base, number) + QDir::separator() + QStringLiteral("simulation.vorna");
}

// What the user types into the form before pressing Create.
struct SSweepEntry
{
    // Index into the parameter box, in the order form() checks: 0 Mach, 1 Alpha, 2 Beta, 3 Height.
    int parameter = 0;
    // The bounds are kept as text, not numbers, so that empty or malformed input can be typed
    // exactly as a user would.
    QString minimum;
    QString maximum;
    int count = 2;
};
} // namespace

// The main window is built once for all tests. Prompts, dialog runner, temporary directory and
// grid file are made anew by init() before each test function and each data row, so no row sees
// the directories or questions of another.
class TestKelvoSweep : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void form();
    void refusedStaysOpen_data();
    void refusedStaysOpen();
    void caseValues_data();
    void caseValues();
    void thousandCases();
    void caseRunDirectories();
    void existingCaseReused();
    void caseDirectoryRefused();
    void workingDirectoryNotShared();
    void openSimulationKept();
    void labelOutsideLists();
    void caseOpensInFreshProcess();

private:
    CKelvoModule *Module() const { return KelvoWindowFixture::Module(); }
    // Null when the id does not lead to a Kelvo simulation, because the cast then fails.
    // ActiveSavedCase() tests for that once, and the tests rely on its id afterwards.
    CKelvoSimulation *Simulation(qint64 id) const
    {
        return dynamic_cast<CKelvoSimulation *>(CSimulationManager::Instance()->GetSimulation(id));
    }
    // A saved set-up simulation, active, with a zone per block of one grid
    // file and "Flow.Entry" set; its id.
    qint64 ActiveSavedCase(int zoneCount);
    // Runs the command; the form is filled and Create pressed once. Whether
    // the dialog was still open afterwards goes to stayedOpen.
    int RunSweep(const SSweepEntry &entry, bool *stayedOpen = nullptr);
    QStringList Boxes() const;
    void RunChild();

    std::unique_ptr<KelvoWindowFixture::CWindow> m_fixture;
    // Borrowed from m_fixture, which owns the window.
    CMainWindow *m_window = nullptr;
    std::unique_ptr<CScriptedPromptService> m_promptService;
    // Must stay declared before m_runnerScope. The scope is given this object's address, and
    // members are destroyed in reverse order, so the scope goes first.
    CScriptedDialogRunner m_runner;
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
    std::unique_ptr<QTemporaryDir> m_dir;
    // The blocks written to the grid file. They are kept so that the last test can work out the
    // point count expected of each zone.
    QVector<SP3dBlock> m_blocks;
    QString m_sourceGrid;
    QString m_base;
};

void TestKelvoSweep::initTestCase()
{
    InitializeUiResources();
    m_fixture = std::make_unique<KelvoWindowFixture::CWindow>();
    QVERIFY(m_fixture->IsValid());
    m_window = m_fixture->window.get();
    KelvoModuleRegistration::RegisterDialogs();
}

void TestKelvoSweep::cleanupTestCase()
{
    // Cleared before the fixture goes, so the borrowed pointer never outlives the window.
    m_window = nullptr;
    m_fixture.reset();
}

void TestKelvoSweep::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_promptService = std::make_unique<CScriptedPromptService>();
    Prompt::Install(m_promptService.get());
    // Assigning a new runner drops queued dialogs and the transcript of the previous test.
    // RunSweep() depends on this, since it takes any transcript entry as proof that its dialog was
    // shown.
    m_runner = CScriptedDialogRunner();
    m_runnerScope = std::make_unique<CDialogRunnerScope>(&m_runner);
    FileQuestion::ResetFirstQuestion();
    CPreferences::Instance()->SetBool(kSweepSplitKey, false, true);
    m_blocks.clear();
    // The first size is 2 for one block and 3 for the other, so a case that mixed up its two zones
    // would report the wrong point counts.
    for (unsigned n = 0; n < 2; ++n)
        m_blocks.append(MakeP3dBlock(2 + n, 3, 2, 70 + n));
    // The grid lies in "source", next to the "sweep" base directory. caseOpensInFreshProcess()
    // moves both together and needs their position relative to each other to stay the same.
    m_sourceGrid = m_dir->filePath(QStringLiteral("source/blocks.x"));
    QVERIFY(QDir().mkpath(QFileInfo(m_sourceGrid).path()));
    SP3dVariant variant;
    variant.marker = 4;
    QVERIFY(WriteBytes(m_sourceGrid, BuildPlot3D(variant, m_blocks)));
    // Cleaned because caseDirectoryRefused() compares a message containing this path character by
    // character.
    m_base = QDir::cleanPath(m_dir->filePath(QStringLiteral("sweep")));
    QVERIFY(QDir().mkpath(m_base));
}

// Runs after failed tests too, so it can't assume that a test got far. The simulations are closed
// while the scripted prompts are still installed, and the prompt service is uninstalled before it
// is deleted so that no dangling pointer stays registered. The temporary directory goes last,
// since resetting it deletes the files.
void TestKelvoSweep::cleanup()
{
    KelvoWindowFixture::CloseSimulations();
    m_runnerScope.reset();
    CPreferences::Instance()->SetBool(kSweepSplitKey, true, true);
    CGridManager::Instance()->ClearCaches();
    Prompt::Install(nullptr);
    m_promptService.reset();
    m_dir.reset();
}

// Gives -1 when the simulation can't be found, its directory can't be made or the save fails, so
// callers check for an id of at least 0 before going on.
qint64 TestKelvoSweep::ActiveSavedCase(int zoneCount)
{
    const qint64 id = KelvoWindowFixture::ActiveSimulationWithZones(m_window->GetActiveViewerId(), m_blocks,
                                                                   zoneCount, m_sourceGrid, false);
    CKelvoSimulation *simulation = Simulation(id);
    if (!simulation)
        return -1;
    // Set before saving, so the flag belongs to the saved state. Its default is 0, so the value 3
    // is really stored and a sweep that drops it can be noticed.
    simulation->GetSolver().SetInt64(kSweepEntry, kSweepOpenEntry, 0);
    // Saved in "own" and not in the base directory, because several tests require the base to be
    // empty or to hold nothing but case directories.
    const QString own = m_dir->filePath(QStringLiteral("own/own.vorna"));
    if (!QDir().mkpath(QFileInfo(own).path()) || !Module()->SaveSimulation(own, id))
        return -1;
    return id;
}

// The form is filled by a handler queued before the command is triggered. The result is 0 if the
// runner recorded a dialog and -1 if none came up; it says nothing about whether Create succeeded,
// which is what stayedOpen is for. The handler holds entry by reference, so it has to run before
// this method returns.
int TestKelvoSweep::RunSweep(const SSweepEntry &entry, bool *stayedOpen)
{
    m_runner.QueueDialog([&entry, stayedOpen](QDialog &shown) {
        auto *parameter = shown.findChild<QComboBox *>(QStringLiteral("m_pParameterCB"));
        auto *minimum = shown.findChild<QLineEdit *>(QStringLiteral("m_pMinimumE"));
        auto *maximum = shown.findChild<QLineEdit *>(QStringLiteral("m_pMaximumE"));
        auto *values = shown.findChild<QSpinBox *>(QStringLiteral("m_pValuesE"));
        auto *create = shown.findChild<QPushButton *>(QStringLiteral("m_pCreateB_2"));
        // Leaves stayedOpen untouched. Callers therefore start it with the opposite of what they
        // expect, so a renamed widget makes the test fail instead of passing unnoticed.
        if (!parameter || !minimum || !maximum || !values || !create)
            return int(QDialog::Rejected);
        parameter->setCurrentIndex(entry.parameter);
        minimum->setText(entry.minimum);
        maximum->setText(entry.maximum);
        // The spin box limits the number to its own range, 2 to 1000, so counts outside it can't
        // be tried this way.
        values->setValue(entry.count);
        QTest::mouseClick(create, Qt::LeftButton);
        // The click is handled before mouseClick() returns, so the dialog has already accepted or
        // refused the input here.
        if (stayedOpen)
            *stayedOpen = shown.isVisible() && shown.result() != QDialog::Accepted;
        return int(QDialog::Rejected);
    });
    Module()->GetAction(CKelvoModule::Action_Sweep)->trigger();
    return m_runner.Transcript().isEmpty() ? -1 : 0;
}

// Only message boxes are listed, as "title: text". The base directory question is in the same
// transcript under the kind "files" and is left out, so an empty list means no message was shown,
// not that nothing was asked.
QStringList TestKelvoSweep::Boxes() const
{
    QStringList boxes;
    for (const CScriptedPromptService::SAsked &asked : m_promptService->Transcript()) {
        if (asked.kind == QLatin1String("message"))
            boxes << QStringLiteral("%1: %2").arg(asked.title, asked.text);
    }
    return boxes;
}

void TestKelvoSweep::form()
{
    QVERIFY(ActiveSavedCase(1) >= 0);
    bool checked = false;
    // Returns nothing because the QVERIFY and QCOMPARE macros leave with a bare return on failure,
    // which a handler returning int could not contain. The small handler queued below wraps it and
    // supplies the result.
    const auto check = [&checked](QDialog &shown) {
        checked = true;
        QCOMPARE(shown.objectName(), QStringLiteral("CSweepSimulationDialog"));
        QCOMPARE(shown.windowTitle(), QStringLiteral("Sweep Simulation"));
        QCOMPARE(shown.size(), QSize(373, 209));
        const char *labels[][2] = {{"m_pParameterT", "Parameter"},
                                   {"m_pMinimumT", "Minimum"},
                                   {"m_pMaximumT", "Maximum"},
                                   {"m_pValuesT", "# Values"}};
        for (const auto &label : labels) {
            auto *widget = shown.findChild<QLabel *>(QLatin1String(label[0]));
            QVERIFY2(widget, label[0]);
            QCOMPARE(widget->text(), QLatin1String(label[1]));
            QCOMPARE(widget->font().weight(), 75);
        }
        auto *parameter = shown.findChild<QComboBox *>(QStringLiteral("m_pParameterCB"));
        QVERIFY(parameter);
        QStringList entries;
        for (int n = 0; n < parameter->count(); ++n)
            entries << parameter->itemText(n);
        QCOMPARE(entries, (QStringList{"Mach", "Alpha", "Beta", "Height"}));
        QCOMPARE(parameter->currentText(), QStringLiteral("Mach"));
        auto *minimum = shown.findChild<QLineEdit *>(QStringLiteral("m_pMinimumE"));
        auto *maximum = shown.findChild<QLineEdit *>(QStringLiteral("m_pMaximumE"));
        QVERIFY(minimum && maximum);
        for (const QLineEdit *edit : {minimum, maximum}) {
            QVERIFY(edit->text().isEmpty());
            QCOMPARE(edit->placeholderText(), QStringLiteral("Not Set"));
        }
        auto *values = shown.findChild<QSpinBox *>(QStringLiteral("m_pValuesE"));
        QVERIFY(values);
        QCOMPARE(values->minimum(), 2);
        QCOMPARE(values->maximum(), 1000);
        QCOMPARE(values->value(), 2);
        auto *cancel = shown.findChild<QPushButton *>(QStringLiteral("m_pCancelB_2"));
        auto *create = shown.findChild<QPushButton *>(QStringLiteral("m_pCreateB_2"));
        QVERIFY(cancel && create);
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
        QCOMPARE(create->text(), QStringLiteral("Create"));
        QVERIFY(create->isDefault());
        QVERIFY(!cancel->isDefault());
        const QList<QWidget *> order = {parameter, minimum, maximum, values, cancel, create};
        QList<QWidget *> chain;
        // The focus chain is a ring that also passes through widgets not listed here, and those
        // are skipped. The walk ends once six listed widgets are found or a listed one comes round
        // again. Without that second stop, a widget missing from the ring would keep the loop
        // going for ever; with it, the chain is just too short and the comparison fails.
        for (QWidget *next = parameter; chain.size() < order.size(); next = next->nextInFocusChain()) {
            if (order.contains(next) && !chain.contains(next))
                chain.append(next);
            else if (chain.contains(next))
                break;
        }
        QCOMPARE(chain, order);
        QTest::mouseClick(cancel, Qt::LeftButton);
        QVERIFY(!shown.isVisible());
        QCOMPARE(shown.result(), int(QDialog::Rejected));
    };
    m_runner.QueueDialog([&check](QDialog &shown) {
        check(shown);
        return int(QDialog::Rejected);
    });
    Module()->GetAction(CKelvoModule::Action_Sweep)->trigger();
    // A failed check inside the lambda leaves only the lambda, so the failure has to be asked for
    // here to end the test itself.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(checked);
    QCOMPARE(m_runner.Transcript(), QStringList{"dialog: Sweep Simulation"});
    QVERIFY(QDir(m_base).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// Each refused input expects exactly one message and no directory question, which shows that the
// bounds are checked before the user is asked where to put the cases. The last row has valid
// bounds and no queued answer, so the question comes up and is cancelled without a message.
void TestKelvoSweep::refusedStaysOpen_data()
{
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<QString>("maximum");
    QTest::addColumn<bool>("answerDirectory");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("directoryAsked");

    const QString badMinimum = QStringLiteral("Invalid Value: Invalid minimum value");
    const QString badMaximum = QStringLiteral("Invalid Value: Invalid maximum value");
    const QString badRange = QStringLiteral("Invalid Range: Please enter a valid range");
    // With 1 as maximum, an empty minimum read as 0 would make the valid range 0 to 1 and the
    // sweep would go ahead, so this row catches a conversion whose failure is ignored.
    QTest::newRow("empty minimum is not 0") << "" << "1" << true << QStringList{badMinimum} << false;
    QTest::newRow("minimum not a number") << "fast" << "1" << true << QStringList{badMinimum} << false;
    QTest::newRow("minimum with a decimal comma") << "0,5" << "1" << true << QStringList{badMinimum} << false;
    // Infinity can come out of a text conversion that reports success, so it needs a check of its
    // own.
    QTest::newRow("minimum not finite") << "inf" << "1" << true << QStringList{badMinimum} << false;
    QTest::newRow("empty maximum") << "0" << "" << true << QStringList{badMaximum} << false;
    QTest::newRow("maximum not a number") << "0" << "0.9x" << true << QStringList{badMaximum} << false;
    QTest::newRow("equal bounds") << "1" << "1" << true << QStringList{badRange} << false;
    QTest::newRow("reversed bounds") << "2" << "1" << true << QStringList{badRange} << false;
    QTest::newRow("directory question cancelled") << "0.5" << "0.9" << false << QStringList() << true;
}

void TestKelvoSweep::refusedStaysOpen()
{
    QFETCH(QString, minimum);
    QFETCH(QString, maximum);
    QFETCH(bool, answerDirectory);
    QFETCH(QStringList, boxes);
    QFETCH(bool, directoryAsked);

    const qint64 id = ActiveSavedCase(1);
    QVERIFY(id >= 0);
    const QByteArray before = Simulation(id)->Save();
    // The answer is queued although these rows should never ask. If a bad bound got through, the
    // sweep would have a base directory to write to and the check for an empty base would catch
    // it.
    if (answerDirectory)
        m_promptService->QueueFiles({m_base});
    bool stayedOpen = false;
    QCOMPARE(RunSweep({0, minimum, maximum, 3}, &stayedOpen), 0);
    QVERIFY(stayedOpen);
    QCOMPARE(Boxes(), boxes);
    bool asked = false;
    for (const CScriptedPromptService::SAsked &question : m_promptService->Transcript())
        asked = asked || (question.kind == QLatin1String("files") && question.title == "Select Base Directory");
    QCOMPARE(asked, directoryAsked);
    QVERIFY(QDir(m_base).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    // A refused sweep must not leave a swept value or a changed flag in the open simulation.
    QCOMPARE(Simulation(id)->Save(), before);
}

void TestKelvoSweep::caseValues_data()
{
    QTest::addColumn<int>("parameter");
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<QString>("maximum");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("key");
    // Per case the value expected, kSweepAbsent where the key must be absent.
    QTest::addColumn<QVector<double>>("stored");
    QTest::addColumn<bool>("useISA");
    QTest::addColumn<qint64>("entry");

    // The values are compared exactly, so the order of operations matters: multiply, divide, then
    // add the minimum. For 0.5 to 0.9 in 5 values, k = 2 gives 2 * 0.4 / 4 + 0.5, about 0.7;
    // another order could differ in the last bit.
    const auto formula = [](int k, double minimum, double maximum, int count) {
        return k * (maximum - minimum) / (count - 1) + minimum;
    };
    QVector<double> mach5;
    for (int k = 0; k < 5; ++k)
        mach5 << formula(k, 0.5, 0.9, 5);
    // Sweeping Mach is expected to drop "Flow.Entry", so reading it gives the fallback -1 although
    // the open simulation has 3.
    QTest::newRow("Mach 0.5 to 0.9 in 5") << 0 << "0.5" << "0.9" << 5 << "Flow.Mach" << mach5 << false << qint64(-1);
    QTest::newRow("Mach from its default") << 0 << "0.4" << "0.8" << 3 << "Flow.Mach"
                                           << QVector<double>{kSweepAbsent, formula(1, 0.4, 0.8, 3), 0.8} << false
                                           << qint64(-1);
    // Height 0 is the default, so the first case has no "Flow.Height" key. The standard atmosphere
    // flag is still expected in both cases, as it depends on the parameter and not on the value.
    QTest::newRow("Height sets the standard atmosphere")
        << 3 << "0" << "10000" << 2 << "Flow.Height" << QVector<double>{kSweepAbsent, 10000.0} << true
        << kSweepOpenEntry;
    // The middle value is 1 * 8 / 2 - 4 = 0, the default of Alpha, so its key is absent.
    QTest::newRow("Alpha leaves both flags") << 1 << "-4" << "4" << 3 << "Flow.Alpha"
                                             << QVector<double>{-4.0, kSweepAbsent, 4.0} << false << kSweepOpenEntry;
    QTest::newRow("Beta with spaces and exponent")
        << 2 << " 1e0 " << "2.5" << 2 << "Flow.Beta" << QVector<double>{1.0, 2.5} << false << kSweepOpenEntry;
}

void TestKelvoSweep::caseValues()
{
    QFETCH(int, parameter);
    QFETCH(QString, minimum);
    QFETCH(QString, maximum);
    QFETCH(int, count);
    QFETCH(QString, key);
    QFETCH(QVector<double>, stored);
    QFETCH(bool, useISA);
    QFETCH(qint64, entry);

    QVERIFY(ActiveSavedCase(1) >= 0);
    m_promptService->QueueFiles({m_base});
    bool stayedOpen = true;
    QCOMPARE(RunSweep({parameter, minimum, maximum, count}, &stayedOpen), 0);
    QVERIFY(!stayedOpen);
    QVERIFY(Boxes().isEmpty());

    QStringList expectedCases;
    for (int c = 1; c <= count; ++c)
        expectedCases << QStringLiteral("case%1").arg(c);
    // Both lists are in name order, and comparing them whole also catches a directory too many.
    QCOMPARE(QDir(m_base).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name),
             [&] { QStringList sorted = expectedCases; sorted.sort(); return sorted; }());
    for (int c = 1; c <= count; ++c) {
        CKelvoSimulation copy;
        QVERIFY2(LoadFileData(SweepCaseFile(m_base, c), copy), qPrintable(SweepCaseFile(m_base, c)));
        const CSolver &solver = copy.GetSolver();
        // For an absent key this gives kSweepAbsent, the same number the table holds for that
        // case, so one comparison covers stored and absent values. The sign is compared separately
        // because -0.0 == 0.0 is true.
        const double value = solver.GetDouble(key, kSweepAbsent);
        // Exactly the double the formula gives, not a rounded text.
        QVERIFY2(value == stored.at(c - 1) && std::signbit(value) == std::signbit(stored.at(c - 1)),
                 qPrintable(QStringLiteral("case%1: %2").arg(c).arg(value, 0, 'g', 17)));
        QCOMPARE(SweepHasBool(solver, kSweepUseISA), useISA);
        if (useISA)
            QCOMPARE(solver.GetBool(kSweepUseISA, false), true);
        QCOMPARE(solver.GetInt64(kSweepEntry, -1), entry);
    }
}

// Covers the largest count the form allows, with no zones in the simulation. The step is 9.99 /
// 999 = 0.01, so case 10 has k = 9 and Alpha 0.09, and case 1000 ends on the maximum.
void TestKelvoSweep::thousandCases()
{
    QVERIFY(ActiveSavedCase(0) >= 0);
    m_promptService->QueueFiles({m_base});
    QCOMPARE(RunSweep({1, "0", "9.99", 1000}), 0);
    const QStringList cases = QDir(m_base).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(cases.size(), 1000);
    QVERIFY(cases.contains(QStringLiteral("case1000")));
    QVERIFY(!cases.contains(QStringLiteral("case0001")));
    CKelvoSimulation last;
    QVERIFY(LoadFileData(SweepCaseFile(m_base, 1000), last));
    QCOMPARE(last.GetSolver().GetDouble(QStringLiteral("Flow.Alpha"), kSweepAbsent), 9.99);
    CKelvoSimulation tenth;
    QVERIFY(LoadFileData(SweepCaseFile(m_base, 10), tenth));
    QCOMPARE(tenth.GetSolver().GetDouble(QStringLiteral("Flow.Alpha"), kSweepAbsent), 9 * 9.99 / 999);
}

void TestKelvoSweep::caseRunDirectories()
{
    QVERIFY(ActiveSavedCase(2) >= 0);
    m_promptService->QueueFiles({m_base});
    QCOMPARE(RunSweep({0, "0.5", "0.7", 3}), 0);
    QVector<QStringList> inputs;
    for (int c = 1; c <= 3; ++c) {
        const QDir run(SweepCase(m_base, c));
        QVERIFY(run.exists(QStringLiteral("restart")) && QFileInfo(run.filePath("restart")).isDir());
        QVERIFY(run.exists(QStringLiteral("backup")) && QFileInfo(run.filePath("backup")).isDir());
        const QByteArray input = ReadAll(run.filePath(QStringLiteral("input_file")));
        QVERIFY(!input.isEmpty());
        inputs.append(QString::fromUtf8(input).split('\n'));
    }
    // Neighbouring input files must have the same number of lines and differ in exactly one, the
    // swept value. More differences would mean that something else, such as a path or a flag,
    // changes from case to case.
    for (int c = 0; c + 1 < inputs.size(); ++c) {
        QCOMPARE(inputs.at(c).size(), inputs.at(c + 1).size());
        int differing = 0;
        for (int line = 0; line < inputs.at(c).size(); ++line) {
            if (inputs.at(c).at(line) != inputs.at(c + 1).at(line))
                ++differing;
        }
        QCOMPARE(differing, 1);
    }
}

// A case directory that already exists is used without a question: the old simulation file is
// replaced, while a file the sweep doesn't write keeps its contents.
void TestKelvoSweep::existingCaseReused()
{
    QVERIFY(ActiveSavedCase(1) >= 0);
    const QString existing = SweepCase(m_base, 2);
    QVERIFY(QDir().mkdir(existing));
    QVERIFY(WriteBytes(QDir(existing).filePath(QStringLiteral("notes.txt")), "kept"));
    QVERIFY(WriteBytes(SweepCaseFile(m_base, 2), "an older case"));
    m_promptService->QueueFiles({m_base});
    QCOMPARE(RunSweep({0, "0.5", "0.7", 2}), 0);
    QVERIFY(Boxes().isEmpty());
    QCOMPARE(ReadAll(QDir(existing).filePath(QStringLiteral("notes.txt"))), QByteArray("kept"));
    CKelvoSimulation copy;
    QVERIFY(LoadFileData(SweepCaseFile(m_base, 2), copy));
    QCOMPARE(copy.GetSolver().GetDouble(QStringLiteral("Flow.Mach"), kSweepAbsent), 0.7);
    QVERIFY(QFileInfo(QDir(existing).filePath(QStringLiteral("input_file"))).isFile());
}

void TestKelvoSweep::caseDirectoryRefused()
{
    QVERIFY(ActiveSavedCase(1) >= 0);
    // A file where the second case directory should go.
    const QString blocked = SweepCase(m_base, 2);
    // A plain file with the name of the second case makes creating that directory fail.
    QVERIFY(WriteBytes(blocked, "not a directory"));
    m_promptService->QueueFiles({m_base});
    bool stayedOpen = true;
    QCOMPARE(RunSweep({0, "0.5", "0.7", 3}, &stayedOpen), 0);
    QVERIFY(!stayedOpen);
    QCOMPARE(Boxes(), QStringList{QStringLiteral("Create Directory: Failed to create directory %1").arg(blocked)});
    QCOMPARE(m_promptService->Transcript().last().icon, PromptIcon_Warning);
    QCOMPARE(ReadAll(blocked), QByteArray("not a directory"));
    // The failure costs only case 2. Cases 1 and 3 are complete, and case 3 keeps its own value, 2
    // * 0.2 / 2 + 0.5 = 0.7, so the later values don't move up to fill the gap.
    for (int c : {1, 3}) {
        CKelvoSimulation copy;
        QVERIFY(LoadFileData(SweepCaseFile(m_base, c), copy));
        QVERIFY(QFileInfo(SweepCase(m_base, c) + QStringLiteral("/input_file")).isFile());
    }
    CKelvoSimulation third;
    QVERIFY(LoadFileData(SweepCaseFile(m_base, 3), third));
    QCOMPARE(third.GetSolver().GetDouble(QStringLiteral("Flow.Mach"), kSweepAbsent), 0.7);
}

void TestKelvoSweep::workingDirectoryNotShared()
{
    const qint64 id = ActiveSavedCase(1);
    QVERIFY(id >= 0);
    CKelvoSimulation *simulation = Simulation(id);
    const QString shared = QDir::cleanPath(m_dir->filePath(QStringLiteral("shared run")));
    QVERIFY(QDir().mkdir(shared));
    // An explicit working directory would be inherited by a plain copy of the simulation. All
    // cases would then write their input file to the same place, each over the one before.
    simulation->SetWorkingDirectory(shared);
    m_promptService->QueueFiles({m_base});
    QCOMPARE(RunSweep({0, "0.5", "0.9", 3}), 0);

    QVERIFY(QDir(shared).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    QVector<QByteArray> inputs;
    for (int c = 1; c <= 3; ++c) {
        CKelvoSimulation copy;
        QVERIFY(LoadFileData(SweepCaseFile(m_base, c), copy));
        // The fallback text comes back only if the key is absent, so this shows that the case file
        // has no working directory at all, not merely another one.
        QCOMPARE(copy.GetString(kSweepWorkKey, QStringLiteral("<none>")), QStringLiteral("<none>"));
        const QDir run(SweepCase(m_base, c));
        QVERIFY(QFileInfo(run.filePath(QStringLiteral("restart"))).isDir());
        QVERIFY(QFileInfo(run.filePath(QStringLiteral("backup"))).isDir());
        inputs.append(ReadAll(run.filePath(QStringLiteral("input_file"))));
        QVERIFY(!inputs.last().isEmpty());
    }
    QVERIFY(inputs.at(0) != inputs.at(1) && inputs.at(1) != inputs.at(2));
    QCOMPARE(simulation->GetString(kSweepWorkKey, QString()), shared);
}

void TestKelvoSweep::openSimulationKept()
{
    const qint64 id = ActiveSavedCase(2);
    QVERIFY(id >= 0);
    CKelvoSimulation *simulation = Simulation(id);
    // Unsaved changes to settings and look: neither may count as saved.
    simulation->GetSolver().SetDouble(QStringLiteral("Flow.Mach"), 0.75, 0.4);
    simulation->SetSavedDisplayBytes(QByteArrayLiteral("display as last saved"));
    const QByteArray solverBefore = simulation->GetSolver().Save();
    const QByteArray bytesBefore = simulation->Save();
    const QString pathBefore = simulation->GetFilePath();
    const QByteArray savedBefore = simulation->GetSavedBytes();
    const QByteArray displayBefore = simulation->GetSavedDisplayBytes();
    const QString closeBefore = simulation->ConfirmClose();
    const QString titleBefore = m_window->windowTitle();
    const int undoBefore = simulation->GetUndoCount();
    // Makes sure there really are unsaved changes to ask about. Otherwise the later comparison
    // would also hold for a sweep that had marked the simulation as saved.
    QVERIFY(!closeBefore.isEmpty());

    m_promptService->QueueFiles({m_base});
    // Height is swept because it touches two settings, the height itself and the standard
    // atmosphere flag, and both must be as before in the open simulation.
    QCOMPARE(RunSweep({3, "0", "5000", 2}), 0);
    QVERIFY(QFileInfo(SweepCaseFile(m_base, 2)).isFile());

    QCOMPARE(simulation->GetSolver().Save(), solverBefore);
    QCOMPARE(simulation->Save(), bytesBefore);
    QCOMPARE(simulation->GetFilePath(), pathBefore);
    QCOMPARE(simulation->GetSavedBytes(), savedBefore);
    QCOMPARE(simulation->GetSavedDisplayBytes(), displayBefore);
    QCOMPARE(simulation->ConfirmClose(), closeBefore);
    QCOMPARE(m_window->windowTitle(), titleBefore);
    QCOMPARE(simulation->GetUndoCount(), undoBefore);
    QVERIFY(!QApplication::overrideCursor());
}

void TestKelvoSweep::labelOutsideLists()
{
    const qint64 id = ActiveSavedCase(1);
    QVERIFY(id >= 0);
    const QByteArray solverBefore = Simulation(id)->GetSolver().Save();
    // A second label the parallel lists do not reach.
    CSweepSimulationDialog dialog(id);
    // Two labels but one entry in each of the other lists, so choosing "Other" asks for an index
    // past their end. The checks below expect a null key, a default of 999999 and untouched flags.
    dialog.SetParameters({QStringLiteral("Mach"), QStringLiteral("Other")}, {QStringLiteral("Flow.Mach")}, {0.4}, {2},
                         {0});
    m_promptService->QueueFiles({m_base});
    m_runner.QueueDialog([](QDialog &shown) {
        shown.findChild<QComboBox *>(QStringLiteral("m_pParameterCB"))->setCurrentIndex(1);
        shown.findChild<QLineEdit *>(QStringLiteral("m_pMinimumE"))->setText(QStringLiteral("5"));
        shown.findChild<QLineEdit *>(QStringLiteral("m_pMaximumE"))->setText(QStringLiteral("999999"));
        QTest::mouseClick(shown.findChild<QPushButton *>(QStringLiteral("m_pCreateB_2")), Qt::LeftButton);
        return int(QDialog::Rejected);
    });
    // Accepted comes back although the handler returns Rejected: Create has already closed the
    // dialog, and that result counts.
    QCOMPARE(DialogRunner::Run(dialog), int(QDialog::Accepted));
    CKelvoSimulation first;
    QVERIFY(LoadFileData(SweepCaseFile(m_base, 1), first));
    QCOMPARE(first.GetSolver().GetDouble(QString(), kSweepAbsent), 5.0);
    QCOMPARE(first.GetSolver().GetInt64(kSweepEntry, -1), kSweepOpenEntry);
    // The value equal to the stand-in default is not stored.
    CKelvoSimulation second;
    QVERIFY(LoadFileData(SweepCaseFile(m_base, 2), second));
    QCOMPARE(second.GetSolver().GetDouble(QString(), kSweepAbsent), kSweepAbsent);
    QCOMPARE(Simulation(id)->GetSolver().Save(), solverBefore);
}

void TestKelvoSweep::RunChild()
{
    QFile report(qEnvironmentVariable(kSweepChildReport));
    QVERIFY(report.open(QIODevice::WriteOnly));
    const qint64 id = Module()->OpenSimulation(qEnvironmentVariable(kSweepChildCase), -1);
    QVERIFY(id >= 0);
    CKelvoSimulation *simulation = Simulation(id);
    // 17 significant digits are enough to turn a double into text and back without loss.
    report.write(QByteArray::number(simulation->GetSolver().GetDouble(QStringLiteral("Flow.Mach"), -1.0), 'g', 17) +
                 '\n');
    for (CItem *item : simulation->GetItemsOfKind(CKelvoItem::kZoneKind)) {
        QCOMPARE(item->GetGridIssue(), qint64(-1));
        IGrid *grid = CGridManager::Instance()->GetGrid(id, item->GetItemId(), -1, -1.0);
        QVERIFY(grid);
        report.write(item->GetNamePart(0).toUtf8() + ' ' + QByteArray::number(grid->GetPointCount()) + '\n');
        // The grid is released here once its point count is written, before the next zone asks for
        // its own.
        grid->Dispose();
    }
}

void TestKelvoSweep::caseOpensInFreshProcess()
{
    // The parent starts this same test function again in a child process, and the variable tells
    // the two apart. Without this branch the child would run a sweep and start a child of its own,
    // and so on.
    if (qEnvironmentVariableIsSet(kSweepChildCase)) {
        RunChild();
        return;
    }
    QVERIFY(ActiveSavedCase(2) >= 0);
    m_promptService->QueueFiles({m_base});
    QCOMPARE(RunSweep({0, "0.5", "0.7", 3}), 0);
    // The sweep and its grids move together: the case finds them from its
    // own directory.
    const QString moved = m_dir->filePath(QStringLiteral("moved"));
    QVERIFY(QDir().mkpath(moved));
    // After both moves the old absolute paths lead nowhere, so the child can find the grid only
    // through its position relative to the case.
    QVERIFY(QDir().rename(m_base, QDir(moved).filePath(QStringLiteral("sweep"))));
    QVERIFY(QDir().rename(QFileInfo(m_sourceGrid).path(), QDir(moved).filePath(QStringLiteral("source"))));

    const QString report = m_dir->filePath(QStringLiteral("report.txt"));
    QByteArray output;
    QVERIFY2(KelvoWindowFixture::RunInChild(
                 QStringLiteral("kelvosweep"), QStringLiteral("caseOpensInFreshProcess"),
                 {{QString::fromLatin1(kSweepChildCase), SweepCaseFile(QDir(moved).filePath("sweep"), 2)},
                  {QString::fromLatin1(kSweepChildReport), report}},
                 m_dir->path(), output),
             output.constData());

    const QStringList lines = QString::fromUtf8(ReadAll(report)).split('\n', Qt::SkipEmptyParts);
    // One line for Mach and one for each of the two zones.
    QCOMPARE(lines.size(), 3);
    // Case 2 of three values from 0.5 to 0.7 is 1 * 0.2 / 2 + 0.5 = 0.6.
    QCOMPARE(lines.at(0).toDouble(), 0.6);
    for (int z = 0; z < 2; ++z) {
        const SP3dBlock &block = m_blocks.at(z);
        QCOMPARE(lines.at(z + 1), QStringLiteral("zone%1 %2").arg(z).arg(block.i * block.j * block.k));
    }
}

// The test class is declared in this source file, so the generated moc code has to be included
// here, after the declaration.
QTEST_MAIN(TestKelvoSweep)
#include "tst_kelvosweep.moc"
