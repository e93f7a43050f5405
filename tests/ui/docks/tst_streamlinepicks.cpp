// Picks of the streamline dock in the 3-D view, delivered as the main window
// delivers them: a seed where the click lands, snapped to the computational
// plane's nodes or the seeding surface's cut, refused on walls, or the row of
// the streamline drawn nearest to the click.
#include "streamlinedockfixture.h"

#include "modules/plot3d/block.h"
#include "selectables/surfaceselectable.h"
#include "ui/docks/streamlinepick.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QtTest>

namespace
{
LineList PickLinesThrough(const QVector<QVector<DVector3D>> &vertices)
{
    LineList lines;
    for (const QVector<DVector3D> &line : vertices) {
        QVector<SLinePoint> points;
        for (const DVector3D &p : line)
            points.append(SLinePoint(p, qMakePair(qint64(-1), qint64(-1))));
        lines.append(points);
    }
    return lines;
}

class CPicksBench : public CStreamlineBench
{
public:
    CPicksBench()
    {
        // The first pane looks down the Z axis; one pixel per unit, 100 x 100.
        SPaneProjection &projection = Pane(0).projection;
        projection.left = 0.0;
        projection.right = 100.0;
        projection.top = 100.0;
        projection.bottom = 0.0;
        projection.width = 100;
        projection.height = 100;
    }

    CStreamlineSelectable *Bind(const QVector<DVector3D> &seeds = {DVector3D(0.5, 0.5, 0.5)})
    {
        m_streamline = MakeStreamline(kFirstViewer, seeds);
        if (m_streamline)
            m_streamline->NotifyDoubleClicked();
        Prompts().ClearTranscript();
        return m_streamline;
    }
    CStreamlineSelectable &Streamline() const { return *m_streamline; }
    QCheckBox *Box(const char *name) const { return Find<QCheckBox>(name); }
    void ChooseMethod(int method) const { Find<QComboBox>("m_pSeedMethodCB")->setCurrentIndex(method); }
    // A click in the view, as the window hands it on.
    void Pick(const DVector3D &point) const { Window().SlotPointSelected(point, IVector3D(0, 0, 0)); }
    void Type(const char *name, const QString &text) const
    {
        auto *edit = Find<QLineEdit>(name);
        edit->setText(text);
        emit edit->editingFinished();
    }
    QVector<DVector3D> NewSeeds() const { return m_streamline->GetSeeds().mid(1); }

private:
    CStreamlineSelectable *m_streamline = nullptr;
};
} // namespace

class TestStreamlinePicks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void intersectRayTriangle_data();
    void intersectRayTriangle();
    void choosePointsTakesThePicks();
    void seedPickIsLocated();
    void seedPickOutsideEveryZone();
    void pickSnapsToThePlaneNodes();
    void pickOnTheSeedingSurface_data();
    void pickOnTheSeedingSurface();
    void wallsRefuseSeeds_data();
    void wallsRefuseSeeds();
    void streamlinePick_data();
    void streamlinePick();
    void streamlinePickToggles();
    void streamlinePickBindsAnotherStreamline();

private:
    QTemporaryDir m_settingsDir;
};

void TestStreamlinePicks::initTestCase()
{
    QVERIFY(CDocksBench::PrepareProcess(m_settingsDir));
    CBlock::RegisterZoneSearch();
    qRegisterMetaType<IMouseClickReceiver *>();
}

void TestStreamlinePicks::intersectRayTriangle_data()
{
    QTest::addColumn<DVector3D>("direction");
    QTest::addColumn<DVector3D>("origin");
    QTest::addColumn<bool>("hit");
    QTest::addColumn<double>("t");

    // The triangle (0,0,0), (1,0,0), (0,1,0); rays from z = 5 downwards.
    const DVector3D down(0, 0, -1);
    QTest::newRow("inside") << down << DVector3D(0.25, 0.25, 5) << true << 5.0;
    QTest::newRow("1e-11 outside the edge") << down << DVector3D(-1e-11, 0.5, 5) << true << 5.0;
    QTest::newRow("1e-9 outside the edge") << down << DVector3D(-1e-9, 0.5, 5) << false << 0.0;
    QTest::newRow("beyond the hypotenuse") << down << DVector3D(0.6, 0.6, 5) << false << 0.0;
    QTest::newRow("behind the origin") << DVector3D(0, 0, 1) << DVector3D(0.25, 0.25, 5) << true << -5.0;
    QTest::newRow("in the plane") << DVector3D(1, 0, 0) << DVector3D(-1, 0.25, 0) << false << 0.0;
}

void TestStreamlinePicks::intersectRayTriangle()
{
    QFETCH(DVector3D, direction);
    QFETCH(DVector3D, origin);
    QFETCH(bool, hit);
    QFETCH(double, t);
    double found = 0.0;
    QCOMPARE(IntersectRayTriangle(direction, origin, DVector3D(0, 0, 0), DVector3D(1, 0, 0), DVector3D(0, 1, 0), found),
             hit);
    if (hit)
        QCOMPARE(found, t);
}

void TestStreamlinePicks::choosePointsTakesThePicks()
{
    CPicksBench bench;
    QVERIFY(bench.Bind());
    CStreamlineDataDock &dock = bench.StreamlineDock();
    bench.Box("m_pChoosePointsB")->setChecked(false);
    bench.Box("m_pPickStreamlineB")->setChecked(true);
    bench.Box("m_pChoosePointsB")->setChecked(true);
    QVERIFY(!bench.Box("m_pPickStreamlineB")->isChecked());
    QCOMPARE(bench.Window().GetMouseClickReceiver(), static_cast<IMouseClickReceiver *>(&dock));
    QCOMPARE(dock.GetPickState(), CStreamlineDataDock::kPicking);

    bench.Box("m_pChoosePointsB")->setChecked(false);
    QCOMPARE(bench.Window().GetMouseClickReceiver(), static_cast<IMouseClickReceiver *>(nullptr));
    bench.Pick(DVector3D(2.5, 3.5, 4.5));
    QCOMPARE(bench.Streamline().GetSeedCount(), 1);
}

void TestStreamlinePicks::seedPickIsLocated()
{
    CPicksBench bench;
    QVERIFY(bench.Bind());
    bench.Box("m_pChoosePointsB")->setChecked(true);
    bench.Pick(DVector3D(2.5, 3.5, 4.5));
    QCOMPARE(bench.NewSeeds(), QVector<DVector3D>{DVector3D(2.5, 3.5, 4.5)});
    const qint64 seedId = bench.Streamline().GetSeedIds().last();
    QCOMPARE(bench.Streamline().GetSeedZoneId(seedId), bench.Block().GetItemId());
    // Cell (I, J, K) spans [I - 1, I] x [J - 1, J] x [K - 1, K].
    QCOMPARE(bench.Streamline().GetSeedIJK(seedId), IVector3D(3, 4, 5));
    QVERIFY(bench.AskedTitles().isEmpty());
    // Still listening: a second pick adds a second seed.
    bench.Pick(DVector3D(1.5, 1.5, 1.5));
    QCOMPARE(bench.NewSeeds().size(), 2);
}

void TestStreamlinePicks::seedPickOutsideEveryZone()
{
    CPicksBench bench;
    QVERIFY(bench.Bind());
    bench.Box("m_pChoosePointsB")->setChecked(true);
    bench.Pick(DVector3D(50, 3.5, 4.5));
    QCOMPARE(bench.Streamline().GetSeedCount(), 1);
    QCOMPARE(bench.AskedTitles(), QStringList{QStringLiteral("Seed not added")});
}

void TestStreamlinePicks::pickSnapsToThePlaneNodes()
{
    CPicksBench bench;
    QVERIFY(bench.Bind());
    bench.ChooseMethod(CStreamlineDataDock::Seeding_ComputationalPlane);
    bench.Find<QComboBox>("m_pCPConstantDirectionCB")->setCurrentIndex(2);
    QVERIFY(bench.StreamlineDock().GetPlanePreview());
    // Plane K = 1 lies at z = 0; the pick's depth does not matter.
    bench.Pick(DVector3D(3.4, 5.7, 12.0));
    QCOMPARE(bench.NewSeeds(), QVector<DVector3D>{DVector3D(3, 6, 0)});
    const qint64 seedId = bench.Streamline().GetSeedIds().last();
    QCOMPARE(bench.Streamline().GetSeedZoneId(seedId), bench.Block().GetItemId());
    // Outside the limited plane nothing lands.
    bench.Find<QSpinBox>("m_pCPLimitOneUpperSB")->setValue(3);
    bench.Pick(DVector3D(7.4, 5.7, 12.0));
    QCOMPARE(bench.NewSeeds().size(), 1);
    QVERIFY(bench.AskedTitles().isEmpty());
}

void TestStreamlinePicks::pickOnTheSeedingSurface_data()
{
    QTest::addColumn<QMatrix4x4>("view");
    QTest::addColumn<DVector3D>("pick");
    QTest::addColumn<bool>("added");

    QMatrix4x4 sideways;
    sideways.rotate(90.0f, 0.0f, 1.0f, 0.0f);
    QTest::newRow("on the cut") << QMatrix4x4() << DVector3D(3.3, 4.6, 7.0) << true;
    QTest::newRow("outside the seeding box") << QMatrix4x4() << DVector3D(30.3, 4.6, 7.0) << false;
    QTest::newRow("looking along the plane") << sideways << DVector3D(3.3, 4.6, 7.0) << false;
}

void TestStreamlinePicks::pickOnTheSeedingSurface()
{
    QFETCH(QMatrix4x4, view);
    QFETCH(DVector3D, pick);
    QFETCH(bool, added);

    CPicksBench bench;
    QVERIFY(bench.Bind());
    bench.ChooseMethod(CStreamlineDataDock::Seeding_CoordinateSurface);
    bench.Find<QComboBox>("m_pSSPlaneCB")->setCurrentIndex(2);
    bench.Type("m_pSSPlaneCurE", QStringLiteral("2"));
    bench.Pane(0).projection.view = view;
    bench.Pick(pick);
    const QVector<DVector3D> seeds = bench.NewSeeds();
    QCOMPARE(seeds.size(), added ? 1 : 0);
    if (added) {
        // A point of the cut at z = 2, nearest to where the ray met the plane.
        QCOMPARE(seeds.first().z, 2.0);
        QVERIFY(std::fabs(seeds.first().x - pick.x) <= 0.5 && std::fabs(seeds.first().y - pick.y) <= 0.5);
    }
    QVERIFY(bench.AskedTitles().isEmpty());
}

void TestStreamlinePicks::wallsRefuseSeeds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");

    QTest::newRow("named") << "inlet wall"
                           << "That click landed on the boundary condition \"inlet wall\", which cannot hold a "
                              "seed. Make the blocks or faces visible and click inside the flow field, or use one "
                              "of the other seeding methods.";
    QTest::newRow("unnamed") << ""
                             << "That click landed on a boundary condition, which cannot hold a seed. Make the "
                                "blocks or faces visible and click inside the flow field, or use one of the other "
                                "seeding methods.";
}

void TestStreamlinePicks::wallsRefuseSeeds()
{
    QFETCH(QString, name);
    QFETCH(QString, text);

    CPicksBench bench;
    QVERIFY(bench.Bind());
    // A simulation of the module whose walls carry mask 128.
    bench.Simulation().SetModuleId(7);
    CSurfaceSelectable wall(128, bench.SimulationId(), CDocksBench::kFirstViewer, bench.Block().GetItemId(), 0,
                            false);
    wall.SetLabels(name, QString());
    CSelectableManager::Instance()->SetPickedSelectable(&wall);
    bench.Box("m_pChoosePointsB")->setChecked(true);
    bench.Pick(DVector3D(2.5, 3.5, 4.5));
    CSelectableManager::Instance()->SetPickedSelectable(nullptr);
    QCOMPARE(bench.Streamline().GetSeedCount(), 1);
    QCOMPARE(bench.Prompts().Transcript().size(), 1);
    QCOMPARE(bench.Prompts().Transcript().first().title, QStringLiteral("Seed not added"));
    QCOMPARE(bench.Prompts().Transcript().first().text, text);
}

void TestStreamlinePicks::streamlinePick_data()
{
    QTest::addColumn<QPointF>("mouse");
    QTest::addColumn<int>("row");

    // The vertex (10, 90) shows at pixel (10, 10).
    QTest::newRow("20 pixels") << QPointF(30, 10) << 0;
    QTest::newRow("21 pixels") << QPointF(31, 10) << -1;
    QTest::newRow("second line") << QPointF(60, 45) << 1;
}

void TestStreamlinePicks::streamlinePick()
{
    QFETCH(QPointF, mouse);
    QFETCH(int, row);

    CPicksBench bench;
    CStreamlineSelectable *streamline = bench.Bind({DVector3D(1.5, 2.5, 3.5), DVector3D(2.5, 2.5, 3.5)});
    QVERIFY(streamline);
    streamline->GetStreamlineDrawable()->SetLines(PickLinesThrough({{DVector3D(10, 90, 0)}, {DVector3D(60, 40, 0)}}));
    bench.Box("m_pPickStreamlineB")->setChecked(true);
    bench.Pane(0).projection.mouse = mouse;
    bench.Pick(DVector3D(0, 0, 0));
    const QModelIndexList rows = bench.Table().selectionModel()->selectedRows();
    QCOMPARE(rows.size(), row >= 0 ? 1 : 0);
    if (row >= 0)
        QCOMPARE(rows.first().row(), row);
    QCOMPARE(streamline->GetSeedCount(), 2);
    // The mode stays on.
    QCOMPARE(bench.Window().GetMouseClickReceiver(), static_cast<IMouseClickReceiver *>(&bench.StreamlineDock()));
}

void TestStreamlinePicks::streamlinePickToggles()
{
    CPicksBench bench;
    CStreamlineSelectable *streamline = bench.Bind({DVector3D(1.5, 2.5, 3.5), DVector3D(2.5, 2.5, 3.5)});
    QVERIFY(streamline);
    streamline->GetStreamlineDrawable()->SetLines(PickLinesThrough({{DVector3D(10, 90, 0)}, {DVector3D(60, 40, 0)}}));
    bench.Box("m_pPickStreamlineB")->setChecked(true);
    bench.Pane(0).projection.mouse = QPointF(12, 12);
    bench.Pick(DVector3D(0, 0, 0));
    QCOMPARE(bench.Table().selectionModel()->selectedRows().size(), 1);
    bench.Pick(DVector3D(0, 0, 0));
    QVERIFY(bench.Table().selectionModel()->selectedRows().isEmpty());
}

void TestStreamlinePicks::streamlinePickBindsAnotherStreamline()
{
    CPicksBench bench;
    QVERIFY(bench.Bind());
    CStreamlineSelectable *other =
        bench.MakeStreamline(CDocksBench::kFirstViewer, {DVector3D(1.5, 2.5, 3.5), DVector3D(2.5, 2.5, 3.5)});
    QVERIFY(other);
    other->GetStreamlineDrawable()->SetLines(PickLinesThrough({{DVector3D(10, 90, 0)}, {DVector3D(60, 40, 0)}}));
    bench.Box("m_pPickStreamlineB")->setChecked(true);
    bench.Pane(0).projection.mouse = QPointF(60, 60);
    bench.Pick(DVector3D(0, 0, 0));
    QCOMPARE(bench.StreamlineDock().GetCurrentStreamline(), other);
    const QModelIndexList rows = bench.Table().selectionModel()->selectedRows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().row(), 1);
}

QTEST_MAIN(TestStreamlinePicks)
#include "tst_streamlinepicks.moc"
