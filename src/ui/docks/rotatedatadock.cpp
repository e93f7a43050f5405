/*
 * Rotates about an axis given by two points, with the exact start, end and angle held in members
 * and the edits serving as their display. Typing, picking and choosing a direction all update
 * those members and then preview. In axis mode the end is derived, one unit from the start along
 * the chosen coordinate axis; in point mode it is set on its own. Code that fills widgets raises
 * the filling flag, so that the text slots do not read displayed text back into the members.
 */
#include "ui/docks/rotatedatadock.h"

#include "ui_rotatedatadock.h"

#include "ui/docks/shownnumbers.h"

#include <QDataStream>

#include <cmath>

namespace
{
// A picked or computed point as the user reads it; the dock keeps the
// exact point and reads a field only when the user types in it.
QString RotateNumberText(double value, const DVector3D &point)
{
    return CShownNumbers::Text(value, CShownNumbers::Scale(point));
}

// A number the preview can use: "nan" and "inf" convert, but would spoil
// every placement they reach.
bool ReadRotateNumber(const QString &text, double &value)
{
    bool ok = false;
    const double read = text.toDouble(&ok);
    // On failure value is left untouched, so a half-typed "-" or "1e" keeps the last good number
    // in the member passed in.
    if (!ok || !std::isfinite(read))
        return false;
    value = read;
    return true;
}

double &RotateComponent(DVector3D &v, int axis)
{
    // Returns a reference so that callers can write through it; an axis other than 0 or 1 means z.
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}
} // namespace

CRotateDataDock::CRotateDataDock(QWidget *parent)
    : CTransformDataDock(FormKey_Rotate, parent)
    , m_form(std::make_unique<Ui::CRotateDataDock>())
{
    m_form->setupUi(this);
    setObjectName(QStringLiteral("RotateDataDock"));
}

CRotateDataDock::~CRotateDataDock() = default;

STransform CRotateDataDock::BuildTransform() const
{
    STransform transform;
    // The steps apply in this order: the start moves to the origin, the rotation turns about the
    // direction from start to end, and the start moves back. Points on the axis therefore stay
    // where they are. The angle is held in degrees, so 90 is passed on as about 1.5708.
    transform.PreTranslate(DVector3D() - m_start);
    transform.PreRotate(m_angle * 3.141592653589793 / 180.0, m_end - m_start);
    transform.PreTranslate(m_start);
    return transform;
}

bool CRotateDataDock::ChangesPlacement() const
{
    // Coinciding points give no direction to turn about. The angle is compared with 0 only, so 360
    // still counts as a change.
    return !(m_end == m_start) && m_angle != 0.0;
}

void CRotateDataDock::CloseDock()
{
    m_pickIndex = Pick_None;
    CTransformDataDock::CloseDock();
}

void CRotateDataDock::ResetForm()
{
    Reset();
}

void CRotateDataDock::Reset()
{
    SetFilling(true);
    m_angle = 0.0;
    m_form->m_pRotateAngleE->setText(QStringLiteral("0"));
    // Checking a button from code does not emit clicked, so the slot for this mode does not run
    // and the widgets it would switch are set by hand here.
    m_form->m_pRotationAxisCB->setChecked(true);
    m_form->m_pRotationAxisE->setEnabled(true);
    m_form->m_pRotationAxisE->setCurrentIndex(0);
    m_start = DVector3D();
    m_end = DVector3D(1.0, 0.0, 0.0);
    ShowPoint(m_start, true);
    ShowPoint(m_end, false);
    m_pickIndex = Pick_None;
    emit SignalMouseClickReceiver(nullptr);
    SetEndWidgetsEnabled(false);
    Preview(false);
    SetFilling(false);
    // Comes last, since it returns early when there is no usable saved form and relies on the
    // defaults set above.
    RestoreState();
}

void CRotateDataDock::RestoreState()
{
    const QByteArray bytes = FindSavedForm();
    if (bytes.isEmpty())
        return;
    // The reads follow WriteForm's order and types exactly; a field added there has to be added
    // here at the same place.
    QDataStream in(bytes);
    double angle = 0.0;
    QString angleText;
    bool axisMode = true;
    bool comboEnabled = true;
    qint64 direction = 0;
    DVector3D start;
    DVector3D end;
    QString startTexts[3];
    QString endTexts[3];
    in >> angle >> angleText >> axisMode >> comboEnabled >> direction;
    in >> start.x >> start.y >> start.z;
    for (QString &text : startTexts)
        in >> text;
    in >> end.x >> end.y >> end.z;
    for (QString &text : endTexts)
        in >> text;
    // A form that does not read whole is not put back in part.
    if (in.status() != QDataStream::Ok || direction < 0 || direction >= m_form->m_pRotationAxisE->count())
        return;

    SetFilling(true);
    m_angle = angle;
    m_form->m_pRotateAngleE->setText(angleText);
    // Only point mode needs work, because Reset has just put the form into axis mode.
    if (!axisMode) {
        m_form->m_pPointRotationCB->setChecked(true);
        SetEndWidgetsEnabled(true);
    }
    m_form->m_pRotationAxisE->setEnabled(comboEnabled);
    m_form->m_pRotationAxisE->setCurrentIndex(int(direction));
    m_start = start;
    m_end = end;
    const QList<QLineEdit *> edits{m_form->m_pXStartE, m_form->m_pYStartE, m_form->m_pZStartE,
                                   m_form->m_pXEndE,   m_form->m_pYEndE,   m_form->m_pZEndE};
    // The texts are restored as they stood and not rebuilt from the numbers, since an edit may
    // hold unfinished input that never reached its member.
    for (int n = 0; n < 3; ++n) {
        edits.at(n)->setText(startTexts[n]);
        edits.at(n + 3)->setText(endTexts[n]);
    }
    Preview(true);
    SetFilling(false);
}

QByteArray CRotateDataDock::WriteForm() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Each number is saved beside its text: the text of a picked point may be rounded, and the
    // member is what the transform uses.
    out << m_angle << m_form->m_pRotateAngleE->text() << m_form->m_pRotationAxisCB->isChecked()
        << m_form->m_pRotationAxisE->isEnabled() << qint64(m_form->m_pRotationAxisE->currentIndex());
    out << m_start.x << m_start.y << m_start.z;
    out << m_form->m_pXStartE->text() << m_form->m_pYStartE->text() << m_form->m_pZStartE->text();
    out << m_end.x << m_end.y << m_end.z;
    out << m_form->m_pXEndE->text() << m_form->m_pYEndE->text() << m_form->m_pZEndE->text();
    return bytes;
}

void CRotateDataDock::SetEndFromDirection()
{
    // The earlier state is put back rather than cleared, because PointPicked calls this while it
    // is filling.
    const bool wasFilling = IsFilling();
    SetFilling(true);
    m_end = m_start;
    const int axis = m_form->m_pRotationAxisE->currentIndex();
    // With the start at (2, 3, 4) and direction 1, the end becomes (2, 4, 4). With no direction
    // selected the end equals the start, which ChangesPlacement reports as no change.
    if (axis >= 0 && axis < 3)
        RotateComponent(m_end, axis) += 1.0;
    ShowPoint(m_end, false);
    SetFilling(wasFilling);
}

void CRotateDataDock::SetEndWidgetsEnabled(bool enabled)
{
    for (QWidget *w : std::initializer_list<QWidget *>{
             m_form->m_pEndPointT, m_form->m_pEndPointB, m_form->m_pXEndT, m_form->m_pYEndT, m_form->m_pZEndT,
             m_form->m_pXEndE, m_form->m_pYEndE, m_form->m_pZEndE})
        w->setEnabled(enabled);
}

void CRotateDataDock::ShowPoint(const DVector3D &point, bool start)
{
    const bool wasFilling = IsFilling();
    // Setting the text emits textChanged; without the flag CoordinateEdited would replace the
    // exact coordinate with the displayed one.
    SetFilling(true);
    (start ? m_form->m_pXStartE : m_form->m_pXEndE)->setText(RotateNumberText(point.x, point));
    (start ? m_form->m_pYStartE : m_form->m_pYEndE)->setText(RotateNumberText(point.y, point));
    (start ? m_form->m_pZStartE : m_form->m_pZEndE)->setText(RotateNumberText(point.z, point));
    SetFilling(wasFilling);
}

void CRotateDataDock::on_m_pRotateAngleE_textChanged(const QString &text)
{
    if (IsFilling())
        return;
    // Any angle is taken, negative or beyond a full turn.
    if (!ReadRotateNumber(text, m_angle))
        return;
    Preview(true);
}

void CRotateDataDock::on_m_pRotationAxisCB_clicked()
{
    if (IsFilling())
        return;
    // An armed pick is dropped, since the end point is no longer the user's to set in this mode.
    m_pickIndex = Pick_None;
    emit SignalMouseClickReceiver(nullptr);
    m_form->m_pRotationAxisE->setEnabled(true);
    SetEndWidgetsEnabled(false);
    SetEndFromDirection();
    Preview(true);
}

void CRotateDataDock::on_m_pPointRotationCB_clicked()
{
    if (IsFilling())
        return;
    // The axis is unchanged at the switch; an armed pick stays armed.
    m_form->m_pRotationAxisE->setEnabled(false);
    SetEndWidgetsEnabled(true);
    SetEndFromDirection();
    Preview(true);
}

void CRotateDataDock::on_m_pRotationAxisE_currentIndexChanged(int index)
{
    Q_UNUSED(index)
    if (IsFilling())
        return;
    SetEndFromDirection();
    Preview(true);
}

void CRotateDataDock::on_m_pStartPointB_clicked()
{
    m_pickIndex = Pick_Start;
    emit SignalMouseClickReceiver(this);
}

void CRotateDataDock::on_m_pEndPointB_clicked()
{
    // Pressing this while a start pick is waiting redirects that pick to the end point; only the
    // last button pressed counts.
    m_pickIndex = Pick_End;
    emit SignalMouseClickReceiver(this);
}

void CRotateDataDock::CoordinateEdited(const QString &text, bool start, int axis)
{
    if (IsFilling())
        return;
    if (!ReadRotateNumber(text, RotateComponent(start ? m_start : m_end, axis)))
        return;
    // In axis mode the axis keeps its direction and moves with the start.
    if (start && m_form->m_pRotationAxisCB->isChecked())
        SetEndFromDirection();
    // With direction 0, changing the start's x from 0 to 5 in axis mode moves the end from (1, 0,
    // 0) to (6, 0, 0). In point mode the end stays and the axis changes direction.
    Preview(true);
}

void CRotateDataDock::on_m_pXStartE_textChanged(const QString &text)
{
    CoordinateEdited(text, true, 0);
}

void CRotateDataDock::on_m_pYStartE_textChanged(const QString &text)
{
    CoordinateEdited(text, true, 1);
}

void CRotateDataDock::on_m_pZStartE_textChanged(const QString &text)
{
    CoordinateEdited(text, true, 2);
}

void CRotateDataDock::on_m_pXEndE_textChanged(const QString &text)
{
    CoordinateEdited(text, false, 0);
}

void CRotateDataDock::on_m_pYEndE_textChanged(const QString &text)
{
    CoordinateEdited(text, false, 1);
}

void CRotateDataDock::on_m_pZEndE_textChanged(const QString &text)
{
    CoordinateEdited(text, false, 2);
}

void CRotateDataDock::PointPicked(DVector3D point, IVector3D indices)
{
    Q_UNUSED(indices)
    if (m_pickIndex != Pick_Start && m_pickIndex != Pick_End)
        return;
    SetFilling(true);
    const bool start = m_pickIndex == Pick_Start;
    (start ? m_start : m_end) = point;
    ShowPoint(point, start);
    // One pick per button press.
    emit SignalMouseClickReceiver(nullptr);
    // Needs the new start already stored, and must run before the preview so that the axis shown
    // passes through the picked point.
    if (start && m_form->m_pRotationAxisCB->isChecked())
        SetEndFromDirection();
    m_pickIndex = Pick_None;
    Preview(true);
    SetFilling(false);
}

void CRotateDataDock::on_m_pApplyB_clicked()
{
    m_pickIndex = Pick_None;
    Apply();
}

void CRotateDataDock::on_m_pCancelB_clicked()
{
    CloseDock();
}
