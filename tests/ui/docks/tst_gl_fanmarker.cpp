// The fan dock's marker in a real view: after a double-click on the fan it
// is drawn at the current point, and it follows the point chosen in the dock.

#include "../../modules/kelvo/kelvotestsimulation.h"
#include "../../view/gltestsupport.h"

#include "core/prompt.h"
#include "core/services/preferences.h"
#include "drawables/pointdrawable.h"
#include "frame/framedocumenthost.h"
#include "frame/simulationmanager.h"
#include "modules/kelvo/docks/fandatadock.h"
#include "selectables/itemselectable.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/oglpane.h"
#include "ui/uiresources.h"
#include "view/opengldrawer.h"

#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>

#include <memory>

namespace
{
// Upper limit in milliseconds on the wait for the view to become valid; the wait ends as soon as
// it does, so only a failing run uses all of it.
constexpr int kFanMarkerWaitMs = 60000;

// The mean position of the pixels unlike the empty view's; false when none.
bool FanMarkerCentre(const QImage &image, const QImage &empty, QPointF &centre)
{
    // Sums of the differing pixels' columns and rows, divided by their count at the end: pixels
    // (10, 4) and (12, 6) give the centre (11, 5). Both images are read at the same coordinates,
    // so they must have the same size.
    double x = 0.0;
    double y = 0.0;
    int count = 0;
    for (int row = 0; row < image.height(); ++row) {
        for (int column = 0; column < image.width(); ++column) {
            if (image.pixel(column, row) != empty.pixel(column, row)) {
                x += column;
                y += row;
                ++count;
            }
        }
    }
    // Leaves centre untouched and avoids dividing by zero.
    if (count == 0)
        return false;
    centre = QPointF(x / count, y / count);
    return true;
}
} // namespace

class TestGlFanMarker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void markerStandsOnTheCurrentPoint();

private:
    QTemporaryDir m_settingsDir;
    CFrameDocumentHost m_host;
    // What Install handed back, kept so that cleanupTestCase can put it in place again.
    IDocumentHost *m_previousHost = nullptr;
    CScriptedPromptService m_prompts;
    std::unique_ptr<CMainWindow> m_window;
    COglViewerPane *m_pane = nullptr;
    qint64 m_simulationId = -1;
    qint64 m_fanId = -1;
};

void TestGlFanMarker::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the GL tests need an X display");
    InitializeUiResources();
    // Both settings formats go to the temporary directory before the preferences are applied, so
    // the user's own settings neither affect the test nor get changed by it.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    CPreferences::Instance()->ApplyDisplayPreferences();
    m_host.SetItemSelectableFactory(&CItemSelectable::CreateRegistered);
    m_previousHost = DocumentHost::Install(&m_host);
    Prompt::Install(&m_prompts);

    m_window = std::make_unique<CMainWindow>();
    m_window->resize(1000, 700);
    m_window->ShowRestored();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), 60000));
    m_pane = dynamic_cast<COglViewerPane *>(m_window->GetOglViewer(m_window->GetActivePaneId()));
    QVERIFY(m_pane);
    COglViewerPane *pane = m_pane;
    QVERIFY(QTest::qWaitFor([pane] { return pane->GetView()->isValid(); }, kFanMarkerWaitMs));

    const qint64 viewer = m_window->GetActiveViewerId();
    auto *simulation = new CTestKelvoSimulation;
    m_simulationId = CSimulationManager::Instance()->AddSimulation(simulation, viewer);
    m_fanId = simulation->CreateItem(CKelvoItem::kPhantomKind, CPhantom::kFanShape, true, -1, -1, 0);
    QVERIFY(m_fanId >= 0);
    CSimulationManager::Instance()->SetActiveSimulation(viewer, m_simulationId);
    m_window->SlotActiveSimulationChanged();
}

void TestGlFanMarker::cleanupTestCase()
{
    // The window goes first, while the host and the prompt service it was built with are still
    // installed. Objects waiting on deleteLater are then destroyed by hand, as no event loop is
    // left running to do it.
    m_window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Prompt::Install(nullptr);
    DocumentHost::Install(m_previousHost);
}

void TestGlFanMarker::markerStandsOnTheCurrentPoint()
{
    const qint64 viewer = m_window->GetActiveViewerId();
    auto *dock = new CFanDataDock(m_window.get());
    m_window->RegisterDockWidget(dock);
    ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(m_simulationId);
    ISelectable *fan = simulation->GetItem(m_fanId, -1)->GetSelectable(viewer);
    QVERIFY(fan);
    // Stands in for a real double-click; the dock has to react by showing itself and its marker.
    fan->NotifyDoubleClicked();
    QVERIFY(dock->isVisible());
    QVERIFY(dock->GetMarker()->IsVisible());
    // Only the marker is drawn.
    fan->SetVisible(false, false);
    dock->GetMarker()->SetPointSize(9.0);
    QCoreApplication::processEvents();
    // The box leaves a margin of one unit around the unit square. The camera is not changed after
    // this, so the empty picture and the four marker pictures can be compared pixel by pixel.
    m_pane->GetView()->FitBox(DVector3D(-1, -1, -1), DVector3D(2, 2, 2));

    // Redraws and handles pending events before each grab, so that a change made just before shows
    // up in the picture.
    const auto grab = [&] {
        m_window->UpdateViewer(viewer, true, true);
        QCoreApplication::processEvents();
        return m_window->GrabImage(400, 300, 0, false, false, false, true);
    };
    // The reference picture has neither fan nor marker, which leaves the marker as the only
    // difference in later grabs.
    dock->GetMarker()->SetVisible(false);
    const QImage empty = grab();
    dock->GetMarker()->SetVisible(true);

    // The fan's square: (0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0).
    auto *current = dock->findChild<QSpinBox *>(QStringLiteral("m_pPointSB"));
    QVector<QPointF> centres;
    for (int point = 1; point <= 4; ++point) {
        // Goes through the dock's own spin box, so the marker moves only if the dock passes the
        // chosen point on to it.
        current->setValue(point);
        const QImage frame = grab();
        QCOMPARE(frame.size(), empty.size());
        QPointF centre;
        QVERIFY2(FanMarkerCentre(frame, empty, centre), qPrintable(QStringLiteral("point %1").arg(point)));
        centres.append(centre);
    }
    // Four distinct places that make the square's parallelogram in the view.
    const double side = QLineF(centres.at(0), centres.at(1)).length();
    QVERIFY2(side > 10.0, qPrintable(QString::number(side)));
    QVERIFY(QLineF(centres.at(1), centres.at(2)).length() > 10.0);
    // The diagonals of a parallelogram share their midpoint, so this difference is near zero when
    // the corners come in order. With (0, 0), (10, 0), (10, 10), (0, 10) it is (0, 0); with the
    // last two swapped it is (-20, 0), far above the tolerance of a tenth of the side.
    const QPointF diagonals = (centres.at(0) + centres.at(2)) - (centres.at(1) + centres.at(3));
    QVERIFY2(QLineF(QPointF(), diagonals).length() < side * 0.1,
             qPrintable(QStringLiteral("%1 %2").arg(diagonals.x()).arg(diagonals.y())));
}

VORNA_GL_TEST_MAIN(TestGlFanMarker)
#include "tst_gl_fanmarker.moc"
