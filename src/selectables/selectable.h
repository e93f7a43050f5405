#pragma once
// CSelectable: the base of every selectable kind. It holds the identity and
// flags, keeps its other settings in its record (a value equal to its
// default is not stored), links itself into the per-view tree, owns its
// drawables, and leaves the selectable manager, the tree and the drawable
// manager in a fixed order when it is destroyed.

#include "core/datapack.h"
#include "core/selectableinterface.h"

#include <QJsonArray>
#include <QList>
#include <QObject>

class QDataStream;

class CSelectable : public QObject, public ISelectable
{
public:
    // registerNow files the new selectable with the selectable manager at once;
    // kinds pass false and register when their own part is built.
    CSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId, bool registerNow);
    // Leaves the manager (unless it already did), the parent, the hosts and
    // the children, then disposes of the drawables. Listeners reached from
    // here see only the base: they must use ids and base getters.
    ~CSelectable() override;

    CSelectable(const CSelectable &) = delete;
    CSelectable &operator=(const CSelectable &) = delete;

    // The record of the selectable's settings.
    CDataPack &Record() { return m_record; }
    const CDataPack &Record() const { return m_record; }

    void SetFlag(bool unregisterOnDestruction) override { m_registered = unregisterOnDestruction; }
    // Its own drawables go in the same pass of deferred deletions, right
    // after it, rather than in a further one once its destructor disposes
    // of them.
    void DeleteLater() override;
    void CopySettingsFrom(const ISelectable *source) override;

    ISelectable *GetParent() const override { return m_parent; }
    void SetParent(ISelectable *parent, bool subItem) override;
    bool IsSubItem() const override { return m_subItem; }
    void SetSubItem(bool subItem) override { m_subItem = subItem; }
    QList<ISelectable *> GetAttachedTo() const override { return m_attachedTo; }
    void AttachTo(ISelectable *host) override;
    void DetachFrom(ISelectable *host) override;
    QList<ISelectable *> GetChildren() const override { return m_children; }
    void AddChild(ISelectable *child, bool subItem) override;
    void RemoveChild(ISelectable *child) override;
    QList<ISelectable *> GetLineage(qint64 mask, bool throughSubItem) const override;
    QList<IDrawable *> GetDrawables(bool includeSubItems) const override;

    bool IsMainSelectable() const override;
    void SetMainSelectable(bool main) override;
    bool IsSelected() const override { return m_selected; }
    void SetSelected(bool selected) override { m_selected = selected; }
    bool IsHovered() const override { return m_hovered; }
    void SetHovered(bool hovered) override;
    void NotifyDoubleClicked() override;
    qint64 GetItemOrder() const override;
    void SetItemOrder(qint64 order) override;
    QString GetStatusbarString() const override;
    void SetStatusbarString(const QString &text) override;
    void SetColumnCount(qint64 count) override;
    qint64 GetColumnCount() const override;
    QString GetColumnText(qint64 column) const override;
    void SetColumnText(qint64 column, const QString &text) override;
    qint64 GetMask() const override { return m_mask; }
    void SetMask(qint64 mask) override;
    qint64 GetBaseMask() const override;
    void SetBaseMask(qint64 mask) override;
    void SetUnifyType(qint64 type) override;
    qint64 GetUnifyType() const override;
    qint64 GetBaseDataDockMask() const override;
    void SetBaseDataDockMask(qint64 mask) override;
    qint64 GetSimulationId() const override { return m_simulationId; }
    void SetSimulationId(qint64 simulationId) override { m_simulationId = simulationId; }
    qint64 GetViewerId() const override { return m_viewerId; }
    void SetViewerId(qint64 viewerId) override;
    qint64 GetItemId() const override { return m_itemId; }
    void SetItemId(qint64 itemId) override;
    qint64 GetSelectableId() const override { return m_selectableId; }
    void SetSelectableId(qint64 selectableId) override { m_selectableId = selectableId; }
    QIcon GetIcon() const override { return QIcon(); }

    void InvalidateDrawables() override;
    bool IsSupportAnnotationColormap() const override;
    void SetSupportAnnotationColormap(bool support);

    // Display settings forwarded to the drawables, and their copying.
    void SetDisplayType(int displayType, bool includeSubItems) override;
    void GetBoundingBoxMin(DVector3D &lower) const override;
    void GetBoundingBoxMax(DVector3D &upper) const override;
    void GetValueRange(QPair<double, double> &range, bool flag) const override;
    void GetVariableIds(QVector<qint64> &ids) const override;
    bool IsVisible(bool includeSubItems) const override;
    void SetVisible(bool visible, bool includeSubItems) override;
    void SetNodeVisible(bool visible, bool includeSubItems) override;
    void SetDisplayOnNodes(bool onNodes, bool includeSubItems) override;
    bool IsDisplayOnNodes() const override;
    int GetDisplayType() const override;
    void SetAlphaPercent(qint64 percent, bool includeSubItems) override;
    void SetDrawContours(bool draw, bool includeSubItems) override;
    int GetDrawContours() const override;
    void SetContourCount(qint64 count, bool includeSubItems) override;
    qint64 GetContourCount() const override;
    void SetScalarVariableId(qint64 variableId, bool includeSubItems) override;
    qint64 GetScalarVariableId() const override;
    void SetVectorVariableId(qint64 variableId, bool includeSubItems) override;
    qint64 GetVectorVariableId() const override;
    void SetVectorPlane(qint64 plane, bool includeSubItems) override;
    qint64 GetVectorPlane() const override;
    void SetVectorSkip(qint64 skip, bool includeSubItems) override;
    qint64 GetVectorSkip() const override;
    void SetVectorHeadScale(double scale, bool includeSubItems) override;
    double GetVectorHeadScale() const override;
    void SetVectorBodyScale(double scale, bool includeSubItems) override;
    double GetVectorBodyScale() const override;
    void SetThresholdEnable(bool enable, bool includeSubItems) override;
    int GetThresholdEnable() const override;
    void SetThresholdVariableId(qint64 variableId, bool includeSubItems) override;
    qint64 GetThresholdVariableId() const override;
    void SetThresholdRange(double low, double high, bool includeSubItems) override;
    QPair<double, double> GetThresholdRange() const override;
    void SetGeometricColor(bool geometric, bool includeSubItems) override;
    bool IsGeometricColor() const override;
    bool GetStoredValueRange(QPair<double, double> &range) const override;
    DVector3D GetMinimumPoint(double &value) const override;
    DVector3D GetMaximumPoint(double &value) const override;
    void SetShowHoles(bool show, bool includeSubItems) override;
    void SetShadeColor(const QColor &color, bool includeSubItems) override;
    QColor GetShadeColor() const override;
    void SetWireframeColor(const QColor &color, bool includeSubItems) override;
    QColor GetWireframeColor() const override;
    void SetLineThickness(double thickness, bool includeSubItems) override;
    double GetLineThickness() const override;
    void SetColormap(const SColormap &colormap, bool includeSubItems) override;
    SColormap GetColormap() const override;
    int GetColormapIndex() const override;
    void SetColormapRange(double minimum, double maximum, bool includeSubItems) override;
    void SetColormapBindToLocal(bool bind, bool includeSubItems) override;
    int GetColormapBindToLocal() const override;
    void SaveColormap() override;
    void RestoreColormap() override;
    void SetPreviewVisible(bool visible, bool includeSubItems) override;
    void SetPreviewTransform(const STransform &transform) override;
    CAnnotationColormap *GetAnnotationColormap() const override;
    void CopyDisplayTo(ISelectable *target) override;
    void CopyDisplayToAllOfKind() override;

    QVector<qint64> GetAnalyzeDataFilterList() const override;
    void SetAnalyzeDataFilterList(const QVector<qint64> &filters) override;
    bool SupportsPlaneIntersection() const override;
    bool CanCalculatePlaneIntersection() const override;
    void SetCanCalculatePlaneIntersection(bool can) override;
    bool SupportsISOSurface() const override;
    bool CanCalculateISOSurface() const override;
    void SetCanCalculateISOSurface(bool can) override;
    bool SupportsScalarExtreme() const override;
    bool CanCalculateScalarExtreme() const override;
    void SetCanCalculateScalarExtreme(bool can) override;
    // Integrations: zero answers for the kinds that integrate nothing.
    SScalarIntegral IntegrateScalar(qint64 scalarId, qint64 uId, qint64 vId, qint64 wId, double time) override;
    QVector<SForceRecord> IntegrateForce(const DVector3D &direction, const QPair<double, double> &range, int count,
                                         const DVector3D &referencePoint, qint64 pressureId, qint64 uId, qint64 vId,
                                         qint64 wId, qint64 temperatureId, qint64 factorId, double time) override;
    bool CanIntegrateScalar() const override;
    void SetCanIntegrateScalar(bool can) override;
    bool CanIntegrateForce() const override;
    void SetCanIntegrateForce(bool can) override;
    // Extremes: the children's first, then the item's own nodes while
    // "CanCalculateScalarExtreme" is set.
    SExtremeInfo FindExtremes(qint64 variableId) const override;

    // Plane cuts of the whole grid of the item (main selectables only).
    void CutWithPlane(double time, const DVector4D &plane, QVector<DVector3D> &points, QVector<IVector3D> &nodesA,
                      QVector<IVector3D> &nodesB, QVector<double> &weights, QVector<IVector3D> &triangles,
                      CPolygonList &polylines, QVector<qint64> &nodePoints) const override;
    QPair<double, double> GetRangeAlongNormal(const DVector3D &normal, double time) const override;

    // State records of the own drawables (selectablestate.cpp): the count,
    // then each drawable's record; the JSON array of their objects.
    QByteArray SaveState() const override;
    // True when applied or already equal; false, nothing applied, when the
    // bytes are cut short, the count differs from the drawables or a
    // drawable refuses its record.
    bool LoadState(const QByteArray &bytes, double version) override;
    QJsonArray DrawablesToJson() const;
    // False, nothing applied, when the length differs from the drawables.
    bool DrawablesFromJson(const QJsonArray &array, double version);
    // Identity record: the mask and the reference of the item, empty
    // without a registered simulation or an item.
    QByteArray SaveDisplayState() const override;
    bool LoadDisplayState(const QByteArray &bytes) const override;

protected:
    // The drawable records of a state record, read whole from in: false
    // when cut short or when their count is not the drawables'.
    bool ReadDrawableRecords(QDataStream &in, QVector<QByteArray> &records) const;
    // Hands each drawable its record in list order; a drawable that refuses
    // has those before it load their old state again.
    bool ApplyDrawableRecords(const QVector<QByteArray> &records, double version);

    // Makes this selectable the owner of a drawable the kind has made and
    // appends it to the drawing order; it is disposed of with the selectable.
    void AddOwnDrawable(IDrawable *drawable);

private:
    // The capability flag read through getter, here or on the selectable of
    // one of the item's children in this view while this is the main one.
    bool Supports(bool (ISelectable::*getter)() const) const;

    CDataPack m_record;
    ISelectable *m_parent = nullptr;
    bool m_registered = true;
    QList<ISelectable *> m_attachedTo;
    QList<ISelectable *> m_children;
    QList<ISelectable *> m_subItemChildren;
    QList<IDrawable *> m_drawables;
    qint64 m_simulationId;
    qint64 m_viewerId;
    qint64 m_itemId;
    qint64 m_selectableId;
    bool m_selected = false;
    bool m_hovered = false;
    qint64 m_mask;
    bool m_subItem = false;
};
