#pragma once
// What the GL tests of a PLOT3D case in the program's window share: a
// two-block CGNS file written with the CGNS library and converted to a
// PLOT3D grid and Q pair by the CGNS tools, and the PLOT3D dialog as the
// analyse road sees it, describing those files.

#include "grid/gridfiledescriptor.h"
#include "modules/plot3d/plot3ddialoginterface.h"
#include "solution/solutionio/solutionfileprobe.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/oglpane.h"
#include "view/opengldrawer.h"

#include <QDialog>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <cgnslib.h>

#include <vector>

namespace Plot3DCase
{
constexpr int kNodes = 5;

// The PLOT3D dialog as the analyse road sees it: the grid and Q files
// described as the dialog describes chosen files.
class CDescribedFilesDialog : public QDialog, public IPlot3DDialog
{
public:
    CDescribedFilesDialog(const QString &grid, const QString &q)
    {
        const CSolutionFileProbe probe;
        m_grid = DescribeDataFile(grid, &probe);
        // Every block of the file chosen.
        QVector<qint64> blocks;
        for (qint64 b = 0; b < m_grid.GetInt64List(QStringLiteral("GridDimList"), {}).size() / 3; ++b)
            blocks.append(b);
        m_grid.SetInt64List(QStringLiteral("FileIndexList"), blocks, {});
        m_q = DescribeDataFile(q, &probe);
    }
    void SetSingleFiles(const QString &, const QVector<qint64> &, const QString &, const QStringList &,
                        const QList<QStringList> &, bool) override
    {
    }
    CDataPack GetGridRecord() const override { return m_grid; }
    CDataPack GetQRecord() const override { return m_q; }
    QList<CDataPack> GetFunctionRecords() const override { return {}; }
    bool IsReadTransient() const override { return false; }
    void PrepareDataFiles(const QStringList &, const QVector<qint64> &, const QStringList &, const QStringList &,
                          const QList<QStringList> &, bool) override
    {
    }
    void SetPreviousFiles(const QString &, const QString &) override {}
    QList<CDataPack> GetGridRecords() const override { return {m_grid}; }
    QList<CDataPack> GetQRecords() const override { return {m_q}; }
    bool IsFieldViewChosen() const override { return false; }
    SFieldViewRestart GetFieldViewRestart() const override { return {}; }
    QString GetFieldViewRestartPath() const override { return {}; }
    QString GetDisplayFilePath() const override { return {}; }
    bool IsNoDataRead() const override { return false; }

private:
    CDataPack m_grid;
    CDataPack m_q;
};

// Block 1 spans the unit cube, block 2 lies beside it; density base + x
// (1 + x unless told), no momentum, constant energy.
inline bool WriteCgns(const QString &path, double densityBase = 1.0)
{
    int fn = 0, base = 0;
    if (cg_open(QFile::encodeName(path).constData(), CG_MODE_WRITE, &fn) != 0 ||
        cg_base_write(fn, "Base", 3, 3, &base) != 0)
        return false;
    const qint64 n = qint64(kNodes) * kNodes * kNodes;
    for (int zone = 0; zone < 2; ++zone) {
        cgsize_t size[9] = {kNodes, kNodes, kNodes, kNodes - 1, kNodes - 1, kNodes - 1, 0, 0, 0};
        int z = 0, c = 0, s = 0, f = 0;
        const QByteArray name = QStringLiteral("Zone%1").arg(zone + 1).toLatin1();
        if (cg_zone_write(fn, base, name.constData(), size, CGNS_ENUMV(Structured), &z) != 0)
            return false;
        std::vector<double> xyz[3];
        for (auto &axis : xyz)
            axis.resize(size_t(n));
        for (qint64 p = 0; p < n; ++p) {
            xyz[0][size_t(p)] = 2.0 * zone + double(p % kNodes) / (kNodes - 1);
            xyz[1][size_t(p)] = double((p / kNodes) % kNodes) / (kNodes - 1);
            xyz[2][size_t(p)] = double(p / (kNodes * kNodes)) / (kNodes - 1);
        }
        static const char *const axes[3] = {"CoordinateX", "CoordinateY", "CoordinateZ"};
        for (int a = 0; a < 3; ++a) {
            if (cg_coord_write(fn, base, z, CGNS_ENUMV(RealDouble), axes[a], xyz[a].data(), &c) != 0)
                return false;
        }
        if (cg_sol_write(fn, base, z, "FlowSolution", CGNS_ENUMV(Vertex), &s) != 0)
            return false;
        static const char *const fields[5] = {"Density", "MomentumX", "MomentumY", "MomentumZ",
                                              "EnergyStagnationDensity"};
        for (int field = 0; field < 5; ++field) {
            std::vector<double> values(size_t(n), field == 4 ? 2.5 : 0.0);
            if (field == 0) {
                for (qint64 p = 0; p < n; ++p)
                    values[size_t(p)] = densityBase + xyz[0][size_t(p)];
            }
            if (cg_field_write(fn, base, z, s, CGNS_ENUMV(RealDouble), fields[field], values.data(), &f) != 0)
                return false;
        }
    }
    return cg_close(fn) == 0;
}

inline COglViewerPane *RealPane(IOglPane *pane)
{
    return dynamic_cast<COglViewerPane *>(pane);
}

// Shows the program's window at the size and waits until its 3-D view can
// draw; false when it never could.
inline bool ShowWithReadyView(CMainWindow &window, const QSize &size, int timeoutMs)
{
    window.resize(size);
    window.ShowRestored();
    if (!QTest::qWaitForWindowExposed(&window, 60000))
        return false;
    COglViewerPane *pane = RealPane(window.GetOglViewer(window.GetActivePaneId()));
    return pane && QTest::qWaitFor([pane] { return pane->GetView()->isValid(); }, timeoutMs);
}

// Writes flow.cgns (density densityBase + x) into the directory and converts
// it into flow.xyz and flow.q there; an empty text, or what went wrong. Empty
// paths without the CGNS tools: the caller skips.
inline QString WriteCase(const QString &directory, QString &grid, QString &q, double densityBase = 1.0)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("cgns_to_plot3d"));
    if (tool.isEmpty())
        return QString();
    const QString cgns = directory + QStringLiteral("/flow.cgns");
    if (!WriteCgns(cgns, densityBase))
        return QStringLiteral("the CGNS file could not be written");
    grid = directory + QStringLiteral("/flow.xyz");
    q = directory + QStringLiteral("/flow.q");
    QProcess convert;
    convert.start(tool, {QStringLiteral("-d"), cgns, grid, q});
    if (!convert.waitForFinished(60000) || convert.exitCode() != 0)
        return QString::fromLocal8Bit(convert.readAllStandardError());
    return QString();
}
} // namespace Plot3DCase
