/*
 * Turns a typed factor and a typed or picked anchor into one uniform scaling, previewed after each
 * accepted change. The edit slots and PointPicked check the input and store it in m_factor and
 * m_anchor; BuildTransform reads those members and not the texts. m_pickIndex decides whether an
 * arriving pick counts. The edit slots return at once while the filling flag is set, so code that
 * writes the edits raises it first.
 */
#include "ui/docks/scaledatadock.h"

#include "ui_scaledatadock.h"

#include <QDataStream>

#include <cmath>

CScaleDataDock::CScaleDataDock(QWidget *parent)
    : CTransformDataDock(FormKey_Scale, parent)
    , m_form(std::make_unique<Ui::CScaleDataDock>())
{
    m_form->setupUi(this);
    setObjectName(QStringLiteral("ScaleDataDock"));
}

// Defaulted here because unique_ptr needs the complete form class to delete it, and the header
// only declares that class.
CScaleDataDock::~CScaleDataDock() = default;

STransform CScaleDataDock::BuildTransform() const
{
    STransform transform;
    transform.ScaleAbout(m_factor, m_anchor);
    return transform;
}

void CScaleDataDock::CloseDock()
{
    m_pickIndex = -1;
    CTransformDataDock::CloseDock();
}

void CScaleDataDock::ResetForm()
{
    Reset();
}

void CScaleDataDock::Reset()
{
    SetFilling(true);
    m_factor = 1.0;
    m_form->m_pScaleFactorE->clear();
    // The anchor point itself stays from the last opening.
    m_form->m_pAnchorPointE->clear();
    m_pickIndex = -1;
    emit SignalMouseClickReceiver(nullptr);
    Preview(false);
    SetFilling(false);

    // The filling flag is already down here, so the early returns below cannot leave the edit
    // slots blocked.
    const QByteArray bytes = FindSavedForm();
    if (bytes.isEmpty())
        return;
    QDataStream in(bytes);
    double factor = 1.0;
    QString factorText;
    QString anchorText;
    in >> factor >> factorText >> anchorText;
    // A form that does not read whole is not put back in part.
    if (in.status() != QDataStream::Ok)
        return;
    m_factor = factor;
    SetFilling(true);
    m_form->m_pScaleFactorE->setText(factorText);
    m_form->m_pAnchorPointE->setText(anchorText);
    SetFilling(false);
    Preview(true);
}

QByteArray CScaleDataDock::WriteForm() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Reset reads these three values in the same order and with the same types, so change both
    // together. The factor is stored beside its text because the two can differ: after 2, a
    // rejected "-2" stays in the edit while m_factor is still 2.
    out << m_factor << m_form->m_pScaleFactorE->text() << m_form->m_pAnchorPointE->text();
    return bytes;
}

void CScaleDataDock::on_m_pScaleFactorE_editingFinished()
{
    if (IsFilling())
        return;
    const QString text = m_form->m_pScaleFactorE->text();
    double factor = 1.0;
    // Empty text stands for factor 1, so clearing the edit undoes the scaling.
    if (!text.isEmpty()) {
        bool ok = false;
        factor = text.toDouble(&ok);
        // "inf" converts and is above 0, but would spoil the placement.
        if (!ok || !std::isfinite(factor))
            return;
    }
    // The edit keeps what was typed; the factor in use stays.
    if (!(factor > 0.0))
        return;
    m_factor = factor;
    Preview(true);
}

void CScaleDataDock::on_m_pAnchorPointE_editingFinished()
{
    if (IsFilling())
        return;
    DVector3D anchor;
    if (!ReadVectorField(m_form->m_pAnchorPointE->text(), m_form->m_pAnchorPointT->text(), anchor, false))
        return;
    // A typed anchor replaces a pick still armed; with the index at -1, PointPicked ignores a late
    // one.
    emit SignalMouseClickReceiver(nullptr);
    m_pickIndex = -1;
    m_anchor = anchor;
    Preview(true);
}

void CScaleDataDock::on_m_pAnchorPointB_clicked()
{
    m_pickIndex = 0;
    emit SignalMouseClickReceiver(this);
}

void CScaleDataDock::PointPicked(DVector3D point, IVector3D indices)
{
    Q_UNUSED(indices)
    if (m_pickIndex != 0)
        return;
    SetFilling(true);
    // The member takes the picked point in full, while the edit shows 8 significant digits:
    // 1.23456789 reads 1.2345679.
    m_anchor = point;
    m_form->m_pAnchorPointE->setText(QStringLiteral("%1 %2 %3")
                                         .arg(QString::number(point.x, 'g', 8), QString::number(point.y, 'g', 8),
                                              QString::number(point.z, 'g', 8)));
    emit SignalMouseClickReceiver(nullptr);
    m_pickIndex = -1;
    Preview(true);
    SetFilling(false);
}

void CScaleDataDock::on_m_pApplyB_clicked()
{
    m_pickIndex = -1;
    Apply();
}

void CScaleDataDock::on_m_pCancelB_clicked()
{
    CloseDock();
}
