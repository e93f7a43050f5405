// What a Dorva simulation writes of its display in one viewer: the display
// file in the program's window (its document, its name, nothing without a
// window or pane or directory, never over another simulation's file) and
// the display state bytes that the simulation file and undo carry.

#include "dorvasimulationfixture.h"
#include "../unstructured/unsfixture.h"

#include "core/prompt.h"
#include "frame/framedocumenthost.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "modules/unstructured/unsblock.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/extremepointselectable.h"
#include "selectables/isosurfaceselectable.h"
#include "selectables/itemselectable.h"
#include "selectables/planeintersector.h"
#include "selectables/streamline/streamlineselectable.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/oglpane.h"
#include "ui/uiresources.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cstring>
#include <memory>

namespace
{
using namespace UnsFixture;

// The window's clock in these tests, handed over as services.now. The next constant is the same
// moment written as a file name, so the two must change together.
const QDateTime kWindowTime(QDate(2026, 12, 15), QTime(10, 20, 30));
const QString kStampedName = QStringLiteral("2026-12-15~10-20-30~analyze.disp");

// A pane without GL whose camera names its viewer.
class CCameraPane : public QWidget, public IViewer, public IOglPane
{
    Q_OBJECT

public:
    CCameraPane(qint64 viewerId, qint64 paneId, qint64 number, bool active)
        : m_viewerId(viewerId), m_paneId(paneId), m_number(number), m_active(active)
    {
    }
    // Static, so that a test can work out the expected camera without a pane. Viewer 3, for
    // example, gives the rotation point [3, 0.5, -1], which shows whose camera was written.
    static QJsonObject Camera(qint64 viewerId)
    {
        return QJsonObject{{QStringLiteral("rotationPoint"), QJsonArray{double(viewerId), 0.5, -1.0}}};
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
    // What this pane contributes to the display file. The document test compares the "viewer"
    // entry with the same Camera call.
    QJsonObject SaveViewToJson() const override { return Camera(m_viewerId); }
    QWidget *ViewWidget() override { return nullptr; }
    bool GetViewProjection(SPaneProjection &) const override { return false; }
    QImage RenderImage(double, int, bool, bool, bool) override { return QImage(); }
    QByteArray SaveState() override { return QByteArray(); }
    bool LoadState(const QByteArray &) override { return true; }
    void ToggleExpanded() override {}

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

// Gives empty bytes when the file can't be opened. ParseObject then warns and returns an empty
// object, so a missing file shows up as a failed comparison.
QByteArray DorvaDisplayFileReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Parses both the written files and the expected literals, so the two sides are compared as
// values, free of spacing and key order. Text that is no valid JSON gives a warning and an empty
// object.
QJsonObject ParseObject(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(text, &error).object();
    if (error.error != QJsonParseError::NoError)
        qWarning("bad JSON: %s", qPrintable(error.errorString()));
    return object;
}

// Big-endian fields laid by hand, as a reader on another platform sees them.
class CBytes
{
public:
    // Each method returns the object, so that an expected record reads as one chain. I64(2) lays
    // seven zero bytes and then 02.
    CBytes &I64(qint64 value)
    {
        char raw[8];
        qToBigEndian(value, raw);
        m_bytes.append(raw, 8);
        return *this;
    }
    CBytes &I32(qint32 value)
    {
        char raw[4];
        qToBigEndian(value, raw);
        m_bytes.append(raw, 4);
        return *this;
    }
    // The bits are copied into an integer of the same size, which is then swapped as a whole. 1.0
    // becomes 3F F0 followed by six zero bytes.
    CBytes &Double(double value)
    {
        quint64 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        char raw[8];
        qToBigEndian(bits, raw);
        m_bytes.append(raw, 8);
        return *this;
    }
    // A 32-bit length goes before the content: "abc" becomes 00 00 00 03 61 62 63, and an empty
    // array is still four zero bytes.
    CBytes &Bytes(const QByteArray &bytes)
    {
        I32(qint32(bytes.size()));
        m_bytes.append(bytes);
        return *this;
    }
    QByteArray Get() const { return m_bytes; }

private:
    QByteArray m_bytes;
};
} // namespace

// The host, the prompt and the settings directory are set up once for all tests. The directory,
// the window and the first simulation are made anew for each test, and AddPostProcessing adds to
// them where a test needs more than blocks.
class TestDorvaDisplayFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void document();
    void settingsKeyOrder();
    void blocksOnly();
    void nothingWritten_data();
    void nothingWritten();
    void sharedDirectoryKeepsBoth();
    void displayState();
    void displayStateOfSavedViewer();

private:
    // Is -1 once the window is gone, so a test that closes the window has to read the viewer's id
    // beforehand.
    qint64 Viewer() const { return m_window ? m_window->GetActiveViewerId() : -1; }
    qint64 SimulationId() const { return m_simulation->GetSimulationId(); }
    // The simulation in the window's viewer with blocks "wing" and "flap",
    // each with two boundary conditions, in the directory.
    CTestDorvaSimulation *AddSimulation(const QString &directory, const QString &name);
    // Gives null when the selectable is of another type than Kind.
    template <typename Kind>
    Kind *Resolve(qint64 selectableId) const
    {
        return dynamic_cast<Kind *>(
            CSelectableManager::Instance()->GetSelectable(Viewer(), SimulationId(), selectableId));
    }
    // A coordinate surface normal to z at 0.25 in [-1, 2], ISO surfaces at
    // 2.5 (the first over "wing" and an item the simulation does not hold,
    // the second over both blocks), extreme points and a streamline with two
    // seeds not shown.
    void AddPostProcessing();
    // QDir lists names sorted by default, and the grid files in the same directory don't match the
    // filter. "analyze.disp" comes before "analyze_002.disp" because the dot sorts before the
    // underscore.
    QStringList Written() const { return QDir(m_dir->path()).entryList({QStringLiteral("*.disp")}, QDir::Files); }

    QTemporaryDir m_settingsDir;
    // The host and the prompt are installed by address. Both are declared before m_window and so
    // outlive it when the test object is destroyed.
    CFrameDocumentHost m_host;
    CScriptedPromptService m_prompt;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CMainWindow> m_window;
    CTestDorvaSimulation *m_simulation = nullptr;
    // The blocks of the simulation that AddSimulation made last. After a second simulation is
    // added, these are no longer the blocks of m_simulation.
    QVector<qint64> m_blocks;
    qint64 m_coordinate = -1;
    // In creation order: the first has the subject that the simulation doesn't hold, the second
    // has both blocks.
    QVector<qint64> m_isos;
    qint64 m_extremes = -1;
    qint64 m_streamline = -1;
};

void TestDorvaDisplayFile::initTestCase()
{
    InitializeUiResources();
    QVERIFY(m_settingsDir.isValid());
    // Points the settings of both formats to a temporary directory, so that the windows made later
    // neither read nor change the user's own. It has to come before any QSettings is created.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    // Set before the host is installed and before any block exists, since the blocks' selectables
    // come from this factory.
    m_host.SetItemSelectableFactory(&CItemSelectable::CreateRegistered);
    DocumentHost::Install(&m_host);
    Prompt::Install(&m_prompt);
}

void TestDorvaDisplayFile::cleanupTestCase()
{
    // m_prompt is a member of the test object, so it is taken out before that object is destroyed.
    Prompt::Install(nullptr);
}

void TestDorvaDisplayFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The services replace what a test can't have or must control: the GL panes, the shader setup
    // and the clock.
    SMainWindowServices services;
    services.makePane = [](qint64 viewerId, qint64 paneId, qint64 number, bool active) -> IOglPane * {
        return new CCameraPane(viewerId, paneId, number, active);
    };
    // The shader functions do nothing because there is no GL context for them: the panes here are
    // plain widgets.
    services.createShaderPrograms = [] {};
    services.applyShaderPreferences = [] {};
    services.now = [] { return kWindowTime; };
    m_window = std::make_unique<CMainWindow>(nullptr, services);
    // AddSimulation puts the simulation into the window's active viewer, so there must be one
    // already.
    QVERIFY(Viewer() != -1);
    m_simulation = AddSimulation(m_dir->path(), QStringLiteral("Dorva"));
    QVERIFY(m_simulation);
}

void TestDorvaDisplayFile::cleanup()
{
    // Viewers are removed while the window still exists, and the window is closed after that.
    // Closing may write display files, so the directory is removed last of all.
    CSimulationManager *simulations = CSimulationManager::Instance();
    for (const qint64 viewerId : simulations->GetViewerIds())
        simulations->RemoveViewer(viewerId);
    m_window.reset();
    // Carries out the deleteLater calls left by the window now, so that no widget of this test is
    // still alive in the next one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_simulation = nullptr;
    m_blocks.clear();
    // AddPostProcessing appends to this list and doesn't replace it. Old ids left in it would make
    // m_isos[0] and m_isos[1] refer to the previous test.
    m_isos.clear();
    m_dir.reset();
}

// Gives null when a grid file can't be written, which the callers check. The simulation is by then
// already in the manager and the active one of the viewer.
CTestDorvaSimulation *TestDorvaDisplayFile::AddSimulation(const QString &directory, const QString &name)
{
    auto *simulation = new CTestDorvaSimulation;
    simulation->SetName(name);
    simulation->SetString(QStringLiteral("Directory"), directory, QString());
    // The simulation joins the viewer before its blocks are made, so CreateSelectables(-1) below
    // has a viewer to work for. The id also goes into the grid file names.
    const qint64 id = CSimulationManager::Instance()->AddSimulation(simulation, Viewer());
    CSimulationManager::Instance()->SetActiveSimulation(Viewer(), id);
    // From here on the list belongs to the new simulation, whichever one m_simulation points to.
    m_blocks.clear();
    int n = 0;
    for (const QString &blockName : {QStringLiteral("wing"), QStringLiteral("flap")}) {
        SZone zone = BoxZone();
        for (DVector3D &p : zone.points)
            p.x += 3.0 * n;
        // Simulation 5 would get 5-0.cgns and 5-1.cgns, so two simulations in one test don't
        // overwrite each other's grids. n is increased only here, after the shift above used it:
        // "wing" stays at 0 and "flap" moves by 3.
        const QString path = m_dir->filePath(QStringLiteral("%1-%2.cgns").arg(id).arg(n++));
        if (!WriteCgns(path, {zone}))
            return nullptr;
        const qint64 blockId = simulation->CreateItem(CDorvaSimulation::kBlockKind, -1, false, -1, -1, 0);
        auto *block = dynamic_cast<CUnsBlock *>(simulation->GetItem(blockId, -1));
        block->SetNamePart(blockName, 0);
        block->SetGridAbsoluteFileName(path);
        block->RegisterGrid();
        // Two boundary conditions for each block, which the document test finds again as the two
        // entries of "bcs". They are added before the selectables are made.
        block->AddBC(QStringLiteral("wall"), 0, false);
        block->AddBC(QStringLiteral("inlet"), 4, false);
        block->CreateSelectables(-1);
        m_blocks.append(blockId);
    }
    return simulation;
}

void TestDorvaDisplayFile::AddPostProcessing()
{
    // Made with false, as are the other objects here, so the selection is left as it is.
    m_coordinate = m_simulation->CreateCoordinateSurfaceSelectable(Viewer(), false);
    CPlaneIntersector *plane = Resolve<CCoordinateSurfaceSelectable>(m_coordinate)->GetIntersector();
    plane->SetPlane(DVector3D(0.0, 0.0, 1.0), 0.25);
    plane->SetRange(QPointF(-1.0, 2.0));

    // 987654 is an id no item has. It checks that the writers skip a subject they can't find and
    // still write the ISO surface with the rest.
    for (const QVector<qint64> &subjects : {QVector<qint64>{m_blocks[0], 987654}, m_blocks}) {
        const qint64 id = m_simulation->CreateISOSurfaceSelectable(Viewer(), false);
        auto *iso = Resolve<CISOSurfaceSelectable>(id);
        iso->SetSubjectItems(subjects);
        iso->SetIsoValue(2.5);
        m_isos.append(id);
    }
    m_extremes = m_simulation->CreateExtremePoints(Viewer(), false);

    m_streamline = m_simulation->CreateStreamlineSelectable(Viewer(), false);
    auto *streamline = Resolve<CStreamlineSelectable>(m_streamline);
    // The two seeds differ in every coordinate, so a mix-up of seeds or axes would show in
    // "streamline.0.seeds".
    streamline->AddSeeds({DVector3D(0.5, 1.0, 0.25), DVector3D(-1.0, 2.0, 0.75)});
    streamline->SetShowSeeds(false);

    // Mirroring is set on y only and the periodic copies on z only. A value written under the
    // wrong axis or the wrong group then shows at once, as the others keep their defaults.
    SMirrorSettings mirror;
    mirror.mirrorY = true;
    mirror.offsetY = -1.5;
    SPeriodicSettings periodic;
    periodic.periodicZ = true;
    periodic.sectorZ = 6;
    CSimulationManager::Instance()->SetMirrorSettings(Viewer(), SimulationId(), mirror);
    CSimulationManager::Instance()->SetPeriodicSettings(Viewer(), SimulationId(), periodic);
}

void TestDorvaDisplayFile::document()
{
    AddPostProcessing();
    QVERIFY(m_simulation->WriteDisplayFile(Viewer()));
    // Exactly one display file, named after the fixed clock. The grid files beside it aren't
    // counted.
    QCOMPARE(Written(), QStringList{kStampedName});
    const QByteArray text = DorvaDisplayFileReadAll(QDir(m_dir->path()).filePath(kStampedName));

    // The top level, in the order the comment's "above" and "below" need.
    int last = -1;
    // Order is checked on the raw text, since a parsed QJsonObject sorts its keys. The line break
    // and exactly four spaces match the top level only, not a nested key of the same name. A
    // missing key gives -1, which is never greater than last.
    for (const char *key : {"userCustomSettings", "userCustomSettings_comment", "version", "viewer", "viewportDisp"}) {
        const int at = text.indexOf(QByteArray("\n    \"") + key + "\": ");
        QVERIFY2(at > last, key);
        last = at;
    }
    const QJsonObject root = ParseObject(text);
    // Together with the five keys found above, this rules out a further key at the top level.
    QCOMPARE(root.keys().size(), 5);
    QCOMPARE(root.value("userCustomSettings_comment").toString(),
             QStringLiteral("Edit userCustomSettings above to customize display. Do not modify data below manually."));
    QCOMPARE(root.value("version").toDouble(), 1.0);
    QCOMPARE(root.value("viewer").toObject(), CCameraPane::Camera(Viewer()));

    const QJsonObject display = root.value("viewportDisp").toObject();
    // keys() returns them sorted, so this list is alphabetical and says nothing of the order in
    // the file.
    QCOMPARE(display.keys(),
             QStringList({"coordinateSurfaces", "extremePoints", "isoSurfaces", "meshBlocks", "streamlines"}));
    const QJsonArray blocks = display.value("meshBlocks").toArray();
    QCOMPARE(blocks.size(), 2);
    for (int n = 0; n < 2; ++n) {
        const QJsonObject block = blocks.at(n).toObject();
        QCOMPARE(block.value("blockName").toString(), n == 0 ? QStringLiteral("wing") : QStringLiteral("flap"));
        const QJsonObject disp = block.value("disp").toObject();
        // The file must hold just what the block itself gives for this viewer, so the test needn't
        // spell out the block's own format.
        QCOMPARE(disp, m_simulation->GetItem(m_blocks[n], -1)->ToJson(Viewer()));
        QCOMPARE(disp.value("bcs").toArray().size(), 2);
    }
    const QJsonArray coordinates = display.value("coordinateSurfaces").toArray();
    QCOMPARE(coordinates.size(), 1);
    QCOMPARE(coordinates.at(0).toObject().value("selectable").toObject(),
             Resolve<CCoordinateSurfaceSelectable>(m_coordinate)->ToJson());
    const QJsonArray isos = display.value("isoSurfaces").toArray();
    QCOMPARE(isos.size(), 2);
    // An item the simulation does not hold is left out.
    QCOMPARE(isos.at(0).toObject().value("itemNames").toArray(), QJsonArray({"wing"}));
    // Both subjects are held by the simulation, so both names appear, in the order in which the
    // subjects were set.
    QCOMPARE(isos.at(1).toObject().value("itemNames").toArray(), QJsonArray({"wing", "flap"}));
    QCOMPARE(isos.at(1).toObject().value("drawables").toArray(),
             Resolve<CISOSurfaceSelectable>(m_isos[1])->DrawablesToJson());
    QCOMPARE(display.value("extremePoints").toArray(),
             QJsonArray({Resolve<CExtremePointSelectable>(m_extremes)->ToJson()}));
    QCOMPARE(display.value("streamlines").toArray(),
             QJsonArray({Resolve<CStreamlineSelectable>(m_streamline)->ToJson()}));

    // Each key is made of a kind, a zero-based index within that kind and a property. The
    // comparison is exact, so it also shows what isn't offered for editing: the section's range of
    // -1 to 2 has no key here.
    const QJsonObject expected = ParseObject(R"({
        "mirror.X": false, "mirror.Y": true, "mirror.Z": false,
        "mirror.offsetX": 0, "mirror.offsetY": -1.5, "mirror.offsetZ": 0,
        "periodicMirror.X": false, "periodicMirror.Y": false, "periodicMirror.Z": true,
        "periodicMirror.sectorX": 4, "periodicMirror.sectorY": 4, "periodicMirror.sectorZ": 6,
        "coordinateSurface.0.planeNormal": [0, 0, 1], "coordinateSurface.0.planeValue": 0.25,
        "isoSurface.0.isoVariable": "", "isoSurface.0.isoValue": 2.5, "isoSurface.0.scalarVariable": "",
        "isoSurface.1.isoVariable": "", "isoSurface.1.isoValue": 2.5, "isoSurface.1.scalarVariable": "",
        "extremePoint.0.extremeVariable": "",
        "streamline.0.showSeeds": false, "streamline.0.seeds": [[0.5, 1, 0.25], [-1, 2, 0.75]]
    })");
    QCOMPARE(root.value("userCustomSettings").toObject(), expected);
}

void TestDorvaDisplayFile::settingsKeyOrder()
{
    // Eleven surfaces have the indices 0 to 10, the fewest that include a two-digit one. Only then
    // does text order differ from number order.
    for (int n = 0; n < 11; ++n)
        m_simulation->CreateCoordinateSurfaceSelectable(Viewer(), false);
    QVERIFY(m_simulation->WriteDisplayFile(Viewer()));
    const QByteArray text = DorvaDisplayFileReadAll(QDir(m_dir->path()).filePath(kStampedName));
    // Keys in code-unit order, indices plain decimal.
    const QList<QByteArray> ordered{"\"coordinateSurface.0.planeNormal\"", "\"coordinateSurface.10.planeNormal\"",
                                    "\"coordinateSurface.2.planeNormal\"", "\"mirror.X\"", "\"mirror.offsetX\"",
                                    "\"periodicMirror.X\"", "\"periodicMirror.sectorX\""};
    // Starts at -1, so a key that isn't found, with position -1, fails even as the first of the
    // list. "10" stands before "2" because 1 sorts before 2, and "mirror.X" before
    // "mirror.offsetX" because capitals sort before small letters.
    int last = -1;
    for (const QByteArray &key : ordered) {
        const int at = text.indexOf(key);
        QVERIFY2(at > last, key.constData());
        last = at;
    }
    // Padding the index with zeros would make text and number order agree, but it would change the
    // keys.
    QVERIFY(!text.contains("\"coordinateSurface.02"));
}

void TestDorvaDisplayFile::blocksOnly()
{
    QVERIFY(m_simulation->WriteDisplayFile(Viewer()));
    const QJsonObject root = ParseObject(DorvaDisplayFileReadAll(QDir(m_dir->path()).filePath(kStampedName)));
    const QJsonObject display = root.value("viewportDisp").toObject();
    // Every array written, empty ones too.
    for (const char *key : {"coordinateSurfaces", "extremePoints", "isoSurfaces", "streamlines"}) {
        // isArray is needed beside isEmpty: a missing key would also turn into an empty array
        // through toArray.
        QVERIFY2(display.value(key).isArray(), key);
        QVERIFY2(display.value(key).toArray().isEmpty(), key);
    }
    QCOMPARE(display.value("meshBlocks").toArray().size(), 2);
    // The mirror and periodic settings are written even at their defaults, with 4 for each sector,
    // while keys of surfaces and streamlines appear only when such objects exist.
    const QJsonObject expected = ParseObject(R"({
        "mirror.X": false, "mirror.Y": false, "mirror.Z": false,
        "mirror.offsetX": 0, "mirror.offsetY": 0, "mirror.offsetZ": 0,
        "periodicMirror.X": false, "periodicMirror.Y": false, "periodicMirror.Z": false,
        "periodicMirror.sectorX": 4, "periodicMirror.sectorY": 4, "periodicMirror.sectorZ": 4
    })");
    QCOMPARE(root.value("userCustomSettings").toObject(), expected);
}

void TestDorvaDisplayFile::nothingWritten_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("no main window: a batch run") << "no window";
    QTest::newRow("another kind of window") << "other window";
    QTest::newRow("no pane for the viewer") << "no pane";
    QTest::newRow("no directory") << "no directory";
}

void TestDorvaDisplayFile::nothingWritten()
{
    // Each situation takes away one thing the writer needs. The result must be false in all of
    // them, with no new file.
    QFETCH(QString, situation);
    CUpdateLogWindow other;
    // Without the window, a simulation of its own, shown nowhere.
    CTestDorvaSimulation lone;
    lone.SetString(QStringLiteral("Directory"), m_dir->path(), QString());
    ISimulation *writer = m_simulation;
    // Read before the window is closed, since Viewer() gives -1 afterwards.
    qint64 viewerId = Viewer();
    if (situation == QLatin1String("no window") || situation == QLatin1String("other window")) {
        // Closing the window closes the simulation, which writes its file.
        m_window.reset();
        // The simulation goes with the window, so the pointer is dropped and the separate one
        // takes over as the writer.
        m_simulation = nullptr;
        writer = &lone;
        if (situation == QLatin1String("other window"))
            CWidgetManager::Instance()->RegisterWidget(&other, CWidgetManager::Widget_MainWindow);
    } else if (situation == QLatin1String("no pane")) {
        // An id well away from the window's own viewer. The simulation is added to it, so what is
        // lacking is a pane and not the simulation.
        viewerId = Viewer() + 100;
        CSimulationManager::Instance()->AddSimulationToViewer(SimulationId(), viewerId, -1);
    } else {
        m_simulation->SetString(QStringLiteral("Directory"), QString(), QString());
    }
    // Taken after the situation is set up, because closing the window has by then written a file
    // of its own. The test asks for no further file, not for an empty directory.
    const QStringList before = Written();
    QVERIFY(!writer->WriteDisplayFile(viewerId));
    QCOMPARE(Written(), before);
    // An empty directory joined to the name with a slash would be a path at the root of the file
    // system, outside the directory that Written looks at.
    QVERIFY(!QFile::exists(QDir::rootPath() + kStampedName));
    // The registered window is a local of this test, so the widget manager has to finish with it
    // before it goes out of scope.
    if (situation == QLatin1String("other window"))
        CWidgetManager::Instance()->Quit(false);
}

void TestDorvaDisplayFile::sharedDirectoryKeepsBoth()
{
    // Shares the directory and, with the fixed clock, the time stamp, so both simulations want the
    // same file name. m_simulation remains the first one.
    CTestDorvaSimulation *second = AddSimulation(m_dir->path(), QStringLiteral("Second"));
    QVERIFY(second);
    // Mirroring in x marks the second simulation's file. The first keeps false, so the contents
    // tell which simulation wrote which file.
    SMirrorSettings mirrored;
    mirrored.mirrorX = true;
    CSimulationManager::Instance()->SetMirrorSettings(Viewer(), second->GetSimulationId(), mirrored);
    // Both in one pass, as when the window closes, within the same second.
    CSimulationManager::Instance()->WriteDisplayFiles();
    // The first writer gets the plain name and the second a three-digit number that starts at 002.
    const QString secondName = QStringLiteral("2026-12-15~10-20-30~analyze_002.disp");
    QCOMPARE(Written(), QStringList({kStampedName, secondName}));
    // Filled in the order plain name, numbered name. If the second had overwritten the first or
    // the names were swapped, the flags wouldn't be false, true.
    QList<bool> flags;
    for (const QString &name : {kStampedName, secondName})
        flags.append(ParseObject(DorvaDisplayFileReadAll(QDir(m_dir->path()).filePath(name)))
                            .value("userCustomSettings")
                            .toObject()
                            .value("mirror.X")
                            .toBool());
    // Each file is its own simulation's, written in the window's order.
    QCOMPARE(flags, QList<bool>({false, true}));
}

void TestDorvaDisplayFile::displayState()
{
    AddPostProcessing();
    // The expected bytes below are put together by hand, so that a change in field order, width or
    // byte order is noticed and not repeated on both sides.
    const QByteArray state = m_simulation->WriteDisplayState(Viewer());

    CBytes expected;
    // The number of blocks, in 64 bits. For each block its reference and its display state follow,
    // each with its length in front.
    expected.I64(2);
    for (const qint64 id : m_blocks) {
        const CItem *block = m_simulation->GetItem(id, -1);
        expected.Bytes(block->GetReference()).Bytes(block->SaveDisplayState(Viewer()));
    }
    // One section: the normal (0, 0, 1), the value 0.25 and the range -1 to 2 as six plain
    // doubles, 48 bytes in all, and then the surface's own state with its length.
    expected.I64(1).Double(0.0).Double(0.0).Double(1.0).Double(0.25).Double(-1.0).Double(2.0).Bytes(
        Resolve<CCoordinateSurfaceSelectable>(m_coordinate)->SaveState());
    const QByteArray wing = m_simulation->GetItem(m_blocks[0], -1)->GetReference();
    const QByteArray flap = m_simulation->GetItem(m_blocks[1], -1)->GetReference();
    // Two ISO surfaces. Unlike the counts of objects, the number of subjects inside each one takes
    // 32 bits.
    expected.I64(2);
    // The first ISO surface's missing subject is left out.
    expected.I32(1).Bytes(wing).Bytes(Resolve<CISOSurfaceSelectable>(m_isos[0])->SaveState());
    // Both blocks are held, so the count is 2 and the references follow in subject order.
    expected.I32(2).Bytes(wing).Bytes(flap).Bytes(Resolve<CISOSurfaceSelectable>(m_isos[1])->SaveState());
    expected.I64(1).Bytes(Resolve<CExtremePointSelectable>(m_extremes)->SaveState());
    // The streamline is not part of it: the bytes end here.
    QCOMPARE(state.toHex(), expected.Get().toHex());
    // Empty or equal references would let the comparison above pass even with the two blocks mixed
    // up.
    QVERIFY(!wing.isEmpty() && wing != flap);
}

void TestDorvaDisplayFile::displayStateOfSavedViewer()
{
    AddPostProcessing();
    // The length 31 is that of the text without its closing zero byte.
    const QByteArray saved("stored with the simulation file", 31);
    m_simulation->SetSavedDisplayBytes(saved);
    // For viewer -1 the stored bytes come back unchanged. The objects made above belong to the
    // window's viewer and don't enter into them.
    QCOMPARE(m_simulation->WriteDisplayState(-1), saved);
    // A real viewer is written from its present state, even though stored bytes are there.
    QVERIFY(m_simulation->WriteDisplayState(Viewer()) != saved);
}

// CCameraPane and the test class both have Q_OBJECT and are declared in this .cpp, so the moc
// output included below has to cover both.
QTEST_MAIN(TestDorvaDisplayFile)
#include "tst_dorvadisplayfile.moc"
