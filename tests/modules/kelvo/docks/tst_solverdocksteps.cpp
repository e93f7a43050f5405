// The solver dock's Steps && Iterations, Cutoff, Reference Values and
// Multiple Phase Gas pages offscreen on a Kelvo simulation: what each edit
// stores, the folder questions, the limits of the cutoff rows, the reference
// point pick and the page with no setting behind it.

#include "solverdockfixture.h"

#include "modules/kelvo/docks/solverdockrules.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

using SolverDockFixture::ClickTo;
using SolverDockFixture::Finish;
using SolverDockFixture::HasKey;

namespace
{
// Reads the first argument of emission n, counted from 0, back as the pointer the signal carried.
// The entry has to exist, so the tests compare the spy's count before they call this.
IMouseClickReceiver *StepsTestReceiver(const QSignalSpy &spy, int n)
{
    return spy.at(n).at(0).value<IMouseClickReceiver *>();
}
} // namespace

// Each test edits the dock's widgets and then reads the solver record, where a value equal to its
// default is expected to leave no key behind. The checks therefore look at the stored value, at
// the presence of the key and at the number of undo steps. QtTest runs the private slots in
// declaration order, takes a test's rows from the slot of the same name plus _data, and leaves a
// row at its first failing check.
class TestSolverDockSteps : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and again before each data row, so a row starts on a new bench with an
    // undo count of zero. That is why tests can compare UndoCount() with a plain number such as 3.
    void init();
    void cleanup();

    void counts_data();
    void counts();
    void timeStep_data();
    void timeStep();
    void overwriteAndResidualDrop();
    void typedFolders();
    void browsedFolders_data();
    void browsedFolders();
    void timeMarchingEnabling();

    void cutoffRows_data();
    void cutoffRows();

    void threeNumberFields_data();
    void threeNumberFields();
    void referenceNumbers();
    void referencePointPick();
    void pickWithoutSimulation();
    void unbackedWidgetsWriteNothing();

private:
    // Owns the dock, the simulation and the scripted prompts for one row. The references from
    // Form() and Solver() point into it, so they must not be kept beyond cleanup().
    std::unique_ptr<SolverDockFixture::CBench> m_bench;
    Ui_CSolverDataDock &Form() { return m_bench->Form(); }
    CSolver &Solver() { return m_bench->Solver(); }
};

void TestSolverDockSteps::init()
{
    // QSignalSpy can record a custom argument type once the meta type system knows it, so this has
    // to come before a spy is made on SignalMouseClickReceiver. Registering again for later rows
    // changes nothing.
    qRegisterMetaType<IMouseClickReceiver *>();
    m_bench = std::make_unique<SolverDockFixture::CBench>();
}

void TestSolverDockSteps::cleanup()
{
    m_bench.reset();
}

// The spin boxes are found by object name. The last column is the value at which the record drops
// the key, so it has to follow the solver's own defaults.
void TestSolverDockSteps::counts_data()
{
    QTest::addColumn<QString>("spinName");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("defaultValue");
    QTest::newRow("steps") << "m_pStepsE" << "Steps.Steps" << 500;
    QTest::newRow("iterations") << "m_pIterationsE" << "Steps.Iterations" << 500;
    QTest::newRow("save every") << "m_pSaveEveryE" << "Steps.SaveEvery" << 100;
    QTest::newRow("backups") << "m_pBackupAmountE" << "Steps.BackupAmount" << 1;
}

// Drives one spin box to its upper limit, to zero and to its default, each a real change of value
// because setValue() emits nothing for an equal one. Three changes give three undo steps.
void TestSolverDockSteps::counts()
{
    QFETCH(QString, spinName);
    QFETCH(QString, key);
    QFETCH(int, defaultValue);
    auto *spin = m_bench->dock->findChild<QSpinBox *>(spinName);
    // findChild() returns null when the name or the type does not match, and the lines below would
    // dereference it.
    QVERIFY(spin);
    // setValue() clamps to the maximum, so with a lower limit the next line would store something
    // other than 9999999.
    QCOMPARE(spin->maximum(), 9999999);
    spin->setValue(9999999);
    QCOMPARE(Solver().GetInt64(key, -1), Q_INT64_C(9999999));
    spin->setValue(0);
    // The fallback of -1 tells a stored zero from a missing key; with a fallback of 0 both would
    // read the same.
    QCOMPARE(Solver().GetInt64(key, -1), Q_INT64_C(0));
    spin->setValue(defaultValue);
    // Going back to the default removes the key instead of storing the number, yet it counts as
    // the third undo step.
    QVERIFY(!HasKey(Solver(), key));
    QCOMPARE(m_bench->UndoCount(), 3);
    // While the dock refreshes, a changed spin box must not reach the record. The key was just
    // removed, so a stored 7 would show up at once as an existing key.
    m_bench->dock->SetRefreshing(true);
    spin->setValue(7);
    m_bench->dock->SetRefreshing(false);
    QVERIFY(!HasKey(Solver(), key));
}

// The value column counts just for outcome 2. Zero is an accepted time step while -0.1 is refused,
// and an empty field leaves the old number in place instead of removing it. The text 0.001 equals
// the default and so removes the key.
void TestSolverDockSteps::timeStep_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("outcome"); // 0 left alone, 1 removed, 2 stored
    QTest::addColumn<double>("value");
    QTest::newRow("zero") << "0" << 2 << 0.0;
    QTest::newRow("number") << "2.5e-4" << 2 << 2.5e-4;
    QTest::newRow("negative") << "-0.1" << 0 << 0.0;
    QTest::newRow("cleared") << "" << 0 << 0.0;
    QTest::newRow("text") << "soon" << 0 << 0.0;
    QTest::newRow("default") << "0.001" << 1 << 0.0;
}

// Finishes the field with one text and checks that the text stays as typed, even when it is
// refused, and that a refused text opens no undo step.
void TestSolverDockSteps::timeStep()
{
    QFETCH(QString, text);
    QFETCH(int, outcome);
    QFETCH(double, value);
    // Written straight to the record, which adds nothing to the undo count. Since 0.5 is neither
    // the default nor a value in the table, left alone, removed and stored can be told apart.
    Solver().SetDouble(QStringLiteral("Steps.TimeStep"), 0.5, 0.001);
    Finish(Form().m_pTimeStepE, text);
    QCOMPARE(Form().m_pTimeStepE->text(), text);
    QCOMPARE(m_bench->UndoCount(), outcome == 0 ? 0 : 1);
    if (outcome == 0)
        QCOMPARE(Solver().GetTimeStep(), 0.5);
    else if (outcome == 1)
        QVERIFY(!HasKey(Solver(), QStringLiteral("Steps.TimeStep")));
    else
        QCOMPARE(Solver().GetDouble(QStringLiteral("Steps.TimeStep"), -1.0), value);
}

// Runs two check boxes and one number through their states in a single sequence, with the undo
// count checked as it grows from 2 to 6.
void TestSolverDockSteps::overwriteAndResidualDrop()
{
    Ui_CSolverDataDock &f = Form();
    ClickTo(f.m_pOverwriteSaveCB, false);
    // Checked is the default here, so it is the unchecked state that needs a key. Ticking the box
    // again removes it.
    QVERIFY(HasKey(Solver(), QStringLiteral("Steps.SaveOverwrite")));
    QCOMPARE(Solver().GetBool(QStringLiteral("Steps.SaveOverwrite"), true), false);
    ClickTo(f.m_pOverwriteSaveCB, true);
    QVERIFY(!HasKey(Solver(), QStringLiteral("Steps.SaveOverwrite")));
    QCOMPARE(m_bench->UndoCount(), 2);

    // The other way round from the box above: unchecked is the default, and ticking it stores the
    // flag and also enables the number beside it.
    ClickTo(f.m_pNSResDropT, true);
    QVERIFY(Solver().GetUseNSResDrop());
    QVERIFY(f.m_pNSResDropE->isEnabled());
    QCOMPARE(m_bench->UndoCount(), 3);
    // Changed-only: the stored state again opens no step.
    emit f.m_pNSResDropT->clicked(true);
    // A real click would flip the box, so the signal was emitted by hand with the state already
    // stored. The count has to stay at 3.
    QCOMPARE(m_bench->UndoCount(), 3);
    f.m_pNSResDropE->setValue(8.25);
    QCOMPARE(Solver().GetDouble(QStringLiteral("Steps.NSResDrop"), 0.0), 8.25);
    // 6.0 is the default of the drop, so setting it removes the key that 8.25 had created.
    f.m_pNSResDropE->setValue(6.0);
    QVERIFY(!HasKey(Solver(), QStringLiteral("Steps.NSResDrop")));
    ClickTo(f.m_pNSResDropT, false);
    QVERIFY(!f.m_pNSResDropE->isEnabled());
    QVERIFY(!HasKey(Solver(), QStringLiteral("Steps.UseNSResDrop")));
    // Two steps for the overwrite box, one for ticking the residual drop, two for its number and
    // one for unticking make 6. The repeated signal adds none.
    QCOMPARE(m_bench->UndoCount(), 6);
}

// Types a folder into each of the four fields and clears it again. An empty field removes the key
// rather than storing an empty string.
void TestSolverDockSteps::typedFolders()
{
    Ui_CSolverDataDock &f = Form();
    const QList<QPair<QLineEdit *, QString>> fields = {{f.m_pWallDistanceSaveE, "Chimera.WallDistanceSave"},
                                                       {f.m_pWallDistanceLoadE, "Chimera.WallDistanceLoad"},
                                                       {f.m_pChimeraSaveE, "Chimera.ChimeraSave"},
                                                       {f.m_pChimeraLoadE, "Chimera.ChimeraLoad"}};
    for (const auto &field : fields) {
        // As typed, blanks and all.
        Finish(field.first, QStringLiteral(" run/wall data "));
        QCOMPARE(Solver().GetString(field.second, QString()), QStringLiteral(" run/wall data "));
        Finish(field.first, QString());
        QVERIFY(!HasKey(Solver(), field.second));
    }
    // Four fields with one step for the text and one for clearing it give 8.
    QCOMPARE(m_bench->UndoCount(), 8);
    // The loop left this key absent, so its absence after the edit shows that the refresh flag
    // kept the text out of the record.
    m_bench->dock->SetRefreshing(true);
    Finish(f.m_pChimeraLoadE, QStringLiteral("/elsewhere"));
    m_bench->dock->SetRefreshing(false);
    QVERIFY(!HasKey(Solver(), QStringLiteral("Chimera.ChimeraLoad")));
}

// Ties each browse button to the field it fills and the key it stores. A button wired to a
// neighbour's field or key fails in its own named row.
void TestSolverDockSteps::browsedFolders_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("key");
    QTest::newRow("wall distance save") << "m_pWallDistanceSaveB" << "m_pWallDistanceSaveE" << "Chimera.WallDistanceSave";
    QTest::newRow("wall distance load") << "m_pWallDistanceLoadB" << "m_pWallDistanceLoadE" << "Chimera.WallDistanceLoad";
    QTest::newRow("chimera save") << "m_pChimeraSaveB" << "m_pChimeraSaveE" << "Chimera.ChimeraSave";
    QTest::newRow("chimera load") << "m_pChimeraLoadB" << "m_pChimeraLoadE" << "Chimera.ChimeraLoad";
}

// Clicks a browse button four times against queued answers: none, two folders, one folder, and one
// folder during a refresh. Just the third may change the record.
void TestSolverDockSteps::browsedFolders()
{
    QFETCH(QString, button);
    QFETCH(QString, field);
    QFETCH(QString, key);
    auto *browse = m_bench->dock->findChild<QPushButton *>(button);
    auto *edit = m_bench->dock->findChild<QLineEdit *>(field);
    QVERIFY(browse && edit);
    CScriptedPromptService &prompts = m_bench->Prompts();
    // Watches for the field's own signal. The browse path has to store the folder itself without
    // emitting it, otherwise the same folder could be stored by a second route.
    QSignalSpy finished(edit, &QLineEdit::editingFinished);

    // Cancelled, then two folders: nothing changes.
    prompts.QueueFiles({});
    // Answers are taken in the order they were queued, one for each click, so both clicks below
    // have a reply waiting.
    prompts.QueueFiles({QStringLiteral("/data/a"), QStringLiteral("/data/b")});
    browse->click();
    browse->click();
    QVERIFY(edit->text().isEmpty());
    QVERIFY(!HasKey(Solver(), key));

    // One folder: shown and stored at once, in one step.
    prompts.QueueFiles({QStringLiteral("/data/run 1")});
    browse->click();
    QCOMPARE(edit->text(), QStringLiteral("/data/run 1"));
    QCOMPARE(Solver().GetString(key, QString()), QStringLiteral("/data/run 1"));
    // The two earlier clicks opened no step, so the count is 1 and not 3.
    QCOMPARE(m_bench->UndoCount(), 1);
    QCOMPARE(finished.count(), 0);
    // The refused clicks asked their question too. With the accepted one that makes three prompts
    // up to this point.
    QCOMPARE(prompts.Transcript().size(), 3);
    QCOMPARE(prompts.Transcript().last().kind, QStringLiteral("files"));

    // While the dock refreshes the field shows the folder, the record keeps
    // its own.
    m_bench->dock->SetRefreshing(true);
    // The refresh flag does not stop the question or the display, just the storing. Field and
    // record therefore differ at the end of this test.
    prompts.QueueFiles({QStringLiteral("/data/other")});
    browse->click();
    m_bench->dock->SetRefreshing(false);
    QCOMPARE(edit->text(), QStringLiteral("/data/other"));
    QCOMPARE(Solver().GetString(key, QString()), QStringLiteral("/data/run 1"));
}

// Calls the rule directly with each marching value, so neither the solver nor a combo box takes
// part. The same form is used for all three values in turn, which shows that a row disabled by one
// value is enabled again by a later one.
void TestSolverDockSteps::timeMarchingEnabling()
{
    Ui_CSolverDataDock &f = Form();
    struct SRow
    {
        qint64 marching;
        bool steps;
        bool iterations;
        QString saveEvery;
    };
    // Value 0 leaves just the iterations enabled, 2 just the steps, and 1 both. The label counts
    // in iterations for 0 and in steps for the other two.
    const QList<SRow> rows = {{0, false, true, "Save Every\n[iteration]"},
                              {1, true, true, "Save Every\n[step]"},
                              {2, true, false, "Save Every\n[step]"}};
    for (const SRow &row : rows) {
        SolverDockRules::TimeMarchingRows(f, row.marching);
        // The casts give the list one element type; labels and input widgets would otherwise leave
        // the loop without a common type to deduce.
        for (QWidget *widget : {static_cast<QWidget *>(f.m_pStepsT), static_cast<QWidget *>(f.m_pStepsE),
                                static_cast<QWidget *>(f.m_pTimeStepT), static_cast<QWidget *>(f.m_pTimeStepE)})
            QCOMPARE(widget->isEnabled(), row.steps);
        QCOMPARE(f.m_pIterationsT->isEnabled(), row.iterations);
        QCOMPARE(f.m_pIterationsE->isEnabled(), row.iterations);
        QCOMPARE(f.m_pSaveEveryT->text(), row.saveEvery);
    }
}

// An empty field stands for 999999 in the stored point, the mark of an unset limit. A filled field
// that cannot be read refuses the whole row, even when the other field holds a good number.
void TestSolverDockSteps::cutoffRows_data()
{
    QTest::addColumn<int>("variable");
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<QString>("maximum");
    QTest::addColumn<int>("outcome"); // 0 left alone, 1 removed, 2 stored
    QTest::addColumn<QPointF>("value");
    QTest::newRow("minimum only") << 0 << "2000" << "" << 2 << QPointF(2000, 999999);
    // The stored pair has 999999 as minimum and 3000 as maximum, yet it is accepted. An unset side
    // must stay out of the check that refuses 5 and 3 below.
    QTest::newRow("maximum only") << 1 << "" << "3000" << 2 << QPointF(999999, 3000);
    QTest::newRow("inverted") << 0 << "5" << "3" << 0 << QPointF();
    // Refusal needs a minimum above the maximum, so equal limits are stored.
    QTest::newRow("equal") << 2 << "4" << "4" << 2 << QPointF(4, 4);
    QTest::newRow("negative limits") << 3 << "-2" << "-1" << 2 << QPointF(-2, -1);
    // Both sides unset make (999999, 999999), which is the default, so the key goes.
    QTest::newRow("both cleared") << 0 << "" << "" << 1 << QPointF();
    QTest::newRow("unreadable minimum") << 4 << "low" << "9" << 0 << QPointF();
    QTest::newRow("unreadable maximum") << 5 << "1" << "9x" << 0 << QPointF();
    QTest::newRow("mass fraction") << 5 << "0.5" << "99.5" << 2 << QPointF(0.5, 99.5);
}

// Finishes a row through its minimum field and then through its maximum field, and expects the
// same result from both. At the end it calls the store directly during a refresh.
void TestSolverDockSteps::cutoffRows()
{
    QFETCH(int, variable);
    QFETCH(QString, minimum);
    QFETCH(QString, maximum);
    QFETCH(int, outcome);
    QFETCH(QPointF, value);
    Ui_CSolverDataDock &f = Form();
    // The position in this list is the variable number and also the suffix of the key: 0 is the
    // pressure pair and Cutoff.0, 5 the mass fraction pair and Cutoff.5. Reordering it would check
    // one row's fields against another row's key.
    const QList<QPair<QLineEdit *, QLineEdit *>> rows = {
        {f.m_pPressureCutoffMin, f.m_pPressureCutoffMax},         {f.m_pTemperatureCutoffMin, f.m_pTemperatureCutoffMax},
        {f.m_pDensityCutoffMin, f.m_pDensityCutoffMax},           {f.m_pGasFractionCutoffMin, f.m_pGasFractionCutoffMax},
        {f.m_pVaporFractionCutoffMin, f.m_pVaporFractionCutoffMax}, {f.m_pMassFractionCutoffMin, f.m_pMassFractionCutoffMax}};
    const QString key = QStringLiteral("Cutoff.%1").arg(variable);
    const QPointF before(10, 20);
    // Either field of the row finishing does the same.
    for (int field = 0; field < 2; ++field) {
        // Puts (10, 20) back for each pass. Without it the second pass would find the value the
        // first one stored, and an accepted edit would change nothing.
        Solver().SetPointF(key, before, QPointF(999999, 999999));
        // The loop runs twice on one bench, so the step is measured as a difference here and not
        // as a total.
        const int undoBefore = m_bench->UndoCount();
        rows.at(variable).first->setText(minimum);
        rows.at(variable).second->setText(maximum);
        // setText() does not emit editingFinished, so both texts can be in place before the
        // handler reads the row once.
        emit(field == 0 ? rows.at(variable).first : rows.at(variable).second)->editingFinished();
        QCOMPARE(m_bench->UndoCount() - undoBefore, outcome == 0 ? 0 : 1);
        if (outcome == 0)
            QCOMPARE(Solver().GetCutoff(variable), before);
        else if (outcome == 1)
            QVERIFY(!HasKey(Solver(), key));
        else
            QCOMPARE(Solver().GetCutoff(variable), value);
        QCOMPARE(rows.at(variable).first->text(), minimum);
    }
    // The refill's own writes are ignored.
    Solver().SetPointF(key, before, QPointF(999999, 999999));
    m_bench->dock->SetRefreshing(true);
    // The limits 1 and 2 would be accepted at any other time, so the unchanged (10, 20) can be put
    // down to the refresh flag.
    m_bench->dock->StoreCutoff(variable, QStringLiteral("1"), QStringLiteral("2"));
    m_bench->dock->SetRefreshing(false);
    QCOMPARE(Solver().GetCutoff(variable), before);
}

// Six texts for each of three fields give 18 rows. Blanks and commas both separate numbers, a
// missing third number becomes 0, a fourth refuses the text, and an empty field removes the key.
void TestSolverDockSteps::threeNumberFields_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("outcome"); // 0 left alone, 1 removed, 2 stored
    QTest::addColumn<DVector3D>("value");
    for (const auto &field : {qMakePair(QStringLiteral("m_pMomentsLengthE"), QStringLiteral("Reference.MomentsLength")),
                              qMakePair(QStringLiteral("m_pDynamicPressureVelocityE"),
                                        QStringLiteral("Reference.DynamicPressureVelocity")),
                              qMakePair(QStringLiteral("m_pRefPointE"), QStringLiteral("Reference.RefPoint"))}) {
        const QByteArray name = field.first.toLatin1();
        QTest::newRow(QByteArray(name + " blanks").constData()) << field.first << field.second << "1 2 3" << 2 << DVector3D(1, 2, 3);
        QTest::newRow(QByteArray(name + " commas").constData()) << field.first << field.second << "1,2,3" << 2 << DVector3D(1, 2, 3);
        QTest::newRow(QByteArray(name + " two").constData()) << field.first << field.second << "1 2" << 2 << DVector3D(1, 2, 0);
        QTest::newRow(QByteArray(name + " four").constData()) << field.first << field.second << "1 2 3 4" << 0 << DVector3D();
        // A run of blanks counts as one separator. If it left an empty part between them, the 2
        // would land in the third place instead of the second.
        QTest::newRow(QByteArray(name + " two blanks").constData()) << field.first << field.second << "1  2" << 2 << DVector3D(1, 2, 0);
        QTest::newRow(QByteArray(name + " cleared").constData()) << field.first << field.second << "" << 1 << DVector3D();
    }
}

void TestSolverDockSteps::threeNumberFields()
{
    QFETCH(QString, field);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(int, outcome);
    QFETCH(DVector3D, value);
    auto *edit = m_bench->dock->findChild<QLineEdit *>(field);
    QVERIFY(edit);
    const DVector3D before(7, 8, 9);
    // Serves as the default when storing and as the fallback when reading, so a missing key reads
    // as neither the earlier point nor an expected one.
    const DVector3D unset(999999, 999999, 999999);
    Solver().SetDVector3D(key, before, unset);
    Finish(edit, text);
    QCOMPARE(m_bench->UndoCount(), outcome == 0 ? 0 : 1);
    const DVector3D stored = Solver().GetDVector3D(key, unset);
    if (outcome == 0)
        QVERIFY(stored == before);
    else if (outcome == 1)
        QVERIFY(!HasKey(Solver(), key));
    else
        QVERIFY(stored == value);
}

// Takes each field through a negative number, which is accepted, a word, which leaves -2.5 in
// place, and an empty text, which removes the key.
void TestSolverDockSteps::referenceNumbers()
{
    Ui_CSolverDataDock &f = Form();
    const QList<QPair<QLineEdit *, QString>> fields = {{f.m_pReynoldsLengthE, "Reference.ReynoldsLength"},
                                                       {f.m_pTurbVelocityE, "Reference.TurbVelocity"},
                                                       {f.m_pForceSummationPressureE, "Reference.ForceSummationPressure"},
                                                       {f.m_pReferenceAreaE, "Reference.RefArea"}};
    for (const auto &field : fields) {
        Finish(field.first, QStringLiteral("-2.5"));
        QCOMPARE(Solver().GetDouble(field.second, 0.0), -2.5);
        Finish(field.first, QStringLiteral("abc"));
        QCOMPARE(Solver().GetDouble(field.second, 0.0), -2.5);
        Finish(field.first, QString());
        QVERIFY(!HasKey(Solver(), field.second));
    }
    // The word opens no step, so four fields with two steps each give 8.
    QCOMPARE(m_bench->UndoCount(), 8);
}

// Follows a pick from the button that asks for mouse clicks to the point that ends it. The
// receiver is announced through a signal: the dock itself at the start and null once the point has
// arrived.
void TestSolverDockSteps::referencePointPick()
{
    Ui_CSolverDataDock &f = Form();
    QSignalSpy receivers(m_bench->dock.get(), &CDockWidget::SignalMouseClickReceiver);
    f.m_pGravitationReferencePointB->click();
    // The gravitation button looks alike but must not make the dock a click receiver.
    QCOMPARE(receivers.count(), 0);
    f.m_pRefPointB->click();
    QCOMPARE(receivers.count(), 1);
    QCOMPARE(StepsTestReceiver(receivers, 0), static_cast<IMouseClickReceiver *>(m_bench->dock.get()));

    // One third cannot be written exactly in six digits. Storing the text 0.333333 instead of the
    // picked number would fail the exact comparison below.
    const DVector3D picked(1.0 / 3.0, 2.0, -4.0e-7);
    m_bench->dock->PointPicked(picked, IVector3D(1, 2, 3));
    QCOMPARE(f.m_pRefPointE->text(), QStringLiteral("0.333333 2 -4e-07"));
    // As picked, not as shown, and without an undo step of its own.
    QVERIFY(Solver().GetDVector3D(QStringLiteral("Reference.RefPoint"), DVector3D()) == picked);
    QCOMPARE(m_bench->UndoCount(), 0);
    QCOMPARE(receivers.count(), 2);
    QCOMPARE(StepsTestReceiver(receivers, 1), static_cast<IMouseClickReceiver *>(nullptr));

    // A typed point is one step.
    Finish(f.m_pRefPointE, QStringLiteral("4 5 6"));
    QVERIFY(Solver().GetDVector3D(QStringLiteral("Reference.RefPoint"), DVector3D()) == DVector3D(4, 5, 6));
    QCOMPARE(m_bench->UndoCount(), 1);
}

// Uses a second dock that was given no simulation. The button still announces it as receiver,
// while the point that follows is dropped; the bench's own solver is read at the end to show that
// nothing reached it.
void TestSolverDockSteps::pickWithoutSimulation()
{
    SolverDockFixture::CProbe unpointed;
    QSignalSpy receivers(&unpointed, &CDockWidget::SignalMouseClickReceiver);
    unpointed.Form().m_pRefPointB->click();
    unpointed.PointPicked(DVector3D(1, 2, 3), IVector3D());
    // The dock stays the receiver and shows nothing.
    QCOMPARE(receivers.count(), 1);
    QVERIFY(unpointed.Form().m_pRefPointE->text().isEmpty());
    QVERIFY(!HasKey(Solver(), QStringLiteral("Reference.RefPoint")));
}

// Compares the complete saved bytes before and after, so a key written under an unexpected name
// would be noticed as well.
void TestSolverDockSteps::unbackedWidgetsWriteNothing()
{
    Ui_CSolverDataDock &f = Form();
    const QByteArray solverBefore = Solver().Save();
    // The qualified call picks the base class's Save() by name, whatever the simulation class
    // declares itself.
    const QByteArray simulationBefore = m_bench->simulation->CDataPack::Save();
    // findChildren() also searches nested widgets, so fields inside group boxes on the page are
    // covered.
    for (QLineEdit *edit : f.m_pMPG->findChildren<QLineEdit *>())
        Finish(edit, QStringLiteral("1.5"));
    for (QComboBox *combo : f.m_pMPG->findChildren<QComboBox *>())
        combo->setCurrentIndex(combo->count() - 1);
    Finish(f.m_pGravitationReferencePointE, QStringLiteral("1 2 3"));
    QCOMPARE(Solver().Save(), solverBefore);
    QCOMPARE(m_bench->simulation->CDataPack::Save(), simulationBefore);
    QCOMPARE(m_bench->UndoCount(), 0);
    // What was typed stays shown.
    QCOMPARE(f.m_pGravitationReferencePointE->text(), QStringLiteral("1 2 3"));
    QCOMPARE(f.m_pGasModelCB->currentText(), QStringLiteral("Stiffened Gas"));
}

// The test class is declared in this source file, so the .moc include below has to follow it to
// supply the meta-object code.
QTEST_MAIN(TestSolverDockSteps)
#include "tst_solverdocksteps.moc"
