// The Kelvo selectables on screen, in the program's window: a Periodic
// boundary condition shaded on a zone's "Imax" face also covers the opposite
// end plane while a Wall covers its own face only; a force overlap between
// two abutting zones draws a box "Logi" layers deep on each side of the
// shared face; a cylinder and a fan under a world transform are drawn where
// the transform puts them; a cylinder double-clicked in the view opens its
// dock; a view split off as a copy shows the cylinder too and follows its
// later edits.

#include "../../../view/gltestsupport.h"
#include "../kelvowindowfixture.h"

#include "core/services/preferences.h"
#include "frame/selectablemanager.h"
#include "grid/gridmanager.h"
#include "modules/kelvo/docks/cylinderdatadock.h"
#include "modules/kelvo/items/forcing.h"
#include "modules/kelvo/docks/kelvodocks.h"
#include "modules/kelvo/selectables/kelvobcselectable.h"
#include "modules/kelvo/selectables/kelvoforcingselectable.h"
#include "modules/kelvo/items/phantoms.h"
#include "modules/kelvo/selectables/phantomselectables.h"
#include "ui/itempanel/itempanel.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/oglpane.h"
#include "ui/uiresources.h"
#include "view/opengldrawer.h"

#include <QDir>
#include <QDockWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
constexpr int kKelvoGlWaitMs = 60000;
const IVector3D kKelvoGlZoneDims(10, 5, 3);
const QColor kKelvoGlRed(230, 20, 20);
// Apart from the background's blue-grey.
const QColor kKelvoGlGreen(20, 230, 20);

// Node (i, j, k) of zone z, from 1: unit steps in I, half steps in J, whole
// steps in K; the second zone starts where the first ends in I.
DVector3D KelvoGlNode(int zone, double i, double j, double k)
{
    return DVector3D(9.0 * zone + (i - 1.0), 0.5 * (j - 1.0), k - 1.0);
}

SP3dBlock KelvoGlBlock(int zone)
{
    SP3dBlock block;
    block.i = kKelvoGlZoneDims.x;
    block.j = kKelvoGlZoneDims.y;
    block.k = kKelvoGlZoneDims.z;
    for (qint64 k = 1; k <= block.k; ++k) {
        for (qint64 j = 1; j <= block.j; ++j) {
            for (qint64 i = 1; i <= block.i; ++i) {
                const DVector3D p = KelvoGlNode(zone, double(i), double(j), double(k));
                block.xyz[0].push_back(p.x);
                block.xyz[1].push_back(p.y);
                block.xyz[2].push_back(p.z);
            }
        }
    }
    return block;
}

// Whether the pixel is of the colour's hue: its strongest channel is the
// colour's and stands well above the other two, whatever the lighting.
bool KelvoGlTinted(const QImage &picture, const QPoint &at, const QColor &colour)
{
    if (!picture.rect().contains(at))
        return false;
    const QColor found = picture.pixelColor(at);
    const int wanted[3] = {colour.red(), colour.green(), colour.blue()};
    const int channels[3] = {found.red(), found.green(), found.blue()};
    const int main = int(std::max_element(wanted, wanted + 3) - wanted);
    const int other = qMax(channels[(main + 1) % 3], channels[(main + 2) % 3]);
    return channels[main] >= 60 && channels[main] >= other + 40;
}

// The pixels of the colour's hue in the 5 x 5 patch around a point.
int KelvoGlTintedInPatch(const QImage &picture, const QPoint &at, const QColor &colour)
{
    int tinted = 0;
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx)
            tinted += KelvoGlTinted(picture, at + QPoint(dx, dy), colour) ? 1 : 0;
    }
    return tinted;
}

constexpr int kKelvoGlPatchPixels = 25;

QString KelvoGlPixelText(const QImage &picture, const QPoint &at)
{
    const QColor found = picture.rect().contains(at) ? picture.pixelColor(at) : QColor();
    return QStringLiteral("(%1, %2) is (%3, %4, %5)")
        .arg(at.x())
        .arg(at.y())
        .arg(found.red())
        .arg(found.green())
        .arg(found.blue());
}
} // namespace

class TestGlKelvoSelectables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void boundaryConditionFaces_data();
    void boundaryConditionFaces();
    void forceOverlapBoxes();
    void phantomsAtWorldPlaces();
    void phantomDoubleClickedInTheViewOpensItsDock();
    // Last: it leaves the window split.
    void phantomInCopiedView();

private:
    // The view of the pane under test and its viewer.
    IOglPane *Pane() const { return m_window->GetOglViewer(m_paneId); }
    COpenGLDrawer *View() const;
    qint64 Viewer() const { return Pane() ? Pane()->GetViewerId() : -1; }
    // A new simulation with zones over the grid file, active in the view.
    CKelvoSimulation *SimulationWithZones(int zoneCount);
    // The camera turned from the straight view along -z about the screen's
    // y axis, fitted to what is shown (or, when given, to the box of points
    // of the straight view), and the view drawn.
    QImage FittedPicture(double turn, const QVector<DVector3D> &box);
    // Waits until the patch around every point shows the colour; false,
    // with the pixels, when one still does not after the wait.
    bool ShowsColour(const QVector<DVector3D> &points, const QColor &colour, QImage &picture, double turn,
                     const QVector<DVector3D> &box = {});
    // No pixel of the patch around any point shows the colour.
    bool LacksColour(const QImage &picture, const QVector<DVector3D> &points, const QColor &colour) const;

    QTemporaryDir m_dir;
    QTemporaryDir m_settingsDir;
    QString m_gridFile;
    // Answers nothing: a question the window asks fails the check that follows.
    CScriptedPromptService m_prompts;
    CFrameDocumentHost m_host;
    IDocumentHost *m_previousHost = nullptr;
    ModuleMaker m_previousMaker;
    std::unique_ptr<CMainWindow> m_window;
    qint64 m_paneId = -1;
};

void TestGlKelvoSelectables::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the GL tests need an X display");
    QVERIFY(m_dir.isValid() && m_settingsDir.isValid());
    InitializeUiResources();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    CPreferences::Instance()->ApplyDisplayPreferences();

    m_gridFile = m_dir.filePath(QStringLiteral("zones.x"));
    SP3dVariant variant;
    variant.marker = 4;
    QFile grid(m_gridFile);
    QVERIFY(grid.open(QIODevice::WriteOnly));
    grid.write(BuildPlot3D(variant, {KelvoGlBlock(0), KelvoGlBlock(1)}));
    grid.close();

    m_host.SetItemSelectableFactory(&CItemSelectable::CreateRegistered);
    m_previousHost = DocumentHost::Install(&m_host);
    Prompt::Install(&m_prompts);
    m_previousMaker = InstallModuleMaker(&KelvoModuleRegistration::MakeModule);
    SMainWindowServices services;
    services.makeItemPanel = CreateItemPanelFactory();
    m_window = std::make_unique<CMainWindow>(nullptr, std::move(services));
    // The view beside the docks is narrow in a smaller window.
    m_window->resize(1240, 900);
    m_window->ShowRestored();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), 60000));
    QVERIFY(KelvoWindowFixture::Module());
    m_paneId = m_window->GetActivePaneId();
    COpenGLDrawer *view = View();
    QVERIFY(view);
    QVERIFY(QTest::qWaitFor([view] { return view->isValid(); }, kKelvoGlWaitMs));
}

void TestGlKelvoSelectables::cleanupTestCase()
{
    KelvoWindowFixture::CloseSimulations();
    CSimulationManager *simulations = CSimulationManager::Instance();
    for (const qint64 viewerId : simulations->GetViewerIds())
        simulations->RemoveViewer(viewerId);
    m_window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (CKelvoModule *module = KelvoWindowFixture::Module())
        qDeleteAll(module->GetMenus());
    InstallModuleMaker(m_previousMaker);
    Prompt::Install(nullptr);
    KelvoOffers::Restore();
    DocumentHost::Install(m_previousHost);
}

void TestGlKelvoSelectables::cleanup()
{
    KelvoWindowFixture::CloseSimulations();
    m_window->SlotActiveSimulationChanged();
    CGridManager::Instance()->ClearCaches();
}

COpenGLDrawer *TestGlKelvoSelectables::View() const
{
    auto *pane = dynamic_cast<COglViewerPane *>(Pane());
    return pane ? pane->GetView() : nullptr;
}

CKelvoSimulation *TestGlKelvoSelectables::SimulationWithZones(int zoneCount)
{
    const qint64 id = KelvoWindowFixture::ActiveSimulationWithZones(Viewer(), {KelvoGlBlock(0), KelvoGlBlock(1)},
                                                                    zoneCount, m_gridFile, true);
    if (id < 0)
        return nullptr;
    m_window->SlotActiveSimulationChanged();
    return dynamic_cast<CKelvoSimulation *>(CSimulationManager::Instance()->GetSimulation(id));
}

QImage TestGlKelvoSelectables::FittedPicture(double turn, const QVector<DVector3D> &box)
{
    COpenGLDrawer *view = View();
    SViewState state = view->GetCamera().GetViewState(view->rect());
    state.view.setToIdentity();
    view->SetViewState(state);
    if (turn != 0.0)
        view->RotateAboutScreenAxis(1, turn);
    if (box.isEmpty()) {
        view->FitAll();
    } else {
        // Straight along -z, eye and world coordinates agree.
        DVector3D low = box.first();
        DVector3D high = box.first();
        for (const DVector3D &p : box) {
            low = DVector3D(qMin(low.x, p.x), qMin(low.y, p.y), qMin(low.z, p.z));
            high = DVector3D(qMax(high.x, p.x), qMax(high.y, p.y), qMax(high.z, p.z));
        }
        const DVector3D margin(2.0, 2.0, 20.0);
        view->FitBox(low - margin, high + margin);
    }
    m_window->UpdateViewer(Viewer(), true, true);
    QCoreApplication::processEvents();
    return view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
}

bool TestGlKelvoSelectables::ShowsColour(const QVector<DVector3D> &points, const QColor &colour, QImage &picture,
                                         double turn, const QVector<DVector3D> &box)
{
    const auto allShown = [&] {
        picture = FittedPicture(turn, box);
        for (const DVector3D &p : points) {
            if (KelvoGlTintedInPatch(picture, View()->ProjectToScreen(p), colour) != kKelvoGlPatchPixels)
                return false;
        }
        return true;
    };
    // The drawables prepare on the view's pool: a few frames may pass.
    if (QTest::qWaitFor(allShown, kKelvoGlWaitMs))
        return true;
    for (const DVector3D &p : points) {
        const QPoint at = View()->ProjectToScreen(p);
        if (KelvoGlTintedInPatch(picture, at, colour) != kKelvoGlPatchPixels)
            qWarning("lacks the colour around %s", qPrintable(KelvoGlPixelText(picture, at)));
    }
    return false;
}

bool TestGlKelvoSelectables::LacksColour(const QImage &picture, const QVector<DVector3D> &points,
                                         const QColor &colour) const
{
    bool lacks = true;
    for (const DVector3D &p : points) {
        const QPoint at = View()->ProjectToScreen(p);
        if (!picture.rect().contains(at)) {
            qWarning("(%g, %g, %g) lies outside the picture", p.x, p.y, p.z);
            lacks = false;
        } else if (KelvoGlTintedInPatch(picture, at, colour) != 0) {
            qWarning("shows the colour around %s", qPrintable(KelvoGlPixelText(picture, at)));
            lacks = false;
        }
    }
    return lacks;
}

void TestGlKelvoSelectables::boundaryConditionFaces_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("bothEnds");
    QTest::newRow("Periodic") << 4 << true;
    QTest::newRow("Wall") << 0 << false;
}

void TestGlKelvoSelectables::boundaryConditionFaces()
{
    QFETCH(int, type);
    QFETCH(bool, bothEnds);
    CKelvoSimulation *simulation = SimulationWithZones(1);
    QVERIFY(simulation);
    auto *zone = dynamic_cast<CZone *>(simulation->GetItemsOfKind(CKelvoItem::kZoneKind).value(0));
    QVERIFY(zone);
    const qint64 bc = zone->AddBC(1, type, true);
    const QList<CKelvoBCSelectable *> shown = zone->GetBCSelectables(Viewer(), bc);
    QCOMPARE(shown.size(), 1);
    shown.first()->SetDisplayType(2, false);
    shown.first()->SetShadeColor(kKelvoGlRed, false);
    CSelectableManager::Instance()->SetSelected(Viewer(), simulation->GetSimulationId(), {});

    // Points inside the planes I = 10 and I = 1, away from their edges.
    QVector<DVector3D> imax;
    QVector<DVector3D> imin;
    for (double j : {2.0, 3.0, 4.0}) {
        for (double k : {1.5, 2.0, 2.5}) {
            imax.append(KelvoGlNode(0, 10.0, j, k));
            imin.append(KelvoGlNode(0, 1.0, j, k));
        }
    }
    // Turned, the end planes are seen from aside, apart from each other.
    constexpr double kTurn = 55.0;
    QImage picture;
    QVERIFY(ShowsColour(bothEnds ? imax + imin : imax, kKelvoGlRed, picture, kTurn));
    if (!bothEnds)
        QVERIFY(LacksColour(picture, imin, kKelvoGlRed));
    // Between the end planes, inside the zone, nothing of the condition.
    QVERIFY(LacksColour(picture, {KelvoGlNode(0, 5.5, 3.0, 1.0)}, kKelvoGlRed));
}

void TestGlKelvoSelectables::forceOverlapBoxes()
{
    CKelvoSimulation *simulation = SimulationWithZones(2);
    QVERIFY(simulation);
    const QList<CItem *> zones = simulation->GetItemsOfKind(CKelvoItem::kZoneKind);
    QCOMPARE(zones.size(), 2);
    const qint64 id = simulation->CreateItem(CKelvoItem::kForcingKind, -1, true, -1, -1, 0);
    auto *forcing = dynamic_cast<CForcing *>(simulation->GetItem(id, -1));
    QVERIFY(forcing);
    // The first zone's "Imax" meets the second zone's "Imin".
    forcing->SetZone(0, zones.at(0)->GetItemId(), 1, IVector3D(1, 1, 1), kKelvoGlZoneDims);
    forcing->SetZone(1, zones.at(1)->GetItemId(), 0, IVector3D(1, 1, 1), kKelvoGlZoneDims);
    forcing->SetLogi(3);
    auto *boxes = dynamic_cast<CKelvoForcingSelectable *>(forcing->GetSelectable(Viewer()));
    QVERIFY(boxes);
    boxes->SetSideDisplayType(0, 2);
    boxes->SetSideColor(0, kKelvoGlRed);
    boxes->SetSideDisplayType(1, 2);
    boxes->SetSideColor(1, kKelvoGlGreen);
    CSelectableManager::Instance()->SetSelected(Viewer(), simulation->GetSimulationId(), {});

    // Seen along -z: the first box spans I 7..10 of the first zone, the
    // second I 1..4 of the second.
    QImage picture;
    QVERIFY(ShowsColour({KelvoGlNode(0, 7.3, 3.0, 2.0), KelvoGlNode(0, 8.5, 2.0, 2.0), KelvoGlNode(0, 9.7, 4.0, 2.0)},
                        kKelvoGlRed, picture, 0.0));
    QVERIFY(ShowsColour({KelvoGlNode(1, 1.3, 3.0, 2.0), KelvoGlNode(1, 2.5, 2.0, 2.0), KelvoGlNode(1, 3.7, 4.0, 2.0)},
                        kKelvoGlGreen, picture, 0.0));
    // Outside the boxes: the rest of each zone.
    const QVector<DVector3D> outside{KelvoGlNode(0, 2.0, 3.0, 2.0), KelvoGlNode(0, 6.3, 3.0, 2.0),
                                     KelvoGlNode(1, 4.7, 3.0, 2.0), KelvoGlNode(1, 9.0, 3.0, 2.0)};
    QVERIFY(LacksColour(picture, outside, kKelvoGlRed));
    QVERIFY(LacksColour(picture, outside, kKelvoGlGreen));
}

void TestGlKelvoSelectables::phantomsAtWorldPlaces()
{
    CKelvoSimulation *simulation = SimulationWithZones(0);
    QVERIFY(simulation);
    const qint64 cylinderId =
        simulation->CreateItem(CKelvoItem::kPhantomKind, CPhantom::kCylinderShape, true, -1, -1, 0);
    const qint64 fanId = simulation->CreateItem(CKelvoItem::kPhantomKind, CPhantom::kFanShape, true, -1, -1, 0);
    auto *cylinder = dynamic_cast<CCylinderPhantom *>(simulation->GetItem(cylinderId, -1));
    auto *fan = dynamic_cast<CFanPhantom *>(simulation->GetItem(fanId, -1));
    QVERIFY(cylinder && fan);
    // A solid cylinder of radius 1 along x and a square fan above it.
    cylinder->SetP0(DVector3D(0, 0, 0));
    cylinder->SetP1(DVector3D(4, 0, 0));
    QVERIFY(cylinder->SetR0(QPointF(0, 1), false));
    QVERIFY(cylinder->SetR1(QPointF(0, 1), false));
    fan->SetPoints({DVector3D(0, 4, 0), DVector3D(2, 4, 0), DVector3D(2, 6, 0), DVector3D(0, 6, 0)});
    const DVector3D cylinderBefore = (cylinder->GetP0() + cylinder->GetP1()) * 0.5;
    const DVector3D fanBefore(1, 5, 0);

    // Turned a quarter about z and moved far from where they were made.
    DMatrix4x4 matrix;
    matrix.Translate(DVector3D(20, 10, 0));
    matrix.Rotate(M_PI / 2, DVector3D(0, 0, 1));
    const STransform world(matrix);
    cylinder->SetTransform(world);
    fan->SetTransform(world);
    cylinder->CreateSelectables(-1);
    fan->CreateSelectables(-1);
    for (CPhantom *phantom : {static_cast<CPhantom *>(cylinder), static_cast<CPhantom *>(fan)}) {
        ISelectable *s = phantom->GetSelectable(Viewer());
        QVERIFY(s);
        s->SetDisplayType(2, false);
        s->SetShadeColor(phantom == fan ? kKelvoGlGreen : kKelvoGlRed, false);
    }
    CSelectableManager::Instance()->SetSelected(Viewer(), simulation->GetSimulationId(), {});

    // Where the items say their points now lie.
    const DVector3D p0 = cylinder->GetP0();
    const DVector3D p1 = cylinder->GetP1();
    QVERIFY((p1 - p0).Length() > 3.9);
    const QVector<DVector3D> fanPoints = fan->GetPoints();
    QCOMPARE(fanPoints.size(), 4);
    const DVector3D fanCentre = (fanPoints.at(0) + fanPoints.at(2)) * 0.5;
    QVERIFY((fanCentre - fanBefore).Length() > 10.0);
    QVERIFY(((p0 + p1) * 0.5 - cylinderBefore).Length() > 10.0);

    // The view holds both the places they were made at and the new ones.
    const QVector<DVector3D> box = QVector<DVector3D>{cylinderBefore, fanBefore} + fanPoints +
                                   QVector<DVector3D>{p0, p1};
    QImage picture;
    QVERIFY(ShowsColour({p0 + (p1 - p0) * 0.2, (p0 + p1) * 0.5, p0 + (p1 - p0) * 0.8}, kKelvoGlRed, picture, 0.0,
                        box));
    QVERIFY(ShowsColour({fanCentre, fanPoints.at(0) * 0.8 + fanPoints.at(2) * 0.2,
                         fanPoints.at(0) * 0.2 + fanPoints.at(2) * 0.8},
                        kKelvoGlGreen, picture, 0.0, box));
    // Nothing stays where they were made.
    QVERIFY(LacksColour(picture, {cylinderBefore}, kKelvoGlRed));
    QVERIFY(LacksColour(picture, {fanBefore}, kKelvoGlGreen));
}

void TestGlKelvoSelectables::phantomDoubleClickedInTheViewOpensItsDock()
{
    CKelvoSimulation *simulation = SimulationWithZones(0);
    QVERIFY(simulation);
    const qint64 id = simulation->CreateItem(CKelvoItem::kPhantomKind, CPhantom::kCylinderShape, true, -1, -1, 0);
    auto *cylinder = dynamic_cast<CCylinderPhantom *>(simulation->GetItem(id, -1));
    QVERIFY(cylinder);
    cylinder->SetP0(DVector3D(0, 0, 0));
    cylinder->SetP1(DVector3D(4, 0, 0));
    QVERIFY(cylinder->SetR0(QPointF(0, 1), false));
    QVERIFY(cylinder->SetR1(QPointF(0, 1), false));
    ISelectable *shown = cylinder->GetSelectable(Viewer());
    QVERIFY(shown);
    shown->SetDisplayType(2, false);
    shown->SetShadeColor(kKelvoGlRed, false);
    CSelectableManager::Instance()->SetSelected(Viewer(), simulation->GetSimulationId(), {});
    const DVector3D middle(2, 0, 0);
    QImage picture;
    QVERIFY(ShowsColour({middle}, kKelvoGlRed, picture, 0.0, {DVector3D(0, -1, 0), DVector3D(4, 1, 0)}));
    CDockWidget *dock = KelvoWindowFixture::Module()->GetDock(KelvoDock_Cylinder);
    QVERIFY(dock);
    QVERIFY(!dock->isVisible());

    // The user points at the cylinder and double-clicks it.
    COpenGLDrawer *view = View();
    const QPoint at = view->ProjectToScreen(middle);
    QCursor::setPos(view->mapToGlobal(at));
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(view->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, at);

    QVERIFY(QTest::qWaitFor([dock] { return dock->isVisible(); }, kKelvoGlWaitMs));
    auto *cylinderDock = qobject_cast<CCylinderDataDock *>(dock);
    QVERIFY(cylinderDock);
    QCOMPARE(cylinderDock->GetPhantomId(), id);
    QCOMPARE(cylinderDock->GetSimulationId(), simulation->GetSimulationId());
    cylinderDock->CloseDock();
}

void TestGlKelvoSelectables::phantomInCopiedView()
{
    CKelvoSimulation *simulation = SimulationWithZones(0);
    QVERIFY(simulation);
    const qint64 id = simulation->CreateItem(CKelvoItem::kPhantomKind, CPhantom::kCylinderShape, true, -1, -1, 0);
    auto *cylinder = dynamic_cast<CCylinderPhantom *>(simulation->GetItem(id, -1));
    QVERIFY(cylinder);
    cylinder->SetP0(DVector3D(0, 0, 0));
    cylinder->SetP1(DVector3D(4, 0, 0));
    QVERIFY(cylinder->SetR0(QPointF(0, 1), false));
    QVERIFY(cylinder->SetR1(QPointF(0, 1), false));
    ISelectable *shown = cylinder->GetSelectable(Viewer());
    QVERIFY(shown);
    shown->SetDisplayType(2, false);
    shown->SetShadeColor(kKelvoGlRed, false);
    CSelectableManager::Instance()->SetSelected(Viewer(), simulation->GetSimulationId(), {});

    const qint64 firstViewer = Viewer();
    m_window->SlotViewerSplit(m_paneId, Qt::Horizontal, ViewSplit_Copy, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QVector<IOglPane *> &panes = m_window->GetOglViewers();
    QCOMPARE(panes.size(), 2);
    m_paneId = panes.last()->GetPaneId();
    QVERIFY(Viewer() != firstViewer);
    COpenGLDrawer *view = View();
    QVERIFY(view);
    QVERIFY(QTest::qWaitFor([view] { return view->isValid(); }, kKelvoGlWaitMs));

    // The copied view holds a cylinder of its own, drawn in the source's look.
    QVERIFY(dynamic_cast<CCylinderSelectable *>(cylinder->GetSelectable(Viewer())));
    const QVector<DVector3D> box{DVector3D(0, -1, 0), DVector3D(8, 1, 0)};
    QImage picture;
    QVERIFY(ShowsColour({DVector3D(0.5, 0, 0), DVector3D(2, 0.5, 0), DVector3D(3.5, 0, 0)}, kKelvoGlRed, picture, 0.0,
                        box));
    QVERIFY(LacksColour(picture, {DVector3D(5, 0, 0), DVector3D(7.5, 0, 0)}, kKelvoGlRed));
    // A later edit reaches the copy.
    cylinder->SetP1(DVector3D(8, 0, 0));
    QVERIFY(ShowsColour({DVector3D(5, 0, 0), DVector3D(7.5, 0, 0)}, kKelvoGlRed, picture, 0.0, box));
}

VORNA_GL_TEST_MAIN(TestGlKelvoSelectables)
#include "tst_gl_kelvoselectables.moc"
