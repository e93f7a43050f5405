// The list-valued settings of the solver record: CFL schedules as numbered
// sub-records, and the active chemistry components with the dominant one
// and the preset that chooses them.

#include "modules/kelvo/model/solver.h"

#include "solverfixture.h"

#include <QtTest>

#include <type_traits>

// Checks the settings of a CSolver record that hold lists. A CFL schedule is written as a whole by
// SetCFLSegments into numbered records under "CFL.List0" to "CFL.List2", where unset values leave
// no key and the reads supply defaults. The active components are records under "Zult.Active",
// kept in the order of activation, and SetComponentActive moves the dominant component whenever
// the current one is switched off. SetMCGPreset either replaces that choice or leaves it alone,
// depending on the preset. The component tests need the species lists that initTestCase loads.
class TestSolverSchedules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void segmentsReadBackInListOrder_data();
    void segmentsReadBackInListOrder();
    void twelveSegmentsKeepTheirOrder();
    void unsetValuesReadAsTheReadingDefaults();
    void emptyListRemovesTheSchedule();
    void storedAsValueByValueSetting_data();
    void storedAsValueByValueSetting();
    void growthIsThirtyTwoBits();

    void deactivatingTheDominantComponent();
    void activatingWithoutDominantComponent();
    void negativeComponentChangesNothing_data();
    void negativeComponentChangesNothing();
    void presetsThatKeepTheComponents_data();
    void presetsThatKeepTheComponents();
    void speciesPresetReplacesACustomChoice();
    void defaultPresetStoresNoKey();
};

namespace
{

// Turns each segment into "growth iterations cfl", so that whole schedules can be compared as
// string lists and a failure shows readable values. {1, 500, 10.0} becomes "1 500 10".
QStringList SegmentTexts(const QList<SCFLSegment> &segments)
{
    QStringList texts;
    for (const SCFLSegment &s : segments)
        texts.append(QStringLiteral("%1 %2 %3").arg(s.growth).arg(s.iterations).arg(s.cfl));
    return texts;
}

// The ids come back in stored order, not sorted, so a comparison with this list checks the order
// of activation too.
QVector<qint64> ActiveComponents(const CSolver &solver)
{
    return solver.GetSubPackIds("Zult.Active");
}

// Both ends are included: Range(0, 4) holds five ids. A first id above the last gives an empty
// list.
QVector<qint64> Range(qint64 first, qint64 last)
{
    QVector<qint64> range;
    for (qint64 i = first; i <= last; ++i)
        range.append(i);
    return range;
}

constexpr qint64 kN2 = 0;
constexpr qint64 kO2 = 1;
// Lies just outside the ids 0 to 10 that the 11-species presets activate, so finding it active
// means that a custom choice is still in place.
constexpr qint64 kAr = 11;

} // namespace

void TestSolverSchedules::initTestCase()
{
    QVERIFY(LoadSolverTestSpecies());
}

void TestSolverSchedules::segmentsReadBackInListOrder_data()
{
    QTest::addColumn<qint64>("schedule");
    // The enum value is converted because the column is declared as qint64, and Qt Test requires
    // the streamed type to match the column's type.
    QTest::newRow("mean flow") << qint64(CSolver::CFLSchedule_MeanFlow);
    QTest::newRow("turbulence") << qint64(CSolver::CFLSchedule_Turbulence);
    QTest::newRow("non-equilibrium") << qint64(CSolver::CFLSchedule_NonEquilibrium);
}

void TestSolverSchedules::segmentsReadBackInListOrder()
{
    QFETCH(qint64, schedule);
    CSolver solver;
    solver.SetCFLSegments(schedule, {{1, 500, 10.0}, {0, 200, 50.0}});
    QCOMPARE(SegmentTexts(solver.GetCFLSegments(schedule)), QStringList({"1 500 10", "0 200 50"}));
    // The path consists of the schedule, the segment's position in the list and the value's name.
    // Segment 1 is {0, 200, 50.0}, so 200 is found there.
    QCOMPARE(solver.GetInt64(QStringLiteral("CFL.List%1.1.Iteration").arg(schedule), 0), Q_INT64_C(200));
    // The other schedules are untouched.
    for (qint64 other = 0; other < 3; ++other) {
        if (other != schedule)
            QVERIFY(solver.GetCFLSegments(other).isEmpty());
    }

    // A shorter list replaces the whole schedule.
    solver.SetCFLSegments(schedule, {{2, 80, 3.5}});
    QCOMPARE(SegmentTexts(solver.GetCFLSegments(schedule)), QStringList({"2 80 3.5"}));
}

void TestSolverSchedules::twelveSegmentsKeepTheirOrder()
{
    QList<SCFLSegment> segments;
    QStringList expected;
    // Twelve segments are enough for names of two digits, and as text "10" and "11" sort before
    // "2". Their values differ, so a wrong order shows up: n = 0 gives "0 10 0.5" and n = 11 gives
    // "2 120 6".
    for (int n = 0; n < 12; ++n) {
        segments.append({n % 3, 10 * (n + 1), 0.5 * (n + 1)});
        expected.append(QStringLiteral("%1 %2 %3").arg(n % 3).arg(10 * (n + 1)).arg(0.5 * (n + 1)));
    }
    CSolver solver;
    solver.SetCFLSegments(CSolver::CFLSchedule_NonEquilibrium, segments);
    QCOMPARE(SegmentTexts(solver.GetCFLSegments(CSolver::CFLSchedule_NonEquilibrium)), expected);
    QCOMPARE(solver.GetSubPackNames("CFL.List2"),
             QStringList({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}));

    // The order survives the record's bytes.
    CSolver loaded;
    QVERIFY(loaded.Load(solver.Save(), 1.0));
    QCOMPARE(SegmentTexts(loaded.GetCFLSegments(CSolver::CFLSchedule_NonEquilibrium)), expected);
}

void TestSolverSchedules::unsetValuesReadAsTheReadingDefaults()
{
    CSolver solver;
    // 999999 marks a value as unset, and no key is written for it. On reading, missing iterations
    // become 100 and a missing CFL becomes 1. A growth of 0 is a real value, so it does get a key.
    solver.SetCFLSegments(CSolver::CFLSchedule_MeanFlow, {{0, 999999, 999999.0}, {1, 999999, 4.0}});
    QCOMPARE(SegmentTexts(solver.GetCFLSegments(CSolver::CFLSchedule_MeanFlow)), QStringList({"0 100 1", "1 100 4"}));
    QCOMPARE(KeyDumpLines(solver, "CFL"), QStringList({"CFL.List0.0.Growth=i:0", "CFL.List0.1.CFL=d:4",
                                                       "CFL.List0.1.Growth=i:1"}));
}

void TestSolverSchedules::emptyListRemovesTheSchedule()
{
    CSolver solver;
    solver.SetCFLSegments(CSolver::CFLSchedule_MeanFlow, {{1, 50, 2.0}});
    solver.SetCFLSegments(CSolver::CFLSchedule_Turbulence, {{2, 60, 3.0}});
    solver.SetCFLSegments(CSolver::CFLSchedule_MeanFlow, {});
    QVERIFY(solver.GetCFLSegments(CSolver::CFLSchedule_MeanFlow).isEmpty());
    // The emptied schedule must disappear as a record as well, not merely lose its segments; only
    // "List1" may be left under "CFL".
    QCOMPARE(solver.GetSubPackNames("CFL"), QStringList({"List1"}));
    QCOMPARE(SegmentTexts(solver.GetCFLSegments(CSolver::CFLSchedule_Turbulence)), QStringList({"2 60 3"}));
}

// Lets a list of segments be used as a column type, and has to come before the addColumn calls
// that name it.
Q_DECLARE_METATYPE(QList<SCFLSegment>)

void TestSolverSchedules::storedAsValueByValueSetting_data()
{
    QTest::addColumn<bool>("textMode");
    QTest::addColumn<bool>("otherSettings");
    QTest::addColumn<QList<SCFLSegment>>("before");
    QTest::addColumn<QList<SCFLSegment>>("segments");

    const QList<SCFLSegment> two = {{1, 500, 10.0}, {0, 200, 50.0}};
    const QList<SCFLSegment> unset = {{999999, 999999, 999999.0}, {999999, 999999, 999999.0}};
    // The first segment has nothing to store, the second has growth and CFL, the third only
    // iterations. This covers a dropped record that comes before ones that are kept.
    const QList<SCFLSegment> mixed = {{999999, 999999, 999999.0}, {2, 999999, 3.5}, {999999, 40, 999999.0}};
    for (const bool text : {false, true}) {
        const QByteArray mode = text ? " (as text)" : "";
        QTest::newRow(QByteArray("two segments" + mode).constData()) << text << false << QList<SCFLSegment>() << two;
        QTest::newRow(QByteArray("some values unset" + mode).constData()) << text << false << two << mixed;
        QTest::newRow(QByteArray("every value unset, nothing else under CFL" + mode).constData()) << text << false << two << unset;
        QTest::newRow(QByteArray("every value unset beside other settings" + mode).constData()) << text << true << two << unset;
        QTest::newRow(QByteArray("replaced beside other settings" + mode).constData()) << text << true << mixed << two;
        QTest::newRow(QByteArray("emptied" + mode).constData()) << text << false << two << QList<SCFLSegment>();
    }
}

// Storing a schedule gives the record, byte for byte, that setting each
// value by its path gives: records of unset segments and a "CFL" record
// left empty are dropped the same way.
void TestSolverSchedules::storedAsValueByValueSetting()
{
    QFETCH(bool, textMode);
    QFETCH(bool, otherSettings);
    QFETCH(QList<SCFLSegment>, before);
    QFETCH(QList<SCFLSegment>, segments);

    const auto setByPath = [](CSolver &solver, const QList<SCFLSegment> &list) {
        const QString group = QStringLiteral("CFL.List%1").arg(CSolver::CFLSchedule_Turbulence);
        // Removing the group first keeps old segments from surviving when the new list is shorter,
        // or when its values are unset and write nothing.
        solver.RemoveSubPack(group);
        for (int n = 0; n < list.size(); ++n) {
            const QString path = QStringLiteral("%1.%2").arg(group).arg(n);
            solver.SetInt64(path + ".Growth", list.at(n).growth, 999999);
            solver.SetInt64(path + ".Iteration", list.at(n).iterations, 999999);
            solver.SetDouble(path + ".CFL", list.at(n).cfl, 999999.0);
        }
    };
    CSolver expected;
    CSolver solver;
    // Both records get the same preparation, with the earlier schedule set by path. Only the last
    // step differs, so any difference in the result comes from SetCFLSegments.
    for (CSolver *record : {&expected, &solver}) {
        record->SetTextMode(textMode);
        // With these settings present, "CFL" still has content after the schedule loses its own;
        // without them, the record can become empty and has to be dropped.
        if (otherSettings) {
            record->SetInt64("CFL.TurbCFL", 2, 0);
            record->SetCFLSegments(CSolver::CFLSchedule_MeanFlow, {{1, 70, 2.0}});
        }
        setByPath(*record, before);
    }
    setByPath(expected, segments);
    solver.SetCFLSegments(CSolver::CFLSchedule_Turbulence, segments);

    QCOMPARE(KeyDumpLines(solver, "CFL"), KeyDumpLines(expected, "CFL"));
    QCOMPARE(solver.GetSubPackNames(QString()), expected.GetSubPackNames(QString()));
    QCOMPARE(solver.Save(), expected.Save());
    QCOMPARE(SegmentTexts(solver.GetCFLSegments(CSolver::CFLSchedule_Turbulence)),
             SegmentTexts(expected.GetCFLSegments(CSolver::CFLSchedule_Turbulence)));
}

void TestSolverSchedules::growthIsThirtyTwoBits()
{
    // The inner parentheses are needed because the macro would otherwise take the comma between
    // the template arguments as a separator of its own arguments.
    QVERIFY((std::is_same<decltype(SCFLSegment::growth), qint32>::value));
    QVERIFY((std::is_same<decltype(SCFLSegment::iterations), qint64>::value));
    // Stored as a 64-bit integer all the same.
    CSolver solver;
    solver.SetCFLSegments(CSolver::CFLSchedule_MeanFlow, {{2, 10, 1.5}});
    QCOMPARE(solver.GetInt64("CFL.List0.0.Growth", -1), Q_INT64_C(2));
}

void TestSolverSchedules::deactivatingTheDominantComponent()
{
    CSolver solver;
    solver.SetMCGPreset(3);
    QCOMPARE(ActiveComponents(solver), Range(0, 4));
    QCOMPARE(solver.GetDominantComponent(), kN2);

    // Switching off the dominant component 0 hands its role to the first one still active, which
    // is 1. When none is left, as further down, the dominant component becomes -1.
    solver.SetComponentActive(kN2, false);
    QCOMPARE(ActiveComponents(solver), Range(1, 4));
    QCOMPARE(solver.GetDominantComponent(), kO2);

    // Deactivating one that is not dominant leaves the dominant one.
    solver.SetComponentActive(3, false);
    QCOMPARE(solver.GetDominantComponent(), kO2);

    for (const qint64 c : {1, 2, 4})
        solver.SetComponentActive(c, false);
    QVERIFY(ActiveComponents(solver).isEmpty());
    QCOMPARE(solver.GetDominantComponent(), Q_INT64_C(-1));
    // The default given here is 0, so a result of -1 proves that "none" is stored as a key. A
    // missing key would read as 0, a valid component.
    QCOMPARE(solver.GetInt64("Zult.DominantComponent", 0), Q_INT64_C(-1));
}

void TestSolverSchedules::activatingWithoutDominantComponent()
{
    CSolver solver;
    solver.SetMCGPreset(3);
    for (qint64 c = 0; c <= 4; ++c)
        solver.SetComponentActive(c, false);
    QCOMPARE(solver.GetDominantComponent(), Q_INT64_C(-1));

    // With no dominant component, the first one activated takes the role. Activating 1 afterwards
    // does not take it away from 11, although 1 is the lower index.
    solver.SetComponentActive(kAr, true);
    QCOMPARE(solver.GetDominantComponent(), kAr);
    solver.SetComponentActive(kO2, true);
    QCOMPARE(solver.GetDominantComponent(), kAr);
    // Activation order, not index order.
    QCOMPARE(ActiveComponents(solver), (QVector<qint64>{kAr, kO2}));

    // Deactivating the dominant one hands over to the first activated left.
    solver.SetComponentActive(kAr, false);
    QCOMPARE(solver.GetDominantComponent(), kO2);
}

// A negative index names no component: "Zult.Active.-1.data" would read
// back as a component id of -1, the "none" of the dominant component.
void TestSolverSchedules::negativeComponentChangesNothing_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("dominantNone");
    QTest::newRow("activated") << true << false;
    QTest::newRow("activated without dominant component") << true << true;
    QTest::newRow("deactivated") << false << false;
}

void TestSolverSchedules::negativeComponentChangesNothing()
{
    QFETCH(bool, active);
    QFETCH(bool, dominantNone);
    CSolver solver;
    solver.SetMCGPreset(3);
    // With the dominant component at -1, an index of -1 would equal it, so activation is also
    // tried in that state.
    if (dominantNone) {
        for (qint64 c = 0; c <= 4; ++c)
            solver.SetComponentActive(c, false);
    }
    const QStringList before = KeyDumpLines(solver, "Zult");
    solver.SetComponentActive(-1, active);
    QCOMPARE(KeyDumpLines(solver, "Zult"), before);
    QVERIFY(!solver.GetSubPackIds("Zult.Active").contains(-1));
}

void TestSolverSchedules::presetsThatKeepTheComponents_data()
{
    QTest::addColumn<qint64>("preset");
    QTest::newRow("custom") << Q_INT64_C(0);
    QTest::newRow("reaction mechanism") << Q_INT64_C(6);
    QTest::newRow("reaction mechanism, split") << Q_INT64_C(7);
}

void TestSolverSchedules::presetsThatKeepTheComponents()
{
    QFETCH(qint64, preset);
    CSolver solver;
    solver.SetMCGPreset(4);
    QCOMPARE(ActiveComponents(solver), Range(0, 10));
    solver.SetComponentActive(kN2, false);
    QCOMPARE(solver.GetDominantComponent(), kO2);

    solver.SetMCGPreset(preset);
    // None of the rows uses preset 3, the default passed here, so a preset that was not stored
    // would fail the comparison.
    QCOMPARE(solver.GetInt64("Zult.MCGPreset", 3), preset);
    QCOMPARE(ActiveComponents(solver), Range(1, 10));
    QCOMPARE(solver.GetDominantComponent(), kO2);

    // From preset 4 straight away: the eleven and "N2" stay.
    CSolver eleven;
    eleven.SetMCGPreset(4);
    eleven.SetMCGPreset(preset);
    QCOMPARE(ActiveComponents(eleven), Range(0, 10));
    QCOMPARE(eleven.GetDominantComponent(), kN2);
}

void TestSolverSchedules::speciesPresetReplacesACustomChoice()
{
    CSolver solver;
    solver.InitDefaults();
    solver.SetMCGPreset(0);
    // Clears components 0 to 4, so that 11, activated next, becomes dominant. The preset below
    // then has both a foreign component and a foreign dominant one to replace.
    for (qint64 c = 0; c <= 4; ++c)
        solver.SetComponentActive(c, false);
    solver.SetComponentActive(kAr, true);
    solver.SetComponentActive(kO2, true);
    QCOMPARE(solver.GetDominantComponent(), kAr);

    solver.SetMCGPreset(4);
    QCOMPARE(ActiveComponents(solver), Range(0, 10));
    QCOMPARE(solver.GetDominantComponent(), kN2);
    QCOMPARE(KeyDumpLines(solver, "Zult.Active.11"), QStringList());
    QCOMPARE(solver.GetInt64("Zult.MCGPreset", 3), Q_INT64_C(4));

    // The other 11-species preset and the 5-species ones.
    solver.SetMCGPreset(5);
    QCOMPARE(ActiveComponents(solver), Range(0, 10));
    solver.SetMCGPreset(1);
    QCOMPARE(ActiveComponents(solver), Range(0, 4));
    QCOMPARE(solver.GetDominantComponent(), kN2);
}

void TestSolverSchedules::defaultPresetStoresNoKey()
{
    CSolver solver;
    solver.SetMCGPreset(4);
    // Adds a component that preset 3 does not contain, so the switch has something to remove.
    // Preset 3 and dominant component 0 are both defaults, which is why neither may leave a key.
    solver.SetComponentActive(kAr, true);
    solver.SetMCGPreset(3);
    QCOMPARE(KeyDumpLines(solver, "MCGPreset"), QStringList());
    QCOMPARE(KeyDumpLines(solver, "DominantComponent"), QStringList());
    QCOMPARE(ActiveComponents(solver), Range(0, 4));
    QCOMPARE(solver.GetDominantComponent(), kN2);
}

QTEST_GUILESS_MAIN(TestSolverSchedules)
#include "tst_solverschedules.moc"
