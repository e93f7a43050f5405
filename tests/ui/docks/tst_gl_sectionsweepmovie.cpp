// A section sweep recorded from the coordinate-surface dock of the program's
// window with a real view: the recorder grabs the view at each step, and the
// frames that reach the encoder have even sizes and change only where the
// section moved. The encoder keeps the frames instead of writing a file.

#include "../../plot3d/simulation/plot3dcommandsfixture.h"
#include "../../view/gltestsupport.h"

#include "core/services/preferences.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/planeintersector.h"
#include "selectables/surfaceselectable.h"
#include "ui/docks/coordinatesurfacedatadock.h"
#include "ui/docks/sweepdockcontrols.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/oglpane.h"
#include "ui/mainwindow/screenshotdialoginterface.h"
#include "ui/movie/sweepmovierecording.h"
#include "ui/runner/dialogfactories.h"
#include "ui/uiresources.h"
#include "view/opengldrawer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace
{
constexpr int kViewWaitMs = 60000;
// Odd on purpose: the movie must come out even.
constexpr int kMovieWidth = 301;

// The screenshot dialog in movie mode: the active view alone, nothing drawn
// over it.
class CActiveViewMovieDialog : public QDialog, public IMovieDialog
{
public:
    void SetFormats(const QStringList &, const QStringList &) override {}
    void SetDisplayedSizes(const QSize &, const QSize &) override {}
    void SetMovieMode(bool) override {}
    bool Run() override { return true; }
    SMovieSettings Settings() const override { return MovieSettings(); }

    static SMovieSettings MovieSettings()
    {
        SMovieSettings settings;
        settings.fileName = QStringLiteral("section.mp4");
        settings.imageSize = QSize(kMovieWidth, 201);
        settings.drawAxes = false;
        settings.drawAnnotations = false;
        settings.drawScaling = false;
        settings.activeViewOnly = true;
        return settings;
    }
};

// What reached the encoder.
struct SKeptMovie
{
    int width = 0;
    int height = 0;
    QList<QImage> frames;
    // The section's distance when each frame was handed over.
    QList<double> distances;
    bool finished = false;
};

class CFrameKeepingWriter : public IMovieWriter
{
public:
    CFrameKeepingWriter(SKeptMovie &movie, const CCoordinateSurfaceSelectable *section)
        : m_movie(movie), m_section(section)
    {
    }
    bool IsOpen() const override { return true; }
    bool WriteFrame(const uchar *rgb) override
    {
        const QImage frame(rgb, m_movie.width, m_movie.height, m_movie.width * 3, QImage::Format_RGB888);
        m_movie.frames.append(frame.copy());
        m_movie.distances.append(m_section->GetIntersector()->GetOffset());
        return true;
    }
    bool Finish() override
    {
        m_movie.finished = true;
        return true;
    }

private:
    SKeptMovie &m_movie;
    const CCoordinateSurfaceSelectable *m_section;
};

// Where the frame differs from the other picture.
QVector<bool> Differences(const QImage &frame, const QImage &other)
{
    QVector<bool> mask(frame.width() * frame.height(), false);
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            mask[y * frame.width() + x] = frame.pixel(x, y) != other.pixel(x, y);
    return mask;
}

int Count(const QVector<bool> &mask)
{
    return int(std::count(mask.begin(), mask.end(), true));
}

// The mean column of the marked pixels.
double MeanColumn(const QVector<bool> &mask, int width)
{
    double sum = 0.0;
    int marked = 0;
    for (int p = 0; p < mask.size(); ++p) {
        if (mask.at(p)) {
            sum += p % width;
            ++marked;
        }
    }
    return marked > 0 ? sum / marked : -1.0;
}
} // namespace

class TestGlSectionSweepMovie : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void recordsThreeFramesOfTheSweep();

private:
    QTemporaryDir m_settingsDir;
    CCommandsHost m_host;
    IDocumentHost *m_previousHost = nullptr;
    CScriptedPromptService m_prompts;
    std::unique_ptr<CMainWindow> m_window;
    std::unique_ptr<CCommandsFixture> m_simulation;
    COglViewerPane *m_pane = nullptr;
};

void TestGlSectionSweepMovie::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the GL tests need an X display");
    InitializeUiResources();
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
    QVERIFY(QTest::qWaitFor([pane] { return pane->GetView()->isValid(); }, kViewWaitMs));

    // A block spanning x 0..10, y 0..4, z 0..2.
    const qint64 viewer = m_window->GetActiveViewerId();
    m_simulation = std::make_unique<CCommandsFixture>(QList<qint64>{viewer});
    QVERIFY(m_simulation->IsValid());
    QVERIFY(m_simulation->AddBlock(IVector3D(11, 5, 3)) >= 0);
    CSimulationManager::Instance()->SetActiveSimulation(viewer, m_simulation->SimulationId());
    m_window->SlotActiveSimulationChanged();
}

void TestGlSectionSweepMovie::cleanupTestCase()
{
    CSurfaceSelectable::SweepingSurfaces().clear();
    CCoordinateSurfaceSelectable::AnimatingSurfaces().clear();
    // The window's shut-down removes its viewers and with them the
    // simulation and its selectables.
    m_window.reset();
    m_simulation.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Prompt::Install(nullptr);
    CBlock::InstallSelectableMaker(nullptr);
    DocumentHost::Install(m_previousHost);
}

void TestGlSectionSweepMovie::recordsThreeFramesOfTheSweep()
{
    const qint64 viewer = m_window->GetActiveViewerId();
    const qint64 sectionId = m_simulation->Simulation()->CreateCoordinateSurface(viewer, true);
    auto *section = dynamic_cast<CCoordinateSurfaceSelectable *>(
        CSelectableManager::Instance()->GetSelectable(viewer, m_simulation->SimulationId(), sectionId));
    QVERIFY(section);
    auto *dock =
        static_cast<CCoordinateSurfaceDataDock *>(m_window->GetMainDock(CMainWindow::Dock_CoordinateSurface));
    dock->SlotSelectableDoubleClicked(section);
    QCoreApplication::processEvents();
    // The plane x = 5, seen at a slant so that moving it along x moves it
    // across the picture.
    QCOMPARE(section->GetIntersector()->GetOffset(), 5.0);
    COpenGLDrawer *view = m_pane->GetView();
    view->FitAll();
    view->RotateAboutScreenAxis(1, 50.0);
    view->FitAll();
    m_window->UpdateViewer(viewer, true, true);

    const SMovieSettings settings = CActiveViewMovieDialog::MovieSettings();
    auto grab = [&] {
        m_window->UpdateViewer(viewer, true, true);
        QCoreApplication::processEvents();
        return m_window->GrabImage(settings.imageSize.width(), settings.imageSize.height(), settings.backgroundMode,
                                   settings.drawAxes, settings.drawAnnotations, settings.drawScaling,
                                   settings.activeViewOnly);
    };
    section->SetVisible(false, false);
    const QImage withoutSection = grab();
    section->SetVisible(true, false);
    QVERIFY(!withoutSection.isNull());
    QCOMPARE(withoutSection.width(), kMovieWidth);

    // Off the block's face, where the cut could come out empty.
    dock->AnimMinEdit()->setText(QStringLiteral("1"));
    emit dock->AnimMinEdit()->editingFinished();
    QCOMPARE(section->Sweep().lowerBound, 1.0);
    CSweepDockControls &sweep = dock->GetSweepControls();
    sweep.m_pAnimRecScopeCB->setCurrentIndex(0);
    sweep.m_pAnimRecLoopCB->setChecked(false);
    sweep.m_pAnimSpeedSB->setValue(8);
    sweep.m_pAnimRecSkipSB->setValue(5);
    sweep.m_pAnimRecFramesSB->setValue(3);
    const DialogFactory previousDialog = DialogFactories::Register(
        QLatin1String(kScreenshotDialogName), [](QWidget *) { return std::make_unique<CActiveViewMovieDialog>(); });
    SKeptMovie movie;
    SetSweepMovieWriterFactory([&](const QByteArray &, int, int width, int height, double, int) {
        movie.width = width;
        movie.height = height;
        return std::make_unique<CFrameKeepingWriter>(movie, section);
    });
    QTest::mouseClick(sweep.m_pAnimRecordB, Qt::LeftButton);
    SetSweepMovieWriterFactory(MovieWriterFactory());
    DialogFactories::Register(QLatin1String(kScreenshotDialogName), previousDialog);

    // Only the confirmation of the finished movie.
    QCOMPARE(m_prompts.Transcript().size(), 1);
    QCOMPARE(m_prompts.Transcript().first().title, QStringLiteral("Recording Finished"));
    QCOMPARE(movie.frames.size(), 3);
    QVERIFY(movie.finished);
    // The view's picture cut down to even sizes.
    QCOMPARE(movie.width, kMovieWidth - 1);
    QCOMPARE(movie.height, withoutSection.height() & ~1);
    QCOMPARE(movie.width % 2, 0);
    QCOMPARE(movie.height % 2, 0);
    // From the lower bound, five ticks a frame at speed 8: 1.8 a frame over
    // the nine units between the bounds.
    QCOMPARE(movie.distances.size(), 3);
    for (int k = 0; k < 3; ++k)
        QVERIFY2(qAbs(movie.distances.at(k) - (1.0 + 1.8 * k)) < 1e-9, qPrintable(QString::number(movie.distances.at(k))));

    const QImage background =
        withoutSection.copy(0, 0, movie.width, movie.height).convertToFormat(QImage::Format_RGB888);
    QVector<QVector<bool>> sectionPixels;
    for (const QImage &frame : qAsConst(movie.frames)) {
        QCOMPARE(frame.size(), background.size());
        sectionPixels.append(Differences(frame, background));
        QVERIFY(Count(sectionPixels.last()) > 0);
    }
    for (int k = 0; k + 1 < movie.frames.size(); ++k) {
        const QVector<bool> changed = Differences(movie.frames.at(k), movie.frames.at(k + 1));
        QVERIFY(Count(changed) > 0);
        // Nothing changed away from the section's two places.
        for (int p = 0; p < changed.size(); ++p) {
            if (changed.at(p))
                QVERIFY2(sectionPixels.at(k).at(p) || sectionPixels.at(k + 1).at(p),
                         qPrintable(QStringLiteral("pixel %1, %2 of frame %3")
                                        .arg(p % movie.width)
                                        .arg(p / movie.width)
                                        .arg(k + 1)));
        }
    }
    // The section travels one way across the picture.
    const double first = MeanColumn(sectionPixels.at(0), movie.width);
    const double second = MeanColumn(sectionPixels.at(1), movie.width);
    const double third = MeanColumn(sectionPixels.at(2), movie.width);
    QVERIFY2(qAbs(second - first) > 3.0 && (second - first) * (third - second) > 0.0,
             qPrintable(QStringLiteral("%1 %2 %3").arg(first).arg(second).arg(third)));

    // Put back where it stood; nothing left running.
    QCOMPARE(section->GetIntersector()->GetOffset(), 5.0);
    QVERIFY(!section->Sweep().animating);
    QVERIFY(!sweep.Timer().isActive());
    QVERIFY(sweep.m_pAnimRecordB->isEnabled());
}

VORNA_GL_TEST_MAIN(TestGlSectionSweepMovie)
#include "tst_gl_sectionsweepmovie.moc"
