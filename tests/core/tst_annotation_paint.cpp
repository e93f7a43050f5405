// Painting the colour-bar legend: into a QImage for what the frame and bar
// look like, and through a recording paint engine for where each piece goes,
// in which font and with which pen, at render scales 1 and 2.

#include "annotationdoubles.h"

#include "core/annotation.h"
#include "core/services/preferences.h"

#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainter>
#include <QtTest>

#include <cstdlib>

namespace
{
// Describe files its drawable under this id, while the "unknown drawable" row asks for 8 so that
// the lookup finds nothing.
const qint64 kAnnotationPaintDrawableId = 7;
const QColor kPaper(Qt::white);

// What one call of the paint engine drew, with the state it drew in.
struct SDrawn
{
    QString kind; // "rect", "line", "pixmap" or "text"
    QRectF rect;  // rect and pixmap: the target; line: from top-left to bottom-right
    QPointF at;   // text: the baseline's start
    QString text;
    QSize pixmapSize;
    QPen pen;
    QBrush brush;
    QFont font;
};

class CRecordingEngine : public QPaintEngine
{
public:
    // Claiming every feature keeps QPainter from emulating some of them itself, so drawing calls
    // arrive here in the form the legend made them.
    CRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    // Qt passes just the parts of the state that changed, flagged as dirty, so each one is kept in
    // a member until it changes again. Record copies these members into each entry, so a piece
    // that does not touch the pen still reports the one in force.
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & QPaintEngine::DirtyPen)
            m_pen = state.pen();
        if (state.state() & QPaintEngine::DirtyBrush)
            m_brush = state.brush();
        if (state.state() & QPaintEngine::DirtyFont)
            m_font = state.font();
    }
    void drawRects(const QRect *rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            Record(QStringLiteral("rect")).rect = rects[i];
    }
    void drawRects(const QRectF *rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            Record(QStringLiteral("rect")).rect = rects[i];
    }
    void drawLines(const QLine *lines, int count) override
    {
        // The line's two ends become the corners as they stand, so a line running left or up gives
        // a rectangle of negative width or height.
        for (int i = 0; i < count; ++i)
            Record(QStringLiteral("line")).rect = QRectF(lines[i].p1(), lines[i].p2());
    }
    void drawLines(const QLineF *lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            Record(QStringLiteral("line")).rect = QRectF(lines[i].p1(), lines[i].p2());
    }
    // The source rectangle is ignored; the target and the pixmap's full size are enough to tell
    // how far the bar is stretched.
    void drawPixmap(const QRectF &target, const QPixmap &pixmap, const QRectF &) override
    {
        SDrawn &drawn = Record(QStringLiteral("pixmap"));
        drawn.rect = target;
        drawn.pixmapSize = pixmap.size();
    }
    // The font comes from the text item rather than from m_font, so the entry holds the font this
    // run of text is really drawn in.
    void drawTextItem(const QPointF &at, const QTextItem &item) override
    {
        SDrawn &drawn = Record(QStringLiteral("text"));
        drawn.at = at;
        drawn.text = item.text();
        drawn.font = item.font();
    }
    // Polygons leave a bare entry without geometry. That is enough to make the comparison of kinds
    // fail if a frame is drawn as a polygon instead of a rectangle.
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { Record(QStringLiteral("polygon")); }
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override { Record(QStringLiteral("polygon")); }

    QList<SDrawn> m_drawn;

private:
    // Appends an entry with the current pen, brush and font, and returns it for the caller to fill
    // in. The reference points into the list, so it must be used before the next append, which may
    // move the entries.
    SDrawn &Record(const QString &kind)
    {
        m_drawn.append(SDrawn{kind, QRectF(), QPointF(), QString(), QSize(), m_pen, m_brush, m_font});
        return m_drawn.last();
    }

    QPen m_pen;
    QBrush m_brush;
    QFont m_font;
};

class CRecordingDevice : public QPaintDevice
{
public:
    // QPaintDevice declares this const yet wants a pointer to a modifiable engine, hence the
    // mutable member. The entries are never cleared, so a second painter on the same device adds
    // to those of the first; the tests here create a new device for each data row.
    QPaintEngine *paintEngine() const override { return &m_engine; }
    const QList<SDrawn> &Drawn() const { return m_engine.m_drawn; }

protected:
    // Fixed metrics make the results independent of the screen. At 96 dots per inch a 13 point
    // font is 13 * 96 / 72, about 17.3 pixels high, and the expected text positions must be
    // measured on this same device to agree.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 4000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt reads this metric as a fixed-point number, so a ratio of 1 is reported as the
            // scale factor itself, not as 1.
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    mutable CRecordingEngine m_engine;
};

// Sets the render scale for its lifetime.
class CRenderScale
{
public:
    // The scale lives in the shared preferences, so it would leak into later tests if it were not
    // put back. The destructor also runs when a failed check returns early. It sets 1.0 rather
    // than the former value, so two of these must not be nested.
    explicit CRenderScale(double scale) { CPreferences::Instance()->SetRenderScale(scale); }
    ~CRenderScale() { CPreferences::Instance()->SetRenderScale(1.0); }
};

// Scales by any factor, not just two, and rounds halves upwards: 40 at scale 2 gives 80, and 3 at
// scale 1.5 gives floor(4.5 + 0.5) = 5.
QPoint Doubled(const QPoint &p, double scale)
{
    return QPoint(int(std::floor(p.x() * scale + 0.5)), int(std::floor(p.y() * scale + 0.5)));
}

QImage Paper()
{
    QImage image(600, 600, QImage::Format_ARGB32);
    image.fill(kPaper);
    return image;
}

// Starts from the same sheet that Paper returns, so an untouched result compares equal to Paper()
// in size, format and pixels. The painter is ended before the image is handed out, since an image
// should not be copied while it is being painted on.
QImage Painted(CAnnotationColormap &legend)
{
    QImage image = Paper();
    QPainter painter(&image);
    legend.Paint(&painter);
    painter.end();
    return image;
}

// Allows 8 steps in each colour channel for the blending done when the bar is stretched: 128
// matches 136 but not 137. Alpha is not compared.
bool AnnotationPaintNear(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8 && std::abs(qBlue(a) - qBlue(b)) <= 8;
}

// A legend at (40, 40) over a drawable coloured by "Pressure" over (0, 1).
void Describe(CAnnotationContextDouble &context, CAnnotationColormap &legend)
{
    // The legend is never handed the context. That a context object is alive is what counts, which
    // paintsNothing uses for its "no context" row, so the caller must keep this one alive while
    // the legend paints.
    context.m_drawables.insert(kAnnotationPaintDrawableId, ColouredDrawable());
    legend.SetDrawableId(kAnnotationPaintDrawableId);
    legend.SetPosition(QPoint(40, 40));
}
} // namespace

class TestAnnotationPaint : public QObject
{
    Q_OBJECT

private slots:
    void paintsNothing_data();
    void paintsNothing();
    void frameLook_data();
    void frameLook();
    void barRunsFromMinimumAtTheBottom_data();
    void barRunsFromMinimumAtTheBottom();
    void renderScaleScalesEveryPiece_data();
    void renderScaleScalesEveryPiece();
    void labelTexts_data();
    void labelTexts();
};

void TestAnnotationPaint::paintsNothing_data()
{
    QTest::addColumn<qint64>("drawableId");
    QTest::addColumn<qint64>("variableId");
    QTest::addColumn<bool>("known");
    QTest::addColumn<bool>("geometric");
    QTest::addColumn<bool>("withContext");
    // Each row spoils one condition and leaves the others good, so a failure points at the check
    // concerned. Here the id is the -1 of a legend that was never given a drawable.
    QTest::newRow("new legend") << qint64(-1) << qint64(11) << true << false << true;
    QTest::newRow("unknown drawable") << qint64(8) << qint64(11) << true << false << true;
    QTest::newRow("no scalar variable") << kAnnotationPaintDrawableId << qint64(-1) << false << false << true;
    QTest::newRow("unknown variable") << kAnnotationPaintDrawableId << qint64(11) << false << false << true;
    // The variable is valid and known here, so the geometric flag alone must keep the legend from
    // painting.
    QTest::newRow("geometric colour") << kAnnotationPaintDrawableId << qint64(11) << true << true << true;
    QTest::newRow("no context") << kAnnotationPaintDrawableId << qint64(11) << true << false << false;
}

void TestAnnotationPaint::paintsNothing()
{
    QFETCH(qint64, drawableId);
    QFETCH(qint64, variableId);
    QFETCH(bool, known);
    QFETCH(bool, geometric);
    QFETCH(bool, withContext);
    // Declared outside the block below so that it outlives the context; the last row paints once
    // the context is gone. The blue background would show on the white paper if even the frame
    // were drawn.
    CAnnotationColormap legend;
    legend.SetVisible(true);
    legend.SetBackground(true);
    legend.SetBackgroundBrush(QBrush(Qt::blue));
    {
        CAnnotationContextDouble context;
        SAnnotationDrawable drawable = ColouredDrawable();
        drawable.scalarVariableId = variableId;
        drawable.scalarVariableKnown = known;
        drawable.geometricColor = geometric;
        context.m_drawables.insert(kAnnotationPaintDrawableId, drawable);
        // The legend is first laid out over the drawable that exists, and its rectangle checked,
        // so a blank sheet later cannot be due to an empty rectangle. Only then does it get the id
        // under test.
        legend.SetDrawableId(kAnnotationPaintDrawableId);
        legend.Layout();
        QVERIFY(!legend.GetRect().isNull());
        legend.SetDrawableId(drawableId);
        if (withContext) {
            // Painted while the context is still alive; the "no context" row skips this and paints
            // after the closing brace has destroyed it.
            QCOMPARE(Painted(legend), Paper());
            return;
        }
    }
    QCOMPARE(Painted(legend), Paper());
}

void TestAnnotationPaint::frameLook_data()
{
    QTest::addColumn<bool>("background");
    QTest::addColumn<bool>("border");
    QTest::addColumn<bool>("highlight");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QColor>("edge");
    QTest::addColumn<QColor>("inside");

    const QColor brush(Qt::blue);
    // Taken from the preferences rather than written out, so the rows hold whatever the selection
    // colour is set to.
    const QColor select = CPreferences::Instance()->GetSelectColor();
    QTest::newRow("plain") << false << false << false << true << kPaper << kPaper;
    QTest::newRow("filled") << true << false << false << true << brush << brush;
    // An outline takes the colour of the background brush; there is no border colour of its own.
    QTest::newRow("outlined") << false << true << false << true << brush << kPaper;
    QTest::newRow("filled wins over outlined") << true << true << false << true << brush << brush;
    QTest::newRow("highlighted") << false << false << true << true << select << kPaper;
    QTest::newRow("highlighted and filled") << true << false << true << true << select << brush;
    // A hidden legend that is asked to paint still draws its frame, but without the highlight, so
    // the edge falls back to the border's brush colour.
    QTest::newRow("highlighted but hidden") << false << true << true << false << brush << kPaper;
}

void TestAnnotationPaint::frameLook()
{
    QFETCH(bool, background);
    QFETCH(bool, border);
    QFETCH(bool, highlight);
    QFETCH(bool, visible);
    QFETCH(QColor, edge);
    QFETCH(QColor, inside);
    CAnnotationContextDouble context;
    CAnnotationColormap legend;
    if (highlight) {
        // Only loaded bytes raise the highlight: the base state's second byte.
        QByteArray bytes = legend.Save();
        // The first four bytes hold the length of the base state and byte 4 is the visible flag,
        // which puts the highlight flag at byte 5.
        bytes[5] = 1;
        QVERIFY(legend.Load(bytes));
        QVERIFY(legend.IsHighlighted());
    }
    // Loading replaces the drawable id, the position and the flags, so all of these must be set
    // after it or the loaded values would win.
    Describe(context, legend);
    legend.SetVisible(visible);
    legend.SetBackground(background);
    legend.SetBorder(border);
    legend.SetBackgroundBrush(QBrush(Qt::blue));

    const QImage image = Painted(legend);
    // Read after painting, so that it is the rectangle the legend has once any layout is done.
    const QRect frame = legend.GetRect();
    QCOMPARE(QColor(image.pixel(frame.center().x(), frame.top())), edge);
    QCOMPARE(QColor(image.pixel(frame.left(), frame.center().y())), edge);
    QCOMPARE(QColor(image.pixel(frame.right(), frame.bottom())), edge);
    // Two pixels in from the corner is clear of the frame's line, and the last check lies two
    // pixels outside it. right() and bottom() name the last pixel inside the rectangle, not the
    // one after it.
    QCOMPARE(QColor(image.pixel(frame.left() + 2, frame.top() + 2)), inside);
    QCOMPARE(QColor(image.pixel(frame.right() - 2, frame.bottom() - 2)), inside);
    QCOMPARE(QColor(image.pixel(frame.right() + 2, frame.bottom() + 2)), kPaper);
}

void TestAnnotationPaint::barRunsFromMinimumAtTheBottom_data()
{
    QTest::addColumn<double>("scale");
    QTest::newRow("screen") << 1.0;
    QTest::newRow("image at twice the size") << 2.0;
}

void TestAnnotationPaint::barRunsFromMinimumAtTheBottom()
{
    QFETCH(double, scale);
    CAnnotationContextDouble context;
    CAnnotationColormap legend;
    Describe(context, legend);
    SColormap jet;
    jet.index = 3;
    // Changed in the context after the legend was given its drawable, so the check passes only if
    // painting uses the drawable's present colour map.
    context.m_drawables[kAnnotationPaintDrawableId].colormap = jet;
    const CRenderScale renderScale(scale);

    const QImage image = Painted(legend);
    const QImage bar = jet.CreateBarPixmap(200).toImage();
    const QRect rect = legend.GetBarRect();
    // The corners are scaled, not the size, and the bottom-right corner is the last pixel inside.
    // A bar 200 rows high from y to y + 199 therefore runs from 2y to 2y + 398 at scale 2, which
    // is 399 rows and not 400.
    const QRect scaled(Doubled(rect.topLeft(), scale), Doubled(rect.bottomRight(), scale));
    // The bar's row shown at a painted row, the pixmap being stretched.
    const auto barAt = [&](int y) {
        // Takes the middle of the painted row and maps it back to the 200 rows of the bar. With
        // 399 painted rows, the second one gives 1.5 * 200 / 399 = 0.75, row 0, and the last but
        // one gives 397.5 * 200 / 399 = 199.2, row 199.
        const int row = int((y - scaled.top() + 0.5) * bar.height() / scaled.height());
        return bar.pixel(0, qBound(0, row, bar.height() - 1));
    };
    const QPoint top = scaled.topLeft() + QPoint(2, 1);
    const QPoint bottom = scaled.bottomRight() - QPoint(2, 1);
    QVERIFY(AnnotationPaintNear(image.pixel(top), barAt(top.y())));
    QVERIFY(AnnotationPaintNear(image.pixel(bottom), barAt(bottom.y())));
    // Guards the two checks above: if both ends of the map had nearly the same colour, a bar
    // painted upside down would pass them.
    QVERIFY(!AnnotationPaintNear(bar.pixel(0, 0), bar.pixel(0, 199)));
    // Nothing of the bar beyond its scaled corners.
    QCOMPARE(QColor(image.pixel(Doubled(rect.bottomRight(), scale) + QPoint(1, 0))), kPaper);
}

void TestAnnotationPaint::renderScaleScalesEveryPiece_data()
{
    QTest::addColumn<double>("scale");
    QTest::newRow("screen") << 1.0;
    QTest::newRow("image at twice the size") << 2.0;
}

void TestAnnotationPaint::renderScaleScalesEveryPiece()
{
    QFETCH(double, scale);
    CAnnotationContextDouble context;
    CAnnotationColormap legend;
    Describe(context, legend);
    legend.SetBackground(true);
    legend.SetBackgroundBrush(QBrush(QColor(10, 20, 30)));
    // The title text is left empty, so the title expected below, "Pressure", has to come from the
    // drawable's variable.
    legend.SetSubtitleText(QStringLiteral("Sub"));
    legend.SetTitleFont(QFont(QStringLiteral("DejaVu Sans"), 13));
    legend.SetTitleColor(Qt::red);
    legend.SetSubtitleColor(Qt::green);
    legend.SetLabelColor(Qt::blue);

    CRecordingDevice device;
    // Deliberately unlike anything the legend should draw with, except for the width: the legend
    // keeps the painter's 1.5, scaled, but replaces the dash pattern and the colour.
    const QPen pen(QColor(1, 2, 3), 1.5, Qt::DashLine);
    const QFont font(QStringLiteral("DejaVu Serif"), 7);
    const QBrush brush(Qt::yellow, Qt::Dense4Pattern);
    {
        // Leaving this block ends the painter and puts the scale back to 1. The rectangles and
        // fonts read afterwards are unscaled ones, which the checks scale themselves.
        const CRenderScale renderScale(scale);
        QPainter painter(&device);
        painter.setPen(pen);
        painter.setFont(font);
        painter.setBrush(brush);
        // The painter holds its font resolved for the device.
        const QFont held = painter.font();
        legend.Paint(&painter);
        // What the painter held before is back.
        QCOMPARE(painter.pen(), pen);
        QCOMPARE(painter.font(), held);
        QCOMPARE(painter.brush(), brush);
    }

    const QList<SDrawn> &drawn = device.Drawn();
    QStringList kinds;
    for (const SDrawn &d : drawn)
        kinds.append(d.kind);
    // Fixes the order of drawing as frame, bar, title, subtitle and two labels. It also makes sure
    // there are six entries, which the indexing below relies on.
    QCOMPARE(kinds.join(QLatin1Char(' ')), QStringLiteral("rect pixmap text text text text"));

    const QRect frame(Doubled(legend.GetRect().topLeft(), scale), Doubled(legend.GetRect().bottomRight(), scale));
    QCOMPARE(drawn[0].rect, QRectF(frame));
    QCOMPARE(drawn[0].pen.widthF(), 1.5 * scale);
    QCOMPARE(drawn[0].pen.style(), Qt::SolidLine);
    QCOMPARE(drawn[0].pen.color(), QColor(10, 20, 30));
    QCOMPARE(drawn[0].brush, legend.GetBackgroundBrush());

    const QRect bar(Doubled(legend.GetBarRect().topLeft(), scale), Doubled(legend.GetBarRect().bottomRight(), scale));
    QCOMPARE(drawn[1].rect, QRectF(bar));
    // The bar's height is already scaled and is multiplied by the scale once more: the default bar
    // of 200 rows gives a pixmap of 200 at scale 1, and of 399 * 2 = 798 at scale 2.
    QCOMPARE(drawn[1].pixmapSize, QSize(2, int(bar.height() * scale)));

    struct SText
    {
        QString text;
        QRect box;
        QFont font;
        QColor color;
    };
    const QVector<QRect> labels = legend.GetLabelRects();
    const QList<SText> texts{
        {QStringLiteral("Pressure"), legend.GetTitleRect(), legend.GetTitleFont(), Qt::red},
        {QStringLiteral("Sub"), legend.GetSubtitleRect(), legend.GetSubtitleFont(), Qt::green},
        {QStringLiteral("0.000"), labels[0], legend.GetLabelFont(), Qt::blue},
        {QStringLiteral("1.000"), labels[1], legend.GetLabelFont(), Qt::blue}};
    for (int i = 0; i < texts.size(); ++i) {
        // The first two entries are the frame and the bar, so the texts start at index 2.
        const SDrawn &d = drawn[2 + i];
        const SText &e = texts[i];
        QCOMPARE(d.text, e.text);
        QCOMPARE(d.font.family(), e.font.family());
        QCOMPARE(d.font.pointSizeF(), e.font.pointSizeF() * scale);
        QCOMPARE(d.pen.color(), e.color);
        QCOMPARE(d.pen.widthF(), 1.5 * scale);
        QCOMPARE(d.pen.style(), Qt::SolidLine);
        // The box's top-left corner, not the baseline, sits on the scaled corner.
        const QPoint corner = Doubled(e.box.topLeft(), scale);
        // Text is drawn from its baseline, so the expected point lies one ascent below the box's
        // corner. The ascent is that of the font already scaled, measured on the recording device;
        // the screen's resolution could give another value.
        QCOMPARE(d.at, QPointF(corner.x(), corner.y() + QFontMetrics(d.font, &device).ascent()));
    }
}

void TestAnnotationPaint::labelTexts_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<int>("exponential");
    QTest::addColumn<qint64>("decimals");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("two, fixed") << qint64(2) << 0 << qint64(3) << 0.0 << 1.0 << QStringList{"0.000", "1.000"};
    // A single label has no two ends to stand at and shows the middle of the range, (0 + 1) / 2.
    QTest::newRow("one is the middle") << qint64(1) << 0 << qint64(3) << 0.0 << 1.0 << QStringList{"0.500"};
    // Three labels over -1 to 3 lie (3 - -1) / 2 = 2 apart, hence -1, 1 and 3.
    QTest::newRow("three, exponential") << qint64(3) << 1 << qint64(2) << -1.0 << 3.0
                                        << QStringList{"-1.00E+00", "1.00E+00", "3.00E+00"};
    QTest::newRow("no decimals") << qint64(2) << 0 << qint64(0) << 10.0 << 20.0 << QStringList{"10", "20"};
}

void TestAnnotationPaint::labelTexts()
{
    QFETCH(qint64, count);
    QFETCH(int, exponential);
    QFETCH(qint64, decimals);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(QStringList, texts);
    CAnnotationContextDouble context;
    CAnnotationColormap legend;
    Describe(context, legend);
    context.m_drawables[kAnnotationPaintDrawableId].range = qMakePair(minimum, maximum);
    // With the title and subtitle off, the labels are the only texts recorded.
    legend.SetTitleShown(false);
    legend.SetSubtitleShown(false);
    legend.SetLabelCount(count);
    legend.SetExponential(exponential);
    legend.SetDecimals(decimals);

    CRecordingDevice device;
    {
        QPainter painter(&device);
        legend.Paint(&painter);
    }
    QStringList drawn;
    for (const SDrawn &d : device.Drawn()) {
        if (d.kind == QLatin1String("text"))
            drawn.append(d.text);
    }
    // The order counts too: labels are drawn from the minimum to the maximum.
    QCOMPARE(drawn, texts);
}

// Sets up the application object that fonts and pixmaps need before the tests run.
QTEST_MAIN(TestAnnotationPaint)
#include "tst_annotation_paint.moc"
