#pragma once
// CStreamlineSelectable: a set of streamlines of one simulation in one view.
// It keeps the seed points in its record, traces one line per seed through
// the velocity at the view's time (one job per seed on the global pool) and
// shows the lines and the seeds with a multi-line and a point-cloud drawable.

#include "selectables/selectable.h"

#include <QJsonObject>

#include <functional>
#include <memory>

#include "selectables/streamline/streamlinespatialindex.h"
#include "selectables/streamline/streamlinetracecontext.h"

class CMultiLineDrawable;
class CPlaneIntersector;
class CPointCloudDrawable;
class ISimulation;

class CStreamlineSelectable : public CSelectable
{
    Q_OBJECT

public:
    // The kind number in "BaseMask".
    static constexpr qint64 BASE_MASK = 5;

    // registerNow files the finished selectable with the selectable manager.
    // The creator makes the two drawables for the same ids (the kinds' draw
    // passes live above this layer); the selectable owns them from here on.
    CStreamlineSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId, bool registerNow,
                          CMultiLineDrawable *streamlineDrawable, CPointCloudDrawable *seedDrawable);
    // Waits for a running index build before the index goes.
    ~CStreamlineSelectable() override;

    // Settings the dock writes into the record.
    int GetIntegratorDirection() const;
    qint64 GetMaxSteps() const;
    qint64 GetStepsPerCell() const;
    // Each stored without an undo step; the default removes the key.
    void SetIntegratorDirection(int direction);
    void SetMaxSteps(qint64 steps);
    void SetStepsPerCell(qint64 steps);

    // Seeds: the sub-packs under "Seed", in stored order.
    int GetSeedCount() const;
    // -1 outside the list.
    qint64 GetSeedId(int index) const;
    // Every seed id in stored order: one read for callers that walk them all.
    QVector<qint64> GetSeedIds() const;
    DVector3D GetSeedPoint(qint64 seedId) const;
    qint64 GetSeedZoneId(qint64 seedId) const;
    IVector3D GetSeedIJK(qint64 seedId) const;
    QVector<DVector3D> GetSeeds() const;
    // -1 when the id is not a seed.
    int GetSeedIndex(qint64 seedId) const;

    // Seed edits refresh the seed drawable and the views; none recomputes a line.
    void AddSeed(const DVector3D &point);
    void AddSeedInZone(const DVector3D &point, qint64 zoneId, const IVector3D &ijk);
    void AddSeeds(const QVector<DVector3D> &points);
    // Clears the stored zone and cell.
    void MoveSeed(qint64 seedId, const DVector3D &point);
    void MoveSeedInZone(qint64 seedId, const DVector3D &point, qint64 zoneId, const IVector3D &ijk);
    // Also removes the seed's line, so lines and seeds stay paired.
    void RemoveSeed(qint64 seedId);
    void SetSeedLocation(qint64 seedId, qint64 zoneId, const IVector3D &ijk);

    // Display.
    void ApplyDrawableSettings();
    void RefreshSeedDrawable();
    bool IsShowSeeds() const { return m_showSeeds; }
    void SetShowSeeds(bool show) { m_showSeeds = show; }
    double GetSeedSphereScale() const { return m_seedSphereScale; }
    void SetSeedSphereScale(double scale);
    double GetAnimSphereScale() const { return m_animSphereScale; }
    void SetAnimSphereScale(double scale);
    void SetVisible(bool visible, bool includeSubItems) override;
    // The lines' range only: the seeds take the scalar variable with the
    // rest, yet are drawn in their own colour, and their untouched colormap
    // range would stretch the range in use to 0 to 1.
    void GetValueRange(QPair<double, double> &range, bool flag) const override;
    CMultiLineDrawable *GetStreamlineDrawable() const { return m_streamlineDrawable; }
    CPointCloudDrawable *GetSeedDrawable() const { return m_seedDrawable; }
    // Measures the extent of the simulation's zones for seeding figures; it
    // cuts nothing and tells no owner of its changes.
    CPlaneIntersector &GetPlaneIntersector() const { return *m_planeIntersector; }

    // Computation. The traces of every seed in seed order (an empty list when
    // the simulation is gone or its velocity or index is missing, with a
    // message for the last two).
    QVector<StreamlineTrace> ComputeStreamlines(int direction);
    // As above, the seeds traced in slices; between slices progress hears
    // the seeds done of all, on the calling thread, and returning false
    // stops: cancelled is then set and the result is empty.
    using SeedProgress = std::function<bool(qint64 done, qint64 total)>;
    QVector<StreamlineTrace> ComputeStreamlines(int direction, const SeedProgress &progress, bool &cancelled);
    void ApplyStreamlines(const QVector<StreamlineTrace> &traces);
    // Traces one seed's line again on this thread; false when it has no line
    // yet or cannot be traced.
    bool RecomputeSeed(qint64 seedId);
    // Computes and applies every line once the data are loaded, else tries
    // again in 50 ms while retries are left.
    void ComputeWhenReady(int retries);
    void RetryComputeLater(int retries);
    // ComputeWhenReady with 20 retries on the next turn of the event loop.
    void ScheduleCompute();

    // The cell index of an unstructured simulation.
    void StartSpatialIndexBuild() { m_spatialIndex.StartSpatialIndexBuild(); }
    void RebuildSpatialIndex() { m_spatialIndex.RebuildSpatialIndex(); }
    bool EnsureSpatialIndex() { return m_spatialIndex.EnsureSpatialIndex(); }

    // Hover and item-panel texts (selectabletexts.cpp) and the copy for
    // another view (selectableclones.cpp).
    QString GetStatusbarString() const override;
    QString GetColumnText(qint64 column) const override;
    ISelectable *CloneForViewer(qint64 viewerId, qint64 itemId) override;
    // State: the drawable records in line, then the seed display and the
    // integration settings (streamlinestate.cpp). Loading replaces the seeds by those the seed
    // drawable's record carries and recomputes the lines later.
    QByteArray SaveState() const override;
    bool LoadState(const QByteArray &bytes, double version) override;
    // Identity: the selectable base's record, nested.
    QByteArray SaveDisplayState() const override;
    bool LoadDisplayState(const QByteArray &bytes) const override;
    // Display-file record (streamlinejson.cpp): like the state record, a
    // record with a seed drawable replaces the seeds.
    QJsonObject ToJson() const;
    bool FromJson(const QJsonObject &record, double version);

public slots:
    void SlotSelectableDeleted(ISelectable *s);
    void SlotSelectableChanged(ISelectable *s);
    void SlotSimulationTimeChanged(qlonglong viewerId, qlonglong simulationId);

private:
    struct SContexts;

    // The velocity and "Hole" ids; false when U, V or W is missing.
    bool FindVelocityVariables(IVector4D &ids) const;
    // Fills the contexts of one computation on this thread; false when an
    // unstructured simulation has no usable index.
    bool BuildContexts(ISimulation *simulation, const IVector4D &variableIds, SContexts &contexts);
    // Makes the seed drawable's points the only seeds, without lines.
    void ReplaceSeedsWithDrawablePoints();
    // Drops every seed and every line; the caller ends with SeedsChanged.
    void RemoveAllSeeds();
    // Adds the seeds with consecutive ids after the last; the first new id.
    qint64 AppendSeeds(const QVector<DVector3D> &points);
    // The end of every seed edit.
    void SeedsChanged();
    // Redraws the views of the simulation, when it is registered.
    void RefreshSimulation() const;
    // Shows a critical message through the prompt service.
    void ShowError(const ISimulation *simulation, const QString &text) const;

    CPointCloudDrawable *m_seedDrawable = nullptr;
    CMultiLineDrawable *m_streamlineDrawable = nullptr;
    bool m_showSeeds = true;
    double m_seedSphereScale = 1.0;
    double m_animSphereScale = 1.0;
    CStreamlineSpatialIndex m_spatialIndex;
    std::unique_ptr<CPlaneIntersector> m_planeIntersector;
};
