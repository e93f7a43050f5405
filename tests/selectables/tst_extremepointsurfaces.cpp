// An extreme point over surfaces of a real block with a linear field: the
// overall minimum and maximum at the expected corners, the point drawables
// there, and a moved surface searched again through its announcement.
#include "../drawables/surfaceblockfixture.h"
#include "surfaceselectabledoubles.h"

#include "drawables/pointdrawable.h"
#include "frame/framedocumenthost.h"
#include "frame/selectablemanager.h"
#include "selectables/extremepointselectable.h"

#include <QtTest>

namespace
{
const qint64 kViewer = 83;
const qint64 kBlock = 1;
const qint64 kSurfaceMask = 8;
const IVector3D kDims(3, 4, 5);

DVector3D Unit(qint64 i, qint64 j, qint64 k)
{
    return DVector3D(double(i - 1), double(j - 1), double(k - 1));
}

// Grows along every direction, so each face has its extremes at corners.
double Linear(qint64 i, qint64 j, qint64 k)
{
    return double(i) + 2.0 * double(j) + 3.0 * double(k);
}
} // namespace

class TestExtremePointSurfaces : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cornersOfTwoFaces();

private:
    CFrameDocumentHost m_host;
};

void TestExtremePointSurfaces::initTestCase()
{
    DocumentHost::Install(&m_host);
    qRegisterMetaType<ISelectable *>();
}

void TestExtremePointSurfaces::cornersOfTwoFaces()
{
    CSurfaceBlockFixture block(kViewer);
    QVERIFY(block.IsValid());
    block.Simulation()->AddBlockItem(kBlock, kDims, QStringLiteral("block"))->SetGridType(1);
    QVERIFY(block.AddGrid(kBlock, kDims, Unit) >= 0);
    const QVector<qint64> fields =
        block.AddFields(kBlock, kDims, {{QStringLiteral("s"), VariableLocation_Vertex, false, Linear}});
    QCOMPARE(fields.size(), 1);

    // I-min (i = 1) and J-max (j = 4).
    CTestSurfaceSelectable iMin(kSurfaceMask, block.SimulationId(), kViewer, kBlock, 0, true);
    CTestSurfaceSelectable jMax(kSurfaceMask, block.SimulationId(), kViewer, kBlock, 3, true);
    CExtremePointSelectable point(8192, block.SimulationId(), kViewer, -1, true);
    point.SetExtremeVariable(fields.first());
    point.SetSubjects({iMin.GetSelectableId(), jMax.GetSelectableId()});

    QCOMPARE(point.FindExtremeSubject(0), 0);
    QCOMPARE(point.FindExtremeSubject(1), 1);
    QCOMPARE(point.GetExtremeValue(0), Linear(1, 1, 1));
    QCOMPARE(point.GetExtremeValue(1), Linear(3, 4, 5));
    QCOMPARE(point.GetExtremeSubjectId(0), iMin.GetSelectableId());
    QCOMPARE(point.GetExtremeSubjectId(1), jMax.GetSelectableId());
    QCOMPARE(point.GetMinPointDrawable()->GetPoint(), Unit(1, 1, 1));
    QCOMPARE(point.GetMaxPointDrawable()->GetPoint(), Unit(3, 4, 5));
    QVERIFY(!point.GetMinPointDrawable()->IsForceInvisible());
    QVERIFY(!point.GetMaxPointDrawable()->IsForceInvisible());

    // Moving J-max down to j = 2 announces it, and it alone is searched again:
    // the largest value is now on I-min, at j = 4.
    jMax.SetPosition(1, 2);
    QCOMPARE(point.FindExtremeSubject(1), 0);
    QCOMPARE(point.GetExtremeValue(1), Linear(1, 4, 5));
    QCOMPARE(point.GetMaxPointDrawable()->GetPoint(), Unit(1, 4, 5));
    QCOMPARE(point.GetResults().at(1).maximum, Linear(3, 2, 5));
}

QTEST_MAIN(TestExtremePointSurfaces)
#include "tst_extremepointsurfaces.moc"
