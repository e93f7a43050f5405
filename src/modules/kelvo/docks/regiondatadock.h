#pragma once
// CRegionDataDock: edits one region phantom, an axis-aligned box given by
// its Start (minimum) and End (maximum) corners, each of whose six bounds may
// be left open. Every edit writes both corners from the six entries, so a
// picked corner is stored as the rounded text the entries show.

#include "modules/kelvo/docks/phantomdatadock.h"

#include <memory>

namespace Ui
{
class CRegionGeometry;
}

class CRegionDataDock : public CPhantomDataDock
{
    Q_OBJECT

public:
    explicit CRegionDataDock(QWidget *parent);
    ~CRegionDataDock() override;

    // Ends any pick, then stores both corners from the entries: an empty
    // entry leaves its bound open, one that is no number keeps the stored
    // bound.
    void ApplyCorners();

    // A picked corner fills its three entries, then both corners are stored.
    void PointPicked(DVector3D point, IVector3D indices) override;

private slots:
    void on_m_pStartB_clicked();
    void on_m_pEndB_clicked();
    void on_m_pXminE_editingFinished();
    void on_m_pYminE_editingFinished();
    void on_m_pZminE_editingFinished();
    void on_m_pXmaxE_editingFinished();
    void on_m_pYmaxE_editingFinished();
    void on_m_pZmaxE_editingFinished();

protected:
    void RefreshGeometry(CPhantom &phantom) override;
    void ClearGeometry() override;
    // The pick buttons stay enabled: without a region a pick fills the
    // entries and stores nothing.
    QList<QWidget *> GeometryWidgets() const override;
    QLineEdit *PointFieldEdit(qint64 field) const override;
    void ApplyPointOfField(qint64 field, const DVector3D &point) override;

private:
    // Start (0) or End (1) entries, x to z.
    QList<QLineEdit *> CornerEdits(qint64 corner) const;

    std::unique_ptr<Ui::CRegionGeometry> m_geometry;
};
