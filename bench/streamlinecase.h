#pragma once
// The streamline benchmarks' medium case (gen_plot3d.py --preset medium):
// its blocks registered as zone items with the grid manager, the Q file's
// conserved fields with the solution manager, U, V, W = momentum / density
// as formula variables, "Hole" as the grid file's IBLANK read as 1 where it
// is not 0, and the 100 seeds on the line (-4, -2, 1) -> (-4, 2, 3).

#include "../tests/core/plaindoubles.h"
#include "core/item.h"
#include "grid/gridmanager.h"
#include "solution/solutionmanager.h"
#include "solution/variables/expressionvariable.h"
#include "solution/variables/variable.h"

#include <QFile>

class CStreamlineBenchSimulation : public CPlainSimulation
{
public:
    ~CStreamlineBenchSimulation() override { DeleteAllItems(); }
    qint64 CreateItem(qint64, qint64, bool, int, qint64, qint64) override { return -1; }
    void Add(CItem *item) { InsertItem(item, -1); }
};

// The block dimensions from the grid file's first two records.
inline QVector<IVector3D> ReadStreamlineCaseBlocks(const QString &path)
{
    QFile file(path);
    QVector<IVector3D> dims;
    if (!file.open(QIODevice::ReadOnly))
        return dims;
    qint32 head[3] = {0, 0, 0};
    if (file.read(reinterpret_cast<char *>(head), sizeof(head)) != qint64(sizeof(head)) || head[0] != 4
        || head[1] <= 0 || head[1] > 1000)
        return dims;
    const QByteArray record = file.read(4 + 12 * head[1]);
    if (record.size() != 4 + 12 * head[1])
        return dims;
    const auto *values = reinterpret_cast<const qint32 *>(record.constData() + 4);
    for (qint32 b = 0; b < head[1]; ++b)
        dims.append(IVector3D(values[3 * b], values[3 * b + 1], values[3 * b + 2]));
    return dims;
}

// Registers the case in folder with the simulation; variableIds receives
// U, V, W and Hole. An error text, empty on success.
inline QString RegisterStreamlineCase(CStreamlineBenchSimulation &simulation, qint64 simulationId,
                                      const QString &folder, IVector4D &variableIds)
{
    const QString grid = folder + QStringLiteral("/medium.xyz");
    const QString q = folder + QStringLiteral("/medium.q");
    const QVector<IVector3D> dims = ReadStreamlineCaseBlocks(grid);
    if (dims.isEmpty())
        return QStringLiteral("cannot read the blocks of ") + grid;
    VariableIdList conserved;
    for (const char *name : {"R", "RU", "RV", "RW"}) {
        auto *variable = new IVariable(simulationId, true);
        variable->SetName(QString::fromLatin1(name));
        variable->SetLocation(VariableLocation_Vertex);
        conserved.append(variable->GetId());
    }
    auto *hole = new IVariable(simulationId, true);
    hole->SetName(QStringLiteral("Hole"));
    hole->SetLocation(VariableLocation_Vertex);
    qint64 velocity[3];
    const char *formulas[3] = {"<RU> / <R>", "<RV> / <R>", "<RW> / <R>"};
    const char *names[3] = {"U", "V", "W"};
    for (int c = 0; c < 3; ++c) {
        auto *variable = new CExpressionVariable(simulationId, true);
        variable->SetName(QString::fromLatin1(names[c]));
        variable->SetLocation(VariableLocation_Vertex);
        variable->SetOfferedVariableIds(conserved);
        variable->Compile(QString::fromLatin1(formulas[c]), false, false);
        if (!variable->IsValid())
            return QStringLiteral("the velocity formula does not compile");
        velocity[c] = variable->GetId();
    }
    for (int b = 0; b < dims.size(); ++b) {
        auto *item = new CItem;
        item->SetItemId(b + 1);
        item->SetSimulationId(simulationId);
        item->SetKind(0);
        item->SetDimensions(dims[b]);
        simulation.Add(item);
        if (CGridManager::Instance()->AddStructuredGridFile(simulationId, b + 1, 0, grid, b, 0.0, dims[b],
                                                            IVector3D(1, 1, 1))
            < 0)
            return QStringLiteral("the grid of block %1 cannot be registered").arg(b);
        for (int f = 0; f < 4; ++f)
            CSolutionManager::Instance()->AddSolutionFile(simulationId, b + 1, conserved[f], q, b, f, 0.0, dims[b],
                                                          IVector3D(1, 1, 1), false);
        // Field 3 of an IBLANK grid file: 1 where IBLANK is not 0.
        CSolutionManager::Instance()->AddSolutionFile(simulationId, b + 1, hole->GetId(), grid, b, 3, 0.0, dims[b],
                                                      IVector3D(1, 1, 1), false);
    }
    variableIds = IVector4D(velocity[0], velocity[1], velocity[2], hole->GetId());
    return QString();
}

inline QVector<DVector3D> StreamlineCaseSeeds()
{
    constexpr int seeds = 100;
    QVector<DVector3D> points;
    for (int n = 0; n < seeds; ++n) {
        const double t = double(n) / double(seeds - 1);
        points.append(DVector3D(-4.0, -2.0 + 4.0 * t, 1.0 + 2.0 * t));
    }
    return points;
}
