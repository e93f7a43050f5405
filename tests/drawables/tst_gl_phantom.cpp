// A shaded cylinder and a region box prepared and drawn by their own Draw on
// a real context, through display lists and through buffers: the pixels
// they cover.

#include "doubles/recordedprogram.h"
#include "glsurfaceframe.h"

#include "drawables/flatgeometrydrawable.h"
#include "drawables/phantomdrawable.h"

namespace
{
constexpr int kGLPhantomSize = 64;
const QColor kGLPhantomClear(10, 20, 200);
const QColor kEdges(250, 0, 0);

// Image column of x, image row of y (the image's top is +y).
int GLPhantomPixelX(double x)
{
    return int((x + 1.0) * 0.5 * kGLPhantomSize);
}
int PixelY(double y)
{
    return int((1.0 - y) * 0.5 * kGLPhantomSize);
}
} // namespace

class TestGLPhantom : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void shadedCylinderSideOn_data();
    void shadedCylinderSideOn();
    void regionEdges_data();
    void regionEdges();

private:
    QImage DrawFrame(CDrawable &drawable, bool displayLists);

    CGLSurfaceFrame m_frame;
};

void TestGLPhantom::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the GL tests need an X display");
    QVERIFY(m_frame.Start(kGLPhantomSize));
}

QImage TestGLPhantom::DrawFrame(CDrawable &drawable, bool displayLists)
{
    UseDisplayLists(displayLists);
    drawable.InvalidateAll();
    if (drawable.IsDirty())
        drawable.Prepare();
    if (!m_frame.Begin(drawable.GetShaderProgramId(), kGLPhantomClear))
        return QImage();
    drawable.Draw(false);
    if (m_frame.GL().glGetError() != GL_NO_ERROR)
        return QImage();
    return m_frame.Grab();
}

void TestGLPhantom::shadedCylinderSideOn_data()
{
    QTest::addColumn<bool>("displayLists");
    QTest::newRow("buffers") << false;
    QTest::newRow("display lists") << true;
}

void TestGLPhantom::shadedCylinderSideOn()
{
    QFETCH(bool, displayLists);
    // Along x from 0 to 0.8, radius 0.5: seen down z it is the rectangle
    // 0..0.8 by -0.5..0.5.
    CCylinderDrawable cylinder(1, 2, 3, qMakePair(0.0, 0.5), qMakePair(0.0, 0.5), 0.8);
    cylinder.SetGLFunctions(&m_frame.GL());
    cylinder.SetDisplayType(DisplayType_Shaded);
    cylinder.SetShadeColor(QColor(200, 200, 40));
    const QImage frame = DrawFrame(cylinder, displayLists);
    QVERIFY(!frame.isNull());
    for (double x = -0.9; x < 0.95; x += 0.1) {
        for (double y = -0.9; y < 0.95; y += 0.1) {
            const bool inside = x > 0.04 && x < 0.76 && std::fabs(y) < 0.44;
            const bool outside = x < -0.04 || x > 0.84 || std::fabs(y) > 0.56;
            const QColor pixel = frame.pixelColor(GLPhantomPixelX(x), PixelY(y));
            const QString where = QStringLiteral("%1, %2").arg(x).arg(y);
            if (inside)
                QVERIFY2(pixel != kGLPhantomClear, qPrintable(where));
            else if (outside)
                QVERIFY2(PixelIs(frame, GLPhantomPixelX(x), PixelY(y), kGLPhantomClear), qPrintable(where));
        }
    }
}

void TestGLPhantom::regionEdges_data()
{
    QTest::addColumn<bool>("displayLists");
    QTest::newRow("buffers") << false;
    QTest::newRow("display lists") << true;
}

void TestGLPhantom::regionEdges()
{
    QFETCH(bool, displayLists);
    CRegionDrawable region(1, 2, 3, DVector3D(-0.5, -0.5, -0.5), DVector3D(0.5, 0.5, 0.5));
    region.SetGLFunctions(&m_frame.GL());
    region.SetDisplayType(DisplayType_Wireframe);
    region.SetWireframeColor(kEdges);
    const QImage frame = DrawFrame(region, displayLists);
    QVERIFY(!frame.isNull());
    // A line on a pixel border may land on either side of it. The buffers
    // mark every corner as outline, so the edges may take the outline
    // colour there.
    const auto edgeNear = [&](int x, int y) {
        for (const QPoint &p : {QPoint(x, y), QPoint(x - 1, y), QPoint(x, y - 1)}) {
            if (!PixelIs(frame, p.x(), p.y(), kGLPhantomClear, 8))
                return true;
        }
        return false;
    };
    QVERIFY(edgeNear(GLPhantomPixelX(-0.5), PixelY(0.1)));
    QVERIFY(edgeNear(GLPhantomPixelX(0.5), PixelY(-0.2)));
    QVERIFY(edgeNear(GLPhantomPixelX(0.2), PixelY(0.5)));
    QVERIFY(edgeNear(GLPhantomPixelX(-0.3), PixelY(-0.5)));
    if (displayLists)
        QVERIFY(PixelIs(frame, GLPhantomPixelX(-0.5), PixelY(0.1), kEdges, 8)
                || PixelIs(frame, GLPhantomPixelX(-0.5) - 1, PixelY(0.1), kEdges, 8));
    // Edges only: the box's inside and the frame's border stay clear.
    QVERIFY(PixelIs(frame, kGLPhantomSize / 2, kGLPhantomSize / 2, kGLPhantomClear));
    QVERIFY(PixelIs(frame, 2, 2, kGLPhantomClear));
}

VORNA_GL_TEST_MAIN(TestGLPhantom)
#include "tst_gl_phantom.moc"
