// The painter overlays on a plain image: scale-bar steps and labels, the
// corner triad's place and thickness, the rotation axis's cut-off, the
// extreme-point markers and the colour-bar hit test.

#include "viewdoubles.h"
#include "../core/annotationdoubles.h"

#include "core/annotation.h"
#include "view/extremepointmarkers.h"
#include "view/viewoverlays.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <memory>

namespace
{
// The scenes, drawables and selectables below are made under this viewer id, and the overlay calls
// find them by the same id rather than from a list passed in.
constexpr qint64 kViewOverlaysViewer = 31;

// A camera over a widget of width x height showing the eye window given.
CViewCamera Camera(int width, int height, double left, double right, double bottom, double top)
{
    // The tests pass square widgets with square windows, so one factor converts both axes: 300
    // pixels over 0..1000 is 0.3 pixel per unit.
    CViewCamera camera;
    camera.Resize(width, height);
    camera.SetWindow(left, right, bottom, top);
    return camera;
}

// A legend with a fixed rectangle; painting counts.
class CTestLegend : public CAnnotationColormap
{
public:
    // Visible from the start, because a hidden legend is neither hit nor painted; tests that need
    // that case hide it themselves.
    explicit CTestLegend(const QRect &rect) : m_rect(rect) { SetVisible(true); }
    QRect GetRect() const override { return m_rect; }
    void Paint(QPainter *) override { ++m_painted; }
    // Only the state bytes switch the enabled flag: it is their last byte.
    void SetEnabledThroughBytes(bool enabled)
    {
        // The qualified calls go to the base class itself, so the last byte is the base's flag and
        // not something a derived class might append after it.
        QByteArray bytes = CAnnotation::Save();
        bytes[bytes.size() - 1] = enabled ? 1 : 0;
        // A failed check returns from this helper only; the calling test records the failure and
        // runs on.
        QVERIFY(CAnnotation::Load(bytes));
        QCOMPARE(IsEnabled(), enabled);
    }

    QRect m_rect;
    int m_painted = 0;
};

// Owns its legend by value and hands out its address. Tests can therefore compare GetHeld() with
// &m_legend, and the pointer is good only as long as the drawable lives.
class CLegendDrawable : public CLoggedDrawable
{
public:
    CLegendDrawable(qint64 simulationId, const QRect &rect)
        : CLoggedDrawable(QStringLiteral("legend"), kViewOverlaysViewer, simulationId, nullptr, nullptr), m_legend(rect)
    {
    }
    CAnnotationColormap *GetAnnotation() override { return &m_legend; }
    CTestLegend m_legend;
};

// A real legend that counts its paints.
class CCountedLegend : public CAnnotationColormap
{
public:
    // Unlike CTestLegend, this keeps the real rectangle, layout and drawing, so a test can compare
    // pixels with the geometry the legend reports.
    void Paint(QPainter *painter) override
    {
        ++m_painted;
        CAnnotationColormap::Paint(painter);
    }
    int m_painted = 0;
};

// A drawable whose legend the context describes as given: laid out and
// painted for real, at the place every new legend starts.
class CBarDrawable : public CLoggedDrawable
{
public:
    CBarDrawable(qint64 simulationId, CAnnotationContextDouble &context, const SAnnotationDrawable &described)
        : CLoggedDrawable(QStringLiteral("bar"), kViewOverlaysViewer, simulationId, nullptr, nullptr)
    {
        // The base class is already constructed, so GetId() is usable here. The same id keys the
        // description in the context and is set on the legend, which ties the two together.
        context.m_drawables.insert(GetId(), described);
        m_legend.SetDrawableId(GetId());
        m_legend.SetVisible(true);
    }
    CAnnotationColormap *GetAnnotation() override { return &m_legend; }
    CCountedLegend m_legend;
};

// A drawable coloured by variable over range, owned by a streamline.
SAnnotationDrawable Streamline(CAnnotationContextDouble &context, qint64 simulationId, const QString &variable,
                               double minimum, double maximum, int colormap = SColormap::DefaultIndex)
{
    SAnnotationSubject subject;
    subject.kind = AnnotationSubject_Streamline;
    // Each call adds one more selectable to the simulation, and the subtitles number them in call
    // order: the first becomes "Streamline 1", the next "Streamline 2".
    ISelectable *owner = context.AddSelectable(simulationId, kViewOverlaysViewer, -1, 32, subject);
    SAnnotationDrawable drawable = ColouredDrawable(variable, owner);
    // Equal names hash to equal ids within one run, so two streamlines on "P" share a variable.
    // The number can differ between runs and must not be compared with a constant.
    drawable.scalarVariableId = qHash(variable);
    drawable.range = qMakePair(minimum, maximum);
    drawable.colormap.index = colormap;
    return drawable;
}

// An extreme-point selectable with fixed minimum and maximum positions.
class CExtremeDouble : public CSceneSelectable, public IExtremePointMarkers
{
public:
    CExtremeDouble(const DVector3D &min, const DVector3D &max)
        : CSceneSelectable(kViewOverlaysViewer, 1, {}, 4), m_min(min), m_max(max)
    {
    }
    qint64 GetBaseMask() const override { return 4; }
    bool IsMarkerVisible() const override { return m_visible; }
    bool ShowsMinimum() const override { return true; }
    bool ShowsMaximum() const override { return true; }
    bool ShowsLabel() const override { return true; }
    QColor GetMinPointColor() const override { return Qt::blue; }
    QColor GetMaxPointColor() const override { return Qt::red; }
    // One fixed subject serves for both ends; GetExtremePosition ignores the subject and looks
    // only at which, where 0 is the minimum and other values the maximum.
    qint64 FindExtremeSubject(int) const override { return 0; }
    DVector3D GetExtremePosition(qint64, int which) const override { return which == 0 ? m_min : m_max; }

    bool m_visible = true;
    DVector3D m_min;
    DVector3D m_max;
};

QImage Blank(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // A new QImage has undefined pixels. White gives a known background that RedColumns rejects
    // and that a painted colour bar can be told from.
    image.fill(Qt::white);
    return image;
}

// Columns of row y whose pixel is red.
QVector<int> RedColumns(const QImage &image, int y)
{
    QVector<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        // White fails on green and blue. Red blended half and half over white is about (255, 128,
        // 128) and fails too, so faint antialiased fringes do not widen a measured line.
        if (c.red() > 200 && c.green() < 80 && c.blue() < 80)
            columns.append(x);
    }
    return columns;
}
} // namespace

// A slot ending in _data fills the table for the slot of the same name, which then runs once per
// row. The class has no members; each test builds its own camera, doubles and overlay on the
// stack.
class TestViewOverlays : public QObject
{
    Q_OBJECT

private slots:
    void scaleBarSteps_data();
    void scaleBarSteps();
    void scaleBarDrawsOverMiddleHalf();
    void cornerTriadPlaceAndThickness_data();
    void cornerTriadPlaceAndThickness();
    void rotationAxisCutOff_data();
    void rotationAxisCutOff();
    void markerLabels_data();
    void markerLabels();
    void markersInsideTheWidgetOnly_data();
    void markersInsideTheWidgetOnly();
    void hitTestHoldsTheLegend();
    void simulationLegendNeedsEnabledForHitOnly();
    void enabledSimulationLegendIsHit();
    void heldLegendDroppedWhenNotPainted();
    void legendsLaidOutApart_data();
    void legendsLaidOutApart();
    void oneBarPerVariableAndRange_data();
    void oneBarPerVariableAndRange();
};

void TestViewOverlays::scaleBarSteps_data()
{
    // half is half the visible width, the stretch the bar is meant to cover, so the row 0..1000
    // passes 500.
    QTest::addColumn<double>("half");
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("count");
    QTest::newRow("0..1000") << 500.0 << 100.0 << 5;
    // The count rounds up: 0.25 / 0.1 = 2.5 gives 3 and 15 / 10 = 1.5 gives 2, so step times count
    // may exceed half. For a half of 1.0 two steps are expected although one would cover it.
    QTest::newRow("0..0.5") << 0.25 << 0.1 << 3;
    QTest::newRow("0..2") << 1.0 << 1.0 << 2;
    QTest::newRow("0..30") << 15.0 << 10.0 << 2;
    QTest::newRow("0..3") << 1.5 << 1.0 << 2;
    QTest::newRow("0..2e6") << 1.0e6 << 1.0e5 << 10;
}

void TestViewOverlays::scaleBarSteps()
{
    QFETCH(double, half);
    QFETCH(double, step);
    QFETCH(int, count);
    const ViewOverlays::SScaleBarSteps steps = ViewOverlays::ScaleBarSteps(half);
    // The tolerance is relative, one part in 1e9, because steps run from 0.1 to 1e5 and 0.1 has no
    // exact binary form. The 17 digits in the message show even a last-bit difference.
    QVERIFY2(qAbs(steps.step - step) < step * 1e-9, qPrintable(QString::number(steps.step, 'g', 17)));
    QCOMPARE(steps.count, count);
}

void TestViewOverlays::scaleBarDrawsOverMiddleHalf()
{
    // 300 pixels over 0..1000: ticks 100 units = 30 pixels apart from x 75.
    const CViewCamera camera = Camera(300, 300, 0.0, 1000.0, 0.0, 1000.0);
    QImage image = Blank(300, 300);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        QVERIFY(ViewOverlays::DrawScaleBar(painter, camera, 300, 300, 1.0, Qt::red));
    }
    // The bar's row: 300 - 20 - 10 = 270.
    const int y = 300 - 300 / 15 - 10;
    const QVector<int> bar = RedColumns(image, y);
    QVERIFY(!bar.isEmpty());
    QVERIFY2(qAbs(bar.first() - 75) <= 1, qPrintable(QString::number(bar.first())));
    // The five steps are five ticks with four gaps between them. They start a quarter of the way
    // across at 75 and stand at 105, 135, 165 and 195, so the bar ends at 195 and not at 225.
    QVERIFY2(qAbs(bar.last() - (75 + 4 * 30)) <= 1, qPrintable(QString::number(bar.last())));
    // The ticks rise 2 pixels above the bar at every step.
    for (int i = 0; i < 5; ++i)
        QVERIFY(RedColumns(image, y - 2).contains(75 + 30 * i));
    // Column 90 lies midway between the first two ticks. Finding it clear shows that row y - 2
    // holds ticks and not a thicker bar.
    QVERIFY(!RedColumns(image, y - 2).contains(75 + 15));
}

void TestViewOverlays::cornerTriadPlaceAndThickness_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("inset");
    QTest::addColumn<int>("thickness");
    QTest::newRow("screen") << 1.0 << 10 << 1;
    // The scale multiplies the inset and the line thickness; the arm length is handed to
    // DrawAxesOverlay unscaled.
    QTest::newRow("scale 2") << 2.0 << 20 << 2;
}

void TestViewOverlays::cornerTriadPlaceAndThickness()
{
    QFETCH(double, scale);
    QFETCH(int, inset);
    QFETCH(int, thickness);
    // The identity view: x to the right, y up, z toward the viewer (no
    // length on screen).
    const int size = 600;
    const int length = ViewOverlays::OverlayLength(size, size);
    // 600 / 15 = 40. The same fifteenth gives the L = 20 that the rotation axis test uses for 300
    // pixels.
    QCOMPARE(length, 40);
    QImage image = Blank(size, size);
    {
        QPainter painter(&image);
        ViewOverlays::DrawAxesOverlay(painter, QMatrix4x4(), size, length, scale, Qt::red);
    }
    // The triad's centre, up from the lower left corner: (50, 550) at scale 1 and (60, 540) at
    // scale 2. The column probed below is 30 pixels further right, at 80 or 90.
    const int cx = length + inset;
    const int cy = size - length - inset;
    // The x axis runs right along row cy from the centre, the y axis up.
    // The "Z" label sits at the centre; measure the x axis beyond it.
    const int column = cx + 3 * length / 4;
    QVERIFY(RedColumns(image, cy).contains(column));
    // Just left of the centre the row must be clear, since the x arm points one way only.
    QVERIFY(!RedColumns(image, cy).contains(cx - 3));
    // Counts the red pixels in nine rows around cy at that one column. It lies clear of the
    // vertical arm, so the sum is the x arm's thickness: 1 at scale 1, 2 at scale 2.
    int thick = 0;
    for (int y = cy - 4; y <= cy + 4; ++y)
        thick += RedColumns(image, y).contains(column) ? 1 : 0;
    QCOMPARE(thick, thickness);
}

void TestViewOverlays::rotationAxisCutOff_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<bool>("drawn");
    // 300 pixels over 0..300: L = 20, so the cut-off lies 80 pixels out.
    QTest::newRow("inside") << 150.0 << true;
    // 370 is 70 pixels past the right edge and inside the 80 allowed; 390 and -90 are each 90
    // pixels past their edge.
    QTest::newRow("within 4 L") << 370.0 << true;
    QTest::newRow("beyond 4 L") << 390.0 << false;
    QTest::newRow("beyond 4 L left") << -90.0 << false;
}

void TestViewOverlays::rotationAxisCutOff()
{
    QFETCH(double, x);
    QFETCH(bool, drawn);
    // One unit is one pixel here, so x reads directly as a column. The axis sits at mid-height,
    // which leaves x alone to decide.
    const CViewCamera camera = Camera(300, 300, 0.0, 300.0, 0.0, 300.0);
    QImage image = Blank(300, 300);
    QPainter painter(&image);
    // Only the returned flag is compared; the image just gives the painter something to draw on.
    QCOMPARE(ViewOverlays::DrawRotationAxis(painter, camera, DVector3D(x, 150.0, 0.0), 1.0, Qt::red), drawn);
}

void TestViewOverlays::markerLabels_data()
{
    QTest::addColumn<int>("selectables");
    QTest::addColumn<QStringList>("labels");
    // A lone selectable gets bare labels. From two on, a number starting at 1 is added, and the
    // order is minimum then maximum for each selectable in turn.
    QTest::newRow("one") << 1 << QStringList{"Min", "Max"};
    QTest::newRow("two") << 2 << QStringList{"Min 1", "Max 1", "Min 2", "Max 2"};
}

void TestViewOverlays::markerLabels()
{
    QFETCH(int, selectables);
    QFETCH(QStringList, labels);
    // Held by pointer, so the doubles keep their addresses while the vector grows.
    std::vector<std::unique_ptr<CExtremeDouble>> doubles;
    // A plain selectable of the viewer counts for nothing.
    CSceneSelectable other(kViewOverlaysViewer, 1, {});
    for (int k = 0; k < selectables; ++k)
        doubles.push_back(std::make_unique<CExtremeDouble>(DVector3D(10, 10, 0), DVector3D(90, 90, 0)));
    const CViewCamera camera = Camera(100, 100, 0.0, 100.0, 0.0, 100.0);
    const QVector<ViewOverlays::SExtremeMarker> markers = ViewOverlays::CollectExtremeMarkers(kViewOverlaysViewer, camera);
    QStringList found;
    for (const ViewOverlays::SExtremeMarker &marker : markers)
        found << marker.label;
    QCOMPARE(found, labels);
    // Eye y runs up and widget y runs down: (10, 10) lands at 100 - 10 = 90 from the top, and the
    // maximum (90, 90) at (90, 10).
    QCOMPARE(markers.first().position, QPoint(10, 90));
    QCOMPARE(markers.first().color, QColor(Qt::blue));
    QCOMPARE(markers.at(1).position, QPoint(90, 10));
    // A hidden selectable keeps its number for the others.
    if (selectables == 2) {
        doubles.front()->m_visible = false;
        found.clear();
        for (const ViewOverlays::SExtremeMarker &marker : ViewOverlays::CollectExtremeMarkers(kViewOverlaysViewer, camera))
            found << marker.label;
        QCOMPARE(found, (QStringList{"Min 2", "Max 2"}));
    }
    QImage image = Blank(100, 100);
    {
        QPainter painter(&image);
        // Draws the list collected before the first selectable was hidden, so the blue minimum is
        // expected at (10, 90) in both rows.
        ViewOverlays::DrawExtremeMarkers(painter, markers);
    }
    QCOMPARE(image.pixelColor(10, 90), QColor(Qt::blue));
}

void TestViewOverlays::markersInsideTheWidgetOnly_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("count");
    QTest::newRow("left edge") << 0.0 << 1;
    QTest::newRow("outside") << -5.0 << 0;
    // Both edges are inclusive. Eye x 100 maps to pixel 100, one past the last column 99, and
    // still counts as inside.
    QTest::newRow("right edge") << 100.0 << 1;
    QTest::newRow("beyond right") << 105.0 << 0;
}

void TestViewOverlays::markersInsideTheWidgetOnly()
{
    QFETCH(double, x);
    QFETCH(int, count);
    // The maximum sits far outside; only the minimum can show.
    CExtremeDouble selectable(DVector3D(x, 50, 0), DVector3D(1000, 1000, 0));
    const CViewCamera camera = Camera(100, 100, 0.0, 100.0, 0.0, 100.0);
    QCOMPARE(ViewOverlays::CollectExtremeMarkers(kViewOverlaysViewer, camera).size(), count);
}

void TestViewOverlays::hitTestHoldsTheLegend()
{
    CViewScene scene(kViewOverlaysViewer);
    const qint64 simulation = scene.AddSimulation();
    CLegendDrawable first(simulation, QRect(10, 10, 40, 100));
    CLegendDrawable second(simulation, QRect(200, 10, 40, 100));
    CAnnotationOverlay overlay;
    QCOMPARE(overlay.HitTest(QPoint(210, 50), kViewOverlaysViewer), second.GetId());
    // A hit does two things: it returns the drawable's id and makes its legend the held one,
    // compared here by address.
    QCOMPARE(overlay.GetHeld(), &second.m_legend);
    // Beside both: no id, and the held legend stays.
    QCOMPARE(overlay.HitTest(QPoint(100, 50), kViewOverlaysViewer), qint64(-1));
    QCOMPARE(overlay.GetHeld(), &second.m_legend);
    // A disabled or hidden legend is not hit.
    first.m_legend.SetEnabledThroughBytes(false);
    // (20, 50) lies in the first rectangle only, as the second starts at x 200, so the miss can
    // come only from the cleared flag.
    QCOMPARE(overlay.HitTest(QPoint(20, 50), kViewOverlaysViewer), qint64(-1));
    first.m_legend.SetEnabledThroughBytes(true);
    // Enabled was restored just before, which leaves visibility as the one reason for the next
    // miss.
    first.m_legend.SetVisible(false);
    QCOMPARE(overlay.HitTest(QPoint(20, 50), kViewOverlaysViewer), qint64(-1));
    first.m_legend.SetVisible(true);
    QCOMPARE(overlay.HitTest(QPoint(20, 50), kViewOverlaysViewer), first.GetId());
}

void TestViewOverlays::simulationLegendNeedsEnabledForHitOnly()
{
    CViewScene scene(kViewOverlaysViewer);
    const qint64 simulationId = scene.AddSimulation();
    ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(simulationId);
    CAnnotationColormap *own = simulation->GetColormapAnnotation(kViewOverlaysViewer, true);
    own->SetVisible(true);
    // No drawable is made under 777; the legend merely carries the id, and SetPressed names it
    // below.
    own->SetDrawableId(777);
    // The same last-byte switch as SetEnabledThroughBytes, written out because own is not a
    // CTestLegend.
    QByteArray bytes = own->CAnnotation::Save();
    bytes[bytes.size() - 1] = 0;
    QVERIFY(own->CAnnotation::Load(bytes));
    QVERIFY(!own->IsEnabled());
    // Its rectangle is empty until laid out; a legend drawable beside it
    // stands in for the hit on the simulation's own.
    CAnnotationOverlay overlay;
    QCOMPARE(overlay.HitTest(own->GetRect().center(), kViewOverlaysViewer), qint64(-1));
    QImage image = Blank(50, 50);
    QPainter painter(&image);
    // Held and pressed are set by hand because the hit test above found nothing. Paint drops a
    // held legend that it did not paint, so finding both still set afterwards shows that a
    // disabled legend is painted.
    overlay.SetHeld(own);
    overlay.SetPressed(777);
    overlay.Paint(painter, kViewOverlaysViewer);
    // Painted although disabled: the held legend stays.
    QCOMPARE(overlay.GetHeld(), own);
    QCOMPARE(overlay.GetPressed(), qint64(777));
}

void TestViewOverlays::enabledSimulationLegendIsHit()
{
    CViewScene scene(kViewOverlaysViewer);
    const qint64 simulationId = scene.AddSimulation();
    ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(simulationId);
    CAnnotationColormap *own = simulation->GetColormapAnnotation(kViewOverlaysViewer, true);
    own->SetVisible(true);
    own->SetDrawableId(777);
    own->SetPosition(QPoint(30, 40));
    // Laid out for a drawable coloured over (0, 1).
    CAnnotationContextDouble context;
    // The description must be in the context, under the id the legend carries, before Layout()
    // works out the rectangle.
    context.m_drawables.insert(777, ColouredDrawable());
    own->Layout();
    const QRect rect = own->GetRect();
    QVERIFY(!rect.isEmpty());
    QVERIFY(own->IsEnabled());
    CAnnotationOverlay overlay;
    QCOMPARE(overlay.HitTest(rect.center(), kViewOverlaysViewer), qint64(777));
    QCOMPARE(overlay.GetHeld(), own);
    // Five pixels beyond the lower right corner is a miss, yet the legend held by the earlier hit
    // stays held.
    QCOMPARE(overlay.HitTest(rect.bottomRight() + QPoint(5, 5), kViewOverlaysViewer), qint64(-1));
    QCOMPARE(overlay.GetHeld(), own);
}

void TestViewOverlays::heldLegendDroppedWhenNotPainted()
{
    CViewScene scene(kViewOverlaysViewer);
    const qint64 simulation = scene.AddSimulation();
    CLegendDrawable drawable(simulation, QRect(10, 10, 40, 100));
    CAnnotationOverlay overlay;
    // The hit makes the legend held, which gives the two paints below something to keep and then
    // to drop.
    QCOMPARE(overlay.HitTest(QPoint(20, 20), kViewOverlaysViewer), drawable.GetId());
    overlay.SetPressed(drawable.GetId());
    QImage image = Blank(50, 50);
    QPainter painter(&image);
    overlay.Paint(painter, kViewOverlaysViewer);
    QCOMPARE(drawable.m_legend.m_painted, 1);
    QCOMPARE(overlay.GetHeld(), &drawable.m_legend);
    drawable.m_legend.SetVisible(false);
    // With the legend hidden this paint skips it: the count stays at 1, and the held pointer and
    // the pressed id are cleared together.
    overlay.Paint(painter, kViewOverlaysViewer);
    QCOMPARE(drawable.m_legend.m_painted, 1);
    QCOMPARE(overlay.GetHeld(), nullptr);
    QCOMPARE(overlay.GetPressed(), qint64(-1));
}

void TestViewOverlays::legendsLaidOutApart_data()
{
    // An index into the legends list, or -1 for none.
    QTest::addColumn<int>("held");
    QTest::newRow("none held") << -1;
    QTest::newRow("the last one held") << 2;
}

void TestViewOverlays::legendsLaidOutApart()
{
    QFETCH(int, held);
    CViewScene scene(kViewOverlaysViewer);
    const qint64 simulation = scene.AddSimulation();
    CAnnotationContextDouble context;
    // Three legends switched on where every new legend starts, with labels
    // and titles of different widths.
    CBarDrawable pressure(simulation, context, Streamline(context, simulation, QStringLiteral("P"), 0.3, 0.9));
    CBarDrawable density(simulation, context,
                         Streamline(context, simulation, QStringLiteral("Density"), -1250.5, 98000.25));
    CBarDrawable mach(simulation, context, Streamline(context, simulation, QStringLiteral("Mach Number"), 0.0, 1.0));
    const QVector<CCountedLegend *> legends{&pressure.m_legend, &density.m_legend, &mach.m_legend};
    // The starting point that makes the test count: all three legends begin at the same spot and
    // would overlap if Paint did not move them apart.
    for (CCountedLegend *legend : legends)
        QCOMPARE(legend->GetPosition(), QPoint(50, 50));
    CAnnotationOverlay overlay;
    if (held >= 0)
        overlay.SetHeld(legends.at(held));

    const QSize view(800, 600);
    QImage image = Blank(view.width(), view.height());
    QPainter painter(&image);
    overlay.Paint(painter, kViewOverlaysViewer, view);
    // The painter shares its scope with the checks, so it is ended by hand before the image is
    // read.
    painter.end();

    for (int a = 0; a < legends.size(); ++a) {
        const CCountedLegend &legend = *legends.at(a);
        QCOMPARE(legend.m_painted, 1);
        const QRect frame = legend.GetRect();
        QVERIFY2(QRect(QPoint(0, 0), view).contains(frame), qPrintable(QStringLiteral("legend %1 outside").arg(a)));
        // Its labels and title lie within its own frame, off every other.
        for (const QRect &label : legend.GetLabelRects())
            QVERIFY(frame.contains(label));
        QVERIFY(frame.contains(legend.GetTitleRect()));
        // Starting at a + 1 checks each pair once: 0 with 1, 0 with 2, then 1 with 2.
        for (int b = a + 1; b < legends.size(); ++b) {
            QVERIFY2(!frame.intersects(legends.at(b)->GetRect()),
                     qPrintable(QStringLiteral("legends %1 and %2 overlap").arg(a).arg(b)));
        }
    }
    // A held legend keeps its place and the others make room for it. With none held, no position
    // is promised beyond lying inside the view and apart.
    if (held >= 0)
        QCOMPARE(legends.at(held)->GetPosition(), QPoint(50, 50));
    // What is painted is where the legends say: each bar's middle shows the
    // map, not the white background.
    for (const CCountedLegend *legend : legends)
        QVERIFY(image.pixelColor(legend->GetBarRect().center()) != QColor(Qt::white));
}

void TestViewOverlays::oneBarPerVariableAndRange_data()
{
    QTest::addColumn<QString>("secondVariable");
    QTest::addColumn<double>("secondMaximum");
    QTest::addColumn<int>("secondColormap");
    // How many bars are expected on screen: 1 when the two legends merge, 2 when variable, range
    // or map differs.
    QTest::addColumn<int>("bars");
    QTest::newRow("same variable, range and map") << "P" << 0.9 << int(SColormap::DefaultIndex) << 1;
    QTest::newRow("another range") << "P" << 1.2 << int(SColormap::DefaultIndex) << 2;
    QTest::newRow("another variable") << "T" << 0.9 << int(SColormap::DefaultIndex) << 2;
    QTest::newRow("another map") << "P" << 0.9 << 3 << 2;
}

void TestViewOverlays::oneBarPerVariableAndRange()
{
    QFETCH(QString, secondVariable);
    QFETCH(double, secondMaximum);
    QFETCH(int, secondColormap);
    QFETCH(int, bars);
    CViewScene scene(kViewOverlaysViewer);
    const qint64 simulation = scene.AddSimulation();
    CAnnotationContextDouble context;
    CBarDrawable first(simulation, context, Streamline(context, simulation, QStringLiteral("P"), 0.3, 0.9));
    CBarDrawable second(simulation, context,
                        Streamline(context, simulation, secondVariable, 0.3, secondMaximum, secondColormap));
    CAnnotationOverlay overlay;
    QImage image = Blank(800, 600);
    QPainter painter(&image);
    overlay.Paint(painter, kViewOverlaysViewer, image.size());

    QCOMPARE(first.m_legend.m_painted, 1);
    // When they merge, the first drawable's bar is the one painted: bars - 1 gives 0 paints for
    // the second, or 1 when both are shown.
    QCOMPARE(second.m_legend.m_painted, bars - 1);
    if (bars == 1) {
        // The bar speaks for both streamlines; the other is neither shown
        // nor hit.
        QCOMPARE(first.m_legend.GetShownSubtitle(), QStringLiteral("Streamline 1, Streamline 2"));
        QCOMPARE(overlay.HitTest(first.m_legend.GetRect().center(), kViewOverlaysViewer), first.GetId());
    } else {
        QCOMPARE(first.m_legend.GetShownSubtitle(), QStringLiteral("Streamline 1"));
        QCOMPARE(second.m_legend.GetShownSubtitle(), QStringLiteral("Streamline 2"));
        QVERIFY(!first.m_legend.GetRect().intersects(second.m_legend.GetRect()));
        QCOMPARE(overlay.HitTest(second.m_legend.GetRect().center(), kViewOverlaysViewer), second.GetId());
    }

    // Once the second legend shows another range, both bars are shown.
    if (bars == 1) {
        // Changes only the description in the context, from 0.3..0.9 to 0.3..5.0. The next paint
        // must compare the legends afresh: the second is painted for the first time, and the first
        // drops the other's name from its subtitle.
        context.m_drawables[second.GetId()].range = qMakePair(0.3, 5.0);
        overlay.Paint(painter, kViewOverlaysViewer, image.size());
        QCOMPARE(second.m_legend.m_painted, 1);
        QCOMPARE(first.m_legend.GetShownSubtitle(), QStringLiteral("Streamline 1"));
        QVERIFY(!first.m_legend.GetRect().intersects(second.m_legend.GetRect()));
    }
}

// Legends and markers draw text, and fonts need a GUI application, so the guiless main would not
// do here.
QTEST_MAIN(TestViewOverlays)
#include "tst_viewoverlays.moc"
