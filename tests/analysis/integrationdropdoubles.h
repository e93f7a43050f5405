#pragma once
// Doubles for dropping surfaces on the integration items: a surface that
// counts its scalar and force integrations and whose abilities and tree
// texts the test chooses, a simulation that counts the filters it is asked
// to prepare, open in one viewer while its holder lives, and the drag
// payload naming surfaces.

#include "frame/itempanelpayload.h"
#include "frame/simulationmanager.h"
#include "logitemdoubles.h"
#include "selectables/selectable.h"

#include <QMimeData>
#include <QStringList>

class CCountingSurface : public CSelectable
{
public:
    CCountingSurface(qint64 simulationId, qint64 viewerId, qint64 itemId, bool scalar, bool force)
        : CSelectable(8, simulationId, viewerId, itemId, true)
    {
        SetCanIntegrateScalar(scalar);
        SetCanIntegrateForce(force);
    }

    ISelectable *CloneForViewer(qint64, qint64) override { return nullptr; }
    QByteArray SaveDisplayState() const override { return "counting " + QByteArray::number(GetSelectableId()); }
    bool LoadDisplayState(const QByteArray &bytes) const override { return bytes == SaveDisplayState(); }
    QString GetColumnText(qint64 column) const override { return texts.value(int(column)); }
    // A unit box, so that a distribution finds a line to cut along.
    void GetBoundingBoxMin(DVector3D &lower) const override { lower = DVector3D(0.0, 0.0, 0.0); }
    void GetBoundingBoxMax(DVector3D &upper) const override { upper = DVector3D(1.0, 1.0, 1.0); }

    SScalarIntegral IntegrateScalar(qint64, qint64, qint64, qint64, double) override
    {
        ++integrations;
        return SScalarIntegral();
    }
    QVector<SForceRecord> IntegrateForce(const DVector3D &, const QPair<double, double> &, int count,
                                         const DVector3D &, qint64, qint64, qint64, qint64, qint64, qint64,
                                         double) override
    {
        ++integrations;
        return QVector<SForceRecord>(qMax(count, 1) + 1);
    }

    int integrations = 0;
    QStringList texts;
};

class CPreparingSimulation : public CLogSimulation
{
public:
    using CLogSimulation::CLogSimulation;
    void PrepareDataFilter(IForceDataFilter *filter) override
    {
        prepared.append(filter);
        if (!inputVariables.isEmpty())
            filter->SetInputVariables(inputVariables);
    }

    QVector<IForceDataFilter *> prepared;
    QVector<qint64> inputVariables;
};

class COpenPreparingSimulation
{
public:
    COpenPreparingSimulation(const QByteArray &reference, qint64 viewerId) : viewer(viewerId)
    {
        simulation = new CPreparingSimulation(reference);
        simulation->SetName(QString::fromLatin1(reference));
        id = CSimulationManager::Instance()->AddSimulation(simulation, viewerId);
    }
    ~COpenPreparingSimulation() { CSimulationManager::Instance()->CloseSimulationInViewer(id, viewer); }
    COpenPreparingSimulation(const COpenPreparingSimulation &) = delete;
    COpenPreparingSimulation &operator=(const COpenPreparingSimulation &) = delete;

    CPreparingSimulation *simulation = nullptr;
    qint64 id = -1;
    qint64 viewer;
};

// Rows of the item panel dragged from one viewer and simulation.
inline QMimeData *SurfacesMime(qint64 viewerId, qint64 simulationId, const QVector<qint64> &selectableIds)
{
    SItemPanelPayload payload;
    payload.viewerId = viewerId;
    payload.simulationId = simulationId;
    for (const qint64 id : selectableIds) {
        payload.itemIds.append(id);
        payload.masks.append(8);
        payload.selectableIds.append(id);
    }
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(kItemPanelMimeType), WriteItemPanelPayload(payload));
    return mime;
}
