// Every table of the chimera, execution and zone settings and of the items,
// logs and outputs, entry by entry, and the rules all tables keep: equal
// lengths of texts and keywords, order lists that are permutations, and what
// a combo offers from each order list.

#include "modules/kelvo/model/chimeratables.h"
#include "modules/kelvo/model/itemtables.h"
#include "modules/kelvo/model/optiontable.h"

#include <QtTest>

// The first two test pairs pin the literal contents of the tables, where the index of an entry is
// the stored value. The next two check what the tables must have in common, and the last one joins
// texts and order lists into what the combo shows. A table that is changed on purpose needs its
// expected rows here changed with it.
class TestOptionTables : public QObject
{
    Q_OBJECT

private slots:
    void textTable_data();
    void textTable();
    void integerTable_data();
    void integerTable();
    void textsAndKeywordsMatch_data();
    void textsAndKeywordsMatch();
    void orderIsPermutation_data();
    void orderIsPermutation();
    void offeredSequence_data();
    void offeredSequence();
};

namespace
{

// Lets the rows below be written as plain literals. The order of the arguments becomes the index
// and therefore the stored value, and an empty literal still takes up a place.
QStringList Texts(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list.append(QString::fromUtf8(text));
    return list;
}

} // namespace

void TestOptionTables::textTable_data()
{
    QTest::addColumn<QStringList>("table");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("GetAutoEnclaveNames") << GetAutoEnclaveNames() << Texts({"None", "Match", "Differ", "All"});
    // The first and last entries have names but empty keywords. They have to stay in the table,
    // because without the leading one "auto.enclave.match" would move from value 1 to 0.
    QTest::newRow("GetAutoEnclaveKeywords")
        << GetAutoEnclaveKeywords() << Texts({"", "auto.enclave.match", "auto.enclave.differ", ""});
    QTest::newRow("GetCuttingAlgorithmNames") << GetCuttingAlgorithmNames() << Texts({"Global", "Front", "Front Tree"});
    QTest::newRow("GetCuttingAlgorithmKeywords")
        << GetCuttingAlgorithmKeywords() << Texts({"auto.alg.global", "auto.alg.front", "auto.alg.front.tree"});
    QTest::newRow("GetInterpolationNames")
        << GetInterpolationNames() << Texts({"Shepard1", "Shepard2", "Microsphere1", "Microsphere2"});
    QTest::newRow("GetTrilinearNames") << GetTrilinearNames() << Texts({"None", "Trilinear Only", "Trilinear & Logi"});
    QTest::newRow("GetTrilinearKeywords")
        << GetTrilinearKeywords() << Texts({"", "tri.linear", "tri.linear.or.logical"});
    QTest::newRow("GetSurfaceCutNames") << GetSurfaceCutNames() << Texts({"None", "Far", "Near", "Tight", ""});
    // "None" has the keyword "no" here, while the nameless fifth entry has an empty one. An empty
    // name and an empty keyword therefore meet only at value 4.
    QTest::newRow("GetSurfaceCutKeywords") << GetSurfaceCutKeywords() << Texts({"no", "far", "near", "tight", ""});
    QTest::newRow("GetSurfacePriorityNames")
        << GetSurfacePriorityNames() << Texts({"Distance", "Surface", "Index", "Priority", "Default"});
    QTest::newRow("GetMinimizationPriorityNames")
        << GetMinimizationPriorityNames()
        << Texts({"Highest", "High", "Normal", "Low", "Lowest", "Custom", "Default"});
    QTest::newRow("GetSuitabilityFunctionNames")
        << GetSuitabilityFunctionNames()
        << Texts({"Wall Distance", "Cell Volume", "Max Diagonal", "Min Diagonal", "Live", "Constant"});
    QTest::newRow("GetSuitabilityFunctionKeywords")
        << GetSuitabilityFunctionKeywords()
        << Texts({"auto.suitability.distance", "auto.suitability.volume", "auto.suitability.max.diag",
                  "auto.suitability.min.diag", "auto.suitability.live", "auto.suitability.constant"});
    QTest::newRow("GetBCDetectNames") << GetBCDetectNames() << Texts({"Default", "No Slip", "Impermeable", "Disable"});
    QTest::newRow("GetWallFunctionNames")
        << GetWallFunctionNames() << Texts({"None", "Automatic", "Default", "Nichols"});
    // The leading blanks belong to the keywords and are compared exactly. "None" (0) and "Default"
    // (2) both have empty keywords, so a keyword cannot tell these two values apart.
    QTest::newRow("GetWallFunctionKeywords")
        << GetWallFunctionKeywords() << Texts({"", " automatic.wall.func.incompressible", "", " nichols.wall.func"});
    QTest::newRow("GetChimeraModeNames") << GetChimeraModeNames() << Texts({"Automatic", "Manual", "Default"});
    // "Default" has no keyword, so only values 0 and 1 can be recognised from a word.
    QTest::newRow("GetChimeraModeKeywords") << GetChimeraModeKeywords() << Texts({"auto", "manual", ""});
    // This table is checked by keywords alone. Its order list further down is measured against the
    // number of keywords instead of names.
    QTest::newRow("GetCutoffVariableKeywords")
        << GetCutoffVariableKeywords() << Texts({"p", "T", "r", "pg", "pv", "cY"});

    // "None" is an ordinary last entry, value 8, and has a keyword of its own, unlike the tables
    // where "None" comes first with an empty one.
    QTest::newRow("GetBCTypeNames")
        << GetBCTypeNames()
        << Texts({"Wall", "Farfield", "Symmetry", "Axis", "Periodic", "Omesh", "Emesh", "Intake", "None"});
    QTest::newRow("GetBCTypeKeywords")
        << GetBCTypeKeywords()
        << Texts({"walls", "far.field", "symmetry", "axis", "periodic", "omesh", "emesh", "intake", "none"});
    QTest::newRow("GetBCParameterNames")
        << GetBCParameterNames()
        << Texts({"Vx", "Vy", "Vz", "Temperature", "Pressure", "Flux", "GasFraction", "VaporFraction",
                  "VibTemperature", "VibFlux", "TurbIntensity", "MuT", "RhoQ", "Emissivity"});
    // These pair with the names above by index: "Temperature" at 3 with "T", "VaporFraction" at 7
    // with "vp", "Emissivity" at 13 with "rad.eq". The two lists do not sort alike, so an entry
    // added to one has to go to the same place in the other.
    QTest::newRow("GetBCParameterKeywords")
        << GetBCParameterKeywords()
        << Texts({"u", "v", "w", "T", "p", "q", "pg", "vp", "Tv", "qv", "ti", "mt", "rq", "rad.eq"});
    QTest::newRow("GetIntegratorTypeNames") << GetIntegratorTypeNames() << Texts({"Force", "Mass Flow", "Heat Flux"});
    QTest::newRow("GetIntegratorTypeKeywords")
        << GetIntegratorTypeKeywords() << Texts({"force", "mass.flow", "heat.flux"});
    // Value 0 reads "None" but its keyword is "forcing", so here the entry named "None" does have
    // a word to write and to read back.
    QTest::newRow("GetOverlapMethodNames") << GetOverlapMethodNames() << Texts({"None", "Overlap", "Project", "Seek"});
    QTest::newRow("GetOverlapMethodKeywords")
        << GetOverlapMethodKeywords() << Texts({"forcing", "force.overlap", "force.project", "force.seek"});
    QTest::newRow("GetOutputOverwriteKeywords")
        << GetOutputOverwriteKeywords() << Texts({"do", "do.overwrite", "do.solution", "do.all"});
    QTest::newRow("GetCFLGrowthNames") << GetCFLGrowthNames() << Texts({"Linear", "Exponential", "TanH"});
}

void TestOptionTables::textTable()
{
    QFETCH(QStringList, table);
    QFETCH(QStringList, expected);
    // A failed QCOMPARE returns from the test, so the loop never indexes past the end of a table
    // that is too short. It also reports surplus entries, which the loop would not reach.
    QCOMPARE(table.size(), expected.size());
    // Entries are compared one at a time so that a failure names the stored value and both texts.
    // The last two texts go into one arg() call, which keeps a percent sign in the first from
    // being taken as a place marker for the second.
    for (int value = 0; value < expected.size(); ++value)
        QVERIFY2(table.at(value) == expected.at(value),
                 qPrintable(QStringLiteral("value %1: \"%2\", not \"%3\"")
                                .arg(value)
                                .arg(table.at(value), expected.at(value))));
}

void TestOptionTables::integerTable_data()
{
    QTest::addColumn<QVector<int>>("table");
    QTest::addColumn<QVector<int>>("expected");

    QTest::newRow("GetInterpolationOrder") << GetInterpolationOrder() << QVector<int>{0, 1, 2, 3};
    QTest::newRow("GetSurfaceCutOrder") << GetSurfaceCutOrder() << QVector<int>{0, 1, 2, 3, 4};
    QTest::newRow("GetSurfacePriorityOrder") << GetSurfacePriorityOrder() << QVector<int>{0, 1, 2, 3, 4};
    // Position 1 offers value 2 and position 2 offers value 1. The stored numbers stay as they are
    // and only the order on screen differs.
    QTest::newRow("GetBCDetectOrder") << GetBCDetectOrder() << QVector<int>{0, 2, 1, 3};
    // The list starts with 2, so "Default" is also what an unlisted stored value falls back to.
    // Changing the first entry changes that fall-back as well.
    QTest::newRow("GetWallFunctionOrder") << GetWallFunctionOrder() << QVector<int>{2, 1, 3, 0};
    QTest::newRow("GetChimeraModeOrder") << GetChimeraModeOrder() << QVector<int>{0, 1, 2};
    // The ids equal their own indexes, so an id can be used directly to find its keyword.
    QTest::newRow("GetCutoffVariableIds") << GetCutoffVariableIds() << QVector<int>{0, 1, 2, 3, 4, 5};
}

void TestOptionTables::integerTable()
{
    QFETCH(QVector<int>, table);
    QFETCH(QVector<int>, expected);
    // Whole vectors are compared, so the sequence counts and not just the set of values.
    QCOMPARE(table, expected);
}

// Only tables that come as a pair of names and keywords are listed. A new pair needs a row here to
// be covered.
void TestOptionTables::textsAndKeywordsMatch_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("keywords");

    QTest::newRow("AutoEnclave") << GetAutoEnclaveNames() << GetAutoEnclaveKeywords();
    QTest::newRow("CuttingAlgorithm") << GetCuttingAlgorithmNames() << GetCuttingAlgorithmKeywords();
    QTest::newRow("Trilinear") << GetTrilinearNames() << GetTrilinearKeywords();
    QTest::newRow("SurfaceCut") << GetSurfaceCutNames() << GetSurfaceCutKeywords();
    QTest::newRow("SuitabilityFunction") << GetSuitabilityFunctionNames() << GetSuitabilityFunctionKeywords();
    QTest::newRow("WallFunction") << GetWallFunctionNames() << GetWallFunctionKeywords();
    QTest::newRow("ChimeraMode") << GetChimeraModeNames() << GetChimeraModeKeywords();
    QTest::newRow("BCType") << GetBCTypeNames() << GetBCTypeKeywords();
    QTest::newRow("BCParameter") << GetBCParameterNames() << GetBCParameterKeywords();
    QTest::newRow("IntegratorType") << GetIntegratorTypeNames() << GetIntegratorTypeKeywords();
    QTest::newRow("OverlapMethod") << GetOverlapMethodNames() << GetOverlapMethodKeywords();
}

void TestOptionTables::textsAndKeywordsMatch()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, keywords);
    // Two empty lists would have equal lengths and pass the next check, so emptiness is ruled out
    // first.
    QVERIFY(!texts.isEmpty());
    // One stored value indexes both lists, and a shorter keyword list would leave the last names
    // without a keyword. Equal length does not prove that the entries belong together; the literal
    // rows of textTable do that.
    QCOMPARE(keywords.size(), texts.size());
}

void TestOptionTables::orderIsPermutation_data()
{
    QTest::addColumn<QVector<int>>("order");
    QTest::addColumn<int>("count");

    // The count is taken from the text table, not written as a number, so a name added without a
    // matching order entry fails here.
    QTest::newRow("Interpolation") << GetInterpolationOrder() << GetInterpolationNames().size();
    QTest::newRow("SurfaceCut") << GetSurfaceCutOrder() << GetSurfaceCutNames().size();
    QTest::newRow("SurfacePriority") << GetSurfacePriorityOrder() << GetSurfacePriorityNames().size();
    QTest::newRow("BCDetect") << GetBCDetectOrder() << GetBCDetectNames().size();
    QTest::newRow("WallFunction") << GetWallFunctionOrder() << GetWallFunctionNames().size();
    QTest::newRow("ChimeraMode") << GetChimeraModeOrder() << GetChimeraModeNames().size();
    // The number of keywords serves as the count, as the ids index the keyword table.
    QTest::newRow("CutoffVariable") << GetCutoffVariableIds() << GetCutoffVariableKeywords().size();
}

// A value missing from an order list could never be picked in the combo, and one listed twice
// would be offered twice. Both cases fail here, as does a value outside the table.
void TestOptionTables::orderIsPermutation()
{
    QFETCH(QVector<int>, order);
    QFETCH(int, count);
    // The length is checked by itself first, so that a missing or surplus entry is reported as a
    // wrong size.
    QCOMPARE(order.size(), count);
    // Sorting a permutation of 0 to count - 1 gives exactly the index order: 2, 1, 3, 0 becomes 0,
    // 1, 2, 3. A duplicate such as 2, 1, 2, 0 becomes 0, 1, 2, 2 and does not match.
    QVector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(sorted, IndexOrder(count));
}

void TestOptionTables::offeredSequence_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QVector<int>>("order");
    QTest::addColumn<QStringList>("expected");

    // Position i shows texts[order[i]]. With the order 0, 2, 1, 3 the name at index 2,
    // "Impermeable", moves ahead of "No Slip" at index 1.
    QTest::newRow("BCDetect") << GetBCDetectNames() << GetBCDetectOrder()
                              << Texts({"Default", "Impermeable", "No Slip", "Disable"});
    // The order 2, 1, 3, 0 brings "Default" from index 2 to the front and sends "None" from index
    // 0 to the end.
    QTest::newRow("WallFunction") << GetWallFunctionNames() << GetWallFunctionOrder()
                                  << Texts({"Default", "Automatic", "Nichols", "None"});
    QTest::newRow("Interpolation") << GetInterpolationNames() << GetInterpolationOrder()
                                   << Texts({"Shepard1", "Shepard2", "Microsphere1", "Microsphere2"});
    // The empty fifth name is offered as an empty entry at position 4 and not filtered out, so the
    // positions still match the order list.
    QTest::newRow("SurfaceCut") << GetSurfaceCutNames() << GetSurfaceCutOrder()
                                << Texts({"None", "Far", "Near", "Tight", ""});
    QTest::newRow("SurfacePriority") << GetSurfacePriorityNames() << GetSurfacePriorityOrder()
                                     << Texts({"Distance", "Surface", "Index", "Priority", "Default"});
    QTest::newRow("ChimeraMode") << GetChimeraModeNames() << GetChimeraModeOrder()
                                 << Texts({"Automatic", "Manual", "Default"});
    // No order list: index order.
    QTest::newRow("MinimizationPriority")
        << GetMinimizationPriorityNames() << IndexOrder(GetMinimizationPriorityNames().size())
        << Texts({"Highest", "High", "Normal", "Low", "Lowest", "Custom", "Default"});
    // Index order must hand the names back unchanged, so the table serves as its own expected
    // result. Its literal contents are checked in textTable.
    QTest::newRow("BCType") << GetBCTypeNames() << IndexOrder(GetBCTypeNames().size()) << GetBCTypeNames();
}

void TestOptionTables::offeredSequence()
{
    QFETCH(QStringList, texts);
    QFETCH(QVector<int>, order);
    QFETCH(QStringList, expected);
    // This ties the two kinds of table together: a change to either the names or the order list
    // alters the sequence and fails here.
    QCOMPARE(OfferedTexts(texts, order), expected);
}

// The tables need no window, so the test runs with a core application only and works without a
// display.
QTEST_GUILESS_MAIN(TestOptionTables)
#include "tst_optiontables.moc"
