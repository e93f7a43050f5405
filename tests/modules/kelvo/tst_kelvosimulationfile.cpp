// The Kelvo simulation file in the program's main window (test panes,
// scripted prompts): a new simulation, a save and reopen that brings back
// items, solver settings, look and camera, an open into another viewer, a
// hand-laid file, the files refused, a tab closed while the file is read,
// and the reopening of a restart file's reference.

#include "../../ui/tst_mainwindowdoubles.h"
#include "kelvofilebytes.h"
#include "kelvotestsimulation.h"

#include "core/prompt.h"
#include "frame/framedocumenthost.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "modules/kelvo/items/phantoms.h"
#include "modules/kelvo/kelvomodule.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/kelvooffers.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/itemselectable.h"
#include "selectables/planeintersector.h"
#include "ui/mainwindow/simulationfile.h"
#include "ui/uiresources.h"
#include "view/viewstate.h"

#include <QApplication>
#include <QDataStream>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{
constexpr qint64 kSimFileCoordinateKind = 2;
// Must differ from the window's active viewer, so that an open into it can show that the active
// pane is left alone.
constexpr qint64 kSimFileOtherViewer = 4242;
// Handed out by the double alone, so getting it back from OpenSimulationFromBytes() proves that
// the directory road was taken and its result passed on unchanged.
constexpr qint64 kSimFileDirectoryResult = 977;
const QString kSimFileMach = QStringLiteral("Flow.Mach");

// Opens no run directory: notes what it was asked.
class CSimFileKelvoModule : public CKelvoModule
{
public:
    // One call leaves one entry, the directory and the viewer id with a blank between them: for
    // viewer 17 the entry is the path followed by " 17".
    qint64 OpenSolutionDirectory(const QString &directory, qint64 viewerId) override
    {
        directories.append(QStringLiteral("%1 %2").arg(directory).arg(viewerId));
        return kSimFileDirectoryResult;
    }

    QStringList directories;
};

// The camera the tests put on the pane, and its bytes laid by hand.
SViewState SimFileCamera()
{
    SViewState state;
    // These numbers are repeated in SimFileCameraBytes(). The pane is checked against this state
    // and the file against the bytes, so both must change together.
    state.view.scale(2.0);
    state.centre = QPointF(0.5, -1.5);
    state.size = QSizeF(8.0, 6.0);
    state.rect = QRect(0, 0, 640, 480);
    return state;
}

// Takes the raw numbers, not SimFileCamera(), so a comparison sets hand-laid bytes against those
// the simulation code wrote.
QByteArray SimFileCameraBytes()
{
    return KelvoFileBytes::CameraBytes(2.0, QPointF(0.5, -1.5), QSizeF(8.0, 6.0), QRect(0, 0, 640, 480));
}

// The camera as a counted byte array, then the rotation point as three doubles in the order x, y,
// z. The same bytes end a simulation file and come back from GetViewStateBytes(), so one helper
// serves both checks.
QByteArray SimFileKept(const QByteArray &camera, const DVector3D &point)
{
    QByteArray bytes;
    KelvoFileBytes::PutBlob(bytes, camera);
    for (double value : {point.x, point.y, point.z})
        KelvoFileBytes::PutDouble(bytes, value);
    return bytes;
}

// Asks the manager what it holds for this viewer and simulation and keeps what casts to a
// coordinate surface. The list is empty when there is none; the pointers are borrowed and must not
// be deleted by the caller.
QList<CCoordinateSurfaceSelectable *> SimFileCoordinateSurfaces(qint64 viewerId, qint64 simulationId)
{
    QList<CCoordinateSurfaceSelectable *> found;
    for (ISelectable *selectable :
         CSelectableManager::Instance()->GetSelectables(viewerId, simulationId, -1, false)) {
        if (auto *surface = dynamic_cast<CCoordinateSurfaceSelectable *>(selectable))
            found.append(surface);
    }
    return found;
}

// Field order matters: module id, file path, run directory, mode. In the tests below module 0 with
// mode 0 leads to the file, module 0 with mode 2 to the directory, and module 2 is refused. Both
// paths are filled in each time, so the numbers alone decide.
QByteArray SimFileReference(qint64 moduleId, const QString &path, const QString &directory, qint64 mode)
{
    QByteArray bytes;
    KelvoFileBytes::PutInt64(bytes, moduleId);
    KelvoFileBytes::PutText(bytes, path);
    KelvoFileBytes::PutText(bytes, directory);
    KelvoFileBytes::PutInt64(bytes, mode);
    return bytes;
}
} // namespace

// One window, document host, prompt service and module serve the whole run, while init() and
// cleanup() give each data row its own directory and close the simulations it opened. Whatever a
// test reads from the pane, the prompt transcript or the module's directory list therefore has to
// be reset in init().
class TestKelvoSimulationFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void saveAndReopen_data();
    void saveAndReopen();
    void handLaidFileOpens();
    void refusedFiles_data();
    void refusedFiles();
    void tabClosedWhileReading();
    void reopenFromReference_data();
    void reopenFromReference();

private:
    // Searches the registry at each call. Null when no module has the Kelvo id, or when the one
    // that has it is not the recording double.
    CSimFileKelvoModule *Module() const;
    CKelvoSimulation *Simulation(qint64 id) const
    {
        return dynamic_cast<CKelvoSimulation *>(CSimulationManager::Instance()->GetSimulation(id));
    }
    CRecordingPane *Pane() const { return AsRecording(SimulationFile::ActivePane()); }
    // A new simulation with a named phantom, a solver setting and a
    // coordinate surface in the active viewer, saved; its path.
    QString SavedCase(qint64 *simulationId = nullptr);

    QTemporaryDir m_settingsDir;
    // The host and the prompt service are installed by address, so they must outlive the window;
    // cleanupTestCase() destroys the window while these members still exist.
    CFrameDocumentHost m_host;
    CScriptedPromptService m_prompt;
    // The maker that was in place before the tests, put back by cleanupTestCase().
    ModuleMaker m_previousMaker;
    std::unique_ptr<CMainWindow> m_window;
    std::unique_ptr<QTemporaryDir> m_directory;
};

// Settings paths, host, prompt and module maker are set up before the window is built, so that it
// starts with the doubles. Module() and Pane() are checked at once because later code uses both
// without a null check.
void TestKelvoSimulationFile::initTestCase()
{
    InitializeUiResources();
    QVERIFY(m_settingsDir.isValid());
    // QSettings::setPath() does not affect QSettings objects that already exist, so these calls
    // come ahead of the window. Both formats are set because a QSettings object may be opened with
    // either.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    m_host.SetItemSelectableFactory(&CItemSelectable::CreateRegistered);
    DocumentHost::Install(&m_host);
    Prompt::Install(&m_prompt);
    // Makes the recording double for the Kelvo id and gives null for other ids.
    m_previousMaker = InstallModuleMaker([](int id, const QString &) -> IModuleInterface * {
        return id == CKelvoModule::kModuleId ? new CSimFileKelvoModule : nullptr;
    });
    m_window = std::make_unique<CMainWindow>(nullptr, RecordingServices());
    QVERIFY(Module());
    QVERIFY(Pane());
}

// The order matters: the viewers go first, then the window, then objects waiting for deletion, and
// after them the module's menus and the installed doubles.
void TestKelvoSimulationFile::cleanupTestCase()
{
    CSimulationManager *simulations = CSimulationManager::Instance();
    for (const qint64 viewerId : simulations->GetViewerIds())
        simulations->RemoveViewer(viewerId);
    m_window.reset();
    // Objects handed to deleteLater() wait for an event loop, and none runs here, so their
    // deletion is forced now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Module() searches the registry again after the window is gone and may find nothing, hence
    // the null check.
    if (CKelvoModule *module = Module())
        qDeleteAll(module->GetMenus());
    InstallModuleMaker(m_previousMaker);
    // The prompt service is a member of this object, so the installed pointer is withdrawn before
    // the object dies.
    Prompt::Install(nullptr);
    KelvoOffers::Restore();
}

// Restores the starting point the pane checks count on, a default camera and no recorded fits. The
// fits are cleared after the camera is set, so the list holds just what the test itself causes.
void TestKelvoSimulationFile::init()
{
    m_directory = std::make_unique<QTemporaryDir>();
    QVERIFY(m_directory->isValid());
    m_prompt.ClearTranscript();
    Module()->directories.clear();
    Pane()->SetCamera(SViewState());
    Pane()->fits.clear();
}

// A simulation left open would turn up in the next row's id lists, so each one is closed in every
// viewer the manager names for it. That covers viewer 4242 of saveAndReopen() as well as the
// active one.
void TestKelvoSimulationFile::cleanup()
{
    CSimulationManager *simulations = CSimulationManager::Instance();
    for (const qint64 id : simulations->GetSimulationIds()) {
        for (const qint64 viewerId : simulations->GetViewersOfSimulation(id))
            simulations->CloseSimulationInViewer(id, viewerId);
    }
    // Pending deletions run before the directory is removed, so objects of the closed simulations
    // go while their files still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_directory.reset();
}

CSimFileKelvoModule *TestKelvoSimulationFile::Module() const
{
    return dynamic_cast<CSimFileKelvoModule *>(FindModuleById(GetModuleRegistry(), CKelvoModule::kModuleId));
}

// A failure is reported as an empty path, because QVERIFY returns without a value and cannot stand
// in a function that returns one; callers must test the path. The id is written through the
// pointer once the save has worked. The simulation stays open afterwards, so a test that wants a
// bare reopen has to close it first.
QString TestKelvoSimulationFile::SavedCase(qint64 *simulationId)
{
    const qint64 id = Module()->NewSimulation();
    CKelvoSimulation *simulation = Simulation(id);
    if (!simulation)
        return QString();
    const qint64 phantomId =
        simulation->CreateItem(CKelvoItem::kPhantomKind, CPhantom::kCylinderShape, true, -1, -1, 0);
    if (phantomId < 0)
        return QString();
    simulation->GetItem(phantomId, -1)->SetNamePart(QStringLiteral("nozzle"), 0);
    simulation->GetSolver().SetDouble(kSimFileMach, 2.5, 999999.0);
    // Where the simulation's display files go.
    const QString displays = m_directory->filePath(QStringLiteral("displays"));
    // refusedFiles() looks into this folder by the same name, "displays", so the two places must
    // agree.
    if (!QDir().mkpath(displays))
        return QString();
    simulation->SetString(QStringLiteral("Directory"), displays, QString());
    // The surface has to exist before the save: saveAndReopen() expects exactly one back in the
    // active viewer and knows its plane by the normal's z of 1.0.
    auto *surface = new CCoordinateSurfaceSelectable(kSimFileCoordinateKind, id, m_window->GetActiveViewerId(), -1,
                                                     true);
    surface->GetIntersector()->SetPlane(DVector3D(0.0, 0.0, 1.0), 0.25);
    const QString path = m_directory->filePath(QStringLiteral("case.vorna"));
    if (!Module()->SaveSimulation(path, id))
        return QString();
    if (simulationId)
        *simulationId = id;
    return path;
}

// Both rows save from the active viewer; they differ in the viewer the file is opened into, and so
// in the checks at the end of the test.
void TestKelvoSimulationFile::saveAndReopen_data()
{
    QTest::addColumn<bool>("activeViewer");
    QTest::newRow("active viewer") << true;
    QTest::newRow("explicit viewer") << false;
}

void TestKelvoSimulationFile::saveAndReopen()
{
    QFETCH(bool, activeViewer);
    CSimulationManager *simulations = CSimulationManager::Instance();
    const qint64 active = m_window->GetActiveViewerId();
    // Set ahead of SavedCase(), because the save takes the camera from the active pane. Set later,
    // the file would carry the default camera.
    Pane()->SetCamera(SimFileCamera());
    qint64 savedId = -1;
    const QString path = SavedCase(&savedId);
    QVERIFY(!path.isEmpty());
    CKelvoSimulation *saved = Simulation(savedId);
    QCOMPARE(saved->GetMode(), CKelvoSimulation::kSetUpMode);
    QCOMPARE(simulations->GetViewersOfSimulation(savedId), QList<qint64>{active});
    QCOMPARE(saved->GetFilePath(), path);
    QCOMPARE(saved->GetSavedBytes(), saved->Save());
    // The active pane's camera, at the pane's rotation point (none on a test
    // pane: the origin).
    QVERIFY(KelvoFileBytes::ReadAll(path).endsWith(SimFileKept(SimFileCameraBytes(), DVector3D())));
    simulations->CloseSimulationInViewer(savedId, active);
    // Back to a default camera and no fits, so what the pane shows after the open has come from
    // the file and is not left over from before the save.
    Pane()->SetCamera(SViewState());
    Pane()->fits.clear();

    const qint64 viewer = activeViewer ? active : kSimFileOtherViewer;
    // A viewer of -1 means the active one: the first row passes -1 and expects the active viewer's
    // id below, the second passes 4242 and expects 4242.
    const qint64 id = Module()->OpenSimulation(path, activeViewer ? -1 : viewer);

    QVERIFY(id >= 0);
    CKelvoSimulation *opened = Simulation(id);
    QVERIFY(opened);
    QCOMPARE(simulations->GetViewersOfSimulation(id), QList<qint64>{viewer});
    QCOMPARE(opened->GetFilePath(), path);
    QCOMPARE(opened->GetMode(), CKelvoSimulation::kSetUpMode);
    QCOMPARE(opened->GetBatchFlag(), qint64(0));
    const QList<CItem *> phantoms = opened->GetItemsOfKind(CKelvoItem::kPhantomKind);
    QCOMPARE(phantoms.size(), 1);
    QCOMPARE(phantoms.first()->GetNamePart(0), QStringLiteral("nozzle"));
    QCOMPARE(opened->GetSolver().GetDouble(kSimFileMach, 999999.0), 2.5);
    QCOMPARE(opened->GetSavedBytes(), opened->Save());
    QVERIFY(opened->ConfirmClose().isEmpty());
    // The camera is kept either way, for a later save without a pane.
    QCOMPARE(opened->GetViewStateBytes(), SimFileKept(SimFileCameraBytes(), DVector3D()));
    // Looked up under the reopened simulation's id, so a surface of the simulation closed above
    // cannot be counted by mistake.
    const QList<CCoordinateSurfaceSelectable *> surfaces = SimFileCoordinateSurfaces(viewer, id);
    if (activeViewer) {
        QCOMPARE(surfaces.size(), 1);
        QCOMPARE(surfaces.first()->GetIntersector()->GetNormal().z, 1.0);
        QVERIFY(Pane()->GetViewState() == SimFileCamera());
        QCOMPARE(Pane()->fits, QVector<qint64>{-1});
    } else {
        // Viewer 4242 gets the items and solver settings but no surface, and the active pane keeps
        // its default camera without a fit. The file's camera then lives on in the kept bytes
        // checked above.
        QVERIFY(surfaces.isEmpty());
        QVERIFY(Pane()->GetViewState() == SViewState());
        QVERIFY(Pane()->fits.isEmpty());
    }
    QVERIFY(m_prompt.Transcript().isEmpty());
    // overrideCursor() is null when the cursor stack is empty, so a cursor pushed during the open
    // must have been popped again.
    QVERIFY(!QApplication::overrideCursor());
}

// Opens a file that SaveSimulation() did not write, so reader and writer cannot pass by sharing a
// mistake. The source simulation lives on the stack and is not given to the manager; it just
// supplies the bytes.
void TestKelvoSimulationFile::handLaidFileOpens()
{
    CKelvoSimulation source;
    const qint64 phantomId = source.CreateItem(CKelvoItem::kPhantomKind, CPhantom::kCylinderShape, false, -1, -1, 0);
    QVERIFY(phantomId >= 0);
    source.GetItem(phantomId, -1)->SetNamePart(QStringLiteral("intake"), 0);
    // Three different coordinates, none of them zero, so a swapped or dropped one shows up in the
    // kept bytes; saveAndReopen() covers the origin alone.
    const DVector3D point(1.0, 2.0, 3.0);
    const QString path = m_directory->filePath(QStringLiteral("laid.vorna"));
    // No look bytes: a look that changes nothing.
    QVERIFY(KelvoFileBytes::WriteAll(path, KelvoFileBytes::FileBytes(QStringLiteral("Kelvo"), source.Save(),
                                                                     QByteArray(), SimFileCameraBytes(), point)));

    const qint64 id = Module()->OpenSimulation(path, -1);

    QVERIFY(id >= 0);
    CKelvoSimulation *opened = Simulation(id);
    QCOMPARE(opened->GetItemsOfKind(CKelvoItem::kPhantomKind).size(), 1);
    QCOMPARE(opened->GetItemsOfKind(CKelvoItem::kPhantomKind).first()->GetNamePart(0), QStringLiteral("intake"));
    QVERIFY(Pane()->GetViewState() == SimFileCamera());
    QCOMPARE(opened->GetViewStateBytes(), SimFileKept(SimFileCameraBytes(), point));
    QCOMPARE(opened->GetSavedBytes(), opened->Save());
    QVERIFY(m_prompt.Transcript().isEmpty());
}

// The column "cut" counts for rows whose damage is "cut" and is 0 elsewhere. An even number cuts
// inside field cut / 2, an odd one right after it: "cut after look" is 4 * 2 + 1 = 9.
void TestKelvoSimulationFile::refusedFiles_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("cut");
    QTest::addColumn<QString>("text");
    // The second text is expected where a whole name can be read but is not "Kelvo", compared with
    // its case. Files that cannot be read, end too early or fail to load get the first.
    const QString unreadable = QStringLiteral("Failed to open the selected file");
    const QString foreign = QStringLiteral("The selected file is not a valid Kelvo simulation");
    // No branch of refusedFiles() acts on this word, so nothing is created at the path.
    QTest::newRow("missing") << "missing" << 0 << unreadable;
    QTest::newRow("folder") << "folder" << 0 << unreadable;
    QTest::newRow("empty") << "empty" << 0 << unreadable;
    QTest::newRow("PLOT3D at the head") << "PLOT3D" << 0 << foreign;
    QTest::newRow("lower-case name") << "kelvo" << 0 << foreign;
    QTest::newRow("huge count") << "huge" << 0 << unreadable;
    QTest::newRow("load refuses") << "load" << 0 << unreadable;
    QTest::newRow("look refused") << "look" << 0 << unreadable;
    // Cut inside and at the end of each field after the name.
    const char *fields[] = {"name", "data format", "look format", "simulation", "look", "camera", "point"};
    for (int field = 0; field < 7; ++field) {
        QTest::newRow(qPrintable(QStringLiteral("cut inside %1").arg(fields[field]))) << "cut" << field * 2 << unreadable;
        // The end of the seventh field is the end of the file, which would be no damage, so that
        // row is left out: seven cuts inside and six after make 13 rows.
        if (field < 6)
            QTest::newRow(qPrintable(QStringLiteral("cut after %1").arg(fields[field])))
                << "cut" << field * 2 + 1 << unreadable;
    }
}

// Makes a damaged file out of a good saved one, then holds each row to the same outcome: -1, no
// new simulation, no cursor left behind and one critical prompt. The good simulation stays open
// because its bytes supply the undamaged parts.
void TestKelvoSimulationFile::refusedFiles()
{
    QFETCH(QString, damage);
    QFETCH(int, cut);
    QFETCH(QString, text);
    qint64 goodId = -1;
    const QString good = SavedCase(&goodId);
    QVERIFY(!good.isEmpty());
    const QByteArray bytes = KelvoFileBytes::ReadAll(good);
    const QByteArray simulationBytes = Simulation(goodId)->Save();
    const QByteArray lookBytes = Simulation(goodId)->WriteDisplayState(m_window->GetActiveViewerId());
    const QString path = m_directory->filePath(QStringLiteral("damaged.vorna"));
    QByteArray header;
    // Serves first as a measure: what lies behind these bytes in the good file is everything after
    // the name, so a foreign file differs in the name alone.
    KelvoFileBytes::PutText(header, QStringLiteral("Kelvo"));
    const QByteArray afterName = bytes.mid(header.size());

    if (damage == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (damage == QLatin1String("empty")) {
        QVERIFY(KelvoFileBytes::WriteAll(path, QByteArray()));
    } else if (damage == QLatin1String("PLOT3D") || damage == QLatin1String("kelvo")) {
        QByteArray other;
        KelvoFileBytes::PutText(other, damage);
        QVERIFY(KelvoFileBytes::WriteAll(path, other + afterName));
    } else if (damage == QLatin1String("huge")) {
        // The count promises 0x7ffffff0 = 2147483632 bytes, with at most 64 behind it. It has to
        // end in the same refusal as a file that was cut short.
        QByteArray huge = header;
        KelvoFileBytes::PutDouble(huge, 1.0);
        KelvoFileBytes::PutDouble(huge, 1.0);
        KelvoFileBytes::PutUInt32(huge, 0x7ffffff0u);
        huge.append(simulationBytes.left(64));
        QVERIFY(KelvoFileBytes::WriteAll(path, huge));
    } else if (damage == QLatin1String("load")) {
        // Every field is complete here, so the refusal has to come from loading the simulation
        // bytes and not from reading the file.
        QVERIFY(KelvoFileBytes::WriteAll(path, KelvoFileBytes::FileBytes(QStringLiteral("Kelvo"),
                                                                         QByteArray("not a simulation"), lookBytes,
                                                                         KelvoFileBytes::DefaultCameraBytes(),
                                                                         DVector3D())));
    } else if (damage == QLatin1String("look")) {
        // The simulation bytes are good and the look is cut in half inside a correctly counted
        // array, so a simulation that could load by itself must still not stay open.
        QVERIFY(KelvoFileBytes::WriteAll(path, KelvoFileBytes::FileBytes(QStringLiteral("Kelvo"), simulationBytes,
                                                                         lookBytes.left(lookBytes.size() / 2),
                                                                         KelvoFileBytes::DefaultCameraBytes(),
                                                                         DVector3D())));
    } else if (damage == QLatin1String("cut")) {
        // Field ends: the name, two doubles, three byte arrays, three doubles.
        QVector<int> ends{int(header.size())};
        ends.append(ends.last() + 8);
        ends.append(ends.last() + 8);
        // Each byte array has a 4-byte count before it. The hand-laid camera stands in for the
        // saved one here, which works as long as both have the same length.
        for (const int size : {simulationBytes.size(), lookBytes.size(), SimFileCameraBytes().size()})
            ends.append(ends.last() + 4 + size);
        ends.append(bytes.size());
        QCOMPARE(ends.last(), int(bytes.size()));
        // Ties the summed ends to the real file: after the camera, 3 * 8 bytes of point must
        // remain. Otherwise the cuts would fall elsewhere than the row names say.
        QCOMPARE(ends.at(5) + 24, int(bytes.size()));
        const int field = cut / 2;
        // For cut 9, field 4 is odd and keeps everything up to the end of the look. For cut 12,
        // field 6 is even and loses 5 bytes, so the last double keeps 3 of its 8. The name loses
        // 3.
        const int length = cut % 2 == 1 ? ends.at(field) : ends.at(field) - (field == 0 ? 3 : 5);
        QVERIFY(KelvoFileBytes::WriteAll(path, bytes.left(length)));
    }
    // Holds the good simulation's id too, so an equal list afterwards means that the refused open
    // neither left a simulation behind nor closed this one.
    const QList<qint64> before = CSimulationManager::Instance()->GetSimulationIds();
    m_prompt.ClearTranscript();

    QCOMPARE(Module()->OpenSimulation(path, -1), qint64(-1));

    QCOMPARE(CSimulationManager::Instance()->GetSimulationIds(), before);
    QVERIFY(!QApplication::overrideCursor());
    const auto &asked = m_prompt.Transcript();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().title, QStringLiteral("Open Simulation"));
    QCOMPARE(asked.first().icon, PromptIcon_Critical);
    QCOMPARE(asked.first().text, text);
    // What was read of a refused file is no display of anybody's.
    QCOMPARE(QDir(m_directory->filePath(QStringLiteral("displays"))).entryList(QDir::Files), QStringList());
}

// A queued call waits for the event loop, and the test starts none itself, so it runs inside
// OpenSimulation(). The open has to notice that its simulation has gone and return -1.
void TestKelvoSimulationFile::tabClosedWhileReading()
{
    const QString path = SavedCase();
    QVERIFY(!path.isEmpty());
    CSimulationManager *simulations = CSimulationManager::Instance();
    const QList<qint64> before = simulations->GetSimulationIds();
    // The lambda writes to this local by reference, so it must run before the function returns;
    // the check for 1 below shows that it did.
    int closed = 0;
    // Runs when the read lets the event loop run: closes the new tab.
    QMetaObject::invokeMethod(
        this,
        [simulations, before, &closed] {
            // The saved simulation is still open and its id is in the earlier list, so an id not
            // found there belongs to the simulation being read.
            for (const qint64 id : simulations->GetSimulationIds()) {
                if (before.contains(id))
                    continue;
                for (const qint64 viewerId : simulations->GetViewersOfSimulation(id)) {
                    simulations->CloseSimulationInViewer(id, viewerId);
                    ++closed;
                }
            }
        },
        Qt::QueuedConnection);

    QCOMPARE(Module()->OpenSimulation(path, -1), qint64(-1));

    QCOMPARE(closed, 1);
    QCOMPARE(simulations->GetSimulationIds(), before);
    QVERIFY(!QApplication::overrideCursor());
}

void TestKelvoSimulationFile::reopenFromReference_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("empty") << "empty";
    QTest::newRow("module 2") << "module 2";
    QTest::newRow("run directory") << "run directory";
    QTest::newRow("simulation file") << "simulation file";
    QTest::newRow("written by the simulation") << "written";
    QTest::newRow("cut") << "cut";
}

void TestKelvoSimulationFile::reopenFromReference()
{
    QFETCH(QString, kind);
    qint64 savedId = -1;
    const QString path = SavedCase(&savedId);
    QVERIFY(!path.isEmpty());
    // The folder is not created, as the double merely notes the name it is given.
    const QString run = m_directory->filePath(QStringLiteral("run"));
    CSimulationManager *simulations = CSimulationManager::Instance();
    // Taken while the simulation is open, since the simulation itself writes the reference and is
    // closed right after.
    const QByteArray written = Simulation(savedId)->WriteDataReference();
    simulations->CloseSimulationInViewer(savedId, m_window->GetActiveViewerId());
    const QList<qint64> before = simulations->GetSimulationIds();
    const qint64 viewer = m_window->GetActiveViewerId();

    // Refused kinds run on to the common checks at the end. The directory row and the two file
    // rows return early, because a noted directory or a new simulation would fail those checks.
    if (kind == QLatin1String("empty")) {
        QCOMPARE(Module()->OpenSimulationFromBytes(QByteArray(), -1), qint64(-1));
    } else if (kind == QLatin1String("module 2")) {
        // Path and mode match the file row that opens, so the module id is the sole cause of the
        // refusal.
        QCOMPARE(Module()->OpenSimulationFromBytes(SimFileReference(2, path, run, 0), -1), qint64(-1));
    } else if (kind == QLatin1String("run directory")) {
        // The directory is opened even though the file path is set.
        QCOMPARE(Module()->OpenSimulationFromBytes(SimFileReference(0, path, run, 2), 17), kSimFileDirectoryResult);
        QCOMPARE(Module()->directories, QStringList{QStringLiteral("%1 17").arg(run)});
        QCOMPARE(simulations->GetSimulationIds(), before);
        return;
    } else if (kind == QLatin1String("simulation file") || kind == QLatin1String("written")) {
        const QByteArray reference = kind == QLatin1String("written") ? written : SimFileReference(0, path, run, 0);
        const qint64 id = Module()->OpenSimulationFromBytes(reference, -1);
        QVERIFY(id >= 0);
        QCOMPARE(Simulation(id)->GetFilePath(), path);
        QCOMPARE(simulations->GetViewersOfSimulation(id), QList<qint64>{viewer});
        QCOMPARE(Simulation(id)->GetItemsOfKind(CKelvoItem::kPhantomKind).size(), 1);
        QVERIFY(Module()->directories.isEmpty());
        return;
    } else if (kind == QLatin1String("cut")) {
        const QByteArray whole = SimFileReference(0, path, run, 2);
        // Lengths from 1 to size - 1 all leave the last field incomplete, so none may be accepted;
        // length 0 is the "empty" row.
        for (int length = 1; length < whole.size(); ++length)
            QCOMPARE(Module()->OpenSimulationFromBytes(whole.left(length), -1), qint64(-1));
    }
    QCOMPARE(simulations->GetSimulationIds(), before);
    QVERIFY(Module()->directories.isEmpty());
    // A refused reference raises no prompt, unlike a refused file, which raises one.
    QVERIFY(m_prompt.Transcript().isEmpty());
}

QTEST_MAIN(TestKelvoSimulationFile)
#include "tst_kelvosimulationfile.moc"
