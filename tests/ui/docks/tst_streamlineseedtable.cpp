/*
 * Drives the streamline dock's seed table as a user would and checks what it stores, shows and
 * asks. The dock tests each build their own CStreamlineBench, make a streamline with given seeds
 * and bind it with NotifyDoubleClicked; only then does the table hold rows to edit, select, copy
 * or paste. Results are read from two sides, the seeds stored in the streamline and the texts in
 * the table, so that neither can drift from the other. Messages go to a scripted prompt service,
 * which records each question and answers from queued buttons. The line formatter, the line parser
 * and the zone mask are called directly, without a bench.
 */
#include "streamlinedockfixture.h"

#include "modules/plot3d/block.h"
#include "ui/docks/streamlineseedtext.h"

#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace
{
// Cells of the bench's block are 1 wide from the origin: (i + 0.5, j + 0.5,
// k + 0.5) lies in cell (i + 1, j + 1, k + 1).
DVector3D CellCentre(int i, int j, int k)
{
    // Cells count from 1, so the centre lies half a cell below the index: CellCentre(2, 3, 4) is
    // (1.5, 2.5, 3.5). Halves are exact in binary, which lets the tests compare such points
    // without a tolerance.
    return DVector3D(i - 0.5, j - 0.5, k - 0.5);
}

// Compares exactly, because typed, pasted and copied values must arrive without any rounding. As
// with any == on doubles, -0.0 equals 0.0 and a NaN matches nothing.
bool SamePoint(const DVector3D &a, const DVector3D &b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The clipboard belongs to the application, not to a bench, so text from an earlier test can still
// be there. A test that checks for unchanged text first puts its own there.
void SetClipboard(const QString &text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

QString Clipboard()
{
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
}

// Types a new text into a seed cell, as an edit that ends.
void EditCell(QTableWidget &table, int row, int column, const QString &text)
{
    // Setting the text of an item makes the table widget emit its change signals, just as a
    // finished edit does. The item must exist already, so the streamline has to be bound first. A
    // text equal to the current one emits nothing.
    table.item(row, column)->setText(text);
}
} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills the rows for the slot of the same name without the ending, which then runs once per row.
class TestStreamlineSeedTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void typedVectors_data();
    void typedVectors();
    void formatSeedLine_data();
    void formatSeedLine();
    void parseSeedLines_data();
    void parseSeedLines();
    void zoneSelectableMask_data();
    void zoneSelectableMask();

    void locatedAtTheRefill();
    void storedLocationsAreShownAsStored();
    void pointEditClearsTheLocation();
    void unstructuredAcceptsEveryPoint();
    void copyInRowOrder();
    void pastedSeedsStartUnlocated();
    void copyRoundTripsEveryDouble();
    void pasteRefusesOutsidePoints_data();
    void pasteRefusesOutsidePoints();
    void cut();
    void clipboardKeys();
    void cellEditOutsideTheZone();
    void cellEditOfASeedInNoZone();
    void cellCentreOutsideEveryFlowCell();
    void addByPointAndByCell();
    void warnedOncePerBinding();
    void batchTakesTheDefaults();
    void seedEditsAreUndoSteps();
    void selectionHighlightsAndShowsTheZone();
    void removeSelected();

private:
    // Deletes its directory when the test object is destroyed, so the settings stay available
    // until the last test has run.
    QTemporaryDir m_settingsDir;
};

// Runs once before all other slots. If a check fails here, Qt Test runs none of the tests, since
// they all depend on this setup.
void TestStreamlineSeedTable::initTestCase()
{
    QVERIFY(CDocksBench::PrepareProcess(m_settingsDir));
    CBlock::RegisterZoneSearch();
}

// "field" is either "cell", for the first seed's (X,Y,Z) cell, or the object name of the line edit
// to fill. An empty "told" means that the text is accepted; otherwise it is the full message
// expected.
void TestStreamlineSeedTable::typedVectors_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<DVector3D>("stored");
    QTest::addColumn<QString>("told");

    // The seed cell takes any point; a seed added by its point must lie in
    // the block, which starts at the origin.
    const DVector3D none;
    // A semicolon does not separate numbers, so the whole text is one word. That is why the
    // message quotes the same text twice, first as the entry and then as the number that can't be
    // read.
    const QString cellNotRead =
        QStringLiteral("Seed (X,Y,Z): \"0;0.5;0\" is not a vector: \"0;0.5;0\" is not a number.");
    QTest::newRow("seed cell, commas") << "cell" << "0, 0.5, 0" << DVector3D(0, 0.5, 0) << QString();
    QTest::newRow("seed cell, blanks") << "cell" << "0 0.5 0" << DVector3D(0, 0.5, 0) << QString();
    QTest::newRow("seed cell, semicolons") << "cell" << "0;0.5;0" << none << cellNotRead;
    // The table shows points in parentheses with commas, so a shown text has to be readable again
    // when the user changes only part of it.
    QTest::newRow("seed cell, parentheses") << "cell" << "(1, 2, 3)" << DVector3D(1, 2, 3) << QString();
    QTest::newRow("add point, commas") << "m_pAddPointE" << "1, 0.5, 1" << DVector3D(1, 0.5, 1) << QString();
    QTest::newRow("add point, blanks") << "m_pAddPointE" << "1 0.5 1" << DVector3D(1, 0.5, 1) << QString();
    QTest::newRow("add point, semicolons")
        << "m_pAddPointE" << "1;0.5;1" << none
        << QStringLiteral("Seed (X,Y,Z): \"1;0.5;1\" is not a vector: \"1;0.5;1\" is not a number.");
    // A run of blanks separates once; it does not stand for an empty number between two others.
    QTest::newRow("add point, two blanks") << "m_pAddPointE" << "1  2 3" << DVector3D(1, 2, 3) << QString();
    // A fourth number refuses the entry here. Pasted lines are read more loosely: ParseSeedLines
    // takes the first three numbers and drops the rest.
    QTest::newRow("add point, four numbers")
        << "m_pAddPointE" << "1 2 3 4" << none
        << QStringLiteral("Seed (X,Y,Z): \"1 2 3 4\" is not a vector: it holds more than three numbers.");
}

// Sends one text through the table cell or through the add field, then checks the seeds and the
// message against the same row. A refused text must leave the seeds as they were.
void TestStreamlineSeedTable::typedVectors()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(DVector3D, stored);
    QFETCH(QString, told);

    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    // Differs from the points in all rows, so a cell that kept its old seed can't be mistaken for
    // one that took the new text.
    const DVector3D first(2.5, 3.5, 4.5);
    CStreamlineSelectable *streamline = bench.MakeStreamline(CDocksBench::kFirstViewer, {first});
    streamline->NotifyDoubleClicked();
    // Drops whatever binding may have asked, so the transcript below holds only the messages of
    // this one entry.
    bench.Prompts().ClearTranscript();
    // An edit in the cell changes the seed in place: the count stays 1, and after a refusal the
    // point is still the first one. The add button appends instead, giving 2 seeds when accepted
    // and 1 when refused.
    if (field == QLatin1String("cell")) {
        EditCell(bench.Table(), 0, 0, text);
        QCOMPARE(streamline->GetSeedCount(), 1);
        QVERIFY(SamePoint(streamline->GetSeedPoint(streamline->GetSeedId(0)), told.isEmpty() ? stored : first));
    } else {
        bench.Find<QLineEdit>(qPrintable(field))->setText(text);
        bench.Find<QPushButton>("m_pAddSeedB")->click();
        QCOMPARE(streamline->GetSeedCount(), told.isEmpty() ? 2 : 1);
        if (told.isEmpty())
            QVERIFY(SamePoint(streamline->GetSeedPoint(streamline->GetSeedId(1)), stored));
    }
    if (told.isEmpty()) {
        QVERIFY(bench.AskedTitles().isEmpty());
        return;
    }
    // Checked before the text is read: a failed QCOMPARE leaves the function, so first() is not
    // reached with an empty transcript.
    QCOMPARE(bench.AskedTitles(), QStringList{QStringLiteral("Input Error")});
    QCOMPARE(bench.Prompts().Transcript().first().text, told);
}

// A line is the point with blanks between its numbers, then a tab and the cell if the seed has
// one.
void TestStreamlineSeedTable::formatSeedLine_data()
{
    QTest::addColumn<DVector3D>("point");
    QTest::addColumn<IVector3D>("cell");
    QTest::addColumn<QString>("line");

    QTest::newRow("located") << DVector3D(0.5, 1.25, 2) << IVector3D(3, 4, 5) << "0.5 1.25 2\t3 4 5";
    QTest::newRow("not located") << DVector3D(0.5, 1.25, 2) << IVector3D(-1, -1, -1) << "0.5 1.25 2";
    // One negative index is enough to leave out the cell, here the -1 in (-1, 2, 3). 0.1 needs 17
    // significant digits to be read back as the same double, while 123456789 gets no padding
    // zeros.
    QTest::newRow("17 digits") << DVector3D(0.1, -1e-300, 123456789.0) << IVector3D(-1, 2, 3)
                               << "0.10000000000000001 -1e-300 123456789";
}

void TestStreamlineSeedTable::formatSeedLine()
{
    QFETCH(DVector3D, point);
    QFETCH(IVector3D, cell);
    QFETCH(QString, line);
    QCOMPARE(StreamlineSeedText::FormatSeedLine(point, cell), line);
}

// Each line gives at most one point, from its first three numbers. Lines with fewer numbers are
// skipped and do not spoil the lines around them.
void TestStreamlineSeedTable::parseSeedLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVector<DVector3D>>("points");

    QTest::newRow("words only") << "x y z" << QVector<DVector3D>();
    // The three indices after the tab are numbers four to six of the line, so they fall away by
    // the same rule as any surplus number.
    QTest::newRow("the dock's own line, cell dropped") << "0.5 1.25 2\t3 4 5"
                                                       << QVector<DVector3D>{DVector3D(0.5, 1.25, 2)};
    QTest::newRow("parentheses and commas") << "(1, 2, 3)" << QVector<DVector3D>{DVector3D(1, 2, 3)};
    // The header holds no number and "4 5" only two, so just the middle line counts. It also ends
    // in a carriage return plus line feed, which must not stick to the 3.
    QTest::newRow("header, blank line, short line") << "X Y Z\n\n1,2,3\r\n4 5"
                                                    << QVector<DVector3D>{DVector3D(1, 2, 3)};
    // Words that are not numbers are passed over, leaving 1, 2, 3 and 4; the first three form the
    // point.
    QTest::newRow("words between numbers") << "a 1 b 2 c 3 d 4" << QVector<DVector3D>{DVector3D(1, 2, 3)};
    QTest::newRow("C-locale exponents") << "1e2 -2.5E-1 +3" << QVector<DVector3D>{DVector3D(100, -0.25, 3)};
    QTest::newRow("semicolons make one word") << "4;5;6" << QVector<DVector3D>();
    QTest::newRow("carriage returns alone") << "1 2 3\r4 5 6"
                                            << QVector<DVector3D>{DVector3D(1, 2, 3), DVector3D(4, 5, 6)};
    // A tab separates numbers like a blank. A parser that dropped the cell by cutting the line at
    // its first tab would find only the 7 here.
    QTest::newRow("tabs between numbers") << "7\t8\t9" << QVector<DVector3D>{DVector3D(7, 8, 9)};
}

void TestStreamlineSeedTable::parseSeedLines()
{
    QFETCH(QString, text);
    QFETCH(QVector<DVector3D>, points);
    const QVector<DVector3D> parsed = StreamlineSeedText::ParseSeedLines(text);
    // The sizes must agree before the loop, which indexes the parsed list by the length of the
    // expected one.
    QCOMPARE(parsed.size(), points.size());
    for (int n = 0; n < points.size(); ++n)
        QVERIFY(SamePoint(parsed.at(n), points.at(n)));
}

// Pairs a module id with the expected selection mask. In a signed 64-bit value -1 has all bits
// set, so that row stands for a mask that leaves out no bit.
void TestStreamlineSeedTable::zoneSelectableMask_data()
{
    QTest::addColumn<qint64>("module");
    QTest::addColumn<qint64>("mask");
    QTest::newRow("Kelvo") << qint64(0) << qint64(128);
    QTest::newRow("PLOT3D") << qint64(1) << qint64(16);
    QTest::newRow("Dorva") << qint64(2) << qint64(1);
    QTest::newRow("Fenro") << qint64(3) << qint64(1);
    QTest::newRow("CGNS") << qint64(6) << qint64(-1);
    QTest::newRow("CGNS Structured") << qint64(7) << qint64(16);
    QTest::newRow("CGNS Unstructured") << qint64(8) << qint64(1);
}

// The function is static and is called without a dock, so the mask has to follow from the module
// id alone.
void TestStreamlineSeedTable::zoneSelectableMask()
{
    QFETCH(qint64, module);
    QFETCH(qint64, mask);
    QCOMPARE(CStreamlineDataDock::GetZoneSelectableMask(module), mask);
}

// Follows three seeds from unlocated to located. Making them stores no zone; binding the
// streamline fills the table, and that refill searches the blocks and writes zone and cell back
// into the seeds.
void TestStreamlineSeedTable::locatedAtTheRefill()
{
    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    CStreamlineSelectable *streamline = bench.MakeStreamline(
        CDocksBench::kFirstViewer, {CellCentre(2, 3, 4), CellCentre(9, 19, 29), DVector3D(50, 50, 50)});
    // Read before the dock is bound. It shows that the locations checked further down come from
    // the refill and not from making the seeds.
    QCOMPARE(streamline->GetSeedZoneId(streamline->GetSeedId(0)), qint64(-1));
    streamline->NotifyDoubleClicked();

    QTableWidget &table = bench.Table();
    QCOMPARE(table.columnCount(), 2);
    QCOMPARE(table.horizontalHeaderItem(0)->text(), QStringLiteral("Seed (X,Y,Z)"));
    QCOMPARE(table.horizontalHeaderItem(1)->text(), QStringLiteral("Seed (I,J,K)"));
    QCOMPARE(bench.Column(0), QStringList({"(1.5, 2.5, 3.5)", "(8.5, 18.5, 28.5)", "(50, 50, 50)"}));
    // (9, 19, 29) is the last cell of the block in all three directions, so the upper end of the
    // search is covered too. (50, 50, 50) lies beyond it and shows a dash in place of a cell.
    QCOMPARE(bench.Column(1), QStringList({"(2, 3, 4)", "(9, 19, 29)", QStringLiteral("\u2014")}));
    QCOMPARE(table.item(0, 0)->toolTip(), table.item(0, 0)->text());
    QCOMPARE(int(table.item(1, 1)->textAlignment()), int(Qt::AlignHCenter | Qt::AlignVCenter));
    const qint64 blockId = bench.Block().GetItemId();
    for (int row : {0, 1})
        QCOMPARE(streamline->GetSeedZoneId(streamline->GetSeedId(row)), blockId);
    QCOMPARE(streamline->GetSeedIJK(streamline->GetSeedId(1)), IVector3D(9, 19, 29));
    // A seed that no zone contains keeps the zone id -1, the value that the dash in the table
    // stands for.
    QCOMPARE(streamline->GetSeedZoneId(streamline->GetSeedId(2)), qint64(-1));

    // The (I,J,K) entry and its zone list.
    for (const char *name : {"m_pAddPointIJK_E", "m_pAddPointIJK_T", "m_pAddPointZoneCB", "m_pAddPointZone_T"})
        QVERIFY2(!bench.Find<QWidget>(name)->isHidden(), name);
    QCOMPARE(bench.Find<QLabel>("m_pAddPointT")->text(), QStringLiteral("(X,Y,Z)"));
    const auto *zones = bench.Find<QComboBox>("m_pAddPointZoneCB");
    const ISelectable *block = bench.Fixture().Main(CDocksBench::kFirstViewer, blockId);
    QCOMPARE(zones->count(), 1);
    // An entry of the zone list is the block's first two column texts joined by one blank.
    QCOMPARE(zones->itemText(0), block->GetColumnText(0) + QLatin1Char(' ') + block->GetColumnText(1));
    // A negative position, which a combo box reports when nothing is chosen, falls back to the
    // first zone. A position past the end gives -1; with one zone in the list that is already
    // position 1.
    QCOMPARE(bench.StreamlineDock().GetZoneIdAt(-3), blockId);
    QCOMPARE(bench.StreamlineDock().GetZoneIdAt(1), qint64(-1));
}

// The refill searches only for seeds without a stored location; one that is already there is kept
// even if it does not fit the point.
void TestStreamlineSeedTable::storedLocationsAreShownAsStored()
{
    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    CStreamlineSelectable *streamline = bench.MakeStreamline(CDocksBench::kFirstViewer, {CellCentre(2, 3, 4)});
    // Chosen to disagree with the point, which lies in cell (2, 3, 4). If the refill searched
    // again, the table would show that cell instead of (7, 7, 7).
    streamline->SetSeedLocation(streamline->GetSeedId(0), bench.Block().GetItemId(), IVector3D(7, 7, 7));
    streamline->NotifyDoubleClicked();
    QCOMPARE(bench.Column(1), QStringList{"(7, 7, 7)"});
    QCOMPARE(streamline->GetSeedIJK(streamline->GetSeedId(0)), IVector3D(7, 7, 7));
}

// A stored cell belongs to the old point, so a point edit has to drop it before the refill;
// otherwise the refill would keep it as a stored location.
void TestStreamlineSeedTable::pointEditClearsTheLocation()
{
    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    CStreamlineSelectable *streamline = bench.MakeStreamline(CDocksBench::kFirstViewer, {CellCentre(2, 3, 4)});
    streamline->NotifyDoubleClicked();
    // The id is taken once and used after each edit below, which also shows that an edit changes
    // the seed in place and does not replace it.
    const qint64 id = streamline->GetSeedId(0);
    QCOMPARE(streamline->GetSeedIJK(id), IVector3D(2, 3, 4));

    // Text that gives no point puts the shown value back.
    EditCell(bench.Table(), 0, 0, QStringLiteral("(a, b, c)"));
    QCOMPARE(bench.Column(0), QStringList{"(1.5, 2.5, 3.5)"});
    QVERIFY(SamePoint(streamline->GetSeedPoint(id), CellCentre(2, 3, 4)));

    // Moved out of every zone the seed loses its cell; moved back, the refill finds the new one.
    EditCell(bench.Table(), 0, 0, QStringLiteral("(50, 50, 50)"));
    QVERIFY(SamePoint(streamline->GetSeedPoint(id), DVector3D(50, 50, 50)));
    // Both parts of the location must go. A seed with a zone but no cell, or the reverse, would be
    // half located.
    QCOMPARE(streamline->GetSeedZoneId(id), qint64(-1));
    QCOMPARE(streamline->GetSeedIJK(id), IVector3D(-1, -1, -1));
    QCOMPARE(bench.Column(1), QStringList{QStringLiteral("\u2014")});
    // Each index is the coordinate plus one half: (4.5, 3.5, 2.5) lies in cell (5, 4, 3).
    EditCell(bench.Table(), 0, 0, QStringLiteral("(4.5, 3.5, 2.5)"));
    QVERIFY(SamePoint(streamline->GetSeedPoint(id), CellCentre(5, 4, 3)));
    QCOMPARE(streamline->GetSeedIJK(id), IVector3D(5, 4, 3));
    QCOMPARE(bench.Column(1), QStringList{"(5, 4, 3)"});
    // Blanks work as well as commas.
    EditCell(bench.Table(), 0, 0, QStringLiteral("6.5 7.5 8.5"));
    QCOMPARE(streamline->GetSeedIJK(id), IVector3D(7, 8, 9));
}

// With this module the dock neither locates seeds nor refuses points, so the cell column and the
// (I,J,K) entry are not offered.
void TestStreamlineSeedTable::unstructuredAcceptsEveryPoint()
{
    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    // Set before the streamline is bound, because the columns and fields checked below are already
    // in place once it is bound.
    bench.Simulation().SetModuleId(2);
    CStreamlineSelectable *streamline = bench.MakeStreamline(CDocksBench::kFirstViewer, {DVector3D(500, 0, 0)});
    streamline->NotifyDoubleClicked();
    // The seed at x = 500 lies far outside the block. With a structured module, binding it would
    // raise the warning about seeds outside every zone.
    QVERIFY(bench.Prompts().Transcript().isEmpty());
    QCOMPARE(bench.Table().columnCount(), 1);
    QCOMPARE(bench.Column(0), QStringList{"(500, 0, 0)"});
    QVERIFY(bench.Find<QWidget>("m_pAddPointIJK_E")->isHidden());
    QCOMPARE(bench.Find<QLabel>("m_pAddPointT")->text(), QStringLiteral("Enter point coordinates"));
    // The (I,J,K) field is hidden: its text is not read.
    bench.Find<QLineEdit>("m_pAddPointIJK_E")->setText(QStringLiteral("1 1 1"));
    bench.Find<QLineEdit>("m_pAddPointE")->setText(QStringLiteral("-300 2 1e6"));
    bench.Find<QPushButton>("m_pAddSeedB")->click();
    SetClipboard(QStringLiteral("900 900 900\n-1 -1 -1"));
    bench.StreamlineDock().pasteSeedsFromClipboard();
    // One seed from the start, one from the add button and two pasted. If the hidden field had
    // been read, the button would have added a cell's centre instead of (-300, 2, 1e+06).
    QCOMPARE(streamline->GetSeedCount(), 4);
    QCOMPARE(bench.Column(0).last(), QStringLiteral("(-1, -1, -1)"));
    QCOMPARE(bench.Column(0).at(1), QStringLiteral("(-300, 2, 1e+06)"));
    QVERIFY(bench.Prompts().Transcript().isEmpty());
    QCOMPARE(streamline->GetSeedZoneId(streamline->GetSeedId(0)), qint64(-1));
    bench.Simulation().SetModuleId(1);
}

// Rows are copied from top to bottom whatever the order of selection, one line per seed, with no
// line break after the last.
void TestStreamlineSeedTable::copyInRowOrder()
{
    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    CStreamlineSelectable *streamline = bench.MakeStreamline(
        CDocksBench::kFirstViewer, {DVector3D(0.5, 1.25, 2), DVector3D(50, 50, 50), CellCentre(2, 3, 4)});
    // Stored before binding, so the refill keeps it. The copied line must carry this stored cell
    // and not one worked out from the point.
    streamline->SetSeedLocation(streamline->GetSeedId(0), bench.Block().GetItemId(), IVector3D(3, 4, 5));
    streamline->NotifyDoubleClicked();
    SetClipboard(QStringLiteral("before"));
    // Nothing selected: the clipboard keeps its text.
    bench.StreamlineDock().copySelectedSeeds();
    QCOMPARE(Clipboard(), QStringLiteral("before"));

    // Selected out of order on purpose: a copy that followed the selection would begin with the
    // seed of row 2.
    bench.SelectRows({2, 0, 1});
    bench.StreamlineDock().copySelectedSeeds();
    // The middle seed lies in no zone, so its line ends after the point, without a tab.
    QCOMPARE(Clipboard(), QStringLiteral("0.5 1.25 2\t3 4 5\n50 50 50\n1.5 2.5 3.5\t2 3 4"));
}

void TestStreamlineSeedTable::pastedSeedsStartUnlocated()
{
    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    // Starts without seeds, so the pasted one is seed 0 and row 0.
    CStreamlineSelectable *streamline = bench.MakeStreamline(CDocksBench::kFirstViewer);
    streamline->NotifyDoubleClicked();
    // Copied where it was stored at (3, 4, 5): the cell is dropped and the
    // refill finds the cell that holds the point, (1, 2, 3).
    const qint64 blockId = bench.Block().GetItemId();
    // Half, 1.25 and 2.5 fall in the first, second and third cells of their directions, which
    // gives (1, 2, 3) and not the (3, 4, 5) in the text.
    SetClipboard(QStringLiteral("0.5 1.25 2.5\t3 4 5"));
    bench.StreamlineDock().pasteSeedsFromClipboard();
    QCOMPARE(streamline->GetSeedCount(), 1);
    const qint64 id = streamline->GetSeedId(0);
    QVERIFY(SamePoint(streamline->GetSeedPoint(id), DVector3D(0.5, 1.25, 2.5)));
    QCOMPARE(streamline->GetSeedZoneId(id), blockId);
    QCOMPARE(streamline->GetSeedIJK(id), IVector3D(1, 2, 3));
    QCOMPARE(bench.Column(1), QStringList{"(1, 2, 3)"});
}

// Copies from one streamline and pastes into another, so the values pass through the clipboard
// text and nothing else.
void TestStreamlineSeedTable::copyRoundTripsEveryDouble()
{
    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    // The values reach up to 1e308. Only a module that accepts points outside the block lets the
    // paste keep them.
    bench.Simulation().SetModuleId(2);
    // Covers thirds, which have no finite binary form, the largest finite double, the smallest
    // normal one and the smallest subnormal one. SamePoint treats -0.0 and 0.0 as equal, so the
    // sign of that zero is not checked.
    const QVector<DVector3D> seeds = {DVector3D(0.1, 1.0 / 3.0, 2.0 / 3.0),
                                      DVector3D(-123456.78901234567, 6.02214076e23, 4.9e-324),
                                      DVector3D(1.7976931348623157e308, -0.0, 2.2250738585072014e-308)};
    CStreamlineSelectable *source = bench.MakeStreamline(CDocksBench::kFirstViewer, seeds);
    source->NotifyDoubleClicked();
    bench.SelectRows({0, 1, 2});
    bench.StreamlineDock().copySelectedSeeds();

    // Binding the second streamline turns the dock to it, so the paste goes there and leaves the
    // source alone.
    CStreamlineSelectable *target = bench.MakeStreamline(CDocksBench::kFirstViewer);
    target->NotifyDoubleClicked();
    bench.StreamlineDock().pasteSeedsFromClipboard();
    QCOMPARE(target->GetSeedCount(), 3);
    for (int n = 0; n < seeds.size(); ++n)
        QVERIFY2(SamePoint(target->GetSeedPoint(target->GetSeedId(n)), seeds.at(n)), qPrintable(QString::number(n)));
    bench.Simulation().SetModuleId(1);
}

// "added" counts the seeds that the paste must append; an empty "message" means that no prompt may
// appear. Text without any point is silent as well, since nothing was refused.
void TestStreamlineSeedTable::pasteRefusesOutsidePoints_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("added");
    QTest::addColumn<QString>("message"); // empty: nothing shown

    QTest::newRow("letters") << "x y z" << 0 << QString();
    QTest::newRow("inside") << "1.5 2.5 3.5\n(2.5, 2.5, 2.5)" << 2 << QString();
    // The points inside are still added when another is refused. Entries are numbered from 1 over
    // all pasted points, accepted ones included, so the refused one is entry 2.
    QTest::newRow("one of three outside")
        << "1.5 2.5 3.5\n-7 0 0\n2.5 2.5 2.5" << 2
        << QStringLiteral("1 of 3 pasted seeds were outside every zone and not added (no cell contains them, so "
                          "they can't be integrated):\n\n  \u2022 Pasted entry 2: (-7, 0, 0)\n");
    QString many;
    QString listed = QStringLiteral("25 of 25 pasted seeds were outside every zone and not added (no cell "
                                    "contains them, so they can't be integrated):\n\n");
    // Builds 25 points with x from 101 to 125, all outside the block. The message names the first
    // 20 and sums up the rest, 25 - 20 = 5.
    for (int n = 1; n <= 25; ++n) {
        many += QStringLiteral("%1 -1 -1\n").arg(100 + n);
        if (n <= 20)
            listed += QStringLiteral("  \u2022 Pasted entry %1: (%2, -1, -1)\n").arg(n).arg(100 + n);
    }
    listed += QStringLiteral("  \u2026 and 5 more\n");
    QTest::newRow("25 outside") << many << 0 << listed;
}

void TestStreamlineSeedTable::pasteRefusesOutsidePoints()
{
    QFETCH(QString, text);
    QFETCH(int, added);
    QFETCH(QString, message);

    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    // One seed is there beforehand, so the counts below show that a paste appends and does not
    // replace. It lies inside the block, so binding asks nothing and the transcript needs no
    // clearing.
    CStreamlineSelectable *streamline = bench.MakeStreamline(CDocksBench::kFirstViewer, {CellCentre(1, 1, 1)});
    streamline->NotifyDoubleClicked();
    SetClipboard(text);
    bench.StreamlineDock().pasteSeedsFromClipboard();
    QCOMPARE(streamline->GetSeedCount(), 1 + added);
    QCOMPARE(bench.Table().rowCount(), 1 + added);
    const QList<CScriptedPromptService::SAsked> &asked = bench.Prompts().Transcript();
    // However many points are refused, the paste asks once, with all of them in one message.
    QCOMPARE(asked.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) {
        QCOMPARE(asked.first().title, QStringLiteral("Some seeds skipped"));
        QCOMPARE(asked.first().icon, PromptIcon_Information);
        QCOMPARE(asked.first().text, message);
    }
}

// A cut is a copy followed by a removal. With no row selected it must do neither: an emptied
// clipboard would lose the text the user had there.
void TestStreamlineSeedTable::cut()
{
    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    CStreamlineSelectable *streamline =
        bench.MakeStreamline(CDocksBench::kFirstViewer, {CellCentre(1, 1, 1), CellCentre(2, 2, 2)});
    streamline->NotifyDoubleClicked();
    SetClipboard(QStringLiteral("kept"));
    bench.StreamlineDock().cutSelectedSeeds();
    QCOMPARE(Clipboard(), QStringLiteral("kept"));
    QCOMPARE(streamline->GetSeedCount(), 2);

    bench.SelectRows({1});
    bench.StreamlineDock().cutSelectedSeeds();
    // Has the same form as a copied line, point, tab and cell, so a cut seed can be pasted back.
    QCOMPARE(Clipboard(), QStringLiteral("1.5 1.5 1.5\t2 2 2"));
    QCOMPARE(streamline->GetSeedCount(), 1);
    QCOMPARE(bench.Column(0), QStringList{"(0.5, 0.5, 0.5)"});
}

// The shortcuts act on seeds only while the table has the focus; elsewhere in the dock they keep
// their usual meaning.
void TestStreamlineSeedTable::clipboardKeys()
{
    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    CStreamlineSelectable *streamline =
        bench.MakeStreamline(CDocksBench::kFirstViewer, {CellCentre(1, 1, 1), CellCentre(2, 2, 2)});
    streamline->NotifyDoubleClicked();
    // A widget reports the focus only inside the active window, so the window is made active
    // before the table takes the focus.
    QApplication::setActiveWindow(&bench.Window());
    QTableWidget &table = bench.Table();
    table.setFocus();
    QVERIFY(table.hasFocus());
    bench.SelectRows({0});

    QTest::keyClick(&table, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(Clipboard(), QStringLiteral("0.5 0.5 0.5\t1 1 1"));
    QTest::keyClick(&table, Qt::Key_V, Qt::ControlModifier);
    // The pasted seed equals the first one and is added all the same: duplicates are not merged.
    // It goes to the end, so row 1 still holds the seed that is cut next.
    QCOMPARE(streamline->GetSeedCount(), 3);
    bench.SelectRows({1});
    QTest::keyClick(&table, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(Clipboard(), QStringLiteral("1.5 1.5 1.5\t2 2 2"));
    QCOMPARE(bench.Column(0), QStringList({"(0.5, 0.5, 0.5)", "(0.5, 0.5, 0.5)"}));

    // Away from the table the keys are not the table's.
    auto *entry = bench.Find<QLineEdit>("m_pAddPointE");
    entry->setFocus();
    SetClipboard(QStringLiteral("3.5 3.5 3.5"));
    // With the focus in the line edit, the key pastes plain text there. The seed count stays at
    // the 2 left after the cut.
    QTest::keyClick(entry, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(streamline->GetSeedCount(), 2);
    QCOMPARE(entry->text(), QStringLiteral("3.5 3.5 3.5"));
}

// An index outside the zone is never stored as typed. The dock offers the nearest cell, and the
// answer decides between that cell and the old one.
void TestStreamlineSeedTable::cellEditOutsideTheZone()
{
    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    CStreamlineSelectable *streamline = bench.MakeStreamline(CDocksBench::kFirstViewer, {CellCentre(2, 3, 4)});
    streamline->NotifyDoubleClicked();
    const qint64 id = streamline->GetSeedId(0);

    // Cancel, the default, leaves the seed.
    EditCell(bench.Table(), 0, 1, QStringLiteral("(0, 0, 0)"));
    QCOMPARE(bench.AskedTitles(), QStringList{"Invalid (I,J,K)"});
    // Copied out of the transcript, which is cleared further down.
    const CScriptedPromptService::SAsked offer = bench.Prompts().Transcript().first();
    QCOMPARE(offer.icon, PromptIcon_Warning);
    QCOMPARE(offer.text, QStringLiteral("(0, 0, 0) is outside the selected zone."));
    QCOMPARE(offer.informativeText, QStringLiteral("Valid range:  I [1..9]   J [1..19]   K [1..29].\n\nUse the "
                                                   "nearest in-range cell (1, 1, 1) instead?"));
    QVERIFY(SamePoint(streamline->GetSeedPoint(id), CellCentre(2, 3, 4)));
    QCOMPARE(streamline->GetSeedIJK(id), IVector3D(2, 3, 4));
    // The table must return to the stored cell too, or it would go on showing the refused (0, 0,
    // 0).
    QCOMPARE(bench.Column(1), QStringList{"(2, 3, 4)"});

    // Yes takes the nearest cell; the seed moves to its centre.
    bench.Prompts().QueueButton(PromptButton_Yes);
    // Each index is limited on its own: 12 comes down to 9, -3 goes up to 1 and 40 comes down to
    // 29. The centre of (9, 1, 29) is (8.5, 0.5, 28.5).
    EditCell(bench.Table(), 0, 1, QStringLiteral("(12, -3, 40)"));
    QVERIFY(SamePoint(streamline->GetSeedPoint(id), CellCentre(9, 1, 29)));
    QCOMPARE(streamline->GetSeedIJK(id), IVector3D(9, 1, 29));
    QCOMPARE(streamline->GetSeedZoneId(id), bench.Block().GetItemId());
    QCOMPARE(bench.Column(0), QStringList{"(8.5, 0.5, 28.5)"});
    QCOMPARE(bench.Column(1), QStringList{"(9, 1, 29)"});
    // A cell inside the zone asks nothing; the numbers are truncated.
    bench.Prompts().ClearTranscript();
    // 4.9 becomes 4 where rounding would give 5, so the seed moves to the centre of (4, 5, 6).
    EditCell(bench.Table(), 0, 1, QStringLiteral("4.9, 5.2, 6"));
    QVERIFY(bench.Prompts().Transcript().isEmpty());
    QCOMPARE(streamline->GetSeedIJK(id), IVector3D(4, 5, 6));
    QVERIFY(SamePoint(streamline->GetSeedPoint(id), CellCentre(4, 5, 6)));
}

// A cell edit takes its grid from the zone stored in the seed. Without one there is nothing to
// turn indices into a point, so even the plain (1, 1, 1) is refused.
void TestStreamlineSeedTable::cellEditOfASeedInNoZone()
{
    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    CStreamlineSelectable *streamline = bench.MakeStreamline(CDocksBench::kFirstViewer, {DVector3D(50, 50, 50)});
    streamline->NotifyDoubleClicked();
    // Binding a seed that lies outside every zone raises a warning of its own, which must not be
    // counted with the message of the edit.
    bench.Prompts().ClearTranscript();
    EditCell(bench.Table(), 0, 1, QStringLiteral("(1, 1, 1)"));
    QCOMPARE(bench.AskedTitles(), QStringList{"Cannot edit (I,J,K)"});
    QCOMPARE(bench.Prompts().Transcript().first().text,
             QStringLiteral("This seed isn't located in any zone of the current simulation, so there's no grid to "
                            "anchor an IJK edit to. Edit the XYZ column instead, or remove and re-add the seed using "
                            "the (I,J,K) entry above."));
    QVERIFY(SamePoint(streamline->GetSeedPoint(streamline->GetSeedId(0)), DVector3D(50, 50, 50)));
    QCOMPARE(bench.Column(1), QStringList{QStringLiteral("\u2014")});
}

void TestStreamlineSeedTable::cellCentreOutsideEveryFlowCell()
{
    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    // A block whose nodes all lie at one point has no flow cell: its cell
    // centre lies in no cell of the simulation.
    const qint64 collapsedId = bench.Fixture().AddBlock(IVector3D(2, 2, 2), DVector3D(40, 0, 0), 0.0);
    // Bound after the block has been added, so the zone list is filled with both blocks.
    CStreamlineSelectable *streamline = bench.MakeStreamline(CDocksBench::kFirstViewer);
    streamline->NotifyDoubleClicked();
    auto *zones = bench.Find<QComboBox>("m_pAddPointZoneCB");
    QCOMPARE(zones->count(), 2);
    QCOMPARE(bench.StreamlineDock().GetZoneIdAt(1), collapsedId);
    // Picks the collapsed block. Two nodes in each direction make a single cell, and with all
    // nodes at (40, 0, 0) its centre is that same point.
    zones->setCurrentIndex(1);
    bench.Find<QLineEdit>("m_pAddPointIJK_E")->setText(QStringLiteral("1 1 1"));
    bench.Find<QPushButton>("m_pAddSeedB")->click();
    QCOMPARE(bench.AskedTitles(), QStringList{"Point not inside any flow cell"});
    const CScriptedPromptService::SAsked question = bench.Prompts().Transcript().first();
    QCOMPARE(question.text, QStringLiteral("Cell (1, 1, 1) of the selected zone maps to (40, 0, 0), which doesn't "
                                           "lie inside any flow cell of the simulation."));
    QCOMPARE(question.informativeText,
             QStringLiteral("This usually means the selected zone is a body/wall surface rather than a flow grid, so "
                            "the streamline won't integrate from this seed.\n\nUse it anyway?"));
    QCOMPARE(streamline->GetSeedCount(), 0);
    // After a refusal the text stays in the field, so the second click below can use it again
    // without new typing.
    QCOMPARE(bench.Find<QLineEdit>("m_pAddPointIJK_E")->text(), QStringLiteral("1 1 1"));

    bench.Prompts().QueueButton(PromptButton_Yes);
    bench.Find<QPushButton>("m_pAddSeedB")->click();
    QCOMPARE(streamline->GetSeedCount(), 1);
    const qint64 id = streamline->GetSeedId(0);
    QVERIFY(SamePoint(streamline->GetSeedPoint(id), DVector3D(40, 0, 0)));
    // The accepted seed keeps the chosen zone and cell. A search by its point could not have found
    // them, since no flow cell contains (40, 0, 0).
    QCOMPARE(streamline->GetSeedZoneId(id), collapsedId);
    QCOMPARE(streamline->GetSeedIJK(id), IVector3D(1, 1, 1));
    QVERIFY(bench.Find<QLineEdit>("m_pAddPointIJK_E")->text().isEmpty());
}

// One button serves both fields. A filled (I,J,K) field wins over the point; an accepted seed
// clears the fields, and a refused one leaves the text to be corrected.
void TestStreamlineSeedTable::addByPointAndByCell()
{
    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    CStreamlineSelectable *streamline = bench.MakeStreamline(CDocksBench::kFirstViewer);
    streamline->NotifyDoubleClicked();
    auto *point = bench.Find<QLineEdit>("m_pAddPointE");
    auto *cell = bench.Find<QLineEdit>("m_pAddPointIJK_E");
    auto *add = bench.Find<QPushButton>("m_pAddSeedB");

    point->setText(QStringLiteral("2.5 3.5 4.5"));
    add->click();
    QCOMPARE(streamline->GetSeedCount(), 1);
    QVERIFY(point->text().isEmpty());
    QCOMPARE(bench.Column(1), QStringList{"(3, 4, 5)"});

    // Commas, and Return in the field.
    point->setText(QStringLiteral("1.5,1.5,1.5"));
    // The signal is emitted directly, so this step needs neither the focus nor a key event.
    emit point->returnPressed();
    QCOMPARE(streamline->GetSeedCount(), 2);

    point->setText(QStringLiteral("50 50 50"));
    add->click();
    QCOMPARE(streamline->GetSeedCount(), 2);
    // The refused text stays in the field, unlike the accepted one above.
    QCOMPARE(point->text(), QStringLiteral("50 50 50"));
    QCOMPARE(bench.AskedTitles(), QStringList{"Seed not added"});
    QCOMPARE(bench.Prompts().Transcript().first().text,
             QStringLiteral("(50, 50, 50) is outside every zone \u2014 no cell contains this point, so it can't be "
                            "integrated. Seed not added."));
    point->setText(QStringLiteral("not a point"));
    add->click();
    QCOMPARE(streamline->GetSeedCount(), 2);

    // By cell, without a chosen zone: the first zone of the list.
    bench.Prompts().ClearTranscript();
    auto *zones = bench.Find<QComboBox>("m_pAddPointZoneCB");
    // No zone is current now, so the position handed to GetZoneIdAt is negative and falls back to
    // the first block.
    zones->setCurrentIndex(-1);
    // This point would be refused with a message. That a seed is added and nothing is asked shows
    // that the point is not read when a cell is given.
    point->setText(QStringLiteral("50 50 50"));
    cell->setText(QStringLiteral(" 3 4 5 "));
    add->click();
    QCOMPARE(streamline->GetSeedCount(), 3);
    const qint64 id = streamline->GetSeedId(2);
    QVERIFY(SamePoint(streamline->GetSeedPoint(id), CellCentre(3, 4, 5)));
    QCOMPARE(streamline->GetSeedIJK(id), IVector3D(3, 4, 5));
    QCOMPARE(streamline->GetSeedZoneId(id), bench.Block().GetItemId());
    QVERIFY(cell->text().isEmpty());
    // The point field is cleared too, although its text was not used; otherwise the next click
    // would try to add the leftover (50, 50, 50).
    QVERIFY(point->text().isEmpty());
    QVERIFY(bench.Prompts().Transcript().isEmpty());
    cell->setText(QStringLiteral("6,7,8"));
    emit cell->returnPressed();
    QCOMPARE(streamline->GetSeedIJK(streamline->GetSeedId(3)), IVector3D(6, 7, 8));
    cell->setText(QStringLiteral("a b"));
    add->click();
    QCOMPARE(streamline->GetSeedCount(), 4);
}

// The check for seeds outside every zone belongs to the change of streamline, not to each refill.
// Showing the same streamline again stays silent; coming back to it after another one warns again.
void TestStreamlineSeedTable::warnedOncePerBinding()
{
    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    // One seed inside plus 26 outside, with x from -1 down to -26, make the 27 of the message.
    QVector<DVector3D> seeds{CellCentre(1, 1, 1)};
    QString expected = QStringLiteral("26 of 27 seeds are outside every zone \u2014 no cell contains them, so they "
                                      "can't be integrated. They appear with no IJK in the seed table. Remove them "
                                      "or move them into the grid before integrating:\n\n");
    for (int n = 0; n < 26; ++n) {
        seeds.append(DVector3D(-1 - n, 0.5, 0.5));
        // Seeds are numbered from 1 and the first is the one inside, so the seed of step n is
        // number n + 2. The list stops after 20 entries, which leaves 26 - 20 = 6 for the closing
        // line.
        if (n < 20)
            expected += QStringLiteral("  \u2022 Seed %1: (%2, 0.5, 0.5)\n").arg(n + 2).arg(-1 - n);
    }
    expected += QStringLiteral("  \u2026 and 6 more\n");
    CStreamlineSelectable *outside = bench.MakeStreamline(CDocksBench::kFirstViewer, seeds);
    CStreamlineSelectable *inside = bench.MakeStreamline(CDocksBench::kFirstViewer, {CellCentre(2, 2, 2)});

    outside->NotifyDoubleClicked();
    QCOMPARE(bench.AskedTitles(), QStringList{"Invalid seeds in loaded display"});
    QCOMPARE(bench.Prompts().Transcript().first().icon, PromptIcon_Warning);
    QCOMPARE(bench.Prompts().Transcript().first().text, expected);
    outside->NotifyDoubleClicked();
    bench.StreamlineDock().Refresh();
    QCOMPARE(bench.Prompts().Transcript().size(), 1);
    // Closed and bound again: the same streamline is not checked again.
    bench.StreamlineDock().CloseDock();
    outside->NotifyDoubleClicked();
    QCOMPARE(bench.Prompts().Transcript().size(), 1);
    // This streamline gives no warning, but it takes the place of the one checked last. That is
    // why the next binding of the other one asks again.
    inside->NotifyDoubleClicked();
    QCOMPARE(bench.Prompts().Transcript().size(), 1);
    outside->NotifyDoubleClicked();
    QCOMPARE(bench.Prompts().Transcript().size(), 2);
}

// In batch mode nobody can answer, so the dock takes the default of each question without asking
// it.
void TestStreamlineSeedTable::batchTakesTheDefaults()
{
    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    // Set before binding, so the warning about the seed at (50, 50, 50) is held back as well.
    bench.Simulation().SetBool(QStringLiteral("IsBatchMode"), true, false);
    CStreamlineSelectable *streamline =
        bench.MakeStreamline(CDocksBench::kFirstViewer, {CellCentre(2, 3, 4), DVector3D(50, 50, 50)});
    streamline->NotifyDoubleClicked();
    // A trap for the check below: if the question were asked after all, this Yes would move the
    // seed to cell (1, 1, 1).
    bench.Prompts().QueueButton(PromptButton_Yes);
    EditCell(bench.Table(), 0, 1, QStringLiteral("(0, 0, 0)"));
    QVERIFY(bench.Prompts().Transcript().isEmpty());
    QCOMPARE(streamline->GetSeedIJK(streamline->GetSeedId(0)), IVector3D(2, 3, 4));
    bench.Simulation().SetBool(QStringLiteral("IsBatchMode"), false, false);
}

// Checks that adding, editing either column, pasting and removing each raise the undo count by
// exactly one, so a single Undo takes back a single action.
void TestStreamlineSeedTable::seedEditsAreUndoSteps()
{
    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    CStreamlineSelectable *streamline = bench.MakeStreamline(CDocksBench::kFirstViewer, {CellCentre(1, 1, 1)});
    streamline->NotifyDoubleClicked();
    QApplication::setActiveWindow(&bench.Window());
    // Counts from here, since making and binding the streamline may already have left steps.
    const int undo = bench.UndoCount();
    // Each edit of the seed list is one step of its own.
    bench.Find<QLineEdit>("m_pAddPointE")->setText(QStringLiteral("2.5 2.5 2.5"));
    bench.Find<QPushButton>("m_pAddSeedB")->click();
    QCOMPARE(bench.UndoCount(), undo + 1);
    EditCell(bench.Table(), 0, 0, QStringLiteral("3.5 3.5 3.5"));
    QCOMPARE(bench.UndoCount(), undo + 2);
    // Edits the cell of the second seed. The centre of (4, 4, 4) is (3.5, 3.5, 3.5), so both rows
    // show the same point afterwards.
    EditCell(bench.Table(), 1, 1, QStringLiteral("4 4 4"));
    QCOMPARE(bench.UndoCount(), undo + 3);
    SetClipboard(QStringLiteral("5.5 5.5 5.5"));
    bench.StreamlineDock().pasteSeedsFromClipboard();
    QCOMPARE(bench.UndoCount(), undo + 4);
    QCOMPARE(streamline->GetSeedCount(), 3);
    QCOMPARE(bench.Column(0), QStringList({"(3.5, 3.5, 3.5)", "(3.5, 3.5, 3.5)", "(5.5, 5.5, 5.5)"}));

    // Delete in the table: the seed goes in one step, and Undo brings back
    // that seed alone.
    bench.Table().setFocus();
    bench.SelectRows({0});
    QTest::keyClick(&bench.Table(), Qt::Key_Delete);
    QCOMPARE(streamline->GetSeedCount(), 2);
    QCOMPARE(bench.UndoCount(), undo + 5);
    // No change may be left open after the removal; the depth has to be back at zero before Undo
    // is called.
    QCOMPARE(bench.Simulation().GetChangeDepth(), qint64(0));
    bench.Window().SlotUndo();
    QCOMPARE(streamline->GetSeedCount(), 3);
    // Undo lowers the count by one and Redo raises it again, so the removal can be taken back and
    // repeated as a whole.
    QCOMPARE(bench.UndoCount(), undo + 4);
    bench.Window().SlotRedo();
    QCOMPARE(streamline->GetSeedCount(), 2);
    QCOMPARE(bench.UndoCount(), undo + 5);

    // A removal with nothing selected changes nothing and makes no step.
    bench.Table().clearSelection();
    // Calls the button's slot directly, so the case is covered whether or not the button can be
    // clicked without a selection.
    bench.StreamlineDock().on_m_pRemoveSeedB_clicked();
    QCOMPARE(bench.UndoCount(), undo + 5);
}

// Selecting rows has two effects: the lines of those seeds are highlighted, and a single row also
// brings its zone up in the list of the add entry.
void TestStreamlineSeedTable::selectionHighlightsAndShowsTheZone()
{
    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    // Begins at x = 20, while the first block ends at x = 9, so the seed at x = 21.5 can lie only
    // in this one.
    const qint64 secondId = bench.Fixture().AddBlock(IVector3D(5, 5, 5), DVector3D(20, 0, 0));
    CStreamlineSelectable *streamline = bench.MakeStreamline(
        CDocksBench::kFirstViewer, {CellCentre(1, 1, 1), DVector3D(21.5, 1.5, 1.5), DVector3D(50, 50, 50)});
    streamline->NotifyDoubleClicked();
    QCOMPARE(streamline->GetSeedZoneId(streamline->GetSeedId(1)), secondId);
    auto *zones = bench.Find<QComboBox>("m_pAddPointZoneCB");
    QCOMPARE(zones->count(), 2);
    const CMultiLineDrawable *lines = streamline->GetStreamlineDrawable();

    // Created after the list was filled, so it counts only the changes made by selecting rows. The
    // dock must move the list without this signal.
    QSignalSpy zoneChanges(zones, qOverload<int>(&QComboBox::currentIndexChanged));
    bench.SelectRows({1});
    QCOMPARE(zones->currentIndex(), 1);
    QCOMPARE(lines->GetHighlightedLines(), QSet<qint64>{1});
    bench.SelectRows({0});
    QCOMPARE(zones->currentIndex(), 0);
    bench.SelectRows({2});
    // The seed lies in no zone, so the list shows no entry rather than keeping one that would be
    // wrong for it.
    QCOMPARE(zones->currentIndex(), -1);
    // Must come before the next setCurrentIndex, which emits the signal itself.
    QVERIFY(zoneChanges.isEmpty());
    // Several rows: the list keeps its entry.
    zones->setCurrentIndex(1);
    // The list was put on entry 1 just before. Following row 0 would give 0 and following row 2
    // would give -1, so a 1 proves that neither was followed.
    bench.SelectRows({0, 2});
    QCOMPARE(zones->currentIndex(), 1);
    QCOMPARE(lines->GetHighlightedLines(), (QSet<qint64>{0, 2}));
    // A zone the list does not hold: it keeps its entry.
    streamline->SetSeedLocation(streamline->GetSeedId(0), 9999, IVector3D(1, 1, 1));
    // The zone is read from the seed at the time of selection, so the id stored a moment ago
    // counts without a refill. An id that is not in the list differs from having no zone, which
    // would clear the entry.
    bench.SelectRows({0});
    QCOMPARE(zones->currentIndex(), 1);
    bench.Table().clearSelection();
    QVERIFY(lines->GetHighlightedLines().isEmpty());
}

// Removes two rows that are not neighbours, so the row numbers shift while the work is going on.
void TestStreamlineSeedTable::removeSelected()
{
    CStreamlineBench bench;
    QVERIFY(bench.IsValid());
    CStreamlineSelectable *streamline = bench.MakeStreamline(
        CDocksBench::kFirstViewer, {CellCentre(1, 1, 1), CellCentre(2, 2, 2), CellCentre(3, 3, 3)});
    streamline->NotifyDoubleClicked();
    // Nothing selected: nothing goes.
    bench.Find<QPushButton>("m_pRemoveSeedB")->click();
    QCOMPARE(streamline->GetSeedCount(), 3);
    // Ids stay with their seeds while positions move up, so the id tells whether the right seed
    // was left.
    const qint64 kept = streamline->GetSeedId(1);
    // If row 0 went first, the seed of row 2 would then be at position 1, and a removal by stale
    // row numbers would miss it.
    bench.SelectRows({2, 0});
    bench.Find<QPushButton>("m_pRemoveSeedB")->click();
    QCOMPARE(streamline->GetSeedCount(), 1);
    QCOMPARE(streamline->GetSeedId(0), kept);
    QCOMPARE(bench.Column(0), QStringList{"(1.5, 1.5, 1.5)"});
    QCOMPARE(bench.Column(1), QStringList{"(2, 2, 2)"});
}

// Supplies main() with a full QApplication, which the widgets and the clipboard need. The
// generated moc source is included below because the Q_OBJECT class is defined in a source file
// and not in a header.
QTEST_MAIN(TestStreamlineSeedTable)
#include "tst_streamlineseedtable.moc"
