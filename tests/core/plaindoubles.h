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

// Its identity, a main flag and a count of drawable rebuilds; everything else
// does nothing.
class CPlainSelectable : public ISelectable
{
public:
    CPlainSelectable(qint64 id, qint64 simulationId, qint64 viewerId, qint64 itemId, qint64 mask)
        : m_id(id), m_simulationId(simulationId), m_viewerId(viewerId), m_itemId(itemId), m_mask(mask)
    {
    }

    qint64 GetSelectableId() const override { return m_id; }
    qint64 GetSimulationId() const override { return m_simulationId; }
    qint64 GetViewerId() const override { return m_viewerId; }
    qint64 GetItemId() const override { return m_itemId; }
    qint64 GetMask() const override { return m_mask; }
    bool IsMainSelectable() const override { return m_main; }
    void SetMainSelectable(bool main) override { m_main = main; }
    void SetSelected(bool) override {}
    ISelectable *GetParentSelectable() const override { return nullptr; }
    void SetParentSelectable(ISelectable *, bool) override {}
    void AddChildSelectable(ISelectable *, bool) override {}
    void RefreshDrawables() override { ++m_refreshCount; }
    ISelectable *CloneToViewer(qint64, qint64) override { return nullptr; }
    void SetDrawablesDisplayType(int, int) override {}
    qint64 GetBaseMask() const override { return m_mask; }
    bool IsSelected() const override { return false; }
    void SetFlag(bool) override {}
    void DeleteLater() override {}
    QByteArray WriteReference() const override { return QByteArray(); }
    bool MatchesReference(const QByteArray &) const override { return false; }
    void GetBoundingBoxMin(DVector3D &) const override {}
    void GetBoundingBoxMax(DVector3D &) const override {}
    void GetValueRange(QPair<double, double> &, bool) const override {}
    void GetVariableIds(QVector<qint64> &) const override {}
    QVector<qint64> GetAnalyzeDataFilterList() const override { return QVector<qint64>(); }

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
