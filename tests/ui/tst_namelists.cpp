// The shared name lists: every entry in order (the index is what users store),
// the lookups and the icons and style sheets of the resource bundle.

#include "core/namelists.h"
#include "ui/uiresources.h"

#include <QChart>
#include <QFile>
#include <QtTest>

namespace
{
// Decodes every literal as UTF-8, so the expected side of a row has the same type as the list from
// the code under test. An empty literal is kept as an entry, which leaves the entries after it at
// their index.
QStringList Names(std::initializer_list<const char *> names)
{
    QStringList list;
    for (const char *name : names)
        list.append(QString::fromUtf8(name));
    return list;
}
} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase() before the
// others. A slot ending in _data fills the table for the slot of the same name, which then runs
// once per row.
class TestNameLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void entries_data();
    void entries();
    void copiesAreIndependent();
    void timeHistoryThemes();
    void chartThemesFollowQtCharts();
    void viewKindOfItemType_data();
    void viewKindOfItemType();
    void iconsLoad_data();
    void iconsLoad();
    void unknownValuesHaveEmptyIcons_data();
    void unknownValuesHaveEmptyIcons();
    void styleSheetsExist();
};

// The resources have to be registered before a table is built, because iconsLoad_data() already
// creates its icons while filling the rows.
void TestNameLists::initTestCase()
{
    InitializeUiResources();
}

void TestNameLists::entries_data()
{
    QTest::addColumn<QStringList>("actual");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("interactions") << GetInteractionNames()
        << Names({"Toggle Hover", "Zoom In", "Zoom Out", "Panning", "Rotate", "Change Axis", "Select On Box",
                  "Select In Box", "Zoom Box (1)", "Zoom Box (2)", "Select", "Popup Menu", "Zoom To Fit",
                  "Zoom To Selection", "Reset View", "Point Information", "Rotate Around Screen",
                  "Rotate Screen X", "Rotate Screen Y", "Rotate Screen Z", "Panning Left", "Panning Right",
                  "Panning Up", "Panning Down", "Rotate Left", "Rotate Right", "Rotate Up", "Rotate Down",
                  "Measure Distance", "Focus Rotation"});
    QTest::newRow("colormaps") << GetColormapNames()
        << Names({"NASA1", "NASA2", "HSV", "JET", "HOT", "RAINBOW", "BTY", "BTC", "ZEBRA", "RED", "GREEN",
                  "BLUE", "GRAY", "Magma", "Inferno", "Plasma", "Viridis", "RGB LINEAR"});
    // Entries 3 and 5 carry the same text, so the text can't identify a type. Searching the list
    // for "Force / Moment Distribution" would give 3 for both; the index is the identity.
    QTest::newRow("analysis item types") << GetAnalyzeItemTypeNames()
        << Names({"Custom Table", "Flux Integration", "Force / Moment Integration",
                  "Force / Moment Distribution", "Custom 2D", "Force / Moment Distribution", "Time History",
                  "Work Table"});
    // Index 2 is the kind that viewKindOfItemType() expects for a type outside the list, so an
    // unknown type has a name to look up.
    QTest::newRow("analysis view kinds") << GetAnalyzeViewKindNames() << Names({"Table", "Plot", ""});
    // The blank entry at index 7 holds a place. Without it "Time History" would move from 8 to 7
    // and stored indexes would point at the wrong type.
    QTest::newRow("data-filter types") << GetDataFilterTypeNames()
        << Names({"Computational Line", "Intersecting Plane", "Intersecting Line", "Flux Calculator",
                  "Force / Moment Distribution", "Force / Moment Integration", "Tabular Data", "",
                  "Time History"});
    QTest::newRow("block faces") << GetBlockFaceNames()
                                 << Names({"Imin", "Imax", "Jmin", "Jmax", "Kmin", "Kmax"});
    QTest::newRow("phantom shapes") << GetPhantomShapeNames()
                                    << Names({"Region", "Ellipse", "Ellipsoid", "Cylinder", "Fan"});
    QTest::newRow("chart themes") << GetChartThemeNames()
        << Names({"Light", "Cerulean blue", "Dark", "Sand brown", "Natural color", "High contrast", "Icy blue",
                  "Qt"});
    QTest::newRow("style sheets") << GetStyleSheetPaths()
        << Names({"", ":/qss/dark.qss", ":/qss/combinear.qss", ":/qss/medize.qss"});
}

void TestNameLists::entries()
{
    QFETCH(QStringList, actual);
    QFETCH(QStringList, expected);
    // A failed QCOMPARE leaves the function, so the loop below can't read past the end of a
    // shorter list. Comparing entry by entry then reports the first text that differs.
    QCOMPARE(actual.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(actual.at(i), expected.at(i));
}

// Edits a list taken from the getter and asks the getter again. A caller that changes its list
// must not change what the next caller sees.
void TestNameLists::copiesAreIndependent()
{
    QStringList copy = GetDataFilterTypeNames();
    copy[0] = QStringLiteral("changed");
    copy.append(QStringLiteral("more"));
    // The edited copy has 10 entries by now, so 9 shows that the append stayed in the copy.
    QCOMPARE(GetDataFilterTypeNames().size(), 9);
    QCOMPARE(GetDataFilterTypeNames().at(0), QStringLiteral("Computational Line"));
    QVERIFY(GetDataFilterTypeNames().at(7).isEmpty());
    QVERIFY(GetAnalyzeViewKindNames().at(2).isEmpty());
    // 17 is the last index of the 18 colormaps, so an entry lost or inserted before it would show
    // here.
    QCOMPARE(GetColormapNames().at(17), QStringLiteral("RGB LINEAR"));
}

void TestNameLists::timeHistoryThemes()
{
    // The parentheses around the vector keep its commas from being read as further macro
    // arguments.
    QCOMPARE(GetTimeHistoryIntList(), (QVector<int>{QtCharts::QChart::ChartThemeLight, QtCharts::QChart::ChartThemeDark,
                                                    QtCharts::QChart::ChartThemeDark, QtCharts::QChart::ChartThemeLight}));
}

// Uses each enum value as an index into the names, which ties the list to the numbering of Qt
// Charts. ChartThemeDark is 2, for example, and names[2] must be "Dark".
void TestNameLists::chartThemesFollowQtCharts()
{
    const QStringList names = GetChartThemeNames();
    const QList<QPair<QtCharts::QChart::ChartTheme, QString>> themes = {
        {QtCharts::QChart::ChartThemeLight, "Light"},
        {QtCharts::QChart::ChartThemeBlueCerulean, "Cerulean blue"},
        {QtCharts::QChart::ChartThemeDark, "Dark"},
        {QtCharts::QChart::ChartThemeBrownSand, "Sand brown"},
        {QtCharts::QChart::ChartThemeBlueNcs, "Natural color"},
        {QtCharts::QChart::ChartThemeHighContrast, "High contrast"},
        {QtCharts::QChart::ChartThemeBlueIcy, "Icy blue"},
        {QtCharts::QChart::ChartThemeQt, "Qt"}};
    QCOMPARE(names.size(), themes.size());
    for (const auto &theme : themes)
        QCOMPARE(names.value(int(theme.first)), theme.second);
}

void TestNameLists::viewKindOfItemType_data()
{
    QTest::addColumn<qint64>("type");
    QTest::addColumn<qint64>("kind");
    // Indexed by item type, with the view kind as the value: 0 is "Table" and 1 is "Plot". Type 4,
    // "Custom 2D", gives 1, while type 7, "Work Table", goes back to 0.
    const qint64 kinds[] = {0, 0, 0, 0, 1, 1, 1, 0};
    for (qint64 type = 0; type < 8; ++type)
        QTest::addRow("type %lld", static_cast<long long>(type)) << type << kinds[type];
    // The first value past the list, a negative one and the largest possible one must all end at
    // kind 2, so the lookup has to check both ends of its range.
    QTest::newRow("past the last type") << qint64(8) << qint64(2);
    QTest::newRow("negative") << qint64(-1) << qint64(2);
    QTest::newRow("huge") << std::numeric_limits<qint64>::max() << qint64(2);
}

void TestNameLists::viewKindOfItemType()
{
    QFETCH(qint64, type);
    QFETCH(qint64, kind);
    QCOMPARE(GetAnalyzeItemViewKind(type), kind);
}

void TestNameLists::iconsLoad_data()
{
    QTest::addColumn<QIcon>("icon");
    for (qint64 type = 0; type < 8; ++type)
        QTest::addRow("item type %lld", static_cast<long long>(type)) << GetAnalyzeItemTypeIcon(type);
    QTest::newRow("view kind table") << GetAnalyzeViewKindIcon(0);
    QTest::newRow("view kind plot") << GetAnalyzeViewKindIcon(1);
    for (int location = 0; location < 3; ++location)
        QTest::addRow("data location %d", location) << GetDataLocationIcon(location);
}

void TestNameLists::iconsLoad()
{
    QFETCH(QIcon, icon);
    QVERIFY(!icon.isNull());
    // An icon made from a file name is not null even when the file can't be read. Rendering a
    // pixmap proves that the image is really there.
    QVERIFY(!icon.pixmap(16, 16).isNull());
}

// Takes the values next to both ends of each range: 8 and -1 for the item types, 2 and -1 for the
// view kinds, 3 and -1 for the data locations.
void TestNameLists::unknownValuesHaveEmptyIcons_data()
{
    QTest::addColumn<QIcon>("icon");
    QTest::newRow("item type 8") << GetAnalyzeItemTypeIcon(8);
    QTest::newRow("item type -1") << GetAnalyzeItemTypeIcon(-1);
    QTest::newRow("view kind 2") << GetAnalyzeViewKindIcon(2);
    QTest::newRow("view kind -1") << GetAnalyzeViewKindIcon(-1);
    // Chains the two lookups: type 8 gives kind 2, and kind 2 must be accepted and give an empty
    // icon.
    QTest::newRow("view kind of item type 8") << GetAnalyzeViewKindIcon(GetAnalyzeItemViewKind(8));
    QTest::newRow("data location 3") << GetDataLocationIcon(3);
    QTest::newRow("data location -1") << GetDataLocationIcon(-1);
}

void TestNameLists::unknownValuesHaveEmptyIcons()
{
    QFETCH(QIcon, icon);
    QVERIFY(icon.isNull());
}

void TestNameLists::styleSheetsExist()
{
    const QStringList paths = GetStyleSheetPaths();
    // Starts at 1, so entry 0 is not opened as a file.
    for (int theme = 1; theme < paths.size(); ++theme) {
        QFile file(paths.at(theme));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(paths.at(theme)));
        // Trimming first makes a file of blanks and line breaks count as empty.
        QVERIFY(!file.readAll().trimmed().isEmpty());
    }
}

QTEST_MAIN(TestNameLists)
#include "tst_namelists.moc"
