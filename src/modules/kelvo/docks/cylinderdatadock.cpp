/*
 * Carries edits between the form's boxes and the two faces of a cylinder phantom. Centres come as
 * typed text or from a pick and meet in SetCenter; radii come from the spin boxes and meet in
 * SetRadius. The phantom is looked up again for each edit, and an edit that changes nothing ends
 * before a simulation change is opened. RefreshGeometry goes the other way, from phantom to boxes.
 * Faces count 1 and 2 here, the base's point fields 0 and 1.
 */
#include "modules/kelvo/docks/cylinderdatadock.h"
#include "ui_cylindergeometry.h"

#include "core/simulation.h"

#include <limits>

namespace
{
CPhantomDataDock::SFormStyle CylinderFormStyle()
{
    CPhantomDataDock::SFormStyle style;
    style.frameSize = QSize(322, 591);
    style.minimumSize = QSize(265, 573);
    style.descriptionSpacer = 330;
    style.parametersSpacer = 158;
    return style;
}
} // namespace

CCylinderDataDock::CCylinderDataDock(QWidget *parent)
    : CPhantomDataDock(CPhantom::kCylinderShape, QStringLiteral("CCylinderDataDock"), CylinderFormStyle(), parent),
      m_geometry(std::make_unique<Ui::CCylinderGeometry>())
{
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    setBaseSize(265, 0);
    widget()->setMinimumWidth(265);
    // The form's widgets exist only after setupUi, so Initialize, which takes pointers to them,
    // has to come last.
    m_geometry->setupUi(GeometryPage());
    const Ui::CCylinderGeometry &g = *m_geometry;
    Initialize({g.m_pCenter1E, g.m_pCenter1B, g.m_pInner1E, g.m_pOuter1E, g.m_pCenter2E, g.m_pCenter2B, g.m_pInner2E,
                g.m_pOuter2E});
}

// Defined here because the header only forward-declares the form class, and unique_ptr needs the
// complete type to delete it.
CCylinderDataDock::~CCylinderDataDock() = default;

QDoubleSpinBox *CCylinderDataDock::RadiusBox(int face, bool inner) const
{
    if (face == 1)
        return inner ? m_geometry->m_pInner1E : m_geometry->m_pOuter1E;
    return inner ? m_geometry->m_pInner2E : m_geometry->m_pOuter2E;
}

void CCylinderDataDock::ApplyCenterText(const QString &text, int face)
{
    if (IsRefreshing())
        return;
    DVector3D point;
    // Both faces have a "Center": the face names it.
    const Ui::CCylinderGeometry &g = *m_geometry;
    const QString name = face == 1 ? g.m_pFace1T->text() + QLatin1Char(' ') + g.m_pCenter1T->text()
                                   : g.m_pFace2T->text() + QLatin1Char(' ') + g.m_pCenter2T->text();
    // When the text does not read as a point, the stored centre stays.
    if (ReadVectorField(text, name, point, false))
        SetCenter(point, face);
}

void CCylinderDataDock::SetCenter(const DVector3D &point, int face)
{
    if (IsRefreshing())
        return;
    // Before the comparison, so that the pick of this field is ended even when the point is the
    // stored one.
    EndPickOf(face == 1 ? 0 : 1);
    ISimulation *simulation = FindSimulation();
    auto *cylinder = FindPhantom<CCylinderPhantom>();
    if (!cylinder || (face == 1 ? cylinder->GetP0() : cylinder->GetP1()) == point)
        return;
    {
        const CSimulationChange change(simulation);
        if (face == 1)
            cylinder->SetP0(point);
        else
            cylinder->SetP1(point);
    }
    RedrawViews();
}

// Reads the face's stored pair, replaces one radius and offers the phantom the whole pair, as its
// setters take both: with 2 and 5 stored, an inner 3 is offered as 3 and 5. The limits of the
// boxes are renewed only after the phantom accepts.
void CCylinderDataDock::SetRadius(double value, int face, bool inner, bool showMessages)
{
    // A message box takes the focus and finishes the box's edit once more
    // inside this call: that second call has nothing to decide.
    if (IsRefreshing() || IsEditing())
        return;
    const CEditScope editing(*this);
    ISimulation *simulation = FindSimulation();
    auto *cylinder = FindPhantom<CCylinderPhantom>();
    if (!cylinder)
        return;
    QPointF radii = face == 1 ? cylinder->GetR0() : cylinder->GetR1();
    // An edit can bring valueChanged and then editingFinished: once the first has stored the
    // value, the second ends here.
    if ((inner ? radii.x() : radii.y()) == value)
        return;
    // Only the same value for the same radius of the same face counts as a repeat; another value
    // is offered again.
    if (m_refused.face == face && m_refused.inner == inner && m_refused.value == value)
        return;
    bool accepted = false;
    {
        const CSimulationChange change(simulation);
        radii = face == 1 ? cylinder->GetR0() : cylinder->GetR1();
        (inner ? radii.rx() : radii.ry()) = value;
        accepted = face == 1 ? cylinder->SetR0(radii, showMessages) : cylinder->SetR1(radii, showMessages);
    }
    if (!accepted) {
        m_refused = {face, inner, value};
        return;
    }
    // A stored radius changes the pair, so a value refused against the old pair may now fit and
    // must be offered again.
    m_refused = SRefusedRadius();
    ShowRadiusLimits(face, face == 1 ? cylinder->GetR0() : cylinder->GetR1());
    RedrawViews();
}

// For a pair of 2 and 5 the inner box runs from 0 to 5 in steps of 0.2 and the outer one from 2 up
// in steps of 0.5.
void CCylinderDataDock::ShowRadiusLimits(int face, const QPointF &radii)
{
    // Moving a limit can move the value: nothing of that is an edit.
    const CRefreshScope refreshing(*this);
    QDoubleSpinBox *innerBox = RadiusBox(face, true);
    QDoubleSpinBox *outerBox = RadiusBox(face, false);
    innerBox->setRange(0.0, radii.y());
    outerBox->setRange(radii.x(), std::numeric_limits<double>::max());
    innerBox->setSingleStep(radii.x() * 0.1);
    outerBox->setSingleStep(radii.y() * 0.1);
}

void CCylinderDataDock::RefreshGeometry(CPhantom &phantom)
{
    auto *cylinder = dynamic_cast<CCylinderPhantom *>(&phantom);
    if (!cylinder)
        return;
    // The boxes are about to show the stored pairs, so an earlier refusal no longer stands for
    // what they hold.
    m_refused = SRefusedRadius();
    m_geometry->m_pCenter1E->setText(PointText(cylinder->GetP0()));
    const QPointF r0 = cylinder->GetR0();
    // Limits first: a spin box clamps what it is given, so an inner radius of 4 would show as 3
    // while an old outer limit of 3 still held.
    ShowRadiusLimits(1, r0);
    m_geometry->m_pInner1E->setValue(r0.x());
    m_geometry->m_pOuter1E->setValue(r0.y());
    m_geometry->m_pCenter2E->setText(PointText(cylinder->GetP1()));
    const QPointF r1 = cylinder->GetR1();
    ShowRadiusLimits(2, r1);
    m_geometry->m_pInner2E->setValue(r1.x());
    m_geometry->m_pOuter2E->setValue(r1.y());
}

void CCylinderDataDock::ClearGeometry()
{
    m_geometry->m_pCenter1E->clear();
    m_geometry->m_pCenter2E->clear();
    for (int face : {1, 2}) {
        RadiusBox(face, true)->setValue(0.0);
        RadiusBox(face, false)->setValue(0.0);
    }
}

QList<QWidget *> CCylinderDataDock::GeometryWidgets() const
{
    const Ui::CCylinderGeometry &g = *m_geometry;
    return {g.m_pFace1T,  g.m_pCenter1T, g.m_pCenter1E, g.m_pCenter1B, g.m_pInner1T, g.m_pInner1E,
            g.m_pOuter1T, g.m_pOuter1E,  g.m_pFace2T,   g.m_pCenter2T, g.m_pCenter2E, g.m_pCenter2B,
            g.m_pInner2T, g.m_pInner2E,  g.m_pOuter2T,  g.m_pOuter2E};
}

// Field 0 is the centre of face 1, any other field that of face 2; SetCenter, ApplyPointOfField
// and the two pick slots count the same way.
QLineEdit *CCylinderDataDock::PointFieldEdit(qint64 field) const
{
    return field == 0 ? m_geometry->m_pCenter1E : m_geometry->m_pCenter2E;
}

void CCylinderDataDock::ApplyPointOfField(qint64 field, const DVector3D &point)
{
    SetCenter(point, field == 0 ? 1 : 2);
}

void CCylinderDataDock::on_m_pCenter1E_editingFinished()
{
    ApplyCenterText(m_geometry->m_pCenter1E->text(), 1);
}

void CCylinderDataDock::on_m_pCenter2E_editingFinished()
{
    ApplyCenterText(m_geometry->m_pCenter2E->text(), 2);
}

void CCylinderDataDock::on_m_pCenter1B_clicked()
{
    StartPick(0);
}

void CCylinderDataDock::on_m_pCenter2B_clicked()
{
    StartPick(1);
}

// Each box's two signals lead to one call that reads the box itself.
void CCylinderDataDock::on_m_pInner1E_editingFinished()
{
    SetRadius(m_geometry->m_pInner1E->value(), 1, true, true);
}

void CCylinderDataDock::on_m_pInner1E_valueChanged(double)
{
    on_m_pInner1E_editingFinished();
}

void CCylinderDataDock::on_m_pOuter1E_editingFinished()
{
    SetRadius(m_geometry->m_pOuter1E->value(), 1, false, true);
}

void CCylinderDataDock::on_m_pOuter1E_valueChanged(double)
{
    on_m_pOuter1E_editingFinished();
}

void CCylinderDataDock::on_m_pInner2E_editingFinished()
{
    SetRadius(m_geometry->m_pInner2E->value(), 2, true, true);
}

void CCylinderDataDock::on_m_pInner2E_valueChanged(double)
{
    on_m_pInner2E_editingFinished();
}

void CCylinderDataDock::on_m_pOuter2E_editingFinished()
{
    SetRadius(m_geometry->m_pOuter2E->value(), 2, false, true);
}

void CCylinderDataDock::on_m_pOuter2E_valueChanged(double)
{
    on_m_pOuter2E_editingFinished();
}
