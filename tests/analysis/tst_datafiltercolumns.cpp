// The column operations a data filter derives from its kind's columns:
// numeric and text columns, names and icons, values over the whole table,
// value ranges and the texts of values, subjects and the header column.

#include "../core/plaindoubles.h"
#include "datafilterdoubles.h"
#include "frame/selectablemanager.h"

#include <QtTest>

#include <cfloat>
#include <limits>

namespace
{
// The rows that use NaN compare only the range or text derived from it, because NaN is unequal
// even to itself and a direct value check would fail.
const double kColumnNaN = std::numeric_limits<double>::quiet_NaN();

// A selectable with the two texts the item tree shows.
class CTextSelectable : public CPlainSelectable
{
public:
    // The object stays registered for exactly as long as it lives, so a test keeps it in scope
    // around the lookups. Id, simulation and viewer are what the subject rows vary or match
    // against.
    CTextSelectable(qint64 id, qint64 simulationId, qint64 viewerId, const QString &first, const QString &second)
        : CPlainSelectable(id, simulationId, viewerId, -1, 1), m_texts{first, second}
    {
        // Registering in the body, after m_texts is set, means the manager lists the object only
        // once its texts can be read.
        CSelectableManager::Instance()->AddSelectable(this);
    }
    // Leaves the manager's list before the memory goes; otherwise the next data row would add a
    // second object with the same id beside a dangling pointer.
    ~CTextSelectable() override { CSelectableManager::Instance()->DeleteSelectable(this, false); }
    // QStringList::value gives an empty string for an index outside the list, so a column other
    // than 0 or 1 has no text instead of failing.
    QString GetColumnText(qint64 column) const override { return m_texts.value(int(column)); }

private:
    QStringList m_texts;
};

// Builds a filter with the single column 0 and one sample per value. The caller owns the result;
// the tests hold it in a QScopedPointer.
CTableDataFilter *OneColumnFilter(const QVector<double> &values)
{
    auto *filter = new CTableDataFilter;
    filter->AddColumn(0, QStringLiteral("Values"), values);
    filter->SetTable(values.size());
    return filter;
}
} // namespace

class TestDataFilterColumns : public QObject
{
    Q_OBJECT

private slots:
    void numericAndTextColumns();
    void namesAndIcons();
    void noSamples();
    void columnRange_data();
    void columnRange();
    void onlyRemainingSamples();
    void valueTexts_data();
    void valueTexts();
    void subjectTexts_data();
    void subjectTexts();
    void headerText_data();
    void headerText();
};

void TestDataFilterColumns::numericAndTextColumns()
{
    CTableDataFilter filter;
    filter.SetColumnIds({999999, -8, 0, -16});
    // Both lists keep the order of the ids given: -8 comes before 0 here, and 999999 before -16 in
    // the text list.
    QCOMPARE(filter.GetNumericColumnIds(), (QVector<qint64>{-8, 0}));
    QCOMPARE(filter.GetTextColumnIds(), (QVector<qint64>{999999, -16}));
    // Each of the two lists costs a single read of the kind's ids. This is checked before the
    // IsNumericColumn calls so that they cannot blur the count.
    QCOMPARE(filter.idReads, 2);
    // Ids such as 17 and -17 were not given to SetColumnIds, so the answer depends on the id alone
    // and not on whether the filter has that column.
    for (qint64 column : {-8, -9, -10, 0, 17, -17})
        QVERIFY(filter.IsNumericColumn(column));
    QVERIFY(!filter.IsNumericColumn(DataFilterColumn::FilterType));
    QVERIFY(!filter.IsNumericColumn(DataFilterColumn::Subject));
}

void TestDataFilterColumns::namesAndIcons()
{
    CTableDataFilter filter;
    filter.AddColumn(-8, QStringLiteral("Time Index"), {});
    filter.AddColumn(3, QStringLiteral("Pressure"), {});
    filter.AddColumn(999999, QStringLiteral("Filter Type"), {});
    // Names follow the order in which the columns were added, not the order of their ids.
    QCOMPARE(filter.GetColumnNames(), (QStringList{"Time Index", "Pressure", "Filter Type"}));
    QCOMPARE(filter.GetColumnIcons().size(), 3);
    // One read for the names and one for the icons, whatever the number of columns.
    QCOMPARE(filter.idReads, 2);
}

void TestDataFilterColumns::noSamples()
{
    CTableDataFilter filter;
    filter.AddColumn(0, QStringLiteral("Values"), {});
    QVERIFY(filter.GetColumnValues(0, false).isEmpty());
    // The range asked for holds the first and last sample, both included. With a count of 0 the
    // last is -1, which makes it an empty range.
    QCOMPARE(filter.lastRange, QPoint(0, -1));
    // Without any value to measure, the range falls back to 0 to 1, so a caller still gets a range
    // of nonzero width.
    QCOMPARE(filter.GetColumnRange(0, false), QPointF(0.0, 1.0));
    QVERIFY(filter.GetColumnTexts(0, true).isEmpty());
    QCOMPARE(filter.lastRange, QPoint(0, -1));
}

void TestDataFilterColumns::columnRange_data()
{
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<QPointF>("range");

    // 999999 stands for an unset value and must not become the maximum: only 1.5 and -2 count,
    // which gives -2 to 1.5.
    QTest::newRow("unset value left out") << QVector<double>{1.5, 999999.0, -2.0} << QPointF(-2.0, 1.5);
    QTest::newRow("only unset values") << QVector<double>{999999.0, 999999.0} << QPointF(0.0, 1.0);
    QTest::newRow("largest double left out") << QVector<double>{DBL_MAX, 3.0} << QPointF(3.0, 3.0);
    // The exclusion of the largest double is one-sided: its negative counterpart is an ordinary
    // value and becomes both bounds.
    QTest::newRow("lowest double counted") << QVector<double>{-DBL_MAX} << QPointF(-DBL_MAX, -DBL_MAX);
    QTest::newRow("NaN left out") << QVector<double>{kColumnNaN, 5.0, 2.0} << QPointF(2.0, 5.0);
    QTest::newRow("only NaN") << QVector<double>{kColumnNaN} << QPointF(0.0, 1.0);
    QTest::newRow("one value") << QVector<double>{7.0} << QPointF(7.0, 7.0);
}

void TestDataFilterColumns::columnRange()
{
    QFETCH(QVector<double>, values);
    QFETCH(QPointF, range);
    QScopedPointer<CTableDataFilter> filter(OneColumnFilter(values));
    const QPointF found = filter->GetColumnRange(0, false);
    QCOMPARE(found.x(), range.x());
    QCOMPARE(found.y(), range.y());
}

void TestDataFilterColumns::onlyRemainingSamples()
{
    QScopedPointer<CTableDataFilter> filter(OneColumnFilter({4.0, -1.0, 9.0, 2.0, 999999.0}));
    filter->KeepSamples({0, 3, 4}, false);
    // Samples 0, 3 and 4 remain. The unset value at sample 4 is still handed out here; it is the
    // range that skips it.
    QCOMPARE(filter->GetColumnValues(0, true), (QVector<double>{4.0, 2.0, 999999.0}));
    QCOMPARE(filter->GetColumnValues(0, false).size(), 5);
    QCOMPARE(filter->lastRange, QPoint(0, 4));
    // Of the remaining 4, 2 and 999999 only the first two count, so the bounds are 2 and 4. Over
    // the whole table -1 and 9 come back in.
    QCOMPARE(filter->GetColumnRange(0, true), QPointF(2.0, 4.0));
    QCOMPARE(filter->GetColumnRange(0, false), QPointF(-1.0, 9.0));
    QCOMPARE(filter->GetColumnTexts(0, true), (QStringList{"4", "2", "-"}));
    // The sample range includes both ends. Samples 1 and 2 were filtered out above, yet they are
    // returned because the last argument asks for all samples.
    QCOMPARE(filter->GetColumnTextsInRange(0, QPoint(1, 2), false), (QStringList{"-1", "9"}));
}

void TestDataFilterColumns::valueTexts_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("short form") << 1.5 << QStringLiteral("1.5");
    QTest::newRow("unset") << 999999.0 << QStringLiteral("-");
    QTest::newRow("negative") << -2.0 << QStringLiteral("-2");
    // Six significant digits are kept, so a million needs the exponent form while 123456 is
    // written out in full.
    QTest::newRow("a million") << 1e6 << QStringLiteral("1e+06");
    QTest::newRow("six digits") << 123456.0 << QStringLiteral("123456");
    QTest::newRow("seven digits") << 1234567.0 << QStringLiteral("1.23457e+06");
    QTest::newRow("just below unset") << 999998.0 << QStringLiteral("999998");
    QTest::newRow("small") << 0.0001 << QStringLiteral("0.0001");
    // The exponent form starts below 0.0001, the usual limit of the short number format.
    QTest::newRow("smaller") << 0.00001 << QStringLiteral("1e-05");
    QTest::newRow("NaN") << kColumnNaN << QStringLiteral("nan");
}

void TestDataFilterColumns::valueTexts()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    // The value sits at sample 1 of column 0, so a swap of the sample and column arguments of
    // GetText would not go unnoticed.
    QScopedPointer<CTableDataFilter> filter(OneColumnFilter({0.0, value}));
    QCOMPARE(filter->GetText(1, 0), text);
    QCOMPARE(filter->GetColumnTexts(0, false), (QStringList{"0", text}));
    // A sample the column does not have.
    QCOMPARE(filter->GetText(5, 0), QStringLiteral("-"));
}

void TestDataFilterColumns::subjectTexts_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("a selectable") << 41.0 << QStringLiteral("Wall Block 1");
    // The column stores ids as doubles; 41.75 is cut to 41 and still finds the wall.
    QTest::newRow("fraction truncated") << 41.75 << QStringLiteral("Wall Block 1");
    // Id 42 is registered, but for viewer 7, while the filter belongs to viewer 6.
    QTest::newRow("another viewer's") << 42.0 << QStringLiteral("-");
    QTest::newRow("no such selectable") << 43.0 << QStringLiteral("-");
    QTest::newRow("unset") << 999999.0 << QStringLiteral("-");
    QTest::newRow("NaN") << kColumnNaN << QStringLiteral("-");
    // 1e300 does not fit a qint64 and converting it would be undefined behaviour, so such a value
    // has to be turned away before the cast.
    QTest::newRow("beyond any id") << 1e300 << QStringLiteral("-");
}

void TestDataFilterColumns::subjectTexts()
{
    QFETCH(double, value);
    QFETCH(QString, text);

    const CTextSelectable wall(41, 1, 6, QStringLiteral("Wall"), QStringLiteral("Block 1"));
    const CTextSelectable elsewhere(42, 1, 7, QStringLiteral("Inlet"), QStringLiteral("Block 2"));
    CTableDataFilter filter(1);
    filter.SetViewerId(6);
    filter.AddColumn(DataFilterColumn::Subject, QStringLiteral("Subject"), {value});
    filter.SetTable(1);
    QCOMPARE(filter.GetText(0, DataFilterColumn::Subject), text);
    QCOMPARE(filter.GetColumnTexts(DataFilterColumn::Subject, false), QStringList{text});
}

void TestDataFilterColumns::headerText_data()
{
    // The type travels as an int because the last two rows, 9 and -1, are not types in the list.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");

    QTest::newRow("force integration") << int(DataFilter_ForceIntegration) << QStringLiteral("Force / Moment Integration");
    QTest::newRow("coordinate line") << int(DataFilter_CoordinateLine) << QStringLiteral("Computational Line");
    // A listed type may have an empty name; that differs from the dash, which marks a type outside
    // the list.
    QTest::newRow("solution") << int(DataFilter_Solution) << QString();
    QTest::newRow("time history") << int(DataFilter_TimeHistory) << QStringLiteral("Time History");
    QTest::newRow("beyond the list") << 9 << QStringLiteral("-");
    QTest::newRow("negative") << -1 << QStringLiteral("-");
}

void TestDataFilterColumns::headerText()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    CTableDataFilter filter(1, DataFilterType_e(type));
    filter.SetTable(3);
    QCOMPARE(filter.GetText(2, DataFilterColumn::FilterType), text);
    // The column's texts format the values the kind gives for it.
    QCOMPARE(filter.GetColumnTexts(DataFilterColumn::FilterType, false), (QStringList{"-", "-", "-"}));
}

QTEST_MAIN(TestDataFilterColumns)
#include "tst_datafiltercolumns.moc"
