// The translate dock's preview in a real view: a block previewed with the
// offset (1, 2, 0) is drawn where it stands and again where it would go.

#include "../../plot3d/simulation/plot3dcommandsfixture.h"
#include "../../view/gltestsupport.h"

#include "core/bytearraystore.h"
#include "core/services/preferences.h"
#include "ui/docks/translatedatadock.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/oglpane.h"
#include "ui/uiresources.h"
#include "view/opengldrawer.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace
{
// A limit, not a delay: the wait for the view ends as soon as its condition holds, so the full
// minute passes only when the view never becomes valid.
constexpr int kPreviewWaitMs = 60000;

// Pixels unlike the empty view's.
QVector<bool> Covered(const QImage &image, const QImage &empty)
{
    // The mask is stored row by row, so pixel (x, y) is entry y * width + x: in a picture 400
    // wide, (3, 2) is entry 803. Both images must have the same size, which the test checks before
    // each call.
    QVector<bool> mask(image.width() * image.height(), false);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            mask[y * image.width() + x] = image.pixel(x, y) != empty.pixel(x, y);
    return mask;
}

int CountCovered(const QVector<bool> &mask)
{
    return int(std::count(mask.begin(), mask.end(), true));
}
} // namespace

class TestGlTransformPreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void previewDrawsBothPlaces();

private:
    QTemporaryDir m_settingsDir;
    CCommandsHost m_host;
    IDocumentHost *m_previousHost = nullptr;
    CScriptedPromptService m_prompts;
    std::unique_ptr<CMainWindow> m_window;
    std::unique_ptr<CCommandsFixture> m_simulation;
    // Borrowed from m_window, so it must not be used once cleanupTestCase() has reset the window.
    COglViewerPane *m_pane = nullptr;
    qint64 m_blockId = -1;
};

void TestGlTransformPreview::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the GL tests need an X display");
    InitializeUiResources();
    // QSettings::setPath() does not reach settings objects that already exist, so both formats are
    // redirected before the preferences are first asked for.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    CPreferences::Instance()->ApplyDisplayPreferences();
    m_previousHost = DocumentHost::Install(&m_host);
    CBlock::InstallSelectableMaker(&m_host);
    Prompt::Install(&m_prompts);

    m_window = std::make_unique<CMainWindow>();
    m_window->resize(1000, 700);
    m_window->ShowRestored();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), 60000));
    m_pane = dynamic_cast<COglViewerPane *>(m_window->GetOglViewer(m_window->GetActivePaneId()));
    QVERIFY(m_pane);
    COglViewerPane *pane = m_pane;
    QVERIFY(QTest::qWaitFor([pane] { return pane->GetView()->isValid(); }, kPreviewWaitMs));

    const qint64 viewer = m_window->GetActiveViewerId();
    m_simulation = std::make_unique<CCommandsFixture>(QList<qint64>{viewer});
    QVERIFY(m_simulation->IsValid());
    m_blockId = m_simulation->AddBlock(IVector3D(3, 3, 3));
    QVERIFY(m_blockId >= 0);
    CSimulationManager::Instance()->SetActiveSimulation(viewer, m_simulation->SimulationId());
    m_window->SlotActiveSimulationChanged();
}

void TestGlTransformPreview::cleanupTestCase()
{
    // The window goes before the simulation it shows. Objects waiting in deleteLater() are then
    // destroyed at once, while the host, the maker and the prompt service are still installed.
    m_window.reset();
    m_simulation.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Prompt::Install(nullptr);
    CBlock::InstallSelectableMaker(nullptr);
    DocumentHost::Install(m_previousHost);
}

void TestGlTransformPreview::previewDrawsBothPlaces()
{
    const qint64 viewer = m_window->GetActiveViewerId();
    COpenGLDrawer *view = m_pane->GetView();
    // Every picture is taken this way: refresh the viewer, let pending events run, then grab 400 x
    // 300, so two pictures differ by what is drawn and not by how they were taken.
    auto grab = [&] {
        m_window->UpdateViewer(viewer, true, true);
        QCoreApplication::processEvents();
        return m_window->GrabImage(400, 300, 0, false, false, false, true);
    };
    ISelectable *main = m_simulation->Main(viewer, m_blockId);
    QVERIFY(main);
    // The dock opens first: it takes room from the view, and every picture
    // below is taken at the same size.
    m_simulation->Select(viewer, {main});
    m_window->SlotTranslate();
    auto *dock = static_cast<CTranslateDataDock *>(m_window->GetMainDock(CMainWindow::Dock_Translate));
    auto *offset = dock->findChild<QLineEdit *>(QStringLiteral("m_pOffsetE"));
    QVERIFY(offset);
    // Lets the layout give the dock its room before the box is fitted to the view.
    QCoreApplication::processEvents();
    // The block spans 0..2 on each axis: room for its copy moved by (1, 2, 0).
    view->FitBox(DVector3D(-3, -3, -3), DVector3D(6, 6, 6));
    main->SetVisible(false, false);
    const QImage empty = grab();
    main->SetVisible(true, false);
    const QImage still = grab();
    QVERIFY(!still.isNull());
    QCOMPARE(still.size(), empty.size());
    const QVector<bool> block = Covered(still, empty);
    // Without this check a block that was not drawn at all would pass the comparison of kept
    // pixels below, as 0 equals 0.
    QVERIFY(CountCovered(block) > 0);

    // Two numbers are enough for the offset (1, 2, 0): the third is left out. Return hands the
    // text to the dock.
    offset->setText(QStringLiteral("1 2"));
    QTest::keyClick(offset, Qt::Key_Return);
    const QImage previewed = grab();
    QCOMPARE(previewed.size(), still.size());

    // The block stays drawn where it stands, and more is drawn beside it.
    const QVector<bool> both = Covered(previewed, empty);
    int kept = 0;
    int added = 0;
    for (int p = 0; p < both.size(); ++p) {
        kept += block.at(p) && both.at(p);
        added += !block.at(p) && both.at(p);
    }
    QCOMPARE(kept, CountCovered(block));
    // Pixels of the copy that fall on the block count as kept, not as added, so the copy cannot be
    // expected to add its full area. A quarter is asked for: with 2000 block pixels, more than 500
    // new ones.
    QVERIFY2(added > CountCovered(block) / 4, qPrintable(QStringLiteral("%1 of %2").arg(added).arg(CountCovered(block))));

    // The preview moved nothing.
    QTest::mouseClick(dock->findChild<QPushButton *>(QStringLiteral("m_pCancelB")), Qt::LeftButton);
    QVERIFY(m_simulation->Block(m_blockId)->GetGridTransform().IsIdentity());
}

VORNA_GL_TEST_MAIN(TestGlTransformPreview)
#include "tst_gl_transformpreview.moc"
