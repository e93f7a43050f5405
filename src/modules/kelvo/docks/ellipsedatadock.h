#pragma once
// CEllipseDataDock: edits one ellipse phantom, an elliptic cylinder: its
// axis from A1 to A2, the semi-axis B across it, the angle that turns the
// ellipse about the axis and the span along the cylinder.

#include "modules/kelvo/docks/axisphantomdatadock.h"

#include <memory>

namespace Ui
{
class CEllipseGeometry;
}

class CEllipseDataDock : public CAxisPhantomDataDock
{
    Q_OBJECT

public:
    explicit CEllipseDataDock(QWidget *parent);
    ~CEllipseDataDock() override;

private slots:
    void on_m_pAngleE_editingFinished();
    void on_m_pAngleE_valueChanged(double value);
    void on_m_pSpanE_editingFinished();
    void on_m_pSpanE_valueChanged(double value);

protected:
    void StoreAxisPoint(CPhantom &phantom, const DVector3D &point, bool isA1) override;
    void StoreB(CPhantom &phantom, double b) override;
    // Also the angle, and the span with a range that holds any value.
    void RefreshGeometry(CPhantom &phantom) override;
    void ClearGeometry() override;
    QList<QWidget *> GeometryWidgets() const override;

private:
    std::unique_ptr<Ui::CEllipseGeometry> m_geometry;
};
