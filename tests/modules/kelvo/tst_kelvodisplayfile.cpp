// Display files of a Kelvo simulation: the written document and its name,
// nothing written where there is no view to write, JSON files applied to
// real items and selectables (items by name in the writer's order or by
// reference, the selectables by position), the user's overrides, the older
// binary form, bad files refused with their message, and a round trip into
// a fresh view.

#include "kelvofixture.h"
#include "model/solverfixture.h"

#include "core/displayfile.h"
#include "core/usercustomsettings.h"
#include "frame/copytransforms.h"
#include "frame/displaysettingsseam.h"
#include "frame/kindselectables.h"
#include "frame/selectablemanager.h"
#include "modules/kelvo/items/forcing.h"
#include "modules/kelvo/items/phantoms.h"
#include "modules/kelvo/items/zone.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/extremepointselectable.h"
#include "selectables/isosurfaceselectable.h"
#include "selectables/planeintersector.h"
#include "selectables/simulationselectables.h"
#include "selectables/streamline/streamlineselectable.h"
#include "selectables/surfaceselectable.h"
#include "view/oglviewer.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{
using KindSelectables::SelectablesOfKind;
using namespace KelvoFixture;

// Viewer ids of the two panes. BuildScene gives the first a full set of selectables and the second
// just those the items make for themselves, so a load into the second has to create the rest.
const qint64 kFileViewer = 61;
const qint64 kFreshViewer = 62;
// These kinds serve twice: as the argument of the creating calls and as the filter of
// SelectablesOfKind. Changing one moves both sides of a test together.
constexpr qint64 kFileCoordinateKind = 2;
constexpr qint64 kFileStreamlineKind = 524288;
constexpr qint64 kFileIsoKind = 4;
constexpr qint64 kFileExtremeKind = 8192;

// A clock that stands still makes the file name predictable: its time 10:20:30 becomes the
// "10-20-30" part of the name. It also lets two writes fall in the same second, which
// sameSecondKeepsTheFirstFile needs.
QDateTime FixedDisplayClock()
{
    return QDateTime(QDate(2026, 12, 15), QTime(10, 20, 30));
}

// The display-file operations under test; the module's commands do
// nothing. The applied documents are noted, and applying can be refused.
class CFileKelvoSimulation : public CCommandFreeKelvoSimulation
{
public:
    // With the switch off this answers -1, as a creation that yields no selectable, and the caller
    // has to cope with that. With it on, the call goes straight to the base class.
    qint64 CreateExtremePoints(qint64 viewerId, bool select) override
    {
        return makesExtremePoints ? CKelvoSimulation::CreateExtremePoints(viewerId, select) : -1;
    }
    // The version is noted before the refusal is decided, so a refused call leaves its trace too.
    // An empty appliedVersions therefore proves that a load never got as far as applying a JSON
    // display.
    bool ApplyViewportDisplay(const QJsonObject &display, qint64 viewerId, double version) override
    {
        appliedVersions.append(version);
        return refuseApply ? false : CKelvoSimulation::ApplyViewportDisplay(display, viewerId, version);
    }

    // Both switches start in the position that leaves the base behaviour untouched. Since init()
    // makes a new simulation for each test, a test that flips one need not put it back.
    bool makesExtremePoints = true;
    bool refuseApply = false;
    QList<double> appliedVersions;
};

// A short write counts as failure. Empty input succeeds, because 0 bytes written equals size 0,
// and leaves an empty file behind; the "empty" row of badFile relies on that. An existing file of
// the same name is replaced.
bool WriteFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as an empty array, the same as an empty file. A test that
// compares two results must first check that one of them is not empty.
QByteArray ReadFileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Base64 text is plain ASCII, so the Latin-1 conversion loses nothing.
QString Base64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

// Counts through the zone's JSON look, so it sees what a written file would hold. A look without
// the "surfaces" key counts as 0.
int SurfaceCount(const CZone *zone, qint64 viewerId)
{
    return zone->ToJson(viewerId).value(QStringLiteral("surfaces")).toArray().size();
}

// A look as JSON without the annotation colour maps, whose bytes name the
// drawable they belong to and so differ between two viewers.
QJsonValue WithoutColormaps(const QJsonValue &value)
{
    // Arrays are rebuilt element by element, because a colour map can sit in an object nested at
    // some depth inside them. Their order and length stay the same, so a comparison still notices
    // a missing or moved entry.
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue &element : value.toArray())
            array.append(WithoutColormaps(element));
        return array;
    }
    if (!value.isObject())
        return value;
    // toObject() gives a copy, so the caller's value keeps its colour maps.
    QJsonObject object = value.toObject();
    object.remove(QStringLiteral("annotationColormap"));
    // The loop replaces values under existing keys and adds or removes none, so the iterator stays
    // good while the object changes.
    for (auto it = object.begin(); it != object.end(); ++it)
        it.value() = WithoutColormaps(it.value());
    return object;
}

// An object goes in, so the recursion returns an object and toObject() loses nothing. Use it on
// both sides of a comparison between viewers; stripping one side alone would make equal looks
// differ.
QJsonObject Comparable(const QJsonObject &look)
{
    return WithoutColormaps(look).toObject();
}

// Objects given to deleteLater() are deleted when their event is delivered, and these tests run no
// event loop after a load. Sending the deferred deletes by hand, for whatever receiver, removes
// them before the test counts what is left.
void FlushFileDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

// Tests follow one of two paths. Writing tests build a scene, call WriteDisplayFile and read the
// file back from the temporary case directory. Loading tests put a document there, mostly through
// LoadDocument, load it into one of the two viewers and then look at the selectables, the JSON
// look, the messages or the remembered path. BuildScene is not part of init(), because some tests
// need a viewer that starts without selectables. A slot ending in _data supplies the rows of the
// slot with the same name.
class TestKelvoDisplayFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void writtenDocument();
    void nothingWritten_data();
    void nothingWritten();
    void sameSecondKeepsTheFirstFile();
    void roundTripIntoAFreshView();
    void sharedNamesGoInWriterOrder();
    void unknownNamesAreSkipped();
    void olderItemEntries_data();
    void olderItemEntries();
    void coordinateSurfacesByPosition_data();
    void coordinateSurfacesByPosition();
    void planeKeysBeforeTheSelectable();
    void cutWithoutSubjectsCutsEveryBody();
    void streamlinesAsObjectsOrBytes();
    void isoSubjects_data();
    void isoSubjects();
    void extremePointsThatCannotBeHadAreSkipped();
    void noSettingsTurnsCopiesOff();
    void overrideErrorsShowOnce();
    void olderBinaryFile();
    void badFile_data();
    void badFile();
    void listsLongerThanTheSimulationHolds_data();
    void listsLongerThanTheSimulationHolds();
    void wrongTypesReadAsDefaults();

private:
    // Two zones, a body, a phantom, a forcing and a vertex, their
    // selectables in both viewers; a coordinate surface, a streamline, an
    // ISO surface and extreme points in the first.
    void BuildScene();
    qint64 Sim() const { return m_simulation->GetSimulationId(); }
    QString CasePath(const QString &name) const { return QDir(m_case->path()).filePath(name); }
    // Names without their directory; CasePath makes a path of one. It lists whatever ends in
    // .disp, so a file put there by LoadDocument would show up as well.
    QStringList Written() const { return QDir(m_case->path()).entryList({QStringLiteral("*.disp")}, QDir::Files); }
    QStringList Messages() const;
    bool LoadDocument(const QJsonObject &viewportDisp, qint64 viewerId = kFileViewer);
    CSurfaceSelectable *AddZoneSurface(CZone *zone, qint64 viewerId);

    // The order in which these are destroyed matters; cleanup() takes them down by hand instead of
    // leaving it to the order of declaration.
    std::unique_ptr<CEnvironment> m_environment;
    // Not deleted by this class. init() hands it to m_shown, and cleanup() clears the pointer once
    // m_shown is gone.
    CFileKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
    std::unique_ptr<QTemporaryDir> m_case;
    std::unique_ptr<COglViewer> m_pane;
    std::unique_ptr<COglViewer> m_freshPane;
    // The item pointers are set by BuildScene and belong to the simulation of the running test. A
    // test that does not call BuildScene must not use them.
    CZone *m_zoneA = nullptr;
    CZone *m_zoneB = nullptr;
    CItem *m_body = nullptr;
    CItem *m_phantom = nullptr;
    CForcing *m_forcing = nullptr;
    CItem *m_vertex = nullptr;
};

// Runs once, before the tests. If the species cannot be loaded, Qt Test skips the test functions,
// so they need not check for it.
void TestKelvoDisplayFile::initTestCase()
{
    QVERIFY(LoadSolverTestSpecies());
}

// Runs before each test function and each data row, so every row gets its own environment,
// simulation, directory and pair of panes.
void TestKelvoDisplayFile::init()
{
    m_environment = std::make_unique<CEnvironment>();
    m_simulation = new CFileKelvoSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kFileViewer, kFreshViewer});
    m_case = std::make_unique<QTemporaryDir>();
    QVERIFY(m_case->isValid());
    // The display file is written to the directory named by this property, so the tests find it in
    // the temporary directory. nothingWritten later overrides the property to make writing
    // impossible.
    m_simulation->SetString(QStringLiteral("Directory"), m_case->path(), QString());
    m_simulation->SetDisplayFileClock(&FixedDisplayClock);
    // The panes are built on the environment's window. A pane moved to another parent counts as
    // outside the main window, and then nothing is written.
    m_pane = std::make_unique<COglViewer>(kFileViewer, 1, 1, true, 0, &m_environment->window);
    m_freshPane = std::make_unique<COglViewer>(kFreshViewer, 2, 2, false, 0, &m_environment->window);
}

// Qt Test calls this after a failed test as well, so whatever a test leaves half done is taken
// down here.
void TestKelvoDisplayFile::cleanup()
{
    // The seam is shared by the whole process. Without this reset, the replacement installed by
    // overrideErrorsShowOnce would still answer in the tests that follow.
    DisplaySettingsSeam::Install(SDisplaySettingsSeam());
    // The panes go before the environment whose window they were built on, and the case directory
    // goes last, after everything that was told its path.
    m_pane.reset();
    m_freshPane.reset();
    m_shown.reset();
    m_simulation = nullptr;
    m_environment.reset();
    m_case.reset();
}

void TestKelvoDisplayFile::BuildScene()
{
    // Creating gives back an id, and the item is looked up from it. The lookup returns the base
    // type, so zones and the forcing have to be cast before their own methods can be used.
    const auto make = [this](qint64 kind, qint64 sub) {
        return m_simulation->GetItem(m_simulation->CreateItem(kind, sub, false, -1, -1, 0), -1);
    };
    m_zoneA = dynamic_cast<CZone *>(make(CKelvoItem::kZoneKind, -1));
    m_zoneB = dynamic_cast<CZone *>(make(CKelvoItem::kZoneKind, -1));
    QVERIFY(m_zoneA && m_zoneB);
    // Both zones have the same size, so a look taken from one, with a surface at the first index
    // 2, also fits the other. unknownNamesAreSkipped and sharedNamesGoInWriterOrder depend on
    // that.
    m_zoneA->SetDimensions({5, 4, 3});
    m_zoneB->SetDimensions({5, 4, 3});
    // Part 0 of the name is what "blockName" in a display file is matched against. Tests refer to
    // these zones as "wing" and "tail".
    m_zoneA->SetNamePart(QStringLiteral("wing"), 0);
    m_zoneB->SetNamePart(QStringLiteral("tail"), 0);
    m_body = make(CKelvoItem::kBodyKind, -1);
    m_phantom = make(CKelvoItem::kPhantomKind, CPhantom::kCylinderShape);
    m_forcing = dynamic_cast<CForcing *>(make(CKelvoItem::kForcingKind, -1));
    m_vertex = make(CKelvoItem::kVertexKind, -1);
    QVERIFY(m_body && m_phantom && m_forcing && m_vertex);
    // The forcing joins two faces of 4 by 3 points: in the first zone at the first index 5, its
    // last, and in the second zone at index 1, its first. Indices start at 1.
    m_forcing->SetZone(0, m_zoneA->GetItemId(), 1, IVector3D(5, 1, 1), IVector3D(5, 4, 3));
    m_forcing->SetZone(1, m_zoneB->GetItemId(), 0, IVector3D(1, 1, 1), IVector3D(1, 4, 3));
    // The items' selectables are made in both viewers, so that item looks loaded into the second
    // have something to be put on. The separately made kinds below go to the first viewer alone.
    for (qint64 viewer : {kFileViewer, kFreshViewer}) {
        for (CItem *item : {static_cast<CItem *>(m_zoneA), static_cast<CItem *>(m_zoneB), m_body, m_phantom,
                            static_cast<CItem *>(m_forcing), m_vertex})
            item->CreateSelectables(viewer);
    }

    // The creating function returns the selectable's id; the object itself comes from the manager
    // and is cast to reach its intersector.
    const qint64 coordinate = CreateCoordinateSurfaceSelectable(m_simulation, kFileCoordinateKind, kFileViewer,
                                                                false, CKelvoItem::kBodyKind, CKelvoItem::kBodyType);
    auto *surface = dynamic_cast<CCoordinateSurfaceSelectable *>(
        CSelectableManager::Instance()->GetSelectable(kFileViewer, -1, coordinate));
    QVERIFY(surface);
    // The offset 0.25 lies inside the range of -1 to 2 set next, so the range does not move it.
    surface->GetIntersector()->SetPlane(DVector3D(0.0, 0.0, 1.0), 0.25);
    surface->GetIntersector()->SetRange(QPointF(-1.0, 2.0));
    surface->GetIntersector()->SetSubjects(
        FirstSelectableOfEachItem(*m_simulation, kFileViewer, CKelvoItem::kBodyKind, CKelvoItem::kBodyType));
    CreateStreamlineSelectable(m_simulation, kFileViewer, false);
    const qint64 iso = CreateISOSurfaceSelectable(m_simulation, kFileViewer, false, kFileIsoKind);
    auto *isoSurface =
        dynamic_cast<CISOSurfaceSelectable *>(CSelectableManager::Instance()->GetSelectable(kFileViewer, -1, iso));
    QVERIFY(isoSurface);
    // The second zone alone is chosen as subject, so the written look carries a definite choice
    // that a load has to bring over.
    isoSurface->SetSubjectItems({m_zoneB->GetItemId()});
    m_simulation->CreateExtremePoints(kFileViewer, false);
}

// Adds a surface over the points (2,1,1) to (2,4,3), a slice of 4 by 3 points inside the zone's 5
// by 4 by 3. The zone must already have its selectable in that viewer, which BuildScene sees to,
// because the new surface is hung below it.
CSurfaceSelectable *TestKelvoDisplayFile::AddZoneSurface(CZone *zone, qint64 viewerId)
{
    auto *surface = new CSurfaceSelectable(CZone::kSurfaceType, Sim(), viewerId, zone->GetItemId(), 0, 2,
                                           IVector3D(2, 1, 1), IVector3D(2, 4, 3), true);
    zone->GetSelectable(viewerId)->AddChild(surface, false);
    return surface;
}

// Flattens each prompt to "title: text" in the order asked. Comparing the whole list therefore
// checks that a message came up once, as well as what it said.
QStringList TestKelvoDisplayFile::Messages() const
{
    QStringList messages;
    for (const CScriptedPromptService::SAsked &asked : m_environment->prompt.Transcript())
        messages.append(asked.title + QStringLiteral(": ") + asked.text);
    return messages;
}

// Wraps a display in the smallest document the tests need and sends it through a real file. The
// document has no "userCustomSettings", so loading it also turns mirror and periodic copies off.
// The file name is fixed, so a second call in one test overwrites the first file. False means that
// either writing or loading failed.
bool TestKelvoDisplayFile::LoadDocument(const QJsonObject &viewportDisp, qint64 viewerId)
{
    const QString path = CasePath(QStringLiteral("load.disp"));
    const QJsonObject document{{QStringLiteral("version"), 1.0}, {QStringLiteral("viewportDisp"), viewportDisp}};
    if (!WriteFileBytes(path, QJsonDocument(document).toJson()))
        return false;
    const bool loaded = m_simulation->LoadDisplayFile(path, viewerId);
    // Selectables replaced by the load may still be waiting for deletion; they have to be gone
    // before the caller counts.
    FlushFileDeletes();
    return loaded;
}

void TestKelvoDisplayFile::writtenDocument()
{
    BuildScene();
    // Values that differ from the defaults, so the settings in the file cannot match by accident.
    SMirrorSettings mirror;
    mirror.mirrorY = true;
    mirror.offsetY = 0.75;
    SPeriodicSettings periodic;
    periodic.periodicZ = true;
    periodic.sectorZ = 6;
    CSimulationManager::Instance()->SetMirrorSettings(kFileViewer, Sim(), mirror);
    CSimulationManager::Instance()->SetPeriodicSettings(kFileViewer, Sim(), periodic);

    QVERIFY(m_simulation->WriteDisplayFile(kFileViewer));
    // The comparison with a one-element list also shows that no second file was made.
    QCOMPARE(Written(), QStringList{QStringLiteral("2026-12-15~10-20-30~analyze.disp")});
    const QByteArray text = ReadFileBytes(CasePath(Written().first()));
    // Indented, the top-level keys in this order.
    QVERIFY(text.contains("\n    \"version\": 1"));
    // QJsonObject keeps its keys sorted, which gives this order. The quotes belong to the search
    // text: without the closing one, "userCustomSettings" would also be found at the start of
    // "userCustomSettings_comment".
    const QList<QByteArray> order{"\"userCustomSettings\"", "\"userCustomSettings_comment\"", "\"version\"",
                                  "\"viewer\"", "\"viewportDisp\""};
    for (int n = 1; n < order.size(); ++n)
        QVERIFY2(text.indexOf(order.at(n - 1)) < text.indexOf(order.at(n)), order.at(n).constData());

    const QJsonObject document = QJsonDocument::fromJson(text).object();
    // Together with the five keys checked above, this rules out an extra top-level key.
    QCOMPARE(document.keys().size(), 5);
    QCOMPARE(document.value("userCustomSettings_comment").toString(),
             QStringLiteral("Edit userCustomSettings above to customize display. Do not modify data below manually."));
    QCOMPARE(document.value("version").toDouble(), 1.0);
    // Nothing changes between writing and this call, so the display built now must equal the one
    // in the file.
    const QJsonObject display = m_simulation->BuildDisplayJson(kFileViewer);
    QCOMPARE(document.value("viewportDisp").toObject(), display);
    // BuildScene makes six items and five looks are expected, so the number of looks is not simply
    // the number of items. Adding an item to the scene can change it.
    QCOMPARE(document.value("viewportDisp").toObject().value("meshBlocks").toArray().size(), 5);
    QCOMPARE(document.value("viewer").toObject(), m_pane->SaveViewToJson());
    const QJsonObject settings = document.value("userCustomSettings").toObject();
    // The settings are rebuilt from the same three inputs, the display and both copy settings. The
    // next two checks read single values, so that an error shared by both sides would still be
    // noticed.
    QCOMPARE(settings, BuildUserCustomSettings(display, mirror.ToJson(), periodic.ToJson()));
    // The dot is part of the key: "mirror.Y" is one flat entry and not a "Y" inside a "mirror"
    // object.
    QCOMPARE(settings.value("mirror.Y").toBool(), true);
    QCOMPARE(settings.value("periodicMirror.sectorZ").toInt(), 6);
}

// Each row names one condition that must stop the writing. The text is what nothingWritten
// branches on, and the last row is reached through its final else.
void TestKelvoDisplayFile::nothingWritten_data()
{
    QTest::addColumn<QString>("why");
    QTest::newRow("batch simulation") << "batch";
    QTest::newRow("no pane of the viewer") << "no pane";
    QTest::newRow("pane outside the main window") << "outside";
    QTest::newRow("empty directory") << "no directory";
    QTest::newRow("directory that cannot be written") << "missing directory";
}

void TestKelvoDisplayFile::nothingWritten()
{
    QFETCH(QString, why);
    // Declared here because it has to outlive the pane that becomes its child in the "outside"
    // row.
    QWidget elsewhere;
    if (why == QLatin1String("batch"))
        m_simulation->SetBatchFlag(1);
    else if (why == QLatin1String("no pane"))
        m_pane.reset();
    else if (why == QLatin1String("outside"))
        m_pane->setParent(&elsewhere);
    else if (why == QLatin1String("no directory"))
        m_simulation->SetString(QStringLiteral("Directory"), QString(), QString());
    else
        m_simulation->SetString(QStringLiteral("Directory"), CasePath(QStringLiteral("gone/deeper")), QString());
    // With an empty directory property, a file written under a relative name would land in the
    // working directory. Making the case directory the current one puts such a file where
    // Written() would find it.
    const QString working = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_case->path()));

    const bool written = m_simulation->WriteDisplayFile(kFileViewer);
    // Restored before the first check that could leave the function, since the case directory is
    // removed in cleanup() and later tests must not run from there.
    QDir::setCurrent(working);
    // A widget deletes its children. The pane has to go before "elsewhere" does at the end of the
    // function, or m_pane would be left holding a deleted object.
    if (why == QLatin1String("outside"))
        m_pane.reset();
    QVERIFY(!written);
    QVERIFY(Written().isEmpty());
    // Failing is not enough for the missing directory: the writer must not have made "gone" on the
    // way to "gone/deeper".
    QVERIFY(!QFileInfo::exists(CasePath(QStringLiteral("gone"))));
}

// The clock stands still, so both writes ask for the same name. The second has to take the suffix
// _002 and leave the bytes of the first as they were.
void TestKelvoDisplayFile::sameSecondKeepsTheFirstFile()
{
    BuildScene();
    QVERIFY(m_simulation->WriteDisplayFile(kFileViewer));
    const QByteArray first = ReadFileBytes(CasePath(QStringLiteral("2026-12-15~10-20-30~analyze.disp")));
    QVERIFY(!first.isEmpty());
    // One more streamline makes the second document differ from the first: BuildScene made one, so
    // the second file must list 2.
    CreateStreamlineSelectable(m_simulation, kFileViewer, false);

    QVERIFY(m_simulation->WriteDisplayFile(kFileViewer));
    QCOMPARE(Written(), (QStringList{"2026-12-15~10-20-30~analyze.disp", "2026-12-15~10-20-30~analyze_002.disp"}));
    QCOMPARE(ReadFileBytes(CasePath(QStringLiteral("2026-12-15~10-20-30~analyze.disp"))), first);
    const QJsonObject second =
        QJsonDocument::fromJson(ReadFileBytes(CasePath(QStringLiteral("2026-12-15~10-20-30~analyze_002.disp"))))
            .object();
    QCOMPARE(second.value("viewportDisp").toObject().value("streamlines").toArray().size(), 2);
}

void TestKelvoDisplayFile::roundTripIntoAFreshView()
{
    BuildScene();
    // One surface on "wing" and two on "tail", so a load that mixes up the zones gives wrong
    // counts.
    AddZoneSurface(m_zoneA, kFileViewer);
    AddZoneSurface(m_zoneB, kFileViewer);
    AddZoneSurface(m_zoneB, kFileViewer);
    auto *coordinate = SelectablesOfKind<CCoordinateSurfaceSelectable>(kFileViewer, Sim(), kFileCoordinateKind).first();
    // Moves the plane away from what BuildScene set. The offset 1.5 still lies within the range of
    // -1 to 2.
    coordinate->GetIntersector()->SetPlane(DVector3D(0.0, 1.0, 0.0), 1.5);
    CreateISOSurfaceSelectable(m_simulation, kFileViewer, false, kFileIsoKind);
    SMirrorSettings mirror;
    mirror.mirrorX = true;
    CSimulationManager::Instance()->SetMirrorSettings(kFileViewer, Sim(), mirror);
    QVERIFY(m_simulation->WriteDisplayFile(kFileViewer));
    const QJsonObject written = m_simulation->BuildDisplayJson(kFileViewer);
    // The two views must differ before the load; otherwise the comparison below would also hold
    // for a load that does nothing.
    QVERIFY(written != m_simulation->BuildDisplayJson(kFreshViewer));

    QVERIFY(m_simulation->LoadDisplayFile(CasePath(Written().first()), kFreshViewer));
    FlushFileDeletes();
    // Both sides go through Comparable, because annotation colour maps differ between viewers even
    // when the looks agree.
    QCOMPARE(Comparable(m_simulation->BuildDisplayJson(kFreshViewer)), Comparable(written));
    QCOMPARE(SurfaceCount(m_zoneB, kFreshViewer), 2);
    // The fresh viewer had no ISO surface, so both of these were created by the load.
    QCOMPARE(SelectablesOfKind<CISOSurfaceSelectable>(kFreshViewer, Sim(), kFileIsoKind).size(), 2);
    const CPlaneIntersector *plane =
        SelectablesOfKind<CCoordinateSurfaceSelectable>(kFreshViewer, Sim(), kFileCoordinateKind).first()
            ->GetIntersector();
    QCOMPARE(plane->GetNormal(), DVector3D(0.0, 1.0, 0.0));
    QCOMPARE(plane->GetOffset(), 1.5);
    QCOMPARE(CSimulationManager::Instance()->GetMirrorSettings(kFreshViewer, Sim()), mirror);
    // The camera comes from the "viewer" part of the file and is applied to the pane of the viewer
    // that was loaded into.
    QCOMPARE(m_freshPane->SaveViewToJson(), m_pane->SaveViewToJson());
    // A successful load makes the file the current one; badFile checks the opposite case.
    QCOMPARE(m_simulation->GetDisplayFilePath(), CasePath(Written().first()));
    QVERIFY(Messages().isEmpty());
}

void TestKelvoDisplayFile::sharedNamesGoInWriterOrder()
{
    BuildScene();
    // A duplicated zone keeps its original's name; the second "wing" entry
    // is the copy's look.
    m_zoneB->SetNamePart(QStringLiteral("wing"), 0);
    AddZoneSurface(m_zoneB, kFileViewer);
    const QJsonObject withSurface = m_zoneB->ToJson(kFileViewer);
    const QJsonObject without = m_zoneA->ToJson(kFileViewer);
    QVERIFY(withSurface != without);

    // Before the load the first zone has 0 surfaces and the second has 1. Handing the entries out
    // in order turns this into 1 and 0. If both went to the first zone, the last entry would win
    // there and the counts would stay 0 and 1.
    const QJsonArray blocks{QJsonObject{{"blockName", "wing"}, {"disp", withSurface}},
                            QJsonObject{{"blockName", "wing"}, {"disp", without}}};
    QVERIFY(LoadDocument(QJsonObject{{"meshBlocks", blocks}}));
    QCOMPARE(SurfaceCount(m_zoneA, kFileViewer), 1);
    QCOMPARE(SurfaceCount(m_zoneB, kFileViewer), 0);
}

void TestKelvoDisplayFile::unknownNamesAreSkipped()
{
    BuildScene();
    AddZoneSurface(m_zoneA, kFileViewer);
    const QJsonObject withSurface = m_zoneA->ToJson(kFileViewer);
    // The first entry names no item and the second has no name. The third comes after them and
    // must still be applied, giving "tail" its one surface from the look of "wing".
    const QJsonArray blocks{QJsonObject{{"blockName", "gone"}, {"disp", withSurface}},
                            QJsonObject{{"disp", withSurface}},
                            QJsonObject{{"blockName", "tail"}, {"disp", withSurface}}};
    QVERIFY(LoadDocument(QJsonObject{{"meshBlocks", blocks}}));
    QCOMPARE(SurfaceCount(m_zoneB, kFileViewer), 1);
    QVERIFY(Messages().isEmpty());
}

// The "surfaces" column is the count expected on the second zone. The test gives that zone one
// surface beforehand, so 0 means the entry was applied and 1 means it was skipped.
void TestKelvoDisplayFile::olderItemEntries_data()
{
    QTest::addColumn<QString>("identification");
    QTest::addColumn<QString>("disp");
    QTest::addColumn<int>("surfaces");

    // "zone" and "state" stand for the zone's reference and its state
    // without surface, which the test fills in.
    QTest::newRow("reference and state") << "zone" << "state" << 0;
    QTest::newRow("state not Base64") << "zone" << "@@ not base64 @@" << 1;
    // Four characters of valid Base64 decode to three bytes, so this row gets past the decoding
    // and fails as a state.
    QTest::newRow("cut state") << "zone" << "AAAA" << 1;
    QTest::newRow("reference not Base64") << "%%%" << "state" << 1;
    QTest::newRow("unknown reference") << Base64("nothing") << "state" << 1;
}

void TestKelvoDisplayFile::olderItemEntries()
{
    QFETCH(QString, identification);
    QFETCH(QString, disp);
    QFETCH(int, surfaces);
    BuildScene();
    // Saved before the surface is added, so applying this state later takes the surface away
    // again.
    const QByteArray plain = m_zoneB->SaveDisplayState(kFileViewer);
    AddZoneSurface(m_zoneB, kFileViewer);
    // The reference exists only once the scene is built, so the row holds a placeholder that is
    // replaced here. The other rows pass through as they are.
    if (identification == QLatin1String("zone"))
        identification = Base64(m_zoneB->GetReference());
    if (disp == QLatin1String("state"))
        disp = Base64(plain);

    // The older entries sit under "blocks" instead of "meshBlocks" and carry both the item's
    // reference and its state as Base64 text.
    QVERIFY(LoadDocument(QJsonObject{
        {"blocks", QJsonArray{QJsonObject{{"identification", identification}, {"disp", disp}}}}}));
    QCOMPARE(SurfaceCount(m_zoneB, kFileViewer), surfaces);
    QCOMPARE(SurfaceCount(m_zoneA, kFileViewer), 0);
}

// The file lists two surfaces. With three shown, two are reused and one is removed; with none
// shown, two are created.
void TestKelvoDisplayFile::coordinateSurfacesByPosition_data()
{
    QTest::addColumn<int>("existing");
    QTest::newRow("three shown") << 3;
    QTest::newRow("none shown") << 0;
}

void TestKelvoDisplayFile::coordinateSurfacesByPosition()
{
    // BuildScene is left out on purpose: its own coordinate surface would shift the positions.
    QFETCH(int, existing);
    QVector<qint64> before;
    for (int n = 0; n < existing; ++n)
        before.append(CreateCoordinateSurfaceSelectable(m_simulation, kFileCoordinateKind, kFileViewer, false,
                                                        CKelvoItem::kBodyKind, CKelvoItem::kBodyType));
    const QJsonArray entries{QJsonObject{{"planeNormal", QJsonArray{1, 0, 0}}, {"planeValue", 0.5}},
                             QJsonObject{{"planeNormal", QJsonArray{0, 0, 1}}, {"planeValue", -2.0}}};
    QVERIFY(LoadDocument(QJsonObject{{"coordinateSurfaces", entries}}));

    const auto after = SelectablesOfKind<CCoordinateSurfaceSelectable>(kFileViewer, Sim(), kFileCoordinateKind);
    QCOMPARE(after.size(), 2);
    if (existing > 0) {
        // The same ids show that the surfaces were updated in place and not replaced by new ones.
        QCOMPARE(after.at(0)->GetSelectableId(), before.at(0));
        QCOMPARE(after.at(1)->GetSelectableId(), before.at(1));
    }
    QCOMPARE(after.at(0)->GetIntersector()->GetNormal(), DVector3D(1.0, 0.0, 0.0));
    QCOMPARE(after.at(0)->GetIntersector()->GetOffset(), 0.5);
    QCOMPARE(after.at(1)->GetIntersector()->GetNormal(), DVector3D(0.0, 0.0, 1.0));
    QCOMPARE(after.at(1)->GetIntersector()->GetOffset(), -2.0);
}

void TestKelvoDisplayFile::planeKeysBeforeTheSelectable()
{
    const qint64 id = CreateCoordinateSurfaceSelectable(m_simulation, kFileCoordinateKind, kFileViewer, false,
                                                        CKelvoItem::kBodyKind, CKelvoItem::kBodyType);
    auto *surface =
        dynamic_cast<CCoordinateSurfaceSelectable *>(CSelectableManager::Instance()->GetSelectable(kFileViewer, -1, id));
    QVERIFY(surface);
    // The offset 5 lies outside the range of 0 to 1 loaded next, so it has to come down to 1, the
    // nearer end.
    surface->GetIntersector()->SetPlane(DVector3D(0.0, 0.0, 1.0), 5.0);

    // Without "planeNormal" the range still applies and brings the value in.
    QVERIFY(LoadDocument(QJsonObject{{"coordinateSurfaces", QJsonArray{QJsonObject{{"planeRange", QJsonArray{0, 1}}}}}}));
    // The pointer is still good after the load because the entry at position 0 reuses the surface
    // already there.
    QCOMPARE(surface->GetIntersector()->GetOffset(), 1.0);
    QCOMPARE(surface->GetIntersector()->GetRange(), QPointF(0.0, 1.0));
    QCOMPARE(surface->GetIntersector()->GetNormal(), DVector3D(0.0, 0.0, 1.0));

    // The normal in single precision; a value that is not a number is 0.
    QVERIFY(LoadDocument(QJsonObject{{"coordinateSurfaces",
                                      QJsonArray{QJsonObject{{"planeNormal", QJsonArray{0.1, 0.2, 0.3}},
                                                             {"planeValue", "high"}}}}}));
    // The expected values take the same way through float. 0.1 becomes about 0.1000000015, which
    // is no longer the double 0.1.
    QCOMPARE(surface->GetIntersector()->GetNormal(),
             DVector3D(double(float(0.1)), double(float(0.2)), double(float(0.3))));
    // An exact comparison, so a normal kept in double precision would fail here.
    QVERIFY(surface->GetIntersector()->GetNormal().x != 0.1);
    QCOMPARE(surface->GetIntersector()->GetOffset(), 0.0);
}

void TestKelvoDisplayFile::cutWithoutSubjectsCutsEveryBody()
{
    BuildScene();
    const QList<ISelectable *> bodies = CSelectableManager::Instance()->GetSelectables(
        kFileViewer, Sim(), CKelvoItem::kBodyType, false);
    // Makes first() below valid and fixes the expected list of subjects at one id.
    QCOMPARE(bodies.size(), 1);
    // The look is present but names no subjects, and then the cut falls back to the bodies of the
    // simulation.
    QVERIFY(LoadDocument(QJsonObject{{"coordinateSurfaces", QJsonArray{QJsonObject{{"selectable", QJsonObject()}}}}}));
    const auto surfaces = SelectablesOfKind<CCoordinateSurfaceSelectable>(kFileViewer, Sim(), kFileCoordinateKind);
    QCOMPARE(surfaces.size(), 1);
    QCOMPARE(surfaces.first()->GetIntersector()->GetSubjects(), QVector<qint64>{bodies.first()->GetSelectableId()});
}

void TestKelvoDisplayFile::streamlinesAsObjectsOrBytes()
{
    BuildScene();
    auto *streamline = SelectablesOfKind<CStreamlineSelectable>(kFileViewer, Sim(), kFileStreamlineKind).first();
    // One streamline supplies two different states: 123 steps go into the bytes, and 77 steps with
    // a sphere scale of 3.5 go into the JSON object. The bytes have to be saved before the second
    // change.
    streamline->SetMaxSteps(123);
    const QByteArray bytes = streamline->SaveState();
    streamline->SetMaxSteps(77);
    streamline->SetSeedSphereScale(3.5);
    const QJsonObject object = streamline->ToJson();
    // One list mixes both forms and an unusable string. The fresh viewer has no streamlines, so
    // three are created, the last one included, and each entry keeps its position.
    const QJsonArray entries{object, Base64(bytes), QStringLiteral("not base64 at all!")};
    QVERIFY(LoadDocument(QJsonObject{{"streamlines", entries}}, kFreshViewer));

    const auto loaded = SelectablesOfKind<CStreamlineSelectable>(kFreshViewer, Sim(), kFileStreamlineKind);
    QCOMPARE(loaded.size(), 3);
    QCOMPARE(Comparable(loaded.at(0)->ToJson()), Comparable(object));
    QCOMPARE(loaded.at(0)->GetSeedSphereScale(), 3.5);
    QCOMPARE(loaded.at(1)->GetMaxSteps(), qint64(123));
    // Garbage is refused as a cut state would be: the new one keeps its defaults.
    QVERIFY(loaded.at(2)->GetMaxSteps() != 123 && loaded.at(2)->GetMaxSteps() != 77);
}

// Subjects can be given by name or by reference. Both ways, and with or without an unknown entry,
// the result must be the same two items.
void TestKelvoDisplayFile::isoSubjects_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("withGone");
    QTest::newRow("item names") << "itemNames" << false;
    QTest::newRow("item names, one gone") << "itemNames" << true;
    QTest::newRow("item references") << "itemIdentifications" << false;
    QTest::newRow("item references, one gone") << "itemIdentifications" << true;
}

void TestKelvoDisplayFile::isoSubjects()
{
    QFETCH(QString, key);
    QFETCH(bool, withGone);
    BuildScene();
    QJsonArray subjects;
    const bool byName = key == QLatin1String("itemNames");
    // The second zone comes first, the reverse of the order of creation, so the result shows that
    // the order of the list is kept.
    for (const CItem *item : {static_cast<const CItem *>(m_zoneB), static_cast<const CItem *>(m_zoneA)})
        subjects.append(byName ? item->GetNamePart(0) : Base64(item->GetReference()));
    // Placed between the two known subjects: an unknown entry that ended the reading would lose
    // the one after it.
    if (withGone)
        subjects.insert(1, byName ? QStringLiteral("gone") : Base64("gone"));
    // Taken from the first viewer's ISO surface, so the entry carries drawables of the real form.
    const QJsonArray drawables =
        SelectablesOfKind<CISOSurfaceSelectable>(kFileViewer, Sim(), kFileIsoKind).first()->DrawablesToJson();

    QVERIFY(LoadDocument(QJsonObject{{"isoSurfaces", QJsonArray{QJsonObject{{key, subjects}, {"drawables", drawables}}}}},
                         kFreshViewer));
    const auto isos = SelectablesOfKind<CISOSurfaceSelectable>(kFreshViewer, Sim(), kFileIsoKind);
    QCOMPARE(isos.size(), 1);
    QCOMPARE(isos.first()->GetSubjectItems(), (QVector<qint64>{m_zoneB->GetItemId(), m_zoneA->GetItemId()}));
}

void TestKelvoDisplayFile::extremePointsThatCannotBeHadAreSkipped()
{
    BuildScene();
    // Taken from the first viewer; the fresh one has no extreme points yet, so the first load has
    // to create both.
    const QJsonObject points =
        SelectablesOfKind<CExtremePointSelectable>(kFileViewer, Sim(), kFileExtremeKind).first()->ToJson();
    QVERIFY(LoadDocument(QJsonObject{{"extremePoints", QJsonArray{points, points}}}, kFreshViewer));
    QCOMPARE(SelectablesOfKind<CExtremePointSelectable>(kFreshViewer, Sim(), kFileExtremeKind).size(), 2);

    // Switched off only now, after two were made. Of the three entries below, two find a
    // selectable and the third asks for a new one and gets -1. The streamline in the same document
    // shows that the load still does the rest.
    m_simulation->makesExtremePoints = false;
    QVERIFY(LoadDocument(QJsonObject{{"extremePoints", QJsonArray{points, points, points}},
                                     {"streamlines", QJsonArray{QJsonObject()}}},
                         kFreshViewer));
    // The two there are reused; the third is skipped and the load goes on.
    QCOMPARE(SelectablesOfKind<CExtremePointSelectable>(kFreshViewer, Sim(), kFileExtremeKind).size(), 2);
    QCOMPARE(SelectablesOfKind<CStreamlineSelectable>(kFreshViewer, Sim(), kFileStreamlineKind).size(), 1);
}

void TestKelvoDisplayFile::noSettingsTurnsCopiesOff()
{
    SMirrorSettings mirror;
    mirror.mirrorZ = true;
    SPeriodicSettings periodic;
    periodic.periodicX = true;
    CSimulationManager *simulations = CSimulationManager::Instance();
    simulations->SetMirrorSettings(kFileViewer, Sim(), mirror);
    simulations->SetPeriodicSettings(kFileViewer, Sim(), periodic);

    // An empty display without settings must still reset both kinds of copies that were set above.
    QVERIFY(LoadDocument(QJsonObject()));
    QCOMPARE(simulations->GetMirrorSettings(kFileViewer, Sim()), SMirrorSettings());
    QCOMPARE(simulations->GetPeriodicSettings(kFileViewer, Sim()), SPeriodicSettings());

    // With settings, the copies come from them.
    const QString path = CasePath(QStringLiteral("copies.disp"));
    // The load above has turned the copies off, so finding them again below shows that they came
    // from this file. The document also does without a "version".
    const QJsonObject document{{"viewportDisp", QJsonObject()},
                               {"userCustomSettings", BuildUserCustomSettings(QJsonObject(), mirror.ToJson(),
                                                                              periodic.ToJson())}};
    QVERIFY(WriteFileBytes(path, QJsonDocument(document).toJson()));
    QVERIFY(m_simulation->LoadDisplayFile(path, kFileViewer));
    QCOMPARE(simulations->GetMirrorSettings(kFileViewer, Sim()), mirror);
    QCOMPARE(simulations->GetPeriodicSettings(kFileViewer, Sim()), periodic);
}

void TestKelvoDisplayFile::overrideErrorsShowOnce()
{
    SDisplaySettingsSeam seam;
    // Stands in for the real function that applies overrides. It edits the display through the
    // reference and returns two errors, so the test can follow both results.
    seam.applyDisplayOverrides = [](const QJsonObject &, QJsonObject &display, QJsonObject &, QJsonObject &) {
        display.insert("streamlines", QJsonArray{QJsonObject()});
        return QStringList{"Unknown key: a.b", "Bad value: c"};
    };
    DisplaySettingsSeam::Install(seam);
    const QString path = CasePath(QStringLiteral("override.disp"));
    QVERIFY(WriteFileBytes(path, QJsonDocument(QJsonObject{{"viewportDisp", QJsonObject()},
                                                           {"userCustomSettings", QJsonObject()}})
                                     .toJson()));

    // Errors in the overrides do not make the load fail; they are reported and the display is
    // applied all the same.
    QVERIFY(m_simulation->LoadDisplayFile(path, kFileViewer));
    // Two errors make one prompt, joined by a line break.
    QCOMPARE(Messages(), QStringList{"Display Override Errors: Unknown key: a.b\nBad value: c"});
    QCOMPARE(m_environment->prompt.Transcript().first().icon, PromptIcon_Warning);
    // The edited document is the one applied.
    QCOMPARE(SelectablesOfKind<CStreamlineSelectable>(kFileViewer, Sim(), kFileStreamlineKind).size(), 1);
}

void TestKelvoDisplayFile::olderBinaryFile()
{
    BuildScene();
    AddZoneSurface(m_zoneA, kFileViewer);
    const QByteArray state = m_simulation->WriteDisplayState(kFileViewer);
    const QByteArray view = m_pane->SaveState();
    QByteArray content;
    {
        // The inner block ends the stream before the content is written to the file. The layout is
        // the version as a double, then the display state and the view, each a byte array preceded
        // by its length.
        QDataStream out(&content, QIODevice::WriteOnly);
        out << 1.0 << state << view;
    }
    const QString path = CasePath(QStringLiteral("old.disp"));
    QVERIFY(WriteFileBytes(path, content));

    QVERIFY(m_simulation->LoadDisplayFile(path, kFreshViewer));
    FlushFileDeletes();
    // The older form does not go through ApplyViewportDisplay, which takes JSON, so no version is
    // noted.
    QVERIFY(m_simulation->appliedVersions.isEmpty());
    QCOMPARE(Comparable(m_simulation->BuildDisplayJson(kFreshViewer)),
             Comparable(m_simulation->BuildDisplayJson(kFileViewer)));
    QCOMPARE(SurfaceCount(m_zoneA, kFreshViewer), 1);
    QCOMPARE(m_simulation->GetDisplayFilePath(), path);
    QVERIFY(Messages().isEmpty());
}

// The %1 in each message stands for the path, which is known only once the test has its case
// directory.
void TestKelvoDisplayFile::badFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");

    QByteArray older;
    {
        // Well formed on the outside, with filler where the state and view should be. It takes 8
        // bytes for the version, 4 + 40 for the state and 4 + 8 for the view, 64 in all.
        QDataStream out(&older, QIODevice::WriteOnly);
        out << 1.0 << QByteArray(40, 'x') << QByteArray(8, 'y');
    }
    QTest::newRow("missing") << QByteArray() << "Could not open display file:\n%1";
    QTest::newRow("array") << QByteArray("[1, 2]") << "Invalid display file format:\n%1";
    QTest::newRow("broken JSON") << QByteArray("{\"viewportDisp\": ") << "Invalid display file format:\n%1";
    QTest::newRow("empty") << QByteArray("") << "Invalid display file format:\n%1";
    // 30 bytes end inside the state: after 8 for the version and 4 for the length, 18 of the
    // announced 40 are left.
    QTest::newRow("cut older bytes") << older.left(30) << "Invalid display file format:\n%1";
    // Twelve bytes are just enough for the version and a count, with no content behind them. The
    // reader has to refuse this as a bad format.
    QTest::newRow("huge older count") << QByteArray::fromHex("3ff00000000000007ffffff0")
                                      << "Invalid display file format:\n%1";
    // The outer layout can be read here, so the failure comes a step later, when the state is
    // applied, and the message is a different one.
    QTest::newRow("older state not a state") << older << "Failed to load display data from:\n%1";
    QTest::newRow("above 64 MB") << QByteArray("{") << "Invalid display file format:\n%1";
    QTest::newRow("display refused") << QByteArray("{\"viewportDisp\": {}}") << "Failed to load display data from:\n%1";
}

void TestKelvoDisplayFile::badFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    const QString path = CasePath(QStringLiteral("bad.disp"));
    // The "missing" row writes nothing, so the path leads nowhere.
    if (tag != QLatin1String("missing"))
        QVERIFY(WriteFileBytes(path, content));
    // The file is stretched on disk to one byte above the limit, which spares the data row from
    // holding that much content.
    if (tag == QLatin1String("above 64 MB")) {
        QFile file(path);
        QVERIFY(file.resize(DisplayFile::kMaxBytes + 1));
    }
    m_simulation->refuseApply = tag == QLatin1String("display refused");
    // A path set beforehand makes it visible that a failed load leaves the remembered file as it
    // was.
    m_simulation->SetDisplayFilePath(QStringLiteral("/before.disp"));

    QVERIFY(!m_simulation->LoadDisplayFile(path, kFileViewer));
    QCOMPARE(Messages(), QStringList{QStringLiteral("Display File: ") + message.arg(path)});
    QCOMPARE(m_environment->prompt.Transcript().first().icon, PromptIcon_Warning);
    QCOMPARE(m_simulation->GetDisplayFilePath(), QStringLiteral("/before.disp"));
}

void TestKelvoDisplayFile::listsLongerThanTheSimulationHolds_data()
{
    QTest::addColumn<QString>("list"); // a key of the display, or "zone surfaces"
    QTest::addColumn<bool>("binary");
    QTest::newRow("item looks") << "meshBlocks" << false;
    QTest::newRow("coordinate surfaces") << "coordinateSurfaces" << false;
    QTest::newRow("streamlines") << "streamlines" << false;
    QTest::newRow("ISO surfaces") << "isoSurfaces" << false;
    QTest::newRow("extreme points") << "extremePoints" << false;
    QTest::newRow("a zone's surfaces") << "zone surfaces" << false;
    QTest::newRow("older streamlines") << "streamlines" << true;
    QTest::newRow("older extreme points") << "extremePoints" << true;
}

// One small file could ask for millions of selectables. A list longer than
// the simulation has items (the item looks) or than the stated bound (every
// list that makes selectables) is refused with the reader's message before
// anything of the file is applied.
void TestKelvoDisplayFile::listsLongerThanTheSimulationHolds()
{
    QFETCH(QString, list);
    QFETCH(bool, binary);
    BuildScene();
    // The look, the camera and the path are recorded first, since a refused file must leave the
    // three of them unchanged.
    const QJsonObject before = Comparable(m_simulation->BuildDisplayJson(kFileViewer));
    const QByteArray camera = m_pane->SaveState();
    m_simulation->SetDisplayFilePath(QStringLiteral("/before.disp"));
    // One entry above the bound is the shortest list that has to be refused.
    const int past = int(DisplayFile::kMaxListEntries) + 1;

    QByteArray content;
    QString message = QStringLiteral("Display File: Invalid display file format:\n%1");
    if (binary) {
        // The older form's layout: items, coordinate surfaces, streamlines,
        // ISO surfaces and extreme points, each a count and its entries.
        QByteArray state;
        QDataStream out(&state, QIODevice::WriteOnly);
        // Counts of zero for items and coordinate surfaces. The reader takes the parts in order,
        // so those not under test must be there as well.
        out << qint64(0) << qint64(0);
        const bool streamlines = list == QLatin1String("streamlines");
        // The count comes before its entries, and both depend on the row: the streamlines row
        // writes them here, the other row writes a 0 and goes on.
        out << qint64(streamlines ? past : 0);
        for (int n = 0; streamlines && n < past; ++n)
            out << QByteArray("");
        // No ISO surfaces, then the number of extreme points. Just one of the two long lists is
        // filled in a row.
        out << qint64(0) << qint64(streamlines ? 0 : past);
        for (int n = 0; !streamlines && n < past; ++n)
            out << QByteArray("");
        QDataStream file(&content, QIODevice::WriteOnly);
        file << 1.0 << state << m_pane->SaveState();
        // The outer layout is valid, so the excess is found while the state is read, which gives
        // the loading message instead of the format one.
        message = QStringLiteral("Display File: Failed to load display data from:\n%1");
    } else {
        // Starting from the scene's real display keeps the other lists acceptable, so the long one
        // is the sole reason for refusal.
        QJsonObject display = m_simulation->BuildDisplayJson(kFileViewer);
        if (list == QLatin1String("meshBlocks")) {
            // One entry more than there are items, every one naming a zone.
            QJsonArray looks;
            // Counting from 0 up to and including the number of items gives one entry more than
            // there are items: with 6 items, 7 entries.
            for (int n = 0; n <= m_simulation->GetItemCount(); ++n)
                looks.append(QJsonObject{{QStringLiteral("blockName"), QStringLiteral("wing")}});
            display.insert(list, looks);
        } else if (list == QLatin1String("zone surfaces")) {
            QJsonArray looks = display.value(QStringLiteral("meshBlocks")).toArray();
            QJsonObject wing = looks.at(0).toObject();
            QJsonObject look = wing.value(QStringLiteral("disp")).toObject();
            look.insert(QStringLiteral("surfaces"), QJsonArray());
            QJsonArray surfaces;
            for (int n = 0; n < past; ++n)
                surfaces.append(QJsonObject());
            look.insert(QStringLiteral("surfaces"), surfaces);
            wing.insert(QStringLiteral("disp"), look);
            // JSON values are copies, so a change deep inside has to be put back level by level:
            // the surfaces into the look, the look into the entry, the entry into the list and the
            // list into the display.
            looks.replace(0, wing);
            display.insert(QStringLiteral("meshBlocks"), looks);
        } else {
            QJsonArray entries;
            // Empty objects are enough, since the length of the list alone must lead to the
            // refusal.
            for (int n = 0; n < past; ++n)
                entries.append(QJsonObject());
            display.insert(list, entries);
        }
        // The view comes from the other pane, so that a camera applied before the lists were
        // checked could show in the comparison below.
        const QJsonObject document{{QStringLiteral("version"), 1.0},
                                   {QStringLiteral("viewer"), m_freshPane->SaveViewToJson()},
                                   {QStringLiteral("viewportDisp"), display}};
        content = QJsonDocument(document).toJson(QJsonDocument::Compact);
    }
    const QString path = CasePath(QStringLiteral("long.disp"));
    QVERIFY(WriteFileBytes(path, content));

    QVERIFY(!m_simulation->LoadDisplayFile(path, kFileViewer));
    FlushFileDeletes();
    QCOMPARE(Messages(), QStringList{message.arg(path)});
    // The refusal must come before applying starts; a load that stopped halfway would have noted a
    // version here.
    QVERIFY(m_simulation->appliedVersions.isEmpty());
    QCOMPARE(Comparable(m_simulation->BuildDisplayJson(kFileViewer)), before);
    QCOMPARE(m_pane->SaveState(), camera);
    QCOMPARE(m_simulation->GetDisplayFilePath(), QStringLiteral("/before.disp"));
}

void TestKelvoDisplayFile::wrongTypesReadAsDefaults()
{
    BuildScene();
    const QJsonObject look = m_zoneA->ToJson(kFileViewer);
    // Each list holds entries of the wrong type. An entry that is not an object still takes up its
    // position, and for the selectables it reads as an empty one, which is why the counts below
    // follow the length of the lists.
    const QJsonObject display = QJsonDocument::fromJson(R"({
        "meshBlocks": [7, null, {"blockName": 3, "disp": [1]}, {"blockName": "wing", "disp": 12}],
        "coordinateSurfaces": [5, {"planeNormal": "up", "planeRange": {"a": 1}, "selectable": [1]}],
        "streamlines": [3, null, true],
        "isoSurfaces": ["x", {"itemNames": "wing", "drawables": {}}],
        "extremePoints": [[1], "y"]
    })").object();
    // A slip in the literal would parse to an empty object; this stops the test before it is
    // loaded.
    QVERIFY(!display.isEmpty());

    QVERIFY(LoadDocument(display));
    // Neither the number 12 as a look nor the entry with a number for a name may touch the zone.
    QCOMPARE(m_zoneA->ToJson(kFileViewer), look);
    // The scene has one coordinate surface and the list has two entries, so one is reused and one
    // created. The streamlines go from 1 to 3 and the extreme points from 1 to 2 in the same way.
    QCOMPARE(SelectablesOfKind<CCoordinateSurfaceSelectable>(kFileViewer, Sim(), kFileCoordinateKind).size(), 2);
    QCOMPARE(SelectablesOfKind<CStreamlineSelectable>(kFileViewer, Sim(), kFileStreamlineKind).size(), 3);
    const auto isos = SelectablesOfKind<CISOSurfaceSelectable>(kFileViewer, Sim(), kFileIsoKind);
    QCOMPARE(isos.size(), 2);
    // "itemNames" is a plain string here and not an array, so it names nothing, although "wing" is
    // the name of a zone. Position 1 is the surface created by the load.
    QVERIFY(isos.at(1)->GetSubjectItems().isEmpty());
    QCOMPARE(SelectablesOfKind<CExtremePointSelectable>(kFileViewer, Sim(), kFileExtremeKind).size(), 2);
    // A normal that is not an array is the zero vector; a range that is
    // not one is 0 to 0.
    const CPlaneIntersector *plane =
        SelectablesOfKind<CCoordinateSurfaceSelectable>(kFileViewer, Sim(), kFileCoordinateKind).at(1)
            ->GetIntersector();
    QCOMPARE(plane->GetNormal(), DVector3D(0.0, 0.0, 0.0));
    QCOMPARE(plane->GetRange(), QPointF(0.0, 0.0));
    QVERIFY(Messages().isEmpty());
}

// Supplies main() with the application object that the panes, being widgets, need. The class is
// declared in a source file, so its moc output has to be included after it.
QTEST_MAIN(TestKelvoDisplayFile)
#include "tst_kelvodisplayfile.moc"
