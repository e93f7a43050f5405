// Transforms of PLOT3D blocks as the transform docks and Reset Transform
// apply them: each is one undo step, they compose, Reset removes them all,
// and a coordinate surface cutting a block follows it.

#include "plot3dcommandsfixture.h"

#include "core/transform.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/planeintersector.h"

#include <QtTest>

#include <cmath>

namespace
{
const qint64 kTransformViewer = 51;

// A step of a sequence: "t x y z", "r degrees ax ay az" or "m axis".
STransform TransformOfStep(const QString &code)
{
    const QStringList parts = code.split(QLatin1Char(' '));
    STransform transform;
    if (parts.first() == QLatin1String("t")) {
        transform.PreTranslate(DVector3D(parts.at(1).toDouble(), parts.at(2).toDouble(), parts.at(3).toDouble()));
    } else if (parts.first() == QLatin1String("r")) {
        transform.PreRotate(parts.at(1).toDouble() * M_PI / 180.0,
                            DVector3D(parts.at(2).toDouble(), parts.at(3).toDouble(), parts.at(4).toDouble()));
    } else if (parts.first() == QLatin1String("m")) {
        transform.PreMirror(parts.at(1).toInt());
    }
    transform.isIdentity = transform.matrix.IsIdentity();
    return transform;
}

bool TransformNear(const DVector3D &a, const DVector3D &b)
{
    return std::abs(a.x - b.x) < 1e-9 && std::abs(a.y - b.y) < 1e-9 && std::abs(a.z - b.z) < 1e-9;
}

QString TransformPointText(const DVector3D &p)
{
    return QStringLiteral("(%1, %2, %3)").arg(p.x).arg(p.y).arg(p.z);
}
} // namespace

class TestPlot3DTransforms : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sequences_data();
    void sequences();
    void sectionFollowsTheBlock();

private:
    // Applies the step as the main window does: one change around it.
    void ApplyStep(const QString &code);

    CCommandsEnvironment m_environment;
    std::unique_ptr<CCommandsFixture> m_fixture;
    qint64 m_block = -1;
};

void TestPlot3DTransforms::init()
{
    m_fixture.reset(new CCommandsFixture({kTransformViewer}));
    QVERIFY(m_fixture->IsValid());
    // 2 x 3 x 2 cells of spacing 1 from the origin.
    m_block = m_fixture->AddBlock(IVector3D(3, 4, 3));
}

void TestPlot3DTransforms::cleanup()
{
    m_fixture.reset();
}

void TestPlot3DTransforms::ApplyStep(const QString &code)
{
    CPlot3DSimulation *simulation = m_fixture->Simulation();
    if (code == QLatin1String("undo")) {
        simulation->Undo();
        return;
    }
    if (code == QLatin1String("redo")) {
        simulation->Redo();
        return;
    }
    const QList<ISelectable *> selection{m_fixture->Main(kTransformViewer, m_block)};
    simulation->BeginChange();
    if (code == QLatin1String("reset"))
        simulation->TransformSelection(selection, STransform(), false);
    else
        simulation->TransformSelection(selection, TransformOfStep(code), true);
    simulation->EndChange(false);
}

void TestPlot3DTransforms::sequences_data()
{
    QTest::addColumn<QStringList>("steps");
    // Where the node at (2, 3, 2) ends up, and the undo steps then held.
    QTest::addColumn<DVector3D>("node");
    QTest::addColumn<int>("undoCount");

    QTest::newRow("translate") << QStringList{"t 1 2 3"} << DVector3D(3, 5, 5) << 1;
    QTest::newRow("translate, undo") << QStringList{"t 1 2 3", "undo"} << DVector3D(2, 3, 2) << 0;
    QTest::newRow("translate, undo, redo")
        << QStringList{"t 1 2 3", "undo", "redo"} << DVector3D(3, 5, 5) << 1;
    QTest::newRow("rotate") << QStringList{"r 90 0 0 1"} << DVector3D(-3, 2, 2) << 1;
    QTest::newRow("mirror") << QStringList{"m 1"} << DVector3D(2, -3, 2) << 1;
    // The rotation acts on the translated block.
    QTest::newRow("translate then rotate")
        << QStringList{"t 1 0 0", "r 90 0 0 1"} << DVector3D(-3, 3, 2) << 2;
    QTest::newRow("translate then rotate, undo")
        << QStringList{"t 1 0 0", "r 90 0 0 1", "undo"} << DVector3D(3, 3, 2) << 1;
    QTest::newRow("rotate then mirror then translate")
        << QStringList{"r 90 0 0 1", "m 0", "t 0 0 1"} << DVector3D(3, 2, 3) << 3;
    QTest::newRow("reset removes all")
        << QStringList{"t 1 2 3", "r 45 1 0 0", "m 2", "reset"} << DVector3D(2, 3, 2) << 4;
    QTest::newRow("reset, undo") << QStringList{"t 1 2 3", "r 90 0 0 1", "reset", "undo"}
                                 << DVector3D(-5, 3, 5) << 2;
}

void TestPlot3DTransforms::sequences()
{
    QFETCH(QStringList, steps);
    QFETCH(DVector3D, node);
    QFETCH(int, undoCount);
    for (const QString &step : qAsConst(steps))
        ApplyStep(step);

    CBlock *block = m_fixture->Block(m_block);
    QVERIFY(block);
    const DVector3D stored = block->GetGridTransform().Map(DVector3D(2, 3, 2));
    QVERIFY2(TransformNear(stored, node), qPrintable(TransformPointText(stored)));
    // What the views and the cuts use must agree with what is saved.
    const STransform used =
        CGridManager::Instance()->GetItemTransform(m_fixture->SimulationId(), m_block, 0.0);
    const DVector3D drawn = used.matrix.Map(DVector3D(2, 3, 2));
    QVERIFY2(TransformNear(drawn, node), qPrintable(TransformPointText(drawn)));
    QCOMPARE(m_fixture->Simulation()->GetUndoCount(), undoCount);
}

void TestPlot3DTransforms::sectionFollowsTheBlock()
{
    CPlot3DSimulation *simulation = m_fixture->Simulation();
    m_fixture->Select(kTransformViewer, {m_fixture->Main(kTransformViewer, m_block)});
    const qint64 id = simulation->CreateCoordinateSurface(kTransformViewer, false);
    auto *section = dynamic_cast<CCoordinateSurfaceSelectable *>(
        CSelectableManager::Instance()->GetSelectable(kTransformViewer, -1, id));
    QVERIFY(section);
    CPlaneIntersector *intersector = section->GetIntersector();
    intersector->SetSubjects({m_fixture->Main(kTransformViewer, m_block)->GetSelectableId()});
    // The plane z = 11 misses the block where it is and cuts it once it is
    // moved up by 10.
    intersector->SetPlane(DVector3D(0, 0, 1), 11.0);
    intersector->IntersectPendingItems();
    QCOMPARE(intersector->GetTotalPointCount(), qint64(0));

    ApplyStep(QStringLiteral("t 0 0 10"));
    intersector->IntersectPendingItems();
    QVERIFY(intersector->GetTotalPointCount() > 0);
    for (const QVector<DVector3D> &points : intersector->GetPoints()) {
        for (const DVector3D &p : points) {
            QVERIFY2(std::abs(p.z - 11.0) < 1e-9, qPrintable(TransformPointText(p)));
            QVERIFY2(p.x > -1e-9 && p.x < 2 + 1e-9 && p.y > -1e-9 && p.y < 3 + 1e-9, qPrintable(TransformPointText(p)));
        }
    }

    // Undone, the block is back and the plane misses it again.
    ApplyStep(QStringLiteral("undo"));
    intersector->IntersectPendingItems();
    QCOMPARE(intersector->GetTotalPointCount(), qint64(0));
}

QTEST_MAIN(TestPlot3DTransforms)
#include "tst_plot3dtransforms.moc"
