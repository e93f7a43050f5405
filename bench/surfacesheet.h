#pragma once
// The sheet the structured-surface benchmarks work on: one constant-k face
// of n x n nodes (2000 by default, VORNA_SURFACE_BENCH_SIDE to change), a
// gently curved sheet with a value and a disc of blanked points. A PLOT3D
// grid and a function file are written to a temporary folder and registered
// with the grid, solution and variable managers, as the application does.

#include "core/item.h"
#include "core/simulation.h"
#include "frame/framedocumenthost.h"
#include "frame/simulationmanager.h"
#include "grid/gridmanager.h"
#include "solution/solutionmanager.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"

#include "benchsimulation.h"

#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <functional>

namespace SurfaceSheet
{
const qint64 kViewer = 7;
const qint64 kItem = 1;

inline qint64 Side()
{
    const char *text = std::getenv("VORNA_SURFACE_BENCH_SIDE");
    const qint64 side = text ? std::atoll(text) : 2000;
    return side >= 2 ? side : 2000;
}

inline DVector3D SheetPoint(qint64 i, qint64 j, qint64 n)
{
    const double x = double(i - 1) / double(n - 1);
    const double y = double(j - 1) / double(n - 1);
    return DVector3D(x, y, 0.1 * std::sin(6.0 * x) * std::cos(5.0 * y));
}

// A one-block file over the sheet holding arrays values per point, value
// (a, p) giving array a at point p: a grid (3 coordinates) or a function
// file (its header names the count).
inline bool WriteSheetFile(const QString &path, qint64 n, int arrays, bool function,
                    const std::function<double(int, const DVector3D &)> &value)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    CRecordWriter out(file);
    QDataStream &s = out.Stream();
    s.setFloatingPointPrecision(QDataStream::DoublePrecision);
    out.Record([&] { s << qint32(1); }, 4);
    out.Record(
        [&] {
            s << qint32(n) << qint32(n) << qint32(1);
            if (function)
                s << qint32(arrays);
        },
        function ? 16 : 12);
    out.Record(
        [&] {
            for (int a = 0; a < arrays; ++a)
                for (qint64 j = 1; j <= n; ++j)
                    for (qint64 i = 1; i <= n; ++i)
                        s << value(a, SheetPoint(i, j, n));
        },
        qint32(arrays * n * n * 8));
    return s.status() == QDataStream::Ok;
}

inline bool WriteGrid(const QString &path, qint64 n)
{
    return WriteSheetFile(path, n, 3, false, [](int axis, const DVector3D &p) {
        return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
    });
}

// A value and a blanking that cuts a disc.
inline bool WriteFields(const QString &path, qint64 n)
{
    return WriteSheetFile(path, n, 2, true, [](int f, const DVector3D &p) {
        const double r2 = (p.x - 0.5) * (p.x - 0.5) + (p.y - 0.5) * (p.y - 0.5);
        return f == 0 ? std::sin(9.0 * p.x) + p.y * p.y : (r2 < 0.01 ? 0.0 : 1.0);
    });
}

// The sheet registered under a new simulation of its own.
struct SSheetCase
{
    QTemporaryDir dir;
    qint64 side = 0;
    qint64 simulationId = -1;
    qint64 valueId = -1;
    bool ready = false;

    explicit SSheetCase(qint64 sideCount = Side())
    {
        side = sideCount;
        const QString grid = dir.filePath(QStringLiteral("sheet.x"));
        const QString fields = dir.filePath(QStringLiteral("sheet.f"));
        if (!dir.isValid() || !WriteGrid(grid, side) || !WriteFields(fields, side))
            return;
        // The solutions load through the document's services, as in the
        // program.
        static CFrameDocumentHost host;
        DocumentHost::Install(&host);
        auto *simulation = new CBenchSimulation;
        simulationId = CSimulationManager::Instance()->AddSimulation(simulation, kViewer);
        // The files hold time 0: the viewer shows that time.
        CSimulationManager::Instance()->SetSimulationTime(kViewer, simulationId, 0.0);
        const IVector3D dims(side, side, 1);
        simulation->AddItem(kItem, dims);
        CGridManager::Instance()->AddStructuredGridFile(simulationId, kItem, 0, grid, 0, 0.0, dims,
                                                        IVector3D(1, 1, 1));
        auto *value = new IVariable(simulationId, true);
        value->SetName(QStringLiteral("value"));
        auto *blanking = new IVariable(simulationId, true);
        blanking->SetName(QStringLiteral("IBLANK"));
        blanking->SetBlanking(true);
        valueId = value->GetId();
        CSolutionManager::Instance()->AddSolutionFile(simulationId, kItem, valueId, fields, 0, 0, 0.0, dims,
                                                      IVector3D(1, 1, 1), false);
        CSolutionManager::Instance()->AddSolutionFile(simulationId, kItem, blanking->GetId(), fields, 0, 1, 0.0, dims,
                                                      IVector3D(1, 1, 1), false);
        ready = true;
    }
};
} // namespace SurfaceSheet
