// Fixed-width column tables with "#" comment headers (solver log files).

#include "modules/unstructured/results/columntable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Three columns of eight characters at positions 2, 12 and 22, titled "a",
// "b" and nothing.
const QString kHeader = QStringLiteral("# --------  --------  --------\n"
                                       "# a         b\n"
                                       "# --------  --------  --------\n");

// A data line with its cells in the header's columns.
QString Cells(const QStringList &cells)
{
    // The two blanks stand where the header has "# ". Padding each cell to ten characters, eight
    // of the column and two of the gap, then puts the cells at 2, 12 and 22. Longer cells are not
    // cut and would push the following ones out of place.
    QString line = QStringLiteral("  ");
    for (const QString &cell : cells)
        line += cell.leftJustified(10);
    return line;
}

// Each row's cells joined with "|".
QStringList RowTexts(const SLogFileData &table)
{
    // Empty cells keep their place: a row with only its first cell filled reads "7||".
    QStringList rows;
    for (const QStringList &row : table.textRows)
        rows << row.join(QLatin1Char('|'));
    return rows;
}

// QString::number writes up to six significant digits, so 1.0e5 reads "100000" and -2e-3 reads
// "-0.002". Expected values with more digits would come out rounded.
QStringList RowValues(const SLogFileData &table)
{
    QStringList rows;
    for (const QList<double> &row : table.valueRows) {
        QStringList texts;
        for (double value : row)
            texts << QString::number(value);
        rows << texts.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

class TestColumnTable : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void invalidTable_data();
    void invalidTable();
    void readsFile_data();
    void readsFile();

private:
    // The column flags become a string such as "yny", so that a failure shows all of them at once.
    // A failed check returns only from this helper, not from the test function, so callers should
    // do nothing after it that relies on success.
    static void Compare(const SLogFileData &table, const QStringList &names, const QString &numeric,
                        const QStringList &texts, const QStringList &values)
    {
        QVERIFY(table.isValid);
        QCOMPARE(table.columnNames, names);
        QString flags;
        for (bool isNumeric : table.isNumericColumn)
            flags += isNumeric ? QLatin1Char('y') : QLatin1Char('n');
        QCOMPARE(flags, numeric);
        QCOMPARE(RowTexts(table), texts);
        QCOMPARE(RowValues(table), values);
    }
};

// Table text, the column titles, per column "y" when numeric, and the cells
// of each data row as text and as value.
void TestColumnTable::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("numeric");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("values");

    // The third column has no title in kHeader and is named after its position, counted from one.
    const QStringList abc{"a", "b", "Column 3"};
    const QString one = Cells({"1", "2", "3"});
    const QString two = Cells({"4", "5", "6"});

    // Title lines are joined per column with one blank, "Total" over "Pressure" giving "Total
    // Pressure"; the blank second line under "iter" adds nothing.
    QTest::newRow("two-line header reads top to bottom")
        << QStringLiteral("# -----  --------  --------\n"
                          "# iter   Total     Mass\n"
                          "#        Pressure  Flow\n"
                          "# -----  --------  --------\n"
                          "  1      1.0e5     2.5\n")
        << QStringList{"iter", "Total Pressure", "Mass Flow"} << "yyy" << QStringList{"1|1.0e5|2.5"}
        << QStringList{"1|100000|2.5"};
    QTest::newRow("empty title") << kHeader + one << abc << "yyy" << QStringList{"1|2|3"} << QStringList{"1|2|3"};
    // The star is dropped from the text as well as from the value, and the column stays numeric.
    QTest::newRow("starred cell") << kHeader + Cells({"1", "1.5*", "-2e-3"}) << abc << "yyy"
                                  << QStringList{"1|1.5|-2e-3"} << QStringList{"1|1.5|-0.002"};
    // A cell that is no number gets the value 999999, and this one cell makes the whole column
    // non-numeric, though the 2 in the next row is still read as a value.
    QTest::newRow("not a number") << kHeader + Cells({"1", "abc", "3"}) + "\n" + one << abc << "yny"
                                  << QStringList{"1|abc|3", "1|2|3"} << QStringList{"1|999999|3", "1|2|3"};
    // A genuine 999999 cannot be told from the value of an unreadable cell, so it makes its column
    // non-numeric too.
    QTest::newRow("exactly 999999") << kHeader + Cells({"1", "999999", "3"}) << abc << "yny"
                                    << QStringList{"1|999999|3"} << QStringList{"1|999999|3"};
    // The line ends at position 3, before the columns at 12 and 22 begin; their cells become empty
    // text with the value 999999.
    QTest::newRow("short line leaves cells empty") << kHeader + "  7" << abc << "ynn" << QStringList{"7||"}
                                                   << QStringList{"7|999999|999999"};
    QTest::newRow("repeat at once kept once") << kHeader + one + "\n" + one + "\n" + two << abc << "yyy"
                                              << QStringList{"1|2|3", "4|5|6"} << QStringList{"1|2|3", "4|5|6"};
    // Comments and blank lines do not count as lines in between, so the second copy still follows
    // directly on the first.
    QTest::newRow("repeat across comments and blanks kept once")
        << kHeader + one + "\n# restart\n\n   \n" + one << abc << "yyy" << QStringList{"1|2|3"}
        << QStringList{"1|2|3"};
    // Only the preceding data line is compared; an earlier equal line does not remove a later one.
    QTest::newRow("repeat after another line kept") << kHeader + one + "\n" + two + "\n" + one << abc << "yyy"
                                                    << QStringList{"1|2|3", "4|5|6", "1|2|3"}
                                                    << QStringList{"1|2|3", "4|5|6", "1|2|3"};
    // Lines compare as read, not as cut into cells.
    QTest::newRow("repeat differing in blanks kept") << kHeader + one + "\n" + one + "  " << abc << "yyy"
                                                     << QStringList{"1|2|3", "1|2|3"}
                                                     << QStringList{"1|2|3", "1|2|3"};
    // The columns are known before any data line is cut, so lines above the header are read with
    // its ranges.
    QTest::newRow("data above the header counts") << one + "\n" + kHeader + two << abc << "yyy"
                                                  << QStringList{"1|2|3", "4|5|6"}
                                                  << QStringList{"1|2|3", "4|5|6"};
    // Titles are gathered upwards from the closing separator, and the data line "  8" ends the
    // walk before "top" is reached. That line is still a data row.
    QTest::newRow("title walk stops at a data line")
        << QStringLiteral("# -----\n# top\n  8\n# low\n# -----\n") << QStringList{"low"} << "y" << QStringList{"8"}
        << QStringList{"8"};
    // A header alone is a valid table. Without any cell to speak against it, each column counts as
    // numeric.
    QTest::newRow("header without data") << kHeader << abc << "yyy" << QStringList() << QStringList();
    // Column ranges count characters: a tab is one.
    QTest::newRow("tab is one character") << QStringLiteral("#\t-----\n#\tstep\n#\t-----\n\t\t42\n")
                                          << QStringList{"step"} << "y" << QStringList{"42"}
                                          << QStringList{"42"};
}

// Splitting text that ends in a line break yields an empty last line, which must not become a row;
// the first row of the data relies on that.
void TestColumnTable::parse()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    QFETCH(QString, numeric);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, values);
    Compare(ParseColumnTable(text.split(QLatin1Char('\n'))), names, numeric, texts, values);
}

// A table needs two separator lines, each with "#" in front and a run of at least five dashes; the
// rows break one of these conditions at a time.
void TestColumnTable::invalidTable_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("one separator only") << QStringLiteral("# a  b\n# ---------\n  1  2\n");
    QTest::newRow("no separator") << QStringLiteral("# a  b\n  1  2\n");
    QTest::newRow("dashes without #") << QStringLiteral("-----\n# a\n-----\n  1\n");
    QTest::newRow("too few dashes") << QStringLiteral("# ----\n# a\n# ----\n  1\n");
    // Splitting an empty string gives one empty line, not an empty list.
    QTest::newRow("empty") << QString();
    // Thousands of columns over thousands of short lines: more cells than the
    // text could hold.
    QString wide = QStringLiteral("# -----") + QStringLiteral(" -").repeated(5000) + "\n# -----\n";
    // The first separator has 5001 runs of dashes, so 3000 data lines would make about 15 million
    // cells out of a text of some 24 thousand characters. Such a table must be refused rather than
    // filled with empty cells.
    for (int i = 0; i < 3000; ++i)
        wide += QString::number(i) + "\n";
    QTest::newRow("more cells than text") << wide;
}

// An invalid table must come back entirely empty, so names or rows found before the refusal may
// not remain in it.
void TestColumnTable::invalidTable()
{
    QFETCH(QString, text);
    const SLogFileData table = ParseColumnTable(text.split(QLatin1Char('\n')));
    QVERIFY(!table.isValid);
    QVERIFY(table.columnNames.isEmpty());
    QVERIFY(table.isNumericColumn.isEmpty());
    QVERIFY(table.textRows.isEmpty());
    QVERIFY(table.valueRows.isEmpty());
}

// File bytes ("" and no file for a missing one) and the rows they give; an
// empty names list stands for an invalid table.
void TestColumnTable::readsFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("texts");

    const QByteArray header("# -----  -----\n# x      y\n# -----  -----\n");
    QTest::newRow("LF") << header + "  1      2\n  3      4\n" << "run.log" << QStringList{"x", "y"}
                        << QStringList{"1|2", "3|4"};
    // The last line has no line break and must still count. A CR left at a line's end would fall
    // into the second column, which covers positions 9 to 13 while the cell's digit stands at 9.
    QTest::newRow("CR LF") << QByteArray(header).replace("\n", "\r\n") + "  1      2\r\n  3      4" << "run.log"
                           << QStringList{"x", "y"} << QStringList{"1|2", "3|4"};
    // Each of the two invalid bytes becomes one replacement character; the row is kept and the
    // file is not refused.
    QTest::newRow("invalid UTF-8 cell") << header + "  1      \xff\xfe\n" << "run.log" << QStringList{"x", "y"}
                                        << QStringList{QStringLiteral("1|\uFFFD\uFFFD")};
    // The length is given because the bytes hold zeros; without it the array would end at the
    // first one and be empty.
    QTest::newRow("binary garbage") << QByteArray("\x00\x7f\xff#-----\n\x00\x00", 12) << "run.log" << QStringList()
                                    << QStringList();
    // The blanks run far past the last column, so the 100 MB add nothing to the cells, and the
    // line must still be read.
    QTest::newRow("100 MB line") << header + "  1      2" + QByteArray(100 << 20, ' ') + "\n" << "run.log"
                                 << QStringList{"x", "y"} << QStringList{"1|2"};
    // A sparse 10 GB file with a table at its start is refused before a read.
    QTest::newRow("beyond the size bound") << header + "  1      2\n" << "huge.log" << QStringList() << QStringList();
    // The empty name leaves the path at absent.log, which is never created, while "folder.log"
    // names a folder made in each row.
    QTest::newRow("missing file") << QByteArray() << "" << QStringList() << QStringList();
    QTest::newRow("folder") << QByteArray() << "folder.log" << QStringList() << QStringList();
}

void TestColumnTable::readsFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(QStringList, names);
    QFETCH(QStringList, texts);

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("folder.log")));
    QString path = dir.filePath(QStringLiteral("absent.log"));
    if (name == QLatin1String("run.log") || name == QLatin1String("huge.log")) {
        path = dir.filePath(name);
        // The file lives only in this block, so it is closed and its buffer written out before
        // ReadColumnTableFile opens the path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
        // resize() extends the file to 10737418240 bytes behind the valid table. The cast comes
        // before the shift because that number does not fit into an int.
        if (name == QLatin1String("huge.log"))
            QVERIFY(file.resize(qint64(10) << 30));
    } else if (!name.isEmpty()) {
        path = dir.filePath(name);
    }
    const SLogFileData table = ReadColumnTableFile(path);
    // Validity has no column of its own in the data: rows without names expect an invalid table,
    // so a valid one must list its names.
    QCOMPARE(table.isValid, !names.isEmpty());
    QCOMPARE(table.columnNames, names);
    QCOMPARE(RowTexts(table), texts);
}

QTEST_GUILESS_MAIN(TestColumnTable)
#include "tst_columntable.moc"
