#pragma once
// CCylinderDataDock: edits one cylinder phantom: the centres of its two
// faces, typed or picked, and each face's inner and outer radius. The radius
// boxes keep each face's inner radius at most its outer one.

#include "modules/kelvo/docks/phantomdatadock.h"

#include <memory>

class QDoubleSpinBox;

namespace Ui
{
class CCylinderGeometry;
}

class CCylinderDataDock : public CPhantomDataDock
{
    Q_OBJECT

public:
    explicit CCylinderDataDock(QWidget *parent);
    ~CCylinderDataDock() override;

    // Face 1 or 2.
    void ApplyCenterText(const QString &text, int face);
    void SetCenter(const DVector3D &point, int face);
    // The radius of a face's box, inner or outer; a pair the phantom refuses
    // shows its message and changes nothing.
    void SetRadius(double value, int face, bool inner, bool showMessages);

private slots:
    void on_m_pCenter1E_editingFinished();
    void on_m_pCenter2E_editingFinished();
    void on_m_pCenter1B_clicked();
    void on_m_pCenter2B_clicked();
    void on_m_pInner1E_editingFinished();
    void on_m_pInner1E_valueChanged(double value);
    void on_m_pOuter1E_editingFinished();
    void on_m_pOuter1E_valueChanged(double value);
    void on_m_pInner2E_editingFinished();
    void on_m_pInner2E_valueChanged(double value);
    void on_m_pOuter2E_editingFinished();
    void on_m_pOuter2E_valueChanged(double value);

protected:
    void RefreshGeometry(CPhantom &phantom) override;
    void ClearGeometry() override;
    QList<QWidget *> GeometryWidgets() const override;
    QLineEdit *PointFieldEdit(qint64 field) const override;
    void ApplyPointOfField(qint64 field, const DVector3D &point) override;

private:
    QDoubleSpinBox *RadiusBox(int face, bool inner) const;
    // Ranges and steps of a face's boxes from its pair: inner 0 to outer,
    // outer from inner up, steps a tenth of each radius.
    void ShowRadiusLimits(int face, const QPointF &radii);

    std::unique_ptr<Ui::CCylinderGeometry> m_geometry;
    // The radius the phantom last refused: a box's second signal of the same
    // edit brings it again, and one message is enough.
    struct SRefusedRadius
    {
        int face = 0;
        bool inner = false;
        double value = 0.0;
    } m_refused;
};
