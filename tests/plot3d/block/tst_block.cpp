// The structured block item on a real simulation and selectable manager:
// its identity, its bytes with and without a simulation file, cut bytes,
// its linked settings, the faces it makes, the display bytes and block JSON
// of its faces and surfaces (size changes, entry counts, refused and short
// input), its counts and signatures and what it takes along when deleted.
#include "blockfixture.h"

#include "frame/selectablemanager.h"
#include "solution/solutionmanager.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace
{
// Builds a small simulation for each test row, drives its block through saving, loading, resizing
// and deleting, and compares what the managers and the block report afterwards. MakeBlock() gives
// the row its own fixture and block, AddISurface() puts extra surfaces beside the block's faces,
// and Faces() and Surfaces() read both back from the selectable manager by mask. The loading tests
// share one pattern: capture bytes or JSON, change the block or its surfaces, load, then compare
// positions, ids or a whole Snapshot(). One host object, installed before the first test, serves
// all rows, while cleanup() drops the fixture after each of them.
const qint64 kViewer = 62;
// The id of the block MakeBlock() adds. Each row has a simulation of its own, so the id can be
// used again; further blocks in the same simulation need other ids, as in countsAndSignatures().
const qint64 kItem = 1;

// Keeps the manager's order, dropping what is not a surface selectable. The tests rely on that
// order: faces come back by face number and surfaces in the order they were added. The pointers
// are borrowed and go stale once a selectable is deleted.
QList<CSurfaceSelectable *> Selectables(const CBlockFixture &fixture, qint64 mask)
{
    QList<CSurfaceSelectable *> found;
    for (ISelectable *s :
         CSelectableManager::Instance()->GetSelectablesOfSubItem(kViewer, fixture.SimulationId(), kItem, mask)) {
        if (auto *surface = dynamic_cast<CSurfaceSelectable *>(s))
            found.append(surface);
    }
    return found;
}

QList<CSurfaceSelectable *> Faces(const CBlockFixture &fixture)
{
    return Selectables(fixture, CBlock::kFaceMask);
}

QList<CSurfaceSelectable *> Surfaces(const CBlockFixture &fixture)
{
    return Selectables(fixture, CBlock::kSurfaceMask);
}

// Ids tell a reused selectable from a new one, and they can still be compared after the objects
// themselves are gone.
QVector<qint64> IdsOf(const QList<CSurfaceSelectable *> &selectables)
{
    QVector<qint64> ids;
    for (const CSurfaceSelectable *s : selectables)
        ids.append(s->GetSelectableId());
    return ids;
}

// An I surface at position from (1, 1, 1) to the block's node counts.
CSurfaceSelectable *AddISurface(CBlockTestHost &host, const CBlockFixture &fixture, qint64 position,
                                const IVector3D &dims)
{
    // The 0 is the constant direction, I, so position is the x entry of the surface's positions.
    // Callers may ignore the result, because the surface is found again through Surfaces().
    return host.MakeSurface(fixture.SimulationId(), kViewer, kItem, 0, position, IVector3D(1, 1, 1), dims);
}

// Surfaces() returns a list of its own, so deleting while looping does not disturb the iteration.
// No event loop runs inside a test function, so deletions queued with deleteLater() are carried
// out here by hand.
void DeleteSurfaces(const CBlockFixture &fixture)
{
    for (CSurfaceSelectable *s : Surfaces(fixture))
        CSelectableManager::Instance()->DeleteSelectable(s, true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Everything the block shows in the viewer, to tell whether a load changed anything.
QByteArray Snapshot(const CBlock &block, const CBlockFixture &fixture)
{
    QByteArray bytes = block.SaveDisplayState(kViewer);
    QDataStream out(&bytes, QIODevice::Append);
    // The ids go behind the display bytes, surfaces first. With them, a load that swapped a
    // surface for an equal one under a new id counts as a change too.
    for (qint64 id : IdsOf(Surfaces(fixture)) + IdsOf(Faces(fixture)))
        out << id;
    return bytes;
}

QByteArray Cut(const QByteArray &bytes, int length)
{
    return bytes.left(length);
}
} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot of the same name. A new test needs its declaration here to be
// run.
class TestBlock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void newBlock();
    void save_data();
    void save();
    void loadCutBytes();
    void extraData();
    void createSelectables();
    void displayRemap_data();
    void displayRemap();
    void surfaceCount_data();
    void surfaceCount();
    void refusedInput_data();
    void refusedInput();
    void cutDisplayBytes();
    void jsonIndices_data();
    void jsonIndices();
    void faceStateApplied_data();
    void faceStateApplied();
    void viewerMinusOne();
    void countsAndSignatures();
    void destruction();

private:
    // A block of dims nodes with its selectables in the viewer.
    CBlock *MakeBlock(const IVector3D &dims, bool withGrid = false)
    {
        // cleanup() has already emptied m_fixture at this point. The order matters, since the
        // assignment alone would build the new fixture before destroying the old one, with both on
        // the same viewer.
        m_fixture = std::make_unique<CBlockFixture>(kViewer);
        // An empty NodeFunction leaves the block with dimensions but no grid, which is enough for
        // the display tests. The counts, signatures and destruction tests ask for the lattice. The
        // caller does not own the returned block.
        CBlock *block = m_fixture->AddBlock(kItem, dims, withGrid ? Lattice(0.5) : NodeFunction());
        block->CreateSelectables(kViewer);
        return block;
    }

    // Installed by address, so it has to outlive its users. Members are destroyed in reverse order
    // of declaration, which takes a remaining fixture down before the host.
    CBlockTestHost m_host;
    std::unique_ptr<CBlockFixture> m_fixture;
};

void TestBlock::initTestCase()
{
    // The same object fills both roles: the document host and the maker through which blocks
    // obtain their selectables. Both have to be in place before MakeBlock() calls
    // CreateSelectables().
    DocumentHost::Install(&m_host);
    CBlock::InstallSelectableMaker(&m_host);
}

void TestBlock::cleanupTestCase()
{
    // The maker is a member of this test object, so the block class lets go of it before the
    // object ends.
    CBlock::InstallSelectableMaker(nullptr);
}

// Runs after each data row, also when a failed check left the test function early, so a failure
// does not hand its simulation on to the next row.
void TestBlock::cleanup()
{
    m_fixture.reset();
}

void TestBlock::newBlock()
{
    const CBlock block;
    QCOMPARE(block.GetKind(), qint64(0));
    QCOMPARE(block.GetSubKind(), qint64(-1));
    QCOMPARE(block.GetSelectableType(), qint64(16));
    // The fallback passed here is 0, not the expected 1, so the check fails if the setting is not
    // stored at all.
    QCOMPARE(block.GetInt64(QStringLiteral("#GridType"), 0), qint64(1));
    QCOMPARE(block.GetGridType(), qint64(1));
    QCOMPARE(block.GetNamePart(0), QStringLiteral("NONAME"));
}

// The rows spell out which name is written. Without a simulation file it is the absolute name as
// it stands, even an empty one, and "old.x" is ignored. With a simulation file it is the path from
// that file's directory, so /data/grids/wing.x seen from /data/runs becomes ../grids/wing.x. The
// stored relative name is used only if the absolute one is empty.
void TestBlock::save_data()
{
    QTest::addColumn<QString>("simulationFile");
    QTest::addColumn<QString>("absolute");
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QString>("written");

    QTest::newRow("never saved: absolute as stored") << QString() << QStringLiteral("/data/grids/wing.x")
                                                     << QStringLiteral("old.x") << QStringLiteral("/data/grids/wing.x");
    QTest::newRow("never saved, no name") << QString() << QString() << QStringLiteral("old.x") << QString();
    QTest::newRow("saved: relative to its directory") << QStringLiteral("/data/runs/case.vorna")
                                                      << QStringLiteral("/data/grids/wing.x") << QString()
                                                      << QStringLiteral("../grids/wing.x");
    QTest::newRow("saved, beside it") << QStringLiteral("/data/runs/case.vorna")
                                      << QStringLiteral("/data/runs/wing.x") << QString() << QStringLiteral("wing.x");
    QTest::newRow("saved, absolute unknown: the stored relative")
        << QStringLiteral("/data/runs/case.vorna") << QString() << QStringLiteral("grids/wing.x")
        << QStringLiteral("grids/wing.x");
}

void TestBlock::save()
{
    QFETCH(QString, simulationFile);
    QFETCH(QString, absolute);
    QFETCH(QString, relative);
    QFETCH(QString, written);
    CBlock *block = MakeBlock(IVector3D(4, 3, 2));
    m_fixture->Simulation()->SetFilePath(simulationFile);
    block->SetString(QStringLiteral("Grid.AbsoluteFileName"), absolute, QString());
    block->SetString(QStringLiteral("Grid.RelativeFileName"), relative, QString());
    block->SetInt64(QStringLiteral("Grid.FileIndex"), 2, -1);

    // The record written holds the name as a load stores it, so that loading
    // the bytes gives the same bytes back.
    block->SetString(QStringLiteral("Grid.RelativeFileName"), written, QString());
    QByteArray golden;
    QDataStream out(&golden, QIODevice::WriteOnly);
    // The qualified call bypasses CBlock's own Save(), so the expected bytes are the base class
    // record followed by the name as a string.
    out << block->CItem::Save() << written;
    // Puts the row's input name back before the real save. Otherwise Save() would pass by merely
    // copying a name that was already the right one.
    block->SetString(QStringLiteral("Grid.RelativeFileName"), relative, QString());
    const QByteArray bytes = block->Save();
    QCOMPARE(bytes, golden);

    CBlock loaded;
    QVERIFY(loaded.Load(bytes, 1.0));
    // An empty name reads back as the fallback "?", so after loading it counts as not set.
    QCOMPARE(loaded.GetString(QStringLiteral("Grid.RelativeFileName"), QStringLiteral("?")),
             written.isEmpty() ? QStringLiteral("?") : written);
    QCOMPARE(loaded.GetString(QStringLiteral("Grid.AbsoluteFileName"), QString()), absolute);
    QCOMPARE(loaded.GetInt64(QStringLiteral("Grid.FileIndex"), -1), qint64(2));
    QCOMPARE(loaded.GetDimensions(), IVector3D(4, 3, 2));
    QCOMPARE(loaded.GetItemId(), kItem);
}

void TestBlock::loadCutBytes()
{
    CBlock *block = MakeBlock(IVector3D(4, 3, 2));
    block->SetString(QStringLiteral("Grid.AbsoluteFileName"), QStringLiteral("/data/wing.x"), QString());
    block->SetNamePart(QStringLiteral("Block 7"), 0);
    const QByteArray bytes = block->Save();
    CBlock target;
    target.SetString(QStringLiteral("Grid.RelativeFileName"), QStringLiteral("keep.x"), QString());
    const QByteArray before = target.Save();
    // Covers each proper prefix, from no bytes at all to one byte short. The same target takes all
    // the cuts and is compared after each, so a field applied before the end of the data was
    // noticed would show up at once.
    for (int length = 0; length < bytes.size(); ++length) {
        QVERIFY2(!target.Load(Cut(bytes, length), 1.0), qPrintable(QString::number(length)));
        QCOMPARE(target.Save(), before);
    }
    // The complete bytes load into the same target, which shows that the cuts were refused for
    // their length alone.
    QVERIFY(target.Load(bytes, 1.0));
    QCOMPARE(target.GetNamePart(0), QStringLiteral("Block 7"));
}

void TestBlock::extraData()
{
    CBlock source;
    source.SetNamePart(QStringLiteral("wing"), 0);
    source.SetInt64(QStringLiteral("1D.Multiblock"), 3, 0);
    source.SetString(QStringLiteral("Grid.AbsoluteFileName"), QStringLiteral("/a.x"), QString());
    CBlock target;
    target.SetInt64(QStringLiteral("1D.Other"), 5, 0);
    // Makes sure the two blocks differ to begin with, or the equality after loading would prove
    // nothing.
    QVERIFY(source.SaveExtraData() != target.SaveExtraData());
    QVERIFY(target.LoadExtraData(&source));
    QCOMPARE(target.SaveExtraData(), source.SaveExtraData());
    QCOMPARE(target.GetNamePart(0), QStringLiteral("wing"));
    QCOMPARE(target.GetInt64(QStringLiteral("1D.Multiblock"), 0), qint64(3));
    // The "1D" settings are replaced, not merged: "Other" existed only in the target and has to
    // go. Looking at the names matters because the read with fallback 0 below cannot tell a stored
    // 0 from an absent entry.
    QVERIFY(!target.GetSubPack(QStringLiteral("1D")).GetSubPackNames(QString()).contains(QStringLiteral("Other")));
    QCOMPARE(target.GetInt64(QStringLiteral("1D.Other"), 0), qint64(0));
    // Only the linked settings travel.
    QCOMPARE(target.GetString(QStringLiteral("Grid.AbsoluteFileName"), QString()), QString());

    QByteArray golden;
    QDataStream out(&golden, QIODevice::WriteOnly);
    // Fixes the layout of the linked data: the bytes of the "1D" pack, then the first name part.
    out << source.GetSubPack(QStringLiteral("1D")).Save() << QStringLiteral("wing");
    QCOMPARE(source.SaveExtraData(), golden);
}

void TestBlock::createSelectables()
{
    CBlock *block = MakeBlock(IVector3D(10, 10, 10));
    ISelectable *main = block->GetSelectable(kViewer);
    QVERIFY(main);
    QCOMPARE(main->GetMask(), qint64(16));
    QVERIFY(main->CanCalculatePlaneIntersection());
    QVERIFY(main->CanCalculateScalarExtreme());
    QVERIFY(main->CanCalculateISOSurface());
    const QList<CSurfaceSelectable *> faces = Faces(*m_fixture);
    QCOMPARE(faces.size(), 6);
    for (int face = 0; face < 6; ++face) {
        // Ties list position to face number, which the other tests use when they pick a face with
        // at().
        QCOMPARE(faces.at(face)->GetFaceNumber(), qint64(face));
        QCOMPARE(faces.at(face)->GetParent(), main);
    }
    QCOMPARE(faces.at(1)->GetPositions().x, qint64(10));

    // Again after the block grew: no new faces, the odd ones at the new ends.
    block->SetDimensions(IVector3D(20, 10, 10));
    block->CreateSelectables(kViewer);
    const QList<CSurfaceSelectable *> again = Faces(*m_fixture);
    QCOMPARE(IdsOf(again), IdsOf(faces));
    QCOMPARE(again.at(1)->GetPositions().x, qint64(20));
    QCOMPARE(again.at(0)->GetPositions().x, qint64(1));
    QCOMPARE(again.at(2)->GetRangeEnd(), IVector3D(20, 10, 10));
    QCOMPARE(block->GetSelectable(kViewer), main);

    // Viewer -1: every viewer of the simulation, here the one.
    block->CreateSelectables(-1);
    QCOMPARE(Faces(*m_fixture).size(), 6);
}

// An index equal to the saved node count means "the last node" and follows the new count, so 10
// becomes 20 on the grown block and 5 on the shrunk one. An index below the saved count keeps its
// value, as 5 does here.
void TestBlock::displayRemap_data()
{
    QTest::addColumn<bool>("json");
    QTest::addColumn<bool>("fresh"); // the surfaces are made anew, not reused
    QTest::addColumn<IVector3D>("loadedOn");
    QTest::addColumn<qint64>("wasTen");
    QTest::addColumn<qint64>("wasFive");

    for (bool json : {false, true}) {
        const char *form = json ? "json" : "bytes";
        QTest::addRow("%s: grown, 10 -> 20, 5 stays", form) << json << false << IVector3D(20, 10, 10) << qint64(20)
                                                             << qint64(5);
        QTest::addRow("%s: shrunk, 10 -> 5", form) << json << false << IVector3D(5, 10, 10) << qint64(5) << qint64(5);
        QTest::addRow("%s: same size", form) << json << false << IVector3D(10, 10, 10) << qint64(10) << qint64(5);
        QTest::addRow("%s: grown, made anew", form) << json << true << IVector3D(20, 10, 10) << qint64(20)
                                                     << qint64(5);
    }
}

void TestBlock::displayRemap()
{
    QFETCH(bool, json);
    QFETCH(bool, fresh);
    QFETCH(IVector3D, loadedOn);
    QFETCH(qint64, wasTen);
    QFETCH(qint64, wasFive);
    const IVector3D saved(10, 10, 10);
    CBlock *block = MakeBlock(saved);
    AddISurface(m_host, *m_fixture, 10, saved);
    // The range ends at 7 in I, which is neither the saved count nor beyond it. On 20 nodes it has
    // to stay 7, and on 5 nodes it is cut to 5.
    AddISurface(m_host, *m_fixture, 5, IVector3D(7, 10, 10));
    const QVector<qint64> ids = IdsOf(Surfaces(*m_fixture));
    const QByteArray bytes = block->SaveDisplayState(kViewer);
    const QJsonObject object = block->ToJson(kViewer);
    // The document carries the node counts it was saved with; they are what marks a 10 as the last
    // node when the block has another size.
    QCOMPARE(object.value(QStringLiteral("dimensions")).toArray(), QJsonArray({10, 10, 10}));

    if (fresh)
        DeleteSurfaces(*m_fixture);
    // Only the dimensions change here and CreateSelectables() is not called, so the new surface
    // positions checked below come from the load itself.
    block->SetDimensions(loadedOn);
    QVERIFY(json ? block->FromJson(object, kViewer, 1.0) : block->LoadDisplayState(bytes, kViewer, 1.0));
    const QList<CSurfaceSelectable *> surfaces = Surfaces(*m_fixture);
    QCOMPARE(surfaces.size(), 2);
    QCOMPARE(surfaces.at(0)->GetDirection(), 0);
    QCOMPARE(surfaces.at(0)->GetPositions(), IVector3D(wasTen, 1, 1));
    QCOMPARE(surfaces.at(0)->GetRangeStart(), IVector3D(1, 1, 1));
    // The saved count names the last node.
    QCOMPARE(surfaces.at(0)->GetRangeEnd(), loadedOn);
    QCOMPARE(surfaces.at(1)->GetPositions(), IVector3D(wasFive, 1, 1));
    // 7 was not the saved count: it stays 7, or the new count below it.
    QCOMPARE(surfaces.at(1)->GetRangeEnd(), IVector3D(std::min(loadedOn.x, qint64(7)), 10, 10));
    // Reused surfaces keep their ids; a round trip keeps every id.
    if (!fresh)
        QCOMPARE(IdsOf(surfaces), ids);
    QCOMPARE(IdsOf(Faces(*m_fixture)).size(), 6);
}

void TestBlock::surfaceCount_data()
{
    QTest::addColumn<bool>("json");
    QTest::addColumn<int>("saved");
    QTest::addColumn<int>("present");
    for (bool json : {false, true}) {
        const char *form = json ? "json" : "bytes";
        QTest::addRow("%s: two over three delete the third", form) << json << 2 << 3;
        QTest::addRow("%s: four over two make two", form) << json << 4 << 2;
        QTest::addRow("%s: none delete all", form) << json << 0 << 3;
    }
}

// The saved surfaces stand at 2, 3, 4 and so on, those present before the load at 8, 7, 6. The two
// sets do not overlap, so the positions afterwards show that the saved entries were applied. With
// four saved over two present, the surfaces at 8 and 7 move to 2 and 3 under their old ids, and
// those at 4 and 5 are new.
void TestBlock::surfaceCount()
{
    QFETCH(bool, json);
    QFETCH(int, saved);
    QFETCH(int, present);
    const IVector3D dims(8, 8, 8);
    CBlock *block = MakeBlock(dims);
    for (int n = 0; n < saved; ++n)
        AddISurface(m_host, *m_fixture, n + 2, dims);
    const QByteArray bytes = block->SaveDisplayState(kViewer);
    const QJsonObject object = block->ToJson(kViewer);
    DeleteSurfaces(*m_fixture);
    for (int n = 0; n < present; ++n)
        AddISurface(m_host, *m_fixture, 8 - n, dims);
    const QVector<qint64> before = IdsOf(Surfaces(*m_fixture));

    QVERIFY(json ? block->FromJson(object, kViewer, 1.0) : block->LoadDisplayState(bytes, kViewer, 1.0));
    // Finishes queued deletions before counting, so that a surplus surface is not still on its way
    // out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<CSurfaceSelectable *> after = Surfaces(*m_fixture);
    QCOMPARE(after.size(), saved);
    for (int n = 0; n < saved; ++n) {
        QCOMPARE(after.at(n)->GetPositions().x, qint64(n + 2));
        if (n < present)
            QCOMPARE(after.at(n)->GetSelectableId(), before.at(n));
    }
}

void TestBlock::refusedInput_data()
{
    QTest::addColumn<bool>("json");
    QTest::addColumn<int>("fault");
    // The switch in refusedInput() uses the plain numbers 0, 1 and 2 and treats the rest as the
    // huge count. Reordering or inserting names here changes which fault a row tests.
    enum
    {
        Face7,
        Direction3,
        DirectionMinus1,
        HugeCount
    };
    QTest::newRow("bytes: face 7") << false << int(Face7);
    QTest::newRow("json: face 7") << true << int(Face7);
    QTest::newRow("bytes: direction 3") << false << int(Direction3);
    QTest::newRow("json: direction 3") << true << int(Direction3);
    QTest::newRow("json: direction -1") << true << int(DirectionMinus1);
    QTest::newRow("bytes: a count beyond the bytes") << false << int(HugeCount);
}

// Builds the faulty input in both forms and loads the one the row asks for. The face and direction
// faults sit in the second entry, behind a valid first one, so a loader that applies entries as it
// reads them would leave a trace in the snapshot.
void TestBlock::refusedInput()
{
    QFETCH(bool, json);
    QFETCH(int, fault);
    const IVector3D dims(8, 8, 8);
    CBlock *block = MakeBlock(dims);
    AddISurface(m_host, *m_fixture, 3, dims);
    AddISurface(m_host, *m_fixture, 4, dims);
    const QByteArray before = Snapshot(*block, *m_fixture);

    QJsonObject object = block->ToJson(kViewer);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The display bytes begin with the three node counts. Then come the face count with a number
    // and a state per face, and the surface count with direction, positions, range start, range
    // end and state per surface. A change to that layout has to be repeated in the cases below.
    out << qint64(8) << qint64(8) << qint64(8);
    const QByteArray faceState = Faces(*m_fixture).first()->SaveState();
    const QByteArray surfaceState = Surfaces(*m_fixture).first()->SaveState();
    switch (fault) {
    case 0: { // face 7, after a valid first face
        // Qt's JSON values are copies, so the edited face has to go back into the array and the
        // array back into the object. Without both steps the document would stay valid.
        QJsonArray faces = object.value(QStringLiteral("faces")).toArray();
        QJsonObject face = faces.at(1).toObject();
        face.insert(QStringLiteral("face"), 7);
        faces.replace(1, face);
        object.insert(QStringLiteral("faces"), faces);
        out << qint64(2) << qint64(0) << faceState << qint64(7) << faceState << qint64(0);
        break;
    }
    case 1:
    case 2: { // a second surface with a direction outside 0..2
        const qint64 direction = fault == 1 ? 3 : -1;
        QJsonArray surfaces = object.value(QStringLiteral("surfaces")).toArray();
        QJsonObject surface = surfaces.at(1).toObject();
        surface.insert(QStringLiteral("constantDirection"), double(direction));
        surfaces.replace(1, surface);
        object.insert(QStringLiteral("surfaces"), surfaces);
        out << qint64(0) << qint64(2);
        // The valid first entry places its surface at 2, while the existing one stands at 3.
        // Applying it before the bad direction is noticed would therefore change the snapshot.
        for (qint64 d : {qint64(0), direction})
            out << d << qint64(2) << qint64(1) << qint64(1) << qint64(1) << qint64(1) << qint64(1) << qint64(8)
                << qint64(8) << qint64(8) << surfaceState;
        break;
    }
    default: // a count that would need exabytes
        // Nothing follows the count of 2^60. At 8 bytes for the face number alone, the entries
        // would need 2^63 bytes, so the count has to be refused against the bytes left, not used
        // to reserve memory.
        out << (qint64(1) << 60);
        break;
    }
    QVERIFY(!(json ? block->FromJson(object, kViewer, 1.0) : block->LoadDisplayState(bytes, kViewer, 1.0)));
    QCOMPARE(Snapshot(*block, *m_fixture), before);
}

void TestBlock::cutDisplayBytes()
{
    const IVector3D dims(6, 6, 6);
    CBlock *block = MakeBlock(dims);
    AddISurface(m_host, *m_fixture, 2, dims);
    AddISurface(m_host, *m_fixture, 6, dims);
    const QByteArray bytes = block->SaveDisplayState(kViewer);
    const QByteArray before = Snapshot(*block, *m_fixture);
    // The cuts fall inside the node counts, the faces and the surfaces alike. Faces are stored
    // first, so a cut among the surfaces also checks that no face state was applied beforehand.
    for (int length = 0; length < bytes.size(); ++length) {
        QVERIFY2(!block->LoadDisplayState(Cut(bytes, length), kViewer, 1.0), qPrintable(QString::number(length)));
        QCOMPARE(Snapshot(*block, *m_fixture), before);
    }
    QVERIFY(block->LoadDisplayState(bytes, kViewer, 1.0));
    QCOMPARE(Snapshot(*block, *m_fixture), before);
}

// The rows give the rules for indices in a document: 0 stands for the node count, negative values
// are held at 1, values past the end at the last node, and fractions lose their decimals. With 12
// x 9 x 7 nodes, {1, 0, 1} becomes (1, 9, 1) and {1, 1, 3.9} becomes (1, 1, 3).
void TestBlock::jsonIndices_data()
{
    QTest::addColumn<QJsonObject>("surface");
    QTest::addColumn<IVector3D>("positions");
    QTest::addColumn<IVector3D>("lowest");
    QTest::addColumn<IVector3D>("highest");
    const auto entry = [](int direction, QJsonArray value, QJsonArray lowest, QJsonArray highest) {
        return QJsonObject{{QStringLiteral("constantDirection"), direction},
                           {QStringLiteral("constantValue"), value},
                           {QStringLiteral("ijkMin"), lowest},
                           {QStringLiteral("ijkMax"), highest}};
    };
    // The block has 12 x 9 x 7 nodes; the documents carry no "dimensions".
    QTest::newRow("zeros become the node counts")
        << entry(1, {1, 0, 1}, {1, 1, 1}, {0, 0, 0}) << IVector3D(1, 9, 1) << IVector3D(1, 1, 1) << IVector3D(12, 9, 7);
    QTest::newRow("9999 is the last node") << entry(0, {9999, 1, 1}, {1, 1, 1}, {9999, 9999, 9999})
                                           << IVector3D(12, 1, 1) << IVector3D(1, 1, 1) << IVector3D(12, 9, 7);
    QTest::newRow("below 1 is held at 1") << entry(2, {1, 1, -4}, {-7, 1, 1}, {3, 4, 5}) << IVector3D(1, 1, 1)
                                          << IVector3D(1, 1, 1) << IVector3D(3, 4, 5);
    QTest::newRow("fractions truncate toward zero") << entry(2, {1, 1, 3.9}, {1.5, 2.7, 1}, {3, 4, 5.99})
                                                    << IVector3D(1, 1, 3) << IVector3D(1, 2, 1) << IVector3D(3, 4, 5);
    // An array with fewer than three entries counts as zeros throughout, not just where entries
    // are lacking: {4, 1} gives (12, 9, 7), so the 4 and the 1 are dropped.
    QTest::newRow("short arrays read as zeros") << entry(0, {4, 1}, {1, 1, 1}, {5}) << IVector3D(12, 9, 7)
                                                << IVector3D(1, 1, 1) << IVector3D(12, 9, 7);
    // Such values have to be limited before they are converted, because turning an out-of-range
    // double into an integer is undefined in C++.
    QTest::newRow("numbers beyond 64 bits") << entry(0, {1e300, 1, 1}, {-1e300, 1, 1}, {1e300, 1, 1})
                                            << IVector3D(12, 1, 1) << IVector3D(1, 1, 1) << IVector3D(12, 1, 1);
}

void TestBlock::jsonIndices()
{
    QFETCH(QJsonObject, surface);
    QFETCH(IVector3D, positions);
    QFETCH(IVector3D, lowest);
    QFETCH(IVector3D, highest);
    const IVector3D dims(12, 9, 7);
    CBlock *block = MakeBlock(dims);
    // A surface's drawables as a document would carry them.
    CSurfaceSelectable *model = AddISurface(m_host, *m_fixture, 2, dims);
    // Has to come before DeleteSurfaces(), which destroys the model. The surface loaded below is
    // then made from the document alone.
    surface.insert(QStringLiteral("drawables"), model->DrawablesToJson());
    DeleteSurfaces(*m_fixture);
    QVERIFY(block->FromJson(QJsonObject{{QStringLiteral("surfaces"), QJsonArray{surface}}}, kViewer, 1.0));
    const QList<CSurfaceSelectable *> surfaces = Surfaces(*m_fixture);
    QCOMPARE(surfaces.size(), 1);
    QCOMPARE(surfaces.first()->GetPositions(), positions);
    QCOMPARE(surfaces.first()->GetRangeStart(), lowest);
    QCOMPARE(surfaces.first()->GetRangeEnd(), highest);
}

void TestBlock::faceStateApplied_data()
{
    QTest::addColumn<bool>("json");
    QTest::newRow("bytes") << false;
    QTest::newRow("json") << true;
}

// The face is saved with type 1 and the surface with type 3, and both are set to 2 before loading.
// Three different values reveal a state that was not applied or went to the wrong selectable. The
// old pointers stay usable because the load reuses selectables when size and count are unchanged.
void TestBlock::faceStateApplied()
{
    QFETCH(bool, json);
    const IVector3D dims(5, 5, 5);
    CBlock *block = MakeBlock(dims);
    CSurfaceSelectable *surface = AddISurface(m_host, *m_fixture, 3, dims);
    CSurfaceSelectable *face = Faces(*m_fixture).at(3);
    face->SetDisplayType(1, false);
    surface->SetDisplayType(3, false);
    const QByteArray bytes = block->SaveDisplayState(kViewer);
    const QJsonObject object = block->ToJson(kViewer);
    face->SetDisplayType(2, false);
    surface->SetDisplayType(2, false);
    QVERIFY(json ? block->FromJson(object, kViewer, 1.0) : block->LoadDisplayState(bytes, kViewer, 1.0));
    QCOMPARE(face->GetDisplayType(), 1);
    QCOMPARE(surface->GetDisplayType(), 3);
    QCOMPARE(block->SaveDisplayState(kViewer), bytes);
}

// For CreateSelectables() a viewer of -1 means all viewers, but a display state belongs to one
// viewer, so saving gives nothing and loading is refused. The input offered comes from the real
// viewer, which leaves the -1 as the only reason to refuse it.
void TestBlock::viewerMinusOne()
{
    CBlock *block = MakeBlock(IVector3D(5, 5, 5));
    QVERIFY(block->SaveDisplayState(-1).isEmpty());
    QVERIFY(block->ToJson(-1).isEmpty());
    QVERIFY(!block->LoadDisplayState(block->SaveDisplayState(kViewer), -1, 1.0));
    QVERIFY(!block->FromJson(block->ToJson(kViewer), -1, 1.0));
}

void TestBlock::countsAndSignatures()
{
    CBlock *block = MakeBlock(IVector3D(5, 4, 3), true);
    // 5 x 4 x 3 nodes make 60 points, and one cell fewer than nodes in each direction makes 4 x 3
    // x 2 = 24 cells.
    QCOMPARE(block->GetPointCount(), qint64(60));
    QCOMPARE(block->GetCellCount(), qint64(24));
    const QByteArray signature = block->GetGridSignature();
    QVERIFY(!signature.isEmpty());
    QDataStream in(signature);
    qint64 ni = 0, nj = 0, nk = 0;
    qint32 count = 0;
    in >> ni >> nj >> nk >> count;
    QCOMPARE(IVector3D(ni, nj, nk), IVector3D(5, 4, 3));
    QVERIFY(count > 0);
    const QByteArray fingerprint = block->GetGridFingerprint();
    QVERIFY(fingerprint.size() > signature.size());
    // A second block on the same points has the same bytes; cached until cleared.
    CBlock *twin = m_fixture->AddBlock(2, IVector3D(5, 4, 3), Lattice(0.5));
    QCOMPARE(twin->GetGridSignature(), signature);
    QCOMPARE(twin->GetGridFingerprint(), fingerprint);
    // The same lattice shifted by 7 in x. The signature stays equal, so it does not depend on
    // where the block lies, while the fingerprint has to change with the coordinates.
    CBlock *moved = m_fixture->AddBlock(3, IVector3D(5, 4, 3), [](qint64 i, qint64 j, qint64 k) {
        return DVector3D(7.0 + i * 0.5, j * 0.5, k * 0.5);
    });
    QCOMPARE(moved->GetGridSignature(), signature);
    QVERIFY(moved->GetGridFingerprint() != fingerprint);
    // Working out signatures and fingerprints borrows the grids from the manager, and each use has
    // to be handed back, also for the twin and the shifted block.
    for (qint64 gridId : m_fixture->GridIds())
        QCOMPARE(CGridManager::Instance()->GetOutstandingUses(gridId), qint64(0));
    // Without a grid: nothing.
    CBlock *gridless = m_fixture->AddBlock(4, IVector3D(5, 4, 3));
    QVERIFY(gridless->GetGridSignature().isEmpty());
    QCOMPARE(gridless->GetPointCount(), qint64(0));
}

void TestBlock::destruction()
{
    CBlock *block = MakeBlock(IVector3D(3, 3, 3), true);
    const qint64 simulationId = m_fixture->SimulationId();
    auto *variable = new IVariable(simulationId, true);
    variable->SetName(QStringLiteral("Q"));
    variable->SetFileVariable(true);
    const qint64 variableId = variable->GetId();
    // Registered only: the file is read when the values are first needed.
    CSolutionManager::Instance()->AddSolutionFile(simulationId, kItem, variableId, QStringLiteral("/nowhere/q.f"), 0,
                                                  0, -1.0, IVector3D(3, 3, 3), IVector3D(1, 1, 1), false);
    // This and the checks up to the deletion establish that solution, grid and faces exist, so
    // their absence afterwards is the work of DeleteBlock().
    QVERIFY(CSolutionManager::Instance()->HasSolution(variableId, simulationId));
    IGrid *grid = CGridManager::Instance()->GetGrid(simulationId, kItem, -1, -1.0);
    QVERIFY(grid);
    // Hands the borrowed grid back, so that the test holds no use of it when the block is deleted.
    grid->Dispose();
    QVERIFY(CGridManager::Instance()->IsRegistered(m_fixture->GridIds().first()));
    QVERIFY(!Faces(*m_fixture).isEmpty());
    Q_UNUSED(block)

    m_fixture->Simulation()->DeleteBlock(kItem);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!CGridManager::Instance()->IsRegistered(m_fixture->GridIds().first()));
    QVERIFY(!CGridManager::Instance()->GetGrid(simulationId, kItem, -1, -1.0));
    QVERIFY(!CSolutionManager::Instance()->HasSolution(variableId, simulationId));
    QVERIFY(Faces(*m_fixture).isEmpty());
    // The variable was made for the simulation, not for the block, so the test removes it itself
    // by its id.
    CVariableManager::Instance()->RemoveVariable(variableId);
}

QTEST_MAIN(TestBlock)
#include "tst_block.moc"
