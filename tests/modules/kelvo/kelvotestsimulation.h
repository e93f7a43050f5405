#pragma once
// A Kelvo simulation whose display, file and selection operations do
// nothing, for tests, fuzz targets and benchmarks of what it reads and
// writes, and that can take items of test kinds.

#include "core/item.h"
#include "modules/kelvo/kelvosimulation.h"

#include <memory>

// A Kelvo simulation whose module commands do nothing; its display state
// and display files stay its own.
class CCommandFreeKelvoSimulation : public CKelvoSimulation
{
public:
    bool ChooseDisplayFile(qint64) override { return false; }
    void ActivateSelection(qint64) override {}
    void DeleteSelection(qint64) override {}
    void DuplicateSelection(qint64) override {}
    void TransformSelection(const QList<ISelectable *> &, const STransform &, bool) override {}
    bool CanActivateSelection(qint64) override { return false; }
    bool CanDeleteSelection(qint64) override { return false; }
    bool CanDuplicateSelection(qint64) override { return false; }
    bool CanTransformSelection(qint64) override { return false; }
};

class CTestKelvoSimulation : public CCommandFreeKelvoSimulation
{
public:
    QByteArray WriteDisplayState(qint64) override { return QByteArray(); }
    bool ReadDisplayState(const QByteArray &, qint64, double) override { return false; }
    QJsonObject BuildDisplayJson(qint64) override { return QJsonObject(); }
    bool WriteDisplayFile(qint64) override { return false; }
    bool LoadDisplayFile(const QString &, qint64) override { return false; }

    // Puts an item the factory does not make into the list, with the
    // simulation's id; returns its id.
    qint64 AddTestItem(std::unique_ptr<CItem> item, qint64 itemId)
    {
        item->SetItemId(itemId);
        item->SetSimulationId(GetSimulationId());
        InsertItem(item.release(), -1);
        return itemId;
    }
};
