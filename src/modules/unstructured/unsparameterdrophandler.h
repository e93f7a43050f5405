#pragma once
// What the solver docks of the unstructured solvers do with item-panel rows
// dropped on their output and log parameters tables: the data is read and
// checked against the dock's simulation, and nothing is added, because what
// a dropped item should request is not settled. Owned by its dock (the Qt
// parent), which hands it to the tables as their drop handler.

#include "ui/dock/mimedatainterfaces.h"

#include <QObject>
#include <QVector>

#include <functional>

class CParameterDropHandler : public QObject, public IMimeDataHandler
{
    Q_OBJECT

public:
    // simulationId answers the dock's current simulation at each drop;
    // drops reach only the tables whose ids are accepted.
    CParameterDropHandler(QVector<qint64> acceptedTableIds, std::function<qint64()> simulationId,
                          QObject *parent);

    void DropMimeData(qint64 tableId, const QMimeData *data) override;

private:
    QVector<qint64> m_acceptedTableIds;
    std::function<qint64()> m_simulationId;
};
