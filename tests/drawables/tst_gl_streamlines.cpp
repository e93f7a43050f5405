// Streamlines on a real context: a straight tube covers a band as wide as
// its diameter, and a highlighted line is drawn wider than the others.

#include "glsurfaceframe.h"

#include "drawables/linedrawables.h"
#include "frame/framedocumenthost.h"

namespace
{
constexpr int kGLStreamlinesSize = 64;
constexpr qint64 kGLStreamlinesViewer = 75;
const QColor kGLStreamlinesClear(10, 20, 200);
const QColor kGLStreamlinesRed(255, 0, 0);

SLinePoint GLStreamlinesAt(double x, double y)
{
    return SLinePoint(DVector3D(x, y, 0.0), qMakePair(qint64(-1), qint64(0)));
}

// Row of y in -1 .. 1, top row first.
int GLStreamlinesRow(double y)
{
    // The cast truncates: y = 0.5 gives row 16 and y = 0 gives row 32. y = -1 gives 64, one past
    // the last row, so callers stay above it.
    return int((1.0 - y) * 0.5 * kGLStreamlinesSize);
}

// Pixels of column x between rows first and last that are not the clear
// colour.
int CoveredRows(const QImage &image, int x, int first, int last)
{
    int covered = 0;
    // Both ends are included, and a range with first > last counts 0. The rows must lie inside the
    // image.
    for (int y = first; y <= last; ++y) {
        const QColor found = image.pixelColor(x, y);
        // A pixel counts as clear when all three channels are within 2 of the clear colour, which
        // leaves room for rounding in the framebuffer.
        const bool clear = std::abs(found.red() - kGLStreamlinesClear.red()) <= 2 && std::abs(found.green() - kGLStreamlinesClear.green()) <= 2
                           && std::abs(found.blue() - kGLStreamlinesClear.blue()) <= 2;
        covered += clear ? 0 : 1;
    }
    return covered;
}
} // namespace

class TestGLStreamlines : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tubeCoversItsDiameter_data();
    void tubeCoversItsDiameter();
    void highlightedLineIsWider();

private:
    CGLSurfaceFrame m_frame;
    // Refers into m_frame, which therefore has to be declared first.
    CContextGLFunctions &m_gl = m_frame.GL();
    CFrameDocumentHost m_host;
};

void TestGLStreamlines::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the GL tests need an X display");
    DocumentHost::Install(&m_host);
    QVERIFY(m_frame.Start(kGLStreamlinesSize));
}

void TestGLStreamlines::tubeCoversItsDiameter_data()
{
    QTest::addColumn<double>("radius");
    // The view is 2 units high over 64 rows, so a radius of 0.125 spans 0.25 * 32 = 8 rows.
    QTest::newRow("radius 0.125: 8 pixels") << 0.125;
    QTest::newRow("radius 0.25: 16 pixels") << 0.25;
}

// Draws a horizontal tube through the whole width and measures its height in three columns. Column
// 32 crosses the joint at the middle point, columns 8 and 56 cross the two segments.
void TestGLStreamlines::tubeCoversItsDiameter()
{
    QFETCH(double, radius);
    CMultiLineDrawable lines(-1, kGLStreamlinesViewer, -1);
    lines.SetGLFunctions(&m_gl);
    lines.SetWireframeColor(kGLStreamlinesRed);
    lines.SetDrawTubes(true);
    lines.SetLineThickness(1.0);
    lines.SetLines({{GLStreamlinesAt(-1.0, 0.0), GLStreamlinesAt(0.0, 0.0), GLStreamlinesAt(1.0, 0.0)}});
    // Radius = thickness x length scale / divisor.
    lines.SetTubeLengthScale(radius * lines.GetTubeDivisor());
    // The tube is drawn as lit geometry, so it uses the surface program.
    QVERIFY(m_frame.Begin(ShaderProgram_Surface, kGLStreamlinesClear));
    lines.Prepare();
    lines.Draw(false);
    QCOMPARE(m_gl.glGetError(), GLenum(GL_NO_ERROR));
    const QImage frame = m_frame.Grab();

    const int diameter = int(2.0 * radius * 0.5 * kGLStreamlinesSize);
    for (int x : {8, 32, 56}) {
        const int covered = CoveredRows(frame, x, 0, kGLStreamlinesSize - 1);
        // Two rows of slack allow for edge pixels whose centres fall just in or out, and for a
        // tube that is not perfectly round.
        QVERIFY2(std::abs(covered - diameter) <= 2, qPrintable(QString("column %1 covers %2").arg(x).arg(covered)));
        // Lit from the front: the middle is red.
        const QColor middle = frame.pixelColor(x, GLStreamlinesRow(0.0));
        // Compares channels loosely because lighting changes the brightness of the red. The clear
        // colour fails both conditions, with red 10 and blue 200.
        QVERIFY2(middle.red() > 60 && middle.blue() < 60, qPrintable(middle.name()));
    }
}

void TestGLStreamlines::highlightedLineIsWider()
{
    CMultiLineDrawable lines(-1, kGLStreamlinesViewer, -1);
    lines.SetGLFunctions(&m_gl);
    lines.SetWireframeColor(kGLStreamlinesRed);
    lines.SetLineThickness(1.0);
    lines.SetLines({{GLStreamlinesAt(-1.0, 0.5), GLStreamlinesAt(1.0, 0.5)}, {GLStreamlinesAt(-1.0, -0.5), GLStreamlinesAt(1.0, -0.5)}});
    // Line indices count from 0, so this is the second line, the one at y = -0.5.
    lines.SetHighlightedLines({1});
    QVERIFY(m_frame.Begin(ShaderProgram_Surface, kGLStreamlinesClear));
    lines.Prepare();
    lines.Draw(false);
    QCOMPARE(m_gl.glGetError(), GLenum(GL_NO_ERROR));
    const QImage frame = m_frame.Grab();

    // Rows 8 to 24 surround the plain line at row 16, and rows 40 to 56 the highlighted one at row
    // 48. The windows do not overlap, so neither count includes the other line.
    const int plain = CoveredRows(frame, 32, GLStreamlinesRow(0.75), GLStreamlinesRow(0.25));
    const int highlighted = CoveredRows(frame, 32, GLStreamlinesRow(-0.25), GLStreamlinesRow(-0.75));
    // y = 0.5 falls exactly on the border between two pixel rows, so a line one pixel wide may be
    // counted as one row or two.
    QVERIFY2(plain >= 1 && plain <= 2, qPrintable(QString::number(plain)));
    // At least twice the most that the plain line may cover.
    QVERIFY2(highlighted >= 4, qPrintable(QString::number(highlighted)));
}

VORNA_GL_TEST_MAIN(TestGLStreamlines)
#include "tst_gl_streamlines.moc"
