// The streamline dock of the program's window with a real view, on a block
// spanning x 0..10, y 0..4, z 0..2 in a uniform flow along x: a click on the
// shaded block with "Choose Points" on seeds there (in its cell, or on a
// node of the computational plane), and a recording of the streamline's
// streaklines hands the encoder three different frames grabbed from the view.

#include "../../plot3d/simulation/plot3dcommandsfixture.h"
#include "../../solution/solutionfiletestutil.h"
#include "../../view/gltestsupport.h"

#include "core/services/preferences.h"
#include "drawables/linedrawables.h"
#include "selectables/streamline/streamlineselectable.h"
#include "solution/solutionmanager.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"
#include "ui/docks/streamlinedatadock.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/oglpane.h"
#include "ui/mainwindow/screenshotdialoginterface.h"
#include "ui/movie/sweepmovierecording.h"
#include "ui/runner/dialogfactories.h"
#include "ui/uiresources.h"
#include "view/opengldrawer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Upper limit in milliseconds for the view to become valid and for drawn lines to reach the
// display; a wait ends as soon as its condition holds.
constexpr int kStreamlineViewWaitMs = 60000;
// Nodes along I, J and K: 165 nodes and 10 x 4 x 2 cells. A node's coordinates equal its
// zero-based indices, which lets the tests work out positions straight from loop counters.
const IVector3D kStreamlineBlockNodes(11, 5, 3);

// The screenshot dialog in movie mode: the active view alone, odd sizes.
class CStreamlineViewMovieDialog : public QDialog, public IMovieDialog
{
public:
    void SetFormats(const QStringList &, const QStringList &) override {}
    void SetDisplayedSizes(const QSize &, const QSize &) override {}
    void SetMovieMode(bool) override {}
    // Answers as an accepted dialog at once, so the recording goes on without anyone at the
    // keyboard.
    bool Run() override { return true; }
    SMovieSettings Settings() const override
    {
        SMovieSettings settings;
        settings.fileName = QStringLiteral("streaks.mp4");
        // The odd width is what makes the cut to an even size visible: 401 asked for, 400 expected
        // at the encoder.
        settings.imageSize = QSize(401, 301);
        settings.drawAxes = false;
        settings.drawAnnotations = false;
        settings.drawScaling = false;
        settings.activeViewOnly = true;
        return settings;
    }
};

// Filled by the writer factory (the size) and by the writer (all the rest), then read by the test.
// The writer holds a reference to it, so it must outlive the writer.
struct SStreakMovie
{
    int width = 0;
    int height = 0;
    QList<QImage> frames;
    // Runs parallel to frames: entry k is the animation step read when frame k arrived.
    QList<qint64> steps;
    bool finished = false;
};

// Keeps the frames and the animation counter at each.
class CStreakKeepingWriter : public IMovieWriter
{
public:
    // Owns neither argument; the movie and the drawable must both stay alive for as long as frames
    // are written.
    CStreakKeepingWriter(SStreakMovie &movie, const CMultiLineDrawable *lines) : m_movie(movie), m_lines(lines) {}
    bool IsOpen() const override { return true; }
    bool WriteFrame(const uchar *rgb) override
    {
        // Wraps the caller's buffer without copying it. Rows are packed with no padding, so the
        // stride is three bytes a pixel: 1200 bytes for a width of 400.
        const QImage frame(rgb, m_movie.width, m_movie.height, m_movie.width * 3, QImage::Format_RGB888);
        // The deep copy is needed because the wrapped buffer belongs to the caller and may not
        // last beyond this call.
        m_movie.frames.append(frame.copy());
        m_movie.steps.append(m_lines->GetAnimationStep());
        return true;
    }
    bool Finish() override
    {
        m_movie.finished = true;
        return true;
    }

private:
    SStreakMovie &m_movie;
    const CMultiLineDrawable *m_lines;
};

int DifferingPixels(const QImage &a, const QImage &b)
{
    // Counts exact mismatches with no tolerance. The second image is read at the first one's
    // coordinates, so the sizes must match.
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return count;
}
} // namespace

// The window, the block and its flow variables are made once and shared by all the tests, while
// each test makes its own streamlines. cleanup() runs after each test and each data row to hide
// those streamlines and reset the dock, so no test may count on what an earlier one left in the
// view.
class TestGlStreamlineDock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void clickOnTheBlockSeeds_data();
    void clickOnTheBlockSeeds();
    void recordsThreeStreaklineFrames();
    void colourScalarColoursTheLines();
    void deleteAndRedoClearTheView();

private:
    // A node variable of the block, the same value everywhere.
    bool AddConstantVariable(const QString &name, double value);
    // A node variable of the block whose value is the node's x.
    bool AddVariableOfX(const QString &name);
    bool AddVariable(const QString &name, const std::vector<double> &values);
    // Returns null if no streamline selectable comes of it; otherwise the streamline is noted for
    // cleanup() and has been double-clicked, with pending events handled.
    CStreamlineSelectable *MakeStreamline(const QVector<DVector3D> &seeds);
    CStreamlineDataDock &Dock() const
    {
        // The cast is unchecked and relies on the dock registered under Dock_Streamline being of
        // this type.
        return *static_cast<CStreamlineDataDock *>(m_window->GetMainDock(CMainWindow::Dock_Streamline));
    }
    template <typename Widget>
    Widget *Find(const char *name) const
    {
        // Looks the widget up by object name and type, and gives null if either does not match, so
        // renaming a widget in the dock breaks the tests that use it.
        return Dock().findChild<Widget *>(QLatin1String(name));
    }
    // Shows the block's faces shaded, or hides them, and fits the view to what is left.
    void ShowFaces(bool shaded);

    QTemporaryDir m_settingsDir;
    CCommandsHost m_host;
    IDocumentHost *m_previousHost = nullptr;
    CScriptedPromptService m_prompts;
    std::unique_ptr<CMainWindow> m_window;
    std::unique_ptr<CCommandsFixture> m_simulation;
    COglViewerPane *m_pane = nullptr;
    qint64 m_blockId = -1;
    // Grows through the whole run and is emptied by no test; cleanupTestCase removes these
    // variables.
    QVector<qint64> m_variables;
    // Streamlines of the current test only; cleanup() hides them and clears the list.
    QList<qint64> m_streamlines;
};

void TestGlStreamlineDock::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the GL tests need an X display");
    InitializeUiResources();
    // Redirected before the preferences are applied, so the run neither reads nor changes the
    // user's settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    CPreferences::Instance()->ApplyDisplayPreferences();
    m_previousHost = DocumentHost::Install(&m_host);
    CBlock::InstallSelectableMaker(&m_host);
    CBlock::RegisterZoneSearch();
    Prompt::Install(&m_prompts);

    m_window = std::make_unique<CMainWindow>();
    m_window->resize(1270, 1000);
    m_window->ShowRestored();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), 60000));
    m_pane = dynamic_cast<COglViewerPane *>(m_window->GetOglViewer(m_window->GetActivePaneId()));
    QVERIFY(m_pane);
    // A local copy of the pointer, as a lambda cannot capture a member by name.
    COglViewerPane *pane = m_pane;
    QVERIFY(QTest::qWaitFor([pane] { return pane->GetView()->isValid(); }, kStreamlineViewWaitMs));

    const qint64 viewer = m_window->GetActiveViewerId();
    m_simulation = std::make_unique<CCommandsFixture>(QList<qint64>{viewer});
    QVERIFY(m_simulation->IsValid());
    m_blockId = m_simulation->AddBlock(kStreamlineBlockNodes);
    QVERIFY(m_blockId >= 0);
    // Velocity (1, 0, 0) at every node: a streamline keeps its seed's y and z and runs towards x =
    // 10. The tests rely on this for the length and the place of their lines.
    QVERIFY(AddConstantVariable(QStringLiteral("U"), 1.0));
    QVERIFY(AddConstantVariable(QStringLiteral("V"), 0.0));
    QVERIFY(AddConstantVariable(QStringLiteral("W"), 0.0));
    // Made active only once the block and its variables exist, then the window is told of the
    // change.
    CSimulationManager::Instance()->SetActiveSimulation(viewer, m_simulation->SimulationId());
    m_window->SlotActiveSimulationChanged();
}

void TestGlStreamlineDock::cleanupTestCase()
{
    // Held as a local list, so the loop does not depend on what SetAnimated does to the set of
    // animated drawables.
    const QList<CMultiLineDrawable *> animated = CMultiLineDrawable::AnimatedDrawables();
    for (CMultiLineDrawable *lines : animated)
        lines->SetAnimated(false);
    // The fixture is null when initTestCase stopped early, as this function runs even then. The
    // solutions go before the variables they were added for.
    if (m_simulation)
        CSolutionManager::Instance()->RemoveItemSolutions(m_simulation->SimulationId(), -1, -1);
    for (const qint64 variableId : qAsConst(m_variables))
        CVariableManager::Instance()->RemoveVariable(variableId);
    // The window is destroyed before the simulation it shows, then deferred deletions are carried
    // out, and only then are the prompt service, the selectable maker and the host taken away.
    m_window.reset();
    m_simulation.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Prompt::Install(nullptr);
    CBlock::InstallSelectableMaker(nullptr);
    DocumentHost::Install(m_previousHost);
}

void TestGlStreamlineDock::cleanup()
{
    // Each test's streamlines go, so that the next one's view shows none;
    // the dock's seeding goes back to the table it starts with, as a chosen
    // plane keeps its preview on show for the next streamline.
    Find<QComboBox>("m_pSeedMethodCB")->setCurrentIndex(CStreamlineDataDock::Seeding_Table);
    // Ends point picking, so that the next test starts without it.
    Find<QCheckBox>("m_pChoosePointsB")->setChecked(false);
    const qint64 viewer = m_window->GetActiveViewerId();
    for (const qint64 id : qAsConst(m_streamlines)) {
        // The lookup gives null for a streamline that its test has deleted, as
        // deleteAndRedoClearTheView does, so the result is checked first.
        if (ISelectable *s = CSelectableManager::Instance()->GetSelectable(viewer, m_simulation->SimulationId(), id))
            s->SetVisible(false, false);
    }
    m_streamlines.clear();
    // The tests count prompts from zero, so one left over would make the next test fail.
    m_prompts.ClearTranscript();
}

bool TestGlStreamlineDock::AddConstantVariable(const QString &name, double value)
{
    const qint64 nodes = kStreamlineBlockNodes.x * kStreamlineBlockNodes.y * kStreamlineBlockNodes.z;
    return AddVariable(name, std::vector<double>(size_t(nodes), value));
}

bool TestGlStreamlineDock::AddVariableOfX(const QString &name)
{
    std::vector<double> values;
    for (qint64 k = 0; k < kStreamlineBlockNodes.z; ++k)
        for (qint64 j = 0; j < kStreamlineBlockNodes.y; ++j)
            for (qint64 i = 0; i < kStreamlineBlockNodes.x; ++i)
                values.push_back(double(i));
    return AddVariable(name, values);
}

// Creates the variable, writes its values to a file of its own and adds that file as the block's
// solution, so the data takes the file-reading route into the program. The file is named after the
// variable, so a second variable of the same name would overwrite it.
bool TestGlStreamlineDock::AddVariable(const QString &name, const std::vector<double> &nodeValues)
{
    const qint64 simulationId = m_simulation->SimulationId();
    auto *variable = new IVariable(simulationId, true);
    variable->SetName(name);
    variable->SetLocation(VariableLocation_Vertex);
    // Noted before the file is written, so the variable is removed at the end even if writing
    // fails.
    m_variables.append(variable->GetId());
    SSolBlock values;
    values.i = kStreamlineBlockNodes.x, values.j = kStreamlineBlockNodes.y, values.k = kStreamlineBlockNodes.z;
    values.arrays.assign(1, nodeValues);
    const QString file = m_simulation->FilePath(name + QStringLiteral(".f"));
    // 53: a double-precision multi-block function file with markers.
    if (!WriteBytes(file, BuildSolutionFile(SSolFileVariant{53}, {values})))
        return false;
    // Comes after the write, as the file has to be there when the solution is read from it.
    CSolutionManager::Instance()->AddSolutionFile(simulationId, m_blockId, variable->GetId(), file, 0, 0, 0.0,
                                                  kStreamlineBlockNodes, IVector3D(1, 1, 1), false);
    return true;
}

CStreamlineSelectable *TestGlStreamlineDock::MakeStreamline(const QVector<DVector3D> &seeds)
{
    const qint64 viewer = m_window->GetActiveViewerId();
    const qint64 id = m_simulation->Simulation()->CreateStreamline(viewer, false);
    // Null when the id is unknown or belongs to another kind of selectable; the caller checks for
    // it.
    auto *streamline = dynamic_cast<CStreamlineSelectable *>(
        CSelectableManager::Instance()->GetSelectable(viewer, m_simulation->SimulationId(), id));
    if (!streamline)
        return nullptr;
    m_streamlines.append(id);
    // With an empty list the streamline starts without seeds, so a test can put down any seed
    // count to its own clicks.
    if (!seeds.isEmpty())
        streamline->AddSeeds(seeds);
    // Makes this the dock's current streamline, which the tests then check; pending events are
    // handled so that the dock has caught up on return.
    streamline->NotifyDoubleClicked();
    QCoreApplication::processEvents();
    return streamline;
}

void TestGlStreamlineDock::ShowFaces(bool shaded)
{
    const qint64 viewer = m_window->GetActiveViewerId();
    const SelectableList faces = m_simulation->OfBlock(viewer, m_blockId, CBlock::kFaceMask);
    // The display type is applied to the selection, so the faces have to be selected first.
    if (shaded) {
        m_simulation->Select(viewer, faces);
        m_window->ApplyDisplayTypeToSelection(2);
    }
    for (ISelectable *face : faces)
        face->SetVisible(shaded, false);
    // Clears the selection, so that no face stays selected while a test looks at the view or makes
    // its streamline.
    m_simulation->Select(viewer, {});
    // Fits after the visibility has changed, since what is shown decides the fit.
    m_pane->GetView()->FitAll();
    m_window->UpdateViewer(viewer, true, true);
    QCoreApplication::processEvents();
}

void TestGlStreamlineDock::clickOnTheBlockSeeds_data()
{
    // Each row runs the test once with its own seeding method, and cleanup() puts the dock back in
    // between.
    QTest::addColumn<int>("method");
    QTest::newRow("in its cell") << int(CStreamlineDataDock::Seeding_Table);
    QTest::newRow("on a node of plane K = 1") << int(CStreamlineDataDock::Seeding_ComputationalPlane);
}

void TestGlStreamlineDock::clickOnTheBlockSeeds()
{
    QFETCH(int, method);

    ShowFaces(true);
    // No seeds to begin with, so the single seed found later must come from the click.
    CStreamlineSelectable *streamline = MakeStreamline({});
    QVERIFY(streamline);
    QCOMPARE(Dock().GetCurrentStreamline(), streamline);
    Find<QComboBox>("m_pSeedMethodCB")->setCurrentIndex(method);
    if (method == CStreamlineDataDock::Seeding_ComputationalPlane) {
        // Holds K constant. The plane K = 1 is the layer of nodes at z = 0, where the seed is
        // expected further down.
        Find<QComboBox>("m_pCPConstantDirectionCB")->setCurrentIndex(2);
        QVERIFY(Dock().GetPlanePreview());
    }
    // Switched on after the method is chosen; the view must now take clicks as point picks.
    Find<QCheckBox>("m_pChoosePointsB")->setChecked(true);
    QCOMPARE(m_pane->GetMouseMode(), OglMouseMode_PointPick);
    // The view looks down the Z axis: the click's ray runs along it.
    SPaneProjection projection;
    QVERIFY(m_pane->GetViewProjection(projection));
    // A value of 1 here means that the view's depth axis is the model's Z axis, without tilt.
    // Nodes that differ only in z then line up behind one another, on which the checks of x and y
    // below depend.
    QVERIFY(qFuzzyCompare(projection.view(2, 2), 1.0f));

    COpenGLDrawer *view = m_pane->GetView();
    QList<DVector3D> picks;
    // The slot writes to a local list, so the connection is cut again before the list goes out of
    // scope.
    const QMetaObject::Connection watch = QObject::connect(
        view, &COpenGLDrawer::SignalPointSelected, [&picks](DVector3D point, IVector3D) { picks.append(point); });
    // The view picks nodes: the click goes onto the node of the block's
    // near face (z = 2) drawn nearest the middle of the view.
    const QPoint middle(view->width() / 2, view->height() / 2);
    QPoint at;
    DVector3D node;
    // Goes through the 55 nodes of the near face and keeps the one with the smallest Manhattan
    // distance to the middle. With the middle at (400, 300), a node at (390, 310) is 20 away and
    // beats one at (430, 300), which is 30 away. A null position stands for nothing found yet.
    for (qint64 j = 0; j < kStreamlineBlockNodes.y; ++j) {
        for (qint64 i = 0; i < kStreamlineBlockNodes.x; ++i) {
            const DVector3D candidate(double(i), double(j), 2.0);
            const QPoint pixel = view->GetCamera().ProjectToScreen(candidate);
            if (at.isNull() || (pixel - middle).manhattanLength() < (at - middle).manhattanLength()) {
                at = pixel;
                node = candidate;
            }
        }
    }
    QVERIFY(view->rect().contains(at));
    // Moves the pointer onto the node with no button down before the click, as a real mouse would.
    QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at);
    QObject::disconnect(watch);

    // One click must give exactly one pick; first() below needs the list not to be empty.
    QCOMPARE(picks.size(), 1);
    const DVector3D pick = picks.first();
    // The node under the click (on the near face or straight behind it).
    QCOMPARE(pick.x, node.x);
    QCOMPARE(pick.y, node.y);
    QVERIFY(m_prompts.Transcript().isEmpty());
    QCOMPARE(streamline->GetSeedCount(), 1);
    const qint64 seedId = streamline->GetSeedId(0);
    const DVector3D seed = streamline->GetSeedPoint(seedId);
    QCOMPARE(streamline->GetSeedZoneId(seedId), m_blockId);
    if (method == CStreamlineDataDock::Seeding_Table) {
        QCOMPARE(seed, pick);
        // Cell (I, J, K) spans [I - 1, I] x [J - 1, J] x [K - 1, K].
        const IVector3D cell = streamline->GetSeedIJK(seedId);
        QVERIFY(cell.x >= 1 && cell.x < kStreamlineBlockNodes.x);
        QVERIFY(cell.y >= 1 && cell.y < kStreamlineBlockNodes.y);
        QVERIFY(cell.z >= 1 && cell.z < kStreamlineBlockNodes.z);
        // Both ends count as inside because the seed sits on a node, which neighbouring cells
        // share: x = 5 fits cell 5, spanning 4 to 5, as well as cell 6, spanning 5 to 6.
        QVERIFY(seed.x >= cell.x - 1 && seed.x <= cell.x);
        QVERIFY(seed.y >= cell.y - 1 && seed.y <= cell.y);
        QVERIFY(seed.z >= cell.z - 1 && seed.z <= cell.z);
    } else {
        // Straight behind the click on the plane z = 0, at its node.
        QCOMPARE(seed, DVector3D(node.x, node.y, 0.0));
    }
}

void TestGlStreamlineDock::recordsThreeStreaklineFrames()
{
    ShowFaces(false);
    const qint64 viewer = m_window->GetActiveViewerId();
    // Two seeds near the inflow side at different y, which give two separate lines along x.
    CStreamlineSelectable *streamline = MakeStreamline({DVector3D(0.5, 1.5, 1.0), DVector3D(0.5, 2.5, 1.0)});
    QVERIFY(streamline);
    // Computing and applying are separate steps; the drawable has the new lines only after the
    // second.
    streamline->ApplyStreamlines(streamline->ComputeStreamlines(streamline->GetIntegratorDirection()));
    CMultiLineDrawable *lines = streamline->GetStreamlineDrawable();
    QCOMPARE(lines->GetLines().size(), 2);
    // Down the flow to the block's far side.
    for (const auto &line : lines->GetLines()) {
        QVERIFY(line.size() > 2);
        QVERIFY2(line.last().first.x > 9.0, qPrintable(QString::number(line.last().first.x)));
    }
    QCOMPARE(Dock().GetCurrentStreamline(), streamline);
    m_pane->GetView()->FitAll();
    m_window->UpdateViewer(viewer, true, true);
    QVERIFY(!lines->IsAnimated());
    // Kept to check that the recording puts back the style it found.
    const int styleBefore = lines->GetAnimationStyle();

    lines->SetAnimationSpeed(8);
    // Three frames, four ticks apart and without looping: this is where the expected steps 0, 4
    // and 8 come from.
    Find<QComboBox>("m_pAnimRecScopeCB")->setCurrentIndex(0);
    Find<QCheckBox>("m_pAnimRecLoopCB")->setChecked(false);
    Find<QSpinBox>("m_pAnimRecSkipSB")->setValue(4);
    Find<QSpinBox>("m_pAnimRecFramesSB")->setValue(3);
    // Swaps in the dialog that accepts at once and keeps the former factory, which is put back
    // after the recording.
    const DialogFactory previousDialog = DialogFactories::Register(
        QLatin1String(kScreenshotDialogName), [](QWidget *) { return std::make_unique<CStreamlineViewMovieDialog>(); });
    SStreakMovie movie;
    // Notes the frame size before the writer exists, as the writer needs it to read each buffer.
    // The lambda refers to locals of this test, so the default factory must be restored before the
    // test returns.
    SetSweepMovieWriterFactory([&movie, lines](const QByteArray &, int, int width, int height, double, int) {
        movie.width = width;
        movie.height = height;
        return std::make_unique<CStreakKeepingWriter>(movie, lines);
    });
    QPushButton *record = Find<QPushButton>("m_pAnimRecordB");
    // The whole recording has to run within this click: the factories are restored right after it
    // and the movie is read without waiting.
    QTest::mouseClick(record, Qt::LeftButton);
    SetSweepMovieWriterFactory(MovieWriterFactory());
    DialogFactories::Register(QLatin1String(kScreenshotDialogName), previousDialog);

    // The finished movie is confirmed, nothing else is asked.
    QCOMPARE(m_prompts.Transcript().size(), 1);
    QCOMPARE(m_prompts.Transcript().first().title, QStringLiteral("Recording Finished"));
    QVERIFY(movie.finished);
    QCOMPARE(movie.frames.size(), 3);
    // The grab (the view's shape at the width asked) cut down to even sizes.
    QCOMPARE(movie.width, 400);
    QVERIFY(movie.height > 0);
    // The height follows from the view's shape, so only its being positive and even is checked,
    // not a fixed number.
    QCOMPARE(movie.height % 2, 0);
    // Streaklines from their start, four ticks a frame.
    QCOMPARE(movie.steps, (QList<qint64>{0, 4, 8}));
    // Compares every pair, 0-1, 0-2 and 1-2, so a last frame that fell back to the first picture
    // would be caught too.
    for (int a = 0; a < movie.frames.size(); ++a) {
        QCOMPARE(movie.frames.at(a).size(), QSize(movie.width, movie.height));
        for (int b = a + 1; b < movie.frames.size(); ++b)
            QVERIFY2(DifferingPixels(movie.frames.at(a), movie.frames.at(b)) > 0,
                     qPrintable(QStringLiteral("frames %1 and %2 are alike").arg(a).arg(b)));
    }
    // What the recording set up is undone.
    QVERIFY(!lines->IsAnimated());
    // The recording switches the lines to streaklines for its own use; style, timer and button
    // must all be back as they were.
    QCOMPARE(lines->GetAnimationStyle(), styleBefore);
    QVERIFY(!Dock().GetAnimationTimer()->isActive());
    QVERIFY(record->isEnabled());
}

void TestGlStreamlineDock::colourScalarColoursTheLines()
{
    ShowFaces(false);
    // Each node's value is its x, so along a line that runs with the flow the value rises steadily
    // from start to end.
    QVERIFY(AddVariableOfX(QStringLiteral("Xs")));
    const qint64 viewer = m_window->GetActiveViewerId();
    CStreamlineSelectable *streamline = MakeStreamline({DVector3D(0.5, 1.5, 1.0), DVector3D(0.5, 2.5, 1.0)});
    QVERIFY(streamline);
    streamline->ApplyStreamlines(streamline->ComputeStreamlines(streamline->GetIntegratorDirection()));
    CMultiLineDrawable *lines = streamline->GetStreamlineDrawable();
    QCOMPARE(lines->GetLines().size(), 2);
    QCOMPARE(Dock().GetCurrentStreamline(), streamline);
    COpenGLDrawer *view = m_pane->GetView();
    view->FitAll();
    m_window->UpdateViewer(viewer, true, true);

    // The dock lists the variable; choosing it colours the lines.
    auto *colour = Find<QComboBox>("m_pColorVariableCB");
    QVERIFY(colour);
    // findText gives -1 when the name is missing, and entry 0 stands for no variable, so only an
    // index above 0 will do.
    const int entry = colour->findText(QStringLiteral("Xs"));
    QVERIFY2(entry > 0, "the colour-scalar list lacks the variable");
    colour->setCurrentIndex(entry);
    QCOMPARE(streamline->GetScalarVariableId(), colour->itemData(entry).toLongLong());
    // Redraws with the new colours before the picture is taken.
    m_window->UpdateViewer(viewer, true, true);
    const QImage frame = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);

    // The thin smooth lines blend with the background, so each point is
    // judged by the line pixel that stands out most from the background
    // just above it: low values draw blue, high values red.
    const auto &line = lines->GetLines().first();
    QVERIFY(line.size() > 2);
    const QPair<double, double> range = lines->GetEffectiveColormapRange();
    // With an empty range all points would get the same colour and the comparison below would mean
    // nothing.
    QVERIFY2(range.second > range.first, "the lines carry no range of values");
    // Gives the line's own point nearest to the wanted x, with no interpolation between points; on
    // a tie the earlier one stays.
    const auto pointNear = [&line](double x) {
        DVector3D best = line.first().first;
        for (const auto &point : line)
            if (qAbs(point.first.x - x) < qAbs(best.x - x))
                best = point.first;
        return best;
    };
    // How far the line shifts its pixels from red towards blue against the
    // background just above: positive where the line is bluer.
    const auto blueShift = [&](const DVector3D &point) {
        const QPoint at = view->GetCamera().ProjectToScreen(point);
        // Taken 15 pixels above the point, well outside the 7 x 7 window searched below, and held
        // within the picture near its edges.
        const QRgb background =
            frame.pixel(qBound(0, at.x(), frame.width() - 1), qBound(0, at.y() - 15, frame.height() - 1));
        int shift = 0;
        // Starts below any possible difference, so the first pixel inside the picture is always
        // taken, even if it equals the background.
        int stand = -1;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx) {
                const QPoint p(at.x() + dx, at.y() + dy);
                if (!frame.rect().contains(p))
                    continue;
                const QRgb pixel = frame.pixel(p);
                // Sums the differences of the three channels. Against a background of (200, 200,
                // 200), a pixel of (150, 150, 220) stands out by 50 + 50 + 20 = 120, and its shift
                // is 20 - (-50) = 70, towards blue.
                const int d = qAbs(qRed(pixel) - qRed(background)) + qAbs(qGreen(pixel) - qGreen(background)) +
                              qAbs(qBlue(pixel) - qBlue(background));
                if (d > stand) {
                    stand = d;
                    shift = (qBlue(pixel) - qBlue(background)) - (qRed(pixel) - qRed(background));
                }
            }
        return shift;
    };
    const double from = line.first().first.x;
    const double to = line.last().first.x;
    // Samples a fifth and four fifths of the way along, clear of both ends: for a line from x =
    // 0.5 to 10 these are x = 2.4 and 8.1.
    const int low = blueShift(pointNear(from + 0.2 * (to - from)));
    const int high = blueShift(pointNear(from + 0.8 * (to - from)));
    // One colour all along would shift both ends alike.
    QVERIFY2(low > 10 && high < -10, qPrintable(QStringLiteral("blue shift %1 at the low end, %2 at the high end")
                                                    .arg(low)
                                                    .arg(high)));

    // The first entry takes the colouring off again, which the streamline reports as variable id
    // -1.
    colour->setCurrentIndex(0);
    QCOMPARE(streamline->GetScalarVariableId(), qint64(-1));
}

void TestGlStreamlineDock::deleteAndRedoClearTheView()
{
    ShowFaces(false);
    // No dock beside the view: a dock closing would resize and so repaint
    // it anyway.
    for (int dock = 0; dock < CMainWindow::Dock_Count; ++dock) {
        // Not every dock need exist, so null ones are passed over.
        if (CDockWidget *open = m_window->GetMainDock(CMainWindow::MainDock_e(dock)))
            open->close();
    }
    COpenGLDrawer *view = m_pane->GetView();
    // A fixed box rather than FitAll, as the faces are hidden and no streamline exists yet. The
    // camera then stays put, so later pictures can be held against the empty one.
    view->FitBox(DVector3D(-0.5, -0.5, -5.0), DVector3D(10.5, 4.5, 5.0));
    const qint64 viewer = m_window->GetActiveViewerId();
    m_window->UpdateViewer(viewer, true, true);
    // Gives the display time to show the redrawn view before the reference picture is taken.
    QTest::qWait(200);
    // What the display shows of the view, as it is: nothing paints it anew.
    const auto shown = [this, view] {
        // The grab is relative to the window, so the view's corner is first mapped to window
        // coordinates.
        const QPoint corner = view->mapTo(m_window.get(), QPoint(0, 0));
        return m_window->screen()
            ->grabWindow(m_window->winId(), corner.x(), corner.y(), view->width(), view->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    const QImage empty = shown();

    // Built step by step instead of with MakeStreamline, whose double-click would address the dock
    // and could open it again beside the view.
    const qint64 id = m_simulation->Simulation()->CreateStreamline(viewer, false);
    auto *streamline = dynamic_cast<CStreamlineSelectable *>(
        CSelectableManager::Instance()->GetSelectable(viewer, m_simulation->SimulationId(), id));
    QVERIFY(streamline);
    m_streamlines.append(id);
    streamline->AddSeeds({DVector3D(0.5, 1.5, 1.0), DVector3D(0.5, 2.5, 1.0)});
    streamline->ApplyStreamlines(streamline->ComputeStreamlines(streamline->GetIntegratorDirection()));
    // Where the line points fall on the view. They are worked out once, while the streamline
    // exists, and stay usable after it is deleted because the camera does not move.
    QVector<QPoint> linePixels;
    for (const auto &line : streamline->GetStreamlineDrawable()->GetLines()) {
        for (const auto &point : line) {
            const QPoint at = view->GetCamera().ProjectToScreen(point.first);
            if (view->rect().contains(at))
                linePixels.append(at);
        }
    }
    // Enough points for a share of them to mean something, and proof that the lines do fall within
    // the view.
    QVERIFY(linePixels.size() > 10);
    // Line pixels that differ from the empty view.
    const auto drawn = [&linePixels, &empty](const QImage &image) {
        int count = 0;
        for (const QPoint &at : qAsConst(linePixels)) {
            bool differs = false;
            // Looks three pixels across and five down around each point, which allows for rounding
            // of the projection, and stops at the first difference.
            for (int dy = -2; dy <= 2 && !differs; ++dy) {
                for (int dx = -1; dx <= 1 && !differs; ++dx) {
                    const QPoint p = at + QPoint(dx, dy);
                    if (!image.rect().contains(p))
                        continue;
                    const QRgb a = image.pixel(p);
                    const QRgb b = empty.pixel(p);
                    // A summed difference of up to 30 is ignored: 10 in each channel does not
                    // count, 11 in each, 33 in all, does.
                    differs = qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b)) > 30;
                }
            }
            count += differs ? 1 : 0;
        }
        return count;
    };
    // The measure for the checks below: over half of these points must show while the lines are
    // up, and none once they are gone.
    const int all = linePixels.size();
    m_window->UpdateViewer(viewer, false, true);
    // Polls the display itself, since the drawing arrives there some time after the request.
    QVERIFY2(QTest::qWaitFor([&] { return drawn(shown()) > all / 2; }, kStreamlineViewWaitMs),
             qPrintable(QStringLiteral("%1 of %2 line pixels drawn").arg(drawn(shown())).arg(all)));

    // Delete, Undo and Redo from the window, then no input at all.
    m_simulation->Select(viewer, {streamline});
    // Works on the selection made just before. The streamline pointer is not used after this; only
    // the id is looked up.
    m_window->SlotDelete();
    QVERIFY(!CSelectableManager::Instance()->GetSelectable(viewer, m_simulation->SimulationId(), id));
    // No redraw is asked for here, so the lines can only vanish if deleting makes the view repaint
    // itself.
    QVERIFY2(QTest::qWaitFor([&] { return drawn(shown()) == 0; }, 10000),
             qPrintable(QStringLiteral("%1 line pixels left after Delete").arg(drawn(shown()))));
    // Undo must bring the lines back to the display by itself as well, which also gives Redo
    // something to clear.
    m_window->SlotUndo();
    QVERIFY2(QTest::qWaitFor([&] { return drawn(shown()) > all / 2; }, kStreamlineViewWaitMs),
             qPrintable(QStringLiteral("%1 of %2 line pixels back after Undo").arg(drawn(shown())).arg(all)));
    // Leaves the streamline deleted at the end of the test, so cleanup() will find nothing under
    // its id.
    m_window->SlotRedo();
    QVERIFY2(QTest::qWaitFor([&] { return drawn(shown()) == 0; }, 10000),
             qPrintable(QStringLiteral("%1 line pixels left after Redo").arg(drawn(shown()))));
    // None of the three commands may have asked or reported anything.
    QVERIFY(m_prompts.Transcript().isEmpty());
}

VORNA_GL_TEST_MAIN(TestGlStreamlineDock)
#include "tst_gl_streamlinedock.moc"
