// A transient PLOT3D case in the program's window: one grid and a series of
// three Q files (density 1 + x, 2 + x and 3 + x, written with the CGNS
// library and converted by the CGNS tools), opened through the module's
// analyse road with the series read as saved times. A block face shaded by
// density in grey over a fixed range; the time dock's Next button steps the
// view through the three moments, and each grabbed picture is another.

#include "../view/gltestsupport.h"
#include "glplot3dcase.h"

#include "app/processobjects.h"
#include "core/colormaps/colormap.h"
#include "core/colormaps/colormapnames.h"
#include "core/item.h"
#include "core/selectableinterface.h"
#include "core/services/preferences.h"
#include "frame/moduleregistry.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "modules/plot3d/plot3dmodule.h"
#include "modules/plot3d/plot3dmoduleregistration.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"
#include "ui/docks/surfacedatadock.h"
#include "ui/docks/timedock.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"
#include "view/opengldrawer.h"

#include <QAction>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

namespace
{
constexpr int kSeriesViewWaitMs = 60000;
// The saved times' codes, one a Q file.
const QVector<qint64> kSeriesCodes{100, 200, 300};

// The PLOT3D dialog with "read as a series" chosen and the three Q files
// listed with their codes.
class CQSeriesDialog : public Plot3DCase::CDescribedFilesDialog
{
public:
    CQSeriesDialog(const QString &grid, const QStringList &qFiles)
        : CDescribedFilesDialog(grid, qFiles.first()), m_qFiles(qFiles)
    {
    }
    // One grid for every moment.
    CDataPack GetGridRecord() const override
    {
        CDataPack record = CDescribedFilesDialog::GetGridRecord();
        record.SetBool(QStringLiteral("IsTransient"), false, true);
        return record;
    }
    QList<CDataPack> GetGridRecords() const override { return {GetGridRecord()}; }
    CDataPack GetQRecord() const override
    {
        CDataPack record = CDescribedFilesDialog::GetQRecord();
        record.SetBool(QStringLiteral("IsTransient"), true, true);
        record.SetStringList(QStringLiteral("TransientFileList"), m_qFiles, QStringList());
        record.SetInt64List(QStringLiteral("TransientTimeCodeList"), kSeriesCodes, QVector<qint64>());
        return record;
    }
    QList<CDataPack> GetQRecords() const override { return {GetQRecord()}; }
    bool IsReadTransient() const override { return true; }

private:
    QStringList m_qFiles;
};

// The grey level at the middle of the picture.
int MiddleGrey(const QImage &image)
{
    return qGray(image.pixel(image.width() / 2, image.height() / 2));
}
} // namespace

class TestGlPlot3DTimeSeries : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void timeDockStepsThroughTheSeries();

private:
    QImage Picture();

    QTemporaryDir m_dir;
    QTemporaryDir m_settingsDir;
    QString m_grid;
    QStringList m_qFiles;
    std::unique_ptr<CMainWindow> m_window;
    ModuleMaker m_previousMaker;
};

void TestGlPlot3DTimeSeries::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the GL tests need an X display");
    ConstructProcessObjects();
    InitializeUiResources();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    CPreferences::Instance()->ApplyDisplayPreferences();

    // The same grid in each folder; the first one's is used.
    for (int n = 0; n < kSeriesCodes.size(); ++n) {
        const QString folder = m_dir.filePath(QStringLiteral("t%1").arg(n + 1));
        QVERIFY(QDir().mkpath(folder));
        QString grid;
        QString q;
        const QString failure = Plot3DCase::WriteCase(folder, grid, q, 1.0 + n);
        if (grid.isEmpty() && failure.isEmpty())
            QSKIP("The CGNS conversion tools (cgns-convert) are not installed");
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        if (m_grid.isEmpty())
            m_grid = grid;
        m_qFiles.append(q);
    }

    m_previousMaker = InstallModuleMaker(&Plot3DModuleRegistration::MakeModule);
    m_window = std::make_unique<CMainWindow>();
    m_window->resize(1270, 1000);
    m_window->ShowRestored();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), 60000));
    IOglPane *pane = m_window->GetOglViewer(m_window->GetActivePaneId());
    QVERIFY(Plot3DCase::RealPane(pane));
    QVERIFY(QTest::qWaitFor([pane] { return Plot3DCase::RealPane(pane)->GetView()->isValid(); },
                            kSeriesViewWaitMs));
}

void TestGlPlot3DTimeSeries::cleanupTestCase()
{
    m_window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    InstallModuleMaker(m_previousMaker);
}

QImage TestGlPlot3DTimeSeries::Picture()
{
    COglViewerPane *pane = Plot3DCase::RealPane(m_window->GetOglViewer(m_window->GetActivePaneId()));
    QImage image;
    pane->GetView()->RenderImage(image, 1.0, 0, false, false, false);
    return image.convertToFormat(QImage::Format_RGB32);
}

void TestGlPlot3DTimeSeries::timeDockStepsThroughTheSeries()
{
    auto *module = dynamic_cast<CPlot3DModule *>(FindModuleById(GetModuleRegistry(), 1));
    QVERIFY(module);
    const QString grid = m_grid;
    const QStringList qFiles = m_qFiles;
    DialogFactories::Register(QLatin1String(kPlot3DDialogName), [grid, qFiles](QWidget *) {
        return std::unique_ptr<QDialog>(new CQSeriesDialog(grid, qFiles));
    });
    CScriptedDialogRunner runner;
    CDialogRunnerScope scope(&runner);
    runner.QueueDialog([](QDialog &) { return int(QDialog::Accepted); });

    const qint64 viewer = m_window->GetActiveViewerId();
    const qint64 id = module->OpenSolutionDirectory(QString(), -1);
    DialogFactories::Register(QLatin1String(kPlot3DDialogName), DialogFactory());
    QVERIFY(id > 0);
    CSimulationManager *simulations = CSimulationManager::Instance();
    simulations->SetActiveSimulation(viewer, id);
    m_window->SlotActiveSimulationChanged();
    auto *simulation = dynamic_cast<CPlot3DSimulation *>(simulations->GetSimulation(id));
    QVERIFY(simulation);
    QCOMPARE(simulation->GetTimeStepCount(), qint64(kSeriesCodes.size()));
    QCOMPARE(simulations->GetSimulationTime(viewer, id, false), 100.0);

    // The docks open beside the view after the load's fit: the view is
    // fitted to what they leave it, the whole model in view, clear of its
    // edges and filling it but for the fit's margin.
    auto *timeDock = static_cast<CTimeDock *>(m_window->GetMainDock(CMainWindow::Dock_Time));
    QVERIFY(QTest::qWaitFor([timeDock] { return timeDock->isVisible(); }, kSeriesViewWaitMs));
    COpenGLDrawer *view = Plot3DCase::RealPane(m_window->GetOglViewer(m_window->GetActivePaneId()))->GetView();
    QCoreApplication::processEvents();
    QVERIFY(QTest::qWaitFor([view] { return view->GetCamera().GetWidgetWidth() == view->width(); },
                            kSeriesViewWaitMs));
    QRect shown;
    for (ISelectable *s : CSelectableManager::Instance()->GetSelectables(viewer, id, -1, false)) {
        for (IDrawable *drawable : s->GetDrawables(false)) {
            const DVector3D min = drawable->GetBoundsMin();
            const DVector3D max = drawable->GetBoundsMax();
            if (!drawable->IsVisible() || min.x > max.x)
                continue;
            for (int corner = 0; corner < 8; ++corner) {
                const DVector3D p((corner & 1) ? max.x : min.x, (corner & 2) ? max.y : min.y,
                                  (corner & 4) ? max.z : min.z);
                const QPoint at = view->ProjectToScreen(p);
                shown = shown.united(QRect(at, QSize(1, 1)));
            }
        }
    }
    QVERIFY(!shown.isEmpty());
    QVERIFY2(view->rect().adjusted(2, 2, -2, -2).contains(shown),
             qPrintable(QStringLiteral("the model spans pixels %1..%2 x %3..%4 of a view %5 x %6")
                            .arg(shown.left())
                            .arg(shown.right())
                            .arg(shown.top())
                            .arg(shown.bottom())
                            .arg(view->width())
                            .arg(view->height())));
    QVERIFY2(shown.width() >= 0.85 * view->width() || shown.height() >= 0.85 * view->height(),
             qPrintable(QStringLiteral("the model fills %1 x %2 pixels of a view %3 x %4")
                            .arg(shown.width())
                            .arg(shown.height())
                            .arg(view->width())
                            .arg(view->height())));

    // Block 1's K-minimum face as a surface, shaded by density in grey over
    // a range that holds every moment's values.
    CSelectableManager *selectables = CSelectableManager::Instance();
    const QList<CItem *> blocks = simulation->GetItemsOfKind(0);
    QCOMPARE(blocks.size(), 2);
    const SelectableList face = selectables->GetSelectablesOfSubItem(viewer, id, blocks.at(0)->GetItemId(), 16);
    QCOMPARE(face.size(), 1);
    selectables->SetSelected(viewer, id, face);
    module->UpdateActions(viewer, id);
    QVERIFY(module->CreateSurfaceAction()->isEnabled());
    module->CreateSurfaceAction()->trigger();
    const SelectableList created = selectables->GetSelectedSelectables(viewer, id, -1);
    QCOMPARE(created.size(), 1);
    static_cast<CSurfaceDataDock *>(m_window->GetMainDock(CMainWindow::Dock_Surface))->CloseDock();
    QCoreApplication::processEvents();
    for (ISelectable *s : selectables->GetSelectables(viewer, id, 16 | 8, false))
        s->SetVisible(false, false);
    m_window->ApplyDisplayTypeToSelection(2);
    CVariableManager *variables = CVariableManager::Instance();
    m_window->ApplyFunctionToSelection(CMainWindow::Function_Scalar,
                                       variables->FindVariable(id, QStringLiteral("R"), VariableLocation_Vertex));
    SColormap gray;
    gray.index = qint32(GetColormapNames().indexOf(QStringLiteral("GRAY")));
    QVERIFY(gray.index >= 0);
    gray.SetRange(qMakePair(1.0, 4.0));
    m_window->ApplyColormapToSelection(gray);
    COglViewerPane *pane = Plot3DCase::RealPane(m_window->GetOglViewer(m_window->GetActivePaneId()));
    pane->GetView()->FitSelectables(created);
    selectables->SetSelected(viewer, id, {});

    // The dock, bound to the pair when the series was read, shows it from
    // its first moment.
    auto *dock = static_cast<CTimeDock *>(m_window->GetMainDock(CMainWindow::Dock_Time));
    QVERIFY(dock->isEnabled());
    QCOMPARE(dock->GetUnit(), qint64(CTimeDock::Unit_Index));
    auto *next = dock->findChild<QPushButton *>(QStringLiteral("m_pForwardB"));
    QVERIFY(next);
    QVERIFY(next->isEnabled());

    // The view beside the dock, without the face.
    created.first()->SetVisible(false, false);
    m_window->UpdateViewer(viewer, true, true);
    const QImage background = Picture();
    created.first()->SetVisible(true, false);
    m_window->UpdateViewer(viewer, true, true);
    QList<QImage> pictures{Picture()};
    QList<double> times{simulations->GetSimulationTime(viewer, id, false)};
    for (int step = 1; step < kSeriesCodes.size(); ++step) {
        QTest::mouseClick(next, Qt::LeftButton);
        QCoreApplication::processEvents();
        times.append(simulations->GetSimulationTime(viewer, id, false));
        pictures.append(Picture());
    }
    QCOMPARE(times, (QList<double>{100.0, 200.0, 300.0}));
    for (int n = 0; n < pictures.size(); ++n) {
        QVERIFY(!pictures.at(n).isNull());
        QCOMPARE(pictures.at(n).size(), background.size());
        QVERIFY2(pictures.at(n) != background, qPrintable(QStringLiteral("moment %1 shows nothing").arg(n + 1)));
    }
    QVERIFY(pictures.at(0) != pictures.at(1));
    QVERIFY(pictures.at(1) != pictures.at(2));
    QVERIFY(pictures.at(0) != pictures.at(2));
    // Denser at each later moment: lighter grey in the middle of the face.
    const int first = MiddleGrey(pictures.at(0));
    const int second = MiddleGrey(pictures.at(1));
    const int third = MiddleGrey(pictures.at(2));
    QVERIFY2(first + 20 < second && second + 20 < third,
             qPrintable(QStringLiteral("%1 %2 %3").arg(first).arg(second).arg(third)));

    // Next at the last moment wraps to the first: the first picture again.
    QTest::mouseClick(next, Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(simulations->GetSimulationTime(viewer, id, false), 100.0);
    QCOMPARE(Picture(), pictures.at(0));
}

VORNA_GL_TEST_MAIN(TestGlPlot3DTimeSeries)
#include "tst_gl_plot3d_timeseries.moc"
