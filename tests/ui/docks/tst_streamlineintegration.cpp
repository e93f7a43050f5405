/*
 * Drives the streamline dock's widgets and slots through a test bench and checks what reaches the
 * streamline's settings, its record, its drawable and the undo stack. Each test builds its own
 * bench, makes a streamline in the first viewer and double-clicks it before it works on the dock.
 * Integration tests start from one old line, so kept and replaced results can be told apart. The
 * setting tests count undo steps from a number taken once the dock is in use, then undo and fetch
 * the streamline again by its id. The progress factory is process-wide state, so a scope object
 * puts the former one back.
 */
#include "streamlinedockfixture.h"

#include "core/services/progress.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVariant>
#include <QtTest>

namespace
{
// A seed in the block (whose nodes span 0..9 x 0..19 x 0..29) and one far out.
DVector3D InsideSeed(int index)
{
    // The index counts like an odometer: x turns fastest over 7 values, then y over 17, then z
    // over 27. Index 200 gives 200 % 7 = 4, 28 % 17 = 11 and 200 / 119 = 1, so the seed is (5.5,
    // 12.5, 2.5). The largest values are 7.5, 17.5 and 27.5, inside the block, and seeds stay
    // distinct up to 7 * 17 * 27 = 3213.
    return DVector3D(1.5 + (index % 7), 1.5 + (index / 7) % 17, 1.5 + (index / 119) % 27);
}
const DVector3D kOutsideSeed(100.0, 100.0, 100.0);

// Inside seeds come first and outside ones last; integrate() relies on this order to tell which
// lines must be empty. The outside seeds are all the same point.
QVector<DVector3D> IntegrationSeeds(int inside, int outside)
{
    QVector<DVector3D> seeds;
    for (int i = 0; i < inside; ++i)
        seeds.append(InsideSeed(i));
    for (int i = 0; i < outside; ++i)
        seeds.append(kOutsideSeed);
    return seeds;
}

// One line of two vertices: what a previous integration left.
LineList OldLines()
{
    LineList lines;
    // The line has to be non-empty and short: no expected result equals a single two-vertex line
    // from the origin, so a comparison with it shows whether the drawable was left alone.
    lines.append(QVector<SLinePoint>{SLinePoint(DVector3D(0, 0, 0), qMakePair(qint64(-1), qint64(-1))),
                                      SLinePoint(DVector3D(1, 0, 0), qMakePair(qint64(-1), qint64(-1)))});
    return lines;
}

// Restores the progress factory it replaced.
class CProgressFactoryScope
{
public:
    // InstallFactory hands back the factory it displaces, so installing the new one and saving the
    // old one are a single step. Scopes must end in reverse order of creation, as local variables
    // do.
    explicit CProgressFactoryScope(ProgressFactory factory) : m_previous(Progress::InstallFactory(std::move(factory)))
    {
    }
    ~CProgressFactoryScope() { Progress::InstallFactory(m_previous); }

private:
    ProgressFactory m_previous;
};

// A scripted progress that leaves the last step it let pass behind it.
class CStepRecorder : public IProgress
{
public:
    // The dock owns the progress object and it may be gone when the test checks the result, so the
    // step goes into a variable of the caller, which must outlive the recorder.
    CStepRecorder(qint64 cancelAt, qint64 &lastStep) : m_inner(cancelAt), m_lastStep(lastStep) {}
    void SetLabelText(const QString &text) override { m_inner.SetLabelText(text); }
    void SetMaximum(qint64 steps) override { m_inner.SetMaximum(steps); }
    bool SetStep(qint64 step) override
    {
        // The scripted progress decides first. A refused step is not recorded, so after a cancel
        // the variable holds the last step that was let through, or its initial value if there was
        // none.
        const bool going = m_inner.SetStep(step);
        if (going)
            m_lastStep = step;
        return going;
    }
    bool IsCanceled() const override { return m_inner.IsCanceled(); }

private:
    CScriptedProgress m_inner;
    qint64 &m_lastStep;
};

// A uniform flow along +x: a seed in the block gives a line, one outside none.
void AddUniformFlow(CStreamlineBench &bench)
{
    // The three variables form the vector (1, 0, 0) at every node. Since the lambdas ignore their
    // arguments, whether a seed gives a line depends on its position alone.
    bench.AddVariable(QStringLiteral("U"), [](qint64, qint64, qint64) { return 1.0; });
    bench.AddVariable(QStringLiteral("V"), [](qint64, qint64, qint64) { return 0.0; });
    bench.AddVariable(QStringLiteral("W"), [](qint64, qint64, qint64) { return 0.0; });
}
// The streamline's value that a dock field edits, by the field's name.
QVariant StreamlineFieldSetting(const QString &field, const CStreamlineSelectable &s)
{
    // The table is built anew at each call, so it reads the streamline's present values. An
    // unknown field name yields an invalid QVariant, which equals itself; the check that a key
    // press changed the setting then fails instead of passing unnoticed.
    const QHash<QString, QVariant> all{
        {QStringLiteral("m_pIntegrationDirectionCB"), s.GetIntegratorDirection()},
        {QStringLiteral("m_pMaxStepsSB"), s.GetMaxSteps()},
        {QStringLiteral("m_pStepsPerCellSB"), s.GetStepsPerCell()},
        {QStringLiteral("m_pLineThicknessStreamLinesE"), s.GetLineThickness()},
        {QStringLiteral("m_pShowSeedsCB"), s.IsShowSeeds()},
        {QStringLiteral("m_pSeedSizeSB"), s.GetSeedSphereScale()},
        {QStringLiteral("m_pAnimSphereSizeSB"), s.GetAnimSphereScale()},
    };
    return all.value(field);
}
} // namespace

// Qt Test runs the private slots in the order they are declared, and takes the rows of a test from
// the slot with the same name plus _data. A new test must be declared here as a slot to be run.
class TestStreamlineIntegration : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void integrate_data();
    void integrate();
    void integrationShowsProgressAndCancels_data();
    void integrationShowsProgressAndCancels();
    void directionIsStored_data();
    void directionIsStored();
    void maxStepsDefaultRemovesTheKey();
    void settingIsOneUndoStep_data();
    void settingIsOneUndoStep();
    void typedSettingIsOneUndoStep_data();
    void typedSettingIsOneUndoStep();
    void lineStyleSwitchesTubes();
    void chooseStreamlineUnchecksChoosePoints();
    void refreshLineThicknessShowsTheWidth();

private:
    // A member rather than a local of initTestCase, because QTemporaryDir deletes its directory
    // when destroyed and the settings have to last through all tests.
    QTemporaryDir m_settingsDir;
};

void TestStreamlineIntegration::initTestCase()
{
    // Qt Test calls this slot once, before the first test. If the check fails, none of the tests
    // run.
    QVERIFY(CDocksBench::PrepareProcess(m_settingsDir));
    CBlock::RegisterZoneSearch();
}

void TestStreamlineIntegration::integrate_data()
{
    QTest::addColumn<int>("inside");
    QTest::addColumn<int>("outside");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("textStart");
    // -1: the old line stays.
    QTest::addColumn<int>("storedLines");
    // Read only when storedLines is not negative. In the rows with -1 the 1 merely describes the
    // old line.
    QTest::addColumn<int>("nonEmptyLines");

    QTest::newRow("no seeds") << 0 << 0 << QStringList{"Integrate"}
                              << "There are no seed points to integrate.\n\nAdd at least one seed" << -1 << 1;
    // A seed without a result still takes a slot: three lines are stored and all three are empty,
    // so the old line is gone although nothing was integrated.
    QTest::newRow("three outside the grid") << 0 << 3 << QStringList{"Integrate"}
                                            << "None of the 3 seed point(s) produced a streamline." << 3 << 0;
    QTest::newRow("one good two bad") << 1 << 2 << QStringList() << QString() << 3 << 1;
    // This row and the next pin the limit from both sides: 1000 seeds run without a question, 1001
    // bring one up.
    QTest::newRow("1000 seeds, no question") << 1000 << 0 << QStringList() << QString() << 1000 << 1000;
    // The batch default answers No.
    QTest::newRow("1001 seeds asks, No keeps the old lines")
        << 1001 << 0 << QStringList{"Many streamlines"}
        << "You are about to integrate 1001 streamlines. This may take a while" << -1 << 1;
}

void TestStreamlineIntegration::integrate()
{
    QFETCH(int, inside);
    QFETCH(int, outside);
    QFETCH(QStringList, titles);
    QFETCH(QString, textStart);
    QFETCH(int, storedLines);
    QFETCH(int, nonEmptyLines);

    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    AddUniformFlow(bench);
    CStreamlineSelectable *streamline =
        bench.MakeStreamline(CDocksBench::kFirstViewer, IntegrationSeeds(inside, outside));
    QVERIFY(streamline);
    streamline->GetStreamlineDrawable()->SetLines(OldLines());
    streamline->NotifyDoubleClicked();
    // Prompts raised while the bench was set up are dropped, so the transcript holds only what the
    // click on the button causes.
    bench.Prompts().ClearTranscript();

    bench.Find<QPushButton>("m_pIntegrateB")->click();

    // Must come before the text is read: a failed comparison leaves the test, so first() is not
    // reached on an empty transcript when a prompt was expected.
    QCOMPARE(bench.AskedTitles(), titles);
    if (!textStart.isEmpty())
        QVERIFY2(bench.Prompts().Transcript().first().text.startsWith(textStart),
                 qPrintable(bench.Prompts().Transcript().first().text));
    const LineList lines = streamline->GetStreamlineDrawable()->GetLines();
    if (storedLines < 0) {
        QCOMPARE(lines, OldLines());
    } else {
        QCOMPARE(lines.size(), storedLines);
        // Lines stay in seed order: the good seeds come first.
        for (int i = 0; i < lines.size(); ++i)
            QCOMPARE(!lines.at(i).isEmpty(), i < nonEmptyLines);
    }
}

void TestStreamlineIntegration::integrationShowsProgressAndCancels_data()
{
    QTest::addColumn<qint64>("cancelAt");
    QTest::addColumn<bool>("replaced");
    // A cancelAt of -1 never cancels. The other two rows stop before the first step passes and
    // part of the way through the 200 seeds.
    QTest::newRow("runs to the end") << qint64(-1) << true;
    QTest::newRow("cancelled at once") << qint64(0) << false;
    QTest::newRow("cancelled midway") << qint64(64) << false;
}

void TestStreamlineIntegration::integrationShowsProgressAndCancels()
{
    QFETCH(qint64, cancelAt);
    QFETCH(bool, replaced);

    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    AddUniformFlow(bench);
    // Below the number that raises the question about many streamlines, so the run starts without
    // a prompt, and large enough for a cancel at step 64 to fall well inside it.
    const int seeds = 200;
    CStreamlineSelectable *streamline = bench.MakeStreamline(CDocksBench::kFirstViewer, IntegrationSeeds(seeds, 0));
    streamline->GetStreamlineDrawable()->SetLines(OldLines());
    streamline->NotifyDoubleClicked();

    // Both start at a value no completed run can leave. If the dock never asked for a progress,
    // maximum would still be -1 and the comparison with 200 would fail.
    qint64 maximum = -1;
    qint64 lastStep = -1;
    // The lambda refers to the two variables above, so the scope is declared after them: locals
    // are destroyed in reverse order, and the factory is uninstalled while they still exist.
    const CProgressFactoryScope scope([&maximum, &lastStep, cancelAt](const QString &, const QString &, qint64 max) {
        maximum = max;
        return std::unique_ptr<IProgress>(std::make_unique<CStepRecorder>(cancelAt, lastStep));
    });

    bench.Find<QPushButton>("m_pIntegrateB")->click();

    QCOMPARE(maximum, qint64(seeds));
    const LineList lines = streamline->GetStreamlineDrawable()->GetLines();
    if (replaced) {
        // The last step equals the maximum, 200, so a full run also reports the end and not just
        // the start of its last seed.
        QCOMPARE(lastStep, qint64(seeds));
        QCOMPARE(lines.size(), seeds);
    } else {
        // A cancel is all or nothing: the lines finished so far are thrown away and the old line
        // stays. A lastStep of -1 passes too, for a run cancelled before any step.
        QVERIFY(lastStep < qint64(seeds));
        QCOMPARE(lines, OldLines());
    }
}

void TestStreamlineIntegration::directionIsStored_data()
{
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("undoSteps");
    // Choosing the value already held must leave no undo step, or the user would have to undo
    // something that changed nothing.
    QTest::newRow("the held direction") << 0 << 0;
    QTest::newRow("forward") << 1 << 1;
    QTest::newRow("backwards") << 2 << 1;
}

void TestStreamlineIntegration::directionIsStored()
{
    QFETCH(int, chosen);
    QFETCH(int, undoSteps);

    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    CStreamlineSelectable *streamline = bench.MakeStreamline(CDocksBench::kFirstViewer, {InsideSeed(0)});
    streamline->NotifyDoubleClicked();
    const int before = bench.UndoCount();

    // The slot is called directly with the index, so row 0 reaches it as well; a combo box sends
    // no change signal when its index stays the same.
    bench.StreamlineDock().on_m_pIntegrationDirectionCB_currentIndexChanged(chosen);

    QCOMPARE(streamline->GetIntegratorDirection(), chosen);
    // The default removes the key.
    QCOMPARE(streamline->Record().GetInt64(QStringLiteral("IntegratorDirection"), -1), chosen == 0 ? -1 : chosen);
    QCOMPARE(bench.UndoCount() - before, undoSteps);
    if (undoSteps == 0)
        return;
    // The step brings the held direction back.
    const qint64 id = streamline->GetSelectableId();
    // The id is read before the undo and the streamline is looked up by it afterwards. From here
    // on the earlier pointer is not used, since the undo may put another object in its place.
    bench.Simulation().Undo();
    auto *restored = dynamic_cast<CStreamlineSelectable *>(
        CSelectableManager::Instance()->GetSelectable(CDocksBench::kFirstViewer, bench.SimulationId(), id));
    QVERIFY(restored);
    QCOMPARE(restored->GetIntegratorDirection(), 0);
    QCOMPARE(restored->Record().GetInt64(QStringLiteral("IntegratorDirection"), -1), qint64(-1));
    // The undo goes through the simulation and not the window, so the dock is told to refresh
    // before its combo box is checked.
    bench.StreamlineDock().Refresh();
    QCOMPARE(bench.Find<QComboBox>("m_pIntegrationDirectionCB")->currentIndex(), 0);
}

void TestStreamlineIntegration::maxStepsDefaultRemovesTheKey()
{
    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    CStreamlineSelectable *streamline = bench.MakeStreamline(CDocksBench::kFirstViewer, {InsideSeed(0)});
    streamline->NotifyDoubleClicked();
    auto *maxSteps = bench.Find<QSpinBox>("m_pMaxStepsSB");
    const int before = bench.UndoCount();

    maxSteps->setValue(300);
    QCOMPARE(streamline->Record().GetInt64(QStringLiteral("MaxSteps"), -1), qint64(300));
    // Going back to the default, 20000, is an edit of its own: it removes the key, so reading
    // falls back to -1, but still adds the second undo step.
    maxSteps->setValue(20000);
    QCOMPARE(streamline->Record().GetInt64(QStringLiteral("MaxSteps"), -1), qint64(-1));
    QCOMPARE(bench.UndoCount(), before + 2);

    maxSteps->setValue(77);
    // The record is written past the dock while the spin box shows 77. Refresh must therefore
    // display the default rather than leave the former number standing.
    streamline->Record().SetInt64(QStringLiteral("MaxSteps"), 20000, 20000);
    bench.StreamlineDock().Refresh();
    QCOMPARE(maxSteps->value(), 20000);
}

void TestStreamlineIntegration::settingIsOneUndoStep_data()
{
    QTest::addColumn<QString>("field");
    for (const char *field : {"m_pIntegrationDirectionCB", "m_pMaxStepsSB", "m_pStepsPerCellSB",
                              "m_pLineThicknessStreamLinesE", "m_pShowSeedsCB", "m_pSeedSizeSB",
                              "m_pAnimSphereSizeSB"})
        QTest::newRow(field) << QString::fromLatin1(field);
}

void TestStreamlineIntegration::settingIsOneUndoStep()
{
    QFETCH(QString, field);
    const auto setting = [&field](const CStreamlineSelectable &s) { return StreamlineFieldSetting(field, s); };

    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    CStreamlineSelectable *streamline = bench.MakeStreamline(CDocksBench::kFirstViewer, {InsideSeed(0)});
    const qint64 id = streamline->GetSelectableId();
    streamline->NotifyDoubleClicked();
    // An earlier, unrelated step: a seed added.
    const int before = bench.UndoCount();
    // This step lies below the setting's step on the undo stack. If the two were merged, the undo
    // further down would take the seed away too and the count would fall from 2 to 1.
    bench.Find<QLineEdit>("m_pAddPointE")->setText(QStringLiteral("2.5 2.5 2.5"));
    bench.Find<QPushButton>("m_pAddSeedB")->click();
    QCOMPARE(streamline->GetSeedCount(), 2);
    QCOMPARE(bench.UndoCount(), before + 1);
    const QVariant held = setting(*streamline);

    // One value set as a user does: an arrow key, or Space on the check box.
    QWidget *widget = bench.Find<QWidget>(qPrintable(field));
    QVERIFY(widget);
    const bool checkBox = qobject_cast<QCheckBox *>(widget);
    // Down lowers a spin box by one step and moves a combo box to its next entry. The starting
    // value must leave room for that, or the setting would stay as it was.
    QTest::keyClick(widget, checkBox ? Qt::Key_Space : Qt::Key_Down);
    QVERIFY(setting(*streamline) != held);
    QCOMPARE(bench.UndoCount(), before + 2);
    // A depth of zero means the edit closed every change it opened; one left open would swallow
    // later edits into the same step.
    QCOMPARE(bench.Simulation().GetChangeDepth(), qint64(0));

    // Undo brings the value back and nothing else.
    bench.Window().SlotUndo();
    auto *restored = dynamic_cast<CStreamlineSelectable *>(
        CSelectableManager::Instance()->GetSelectable(CDocksBench::kFirstViewer, bench.SimulationId(), id));
    QVERIFY(restored);
    QCOMPARE(setting(*restored), held);
    QCOMPARE(restored->GetSeedCount(), 2);
    QCOMPARE(bench.UndoCount(), before + 1);
}

void TestStreamlineIntegration::typedSettingIsOneUndoStep_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("value");
    QTest::newRow("max steps") << "m_pMaxStepsSB" << "5000" << 5000.0;
    QTest::newRow("steps per cell") << "m_pStepsPerCellSB" << "12" << 12.0;
    // The fractions are exact in binary, so the value parsed from the text can be compared with
    // the setting without rounding trouble.
    QTest::newRow("line width") << "m_pLineThicknessStreamLinesE" << "3.25" << 3.25;
    QTest::newRow("seed size") << "m_pSeedSizeSB" << "2.125" << 2.125;
    QTest::newRow("sphere size") << "m_pAnimSphereSizeSB" << "1.5" << 1.5;
}

// A number typed digit by digit applies once, at Return: one undo step, whose
// undo brings back the value before the typing.
void TestStreamlineIntegration::typedSettingIsOneUndoStep()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(double, value);
    const auto setting = [&field](const CStreamlineSelectable &s) {
        return StreamlineFieldSetting(field, s).toDouble();
    };

    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    CStreamlineSelectable *streamline = bench.MakeStreamline(CDocksBench::kFirstViewer, {InsideSeed(0)});
    const qint64 id = streamline->GetSelectableId();
    streamline->NotifyDoubleClicked();
    const int before = bench.UndoCount();
    const double held = setting(*streamline);
    // If the typed number were already held, Return would change nothing and no undo step could be
    // expected.
    QVERIFY(held != value);

    auto *spin = bench.Find<QAbstractSpinBox>(qPrintable(field));
    QVERIFY(spin);
    // Selecting the text makes the first digit replace it. Otherwise the digits would be added to
    // the old number.
    spin->selectAll();
    QTest::keyClicks(spin, typed);
    // Typing 5000 passes through 5, 50 and 500, which are valid numbers too. None of them may
    // reach the streamline or the undo stack before Return.
    QCOMPARE(setting(*streamline), held);
    QCOMPARE(bench.UndoCount(), before);
    QTest::keyClick(spin, Qt::Key_Return);
    QCOMPARE(setting(*streamline), value);
    QCOMPARE(bench.UndoCount(), before + 1);

    bench.Window().SlotUndo();
    auto *restored = dynamic_cast<CStreamlineSelectable *>(
        CSelectableManager::Instance()->GetSelectable(CDocksBench::kFirstViewer, bench.SimulationId(), id));
    QVERIFY(restored);
    QCOMPARE(setting(*restored), held);
    QCOMPARE(bench.UndoCount(), before);
}

void TestStreamlineIntegration::lineStyleSwitchesTubes()
{
    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    CStreamlineSelectable *streamline = bench.MakeStreamline(CDocksBench::kFirstViewer, {InsideSeed(0)});
    streamline->NotifyDoubleClicked();
    CStreamlineDataDock &dock = bench.StreamlineDock();
    CMultiLineDrawable *lines = streamline->GetStreamlineDrawable();
    QVERIFY(!lines->IsDrawTubes());

    // Index 1 of the style box stands for tubes and index 0 for plain lines. The slot is called
    // directly, so it can be given the same index twice.
    dock.on_m_pLineStyleStreamLinesCB_currentIndexChanged(1);
    QVERIFY(lines->IsDrawTubes());

    // The same style again: only the view is drawn again.
    const int redraws = bench.Redraws(0);
    dock.on_m_pLineStyleStreamLinesCB_currentIndexChanged(1);
    QVERIFY(lines->IsDrawTubes());
    // Only growth is required, not an exact number, so the test does not depend on how many
    // redraws one call causes.
    QVERIFY(bench.Redraws(0) > redraws);

    dock.on_m_pLineStyleStreamLinesCB_currentIndexChanged(0);
    QVERIFY(!lines->IsDrawTubes());
}

void TestStreamlineIntegration::chooseStreamlineUnchecksChoosePoints()
{
    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    CStreamlineSelectable *streamline = bench.MakeStreamline(CDocksBench::kFirstViewer, {InsideSeed(0)});
    streamline->NotifyDoubleClicked();
    CStreamlineDataDock &dock = bench.StreamlineDock();
    auto *points = bench.Find<QAbstractButton>("m_pChoosePointsB");
    auto *lines = bench.Find<QAbstractButton>("m_pPickStreamlineB");
    QVERIFY(points->isCheckable() && lines->isCheckable());
    points->setChecked(true);

    // setChecked emits toggled but not clicked, so the dock has to react to the button's state for
    // the other button to be released and the pick state to follow.
    lines->setChecked(true);
    QVERIFY(!points->isChecked());
    QCOMPARE(dock.GetPickState(), CStreamlineDataDock::kPicking);

    lines->setChecked(false);
    QCOMPARE(dock.GetPickState(), CStreamlineDataDock::kNotPicking);
}

void TestStreamlineIntegration::refreshLineThicknessShowsTheWidth()
{
    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    CStreamlineSelectable *streamline = bench.MakeStreamline(CDocksBench::kFirstViewer, {InsideSeed(0)});
    streamline->NotifyDoubleClicked();
    // Width and tube style are set on the objects directly, bypassing the dock. The one call to
    // RefreshLineThickness must bring both widgets up to date: the width from the streamline, and
    // the style index from its drawable.
    streamline->SetLineThickness(4.5, false);
    streamline->GetStreamlineDrawable()->SetDrawTubes(true);

    bench.StreamlineDock().RefreshLineThickness();
    QCOMPARE(bench.Find<QDoubleSpinBox>("m_pLineThicknessStreamLinesE")->value(), 4.5);
    QCOMPARE(bench.Find<QComboBox>("m_pLineStyleStreamLinesCB")->currentIndex(), 1);
}

// Supplies main() with an application object, which widgets need. The moc output is included below
// because a Q_OBJECT class defined in a source file needs its meta-object code compiled after the
// class definition.
QTEST_MAIN(TestStreamlineIntegration)
#include "tst_streamlineintegration.moc"
