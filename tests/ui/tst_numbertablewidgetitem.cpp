// The table cell that sorts by its number: numbers by value, two text cells
// by their texts, NaN after every number so that a sort sees one order.

#include "ui/analysis/numbertablewidgetitem.h"

#include <QTableWidget>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
// "n:<number>" or "t:<text>".
std::unique_ptr<CNumberTableWidgetItem> Cell(const QString &described)
{
    auto cell = std::make_unique<CNumberTableWidgetItem>();
    if (described.startsWith(QLatin1String("t:"))) {
        cell->SetTextCell(described.mid(2));
    } else {
        const double value = described == QLatin1String("n:nan") ? std::numeric_limits<double>::quiet_NaN()
                                                                  : described.mid(2).toDouble();
        cell->SetNumber(value);
        // The number and the shown text are set separately. sortsAColumn() reads the text back to
        // see where each number ended up.
        cell->setText(QString::number(value));
    }
    return cell;
}
} // namespace

class TestNumberTableWidgetItem : public QObject
{
    Q_OBJECT

private slots:
    void lessThan_data();
    void lessThan();
    void roles();
    void sortsAColumn();
};

void TestNumberTableWidgetItem::lessThan_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<bool>("less");

    // Compared as texts, "10" would come before "9"; this row and the next hold the order by value
    // from both sides.
    QTest::newRow("9 before 10") << "n:9" << "n:10" << true;
    QTest::newRow("10 not before 9") << "n:10" << "n:9" << false;
    QTest::newRow("negative first") << "n:-3" << "n:2" << true;
    // Equal cells must not be less than each other, since a sort needs a strict order.
    QTest::newRow("equal") << "n:2" << "n:2" << false;
    QTest::newRow("texts by text") << "t:alpha" << "t:bravo" << true;
    QTest::newRow("texts by text, reversed") << "t:bravo" << "t:alpha" << false;
    QTest::newRow("number before text") << "n:5" << "t:alpha" << true;
    QTest::newRow("text after number") << "t:alpha" << "n:5" << false;
    // A plain comparison with NaN is false both ways, which would make it look equal to every
    // number. This row and the next two pin its place at the end.
    QTest::newRow("number before NaN") << "n:1e300" << "n:nan" << true;
    QTest::newRow("NaN after number") << "n:nan" << "n:-1" << false;
    QTest::newRow("NaN and NaN") << "n:nan" << "n:nan" << false;
}

void TestNumberTableWidgetItem::lessThan()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(bool, less);
    QCOMPARE(*Cell(left) < *Cell(right), less);
}

void TestNumberTableWidgetItem::roles()
{
    CNumberTableWidgetItem cell;
    cell.SetNumber(2.5);
    cell.setText(QStringLiteral("2.500"));
    QCOMPARE(cell.text(), QStringLiteral("2.500"));
    // The number must be readable under all three roles, and setting the text afterwards must
    // leave it alone.
    for (int role : {int(Qt::UserRole), int(Qt::InitialSortOrderRole), int(Qt::StatusTipRole)})
        QCOMPARE(cell.data(role).toDouble(), 2.5);
    QCOMPARE(cell.type(), int(CNumberTableWidgetItem::Type));
    QVERIFY(!cell.IsTextCell());
    cell.SetTextCell(QStringLiteral("Wing"));
    QVERIFY(cell.IsTextCell());
    // Turning the cell into a text cell replaces 2.5 by this fixed number.
    QCOMPARE(cell.data(Qt::UserRole).toDouble(), 999999.0);
    QCOMPARE(cell.text(), QStringLiteral("Wing"));
}

void TestNumberTableWidgetItem::sortsAColumn()
{
    QTableWidget table(5, 1);
    const QStringList cells{"n:10", "n:nan", "n:9", "n:-1", "n:100"};
    for (int row = 0; row < cells.size(); ++row)
        table.setItem(row, 0, Cell(cells.at(row)).release());
    table.sortItems(0, Qt::AscendingOrder);
    QStringList texts;
    for (int row = 0; row < table.rowCount(); ++row)
        texts << table.item(row, 0)->text();
    // A sort by text would give -1, 10, 100, 9, nan instead.
    QCOMPARE(texts, (QStringList{"-1", "9", "10", "100", "nan"}));
}

QTEST_MAIN(TestNumberTableWidgetItem)
#include "tst_numbertablewidgetitem.moc"
