// The display state of a PLOT3D simulation in one viewer: the bytes laid
// out by hand, a round trip that changes nothing, objects matched by
// position, made and deleted, the plane's clamping and rounding, ISO
// entries without subjects, states without streamlines, and cut or corrupt
// bytes that change nothing.

#include "plot3dcommandsfixture.h"

#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/extremepointselectable.h"
#include "selectables/isosurfaceselectable.h"
#include "selectables/planeintersector.h"
#include "selectables/simulationselectables.h"
#include "selectables/streamline/streamlineselectable.h"

#include <QtEndian>
#include <QtTest>

namespace
{
// Objects are made, looked up, written and read under this one viewer id. keptCopy() alone also
// writes with -1.
const qint64 kPlot3DDisplayStateViewer = 51;

CSelectableManager *Plot3DDisplayStateRegistry()
{
    return CSelectableManager::Instance();
}

// Big-endian fields, laid out without a data stream.
void PutInt64(QByteArray &bytes, qint64 value)
{
    // The most significant byte comes first, so a count of 2 becomes seven zero bytes and then 02.
    char raw[8];
    qToBigEndian<qint64>(value, raw);
    bytes.append(raw, 8);
}

void PutUInt32(QByteArray &bytes, quint32 value)
{
    // Used for byte lengths and for the ISO reference count, which take 4 bytes where the section
    // counts take 8.
    char raw[4];
    qToBigEndian<quint32>(value, raw);
    bytes.append(raw, 4);
}

void PutDouble(QByteArray &bytes, double value)
{
    // Copying the bits keeps the double's exact pattern. Converting the value to an integer
    // instead would turn 0.7 into 0.
    quint64 bits;
    std::memcpy(&bits, &value, 8);
    PutInt64(bytes, qint64(bits));
}

void PutBytes(QByteArray &bytes, const QByteArray &value)
{
    // A null array is marked by the length 0xFFFFFFFF and an empty one by 0, as QDataStream does.
    // Neither is followed by any bytes.
    PutUInt32(bytes, value.isNull() ? 0xFFFFFFFFu : quint32(value.size()));
    bytes.append(value);
}

// The registry's order is kept, because the tests match stored entries to objects by their
// position in this list. A mask that does not fit Kind would put nulls into it.
template <typename Kind>
QList<Kind *> OfKind(qint64 simulationId, qint64 mask)
{
    QList<Kind *> found;
    for (ISelectable *s : Plot3DDisplayStateRegistry()->GetSelectables(kPlot3DDisplayStateViewer, simulationId, mask, false))
        found.append(dynamic_cast<Kind *>(s));
    return found;
}
} // namespace

// The tests write a state, change the scene, read the state back and then look at the objects, the
// two signal counts and often the state written anew. init() builds the scene again for each test
// and each data row.
class TestPlot3DDisplayState : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void goldenBytes();
    void roundTrip();
    void sectionCounts_data();
    void sectionCounts();
    void plane_data();
    void plane();
    void isoEntryWithoutSubjects();
    void streamlineSection_data();
    void streamlineSection();
    void emptyBytes();
    void keptCopy();
    void cutBytes();
    void corruptCounts_data();
    void corruptCounts();

private:
    qint64 SimulationId() const { return m_fixture->SimulationId(); }
    CPlot3DSimulation *Simulation() const { return m_fixture->Simulation(); }
    // Null when no section is left; value() does not fail on an empty list. The tests that
    // dereference it keep the section from init().
    CCoordinateSurfaceSelectable *Section() const
    {
        return OfKind<CCoordinateSurfaceSelectable>(SimulationId(), 2).value(0);
    }
    // The state a read must leave alone, and the signals of what it made.
    void Watch();
    int m_created = 0;
    int m_deleted = 0;

    CCommandsEnvironment m_environment;
    std::unique_ptr<CCommandsFixture> m_fixture;
    qint64 m_blocks[2] = {-1, -1};
};

// Connected once for the whole class; a connection made in init() would be repeated for each test
// and inflate the counts.
void TestPlot3DDisplayState::initTestCase()
{
    connect(Plot3DDisplayStateRegistry(), &CSelectableManager::SignalSelectableCreated, this, [this] { ++m_created; });
    connect(Plot3DDisplayStateRegistry(), &CSelectableManager::SignalSelectableDeleted, this, [this] { ++m_deleted; });
}

void TestPlot3DDisplayState::init()
{
    m_fixture.reset(new CCommandsFixture({kPlot3DDisplayStateViewer}));
    QVERIFY(m_fixture->IsValid());
    m_blocks[0] = m_fixture->AddBlock(IVector3D(3, 4, 3));
    m_blocks[1] = m_fixture->AddBlock(IVector3D(2, 2, 5), DVector3D(2, 0, 0));
    // One object of each kind; the section's plane set apart from its reset.
    Simulation()->CreateCoordinateSurface(kPlot3DDisplayStateViewer, true);
    CPlaneIntersector *plane = Section()->GetIntersector();
    // The range is set first so that it already contains 0.7. The normal's components have no
    // exact single-precision form, which lets goldenBytes() see the rounding.
    plane->SetRange(QPointF(-1.0, 2.0));
    plane->SetPlane(DVector3D(0.1, 0.2, 0.3), 0.7);
    CreateISOSurfaceSelectable(Simulation(), kPlot3DDisplayStateViewer, true);
    Simulation()->CreateExtremePoints(kPlot3DDisplayStateViewer, true);
    Simulation()->CreateStreamline(kPlot3DDisplayStateViewer, true);
    m_fixture->Select(kPlot3DDisplayStateViewer, {m_fixture->Main(kPlot3DDisplayStateViewer, m_blocks[0])});
    Simulation()->CreateSurfaces(kPlot3DDisplayStateViewer);
    Watch();
}

void TestPlot3DDisplayState::cleanup()
{
    // The fixture must be gone before init() constructs the next one, since reset() there
    // evaluates its new object before it deletes the old.
    m_fixture.reset();
}

// Called after the last change to the scene and just before the read, because the changes raise
// the same signals and would be counted with it.
void TestPlot3DDisplayState::Watch()
{
    m_created = m_deleted = 0;
}

void TestPlot3DDisplayState::goldenBytes()
{
    const qint64 simulationId = SimulationId();
    QByteArray expected;
    // The layout is five sections in a fixed order: blocks, coordinate surfaces, ISO surfaces,
    // extreme points and streamlines. Each opens with a 64-bit count of its entries.
    PutInt64(expected, 2);
    for (qint64 id : m_blocks) {
        PutBytes(expected, m_fixture->Block(id)->GetReference());
        // The nested bytes come from the objects' own save calls, so this test pins down the
        // framing and the order, not the content of those parts.
        PutBytes(expected, m_fixture->Block(id)->SaveDisplayState(kPlot3DDisplayStateViewer));
    }
    PutInt64(expected, 1);
    // The normal is rounded to single precision but stored as doubles, so 0.1 is written as about
    // 0.10000000149. The offset and the range after it keep full precision.
    for (double component : {0.1, 0.2, 0.3})
        PutDouble(expected, double(float(component)));
    PutDouble(expected, 0.7);
    PutDouble(expected, -1.0);
    PutDouble(expected, 2.0);
    PutBytes(expected, Section()->SaveState());
    PutInt64(expected, 1);
    // An ISO entry starts with how many blocks it stands on, followed by their references. The
    // surface from init() stands on both blocks, hence 2.
    PutUInt32(expected, 2);
    for (qint64 id : m_blocks)
        PutBytes(expected, m_fixture->Block(id)->GetReference());
    PutBytes(expected, OfKind<CISOSurfaceSelectable>(simulationId, 4).first()->SaveState());
    PutInt64(expected, 1);
    PutBytes(expected, OfKind<CExtremePointSelectable>(simulationId, 32).first()->SaveState());
    PutInt64(expected, 1);
    PutBytes(expected, OfKind<CStreamlineSelectable>(simulationId, 64).first()->SaveState());

    QCOMPARE(Simulation()->WriteDisplayState(kPlot3DDisplayStateViewer), expected);
}

void TestPlot3DDisplayState::roundTrip()
{
    const QByteArray state = Simulation()->WriteDisplayState(kPlot3DDisplayStateViewer);
    const QVector<qint64> before = CSelectableManager::GetSelectableIds(
        Plot3DDisplayStateRegistry()->GetSelectables(kPlot3DDisplayStateViewer, SimulationId(), -1, false));
    // Reading a state into the scene that wrote it must reuse each object. The ids are compared as
    // well as the counts, so a change in their order would also show.
    QVERIFY(Simulation()->ReadDisplayState(state, kPlot3DDisplayStateViewer, 1.0));
    QCOMPARE(m_created, 0);
    QCOMPARE(m_deleted, 0);
    QCOMPARE(CSelectableManager::GetSelectableIds(Plot3DDisplayStateRegistry()->GetSelectables(kPlot3DDisplayStateViewer, SimulationId(), -1, false)),
             before);
    QCOMPARE(Simulation()->WriteDisplayState(kPlot3DDisplayStateViewer), state);
}

// Stored is the number of sections in the bytes, existing the number in the viewer when they are
// read. Together the rows cover deleting, making, clearing and starting from none.
void TestPlot3DDisplayState::sectionCounts_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("existing");

    QTest::newRow("fewer stored") << 1 << 3;
    QTest::newRow("more stored") << 3 << 1;
    QTest::newRow("none stored") << 0 << 2;
    QTest::newRow("none existing") << 2 << 0;
}

void TestPlot3DDisplayState::sectionCounts()
{
    QFETCH(int, stored);
    QFETCH(int, existing);
    // Asks the registry afresh on each call, because the loops below change the list they measure.
    const auto sections = [this] { return OfKind<CCoordinateSurfaceSelectable>(SimulationId(), 2); };
    // The stored sections differ by their plane value.
    while (sections().size() < stored)
        Simulation()->CreateCoordinateSurface(kPlot3DDisplayStateViewer, false);
    // The last section goes first, so the ones before it keep their positions.
    while (sections().size() > stored)
        Plot3DDisplayStateRegistry()->DeleteSelectable(sections().last(), true);
    // The offsets become 0.5, 1.5 and 2.5, so a section read into the wrong position is noticed.
    // The range of -10 to 10 keeps them from being clamped.
    for (int n = 0; n < stored; ++n) {
        CPlaneIntersector *plane = sections().at(n)->GetIntersector();
        plane->SetRange(QPointF(-10.0, 10.0));
        plane->SetPlane(DVector3D(0, 0, 1), n + 0.5);
    }
    const QByteArray state = Simulation()->WriteDisplayState(kPlot3DDisplayStateViewer);
    // Brings the viewer from the stored number to the existing one after the bytes were taken.
    // With 3 stored and 1 existing, two sections are deleted here and the read has to make two new
    // ones.
    while (sections().size() < existing)
        Simulation()->CreateCoordinateSurface(kPlot3DDisplayStateViewer, false);
    while (sections().size() > existing)
        Plot3DDisplayStateRegistry()->DeleteSelectable(sections().last(), true);
    const QVector<qint64> existingIds = CSelectableManager::GetSelectableIds(
        Plot3DDisplayStateRegistry()->GetSelectables(kPlot3DDisplayStateViewer, SimulationId(), 2, false));
    Watch();

    QVERIFY(Simulation()->ReadDisplayState(state, kPlot3DDisplayStateViewer, 1.0));

    const QList<CCoordinateSurfaceSelectable *> after = sections();
    QCOMPARE(after.size(), stored);
    // Only the difference may be made or deleted: 3 stored over 1 existing gives 2 made and 0
    // deleted.
    QCOMPARE(m_created, qMax(0, stored - existing));
    QCOMPARE(m_deleted, qMax(0, existing - stored));
    for (int n = 0; n < stored; ++n) {
        // Positions that were already filled must keep their object; those beyond them have new
        // ids that cannot be known beforehand.
        if (n < existing)
            QCOMPARE(after.at(n)->GetSelectableId(), existingIds.at(n));
        QCOMPARE(after.at(n)->GetIntersector()->GetOffset(), n + 0.5);
        QCOMPARE(after.at(n)->GetIntersector()->GetNormal(), DVector3D(0, 0, 1));
    }
    // Only reused sections write the stored bytes again: a new section's
    // drawables write values of their own besides what was read into them.
    if (stored <= existing)
        QCOMPARE(Simulation()->WriteDisplayState(kPlot3DDisplayStateViewer), state);
}

void TestPlot3DDisplayState::plane_data()
{
    QTest::addColumn<DVector3D>("normal");
    QTest::addColumn<double>("value");
    QTest::addColumn<QPointF>("range");
    QTest::addColumn<double>("expected");

    QTest::newRow("inside") << DVector3D(0, 1, 0) << 4.0 << QPointF(0, 10) << 4.0;
    // A value beyond the range ends up at the nearer limit, so 12 becomes 10 here and -3 becomes 0
    // in the next row.
    QTest::newRow("above") << DVector3D(0, 1, 0) << 12.0 << QPointF(0, 10) << 10.0;
    QTest::newRow("below") << DVector3D(0, 1, 0) << -3.0 << QPointF(0, 10) << 0.0;
    // The order of the two limits matters when they are reversed. Applying the second limit and
    // then the first gives max(5, min(3, 1)) = 5; the other way round the result would be 1.
    QTest::newRow("reversed range") << DVector3D(1, 0, 0) << 3.0 << QPointF(5, 1) << 5.0;
    QTest::newRow("single-precision normal") << DVector3D(0.1, 0.2, 0.3) << 0.25 << QPointF(-1, 1) << 0.25;
}

void TestPlot3DDisplayState::plane()
{
    QFETCH(DVector3D, normal);
    QFETCH(double, value);
    QFETCH(QPointF, range);
    CPlaneIntersector *plane = Section()->GetIntersector();
    plane->SetRange(range);
    plane->SetPlane(normal, value);
    const QByteArray state = Simulation()->WriteDisplayState(kPlot3DDisplayStateViewer);
    // Moves the plane well away from the stored one, so the checks pass only if the read really
    // brings it back.
    plane->SetRange(QPointF(-100, 100));
    plane->SetPlane(DVector3D(0, 0, 1), 50.0);

    QVERIFY(Simulation()->ReadDisplayState(state, kPlot3DDisplayStateViewer, 1.0));

    // The same intersector must still be there, which also keeps the plane pointer valid for the
    // checks that follow.
    QCOMPARE(Section()->GetIntersector(), plane);
    QCOMPARE(plane->GetNormal(), DVector3D(double(float(normal.x)), double(float(normal.y)), double(float(normal.z))));
    // QTEST takes the expected offset from the data column of that name.
    QTEST(plane->GetOffset(), "expected");
    QCOMPARE(plane->GetRange(), range);
}

void TestPlot3DDisplayState::isoEntryWithoutSubjects()
{
    const qint64 simulationId = SimulationId();
    // The first ISO surface stands on the second block only, the second on
    // the first block.
    CISOSurfaceSelectable *first = OfKind<CISOSurfaceSelectable>(simulationId, 4).first();
    first->SetSubjectItems({m_blocks[1]});
    auto *second = dynamic_cast<CISOSurfaceSelectable *>(
        Plot3DDisplayStateRegistry()->GetSelectable(kPlot3DDisplayStateViewer, -1, CreateISOSurfaceSelectable(Simulation(), kPlot3DDisplayStateViewer, false)));
    second->SetSubjectItems({m_blocks[0]});
    // Kept as a number because the second surface is deleted by the read, after which its pointer
    // must not be used.
    const qint64 secondId = second->GetSelectableId();
    const QByteArray state = Simulation()->WriteDisplayState(kPlot3DDisplayStateViewer);
    // The block goes after the state was written, so the first ISO entry still refers to it but
    // finds no block. That entry is dropped, the second entry moves up to the first surface, and
    // the second surface is left over and deleted.
    Simulation()->RemoveItem(m_blocks[1], -1);
    Watch();

    QVERIFY(Simulation()->ReadDisplayState(state, kPlot3DDisplayStateViewer, 1.0));
    // Objects released with deleteLater() are destroyed only when their event is handled. No event
    // loop runs here, so those events are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const QList<CISOSurfaceSelectable *> after = OfKind<CISOSurfaceSelectable>(simulationId, 4);
    QCOMPARE(after.size(), 1);
    QCOMPARE(after.first(), first);
    QCOMPARE(first->GetSubjectItems(), QVector<qint64>{m_blocks[0]});
    QVERIFY(!Plot3DDisplayStateRegistry()->GetSelectable(kPlot3DDisplayStateViewer, -1, secondId));
    QCOMPARE(m_created, 0);
    QCOMPARE(m_deleted, 1);
}

// Bytes that end before the streamline count say nothing about streamlines and leave them alone. A
// count of zero says there are none and deletes them.
void TestPlot3DDisplayState::streamlineSection_data()
{
    QTest::addColumn<bool>("cut");
    QTest::newRow("ends after the extreme points") << true;
    QTest::newRow("empty streamline section") << false;
}

void TestPlot3DDisplayState::streamlineSection()
{
    QFETCH(bool, cut);
    const qint64 simulationId = SimulationId();
    Plot3DDisplayStateRegistry()->DeleteSelectable(OfKind<CStreamlineSelectable>(simulationId, 64).first(), true);
    QByteArray state = Simulation()->WriteDisplayState(kPlot3DDisplayStateViewer);
    // With the only streamline deleted, the state ends in a 64-bit zero count. This has to hold
    // before chop(8) can remove just that section.
    QVERIFY(state.endsWith(QByteArray(8, '\0')));
    if (cut)
        state.chop(8);
    // Made after the state was taken, so the bytes do not know it. It survives the cut state and
    // is deleted by the full one.
    const qint64 id = Simulation()->CreateStreamline(kPlot3DDisplayStateViewer, false);

    QVERIFY(Simulation()->ReadDisplayState(state, kPlot3DDisplayStateViewer, 1.0));

    QCOMPARE(Plot3DDisplayStateRegistry()->GetSelectable(kPlot3DDisplayStateViewer, -1, id) != nullptr, cut);
    QCOMPARE(OfKind<CExtremePointSelectable>(simulationId, 32).size(), 1);
}

void TestPlot3DDisplayState::emptyBytes()
{
    const QByteArray state = Simulation()->WriteDisplayState(kPlot3DDisplayStateViewer);
    // An empty state counts as a successful read that changes nothing, unlike the short states in
    // cutBytes().
    QVERIFY(Simulation()->ReadDisplayState(QByteArray(), kPlot3DDisplayStateViewer, 1.0));
    QCOMPARE(m_created + m_deleted, 0);
    QCOMPARE(Simulation()->WriteDisplayState(kPlot3DDisplayStateViewer), state);
}

void TestPlot3DDisplayState::keptCopy()
{
    const QByteArray state = Simulation()->WriteDisplayState(kPlot3DDisplayStateViewer);
    Simulation()->SetSavedDisplayBytes(state);
    // Makes the viewer's current state differ from the saved bytes. Otherwise the last check could
    // not tell whether viewer -1 returns the saved copy or a new one.
    Simulation()->CreateStreamline(kPlot3DDisplayStateViewer, false);
    QVERIFY(Simulation()->WriteDisplayState(kPlot3DDisplayStateViewer) != state);
    QCOMPARE(Simulation()->WriteDisplayState(-1), state);
}

void TestPlot3DDisplayState::cutBytes()
{
    const QByteArray state = Simulation()->WriteDisplayState(kPlot3DDisplayStateViewer);
    const QByteArray streamline = OfKind<CStreamlineSelectable>(SimulationId(), 64).first()->SaveState();
    // Counted back from the end: the streamline state, its 4-byte length and the 8-byte count.
    // What remains is the offset where the fifth section begins.
    const int sectionFive = state.size() - 8 - 4 - streamline.size();
    // Every cut but the one after the extreme points is refused whole.
    Simulation()->CreateCoordinateSurface(kPlot3DDisplayStateViewer, false);
    const QByteArray changed = Simulation()->WriteDisplayState(kPlot3DDisplayStateViewer);
    Watch();
    // Starts at 1, since a length of 0 is the empty state, which is accepted.
    for (int length = 1; length < state.size(); ++length) {
        if (length == sectionFive)
            continue;
        if (Simulation()->ReadDisplayState(state.left(length), kPlot3DDisplayStateViewer, 1.0))
            QFAIL(qPrintable(QStringLiteral("a cut after %1 of %2 bytes was read").arg(length).arg(state.size())));
    }
    QCOMPARE(m_created + m_deleted, 0);
    QCOMPARE(Simulation()->WriteDisplayState(kPlot3DDisplayStateViewer), changed);
    // The allowed cut removes the additional section again and leaves the streamline untouched, so
    // the full original state is written.
    QVERIFY(Simulation()->ReadDisplayState(state.left(sectionFive), kPlot3DDisplayStateViewer, 1.0));
    QCOMPARE(Simulation()->WriteDisplayState(kPlot3DDisplayStateViewer), state);
}

// The field is a byte offset into the state: 0 is the block count and 8 is the first block's
// reference length, right behind that count. The -1 stands for an offset that depends on the saved
// sizes and is worked out in the test.
void TestPlot3DDisplayState::corruptCounts_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QByteArray>("value");

    QByteArray huge;
    PutInt64(huge, qint64(1) << 40);
    QByteArray negative;
    PutInt64(negative, -1);
    QTest::newRow("huge block count") << 0 << huge;
    QTest::newRow("negative block count") << 0 << negative;
    QTest::newRow("huge reference length") << 8 << QByteArray("\x7f\xff\xff\xf0", 4);
    // As an unsigned number this is 4294967280, far more references than the bytes can hold; read
    // as a signed number it would be -16.
    QTest::newRow("huge ISO reference count") << -1 << QByteArray("\xff\xff\xff\xf0", 4);
}

void TestPlot3DDisplayState::corruptCounts()
{
    QFETCH(int, field);
    QFETCH(QByteArray, value);
    QByteArray state = Simulation()->WriteDisplayState(kPlot3DDisplayStateViewer);
    if (field < 0) {
        // The first ISO entry's reference count follows the blocks, the
        // section and the ISO count.
        field = 8;
        for (qint64 id : m_blocks) {
            field += 4 + m_fixture->Block(id)->GetReference().size();
            field += 4 + m_fixture->Block(id)->SaveDisplayState(kPlot3DDisplayStateViewer).size();
        }
        // Adds the 8-byte section count, six doubles for normal, offset and range, the 4-byte
        // length with the section's state, and the 8-byte ISO count. The init() scene has one
        // section, so one entry is enough.
        field += 8 + 6 * 8 + 4 + Section()->SaveState().size() + 8;
    }
    // The new value is as long as the field it replaces, so the bytes behind it stay in place and
    // only this number is wrong.
    state.replace(field, value.size(), value);
    const QByteArray before = Simulation()->WriteDisplayState(kPlot3DDisplayStateViewer);
    // The read must refuse the state as a whole, including the parts that come before the damaged
    // field.
    QVERIFY(!Simulation()->ReadDisplayState(state, kPlot3DDisplayStateViewer, 1.0));
    QCOMPARE(m_created + m_deleted, 0);
    QCOMPARE(Simulation()->WriteDisplayState(kPlot3DDisplayStateViewer), before);
}

// Supplies main(). The moc output below has to follow the class, which is declared in this source
// file.
QTEST_MAIN(TestPlot3DDisplayState)
#include "tst_plot3ddisplaystate.moc"
