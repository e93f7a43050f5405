/*
 * Moves the held selectables by the difference of two points, which come from two picks in the
 * view or from an offset typed as one vector. Both ways fill the same start and end, from which
 * the base class gets its transform for the preview and for Apply. An opening clears the form and
 * then puts back the one last saved. The pick counter decides which point a pick sets and, at 2,
 * shuts further picks out.
 */
#include "ui/docks/translatedatadock.h"

#include "ui_translatedatadock.h"

#include <QDataStream>

namespace
{
QString TranslateNumber(double value)
{
    return QString::number(value, 'g', 8);
}
} // namespace

CTranslateDataDock::CTranslateDataDock(QWidget *parent)
    : CTransformDataDock(FormKey_Translate, parent)
    , m_form(std::make_unique<Ui::CTranslateDataDock>())
{
    m_form->setupUi(this);
    setObjectName(QStringLiteral("TranslateDataDock"));
}

CTranslateDataDock::~CTranslateDataDock() = default;

STransform CTranslateDataDock::BuildTransform() const
{
    STransform transform;
    transform.PreTranslate(m_end - m_start);
    return transform;
}

void CTranslateDataDock::ResetForm()
{
    on_m_pClearB_clicked();
}

void CTranslateDataDock::on_m_pClearB_clicked()
{
    SetFilling(true);
    m_start = DVector3D();
    m_end = DVector3D();
    for (QLabel *label : {m_form->m_pStartPointXE, m_form->m_pStartPointYE, m_form->m_pStartPointZE,
                          m_form->m_pEndPointXE, m_form->m_pEndPointYE, m_form->m_pEndPointZE})
        label->clear();
    m_form->m_pDistanceE->setText(tr("Not Set"));
    m_form->m_pOffsetE->clear();
    m_offsetTyped = false;
    m_pickCounter = 0;
    emit SignalMouseClickReceiver(this);
    Preview(false);
    SetFilling(false);
    // Comes last because a restored form ends in Preview(true), which the Preview(false) above
    // would undo.
    RestoreState();
}

void CTranslateDataDock::RestoreState()
{
    const QByteArray bytes = FindSavedForm();
    if (bytes.isEmpty())
        return;
    // The fields come in the order WriteForm writes them, six doubles and then eight strings, so
    // the two methods must change together. They are read into locals first, so a form that is cut
    // short leaves the cleared one standing.
    QDataStream in(bytes);
    DVector3D start;
    DVector3D end;
    QString texts[8];
    in >> start.x >> start.y >> start.z >> end.x >> end.y >> end.z;
    for (QString &text : texts)
        in >> text;
    // A form that does not read whole is not put back in part.
    if (in.status() != QDataStream::Ok)
        return;
    m_start = start;
    m_end = end;
    SetFilling(true);
    const QList<QLabel *> labels{m_form->m_pStartPointXE, m_form->m_pStartPointYE, m_form->m_pStartPointZE,
                                 m_form->m_pEndPointXE,   m_form->m_pEndPointYE,   m_form->m_pEndPointZE,
                                 m_form->m_pDistanceE};
    for (int n = 0; n < labels.size(); ++n)
        labels.at(n)->setText(texts[n]);
    m_form->m_pOffsetE->setText(texts[7]);
    SetFilling(false);
    Preview(true);
}

QByteArray CTranslateDataDock::WriteForm() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << m_start.x << m_start.y << m_start.z << m_end.x << m_end.y << m_end.z;
    for (const QLabel *label : {m_form->m_pStartPointXE, m_form->m_pStartPointYE, m_form->m_pStartPointZE,
                                m_form->m_pEndPointXE, m_form->m_pEndPointYE, m_form->m_pEndPointZE,
                                m_form->m_pDistanceE})
        out << label->text();
    out << m_form->m_pOffsetE->text();
    return bytes;
}

void CTranslateDataDock::ShowPoint(const DVector3D &point, bool start)
{
    QLabel *x = start ? m_form->m_pStartPointXE : m_form->m_pEndPointXE;
    QLabel *y = start ? m_form->m_pStartPointYE : m_form->m_pEndPointYE;
    QLabel *z = start ? m_form->m_pStartPointZE : m_form->m_pEndPointZE;
    x->setText(TranslateNumber(point.x));
    y->setText(TranslateNumber(point.y));
    z->setText(TranslateNumber(point.z));
}

// The first pick sets the start and the second the end; only then are the picks given back and the
// preview shown. Picks at (1, 2, 3) and (4, 6, 3) give the offset 3 4 0 and the distance 5.
void CTranslateDataDock::PointPicked(DVector3D point, IVector3D indices)
{
    Q_UNUSED(indices)
    if (m_pickCounter >= 2)
        return;
    const bool start = m_pickCounter == 0;
    if (start)
        m_start = point;
    else
        m_end = point;
    ShowPoint(point, start);
    ++m_pickCounter;
    if (m_pickCounter != 2)
        return;
    emit SignalMouseClickReceiver(nullptr);
    const DVector3D offset = m_end - m_start;
    m_form->m_pDistanceE->setText(TranslateNumber(offset.Length()));
    Preview(true);
    SetFilling(true);
    m_form->m_pOffsetE->setText(QStringLiteral("%1 %2 %3")
                                    .arg(TranslateNumber(offset.x), TranslateNumber(offset.y),
                                         TranslateNumber(offset.z)));
    // The text now holds the picked offset rounded to eight digits; with the flag set, OK would
    // commit that text over the exact points.
    m_offsetTyped = false;
    SetFilling(false);
}

void CTranslateDataDock::on_m_pOffsetE_returnPressed()
{
    if (!IsFilling())
        CommitTypedOffset();
}

void CTranslateDataDock::on_m_pOffsetE_textEdited(const QString &)
{
    m_offsetTyped = true;
}

// Turns the typed vector into a start at the origin and an end at the offset, so that their
// difference is the offset and BuildTransform needs no second case. Text that does not read
// returns false before the points change, with the typed flag still set.
bool CTranslateDataDock::CommitTypedOffset()
{
    DVector3D offset;
    if (!ReadVectorField(m_form->m_pOffsetE->text(), m_form->m_pOffsetT->text(), offset, false))
        return false;
    m_offsetTyped = false;
    m_start = DVector3D();
    m_end = offset;
    m_pickCounter = 2;
    emit SignalMouseClickReceiver(nullptr);
    m_form->m_pDistanceE->setText(TranslateNumber(offset.Length()));
    ShowPoint(m_start, true);
    ShowPoint(m_end, false);
    Preview(true);
    return true;
}

void CTranslateDataDock::on_m_pApplyB_clicked()
{
    // An offset typed without Return is what the user means by OK; one that
    // does not read keeps the dock open with the reason shown.
    if (m_offsetTyped && !m_form->m_pOffsetE->text().trimmed().isEmpty() && !CommitTypedOffset())
        return;
    Apply();
}

// Cancel drops the preview and the selection but still saves the form through CloseDock, so the
// entries return at the next opening.
void CTranslateDataDock::on_m_pCancelB_clicked()
{
    CloseDock();
}
