// Every Fenro name list, entry by entry: a wrong or missing entry shows the
// user one setting and asks the solver for another. The expected lists are
// written out here from the solver's vocabulary, not taken from the code.

#include "modules/fenro/model/fenrooptiontables.h"

#include <QtTest>

// everyList compares whole lists from one data table, and subTypeTextsByEnumerator ties the
// thermal texts to the enumerators that index them. Names, values and keywords are separate lists
// matched by position, so an entry added to one usually needs its partner in the other.
class TestFenroOptionTables : public QObject
{
    Q_OBJECT

private slots:
    void everyList_data();
    void everyList();
    void subTypeTextsByEnumerator();
};

namespace
{

QStringList FenroTableTexts(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list.append(QString::fromUtf8(text));
    return list;
}

// Value lists are compared as text so that every list fits one data table.
QStringList FenroTableValues(const QVector<int> &values)
{
    QStringList texts;
    for (const int value : values)
        texts.append(QString::number(value));
    return texts;
}

// The getters run while the rows are built, so everyList itself calls none of them and only
// compares two finished lists.
void AddFenroTable(const char *name, const QStringList &actual, const QStringList &expected)
{
    QTest::newRow(name) << actual << expected;
}

} // namespace

void TestFenroOptionTables::everyList_data()
{
    QTest::addColumn<QStringList>("actual");
    QTest::addColumn<QStringList>("expected");

    // The names run one entry longer than the keywords: position 4 has an empty name and no
    // keyword, so a keyword lookup must not take the name count as its limit.
    AddFenroTable("BC type names, the fifth empty", GetFenroBCTypeNames(),
                  FenroTableTexts({"Wall", "Axis", "Symmetry", "2D", ""}));
    AddFenroTable("BC type keywords", GetFenroBCTypeKeywords(),
                  FenroTableTexts({"solid.wall", "axis", "symmetry", "2d"}));
    // The empty text at position 0 keeps the list aligned with the sub-type values. A wall offers
    // the values 1 to 5, and value 2 finds "Heat Flux" at position 2.
    AddFenroTable("thermal names, the first empty", GetFenroThermalBCNames(),
                  FenroTableTexts({"", "Temperature", "Heat Flux", "Convection", "Robin", "Radiation"}));
    AddFenroTable("thermal values of a wall", FenroTableValues(GetFenroThermalBCValues(0)),
                  FenroTableTexts({"1", "2", "3", "4", "5"}));
    // Only type 0, the wall, offers thermal values. The other types, and a number outside the list
    // such as -1, must give an empty list.
    AddFenroTable("thermal values of an axis", FenroTableValues(GetFenroThermalBCValues(1)), QStringList());
    AddFenroTable("thermal values of a symmetry", FenroTableValues(GetFenroThermalBCValues(2)), QStringList());
    AddFenroTable("thermal values of 2D", FenroTableValues(GetFenroThermalBCValues(3)), QStringList());
    AddFenroTable("thermal values of the empty type", FenroTableValues(GetFenroThermalBCValues(4)), QStringList());
    AddFenroTable("thermal values of a negative type", FenroTableValues(GetFenroThermalBCValues(-1)), QStringList());
    AddFenroTable("EOS values", FenroTableValues(GetFenroEosValues()), FenroTableTexts({"0"}));
    AddFenroTable("EOS names", GetFenroEosNames(), FenroTableTexts({"Ablation"}));
    AddFenroTable("EOS keywords", GetFenroEosKeywords(), FenroTableTexts({"eos.ablation"}));
    AddFenroTable("output type names", GetFenroOutputTypeNames(), FenroTableTexts({"CGNS", "VORNA"}));
    AddFenroTable("output type keywords", GetFenroOutputTypeKeywords(), FenroTableTexts({"cgns", "vorna"}));
    // Name and suffix pair by position: "Implicit (Krylov)" stands for .petsc and "Explicit" for
    // .euler.
    AddFenroTable("method names", GetFenroMethodNames(), FenroTableTexts({"Implicit (Krylov)", "Explicit"}));
    AddFenroTable("method suffixes", GetFenroMethodSuffixes(), FenroTableTexts({".petsc", ".euler"}));
    AddFenroTable("time marching values", FenroTableValues(GetFenroTimeMarchingValues(false)),
                  FenroTableTexts({"0", "1"}));
    AddFenroTable("time marching names", GetFenroTimeMarchingNames(false),
                  FenroTableTexts({"Steady State", "Unsteady"}));
    // With the flag set, steady state is left out, so position 0 now holds the value 1. A position
    // picked from the names must therefore be turned into a value through the list made with the
    // same flag.
    AddFenroTable("unsteady-only time marching values", FenroTableValues(GetFenroTimeMarchingValues(true)),
                  FenroTableTexts({"1"}));
    AddFenroTable("unsteady-only time marching names", GetFenroTimeMarchingNames(true),
                  FenroTableTexts({"Unsteady"}));
}

void TestFenroOptionTables::everyList()
{
    QFETCH(QStringList, actual);
    QFETCH(QStringList, expected);
    QCOMPARE(actual, expected);
}

void TestFenroOptionTables::subTypeTextsByEnumerator()
{
    // The enumerators index the thermal texts: a renumbered enumerator would
    // show one sub-type and store another.
    const QStringList &names = GetFenroThermalBCNames();
    // No sub-type shows as an empty text, which is why the list starts with one.
    QCOMPARE(names.at(FenroBCSubType_None), QString());
    QCOMPARE(names.at(FenroBCSubType_Temperature), QStringLiteral("Temperature"));
    QCOMPARE(names.at(FenroBCSubType_HeatFlux), QStringLiteral("Heat Flux"));
    QCOMPARE(names.at(FenroBCSubType_Convection), QStringLiteral("Convection"));
    QCOMPARE(names.at(FenroBCSubType_Robin), QStringLiteral("Robin"));
    QCOMPARE(names.at(FenroBCSubType_Radiation), QStringLiteral("Radiation"));
}

QTEST_MAIN(TestFenroOptionTables)
#include "tst_fenrooptiontables.moc"
