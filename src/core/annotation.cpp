/*
 * Measures, saves, loads, paints and edits the overlays of a 3D view, above all the colour-bar
 * legend. A legend keeps only the id of its drawable and looks the drawable up again through the
 * annotation context for each layout, paint, comparison or edit, so no pointer outlives a call.
 * Layout turns the position, fonts and texts into unscaled rectangles in the state, and Paint
 * reads those rectangles and multiplies them by the render scale. Setters that affect geometry lay
 * out at once, while SetDrawableId only marks the layout dirty and leaves the work to the next
 * Paint or Layout. Loading works on a copy that replaces the annotation only after the whole read
 * has succeeded.
 */
#include "core/annotation.h"

#include "core/annotationcontext.h"
#include "core/boundedread.h"
#include "core/item.h"
#include "core/selectableinterface.h"
#include "core/services/preferences.h"
#include "core/simulation.h"

#include <QDataStream>
#include <QFontMetrics>
#include <QLine>
#include <QPainter>
#include <QPen>
#include <QPixmap>

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
// Gaps below the title and the subtitle, between the bar and its labels,
// around the content, and added to each label's width.
const qint64 kTitleGap = 8;
const qint64 kSubtitleGap = 8;
const qint64 kLabelGap = 5;
const qint64 kFrameMargin = 5;
const qint64 kLabelPadding = 3;

// QRect's form: four 32-bit coordinates.
const qint64 kRectBytes = 16;

// Corners and extents are held within this bound, so that a position or a
// text width from a damaged file cannot overflow a rectangle's far corner.
const qint64 kCoordinateLimit = qint64(1) << 29;

// With corner and extent both at most 2^29, the far corner stays at or below 2^30, well inside a
// 32-bit int.
int Coordinate(qint64 value)
{
    return int(qBound(-kCoordinateLimit, value, kCoordinateLimit));
}

// A negative extent becomes zero, so a damaged size gives an empty rectangle instead of an
// inverted one.
int Extent(qint64 value)
{
    return int(qBound(qint64(0), value, kCoordinateLimit));
}

// Takes 64-bit values so that callers can add gaps and margins without overflow; the narrowing to
// int happens here, after the bound.
QRect BoundedRect(qint64 x, qint64 y, qint64 width, qint64 height)
{
    return QRect(Coordinate(x), Coordinate(y), Extent(width), Extent(height));
}

// A corner multiplied by the render scale, rounded to the nearest integer.
QPoint Scaled(const QPoint &point, double scale)
{
    const auto scaled = [scale](int v) {
        // Halves round upwards, also below zero: 2.5 gives 3 and -2.5 gives -2. The bound is
        // applied while the value is still a double, because converting an out-of-range double to
        // an integer is undefined.
        const double s = std::floor(v * scale + 0.5);
        return Coordinate(qint64(qBound(-double(kCoordinateLimit), s, double(kCoordinateLimit))));
    };
    return QPoint(scaled(point.x()), scaled(point.y()));
}

// Scales the two corners, not the size. QRect's bottom right is inclusive, so a width of 40 at x 0
// ends at 39; at scale 2 that edge goes to 78 and the width becomes 79.
QRect Scaled(const QRect &rect, double scale)
{
    return QRect(Scaled(rect.topLeft(), scale), Scaled(rect.bottomRight(), scale));
}

// A QFont holds its size either in points or in pixels, and the unused one reads as -1, so the
// unit that is set is the one scaled. Pixel sizes are whole and must stay above zero, hence the
// lower bound of 1.
QFont ScaledFont(QFont font, double scale)
{
    if (font.pointSizeF() > 0.0) {
        font.setPointSizeF(font.pointSizeF() * scale);
    } else if (font.pixelSize() > 0) {
        const double pixels = std::floor(font.pixelSize() * scale + 0.5);
        font.setPixelSize(int(qBound(1.0, pixels, double(kCoordinateLimit))));
    }
    return font;
}

// Works on its own copy of the pen and leaves the colour to the caller.
QPen ScaledSolidPen(QPen pen, double scale)
{
    pen.setWidthF(pen.widthF() * scale);
    pen.setStyle(Qt::SolidLine);
    return pen;
}

// The value of label k of count, from the minimum (k = 0) to the maximum; the
// middle of the range for a single label.
QString LabelText(qint64 k, qint64 count, const QPair<double, double> &range, int exponential, qint64 decimals)
{
    // Labels are evenly spaced over the range: for 0 to 10 with five labels, k = 1 gives 1/4 * 10
    // = 2.5. The single label is handled apart because count - 1 would be a zero divisor.
    const double value = count == 1
                             ? (range.first + range.second) * 0.5
                             : double(k) / double(count - 1) * (range.second - range.first) + range.first;
    return QString::number(value, exponential != 0 ? 'E' : 'f', int(decimals));
}

// The typed title, or the name of the drawable's variable when none is typed.
QString ShownTitle(const QString &titleText, const SAnnotationDrawable &drawable)
{
    // Stays empty when nothing is typed and the variable is unknown.
    return titleText.isEmpty() && drawable.scalarVariableKnown ? drawable.scalarVariableName : titleText;
}

// The context when the drawable with the id is there, with its description
// in drawable; null otherwise.
IAnnotationContext *FindDrawable(qint64 drawableId, SAnnotationDrawable &drawable)
{
    // The id -1 stands for no drawable and is turned away before the context is asked. Callers may
    // use the description only when the result is not null.
    IAnnotationContext *context = AnnotationContext::Get();
    if (drawableId == -1 || !context || !context->FindDrawable(drawableId, drawable))
        return nullptr;
    return context;
}

// Texts "Zone 1", "I" and "5" give "Computational Surface — Zone 1 I=5". The direction and index
// are shown only as a pair; if either is empty, the zone stands alone.
QString SurfaceSubtitle(const SAnnotationSubject &subject)
{
    const QString &zone = subject.columnTexts[0];
    const QString &direction = subject.columnTexts[1];
    const QString &index = subject.columnTexts[2];
    QString description = zone;
    if (!direction.isEmpty() && !index.isEmpty()) {
        // The texts go into one arg call, which replaces all the places at once, so a percent sign
        // in a zone name is not taken for a place marker.
        description = zone.isEmpty() ? QStringLiteral("%1=%2").arg(direction, index)
                                     : QStringLiteral("%1 %2=%3").arg(zone, direction, index);
    }
    if (description.isEmpty())
        return QStringLiteral("Computational Surface");
    return QStringLiteral("Computational Surface \u2014 %1").arg(description);
}

// A normal of (0, 0, 1) with plane value 0.5 gives "Coordinate Surface — Z=0.5"; an oblique plane
// gets the bare name.
QString CoordinateSurfaceSubtitle(const SAnnotationSubject &subject)
{
    const double ax = std::abs(subject.planeNormal.x);
    const double ay = std::abs(subject.planeNormal.y);
    const double az = std::abs(subject.planeNormal.z);
    // The share is taken of the summed absolute components, so the normal need not have unit
    // length. For (0.01, 0, 1) the limit is 0.99 * 1.01 = 0.9999 and Z passes; for (0.1, 0, 1) it
    // is 1.089 and no axis does. A zero normal fails the test on the sum.
    const double sum = ax + ay + az;
    const double largest = std::max({ax, ay, az});
    // A plane counts as lying across an axis only when that axis carries
    // nearly all of its normal.
    if (!(sum > 0.0) || largest < 0.99 * sum)
        return QStringLiteral("Coordinate Surface");
    // The exact comparison holds because largest is a copy of one of the three values.
    const QString axis = largest == ax ? QStringLiteral("X") : largest == ay ? QStringLiteral("Y") : QStringLiteral("Z");
    return QStringLiteral("Coordinate Surface \u2014 %1=%2").arg(axis, QString::number(subject.planeValue, 'g', 6));
}

// Kinds without a fixed name here fall back to the first column text.
QString KindName(const SAnnotationSubject &subject)
{
    switch (subject.kind) {
    case AnnotationSubject_IsoSurface:
        return QStringLiteral("Iso Surface");
    case AnnotationSubject_Streamline:
        return QStringLiteral("Streamline");
    case AnnotationSubject_ExtremePoint:
        return QStringLiteral("Extreme Point");
    case AnnotationSubject_CellPack:
        return QStringLiteral("Cell Pack");
    case AnnotationSubject_PolygonPack:
        return QStringLiteral("Polygon Pack");
    default:
        return subject.columnTexts[0];
    }
}

// A description of the selectable a legend's drawable belongs to.
QString AutomaticSubtitle(const IAnnotationContext &context, ISelectable *selectable)
{
    if (!selectable)
        return QString();
    const SAnnotationSubject subject = context.DescribeSelectable(*selectable);
    if (subject.kind == AnnotationSubject_Surface)
        return SurfaceSubtitle(subject);
    if (subject.kind == AnnotationSubject_CoordinateSurface)
        return CoordinateSurfaceSubtitle(subject);

    // Outside the two surface kinds, a selectable that belongs to an item is named after that
    // item. If the simulation or the item cannot be found, the name of the kind is used below.
    const qint64 simulationId = selectable->GetSimulationId();
    const qint64 itemId = selectable->GetItemId();
    const ISimulation *simulation = context.GetSimulation(simulationId);
    if (simulation && itemId != -1) {
        if (const CItem *item = simulation->GetItem(itemId, -1))
            return item->GetFullName();
    }

    // Numbered among the selectables of its kind when it is not the only one.
    const QString name = KindName(subject);
    const QList<ISelectable *> alike =
        context.GetSelectables(selectable->GetViewerId(), simulationId, selectable->GetMask());
    // The number is the place in the returned list counted from one, so the second of three iso
    // surfaces reads "Iso Surface 2". A selectable that is not in the list gets no number.
    const int index = alike.indexOf(selectable);
    if (alike.size() >= 2 && index >= 0)
        return QStringLiteral("%1 %2").arg(name).arg(index + 1);
    return name;
}
} // namespace

// CAnnotation -----------------------------------------------------------------

CAnnotation::CAnnotation() = default;
CAnnotation::~CAnnotation() = default;

QByteArray CAnnotation::Save() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The order of these fields is the stored format, and Load must read them in the same order.
    out << m_visible << m_highlight << m_background << m_border << m_backgroundBrush << m_position << m_size
        << m_enabled;
    return bytes;
}

bool CAnnotation::Load(const QByteArray &bytes)
{
    // Reading into a copy is what leaves this annotation untouched when a later field turns out to
    // be bad.
    CAnnotation loaded(*this);
    QDataStream in(bytes);
    in >> loaded.m_visible >> loaded.m_highlight >> loaded.m_background >> loaded.m_border;
    if (!BoundedRead::PatternBrush(in, loaded.m_backgroundBrush))
        return false;
    in >> loaded.m_position >> loaded.m_size >> loaded.m_enabled;
    // QDataStream keeps its first error, so one check here covers the plain reads above.
    if (in.status() != QDataStream::Ok)
        return false;
    // Replaces only the base fields, so a derived class can call this for its own base part and
    // then read the rest itself.
    CAnnotation::operator=(loaded);
    return true;
}

bool CAnnotation::IsVisible() const
{
    return m_visible;
}

void CAnnotation::SetPosition(const QPoint &position)
{
    m_position = position;
}

QPoint CAnnotation::GetPosition() const
{
    return m_position;
}

// The base has no content of its own; derived overlays paint here.
void CAnnotation::Paint(QPainter *painter)
{
    Q_UNUSED(painter)
}

// Built from the size of the last layout, and bounded because both position and size may come from
// loaded bytes.
QRect CAnnotation::GetRect() const
{
    const QPoint position = GetPosition();
    return BoundedRect(position.x(), position.y(), m_size.width(), m_size.height());
}

// The base has no editor, so nothing is ever accepted.
bool CAnnotation::Edit()
{
    return false;
}

// CAnnotationColormap ---------------------------------------------------------

CAnnotationColormap::CAnnotationColormap() = default;
CAnnotationColormap::~CAnnotationColormap() = default;

// The shared subtitle stays behind as well, so a copy shows its typed or automatic subtitle until
// it is given a shared one.
CAnnotationColormap::CAnnotationColormap(const CAnnotationColormap &other)
    : CAnnotation(other), m_state(other.m_state)
{
}

// The rectangles come over with the state while the dirty flag stays the target's, so assigning
// alone does not cause a new layout.
CAnnotationColormap &CAnnotationColormap::operator=(const CAnnotationColormap &other)
{
    CAnnotation::operator=(other);
    m_state = other.m_state;
    return *this;
}

// Must run after every change to these fields from outside and before Layout, which makes one box
// per label and relies on a count of at least 1. A count of 0 becomes 1 and a count of 500 becomes
// 100.
void CAnnotationColormap::SState::Clamp()
{
    labelCount = qBound(MinLabelCount, labelCount, MaxLabelCount);
    decimals = qBound(qint64(0), decimals, MaxDecimals);
    barSize = QSize(qBound(MinBarExtent, barSize.width(), MaxBarExtent),
                    qBound(MinBarExtent, barSize.height(), MaxBarExtent));
}

QByteArray CAnnotationColormap::Save() const
{
    const SState &s = m_state;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The base bytes are written as one nested byte array with its own length, which lets Read
    // hand exactly that part to CAnnotation::Load.
    out << CAnnotation::Save() << s.drawableId << s.frameRect << s.barRect << s.titleRect << s.subtitleRect
        << s.labelRects;
    out << s.showTitle << s.titleText << s.titleFont << s.titleColor;
    out << s.showSubtitle << s.subtitleText << s.subtitleFont << s.subtitleColor;
    out << s.showLabels << s.labelCount << s.labelFont << s.labelColor;
    // The notation flag is stored in 64 bits.
    out << qint64(s.exponential) << s.decimals << s.barSize;
    return bytes;
}

// Changes the fields as it goes, in the order Save wrote them, so it is meant for a scratch legend
// such as the one in Load.
bool CAnnotationColormap::Read(const QByteArray &bytes)
{
    SState &s = m_state;
    QDataStream in(bytes);
    QByteArray base;
    // The qualified call matters: a plain Load would dispatch to the legend's own override and
    // come back here without end.
    if (!BoundedRead::Bytes(in, base) || !CAnnotation::Load(base))
        return false;
    in >> s.drawableId >> s.frameRect >> s.barRect >> s.titleRect >> s.subtitleRect;
    int rectCount = 0;
    // The count is checked before any room is reserved, so a refused count ends the read without
    // an allocation.
    if (!BoundedRead::Count(in, kRectBytes, rectCount))
        return false;
    s.labelRects.clear();
    s.labelRects.reserve(rectCount);
    for (int i = 0; i < rectCount; ++i) {
        QRect rect;
        in >> rect;
        s.labelRects.append(rect);
    }
    in >> s.showTitle;
    if (!BoundedRead::String(in, s.titleText) || !BoundedRead::Font(in, s.titleFont)
        || !BoundedRead::Color(in, s.titleColor))
        return false;
    in >> s.showSubtitle;
    if (!BoundedRead::String(in, s.subtitleText) || !BoundedRead::Font(in, s.subtitleFont)
        || !BoundedRead::Color(in, s.subtitleColor))
        return false;
    in >> s.showLabels >> s.labelCount;
    if (!BoundedRead::Font(in, s.labelFont) || !BoundedRead::Color(in, s.labelColor))
        return false;
    qint64 exponential = 0;
    in >> exponential >> s.decimals >> s.barSize;
    if (in.status() != QDataStream::Ok)
        return false;
    // Only zero or not matters; a value beyond 32 bits must not wrap to zero.
    s.exponential = exponential == 0 ? 0 : qint32(qBound<qint64>(INT_MIN, exponential, INT_MAX));
    // Stored counts and sizes may lie outside the editor's ranges, and Layout depends on them
    // being held.
    s.Clamp();
    return true;
}

bool CAnnotationColormap::Load(const QByteArray &bytes)
{
    // Read may stop halfway, so it runs on a copy, which is assigned back only after a complete
    // read.
    CAnnotationColormap loaded(*this);
    if (!loaded.Read(bytes))
        return false;
    *this = loaded;
    return true;
}

// The base must store the position first, because Layout reads it back to place every rectangle.
void CAnnotationColormap::SetPosition(const QPoint &position)
{
    CAnnotation::SetPosition(position);
    Layout();
}

// These are coordinates before the render scale, which only Paint applies.
QRect CAnnotationColormap::GetRect() const
{
    return m_state.frameRect;
}

void CAnnotationColormap::SetDrawableId(qint64 drawableId)
{
    // Until the next layout the rectangles still describe the previous drawable.
    m_state.drawableId = drawableId;
    m_layoutDirty = true;
}

void CAnnotationColormap::Layout()
{
    SAnnotationDrawable drawable;
    const IAnnotationContext *context = FindDrawable(m_state.drawableId, drawable);
    if (!context)
        return;
    SState &s = m_state;
    const QPoint position = GetPosition();
    const qint64 x = position.x();
    const qint64 y = position.y();

    // A hidden part keeps zero height, gap and width, so the sums below close up without special
    // cases.
    qint64 titleHeight = 0, titleGap = 0, titleWidth = 0;
    if (s.showTitle) {
        const QFontMetrics metrics(s.titleFont);
        titleHeight = metrics.height();
        titleGap = kTitleGap;
        titleWidth = metrics.horizontalAdvance(ShownTitle(s.titleText, drawable));
    }

    // A typed subtitle wins over the shared one, and the shared one over the automatic
    // description. The text is chosen even while the subtitle is hidden, so GetShownSubtitle
    // follows each layout.
    if (!s.subtitleText.isEmpty())
        m_shownSubtitle = s.subtitleText;
    else if (!m_sharedSubtitle.isEmpty())
        m_shownSubtitle = m_sharedSubtitle;
    else
        m_shownSubtitle = AutomaticSubtitle(*context, drawable.selectable);
    qint64 subtitleHeight = 0, subtitleGap = 0, subtitleWidth = 0;
    if (s.showSubtitle) {
        const QFontMetrics metrics(s.subtitleFont);
        subtitleHeight = metrics.height();
        subtitleGap = kSubtitleGap;
        subtitleWidth = metrics.horizontalAdvance(m_shownSubtitle);
    }

    const qint64 count = s.labelCount;
    qint64 labelHeight = 0, labelGap = 0, labelWidth = 0;
    if (s.showLabels) {
        const QFontMetrics metrics(s.labelFont);
        labelHeight = metrics.height();
        labelGap = kLabelGap;
        // The column is as wide as its widest label, since a negative sign or an exponent can make
        // any of them the longest.
        for (qint64 k = 0; k < count; ++k) {
            const QString text = LabelText(k, count, drawable.range, s.exponential, s.decimals);
            labelWidth = std::max(labelWidth, metrics.horizontalAdvance(text) + kLabelPadding);
        }
    }

    const qint64 barWidth = s.barSize.width();
    const qint64 barHeight = s.barSize.height();
    // With a bar 40 wide and a widest label of 47, the lower row needs 40 + (47 + 3) + 5 = 95; a
    // longer title or subtitle widens the whole legend.
    const qint64 width = std::max({subtitleWidth, titleWidth, barWidth + labelWidth + labelGap});
    // Half a label is added because the lowest label is centred on the bar's end and hangs that
    // far below it.
    const qint64 height = titleHeight + titleGap + subtitleHeight + subtitleGap + barHeight + labelHeight / 2;
    SetSize(QSize(Extent(width), Extent(height)));

    // A title 20 high and a subtitle 16 high put the bar at y + 20 + 8 + 16 + 8 = y + 52.
    const qint64 barTop = y + titleHeight + titleGap + subtitleHeight + subtitleGap;
    s.titleRect = BoundedRect(x, y, width, titleHeight);
    s.subtitleRect = BoundedRect(x, y + titleHeight + titleGap, width, subtitleHeight);
    s.barRect = BoundedRect(x, barTop, barWidth, barHeight);
    // The margin lies outside the position: content placed at (50, 50) has its frame start at (45,
    // 45).
    s.frameRect = BoundedRect(x - kFrameMargin, y - kFrameMargin, width + 2 * kFrameMargin, height + 2 * kFrameMargin);

    // Label 0 is centred on the bottom of the bar, the last on its top; the
    // boxes are rebuilt also while the labels are hidden.
    const qint64 labelX = x + barWidth + labelGap;
    // Top and bottom are the upper edges of the highest and lowest boxes. With the bar top at 100,
    // a height of 200 and labels 16 high they are 92 and 292, and the middle one of three labels
    // lands at 192.
    const qint64 top = barTop - labelHeight / 2;
    const qint64 bottom = top + barHeight;
    s.labelRects.clear();
    s.labelRects.reserve(int(count));
    for (qint64 k = 0; k < count; ++k) {
        const qint64 labelY =
            count == 1 ? (top + bottom) / 2 : bottom + qint64(double(k) / double(count - 1) * double(top - bottom));
        s.labelRects.append(BoundedRect(labelX, labelY, labelWidth + kLabelPadding, labelHeight));
    }
    // Cleared only here, so the early return for a missing drawable leaves the flag as it was.
    m_layoutDirty = false;
}

// Uses the same conditions as Paint; a change to one must be made in the other.
bool CAnnotationColormap::IsBarShown() const
{
    SAnnotationDrawable drawable;
    return FindDrawable(m_state.drawableId, drawable) && drawable.scalarVariableId != -1 &&
           drawable.scalarVariableKnown && !drawable.geometricColor;
}

// Compares the titles as shown, so a typed title equal to the other's variable name counts as the
// same. Places, fonts and colours are ignored, and a legend without a drawable matches nothing.
// Whether a bar is painted at all is for IsBarShown to answer.
bool CAnnotationColormap::ShowsSameBar(const CAnnotationColormap &other) const
{
    SAnnotationDrawable own;
    SAnnotationDrawable theirs;
    if (!FindDrawable(m_state.drawableId, own) || !FindDrawable(other.m_state.drawableId, theirs))
        return false;
    const SState &a = m_state;
    const SState &b = other.m_state;
    return own.scalarVariableId == theirs.scalarVariableId && own.range == theirs.range &&
           own.colormap.index == theirs.colormap.index && own.geometricColor == theirs.geometricColor &&
           a.showTitle == b.showTitle && ShownTitle(a.titleText, own) == ShownTitle(b.titleText, theirs) &&
           a.showLabels == b.showLabels && a.labelCount == b.labelCount && a.exponential == b.exponential &&
           a.decimals == b.decimals && a.barSize == b.barSize;
}

void CAnnotationColormap::SetSharedSubtitle(const QString &subtitle)
{
    // An unchanged text returns before the layout, so repeating the call costs only a comparison.
    if (subtitle == m_sharedSubtitle)
        return;
    m_sharedSubtitle = subtitle;
    Layout();
}

void CAnnotationColormap::Paint(QPainter *painter)
{
    SAnnotationDrawable drawable;
    if (!painter || !FindDrawable(m_state.drawableId, drawable))
        return;
    // Runs before the variable is checked, so the frame rectangle is brought up to date even when
    // nothing gets painted.
    if (m_layoutDirty)
        Layout();
    if (drawable.scalarVariableId == -1 || !drawable.scalarVariableKnown || drawable.geometricColor)
        return;

    const SState &s = m_state;
    const CPreferences *preferences = CPreferences::Instance();
    const double scale = preferences->GetRenderScale();
    // The painter is shared with the caller, so its font, brush and pen are kept and put back at
    // the end. A return added between here and there would leak the legend's settings into later
    // painting.
    const QFont oldFont = painter->font();
    const QBrush oldBrush = painter->brush();
    const QPen oldPen = painter->pen();

    // The highlight needs the visible flag too, so a hidden legend that is painted anyway shows no
    // selection colour.
    const bool highlighted = IsHighlighted() && IsVisible();
    QPen framePen = ScaledSolidPen(oldPen, scale);
    framePen.setColor(highlighted ? preferences->GetSelectColor() : GetBackgroundBrush().color());
    const QRect frame = Scaled(s.frameRect, scale);
    painter->setPen(framePen);
    // drawRects both fills with the brush and outlines with the frame pen, so a background brings
    // its own outline.
    if (HasBackground()) {
        painter->setBrush(GetBackgroundBrush());
        painter->drawRects(&frame, 1);
    }
    // The separate outline serves a border without a background, and a highlight in any case.
    // Lines are used because they ignore the brush and leave the inside unfilled.
    if ((HasBorder() && !HasBackground()) || highlighted) {
        const QLine edges[] = {QLine(frame.topLeft(), frame.topRight()), QLine(frame.topRight(), frame.bottomRight()),
                               QLine(frame.bottomRight(), frame.bottomLeft()),
                               QLine(frame.bottomLeft(), frame.topLeft())};
        painter->drawLines(edges, 4);
    }

    const QRect bar = Scaled(s.barRect, scale);
    painter->drawPixmap(bar, drawable.colormap.CreateBarPixmap(int(bar.height() * scale)));

    // Text is placed by the top-left corner of its box, not by its baseline.
    QPen textPen = ScaledSolidPen(oldPen, scale);
    const auto drawText = [&](const QColor &color, const QFont &font, const QRect &box, const QString &text) {
        textPen.setColor(color);
        painter->setPen(textPen);
        painter->setFont(ScaledFont(font, scale));
        const QPoint corner = Scaled(box.topLeft(), scale);
        // The painter's metrics are read after the scaled font is set, so the ascent fits the text
        // as drawn: a corner at y 100 with an ascent of 12 puts the baseline at 112.
        painter->drawText(QPoint(corner.x(), corner.y() + painter->fontMetrics().ascent()), text);
    };
    if (s.showTitle)
        drawText(s.titleColor, s.titleFont, s.titleRect, ShownTitle(s.titleText, drawable));
    if (s.showSubtitle)
        drawText(s.subtitleColor, s.subtitleFont, s.subtitleRect, m_shownSubtitle);
    if (s.showLabels) {
        // The count comes from the boxes, not from labelCount, so each text has a box and the
        // values span the range over the boxes that exist.
        const int count = s.labelRects.size();
        for (int k = 0; k < count; ++k) {
            drawText(s.labelColor, s.labelFont, s.labelRects[k],
                     LabelText(k, count, drawable.range, s.exponential, s.decimals));
        }
    }

    painter->setFont(oldFont);
    painter->setBrush(oldBrush);
    painter->setPen(oldPen);
}

// Refuses when the drawable, its selectable or its simulation is missing, before any selection is
// changed.
bool CAnnotationColormap::Edit()
{
    SAnnotationDrawable drawable;
    IAnnotationContext *context = FindDrawable(m_state.drawableId, drawable);
    if (!context || !drawable.selectable)
        return false;
    ISelectable *selectable = drawable.selectable;
    const qint64 viewerId = selectable->GetViewerId();
    const qint64 simulationId = selectable->GetSimulationId();
    ISimulation *simulation = context->GetSimulation(simulationId);
    if (!simulation)
        return false;
    // The simulation's own legend speaks for all of its selectables in the
    // viewer, a drawable's legend for the drawable's selectable.
    if (simulation->GetColormapAnnotation(viewerId, false) == this) {
        for (ISelectable *each : context->CollectSelectables(viewerId, simulationId, -2))
            each->SetSelected(true);
    } else {
        context->Select(viewerId, simulationId, selectable);
    }
    // The dialog receives only the ids, so the selection has to be made before it opens. The
    // selection stays as it is even if the dialog is not accepted.
    return context->RunColormapDialog(viewerId, simulationId);
}

// Property changes ------------------------------------------------------------

void CAnnotationColormap::SetTitleShown(bool shown)
{
    m_state.showTitle = shown;
    Layout();
}

void CAnnotationColormap::SetTitleText(const QString &text)
{
    m_state.titleText = text;
    Layout();
}

void CAnnotationColormap::SetTitleFont(const QFont &font)
{
    m_state.titleFont = font;
    Layout();
}

void CAnnotationColormap::SetSubtitleShown(bool shown)
{
    // Hiding the subtitle also removes its gap: one 16 high moves the bar up by 24.
    m_state.showSubtitle = shown;
    Layout();
}

void CAnnotationColormap::SetSubtitleText(const QString &text)
{
    m_state.subtitleText = text;
    Layout();
}

void CAnnotationColormap::SetSubtitleFont(const QFont &font)
{
    m_state.subtitleFont = font;
    Layout();
}

void CAnnotationColormap::SetLabelsShown(bool shown)
{
    m_state.showLabels = shown;
    Layout();
}

void CAnnotationColormap::SetLabelCount(qint64 count)
{
    // The clamp comes before the layout, which would otherwise build boxes for a count out of
    // range.
    m_state.labelCount = count;
    m_state.Clamp();
    Layout();
}

void CAnnotationColormap::SetLabelFont(const QFont &font)
{
    m_state.labelFont = font;
    Layout();
}

void CAnnotationColormap::SetExponential(int exponential)
{
    // Notation changes the length of the label texts, so the column and the frame have to be
    // measured again.
    m_state.exponential = exponential;
    Layout();
}

void CAnnotationColormap::SetDecimals(qint64 decimals)
{
    // A negative number of digits becomes 0 and anything above 99 becomes 99.
    m_state.decimals = decimals;
    m_state.Clamp();
    Layout();
}

void CAnnotationColormap::SetBarWidth(int width)
{
    // A wider bar pushes the label column to the right by the same amount.
    m_state.barSize.setWidth(width);
    m_state.Clamp();
    Layout();
}

void CAnnotationColormap::SetBarHeight(int height)
{
    // The position fixes the top, so the bar grows downwards and the labels spread over its new
    // height.
    m_state.barSize.setHeight(height);
    m_state.Clamp();
    Layout();
}
