#pragma once
// CRotateDataDock: turns the items behind the held selectables by an angle
// in degrees about the line through a start point. The line's direction is
// a coordinate direction (axis mode, the end point following the start) or
// the direction from the start to a free end point (two-point mode). Points
// are typed or picked; every keystroke updates the preview.

#include "ui/docks/transformdatadock.h"

#include <memory>

namespace Ui
{
class CRotateDataDock;
}

class CRotateDataDock : public CTransformDataDock
{
    Q_OBJECT

public:
    explicit CRotateDataDock(QWidget *parent);
    ~CRotateDataDock() override;

    void CloseDock() override;
    // A pick sets the point its button armed, then ends picking.
    void PointPicked(DVector3D point, IVector3D indices) override;

    // The form of a first opening, then the saved form.
    void Reset();
    // Puts the saved form back and previews it; without one, nothing.
    void RestoreState();

    double GetAngle() const { return m_angle; }
    DVector3D GetStartPoint() const { return m_start; }
    DVector3D GetEndPoint() const { return m_end; }

private slots:
    void on_m_pRotateAngleE_textChanged(const QString &text);
    void on_m_pRotationAxisCB_clicked();
    void on_m_pPointRotationCB_clicked();
    void on_m_pRotationAxisE_currentIndexChanged(int index);
    void on_m_pStartPointB_clicked();
    void on_m_pEndPointB_clicked();
    void on_m_pXStartE_textChanged(const QString &text);
    void on_m_pYStartE_textChanged(const QString &text);
    void on_m_pZStartE_textChanged(const QString &text);
    void on_m_pXEndE_textChanged(const QString &text);
    void on_m_pYEndE_textChanged(const QString &text);
    void on_m_pZEndE_textChanged(const QString &text);
    void on_m_pApplyB_clicked();
    void on_m_pCancelB_clicked();

protected:
    STransform BuildTransform() const override;
    // A zero angle or an axis of zero length turns nothing.
    bool ChangesPlacement() const override;
    void ResetForm() override;
    QByteArray WriteForm() const override;

private:
    enum PickIndex_e
    {
        Pick_None = -1,
        Pick_Start = 0,
        Pick_End = 1
    };

    // End point := start point + the unit vector of the combo's direction.
    void SetEndFromDirection();
    void SetEndWidgetsEnabled(bool enabled);
    void ShowPoint(const DVector3D &point, bool start);
    // A coordinate typed into one of the six edits; axis is 0 x, 1 y, 2 z.
    void CoordinateEdited(const QString &text, bool start, int axis);

    std::unique_ptr<Ui::CRotateDataDock> m_form;
    double m_angle = 0.0;
    DVector3D m_start;
    DVector3D m_end = DVector3D(1.0, 0.0, 0.0);
    qint64 m_pickIndex = Pick_None;
};
