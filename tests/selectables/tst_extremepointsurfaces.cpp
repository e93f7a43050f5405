// An extreme point over surfaces and a coordinate surface of a real block
// with a linear field: the overall minimum and maximum at the expected
// places, the point drawables there, and a moved surface searched again
// through its announcement.
#include "../drawables/surfaceblockfixture.h"
#include "selectabledoubles.h"
#include "surfaceselectabledoubles.h"

#include "drawables/pointdrawable.h"
#include "frame/framedocumenthost.h"
#include "frame/selectablemanager.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/extremepointselectable.h"
#include "selectables/planeintersector.h"

#include <QtTest>

namespace
{
const qint64 kExtremePointSurfacesViewer = 83;
const qint64 kExtremePointSurfacesBlock = 1;
const qint64 kSurfaceMask = 8;
const IVector3D kExtremePointSurfacesDims(3, 4, 5);

DVector3D Unit(qint64 i, qint64 j, qint64 k)
{
    return DVector3D(double(i - 1), double(j - 1), double(k - 1));
}

// Grows along every direction, so each face has its extremes at corners.
double ExtremePointSurfacesLinear(qint64 i, qint64 j, qint64 k)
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
    void facesAndACoordinateSurface();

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
    CSurfaceBlockFixture block(kExtremePointSurfacesViewer);
    QVERIFY(block.IsValid());
    block.Simulation()->AddBlockItem(kExtremePointSurfacesBlock, kExtremePointSurfacesDims, QStringLiteral("block"))->SetGridType(1);
    QVERIFY(block.AddGrid(kExtremePointSurfacesBlock, kExtremePointSurfacesDims, Unit) >= 0);
    const QVector<qint64> fields =
        block.AddFields(kExtremePointSurfacesBlock, kExtremePointSurfacesDims, {{QStringLiteral("s"), VariableLocation_Vertex, false, ExtremePointSurfacesLinear}});
    QCOMPARE(fields.size(), 1);

    // I-min (i = 1) and J-max (j = 4).
    CTestSurfaceSelectable iMin(kSurfaceMask, block.SimulationId(), kExtremePointSurfacesViewer, kExtremePointSurfacesBlock, 0, true);
    CTestSurfaceSelectable jMax(kSurfaceMask, block.SimulationId(), kExtremePointSurfacesViewer, kExtremePointSurfacesBlock, 3, true);
    CExtremePointSelectable point(8192, block.SimulationId(), kExtremePointSurfacesViewer, -1, true);
    point.SetExtremeVariable(fields.first());
    point.SetSubjects({iMin.GetSelectableId(), jMax.GetSelectableId()});

    QCOMPARE(point.FindExtremeSubject(0), 0);
    QCOMPARE(point.FindExtremeSubject(1), 1);
    QCOMPARE(point.GetExtremeValue(0), ExtremePointSurfacesLinear(1, 1, 1));
    QCOMPARE(point.GetExtremeValue(1), ExtremePointSurfacesLinear(3, 4, 5));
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
    QCOMPARE(point.GetExtremeValue(1), ExtremePointSurfacesLinear(1, 4, 5));
    QCOMPARE(point.GetMaxPointDrawable()->GetPoint(), Unit(1, 4, 5));
    QCOMPARE(point.GetResults().at(1).maximum, ExtremePointSurfacesLinear(3, 2, 5));
}

void TestExtremePointSurfaces::facesAndACoordinateSurface()
{
    CSurfaceBlockFixture block(kExtremePointSurfacesViewer);
    QVERIFY(block.IsValid());
    block.Simulation()->AddBlockItem(kExtremePointSurfacesBlock, kExtremePointSurfacesDims, QStringLiteral("block"))->SetGridType(1);
    QVERIFY(block.AddGrid(kExtremePointSurfacesBlock, kExtremePointSurfacesDims, Unit) >= 0);
    const QVector<qint64> fields =
        block.AddFields(kExtremePointSurfacesBlock, kExtremePointSurfacesDims, {{QStringLiteral("s"), VariableLocation_Vertex, false, ExtremePointSurfacesLinear}});
    QCOMPARE(fields.size(), 1);

    // The block's own selectable is what the section cuts.
    CTestSelectable main(1, block.SimulationId(), kExtremePointSurfacesViewer, kExtremePointSurfacesBlock, true);
    main.SetMainSelectable(true);
    main.SetCanCalculatePlaneIntersection(true);

    // I-min (i = 1), J-min (j = 1) and the plane x = 1.5, halfway between
    // i = 2 and i = 3, where the field is 2.5 + 2j + 3k.
    CTestSurfaceSelectable iMin(kSurfaceMask, block.SimulationId(), kExtremePointSurfacesViewer, kExtremePointSurfacesBlock, 0, true);
    CTestSurfaceSelectable jMin(kSurfaceMask, block.SimulationId(), kExtremePointSurfacesViewer, kExtremePointSurfacesBlock, 2, true);
    CCoordinateSurfaceSelectable section(CCoordinateSurfaceSelectable::KIND_MASK, block.SimulationId(), kExtremePointSurfacesViewer, -1,
                                         true);
    section.GetIntersector()->SetSubjects({main.GetSelectableId()});
    section.GetIntersector()->SetPlane(DVector3D(1, 0, 0), 1.5);
    section.GetIntersector()->IntersectPendingItems();

    CExtremePointSelectable point(8192, block.SimulationId(), kExtremePointSurfacesViewer, -1, true);
    point.SetExtremeVariable(fields.first());
    point.SetSubjects({iMin.GetSelectableId(), jMin.GetSelectableId(), section.GetSelectableId()});

    // The minimum 6 at node (1, 1, 1) lies on both faces: the earlier holds it.
    QCOMPARE(point.FindExtremeSubject(0), 0);
    QCOMPARE(point.GetExtremeValue(0), ExtremePointSurfacesLinear(1, 1, 1));
    QCOMPARE(point.GetMinPointDrawable()->GetPoint(), Unit(1, 1, 1));
    // The maximum 25.5 lies on the section, above I-min's 24 and J-min's 20.
    QCOMPARE(point.FindExtremeSubject(1), 2);
    QCOMPARE(point.GetExtremeValue(1), 25.5);
    QCOMPARE(point.GetMaxPointDrawable()->GetPoint(), DVector3D(1.5, 3.0, 4.0));
    QCOMPARE(point.GetResults().at(0).maximum, ExtremePointSurfacesLinear(1, 4, 5));
    QCOMPARE(point.GetResults().at(1).maximum, ExtremePointSurfacesLinear(3, 1, 5));
    QCOMPARE(point.GetResults().at(2).minimum, 7.5);
}

QTEST_MAIN(TestExtremePointSurfaces)
#include "tst_extremepointsurfaces.moc"
