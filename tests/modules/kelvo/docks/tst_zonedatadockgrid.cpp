// The zone dock's tools on the Kelvo docks bench, with the real grid
// manager and readers on PLOT3D files written for the test: another block
// for the first shown zone (ranges clamped, one undo step that brings the
// old grid back, links checked again), files that are no grid, and the copy
// of another zone's settings.

#include "zonedockfixture.h"

#include "../../../ui/listdialogdriver.h"

#include "grid/gridmanager.h"
#include "modules/kelvo/items/forcing.h"
#include "ui/dialogs/dialogregistration.h"

#include <QDialog>
#include <QFile>

#include <sys/stat.h>

namespace
{
// Writes one block per entry of "blocks", each entry being the block's size in I, J and K. Gives
// the full path, or an empty string when the file could not be written. Writing again under the
// same name replaces the content, which the tests with rewritten files build on.
QString ZoneGridFile(const QTemporaryDir &dir, const QString &name, const QVector<IVector3D> &blocks)
{
    QVector<SP3dBlock> made;
    // Each block gets a seed of its own, 40, 41 and 42 for three blocks, and the count starts over
    // with every call.
    unsigned seed = 40;
    for (const IVector3D &b : blocks)
        made.append(MakeP3dBlock(b.x, b.y, b.z, seed++));
    SP3dVariant variant;
    variant.marker = 4;
    const QString path = dir.filePath(name);
    return WriteBytes(path, BuildPlot3D(variant, made)) ? path : QString();
}

// Asks the grid manager itself, so the answer does not depend on what the zone says about its
// grid.
bool ZoneGridRegistered(qint64 simulationId, qint64 zoneId, qint64 key)
{
    IGrid *grid = CGridManager::Instance()->GetGrid(simulationId, zoneId, key, -1.0);
    if (!grid)
        return false;
    // The grid was fetched just for the question, so it is given up again before answering.
    grid->Dispose();
    return true;
}

// Builds the key for the first output and its first data entry, so both must exist before the
// call. With the ids 3 and 7 and the name "IJKMax" it gives "Output.3.Data.7.IJKMax".
QString ZoneOutputKey(const CSolver &solver, const char *name)
{
    return QStringLiteral("Output.%1.Data.%2.%3")
        .arg(solver.GetOutputId(0))
        .arg(solver.GetOutputDataId(0, 0))
        .arg(QLatin1String(name));
}
} // namespace

// Each test follows one pattern: open zones, queue the answers to the coming questions, start the
// dock's tool, then compare zones, registered grids and undo steps. The answers must be queued
// first, because the tool runs to its end inside the call. The bench is new for each test and data
// row, while the grid files stay in one directory for the whole run.
class TestZoneDataDockGrid : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void blockOfThree();
    void singleBlockAndTheSameAgain();
    void rangesClamped();
    void onlyTheFirstZone();
    void badFiles_data();
    void badFiles();
    void cancelled_data();
    void cancelled();
    void blockGoneAfterTheChoice();
    void rewrittenFileReadAgain();
    void linksCheckedAgain_data();
    void linksCheckedAgain();
    void copy();
    void copyWithoutOtherZones();

private:
    // Queues the answer of the file question and a pick of the block rows.
    void QueueBlockPick(int row, QStringList *offered = nullptr);
    // The slot is started by its name. Dock and test share a thread, so the call returns after the
    // tool is done, and results can be checked on the next line.
    void ChangeGrid() { QMetaObject::invokeMethod(m_bench->dock, "on_m_pChangeGridB_clicked"); }
    CScriptedDialogRunner &Runner() { return m_bench->bench->Runner(); }
    CScriptedPromptService &Prompts() { return m_bench->bench->Prompts(); }
    // Counts the undo steps and undoes nothing; undoing goes through Simulation()->Undo().
    int Undo() const { return m_bench->bench->UndoCount(); }

    QTemporaryDir m_settingsDir;
    // Shared by all tests, so each uses file names of its own unless it means to overwrite a file.
    QTemporaryDir m_dir;
    std::unique_ptr<CZoneDockBench> m_bench;
};

void TestZoneDataDockGrid::initTestCase()
{
    QVERIFY(CKelvoDocksBench::PrepareProcess(m_settingsDir));
    QVERIFY(m_dir.isValid());
    // Needed once per process, before a test lets the dock bring up a list dialog.
    UiDialogRegistration::RegisterDialogs();
}

void TestZoneDataDockGrid::init()
{
    m_bench = std::make_unique<CZoneDockBench>();
    QVERIFY(m_bench->IsValid());
    // Loads both grids in advance, so that the tests start with the old grid registered and can
    // see it go.
    m_bench->Zone(m_bench->Wing())->ResolveGrid();
    m_bench->Zone(m_bench->Flap())->ResolveGrid();
}

void TestZoneDataDockGrid::cleanup()
{
    m_bench.reset();
}

void TestZoneDataDockGrid::QueueBlockPick(int row, QStringList *offered)
{
    // "offered" is kept as a pointer and filled later, when the dialog runs, so the caller's list
    // must outlive ChangeGrid(). The row is counted from 0 and may not be needed by the caller's
    // checks of the offered rows.
    Runner().QueueDialog([row, offered](QDialog &dialog) {
        if (offered)
            *offered = ListDialogDriver::Column(dialog);
        ListDialogDriver::Pick(dialog, {row});
        ListDialogDriver::PressOK(dialog);
        // The returned number is the dialog's result, so it has to match the button pressed above.
        return int(QDialog::Accepted);
    });
}

void TestZoneDataDockGrid::blockOfThree()
{
    // Three blocks of different sizes, so that the size alone tells which one was taken.
    const QString path = ZoneGridFile(m_dir, QStringLiteral("three.x"), {{4, 3, 2}, {5, 4, 3}, {2, 2, 2}});
    QVERIFY(!path.isEmpty());
    const qint64 simulationId = m_bench->bench->SimulationId();
    const qint64 wingId = m_bench->Wing();
    CZone *wing = m_bench->Zone(wingId);
    // Path and key are kept as copies, to be compared again after the undo.
    const QString oldPath = wing->GetGridAbsoluteFileName();
    const qint64 oldKey = wing->GetSecondaryKey();
    QVERIFY(ZoneGridRegistered(simulationId, wingId, oldKey));
    QVERIFY(m_bench->Open({wingId}));

    Prompts().QueueFiles({path});
    QStringList offered;
    // Row 1 is the second block, 5 x 4 x 3.
    QueueBlockPick(1, &offered);
    ChangeGrid();
    // The list numbers the blocks from 1, while the stored file index counts from 0: the row "2 .
    // 5 x 4 x 3" ends up as Grid.FileIndex 1.
    QCOMPARE(offered, (QStringList{"1 . 4 x 3 x 2", "2 . 5 x 4 x 3", "3 . 2 x 2 x 2"}));
    wing = m_bench->Zone(wingId);
    QCOMPARE(wing->GetGridAbsoluteFileName(), path);
    QCOMPARE(wing->GetInt64(QStringLiteral("Grid.FileIndex"), -1), qint64(1));
    QCOMPARE(wing->GetDimensions(), IVector3D(5, 4, 3));
    QCOMPARE(wing->GetDescription(), QStringLiteral("(5 x 4 x 3)"));
    // The new grid gets the next key, so it is not confused with the old one under the same zone.
    // The two checks below see that exactly one of the two keys is registered.
    QCOMPARE(wing->GetSecondaryKey(), oldKey + 1);
    QVERIFY(ZoneGridRegistered(simulationId, wingId, oldKey + 1));
    QVERIFY(!ZoneGridRegistered(simulationId, wingId, oldKey));
    QCOMPARE(Undo(), 1);
    // The refresh shows the new path.
    m_bench->dock->show();
    m_bench->dock->SlotRefreshAll();
    QCOMPARE(m_bench->Find<QLineEdit>("m_pGridPathE")->text(), path);

    m_bench->Simulation()->Undo();
    // The zone is fetched by its id again after the undo, so the test does not lean on a pointer
    // taken before it.
    wing = m_bench->Zone(wingId);
    QVERIFY(wing);
    QCOMPARE(wing->GetGridAbsoluteFileName(), oldPath);
    QCOMPARE(wing->GetGridFileIndex(), qint64(0));
    QCOMPARE(wing->GetDimensions(), IVector3D(3, 4, 2));
    // The key goes back to the old number and does not climb further, and the registered grid
    // changes back with it.
    QCOMPARE(wing->GetSecondaryKey(), oldKey);
    QVERIFY(ZoneGridRegistered(simulationId, wingId, oldKey));
    QVERIFY(!ZoneGridRegistered(simulationId, wingId, oldKey + 1));
    // 24 points, the old 3 x 4 x 2 block again and not the 60 of the new one.
    QCOMPARE(wing->GetPointCount(), qint64(3 * 4 * 2));
    // The dock still shows the zone, now with its old file.
    QCOMPARE(m_bench->dock->GetZoneIds(), (QVector<qint64>{wingId}));
    m_bench->dock->SlotRefreshAll();
    QCOMPARE(m_bench->Find<QLineEdit>("m_pGridPathE")->text(), oldPath);
}

void TestZoneDataDockGrid::singleBlockAndTheSameAgain()
{
    const QString path = ZoneGridFile(m_dir, QStringLiteral("one.x"), {{6, 2, 2}});
    const qint64 simulationId = m_bench->bench->SimulationId();
    const qint64 wingId = m_bench->Wing();
    const qint64 oldKey = m_bench->Zone(wingId)->GetSecondaryKey();
    QVERIFY(m_bench->Open({wingId}));
    // The second round picks the file already in use. It must not be skipped as unchanged: the key
    // rises again and another step is added.
    for (int round = 1; round <= 2; ++round) {
        Prompts().QueueFiles({path});
        ChangeGrid();
        const CZone *wing = m_bench->Zone(wingId);
        QCOMPARE(wing->GetGridFileIndex(), qint64(0));
        QCOMPARE(wing->GetDimensions(), IVector3D(6, 2, 2));
        QCOMPARE(wing->GetSecondaryKey(), oldKey + round);
        QVERIFY(ZoneGridRegistered(simulationId, wingId, oldKey + round));
        // Checks the key of the round before: the original one in round 1, and the one made by
        // round 1 in round 2.
        QVERIFY(!ZoneGridRegistered(simulationId, wingId, oldKey + round - 1));
    }
    // With a single block there is nothing to choose, so no list may have been shown.
    QVERIFY(Runner().Transcript().isEmpty());
    QCOMPARE(Undo(), 2);
}

void TestZoneDataDockGrid::rangesClamped()
{
    const qint64 wingId = m_bench->Wing();
    const qint64 flapId = m_bench->Flap();
    CKelvoSimulation *simulation = m_bench->Simulation();
    // Gives the second forcing a partner other than the wing, so that it has no side on the
    // changed zone.
    const qint64 thirdId = m_bench->AddZoneLikeWing(QStringLiteral("Third"));
    CZone *wing = m_bench->Zone(wingId);
    const qint64 bc = m_bench->bench->Items().bc;
    const qint64 envelope = m_bench->bench->Items().envelope;
    // The wing is 3 x 4 x 2 and will become 2 x 2 x 2. The end (3, 4, 2) must shrink to (2, 2, 2),
    // while the start (1, 1, 2) already fits and stays.
    wing->SetBCRange(bc, IVector3D(1, 1, 2), IVector3D(3, 4, 2));
    wing->SetEnvelopeRange(envelope, IVector3D(1, 1, 1), IVector3D(3, 4, 2));

    auto *touching = m_bench->bench->Item<CForcing>(m_bench->bench->Items().forcing);
    // Only side 0 lies on the wing. Its end (3, 4, 1) becomes (2, 2, 1): K stays 1, because a
    // range is cut to the new size and not stretched to it. Side 1 on the flap must keep its (2,
    // 3, 2).
    touching->SetZone(0, wingId, 4, IVector3D(1, 1, 1), IVector3D(3, 4, 1));
    touching->SetZone(1, flapId, 5, IVector3D(1, 1, 2), IVector3D(2, 3, 2));
    const qint64 otherId = simulation->CreateItem(CKelvoItem::kForcingKind, -1, true, -1, -1, 0);
    auto *other = m_bench->bench->Item<CForcing>(otherId);
    other->SetZone(0, flapId, 4, IVector3D(1, 1, 1), IVector3D(2, 3, 1));
    other->SetZone(1, thirdId, 5, IVector3D(1, 1, 2), IVector3D(3, 4, 2));
    // The saved bytes cover the whole item, so any touch on the forcing between the other two
    // zones would show.
    const QByteArray otherBefore = other->Save();

    CSolver &solver = simulation->GetSolver();
    solver.AddOutput(true);
    solver.AddOutputData(0);
    // Ties the output range to the wing. The range is kept in the solver and not in the zone, and
    // still has to follow the new size.
    solver.SetInt64(ZoneOutputKey(solver, "ScopeId"), wingId, -1);
    solver.SetIVector3D(ZoneOutputKey(solver, "IJKMax"), IVector3D(3, 4, 2), IVector3D(1, 1, 1));

    QVERIFY(m_bench->Open({wingId}));
    Prompts().QueueFiles({ZoneGridFile(m_dir, QStringLiteral("small.x"), {{2, 2, 2}})});
    ChangeGrid();

    wing = m_bench->Zone(wingId);
    QCOMPARE(wing->GetBCEnd(bc), IVector3D(2, 2, 2));
    QCOMPARE(wing->GetBCStart(bc), IVector3D(1, 1, 2));
    QCOMPARE(wing->GetEnvelopeEnd(envelope), IVector3D(2, 2, 2));
    QCOMPARE(touching->GetIVector3D(QStringLiteral("Zone.0.IJKMax"), IVector3D()), IVector3D(2, 2, 1));
    QCOMPARE(touching->GetIVector3D(QStringLiteral("Zone.1.IJKMax"), IVector3D()), IVector3D(2, 3, 2));
    QCOMPARE(other->Save(), otherBefore);
    QCOMPARE(solver.GetIVector3D(ZoneOutputKey(solver, "IJKMax"), IVector3D()), IVector3D(2, 2, 2));
    // Zone, forcing and solver were all adjusted, and it still counts as one step.
    QCOMPARE(Undo(), 1);
}

void TestZoneDataDockGrid::onlyTheFirstZone()
{
    const CZone *flap = m_bench->Zone(m_bench->Flap());
    // The flap is shown too, but the tool works on the first shown zone; comparing the saved bytes
    // proves that nothing in the second one moved.
    const QByteArray flapBefore = flap->Save();
    QVERIFY(m_bench->Open({m_bench->Wing(), m_bench->Flap()}));
    Prompts().QueueFiles({ZoneGridFile(m_dir, QStringLiteral("first.x"), {{7, 2, 2}})});
    ChangeGrid();
    QCOMPARE(m_bench->Zone(m_bench->Wing())->GetDimensions(), IVector3D(7, 2, 2));
    QCOMPARE(m_bench->Zone(m_bench->Flap())->Save(), flapBefore);
}

void TestZoneDataDockGrid::badFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("text") << "text";
    QTest::newRow("truncated") << "truncated";
    // Opening a named pipe for reading waits until someone writes to it, so a reader that simply
    // opened it would hang the test here.
    QTest::newRow("fifo") << "fifo";
    QTest::newRow("directory") << "directory";
    // Huge by its size but nearly empty on a disk that supports holes, so a reader that trusts the
    // size and loads it all would show.
    QTest::newRow("sparse 10 GB") << "sparse";
    QTest::newRow("empty") << "empty";
}

void TestZoneDataDockGrid::badFiles()
{
    QFETCH(QString, kind);
    const QString path = m_dir.filePath(QStringLiteral("bad-") + kind);
    if (kind == QLatin1String("text")) {
        QVERIFY(WriteBytes(path, "no grid here\njust words\n"));
    } else if (kind == QLatin1String("truncated")) {
        const QString whole = ZoneGridFile(m_dir, QStringLiteral("whole.x"), {{4, 3, 2}, {5, 4, 3}});
        // The first 30 bytes of a valid file with two blocks: it begins like a grid but ends long
        // before its points do.
        QFile file(whole);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(WriteBytes(path, file.read(30)));
    } else if (kind == QLatin1String("fifo")) {
        // Zero means that the pipe was made. The call needs a POSIX system.
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("directory")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("sparse")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Growing the file by resize() writes no data, so the 10 GB cost next to no time or space.
        QVERIFY(file.resize(qint64(10) * 1024 * 1024 * 1024));
    } else {
        QVERIFY(WriteBytes(path, QByteArray()));
    }
    const QByteArray before = m_bench->bench->SavedBytes();
    QVERIFY(m_bench->Open({m_bench->Wing()}));
    // Leaves just the questions and messages of this one change for the search below.
    Prompts().ClearTranscript();
    Prompts().QueueFiles({path});
    ChangeGrid();
    QCOMPARE(m_bench->bench->SavedBytes(), before);
    QCOMPARE(Undo(), 0);
    bool reported = false;
    // The transcript holds the file question as well, so the message is searched for instead of
    // expected at a fixed place.
    for (const CScriptedPromptService::SAsked &asked : Prompts().Transcript()) {
        reported = reported || (asked.title == QLatin1String("Grid File Error") &&
                                asked.text == QLatin1String("The selected file is not valid grid file"));
    }
    QVERIFY(reported);
    // A refused file must not get as far as the list of blocks.
    QVERIFY(Runner().Transcript().isEmpty());
}

void TestZoneDataDockGrid::cancelled_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("file question") << "file";
    QTest::newRow("block choice") << "block";
}

void TestZoneDataDockGrid::cancelled()
{
    QFETCH(QString, step);
    // Two blocks, because a file with one would never ask for a block and the second row would
    // have nothing to cancel.
    const QString path = ZoneGridFile(m_dir, QStringLiteral("pick.x"), {{4, 3, 2}, {5, 4, 3}});
    const QByteArray before = m_bench->bench->SavedBytes();
    QVERIFY(m_bench->Open({m_bench->Wing()}));
    // An empty list of files is the answer of a cancelled file question.
    Prompts().QueueFiles(step == QLatin1String("file") ? QStringList() : QStringList{path});
    Runner().QueueDialog([](QDialog &dialog) {
        ListDialogDriver::PressCancel(dialog);
        return int(QDialog::Rejected);
    });
    ChangeGrid();
    // Cancelling at either question leaves the saved simulation the same byte for byte.
    QCOMPARE(m_bench->bench->SavedBytes(), before);
    QCOMPARE(Undo(), 0);
}

void TestZoneDataDockGrid::blockGoneAfterTheChoice()
{
    const QString path = ZoneGridFile(m_dir, QStringLiteral("shrinking.x"), {{4, 3, 2}, {5, 4, 3}, {2, 2, 2}});
    const QByteArray before = m_bench->bench->SavedBytes();
    QVERIFY(m_bench->Open({m_bench->Wing()}));
    Prompts().QueueFiles({path});
    // Runs while the tool waits for the choice, after the list was filled from three blocks. Row 2
    // is the third block, which is gone once the file holds one, so the tool has to check the file
    // again after the choice.
    Runner().QueueDialog([this](QDialog &dialog) {
        // Someone rewrites the file while the list is open.
        ZoneGridFile(m_dir, QStringLiteral("shrinking.x"), {{4, 3, 2}});
        ListDialogDriver::Pick(dialog, {2});
        ListDialogDriver::PressOK(dialog);
        return int(QDialog::Accepted);
    });
    // Clears what was asked so far; the file answer queued above is still used, as the two entries
    // counted below show.
    Prompts().ClearTranscript();
    ChangeGrid();
    QCOMPARE(m_bench->bench->SavedBytes(), before);
    QCOMPARE(Undo(), 0);
    // The file question, then the message.
    QCOMPARE(Prompts().Transcript().size(), 2);
    QCOMPARE(Prompts().Transcript().last().title, QStringLiteral("Grid File Error"));
}

void TestZoneDataDockGrid::rewrittenFileReadAgain()
{
    const QString path = ZoneGridFile(m_dir, QStringLiteral("again.x"), {{4, 3, 2}});
    QVERIFY(m_bench->Open({m_bench->Wing()}));
    Prompts().QueueFiles({path});
    ChangeGrid();
    QCOMPARE(m_bench->Zone(m_bench->Wing())->GetDimensions(), IVector3D(4, 3, 2));
    // The same path with another block in it. Had the first reading been reused, the wing would
    // still measure 4 x 3 x 2 after the second change.
    ZoneGridFile(m_dir, QStringLiteral("again.x"), {{5, 5, 2}});
    Prompts().QueueFiles({path});
    ChangeGrid();
    QCOMPARE(m_bench->Zone(m_bench->Wing())->GetDimensions(), IVector3D(5, 5, 2));
    QCOMPARE(Undo(), 2);
}

void TestZoneDataDockGrid::linksCheckedAgain_data()
{
    // "answer" is the index of the choice given to the link question: 0 gives up the link, 1 makes
    // the settings equal.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("stillLinked");
    QTest::newRow("cancel link") << 0 << false;
    QTest::newRow("unify") << 1 << true;
}

void TestZoneDataDockGrid::linksCheckedAgain()
{
    QFETCH(int, answer);
    QFETCH(bool, stillLinked);
    // The flap is linked and holds another tolerance; the wing, linked too,
    // takes the flap's block and so joins its group.
    CZone *wing = m_bench->Zone(m_bench->Wing());
    CZone *flap = m_bench->Zone(m_bench->Flap());
    wing->SetLinked(true);
    flap->SetLinked(true);
    // Only the flap gets a tolerance. With the wing's missing, the two linked zones differ as soon
    // as they belong to one group, which is what raises the question.
    flap->SetDoubleOption(QStringLiteral("1D"), QStringLiteral("Tolerance"), 0.5, 999999.0);
    QVERIFY(m_bench->Open({m_bench->Wing()}));
    Prompts().QueueFiles({flap->GetGridAbsoluteFileName()});
    Runner().QueueDialog([](QDialog &dialog) {
        ListDialogDriver::Pick(dialog, {1});
        ListDialogDriver::PressOK(dialog);
        return int(QDialog::Accepted);
    });
    SPromptChoiceAnswer choice;
    // The question counts as answered in both rows; only the index makes the difference between
    // them.
    choice.accepted = true;
    choice.index = answer;
    Prompts().QueueChoice(choice);
    ChangeGrid();
    wing = m_bench->Zone(m_bench->Wing());
    QCOMPARE(wing->GetDimensions(), flap->GetDimensions());
    QCOMPARE(wing->IsLinked(), stillLinked);
    // Unified, the two hold one tolerance; the link cancelled, each its own.
    const double tolerance = wing->GetDoubleOption(QStringLiteral("1D"), QStringLiteral("Tolerance"), 999999.0);
    // Compares two yes-or-no answers: whether the tolerances are equal, and whether they should
    // be. With the link cancelled the wing reads the default 999999 against the flap's 0.5, so
    // both sides are false.
    QCOMPARE(tolerance == flap->GetDoubleOption(QStringLiteral("1D"), QStringLiteral("Tolerance"), 999999.0),
             stillLinked);
    // The new grid and the outcome of the link question go into the same step.
    QCOMPARE(Undo(), 1);
}

void TestZoneDataDockGrid::copy()
{
    const qint64 wingId = m_bench->Wing();
    CZone *wing = m_bench->Zone(wingId);
    CZone *flap = m_bench->Zone(m_bench->Flap());
    const qint64 body = m_bench->bench->Items().body;
    // Position and excluded body belong to the wing alone and are set here to see that the copy
    // leaves them in place, along with its name and grid.
    wing->SetPosition(QStringLiteral("Left"));
    wing->SetBool(QStringLiteral("2D.ExclusiveBodies.%1.Data").arg(body), true, false);
    flap->SetDoubleOption(QStringLiteral("1D"), QStringLiteral("Tolerance"), 0.25, 999999.0);
    flap->SetIntOption(QStringLiteral("1D"), QStringLiteral("BCDetect"), 2, 0);
    flap->SetIntOption(QStringLiteral("1D"), QStringLiteral("MultigridLevel"), 3, 0);
    // Gives the flap a boundary condition of its own, so the two lists of ids can be equal at the
    // end only if the copy brought it over.
    const qint64 flapBC = flap->AddBC(1, 1, false);
    flap->SetBCRange(flapBC, IVector3D(1, 1, 1), IVector3D(2, 3, 1));
    const QString gridPath = wing->GetGridAbsoluteFileName();

    // The wing comes first and is therefore the zone copied into. The flap is shown as well and is
    // still offered as a source.
    QVERIFY(m_bench->Open({wingId, m_bench->Flap()}));
    QStringList offered;
    QString title;
    Runner().QueueDialog([&offered, &title](QDialog &dialog) {
        offered = ListDialogDriver::Column(dialog);
        title = dialog.windowTitle();
        // The list has one row, the flap; the zone copied into is not offered.
        ListDialogDriver::Pick(dialog, {0});
        ListDialogDriver::PressOK(dialog);
        return int(QDialog::Accepted);
    });
    QMetaObject::invokeMethod(m_bench->dock, "on_m_pCopyDataB_clicked");
    QCOMPARE(title, QStringLiteral("Copy zones' data"));
    QCOMPARE(offered, QStringList{"Flap"});

    wing = m_bench->Zone(wingId);
    QCOMPARE(wing->GetNamePart(0), QStringLiteral("Wing"));
    QCOMPARE(wing->GetNamePart(1), QStringLiteral("Left"));
    QCOMPARE(wing->GetGridAbsoluteFileName(), gridPath);
    QCOMPARE(wing->GetDimensions(), IVector3D(3, 4, 2));
    // An exclusion set on the wing before the copy must survive it, though the flap has none.
    QVERIFY(wing->GetBool(QStringLiteral("2D.ExclusiveBodies.%1.Data").arg(body), false));
    QCOMPARE(wing->GetDoubleOption(QStringLiteral("1D"), QStringLiteral("Tolerance"), 999999.0), 0.25);
    QCOMPARE(wing->GetIntOption(QStringLiteral("1D"), QStringLiteral("BCDetect"), 0), qint64(2));
    QCOMPARE(wing->GetIntOption(QStringLiteral("1D"), QStringLiteral("MultigridLevel"), 0), qint64(3));
    QCOMPARE(wing->GetBCIds(), flap->GetBCIds());
    QCOMPARE(Undo(), 1);
    // The dock shows what the zones hold now.
    QCOMPARE(m_bench->Find<QLineEdit>("m_pToleranceE")->text(), QStringLiteral("0.25"));
}

void TestZoneDataDockGrid::copyWithoutOtherZones()
{
    CKelvoSimulation *simulation = m_bench->Simulation();
    // Removed outside a BeginChange() and EndChange() pair, so no undo step is recorded and the
    // count can be compared with 0 below.
    simulation->RemoveItem(m_bench->Flap(), -1);
    const QByteArray before = m_bench->bench->SavedBytes();
    QVERIFY(m_bench->Open({m_bench->Wing()}));
    // A filler that the dialog must replace: an empty list at the end then proves that the dialog
    // did run and had no rows.
    QStringList offered{"not run"};
    Runner().QueueDialog([&offered](QDialog &dialog) {
        offered = ListDialogDriver::Column(dialog);
        // OK with nothing picked must behave like a cancel: no change and no step.
        ListDialogDriver::PressOK(dialog);
        return int(QDialog::Accepted);
    });
    QMetaObject::invokeMethod(m_bench->dock, "on_m_pCopyDataB_clicked");
    QVERIFY(offered.isEmpty());
    QCOMPARE(m_bench->bench->SavedBytes(), before);
    QCOMPARE(Undo(), 0);

    // Cancelled: nothing either.
    Runner().QueueDialog([](QDialog &dialog) {
        ListDialogDriver::PressCancel(dialog);
        return int(QDialog::Rejected);
    });
    QMetaObject::invokeMethod(m_bench->dock, "on_m_pCopyDataB_clicked");
    QCOMPARE(Undo(), 0);
}

// The application object made here also serves the list dialogs that the tests drive.
QTEST_MAIN(TestZoneDataDockGrid)
#include "tst_zonedatadockgrid.moc"
