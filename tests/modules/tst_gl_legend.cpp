// The colour-bar legend in the program's window: a PLOT3D block's face shown
// as a surface coloured by density with Viridis, "Show Legend" ticked in the
// colormap dialog, and the view draws the bar in the colormap's colours with
// its title and value labels beside it - for the surface's own legend and for
// the view's legend of the whole simulation.

#include "../view/gltestsupport.h"
#include "glplot3dcase.h"

#include "app/processobjects.h"
#include "core/annotation.h"
#include "core/colormaps/colormap.h"
#include "core/colormaps/colormapnames.h"
#include "core/item.h"
#include "core/selectableinterface.h"
#include "core/services/preferences.h"
#include "core/simulation.h"
#include "frame/drawable.h"
#include "frame/moduleregistry.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "modules/plot3d/plot3dmodule.h"
#include "modules/plot3d/plot3dmoduleregistration.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "selectables/isosurfaceselectable.h"
#include "solution/variables/variablemanager.h"
#include "ui/dialogs/colormapdialog.h"
#include "ui/itempanel/itempanel.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"
#include "view/opengldrawer.h"

#include <QAction>
#include <QScreen>
#include <QDir>
#include <QGroupBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

namespace
{
// What the X server shows of the window, as a user sees it (a widget grab
// would leave out what the views paint over their GL pictures).
QImage GlLegendScreenPicture(const QWidget &window)
{
    const QRect frame = window.frameGeometry();
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
        .toImage();
}

constexpr int kGlLegendTimeoutMs = 60000;

// How far apart two colours are, channel by channel.
int Distance(QRgb a, const QColor &b)
{
    return qMax(qMax(qAbs(qRed(a) - b.red()), qAbs(qGreen(a) - b.green())), qAbs(qBlue(a) - b.blue()));
}

// The colour of table entry k of the colormap.
QColor TableColor(const SColormap &colormap, int k)
{
    const unsigned char *entry = colormap.GetTable() + 3 * k;
    return QColor(entry[0], entry[1], entry[2]);
}

// The pixels of the box that differ from the same pixels of the picture
// without the legend.
int ChangedPixels(const QImage &picture, const QImage &before, const QRect &box)
{
    int changed = 0;
    const QRect inside = box.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            changed += picture.pixel(x, y) != before.pixel(x, y) ? 1 : 0;
    }
    return changed;
}
} // namespace

class TestGlLegend : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void shownLegendIsDrawn_data();
    void shownLegendIsDrawn();
    void secondLegendHasItsOwnBar();

private:
    // What the active view shows, painted as on screen.
    QImage Picture();

    QTemporaryDir m_dir;
    QTemporaryDir m_settingsDir;
    QString m_grid;
    QString m_q;
    std::unique_ptr<CMainWindow> m_window;
    ModuleMaker m_previousMaker;
    qint64 m_simulationId = -1;
    ISelectable *m_surface = nullptr;
};

void TestGlLegend::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the GL tests need an X display");
    ConstructProcessObjects();
    InitializeUiResources();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    CPreferences::Instance()->ApplyDisplayPreferences();
    const QString failure = Plot3DCase::WriteCase(m_dir.path(), m_grid, m_q);
    if (m_grid.isEmpty() && failure.isEmpty())
        QSKIP("The CGNS conversion tools (cgns-convert) are not installed");
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    m_previousMaker = InstallModuleMaker(&Plot3DModuleRegistration::MakeModule);
    // The services the program's entry gives its window.
    SMainWindowServices services;
    services.makeItemPanel = CreateItemPanelFactory();
    m_window = std::make_unique<CMainWindow>(nullptr, std::move(services));
    // Wide enough that the view beside the docks holds the legend at its
    // default place.
    m_window->resize(1240, 900);
    m_window->ShowRestored();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), 60000));
    COglViewerPane *pane = Plot3DCase::RealPane(m_window->GetOglViewer(m_window->GetActivePaneId()));
    QVERIFY(pane);
    QVERIFY(QTest::qWaitFor([pane] { return pane->GetView()->isValid(); }, kGlLegendTimeoutMs));

    // The case through the module's analyse road.
    auto *module = dynamic_cast<CPlot3DModule *>(FindModuleById(GetModuleRegistry(), 1));
    QVERIFY(module);
    const QString grid = m_grid;
    const QString q = m_q;
    DialogFactories::Register(QLatin1String(kPlot3DDialogName), [grid, q](QWidget *) {
        return std::unique_ptr<QDialog>(new Plot3DCase::CDescribedFilesDialog(grid, q));
    });
    CScriptedDialogRunner runner;
    CDialogRunnerScope scope(&runner);
    runner.QueueDialog([](QDialog &) { return int(QDialog::Accepted); });
    const qint64 viewer = m_window->GetActiveViewerId();
    m_simulationId = module->OpenSolutionDirectory(QString(), -1);
    DialogFactories::Register(QLatin1String(kPlot3DDialogName), DialogFactory());
    QVERIFY(m_simulationId > 0);
    CSimulationManager::Instance()->SetActiveSimulation(viewer, m_simulationId);
    m_window->SlotActiveSimulationChanged();
    auto *simulation = dynamic_cast<CPlot3DSimulation *>(CSimulationManager::Instance()->GetSimulation(m_simulationId));
    QVERIFY(simulation);

    // Block 1's K-minimum face as a surface, shaded by density with Viridis.
    CSelectableManager *selectables = CSelectableManager::Instance();
    const QList<CItem *> blocks = simulation->GetItemsOfKind(0);
    QVERIFY(!blocks.isEmpty());
    const SelectableList face =
        selectables->GetSelectablesOfSubItem(viewer, m_simulationId, blocks.first()->GetItemId(), 16);
    QCOMPARE(face.size(), 1);
    selectables->SetSelected(viewer, m_simulationId, face);
    module->UpdateActions(viewer, m_simulationId);
    module->CreateSurfaceAction()->trigger();
    const SelectableList created = selectables->GetSelectedSelectables(viewer, m_simulationId, -1);
    QCOMPARE(created.size(), 1);
    m_surface = created.first();
    m_window->ApplyDisplayTypeToSelection(2);
    const qint64 density = CVariableManager::Instance()->FindVariable(m_simulationId, QStringLiteral("R"),
                                                                      VariableLocation_Vertex);
    QVERIFY(density != -1);
    m_window->ApplyFunctionToSelection(CMainWindow::Function_Scalar, density);
    SColormap viridis;
    viridis.index = qint32(GetColormapNames().indexOf(QStringLiteral("Viridis")));
    QVERIFY(viridis.index >= 0);
    viridis.SetRange(CSelectableManager::GetValueRange(created, true));
    m_window->ApplyColormapToSelection(viridis);
    pane->GetView()->FitSelectables(created);
    selectables->SetSelected(viewer, m_simulationId, {});
}

void TestGlLegend::cleanupTestCase()
{
    m_window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    InstallModuleMaker(m_previousMaker);
}

QImage TestGlLegend::Picture()
{
    COglViewerPane *pane = Plot3DCase::RealPane(m_window->GetOglViewer(m_window->GetActivePaneId()));
    return pane->GetView()->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
}

void TestGlLegend::shownLegendIsDrawn_data()
{
    QTest::addColumn<bool>("whole");
    // Only the surface selected: its own legend.
    QTest::newRow("the surface's legend") << false;
    // Everything select-all takes: the view's legend of the simulation.
    QTest::newRow("the view's legend") << true;
}

void TestGlLegend::shownLegendIsDrawn()
{
    QFETCH(bool, whole);
    const qint64 viewer = m_window->GetActiveViewerId();
    CSelectableManager *selectables = CSelectableManager::Instance();
    ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(m_simulationId);
    QVERIFY(simulation);
    SelectableList chosen{m_surface};
    if (whole) {
        for (ISelectable *s : selectables->CollectSelectables(viewer, m_simulationId, -2)) {
            if (!chosen.contains(s))
                chosen.append(s);
        }
    }
    selectables->SetSelected(viewer, m_simulationId, {});
    m_window->UpdateViewer(viewer, true, true);
    const QImage before = Picture();
    selectables->SetSelected(viewer, m_simulationId, chosen);

    CColormapDialog dialog(nullptr);
    dialog.InitFromSelection(viewer, m_simulationId, false);
    dialog.ShowLegendTab();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, 60000));
    auto *show = dialog.findChild<QGroupBox *>(QStringLiteral("m_pShowLegendCB"));
    QVERIFY(show && show->isEnabled() && show->isCheckable());
    QVERIFY(!show->isChecked());
    show->setChecked(true);
    emit show->clicked(true);
    auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("m_pOKB"));
    QVERIFY(ok);
    ok->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The selection's highlight would tint the picture.
    selectables->SetSelected(viewer, m_simulationId, {});
    m_window->UpdateViewer(viewer, true, true);

    CAnnotationColormap *legend = whole ? simulation->GetColormapAnnotation(viewer, false)
                                        : m_surface->GetAnnotationColormap();
    QVERIFY(legend);
    QVERIFY(legend->IsVisible());
    const QImage picture = Picture();
    // The picture lays the legend out.
    QVERIFY(!legend->IsLayoutDirty());
    const QRect bar = legend->GetBarRect();
    QVERIFY2(picture.rect().contains(bar),
             qPrintable(QStringLiteral("the legend's bar %1,%2 %3x%4 lies outside the %5x%6 view")
                            .arg(bar.x()).arg(bar.y()).arg(bar.width()).arg(bar.height())
                            .arg(picture.width()).arg(picture.height())));

    // The bar: the colormap's last entry at its top, its first at its
    // bottom, and the colours between in order.
    const SColormap viridis = m_surface->GetDrawables(false).first()->GetColormap();
    QCOMPARE(GetColormapNames().at(viridis.index), QStringLiteral("Viridis"));
    const int x = bar.center().x();
    const QColor top = TableColor(viridis, SColormap::TableEntries - 1);
    const QColor bottom = TableColor(viridis, 0);
    QVERIFY2(Distance(picture.pixel(x, bar.top() + 2), top) <= 24,
             qPrintable(QColor(picture.pixel(x, bar.top() + 2)).name() + QStringLiteral(" at the top, not ") +
                        top.name()));
    QVERIFY2(Distance(picture.pixel(x, bar.bottom() - 2), bottom) <= 24,
             qPrintable(QColor(picture.pixel(x, bar.bottom() - 2)).name() + QStringLiteral(" at the bottom, not ") +
                        bottom.name()));
    const QColor middle = TableColor(viridis, SColormap::TableEntries / 2);
    QVERIFY(Distance(picture.pixel(x, bar.center().y()), middle) <= 24);
    QVERIFY(ChangedPixels(picture, before, bar) > bar.width() * bar.height() / 2);

    // The title (the variable's name) and every value label: text where the
    // view showed none before.
    QVERIFY(legend->IsTitleShown());
    QVERIFY(ChangedPixels(picture, before, legend->GetTitleRect()) > 5);
    QVERIFY(legend->AreLabelsShown());
    const QVector<QRect> &labels = legend->GetLabelRects();
    QCOMPARE(labels.size(), int(legend->GetLabelCount()));
    for (const QRect &label : labels)
        QVERIFY2(ChangedPixels(picture, before, label) > 10, "a value label is missing");
    // The lowest label sits at the bottom of the bar, the highest at its top.
    QVERIFY(labels.first().center().y() > labels.last().center().y());

    // Optional pictures for a human look (set VORNA_TEST_SCREENSHOTS to a
    // folder); they take no part in the checks.
    const QString shots = qEnvironmentVariable("VORNA_TEST_SCREENSHOTS");
    if (!shots.isEmpty()) {
        QTest::qWait(500);
        const QString name = QStringLiteral("legend-%1.png").arg(whole ? "view" : "surface");
        GlLegendScreenPicture(*m_window).save(QDir(shots).filePath(name));
    }

    // Hidden again, the legend leaves the picture as it was.
    legend->SetVisible(false);
    m_window->UpdateViewer(viewer, true, true);
    QCOMPARE(ChangedPixels(Picture(), before, legend->GetRect()), 0);
}

void TestGlLegend::secondLegendHasItsOwnBar()
{
    const qint64 viewer = m_window->GetActiveViewerId();
    CSelectableManager *selectables = CSelectableManager::Instance();
    auto *module = dynamic_cast<CPlot3DModule *>(FindModuleById(GetModuleRegistry(), 1));
    QVERIFY(module);
    CVariableManager *variables = CVariableManager::Instance();
    const qint64 density = variables->FindVariable(m_simulationId, QStringLiteral("R"), VariableLocation_Vertex);
    const qint64 height = variables->FindVariable(m_simulationId, QStringLiteral("Y"), VariableLocation_Vertex);
    QVERIFY(density != -1 && height != -1);

    // The surface's legend switched on with the window's command.
    selectables->SetSelected(viewer, m_simulationId, {m_surface});
    m_window->SlotToggleColormapLegend();
    CAnnotationColormap *first = m_surface->GetAnnotationColormap();
    QVERIFY(first && first->IsVisible());

    // An ISO surface of density (x = 0.5 in block 1) coloured by Y, a
    // second variable, its legend switched on the same way.
    selectables->SetSelected(viewer, m_simulationId, {});
    module->UpdateActions(viewer, m_simulationId);
    module->CreateIsoSurfaceAction()->trigger();
    const SelectableList created = selectables->GetSelectedSelectables(viewer, m_simulationId, 4);
    QCOMPARE(created.size(), 1);
    auto *iso = dynamic_cast<CISOSurfaceSelectable *>(created.first());
    QVERIFY(iso);
    iso->SetIsoVariable(density);
    iso->SetIsoValue(1.5);
    m_window->ApplyDisplayTypeToSelection(2);
    m_window->ApplyFunctionToSelection(CMainWindow::Function_Scalar, height);
    SColormap jet;
    jet.index = qint32(GetColormapNames().indexOf(QStringLiteral("JET")));
    QVERIFY(jet.index >= 0);
    jet.SetRange(qMakePair(0.0, 1.0));
    m_window->ApplyColormapToSelection(jet);
    m_window->SlotToggleColormapLegend();
    CAnnotationColormap *second = iso->GetAnnotationColormap();
    QVERIFY(second && second->IsVisible());
    QVERIFY(second != first);
    selectables->SetSelected(viewer, m_simulationId, {});
    m_window->UpdateViewer(viewer, true, true);

    const QImage picture = Picture();
    QVERIFY(!first->IsLayoutDirty() && !second->IsLayoutDirty());
    // Each bar in the view, apart from the other legend, in its own colours.
    QVERIFY2(!first->GetRect().intersects(second->GetRect()), "the two legends lie on top of each other");
    const auto barShows = [&picture](const CAnnotationColormap &legend, const SColormap &colormap) {
        const QRect bar = legend.GetBarRect();
        if (!picture.rect().contains(bar))
            return false;
        const int x = bar.center().x();
        return Distance(picture.pixel(x, bar.top() + 2), TableColor(colormap, SColormap::TableEntries - 1)) <= 24 &&
               Distance(picture.pixel(x, bar.bottom() - 2), TableColor(colormap, 0)) <= 24;
    };
    const SColormap surfaceColours = m_surface->GetDrawables(false).first()->GetColormap();
    const SColormap isoColours = iso->GetDrawables(false).first()->GetColormap();
    QCOMPARE(GetColormapNames().at(isoColours.index), QStringLiteral("JET"));
    QVERIFY2(barShows(*first, surfaceColours), "the surface's bar is not drawn in its colours");
    QVERIFY2(barShows(*second, isoColours), "the ISO surface's bar is not drawn in its colours");

    const QString shots = qEnvironmentVariable("VORNA_TEST_SCREENSHOTS");
    if (!shots.isEmpty()) {
        QTest::qWait(500);
        GlLegendScreenPicture(*m_window).save(QDir(shots).filePath(QStringLiteral("legend-two.png")));
    }

    first->SetVisible(false);
    second->SetVisible(false);
    iso->SetVisible(false, false);
    m_window->UpdateViewer(viewer, true, true);
}

VORNA_GL_TEST_MAIN(TestGlLegend)
#include "tst_gl_legend.moc"
