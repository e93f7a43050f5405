// The ISO surface's and the point cloud's records around the base record,
// and the point cloud's JSON point list.

#include "doubles/bytelayout.h"
#include "doubles/testdrawable.h"

#include "drawables/kindrecords.h"

#include <QtTest>

// Expected bytes are laid out by hand with CByteLayout, so a mistake made alike in saving and
// reading still shows. The remaining tests feed the readers cut, inconsistent or nested input.
class TestKindRecords : public QObject
{
    Q_OBJECT

private slots:
    void isoSurfaceRecordMatchesTheLayout();
    void pointCloudRecordMatchesTheLayout();
    void cutRecordsFillNothing();
    void pointCountBeyondTheBytesLeft_data();
    void pointCountBeyondTheBytesLeft();
    void nestedBaseRecordLoads();
    void pointListJson();
};

void TestKindRecords::isoSurfaceRecordMatchesTheLayout()
{
    const QByteArray base("base record");
    // The null variable is written as its own marker, distinct from an empty array, and must come
    // back null over the stale content.
    const QByteArray record = SaveIsoSurfaceRecord(base, QByteArray(), 0.5);
    QCOMPARE(record.toHex(), CByteLayout().Bytes(base).NullBytes().Double(0.5).Get().toHex());

    QByteArray readBase, variable("stale");
    double value = 0.0;
    QVERIFY(ReadIsoSurfaceRecord(record, readBase, variable, value));
    QCOMPARE(readBase, base);
    QVERIFY(variable.isNull());
    QCOMPARE(value, 0.5);
}

// The layout is the base record, a 32-bit count and three doubles per point.
void TestKindRecords::pointCloudRecordMatchesTheLayout()
{
    const QByteArray base("base");
    const QVector<DVector3D> points = {DVector3D(1, 2, 3), DVector3D(-4, 5.5, 6)};
    const QByteArray record = SavePointCloudRecord(base, points);
    const QByteArray expected =
        CByteLayout().Bytes(base).Int32(2).Double(1).Double(2).Double(3).Double(-4).Double(5.5).Double(6).Get();
    QCOMPARE(record.toHex(), expected.toHex());

    QByteArray readBase;
    QVector<DVector3D> read;
    QVERIFY(ReadPointCloudRecord(record, readBase, read));
    QCOMPARE(readBase, base);
    QCOMPARE(read.size(), 2);
    QCOMPARE(read.at(1).y, 5.5);
}

void TestKindRecords::cutRecordsFillNothing()
{
    const QByteArray iso = SaveIsoSurfaceRecord(QByteArray("base"), QByteArray("variable"), 2.0);
    // Tries each length short of the full record. The readers may write to their outputs only once
    // everything has been read, or a cut near the end would leave base changed.
    for (int size = 0; size < iso.size(); ++size) {
        QByteArray base("kept"), variable("kept");
        double value = 7.0;
        QVERIFY2(!ReadIsoSurfaceRecord(iso.left(size), base, variable, value), qPrintable(QString::number(size)));
        QCOMPARE(base, QByteArray("kept"));
        QCOMPARE(variable, QByteArray("kept"));
        QCOMPARE(value, 7.0);
    }
    const QByteArray cloud = SavePointCloudRecord(QByteArray("base"), {DVector3D(1, 2, 3), DVector3D(4, 5, 6)});
    for (int size = 0; size < cloud.size(); ++size) {
        QByteArray base("kept");
        QVector<DVector3D> points = {DVector3D(9, 9, 9)};
        QVERIFY2(!ReadPointCloudRecord(cloud.left(size), base, points), qPrintable(QString::number(size)));
        QCOMPARE(base, QByteArray("kept"));
        QCOMPARE(points.size(), 1);
    }
}

// A count of 3 needs 72 bytes where 48 are laid. The count has to be checked against the bytes
// left before it sizes anything: 0x7fffffff points would ask for some 51 GB.
void TestKindRecords::pointCountBeyondTheBytesLeft_data()
{
    QTest::addColumn<qint32>("count");
    QTest::addColumn<int>("pointsLaid");
    QTest::newRow("one more than laid") << 3 << 2;
    QTest::newRow("negative") << -1 << 0;
    QTest::newRow("huge") << 0x7fffffff << 1;
}

void TestKindRecords::pointCountBeyondTheBytesLeft()
{
    QFETCH(qint32, count);
    QFETCH(int, pointsLaid);
    CByteLayout layout;
    layout.Bytes("base").Int32(count);
    for (int i = 0; i < pointsLaid; ++i)
        layout.Double(1).Double(2).Double(3);
    QByteArray base;
    QVector<DVector3D> points;
    QVERIFY(!ReadPointCloudRecord(layout.Get(), base, points));
    QVERIFY(points.isEmpty());
}

// The base record travels as opaque bytes, so what SaveState wrote must load unchanged after the
// round trip.
void TestKindRecords::nestedBaseRecordLoads()
{
    CTestDrawable written;
    written.SetContourCount(5);
    const QByteArray record = SavePointCloudRecord(written.SaveState(), {DVector3D(1, 1, 1)});
    QByteArray base;
    QVector<DVector3D> points;
    QVERIFY(ReadPointCloudRecord(record, base, points));
    CTestDrawable read;
    QVERIFY(read.LoadState(base, 1.0));
    QCOMPARE(read.GetContourCount(), qint64(5));
}

void TestKindRecords::pointListJson()
{
    const QVector<DVector3D> points = {DVector3D(1, 2, 3), DVector3D(4, 5, 6)};
    const QJsonArray array = PointListToJson(points);
    QCOMPARE(array, QJsonArray({QJsonArray({1.0, 2.0, 3.0}), QJsonArray({4.0, 5.0, 6.0})}));
    // An entry that is not three numbers becomes a zero point and is not dropped, so later points
    // keep their index. The pair [1, 2] gives x = 0, not 1.
    const QVector<DVector3D> read = PointListFromJson(QJsonArray({QJsonArray({1.0, 2.0}), array.at(1), 3.0}));
    QCOMPARE(read.size(), 3);
    QCOMPARE(read.at(0).x, 0.0);
    QCOMPARE(read.at(1).z, 6.0);
    QCOMPARE(read.at(2).y, 0.0);
}

QTEST_MAIN(TestKindRecords)
#include "tst_kindrecords.moc"
