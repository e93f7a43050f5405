/*
 * Supplies the plane-specific part of a transform dock: the combo box index alone determines the
 * transform, is what gets saved, and triggers a new preview when the user changes it.
 */
#include "ui/docks/mirrordatadock.h"

#include "ui_mirrordatadock.h"

#include <QDataStream>

CMirrorDataDock::CMirrorDataDock(QWidget *parent)
    : CTransformDataDock(FormKey_Mirror, parent)
    , m_form(std::make_unique<Ui::CMirrorDataDock>())
{
    m_form->setupUi(this);
    setObjectName(QStringLiteral("MirrorDataDock"));
}

CMirrorDataDock::~CMirrorDataDock() = default;

STransform CMirrorDataDock::BuildTransform() const
{
    STransform transform;
    transform.PreMirror(m_form->m_pMirrorPlaneCB->currentIndex());
    return transform;
}

void CMirrorDataDock::ResetForm()
{
    SetFilling(true);
    // Index 1 is the default when no usable form was saved. The filling flag keeps this change
    // from starting a preview.
    m_form->m_pMirrorPlaneCB->setCurrentIndex(1);
    Preview(false);
    SetFilling(false);
    const QByteArray bytes = FindSavedForm();
    if (!bytes.isEmpty()) {
        QDataStream in(bytes);
        qint64 plane = -1;
        in >> plane;
        // Rejects a truncated form and an index the combo box does not have, including the -1
        // written when nothing was selected.
        if (in.status() == QDataStream::Ok && plane >= 0 && plane < m_form->m_pMirrorPlaneCB->count())
            m_form->m_pMirrorPlaneCB->setCurrentIndex(int(plane));
    }
    Preview(true);
}

QByteArray CMirrorDataDock::WriteForm() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Written as qint64 because ResetForm reads that width; the two must change together.
    out << qint64(m_form->m_pMirrorPlaneCB->currentIndex());
    return bytes;
}

void CMirrorDataDock::on_m_pMirrorPlaneCB_currentIndexChanged(int index)
{
    Q_UNUSED(index)
    if (IsFilling())
        return;
    Preview(true);
}

void CMirrorDataDock::on_m_pApplyB_clicked()
{
    Apply();
}

void CMirrorDataDock::on_m_pCancelB_clicked()
{
    CloseDock();
}
