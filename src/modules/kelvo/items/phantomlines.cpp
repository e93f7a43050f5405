// The phantom blocks of the Kelvo input file: the vertices a shape line
// names, the kill, revive and initial-value rows with the zones each row
// cuts holes in, and a concave fan cut into triangles the solver can take.

#include "core/debuglog.h"
#include "core/simulation.h"
#include "core/triangulation.h"
#include "modules/kelvo/items/phantoms.h"
#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/inputlineformat.h"
#include "modules/kelvo/model/itemtables.h"

#include <QTextStream>

#include <functional>

namespace
{
// The quantities an initial-value line can carry, in the order written.
const QStringList &PhantomInitQuantities()
{
    static const QStringList quantities{QStringLiteral("Vx"), QStringLiteral("Vy"), QStringLiteral("Vz"),
                                        QStringLiteral("Pressure"), QStringLiteral("Temperature")};
    return quantities;
}

QString PhantomNumber(double value)
{
    return FormatInputDouble(value, 6);
}

// One block's rows in order, each step only while the ones before it
// succeeded; the vertex lines come once, before the first shape line.
class CPhantomRowWriter
{
public:
    using ShapeLine = std::function<bool(QTextStream &, qint64)>;

    // Keeps references to all three arguments, so they must outlive the writer; both callers use
    // it as a local within one WriteInputSection call.
    CPhantomRowWriter(const CPhantom &phantom, QTextStream &stream, const QVector<qint64> &excludedIds)
        : m_phantom(phantom), m_stream(stream), m_excludedIds(excludedIds)
    {
    }

    void WriteKillRow(const ShapeLine &shapeLine) { WriteRoleRow(shapeLine, CPhantom::kKillMode, CPhantom::kKillList); }
    void WriteReviveRow(const ShapeLine &shapeLine)
    {
        WriteRoleRow(shapeLine, CPhantom::kReviveMode, CPhantom::kReviveList);
    }
    // This row names no subjects, so the line of quantities follows the shape line where the other
    // rows have their cut-holes lines.
    void WriteInitRow(const ShapeLine &shapeLine, const QString &initLine)
    {
        StartRows();
        if (m_ok)
            m_ok = shapeLine(m_stream, CPhantom::kInitMode);
        m_stream << initLine << "\n";
    }

    bool Written() const { return m_written; }
    bool Ok() const { return m_ok; }

private:
    void StartRows()
    {
        if (m_written)
            return;
        // Set before the vertices are written, so they are tried once even if they fail, and
        // Written() then reports that a row was begun.
        m_written = true;
        if (m_ok)
            m_ok = m_phantom.WriteShapeVertices(m_stream);
    }
    // The mode picks the wording of the shape line, the list picks the subjects whose holes are
    // cut. The two must be passed as a matching pair, as the kill and revive callers do.
    void WriteRoleRow(const ShapeLine &shapeLine, qint64 mode, qint64 list)
    {
        StartRows();
        if (m_ok)
            m_ok = shapeLine(m_stream, mode);
        if (m_ok)
            m_ok = m_phantom.WriteCutHolesLines(m_stream, list, m_excludedIds);
    }

    const CPhantom &m_phantom;
    QTextStream &m_stream;
    const QVector<qint64> &m_excludedIds;
    // Once false it stays false, because each assignment is guarded by it; a later row can't hide
    // an earlier failure.
    bool m_ok = true;
    bool m_written = false;
};
} // namespace

DVector3D PhantomTriangleNormal(const DVector3D &a, const DVector3D &b, const DVector3D &c)
{
    // The order of the factors gives the reverse of the usual right-hand normal: a (0,0,0), b
    // (1,0,0), c (0,1,0) yields (0,0,-1). WriteFanShape compares two such normals, so what counts
    // is that both are formed the same way.
    return CrossProduct(c - a, b - a).Normalized();
}

// ---------------------------------------------------------------- CPhantom

bool CPhantom::WriteInputSection(QTextStream &stream, const QVector<qint64> &excludedIds)
{
    auto *simulation = dynamic_cast<CKelvoSimulation *>(FindSimulation());
    if (!simulation)
        return false;
    WriteBlockHeader(stream, *simulation);

    // Tested after the exclusions, so a list whose ids are all excluded counts as empty and asks
    // for no row of its own.
    const bool kills = !WrittenSubjectIds(kKillList, excludedIds).isEmpty();
    const bool revives = !WrittenSubjectIds(kReviveList, excludedIds).isEmpty();
    const QString initLine = InitLine();
    const CPhantomRowWriter::ShapeLine shapeLine = [this](QTextStream &out, qint64 mode) {
        return WriteShapeCommand(out, mode);
    };

    CPhantomRowWriter rows(*this, stream, excludedIds);
    if (kills)
        rows.WriteKillRow(shapeLine);
    if (revives)
        rows.WriteReviveRow(shapeLine);
    if (!initLine.isEmpty())
        rows.WriteInitRow(shapeLine, initLine);
    // A phantom with no subjects and no initial values still has its shape put in the file. The
    // kill list is empty here, so the row carries the line that bars hole cutting in all zones and
    // no exceptions to it.
    if (!rows.Written())
        rows.WriteKillRow(shapeLine);
    return rows.Ok();
}

bool CPhantom::WriteCutHolesLines(QTextStream &stream, qint64 list, const QVector<qint64> &excludedIds) const
{
    const ISimulation *simulation = FindSimulation();
    if (!simulation)
        return false;
    // The general ban goes first and the lines below name the exceptions to it, so the order
    // matters.
    stream << "-chimera do.not.cut.holes.in all\n";
    for (qint64 id : WrittenSubjectIds(list, excludedIds)) {
        const auto *subject = dynamic_cast<const CKelvoItem *>(simulation->GetItem(id, -1));
        // An id that names no Kelvo item is passed over and the result stays true, unlike a
        // missing child in CKelvoItem::WriteInputSection, which fails the block.
        if (!subject)
            continue;
        // An item still carrying the default name is only logged; its line is written all the
        // same.
        if (subject->GetSolverName(-1) == QLatin1String("NONAME")) {
            CDebugLog::Instance()->Log(
                QStringLiteral("%1 %2").arg(subject->GetFullName()).arg(subject->GetKind()), 1);
            CDebugLog::Instance()->Log(QStringLiteral("AAA %1").arg(subject->GetFullName()), 1);
        }
        const auto *zone = dynamic_cast<const CZone *>(subject);
        // A cropped zone is named by its crops in the input file, so each one needs its own line:
        // a zone "Z" with three crops gives Z_Crop1, Z_Crop2 and Z_Crop3, and plain "Z" is not
        // written.
        if (zone && zone->GetKind() == kZoneKind && zone->HasCrops()) {
            for (qint64 crop = 0; crop < zone->GetCropCount(); ++crop)
                stream << "\t-chimera cut.holes.in " << zone->GetSolverName(crop) << "\n";
        } else {
            stream << "\t-chimera cut.holes.in " << subject->GetSolverName(-1) << "\n";
        }
    }
    return true;
}

// Joins the set quantities with commas behind a single "-init": two of them with keywords k1 and
// k2 give "-init k1 = ..., k2 = ...". An empty result means no quantity can be written, and the
// callers then leave out the initial-value row.
QString CPhantom::InitLine() const
{
    QString line;
    for (const QString &quantity : PhantomInitQuantities()) {
        const double value = GetParameter(quantity);
        if (!IsInputValueSet(value))
            continue;
        // A quantity the table has no keyword for is dropped, even when its value is set.
        const QString keyword = GetBCParameterKeyword(quantity);
        if (keyword.isEmpty())
            continue;
        const QString item = QStringLiteral("%1 = %2").arg(keyword, PhantomNumber(value));
        line = line.isEmpty() ? QStringLiteral("-init %1").arg(item) : QStringLiteral("%1, %2").arg(line, item);
    }
    return line;
}

QString CPhantom::GroupKeyword(qint64 mode)
{
    return mode == kInitMode ? QStringLiteral("-shape") : QStringLiteral("-phantom");
}

QString CPhantom::ShapeIdentifier(qint64 mode) const
{
    static const QStringList words{QStringLiteral("kill"), QStringLiteral("revive"), QStringLiteral("shape")};
    // The mode is the index into the words, so their order must agree with the mode constants; a
    // mode out of range falls back to "kill". The prefix keeps the identifiers of one phantom's
    // rows apart: "P" gives kill_P and revive_P.
    const QString word = mode >= 0 && mode < words.size() ? words.at(int(mode)) : words.first();
    return QStringLiteral("%1_%2").arg(word, GetSolverName(-1));
}

QString CPhantom::SideWord() const
{
    return GetBool(QStringLiteral("External"), false) ? QStringLiteral("outside") : QStringLiteral("inside");
}

void CPhantom::WriteBlockHeader(QTextStream &stream, CKelvoSimulation &simulation) const
{
    // Asked for once per block, so a concave fan cut into many triangles still has one header and
    // one number.
    const qint64 number = simulation.TakeItemNumber(kPhantomKind);
    stream << FillInputLine(QStringLiteral("# Phantom: %1 (%2)\n"),
                            {InputCommentText(GetFullName()), FormatInputInteger(number)});
}

// Keeps the order in which GetSubjectIds returns the ids. Both the choice of rows and the
// cut-holes lines go through here, so they agree on what is excluded.
QVector<qint64> CPhantom::WrittenSubjectIds(qint64 list, const QVector<qint64> &excludedIds) const
{
    QVector<qint64> ids;
    for (qint64 id : GetSubjectIds(list)) {
        if (!excludedIds.contains(id))
            ids.append(id);
    }
    return ids;
}

void CPhantom::WriteVertexLine(QTextStream &stream, const QString &name, const DVector3D &point,
                               const QString &indent)
{
    stream << indent
           << FillInputLine(QStringLiteral("-vertex %1 %2 %3 %4\n"),
                            {name, FormatInputDouble15(point.x), FormatInputDouble15(point.y),
                             FormatInputDouble15(point.z)});
}

// ---------------------------------------------------------- CRegionPhantom

bool CRegionPhantom::WriteShapeCommand(QTextStream &stream, qint64 mode) const
{
    static const QStringList axes{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")};
    const DVector3D start = GetStart();
    const DVector3D end = GetEnd();
    const double starts[3] = {start.x, start.y, start.z};
    const double ends[3] = {end.x, end.y, end.z};
    QStringList bounds;
    for (int axis = 0; axis < 3; ++axis) {
        double s = starts[axis];
        double e = ends[axis];
        // Swapped only when both bounds are set, since comparing with an unset one would mean
        // nothing. Start 5 and end 2 on x become x > 2 and x < 5.
        if (IsInputValueSet(s) && IsInputValueSet(e) && s > e)
            std::swap(s, e);
        QString text;
        if (IsInputValueSet(s))
            text += QStringLiteral(" %1 > %2").arg(axes.at(axis), PhantomNumber(s));
        if (IsInputValueSet(e))
            text += QStringLiteral(" %1 < %2").arg(axes.at(axis), PhantomNumber(e));
        // Appended even when empty, because the line below takes exactly three entries; an axis
        // with neither bound set adds no text and stays unbounded.
        bounds.append(text);
    }
    stream << FillInputLine(QStringLiteral("%1 %2 region%3%4%5 %6\n"),
                            {GroupKeyword(mode), ShapeIdentifier(mode), bounds.at(0), bounds.at(1), bounds.at(2),
                             SideWord()});
    // Has to follow the shape line directly; the row writer adds the cut-holes lines after this
    // method returns.
    if (mode == kReviveMode)
        stream << "-revive\n";
    return true;
}

bool CRegionPhantom::WriteShapeVertices(QTextStream &) const
{
    // The bounds stand as numbers in the shape line, so there are no points to name. True lets the
    // row go on to that line.
    return true;
}

// --------------------------------------------------------- CEllipsePhantom

bool CEllipsePhantom::WriteShapeCommand(QTextStream &stream, qint64 mode) const
{
    const QString name = GetSolverName(-1);
    stream << FillInputLine(QStringLiteral("%1 %2 ellipse a1 %3 a2 %4 b %5 span %6 %7\n"),
                            {GroupKeyword(mode), ShapeIdentifier(mode), name + QStringLiteral(".a1"),
                             name + QStringLiteral(".a2"), name + QStringLiteral(".b"),
                             PhantomNumber(GetSignedSpan()), SideWord()});
    if (mode == kReviveMode)
        stream << "-revive\n";
    return true;
}

bool CEllipsePhantom::WriteShapeVertices(QTextStream &stream) const
{
    const QString name = GetSolverName(-1);
    // The shape line refers to the axis points by these names, so a change of suffix must be made
    // in both methods.
    WriteVertexLine(stream, name + QStringLiteral(".a1"), GetA1());
    WriteVertexLine(stream, name + QStringLiteral(".a2"), GetA2());
    // Placed as the view draws the ellipse: local, then world, like the axis
    // points beside it.
    const DVector3D b = ToWorld(m_localTransform.matrix.Map(DVector3D(0.0, GetSemiAxisB(), 0.0)));
    WriteVertexLine(stream, name + QStringLiteral(".b "), b);
    return true;
}

// ------------------------------------------------------- CEllipsoidPhantom

bool CEllipsoidPhantom::WriteShapeCommand(QTextStream &stream, qint64 mode) const
{
    const QString name = GetSolverName(-1);
    stream << FillInputLine(QStringLiteral("%1 %2 ellipsoid a1 %3 a2 %4 b %5 %6\n"),
                            {GroupKeyword(mode), ShapeIdentifier(mode), name + QStringLiteral(".a1"),
                             name + QStringLiteral(".a2"), name + QStringLiteral(".b"), SideWord()});
    if (mode == kReviveMode)
        stream << "-revive\n";
    return true;
}

bool CEllipsoidPhantom::WriteShapeVertices(QTextStream &stream) const
{
    const QString name = GetSolverName(-1);
    const DVector3D a1 = GetA1();
    const DVector3D a2 = GetA2();
    WriteVertexLine(stream, name + QStringLiteral(".a1"), a1);
    WriteVertexLine(stream, name + QStringLiteral(".a2"), a2);
    // Any direction off the axis serves for a body of revolution; this
    // fixed one is rarely parallel to it.
    const DVector3D across = CrossProduct(a2 - a1, DVector3D(3.4, 19.7, 23.12)).Normalized();
    // The third point lies level with the middle of the axis, one semi-axis away from it. For a1
    // (0,0,0), a2 (2,0,0) and a semi-axis of 1 the centre is (1,0,0), the direction about
    // (0,-0.76,0.65) and the point about (1,-0.76,0.65).
    const DVector3D centre = (a1 + a2) * 0.5;
    WriteVertexLine(stream, name + QStringLiteral(".b "), centre + across * GetSemiAxisB());
    return true;
}

// -------------------------------------------------------- CCylinderPhantom

bool CCylinderPhantom::WriteShapeCommand(QTextStream &stream, qint64 mode) const
{
    const QString name = GetSolverName(-1);
    // Each point packs the two radii of one end: x the inner, y the outer. R0 (1,3) is written as
    // rmax1 3 and rmin1 1.
    const QPointF r0 = GetR0();
    const QPointF r1 = GetR1();
    // Unlike the other shapes, the cylinder writes no word for the inside; the last placeholder
    // carries either " outside" or nothing, plus the line end.
    const bool outside = GetBool(QStringLiteral("External"), false);
    stream << FillInputLine(QStringLiteral("%1 %2 cylinder c1 %3 c2 %4 rmax1 %5 rmax2 %6 rmin1 %7 rmin2 %8%9"),
                            {GroupKeyword(mode), ShapeIdentifier(mode), name + QStringLiteral(".c1"),
                             name + QStringLiteral(".c2"), PhantomNumber(r0.y()), PhantomNumber(r1.y()),
                             PhantomNumber(r0.x()), PhantomNumber(r1.x()),
                             outside ? QStringLiteral(" outside\n") : QStringLiteral("\n")});
    if (mode == kReviveMode)
        stream << "-revive\n";
    return true;
}

bool CCylinderPhantom::WriteShapeVertices(QTextStream &stream) const
{
    const QString name = GetSolverName(-1);
    // c1 must stay with P0 and c2 with P1, since the shape line pairs them with the radii of R0
    // and R1.
    WriteVertexLine(stream, name + QStringLiteral(".c1"), GetP0());
    WriteVertexLine(stream, name + QStringLiteral(".c2"), GetP1());
    return true;
}

// ------------------------------------------------------------- CFanPhantom

bool CFanPhantom::WriteInputSection(QTextStream &stream, const QVector<qint64> &excludedIds)
{
    const QVector<DVector3D> points = GetPoints();
    // Convexity and triangulation are judged in the polygon's plane, while the vertex lines keep
    // the points as stored.
    const QVector<DVector3D> flat = ProjectToPolygonPlane(points);
    // Handed over before a header is written or a number taken, so the base method does both just
    // once.
    if (IsConvexPolygon(flat))
        return CPhantom::WriteInputSection(stream, excludedIds);

    auto *simulation = dynamic_cast<CKelvoSimulation *>(FindSimulation());
    if (!simulation)
        return false;
    WriteBlockHeader(stream, *simulation);

    const bool kills = !WrittenSubjectIds(kKillList, excludedIds).isEmpty();
    const bool revives = !WrittenSubjectIds(kReviveList, excludedIds).isEmpty();
    const QString initLine = InitLine();
    // Three indices per triangle, six for two triangles. They are used on GetPoints() later, which
    // relies on the projected points having the same order.
    const QVector<qint64> corners = TriangulatePolygon(flat, {});

    // One writer serves all triangles, so the fan's vertices are written once, ahead of the first
    // shape line, and a failure holds back the shape lines of the triangles after it.
    CPhantomRowWriter rows(*this, stream, excludedIds);
    const int triangles = corners.size() / 3;
    for (int t = 0; t < triangles; ++t) {
        const IVector3D triangle(corners.at(3 * t), corners.at(3 * t + 1), corners.at(3 * t + 2));
        const CPhantomRowWriter::ShapeLine shapeLine = [this, t, &triangle](QTextStream &out, qint64 mode) {
            return WriteFanShape(out, mode, t, triangle);
        };
        if (kills)
            rows.WriteKillRow(shapeLine);
        if (revives)
            rows.WriteReviveRow(shapeLine);
        if (!initLine.isEmpty())
            rows.WriteInitRow(shapeLine, initLine);
    }
    // Reached when no row was asked for or when the triangulation gave no triangles. The whole fan
    // is then written as a single kill row, so the block still holds a shape.
    if (!rows.Written())
        rows.WriteKillRow([this](QTextStream &out, qint64 mode) { return WriteShapeCommand(out, mode); });
    return rows.Ok();
}

bool CFanPhantom::WriteShapeCommand(QTextStream &stream, qint64 mode) const
{
    // Triangle -1 stands for the whole fan; the corners passed with it are placeholders and don't
    // choose the listed points.
    return WriteFanShape(stream, mode, -1, IVector3D(0, 0, 0));
}

bool CFanPhantom::WriteFanShape(QTextStream &stream, qint64 mode, qint64 triangle, const IVector3D &corners) const
{
    const QString name = GetSolverName(-1);
    QString identifier = ShapeIdentifier(mode);
    // Several triangles share one mode and one phantom name, so the number keeps their identifiers
    // distinct: triangle 0 of "P" becomes kill_P_Triangle1.
    if (triangle >= 0)
        identifier += QStringLiteral("_Triangle%1").arg(triangle + 1);

    const QVector<DVector3D> points = GetPoints();
    QVector<qint64> listed;
    if (triangle < 0) {
        for (qint64 n = 0; n < points.size(); ++n)
            listed.append(n);
    } else {
        listed = {corners.x, corners.y, corners.z};
    }
    QString list;
    for (qint64 index : qAsConst(listed)) {
        // Indices count from 0 and names from 1, as in WriteShapeVertices: index 4 of "P" is
        // listed as "np P.p5".
        const QString token = QStringLiteral("np %1.p%2").arg(name).arg(index + 1);
        list = list.isEmpty() ? token : QStringLiteral("%1 %2").arg(list, token);
    }

    // An index beyond the points gives the origin instead of reading outside the vector.
    const auto pointAt = [&points](qint64 index) {
        return index >= 0 && index < points.size() ? points.at(int(index)) : DVector3D(0.0, 0.0, 0.0);
    };
    DVector3D fanNormal(0.0, 0.0, 0.0);
    // The first three points set the fan's reference direction. With fewer than three, both
    // normals stay zero, the product below is 0 and the span keeps its sign.
    if (points.size() >= 3)
        fanNormal = PhantomTriangleNormal(points.at(0), points.at(1), points.at(2));
    DVector3D cornerNormal(0.0, 0.0, 0.0);
    if (points.size() >= 3)
        cornerNormal = PhantomTriangleNormal(pointAt(corners.x), pointAt(corners.y), pointAt(corners.z));
    // A triangle wound against the reference gets the opposite span. With points (0,0,0), (1,0,0),
    // (0,1,0) and span 2, corners 0,1,2 give equal normals and 2, while corners 0,2,1 give a
    // product of -1 and so -2.
    const double span = DotProduct(fanNormal, cornerNormal) >= 0.0 ? GetSpan() : -GetSpan();

    stream << FillInputLine(QStringLiteral("%1 %2 fan.cylinder %3 span %4 %5\n"),
                            {GroupKeyword(mode), identifier, list, PhantomNumber(span), SideWord()});
    if (mode == kReviveMode)
        stream << "-revive\n";
    return true;
}

bool CFanPhantom::WriteShapeVertices(QTextStream &stream) const
{
    const QString name = GetSolverName(-1);
    const QVector<DVector3D> points = GetPoints();
    // Writes every point, whether the fan goes out whole or in triangles; the triangles refer to
    // these same names and need no vertices of their own.
    for (int n = 0; n < points.size(); ++n)
        WriteVertexLine(stream, QStringLiteral("%1.p%2").arg(name).arg(n + 1), points.at(n), QStringLiteral("    "));
    return true;
}
