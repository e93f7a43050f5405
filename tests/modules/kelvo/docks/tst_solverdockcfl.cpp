// The solver dock's CFL page offscreen on a Kelvo simulation: the initial
// CFLs, the "Used CFL" choices and the segment lists, added to and edited
// through the segment dialog run by the scripted dialog runner.

#include "solverdockfixture.h"

#include "modules/kelvo/dialogs/cfldialog.h"
#include "modules/kelvo/kelvomoduleregistration.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"

#include <QHeaderView>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolBox>
#include <QtTest>

using SolverDockFixture::Choose;
using SolverDockFixture::Finish;
using SolverDockFixture::HasKey;

namespace
{
// What a segment dialog showed when it opened.
struct SCFLTestShown
{
    // Both stay at -1 until the dialog step runs, so a test that expects 2 or 300 fails if no
    // dialog was opened.
    int growth = -1;
    int iterations = -1;
    QString cfl;
};

// A dialog step that notes what the dialog shows, enters the segment and
// presses OK.
CScriptedDialogRunner::DialogStep CFLTestEnter(SCFLTestShown *shown, const QString &growth, int iterations,
                                               const QString &cfl)
{
    // The step is only queued here and runs later, inside the click that opens the dialog. Hence
    // the captures by value, and the variable behind shown must still exist at that time.
    return [=](QDialog &dialog) {
        auto *growthCombo = dialog.findChild<QComboBox *>(QStringLiteral("m_pGrowthCB"));
        auto *iterationSpin = dialog.findChild<QSpinBox *>(QStringLiteral("m_pIterationsE"));
        auto *cflEdit = dialog.findChild<QLineEdit *>(QStringLiteral("m_pCFLE"));
        auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("m_pOKB"));
        // If a widget is missing, the step ends as a cancelled dialog, and the test fails on its
        // own checks without a null pointer being used.
        if (!growthCombo || !iterationSpin || !cflEdit || !ok)
            return int(QDialog::Rejected);
        // Read before anything is entered, so it holds what the dock offered. Tests that do not
        // care pass a null pointer.
        if (shown)
            *shown = {growthCombo->currentIndex(), iterationSpin->value(), cflEdit->text()};
        growthCombo->setCurrentIndex(growthCombo->findText(growth));
        iterationSpin->setValue(iterations);
        cflEdit->setText(cfl);
        // The dialog's own OK handling closes it, and result() then passes on the outcome it
        // decided, not one made up by the step.
        ok->click();
        return dialog.result();
    };
}

QStringList CFLTestRow(const QTableWidget *table, int row)
{
    QStringList texts;
    for (int column = 0; column < table->columnCount(); ++column)
        texts.append(table->item(row, column) ? table->item(row, column)->text() : QStringLiteral("<none>"));
    return texts;
}

QList<SCFLSegment> CFLTestSegments(int count)
{
    QList<SCFLSegment> segments;
    // Makes segments that can be told apart: growth runs 0, 1, 2 and starts over, while iterations
    // and CFL rise by one. Number 0 is {0, 10, 2} and number 4 is {1, 14, 6}.
    for (int n = 0; n < count; ++n)
        segments.append({n % 3, 10 + n, 2.0 + n});
    return segments;
}
} // namespace

// Drives the CFL page as a user would and compares three records of the result: the table's texts,
// the solver's segments and the undo count. A test first queues a step with the scripted runner,
// then clicks an add button or activates a table row. The dock opens the segment dialog inside
// that call, the runner answers it with the queued step, and everything is settled when the call
// returns. The lists are numbered 0 for mean flow, 1 for turbulence and 2 for NEQ. Segments set
// directly on the solver reach a table only through FillCFLTable.
class TestSolverDockCFL : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void initialCFLs_data();
    void initialCFLs();
    void usedCFL_data();
    void usedCFL();
    void firstSegmentOffersTheInitialCFL();
    void laterSegmentsOfferTheFirstSegmentsCFL();
    void editingASegment();
    void fullListRefusesAnother();
    void cancelledDialogChangesNothing();
    void rowsBeyondTheListDoNothing();
    void withoutSimulationNoDialog();
    void fillTables();
    void tablesAreNotEditedInPlace();
    void tablesShowFourRows();

private:
    std::unique_ptr<SolverDockFixture::CBench> m_bench;
    std::unique_ptr<CScriptedDialogRunner> m_runner;
    // Holds a plain pointer to the runner, so it is declared after it and goes away before it.
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
    Ui_CSolverDataDock &Form() { return m_bench->Form(); }
    CSolver &Solver() { return m_bench->Solver(); }
};

void TestSolverDockCFL::initTestCase()
{
    // Registers the real dialogs once for all the tests. The CFL dialog is known by its name, and
    // the steps work on its real widgets.
    KelvoModuleRegistration::RegisterDialogs();
}

void TestSolverDockCFL::cleanupTestCase()
{
    // Puts an empty factory under the dialog's name, so the real one does not stay registered
    // after these tests.
    DialogFactories::Register(QLatin1String(kKelvoCFLDialogName), DialogFactory());
}

void TestSolverDockCFL::init()
{
    m_bench = std::make_unique<SolverDockFixture::CBench>();
    m_runner = std::make_unique<CScriptedDialogRunner>();
    m_runnerScope = std::make_unique<CDialogRunnerScope>(m_runner.get());
}

void TestSolverDockCFL::cleanup()
{
    // The scope goes before the runner it points to, and the dock's bench goes last.
    m_runnerScope.reset();
    m_runner.reset();
    m_bench.reset();
}

// Three fields with six texts each make eighteen rows. The rules are the same for all three: only
// a number of zero or more is accepted.
void TestSolverDockCFL::initialCFLs_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("outcome"); // 0 left alone, 1 removed, 2 stored
    QTest::addColumn<double>("value");
    for (const auto &field : {qMakePair(QStringLiteral("m_pInitialMFCFLE"), QStringLiteral("CFL.InitialMFCFL")),
                              qMakePair(QStringLiteral("m_pInitialTurbCFLE"), QStringLiteral("CFL.InitialTurbCFL")),
                              qMakePair(QStringLiteral("m_pInitialNEQCFLE"), QStringLiteral("CFL.InitialNeqCFL"))}) {
        const QByteArray name = field.first.toLatin1();
        QTest::newRow(QByteArray(name + " cleared").constData()) << field.first << field.second << "" << 0 << 0.0;
        // Zero is a real value and is stored. It must not be mistaken for an empty field, which is
        // left alone.
        QTest::newRow(QByteArray(name + " zero").constData()) << field.first << field.second << "0" << 2 << 0.0;
        // 1 is the default, so typing it removes the key instead of storing it. This is still a
        // change and opens an undo step.
        QTest::newRow(QByteArray(name + " one").constData()) << field.first << field.second << "1" << 1 << 0.0;
        QTest::newRow(QByteArray(name + " number").constData()) << field.first << field.second << "12.5" << 2 << 12.5;
        QTest::newRow(QByteArray(name + " negative").constData()) << field.first << field.second << "-2" << 0 << 0.0;
        QTest::newRow(QByteArray(name + " text").constData()) << field.first << field.second << "fast" << 0 << 0.0;
    }
}

void TestSolverDockCFL::initialCFLs()
{
    QFETCH(QString, field);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(int, outcome);
    QFETCH(double, value);
    auto *edit = m_bench->dock->findChild<QLineEdit *>(field);
    QVERIFY(edit);
    // The starting 4 matches none of the texts typed, so a value left alone cannot pass for one
    // that was stored. Set directly, it adds no undo step.
    Solver().SetDouble(key, 4.0, 1.0);
    Finish(edit, text);
    QCOMPARE(m_bench->UndoCount(), outcome == 0 ? 0 : 1);
    // The default handed to GetDouble differs from the value expected, so an absent key cannot
    // pass for a stored one.
    if (outcome == 0)
        QCOMPARE(Solver().GetDouble(key, 1.0), 4.0);
    else if (outcome == 1)
        QVERIFY(!HasKey(Solver(), key));
    else
        QCOMPARE(Solver().GetDouble(key, -1.0), value);
    // Guarded.
    m_bench->dock->SetRefreshing(true);
    // 9 would be accepted at any other time, so the refresh flag alone keeps it out.
    Finish(edit, QStringLiteral("9"));
    m_bench->dock->SetRefreshing(false);
    QVERIFY(Solver().GetDouble(key, 1.0) != 9.0);
}

// The two lists that have a "Used CFL" choice, each with the four widgets that its Custom entry
// enables.
void TestSolverDockCFL::usedCFL_data()
{
    QTest::addColumn<QString>("comboName");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("turbulence") << "m_pTurbCFLCB" << "CFL.TurbCFL"
                                << QStringList{"m_pInitialTurbCFLT", "m_pInitialTurbCFLE", "m_pTurbCFLTable",
                                               "m_pAddTurbCFLB"};
    QTest::newRow("NEQ") << "m_pUsedNEQCFLCB" << "CFL.NeqCFL"
                         << QStringList{"m_pInitialNEQCFLT", "m_pInitialNEQCFLE", "m_pNEQCFLTable", "m_pAddNEQCFLB"};
}

void TestSolverDockCFL::usedCFL()
{
    QFETCH(QString, comboName);
    QFETCH(QString, key);
    QFETCH(QStringList, rows);
    auto *combo = m_bench->dock->findChild<QComboBox *>(comboName);
    QVERIFY(combo);
    QList<QWidget *> widgets;
    for (const QString &name : rows) {
        widgets.append(m_bench->dock->findChild<QWidget *>(name));
        QVERIFY2(widgets.last(), qPrintable(name));
    }
    // Asks whether all four widgets are in the given state. allEnabled(false) therefore means that
    // every one is disabled, not merely that some are.
    const auto allEnabled = [&widgets](bool enabled) {
        return std::all_of(widgets.begin(), widgets.end(), [enabled](QWidget *w) { return w->isEnabled() == enabled; });
    };
    // Custom is stored as 2 and Infinite as 0. Mean Flow is the default, so choosing it removes
    // the key.
    QVERIFY(Choose(combo, QStringLiteral("Custom")));
    QCOMPARE(Solver().GetInt64(key, -1), Q_INT64_C(2));
    QVERIFY(allEnabled(true));
    QVERIFY(Choose(combo, QStringLiteral("Infinite")));
    QCOMPARE(Solver().GetInt64(key, -1), Q_INT64_C(0));
    QVERIFY(allEnabled(false));
    QVERIFY(Choose(combo, QStringLiteral("Mean Flow")));
    QVERIFY(!HasKey(Solver(), key));
    QVERIFY(allEnabled(false));
    QCOMPARE(m_bench->UndoCount(), 3);
    // The mean-flow rows have no such switch.
    QVERIFY(Form().m_pMFCFLTable->isEnabled());
    QVERIFY(Form().m_pAddMFCFLB->isEnabled());

    // Unguarded and changed-only: a refill showing the stored choice writes
    // it back, sets the enabling and opens no step.
    Solver().SetInt64(key, 2, 1);
    m_bench->dock->SetRefreshing(true);
    // The combo still stands on Mean Flow from the last choice, so this really changes the index
    // and sends the signal. The value 2 is already stored, hence no further step.
    combo->setCurrentIndex(2);
    m_bench->dock->SetRefreshing(false);
    QVERIFY(allEnabled(true));
    QCOMPARE(m_bench->UndoCount(), 3);
}

// With an empty list the dialog proposes the initial CFL of that same list.
void TestSolverDockCFL::firstSegmentOffersTheInitialCFL()
{
    SCFLTestShown shown;
    // The step has to be queued before the click, because the dialog opens and closes inside it.
    m_runner->QueueDialog(CFLTestEnter(&shown, QStringLiteral("TanH"), 250, QStringLiteral("12345678")));
    Form().m_pAddMFCFLB->click();
    // No initial CFL has been stored, so its default of 1 is offered.
    QCOMPARE(shown.cfl, QStringLiteral("1"));
    QCOMPARE(m_runner->Transcript().size(), 1);
    QCOMPARE(Form().m_pMFCFLTable->rowCount(), 1);
    // The table rounds to six significant digits. The record, checked below, keeps the full
    // 12345678.
    QCOMPARE(CFLTestRow(Form().m_pMFCFLTable, 0), QStringList({"TanH", "250", "1.23457e+07"}));
    const QList<SCFLSegment> segments = Solver().GetCFLSegments(0);
    QCOMPARE(segments.size(), 1);
    QCOMPARE(segments.first().growth, 2);
    QCOMPARE(segments.first().iterations, Q_INT64_C(250));
    QCOMPARE(segments.first().cfl, 12345678.0);
    QCOMPARE(m_bench->UndoCount(), 1);

    // Another list offers its own initial CFL; its rows open with "Custom".
    Solver().SetDouble(QStringLiteral("CFL.InitialTurbCFL"), 3.5, 1.0);
    // The add button is disabled until Custom is chosen, and click() does nothing on a disabled
    // button.
    QVERIFY(Choose(Form().m_pTurbCFLCB, QStringLiteral("Custom")));
    m_runner->QueueDialog(CFLTestEnter(&shown, QStringLiteral("Linear"), 10, QStringLiteral("7")));
    Form().m_pAddTurbCFLB->click();
    QCOMPARE(shown.cfl, QStringLiteral("3.5"));
    QCOMPARE(Solver().GetCFLSegments(1).size(), 1);
    // The mean-flow list still has its single segment, so the new one went to the turbulence list
    // alone.
    QCOMPARE(Solver().GetCFLSegments(0).size(), 1);
}

void TestSolverDockCFL::laterSegmentsOfferTheFirstSegmentsCFL()
{
    // The two segments have different CFLs, and neither is the default of 1. The 5 expected below
    // can therefore only come from the first segment, not from the last or the initial CFL.
    Solver().SetCFLSegments(2, {{0, 100, 5.0}, {1, 200, 9.0}});
    QVERIFY(Choose(Form().m_pUsedNEQCFLCB, QStringLiteral("Custom")));
    // The record was changed without the dock's knowledge, so the table is filled by hand to agree
    // with it before a row is added.
    m_bench->dock->FillCFLTable(2);
    SCFLTestShown shown;
    m_runner->QueueDialog(CFLTestEnter(&shown, QStringLiteral("Exponential"), 40, QStringLiteral("20")));
    Form().m_pAddNEQCFLB->click();
    QCOMPARE(shown.cfl, QStringLiteral("5"));
    const QList<SCFLSegment> segments = Solver().GetCFLSegments(2);
    QCOMPARE(segments.size(), 3);
    QCOMPARE(segments.at(1).cfl, 9.0);
    QCOMPARE(segments.at(2).growth, 1);
    QCOMPARE(segments.at(2).cfl, 20.0);
    QCOMPARE(Form().m_pNEQCFLTable->rowCount(), 3);
    QCOMPARE(CFLTestRow(Form().m_pNEQCFLTable, 2), QStringList({"Exponential", "40", "20"}));
}

void TestSolverDockCFL::editingASegment()
{
    Solver().SetCFLSegments(1, {{0, 100, 5.0}, {2, 300, 0.125}});
    m_bench->dock->FillCFLTable(1);
    QTableWidget *table = Form().m_pTurbCFLTable;
    SCFLTestShown shown;
    m_runner->QueueDialog(CFLTestEnter(&shown, QStringLiteral("Linear"), 77, QStringLiteral("6.5")));
    // Sends the signal itself instead of a double click or a key. The column does not matter, and
    // row 1 picks the second segment.
    emit table->activated(table->model()->index(1, 2));
    QCOMPARE(shown.growth, 2);
    QCOMPARE(shown.iterations, 300);
    QCOMPARE(shown.cfl, QStringLiteral("0.125"));
    QCOMPARE(CFLTestRow(table, 1), QStringList({"Linear", "77", "6.5"}));
    const QList<SCFLSegment> segments = Solver().GetCFLSegments(1);
    QCOMPARE(segments.size(), 2);
    QCOMPARE(segments.at(0).cfl, 5.0);
    QCOMPARE(segments.at(1).growth, 0);
    QCOMPARE(segments.at(1).iterations, Q_INT64_C(77));
    QCOMPARE(segments.at(1).cfl, 6.5);
    QCOMPARE(m_bench->UndoCount(), 1);
    // One undo takes back growth, iterations and CFL together, since the whole edit was a single
    // step.
    m_bench->simulation->Undo();
    QCOMPARE(Solver().GetCFLSegments(1).at(1).cfl, 0.125);
}

void TestSolverDockCFL::fullListRefusesAnother()
{
    // 25 segments is the most a list may hold, so the next one is refused.
    Solver().SetCFLSegments(0, CFLTestSegments(25));
    m_bench->dock->FillCFLTable(0);
    // Queued to show that it is not used up by the refused click. It is still waiting when the
    // edit below opens a dialog.
    m_runner->QueueDialog(CFLTestEnter(nullptr, QStringLiteral("Linear"), 1, QStringLiteral("1")));
    Form().m_pAddMFCFLB->click();
    // Warned, and no dialog ran.
    QCOMPARE(m_runner->Transcript().size(), 0);
    const QList<CScriptedPromptService::SAsked> &asked = m_bench->Prompts().Transcript();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().kind, QStringLiteral("message"));
    QCOMPARE(asked.first().icon, PromptIcon_Warning);
    QCOMPARE(asked.first().title, QStringLiteral("Maximum CFL"));
    QCOMPARE(asked.first().text, QStringLiteral("You have reached the maximum CFL segments' limit"));
    QCOMPARE(Solver().GetCFLSegments(0).size(), 25);
    QCOMPARE(Form().m_pMFCFLTable->rowCount(), 25);
    QCOMPARE(m_bench->UndoCount(), 0);

    // Each of the 25 can still be edited.
    QTableWidget *table = Form().m_pMFCFLTable;
    // A full list blocks only adding. Row 24 held 34 iterations and a CFL of 26 before the waiting
    // step set both to 1.
    emit table->activated(table->model()->index(24, 0));
    QCOMPARE(m_runner->Transcript().size(), 1);
    QCOMPARE(Solver().GetCFLSegments(0).at(24).iterations, Q_INT64_C(1));
    QCOMPARE(CFLTestRow(table, 24), QStringList({"Linear", "1", "1"}));
}

void TestSolverDockCFL::cancelledDialogChangesNothing()
{
    Solver().SetCFLSegments(0, CFLTestSegments(2));
    m_bench->dock->FillCFLTable(0);
    const QByteArray before = Solver().Save();
    // Steps are used in the order they were queued: the first rejects the add at once, the second
    // answers the edit by typing 99 and then cancelling.
    m_runner->QueueDialog([](QDialog &) { return int(QDialog::Rejected); });
    m_runner->QueueDialog([](QDialog &dialog) {
        dialog.findChild<QLineEdit *>(QStringLiteral("m_pCFLE"))->setText(QStringLiteral("99"));
        dialog.findChild<QPushButton *>(QStringLiteral("m_pCancelB"))->click();
        return dialog.result();
    });
    Form().m_pAddMFCFLB->click();
    emit Form().m_pMFCFLTable->activated(Form().m_pMFCFLTable->model()->index(0, 0));
    // Both dialogs did open, so the unchanged record is due to the cancelling and not to clicks
    // without effect.
    QCOMPARE(m_runner->Transcript().size(), 2);
    QCOMPARE(Solver().Save(), before);
    QCOMPARE(Form().m_pMFCFLTable->rowCount(), 2);
    QCOMPARE(CFLTestRow(Form().m_pMFCFLTable, 0), QStringList({"Linear", "10", "2"}));
    QCOMPARE(m_bench->UndoCount(), 0);
}

void TestSolverDockCFL::rowsBeyondTheListDoNothing()
{
    // The table shows rows the record no longer holds.
    Solver().SetCFLSegments(0, CFLTestSegments(4));
    m_bench->dock->FillCFLTable(0);
    Solver().SetCFLSegments(0, CFLTestSegments(2));
    // Would turn the segment into something visibly different if either activation below got as
    // far as a dialog.
    m_runner->QueueDialog(CFLTestEnter(nullptr, QStringLiteral("Linear"), 1, QStringLiteral("1")));
    // Row 3 is still in the table, but the record now ends at row 1. The invalid index after it
    // has row -1, the other end of the range.
    emit Form().m_pMFCFLTable->activated(Form().m_pMFCFLTable->model()->index(3, 0));
    emit Form().m_pMFCFLTable->activated(QModelIndex());
    QCOMPARE(m_runner->Transcript().size(), 0);
    QCOMPARE(Solver().GetCFLSegments(0).size(), 2);
    QCOMPARE(m_bench->UndoCount(), 0);
}

// A dock that was never given a simulation opens no dialog, and its tables stay as they are.
void TestSolverDockCFL::withoutSimulationNoDialog()
{
    SolverDockFixture::CProbe unpointed;
    m_runner->QueueDialog(CFLTestEnter(nullptr, QStringLiteral("Linear"), 1, QStringLiteral("1")));
    unpointed.Form().m_pAddMFCFLB->click();
    // Gives the empty table one row, since index(0, 0) would otherwise be invalid and test a
    // different case.
    unpointed.Form().m_pTurbCFLTable->setRowCount(1);
    emit unpointed.Form().m_pTurbCFLTable->activated(unpointed.Form().m_pTurbCFLTable->model()->index(0, 0));
    QCOMPARE(m_runner->Transcript().size(), 0);
    QCOMPARE(unpointed.Form().m_pMFCFLTable->rowCount(), 0);
    // Filling without a simulation returns early and does not clear the table, so the row added
    // above is still there.
    unpointed.FillCFLTable(1);
    QCOMPARE(unpointed.Form().m_pTurbCFLTable->rowCount(), 1);
}

void TestSolverDockCFL::fillTables()
{
    Solver().SetCFLSegments(0, {{1, 5, 0.5}});
    Solver().SetCFLSegments(2, {{2, 9, 1e-9}, {0, 123456789, 3.0}});
    // The turbulence list has no segments stored. It is filled all the same and must come out with
    // no rows.
    for (qint64 list : {0, 1, 2})
        m_bench->dock->FillCFLTable(list);
    QCOMPARE(Form().m_pMFCFLTable->rowCount(), 1);
    QCOMPARE(CFLTestRow(Form().m_pMFCFLTable, 0), QStringList({"Exponential", "5", "0.5"}));
    QCOMPARE(Form().m_pTurbCFLTable->rowCount(), 0);
    QCOMPARE(Form().m_pNEQCFLTable->rowCount(), 2);
    QCOMPARE(CFLTestRow(Form().m_pNEQCFLTable, 0), QStringList({"TanH", "9", "1e-09"}));
    // Iterations are whole numbers and are written out in full, while a CFL of this size would be
    // rounded to six digits.
    QCOMPARE(CFLTestRow(Form().m_pNEQCFLTable, 1), QStringList({"Linear", "123456789", "3"}));
    // A shorter list shortens the table.
    Solver().SetCFLSegments(2, {});
    m_bench->dock->FillCFLTable(2);
    QCOMPARE(Form().m_pNEQCFLTable->rowCount(), 0);
    QCOMPARE(m_bench->UndoCount(), 0);
}

void TestSolverDockCFL::tablesAreNotEditedInPlace()
{
    // The casts give the braced list a single element type, whatever table class the form uses.
    for (QTableWidget *table : {static_cast<QTableWidget *>(Form().m_pMFCFLTable),
                                static_cast<QTableWidget *>(Form().m_pTurbCFLTable),
                                static_cast<QTableWidget *>(Form().m_pNEQCFLTable)}) {
        // Activating a row opens the segment dialog. An in-place editor would let a cell change
        // without the record, so it must never start.
        QCOMPARE(table->editTriggers(), QAbstractItemView::EditTriggers(QAbstractItemView::NoEditTriggers));
        QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
    }
}

void TestSolverDockCFL::tablesShowFourRows()
{
    Solver().SetCFLSegments(0, {{1, 5, 0.5}, {2, 9, 1.0}, {0, 20, 2.0}, {1, 40, 4.0}});
    m_bench->dock->FillCFLTable(0);
    // The dock at the size the window gives it, on the CFL page.
    m_bench->dock->resize(420, 700);
    m_bench->dock->show();
    Form().m_pToolBox->setCurrentWidget(Form().m_pCFL);
    // The sizes below mean something only once the window has been shown and laid out, so the test
    // waits for that, up to a minute.
    QVERIFY(QTest::qWaitForWindowExposed(m_bench->dock.get(), 60000));
    for (QTableWidget *table : {static_cast<QTableWidget *>(Form().m_pMFCFLTable),
                                static_cast<QTableWidget *>(Form().m_pTurbCFLTable),
                                static_cast<QTableWidget *>(Form().m_pNEQCFLTable)}) {
        const int rowHeight = table->verticalHeader()->defaultSectionSize();
        // Measured on the viewport, which leaves out header and frame. With rows of 30 pixels, for
        // example, it must be at least 120 high. The two empty tables have to offer the same room.
        QVERIFY2(table->viewport()->height() >= 4 * rowHeight,
                 qPrintable(QStringLiteral("%1: %2 < 4 x %3")
                                .arg(table->objectName())
                                .arg(table->viewport()->height())
                                .arg(rowHeight)));
    }
    // The four segments of the mean-flow schedule read without scrolling.
    const QTableWidget *meanFlow = Form().m_pMFCFLTable;
    // The last row's top plus its height gives its lower edge in the viewport. This uses the real
    // row heights, so it also catches rows that grew beyond the default size.
    QVERIFY(meanFlow->rowViewportPosition(3) + meanFlow->rowHeight(3) <= meanFlow->viewport()->height());
    m_bench->dock->hide();
}

QTEST_MAIN(TestSolverDockCFL)
#include "tst_solverdockcfl.moc"
