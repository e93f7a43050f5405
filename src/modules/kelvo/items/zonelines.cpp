// The zone's blocks of the Kelvo input file: the load lines of each block
// (the whole zone or one crop of it), the per-zone options, the boundary
// conditions and the envelopes.

#include "modules/kelvo/items/zone.h"

#include "core/debuglog.h"
#include "core/inputfiletext.h"
#include "core/namelists.h"
#include "core/simulation.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/chimeratables.h"
#include "modules/kelvo/model/componentlists.h"
#include "modules/kelvo/model/inputlineformat.h"
#include "modules/kelvo/model/itemtables.h"
#include "modules/kelvo/model/optiontable.h"
#include "modules/kelvo/model/pathprefix.h"
#include "modules/kelvo/model/schemetables.h"
#include "modules/kelvo/model/turbulencetables.h"

#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace
{
// Prefix of the per-zone option keys. The option getters take it as their group argument, while
// the free-text options are read with a joined key such as "1D.FkValue".
const QString kLineOptions = QStringLiteral("1D");

// The type constants are compared with the stored BCType. Values without a constant here, such as
// 3 and 7, take the default branch of the switch in WriteBCBlock and are looked up by name. The
// last four constants belong to other settings: the physical model, the time marching and the
// equation set.
constexpr qint64 kLineWallType = 0;
constexpr qint64 kLineFarfieldType = 1;
constexpr qint64 kLineSymmetryType = 2;
constexpr qint64 kLinePeriodicType = 4;
constexpr qint64 kLineOmeshType = 5;
constexpr qint64 kLineEmeshType = 6;
constexpr qint64 kLineNoneType = 8;
constexpr qint64 kLineMcgModel = 4;
constexpr qint64 kLineUnsteadyMarching = 2;
constexpr qint64 kLineTurbulentSet = 2;
constexpr qint64 kLineInviscidSet = 0;

// Returns a reference, so the loops over the three directions can both read and change a
// component. An axis other than 0 or 1 gives z, so callers keep to 0..2.
qint64 &LineAxis(IVector3D &v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// Builds the storage key of one boundary condition setting: id 7 and "Priority" give
// "BC.7.Priority".
QString LineBCKey(qint64 id, const QString &name)
{
    return QStringLiteral("BC.%1.%2").arg(id).arg(name);
}

// A value of a stored setting read from a table; a value outside it is
// logged, and the caller leaves its line out.
bool LineTableText(const QStringList &table, qint64 value, const QString &key, QString *text)
{
    // The text is assigned before the result is checked, so after a false return it holds whatever
    // the lookup gave for a missing entry and must not be printed. StoredOptionText is called for
    // its logging; its result is dropped.
    bool found = false;
    *text = OptionAt(table, value, &found);
    if (!found)
        StoredOptionText(table, value, key);
    return found;
}

// Turns a spatial order, which is just an index into the option table, into its accuracy rank, so
// that two orders can be compared by accuracy. The bounds are checked on the 64-bit value before
// it is narrowed to int. Outside the table, found is false and the rank is -1.
qint64 SpatialOrderRank(qint64 order, bool *found)
{
    const QVector<qint64> &ranks = GetSpatialOrderAccuracy();
    *found = order >= 0 && order < ranks.size();
    return *found ? ranks.at(int(order)) : -1;
}

// A parameter that holds an id or a table value, truncated; -1 for a value
// no integer can hold.
qint64 TruncatedParameter(double value)
{
    // The bound lies just under 2^63 (about 9.22e18), which keeps the cast defined; NaN and the
    // infinities fail the first test. Truncation is towards zero: 2.9 gives 2 and -0.5 gives 0.
    if (!std::isfinite(value) || std::fabs(value) >= 9.0e18)
        return -1;
    return qint64(value);
}

// Clips [start, end] to the box in one direction; false when the range
// misses a box that is not flat there.
bool ClipToBox(qint64 &start, qint64 &end, qint64 boxMin, qint64 boxMax)
{
    // Touching counts as a miss: the range 5..10 against a box 10..20 shares one plane and returns
    // false, with start and end left unchanged. A flat box (minimum equal to maximum) skips this
    // test, because it consists of a single plane; the range 1..20 against the box 5..5 becomes
    // 5..5.
    if ((start >= boxMax || end <= boxMin) && boxMin != boxMax)
        return false;
    start = std::max(start, boxMin);
    end = std::min(end, boxMax);
    return true;
}

// Reverses an inclusive index range in a direction of the given size.
void MirrorRange(qint64 &start, qint64 &end, qint64 size)
{
    // With size 10, the range 2..4 becomes 7..9. Both new ends are computed before either is
    // stored, because each depends on the old value of the other. Swapping the ends this way keeps
    // start at or below end.
    const qint64 newStart = size - end + 1;
    const qint64 newEnd = size - start + 1;
    start = newStart;
    end = newEnd;
}

// An id of -1 means no item and is answered without a lookup, so a zone without a parent counts as
// having no body. The same goes for an id that finds nothing. The simulation must not be null for
// other ids.
bool IsBodyItem(const ISimulation *simulation, qint64 id)
{
    const CItem *item = id == -1 ? nullptr : simulation->GetItem(id, -1);
    return item && item->GetKind() == CKelvoItem::kBodyKind;
}

// The solver names of a zone: one per crop when it has crops, else the one.
QStringList ZoneBlockNames(const CZone &zone)
{
    // The index -1 asks for the name of the zone as a whole. A zone with crops is loaded as one
    // block per crop, so a line that refers to such a zone has to be repeated for each of these
    // names; the callers loop over the list for that reason.
    if (!zone.HasCrops())
        return {zone.GetSolverName(-1)};
    QStringList names;
    for (qint64 c = 0; c < zone.GetCropCount(); ++c)
        names.append(zone.GetSolverName(c));
    return names;
}

// The most multigrid levels a block of these points can have: every level
// halves the cells of at least one direction, so the longest direction's
// cells bound them. A block of unknown size is bounded by what 64-bit
// counts allow.
qint64 MultigridLevelLimit(const IVector3D &points)
{
    // An unset or damaged size must not give a limit of one level, so it gets the loose bound
    // instead.
    if (points.x < 1 || points.y < 1 || points.z < 1)
        return 64;
    // Points are one more than cells. 65 points make 64 cells, which halve six times down to 1, so
    // the limit is 7 levels. A single point has 0 cells and gets 1 level. Odd counts round down: 5
    // cells go to 2 and then 1, which gives 3 levels.
    qint64 cells = std::max({points.x, points.y, points.z}) - 1;
    qint64 levels = 1;
    for (; cells > 1; cells /= 2)
        ++levels;
    return levels;
}

// Gives null for an id that finds no item and for an item of another kind, so callers can test the
// result and skip stale references. The simulation itself must not be null.
const CZone *LineZoneItem(const ISimulation *simulation, qint64 id)
{
    const CItem *item = simulation->GetItem(id, -1);
    if (!item || item->GetKind() != CKelvoItem::kZoneKind)
        return nullptr;
    return dynamic_cast<const CZone *>(item);
}
} // namespace

// ------------------------------------------------------------ shared

bool CZone::GetBlockBox(qint64 cropIndex, IVector3D &minimum, IVector3D &maximum) const
{
    // Boxes are 1-based and include both ends, so the whole zone runs from (1, 1, 1) to its
    // dimensions. For an index that is neither -1 nor a crop the outputs stay unchanged, and
    // callers must test the result before using them. The two crop lists run in parallel, which is
    // why one size check serves both.
    if (cropIndex == -1) {
        minimum = IVector3D(1, 1, 1);
        maximum = GetDimensions();
        return true;
    }
    if (cropIndex < 0 || cropIndex >= m_cropMinima.size())
        return false;
    minimum = m_cropMinima.at(int(cropIndex));
    maximum = m_cropMaxima.at(int(cropIndex));
    return true;
}

// The full name passed through InputCommentText, for use in the "#" lines. Refusal messages use
// the same form, so both show the same name for a zone.
QString CZone::GetCommentName() const
{
    return InputCommentText(GetFullName());
}

// Puts the zone's name in front of the key, as in zone "wing" 1D.FkValue, and hands the result of
// RefuseInputSetting back. Callers return that value directly as their own failure.
bool CZone::RefuseZoneSetting(const QString &key, const QString &why) const
{
    return RefuseInputSetting(QStringLiteral("zone \"%1\" %2").arg(GetCommentName(), key), why, nullptr);
}

// ------------------------------------------------------------ zone entry

bool CZone::WriteInputSection(QTextStream &stream, const QVector<qint64> &excludedIds)
{
    // Without a Kelvo simulation there is nowhere to take item numbers or solver settings from, so
    // the zone fails at once.
    auto *simulation = dynamic_cast<CKelvoSimulation *>(FindSimulation());
    // A refused text stops the zone before any of its lines.
    if (!simulation || !CheckGridPathText() || !CheckOptionTexts())
        return false;
    // An uncropped zone is a single block with index -1. WriteZoneCommands then writes the heading
    // and the automatic body itself, so nothing has to precede it here.
    if (!HasCrops()) {
        if (!WriteZoneCommands(stream, -1))
            return false;
        return WriteZoneOptions(stream, excludedIds, -1);
    }
    stream << FillInputLine(QStringLiteral("# Zone: %1\n"), {GetCommentName()});
    // A zone that has no body as its parent gets one made for it. With crops this happens here,
    // once for the whole zone and as a multiblock body; WriteZoneCommands does it for index -1 and
    // not for a crop, so the crops don't each open a new body.
    if (!IsBodyItem(simulation, GetParentId())) {
        const qint64 bodyNumber = simulation->TakeItemNumber(kBodyKind);
        stream << FillInputLine(QStringLiteral("# AutoBody: %1 (%2)\n"),
                                {GetCommentName(), FormatInputInteger(bodyNumber)});
        stream << FillInputLine(QStringLiteral("-body new body_%1 external multiblock\n"), {GetSolverName(-1)});
    }
    // Each crop gets its load lines directly followed by its options, so that the options stand
    // under the block they apply to. A failure in a later crop leaves the lines of the earlier
    // ones in the stream, so a caller has to treat false as an incomplete section.
    for (qint64 c = 0; c < GetCropCount(); ++c) {
        if (!WriteZoneCommands(stream, c) || !WriteZoneOptions(stream, excludedIds, c))
            return false;
    }
    return true;
}

// ------------------------------------------------------------ load lines

bool CZone::CheckGridPathText() const
{
    // The translated path is checked, not the local one, because that is the text
    // WriteZoneCommands puts into the file. A line break in it would end the load line early and
    // make the rest of the path a line of its own.
    if (IsInputFileLineText(TranslateLocalToRemote(GetGridAbsoluteFileName())))
        return true;
    return RefuseZoneSetting(QStringLiteral("Grid.AbsoluteFileName"),
                             QStringLiteral("holds a line break or another control character"));
}

// Writes the lines that load one block: heading, automatic body, grid file, board, crop, point
// count, transform and handedness. The index is -1 for the whole zone or a 0-based crop index. The
// path check is repeated here, so the method keeps its rule when it is called without
// WriteInputSection.
bool CZone::WriteZoneCommands(QTextStream &stream, qint64 cropIndex)
{
    auto *simulation = dynamic_cast<CKelvoSimulation *>(FindSimulation());
    if (!simulation || !CheckGridPathText())
        return false;
    IVector3D boxMin;
    IVector3D boxMax;
    if (!GetBlockBox(cropIndex, boxMin, boxMax))
        return RefuseZoneSetting(QStringLiteral("crop %1").arg(cropIndex + 1), QStringLiteral("is not one of its crops"));

    // Crop numbers in the file count from 1, so index 0 is shown as "Crop: #1". The whole zone
    // gets no crop text.
    const QString cropText = cropIndex == -1 ? QString() : QStringLiteral(" Crop: #%1").arg(cropIndex + 1);
    const qint64 zoneNumber = simulation->TakeItemNumber(kZoneKind);
    stream << FillInputLine(QStringLiteral("# Zone: %1%2 (%3)\n"),
                            {GetCommentName(), cropText, FormatInputInteger(zoneNumber)});
    if (cropIndex == -1 && !IsBodyItem(simulation, GetParentId())) {
        const qint64 bodyNumber = simulation->TakeItemNumber(kBodyKind);
        stream << FillInputLine(QStringLiteral("# AutoBody: %1 (%2)\n"),
                                {GetCommentName(), FormatInputInteger(bodyNumber)});
        stream << FillInputLine(QStringLiteral("-body new body_%1 external\n"), {GetSolverName(-1)});
    }

    // The fields of the load line are separated by spaces, so a space inside the path would split
    // it in two. "/my grids/a.x" is therefore written as "/my?grids/a.x".
    QString path = TranslateLocalToRemote(GetGridAbsoluteFileName());
    path.replace(QLatin1Char(' '), QLatin1Char('?'));
    // The grid's index within its file is stored from 0 and written from 1.
    stream << FillInputLine(QStringLiteral("-zone newp3d %1 %2 %3\n"),
                            {path, FormatInputInteger(GetGridFileIndex() + 1), GetSolverName(cropIndex)});

    // The whole zone shares entry 0 of the board list with the first crop. A missing entry or a
    // stored -1 means that no board was chosen, and the line is left out.
    const qint64 boardEntry = std::max<qint64>(cropIndex, 0);
    if (boardEntry < m_cropBoards.size() && m_cropBoards.at(int(boardEntry)) != -1)
        stream << FillInputLine(QStringLiteral("-zone board %1\n"),
                                {FormatInputInteger(m_cropBoards.at(int(boardEntry)))});

    IVector3D counts = GetDimensions();
    if (cropIndex != -1) {
        for (int d = 0; d < 3; ++d) {
            // A flat crop is loaded two points thick.
            if (LineAxis(boxMin, d) == 1 && LineAxis(boxMax, d) == 1)
                LineAxis(boxMax, d) = 2;
            // The count includes both ends and is taken after the thickening above, so the crop
            // line and the point count agree. A crop of 1..41, 1..21 and 1..1 is loaded as 41 x 21
            // x 2 and reported as 1722 points.
            LineAxis(counts, d) = LineAxis(boxMax, d) - LineAxis(boxMin, d) + 1;
        }
        stream << FillInputLine(QStringLiteral("-zone crop %1 %2 %3 %4 %5 %6\n"),
                                {FormatInputInteger(boxMin.x), FormatInputInteger(boxMax.x),
                                 FormatInputInteger(boxMin.y), FormatInputInteger(boxMax.y),
                                 FormatInputInteger(boxMin.z), FormatInputInteger(boxMax.z)});
    }
    stream << FillInputLine(QStringLiteral("# ZonePointCount: %1\n"),
                            {FormatInputInteger(counts.x * counts.y * counts.z)});

    const DMatrix4x4 transform = GetGridTransform();
    if (!transform.IsIdentity())
        stream << GetTransformCommands(transform);
    if (!IsGridRightHanded())
        stream << QStringLiteral("-zone cnv.i\n");
    return true;
}

// Splits a row-major 4x4 matrix into a line with the upper-left 3x3 part and, if needed, a line
// with the translation. The bottom row is not written.
QString CZone::GetTransformCommands(const DMatrix4x4 &matrix)
{
    // Rounding residue around zero is replaced by an exact 0.0, which also turns a negative zero
    // into a plain one.
    const auto cleaned = [](double value) {
        if (std::fabs(value) < 1e-20)
            return 0.0;
        if (std::fabs(value - 1.0) < 1e-20)
            return 1.0;
        if (std::fabs(value + 1.0) < 1e-20)
            return -1.0;
        return value;
    };
    // The translation sits in the last column, at elements 3, 7 and 11. The flag is set from the
    // values after residue has been removed, so three components below 1e-20 give no offset line.
    double offset[3] = {matrix.m[3], matrix.m[7], matrix.m[11]};
    bool moved = false;
    for (double &value : offset) {
        if (std::fabs(value) < 1e-20)
            value = 0.0;
        moved = moved || value != 0.0;
    }
    QString offsetText;
    if (moved)
        offsetText = FillInputLine(QStringLiteral("-zone offset %1 %2 %3\n"),
                                   {FormatInputDouble20(offset[0]), FormatInputDouble20(offset[1]),
                                    FormatInputDouble20(offset[2])});
    QString matrixText;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Element 4 * row + col steps over the translation column: row 1, column 2 is m[6].
            const QString value = FormatInputDouble20(cleaned(matrix.m[4 * row + col]));
            // The text is empty just for the first of the nine values, and that one starts the
            // command; the others are appended to the same line.
            matrixText = matrixText.isEmpty() ? QStringLiteral("-zone matrix %1").arg(value)
                                              : QStringLiteral("%1 %2").arg(matrixText, value);
        }
    }
    // The matrix line comes before the offset line although the offset was built first. The offset
    // text is either empty or already ends in a line break, so nothing is added after it.
    return QStringLiteral("%1\n%2").arg(matrixText, offsetText);
}

// ------------------------------------------------------------ envelopes

void CZone::WriteEnvelopeBlock(qint64 id, QTextStream &stream, const QVector<qint64> &excludedIds, qint64 cropIndex)
{
    // Nothing is reported back: an envelope that misses the block is an ordinary case for a
    // cropped zone and writes no lines.
    const ISimulation *simulation = FindSimulation();
    IVector3D boxMin;
    IVector3D boxMax;
    if (!simulation || !GetBlockBox(cropIndex, boxMin, boxMax))
        return;
    IVector3D start = GetEnvelopeStart(id);
    IVector3D end = GetEnvelopeEnd(id);
    IVector3D size;
    for (int d = 0; d < 3; ++d) {
        // One direction that misses the block is enough to drop the envelope. Once clipped, the
        // range is shifted from zone indexes to the block's own, which start at 1: in a crop that
        // begins at 11, the range 15..20 becomes 5..10.
        if (!ClipToBox(LineAxis(start, d), LineAxis(end, d), LineAxis(boxMin, d), LineAxis(boxMax, d)))
            return;
        LineAxis(start, d) -= LineAxis(boxMin, d) - 1;
        LineAxis(end, d) -= LineAxis(boxMin, d) - 1;
        LineAxis(size, d) = LineAxis(boxMax, d) - LineAxis(boxMin, d) + 1;
    }
    // Mirroring has to come after the shift, because the reversal takes place within the block and
    // uses the block's size, not the zone's.
    if (!IsGridRightHanded())
        MirrorRange(start.x, end.x, size.x);
    for (int d = 0; d < 3; ++d) {
        // A direction one point thick is written as 1,2, the same thickness with which
        // WriteZoneCommands loads a crop that is flat at index 1. This must follow the mirroring:
        // reversing 1..2 with size 1 would give 0..1.
        if (LineAxis(size, d) == 1)
            LineAxis(end, d) = 2;
    }
    const QStringList values = {FormatInputInteger(start.x), FormatInputInteger(end.x), FormatInputInteger(start.y),
                                FormatInputInteger(end.y),   FormatInputInteger(start.z), FormatInputInteger(end.z)};
    // Both texts are made from the same six numbers but differ at the edges. The kill and revive
    // range includes its ends, while the envelope bounds are strict: 5 and 10 cover the points
    // 5..10 in the first and 6..9 in the second.
    const QString rangeText = FillInputLine(QStringLiteral("i = %1,%2 , j = %3,%4 , k = %5,%6"), values);
    const QString boundsText =
        FillInputLine(QStringLiteral("i > %1 , i < %2 , j > %3 , j < %4 , k > %5 , k < %6"), values);

    // Usage 1 and 2 write their line whether or not the envelope has subjects; other values write
    // neither.
    const qint64 usage = GetEnvelopeUsage(id);
    if (usage == 1)
        stream << FillInputLine(QStringLiteral("-zone chimera kill %1\n"), {rangeText});
    else if (usage == 2)
        stream << FillInputLine(QStringLiteral("-zone chimera revive %1\n"), {rangeText});

    QStringList subjects;
    // The list may name this zone itself, items excluded from the output or items that no longer
    // exist; these are passed over. A zone contributes one name per crop, any other item a single
    // name.
    for (qint64 subjectId : GetSubPackIds(QStringLiteral("Envelope.%1.SubjectIdList").arg(id))) {
        if (subjectId == GetItemId() || excludedIds.contains(subjectId))
            continue;
        const auto *subject = dynamic_cast<const CKelvoItem *>(simulation->GetItem(subjectId, -1));
        if (!subject)
            continue;
        const auto *zone = dynamic_cast<const CZone *>(subject);
        if (zone)
            subjects.append(ZoneBlockNames(*zone));
        else
            subjects.append(subject->GetSolverName(-1));
    }
    // The envelope line introduces the names below it, so it is left out when no subject remains.
    if (subjects.isEmpty())
        return;
    stream << FillInputLine(QStringLiteral("-zone chimera envelope %1\n"), {boundsText});
    for (const QString &name : qAsConst(subjects))
        stream << name << "\n";
}

// ------------------------------------------------------------ boundary conditions

bool CZone::WriteBCBlock(qint64 id, QTextStream &stream, qint64 cropIndex)
{
    // Writes one boundary condition for one block. True means that writing may go on, and it is
    // also returned when the condition is left out for this block. False ends the zone and comes
    // from a missing simulation, an unknown block or a refused composition.
    const auto *simulation = dynamic_cast<const CKelvoSimulation *>(FindSimulation());
    IVector3D boxMin;
    IVector3D boxMax;
    if (!simulation || !GetBlockBox(cropIndex, boxMin, boxMax))
        return false;
    const CSolver &solver = simulation->GetSolver();
    const IVector3D dims = GetDimensions();
    const auto onBlock = [&](qint64 face) {
        switch (face) {
        case 0:
            return boxMin.x == 1;
        case 1:
            return boxMax.x == dims.x;
        case 2:
            return boxMin.y == 1;
        case 3:
            return boxMax.y == dims.y;
        case 4:
            return boxMin.z == 1;
        case 5:
            return boxMax.z == dims.z;
        default:
            return false;
        }
    };
    const qint64 face = GetBCFaceIndex(id);
    const qint64 type = GetInt64(LineBCKey(id, QStringLiteral("BCType")), 0);
    // Flipping the lowest bit gives the opposite face (0 and 1, 2 and 3, 4 and 5). A periodic
    // condition joins both ends of a direction, so the block has to span that direction
    // completely.
    if (!onBlock(face) || (type == kLinePeriodicType && !onBlock(face ^ 1)))
        return true;

    const int dir = int(face / 2);
    const int d1 = (dir + 1) % 3;
    const int d2 = (dir + 2) % 3;
    IVector3D start = GetBCStart(id);
    IVector3D end = GetBCEnd(id);
    // The normal direction is not clipped, since the test above has already put the face on the
    // block. A range that misses the block in either of the other two is normal for crops, hence
    // true.
    for (int d : {d1, d2}) {
        if (!ClipToBox(LineAxis(start, d), LineAxis(end, d), LineAxis(boxMin, d), LineAxis(boxMax, d)))
            return true;
    }
    IVector3D size;
    for (int d = 0; d < 3; ++d) {
        LineAxis(start, d) -= LineAxis(boxMin, d) - 1;
        LineAxis(end, d) -= LineAxis(boxMin, d) - 1;
        LineAxis(size, d) = LineAxis(boxMax, d) - LineAxis(boxMin, d) + 1;
    }
    const bool rightHanded = IsGridRightHanded();
    if (!rightHanded)
        MirrorRange(start.x, end.x, size.x);
    // A left-handed grid is read with I reversed: its I faces swap.
    const qint64 namedFace = (!rightHanded && dir == 0) ? (face ^ 1) : face;
    const QString faceWord = OptionAt(GetBlockFaceNames(), namedFace).toLower();

    static const QStringList letters = {QStringLiteral("i"), QStringLiteral("j"), QStringLiteral("k")};
    QString rangeText;
    for (int d : {d1, d2}) {
        // A direction that the condition covers completely is not mentioned, so a condition over
        // the whole face has no range text. Each part begins with a space, which separates it from
        // the word before it; two parts join as " j = 3,20, k = 5,9".
        if (LineAxis(start, d) == 1 && LineAxis(end, d) == LineAxis(size, d))
            continue;
        const QString part = FillInputLine(
            QStringLiteral(" %1 = %2,%3"),
            {letters.at(d), FormatInputInteger(LineAxis(start, d)), FormatInputInteger(LineAxis(end, d))});
        rangeText = rangeText.isEmpty() ? part : QStringLiteral("%1,%2").arg(rangeText, part);
    }

    // Force and entity are on unless stored otherwise, so just the opt-outs are written. For the
    // distance setting, 2 is the default and adds no word, 1 asks for it and any other value turns
    // it off. These words appear on wall lines and on no other type.
    const QString forceText =
        GetBool(LineBCKey(id, QStringLiteral("IsForce")), true) ? QString() : QStringLiteral(" not.force");
    const QString entityText =
        GetBool(LineBCKey(id, QStringLiteral("IsEntity")), true) ? QString() : QStringLiteral(" not.entity");
    const qint64 distance = GetInt64(LineBCKey(id, QStringLiteral("IsDistance")), 2);
    const QString distanceText =
        distance == 2 ? QString() : (distance == 1 ? QStringLiteral(" distance") : QStringLiteral(" not.distance"));

    const qint64 sub = GetBCSubType(id);
    const qint64 detect = solver.GetInt64(QStringLiteral("Exec.BCDetect"), 0);
    const qint64 equationSet = ListedOrFirst(GetEquationSetOrder(), solver.GetEquationSet());
    const QVector<int> &modelOrder = GetPhysicalModelOrder();
    const qint64 physicalModel =
        ReadListedOption(solver, QStringLiteral("Numerical.PhysicalModel"), FirstListed(modelOrder), modelOrder);
    // The flag alone is not enough: a composition left over from another physical model is
    // ignored.
    const bool withComposition =
        GetBool(LineBCKey(id, QStringLiteral("UseComponents")), false) && physicalModel == kLineMcgModel;

    // A composition that names no species stops the file before the BC's
    // first line.
    QString compositionLine;
    if (withComposition && !MakeCompositionLine(id, solver, &compositionLine))
        return false;

    const QString typeKey = LineBCKey(id, QStringLiteral("BCType"));
    QString typeWord;
    QString bcLine;
    switch (type) {
    case kLineWallType: {
        QString wallText;
        // Sub-type 0 is an impermeable wall. Sub-type 2 follows the solver: impermeable if
        // detection is set to 2 or the flow is inviscid, otherwise no-slip. Any other sub-type is
        // no-slip.
        if (sub == 0 || (sub == 2 && (detect == 2 || equationSet == kLineInviscidSet))) {
            wallText = QStringLiteral("impermeable");
        } else {
            // A wall function of 2 means the solver's choice. Its keyword is attached to "noslip"
            // without a space, so a table entry has to bring its own separator. A value outside
            // the table drops the condition but lets the zone go on.
            qint64 wallFunction = GetBCWallFunction(id);
            if (wallFunction == 2)
                wallFunction = solver.GetWallFunction();
            QString wallFunctionWord;
            if (!LineTableText(GetWallFunctionKeywords(), wallFunction, LineBCKey(id, QStringLiteral("WallFunc")),
                               &wallFunctionWord))
                return true;
            wallText = QStringLiteral("noslip%1").arg(wallFunctionWord);
        }
        bcLine = FillInputLine(QStringLiteral("-bc %1 %2%3%4%5%6\n"),
                               {faceWord, wallText, forceText, entityText, distanceText, rangeText});
        break;
    }
    case kLineFarfieldType: {
        // A far field of no known sub-type is left out silently.
        bool found = false;
        const QString word = OptionAt(GetFarfieldSubTypeKeywords(), sub, &found);
        if (!found)
            return true;
        bcLine = FillInputLine(QStringLiteral("-bc %1 %2%3\n"), {faceWord, word, rangeText});
        break;
    }
    case kLinePeriodicType:
    case kLineOmeshType: {
        static const QStringList directions = {QStringLiteral("idim"), QStringLiteral("jdim"),
                                               QStringLiteral("kdim")};
        bcLine = FillInputLine(QStringLiteral("-bc %1 %2\n"),
                               {directions.at(dir), OptionAt(GetBCTypeNames(), type).toLower()});
        break;
    }
    case kLineEmeshType: {
        QString word;
        if (!LineTableText(GetBCSubTypeNames(type, face), sub, LineBCKey(id, QStringLiteral("BCSubType")), &word))
            return true;
        bcLine = FillInputLine(QStringLiteral("-bc %1 %2%3\n"), {faceWord, word.toLower(), rangeText});
        break;
    }
    case kLineNoneType:
        return true;
    default:
        // Symmetry comes through here too, as does any type without a case of its own. The word is
        // the table name in lower case.
        if (!LineTableText(GetBCTypeNames(), type, typeKey, &typeWord))
            return true;
        bcLine = FillInputLine(QStringLiteral("-bc %1 %2%3\n"), {faceWord, typeWord.toLower(), rangeText});
        break;
    }
    stream << bcLine;
    // A symmetry plane takes neither parameters nor a composition.
    if (type == kLineSymmetryType)
        return true;

    // The indented lines belong to the condition line just written, so nothing may come between
    // them. The composition text is empty when the condition has none.
    WriteBCParameterLines(id, stream, solver, type, sub, detect, equationSet, physicalModel);
    stream << compositionLine;
    return true;
}

// Goes through the stored parameters of one condition and writes those that fit its type and the
// solver's settings. Values that no longer apply stay in storage and are filtered out here, so
// switching a setting back brings them into the file again.
void CZone::WriteBCParameterLines(qint64 id, QTextStream &stream, const CSolver &solver, qint64 type, qint64 sub,
                                  qint64 detect, qint64 equationSet, qint64 physicalModel) const
{
    const ISimulation *simulation = FindSimulation();
    const bool wall = type == kLineWallType;
    const bool gas = solver.GetBool(QStringLiteral("Flow.SolveGas"), false);
    const bool vapor = solver.GetBool(QStringLiteral("Flow.SolveVapor"), false);
    const bool autoForce = solver.GetBool(QStringLiteral("Chimera.AutoForce"), false);
    const bool autoLogi = solver.GetBool(QStringLiteral("Chimera.AutoLogi"), false);
    const bool viscousWall = wall && (sub == 1 || detect == 1 || equationSet != kLineInviscidSet);
    // The two selectors are stored as numbers like the other parameters. UseFlux picks the one
    // thermal quantity to write: 0 temperature, 1 flux, 2 emissivity. UseVibFlux does the same for
    // the vibrational pair with 0 and 1.
    const double useFlux = GetBCParameter(id, QStringLiteral("UseFlux"));
    const double useVibFlux = GetBCParameter(id, QStringLiteral("UseVibFlux"));

    for (const QString &name : GetDoubleKeys(QStringLiteral("BC.%1.Parameter").arg(id))) {
        const double value = GetBCParameter(id, name);
        // This parameter holds an item id in a double, not a quantity, so each path through the
        // block leaves the loop step before the value could be printed as a number. A cropped zone
        // gives one line per crop.
        if (name == QLatin1String("LogiInterpZone")) {
            if (!wall || !simulation)
                continue;
            const auto *item = dynamic_cast<const CKelvoItem *>(simulation->GetItem(TruncatedParameter(value), -1));
            if (!item)
                continue;
            const auto *zone = item->GetKind() == kZoneKind ? dynamic_cast<const CZone *>(item) : nullptr;
            const QStringList names = zone ? ZoneBlockNames(*zone) : QStringList{item->GetSolverName(-1)};
            for (const QString &zoneName : names)
                stream << FillInputLine(QStringLiteral("\tauto.logical.interpolation.from.zone %1\n"), {zoneName});
            continue;
        }
        // These branches do not end the loop step: a parameter handled here still goes through the
        // keyword lookup below. Tolerances need the solver's automatic force setting, while a
        // priority is also written under the automatic logical one. Priority 4 writes no line.
        if (name == QLatin1String("SurfaceAngleTolerance") && wall && autoForce)
            stream << FillInputLine(QStringLiteral("\tauto.angle.tolerance.deg %1\n"), {FormatInputDouble(value)});
        else if (name == QLatin1String("SurfaceDistanceTolerance") && wall && autoForce)
            stream << FillInputLine(QStringLiteral("\tauto.length.tolerance %1\n"), {FormatInputDouble(value)});
        else if (name == QLatin1String("SurfacePriority") && wall && TruncatedParameter(value) != 4
                 && (autoLogi || autoForce)) {
            QString word;
            if (LineTableText(GetSurfacePriorityNames(), TruncatedParameter(value),
                              QStringLiteral("BC.%1.Parameter.SurfacePriority").arg(id), &word))
                stream << FillInputLine(QStringLiteral("\tauto.force.%1\n"), {word.toLower()});
        }

        bool skipped = false;
        // Each test says when the value does not apply, and a name missing from the chain is kept.
        // An emissivity needs UseFlux 2, a viscous wall and a value from 0 to 1, ends included.
        // MuT is kept just for a far field in a turbulent run.
        if (name == QLatin1String("Temperature"))
            skipped = useFlux != 0.0;
        else if (name == QLatin1String("Flux"))
            skipped = useFlux != 1.0;
        else if (name == QLatin1String("Emissivity"))
            skipped = useFlux != 2.0 || !viscousWall || value < 0.0 || value > 1.0;
        else if (name == QLatin1String("VibTemperature"))
            skipped = physicalModel != kLineMcgModel || useVibFlux != 0.0;
        else if (name == QLatin1String("VibFlux"))
            skipped = physicalModel != kLineMcgModel || useVibFlux != 1.0;
        else if (name == QLatin1String("TurbIntensity"))
            skipped = equationSet != kLineTurbulentSet;
        else if (name == QLatin1String("RhoQ"))
            skipped = !viscousWall;
        else if (name == QLatin1String("MuT"))
            skipped = !(type == kLineFarfieldType && equationSet == kLineTurbulentSet);
        else if (name == QLatin1String("GasFraction"))
            skipped = !gas;
        else if (name == QLatin1String("VaporFraction"))
            skipped = !vapor;
        if (skipped)
            continue;
        // A parameter without a solver keyword writes no line here.
        const QString keyword = GetBCParameterKeyword(name);
        if (!keyword.isEmpty())
            stream << FillInputLine(QStringLiteral("\t%1 = %2\n"), {keyword, FormatInputDouble(value)});
    }
}

// Builds the species list of one condition. The output is assigned at the very end, so a refusal
// leaves it untouched and the caller can stop before writing the condition.
bool CZone::MakeCompositionLine(qint64 id, const CSolver &solver, QString *line) const
{
    const QString bcName = QStringLiteral("BC %1 Zult.DominantComponent").arg(id);
    const qint64 dominant = solver.GetDominantComponent();
    bool found = false;
    const QString dominantName = OptionAt(GetZultComponents(), dominant, &found);
    if (!found)
        return RefuseZoneSetting(bcName, QStringLiteral("holds %1, which names no known species").arg(dominant));
    QStringList entries;
    for (qint64 component : solver.GetSubPackIds(QStringLiteral("Zult.Active"))) {
        // The dominant species may also be in the active list; it is passed over here because it
        // is added once after the loop.
        if (component == dominant)
            continue;
        const QString componentName = OptionAt(GetZultComponents(), component, &found);
        if (!found)
            return RefuseZoneSetting(QStringLiteral("BC %1 Zult.Active").arg(id),
                                     QStringLiteral("holds %1, which names no known species").arg(component));
        const double fraction = GetDouble(QStringLiteral("BCComp.%1.%2.Data").arg(id).arg(component), 0.0);
        // A fraction equal to the solver's is left off and the species stands by its name alone.
        // Say the solver has A at 0.2 and B at 0.1, the condition stores 0.2 and 0.3, and C is
        // dominant: the entries are A, B = 0.3 and C = 0. A fraction not stored for the condition
        // counts as 0, so it is written when the solver's is not 0.
        const QString part = fraction == solver.GetComponentFraction(component)
                                 ? QString()
                                 : FillInputLine(QStringLiteral(" = %1"), {FormatInputDouble(fraction)});
        entries.append(componentName + part);
    }
    // The dominant species closes the list, also when it stands alone.
    entries.append(FillInputLine(QStringLiteral("%1 = 0"), {dominantName}));
    *line = FillInputLine(QStringLiteral("\tcomposition = {%1} composition.end\n"), {entries.join(QStringLiteral(", "))});
    return true;
}

// ------------------------------------------------------------ options

bool CZone::CheckOptionTexts() const
{
    // These two options are stored as free text and copied into the file as they stand, so a line
    // break in one would start a new line there. A further free-text option that is written out
    // belongs in this list.
    for (const QString &name : {QStringLiteral("FkValue"), QStringLiteral("ChimeraTolerance")}) {
        const QString key = QStringLiteral("%1.%2").arg(kLineOptions, name);
        if (!IsInputFileLineText(GetString(key, QString())))
            return RefuseZoneSetting(key, QStringLiteral("holds a line break or another control character"));
    }
    return true;
}

// Writes the settings of the block whose load lines were just written, so a zone with crops
// repeats them for each crop. Many of them are compared with the solver's value first and left out
// when they add nothing. False means that the section is incomplete and must not be used.
bool CZone::WriteZoneOptions(QTextStream &stream, const QVector<qint64> &excludedIds, qint64 cropIndex)
{
    const auto *simulation = dynamic_cast<const CKelvoSimulation *>(FindSimulation());
    if (!simulation || !CheckOptionTexts())
        return false;
    const CSolver &solver = simulation->GetSolver();
    const QString &g = kLineOptions;
    const auto optionKey = [&](const QString &name) { return QStringLiteral("%1.%2").arg(g, name); };

    // Detection.
    const double tolerance = GetDoubleOption(g, QStringLiteral("Tolerance"), kInputValueUnset);
    // The comparison is exact, so an unset tolerance or one identical to the solver's writes
    // nothing.
    if (IsInputValueSet(tolerance) && tolerance != solver.GetDouble(QStringLiteral("Exec.DetectTolerance"), 1e-8))
        stream << FillInputLine(QStringLiteral("-zone detect.tolerance %1\n"), {FormatInputDouble(tolerance)});
    // 1 and 2 both switch detection on and differ in the wall it assigns; 3 switches it off. Zero
    // and unknown values write nothing, which leaves the solver's choice in force.
    switch (GetIntOption(g, QStringLiteral("BCDetect"), 0)) {
    case 1:
        stream << QStringLiteral("-zone detect yes\n-zone bc noslip\n");
        break;
    case 2:
        stream << QStringLiteral("-zone detect yes\n-zone bc impermeable\n");
        break;
    case 3:
        stream << QStringLiteral("-zone detect no\n");
        break;
    default:
        break;
    }

    // Chimera layers; the solver's 0 means 2.
    const qint64 layers = GetIntOption(g, QStringLiteral("Layers"), 2);
    qint64 solverLayers = solver.GetInt64(QStringLiteral("Chimera.Layers"), 0);
    // The replacement has to come before the comparison. Otherwise a zone at its default of 2
    // would differ from a stored 0 and get a needless line.
    if (solverLayers == 0)
        solverLayers = 2;
    if (layers != solverLayers)
        stream << FillInputLine(QStringLiteral("-zone chimera layers %1\n"), {FormatInputInteger(layers)});

    WriteSpatialOrderLine(stream, solver);
    WriteHybridLines(stream, solver);
    if (!WriteMultigridLine(stream, solver, cropIndex))
        return false;

    // Chimera permissions.
    const QVector<QPair<QString, QString>> permissions = {
        {QStringLiteral("AllowInnerInterp"), QStringLiteral("allow.inner.interpolation")},
        {QStringLiteral("AllowFSInterp"), QStringLiteral("allow.freestream.interpolation")},
        {QStringLiteral("AllowUnhandledInterpolation"), QStringLiteral("allow.unhandled.interpolation")},
        {QStringLiteral("DisableInterpolation"), QStringLiteral("disable.interpolation")}};
    for (const auto &permission : permissions) {
        // A zone can add a permission but not withdraw one: false writes nothing, and so does a
        // permission that the solver already grants. The same name is the key on both sides.
        if (GetBoolOption(g, permission.first, false)
            && !solver.GetBool(QStringLiteral("Chimera.%1").arg(permission.first), false))
            stream << FillInputLine(QStringLiteral("-zone chimera %1\n"), {permission.second});
    }

    // Minimization priority: 5 Custom, 6 Default.
    const qint64 priority = GetIntOption(g, QStringLiteral("MinimizationPriority"), 6);
    // Values 0 to 4 are presets. Nothing is written without automatic overlap, for Default, or for
    // a preset equal to the solver's (2 if none is stored). Custom is written whatever the solver
    // has, since its values are the zone's own.
    const bool preset = priority >= 0 && priority <= 4;
    if (solver.GetBool(QStringLiteral("Chimera.AutoOverlap"), false) && priority != 6
        && !(preset && priority == solver.GetInt64(QStringLiteral("Chimera.MinimizationPriority"), 2))) {
        // What is left here is a value outside 0..6, such as 7 or -1. It is logged and the zone
        // goes on without these lines.
        if (!preset && priority != 5) {
            StoredOptionText(GetMinimizationPriorityNames(), priority, optionKey(QStringLiteral("MinimizationPriority")));
        } else {
            const QStringList &functions = GetSuitabilityFunctionKeywords();
            for (int i = 0; i < functions.size(); ++i) {
                // Custom weights that are not stored default to 1 for the function at index 2 and
                // to 0 for the others; presets take their weights from the table.
                const double value = priority == 5 ? GetDoubleOption(g, QStringLiteral("SuitabilityValue%1").arg(i),
                                                                     i == 2 ? 1.0 : 0.0)
                                                   : GetSuitabilityPresetValue(priority, i);
                stream << FillInputLine(QStringLiteral("-zone chimera %1 %2\n"),
                                        {functions.at(i), FormatInputDouble(value)});
            }
        }
    }

    // CFL factor; an unsteady run keeps the solver's.
    const QVector<int> &marchingOrder = GetTimeMarchingOrder();
    const qint64 marching = ReadListedOption(solver, QStringLiteral("Numerical.TimeMarching"),
                                             FirstListed(marchingOrder), marchingOrder);
    const double cflFactor = GetDoubleOption(g, QStringLiteral("CFLFactor"), 1.0);
    if (marching != kLineUnsteadyMarching && cflFactor != 1.0)
        stream << FillInputLine(QStringLiteral("-zone cfl.factor %1\n"), {FormatInputDouble(cflFactor)});

    // Boundary conditions, lowest priority first, stored order within one.
    const QVector<qint64> bcIds = GetBCIds();
    QVector<qint64> priorities;
    for (qint64 id : bcIds)
        priorities.append(GetInt64(LineBCKey(id, QStringLiteral("Priority")), 0));
    // One pass over the conditions per distinct priority keeps the stored order among equals. Ids
    // 11, 12 and 13 with priorities 5, 0 and 5 are written as 12, 11, 13. A condition without a
    // stored priority counts as 0.
    QVector<qint64> distinct = priorities;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    for (qint64 value : qAsConst(distinct)) {
        for (int n = 0; n < bcIds.size(); ++n) {
            if (priorities.at(n) == value && !WriteBCBlock(bcIds.at(n), stream, cropIndex))
                return false;
        }
    }

    WriteChimeraRestrictions(stream, solver, excludedIds);

    const qint64 mode = GetIntOption(g, QStringLiteral("ChimeraMode"), 2);
    // Mode 2 is the default and needs no line. A mode missing from the known list is left out
    // without a log entry, and the check also protects the keyword lookup.
    if (GetChimeraModeOrder().contains(int(mode)) && mode != 2)
        stream << FillInputLine(QStringLiteral("-zone chimera %1\n"), {OptionAt(GetChimeraModeKeywords(), mode)});
    const QString chimeraTolerance = GetString(optionKey(QStringLiteral("ChimeraTolerance")), QString());
    if (!chimeraTolerance.isEmpty())
        stream << FillInputLine(QStringLiteral("-zone chimera.tolerance %1\n"), {chimeraTolerance});
    // Values 0 to 2 have keywords; 3 is the default, and it writes nothing, as does any other
    // value.
    const qint64 zonal = GetIntOption(g, QStringLiteral("ZonalTurbulence"), 3);
    if (zonal >= 0 && zonal < 3)
        stream << FillInputLine(QStringLiteral("-zone tu %1\n"), {OptionAt(GetZonalTurbulenceKeywords(), zonal)});

    for (qint64 id : GetEnvelopeIds())
        WriteEnvelopeBlock(id, stream, excludedIds, cropIndex);
    // The lines common to Kelvo items come last and, like the rest of this method, once per crop.
    return CKelvoItem::WriteInputSection(stream, excludedIds);
}

// Writes the zone's spatial order when it differs from the solver's. Both zone settings use 3 for
// "as the solver", so they are resolved first and the results compared.
void CZone::WriteSpatialOrderLine(QTextStream &stream, const CSolver &solver) const
{
    const QString &g = kLineOptions;
    const qint64 solverOrder = solver.GetInt64(QStringLiteral("Numerical.SpatialOrder"), 2);
    const qint64 solverSubType = solver.GetInt64(QStringLiteral("Numerical.SpatialOrderSubType"),
                                                 FirstListed(GetSpatialOrderSubTypeOrder()));
    const qint64 zoneOrder = GetIntOption(g, QStringLiteral("SpatialOrder"), 3);
    const qint64 zoneSubType = GetIntOption(g, QStringLiteral("SpatialOrderSubType"), 3);
    const qint64 order = zoneOrder == 3 ? solverOrder : zoneOrder;
    const qint64 subType = zoneSubType == 3 ? solverSubType : zoneSubType;
    // A sub-type has a meaning for the orders 4 to 6 alone. With solver order 5, a zone that
    // stores just a different sub-type still gets a line; with solver order 2 that sub-type is
    // ignored.
    const bool withSubType = order >= 4 && order <= 6;
    if (order == solverOrder && !(withSubType && subType != solverSubType))
        return;
    // The key that goes to the log names the setting the value really came from, the zone's or the
    // solver's.
    const QString orderKey = zoneOrder == 3 ? QStringLiteral("Numerical.SpatialOrder") : QStringLiteral("1D.SpatialOrder");
    bool found = false;
    const qint64 rank = SpatialOrderRank(order, &found);
    if (!found) {
        StoredOptionText(GetSpatialOrderKeywords(), order, orderKey);
        return;
    }
    const qint64 solverRank = SpatialOrderRank(solverOrder, &found);
    if (!found) {
        StoredOptionText(GetSpatialOrderKeywords(), solverOrder, QStringLiteral("Numerical.SpatialOrder"));
        return;
    }
    // A zone never asks for more accuracy than the solver.
    if (rank > solverRank)
        return;
    QString keyword = OptionAt(GetSpatialOrderKeywords(), order);
    if (withSubType) {
        QString subTypeWord;
        const QString subTypeKey = zoneSubType == 3 ? QStringLiteral("Numerical.SpatialOrderSubType")
                                                    : QStringLiteral("1D.SpatialOrderSubType");
        // An unknown sub-type drops the whole line instead of writing the order without it.
        if (!LineTableText(GetSpatialOrderSubTypeKeywords(), subType, subTypeKey, &subTypeWord))
            return;
        keyword = QStringLiteral("%1.%2").arg(keyword, subTypeWord);
    }
    stream << FillInputLine(QStringLiteral("-zone order %1\n"), {keyword});
}

// Writes up to three independent lines: the blending, the shielding and the model suffix. The last
// two apply to turbulent runs with a hybrid model. A bad blending or shielding value drops its own
// line, while a bad value in the suffix part ends the method after the earlier lines are out.
void CZone::WriteHybridLines(QTextStream &stream, const CSolver &solver) const
{
    const QString &g = kLineOptions;
    const auto optionKey = [&](const QString &name) { return QStringLiteral("%1.%2").arg(g, name); };

    // Central-upwind blending; the zone's Default (6) follows the solver.
    const qint64 zoneBlend = GetIntOption(g, QStringLiteral("HybridBlendFunction"), 6);
    const qint64 solverBlend = solver.GetInt64(QStringLiteral("Numerical.HybridBlendFunction"), 0);
    const qint64 solverCentral = solver.GetInt64(QStringLiteral("Numerical.HybridCentralOrder"), 0);
    const double solverSigma = solver.GetDouble(QStringLiteral("Numerical.HybridSigma0"), kInputValueUnset);
    const double zoneSigma = GetDoubleOption(g, QStringLiteral("HybridSigma0"), kInputValueUnset);
    // A zone that follows the solver takes all three values from it, so its own stored central
    // order and sigma have no effect. With its own blend function, an unset sigma still falls back
    // to the solver's.
    const bool followsSolver = zoneBlend == 6;
    const qint64 blend = followsSolver ? solverBlend : zoneBlend;
    const qint64 central = followsSolver ? solverCentral : GetIntOption(g, QStringLiteral("HybridCentralOrder"), 0);
    const double sigma = (!IsInputValueSet(zoneSigma) || followsSolver) ? solverSigma : zoneSigma;
    if (blend != solverBlend || central != solverCentral || sigma != solverSigma) {
        QString blendWord;
        QString centralWord;
        const QString blendKey = followsSolver ? QStringLiteral("Numerical.HybridBlendFunction")
                                               : optionKey(QStringLiteral("HybridBlendFunction"));
        const QString centralKey = followsSolver ? QStringLiteral("Numerical.HybridCentralOrder")
                                                 : optionKey(QStringLiteral("HybridCentralOrder"));
        // Blend function 0 has neither a central order nor a sigma. The short circuit skips the
        // lookup of the central order then, so a bad value there is not logged when it isn't used.
        if (LineTableText(GetHybridBlendFunctionKeywords(), blend, blendKey, &blendWord)
            && (blend == 0 || LineTableText(GetHybridCentralOrderKeywords(), central, centralKey, &centralWord))) {
            const QString blendText = blend == 0 ? blendWord : QStringLiteral("%1.%2").arg(blendWord, centralWord);
            const QString sigmaText = (!IsInputValueSet(sigma) || blend == 0)
                                          ? QString()
                                          : QStringLiteral(" %1").arg(FormatInputDouble10(sigma));
            stream << FillInputLine(QStringLiteral("-zone hybrid.central.upwind %1%2\n"), {blendText, sigmaText});
        }
    }

    const qint64 hybridModel = solver.GetInt64(QStringLiteral("Turb.HybridModel"), 0);
    const qint64 equationSet = ListedOrFirst(GetEquationSetOrder(), solver.GetEquationSet());
    if (hybridModel == 0 || equationSet != kLineTurbulentSet)
        return;

    // Shielding and its wall distance.
    const qint64 zoneShield = GetIntOption(g, QStringLiteral("GISShield"), 4);
    const qint64 solverShield = solver.GetInt64(QStringLiteral("Turb.GISShield"), 0);
    const qint64 shield = zoneShield == 4 ? solverShield : zoneShield;
    double solverDistance = solver.GetDouble(QStringLiteral("Turb.GISWallDistanceValue"), kInputValueUnset);
    // Distances are compared by their effect: a solver distance that is switched off, or has no
    // shield to act on, counts as 0 whatever number is stored.
    if (!solver.GetBool(QStringLiteral("Turb.GISWallDistanceShield"), false) || solverShield == 0)
        solverDistance = 0.0;
    double distance = GetDoubleOption(g, QStringLiteral("GISWallDistanceValue"), kInputValueUnset);
    // The zone's switch is tested before its value, so a stored distance does not outlive the
    // switch. If the solver uses 0.05 and the zone switches the distance off, 0 differs from 0.05
    // and a line with distance 0 is written. An unset value takes the solver's.
    if (!GetBoolOption(g, QStringLiteral("GISWallDistanceShield"), true) || shield == 0)
        distance = 0.0;
    else if (!IsInputValueSet(distance))
        distance = solverDistance;
    if (shield != solverShield || distance != solverDistance) {
        QString shieldWord;
        const QString shieldKey =
            zoneShield == 4 ? QStringLiteral("Turb.GISShield") : optionKey(QStringLiteral("GISShield"));
        if (LineTableText(GetGISShieldKeywords(), shield, shieldKey, &shieldWord))
            stream << FillInputLine(QStringLiteral("-zone hybrid.shield %1 %2\n"),
                                    {FormatInputDouble10(distance), shieldWord});
    }

    // The model suffix: sub-grid length, grid length scale and Fk.
    const QVector<int> &turbOrder = GetTurbModelOrder();
    const qint64 turbModel =
        ReadListedOption(solver, QStringLiteral("Turb.TurbModel"), FirstListed(turbOrder), turbOrder);
    const qint64 sgs = GetIntOption(g, QStringLiteral("SGSLength"), 5);
    const qint64 lengthScale = GetIntOption(g, QStringLiteral("GridLengthScale"), 2);
    const qint64 zoneFk = GetIntOption(g, QStringLiteral("FkMethod"), 3);
    // The defaults are 5 for the sub-grid length, 2 for the length scale and 3 for the Fk method.
    // The first two then add nothing to the suffix, while the third takes the solver's method.
    const qint64 fk = zoneFk == 3 ? solver.GetInt64(QStringLiteral("Turb.FkMethod"), 1) : zoneFk;
    const QString fkValue = GetString(optionKey(QStringLiteral("FkValue")), QString());
    QString sgsText;
    QString lengthText;
    QString fkText;
    QString word;
    if (sgs != 5) {
        if (!LineTableText(GetSGSLengthKeywords(), sgs, optionKey(QStringLiteral("SGSLength")), &word))
            return;
        sgsText = QStringLiteral(" %1").arg(word);
    }
    if (lengthScale != 2) {
        if (!LineTableText(GetGridLengthScaleKeywords(), lengthScale, optionKey(QStringLiteral("GridLengthScale")),
                           &word))
            return;
        lengthText = QStringLiteral(" %1").arg(word);
    }
    // The Fk part needs hybrid model 4 with turbulence model 2, and something of the zone's own: a
    // method or a value. A zone that stores just a value gets the solver's method word in front of
    // it.
    if (!((zoneFk == 3 && fkValue.isEmpty()) || hybridModel != 4 || turbModel != 2)) {
        const QString fkKey = zoneFk == 3 ? QStringLiteral("Turb.FkMethod") : optionKey(QStringLiteral("FkMethod"));
        if (!LineTableText(GetFkMethodKeywords(), fk, fkKey, &word))
            return;
        fkText = FillInputLine(QStringLiteral(" %1 %2"), {word, fkValue});
    }
    const QString suffix = sgsText + lengthText + fkText;
    // The line names a turbulence and hybrid model pair, and these are the pairs that have one: 0
    // with 1, and 2 with 2 to 4. Without a suffix the zone has nothing to say beyond the solver's
    // setting, so the line is dropped.
    const bool hybridPair = (turbModel == 0 && hybridModel == 1) || (turbModel == 2 && hybridModel >= 2 && hybridModel <= 4);
    if (suffix.isEmpty() || !hybridPair)
        return;
    stream << FillInputLine(QStringLiteral("-zone %1.%2%3\n"),
                            {OptionAt(GetTurbModelKeywords(), turbModel), OptionAt(GetHybridModelKeywords(), hybridModel),
                             suffix});
}

// Writes the block's multigrid levels with the directions not to be coarsened. False means that
// the level count was refused and the zone must stop; a block without multigrid gives true and no
// line.
bool CZone::WriteMultigridLine(QTextStream &stream, const CSolver &solver, qint64 cropIndex) const
{
    const QString &g = kLineOptions;
    qint64 level = solver.GetMultigridLevel();
    QString levelKey = QStringLiteral("Numerical.MultigridLevel");
    const qint64 zoneLevel = GetIntOption(g, QStringLiteral("MultigridLevel"), 0);
    // A zone can lower the solver's level but not raise it: with 3 in the solver, a zone's 2 gives
    // 2 and a zone's 5 stays at 3. Zero means no choice of its own. The key follows the value, so
    // a refusal names the setting to change.
    if (zoneLevel != 0 && zoneLevel < level) {
        level = zoneLevel;
        levelKey = QStringLiteral("%1.MultigridLevel").arg(g);
    }
    if (level <= 1)
        return true;
    // A damaged record can hold any count; the lines below go level by level.
    IVector3D lowest;
    IVector3D highest;
    const IVector3D points = GetBlockBox(cropIndex, lowest, highest) ? highest - lowest + IVector3D(1, 1, 1)
                                                                      : GetDimensions();
    // The crop's size counts here, not the zone's. A block of 65 x 33 x 1 points allows 7 levels,
    // so 8 is refused before any text is built. The limit also bounds the loop below.
    const qint64 limit = MultigridLevelLimit(points);
    if (level > limit)
        return RefuseZoneSetting(levelKey, QStringLiteral("holds %1 multigrid levels; a block of %2 x %3 x %4 points "
                                                          "has at most %5")
                                               .arg(level)
                                               .arg(points.x)
                                               .arg(points.y)
                                               .arg(points.z)
                                               .arg(limit));
    // 2 follows the solver and becomes 1 if damping is on there. If it is off, the value stays 2
    // and adds no word, just as 0 does.
    qint64 damp = GetIntOption(g, QStringLiteral("MultigridDamp"), 2);
    if (damp == 2 && solver.GetBool(QStringLiteral("Numerical.MultigridDamp"), false))
        damp = 1;
    QString text = FillInputLine(QStringLiteral("-zone multigrid %1%2"),
                                 {FormatInputInteger(level), damp == 1 ? QStringLiteral(" damp") : QString()});
    static const QStringList letters = {QStringLiteral("i"), QStringLiteral("j"), QStringLiteral("k")};
    for (qint64 l = 1; l < level; ++l) {
        for (int d = 0; d < 3; ++d) {
            if (!GetBoolOption(g, QStringLiteral("MultigridCoarse%1_%2").arg(d).arg(l), true))
                text += FillInputLine(QStringLiteral("\n\tlevel %1 do.no.coarse.in.%2"),
                                      {FormatInputInteger(l), letters.at(d)});
        }
    }
    // Each continuation line begins with its own line break, so the finished text needs a single
    // one at the end.
    stream << text << "\n";
    return true;
}

// Writes which bodies may not cut the zone, which zones it does not interpolate from, and how
// surface cuts are handled. The excluded ids are left out of all three lists.
void CZone::WriteChimeraRestrictions(QTextStream &stream, const CSolver &solver,
                                     const QVector<qint64> &excludedIds) const
{
    const ISimulation *simulation = FindSimulation();
    const QString &g = kLineOptions;

    // Bodies that may not cut this zone.
    if (!GetBoolOption(g, QStringLiteral("CutByBodies"), true)) {
        stream << QStringLiteral("-zone chimera do.not.cut.me.with all.bodies\n");
    } else {
        // The individual list is read when bodies may cut in general; otherwise the single line
        // above covers them all. The zone's own parent body is passed over, as are ids that no
        // longer name a body.
        const QVector<qint64> bodyIds = GetSubPackIds(QStringLiteral("2D.ExclusiveBodies"));
        for (qint64 id : bodyIds) {
            if (excludedIds.contains(id) || id == GetParentId() || !IsBodyItem(simulation, id))
                continue;
            const auto *body = dynamic_cast<const CKelvoItem *>(simulation->GetItem(id, -1));
            if (body)
                stream << FillInputLine(QStringLiteral("-zone chimera do.not.cut.me.with %1\n"),
                                        {body->GetSolverName(-1)});
        }
        // The blank line depends on the stored list and not on what was written, so it appears
        // even if each entry was passed over.
        if (!bodyIds.isEmpty())
            stream << "\n";
    }

    // Zones not to interpolate from: 0 first, then by ascending value, the
    // later of equal values first.
    const auto writeExclusion = [&](qint64 id) {
        if (const CZone *zone = LineZoneItem(simulation, id)) {
            for (const QString &name : ZoneBlockNames(*zone))
                stream << FillInputLine(QStringLiteral("-zone chiemra do.not.interpolate.from %1\n"), {name});
        }
    };
    const QVector<qint64> interpolationIds = GetSubPackIds(QStringLiteral("2D.InterpolationPriority"));
    QVector<QPair<qint64, qint64>> kept;
    for (qint64 id : interpolationIds) {
        if (excludedIds.contains(id))
            continue;
        const qint64 value = GetInt64(QStringLiteral("2D.InterpolationPriority.%1.Data").arg(id), kAlwaysStored);
        // The marker is used as the getter's default, so getting it back means that no value is
        // stored for this id and the entry is ignored. A plain 0 could not serve here, because it
        // is a real choice.
        if (value == kAlwaysStored)
            continue;
        if (value == 0) {
            writeExclusion(id);
            continue;
        }
        // Inserting before the first entry that is not smaller keeps the list ascending and puts a
        // newcomer ahead of its equals. Ids 21, 22 and 23 with values 3, 1 and 3 end up as 22, 23,
        // 21.
        const auto at = std::find_if(kept.begin(), kept.end(),
                                     [value](const QPair<qint64, qint64> &entry) { return entry.second >= value; });
        kept.insert(at, qMakePair(id, value));
    }
    for (const auto &entry : qAsConst(kept))
        writeExclusion(entry.first);
    if (!interpolationIds.isEmpty())
        stream << "\n";

    // Surface cut, the zone's own and towards other zones.
    const qint64 solverCut = solver.GetInt64(QStringLiteral("Chimera.SurfaceCut"), 1);
    // 4 means the solver's cut. It is resolved here because the loop over the other zones needs
    // the cut that is really in effect for this zone.
    qint64 cut = GetIntOption(g, QStringLiteral("SurfaceCut"), 4);
    const bool cutFollowsSolver = cut == 4;
    if (cutFollowsSolver)
        cut = solverCut;
    if (cut != solverCut) {
        QString word;
        if (LineTableText(GetSurfaceCutKeywords(), cut, QStringLiteral("1D.SurfaceCut"), &word))
            stream << FillInputLine(QStringLiteral("-zone chimera surface.cut %1\n"), {word});
    }
    const QVector<qint64> cutIds = GetSubPackIds(QStringLiteral("2D.SurfaceCut"));
    // Lines are grouped by cut value and keep the stored order within one value. Entries equal to
    // the zone's own cut are passed over, since that cut already holds for them. An id without a
    // stored value matches none of the passes.
    for (qint64 c = 0; c <= 3; ++c) {
        if (c == cut)
            continue;
        for (qint64 id : cutIds) {
            if (excludedIds.contains(id)
                || GetInt64(QStringLiteral("2D.SurfaceCut.%1.Data").arg(id), kAlwaysStored) != c)
                continue;
            if (const CZone *zone = LineZoneItem(simulation, id)) {
                for (const QString &name : ZoneBlockNames(*zone))
                    stream << FillInputLine(QStringLiteral("-zone chimera surface.cut.%1 %2\n"),
                                            {OptionAt(GetSurfaceCutKeywords(), c), name});
            }
        }
    }
    if (!cutIds.isEmpty())
        stream << "\n";
}
