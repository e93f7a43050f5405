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
    explicit CPlainSimulation(qint64 moduleId = 0) : ISimulation(moduleId) {}

    QByteArray WriteDisplayState(qint64) override { return QByteArray(); }
    bool ReadDisplayState(const QByteArray &, qint64, double) override { return true; }
    QJsonObject BuildDisplayJson() override { return QJsonObject(); }
    double GetModuleScale() const override { return 1.0; }
    void WriteDisplayFile() override {}
    void ChooseDisplayFile() override {}
    void LoadDisplayFile(const QString &) override {}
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
    CPlainSelectable(qint64 id, qint64 simulationId, qint64 viewerId, qint64 itemId, qint64 mask)
        : m_id(id), m_simulationId(simulationId), m_viewerId(viewerId), m_itemId(itemId), m_mask(mask)
    {
    }

    void SetFlag(bool) override {}
    void DeleteLater() override {}
    QByteArray SaveDisplayState() const override { return QByteArray(); }
    bool LoadDisplayState(const QByteArray &) const override { return false; }
    void CopySettingsFrom(const ISelectable *) override {}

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

    bool IsMainSelectable() const override { return m_main; }
    void SetMainSelectable(bool main) override { m_main = main; }
    bool IsSelected() const override { return false; }
    void SetSelected(bool) override {}
    bool IsHovered() const override { return false; }
    void SetHovered(bool) override {}
    void NotifyDoubleClicked() override {}
    qint64 GetItemOrder() const override { return m_itemId; }
    void SetItemOrder(qint64) override {}
    QString GetStatusbarString() const override { return QString(); }
    void SetStatusbarString(const QString &) override {}
    void SetColumnCount(qint64) override {}
    qint64 GetColumnCount() const override { return 1; }
    QString GetColumnText(qint64) const override { return QString(); }
    void SetColumnText(qint64, const QString &) override {}
    qint64 GetMask() const override { return m_mask; }
    void SetMask(qint64) override {}
    qint64 GetBaseMask() const override { return m_mask; }
    void SetBaseMask(qint64) override {}
    void SetUnifyType(qint64) override {}
    qint64 GetUnifyType() const override { return -1; }
    qint64 GetBaseDataDockMask() const override { return 0; }
    void SetBaseDataDockMask(qint64) override {}
    qint64 GetSimulationId() const override { return m_simulationId; }
    void SetSimulationId(qint64) override {}
    qint64 GetViewerId() const override { return m_viewerId; }
    void SetViewerId(qint64) override {}
    qint64 GetItemId() const override { return m_itemId; }
    void SetItemId(qint64) override {}
    qint64 GetSelectableId() const override { return m_id; }
    void SetSelectableId(qint64) override {}
    ISelectable *CloneForViewer(qint64, qint64) override { return nullptr; }
    QIcon GetIcon() const override { return QIcon(); }

    void InvalidateDrawables() override { ++m_refreshCount; }
    void SetDisplayType(int, bool) override {}
    void GetBoundingBoxMin(DVector3D &) const override {}
    void GetBoundingBoxMax(DVector3D &) const override {}
    void GetValueRange(QPair<double, double> &, bool) const override {}
    void GetVariableIds(QVector<qint64> &) const override {}
    bool IsSupportAnnotationColormap() const override { return false; }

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
    bool CanIntegrateScalar() const override { return false; }
    void SetCanIntegrateScalar(bool) override {}
    bool CanIntegrateForce() const override { return false; }
    void SetCanIntegrateForce(bool) override {}
    void CutWithPlane(double, const DVector4D &, QVector<DVector3D> &, QVector<IVector3D> &, QVector<IVector3D> &,
                      QVector<double> &, QVector<IVector3D> &, QVector<QVector<qint64>> &,
                      QVector<qint64> &) const override
    {
    }
    QPair<double, double> GetRangeAlongNormal(const DVector3D &, double) const override { return {1.0, 0.0}; }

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
    CInstalledHost() { m_previous = DocumentHost::Install(this); }
    ~CInstalledHost() override { DocumentHost::Install(m_previous); }
    CInstalledHost(const CInstalledHost &) = delete;
    CInstalledHost &operator=(const CInstalledHost &) = delete;

protected:
    // The selectable of the pair with the id among owned plain selectables.
    template <typename Selectables>
    static ISelectable *FindSelectable(const Selectables &selectables, qint64 viewerId, qint64 simulationId,
                                       qint64 selectableId)
    {
        for (const auto &s : selectables) {
            if (s->m_viewerId == viewerId && s->m_simulationId == simulationId && s->m_id == selectableId)
                return s.get();
        }
        return nullptr;
    }

private:
    IDocumentHost *m_previous = nullptr;
};
