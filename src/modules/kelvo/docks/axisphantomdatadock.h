#pragma once
// CAxisPhantomDataDock: the docks of the shapes laid along an axis from A1
// to A2 with a semi-axis B across it (ellipse and ellipsoid). The axis
// points are typed or picked; B's box steps by a tenth of its value, so a
// user homes in on a size.

#include "core/simulation.h"
#include "modules/kelvo/docks/phantomdatadock.h"

#include <QDoubleSpinBox>

class QLabel;

class CAxisPhantomDataDock : public CPhantomDataDock
{
    Q_OBJECT

public:
    // A text of one to three numbers for A1 (isA1) or A2.
    void SetAxisPointText(const QString &text, bool isA1);
    // Ends that point's pick, then stores a point other than the present one.
    void SetAxisPoint(const DVector3D &point, bool isA1);

private slots:
    void on_m_pA1E_editingFinished();
    void on_m_pA2E_editingFinished();
    void on_m_pA1B_clicked();
    void on_m_pA2B_clicked();
    void on_m_pBE_editingFinished();
    void on_m_pBE_valueChanged(double value);

protected:
    using CPhantomDataDock::CPhantomDataDock;

    // The form's entries, once it is set up.
    void SetAxisWidgets(const QLabel *a1Label, QLineEdit *a1, const QLabel *a2Label, QLineEdit *a2,
                        QDoubleSpinBox *b);
    // The shape's setters.
    virtual void StoreAxisPoint(CPhantom &phantom, const DVector3D &point, bool isA1) = 0;
    virtual void StoreB(CPhantom &phantom, double b) = 0;

    // A1, A2 and B; B's range from 2^-52 (0 at six decimals) up.
    void RefreshGeometry(CPhantom &phantom) override;
    // Empty points and B 1.0.
    void ClearGeometry() override;
    QLineEdit *PointFieldEdit(qint64 field) const override;
    void ApplyPointOfField(qint64 field, const DVector3D &point) override;

    // A spin box's value edit, compared with the stored value first so that
    // the box's two signals of one edit write once. stepFromValue: a stored
    // value makes the step a tenth of its magnitude.
    template <typename TStore>
    void ApplyBoxValue(QDoubleSpinBox *box, const QString &key, double defaultValue, bool stepFromValue,
                       TStore store);

private:
    const QLabel *m_a1Label = nullptr;
    const QLabel *m_a2Label = nullptr;
    QLineEdit *m_a1 = nullptr;
    QLineEdit *m_a2 = nullptr;
    QDoubleSpinBox *m_b = nullptr;
};

template <typename TStore>
void CAxisPhantomDataDock::ApplyBoxValue(QDoubleSpinBox *box, const QString &key, double defaultValue,
                                         bool stepFromValue, TStore store)
{
    if (IsRefreshing() || IsEditing())
        return;
    const CEditScope editing(*this);
    const double value = box->value();
    ISimulation *simulation = FindSimulation();
    CPhantom *phantom = FindPhantom<CPhantom>();
    if (!phantom || phantom->GetDouble(key, defaultValue) == value)
        return;
    {
        const CSimulationChange change(simulation);
        store(*phantom, value);
    }
    if (stepFromValue && phantom->GetDouble(key, defaultValue) == value)
        box->setSingleStep(qAbs(value) * 0.1);
    RedrawViews();
}
