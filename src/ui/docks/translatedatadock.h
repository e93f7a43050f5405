#pragma once
// CTranslateDataDock: moves the items behind the held selectables by an
// offset, given by two points picked in the 3-D view (end minus start) or
// typed into the offset edit and committed with Return. It shows both
// points, their distance and the offset, previews the move and applies it
// on OK. It has no title-bar close button: OK or Cancel leaves it.

#include "ui/docks/transformdatadock.h"

#include <memory>

namespace Ui
{
class CTranslateDataDock;
}

class CTranslateDataDock : public CTransformDataDock
{
    Q_OBJECT

public:
    explicit CTranslateDataDock(QWidget *parent);
    ~CTranslateDataDock() override;

    // The first pick sets the start point, the second the end point and
    // ends picking; later picks are ignored.
    void PointPicked(DVector3D point, IVector3D indices) override;

    // Puts the saved form back and previews it; without one, nothing.
    void RestoreState();

    DVector3D GetStartPoint() const { return m_start; }
    DVector3D GetEndPoint() const { return m_end; }

private slots:
    // The reset every opening runs: empty points, picking from the start,
    // then the saved form.
    void on_m_pClearB_clicked();
    void on_m_pOffsetE_returnPressed();
    void on_m_pOffsetE_textEdited(const QString &);
    void on_m_pApplyB_clicked();
    void on_m_pCancelB_clicked();

protected:
    STransform BuildTransform() const override;
    void ResetForm() override;
    QByteArray WriteForm() const override;

private:
    void ShowPoint(const DVector3D &point, bool start);
    // The offset typed into its edit as the end point from the origin, as
    // Return takes it; false, with the reason told, for a refused text.
    bool CommitTypedOffset();

    std::unique_ptr<Ui::CTranslateDataDock> m_form;
    DVector3D m_start;
    DVector3D m_end;
    // 0: the next pick sets the start, 1: the end, 2: both set.
    qint64 m_pickCounter = 0;
    // The user typed in the offset edit since its text was last taken.
    bool m_offsetTyped = false;
};
