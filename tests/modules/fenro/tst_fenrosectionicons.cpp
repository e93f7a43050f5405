// The icons of the Fenro sections as the program shows them: the block and
// boundary icons come with the program's icon bundle, the others with the
// Dorva model; none is blank.

#include "modules/fenro/model/fenrohelpcatalogue.h"
#include "ui/uiresources.h"

#include <QtTest>

class TestFenroSectionIcons : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everySectionShowsItsIcon_data();
    void everySectionShowsItsIcon();
};

void TestFenroSectionIcons::initTestCase()
{
    InitializeUiResources();
}

void TestFenroSectionIcons::everySectionShowsItsIcon_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<QString>("file");

    QTest::newRow("blocks") << 0 << QStringLiteral(":/Icons/zone.ico");
    QTest::newRow("boundary condition") << 1 << QStringLiteral(":/Icons/boundary.ico");
    QTest::newRow("solve") << 2 << QStringLiteral(":/Icons/solver.png");
    QTest::newRow("energy") << 3 << QStringLiteral(":/Icons/flow.png");
    QTest::newRow("gas") << 4 << QStringLiteral(":/Icons/flow.png");
    QTest::newRow("decomposition") << 5 << QStringLiteral(":/Icons/flow.png");
    QTest::newRow("grid movement") << 6 << QStringLiteral(":/Icons/flow.png");
}

void TestFenroSectionIcons::everySectionShowsItsIcon()
{
    QFETCH(int, section);
    QFETCH(QString, file);

    const QImage shown = GetFenroHelpSectionIcon(section).pixmap(16, 16).toImage();
    QVERIFY(!shown.isNull());
    const QImage expected = QIcon(file).pixmap(16, 16).toImage();
    QVERIFY2(!expected.isNull(), qPrintable(file));
    QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
}

QTEST_MAIN(TestFenroSectionIcons)
#include "tst_fenrosectionicons.moc"
