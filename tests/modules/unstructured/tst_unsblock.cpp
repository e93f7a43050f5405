// The unstructured block item: its boundary conditions and their ids, the
// selectables it keeps in every viewer, its bytes and grid paths, the grid
// it registers, its transform, counts and cached bytes.

#include "unsfixture.h"
#include "unstestsimulation.h"

#include "core/boundedread.h"
#include "grid/cgnsunsgrid.h"
#include "grid/gridmanager.h"
#include "modules/unstructured/unstructuredbcselectable.h"
#include "modules/unstructured/unstructuredgridunder.h"
#include "selectables/planeintersectorgrid.h"

#include <QDataStream>
#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
using namespace UnsFixture;

// Two viewers, so the tests can see that the block keeps a separate set of selectables in each.
const qint64 kBlockViewer = 61;
const qint64 kSecondBlockViewer = 62;

// The grid path field of a block's bytes.
QString SavedGridPath(const QByteArray &bytes)
{
    // A block's bytes start with the item as a byte array, followed by the path as a string. The
    // item has to be read first to get to the path.
    QDataStream in(bytes);
    QByteArray item;
    QString path;
    in >> item >> path;
    return path;
}

// Entries 3, 7 and 11 are the last column of a matrix stored row by row. Only they are written, so
// the helper counts on a new matrix being the identity.
DMatrix4x4 Translation(double x, double y, double z)
{
    DMatrix4x4 m;
    m.m[3] = x;
    m.m[7] = y;
    m.m[11] = z;
    return m;
}

DMatrix4x4 Scaling(double factor)
{
    DMatrix4x4 m;
    // Entry 15 is left alone. Scaling it as well would cancel the factor in homogeneous
    // coordinates.
    m.m[0] = m.m[5] = m.m[10] = factor;
    return m;
}
} // namespace

class TestUnsBlock : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void identity();
    void bcIds_data();
    void bcIds();
    void bcKeys_data();
    void bcKeys();
    void selectablesEveryViewer();
    void selectablePasses();
    void bcTypeRefreshesTexts();
    void extraData();
    void savedGridPath_data();
    void savedGridPath();
    void loadRefusesBadBytes_data();
    void loadRefusesBadBytes();
    void registerGrid_data();
    void registerGrid();
    void registerZoneOfFile();
    void registeredGridTakesTransform();
    void applyToTree_data();
    void applyToTree();
    void countsWithoutLoading();
    void cachedBytes_data();
    void cachedBytes();
    void noSignaturesWithoutGrid();

private:
    CUnsBlock *NewBlock(bool createSelectables = false);
    // A block on the box grid written to name in the temporary folder.
    CUnsBlock *NewBoxBlock(const QString &name = QStringLiteral("box.cgns"));

    // Lives as long as the test object, so what its prompt has recorded carries over from test to
    // test unless it is cleared.
    CEnvironment m_environment;
    std::unique_ptr<QTemporaryDir> m_dir;
    CUnsTestSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
};

void TestUnsBlock::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_simulation = new CUnsTestSimulation;
    // The viewers must be there before the tests create blocks, since selectables are made per
    // viewer.
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kBlockViewer, kSecondBlockViewer});
    // registerGrid expects an empty transcript, which would fail on messages left from an earlier
    // test.
    m_environment.prompt.ClearTranscript();
}

void TestUnsBlock::cleanup()
{
    // The shown simulation goes before the folder its grid files lie in.
    m_shown.reset();
    m_simulation = nullptr;
    m_dir.reset();
}

CUnsBlock *TestUnsBlock::NewBlock(bool createSelectables)
{
    // The last argument chooses the zone of the grid file. It is 0 here, while registerZoneOfFile
    // passes 2 to get the second zone.
    return m_simulation->Block(m_simulation->CreateItem(0, -1, createSelectables, -1, -1, 0));
}

CUnsBlock *TestUnsBlock::NewBoxBlock(const QString &name)
{
    const QString path = m_dir->filePath(name);
    // Null tells the caller that the file could not be written, as QVERIFY cannot be used in a
    // function that returns a pointer.
    if (!WriteCgns(path, {BoxZone()}))
        return nullptr;
    CUnsBlock *block = NewBlock();
    block->SetGridAbsoluteFileName(path);
    block->RegisterGrid();
    return block;
}

void TestUnsBlock::identity()
{
    CUnsBlock block;
    QCOMPARE(block.GetKind(), qint64(0));
    QCOMPARE(block.GetSelectableType(), qint64(1));
    QCOMPARE(block.GetGridType(), qint64(2));
    QCOMPARE(block.GetNamePart(0), QStringLiteral("NONAME"));
    // 999999 is what the scale reads as when none is stored.
    QCOMPARE(block.GetScale(), 999999.0);
    block.SetScale(2.5);
    QCOMPARE(block.GetScale(), 2.5);
    // Setting the default again removes the 2.5 stored before. The next line sees this because its
    // own fallback of -1 comes back.
    block.SetScale(999999.0);
    QCOMPARE(block.GetDouble(QStringLiteral("Grid.Scale"), -1.0), -1.0);
    // No boundary condition 1 was ever added, so this is the default for an id without an entry.
    QCOMPARE(block.GetBCIsDistance(1), qint64(2));
}

// Each step adds a named boundary condition ("+name"), removes the group
// entry of an id ("-id"), stores one of an id as a file may hold it ("=id")
// or loads the block's own bytes back ("save"); the ids the additions got,
// in order.
void TestUnsBlock::bcIds_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QVector<qint64>>("added");
    QTest::newRow("first is 1") << QStringList{"+a"} << QVector<qint64>{1};
    QTest::newRow("consecutive") << QStringList{"+a", "+b", "+c"} << QVector<qint64>{1, 2, 3};
    // Ids only go up: after removing 3 the next is 4, so anything that still refers to 3 cannot
    // end up on a different boundary condition.
    QTest::newRow("last removed is not reused") << QStringList{"+a", "+b", "+c", "-3", "+d"}
                                                << QVector<qint64>{1, 2, 3, 4};
    QTest::newRow("middle removed is not") << QStringList{"+a", "+b", "+c", "-2", "+d"}
                                           << QVector<qint64>{1, 2, 3, 4};
    // The highest id handed out has to be part of the saved bytes. After removing 2 only entry 1
    // is left, and counting from the entries alone would give 2 again.
    QTest::newRow("last removed, saved and loaded") << QStringList{"+a", "+b", "-2", "save", "+c"}
                                                    << QVector<qint64>{1, 2, 3};
    // A wall without a name stores nothing; its id was handed out all the
    // same.
    QTest::newRow("empty wall's id is not given again") << QStringList{"+a", "+", "+b"}
                                                        << QVector<qint64>{1, 2, 3};
    // Entries 3 and 2 are written directly, without AddBC. The next id must pass the highest
    // stored one, giving 4, and not follow the one written last, which would give 3.
    QTest::newRow("ids stored out of order") << QStringList{"+a", "=3", "=2", "+b"} << QVector<qint64>{1, 4};
}

void TestUnsBlock::bcIds()
{
    QFETCH(QStringList, steps);
    QFETCH(QVector<qint64>, added);
    CUnsBlock *block = NewBlock();
    QVector<qint64> ids;
    for (const QString &step : steps) {
        if (step.startsWith('+'))
            ids.append(block->AddBC(step.mid(1), 0, false));
        else if (step.startsWith('='))
            block->SetString(QStringLiteral("BC.%1.Name").arg(step.mid(1)), QStringLiteral("stored"), QString());
        else if (step == QLatin1String("save"))
            QVERIFY(block->Load(block->Save(), 1.0));
        else
            block->RemoveSubPack(QStringLiteral("BC.%1").arg(step.mid(1)));
    }
    QCOMPARE(ids, added);
}

void TestUnsBlock::bcKeys_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("type");
    QTest::addColumn<bool>("nameStored");
    QTest::addColumn<bool>("typeStored");
    // Type 0 equals the default, so for a named wall only the name is stored.
    QTest::newRow("named wall") << QStringLiteral("wall") << qint64(0) << true << false;
    QTest::newRow("named, type 4") << QStringLiteral("far") << qint64(4) << true << true;
    QTest::newRow("unnamed symmetry") << QString() << qint64(2) << false << true;
}

// A key equal to its default is not stored; the sub-type never is.
void TestUnsBlock::bcKeys()
{
    QFETCH(QString, name);
    QFETCH(qint64, type);
    QFETCH(bool, nameStored);
    QFETCH(bool, typeStored);
    CUnsBlock *block = NewBlock();
    const qint64 id = block->AddBC(name, type, false);
    const CDataPack bc = block->GetSubPack(QStringLiteral("BC.%1").arg(id));
    // Reading with a fallback that no row uses tells a missing key from a stored one. The fallback
    // of -7 below does the same for the numbers.
    QCOMPARE(bc.GetString(QStringLiteral("Name"), QStringLiteral("-")) != QStringLiteral("-"), nameStored);
    QCOMPARE(bc.GetInt64(QStringLiteral("BCType"), -7) != -7, typeStored);
    QCOMPARE(bc.GetInt64(QStringLiteral("BCSubType"), -7), qint64(-7));
    // The getters return the given values whether or not the key was stored, since a missing key
    // falls back to the same default.
    QCOMPARE(block->GetBCName(id), name);
    QCOMPARE(block->GetBCType(id), type);
}

void TestUnsBlock::selectablesEveryViewer()
{
    CUnsBlock *block = NewBlock();
    block->AddBC(QStringLiteral("wall"), 0, false);
    block->AddBC(QStringLiteral("inlet"), 1, false);
    block->CreateSelectables(-1);
    for (qint64 viewer : {kBlockViewer, kSecondBlockViewer}) {
        ISelectable *main = block->GetSelectable(viewer);
        QVERIFY(main);
        // The block has one main selectable per viewer, and those of the boundary conditions hang
        // below it as children in the same viewer.
        QCOMPARE(main->GetMask(), CUnsBlock::kBlockMask);
        QVERIFY(main->CanCalculatePlaneIntersection());
        QVERIFY(main->CanCalculateScalarExtreme());
        QVERIFY(main->CanCalculateISOSurface());
        for (qint64 id : {1, 2}) {
            const QList<CUnstructuredBCSelectable *> bcs = block->GetBCSelectables(viewer, id);
            QCOMPARE(bcs.size(), 1);
            QCOMPARE(bcs.first()->GetMask(), CUnsBlock::kBCMask);
            QCOMPARE(bcs.first()->GetParent(), main);
            QCOMPARE(bcs.first()->GetViewerId(), viewer);
        }
    }
    // With -1 the selectables of all viewers are collected, one from each of the two.
    QCOMPARE(block->GetBCSelectables(-1, 2).size(), 2);
    // A boundary condition added with its selectables appears in both viewers.
    const qint64 third = block->AddBC(QStringLiteral("outlet"), 1, true);
    QCOMPARE(block->GetBCSelectables(-1, third).size(), 2);
    QCOMPARE(block->GetBCSelectables(kBlockViewer, third).first()->GetParent(), block->GetSelectable(kBlockViewer));
}

void TestUnsBlock::selectablePasses()
{
    CUnsBlock *block = NewBlock();
    block->AddBC(QStringLiteral("wall"), 0, false);
    block->AddBC(QStringLiteral("inlet"), 1, false);
    block->CreateSelectables(kBlockViewer);
    const SelectableList first = Registry()->GetSelectableList(kBlockViewer, m_simulation->GetSimulationId());
    // One for the block itself and one for each of the two boundary conditions.
    QCOMPARE(first.size(), 3);
    block->CreateSelectables(kBlockViewer);
    // The lists hold pointers, so equality means that a second pass keeps the existing objects
    // instead of making new ones or adding duplicates.
    QCOMPARE(Registry()->GetSelectableList(kBlockViewer, m_simulation->GetSimulationId()), first);

    // This removes only the stored group. The selectable that belonged to it goes in the next
    // CreateSelectables pass.
    block->RemoveSubPack(QStringLiteral("BC.1"));
    block->CreateSelectables(kBlockViewer);
    QVERIFY(block->GetBCSelectables(kBlockViewer, 1).isEmpty());
    QCOMPARE(block->GetBCSelectables(kBlockViewer, 2).size(), 1);
    // The block's own selectable and that of "inlet" remain.
    QCOMPARE(Registry()->GetSelectableList(kBlockViewer, m_simulation->GetSimulationId()).size(), 2);
}

void TestUnsBlock::bcTypeRefreshesTexts()
{
    CUnsBlock *block = NewBlock(true);
    const qint64 id = block->AddBC(QStringLiteral("far"), 4, true);
    // Created after the block and its selectables, so signals sent while they were made are not
    // recorded.
    QSignalSpy updates(Registry(), &CSelectableManager::SignalUpdateSelectable);
    CUnstructuredBCSelectable *bc = block->GetBCSelectables(kBlockViewer, id).first();
    // Type 4 has no text, so the column starts out empty and the change to "Farfield" can be seen.
    QCOMPARE(bc->GetColumnText(1), QString());
    block->SetBCType(id, 1);
    QCOMPARE(bc->GetColumnText(1), QStringLiteral("Farfield"));
    // A set, because the test asks which selectables were updated and not how often each one was
    // signalled.
    QSet<ISelectable *> updated;
    for (const QList<QVariant> &call : qAsConst(updates))
        updated.insert(call.first().value<ISelectable *>());
    // One per viewer, both of the changed boundary condition; the block's main selectables are not
    // signalled.
    QCOMPARE(updated.size(), 2);
    QVERIFY(updated.contains(bc));
    QVERIFY(updated.contains(block->GetBCSelectables(kSecondBlockViewer, id).first()));
    // Written straight into the data, without a setter of the block. The new name still appears,
    // so the texts are read from the block each time and not kept in the selectable.
    block->SetString(QStringLiteral("BC.%1.Name").arg(id), QStringLiteral("renamed"), QString());
    QCOMPARE(bc->GetColumnText(0), QStringLiteral("renamed"));
    QCOMPARE(bc->GetStatusbarString(), QStringLiteral("Face renamed [Farfield]"));
}

void TestUnsBlock::extraData()
{
    CUnsBlock *source = NewBlock();
    source->SetNamePart(QStringLiteral("fuselage"), 0);
    source->SetDouble(QStringLiteral("1D.Length"), 3.5, 0.0);
    source->AddBC(QStringLiteral("wall"), 0, false);
    const QByteArray bytes = source->SaveExtraData();
    // The bytes hold the saved "1D" group followed by the block's name, and are read back in that
    // order.
    QDataStream in(bytes);
    QByteArray group;
    QString name;
    in >> group >> name;
    QCOMPARE(in.status(), QDataStream::Ok);
    // Nothing may follow the name, which shows that the boundary condition of the source is not
    // written.
    QVERIFY(in.atEnd());
    QCOMPARE(group, source->GetSubPack(QStringLiteral("1D")).Save());
    QCOMPARE(name, QStringLiteral("fuselage"));

    CUnsBlock *target = NewBlock();
    // Takes the source block itself and not its bytes, and copies the same two things: the name
    // and the "1D" group.
    QVERIFY(target->LoadExtraData(source));
    QCOMPARE(target->GetNamePart(0), QStringLiteral("fuselage"));
    QCOMPARE(target->GetDouble(QStringLiteral("1D.Length"), 0.0), 3.5);
    // Only the settings: the boundary conditions stay the block's own.
    QVERIFY(target->GetBCIds().isEmpty());
}

void TestUnsBlock::savedGridPath_data()
{
    QTest::addColumn<bool>("simulationFile");
    QTest::addColumn<QString>("absolute");
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QString>("expected");
    // Without a simulation file there is nothing to be relative to, so the absolute path is
    // written and the stale relative one ignored.
    QTest::newRow("no simulation file: the absolute path")
        << false << QStringLiteral("/data/run/grid.cgns") << QStringLiteral("old/grid.cgns")
        << QStringLiteral("/data/run/grid.cgns");
    // The simulation file set in the test lies in /data/run, so /data/run/grids/grid.cgns becomes
    // grids/grid.cgns. Neither file is created, so the result comes from the text of the paths.
    QTest::newRow("simulation file: relative to it")
        << true << QStringLiteral("/data/run/grids/grid.cgns") << QString() << QStringLiteral("grids/grid.cgns");
    QTest::newRow("simulation file, no absolute path: the stored relative one")
        << true << QString() << QStringLiteral("kept/grid.cgns") << QStringLiteral("kept/grid.cgns");
}

void TestUnsBlock::savedGridPath()
{
    QFETCH(bool, simulationFile);
    QFETCH(QString, absolute);
    QFETCH(QString, relative);
    QFETCH(QString, expected);
    if (simulationFile)
        m_simulation->SetFilePath(QStringLiteral("/data/run/case.vorna"));
    CUnsBlock *block = NewBlock();
    block->SetGridAbsoluteFileName(absolute);
    block->SetGridRelativeFileName(relative);
    const QByteArray bytes = block->Save();
    QCOMPARE(SavedGridPath(bytes), expected);

    CUnsBlock loaded;
    QVERIFY(loaded.Load(bytes, 1.0));
    // The path field always loads into the relative name, even when it holds an absolute path as
    // in the first row. The absolute name comes back from the item's own data.
    QCOMPARE(loaded.GetString(QStringLiteral("Grid.RelativeFileName"), QString()), expected);
    QCOMPARE(loaded.GetString(QStringLiteral("Grid.AbsoluteFileName"), QString()), absolute);
    QCOMPARE(loaded.GetItemId(), block->GetItemId());
}

void TestUnsBlock::loadRefusesBadBytes_data()
{
    // Says how the bytes are damaged: above 0, that many are taken off the end; below 0, only the
    // first 20 are kept; 0 replaces the path field with the tail.
    QTest::addColumn<int>("cut");
    QTest::addColumn<QByteArray>("tail");
    // The item bytes whole, then a path whose length claims more than is there.
    QTest::newRow("path cut short") << 2 << QByteArray();
    QTest::newRow("item bytes cut short") << -1 << QByteArray();
    // The tail is a length of 2,147,483,632 bytes with nothing after it. Loading has to fail on
    // this without trusting the length. The explicit size of 4 is the number of bytes in the
    // literal.
    QTest::newRow("path length beyond the bytes") << 0 << QByteArray("\x7f\xff\xff\xf0", 4);
}

void TestUnsBlock::loadRefusesBadBytes()
{
    QFETCH(int, cut);
    QFETCH(QByteArray, tail);
    CUnsBlock *block = NewBlock();
    block->AddBC(QStringLiteral("wall"), 0, false);
    block->SetGridAbsoluteFileName(QStringLiteral("/data/grid.cgns"));
    QByteArray bytes = block->Save();
    if (cut > 0) {
        bytes.chop(cut);
    } else if (cut < 0) {
        // Keeps the four-byte length of the item and 16 bytes of its content, so the break falls
        // inside the item.
        bytes = bytes.left(20);
    } else {
        QDataStream in(bytes);
        QByteArray item;
        in >> item;
        // After reading the item the stream stands at the first byte of the path field, so
        // everything up to there is kept whole.
        bytes = bytes.left(int(in.device()->pos())) + tail;
    }
    CUnsBlock target;
    // The target gets values of its own first. A refused load has to leave them as they are, so
    // the bytes must be checked in full before anything is taken over.
    target.SetNamePart(QStringLiteral("unchanged"), 0);
    target.SetGridRelativeFileName(QStringLiteral("before"));
    QVERIFY(!target.Load(bytes, 1.0));
    QCOMPARE(target.GetNamePart(0), QStringLiteral("unchanged"));
    QCOMPARE(target.GetString(QStringLiteral("Grid.RelativeFileName"), QString()), QStringLiteral("before"));
    // The damaged bytes came from a block with a "wall", so an entry here would mean that part of
    // them was applied.
    QVERIFY(target.GetBCIds().isEmpty());
}

// Where the grid file is, what the block holds, and what registering finds.
void TestUnsBlock::registerGrid_data()
{
    QTest::addColumn<QString>("gridAt");         // where the file is written, "" for nowhere
    QTest::addColumn<QString>("absolute");       // "Grid.AbsoluteFileName" before
    QTest::addColumn<QString>("relative");       // "Grid.RelativeFileName" before
    QTest::addColumn<bool>("simulationFile");    // the simulation has "case.vorna" in the folder
    QTest::addColumn<bool>("registered");
    QTest::addColumn<QString>("absoluteAfter");  // "@" stands for the folder
    QTest::addColumn<QString>("relativeAfter");
    // The relative path is out of date but stays, since without a simulation file no new one can
    // be worked out.
    QTest::newRow("absolute path, no simulation file")
        << "grid.cgns" << "@/grid.cgns" << "elsewhere/grid.cgns" << false << true << "@/grid.cgns"
        << "elsewhere/grid.cgns";
    // The absolute path is valid and wins; the stale "old.cgns" is replaced by the path seen from
    // the simulation file's folder.
    QTest::newRow("absolute path renews the relative one")
        << "sub/grid.cgns" << "@/sub/grid.cgns" << "old.cgns" << true << true << "@/sub/grid.cgns"
        << "sub/grid.cgns";
    // The absolute path leads nowhere, so the relative one is tried from the simulation file's
    // folder. As the file is there, the absolute path is corrected to match.
    QTest::newRow("moved beside the simulation file")
        << "moved/grid.cgns" << "/nowhere/grid.cgns" << "moved/grid.cgns" << true << true << "@/moved/grid.cgns"
        << "moved/grid.cgns";
    // When neither path leads to a file both stay as they were, so the user's settings are not
    // lost.
    QTest::newRow("missing everywhere") << "" << "/nowhere/grid.cgns" << "gone/grid.cgns" << true << false
                                        << "/nowhere/grid.cgns" << "gone/grid.cgns";
    // The file exists but cannot be read as a grid. Nothing is registered and the relative path
    // stays empty, so paths are renewed only on success.
    QTest::newRow("not a grid") << "notes.txt" << "@/notes.txt" << "" << true << false << "@/notes.txt" << "";
    QTest::newRow("no path at all") << "" << "" << "" << false << false << "" << "";
}

void TestUnsBlock::registerGrid()
{
    QFETCH(QString, gridAt);
    QFETCH(QString, absolute);
    QFETCH(QString, relative);
    QFETCH(bool, simulationFile);
    QFETCH(bool, registered);
    QFETCH(QString, absoluteAfter);
    QFETCH(QString, relativeAfter);
    const QString folder = m_dir->path();
    // Takes its text by value because replace() changes the string in place.
    const auto resolve = [&folder](QString text) { return text.replace(QLatin1Char('@'), folder); };
    if (!gridAt.isEmpty()) {
        // Rows such as "sub/grid.cgns" need their folder made before the file can be written. For
        // a file directly in the temporary folder, mkpath succeeds without doing anything.
        QVERIFY(QDir(folder).mkpath(QFileInfo(m_dir->filePath(gridAt)).path()));
        if (gridAt.endsWith(QStringLiteral(".cgns")))
            QVERIFY(WriteCgns(m_dir->filePath(gridAt), {BoxZone()}));
        else
            QVERIFY(WriteBytes(m_dir->filePath(gridAt), "just some text\n"));
    }
    // Only the name of the simulation file is set. The file itself is not written, as just its
    // folder matters for the paths.
    if (simulationFile)
        m_simulation->SetFilePath(m_dir->filePath(QStringLiteral("case.vorna")));
    CUnsBlock *block = NewBlock();
    block->SetGridAbsoluteFileName(resolve(absolute));
    block->SetGridRelativeFileName(relative);
    block->RegisterGrid();

    QCOMPARE(block->GetString(QStringLiteral("Grid.AbsoluteFileName"), QString()), resolve(absoluteAfter));
    QCOMPARE(block->GetString(QStringLiteral("Grid.RelativeFileName"), QString()), relativeAfter);
    // The grid state is -1 once a grid is registered and 0 before that.
    QCOMPARE(block->GetGridState(), registered ? qint64(-1) : qint64(0));
    QCOMPARE(block->GetPointCount(), registered ? qint64(8) : qint64(0));
    // A grid that cannot be found or read must not lead to a message; the state alone tells the
    // caller.
    QCOMPARE(m_environment.prompt.Transcript().size(), 0);
}

// A block of the second zone of a two-zone file reads that zone, also when
// a saved simulation registers it again.
void TestUnsBlock::registerZoneOfFile()
{
    SZone second = BoxZone("Second");
    // The extra point gives the second zone 9 points against 8 in the first, so the count alone
    // tells which zone was read.
    second.points.append(DVector3D(9, 9, 9));
    for (DVector3D &p : second.points)
        p.x += 10.0;
    const QString path = m_dir->filePath(QStringLiteral("zones.cgns"));
    QVERIFY(WriteCgns(path, {BoxZone("First"), second}));
    // The last argument of 2 asks for the second zone, counting from 1.
    const qint64 id = m_simulation->CreateItem(0, -1, false, -1, -1, 2);
    CUnsBlock *block = m_simulation->Block(id);
    block->SetGridAbsoluteFileName(path);
    block->RegisterGrid();
    QCOMPARE(block->GetPointCount(), qint64(9));
    const qint64 bc = block->AddBC(QStringLiteral("side"), 0, true);
    // Asking for the range loads the grid. The side lies at x = 0 in the plain box and at 10 in
    // the shifted zone, so loading has to pick the same zone as registering did.
    const QPair<double, double> range =
        block->GetBCSelectables(kBlockViewer, bc).first()->GetRangeAlongNormal(DVector3D(1, 0, 0), -1.0);
    QCOMPARE(range, qMakePair(10.0, 10.0));
    // Now that the grid is loaded the count must still be that of the second zone.
    QCOMPARE(block->GetPointCount(), qint64(9));
}

void TestUnsBlock::registeredGridTakesTransform()
{
    CUnsBlock *block = NewBoxBlock();
    QVERIFY(block);
    // Set after the grid was registered, so the grid manager has to be told separately; the second
    // RegisterGrid call does that.
    block->SetGridTransform(Translation(1, 2, 3));
    // A path that leads nowhere. If the second call looked for the file again instead of using the
    // registered grid, the state would not stay at -1.
    block->SetGridAbsoluteFileName(QStringLiteral("/nowhere/else.cgns"));
    block->RegisterGrid();
    const STransform placed = CGridManager::Instance()->GetItemTransform(m_simulation->GetSimulationId(),
                                                                          block->GetItemId(), -1.0);
    QCOMPARE(placed.matrix, Translation(1, 2, 3));
    // Registered already: the stored path is left as it is and the state too.
    QCOMPARE(block->GetString(QStringLiteral("Grid.AbsoluteFileName"), QString()),
             QStringLiteral("/nowhere/else.cgns"));
    QCOMPARE(block->GetGridState(), qint64(-1));
}

void TestUnsBlock::applyToTree_data()
{
    QTest::addColumn<bool>("compose");
    QTest::addColumn<double>("topZ");
    QTest::addColumn<double>("largestX");
    // The block is scaled by 2 first, then moved by 5 along x: composed, the
    // move acts after the scaling; otherwise it replaces it.
    QTest::newRow("composed: T on the left") << true << 2.0 << 9.0;
    QTest::newRow("replaced") << false << 1.0 << 7.0;
}

void TestUnsBlock::applyToTree()
{
    QFETCH(bool, compose);
    QFETCH(double, topZ);
    QFETCH(double, largestX);
    CUnsBlock *block = NewBoxBlock();
    QVERIFY(block);
    block->AddBC(QStringLiteral("inlet"), 0, false);
    block->CreateSelectables(-1);
    // With false the given transform takes the place of the block's own, so the block starts from
    // a pure scaling.
    block->ApplyToTree(STransform(Scaling(2.0)), false);
    block->ApplyToTree(STransform(Translation(5, 0, 0)), compose);
    // The later transform stands on the left, so a point is scaled first and moved afterwards. The
    // other way round would move it by 10 instead of 5.
    const DMatrix4x4 expected = compose ? Translation(5, 0, 0).Multiply(Scaling(2.0)) : Translation(5, 0, 0);
    QCOMPARE(block->GetGridTransform(), expected);
    // The block and the grid manager each hold the transform, and the two must agree after every
    // change.
    QCOMPARE(CGridManager::Instance()
                 ->GetItemTransform(m_simulation->GetSimulationId(), block->GetItemId(), -1.0)
                 .matrix,
             expected);
    // The top face (z = 1, x from 0 to 2) seen through the grid the views get.
    CUnstructuredBCSelectable *inlet = block->GetBCSelectables(kBlockViewer, 1).first();
    QCOMPARE(inlet->GetRangeAlongNormal(DVector3D(0, 0, 1), -1.0), qMakePair(topZ, topZ));
    // The lower end is 5 in both rows, since x = 0 is not changed by scaling; only the upper end
    // tells the two apart.
    QCOMPARE(inlet->GetRangeAlongNormal(DVector3D(1, 0, 0), -1.0), qMakePair(5.0, largestX));
}

void TestUnsBlock::countsWithoutLoading()
{
    CUnsBlock *block = NewBoxBlock();
    QVERIFY(block);
    CUnsBlock *second = NewBoxBlock(QStringLiteral("other.cgns"));
    QVERIFY(second);
    CUnsBlock *without = NewBlock();
    QCOMPARE(without->GetPointCount(), qint64(0));
    QCOMPARE(without->GetCellCount(), qint64(0));

    // What the item panel asks of every block.
    QCOMPARE(m_simulation->GetTotalPointCount(), qint64(16));
    QCOMPARE(m_simulation->GetTotalCellCount(), qint64(2));
    // Asking for counts must not read whole grids into memory, as it is done for every block of
    // the simulation.
    QVERIFY(!IsGridLoaded(*block));
    QVERIFY(!IsGridLoaded(*second));

    // Loaded, the grid answers the same numbers itself.
    block->AddBC(QStringLiteral("wall"), 0, true);
    // Called for its side effect: working out a range needs the points, so this loads the grid.
    block->GetBCSelectables(kBlockViewer, 1).first()->GetRangeAlongNormal(DVector3D(0, 0, 1), -1.0);
    // Confirms that the counts below really come from the loaded grid, so that they can be held
    // against the earlier ones.
    QVERIFY(IsGridLoaded(*block));
    QCOMPARE(block->GetPointCount(), qint64(8));
    QCOMPARE(block->GetCellCount(), qint64(1));
}

void TestUnsBlock::cachedBytes_data()
{
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("sameShape");
    QTest::addColumn<bool>("sameGrid");
    // The shape signature depends on the cells and the number of points, the grid signature on the
    // coordinates as well. Neither depends on the file name.
    QTest::newRow("the same grid in another file") << "copy" << true << true;
    QTest::newRow("the same cells, moved") << "moved" << true << false;
    QTest::newRow("a point more") << "larger" << false << false;
}

void TestUnsBlock::cachedBytes()
{
    QFETCH(QString, other);
    QFETCH(bool, sameShape);
    QFETCH(bool, sameGrid);
    CUnsBlock *block = NewBoxBlock();
    QVERIFY(block);
    SZone zone = BoxZone();
    if (other == QLatin1String("moved")) {
        // A small shift of every point. The cells stay the same, so only the grid signature may
        // change.
        for (DVector3D &point : zone.points)
            point.y += 1e-3;
    } else if (other == QLatin1String("larger")) {
        // No cell uses the new point, yet it has to change both signatures.
        zone.points.append(DVector3D(1.0, 1.5, 2.0));
    }
    const QString path = m_dir->filePath(QStringLiteral("other.cgns"));
    QVERIFY(WriteCgns(path, {zone}));
    CUnsBlock *second = NewBlock();
    second->SetGridAbsoluteFileName(path);
    second->RegisterGrid();

    // Worked out from the grid only when asked for.
    QVERIFY(!IsGridLoaded(*block));
    const QByteArray shape = block->GetShapeSignature();
    const QByteArray grid = block->GetGridSignature();
    QVERIFY(!shape.isEmpty());
    QVERIFY(!grid.isEmpty());
    QVERIFY(IsGridLoaded(*block));
    // Both sides are bools, so one line covers the rows that expect equal signatures and those
    // that expect different ones.
    QCOMPARE(second->GetShapeSignature() == shape, sameShape);
    QCOMPARE(second->GetGridSignature() == grid, sameGrid);
    // Kept once worked out, until the cache is cleared.
    QCOMPARE(block->GetShapeSignature(), shape);
    block->ClearCachedBytes();
    // The signature is worked out anew after the cache was cleared, and must come to the same
    // bytes as before.
    QCOMPARE(block->GetShapeSignature(), shape);
    QCOMPARE(block->GetGridSignature(), grid);
}

void TestUnsBlock::noSignaturesWithoutGrid()
{
    // This block has no path and never registers a grid. An empty result means that there is no
    // signature.
    CUnsBlock *block = NewBlock();
    QVERIFY(block->GetGridSignature().isEmpty());
    QVERIFY(block->GetShapeSignature().isEmpty());
    // A grid file that is gone: nothing to work them out from yet.
    const QString path = m_dir->filePath(QStringLiteral("gone.cgns"));
    QVERIFY(WriteCgns(path, {BoxZone()}));
    CUnsBlock *gone = NewBlock();
    gone->SetGridAbsoluteFileName(path);
    // Registered while the file is still there, so the block has a grid whose data can no longer
    // be read afterwards.
    gone->RegisterGrid();
    QVERIFY(QFile::remove(path));
    // The result must be empty and not the signature of an empty grid, or two blocks with lost
    // files would seem to hold the same grid.
    QVERIFY(gone->GetShapeSignature().isEmpty());
    QVERIFY(gone->GetGridSignature().isEmpty());
}

QTEST_MAIN(TestUnsBlock)
#include "tst_unsblock.moc"
