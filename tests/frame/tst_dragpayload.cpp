// The drag data of dragged analysis items: what the analysis data dock
// writes reads back, and bytes from elsewhere (another kind of payload,
// garbage, cut-off streams, absurd counts) read as nothing without a large
// allocation. The selectables reader that ignores the marker takes the rows
// of every dock.

#include "frame/itempanelpayload.h"

#include <QDataStream>
#include <QIODevice>
#include <QtTest>

namespace
{
// Hand-laid bytes: a marker and lists of a count and qint64 values, the
// count written as given, so that it may lie.
QByteArray LaidPayloadBytes(qint64 marker, const QList<QPair<qint32, QVector<qint64>>> &lists)
{
    // The marker takes 8 bytes, a count 4 and a value 8, with no overall length in front, so a
    // marker with the list {1, {4}} is 20 bytes.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << marker;
    for (const auto &list : lists) {
        out << list.first;
        for (const qint64 value : list.second)
            out << value;
    }
    return bytes;
}

// These 24 bytes open a selectables payload. The tests append LaidPayloadBytes(...).mid(8), which
// drops that call's own 8-byte marker and leaves just the lists, so the marker given there has no
// effect.
QByteArray PayloadHeader(qint64 marker, qint64 viewerId, qint64 simulationId)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << marker << viewerId << simulationId;
    return bytes;
}
} // namespace

class TestDragPayload : public QObject
{
    Q_OBJECT

private slots:
    void analysisItemsRoundTrip_data();
    void analysisItemsRoundTrip();
    void analysisItemsRefused_data();
    void analysisItemsRefused();
    void selectablesOfAnyMarker_data();
    void selectablesOfAnyMarker();
    void selectablesWriterLaysTheReadersBytes();
};

void TestDragPayload::analysisItemsRoundTrip_data()
{
    QTest::addColumn<QVector<qint64>>("ids");
    QTest::newRow("rows with and without an item") << QVector<qint64>{5, -1, 7};
    QTest::newRow("no rows") << QVector<qint64>{};
}

void TestDragPayload::analysisItemsRoundTrip()
{
    QFETCH(QVector<qint64>, ids);
    const QByteArray bytes = WriteAnalysisItemsPayload(ids);
    // The marker, the count and the values, big-endian.
    QCOMPARE(bytes, LaidPayloadBytes(-2, {{qint32(ids.size()), ids}}));
    // The 99 must be gone afterwards: the reader replaces the contents of the vector, also when
    // the payload has no rows.
    QVector<qint64> read{99};
    QVERIFY(ReadAnalysisItemsPayload(bytes, read));
    QCOMPARE(read, ids);
}

void TestDragPayload::analysisItemsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("garbage") << QByteArray("not a payload at all");
    QTest::newRow("marker only") << LaidPayloadBytes(-2, {});
    QTest::newRow("selectables marker") << LaidPayloadBytes(-1, {{1, {4}}});
    // 2^31-1 values of 8 bytes would be about 16 GiB, so the count has to be checked against the
    // bytes present before space is reserved.
    QTest::newRow("count 2^31-1 without values") << LaidPayloadBytes(-2, {{qint32(0x7FFFFFFF), {}}});
    // As a qint32 this bit pattern is -2^31.
    QTest::newRow("negative count") << LaidPayloadBytes(-2, {{qint32(0x80000000), {}}});
    QTest::newRow("count past the values") << LaidPayloadBytes(-2, {{3, {1, 2}}});
    // The whole payload is 20 bytes; without the last 3 the value has 5 of its 8 bytes.
    QTest::newRow("value cut off") << LaidPayloadBytes(-2, {{1, {1}}}).chopped(3);
    QTest::newRow("selectables payload") << WriteItemPanelPayload({1, 2, {3}, {8}, {11}});
}

void TestDragPayload::analysisItemsRefused()
{
    QFETCH(QByteArray, bytes);
    // A refused payload must leave the caller's vector as it was, so the 42 has to survive.
    QVector<qint64> read{42};
    QVERIFY(!ReadAnalysisItemsPayload(bytes, read));
    QCOMPARE(read, QVector<qint64>{42});
}

void TestDragPayload::selectablesOfAnyMarker_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<qint64>("marker");
    QTest::addColumn<bool>("treeReads");

    QTest::newRow("item tree") << WriteItemPanelPayload({3, 4, {1, 2}, {8, 8}, {11, 12}}) << true << qint64(-1)
                               << true;
    // The marker is handed back for the caller to judge, so 0 is readable here, while the tree's
    // reader, which takes -1, refuses the same bytes.
    QTest::newRow("zone dock") << PayloadHeader(0, 3, 4) + LaidPayloadBytes(1, {{1, {2}}, {1, {8}}, {1, {11}}}).mid(8) << true
                               << qint64(0) << false;
    QTest::newRow("phantom table") << PayloadHeader(57, 3, 4) + LaidPayloadBytes(1, {{1, {2}}, {1, {8}}, {1, {11}}}).mid(8) << true
                                   << qint64(57) << false;
    QTest::newRow("phantom table written") << WriteSelectablesPayload({3, 4, {2, 5}, {128, 512}, {11, -1}}, 1)
                                           << true << qint64(1) << false;
    // Laid over the selectables layout, these 28 bytes leave 4 after the header. They would read
    // as a count of 6 with no values behind it.
    QTest::newRow("analysis items") << WriteAnalysisItemsPayload({5, 6}) << false << qint64(0) << false;
    QTest::newRow("huge count") << PayloadHeader(-1, 3, 4) + LaidPayloadBytes(0, {{qint32(0x7FFFFFFF), {}}}).mid(8) << false
                                << qint64(0) << false;
    // Lists of 1, 0 and 1 entries cannot be matched up into rows, though each is complete in
    // itself.
    QTest::newRow("unequal lists") << PayloadHeader(-1, 3, 4) + LaidPayloadBytes(0, {{1, {1}}, {0, {}}, {1, {11}}}).mid(8)
                                   << false << qint64(0) << false;
}

void TestDragPayload::selectablesOfAnyMarker()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, readable);
    QFETCH(qint64, marker);
    QFETCH(bool, treeReads);

    SItemPanelPayload payload;
    qint64 readMarker = 0;
    QCOMPARE(ReadSelectablesPayload(bytes, payload, readMarker), readable);
    // The marker and the ids are compared for readable bytes; nothing is expected of them after a
    // refusal.
    if (readable) {
        QCOMPARE(readMarker, marker);
        QCOMPARE(payload.viewerId, qint64(3));
        QCOMPARE(payload.simulationId, qint64(4));
        QCOMPARE(payload.selectableIds.size(), payload.itemIds.size());
    }
    SItemPanelPayload tree;
    QCOMPARE(ReadItemPanelPayload(bytes, tree), treeReads);
}

void TestDragPayload::selectablesWriterLaysTheReadersBytes()
{
    const QByteArray laid = PayloadHeader(57, 3, 4) + LaidPayloadBytes(1, {{1, {2}}, {1, {8}}, {1, {11}}}).mid(8);
    // Comparing with hand-laid bytes pins the format itself, which a round trip cannot do: a
    // writer and a reader changed together would still agree.
    QCOMPARE(WriteSelectablesPayload({3, 4, {2}, {8}, {11}}, 57), laid);
    // The tree's writer is the same layout under its own marker.
    QCOMPARE(WriteItemPanelPayload({3, 4, {2}, {8}, {11}}),
             PayloadHeader(-1, 3, 4) + LaidPayloadBytes(1, {{1, {2}}, {1, {8}}, {1, {11}}}).mid(8));
}

QTEST_GUILESS_MAIN(TestDragPayload)
#include "tst_dragpayload.moc"
