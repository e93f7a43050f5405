#pragma once
// CScaleDataDock: scales the items behind the held selectables uniformly by
// a factor about an anchor point. The factor is typed, the anchor typed as a
// vector or picked; both apply when their edit is left. The anchor point is
// kept from one opening to the next and never saved.

#include "ui/docks/transformdatadock.h"

#include <memory>

namespace Ui
{
class CScaleDataDock;
}

class CScaleDataDock : public CTransformDataDock
{
    Q_OBJECT

public:
    explicit CScaleDataDock(QWidget *parent);
    ~CScaleDataDock() override;

    void CloseDock() override;
    // Sets the anchor point when the pick button armed a pick.
    void PointPicked(DVector3D point, IVector3D indices) override;

    // Factor 1 and empty edits, then the saved factor and texts.
    void Reset();

    double GetFactor() const { return m_factor; }
    DVector3D GetAnchorPoint() const { return m_anchor; }

private slots:
    void on_m_pScaleFactorE_editingFinished();
    void on_m_pAnchorPointE_editingFinished();
    void on_m_pAnchorPointB_clicked();
    void on_m_pApplyB_clicked();
    void on_m_pCancelB_clicked();

protected:
    STransform BuildTransform() const override;
    // A factor of exactly 1 scales nothing.
    bool ChangesPlacement() const override { return m_factor != 1.0; }
    void ResetForm() override;
    QByteArray WriteForm() const override;

private:
    std::unique_ptr<Ui::CScaleDataDock> m_form;
    // Only values above 0 are taken.
    double m_factor = 1.0;
    DVector3D m_anchor;
    // 0: the next pick sets the anchor point; -1: no pick armed.
    qint64 m_pickIndex = -1;
};
