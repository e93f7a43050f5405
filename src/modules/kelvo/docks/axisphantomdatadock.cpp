/*
 * Shows and stores the two axis points and the semi-axis of a phantom. Typed points pass through
 * SetAxisPointText and picked ones through ApplyPointOfField, and both end in SetAxisPoint; the
 * semi-axis goes through ApplyBoxValue. Pick field 0 stands for A1 and 1 for A2. SetAxisWidgets
 * must run first, as the other methods use its pointers unchecked.
 */
#include "modules/kelvo/docks/axisphantomdatadock.h"

#include "core/simulation.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>

#include <limits>

namespace
{
const QString kAxisBKey = QStringLiteral("B");
constexpr double kAxisDefaultB = 0.25;
} // namespace

void CAxisPhantomDataDock::SetAxisWidgets(const QLabel *a1Label, QLineEdit *a1, const QLabel *a2Label, QLineEdit *a2,
                                          QDoubleSpinBox *b)
{
    m_a1Label = a1Label;
    m_a1 = a1;
    m_a2Label = a2Label;
    m_a2 = a2;
    m_b = b;
}

void CAxisPhantomDataDock::SetAxisPointText(const QString &text, bool isA1)
{
    if (IsRefreshing())
        return;
    DVector3D point;
    if (ReadVectorField(text, (isA1 ? m_a1Label : m_a2Label)->text(), point, false))
        SetAxisPoint(point, isA1);
}

void CAxisPhantomDataDock::SetAxisPoint(const DVector3D &point, bool isA1)
{
    if (IsRefreshing())
        return;
    // The pick ends before the comparison, so entering the point already stored still finishes it.
    EndPickOf(isA1 ? 0 : 1);
    ISimulation *simulation = FindSimulation();
    CPhantom *phantom = FindPhantom<CPhantom>();
    if (!phantom || (isA1 ? phantom->GetA1() : phantom->GetA2()) == point)
        return;
    {
        // The inner block closes the change before the views are redrawn.
        const CSimulationChange change(simulation);
        StoreAxisPoint(*phantom, point, isA1);
    }
    RedrawViews();
}

void CAxisPhantomDataDock::RefreshGeometry(CPhantom &phantom)
{
    m_a1->setText(PointText(phantom.GetA1()));
    m_a2->setText(PointText(phantom.GetA2()));
    const double b = phantom.GetDouble(kAxisBKey, kAxisDefaultB);
    // Range and step before the value: a stored value outside the form's
    // range shows as stored.
    m_b->setRange(std::numeric_limits<double>::epsilon(), std::numeric_limits<double>::max());
    // A stored 0.25 gives a step of 0.025.
    m_b->setSingleStep(b * 0.1);
    m_b->setValue(b);
}

void CAxisPhantomDataDock::ClearGeometry()
{
    m_a1->clear();
    m_a2->clear();
    m_b->setValue(1.0);
}

QLineEdit *CAxisPhantomDataDock::PointFieldEdit(qint64 field) const
{
    return field == 0 ? m_a1 : m_a2;
}

void CAxisPhantomDataDock::ApplyPointOfField(qint64 field, const DVector3D &point)
{
    SetAxisPoint(point, field == 0);
}

void CAxisPhantomDataDock::on_m_pA1E_editingFinished()
{
    SetAxisPointText(m_a1->text(), true);
}

void CAxisPhantomDataDock::on_m_pA2E_editingFinished()
{
    SetAxisPointText(m_a2->text(), false);
}

void CAxisPhantomDataDock::on_m_pA1B_clicked()
{
    StartPick(0);
}

void CAxisPhantomDataDock::on_m_pA2B_clicked()
{
    StartPick(1);
}

void CAxisPhantomDataDock::on_m_pBE_editingFinished()
{
    ApplyBoxValue(m_b, kAxisBKey, kAxisDefaultB, true,
                  [this](CPhantom &phantom, double b) { StoreB(phantom, b); });
}

// The box's arrows change the value without finishing an edit, so this signal stores too; for a
// typed value the later signal finds it already stored and stops.
void CAxisPhantomDataDock::on_m_pBE_valueChanged(double)
{
    on_m_pBE_editingFinished();
}
