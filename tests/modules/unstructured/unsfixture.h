#pragma once
// What the tests of unstructured blocks and simulations share: unstructured
// CGNS files written with the CGNS library (one tetrahedron per zone, so the
// zone has a cell, and a face section and boundary condition per boundary,
// in the order given), Star-CD text grids laid out by hand, and an
// environment with the frame's document host, a main window that logs
// redraws and a scripted prompt service.

#include "../../frame/doubles/mainwindowdoubles.h"

#include "core/datapack.h"
#include "core/prompt.h"
#include "frame/framedocumenthost.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "grid/cgnsunsgrid.h"
#include "grid/gridmanager.h"
#include "grid/igrid.h"
#include "modules/unstructured/unsblock.h"
#include "modules/unstructured/unstructuredgridunder.h"
#include "selectables/planeintersectorgrid.h"
#include "selectables/itemselectable.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QtTest>
#include <QVector>

#include <cgnslib.h>

#include <vector>

namespace UnsFixture
{
struct SBoundary
{
    QByteArray name;
    // Faces of three or four nodes (0-based ids); all of one size.
    QVector<QVector<qint64>> faces;
};

struct SZone
{
    QByteArray name;
    QVector<DVector3D> points;
    QVector<SBoundary> boundaries;
};

// The corners of the box [0, 2] x [0, 3] x [0, 1], bottom first.
inline QVector<DVector3D> BoxPoints()
{
    return {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {0, 3, 0}, {0, 0, 1}, {2, 0, 1}, {2, 3, 1}, {0, 3, 1}};
}

// The box with three boundaries stored "wall" (bottom), "inlet" (top),
// "side" (x = 0): not in name order.
inline SZone BoxZone(const QByteArray &name = QByteArrayLiteral("Box"))
{
    SZone zone;
    zone.name = name;
    zone.points = BoxPoints();
    zone.boundaries = {{"wall", {{0, 1, 2, 3}}}, {"inlet", {{4, 5, 6, 7}}}, {"side", {{0, 3, 7, 4}}}};
    return zone;
}

// One zone of base: its coordinates, one tetrahedron and a face section
// and a boundary condition per boundary.
inline bool WriteCgnsZone(int fn, int base, const SZone &zone)
{
    int z = 0;
    int c = 0;
    int s = 0;
    cgsize_t size[3] = {cgsize_t(zone.points.size()), 1, 0};
    bool ok = cg_zone_write(fn, base, zone.name.constData(), size, CGNS_ENUMV(Unstructured), &z) == 0;
    std::vector<double> xyz[3];
    for (const DVector3D &p : zone.points) {
        xyz[0].push_back(p.x);
        xyz[1].push_back(p.y);
        xyz[2].push_back(p.z);
    }
    const char *names[3] = {"CoordinateX", "CoordinateY", "CoordinateZ"};
    for (int a = 0; a < 3; ++a)
        ok = ok && cg_coord_write(fn, base, z, CGNS_ENUMV(RealDouble), names[a], xyz[a].data(), &c) == 0;
    const cgsize_t tetra[4] = {1, 2, 4, 5};
    ok = ok && cg_section_write(fn, base, z, "Cells", CGNS_ENUMV(TETRA_4), 1, 1, 0, tetra, &s) == 0;
    cgsize_t next = 2;
    for (const SBoundary &boundary : zone.boundaries) {
        std::vector<cgsize_t> connectivity;
        for (const QVector<qint64> &face : boundary.faces)
            for (const qint64 node : face)
                connectivity.push_back(cgsize_t(node + 1));
        const cgsize_t first = next;
        const cgsize_t last = next + boundary.faces.size() - 1;
        const bool triangles = boundary.faces.first().size() == 3;
        ok = ok && cg_section_write(fn, base, z, boundary.name.constData(),
                                    triangles ? CGNS_ENUMV(TRI_3) : CGNS_ENUMV(QUAD_4), first, last, 0,
                                    connectivity.data(), &s) == 0;
        int bc = 0;
        const cgsize_t range[2] = {first, last};
        ok = ok && cg_boco_write(fn, base, z, boundary.name.constData(), CGNS_ENUMV(BCWall), CGNS_ENUMV(PointRange),
                                 2, range, &bc) == 0;
        ok = ok && cg_boco_gridlocation_write(fn, base, z, bc, CGNS_ENUMV(FaceCenter)) == 0;
        next = last + 1;
    }
    return ok;
}

// The zones in base "Base", then each list of laterBases in a base of its
// own ("Base2", ...).
inline bool WriteCgns(const QString &path, const QVector<SZone> &zones,
                      const QVector<QVector<SZone>> &laterBases = {})
{
    int fn = 0;
    if (cg_open(QFile::encodeName(path).constData(), CG_MODE_WRITE, &fn) != 0)
        return false;
    QVector<QVector<SZone>> bases{zones};
    bases += laterBases;
    bool ok = true;
    for (int b = 0; b < bases.size(); ++b) {
        int base = 0;
        const QByteArray name = b == 0 ? QByteArrayLiteral("Base") : "Base" + QByteArray::number(b + 1);
        ok = ok && cg_base_write(fn, name.constData(), 3, 3, &base) == 0;
        for (const SZone &zone : bases.at(b))
            ok = ok && WriteCgnsZone(fn, base, zone);
    }
    return cg_close(fn) == 0 && ok;
}

inline bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A Star-CD grid of the box: its vertex file at vrtPath and the boundary
// file beside it, boundaries "bottom", "top", four "sides" faces, and
// "empty", whose one face names vertices the file does not have.
inline bool WriteStarCD(const QString &vrtPath)
{
    QByteArray vertices;
    const QVector<DVector3D> points = BoxPoints();
    for (int v = 0; v < points.size(); ++v) {
        QByteArray line = QByteArray::number(v + 1).rightJustified(15, ' ');
        for (double value : {points[v].x, points[v].y, points[v].z})
            line += QByteArray::number(value, 'f', 6).rightJustified(16, ' ');
        vertices += line + '\n';
    }
    const QByteArray boundaries = "       1        1        4        3        2    1    0 bottom\n"
                                  "       2        5        6        7        8    1    0 top\n"
                                  "       3        1        2        6        5    1    0 sides\n"
                                  "       4        2        3        7        6    1    0 sides\n"
                                  "       5        3        4        8        7    1    0 sides\n"
                                  "       6        4        1        5        8    1    0 sides\n"
                                  "       7       90       91       92       93    1    0 empty\n";
    QString bndPath = vrtPath;
    bndPath.replace(QStringLiteral(".vrt"), QStringLiteral(".bnd"));
    // Qualified: a global WriteBytes of another fixture would be found too.
    return UnsFixture::WriteBytes(vrtPath, vertices) && UnsFixture::WriteBytes(bndPath, boundaries);
}

// Gives every "Table" entry of a solver record a start point at the origin,
// for tests of something else: the record's own table is a ray without a
// point, which every export of the input file warns about.
inline void GiveTablesAStartPoint(CDataPack &record)
{
    for (qint64 id : record.GetSubPackIds(QStringLiteral("Table"))) {
        for (const char *axis : {"X", "Y", "Z"})
            record.SetBool(QStringLiteral("Table.%1.ExistStartingPoint%2").arg(id).arg(QLatin1String(axis)), true,
                           false);
    }
}

// The frame's document host with real item selectables, a main window that
// logs redraws and a scripted prompt service, for the life of a test case.
class CEnvironment
{
public:
    CEnvironment()
    {
        host.SetItemSelectableFactory(&CItemSelectable::CreateRegistered);
        DocumentHost::Install(&host);
        CWidgetManager::Instance()->RegisterWidget(&window, CWidgetManager::Widget_MainWindow);
        Prompt::Install(&prompt);
    }
    ~CEnvironment() { Prompt::Install(nullptr); }
    CEnvironment(const CEnvironment &) = delete;
    CEnvironment &operator=(const CEnvironment &) = delete;

    CFrameDocumentHost host;
    CUpdateLogWindow window;
    CScriptedPromptService prompt;
};

// Shows the simulation (taken over) in the viewers; removing the viewers
// closes it.
class CShown
{
public:
    CShown(ISimulation *simulation, const QList<qint64> &viewers) : m_viewers(viewers)
    {
        CSimulationManager *manager = CSimulationManager::Instance();
        m_simulationId = manager->AddSimulation(simulation, viewers.first());
        for (int n = 1; n < viewers.size(); ++n)
            manager->AddSimulationToViewer(m_simulationId, viewers.at(n), -1);
    }
    ~CShown()
    {
        for (qint64 viewer : qAsConst(m_viewers))
            CSimulationManager::Instance()->RemoveViewer(viewer);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    CShown(const CShown &) = delete;
    CShown &operator=(const CShown &) = delete;

    qint64 SimulationId() const { return m_simulationId; }

private:
    QList<qint64> m_viewers;
    qint64 m_simulationId = -1;
};

// Whether the block's grid has its points in memory.
inline bool IsGridLoaded(const CUnsBlock &block)
{
    HeldGrid grid(CGridManager::Instance()->GetGrid(block.GetSimulationId(), block.GetItemId(), -1, -1.0));
    auto *cgns = dynamic_cast<CGridCGNS *>(UnstructuredGridUnder(grid.get()));
    return cgns && cgns->LoadedPointCount() > 0;
}

// "file#block" of the grid registered for the block, empty without one.
inline QString RegisteredGrid(const CUnsBlock *block)
{
    HeldGrid grid(CGridManager::Instance()->GetGrid(block->GetSimulationId(), block->GetItemId(),
                                                    block->GetSecondaryKey(), -1.0));
    return grid ? QStringLiteral("%1#%2").arg(grid->GetName()).arg(grid->GetBlockIndex()) : QString();
}

// Line edits with a clear button fade it in or out; each fade frees itself
// only at its end, so a test waits for them before the widget goes.
inline void WaitForClearButtonFades(const QWidget *widget)
{
    for (const QLineEdit *edit : widget->findChildren<QLineEdit *>()) {
        const bool shown = !edit->text().isEmpty();
        for (const QObject *child : edit->children()) {
            if (child->property("opacity").isValid())
                QTRY_COMPARE_WITH_TIMEOUT(child->property("opacity").toDouble(), shown ? 1.0 : 0.0, 60000);
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline CSelectableManager *Registry()
{
    return CSelectableManager::Instance();
}
} // namespace UnsFixture
