// Boundary files applied to the blocks of a PLOT3D simulation: the faces
// each block lists, the boundary surfaces built once per viewer, their texts
// and display, and what a second import or a replaced list leaves behind.

#include "plot3dsimulationfixture.h"

#include "modules/plot3d/boundarysurfaceselectable.h"

#include <QTemporaryDir>
#include <QtTest>

// Every test starts with Register, since Block and Surfaces work on the simulation it stores.
// Blocks are added next, then faces arrive from a written file or directly, and Surfaces reads
// from the host what was built for one viewer.
class TestPlot3DSimulationBoundary : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void applyFiles();
    void applyTwiceAddsNothing();
    void interiorPlane_data();
    void interiorPlane();
    void builtOncePerViewer();
    void replacedListRebuilds();
    void texts_data();
    void texts();
    void display_data();
    void display();
    void withoutBlocks();

private:
    CScriptedPlot3DSimulation *Register(const QList<qint64> &viewers);
    QString Write(const QString &name, const QByteArray &bytes);
    // Null when the id belongs to an item that is not a block. The tests use the result unchecked,
    // so they pass only ids of blocks they added.
    CBlock *Block(qint64 id) const { return dynamic_cast<CBlock *>(m_simulation->GetItem(id, -1)); }
    QList<CBoundarySurfaceSelectable *> Surfaces(qint64 viewerId, qint64 itemId) const;

    CBlockTestHost m_host;
    QList<qint64> m_viewers;
    // The simulation of the running test. It is not owned here and is null between tests.
    CScriptedPlot3DSimulation *m_simulation = nullptr;
    // Holds the boundary files and deletes them together with the test object.
    QTemporaryDir m_dir;
};

namespace
{
// A line gives the type, the grid number and the ranges in I, J and K, where $ stands for the end
// of the block. Grid 1 is the block with file index 0. On a 10 x 20 x 30 block the first line
// covers I 1 to 1, J 1 to 20 and K 1 to 30. Lines four and five cannot be placed: one asks for
// grid 3, the other for I = 11 of 10.
const QByteArray kFile("FVBND 1 4\ninlet\nwall\nBOUNDARIES\n"
                       "1 1 1 1 1 $ 1 $ ## inlet on I-min of the first block\n"
                       "2 1 1 $ 1 $ 1 1 F -1\n"
                       "2 2 1 $ 4 4 1 $\n"
                       "2 3 1 1 1 $ 1 $\n"
                       "2 1 1 11 1 $ 1 $\n");

// The whole I-min face of a 10 x 20 x 30 block.
SBoundaryFace IMinFace()
{
    SBoundaryFace face;
    face.imin = face.imax = face.jmin = face.kmin = 1;
    // The upper bounds have to agree with the 10 x 20 x 30 blocks the callers add.
    face.jmax = 20, face.kmax = 30, face.isFace = true, face.face = 0;
    return face;
}
} // namespace

void TestPlot3DSimulationBoundary::initTestCase()
{
    DocumentHost::Install(&m_host);
    CBlock::InstallSelectableMaker(&m_host);
}

void TestPlot3DSimulationBoundary::cleanupTestCase()
{
    CBlock::InstallSelectableMaker(nullptr);
}

// Removes the viewers from the shared manager, then destroys whatever that queued for deletion, as
// no event loop runs between tests.
void TestPlot3DSimulationBoundary::cleanup()
{
    for (qint64 viewer : qAsConst(m_viewers))
        CSimulationManager::Instance()->RemoveViewer(viewer);
    m_viewers.clear();
    // The pointer must not outlive the viewers' removal, after which the simulation may be gone.
    m_simulation = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Needs at least one viewer: the first goes along with AddSimulation, the others are linked by the
// id it returns. A second call in one test would redirect Block and Surfaces to the new
// simulation.
CScriptedPlot3DSimulation *TestPlot3DSimulationBoundary::Register(const QList<qint64> &viewers)
{
    m_simulation = new CScriptedPlot3DSimulation(1);
    CSimulationManager *manager = CSimulationManager::Instance();
    const qint64 id = manager->AddSimulation(m_simulation, viewers.first());
    for (int n = 1; n < viewers.size(); ++n)
        manager->AddSimulationToViewer(id, viewers[n], -1);
    m_viewers += viewers;
    return m_simulation;
}

// Gives an empty path if the file cannot be opened or is written short; tests that expect faces
// then fail on their number. The file is closed on return, so the reader finds all bytes.
QString TestPlot3DSimulationBoundary::Write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

QList<CBoundarySurfaceSelectable *> TestPlot3DSimulationBoundary::Surfaces(qint64 viewerId, qint64 itemId) const
{
    // Keeps the host's order, which applyFiles relies on when it takes the inlet as the first
    // surface and the wall as the second.
    QList<CBoundarySurfaceSelectable *> found;
    for (ISelectable *s :
         m_host.GetSelectablesOfSubItem(viewerId, m_simulation->GetSimulationId(), itemId, CBlock::kBoundaryMask)) {
        // The mask selects the sub-items and the cast makes sure of their class.
        if (auto *surface = dynamic_cast<CBoundarySurfaceSelectable *>(s))
            found.append(surface);
    }
    return found;
}

void TestPlot3DSimulationBoundary::applyFiles()
{
    Register({71, 72});
    const qint64 first = m_simulation->AddBlock(0, IVector3D(10, 20, 30));
    const qint64 second = m_simulation->AddBlock(1, IVector3D(3, 4, 5));
    // Grid number 3 names no block; the last face reaches past its block.
    const QString path = Write(QStringLiteral("case.fvbnd"), kFile);
    // The header is malformed. It stands first in the list, so the good file after it shows that
    // one bad file does not stop the rest.
    const QString broken = Write(QStringLiteral("broken.fvbnd"), "FVBND 1 x\n");
    // The main selectables come first, because boundary surfaces are only built for a block that
    // has one in the viewer.
    for (qint64 viewer : {71, 72})
        Block(first)->CreateSelectables(viewer), Block(second)->CreateSelectables(viewer);
    // Inlet and wall on the first block and wall on the second make three. Faces are counted once,
    // not per viewer, or two viewers would give six.
    QCOMPARE(m_simulation->ApplyBoundaryFiles({broken, path}), qint64(3));

    const QList<SBoundaryFace> &faces = Block(first)->GetBoundaryFaces();
    // Three lines name this block, but the one at I = 11 is left out.
    QCOMPARE(faces.size(), 2);
    QCOMPARE(faces.at(0).name, QStringLiteral("inlet"));
    QCOMPARE(faces.at(0).face, 0);
    // The $ of the file has become the real size of the block.
    QCOMPARE(faces.at(0).jmax, qint64(20));
    QCOMPARE(faces.at(0).kmax, qint64(30));
    QCOMPARE(faces.at(1).name, QStringLiteral("wall"));
    // The K range 1 to 1 is the K-min face, number 4.
    QCOMPARE(faces.at(1).face, 4);
    // Taken from the end of the line, where F leaves the normal unflipped and -1 is the side.
    QCOMPARE(faces.at(1).side, qint64(-1));
    QVERIFY(!faces.at(1).flipNormal);
    QCOMPARE(Block(second)->GetBoundaryFaces().size(), 1);
    // J = 4 is the last layer of a 3 x 4 x 5 block, so the plane is the J-max face, number 3.
    QCOMPARE(Block(second)->GetBoundaryFaces().first().face, 3);

    for (qint64 viewer : {71, 72}) {
        const QList<CBoundarySurfaceSelectable *> surfaces = Surfaces(viewer, first);
        QCOMPARE(surfaces.size(), 2);
        ISelectable *main = Block(first)->GetSelectable(viewer);
        for (CBoundarySurfaceSelectable *s : surfaces) {
            QCOMPARE(s->GetMask(), qint64(128));
            QCOMPARE(s->GetParent(), main);
            QVERIFY(s->IsSubItem());
            // The link runs one way: the surface knows its parent, but the parent does not list it
            // among its children.
            QVERIFY(!main->GetChildren().contains(s));
        }
        QCOMPARE(surfaces.at(0)->GetName(), QStringLiteral("inlet"));
        QCOMPARE(surfaces.at(0)->GetFaceNumber(), qint64(0));
        QCOMPARE(surfaces.at(0)->GetRangeEnd(), IVector3D(1, 20, 30));
        // Direction 2 is K, so z is the coordinate that places the plane.
        QCOMPARE(surfaces.at(1)->GetDirection(), 2);
        QCOMPARE(surfaces.at(1)->GetPositions().z, qint64(1));
        const QList<CBoundarySurfaceSelectable *> others = Surfaces(viewer, second);
        QCOMPARE(others.size(), 1);
        QCOMPARE(others.first()->GetFaceNumber(), qint64(3));
        QCOMPARE(others.first()->GetPositions().y, qint64(4));
    }
}

void TestPlot3DSimulationBoundary::applyTwiceAddsNothing()
{
    Register({73});
    const qint64 first = m_simulation->AddBlock(0, IVector3D(10, 20, 30));
    Block(first)->CreateSelectables(73);
    const QString path = Write(QStringLiteral("twice.fvbnd"), kFile);
    // The same path twice in one call, then a second import.
    QCOMPARE(m_simulation->ApplyBoundaryFiles({path, path}), qint64(2));
    // The return value counts new faces only, and all of these are already listed.
    QCOMPARE(m_simulation->ApplyBoundaryFiles({path}), qint64(0));
    QCOMPARE(Block(first)->GetBoundaryFaces().size(), 2);
    QCOMPARE(Surfaces(73, first).size(), 2);
    // Unifying copies the list and makes the selectables again.
    m_simulation->AddBlock(0, IVector3D(10, 20, 30));
    // The twin has the same size and file index as the first block, and as the newest it is last
    // in the list.
    const qint64 twin = m_simulation->GetItemIdsOfKind(0).last();
    // The list goes to the twin and back again. Loading replaces what is there; appending would
    // leave the first block with four faces.
    Block(twin)->LoadExtraData(Block(first));
    Block(first)->LoadExtraData(Block(twin));
    // -1 stands for all viewers. The first block already has surfaces from before and must still
    // end up with two.
    Block(first)->CreateSelectables(-1);
    Block(twin)->CreateSelectables(-1);
    QCOMPARE(Surfaces(73, first).size(), 2);
    QCOMPARE(Surfaces(73, twin).size(), 2);
}

// A plane within the block has no face number and gets -1, while one on the last layer is
// recognised as a face.
void TestPlot3DSimulationBoundary::interiorPlane_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("direction");
    QTest::addColumn<IVector3D>("position");
    QTest::addColumn<qint64>("face");

    QTest::newRow("i = 5 of 10") << QByteArray("1 1 5 5 1 $ 1 $") << 0 << IVector3D(5, 1, 1) << qint64(-1);
    QTest::newRow("j = 7 of 20") << QByteArray("1 1 1 $ 7 7 1 $") << 1 << IVector3D(1, 7, 1) << qint64(-1);
    // The line has the same form as the first row's, but I = 10 is the end of the block, so it
    // becomes face 1.
    QTest::newRow("i = 10 of 10") << QByteArray("1 1 10 10 1 $ 1 $") << 0 << IVector3D(10, 1, 1) << qint64(1);
}

void TestPlot3DSimulationBoundary::interiorPlane()
{
    QFETCH(QByteArray, line);
    Register({74});
    const qint64 first = m_simulation->AddBlock(0, IVector3D(10, 20, 30));
    Block(first)->CreateSelectables(74);
    // All rows write to the same name; opening for writing empties the file first.
    const QString path = Write(QStringLiteral("interior.fvbnd"), "FVBND 1 4\ncut\nBOUNDARIES\n" + line + "\n");
    // A plane inside the block is accepted and counted like an outer face.
    QCOMPARE(m_simulation->ApplyBoundaryFiles({path}), qint64(1));
    const QList<CBoundarySurfaceSelectable *> surfaces = Surfaces(74, first);
    QCOMPARE(surfaces.size(), 1);
    // QTEST fetches the expected column itself, so these three need no QFETCH.
    QTEST(surfaces.first()->GetDirection(), "direction");
    QTEST(surfaces.first()->GetPositions(), "position");
    QTEST(surfaces.first()->GetFaceNumber(), "face");
}

void TestPlot3DSimulationBoundary::builtOncePerViewer()
{
    Register({75});
    const qint64 first = m_simulation->AddBlock(0, IVector3D(10, 20, 30));
    CBlock *block = Block(first);
    SBoundaryFace face = IMinFace();
    QVERIFY(block->AppendBoundaryFace(face));
    // An equal face is refused, which is what keeps repeated imports from adding anything.
    QVERIFY(!block->AppendBoundaryFace(face));
    // Without the block's main selectable nothing is built yet.
    block->CreateBoundarySurfaces(75);
    QCOMPARE(Surfaces(75, first).size(), 0);
    // Making the block's selectables also builds the surfaces of faces listed earlier.
    block->CreateSelectables(75);
    QCOMPARE(Surfaces(75, first).size(), 1);
    // Kept to prove below that the surface is still the same object; the count alone would also
    // fit one that was deleted and made anew.
    const ISelectable *built = Surfaces(75, first).first();
    block->CreateBoundarySurfaces(75);
    block->CreateBoundarySurfaces(-1);
    block->CreateSelectables(75);
    QCOMPARE(Surfaces(75, first).size(), 1);
    QCOMPARE(Surfaces(75, first).first(), built);
}

void TestPlot3DSimulationBoundary::replacedListRebuilds()
{
    Register({76});
    const qint64 first = m_simulation->AddBlock(0, IVector3D(10, 20, 30));
    // The same size as the first block, so the face list can pass from one to the other and still
    // fit.
    const qint64 second = m_simulation->AddBlock(1, IVector3D(10, 20, 30));
    Block(first)->CreateSelectables(76);
    Block(second)->CreateSelectables(76);
    QCOMPARE(m_simulation->ApplyBoundaryFiles({Write(QStringLiteral("replace.fvbnd"), kFile)}), qint64(3));
    QCOMPARE(Surfaces(76, first).size(), 2);
    QCOMPARE(Surfaces(76, second).size(), 1);
    // The second block's list replaces the first's; an item of another
    // kind leaves it alone.
    QVERIFY(Block(first)->LoadExtraData(Block(second)));
    QCOMPARE(Block(first)->GetBoundaryFaces(), Block(second)->GetBoundaryFaces());
    // A plain item carries no faces. Loading from it succeeds and must not empty the list.
    CItem plain;
    QVERIFY(Block(first)->LoadExtraData(&plain));
    QCOMPARE(Block(first)->GetBoundaryFaces().size(), 1);
    // The host's surfaces are compared only after this call, which brings them into line with the
    // new list: two go and one is made.
    Block(first)->CreateSelectables(-1);
    const QList<CBoundarySurfaceSelectable *> surfaces = Surfaces(76, first);
    QCOMPARE(surfaces.size(), 1);
    // J = 4 comes from the second block's list, so the one left is not an old surface of the
    // first.
    QCOMPARE(surfaces.first()->GetPositions().y, qint64(4));
    // An emptied list leaves no surface behind.
    Block(first)->SetBoundaryFaces(QList<SBoundaryFace>());
    Block(first)->CreateSelectables(76);
    QCOMPARE(Surfaces(76, first).size(), 0);
}

// Column 0 shows the name, else the label, else the surface's own text. Column 1 shows the detail
// only when there is a label, otherwise the direction.
void TestPlot3DSimulationBoundary::texts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("column0");
    QTest::addColumn<QString>("column1");
    QTest::addColumn<bool>("named");

    // The test sets the detail to farfield in every row, yet without a label column 1 stays at I.
    QTest::newRow("named") << "inlet" << QString() << "inlet" << "I" << true;
    QTest::newRow("unnamed") << QString() << QString() << QString() << "I" << false;
    QTest::newRow("labelled") << QString() << "BC 4" << "BC 4" << "farfield" << false;
    // The name wins over the label in column 0, but the label still brings the detail into column
    // 1.
    QTest::newRow("named and labelled") << "wall" << "BC 5" << "wall" << "farfield" << true;
}

void TestPlot3DSimulationBoundary::texts()
{
    QFETCH(QString, name);
    QFETCH(QString, label);
    QFETCH(bool, named);
    Register({77});
    const qint64 first = m_simulation->AddBlock(0, IVector3D(10, 20, 30));
    CBlock *block = Block(first);
    block->SetNamePart(QStringLiteral("Block 1"), 0);
    block->CreateSelectables(77);
    SBoundaryFace face = IMinFace();
    face.name = name, face.label = label, face.detail = QStringLiteral("farfield");
    // The block already has its selectables, so the surfaces for the new list have to be asked for
    // separately.
    block->SetBoundaryFaces({face});
    block->CreateBoundarySurfaces(-1);
    const QList<CBoundarySurfaceSelectable *> surfaces = Surfaces(77, first);
    QCOMPARE(surfaces.size(), 1);
    CBoundarySurfaceSelectable *surface = surfaces.first();
    // The qualified call skips the override and gives the plain surface text, on which the
    // expected string is built.
    const QString own = surface->CSurfaceSelectable::GetStatusbarString();
    QVERIFY(!own.isEmpty());
    // Only a name adds the prefix; a label alone leaves the text as it was.
    QCOMPARE(surface->GetStatusbarString(),
             named ? QStringLiteral("Boundary '%1' \u2014 %2").arg(name, own) : own);
    QFETCH(QString, column0);
    // An empty expectation means that the base class text shows through.
    QCOMPARE(surface->GetColumnText(0),
             column0.isEmpty() ? surface->CSurfaceSelectable::GetColumnText(0) : column0);
    QTEST(surface->GetColumnText(1), "column1");
    QCOMPARE(surface->GetColumnText(2), surface->CSurfaceSelectable::GetColumnText(2));
}

void TestPlot3DSimulationBoundary::display_data()
{
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("is2D");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("displayType");

    QTest::newRow("shaded") << true << false << true << 2;
    QTest::newRow("2-D wireframe") << true << true << true << 1;
    // The -1 is no display type; it tells the test to leave that check out for a hidden surface.
    QTest::newRow("hidden") << false << false << false << -1;
}

void TestPlot3DSimulationBoundary::display()
{
    QFETCH(bool, visible);
    QFETCH(bool, is2D);
    QFETCH(int, displayType);
    Register({78});
    const qint64 first = m_simulation->AddBlock(0, IVector3D(10, 20, 1));
    CBlock *block = Block(first);
    block->SetBool(QStringLiteral("Is2D"), is2D, false);
    block->CreateSelectables(78);
    SBoundaryFace face;
    face.imin = face.jmin = face.kmin = face.kmax = 1;
    face.imax = 10, face.jmax = 20, face.isFace = true, face.face = 4;
    face.visible = visible;
    block->SetBoundaryFaces({face});
    block->CreateBoundarySurfaces(78);
    const QList<CBoundarySurfaceSelectable *> surfaces = Surfaces(78, first);
    QCOMPARE(surfaces.size(), 1);
    QTEST(surfaces.first()->IsVisible(false), "shown");
    // Skipped for the hidden row, where only the visibility counts.
    if (displayType >= 0)
        QCOMPARE(surfaces.first()->GetDisplayType(), displayType);
}

void TestPlot3DSimulationBoundary::withoutBlocks()
{
    Register({79});
    const QString path = Write(QStringLiteral("none.fvbnd"), kFile);
    // The file is sound, but no block answers to its grid numbers, so nothing is added.
    QCOMPARE(m_simulation->ApplyBoundaryFiles({path}), qint64(0));
    QCOMPARE(m_simulation->ApplyBoundaryFiles({}), qint64(0));
    // A block without a file index takes no face.
    m_simulation->CreateItem(0, -1, false, -1, -1, 0);
    // The lowest grid number in the file means index 0, so a block made with -1 is never matched.
    QCOMPARE(m_simulation->ApplyBoundaryFiles({path}), qint64(0));
}

// Supplies main, and the moc output has to follow because the test class is declared in this
// source file.
QTEST_MAIN(TestPlot3DSimulationBoundary)
#include "tst_plot3dsimulationboundary.moc"
