#pragma once
// Blocks that meet along common edges, written as one PLOT3D grid file and
// made zones of a Kelvo simulation with their face selectables in a viewer,
// and the walk over every pair of faces that growing a face selection must
// give back.

#include "../../grid/plot3dtestfile.h"
#include "kelvofixture.h"

#include "frame/selectablemanager.h"
#include "modules/kelvo/items/zone.h"
#include "selectables/surfaceselectable.h"

#include <QString>
#include <QVector>

#include <algorithm>
#include <random>

namespace FaceAssembly
{
// An axis-aligned box of points; tilt lifts z by tilt per unit of x from
// the box's low x on, which turns its k faces away from their neighbours'.
struct SBlock
{
    DVector3D low;
    DVector3D high;
    IVector3D dims{3, 3, 3};
    double tilt = 0.0;
};

inline SP3dBlock PointsOf(const SBlock &block)
{
    SP3dBlock points;
    points.i = block.dims.x;
    points.j = block.dims.y;
    points.k = block.dims.z;
    for (auto &axis : points.xyz)
        axis.reserve(size_t(points.Points()));
    const auto at = [](double low, double high, qint64 index, qint64 count) {
        return low + (high - low) * double(index) / double(count - 1);
    };
    for (qint64 k = 0; k < points.k; ++k) {
        for (qint64 j = 0; j < points.j; ++j) {
            for (qint64 i = 0; i < points.i; ++i) {
                const double x = at(block.low.x, block.high.x, i, points.i);
                points.xyz[0].push_back(x);
                points.xyz[1].push_back(at(block.low.y, block.high.y, j, points.j));
                points.xyz[2].push_back(at(block.low.z, block.high.z, k, points.k) + block.tilt * (x - block.low.x));
            }
        }
    }
    return points;
}

// nx by ny by nz unit cubes of three points a side.
inline QVector<SBlock> Lattice(int nx, int ny, int nz)
{
    QVector<SBlock> blocks;
    for (int k = 0; k < nz; ++k) {
        for (int j = 0; j < ny; ++j) {
            for (int i = 0; i < nx; ++i)
                blocks.append({DVector3D(i, j, k), DVector3D(i + 1, j + 1, k + 1)});
        }
    }
    return blocks;
}

// A lattice with uneven spacings, holes, two-cell blocks along y (whose
// edges hold their neighbours' shorter ones) and two to four points a side.
inline QVector<SBlock> RandomAssembly(unsigned seed, int nx, int ny, int nz)
{
    std::mt19937 random(seed);
    const auto breaks = [&random](int count) {
        QVector<double> at{0.0};
        std::uniform_real_distribution<double> step(0.5, 2.0);
        for (int n = 0; n < count; ++n)
            at.append(at.last() + step(random));
        return at;
    };
    const QVector<double> xs = breaks(nx);
    const QVector<double> ys = breaks(ny);
    const QVector<double> zs = breaks(nz);
    std::uniform_int_distribution<int> points(2, 4);
    std::uniform_int_distribution<int> percent(0, 99);
    QVector<SBlock> blocks;
    for (int k = 0; k < nz; ++k) {
        for (int j = 0; j < ny; ++j) {
            for (int i = 0; i < nx; ++i) {
                if (percent(random) < 15)
                    continue;
                const bool tall = j + 1 < ny && percent(random) < 20;
                blocks.append({DVector3D(xs[i], ys[j], zs[k]), DVector3D(xs[i + 1], ys[j + (tall ? 2 : 1)], zs[k + 1]),
                               IVector3D(points(random), points(random), points(random))});
            }
        }
    }
    return blocks;
}

// Writes the blocks to path and makes a zone of each in the simulation,
// with its face selectables (mask 64) shown in the viewer; the zone ids in
// block order, empty when the file cannot be written.
inline QVector<qint64> AddZones(CKelvoSimulation &simulation, const QString &path, const QVector<SBlock> &blocks,
                                qint64 viewerId)
{
    QVector<SP3dBlock> points;
    for (const SBlock &block : blocks)
        points.append(PointsOf(block));
    SP3dVariant variant;
    variant.marker = 4;
    if (!WriteBytes(path, BuildPlot3D(variant, points)))
        return {};
    QVector<qint64> zones;
    for (int n = 0; n < blocks.size(); ++n) {
        CZone *zone = KelvoFixture::AddGridZone(simulation, QStringLiteral("block%1").arg(n), blocks.at(n).dims, path, n);
        if (!zone)
            return {};
        zone->RegisterGrid();
        zone->CreateSelectables(viewerId);
        zones.append(zone->GetItemId());
    }
    for (ISelectable *face : CSelectableManager::Instance()->GetSelectables(viewerId, simulation.GetSimulationId(),
                                                                            CZone::kFaceType, false))
        face->SetVisible(true, false);
    return zones;
}

inline CSurfaceSelectable *Face(qint64 viewerId, qint64 simulationId, qint64 zoneId, int face)
{
    for (ISelectable *s :
         CSelectableManager::Instance()->GetSelectablesOfSubItem(viewerId, simulationId, zoneId, CZone::kFaceType)) {
        auto *surface = dynamic_cast<CSurfaceSelectable *>(s);
        if (surface && surface->GetFaceNumber() == face)
            return surface;
    }
    return nullptr;
}

// Every entry of the growing list against every visible face, in order.
inline QList<ISelectable *> PairwiseWalk(QList<ISelectable *> chain, const QList<ISelectable *> &faces)
{
    for (int n = 0; n < chain.size(); ++n) {
        const auto *entry = dynamic_cast<const CSurfaceSelectable *>(chain.at(n));
        if (!entry)
            continue;
        for (ISelectable *face : faces) {
            const auto *candidate = dynamic_cast<const CSurfaceSelectable *>(face);
            if (candidate && face->IsVisible(false) && !chain.contains(face) && entry->MatchesFaceOf(candidate))
                chain.append(face);
        }
    }
    return chain;
}
} // namespace FaceAssembly
