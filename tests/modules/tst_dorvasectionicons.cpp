// The icons of the Dorva sections as the program shows them: two come with
// the program's icon bundle, three with the Dorva model; none is blank.

#include "modules/dorva/model/dorvasections.h"
#include "ui/uiresources.h"

#include <QtTest>

// Checks for sections 0 to 4 that the icon GetDorvaSectionIcon returns has the same pixels as one
// loaded from a resource path, both drawn at 16 by 16. The resources are initialised once, before
// the rows run.
class TestDorvaSectionIcons : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everySectionShowsItsIcon_data();
    void everySectionShowsItsIcon();
};

void TestDorvaSectionIcons::initTestCase()
{
    InitializeUiResources();
}

void TestDorvaSectionIcons::everySectionShowsItsIcon_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<QString>("file");

    QTest::newRow("blocks") << 0 << QStringLiteral(":/Icons/zone.ico");
    QTest::newRow("boundary condition") << 1 << QStringLiteral(":/Icons/boundary.ico");
    QTest::newRow("solve") << 2 << QStringLiteral(":/Icons/solver.png");
    QTest::newRow("mean flow") << 3 << QStringLiteral(":/Icons/flow.png");
    QTest::newRow("turbulence") << 4 << QStringLiteral(":/Icons/turbulence.png");
}

void TestDorvaSectionIcons::everySectionShowsItsIcon()
{
    QFETCH(int, section);
    QFETCH(QString, file);

    const QImage shown = GetDorvaSectionIcon(section).pixmap(16, 16).toImage();
    // Two null images compare equal, so each side is checked first; otherwise a wrong path could
    // pass.
    QVERIFY(!shown.isNull());
    const QImage expected = QIcon(file).pixmap(16, 16).toImage();
    QVERIFY2(!expected.isNull(), qPrintable(file));
    // Both go to one pixel format, as images may be stored differently and still look alike.
    QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
}

QTEST_MAIN(TestDorvaSectionIcons)
#include "tst_dorvasectionicons.moc"
