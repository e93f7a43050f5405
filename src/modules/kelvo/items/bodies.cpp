/*
 * Keeps the settings of bodies and formations as keyed values on the item and turns them into
 * solver option lines. An export first gives the items unique solver names, then calls
 * WriteInputSection on formations and on bodies without a parent. A formation opens its block, has
 * the base class write its children and closes the block, so a body inside a formation reaches the
 * file through it. A false result travels back up to the export, which then refuses the file.
 */
#include "modules/kelvo/items/bodies.h"

#include "core/simulation.h"
#include "core/subpackids.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/inputlineformat.h"

#include <QDataStream>
#include <QTextStream>

namespace
{
// The default of a key is repeated wherever the key is used: false for Multiblock, true for
// External and CutsZones. Change all places together.
const QString kBodyMultiblock = QStringLiteral("1D.Multiblock");
const QString kBodyExternal = QStringLiteral("1D.External");
const QString kBodyCutZones = QStringLiteral("1D.CutZones");

const QString kFormationRefArea = QStringLiteral("1D.RefArea");
const QString kFormationRefLength = QStringLiteral("1D.RefLength");
const QString kFormationRefPoint = QStringLiteral("1D.RefPoint");
const QString kFormationRefPointInside = QStringLiteral("1D.RefPointInside");
const QString kStageGroup = QStringLiteral("Stage");
// Marks a length or point as not set. The writer tests only x, so the three components are set or
// unset together.
const DVector3D kUnsetTriple(kInputValueUnset, kInputValueUnset, kInputValueUnset);

// Keys of one stage share a prefix: stage 3 and SpanMin give "Stage.3.SpanMin". RemoveStage drops
// "Stage.3" and with it all entries of the stage.
QString StageKey(qint64 stageId, const QString &name)
{
    return QStringLiteral("%1.%2.%3").arg(kStageGroup).arg(stageId).arg(name);
}

QString ContainerNumber(double value)
{
    return FormatInputDouble10(value);
}

void MakeContainer(CItem &item)
{
    item.SetContainer(true);
    item.SetDescription(QStringLiteral("0 Item(s)"));
}
} // namespace

// ------------------------------------------------------------ body

CBody::CBody()
{
    SetKind(kBodyKind);
    SetSelectableType(kBodyType);
    MakeContainer(*this);
}

// Takes the values from a live item, not from the bytes of SaveExtraData. A null source fails like
// one of another kind.
bool CBody::LoadExtraData(const CItem *source)
{
    if (!source || source->GetKind() != GetKind())
        return false;
    if (source == this)
        return true;
    SetBool(kBodyMultiblock, source->GetBool(kBodyMultiblock, false), false);
    SetBool(kBodyExternal, source->GetBool(kBodyExternal, true), true);
    SetNamePart(source->GetNamePart(0), 0);
    return true;
}

// The values follow one another without names or a version, so their order is the format:
// multiblock, external, name part 0.
QByteArray CBody::SaveExtraData() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << IsMultiblock() << IsExternal() << GetNamePart(0);
    return bytes;
}

bool CBody::IsMultiblock() const
{
    return GetBool(kBodyMultiblock, false);
}

void CBody::SetMultiblock(bool multiblock)
{
    SetBool(kBodyMultiblock, multiblock, false);
}

bool CBody::IsExternal() const
{
    return GetBool(kBodyExternal, true);
}

void CBody::SetExternal(bool external)
{
    SetBool(kBodyExternal, external, true);
}

bool CBody::CutsZones() const
{
    return GetBool(kBodyCutZones, true);
}

void CBody::SetCutsZones(bool cuts)
{
    SetBool(kBodyCutZones, cuts, true);
}

bool CBody::WriteInputSection(QTextStream &stream, const QVector<qint64> &excludedIds)
{
    // Looked up before the first output, since the banner needs a number from the simulation.
    auto *simulation = dynamic_cast<CKelvoSimulation *>(FindSimulation());
    if (!simulation)
        return false;
    const QString location = IsExternal() ? QStringLiteral("external") : QStringLiteral("internal");
    // Either condition is enough: a cropped zone brings in the keyword even when the body's own
    // flag is off.
    const QString block =
        IsMultiblock() || HasCroppedZone(excludedIds) ? QStringLiteral("multiblock") : QString();
    // Appears only in the banner comment; the option line names the body by its solver name.
    // ExportInputFile sets the body number to 1001 before it writes the geometry items.
    const qint64 number = simulation->TakeItemNumber(kBodyKind);
    stream << FillInputLine(QStringLiteral("# Body: %1 (%2)\n"),
                            {InputCommentText(GetFullName()), FormatInputInteger(number)});
    stream << FillInputLine(QStringLiteral("-body new %1 %2 %3\n"), {GetSolverName(-1), location, block});
    if (!CutsZones())
        stream << "-chimera do.not.cut.holes.in all\n";
    return CKelvoItem::WriteInputSection(stream, excludedIds);
}

// Child ids that the simulation cannot resolve do not count. With zones 4 and 5, excluding 4 still
// gives true; excluding both gives false, and the export warns of an empty body.
bool CBody::HasWrittenZone(const QVector<qint64> &excludedIds) const
{
    const ISimulation *simulation = FindSimulation();
    if (!simulation)
        return false;
    for (qint64 id : GetChildIds(kZoneKind, true)) {
        if (!excludedIds.contains(id) && simulation->GetItem(id, -1))
            return true;
    }
    return false;
}

// ------------------------------------------------------------ formation

CFormation::CFormation()
{
    SetKind(kFormationKind);
    SetSelectableType(kFormationType);
    MakeContainer(*this);
}

bool CFormation::LoadExtraData(const CItem *source)
{
    if (!source || source->GetKind() != GetKind())
        return false;
    if (source == this)
        return true;
    // A value the source has not set is copied as unset, so it clears what this formation had.
    SetDouble(kFormationRefArea, source->GetDouble(kFormationRefArea, kInputValueUnset), kInputValueUnset);
    SetDVector3D(kFormationRefLength, source->GetDVector3D(kFormationRefLength, kUnsetTriple), kUnsetTriple);
    SetDVector3D(kFormationRefPoint, source->GetDVector3D(kFormationRefPoint, kUnsetTriple), kUnsetTriple);
    SetBool(kFormationRefPointInside, source->GetBool(kFormationRefPointInside, false), false);
    SetNamePart(source->GetNamePart(0), 0);
    return true;
}

// Seven doubles in a fixed order (area, length, point), then the inside flag and the name. Unset
// values go in as they are.
QByteArray CFormation::SaveExtraData() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    const DVector3D length = GetRefLength();
    const DVector3D point = GetRefPoint();
    out << GetRefArea() << length.x << length.y << length.z << point.x << point.y << point.z
        << IsRefPointInside() << GetNamePart(0);
    return bytes;
}

double CFormation::GetRefArea() const
{
    return GetDouble(kFormationRefArea, kInputValueUnset);
}

void CFormation::SetRefArea(double area)
{
    SetDouble(kFormationRefArea, area, kInputValueUnset);
}

DVector3D CFormation::GetRefLength() const
{
    return GetDVector3D(kFormationRefLength, kUnsetTriple);
}

void CFormation::SetRefLength(const DVector3D &length)
{
    SetDVector3D(kFormationRefLength, length, kUnsetTriple);
}

DVector3D CFormation::GetRefPoint() const
{
    return GetDVector3D(kFormationRefPoint, kUnsetTriple);
}

void CFormation::SetRefPoint(const DVector3D &point)
{
    SetDVector3D(kFormationRefPoint, point, kUnsetTriple);
}

bool CFormation::IsRefPointInside() const
{
    return GetBool(kFormationRefPointInside, false);
}

void CFormation::SetRefPointInside(bool inside)
{
    SetBool(kFormationRefPointInside, inside, false);
}

QVector<qint64> CFormation::GetStageIds() const
{
    return GetSubPackIds(kStageGroup);
}

qint64 CFormation::GetStageCount() const
{
    return GetStageIds().size();
}

qint64 CFormation::AddStage()
{
    const qint64 id = TakeNewSubPackId(*this, kStageGroup);
    if (id < 0)
        return -1;
    // Nothing here reads Junk. It puts a first entry under the new stage's prefix while both spans
    // are still unset.
    SetDouble(StageKey(id, QStringLiteral("Junk")), 1.0, kInputValueUnset);
    return id;
}

void CFormation::RemoveStage(qint64 stageId)
{
    if (GetStageIds().contains(stageId))
        RemoveSubPack(QStringLiteral("%1.%2").arg(kStageGroup).arg(stageId));
}

double CFormation::GetStageSpanMin(qint64 stageId) const
{
    return GetDouble(StageKey(stageId, QStringLiteral("SpanMin")), kInputValueUnset);
}

double CFormation::GetStageSpanMax(qint64 stageId) const
{
    return GetDouble(StageKey(stageId, QStringLiteral("SpanMax")), kInputValueUnset);
}

void CFormation::SetStageSpan(qint64 stageId, double spanMin, double spanMax)
{
    SetDouble(StageKey(stageId, QStringLiteral("SpanMin")), spanMin, kInputValueUnset);
    SetDouble(StageKey(stageId, QStringLiteral("SpanMax")), spanMax, kInputValueUnset);
}

bool CFormation::WriteInputSection(QTextStream &stream, const QVector<qint64> &excludedIds)
{
    const QString name = GetSolverName(-1);
    stream << FillInputLine(QStringLiteral("-formation new %1\n"), {name});
    const double area = GetRefArea();
    if (IsInputValueSet(area))
        stream << FillInputLine(QStringLiteral("-formation refarea %1\n"), {ContainerNumber(area)});
    const DVector3D length = GetRefLength();
    if (IsInputValueSet(length.x))
        stream << FillInputLine(QStringLiteral("-formation reflen %1 %2 %3\n"),
                                {ContainerNumber(length.x), ContainerNumber(length.y), ContainerNumber(length.z)});

    const bool inside = IsRefPointInside();
    const DVector3D point = GetRefPoint();
    const bool hasPoint = IsInputValueSet(point.x);
    const QString vertexName = QStringLiteral("%1.vertex").arg(name);
    // The point is handed over as a named vertex, "F1.vertex" for a formation F1. Without a point
    // this line is built but not written.
    const QString vertexLine =
        FillInputLine(QStringLiteral("-vertex %1 %2 %3 %4\n"),
                      {vertexName, ContainerNumber(point.x), ContainerNumber(point.y), ContainerNumber(point.z)});
    if (hasPoint) {
        // A vertex that moves along is defined inside the block, ahead of the line that names it;
        // one that stays behind follows after the block is closed.
        if (inside)
            stream << vertexLine;
        stream << FillInputLine(QStringLiteral("-formation refpoint %1\n"), {vertexName});
    }

    const QVector<qint64> stages = GetStageIds();
    if (!stages.isEmpty()) {
        stream << "-dof\n";
        for (qint64 stage : stages)
            stream << FillInputLine(QStringLiteral("span start %1 end %2\n"),
                                    {ContainerNumber(GetStageSpanMin(stage)), ContainerNumber(GetStageSpanMax(stage))});
    }

    // The bodies have to come before "-formation clear", which ends the block they belong to. In
    // an export, false puts this formation's name into the message that refuses the file.
    const bool bodiesWritten = CKelvoItem::WriteInputSection(stream, excludedIds);
    stream << "-formation clear\n";
    if (hasPoint && !inside)
        stream << vertexLine;
    return bodiesWritten;
}
