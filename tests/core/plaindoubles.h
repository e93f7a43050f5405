/*
 * Gives inert versions of three interfaces, so that a double derived from them overrides just the
 * calls its test is about. Setters drop their arguments and getters answer fixed values, apart
 * from the identity given to a selectable's constructor, its main flag and its refresh count. The
 * installed host is the one piece with an effect outside itself: it swaps the process-wide
 * document host when built and puts the earlier one back when destroyed, so nested hosts must go
 * in reverse order of creation. Its lookup reads the public fields of plain selectables directly,
 * not their virtual getters.
 */
#pragma once
// Base doubles shared by the core, frame and bench doubles: a simulation with
// no display or selection actions, and a selectable that knows only who it is.

#include "core/documenthost.h"
#include "core/selectableinterface.h"
#include "core/simulation.h"

#include <QJsonObject>

// Keeps no display state and offers no selection action; doubles add the
// item factory.
class CPlainSimulation : public ISimulation
{
public:
    // Explicit, so that a bare number is not converted to a simulation by accident where one is
    // expected.
    explicit CPlainSimulation(qint64 moduleId = 0) : ISimulation(moduleId) {}

    QByteArray WriteDisplayState(qint64) override { return QByteArray(); }
    // Reports success without looking at the bytes, which pairs with the empty state
    // WriteDisplayState gives: a save and load through both goes on as if the state had been
    // restored.
    bool ReadDisplayState(const QByteArray &, qint64, double) override { return true; }
    QJsonObject BuildDisplayJson(qint64) override { return QJsonObject(); }
    double GetModuleScale() const override { return 1.0; }
    // The file calls answer false, unlike ReadDisplayState above, so a caller that tests the
    // result takes its branch for "nothing was done".
    bool WriteDisplayFile(qint64) override { return false; }
    bool ChooseDisplayFile(qint64) override { return false; }
    bool LoadDisplayFile(const QString &, qint64) override { return false; }
    // The selection actions do nothing, in step with the Can... queries below that answer false. A
    // double that offers an action has to override both the action and its query.
    void SelectAdjacent(qint64) override {}
    void ActivateSelection(qint64) override {}
    void DeleteSelection(qint64) override {}
    void DuplicateSelection(qint64) override {}
    void TransformSelection(const QList<ISelectable *> &, const STransform &, bool) override {}
    bool CanActivateSelection(qint64) override { return false; }
    bool CanDeleteSelection(qint64) override { return false; }
    bool CanDuplicateSelection(qint64) override { return false; }
    bool CanTransformSelection(qint64) override { return false; }
};

// Its identity, a main flag and a count of drawable invalidations;
// everything else does nothing and answers defaults.
class CPlainSelectable : public ISelectable
{
public:
    // All five parameters are qint64, so swapped arguments compile without a word. The simulation
    // comes before the viewer here, while FindSelectable below takes the viewer first.
    CPlainSelectable(qint64 id, qint64 simulationId, qint64 viewerId, qint64 itemId, qint64 mask)
        : m_id(id), m_simulationId(simulationId), m_viewerId(viewerId), m_itemId(itemId), m_mask(mask)
    {
    }

    void SetFlag(bool) override {}
    // Frees nothing, so whoever owns the object still has to delete it, and pointers to it stay
    // valid after this call.
    void DeleteLater() override {}
    QByteArray SaveDisplayState() const override { return QByteArray(); }
    // Answers false, where the simulation's ReadDisplayState answers true: a loader that checks
    // this result sees a failed load.
    bool LoadDisplayState(const QByteArray &) const override { return false; }
    void CopySettingsFrom(const ISelectable *) override {}

    // Relations are not kept. After SetParent, AttachTo or AddChild the getters still answer null
    // or an empty list, and the lineage does not even hold the selectable itself.
    ISelectable *GetParent() const override { return nullptr; }
    void SetParent(ISelectable *, bool) override {}
    bool IsSubItem() const override { return false; }
    void SetSubItem(bool) override {}
    QList<ISelectable *> GetAttachedTo() const override { return QList<ISelectable *>(); }
    void AttachTo(ISelectable *) override {}
    void DetachFrom(ISelectable *) override {}
    QList<ISelectable *> GetChildren() const override { return QList<ISelectable *>(); }
    void AddChild(ISelectable *, bool) override {}
    void RemoveChild(ISelectable *) override {}
    QList<ISelectable *> GetLineage(qint64, bool) const override { return QList<ISelectable *>(); }
    QList<IDrawable *> GetDrawables(bool) const override { return QList<IDrawable *>(); }

    // The one flag that can be set and read back through the interface.
    bool IsMainSelectable() const override { return m_main; }
    void SetMainSelectable(bool main) override { m_main = main; }
    // SetSelected(true) leaves this false. A double whose test looks at the selection must
    // override both the getter and the setter.
    bool IsSelected() const override { return false; }
    void SetSelected(bool) override {}
    bool IsHovered() const override { return false; }
    void SetHovered(bool) override {}
    void NotifyDoubleClicked() override {}
    // The item id doubles as the order: an item id of 5 gives order 5, even after SetItemOrder(9).
    qint64 GetItemOrder() const override { return m_itemId; }
    void SetItemOrder(qint64) override {}
    QString GetStatusbarString() const override { return QString(); }
    void SetStatusbarString(const QString &) override {}
    void SetColumnCount(qint64) override {}
    // One column with an empty text: a loop over the columns runs once and gets an empty string.
    qint64 GetColumnCount() const override { return 1; }
    QString GetColumnText(qint64) const override { return QString(); }
    void SetColumnText(qint64, const QString &) override {}
    // Both masks answer the same field, so the current mask and the base mask cannot differ.
    qint64 GetMask() const override { return m_mask; }
    void SetMask(qint64) override {}
    qint64 GetBaseMask() const override { return m_mask; }
    void SetBaseMask(qint64) override {}
    void SetUnifyType(qint64) override {}
    qint64 GetUnifyType() const override { return -1; }
    qint64 GetBaseDataDockMask() const override { return 0; }
    void SetBaseDataDockMask(qint64) override {}
    // The identity cannot be changed through the interface, since the setters for these ids are
    // ignored. A test that needs another id writes the public field.
    qint64 GetSimulationId() const override { return m_simulationId; }
    void SetSimulationId(qint64) override {}
    qint64 GetViewerId() const override { return m_viewerId; }
    void SetViewerId(qint64) override {}
    qint64 GetItemId() const override { return m_itemId; }
    void SetItemId(qint64) override {}
    qint64 GetSelectableId() const override { return m_id; }
    void SetSelectableId(qint64) override {}
    // No clone is made, so code that uses the result without testing for null needs a double that
    // overrides this.
    ISelectable *CloneForViewer(qint64, qint64) override { return nullptr; }
    QIcon GetIcon() const override { return QIcon(); }

    // Counts calls and touches no drawable, so two invalidations read as 2 in m_refreshCount.
    void InvalidateDrawables() override { ++m_refreshCount; }
    void SetDisplayType(int, bool) override {}
    // The output arguments of these four are left as they came in, so a caller must give them
    // values first.
    void GetBoundingBoxMin(DVector3D &) const override {}
    void GetBoundingBoxMax(DVector3D &) const override {}
    void GetValueRange(QPair<double, double> &, bool) const override {}
    void GetVariableIds(QVector<qint64> &) const override {}
    bool IsSupportAnnotationColormap() const override { return false; }

    // Display settings: ignored, the answers of a selectable without drawables.
    bool IsVisible(bool) const override { return false; }
    void SetVisible(bool, bool) override {}
    void SetNodeVisible(bool, bool) override {}
    void SetDisplayOnNodes(bool, bool) override {}
    bool IsDisplayOnNodes() const override { return true; }
    int GetDisplayType() const override { return 1; }
    void SetAlphaPercent(qint64, bool) override {}
    void SetDrawContours(bool, bool) override {}
    int GetDrawContours() const override { return 0; }
    void SetContourCount(qint64, bool) override {}
    qint64 GetContourCount() const override { return 0; }
    void SetScalarVariableId(qint64, bool) override {}
    qint64 GetScalarVariableId() const override { return -1; }
    void SetVectorVariableId(qint64, bool) override {}
    qint64 GetVectorVariableId() const override { return -1; }
    void SetVectorPlane(qint64, bool) override {}
    qint64 GetVectorPlane() const override { return -1; }
    void SetVectorSkip(qint64, bool) override {}
    qint64 GetVectorSkip() const override { return -1; }
    void SetVectorHeadScale(double, bool) override {}
    double GetVectorHeadScale() const override { return -1.0; }
    void SetVectorBodyScale(double, bool) override {}
    double GetVectorBodyScale() const override { return -1.0; }
    void SetThresholdEnable(bool, bool) override {}
    int GetThresholdEnable() const override { return 0; }
    void SetThresholdVariableId(qint64, bool) override {}
    qint64 GetThresholdVariableId() const override { return -1; }
    void SetThresholdRange(double, double, bool) override {}
    // The lower bound lies above the upper one, which makes an empty range: no value is both at
    // least 1 and at most 0.
    QPair<double, double> GetThresholdRange() const override { return qMakePair(1.0, 0.0); }
    void SetGeometricColor(bool, bool) override {}
    bool IsGeometricColor() const override { return false; }
    bool GetStoredValueRange(QPair<double, double> &range) const override
    {
        // Written even though the answer is false, so a caller that ignores the result still reads
        // a defined pair.
        range = qMakePair(0.0, 0.0);
        return false;
    }
    // The value argument is not written in either of these, just a default point returned.
    DVector3D GetMinimumPoint(double &) const override { return DVector3D(); }
    DVector3D GetMaximumPoint(double &) const override { return DVector3D(); }
    void SetShowHoles(bool, bool) override {}
    void SetShadeColor(const QColor &, bool) override {}
    QColor GetShadeColor() const override { return QColor(0, 0, 0); }
    void SetWireframeColor(const QColor &, bool) override {}
    QColor GetWireframeColor() const override { return QColor(0, 0, 0); }
    void SetLineThickness(double, bool) override {}
    double GetLineThickness() const override { return -1.0; }
    void SetColormap(const SColormap &, bool) override {}
    SColormap GetColormap() const override { return SColormap(); }
    int GetColormapIndex() const override { return SColormap::DefaultIndex; }
    void SetColormapRange(double, double, bool) override {}
    void SetColormapBindToLocal(bool, bool) override {}
    int GetColormapBindToLocal() const override { return 0; }
    void SaveColormap() override {}
    void RestoreColormap() override {}
    void SetPreviewVisible(bool, bool) override {}
    void SetPreviewTransform(const STransform &) override {}
    CAnnotationColormap *GetAnnotationColormap() const override { return nullptr; }
    void CopyDisplayTo(ISelectable *) override {}
    void CopyDisplayToAllOfKind() override {}

    QVector<qint64> GetAnalyzeDataFilterList() const override { return QVector<qint64>(); }
    void SetAnalyzeDataFilterList(const QVector<qint64> &) override {}
    bool SupportsPlaneIntersection() const override { return false; }
    bool CanCalculatePlaneIntersection() const override { return false; }
    void SetCanCalculatePlaneIntersection(bool) override {}
    bool SupportsISOSurface() const override { return false; }
    bool CanCalculateISOSurface() const override { return false; }
    void SetCanCalculateISOSurface(bool) override {}
    bool SupportsScalarExtreme() const override { return false; }
    bool CanCalculateScalarExtreme() const override { return false; }
    void SetCanCalculateScalarExtreme(bool) override {}
    SScalarIntegral IntegrateScalar(qint64, qint64, qint64, qint64, double) override { return SScalarIntegral(); }
    QVector<SForceRecord> IntegrateForce(const DVector3D &, const QPair<double, double> &, int, const DVector3D &,
                                         qint64, qint64, qint64, qint64, qint64, qint64, double) override
    {
        return QVector<SForceRecord>();
    }
    bool CanIntegrateScalar() const override { return false; }
    void SetCanIntegrateScalar(bool) override {}
    bool CanIntegrateForce() const override { return false; }
    void SetCanIntegrateForce(bool) override {}
    // The id comes from the virtual getter, so a double that overrides GetSelectableId also gets
    // its own id in the result.
    SExtremeInfo FindExtremes(qint64) const override { return SExtremeInfo(GetSelectableId()); }
    // Appends nothing and clears nothing: whatever the output containers held before the call is
    // still in them.
    void CutWithPlane(double, const DVector4D &, QVector<DVector3D> &, QVector<IVector3D> &, QVector<IVector3D> &,
                      QVector<double> &, QVector<IVector3D> &, CPolygonList &, QVector<qint64> &) const override
    {
    }
    // An empty range again, 1 down to 0, as for the threshold.
    QPair<double, double> GetRangeAlongNormal(const DVector3D &, double) const override { return {1.0, 0.0}; }

    // Public because doubles, tests and CInstalledHost::FindSelectable use the fields directly.
    qint64 m_id;
    qint64 m_simulationId;
    qint64 m_viewerId;
    qint64 m_itemId;
    qint64 m_mask;
    bool m_main = false;
    int m_refreshCount = 0;
};

// Installs itself as the document host for its lifetime.
class CInstalledHost : public IDocumentHost
{
public:
    // Runs before the constructor of a derived host, so the host is already reachable while
    // derived members do not exist yet; nothing may call it until construction has finished.
    CInstalledHost() { m_previous = DocumentHost::Install(this); }
    // With A built before B, B holds A and puts it back. Destroying A first would leave B to
    // install a pointer to a dead host. Derived members are already gone when this runs.
    ~CInstalledHost() override { DocumentHost::Install(m_previous); }
    // A copy's destructor would put the earlier host back while the original is still in use.
    CInstalledHost(const CInstalledHost &) = delete;
    CInstalledHost &operator=(const CInstalledHost &) = delete;

protected:
    // The selectable of the pair with the id among owned plain selectables.
    template <typename Selectables>
    static ISelectable *FindSelectable(const Selectables &selectables, qint64 viewerId, qint64 simulationId,
                                       qint64 selectableId)
    {
        // All three ids must match, as the same selectable id may occur under another viewer or
        // simulation. The first match wins; the elements need get(), as smart pointers have, and
        // the container keeps ownership of what is returned.
        for (const auto &s : selectables) {
            if (s->m_viewerId == viewerId && s->m_simulationId == simulationId && s->m_id == selectableId)
                return s.get();
        }
        return nullptr;
    }

private:
    // What Install returned in the constructor.
    IDocumentHost *m_previous = nullptr;
};
