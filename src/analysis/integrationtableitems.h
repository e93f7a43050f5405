#pragma once
// The tables of what a data filter integrates over surfaces: flux, force /
// moment integration and force / moment distribution. Their sources come
// from surfaces dropped on them, one filter per simulation and view, and
// always show every column of their filter, so the column settings are
// hidden from the user.

#include "analysis/tableitem.h"

class CIntegratingDataFilter;
class ISelectable;

// What the three tables share; a kind only says which filter it makes and
// how that filter takes a surface.
class CIntegrationTableItem : public CTableItem
{
    Q_OBJECT

public:
    ~CIntegrationTableItem() override;

    void BuildGraphicsProperties() override;
    void AddData(const QVector<qint64> &selectableIds, int filterType) override;
    bool BuildDataProperties(CDataSource &source) override;
    bool CanAcceptDrop(const QMimeData *mimeData) const override;
    QVector<qint64> DecodeDropData(const QMimeData *mimeData) const override;

protected:
    explicit CIntegrationTableItem(int type);
    // A new filter of the kind, registered with the filter registry.
    virtual CIntegratingDataFilter *CreateFilter(qint64 simulationId, qint64 viewerId) const = 0;
    virtual void AddSurface(CIntegratingDataFilter &filter, qint64 selectableId) const = 0;
};

class CFluxItem : public CIntegrationTableItem
{
    Q_OBJECT

public:
    CFluxItem();
    ~CFluxItem() override;

protected:
    CIntegratingDataFilter *CreateFilter(qint64 simulationId, qint64 viewerId) const override;
    void AddSurface(CIntegratingDataFilter &filter, qint64 selectableId) const override;
};

class CForceIntegrationItem : public CIntegrationTableItem
{
    Q_OBJECT

public:
    CForceIntegrationItem();
    ~CForceIntegrationItem() override;

protected:
    CIntegratingDataFilter *CreateFilter(qint64 simulationId, qint64 viewerId) const override;
    void AddSurface(CIntegratingDataFilter &filter, qint64 selectableId) const override;
};

class CForceDistributionTableItem : public CIntegrationTableItem
{
    Q_OBJECT

public:
    CForceDistributionTableItem();
    ~CForceDistributionTableItem() override;

protected:
    CIntegratingDataFilter *CreateFilter(qint64 simulationId, qint64 viewerId) const override;
    void AddSurface(CIntegratingDataFilter &filter, qint64 selectableId) const override;
};
