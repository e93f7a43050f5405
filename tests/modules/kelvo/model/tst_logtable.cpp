// The log tables of a Kelvo run read from hand-laid files: columns from the
// ruler, titles over several lines, cells that are no numbers, continued
// runs with repeated header blocks, and files that hold no table.

#include "modules/kelvo/model/logtable.h"

#include <QTemporaryDir>
#include <QtTest>

namespace
{
// The header is a marker, three title lines (the last one blank) and the ruler. Counted from 0,
// the runs cover characters 2 to 8, 10 to 16 and 18 to 22, and the cells in the rows below are
// laid out to start inside these spans.
const QString kBlock = QStringLiteral("#! log forces\n"
                                      "#  Lift    Drag\n"
                                      "#  coeff.  coeff.\n"
                                      "#  \n"
                                      "# ------- ------- -----\n");

QStringList LogLines(const QString &text)
{
    // A closing newline leaves an empty last piece after the split, which is dropped. An empty
    // text splits into one empty piece and so ends as an empty list.
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Commas join cells and bars join rows. A table without rows and a table of one empty cell both
// give an empty string.
QString LogRowsText(const SKelvoLogTable &table)
{
    QStringList rows;
    for (const QStringList &row : table.textRows)
        rows.append(row.join(QLatin1Char(',')));
    return rows.join(QLatin1Char('|'));
}

// Gives one digit per column, in column order, so "101" says that only the second column is not
// numeric.
QString LogNumericText(const SKelvoLogTable &table)
{
    QString flags;
    for (bool numeric : table.numeric)
        flags += numeric ? QLatin1Char('1') : QLatin1Char('0');
    return flags;
}
} // namespace

// Qt Test runs tables() once for each row that tables_data() adds, while the other slots lay out
// their own input. Parse is fed lines in memory; missingFile and hugeLines go through ReadFile
// instead.
class TestLogTable : public QObject
{
    Q_OBJECT

private slots:
    void tables_data();
    void tables();
    void valuesFollowTexts();
    void refusedTableLeavesPrevious();
    void missingFile();
    void hugeLines();
};

void TestLogTable::tables_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("numeric");

    // The title lines over one run are joined with a blank. The third run has no title above it
    // and gets a name numbered from one.
    const QStringList titles = {QStringLiteral("Lift coeff."), QStringLiteral("Drag coeff."),
                                QStringLiteral("Column 3")};
    QTest::newRow("three rows") << kBlock + QStringLiteral("  1.0     0.5     1\n  1.1     0.6     2\n"
                                                           "  1.2     0.7     3\n")
                                << true << titles << QStringLiteral("1.0,0.5,1|1.1,0.6,2|1.2,0.7,3")
                                << QStringLiteral("111");
    // One cell that is no number makes the whole column not numeric, although 0.6 below it would
    // parse.
    QTest::newRow("n/a cell") << kBlock + QStringLiteral("  1.0     n/a     1\n  1.1     0.6     2\n") << true
                              << titles << QStringLiteral("1.0,n/a,1|1.1,0.6,2") << QStringLiteral("101");
    // The star is cut from the text and does not cost the column its numeric flag.
    QTest::newRow("starred value") << kBlock + QStringLiteral("  1.5*    0.5     1\n") << true << titles
                                   << QStringLiteral("1.5,0.5,1") << QStringLiteral("111");
    // A repeated block with the same titles and ruler continues the table, so the rows on both
    // sides of it are kept.
    QTest::newRow("continued run")
        << kBlock + QStringLiteral("  1.0     0.5     1\n") + kBlock + QStringLiteral("  2.0     0.5     2\n") << true
        << titles << QStringLiteral("1.0,0.5,1|2.0,0.5,2") << QStringLiteral("111");
    // Only the repeat of the line directly above is dropped. The third line differs in its last
    // cell and stays.
    QTest::newRow("identical consecutive lines")
        << kBlock + QStringLiteral("  1.0     0.5     1\n  1.0     0.5     1\n  1.0     0.5     2\n") << true
        << titles << QStringLiteral("1.0,0.5,1|1.0,0.5,2") << QStringLiteral("111");
    // The last block decides the columns. The row read under the three-run ruler does not fit them
    // and is left out.
    QTest::newRow("last block with another ruler")
        << kBlock + QStringLiteral("  1.0     0.5     1\n#! again\n#  Lift\n#  coeff.\n#\n# ------- -------\n"
                                   "  2.0     0.6\n")
        << true << QStringList{QStringLiteral("Lift coeff."), QStringLiteral("Column 2")}
        << QStringLiteral("2.0,0.6") << QStringLiteral("11");
    // The ruler is the same here, so the differing titles alone make the first block's row drop
    // out.
    QTest::newRow("earlier block with other titles")
        << QStringLiteral("#! first\n#  Lift\n#\n#\n# ------- ------- -----\n  9.0     9.0     9\n") + kBlock +
               QStringLiteral("  1.0     0.5     1\n")
        << true << titles << QStringLiteral("1.0,0.5,1") << QStringLiteral("111");
    QTest::newRow("no marker line")
        << QStringLiteral("#  Lift\n#  coeff.\n#\n# -------\n  1.0\n  2.0\n") << true
        << QStringList{QStringLiteral("Lift coeff.")} << QStringLiteral("1.0|2.0") << QStringLiteral("1");
    // Runs three blanks apart are counted one blank apart: the span lies
    // left of the text under the run.
    QTest::newRow("ruler with wider gaps")
        << QStringLiteral("#! wide\n#     Lift\n#\n#\n#     ---\n      123\n") << true
        << QStringList{QStringLiteral("Column 1")} << QString() << QStringLiteral("0");
    // With the marker there are only two title lines above the ruler, one fewer than in kBlock,
    // and the table is refused.
    QTest::newRow("block of four lines") << QStringLiteral("#! short\n#  Lift\n#\n# -------\n  1.0\n") << false
                                         << QStringList() << QString() << QString();
    QTest::newRow("ruler without runs") << QStringLiteral("#! plain\n#  Lift\n#\n#\n# =======\n  1.0\n") << false
                                        << QStringList() << QString() << QString();
    QTest::newRow("empty file") << QString() << false << QStringList() << QString() << QString();
    // The length is given because the bytes hold a zero, at which the text would otherwise end.
    QTest::newRow("binary") << QString::fromLatin1("\x01\x02#!\xff\n\x00\x7f", 8) << false << QStringList()
                            << QString() << QString();
}

void TestLogTable::tables()
{
    QFETCH(QString, file);
    QFETCH(bool, read);
    QFETCH(QStringList, columns);
    QFETCH(QString, rows);
    QFETCH(QString, numeric);

    SKelvoLogTable table;
    QCOMPARE(KelvoLogTable::Parse(LogLines(file), table), read);
    QCOMPARE(table.columnNames, columns);
    QCOMPARE(LogRowsText(table), rows);
    QCOMPARE(LogNumericText(table), numeric);
}

void TestLogTable::valuesFollowTexts()
{
    SKelvoLogTable table;
    // The line is 18 characters long and ends just where the third run starts, so the third cell
    // is empty. It gets the same kNoValue as "n/a".
    QVERIFY(KelvoLogTable::Parse(LogLines(kBlock + QStringLiteral("  1.5*    n/a     \n")), table));
    QCOMPARE(table.valueRows.size(), 1);
    QCOMPARE(table.valueRows.first(), (QVector<double>{1.5, SKelvoLogTable::kNoValue, SKelvoLogTable::kNoValue}));
}

void TestLogTable::refusedTableLeavesPrevious()
{
    SKelvoLogTable table;
    QVERIFY(KelvoLogTable::Parse(LogLines(kBlock + QStringLiteral("  1.0     0.5     1\n")), table));
    // A ruler of more runs than any log has, over a short line.
    QString ruler = QStringLiteral("#");
    // Each pass adds a one-dash run one blank after the last, in the spacing the reader counts by.
    // The block has the usual five header lines, so its shape is not what gets it refused.
    for (int n = 0; n < 5000; ++n)
        ruler += QStringLiteral(" -");
    QVERIFY(!KelvoLogTable::Parse({QStringLiteral("#! wide"), QStringLiteral("#"), QStringLiteral("#"),
                                   QStringLiteral("#"), ruler, QStringLiteral("1")},
                                  table));
    // The row of the first, accepted table must still be there after the refusal.
    QCOMPARE(LogRowsText(table), QStringLiteral("1.0,0.5,1"));
}

void TestLogTable::missingFile()
{
    SKelvoLogTable table;
    QVERIFY(!KelvoLogTable::ReadFile(QStringLiteral("/nonexistent/forces.log"), table));
    QVERIFY(table.columnNames.isEmpty());
}

void TestLogTable::hugeLines()
{
    // A data line and a title line of 100 MB each: a table of one row, cut
    // at the ruler's span like any other line.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("huge.log"));
    {
        // The inner block closes the file, which flushes it to disk before ReadFile opens it by
        // path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray filler(100 * 1024 * 1024, 'x');
        file.write("#! huge\n#  " + filler + "\n#\n#\n# -------\n  1.5" + filler + "\n");
    }
    SKelvoLogTable table;
    QVERIFY(KelvoLogTable::ReadFile(path, table));
    // The span covers characters 2 to 8. The title line has a blank at 2, which is trimmed, and
    // six letters after it.
    QCOMPARE(table.columnNames, QStringList{QStringLiteral("xxxxxx")});
    QCOMPARE(table.textRows.size(), 1);
    // The data text starts at character 2 and fills all seven places: "1.5" and four letters,
    // which is no number.
    QCOMPARE(table.textRows.first().first(), QStringLiteral("1.5xxxx"));
    QCOMPARE(LogNumericText(table), QStringLiteral("0"));
}

QTEST_GUILESS_MAIN(TestLogTable)
#include "tst_logtable.moc"
