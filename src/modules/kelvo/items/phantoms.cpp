/*
 * Keeps five phantom shapes as named values on their item and keeps their placement and drawables
 * in step with those values. Most point setters take world coordinates, bring them into the stored
 * frame with ToStored, write the value and call UpdateShape, which rebuilds the local transform
 * and hands the new values to the drawables through PushShapeValues. Point getters go the other
 * way through ToWorld. A region skips both conversions, and a fan's points are written through
 * StorePoints. The combined transform is derived from the world and local ones, so code that
 * changes either has to refresh it as well.
 */
#include "modules/kelvo/items/phantoms.h"

#include "core/boundedread.h"
#include "core/documenthost.h"
#include "core/matrixinverse.h"
#include "core/namelists.h"
#include "core/prompt.h"
#include "core/simulation.h"
#include "modules/kelvo/selectables/phantomselectables.h"
#include "modules/kelvo/selectables/selectablestates.h"
#include "selectables/selectable.h"

#include <QDataStream>
#include <QDebug>
#include <QJsonArray>
#include <QObject>

#include <cmath>

namespace
{
// Passed as the default when a region end or a fan point is read, so a missing value comes back as
// this point and not as the origin.
const DVector3D kPhantomUnsetPoint(CPhantom::kNotSet, CPhantom::kNotSet, CPhantom::kNotSet);
// x is the inner and y the outer radius, so a cylinder end without a stored value is solid with
// radius 0.5.
const QPointF kPhantomDefaultRadii(0.0, 0.5);

// The item id is part of the key itself: item 42 in the revive list is "Subject.1.42.Data".
// GetSubjectIds and OffsetItemIds depend on this layout, so all three have to change together.
QString PhantomSubjectKey(qint64 list, qint64 itemId)
{
    return QStringLiteral("Subject.%1.%2.Data").arg(list).arg(itemId);
}

QString PhantomParameterKey(const QString &name)
{
    return QStringLiteral("Parameter.%1").arg(name);
}

QString PhantomPointKey(qint64 index)
{
    return QStringLiteral("Points.%1").arg(index);
}

// What the fan's setters say to a list longer than a fan may hold.
QString FanPointLimitText()
{
    return QObject::tr("A fan has at most %1 points").arg(CFanPhantom::kMaxPoints);
}
} // namespace

// ---------------------------------------------------------------- CPhantom

CPhantom::CPhantom(qint64 shape)
{
    // The kind, sub-kind and selectable type set here are what GetShapeType and the selectable
    // lookups go by later. The derived constructors build the local transform themselves, because
    // a virtual call made from here would not reach their overrides.
    SetKind(kPhantomKind);
    SetSubKind(shape);
    SetSelectableType(kPhantomType);
    const QStringList &names = GetPhantomShapeNames();
    if (shape >= 0 && shape < names.size())
        SetDescription(names.at(int(shape)));
}

QByteArray CPhantom::Save() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Load reads in this same order. The combined matrix is written although it can be derived,
    // since SetGridTransform may have given it a value that is not world times local.
    out << CItem::Save() << m_combinedTransform.matrix << m_localTransform.matrix << m_worldTransform.matrix;
    return bytes;
}

bool CPhantom::Load(const QByteArray &bytes, double version)
{
    QDataStream in(bytes);
    QByteArray itemBytes;
    in >> itemBytes;
    if (in.status() != QDataStream::Ok)
        return false;
    // The matrices are read before the item so that cut bytes change nothing.
    DMatrix4x4 combined;
    DMatrix4x4 local;
    DMatrix4x4 world;
    in >> combined >> local >> world;
    if (in.status() != QDataStream::Ok)
        return false;
    if (!CItem::Load(itemBytes, version))
        return false;
    // The combined matrix is taken as it was saved and not recomputed, so a value set through
    // SetGridTransform survives saving and loading.
    m_combinedTransform.SetFromMatrix(combined);
    m_localTransform.SetFromMatrix(local);
    m_worldTransform.SetFromMatrix(world);
    return true;
}

DMatrix4x4 CPhantom::GetGridTransform() const
{
    return m_combinedTransform.matrix;
}

void CPhantom::SetGridTransform(const DMatrix4x4 &transform)
{
    // The value lasts only until the next UpdateCombinedTransform, which overwrites it with world
    // times local.
    m_combinedTransform.SetFromMatrix(transform);
}

// Composing multiplies the new transform on the left, so it acts after the world transform already
// there. The phantom's own matrices are settled before the base class carries on with the same
// arguments.
void CPhantom::ApplyToTree(const STransform &transform, bool compose)
{
    if (compose)
        m_worldTransform.SetFromMatrix(transform.matrix.Multiply(m_worldTransform.matrix));
    else
        m_worldTransform.SetFromMatrix(transform.matrix);
    UpdateCombinedTransform();
    CKelvoItem::ApplyToTree(transform, compose);
}

// The order of PhantomSelectables is the only link between a state and its selectable, as no id is
// written. Without a document host the list is empty and the result is a count of 0, which differs
// from the empty array returned for viewer -1.
QByteArray CPhantom::SaveDisplayState(qint64 viewerId) const
{
    if (viewerId == -1)
        return QByteArray();
    const QList<CSelectable *> selectables = PhantomSelectables(viewerId);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint64(selectables.size());
    for (const CSelectable *s : selectables)
        out << s->SaveState();
    return bytes;
}

bool CPhantom::LoadDisplayState(const QByteArray &bytes, qint64 viewerId, double version)
{
    if (viewerId == -1)
        return false;
    // Everything is read before any selectable changes.
    QDataStream in(bytes);
    // The count is checked against the bytes left before the loop starts: with 40 bytes remaining
    // at most 10 states can be claimed, so a count of 11 is refused at once.
    qint64 count = 0;
    in >> count;
    // Each state takes at least its 32-bit length.
    if (in.status() != QDataStream::Ok || count < 0 || count > (in.device()->bytesAvailable() / 4))
        return false;
    QVector<QByteArray> states;
    for (qint64 n = 0; n < count; ++n) {
        QByteArray state;
        if (!BoundedRead::Bytes(in, state))
            return false;
        states.append(state);
    }
    return KelvoSelectableStates::Apply(PhantomSelectables(viewerId), states, version);
}

QJsonObject CPhantom::ToJson(qint64 viewerId) const
{
    if (viewerId == -1)
        return QJsonObject();
    return KelvoSelectableStates::ToJson(PhantomSelectables(viewerId));
}

bool CPhantom::FromJson(const QJsonObject &json, qint64 viewerId, double version)
{
    if (viewerId == -1)
        return false;
    return KelvoSelectableStates::FromJson(PhantomSelectables(viewerId), json, version);
}

// Gives an empty list when there is no document host. Selectables of the phantom type that are not
// CSelectable are skipped, because the state calls need that class.
QList<CSelectable *> CPhantom::PhantomSelectables(qint64 viewerId) const
{
    QList<CSelectable *> found;
    IDocumentHost *host = DocumentHost::Get();
    if (!host)
        return found;
    for (ISelectable *s : host->GetSelectablesOfSubItem(viewerId, GetSimulationId(), GetItemId(), kPhantomType)) {
        if (auto *selectable = dynamic_cast<CSelectable *>(s))
            found.append(selectable);
    }
    return found;
}

void CPhantom::RemoveReferencesTo(qint64 itemId)
{
    // Both lists are cleared because the caller does not say which one holds the item; clearing an
    // entry that is not there only stores the default again.
    RemoveSubject(kReviveList, itemId);
    RemoveSubject(kKillList, itemId);
    CKelvoItem::RemoveReferencesTo(itemId);
}

bool CPhantom::OffsetItemIds(qint64 delta)
{
    // The item's own ids first: it refuses an overflow with nothing changed.
    if (!CKelvoItem::OffsetItemIds(delta))
        return false;
    // Subject keys contain item ids, so they have to move by the same delta as the items they
    // name, or the lists would point at other items.
    OffsetSubPackIds(QStringLiteral("Subject.*.*"), delta);
    return true;
}

qint64 CPhantom::GetShapeType() const
{
    return GetSubKind();
}

STransform CPhantom::GetLocalTransform() const
{
    return m_localTransform;
}

// Replaces the world transform outright, where ApplyToTree can also compose it, and does not pass
// the change on to the base class.
void CPhantom::SetTransform(const STransform &transform)
{
    m_worldTransform.SetFromMatrix(transform.matrix);
    UpdateCombinedTransform();
}

STransform CPhantom::GetWorldTransform() const
{
    return m_worldTransform;
}

void CPhantom::UpdateShape()
{
    // The transform is rebuilt even when there is no document host, so a phantom without views
    // still has a valid placement. The call is virtual and does nothing for a region or a fan.
    UpdateLocalTransform();
    IDocumentHost *host = DocumentHost::Get();
    if (!host)
        return;
    // The two -1 arguments widen the search to every viewer and every selectable type, so
    // PushShapeValues has to check the class of what it is given.
    for (ISelectable *s : host->GetSelectablesOfSubItem(-1, GetSimulationId(), GetItemId(), -1))
        PushShapeValues(s);
}

// Viewer -1 is dealt with by the first call, so the rest handles a single viewer. A selectable
// that already exists is refreshed and attached again, which makes repeated calls harmless to the
// count of one per viewer.
void CPhantom::CreateSelectables(qint64 viewerId)
{
    if (CreateSelectablesInEveryViewer(viewerId))
        return;
    if (ISelectable *existing = GetSelectable(viewerId)) {
        PushShapeValues(existing);
        UpdateSelectables(-1);
        AttachSelectableToParent(viewerId);
        return;
    }
    // The selectable manager owns what is registered with it.
    ISelectable *made = MakeShapeSelectable(viewerId);
    made->SetMainSelectable(true);
    AttachSelectableToParent(viewerId);
}

DVector3D CPhantom::GetA1() const
{
    return ToWorld(GetDVector3D(QStringLiteral("A1"), DVector3D(0.0, 0.0, 0.0)));
}

DVector3D CPhantom::GetA2() const
{
    return ToWorld(GetDVector3D(QStringLiteral("A2"), DVector3D(1.0, 0.0, 0.0)));
}

// A1 and A2 are the two ends of the full axis, so half their distance is the semi-axis: the
// default points (0,0,0) and (1,0,0) give 0.5. They are measured in world coordinates, so a
// scaling world transform changes the result.
double CPhantom::GetSemiAxisA() const
{
    return 0.5 * (GetA1() - GetA2()).Length();
}

double CPhantom::GetSemiAxisB() const
{
    return GetDouble(QStringLiteral("B"), 0.25);
}

// Maps the three unit axes and takes their triple product, which is the determinant of the matrix
// without its translation. Mirroring x gives ex = (-1,0,0) and a product of -1, hence false. A
// transform that flattens space gives 0 and counts as preserving.
bool CPhantom::PreservesOrientation() const
{
    const DMatrix4x4 &w = m_worldTransform.matrix;
    // Subtracting the mapped origin removes the translation; otherwise a mere shift could alter
    // the sign of the product.
    const DVector3D origin = w.Map(DVector3D(0.0, 0.0, 0.0));
    const DVector3D ex = w.Map(DVector3D(1.0, 0.0, 0.0)) - origin;
    const DVector3D ey = w.Map(DVector3D(0.0, 1.0, 0.0)) - origin;
    const DVector3D ez = w.Map(DVector3D(0.0, 0.0, 1.0)) - origin;
    return DotProduct(CrossProduct(ex, ey), ez) >= 0.0;
}

double CPhantom::GetSignedSpan() const
{
    const double span = GetSpan();
    return PreservesOrientation() ? span : -span;
}

double CPhantom::GetSpan() const
{
    return GetDouble(QStringLiteral("Span"), 1.0);
}

void CPhantom::SetSpan(double span)
{
    SetDouble(QStringLiteral("Span"), span, 1.0);
    UpdateShape();
}

QVector<qint64> CPhantom::GetSubjectIds(qint64 list) const
{
    return GetSubPackIds(QStringLiteral("Subject.%1").arg(list));
}

void CPhantom::AddSubject(qint64 list, qint64 itemId)
{
    SetBool(PhantomSubjectKey(list, itemId), true, false);
    // Keeps an item in one list at most. Adding item 7 to the revive list sets "Subject.1.7.Data"
    // and then clears "Subject.0.7.Data".
    RemoveSubject(list == kKillList ? kReviveList : kKillList, itemId);
}

void CPhantom::RemoveSubject(qint64 list, qint64 itemId)
{
    // False is also the default handed to SetBool, so removing a subject means putting its entry
    // back to the default.
    SetBool(PhantomSubjectKey(list, itemId), false, false);
}

double CPhantom::GetParameter(const QString &name) const
{
    return GetDouble(PhantomParameterKey(name), kNotSet);
}

void CPhantom::SetParameter(const QString &name, double value)
{
    SetDouble(PhantomParameterKey(name), value, kNotSet);
}

DVector3D CPhantom::ToWorld(const DVector3D &stored) const
{
    return m_worldTransform.isIdentity ? stored : m_worldTransform.matrix.Map(stored);
}

// The inverse of ToWorld. When it returns false the output has not been written and the user has
// already seen the message, so callers just return without storing anything.
bool CPhantom::ToStored(const DVector3D &world, DVector3D &stored) const
{
    if (m_worldTransform.isIdentity) {
        stored = world;
        return true;
    }
    DMatrix4x4 inverse;
    if (!InvertMatrix(m_worldTransform.matrix, inverse)) {
        ShowInputError(QObject::tr("The phantom's transform cannot be undone to store this point"));
        return false;
    }
    stored = inverse.Map(world);
    return true;
}

void CPhantom::ShowInputError(const QString &text) const
{
    // In a batch run the prompt seam logs the box instead of waiting.
    const ISimulation *simulation = FindSimulation();
    Prompt::Critical(simulation, QObject::tr("Input Error"), text);
}

// Finds the two turns that aim +x along the line from first to second. Turning d about y by theta
// brings it into the xy plane, and phi is the elevation left over. For d = (0,0,2) theta is 90
// degrees, turned is (2,0,0) and phi is 0. Coinciding points give d = 0, both angles 0 and a plain
// shift to first.
void CPhantom::BuildLocalTransform(const DVector3D &first, const DVector3D &second, double angleDeg)
{
    const DVector3D d = second - first;
    const double theta = std::atan2(d.z, d.x);
    const DVector3D turned = RotatePointAboutAxis(theta, 1, d);
    const double phi = std::atan2(turned.y, turned.x);

    STransform local;
    // Each step multiplies on the left, so the steps act on the shape in the order written. The
    // translation has to come last, or the turns would swing the first point away from its place.
    local.PreMultiplyMatrix(AxisRotationMatrix(2, phi));
    local.PreMultiplyMatrix(AxisRotationMatrix(1, -theta));
    if (angleDeg != 0.0)
        local.PreMultiplyMatrix(AxisRotationMatrix(0, -angleDeg * M_PI / 180.0));
    local.PreTranslate(first);
    m_localTransform.SetFromMatrix(local.matrix);
    UpdateCombinedTransform();
}

void CPhantom::UpdateCombinedTransform()
{
    // The local transform acts first and places the canonical shape on its stored points; the
    // world transform then moves the result. Swapping the factors would turn and scale about the
    // wrong origin.
    m_combinedTransform.SetFromMatrix(m_worldTransform.matrix.Multiply(m_localTransform.matrix));
}

// ---------------------------------------------------------- CRegionPhantom

CRegionPhantom::CRegionPhantom() : CPhantom(kRegionShape) {}

ISelectable *CRegionPhantom::MakeShapeSelectable(qint64 viewerId) const
{
    return new CRegionSelectable(GetSelectableType(), GetSimulationId(), viewerId, GetItemId(), GetStart(), GetEnd(),
                                 true);
}

void CRegionPhantom::PushShapeValues(ISelectable *selectable) const
{
    if (auto *region = dynamic_cast<CRegionSelectable *>(selectable))
        region->SetValues(GetStart(), GetEnd());
}

DVector3D CRegionPhantom::GetStart() const
{
    return GetDVector3D(QStringLiteral("Start"), kPhantomUnsetPoint);
}

DVector3D CRegionPhantom::GetEnd() const
{
    return GetDVector3D(QStringLiteral("End"), kPhantomUnsetPoint);
}

// Stored without ToStored, unlike the points of the other shapes, because regions are read back
// without a world transform.
void CRegionPhantom::SetStart(const DVector3D &start)
{
    SetDVector3D(QStringLiteral("Start"), start, kPhantomUnsetPoint);
    UpdateShape();
}

void CRegionPhantom::SetEnd(const DVector3D &end)
{
    SetDVector3D(QStringLiteral("End"), end, kPhantomUnsetPoint);
    UpdateShape();
}

// --------------------------------------------------------- CEllipsePhantom

CEllipsePhantom::CEllipsePhantom() : CPhantom(kEllipseShape)
{
    UpdateLocalTransform();
}

void CEllipsePhantom::SetA1(const DVector3D &a1)
{
    DVector3D stored;
    if (!ToStored(a1, stored))
        return;
    // The default given here has to match the ones in GetA1 and UpdateLocalTransform, or a point
    // equal to the default could read back differently in one of them.
    SetDVector3D(QStringLiteral("A1"), stored, DVector3D(0.0, 0.0, 0.0));
    UpdateShape();
}

void CEllipsePhantom::SetA2(const DVector3D &a2)
{
    DVector3D stored;
    if (!ToStored(a2, stored))
        return;
    SetDVector3D(QStringLiteral("A2"), stored, DVector3D(1.0, 0.0, 0.0));
    UpdateShape();
}

ISelectable *CEllipsePhantom::MakeShapeSelectable(qint64 viewerId) const
{
    return new CEllipseSelectable(GetSelectableType(), GetSimulationId(), viewerId, GetItemId(), GetSemiAxisA(),
                                  GetSemiAxisB(), GetSignedSpan(), true);
}

void CEllipsePhantom::PushShapeValues(ISelectable *selectable) const
{
    // UpdateShape passes selectables of every type, so those of another class are skipped
    // silently.
    if (auto *ellipse = dynamic_cast<CEllipseSelectable *>(selectable))
        ellipse->SetValues(GetSemiAxisA(), GetSemiAxisB(), GetSignedSpan());
}

double CEllipsePhantom::GetAngle() const
{
    return GetDouble(QStringLiteral("AngleDeg"), 0.0);
}

void CEllipsePhantom::SetAngle(double degrees)
{
    // Written as a negated range test so that NaN, which fails every comparison, is refused too.
    // Both limits are accepted.
    if (!(degrees >= -360.0 && degrees <= 360.0)) {
        ShowInputError(QObject::tr("Ellipse angle outside range [-360, 360]"));
        return;
    }
    SetDouble(QStringLiteral("AngleDeg"), degrees, 0.0);
    UpdateShape();
}

void CEllipsePhantom::SetB(double b)
{
    // An unchanged value returns before the check, so it neither shows a message nor redraws
    // anything. The check below accepts 0 and refuses NaN as well as negative values.
    if (b == GetSemiAxisB())
        return;
    if (!(b >= 0.0)) {
        ShowInputError(QObject::tr("Ellipse semi-axis must be positive"));
        return;
    }
    SetDouble(QStringLiteral("B"), b, 0.25);
    UpdateShape();
}

void CEllipsePhantom::UpdateLocalTransform()
{
    // Uses the stored points and not GetA1 and GetA2, which already include the world transform;
    // UpdateCombinedTransform would then apply it a second time.
    BuildLocalTransform(GetDVector3D(QStringLiteral("A1"), DVector3D(0.0, 0.0, 0.0)),
                        GetDVector3D(QStringLiteral("A2"), DVector3D(1.0, 0.0, 0.0)), GetAngle());
}

// ------------------------------------------------------- CEllipsoidPhantom

CEllipsoidPhantom::CEllipsoidPhantom() : CPhantom(kEllipsoidShape)
{
    UpdateLocalTransform();
}

void CEllipsoidPhantom::SetA1(const DVector3D &a1)
{
    DVector3D stored;
    // The comparison is made in world coordinates and comes first, so setting an unchanged point
    // never reaches the inversion or its message.
    if (a1 == GetA1() || !ToStored(a1, stored))
        return;
    SetDVector3D(QStringLiteral("A1"), stored, DVector3D(0.0, 0.0, 0.0));
    UpdateShape();
}

void CEllipsoidPhantom::SetA2(const DVector3D &a2)
{
    DVector3D stored;
    if (a2 == GetA2() || !ToStored(a2, stored))
        return;
    SetDVector3D(QStringLiteral("A2"), stored, DVector3D(1.0, 0.0, 0.0));
    UpdateShape();
}

ISelectable *CEllipsoidPhantom::MakeShapeSelectable(qint64 viewerId) const
{
    return new CEllipsoidSelectable(GetSelectableType(), GetSimulationId(), viewerId, GetItemId(), GetSemiAxisA(),
                                    GetSemiAxisB(), true);
}

void CEllipsoidPhantom::PushShapeValues(ISelectable *selectable) const
{
    if (auto *ellipsoid = dynamic_cast<CEllipsoidSelectable *>(selectable))
        ellipsoid->SetValues(GetSemiAxisA(), GetSemiAxisB());
}

void CEllipsoidPhantom::SetB(double b)
{
    if (b == GetSemiAxisB())
        return;
    if (!(b >= 0.0)) {
        ShowInputError(QObject::tr("Ellipsoid semi-axis must be positive"));
        return;
    }
    SetDouble(QStringLiteral("B"), b, 0.25);
    UpdateShape();
}

void CEllipsoidPhantom::UpdateLocalTransform()
{
    // The angle is fixed at 0, since an ellipsoid has only one other semi-axis, B, and looks the
    // same however it is turned about A1-A2.
    BuildLocalTransform(GetDVector3D(QStringLiteral("A1"), DVector3D(0.0, 0.0, 0.0)),
                        GetDVector3D(QStringLiteral("A2"), DVector3D(1.0, 0.0, 0.0)), 0.0);
}

// -------------------------------------------------------- CCylinderPhantom

CCylinderPhantom::CCylinderPhantom() : CPhantom(kCylinderShape)
{
    UpdateLocalTransform();
}

DVector3D CCylinderPhantom::GetP0() const
{
    return ToWorld(GetDVector3D(QStringLiteral("P0"), DVector3D(0.0, 0.0, 0.0)));
}

DVector3D CCylinderPhantom::GetP1() const
{
    return ToWorld(GetDVector3D(QStringLiteral("P1"), DVector3D(1.0, 0.0, 0.0)));
}

void CCylinderPhantom::SetP0(const DVector3D &p0)
{
    DVector3D stored;
    if (!ToStored(p0, stored))
        return;
    SetDVector3D(QStringLiteral("P0"), stored, DVector3D(0.0, 0.0, 0.0));
    UpdateShape();
}

void CCylinderPhantom::SetP1(const DVector3D &p1)
{
    DVector3D stored;
    if (!ToStored(p1, stored))
        return;
    SetDVector3D(QStringLiteral("P1"), stored, DVector3D(1.0, 0.0, 0.0));
    UpdateShape();
}

ISelectable *CCylinderPhantom::MakeShapeSelectable(qint64 viewerId) const
{
    return new CCylinderSelectable(GetSelectableType(), GetSimulationId(), viewerId, GetItemId(), GetR0(), GetR1(),
                                   GetSpan(), true);
}

void CCylinderPhantom::PushShapeValues(ISelectable *selectable) const
{
    if (auto *cylinder = dynamic_cast<CCylinderSelectable *>(selectable))
        cylinder->SetValues(GetR0(), GetR1(), GetSpan());
}

QPointF CCylinderPhantom::GetR0() const
{
    return GetPointF(QStringLiteral("R0"), kPhantomDefaultRadii);
}

QPointF CCylinderPhantom::GetR1() const
{
    return GetPointF(QStringLiteral("R1"), kPhantomDefaultRadii);
}

bool CCylinderPhantom::SetR0(const QPointF &radii, bool showMessage)
{
    return SetRadii(QStringLiteral("R0"), radii, showMessage);
}

bool CCylinderPhantom::SetR1(const QPointF &radii, bool showMessage)
{
    return SetRadii(QStringLiteral("R1"), radii, showMessage);
}

// Checks one end on its own, so the two ends may differ and form a cone. With the default (0,
// 0.5), setting (0.6, 0.5) is refused because the inner radius is larger, while (0.5, 0.5) passes
// as a wall without thickness. The value is stored only after both checks.
bool CCylinderPhantom::SetRadii(const QString &key, const QPointF &radii, bool showMessage)
{
    const QPointF current = GetPointF(key, kPhantomDefaultRadii);
    // Qt's fuzzy point comparison, which also holds near zero.
    if (radii == current)
        return true;
    // The negated comparisons also refuse NaN, which a plain test for less than zero would let
    // through.
    if (!(radii.x() >= 0.0) || !(radii.y() >= 0.0)) {
        if (showMessage)
            ShowInputError(QObject::tr("Cylinder radius must be positive"));
        return false;
    }
    if (radii.x() > radii.y()) {
        if (showMessage)
            ShowInputError(QObject::tr("Inner radius must be smaller or equal to outer radius"));
        return false;
    }
    SetPointF(key, radii, kPhantomDefaultRadii);
    UpdateShape();
    return true;
}

void CCylinderPhantom::UpdateLocalTransform()
{
    const DVector3D p0 = GetDVector3D(QStringLiteral("P0"), DVector3D(0.0, 0.0, 0.0));
    const DVector3D p1 = GetDVector3D(QStringLiteral("P1"), DVector3D(1.0, 0.0, 0.0));
    // The span always follows the points: (0,0,0) and (3,4,0) give 5, measured before the world
    // transform. UpdateShape comes through here, so a span set with SetSpan on a cylinder is
    // replaced at once and its length changes only by moving P0 or P1.
    SetDouble(QStringLiteral("Span"), (p1 - p0).Length(), 1.0);
    BuildLocalTransform(p0, p1, 0.0);
}

// ------------------------------------------------------------- CFanPhantom

CFanPhantom::CFanPhantom() : CPhantom(kFanShape)
{
    // Starts as a unit square in the xy plane, wound from +x towards +y. Going through StorePoints
    // also sets the count.
    StorePoints({DVector3D(0.0, 0.0, 0.0), DVector3D(1.0, 0.0, 0.0), DVector3D(1.0, 1.0, 0.0),
                 DVector3D(0.0, 1.0, 0.0)});
}

ISelectable *CFanPhantom::MakeShapeSelectable(qint64 viewerId) const
{
    return new CFanSelectable(GetSelectableType(), GetSimulationId(), viewerId, GetItemId(), GetLocalPoints(),
                              GetSpan(), true);
}

void CFanPhantom::PushShapeValues(ISelectable *selectable) const
{
    auto *fan = dynamic_cast<CFanSelectable *>(selectable);
    if (!fan) {
        qDebug() << "The selectable is not CFanSelectable";
        return;
    }
    fan->SetValues(GetLocalPoints(), GetSpan());
}

bool CFanPhantom::Load(const QByteArray &bytes, double version)
{
    // The count can only be judged once the item's values are loaded, so the present state is kept
    // to be put back if the count is refused.
    const QByteArray before = Save();
    if (!CPhantom::Load(bytes, version))
        return false;
    // Reads the raw value, because GetPointCount would clamp a bad count into range and hide it. A
    // record without a count reads as 0 and is accepted as an empty fan.
    const qint64 stored = GetInt64(QStringLiteral("PointCount"), 0);
    if (stored >= 0 && stored <= kMaxPoints)
        return true;
    // Names the base class so that restoring does not run this override and its check again.
    CPhantom::Load(before, version);
    ShowInputError(FanPointLimitText());
    return false;
}

qint64 CFanPhantom::GetPointCount() const
{
    // Clamps whatever is stored, so loops over the points stay bounded: 12000 reads as 10000 and
    // -3 as 0.
    return qBound<qint64>(0, GetInt64(QStringLiteral("PointCount"), 0), kMaxPoints);
}

DVector3D CFanPhantom::GetPoint(qint64 index) const
{
    return ToWorld(GetDVector3D(PhantomPointKey(index), kPhantomUnsetPoint));
}

QVector<DVector3D> CFanPhantom::GetLocalPoints() const
{
    QVector<DVector3D> points;
    const qint64 count = GetPointCount();
    for (qint64 i = 0; i < count; ++i)
        points.append(GetDVector3D(PhantomPointKey(i), kPhantomUnsetPoint));
    return points;
}

QVector<DVector3D> CFanPhantom::GetPoints() const
{
    QVector<DVector3D> points = GetLocalPoints();
    if (!m_worldTransform.isIdentity) {
        for (DVector3D &p : points)
            m_worldTransform.matrix.MapInPlace(p);
    }
    return points;
}

void CFanPhantom::SetPoints(const QVector<DVector3D> &points)
{
    if (points.size() > kMaxPoints) {
        ShowInputError(FanPointLimitText());
        return;
    }
    // All points are converted before any is stored, so a transform that cannot be inverted leaves
    // the old outline whole. The first failure ends the loop, which keeps it to one message.
    QVector<DVector3D> stored(points.size());
    for (int i = 0; i < points.size(); ++i) {
        if (!ToStored(points.at(i), stored[i]))
            return;
    }
    StorePoints(stored);
}

DVector3D CFanPhantom::AddPoint(const DVector3D &point)
{
    const qint64 oldCount = GetPointCount();
    if (oldCount >= kMaxPoints) {
        ShowInputError(FanPointLimitText());
        // Nothing was added, so this reads the index just past the list. A failed ToStored below
        // ends the same way, and a caller has to compare point counts to tell whether the point
        // was taken.
        return GetPoint(oldCount);
    }
    // The points already there keep their stored values exactly.
    DVector3D stored;
    if (ToStored(point, stored)) {
        QVector<DVector3D> local = GetLocalPoints();
        local.append(stored);
        StorePoints(local);
    }
    // Read back and not simply returned, because flattening may have moved the point. On the
    // default square without a world transform, adding (0.5, 2, 3) returns (0.5, 2, 0).
    return GetPoint(oldCount);
}

void CFanPhantom::SetPoint(qint64 index, const DVector3D &point)
{
    if (index < 0 || index >= GetPointCount())
        return;
    // World coordinates are needed only to compare with the given point; the edit itself is made
    // on the stored ones below.
    QVector<DVector3D> points = GetPoints();
    if (index >= points.size() || points.at(int(index)) == point)
        return;
    // Only the edited point goes back through the inverse: the others keep
    // their stored values exactly.
    DVector3D stored;
    if (!ToStored(point, stored))
        return;
    QVector<DVector3D> local = GetLocalPoints();
    local[int(index)] = stored;
    // Moving one of the first three points tilts the plane of the fan, so the points from the
    // fourth on are projected again here.
    StorePoints(local);
}

void CFanPhantom::RemovePoint(qint64 index)
{
    if (index < 0 || index >= GetPointCount())
        return;
    QVector<DVector3D> local = GetLocalPoints();
    if (index >= local.size())
        return;
    local.remove(int(index));
    // Later points move down by one index. If one of the first three was removed, a later point
    // takes its place in defining the plane.
    StorePoints(local);
}

QVector<DVector3D> CFanPhantom::FlattenPoints(const QVector<DVector3D> &points)
{
    if (points.size() < 4)
        return points;
    QVector<DVector3D> flat = points;
    const DVector3D &p0 = points.at(0);
    // Unit normal of the plane through the first three points, which must not lie on one line for
    // a plane to exist. For (0,0,0), (1,0,0), (1,1,0) it is (0,0,1).
    const DVector3D u = CrossProduct(points.at(1) - p0, points.at(2) - p0).Normalized();
    // Takes away each point's distance from the plane along the normal. With that normal a fourth
    // point (0,1,2) is 2 away and becomes (0,1,0), while a point already in the plane stays put.
    for (int i = 3; i < flat.size(); ++i)
        flat[i] = flat.at(i) - u * DotProduct(flat.at(i) - p0, u);
    return flat;
}

// The one place where fan points are written. It does not check kMaxPoints: SetPoints and AddPoint
// do so beforehand, and the other callers never lengthen the list beyond it.
void CFanPhantom::StorePoints(const QVector<DVector3D> &stored)
{
    // Dropping the old points first keeps a shorter list from leaving stale entries behind its
    // end.
    RemoveSubPack(QStringLiteral("Points"));
    const QVector<DVector3D> flat = FlattenPoints(stored);
    for (int i = 0; i < flat.size(); ++i)
        SetDVector3D(PhantomPointKey(i), flat.at(i), kPhantomUnsetPoint);
    SetInt64(QStringLiteral("PointCount"), flat.size(), 0);
    // Comes last because the drawables read the points and the count back from the stored values.
    UpdateShape();
}
