// A Dorva simulation reading its display back into a viewer: display files
// (JSON with the user's overrides, and the older binary form), the chooser
// of display files, and the binary display state of simulation files and
// undo, matched to the blocks and post-processing objects the viewer shows.

#include "dorvasimulationfixture.h"
#include "../unstructured/unsfixture.h"

#include "core/displayfile.h"
#include "core/prompt.h"
#include "frame/framedocumenthost.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "modules/unstructured/unsblock.h"
#include "modules/unstructured/unstructuredselection.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/extremepointselectable.h"
#include "selectables/isosurfaceselectable.h"
#include "selectables/itemselectable.h"
#include "selectables/planeintersector.h"
#include "selectables/streamline/streamlineselectable.h"
#include "ui/dialogs/listdialoginterface.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/oglpane.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QDataStream>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QVector3D>
#include <QtTest>

#include <memory>

namespace
{
using namespace UnsFixture;

// A pane without GL that keeps the camera it was given.
class CLoadPane : public QWidget, public IViewer, public IOglPane
{
    Q_OBJECT

public:
    // The id, number and active flag come from the makePane hook that init() gives the main
    // window, so the pane can be looked up by viewer like a real one.
    CLoadPane(qint64 viewerId, qint64 paneId, qint64 number, bool active)
        : m_viewerId(viewerId), m_paneId(paneId), m_number(number), m_active(active)
    {
    }

    int GetViewerType() const override { return 0; }
    QWidget *Widget() override { return this; }
    qint64 GetPaneId() const override { return m_paneId; }
    void SetPaneId(qint64 paneId) override { m_paneId = paneId; }
    qint64 GetViewerId() const override { return m_viewerId; }
    void SetViewerId(qint64 viewerId) override { m_viewerId = viewerId; }
    qint64 GetViewNumber() const override { return m_number; }
    void SetViewNumber(qint64 number) override { m_number = number; }
    bool IsExpanded() const override { return false; }
    bool IsLinked() const override { return false; }
    bool IsActive() const override { return m_active; }
    void SetActive(bool active, bool) override { m_active = active; }
    SViewState GetViewState() const override { return SViewState(); }
    void SetViewState(const SViewState &, qint64) override {}
    bool HasView() const override { return false; }
    void Redraw(bool) override {}
    void FitAll() override {}
    void FitItem(qint64, qint64) override {}
    OglMouseMode_e GetMouseMode() const override { return OglMouseMode_Normal; }
    void SetViewUpdatesEnabled(bool) override {}
    void SetDemotionMode(int) override {}
    // Hands out m_camera unchanged: what a test puts there is what a written display file gets as
    // its view, such as the zoom of 3.5 in fileRoundTrip().
    QJsonObject SaveViewToJson() const override { return m_camera; }
    // Accepts whatever object it is given, an empty one too, and reports success. It shares its
    // counter with LoadState(), so a test can tell whether a load reached the camera without
    // caring which file form it used.
    bool LoadViewFromJson(const QJsonObject &object) override
    {
        m_camera = object;
        ++m_cameraLoads;
        return true;
    }
    QWidget *ViewWidget() override { return nullptr; }
    bool GetViewProjection(SPaneProjection &) const override { return false; }
    QImage RenderImage(double, int, bool, bool, bool) override { return QImage(); }
    QByteArray SaveState() override { return m_state; }
    // The binary counterpart of LoadViewFromJson(): the bytes are kept uninterpreted, which lets
    // binaryFile() use plain text as its camera.
    bool LoadState(const QByteArray &bytes) override
    {
        m_state = bytes;
        ++m_cameraLoads;
        return true;
    }
    void ToggleExpanded() override {}

    // Starts non-empty, so that a camera emptied or replaced by a test differs from that of an
    // untouched pane.
    QJsonObject m_camera{{QStringLiteral("zoom"), 2.0}};
    QByteArray m_state;
    // Tests compare this with a value taken just before the load, since earlier steps may have
    // moved it.
    int m_cameraLoads = 0;

signals:
    void SignalActivated(qint64 paneId);
    void SignalSplit(qint64 paneId, Qt::Orientation orientation, ViewSplit_e kind, qlonglong index = 0);
    void SignalClose(qint64 paneId);
    void SignalExpand(qint64 paneId, bool expanded);
    void SignalCameraChangeOut(qint64 paneId, CameraOperator_e op, SCameraOperator record);
    void SignalModeIn(OglMouseMode_e mode);
    void SignalModeOut(OglMouseMode_e mode);
    void SignalPopupMenu();
    void SignalPointSelected(DVector3D point, IVector3D ijk);

private:
    qint64 m_viewerId;
    qint64 m_paneId;
    qint64 m_number;
    bool m_active;
};

// Records what the display data were applied with.
class CRecordingDorvaSimulation : public CTestDorvaSimulation
{
public:
    // Records first and then hands on to the base class, so a call is kept even if the base
    // refuses the display. Both lists grow together: entry n of one belongs to entry n of the
    // other.
    bool ApplyViewportDisplay(const QJsonObject &display, qint64 viewerId, double version) override
    {
        applied.append(display);
        versions.append(version);
        return CTestDorvaSimulation::ApplyViewportDisplay(display, viewerId, version);
    }
    // Holds the display as it arrives here, after the user's overrides were merged in;
    // overridesWithErrors() relies on that.
    QList<QJsonObject> applied;
    QList<double> versions;
};

// The list of display files, answered from a script.
class CLoadListDialog : public QDialog, public IListDialog
{
public:
    // Belongs to the test object and outlives the dialog, so what the dialog was told can still be
    // read after it has been destroyed.
    struct SScript
    {
        int made = 0;
        // The rows the dialog will claim are selected. Row 0 unless a test sets something else; an
        // empty vector plays a user who selected nothing.
        QVector<int> selected{0};
        QStringList paths;
        // Stays -1 until SetFileRows() passes a marked row.
        int marked = -1;
        QVector<int> preselected;
        QString cancelText;
    };
    // Counting the constructions lets a test show that no dialog was made at all, which is
    // stricter than showing that none was run.
    explicit CLoadListDialog(SScript &script) : m_script(script) { ++script.made; }
    void SetHeaderLabel(const QString &) override {}
    void SetSelectionMode(int) override {}
    void SetRows(const QStringList &, int, bool) override {}
    void SetCancelText(const QString &text) override { m_script.cancelText = text; }
    void SetRowsWithCurrent(QStringList &, QStringList &, const QString &) override {}
    // Keeps the paths and the marked row, which the tests check; the two lists of display texts
    // are dropped.
    void SetFileRows(const QStringList &paths, const QStringList &, const QStringList &, int markedRow) override
    {
        m_script.paths = paths;
        m_script.marked = markedRow;
    }
    void SelectRows(const QVector<int> &rows) override { m_script.preselected = rows; }
    // The answer comes from the script and not from SelectRows(), so the preselection can be
    // checked separately from what the user picks. Whether the dialog is accepted is decided
    // elsewhere, by the function queued in the dialog runner.
    QVector<int> GetSelectedRows() const override { return m_script.selected; }

private:
    SScript &m_script;
};

// Creates the folder first, because QSaveFile does not, and chooserList() writes into a
// sub-folder. QSaveFile puts the data under the final name on commit(), which is reached here only
// after a complete write; a failure returns false and leaves no partial file behind.
bool WriteLoadFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

QByteArray JsonText(const QJsonObject &object)
{
    return QJsonDocument(object).toJson();
}

// For JSON literals written in the tests themselves. A syntax error there is a mistake in the
// test, so qFatal() ends the whole run instead of letting an empty object pass as input. Text that
// parses but is not an object gives an empty object without complaint.
QJsonObject ParseLoadJson(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(text, &error).object();
    if (error.error != QJsonParseError::NoError)
        qFatal("bad JSON in the test: %s", qPrintable(error.errorString()));
    return object;
}

// The older binary display file: version, display state, view state.
QByteArray BinaryFile(double version, const QByteArray &display, const QByteArray &view)
{
    // QDataStream writes the version as 8 bytes and puts a 4-byte length before each byte array.
    // With 40 display bytes and no view that makes 8 + 4 + 40 + 4 = 56 bytes, a layout the "cut
    // binary" row of failures_data() depends on.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << version << display << view;
    return bytes;
}

// What a display shows, without the ids its objects were given: per block
// its name and boundary conditions, per coordinate surface its plane, per
// ISO surface its subjects and values, the extreme points, per streamline
// its seeds.
QStringList DisplaySummary(const QJsonObject &display)
{
    // A QJsonDocument holds an array or an object but no bare value, so the value is wrapped in an
    // array first: 0.25 becomes "[0.25]".
    const auto text = [](const QJsonValue &value) {
        return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
    };
    // Lines follow the order of the arrays in the display, so comparing two summaries also
    // compares the order of the objects.
    QStringList lines;
    // Indexing a QJsonValue with a missing key gives an undefined value and no error, so an entry
    // without "disp" or "bcs" counts as 0 conditions. Only the number of conditions is summarized,
    // not their settings.
    for (const QJsonValue &block : display.value("meshBlocks").toArray())
        lines << QStringLiteral("block %1 bcs %2")
                     .arg(block["blockName"].toString())
                     .arg(block["disp"]["bcs"].toArray().size());
    for (const QJsonValue &surface : display.value("coordinateSurfaces").toArray())
        lines << QStringLiteral("plane %1 %2").arg(text(surface["selectable"]["planeNormal"]),
                                                  text(surface["selectable"]["planeValue"]));
    // One surface can have several drawables, each with its own value, so the values are gathered
    // into one array and share the line of their surface.
    for (const QJsonValue &iso : display.value("isoSurfaces").toArray()) {
        QJsonArray values;
        for (const QJsonValue &drawable : iso["drawables"].toArray())
            values.append(drawable["isoValue"]);
        lines << QStringLiteral("iso %1 %2").arg(text(iso["itemNames"]), text(values));
    }
    // Written even for a count of 0, unlike the other kinds, which give no line when there are
    // none. Positions are left out, so two displays with equally many extreme points look alike
    // here.
    lines << QStringLiteral("extremes %1").arg(display.value("extremePoints").toArray().size());
    for (const QJsonValue &streamline : display.value("streamlines").toArray())
        lines << QStringLiteral("streamline %1 %2").arg(text(streamline["seedDrawable"]["xyzList"]),
                                                       text(streamline["showSeeds"]));
    return lines;
}

// A block's display state with only its first boundary condition's entry.
QByteArray FirstBCOnly(const QByteArray &state)
{
    // Reads a 64-bit count, then the id and state bytes of the first entry; later entries are
    // ignored. The state must hold at least one entry, which the blocks from AddSimulation()
    // provide with their two conditions.
    QDataStream in(state);
    qint64 count = 0;
    qint64 bcId = 0;
    QByteArray bcState;
    in >> count >> bcId >> bcState;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The count has to be rewritten as 1 along with the shortened list, or a reader would expect
    // entries that are no longer there.
    out << qint64(1) << bcId << bcState;
    return bytes;
}
} // namespace

class TestDorvaDisplayLoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void fileRoundTrip();
    void overridesWithErrors();
    void documentForms_data();
    void documentForms();
    void failures_data();
    void failures();
    void binaryFile();
    void coordinateSurfacesByPosition_data();
    void coordinateSurfacesByPosition();
    void olderPlaneLayout();
    void isoEntryWithoutSubjectsTakesNoSlot();
    void blockByIdentification();
    void stateRoundTrip();
    void undoAndRedo();
    void emptyStateChangesNothing();
    void damagedState_data();
    void damagedState();
    void chooserList();
    void chooserAnswers_data();
    void chooserAnswers();
    void chooserShowsNothing_data();
    void chooserShowsNothing();

private:
    // Gives -1 while there is no window; init() checks for that before anything is attached to the
    // viewer.
    qint64 Viewer() const { return m_window ? m_window->GetActiveViewerId() : -1; }
    qint64 SimulationId() const { return m_simulation->GetSimulationId(); }
    // The cast works because makePane in init() creates nothing but CLoadPane. The pane is looked
    // up on each call, so no pointer to it is kept across tests.
    CLoadPane *Pane() const { return dynamic_cast<CLoadPane *>(m_window->GetOglViewerByViewerId(Viewer())); }
    CRecordingDorvaSimulation *AddSimulation(const QString &name, QVector<qint64> &blocks);
    // Looks the id up in the active viewer and gives null if the selectable is not of the
    // requested kind. Callers use the result at once, so they pass ids they have just created or
    // listed.
    template <typename Kind>
    Kind *Resolve(qint64 selectableId) const
    {
        return dynamic_cast<Kind *>(CSelectableManager::Instance()->GetSelectable(Viewer(), -1, selectableId));
    }
    // Masks can be combined with |, as the tests do to collect coordinate and ISO surfaces in one
    // call.
    QVector<qint64> Ids(qint64 simulationId, qint64 mask) const;
    void AddPostProcessing();
    QStringList Messages() const;
    QString Path(const QString &name) const { return QDir(m_dir->path()).filePath(name); }

    // Lives as long as the test object, because QSettings keeps writing below this folder
    // throughout the run.
    QTemporaryDir m_settingsDir;
    CFrameDocumentHost m_host;
    CScriptedPromptService m_prompt;
    // Not cleared between tests, unlike m_prompt: tests that look at its transcript note the size
    // beforehand and check what was added since.
    CScriptedDialogRunner m_runner;
    // The dialog factory captures this and passes this very object by reference, so init() resets
    // it by assignment and must not replace it with another one.
    CLoadListDialog::SScript m_list;
    // A new folder for each test and data row, so display files of one test cannot turn up in the
    // chooser of the next.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CMainWindow> m_window;
    // Not deleted here: AddSimulation() hands the simulation to CSimulationManager, and cleanup()
    // clears this pointer after the viewers have been removed.
    CRecordingDorvaSimulation *m_simulation = nullptr;
    // Index 0 is the block "wing" and index 1 the block "flap", in the order AddSimulation()
    // creates them.
    QVector<qint64> m_blocks;
};

void TestDorvaDisplayLoad::initTestCase()
{
    InitializeUiResources();
    QVERIFY(m_settingsDir.isValid());
    // Both formats are redirected so the tests neither read nor change the settings of the person
    // running them. setPath() does not affect QSettings objects that already exist, so it has to
    // come before code that makes them.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    m_host.SetItemSelectableFactory(&CItemSelectable::CreateRegistered);
    DocumentHost::Install(&m_host);
    Prompt::Install(&m_prompt);
    // The factory runs once per dialog and binds it to the current contents of m_list, so a test
    // can fill in the script right up to the moment the chooser opens.
    DialogFactories::Register(QLatin1String(kListDialogName),
                              [this](QWidget *) { return std::unique_ptr<QDialog>(new CLoadListDialog(m_list)); });
}

void TestDorvaDisplayLoad::cleanupTestCase()
{
    // The registered function captures this, so it is replaced with an empty one before the test
    // object goes away.
    DialogFactories::Register(QLatin1String(kListDialogName), {});
    Prompt::Install(nullptr);
}

void TestDorvaDisplayLoad::init()
{
    // Comes before the window and the simulation, because AddSimulation() uses the folder as the
    // case directory and writes the grids there.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Messages() reports the whole transcript, and tests expect it to hold just their own prompts.
    m_prompt.ClearTranscript();
    m_list = CLoadListDialog::SScript();
    DialogRunner::Install(&m_runner);
    SMainWindowServices services;
    // The window builds its panes through this hook, so it gets CLoadPane widgets and needs no GL
    // context. The two empty shader hooks below serve the same end.
    services.makePane = [](qint64 viewerId, qint64 paneId, qint64 number, bool active) -> IOglPane * {
        return new CLoadPane(viewerId, paneId, number, active);
    };
    services.createShaderPrograms = [] {};
    services.applyShaderPreferences = [] {};
    m_window = std::make_unique<CMainWindow>(nullptr, services);
    // The simulation is added to the active viewer, so a window without one must stop the test
    // here.
    QVERIFY(Viewer() != -1);
    m_simulation = AddSimulation(QStringLiteral("Dorva"), m_blocks);
    QVERIFY(m_simulation);
}

void TestDorvaDisplayLoad::cleanup()
{
    DialogRunner::Install(nullptr);
    CSimulationManager *simulations = CSimulationManager::Instance();
    // Viewers are taken out of the simulation manager while the window still exists; the window
    // follows next.
    for (const qint64 viewerId : simulations->GetViewerIds())
        simulations->RemoveViewer(viewerId);
    m_window.reset();
    // No event loop runs between test functions, so objects waiting on deleteLater() would survive
    // into the next test. Sending the posted events deletes them now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_simulation = nullptr;
    m_blocks.clear();
    // Removed last, after the simulations and widgets, because the grid files of the blocks lie in
    // it.
    m_dir.reset();
}

// Builds a simulation with two blocks and makes it the active one of the viewer. Two calls give
// simulations with equal block names, which is what lets a display written from one be matched to
// the other. The block ids are returned through the parameter, whose old contents are dropped.
CRecordingDorvaSimulation *TestDorvaDisplayLoad::AddSimulation(const QString &name, QVector<qint64> &blocks)
{
    auto *simulation = new CRecordingDorvaSimulation;
    simulation->SetName(name);
    // Also the folder where WriteDisplayFile() puts its file and where the chooser looks for them.
    simulation->SetString(QStringLiteral("Directory"), m_dir->path(), QString());
    const qint64 id = CSimulationManager::Instance()->AddSimulation(simulation, Viewer());
    CSimulationManager::Instance()->SetActiveSimulation(Viewer(), id);
    blocks.clear();
    int n = 0;
    for (const QString &blockName : {QStringLiteral("wing"), QStringLiteral("flap")}) {
        SZone zone = BoxZone();
        // Shifts the second block by 3 in x so that the two boxes do not share their points:
        // "wing" keeps its place with n = 0, and "flap" moves with n = 1.
        for (DVector3D &p : zone.points)
            p.x += 3.0 * n;
        // The simulation id is part of the name because two simulations can share the folder; with
        // id 7 the files are 7-0.cgns and 7-1.cgns. This is also where n advances, after the shift
        // above has used it.
        const QString path = m_dir->filePath(QStringLiteral("%1-%2.cgns").arg(id).arg(n++));
        // The caller checks for null. The simulation already belongs to the manager at this point,
        // so returning early does not leave it without an owner.
        if (!WriteCgns(path, {zone}))
            return nullptr;
        const qint64 blockId = simulation->CreateItem(CDorvaSimulation::kBlockKind, -1, false, -1, -1, 0);
        auto *block = dynamic_cast<CUnsBlock *>(simulation->GetItem(blockId, -1));
        block->SetNamePart(blockName, 0);
        block->SetGridAbsoluteFileName(path);
        block->RegisterGrid();
        // Two conditions per block are needed: FirstBCOnly() drops one, and the result has to
        // differ from the full state.
        block->AddBC(QStringLiteral("wall"), 0, false);
        block->AddBC(QStringLiteral("inlet"), 4, false);
        // Comes once the name, the grid and the boundary conditions are in place.
        block->CreateSelectables(-1);
        blocks.append(blockId);
    }
    return simulation;
}

// Returns the ids as a separate vector, so callers can delete the selectables while looping over
// it. The order is the manager's, and some tests compare it.
QVector<qint64> TestDorvaDisplayLoad::Ids(qint64 simulationId, qint64 mask) const
{
    QVector<qint64> ids;
    for (const ISelectable *s : CSelectableManager::Instance()->GetSelectables(Viewer(), simulationId, mask, false))
        ids.append(s->GetSelectableId());
    return ids;
}

// A coordinate surface normal to z at 0.25 in [-1, 2], an ISO surface at 2.5
// over both blocks, extreme points, a streamline with two hidden seeds, and
// mirror and periodic copies.
void TestDorvaDisplayLoad::AddPostProcessing()
{
    // The values set from here on are picked to be recognizable: each test that loads, restores or
    // refuses a display looks for them afterwards.
    const qint64 coordinate = m_simulation->CreateCoordinateSurfaceSelectable(Viewer(), false);
    CPlaneIntersector *plane = Resolve<CCoordinateSurfaceSelectable>(coordinate)->GetIntersector();
    plane->SetPlane(DVector3D(0.0, 0.0, 1.0), 0.25);
    plane->SetRange(QPointF(-1.0, 2.0));
    auto *iso = Resolve<CISOSurfaceSelectable>(m_simulation->CreateISOSurfaceSelectable(Viewer(), false));
    // Both blocks are named explicitly, so the subjects in the written display are the names
    // "wing" and "flap".
    iso->SetSubjectItems(m_blocks);
    iso->SetIsoValue(2.5);
    m_simulation->CreateExtremePoints(Viewer(), false);
    auto *streamline = Resolve<CStreamlineSelectable>(m_simulation->CreateStreamlineSelectable(Viewer(), false));
    streamline->AddSeeds({DVector3D(0.5, 1.0, 0.25), DVector3D(-1.0, 2.0, 0.75)});
    // Hidden seeds make the showSeeds entry in the summary a deliberate setting.
    streamline->SetShowSeeds(false);
    SMirrorSettings mirror;
    mirror.mirrorY = true;
    mirror.offsetY = -1.5;
    SPeriodicSettings periodic;
    periodic.periodicZ = true;
    // Differs from 4, the sector count that documentForms() expects when a document has no
    // settings, so a value restored from a file can be told from that one.
    periodic.sectorZ = 6;
    // Mirror and periodic copies are set through the simulation manager, per viewer and
    // simulation, and not on the simulation itself. That is why tests check them separately from
    // the display summary.
    CSimulationManager::Instance()->SetMirrorSettings(Viewer(), SimulationId(), mirror);
    CSimulationManager::Instance()->SetPeriodicSettings(Viewer(), SimulationId(), periodic);
}

// Joins title and text as "title: text", the form the expected strings use. The icon is not part
// of it and is checked on its own.
QStringList TestDorvaDisplayLoad::Messages() const
{
    QStringList messages;
    for (const CScriptedPromptService::SAsked &asked : m_prompt.Transcript())
        messages.append(asked.title + QStringLiteral(": ") + asked.text);
    return messages;
}

void TestDorvaDisplayLoad::fileRoundTrip()
{
    using namespace UnstructuredSelection;
    AddPostProcessing();
    Pane()->m_camera = QJsonObject{{QStringLiteral("zoom"), 3.5}};
    QVERIFY(m_simulation->WriteDisplayFile(Viewer()));
    // WriteDisplayFile() picks the file name itself, so the file is found by listing the folder,
    // which must hold exactly one.
    const QStringList written = QDir(m_dir->path()).entryList({QStringLiteral("*.disp")}, QDir::Files);
    QCOMPARE(written.size(), 1);
    const QString path = Path(written.first());
    // Taken while the first simulation is still the source, as the reference for what the second
    // one has to show.
    const QJsonObject stored = m_simulation->BuildDisplayJson(Viewer());

    // A second simulation with the same blocks, as when the case is opened
    // again, shown in the same viewer with nothing of its own.
    QVector<qint64> blocks;
    CRecordingDorvaSimulation *reopened = AddSimulation(QStringLiteral("Reopened"), blocks);
    QVERIFY(reopened);
    // Emptied after the file was written, so the zoom of 3.5 checked below can come only from the
    // file.
    Pane()->m_camera = QJsonObject();
    QVERIFY(reopened->LoadDisplayFile(path, Viewer()));

    QVERIFY(Messages().isEmpty());
    const qint64 id = reopened->GetSimulationId();
    // The first simulation still shows its own objects in this viewer, so the lists are restricted
    // to the id of the reopened one.
    QCOMPARE(Ids(id, kCoordinateSurfaceMask).size(), 1);
    QCOMPARE(Ids(id, kIsoSurfaceMask).size(), 1);
    QCOMPARE(Ids(id, kExtremePointMask).size(), 1);
    QCOMPARE(Ids(id, kStreamlineMask).size(), 1);
    const QJsonObject restored = reopened->BuildDisplayJson(Viewer());
    // The two displays are compared by summary because the objects of the second simulation have
    // ids of their own.
    QCOMPARE(DisplaySummary(restored), DisplaySummary(stored));
    const SMirrorSettings mirror = CSimulationManager::Instance()->GetMirrorSettings(Viewer(), id);
    QVERIFY(mirror.mirrorY && !mirror.mirrorX && mirror.offsetY == -1.5);
    const SPeriodicSettings periodic = CSimulationManager::Instance()->GetPeriodicSettings(Viewer(), id);
    QVERIFY(periodic.periodicZ && !periodic.periodicX);
    QCOMPARE(periodic.sectorZ, qint64(6));
    QCOMPARE(Pane()->m_camera, QJsonObject({{"zoom", 3.5}}));
    QCOMPARE(reopened->GetDisplayFilePath(), path);
    // One entry means the display was applied once, with the version number 1 read from the file.
    QCOMPARE(reopened->versions, QList<double>{1.0});
}

void TestDorvaDisplayLoad::overridesWithErrors()
{
    // Viewer and document have one surface each, so an override for index 0 has a target while
    // index 1 lies just past the end.
    m_simulation->CreateCoordinateSurfaceSelectable(Viewer(), false);
    const QJsonObject document = ParseLoadJson(R"({
        "userCustomSettings": {"mirror.X": true, "mirror.Q": 1, "coordinateSurface.0.planeValue": 3,
                               "coordinateSurface.1.planeValue": 4, "periodicMirror.sectorY": 4.9},
        "viewportDisp": {"coordinateSurfaces": [{"selectable": {"planeNormal": [1, 0, 0], "planeValue": 1}}]}
    })");
    QVERIFY(WriteLoadFile(Path("edited.disp"), JsonText(document)));
    QVERIFY(m_simulation->LoadDisplayFile(Path("edited.disp"), Viewer()));

    // Faulty overrides are collected into one warning, one line each, instead of a prompt per
    // error. The document is written from a QJsonObject, whose keys are sorted, so
    // "coordinateSurface.1" precedes "mirror.Q" in the file.
    QCOMPARE(Messages(), QStringList{"Display Override Errors: coordinateSurface index 1 out of range\n"
                                     "Unknown mirror field: 'mirror.Q'"});
    QCOMPARE(m_prompt.Transcript().first().icon, PromptIcon_Warning);
    // The recorded display shows the merge: the document says 1 for the plane and the override 3,
    // and 3 is what gets applied. If nothing was applied, value(0) gives an empty object and the
    // comparison fails.
    const QJsonObject applied = m_simulation->applied.value(0);
    QCOMPARE(applied.value("coordinateSurfaces").toArray().at(0).toObject().value("selectable").toObject().value(
                 "planeValue"),
             QJsonValue(3));
    QVERIFY(CSimulationManager::Instance()->GetMirrorSettings(Viewer(), SimulationId()).mirrorX);
    // The fractional 4.9 ends as 4; it is not rounded up to 5.
    QCOMPARE(CSimulationManager::Instance()->GetPeriodicSettings(Viewer(), SimulationId()).sectorY, qint64(4));
    // Rejected overrides do not make the load fail: the valid ones take effect and the file
    // becomes the current one.
    QCOMPARE(m_simulation->GetDisplayFilePath(), Path("edited.disp"));
}

void TestDorvaDisplayLoad::documentForms_data()
{
    // Each row gives the file text, then the version and the display that should reach
    // ApplyViewportDisplay().
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("version");
    QTest::addColumn<QJsonObject>("applied");

    const QJsonObject streamlines{{"streamlines", QJsonArray()}};
    // A version of -1 means that the document gave none.
    QTest::newRow("no version") << QByteArray(R"({"viewportDisp": {"streamlines": []}})") << -1.0 << streamlines;
    // A version written as a string is not converted: "2" counts as absent, giving -1 and not 2.
    QTest::newRow("version as text") << QByteArray(R"({"version": "2", "viewportDisp": {}})") << -1.0
                                     << QJsonObject();
    // Space, newline and tab ahead of the brace must not cause the file to be taken for the binary
    // form.
    QTest::newRow("blanks before the brace") << QByteArray(" \n\t{\"version\": 1.0}") << 1.0 << QJsonObject();
    QTest::newRow("older disp key") << QByteArray(R"({"version": 1, "disp": {"streamlines": []}})") << 1.0
                                    << streamlines;
    // The newer key wins by being there, even when its object is empty and the older one has
    // content.
    QTest::newRow("viewportDisp before disp")
        << QByteArray(R"({"disp": {"streamlines": []}, "viewportDisp": {}})") << -1.0 << QJsonObject();
    // Here too the presence of the newer key decides: its array reads as an empty display, and
    // "disp" is not used as a fallback.
    QTest::newRow("viewportDisp not an object")
        << QByteArray(R"({"viewportDisp": [1, 2], "disp": {"streamlines": []}})") << -1.0 << QJsonObject();
    // The display is passed on just as it stands, wrong types included. The load succeeds, so the
    // code applying it has to read a number or text where an array belongs as if nothing were
    // given.
    QTest::newRow("wrong types inside read as absent")
        << QByteArray(R"({"viewportDisp": {"coordinateSurfaces": 5, "meshBlocks": {"a": 1}, "isoSurfaces": "x"}})")
        << -1.0 << ParseLoadJson(R"({"coordinateSurfaces": 5, "meshBlocks": {"a": 1}, "isoSurfaces": "x"})");
    // The brackets are balanced, so the text is valid JSON and only its depth is unusual. The
    // version and display columns of this row are not compared, as the test returns before that.
    QByteArray deep(20000, '[');
    QTest::newRow("deep nesting") << QByteArray("{\"viewer\": ") + deep + QByteArray(20000, ']') + "}" << -1.0
                                  << QJsonObject();
}

void TestDorvaDisplayLoad::documentForms()
{
    QFETCH(QByteArray, text);
    QFETCH(double, version);
    QFETCH(QJsonObject, applied);
    // Copies on: a document without settings switches them off.
    SMirrorSettings mirror;
    // Together with the periodic copies set below, this gives the load something to switch off;
    // starting from the defaults would prove nothing.
    mirror.mirrorZ = true;
    SPeriodicSettings periodic;
    periodic.periodicX = true;
    periodic.sectorX = 9;
    CSimulationManager::Instance()->SetMirrorSettings(Viewer(), SimulationId(), mirror);
    CSimulationManager::Instance()->SetPeriodicSettings(Viewer(), SimulationId(), periodic);
    const int cameraLoads = Pane()->m_cameraLoads;
    QVERIFY(WriteLoadFile(Path("a.disp"), text));

    const bool loaded = m_simulation->LoadDisplayFile(Path("a.disp"), Viewer());
    // Handled on its own because whether such a depth is accepted depends on the JSON parser, so
    // both outcomes are allowed, but a refusal has to come with its message.
    if (QByteArray(QTest::currentDataTag()) == "deep nesting") {
        // Refused by the parser, or read: either way no crash, and a clear end.
        QVERIFY(loaded || Messages() == QStringList{"Display File: Invalid display file format:\n" + Path("a.disp")});
        return;
    }
    QVERIFY(loaded);
    QVERIFY(Messages().isEmpty());
    QCOMPARE(m_simulation->versions, QList<double>{version});
    QCOMPARE(m_simulation->applied, QList<QJsonObject>{applied});
    // The camera is loaded exactly once, although none of these documents contains a view.
    QCOMPARE(Pane()->m_cameraLoads, cameraLoads + 1);
    const SMirrorSettings mirrorAfter = CSimulationManager::Instance()->GetMirrorSettings(Viewer(), SimulationId());
    QVERIFY(!mirrorAfter.mirrorX && !mirrorAfter.mirrorY && !mirrorAfter.mirrorZ);
    const SPeriodicSettings periodicAfter =
        CSimulationManager::Instance()->GetPeriodicSettings(Viewer(), SimulationId());
    QVERIFY(!periodicAfter.periodicX && !periodicAfter.periodicY && !periodicAfter.periodicZ);
    // The sector counts are reset along with the switches: 9 was set for x above, and 4 is
    // expected for each axis.
    QCOMPARE(periodicAfter.sectorX, qint64(4));
    QCOMPARE(periodicAfter.sectorY, qint64(4));
    QCOMPARE(periodicAfter.sectorZ, qint64(4));
}

void TestDorvaDisplayLoad::failures_data()
{
    QTest::addColumn<QByteArray>("content");
    // Controls how the file is made: -1 creates none, 0 keeps the content as written, and a larger
    // value resizes the file to that many bytes.
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("message");

    const QString invalid = QStringLiteral("Display File: Invalid display file format:\n%1");
    const QString failed = QStringLiteral("Display File: Failed to load display data from:\n%1");
    QTest::newRow("missing") << QByteArray() << qint64(-1)
                             << QStringLiteral("Display File: Could not open display file:\n%1");
    // This and the next two rows have a file that opens but holds no JSON object, so they expect
    // the format message and not the one for a missing file.
    QTest::newRow("broken JSON") << QByteArray("{\"viewportDisp\": ") << qint64(0) << invalid;
    QTest::newRow("JSON array") << QByteArray("[1, 2]") << qint64(0) << invalid;
    QTest::newRow("empty file") << QByteArray() << qint64(0) << invalid;
    // Of the 56 bytes, 20 are kept: the version (8), the length saying 40 (4), and 8 of the 40
    // bytes promised.
    QTest::newRow("cut binary") << BinaryFile(1.0, QByteArray(40, 'a'), QByteArray()).left(20) << qint64(0)
                                << invalid;
    // The file itself is well formed here, but the display state inside claims 2^63 - 1 entries
    // and ends right after that count. The expected message therefore differs: the data failed to
    // load, while the format was recognized.
    QTest::newRow("binary state with a count its bytes cannot hold")
        << BinaryFile(1.0, QByteArray::fromHex("7fffffffffffffff"), QByteArray()) << qint64(0) << failed;
    // One byte above the limit. The lone brace looks like the start of JSON, and the test then
    // stretches the file to this size.
    QTest::newRow("above the size limit") << QByteArray("{") << DisplayFile::kMaxBytes + 1 << invalid;
}

void TestDorvaDisplayLoad::failures()
{
    QFETCH(QByteArray, content);
    QFETCH(qint64, size);
    QFETCH(QString, message);
    const QString path = Path("bad.disp");
    if (size >= 0) {
        QVERIFY(WriteLoadFile(path, content));
        if (size > 0) {
            // Resizing avoids building content of that size in memory. The file is opened for
            // reading and writing because WriteOnly would drop what was just written.
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite) && file.resize(size));
        }
    }
    // Gives the failing load something to damage: objects, mirror copies, and below a current file
    // path.
    AddPostProcessing();
    m_simulation->SetDisplayFilePath(QStringLiteral("before.disp"));
    const QByteArray state = m_simulation->WriteDisplayState(Viewer());
    const int cameraLoads = Pane()->m_cameraLoads;

    // A refused file must leave no trace: the path, the display state, the camera and the copies
    // are each compared with what they were before, and there is one warning.
    QVERIFY(!m_simulation->LoadDisplayFile(path, Viewer()));
    QCOMPARE(Messages(), QStringList{message.arg(path)});
    QCOMPARE(m_prompt.Transcript().first().icon, PromptIcon_Warning);
    QCOMPARE(m_simulation->GetDisplayFilePath(), QStringLiteral("before.disp"));
    QCOMPARE(m_simulation->WriteDisplayState(Viewer()), state);
    QCOMPARE(Pane()->m_cameraLoads, cameraLoads);
    QVERIFY(CSimulationManager::Instance()->GetMirrorSettings(Viewer(), SimulationId()).mirrorY);
}

void TestDorvaDisplayLoad::binaryFile()
{
    using namespace UnstructuredSelection;
    AddPostProcessing();
    const QByteArray state = m_simulation->WriteDisplayState(Viewer());
    const QStringList shown = DisplaySummary(m_simulation->BuildDisplayJson(Viewer()));
    // Not a real camera state; the pane stores any bytes, so they only have to arrive unchanged.
    const QByteArray camera("camera bytes");
    QVERIFY(WriteLoadFile(Path("old.disp"), BinaryFile(1.0, state, camera)));
    // With the surfaces gone, the load has to make them again from the file; otherwise the
    // comparison would pass on the objects still shown.
    for (qint64 id : Ids(SimulationId(), kCoordinateSurfaceMask | kIsoSurfaceMask))
        CSelectableManager::Instance()->DeleteSelectable(
            CSelectableManager::Instance()->GetSelectable(Viewer(), -1, id), true);

    QVERIFY(m_simulation->LoadDisplayFile(Path("old.disp"), Viewer()));
    QVERIFY(Messages().isEmpty());
    QCOMPARE(DisplaySummary(m_simulation->BuildDisplayJson(Viewer())), shown);
    QCOMPARE(Pane()->m_state, camera);
    QCOMPARE(m_simulation->GetDisplayFilePath(), Path("old.disp"));
    // The binary form carries no copies: they stay.
    QVERIFY(CSimulationManager::Instance()->GetMirrorSettings(Viewer(), SimulationId()).mirrorY);
}

void TestDorvaDisplayLoad::coordinateSurfacesByPosition_data()
{
    QTest::addColumn<int>("existing");
    // The display has two entries, so the rows cover more surfaces than entries and fewer.
    QTest::newRow("three shown: two reused, the third deleted") << 3;
    QTest::newRow("none shown: two made") << 0;
}

void TestDorvaDisplayLoad::coordinateSurfacesByPosition()
{
    using namespace UnstructuredSelection;
    QFETCH(int, existing);
    // These get default planes, so the values checked later must come from the display.
    for (int n = 0; n < existing; ++n)
        m_simulation->CreateCoordinateSurfaceSelectable(Viewer(), false);
    const QVector<qint64> before = Ids(SimulationId(), kCoordinateSurfaceMask);
    const QJsonObject display = ParseLoadJson(R"({"coordinateSurfaces": [
        {"selectable": {"planeNormal": [1, 0, 0], "planeValue": 0.5}},
        {"selectable": {"planeNormal": [0, 1, 0], "planeValue": 0.75}}]})");

    QVERIFY(m_simulation->ApplyViewportDisplay(display, Viewer(), 1.0));
    const QVector<qint64> after = Ids(SimulationId(), kCoordinateSurfaceMask);
    QCOMPARE(after.size(), 2);
    // Reuse goes by position: of ids a, b and c, exactly a and b remain, in that order. With none
    // shown before there is nothing to compare.
    if (existing)
        QCOMPARE(after, before.mid(0, 2));
    // Looks at the second surface because it also shows that the entries were matched in order and
    // that not merely the first one was applied.
    const CPlaneIntersector *second = Resolve<CCoordinateSurfaceSelectable>(after[1])->GetIntersector();
    QCOMPARE(second->GetNormal(), DVector3D(0.0, 1.0, 0.0));
    QCOMPARE(second->GetOffset(), 0.75);
    // A made one cuts every block.
    QCOMPARE(second->GetSubjects().size(), 2);
}

void TestDorvaDisplayLoad::olderPlaneLayout()
{
    const qint64 id = m_simulation->CreateCoordinateSurfaceSelectable(Viewer(), false);
    CPlaneIntersector *plane = Resolve<CCoordinateSurfaceSelectable>(id)->GetIntersector();
    // Set before the plane so that the offset 12 lies inside the range. The offset can then be
    // pushed back only by the range in the display.
    plane->SetRange(QPointF(-100.0, 100.0));
    plane->SetPlane(DVector3D(1.0, 0.0, 0.0), 12.0);
    // In this layout the plane data sit directly in the entry, without a "selectable" object, and
    // no plane value is given, just a range.
    const QJsonObject display =
        ParseLoadJson(R"({"coordinateSurfaces": [{"planeNormal": [0, 0, 1], "planeRange": [0, 10]}]})");

    QVERIFY(m_simulation->ApplyViewportDisplay(display, Viewer(), -1.0));
    // Reads through the pointer taken before the load, so this also relies on the existing surface
    // being reused and not replaced.
    QCOMPARE(plane->GetNormal(), DVector3D(0.0, 0.0, 1.0));
    QCOMPARE(plane->GetRange(), QPointF(0.0, 10.0));
    // The display gives no offset, so the old 12 is kept but brought into the new range [0, 10],
    // ending at 10.
    QCOMPARE(plane->GetOffset(), 10.0);
}

void TestDorvaDisplayLoad::isoEntryWithoutSubjectsTakesNoSlot()
{
    using namespace UnstructuredSelection;
    // Two surfaces are shown and the display has two entries, but "nothing" names no block, so the
    // first entry is skipped without using up a surface.
    const qint64 first = m_simulation->CreateISOSurfaceSelectable(Viewer(), false);
    m_simulation->CreateISOSurfaceSelectable(Viewer(), false);
    const QJsonObject display = ParseLoadJson(R"({"isoSurfaces": [
        {"itemNames": ["nothing"], "drawables": []},
        {"itemNames": ["flap", "gone"], "drawables": []}]})");

    QVERIFY(m_simulation->ApplyViewportDisplay(display, Viewer(), 1.0));
    // The second entry thus goes to the first surface, and the second surface is left over and
    // deleted. Matching by plain index would have kept both or the wrong one.
    QCOMPARE(Ids(SimulationId(), kIsoSurfaceMask), QVector<qint64>{first});
    // Names without a block are dropped singly: "gone" disappears while "flap" keeps the entry
    // usable.
    QCOMPARE(Resolve<CISOSurfaceSelectable>(first)->GetSubjectItems(), QVector<qint64>{m_blocks[1]});
}

void TestDorvaDisplayLoad::blockByIdentification()
{
    CItem *flap = m_simulation->GetItem(m_blocks[1], -1);
    CItem *wing = m_simulation->GetItem(m_blocks[0], -1);
    const QByteArray wingState = wing->SaveDisplayState(Viewer());
    const QByteArray reduced = FirstBCOnly(flap->SaveDisplayState(Viewer()));
    // Guards the test itself: if dropping a condition changed nothing, the comparison after the
    // load would succeed without any effect.
    QVERIFY(reduced != flap->SaveDisplayState(Viewer()));
    // The name matches neither block, so the identification, the Base64 text of the block's
    // reference, is the only way to find "flap". The display state is given as Base64 text too,
    // not as the object with "bcs" that DisplaySummary() reads.
    QJsonObject element{{"blockName", "renamed"},
                        {"identification", QString::fromLatin1(flap->GetReference().toBase64())},
                        {"disp", QString::fromLatin1(reduced.toBase64())}};

    QVERIFY(m_simulation->ApplyViewportDisplay(QJsonObject{{"meshBlocks", QJsonArray{element}}}, Viewer(), 1.0));
    QCOMPARE(flap->SaveDisplayState(Viewer()), reduced);
    // The other block must keep its state, which shows that the entry was not applied to each
    // block or to the first one.
    QCOMPARE(wing->SaveDisplayState(Viewer()), wingState);
}

void TestDorvaDisplayLoad::stateRoundTrip()
{
    using namespace UnstructuredSelection;
    AddPostProcessing();
    const QByteArray state = m_simulation->WriteDisplayState(Viewer());
    const QStringList shown = DisplaySummary(m_simulation->BuildDisplayJson(Viewer()));
    // Remembered to show later that the streamline is still the same object and not a copy made
    // anew.
    const qint64 streamline = Ids(SimulationId(), kStreamlineMask).value(0);
    // Undo after the user deleted the surfaces and added more extreme points.
    for (qint64 id : Ids(SimulationId(), kCoordinateSurfaceMask | kIsoSurfaceMask))
        CSelectableManager::Instance()->DeleteSelectable(
            CSelectableManager::Instance()->GetSelectable(Viewer(), -1, id), true);
    m_simulation->CreateExtremePoints(Viewer(), false);
    // Makes sure the changes are visible in the state, so that restoring it has work to do.
    QVERIFY(m_simulation->WriteDisplayState(Viewer()) != state);

    QVERIFY(m_simulation->ReadDisplayState(state, Viewer(), 1.0));
    QCOMPARE(DisplaySummary(m_simulation->BuildDisplayJson(Viewer())), shown);
    const CPlaneIntersector *plane =
        Resolve<CCoordinateSurfaceSelectable>(Ids(SimulationId(), kCoordinateSurfaceMask).value(0))->GetIntersector();
    // Normal and offset are part of the summary as well, but the range is not, so it needs a check
    // of its own.
    QCOMPARE(plane->GetNormal(), DVector3D(0.0, 0.0, 1.0));
    QCOMPARE(plane->GetOffset(), 0.25);
    QCOMPARE(plane->GetRange(), QPointF(-1.0, 2.0));
    // Streamlines are not in the state and stay.
    QCOMPARE(Ids(SimulationId(), kStreamlineMask), QVector<qint64>{streamline});
}

void TestDorvaDisplayLoad::undoAndRedo()
{
    using namespace UnstructuredSelection;
    AddPostProcessing();
    const QStringList before = DisplaySummary(m_simulation->BuildDisplayJson(Viewer()));
    // The deletions and the new extreme points lie between BeginChange() and EndChange(), so they
    // form one step that a single Undo() takes back.
    m_simulation->BeginChange();
    for (qint64 id : Ids(SimulationId(), kCoordinateSurfaceMask))
        CSelectableManager::Instance()->DeleteSelectable(
            CSelectableManager::Instance()->GetSelectable(Viewer(), -1, id), true);
    m_simulation->CreateExtremePoints(Viewer(), false);
    m_simulation->EndChange(false);
    const QStringList after = DisplaySummary(m_simulation->BuildDisplayJson(Viewer()));
    // Without a visible difference neither Undo() nor Redo() could be shown to do anything.
    QVERIFY(after != before);

    m_simulation->Undo();
    QCOMPARE(DisplaySummary(m_simulation->BuildDisplayJson(Viewer())), before);
    m_simulation->Redo();
    QCOMPARE(DisplaySummary(m_simulation->BuildDisplayJson(Viewer())), after);
}

// An empty state counts as success and as "nothing stored", not as a display without objects: what
// is shown stays, whereas a state of zero bytes might otherwise be taken for damage.
void TestDorvaDisplayLoad::emptyStateChangesNothing()
{
    AddPostProcessing();
    const QByteArray state = m_simulation->WriteDisplayState(Viewer());
    QVERIFY(m_simulation->ReadDisplayState(QByteArray(), Viewer(), 1.0));
    QCOMPARE(m_simulation->WriteDisplayState(Viewer()), state);
}

void TestDorvaDisplayLoad::damagedState_data()
{
    // A cut of 0 or more is the number of bytes kept, a negative one the number taken off the end.
    // It has no effect when a replacement is given, which overwrites the first bytes instead.
    QTest::addColumn<int>("cut");
    QTest::addColumn<QByteArray>("replacement");
    // The state begins with an 8-byte count, so 5 bytes end in the middle of it.
    QTest::newRow("cut in the block count") << 5 << QByteArray();
    // Leaves 22 bytes after the count, so the count is readable and the data behind it are not
    // complete.
    QTest::newRow("cut in a block") << 30 << QByteArray();
    // Nearly the whole state is readable here, so a reader that applied parts as it went along
    // would have changed most of the display before noticing.
    QTest::newRow("cut near the end") << -3 << QByteArray();
    // The largest 64-bit count: it must be refused, not used to reserve memory or to run a loop.
    QTest::newRow("huge block count") << 0 << QByteArray::fromHex("7fffffffffffffff");
    // All bits set reads as -1 in a signed count.
    QTest::newRow("negative block count") << 0 << QByteArray::fromHex("ffffffffffffffff");
}

void TestDorvaDisplayLoad::damagedState()
{
    using namespace UnstructuredSelection;
    QFETCH(int, cut);
    QFETCH(QByteArray, replacement);
    AddPostProcessing();
    // Saved before another surface is added, so the damaged state describes a different display
    // from the one shown. If any part of it were applied, the comparison at the end would notice.
    QByteArray damaged = m_simulation->WriteDisplayState(Viewer());
    // Another view's state, then the damage.
    m_simulation->CreateCoordinateSurfaceSelectable(Viewer(), false);
    const QByteArray before = m_simulation->WriteDisplayState(Viewer());
    // With a cut of -3, a state of 100 bytes would keep 97. A replacement is as long as the bytes
    // it covers, so the total length stays and only the count is wrong.
    if (replacement.isEmpty())
        damaged.truncate(cut >= 0 ? cut : damaged.size() + cut);
    else
        damaged.replace(0, replacement.size(), replacement);

    // Reading is all or nothing: a false result has to leave the display exactly as it was.
    QVERIFY(!m_simulation->ReadDisplayState(damaged, Viewer(), 1.0));
    QCOMPARE(m_simulation->WriteDisplayState(Viewer()), before);
}

void TestDorvaDisplayLoad::chooserList()
{
    const QDir root(m_dir->path());
    QVERIFY(WriteLoadFile(root.filePath("2026-01-01~10-00-00~analyze.disp"), "{}"));
    QVERIFY(WriteLoadFile(root.filePath("2026-02-01~10-00-00~analyze.disp"), "{}"));
    // Display files in sub-folders are listed too.
    QVERIFY(WriteLoadFile(root.filePath("sub/2026-03-01~10-00-00~analyze.disp"), "{}"));
    QVERIFY(WriteLoadFile(root.filePath("notes.txt"), "{}"));
    // Reachable from the case folder only through the symbolic link made below. The file must not
    // appear in the list, which shows that the search does not follow links to folders. The folder
    // has to live until the end of the test.
    QTemporaryDir outside;
    QVERIFY(WriteLoadFile(QDir(outside.path()).filePath("linked.disp"), "{}"));
    QVERIFY(QFile::link(outside.path(), root.filePath("link")));
    // This file is never written: a current path is listed even if the file does not exist.
    const QString current = QDir(outside.path()).filePath("current.disp");
    m_simulation->SetDisplayFilePath(current);
    m_runner.QueueDialog([](QDialog &) { return int(QDialog::Rejected); });
    const int asked = m_runner.Transcript().size();

    QVERIFY(!m_simulation->ChooseDisplayFile(Viewer()));
    QCOMPARE(m_runner.Transcript().mid(asked), QStringList{"dialog: Select Display File"});
    // Newest first, the current file marked (without a time of its own, as
    // it is gone, last); this case's newest preselected, not the other
    // case's in the sub-folder.
    QCOMPARE(m_list.paths, (QStringList{root.filePath("sub/2026-03-01~10-00-00~analyze.disp"),
                                        root.filePath("2026-02-01~10-00-00~analyze.disp"),
                                        root.filePath("2026-01-01~10-00-00~analyze.disp"), current}));
    // The position of the current file in the list above, counted from 0.
    QCOMPARE(m_list.marked, 3);
    // Row 0 is newer but lies in the sub-folder, so row 1 is offered.
    QCOMPARE(m_list.preselected, QVector<int>{1});
    QCOMPARE(m_list.cancelText, QStringLiteral("Skip"));
    // Rejecting the dialog leaves the current path as it was.
    QCOMPARE(m_simulation->GetDisplayFilePath(), current);
}

void TestDorvaDisplayLoad::chooserAnswers_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QVector<int>>("rows");
    // The row whose file should be loaded, or -1 if nothing should be.
    QTest::addColumn<int>("loadedRow");

    // Row 0 is selected here as well, so this row shows that a rejected dialog is ignored whatever
    // its selection says.
    QTest::newRow("skip") << int(QDialog::Rejected) << QVector<int>{0} << -1;
    QTest::newRow("newest") << int(QDialog::Accepted) << QVector<int>{0} << 0;
    QTest::newRow("older") << int(QDialog::Accepted) << QVector<int>{1} << 1;
    // Accepting without a selection is treated like skipping.
    QTest::newRow("no row") << int(QDialog::Accepted) << QVector<int>() << -1;
}

void TestDorvaDisplayLoad::chooserAnswers()
{
    QFETCH(int, result);
    QFETCH(QVector<int>, rows);
    QFETCH(int, loadedRow);
    // Listed newest first, as the chooser shows them, so that a row number in the dialog is also
    // an index into this list.
    const QStringList paths{Path("2026-02-01~10-00-00~analyze.disp"), Path("2026-01-01~10-00-00~analyze.disp")};
    QVERIFY(WriteLoadFile(paths[0], R"({"version": 1, "viewportDisp": {"streamlines": []}})"));
    QVERIFY(WriteLoadFile(paths[1], R"({"version": 1, "viewportDisp": {"isoSurfaces": []}})"));
    m_list.selected = rows;
    // The runner supplies the dialog's result and m_list the selected rows; both are needed to
    // play one answer.
    m_runner.QueueDialog([result](QDialog &) { return result; });

    QCOMPARE(m_simulation->ChooseDisplayFile(Viewer()), loadedRow >= 0);
    QCOMPARE(m_simulation->GetDisplayFilePath(), loadedRow >= 0 ? paths[loadedRow] : QString());
    QCOMPARE(m_simulation->applied.size(), loadedRow >= 0 ? 1 : 0);
}

void TestDorvaDisplayLoad::chooserShowsNothing_data()
{
    QTest::addColumn<QString>("situation");
    // The names select the branches in the test; "none" is the one that writes no display file.
    QTest::newRow("no display file") << "none";
    QTest::newRow("empty directory setting") << "no directory";
    QTest::newRow("batch mode") << "batch";
}

void TestDorvaDisplayLoad::chooserShowsNothing()
{
    QFETCH(QString, situation);
    if (situation != QLatin1String("none"))
        QVERIFY(WriteLoadFile(Path("a.disp"), "{}"));
    // Present in each situation, to show that a file with another ending is not offered.
    QVERIFY(WriteLoadFile(Path("a.txt"), "{}"));
    // The working directory belongs to the whole process, so it is kept here and restored after
    // the call, ahead of the checks, because a failing check returns from the function at once.
    const QString working = QDir::currentPath();
    if (situation == QLatin1String("no directory")) {
        // The working directory holds a display file, and is not the case's.
        QVERIFY(QDir::setCurrent(m_dir->path()));
        m_simulation->SetString(QStringLiteral("Directory"), QString(), QString());
    }
    if (situation == QLatin1String("batch"))
        m_simulation->SetBool(QStringLiteral("IsBatchMode"), true, false);
    // Accepts on purpose: if a dialog did open, it would load a file and the checks below would
    // show it, where a rejection could go unnoticed.
    m_runner.QueueDialog([](QDialog &) { return int(QDialog::Accepted); });
    const int asked = m_runner.Transcript().size();

    const bool chosen = m_simulation->ChooseDisplayFile(Viewer());
    QDir::setCurrent(working);
    QVERIFY(!chosen);
    QCOMPARE(m_runner.Transcript().size(), asked);
    // Checked besides the runner's transcript, since a dialog could be made without being run.
    QCOMPARE(m_list.made, 0);
    QVERIFY(m_simulation->applied.isEmpty());
}

// The panes and the main window are widgets, so the generated main() has to create a QApplication.
// The .moc file is included below because classes with Q_OBJECT are defined in this source file
// and not in a header.
QTEST_MAIN(TestDorvaDisplayLoad)
#include "tst_dorvadisplayload.moc"
