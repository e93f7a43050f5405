// End to end in the program's window: a two-block CGNS file converted to a
// PLOT3D grid and Q pair by the CGNS tools, opened through the module's
// analyse road, a block's K-minimum face shown shaded by density in grey,
// saved, closed and reopened through the display file written at close: the
// same picture.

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
#include "modules/plot3d/plot3ddialoginterface.h"
#include "modules/plot3d/plot3dsimulation.h"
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
#include <QTemporaryDir>

namespace
{
// Checks the open, show, save, close and reopen cycle by comparing rendered pictures pixel by
// pixel. The empty view is rendered first as the background; the shaded surface, the view after
// closing and the reopened view are then compared with it or with the surface's first picture.
// Dialogs registered with DialogFactories and answered by a scripted runner take the user's place
// in both openings, so each factory and each queued answer has to be in place before the call that
// needs it. Set-up makes the data and the window, and the single test function runs the whole
// cycle because each step builds on the state left by the one before.
constexpr int kTimeoutMs = 60000;
using Plot3DCase::CDescribedFilesDialog;
using Plot3DCase::RealPane;

// The list of display files: the first row (the newest file) chosen.
class CFirstRowListDialog : public QDialog, public IListDialog
{
public:
    // Keeps a reference, not a copy: the caller's list has to outlive the dialog, and it still
    // holds the offered paths after the dialog is destroyed.
    explicit CFirstRowListDialog(QStringList &offered) : m_offered(offered) {}
    void SetHeaderLabel(const QString &) override {}
    void SetSelectionMode(int) override {}
    void SetRows(const QStringList &, int, bool) override {}
    void SetCancelText(const QString &) override {}
    void SetRowsWithCurrent(QStringList &, QStringList &, const QString &) override {}
    void SetFileRows(const QStringList &paths, const QStringList &, const QStringList &, int) override
    {
        m_offered = paths;
    }
    void SelectRows(const QVector<int> &) override {}
    // Row 0 is returned whatever was offered, so the test checks the number of offered files
    // itself.
    QVector<int> GetSelectedRows() const override { return {0}; }

private:
    QStringList &m_offered;
};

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

// Brightness from 0 to 255, weighted over the three channels by qGray.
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

    // Holds the converted pair and later the saved simulation. It is removed with the test object,
    // so the files are still there for the reopening.
    QTemporaryDir m_dir;
    QTemporaryDir m_settingsDir;
    QString m_grid;
    QString m_q;
    // Held by pointer so that clean-up can destroy the window at a chosen moment, before the
    // module maker is put back.
    std::unique_ptr<CMainWindow> m_window;
    ModuleMaker m_previousMaker;
};

void TestGlPlot3DOpen::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the GL tests need an X display");
    // The program's document host, which gives items their selectables.
    ConstructProcessObjects();
    InitializeUiResources();
    // Only QSettings objects created after this call use the new path, so it comes before the
    // preferences are applied and the window is built. The user's own settings stay out of the
    // test.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    CPreferences::Instance()->ApplyDisplayPreferences();

    const QString failure = Plot3DCase::WriteCase(m_dir.path(), m_grid, m_q);
    // An empty grid path with no failure text means the tools are absent, which skips the test; a
    // failure text means the conversion went wrong, which fails it.
    if (m_grid.isEmpty() && failure.isEmpty())
        QSKIP("The CGNS conversion tools (cgns-convert) are not installed");
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    m_previousMaker = InstallModuleMaker(&Plot3DModuleRegistration::MakeModule);
    m_window = std::make_unique<CMainWindow>();
    m_window->resize(800, 600);
    m_window->ShowRestored();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), 60000));
    IOglPane *pane = m_window->GetOglViewer(m_window->GetActivePaneId());
    QVERIFY(RealPane(pane));
    // An exposed window does not yet mean a ready GL view, so the view is polled until it is
    // valid; the pictures depend on it.
    QVERIFY(QTest::qWaitFor([pane] { return RealPane(pane)->GetView()->isValid(); }, kTimeoutMs));
}

void TestGlPlot3DOpen::cleanupTestCase()
{
    m_window.reset();
    // No event loop runs here to handle deleteLater(), so objects waiting for deletion are deleted
    // now, before the maker changes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    InstallModuleMaker(m_previousMaker);
}

QImage TestGlPlot3DOpen::Picture()
{
    COglViewerPane *pane = RealPane(m_window->GetOglViewer(m_window->GetActivePaneId()));
    QImage image;
    pane->GetView()->RenderImage(image, 1.0, 0, false, false, false);
    // One common format without alpha lets the pictures be compared directly, by pixel or as whole
    // images.
    return image.convertToFormat(QImage::Format_RGB32);
}

void TestGlPlot3DOpen::analyseShowSaveAndReopen()
{
    auto *module = dynamic_cast<CPlot3DModule *>(FindModuleById(GetModuleRegistry(), 1));
    QVERIFY(module);
    const QString grid = m_grid;
    const QString q = m_q;
    // The lambda holds its own copies of the two paths, so it does not depend on the members or
    // locals when the dialog is made.
    DialogFactories::Register(QLatin1String(kPlot3DDialogName), [grid, q](QWidget *) {
        return std::unique_ptr<QDialog>(new CDescribedFilesDialog(grid, q));
    });
    CScriptedDialogRunner runner;
    CDialogRunnerScope scope(&runner);
    runner.QueueDialog([](QDialog &) { return int(QDialog::Accepted); });

    const qint64 viewer = m_window->GetActiveViewerId();
    // Taken before any simulation is open: the reference for finding the surface and for checking
    // that closing leaves nothing drawn.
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
    // Mask 1 shares no bit with the 16 | 8 passed to the hiding loop below.
    QCOMPARE(created.first()->GetMask(), qint64(1));
    // The new surface opens in its dock; closed again, the view has its width back.
    auto *surfaceDock = static_cast<CSurfaceDataDock *>(m_window->GetMainDock(CMainWindow::Dock_Surface));
    QVERIFY(surfaceDock->isVisible());
    QCOMPARE(surfaceDock->GetCurrent().object, created.first());
    surfaceDock->CloseDock();
    // Lets the layout settle after the dock closes; the later pictures must have the background's
    // size to be compared with it.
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
    // The range comes from the surface's own values, so density has to be applied before this.
    gray.SetRange(CSelectableManager::GetValueRange(created, true));
    m_window->ApplyColormapToSelection(gray);
    COglViewerPane *pane = RealPane(m_window->GetOglViewer(m_window->GetActivePaneId()));
    pane->GetView()->FitSelectables(created);
    // Unselected, so that no highlight tints the grey.
    selectables->SetSelected(viewer, id, {});

    const QImage first = Picture();
    QVERIFY(!first.isNull());
    QCOMPARE(first.size(), background.size());
    // Scans the middle row for the first and last pixels that differ from the background. Both
    // stay -1 if nothing was drawn, which the check below rejects, as it does a surface touching
    // either edge of the picture.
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
    // Density must brighten from left to right. With left = 200 and right = 599, span is 399 and
    // the samples lie at 249 and 550, well inside the edges; the right one must be more than 40
    // grey levels brighter.
    QVERIFY(Grey(first, left + span / 8, row) + 40 < Grey(first, right - span / 8, row));
    // Equal greys are allowed here, since neighbouring samples may differ little: 299 and 399 in
    // the same example.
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
    // The whole picture must match, so any leftover of the closed simulation fails here and cannot
    // pass for a successful reopening.
    QCOMPARE(Picture(), background);

    // Closing wrote a display file beside the data; reopening offers it
    // first and applies it.
    QStringList offered;
    DialogFactories::Register(QLatin1String(kListDialogName), [&offered](QWidget *) {
        return std::unique_ptr<QDialog>(new CFirstRowListDialog(offered));
    });
    // The first queued answer served the analyse dialog; this one is for the list of display
    // files.
    runner.QueueDialog([](QDialog &) { return int(QDialog::Accepted); });
    const qint64 reopened = module->OpenSimulation(path, -1);
    // The factory refers to the local list, so an empty one replaces it as soon as the opening is
    // done.
    DialogFactories::Register(QLatin1String(kListDialogName), DialogFactory());
    QVERIFY(reopened > 0);
    QCOMPARE(offered.size(), 1);
    QVERIFY(offered.first().endsWith(QLatin1String(".disp")));
    CSimulationManager::Instance()->SetActiveSimulation(viewer, reopened);
    m_window->SlotActiveSimulationChanged();
    // The file's camera and the surface's look: the same pixels again.
    const QImage reopenedPicture = Picture();
    // Shape is compared before colour: a failure here points to the camera or the geometry, while
    // a failure only in the next check points to the shading.
    QCOMPARE(Footprint(reopenedPicture, background), Footprint(first, background));
    QCOMPARE(reopenedPicture, first);
    DialogFactories::Register(QLatin1String(kPlot3DDialogName), DialogFactory());
}

VORNA_GL_TEST_MAIN(TestGlPlot3DOpen)
#include "tst_gl_plot3d_open.moc"
