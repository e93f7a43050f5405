// A data filter's identity and saved bytes: the random key, the 16-byte
// reference, the common part of the bytes against hand-laid fixtures, and
// loads of cut-off or forged bytes, which must fail and change nothing.

#include "analysis/randomkey.h"
#include "bytelayout.h"
#include "cutprefixes.h"
#include "datafilterdoubles.h"

#include <QtTest>

namespace
{
// The property record of a freshly built filter of the test kind.
QByteArray FreshSheetBytes()
{
    // The qualified call bypasses the filter's own Save() and yields the property part alone,
    // which the filter stores as its first block.
    CTableDataFilter fresh;
    return fresh.CDataPropertyPack::Save();
}

// Base bytes with a sheet, save index 3, key 4242, total 2, flags, a tag,
// a kept sample and one range filter.
CByteLayout FullRecord(const QByteArray &sheet)
{
    // Six counted arrays follow the three numbers: selected flags, remaining flags, sample tags,
    // kept samples, range columns and ranges. The two flag arrays have as many entries as the
    // total of 2; the tags may be fewer. Range columns and ranges belong together by position, so
    // their counts must agree.
    CByteLayout layout;
    layout.Block(sheet).I64(3).I64(4242).I64(2);
    layout.U32(2).Flag(true).Flag(false);
    layout.U32(2).Flag(true).Flag(true);
    layout.U32(1).I64(-5);
    layout.U32(1).I64(1);
    layout.U32(1).I64(0);
    layout.U32(1).F64(1.5).F64(2.5);
    return layout;
}

// What Load may change, as text: quicker to compare than the whole bytes.
QString StateText(CTableDataFilter &filter)
{
    // A field that Load() may change belongs in this text; otherwise everyCutFails() would miss at
    // which cut it changed. The use count is included although it is not part of the saved bytes.
    QStringList parts;
    parts << QString::number(filter.GetSaveIndex()) << QString::number(filter.GetRandomKey())
          << QString::number(filter.GetTotalSamples()) << QString::number(filter.GetUseCount());
    for (bool flag : filter.SelectedFlags() + filter.RemainingFlags())
        parts << QString::number(flag);
    for (qint64 v : filter.GetSampleTags() + filter.GetKeptSamples() + filter.GetRangeFilterColumnIds())
        parts << QString::number(v);
    for (const QPointF &range : filter.GetRangeFilterRanges())
        parts << QString::number(range.x()) << QString::number(range.y());
    parts << filter.GetPropertyString(QStringLiteral("Name"), QString());
    return parts.join(QLatin1Char(' '));
}

// A filter of the test kind whose every saved field differs from the fixture.
void GiveState(CTableDataFilter &filter)
{
    // Three rows come first, because the calls below refer to the samples 0 and 2. The use count
    // of 1 lets a test tell a load that succeeded, which sets it to 0, from one that failed.
    filter.AddColumn(0, QStringLiteral("A"), {1.0, 2.0, 3.0});
    filter.SetTable(3);
    filter.SetSaveIndex(8);
    filter.SetColumnRange(0, QPointF(0.0, 9.0));
    filter.KeepSamples({0, 2}, false);
    filter.SetSampleSelected(2, true, -1);
    filter.SetPropertyValue(QStringLiteral("Name"), QStringLiteral("Before"));
    filter.IncrementUseCount();
}
} // namespace

// The filters here live on the stack and no manager is involved. Most load tests first fill a
// filter through GiveState(), so that a value taken from the bytes can be told from one that was
// left over.
class TestDataFilterBytes : public QObject
{
    Q_OBJECT

private slots:
    void randomKey_data();
    void randomKey();
    void reference();
    void isReference_data();
    void isReference();
    void freshFilterBytes();
    void loadsHandLaidBytes();
    void roundTrip();
    void everyCutFails();
    void forgedBytesFail_data();
    void forgedBytesFail();
};

// The rows fit the value times 0x7FFFFFFF, divided by 2^32 and rounded down. For 3000000000 that
// is 1499999999.3, hence 1499999999; the largest value gives 0x7FFFFFFE, so 0x7FFFFFFF itself does
// not occur.
void TestDataFilterBytes::randomKey_data()
{
    QTest::addColumn<quint32>("value");
    QTest::addColumn<qint64>("key");

    QTest::newRow("zero") << quint32(0) << qint64(0);
    QTest::newRow("one") << quint32(1) << qint64(0);
    QTest::newRow("half") << quint32(0x80000000u) << qint64(0x3FFFFFFF);
    QTest::newRow("largest") << quint32(0xFFFFFFFFu) << qint64(0x7FFFFFFE);
    QTest::newRow("some value") << quint32(3000000000u) << qint64(1499999999);
}

void TestDataFilterBytes::randomKey()
{
    QFETCH(quint32, value);
    QFETCH(qint64, key);
    // The same key is expected by three routes: the plain conversion, a draw from the fixed
    // source, and the draw a filter makes when it is constructed.
    QCOMPARE(RandomKeyFromValue(value), key);
    CFixedKeySource source(value);
    QCOMPARE(DrawRandomKey(), key);
    CTableDataFilter filter;
    QCOMPARE(filter.GetRandomKey(), key);
}

void TestDataFilterBytes::reference()
{
    {
        // The fixed source applies only within this block; the draws further down must not see it.
        CFixedKeySource source(0xFFFFFFFFu);
        CTableDataFilter filter(1, DataFilter_ForceIntegration);
        QCOMPARE(filter.GetReference(), CByteLayout().I64(5).I64(0x7FFFFFFE).Bytes());
    }
    // The process-wide generator: keys in range, and not all alike.
    QSet<qint64> keys;
    for (int i = 0; i < 64; ++i) {
        const qint64 key = DrawRandomKey();
        QVERIFY(key >= 0 && key < 0x7FFFFFFF);
        keys.insert(key);
    }
    QVERIFY(keys.size() > 1);
}

// Only the first 16 bytes count, so extra bytes after them do no harm, while anything shorter is
// refused even if the type is right.
void TestDataFilterBytes::isReference_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("its own") << CByteLayout().I64(3).I64(77).Bytes() << true;
    QTest::newRow("its own and more") << CByteLayout().I64(3).I64(77).I64(1).Bytes() << true;
    QTest::newRow("another key") << CByteLayout().I64(3).I64(78).Bytes() << false;
    QTest::newRow("another type, 8 bytes") << CByteLayout().I64(5).Bytes() << false;
    QTest::newRow("another type, same key") << CByteLayout().I64(4).I64(77).Bytes() << false;
    QTest::newRow("its type without key") << CByteLayout().I64(3).Bytes() << false;
    QTest::newRow("its type, key cut off") << CByteLayout().I64(3).I64(77).Bytes().left(12) << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestDataFilterBytes::isReference()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, accepted);
    // 155 * 0x7FFFFFFF / 2^32 is just under 77.5 and gives the key 77 that the rows use.
    CFixedKeySource source(155);
    CTableDataFilter filter(1, DataFilter_Flux);
    QCOMPARE(filter.GetRandomKey(), qint64(77));
    QCOMPARE(filter.IsReference(bytes), accepted);
}

void TestDataFilterBytes::freshFilterBytes()
{
    CFixedKeySource source(0x80000000u);
    CTableDataFilter filter;
    const QByteArray sheet = filter.CDataPropertyPack::Save();
    CByteLayout expected;
    // A new filter has the save index -1, its key and a total of 0, followed by six empty arrays.
    // That makes 4 bytes for the length of the sheet, 3 * 8 for the numbers and 6 * 4 for the
    // counts.
    expected.Block(sheet).I64(-1).I64(0x3FFFFFFF).I64(0);
    for (int i = 0; i < 6; ++i)
        expected.U32(0);
    QCOMPARE(filter.Save(), expected.Bytes());
    QCOMPARE(filter.Save().size(), 4 + sheet.size() + 24 + 24);
}

void TestDataFilterBytes::loadsHandLaidBytes()
{
    const QByteArray bytes = FullRecord(FreshSheetBytes()).Bytes();
    CTableDataFilter filter;
    GiveState(filter);
    QVERIFY(filter.Load(bytes, 1.7));

    QCOMPARE(filter.GetSaveIndex(), qint64(3));
    QCOMPARE(filter.GetRandomKey(), qint64(4242));
    QCOMPARE(filter.GetTotalSamples(), qint64(2));
    QCOMPARE(filter.SelectedFlags(), (QVector<bool>{true, false}));
    QCOMPARE(filter.RemainingFlags(), (QVector<bool>{true, true}));
    QCOMPARE(filter.GetSampleTags(), QVector<qint64>{-5});
    QCOMPARE(filter.GetSampleTag(0), qint64(-5));
    // Only one tag is stored for two samples; a sample past the end of the tags reads as 0.
    QCOMPARE(filter.GetSampleTag(1), qint64(0));
    QCOMPARE(filter.GetKeptSamples(), QVector<qint64>{1});
    QCOMPARE(filter.GetRangeFilterColumnIds(), QVector<qint64>{0});
    QCOMPARE(filter.GetRangeFilterRanges(), QVector<QPointF>{QPointF(1.5, 2.5)});
    QCOMPARE(filter.GetUseCount(), qint64(0));
    // The sheet of a fresh filter: the name given before is gone.
    QCOMPARE(filter.GetPropertyString(QStringLiteral("Name"), QStringLiteral("-")), QStringLiteral("-"));
    QCOMPARE(filter.Save(), bytes);
}

void TestDataFilterBytes::roundTrip()
{
    CTableDataFilter original;
    GiveState(original);
    original.SetPropertyColor(QStringLiteral("SeriesColor7"), QColor(9, 8, 7));
    const QByteArray bytes = original.Save();

    CTableDataFilter restored;
    // A count of 1 before the load makes the 0 at the end meaningful.
    restored.IncrementUseCount();
    QVERIFY(restored.Load(bytes, 1.7));
    QCOMPARE(restored.Save(), bytes);
    QCOMPARE(restored.GetRandomKey(), original.GetRandomKey());
    QCOMPARE(restored.GetReference(), original.GetReference());
    QCOMPARE(restored.GetSelectedSamples(), QVector<qint64>{2});
    QCOMPARE(restored.GetKeptSamples(), (QVector<qint64>{0, 2}));
    QCOMPARE(restored.GetRangeFilterRanges(), QVector<QPointF>{QPointF(0.0, 9.0)});
    QCOMPARE(restored.GetPropertyString(QStringLiteral("Name"), QString()), QStringLiteral("Before"));
    QCOMPARE(restored.GetPropertyColor(QStringLiteral("SeriesColor7"), Qt::black), QColor(9, 8, 7));
    QCOMPARE(restored.GetUseCount(), qint64(0));
}

// A cut at the very last byte must still leave the filter as it was, so Load() has to read and
// check everything before it assigns the first field.
void TestDataFilterBytes::everyCutFails()
{
    const QByteArray bytes = FullRecord(FreshSheetBytes()).Bytes();
    CTableDataFilter filter;
    GiveState(filter);
    const QByteArray before = filter.Save();
    const QString state = StateText(filter);
    CCutPrefixes cuts(bytes);
    for (int cut = 0; cut < bytes.size(); ++cut) {
        QVERIFY2(!filter.Load(cuts.Prefix(cut), 1.7), qPrintable(QStringLiteral("cut at %1").arg(cut)));
        QVERIFY2(StateText(filter) == state, qPrintable(QStringLiteral("changed by the cut at %1").arg(cut)));
    }
    QCOMPARE(filter.Save(), before);
    // The complete bytes do load into the same filter, so the failures above came from the cuts.
    // The check after it shows that StateText() does notice a load.
    QVERIFY(filter.Load(bytes, 1.7));
    QVERIFY(StateText(filter) != state);
}

void TestDataFilterBytes::forgedBytesFail_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray sheet = FreshSheetBytes();
    // Gives the sheet and the three numbers; each row that uses it appends its own arrays.
    const auto head = [&sheet](qint64 total) {
        CByteLayout layout;
        layout.Block(sheet).I64(3).I64(4242).I64(total);
        return layout;
    };
    // mid(4) drops the true length of the sheet, so only that field differs from a good record.
    QTest::newRow("sheet length past the end")
        << CByteLayout().U32(0x7FFFFFF0u).Bytes() + FullRecord(sheet).Bytes().mid(4);
    // QDataStream writes this length for a null QByteArray. The rest of the record is complete, so
    // the missing sheet alone must make the load fail.
    QTest::newRow("null sheet") << CByteLayout().U32(0xFFFFFFFFu).I64(3).I64(4242).I64(0).U32(0).U32(0).U32(0)
                                          .U32(0).U32(0).U32(0).Bytes();
    // The block length matches the shortened sheet, so the fault lies inside the sheet and only
    // reading its properties can find it.
    QTest::newRow("cut-off sheet") << FullRecord(sheet.left(sheet.size() - 3)).Bytes();
    QTest::newRow("selected flags beyond the bytes") << head(0).U32(0x7FFFFFFFu).Flag(true).Bytes();
    QTest::newRow("remaining count of -1") << head(0).U32(0).U32(0xFFFFFFFFu).Bytes();
    // 0x20000000 tags of 8 bytes make 2^32 bytes, which is 0 in 32 bits, so a size computed that
    // way would seem to fit.
    QTest::newRow("tags beyond the bytes")
        << head(0).U32(0).U32(0).U32(0x20000000u).I64(1).U32(0).U32(0).U32(0).Bytes();
    QTest::newRow("kept beyond the bytes") << head(0).U32(0).U32(0).U32(0).U32(3).I64(1).I64(2).Bytes();
    QTest::newRow("ranges beyond the bytes")
        << head(0).U32(0).U32(0).U32(0).U32(0).U32(1).I64(4).U32(1).F64(1.0).Bytes();
    QTest::newRow("a range without its column")
        << head(0).U32(0).U32(0).U32(0).U32(0).U32(0).U32(1).F64(1.0).F64(2.0).Bytes();
    QTest::newRow("a column without its range")
        << head(0).U32(0).U32(0).U32(0).U32(0).U32(1).I64(4).U32(0).Bytes();
    // The total of 3 needs an entry in both flag arrays for each sample. Here the selected flags
    // have only two; the next row does the same to the remaining flags.
    QTest::newRow("total beyond the selected flags")
        << head(3).U32(2).Flag(false).Flag(false).U32(3).Flag(true).Flag(true).Flag(true).U32(0).U32(0).U32(0).U32(0)
               .Bytes();
    QTest::newRow("total beyond the remaining flags")
        << head(3).U32(3).Flag(false).Flag(false).Flag(false).U32(2).Flag(true).Flag(true).U32(0).U32(0).U32(0).U32(0)
               .Bytes();
    QTest::newRow("huge total") << head(qint64(1) << 40).U32(0).U32(0).U32(0).U32(0).U32(0).U32(0).Bytes();
    QTest::newRow("negative total") << head(-2).U32(0).U32(0).U32(0).U32(0).U32(0).U32(0).Bytes();
}

void TestDataFilterBytes::forgedBytesFail()
{
    QFETCH(QByteArray, bytes);
    CTableDataFilter filter;
    GiveState(filter);
    const QByteArray before = filter.Save();
    QVERIFY(!filter.Load(bytes, 1.7));
    QCOMPARE(filter.Save(), before);
    // The use count is not part of the saved bytes, so the comparison above cannot show whether
    // the failed load reset it.
    QCOMPARE(filter.GetUseCount(), qint64(1));
}

QTEST_MAIN(TestDataFilterBytes)
#include "tst_datafilterbytes.moc"
