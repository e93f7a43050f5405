// The five sections of a Dorva input file: their names, the help-text
// headers each gathers and their icons, and what an index outside them
// gives.

#include "modules/dorva/model/dorvasections.h"

#include <QtTest>

class TestDorvaSections : public QObject
{
    Q_OBJECT

private slots:
    void names();
    void sections_data();
    void sections();
};

namespace
{

QStringList SectionTexts(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list.append(QString::fromUtf8(text));
    return list;
}

} // namespace

void TestDorvaSections::names()
{
    QCOMPARE(GetDorvaSectionNames(),
             SectionTexts({"Blocks", "Boundary Condition", "Solve", "Mean-Flow", "Turbulence"}));
}

void TestDorvaSections::sections_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<bool>("ownIcon"); // an icon this library ships

    QTest::newRow("blocks") << 0 << SectionTexts({"--uns"}) << false;
    QTest::newRow("boundary condition") << 1 << SectionTexts({"--bc"}) << false;
    QTest::newRow("solve") << 2 << SectionTexts({"--solve"}) << true;
    QTest::newRow("mean flow") << 3
                               << SectionTexts({"ideal.gas.mf.inviscid", "ideal.gas.mf.viscous", "ideal.gas.mf.tnt",
                                                "ideal.gas.mf.sst"})
                               << true;
    QTest::newRow("turbulence") << 4 << SectionTexts({"turbulent.kw.tnt", "turbulent.kw.sst", "turbulent.kw.sst.sas"})
                                << true;
    QTest::newRow("one past the last") << 5 << QStringList() << false;
    QTest::newRow("negative") << -1 << QStringList() << false;
}

void TestDorvaSections::sections()
{
    QFETCH(int, section);
    QFETCH(QStringList, headers);
    QFETCH(bool, ownIcon);

    QCOMPARE(GetDorvaSectionKeywords(section), headers);
    const QIcon icon = GetDorvaSectionIcon(section);
    if (headers.isEmpty())
        QVERIFY(icon.isNull());
    // The block and boundary icons come with the program's icon bundle; the
    // modules' tests check them with it.
    if (ownIcon) {
        QVERIFY(!icon.isNull());
        QVERIFY(!icon.pixmap(16, 16).isNull());
    }
}

QTEST_MAIN(TestDorvaSections)
#include "tst_dorvasections.moc"
