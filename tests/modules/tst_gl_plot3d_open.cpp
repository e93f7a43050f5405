// End to end in the program's window: a two-block CGNS file converted to a
// PLOT3D grid and Q pair by the CGNS tools, opened through the module's
// analyse road, a block's K-minimum face shown shaded by density in grey,
// saved, closed and reopened through the display file written at close: the
// same picture.

#include "../view/gltestsupport.h"

#include "app/processobjects.h"
#include "core/colormaps/colormap.h"
#include "core/colormaps/colormapnames.h"
#include "core/item.h"
#include "core/selectableinterface.h"
#include "core/services/preferences.h"
#include "frame/moduleregistry.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "grid/gridfiledescriptor.h"
#include "modules/plot3d/plot3dmodule.h"
#include "modules/plot3d/plot3dmoduleregistration.h"
#include "modules/plot3d/plot3ddialoginterface.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "solution/solutionio/solutionfileprobe.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/dialogs/listdialoginterface.h"
#include "ui/docks/surfacedatadock.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"
#include "view/opengldrawer.h"

#include <QAction>
#include <QDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cgnslib.h>

#include <vector>

namespace
{
constexpr int kTimeoutMs = 30000;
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

// The list of display files: the first row (the newest file) chosen.
class CFirstRowListDialog : public QDialog, public IListDialog
{
public:
    explicit CFirstRowListDialog(QStringList &offered) : m_offered(offered) {}
    void SetHeaderLabel(const QString &) override {}
    void SetSelectionMode(int) override {}
    void SetRows(const QStringList &, int, bool) override {}
    void SetCancelText(const QString &) override {}
    void SetRowsWithCurrent(QStringList &paths, QStringList &, const QString &) override { m_offered = paths; }
    void SelectRows(const QVector<int> &) override {}
    QVector<int> GetSelectedRows() const override { return {0}; }

private:
    QStringList &m_offered;
};

// Block 1 spans the unit cube, block 2 lies beside it; density 1 + x, no
// momentum, constant energy.
bool WriteCgns(const QString &path)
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
                    values[size_t(p)] = 1.0 + xyz[0][size_t(p)];
            }
            if (cg_field_write(fn, base, z, s, CGNS_ENUMV(RealDouble), fields[field], values.data(), &f) != 0)
                return false;
        }
    }
    return cg_close(fn) == 0;
}

COglViewerPane *RealPane(IOglPane *pane)
{
    return dynamic_cast<COglViewerPane *>(pane);
}

// The pixels where the picture differs from the background alone.
QImage Footprint(const QImage &picture, const QImage &background)
{
    QImage mask(picture.size(), QImage::Format_Mono);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            mask.setPixel(x, y, picture.pixel(x, y) != background.pixel(x, y) ? 1 : 0);
    }
    return mask;
}

int Grey(const QImage &image, int x, int y)
{
    return qGray(image.pixel(x, y));
}
} // namespace

class TestGlPlot3DOpen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void analyseShowSaveAndReopen();

private:
    // The active pane's picture.
    QImage Picture();

    QTemporaryDir m_dir;
    QTemporaryDir m_settingsDir;
    QString m_grid;
    QString m_q;
    std::unique_ptr<CMainWindow> m_window;
    ModuleMaker m_previousMaker;
};

void TestGlPlot3DOpen::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the GL tests need an X display");
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("cgns_to_plot3d"));
    if (tool.isEmpty())
        QSKIP("The CGNS conversion tools (cgns-convert) are not installed");
    // The program's document host, which gives items their selectables.
    ConstructProcessObjects();
    InitializeUiResources();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    CPreferences::Instance()->ApplyDisplayPreferences();

    const QString cgns = m_dir.filePath(QStringLiteral("flow.cgns"));
    QVERIFY(WriteCgns(cgns));
    m_grid = m_dir.filePath(QStringLiteral("flow.xyz"));
    m_q = m_dir.filePath(QStringLiteral("flow.q"));
    QProcess convert;
    convert.start(tool, {QStringLiteral("-d"), cgns, m_grid, m_q});
    QVERIFY(convert.waitForFinished(60000));
    QVERIFY2(convert.exitCode() == 0, convert.readAllStandardError().constData());

    m_previousMaker = InstallModuleMaker(&Plot3DModuleRegistration::MakeModule);
    m_window = std::make_unique<CMainWindow>();
    m_window->resize(800, 600);
    m_window->ShowRestored();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    IOglPane *pane = m_window->GetOglViewer(m_window->GetActivePaneId());
    QVERIFY(RealPane(pane));
    QVERIFY(QTest::qWaitFor([pane] { return RealPane(pane)->GetView()->isValid(); }, kTimeoutMs));
}

void TestGlPlot3DOpen::cleanupTestCase()
{
    m_window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    InstallModuleMaker(m_previousMaker);
}

QImage TestGlPlot3DOpen::Picture()
{
    COglViewerPane *pane = RealPane(m_window->GetOglViewer(m_window->GetActivePaneId()));
    QImage image;
    pane->GetView()->RenderImage(image, 1.0, 0, false, false, false);
    return image.convertToFormat(QImage::Format_RGB32);
}

void TestGlPlot3DOpen::analyseShowSaveAndReopen()
{
    auto *module = dynamic_cast<CPlot3DModule *>(FindModuleById(GetModuleRegistry(), 1));
    QVERIFY(module);
    const QString grid = m_grid;
    const QString q = m_q;
    DialogFactories::Register(QLatin1String(kPlot3DDialogName), [grid, q](QWidget *) {
        return std::unique_ptr<QDialog>(new CDescribedFilesDialog(grid, q));
    });
    CScriptedDialogRunner runner;
    CDialogRunnerScope scope(&runner);
    runner.QueueDialog([](QDialog &) { return int(QDialog::Accepted); });

    const qint64 viewer = m_window->GetActiveViewerId();
    const QImage background = Picture();
    const qint64 id = module->OpenSolutionDirectory(QString(), -1);
    QVERIFY(id > 0);
    CSimulationManager::Instance()->SetActiveSimulation(viewer, id);
    m_window->SlotActiveSimulationChanged();
    auto *simulation = dynamic_cast<CPlot3DSimulation *>(CSimulationManager::Instance()->GetSimulation(id));
    QVERIFY(simulation);
    const QList<CItem *> blocks = simulation->GetItemsOfKind(0);
    QCOMPARE(blocks.size(), 2);
    QCOMPARE(blocks.at(0)->GetNamePart(0), QStringLiteral("Block 1"));
    QCOMPARE(blocks.at(1)->GetNamePart(0), QStringLiteral("Block 2"));
    CVariableManager *variables = CVariableManager::Instance();
    for (const char *name : {"R", "RU", "RV", "RW", "RE"})
        QVERIFY2(variables->FindVariable(id, QLatin1String(name), VariableLocation_Vertex) != -1, name);

    // Block 1's K-minimum face as a surface, shaded by density in grey.
    CSelectableManager *selectables = CSelectableManager::Instance();
    const SelectableList firstBlock = selectables->GetSelectablesOfSubItem(viewer, id, blocks.at(0)->GetItemId(), 16);
    QCOMPARE(firstBlock.size(), 1);
    selectables->SetSelected(viewer, id, firstBlock);
    QCOMPARE(selectables->GetSelectedSelectables(viewer, id, -1), firstBlock);
    module->UpdateActions(viewer, id);
    QVERIFY(module->CreateSurfaceAction()->isEnabled());
    module->CreateSurfaceAction()->trigger();
    const SelectableList created = selectables->GetSelectedSelectables(viewer, id, -1);
    QCOMPARE(created.size(), 1);
    QCOMPARE(created.first()->GetMask(), qint64(1));
    // The new surface opens in its dock; closed again, the view has its width back.
    auto *surfaceDock = static_cast<CSurfaceDataDock *>(m_window->GetMainDock(CMainWindow::Dock_Surface));
    QVERIFY(surfaceDock->isVisible());
    QCOMPARE(surfaceDock->GetCurrent().object, created.first());
    surfaceDock->CloseDock();
    QCoreApplication::processEvents();
    // Nothing else is drawn: the blocks' own outlines would cover the square.
    for (ISelectable *s : selectables->GetSelectables(viewer, id, 16 | 8, false))
        s->SetVisible(false, false);
    m_window->ApplyDisplayTypeToSelection(2);
    m_window->ApplyFunctionToSelection(CMainWindow::Function_Scalar,
                                       variables->FindVariable(id, QStringLiteral("R"), VariableLocation_Vertex));
    SColormap gray;
    gray.index = qint32(GetColormapNames().indexOf(QStringLiteral("GRAY")));
    QVERIFY(gray.index >= 0);
    gray.SetRange(CSelectableManager::GetValueRange(created, true));
    m_window->ApplyColormapToSelection(gray);
    COglViewerPane *pane = RealPane(m_window->GetOglViewer(m_window->GetActivePaneId()));
    pane->GetView()->FitSelectables(created);
    // Unselected, so that no highlight tints the grey.
    selectables->SetSelected(viewer, id, {});

    const QImage first = Picture();
    QVERIFY(!first.isNull());
    QCOMPARE(first.size(), background.size());
    const int row = first.height() / 2;
    int left = -1;
    int right = -1;
    for (int x = 0; x < first.width(); ++x) {
        if (first.pixel(x, row) != background.pixel(x, row)) {
            if (left < 0)
                left = x;
            right = x;
        }
    }
    QVERIFY2(left > 0 && right < first.width() - 1 && right > left, "the background shows beside the square");
    const int span = right - left;
    QVERIFY(Grey(first, left + span / 8, row) + 40 < Grey(first, right - span / 8, row));
    QVERIFY(Grey(first, left + span / 4, row) <= Grey(first, left + span / 2, row));

    const QString path = m_dir.filePath(QStringLiteral("shown.vorna"));
    QVERIFY(module->SaveSimulation(path, id));
    CSimulationManager::Instance()->CloseSimulationInViewer(id, viewer);
    m_window->SlotActiveSimulationChanged();
    m_window->UpdateViewer(-1, true, true);
    // The closed simulation's selectables go at the next turn of the event
    // loop, as they would between a user's close and open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCOMPARE(Picture(), background);

    // Closing wrote a display file beside the data; reopening offers it
    // first and applies it.
    QStringList offered;
    DialogFactories::Register(QLatin1String(kListDialogName), [&offered](QWidget *) {
        return std::unique_ptr<QDialog>(new CFirstRowListDialog(offered));
    });
    runner.QueueDialog([](QDialog &) { return int(QDialog::Accepted); });
    const qint64 reopened = module->OpenSimulation(path, -1);
    DialogFactories::Register(QLatin1String(kListDialogName), DialogFactory());
    QVERIFY(reopened > 0);
    QCOMPARE(offered.size(), 1);
    QVERIFY(offered.first().endsWith(QLatin1String(".disp")));
    CSimulationManager::Instance()->SetActiveSimulation(viewer, reopened);
    m_window->SlotActiveSimulationChanged();
    // The file's camera and the surface's look: the same pixels again.
    const QImage reopenedPicture = Picture();
    QCOMPARE(Footprint(reopenedPicture, background), Footprint(first, background));
    QCOMPARE(reopenedPicture, first);
    DialogFactories::Register(QLatin1String(kPlot3DDialogName), DialogFactory());
}

VORNA_GL_TEST_MAIN(TestGlPlot3DOpen)
#include "tst_gl_plot3d_open.moc"
