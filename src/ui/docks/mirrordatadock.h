#pragma once
// CMirrorDataDock: reflects the items behind the held selectables in the
// coordinate plane chosen in its combo box ("X Plane" negates x, and so on),
// previewed from the moment it opens. It takes no picks, and OK with nothing
// to transform leaves it open.

#include "ui/docks/transformdatadock.h"

#include <memory>

namespace Ui
{
class CMirrorDataDock;
}

class CMirrorDataDock : public CTransformDataDock
{
    Q_OBJECT

public:
    explicit CMirrorDataDock(QWidget *parent);
    ~CMirrorDataDock() override;

private slots:
    void on_m_pMirrorPlaneCB_currentIndexChanged(int index);
    void on_m_pApplyB_clicked();
    void on_m_pCancelB_clicked();

protected:
    STransform BuildTransform() const override;
    bool TakesPicks() const override { return false; }
    bool StaysOpenWithoutTarget() const override { return true; }
    void ResetForm() override;
    QByteArray WriteForm() const override;

private:
    std::unique_ptr<Ui::CMirrorDataDock> m_form;
};
