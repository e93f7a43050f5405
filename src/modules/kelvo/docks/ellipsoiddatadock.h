#pragma once
// CEllipsoidDataDock: edits one ellipsoid phantom, a body of revolution
// about the axis from A1 to A2 whose circular section has the radius B. Its
// gas and vapour fractions can be given without the other initial values.

#include "modules/kelvo/docks/axisphantomdatadock.h"

#include <memory>

namespace Ui
{
class CEllipsoidGeometry;
}

class CEllipsoidDataDock : public CAxisPhantomDataDock
{
    Q_OBJECT

public:
    explicit CEllipsoidDataDock(QWidget *parent);
    ~CEllipsoidDataDock() override;

protected:
    void StoreAxisPoint(CPhantom &phantom, const DVector3D &point, bool isA1) override;
    void StoreB(CPhantom &phantom, double b) override;
    QList<QWidget *> GeometryWidgets() const override;
    // U, V, W, P and T follow the check box; the fractions stay enabled.
    void SetInitialParametersEnabled(bool enabled) override;

private:
    std::unique_ptr<Ui::CEllipsoidGeometry> m_geometry;
};
