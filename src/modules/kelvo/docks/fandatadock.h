#pragma once
// CFanDataDock: edits one fan phantom, a planar polygon extruded by its span.
// The points are edited one at a time: a spin box chooses the current one,
// shown by a marker in the 3-D view; points are added as copies of the last,
// removed down to three, typed, picked, or all replaced from a points file.

#include "modules/kelvo/docks/phantomdatadock.h"

#include <memory>

class CPointDrawable;

namespace Ui
{
class CFanGeometry;
}

class CFanDataDock : public CPhantomDataDock
{
    Q_OBJECT

public:
    explicit CFanDataDock(QWidget *parent);
    ~CFanDataDock() override;

    // The point of index (counted from 0) in world coordinates; a point
    // equal to the present one is no step but still ends a pending pick.
    void SetPointAt(qint64 index, const DVector3D &point);
    // Asks for a points file and reads it; empty when nothing is to be
    // imported (cancelled, refused with its message, or no point lines).
    QVector<DVector3D> ReadPointsFile();
    // The marker of the current point; owned by the dock.
    CPointDrawable *GetMarker() const { return m_marker; }

    // The marker follows the active view.
    void SetActiveSimulation(qint64 viewerId, qint64 simulationId) override;
    void CloseDock() override;

private slots:
    void on_m_pPointSB_valueChanged(int value);
    void on_m_pPointAddB_clicked();
    void on_m_pPointRemoveB_clicked();
    void on_m_pXYZE_editingFinished();
    void on_m_pXYZB_clicked();
    void on_m_pSpanE_editingFinished();
    void on_m_pSpanE_valueChanged(double value);
    void on_m_pImportB_clicked();

protected:
    void PrepareOpen(const ISelectable &selectable) override;
    // The family's refresh, then every view redraws the marker.
    void RefreshAll() override;
    void RefreshGeometry(CPhantom &phantom) override;
    void ClearGeometry() override;
    QList<QWidget *> GeometryWidgets() const override;
    QLineEdit *PointFieldEdit(qint64 field) const override;
    void ApplyPointOfField(qint64 field, const DVector3D &point) override;

private:
    // The current point, counted from 0.
    qint64 CurrentIndex() const;
    // Shows the point in the entry and puts the marker on it; run with the
    // refresh flag set.
    void DisplayPoint(const CFanPhantom &fan, qint64 index);
    // Shows count points with the given one current.
    void ShowPointChoice(qint64 count, qint64 current);
    // Registers the marker for the viewer and simulation, once.
    void RegisterMarker(qint64 viewerId, qint64 simulationId);

    std::unique_ptr<Ui::CFanGeometry> m_geometry;
    CPointDrawable *m_marker = nullptr;
};
