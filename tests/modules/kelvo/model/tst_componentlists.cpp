// The chemistry species lists: empty until the species loader has run, then
// what it filled; names are replaced, preset positions appended.

#include "modules/kelvo/model/componentlists.h"

#include <QtTest>

class TestComponentLists : public QObject
{
    Q_OBJECT

private slots:
    // Must run first: nothing has filled the lists yet.
    void emptyBeforeLoading();
    void filledListsAreWhatTheLoaderGave();
};

void TestComponentLists::emptyBeforeLoading()
{
    QVERIFY(GetZultComponents().isEmpty());
    QVERIFY(GetMCG5SpeciesComponents().isEmpty());
    QVERIFY(GetMCG11SpeciesComponents().isEmpty());
}

void TestComponentLists::filledListsAreWhatTheLoaderGave()
{
    const QStringList &components = GetZultComponents();
    const QVector<qint64> &fiveSpecies = GetMCG5SpeciesComponents();

    const QStringList first = {QStringLiteral("N2"), QStringLiteral("O2"), QStringLiteral("Ar")};
    SetZultComponents(first);
    AppendMCG5SpeciesComponents({0, 1, -1});
    AppendMCG11SpeciesComponents({0, 1});
    QCOMPARE(GetZultComponents(), first);
    QCOMPARE(components, first); // a reference taken before sees the names
    QCOMPARE(fiveSpecies, (QVector<qint64>{0, 1, -1}));
    QCOMPARE(GetMCG11SpeciesComponents(), (QVector<qint64>{0, 1}));

    const QStringList second = {QStringLiteral("CO2")};
    SetZultComponents(second);
    AppendMCG5SpeciesComponents({4});
    QCOMPARE(GetZultComponents(), second);
    QCOMPARE(GetMCG5SpeciesComponents(), (QVector<qint64>{0, 1, -1, 4}));
    QCOMPARE(GetMCG11SpeciesComponents(), (QVector<qint64>{0, 1}));
}

QTEST_GUILESS_MAIN(TestComponentLists)
#include "tst_componentlists.moc"
