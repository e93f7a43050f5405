#pragma once
// Small unstructured zones with named boundaries for the boundary drawable's
// tests, written with the CGNS library: nodes, one tetrahedron (so the zone
// has a cell), a face section per boundary, its boundary condition over
// those faces, and vertex fields; registered with the grid and solution
// managers for one item of a simulation the fixture owns. A drawable
// double can replace the faces of a boundary with a list of its own.

#include "doubles/recordedprogram.h"
#include "surfaceblockfixture.h"

#include "core/services/preferences.h"
#include "drawables/unsbcdrawable.h"
#include "../grid/pointonlygrid.h"
#include "grid/igrid.h"

#include <QFile>
#include <QTemporaryDir>

#include <cgnslib.h>

#include <memory>
#include <stdexcept>
#include <vector>

struct SUnsBoundary
{
    QByteArray name;
    // Faces of three or four nodes (0-based ids); all of one size.
    QVector<QVector<qint64>> faces;
};

struct SUnsField
{
    QString name;
    QVector<double> values;
};

class CUnsZoneFixture
{
public:
    static constexpr qint64 kItem = 7;

    explicit CUnsZoneFixture(qint64 viewerId) : block(viewerId), m_viewerId(viewerId) {}

    ~CUnsZoneFixture()
    {
        CSolutionManager::Instance()->RemoveItemSolutions(block.SimulationId(), kItem, -1);
        for (const qint64 id : variableIds)
            CVariableManager::Instance()->RemoveVariable(id);
        CGridManager::Instance()->RemoveItemGrids(block.SimulationId(), kItem, -1);
    }

    // Writes the zone and registers it; the fields become variables in order.
    bool Create(const QVector<DVector3D> &points, const QVector<SUnsBoundary> &boundaries,
                const QVector<SUnsField> &fields)
    {
        if (!block.IsValid() || points.size() < 4)
            return false;
        const QString path = m_dir.filePath(QStringLiteral("zone%1.cgns").arg(m_files++));
        if (!Write(path, points, boundaries, fields))
            return false;
        const qint64 simulationId = block.SimulationId();
        const IVector3D dims(points.size(), 1, 1);
        block.Simulation()->AddBlockItem(kItem, dims, QStringLiteral("zone"))->SetGridType(2);
        CGridManager::Instance()->AddUnstructuredGridFile(simulationId, kItem, 0, path, dims, IVector3D(1, 1, 1),
                                                          0.0);
        for (int f = 0; f < fields.size(); ++f) {
            auto *variable = new IVariable(simulationId, true);
            variable->SetName(fields[f].name);
            variable->SetLocation(VariableLocation_Vertex);
            variableIds << variable->GetId();
            CSolutionManager::Instance()->AddUnstructuredSolutionFile(simulationId, kItem, variable->GetId(), {path},
                                                                      path, 0, f, 0.0, dims, IVector3D(1, 1, 1));
        }
        CSimulationManager::Instance()->SetTimeFollowed(ViewerId(), simulationId, true);
        CSimulationManager::Instance()->SetSimulationTime(ViewerId(), simulationId, 0.0);
        return true;
    }

    qint64 SimulationId() const { return block.SimulationId(); }
    qint64 ViewerId() const { return m_viewerId; }

    // Another file of the zone, registered for nothing; empty on failure.
    QString WriteZoneFile(const QVector<DVector3D> &points, const QVector<SUnsBoundary> &boundaries,
                          const QVector<SUnsField> &fields)
    {
        const QString path = m_dir.filePath(QStringLiteral("zone%1.cgns").arg(m_files++));
        return Write(path, points, boundaries, fields) ? path : QString();
    }

    CSurfaceBlockFixture block;
    QVector<qint64> variableIds;

private:
    static bool Write(const QString &path, const QVector<DVector3D> &points, const QVector<SUnsBoundary> &boundaries,
                      const QVector<SUnsField> &fields)
    {
        int fn = 0, B = 0, Z = 0, C = 0, S = 0;
        if (cg_open(QFile::encodeName(path).constData(), CG_MODE_WRITE, &fn) != 0)
            return false;
        cg_base_write(fn, "Base", 3, 3, &B);
        cgsize_t size[3] = {cgsize_t(points.size()), 1, 0};
        cg_zone_write(fn, B, "Zone", size, CGNS_ENUMV(Unstructured), &Z);
        std::vector<double> xyz[3];
        for (const DVector3D &p : points) {
            xyz[0].push_back(p.x);
            xyz[1].push_back(p.y);
            xyz[2].push_back(p.z);
        }
        const char *names[3] = {"CoordinateX", "CoordinateY", "CoordinateZ"};
        for (int a = 0; a < 3; ++a)
            cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), names[a], xyz[a].data(), &C);
        const cgsize_t tetra[4] = {1, 2, 3, 4};
        cg_section_write(fn, B, Z, "Cells", CGNS_ENUMV(TETRA_4), 1, 1, 0, tetra, &S);
        cgsize_t next = 2;
        for (const SUnsBoundary &boundary : boundaries) {
            std::vector<cgsize_t> connectivity;
            for (const QVector<qint64> &face : boundary.faces)
                for (const qint64 node : face)
                    connectivity.push_back(cgsize_t(node + 1));
            const cgsize_t first = next;
            const cgsize_t last = next + boundary.faces.size() - 1;
            const bool triangles = boundary.faces.first().size() == 3;
            cg_section_write(fn, B, Z, boundary.name.constData(),
                             triangles ? CGNS_ENUMV(TRI_3) : CGNS_ENUMV(QUAD_4), first, last, 0,
                             connectivity.data(), &S);
            int bc = 0;
            const cgsize_t range[2] = {first, last};
            cg_boco_write(fn, B, Z, boundary.name.constData(), CGNS_ENUMV(BCWall), CGNS_ENUMV(PointRange), 2, range,
                          &bc);
            cg_boco_gridlocation_write(fn, B, Z, bc, CGNS_ENUMV(FaceCenter));
            next = last + 1;
        }
        if (!fields.isEmpty()) {
            int solution = 0, field = 0;
            cg_sol_write(fn, B, Z, "FlowSolution", CGNS_ENUMV(Vertex), &solution);
            for (const SUnsField &f : fields)
                cg_field_write(fn, B, Z, solution, CGNS_ENUMV(RealDouble), qPrintable(f.name), f.values.constData(),
                               &field);
        }
        return cg_close(fn) == 0;
    }

    QTemporaryDir m_dir;
    qint64 m_viewerId = -1;
    int m_files = 0;
};

// The boundary drawable with its stages and arrays reachable, and with
// optional faces and coordinate access of the test's own.
class CTestBoundary : public CUnsBCDrawable
{
public:
    using CUnsBCDrawable::CUnsBCDrawable;
    using CUnsBCDrawable::BuildContours;
    using CUnsBCDrawable::BuildThresholds;
    using CUnsBCDrawable::BuildValues;

    const SSurfaceListArrays &A() const { return m_arrays; }
    SSurfaceListArrays &MutableArrays() { return m_arrays; }
    qint64 VerticesPerNode() const { return m_verticesPerNode; }
    bool GeometryFlag() const { return m_geometryUpToDate; }

    // Faces to use in place of the grid's list of this boundary.
    void OverrideFaces(const QVector<QVector<qint64>> &faces)
    {
        m_override = faces;
        m_useOverride = true;
    }
    // Hides the grid's coordinate arrays, so points are read one by one.
    void HideDirectArrays(bool hide) { m_hideArrays = hide; }
    // Throws from the parallel step once.
    void ThrowOnce() { m_throw = true; }
    // The kind's own boundary lookup, without this class's overrides.
    bool LookUpBoundary(double time, SFaceContext &context)
    {
        return CUnsBCDrawable::BuildFaceContext(time, context);
    }

    void PrepareInParallel() override
    {
        if (m_throw) {
            m_throw = false;
            throw std::runtime_error("failed on purpose");
        }
        CUnsBCDrawable::PrepareInParallel();
    }

protected:
    bool BuildFaceContext(double time, SFaceContext &context) override
    {
        const bool found = CUnsBCDrawable::BuildFaceContext(time, context);
        if (context.grid && m_hideArrays) {
            m_layer = std::make_unique<CPointOnlyGrid>(context.grid);
            m_heldInner = context.grid;
        }
        if (m_useOverride && context.grid) {
            context.polygons = &m_override;
            context.polygonCount = m_override.size();
            context.vertexCount = context.triangleCount = 0;
            for (const QVector<qint64> &face : m_override) {
                if (face.size() >= 3) {
                    context.vertexCount += face.size();
                    context.triangleCount += face.size() - 2;
                }
            }
        }
        if (m_layer && context.grid == m_heldInner)
            context.grid = m_layer.get();
        return found || (m_useOverride && context.grid);
    }

private:

    QVector<QVector<qint64>> m_override;
    bool m_useOverride = false;
    bool m_hideArrays = false;
    bool m_throw = false;
    std::unique_ptr<CGridLayer> m_layer;
    IGrid *m_heldInner = nullptr;
};
