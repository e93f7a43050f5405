// The PLOT3D simulation's record, item factory, bytes, data reference and
// the load of a saved simulation.

#include "plot3dsimulationfixture.h"

#include "core/services/preferences.h"

#include <QDataStream>
#include <QtTest>

#include <memory>

using NameLists = QList<QStringList>;
// The data table of functionVariableNames has a column of this type, and QTest keeps columns as
// meta-types, so the type has to be declared to Qt before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(NameLists)

class TestPlot3DSimulation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // QTest calls this after every test function and after every data row, so no row sees the
    // viewers or the record source of the one before.
    void cleanup();

    void newSimulation();
    void selectionShown_data();
    void selectionShown();
    void functionVariableNames_data();
    void functionVariableNames();
    void freeStreamMach_data();
    void freeStreamMach();
    void createItem();
    void findBlockIdByFileIndex();
    void saveGolden();
    void dataReferenceGolden();
    void referencesDiffer_data();
    void referencesDiffer();
    void cutReferenceNeverMatches();
    void corruptCountNeverMatches();
    void saveThenLoad();
    void loadAsksViewers_data();
    void loadAsksViewers();
    void loadWithoutViewerReloads();
    void loadRefusesBadBytes();

private:
    // A registered simulation shown in the viewers.
    CScriptedPlot3DSimulation *Register(const QList<qint64> &viewers, qint64 moduleId = 1);

    // Serves as both document host and selectable maker. It is a member, so it lives through all
    // tests while others hold its address.
    CBlockTestHost m_host;
    // The ids of all viewers filled by Register since the last cleanup, which removes them from
    // the shared manager.
    QList<qint64> m_viewers;
};

void TestPlot3DSimulation::initTestCase()
{
    // Both installs take a plain pointer to the same host and come before any test makes a block.
    DocumentHost::Install(&m_host);
    CBlock::InstallSelectableMaker(&m_host);
}

void TestPlot3DSimulation::cleanupTestCase()
{
    CBlock::InstallSelectableMaker(nullptr);
}

// The simulation manager and the record source factory are global, so whatever a test put there is
// taken out again. The order is viewers first, then the deletions their removal may have queued,
// then the factory.
void TestPlot3DSimulation::cleanup()
{
    for (qint64 viewer : qAsConst(m_viewers))
        CSimulationManager::Instance()->RemoveViewer(viewer);
    m_viewers.clear();
    // No event loop runs between test functions, so objects given to deleteLater would pile up;
    // this destroys them now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // An empty factory takes the place of any double, so a later test that forgets to install one
    // cannot reach the old one.
    InstallPlot3DRecordSourceFactory(Plot3DRecordSourceFactory());
}

// The list must not be empty, since its first viewer is the one the simulation is added with. The
// manager's id for the simulation then links it to the remaining viewers: for {911, 912} it is
// added with 911 and linked to 912. Tests use the returned pointer without deleting it.
CScriptedPlot3DSimulation *TestPlot3DSimulation::Register(const QList<qint64> &viewers, qint64 moduleId)
{
    auto *simulation = new CScriptedPlot3DSimulation(moduleId);
    CSimulationManager *manager = CSimulationManager::Instance();
    const qint64 id = manager->AddSimulation(simulation, viewers.first());
    // Starts at 1 because AddSimulation has already served viewers[0].
    for (int n = 1; n < viewers.size(); ++n)
        manager->AddSimulationToViewer(id, viewers[n], -1);
    m_viewers += viewers;
    return simulation;
}

void TestPlot3DSimulation::newSimulation()
{
    CPlot3DSimulation simulation;
    QCOMPARE(simulation.GetModuleId(), qint64(1));
    QCOMPARE(simulation.GetName(), QStringLiteral("Plot3D"));
    QVERIFY(simulation.IsReadTransient());
    QVERIFY(!simulation.IsDataInSnapshot());
    QVERIFY(simulation.HasGradientVariables());
    QVERIFY(!simulation.GetIcon().isNull());
    // The module id is 1 unless the constructor is given another.
    CPlot3DSimulation structured(7);
    QCOMPARE(structured.GetModuleId(), qint64(7));
}

// Either preference alone is enough to show both selection and highlight; with both off neither is
// shown.
void TestPlot3DSimulation::selectionShown_data()
{
    QTest::addColumn<bool>("inAnalyze");
    QTest::addColumn<bool>("outline");
    QTest::addColumn<bool>("shown");
    QTest::newRow("neither") << false << false << false;
    QTest::newRow("highlight in analyse") << true << false << true;
    QTest::newRow("outline") << false << true << true;
}

void TestPlot3DSimulation::selectionShown()
{
    QFETCH(bool, inAnalyze);
    QFETCH(bool, outline);
    QFETCH(bool, shown);
    CPreferences *preferences = CPreferences::Instance();
    // Each row sets both switches, so its result does not depend on what an earlier row left
    // behind.
    preferences->SetBool(QStringLiteral("Display.HighlightSelectInAnalyze"), inAnalyze, false);
    preferences->SetBool(QStringLiteral("Display.HighlightSelectOutline"), outline, false);
    preferences->ApplyDisplayPreferences();
    CPlot3DSimulation simulation;
    QCOMPARE(simulation.IsSelectionShown(), shown);
    QCOMPARE(simulation.IsHighlightShown(), shown);
    // The preferences are one instance for the whole process. Both switches go back to false and
    // are applied again, or the outline row would leave its setting on for the tests that follow.
    preferences->SetBool(QStringLiteral("Display.HighlightSelectInAnalyze"), false, false);
    preferences->SetBool(QStringLiteral("Display.HighlightSelectOutline"), false, false);
    preferences->ApplyDisplayPreferences();
}

// The counts cut the flat list into groups, one group per count, each taking its names from where
// the last one stopped.
void TestPlot3DSimulation::functionVariableNames_data()
{
    QTest::addColumn<QVector<qint64>>("counts");
    QTest::addColumn<QStringList>("flat");
    QTest::addColumn<NameLists>("expected");
    // The first group takes a and b. The second wants three but only c is left, so two empty names
    // fill it up.
    QTest::newRow("short names") << QVector<qint64>{2, 3} << QStringList{"a", "b", "c"}
                                 << NameLists{{"a", "b"}, {"c", "", ""}};
    // A count of zero still yields a group, an empty one, so the result has one entry and not
    // none.
    QTest::newRow("zero count") << QVector<qint64>{0} << QStringList{} << NameLists{QStringList()};
    // A negative count acts as zero: it takes no name, and x is still there for the second group.
    QTest::newRow("negative count") << QVector<qint64>{-3, 1} << QStringList{"x"} << NameLists{{}, {"x"}};
    // Names without any count belong to no group and are dropped.
    QTest::newRow("none") << QVector<qint64>{} << QStringList{"x"} << NameLists{};
    // A count of 2^40 must not be filled up with empty names as the short row is; the group ends
    // with the two names that exist.
    QTest::newRow("corrupt huge count") << QVector<qint64>{qint64(1) << 40} << QStringList{"x", "y"}
                                        << NameLists{{"x", "y"}};
}

void TestPlot3DSimulation::functionVariableNames()
{
    QFETCH(QVector<qint64>, counts);
    QFETCH(QStringList, flat);
    QFETCH(NameLists, expected);
    CPlot3DSimulation simulation;
    // The two raw lists are written straight into the record, because counts that disagree with
    // the names are the point of most rows.
    simulation.SetInt64List(QStringLiteral("FunctionVariableCountList"), counts, QVector<qint64>());
    simulation.SetStringList(QStringLiteral("FunctionVariableNameList"), flat, QStringList());
    QCOMPARE(simulation.GetFunctionVariableNames(), expected);
}

// A stored value counts only when it lies strictly between 0 and 100. Outside that range, or when
// missing, 1.0 is used and reported as assumed.
void TestPlot3DSimulation::freeStreamMach_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<double>("stored");
    QTest::addColumn<double>("mach");
    QTest::addColumn<bool>("assumed");
    QTest::newRow("0.8") << true << 0.8 << 0.8 << false;
    // The 0.0 here is a filler: the key is never written when present is false.
    QTest::newRow("absent") << false << 0.0 << 1.0 << true;
    QTest::newRow("zero") << true << 0.0 << 1.0 << true;
    QTest::newRow("negative") << true << -2.0 << 1.0 << true;
    QTest::newRow("hundred") << true << 100.0 << 1.0 << true;
    // Together with the row above this fixes the upper bound: 99.5 is kept as it is, 100 is
    // replaced by 1.0.
    QTest::newRow("just below hundred") << true << 99.5 << 99.5 << false;
}

void TestPlot3DSimulation::freeStreamMach()
{
    QFETCH(bool, present);
    QFETCH(double, stored);
    QFETCH(double, mach);
    QFETCH(bool, assumed);
    CPlot3DSimulation simulation;
    // Skipping the call leaves the key out of the record, which is a different case from a stored
    // zero.
    if (present)
        simulation.SetDouble(QStringLiteral("FreeStreamMach"), stored, 999999.0);
    QCOMPARE(simulation.GetFreeStreamMach(), mach);
    QCOMPARE(simulation.IsFreeStreamMachAssumed(), assumed);
    // The free-stream constants are seeded from the same answers.
    QCOMPARE(simulation.GetFreeStreamVelocity(), mach);
    // The seeded flag follows the assumed one: false for a stored 0.8, true when 1.0 had to stand
    // in.
    QCOMPARE(simulation.IsFreeStreamSeeded(), assumed);
}

void TestPlot3DSimulation::createItem()
{
    CPlot3DSimulation simulation;
    // Kind 1 is not one the factory makes: it answers -1 and, as the next line checks, adds
    // nothing.
    QCOMPARE(simulation.CreateItem(1, 0, false, -1, -1, 0), qint64(-1));
    QCOMPARE(simulation.GetItemCount(), 0);
    // With -1 as the fifth argument the simulation picks the id itself, here 1 for the first item.
    QCOMPARE(simulation.CreateItem(0, 0, false, -1, -1, 0), qint64(1));
    // A given id is kept, so 9 comes back although 2 would be next. The last argument becomes the
    // secondary key.
    QCOMPARE(simulation.CreateItem(0, 5, false, -1, 9, 4), qint64(9));
    QCOMPARE(simulation.GetItemCount(), 2);
    CItem *block = simulation.GetItem(9, 4);
    // Kind 0 has to give a real CBlock and not a plain CItem, since callers cast to it.
    QVERIFY(dynamic_cast<CBlock *>(block));
    QCOMPARE(block->GetSecondaryKey(), qint64(4));
    QCOMPARE(simulation.GetItemIdsOfKind(0), (QVector<qint64>{1, 9}));
}

// The search goes by the file index stored with a block, not by its position, and answers -1 when
// nothing fits, also in a simulation without blocks.
void TestPlot3DSimulation::findBlockIdByFileIndex()
{
    CPlot3DSimulation simulation;
    QCOMPARE(simulation.FindBlockIdByFileIndex(0), qint64(-1));
    // The indices run against the order of adding, 4 before 0, so a search by position would give
    // wrong ids below.
    const qint64 first = simulation.AddBlock(4, IVector3D(2, 3, 4));
    const qint64 second = simulation.AddBlock(0, IVector3D(5, 1, 1));
    QCOMPARE(simulation.FindBlockIdByFileIndex(4), first);
    QCOMPARE(simulation.FindBlockIdByFileIndex(0), second);
    // 1 is the position of the second block but the file index of none.
    QCOMPARE(simulation.FindBlockIdByFileIndex(1), qint64(-1));
    const CItem *block = simulation.GetItem(first, -1);
    QCOMPARE(block->GetDescription(), QStringLiteral("(2 x 3 x 4)"));
    QCOMPARE(block->GetDimensions(), IVector3D(2, 3, 4));
}

// Pins the saved bytes, so that a change of layout shows up here before it makes stored
// simulations unreadable.
void TestPlot3DSimulation::saveGolden()
{
    CPlot3DSimulation simulation;
    // The record holds "Name" alone; no item follows.
    CDataPack record;
    record.SetString(QStringLiteral("Name"), QStringLiteral("Plot3D"), QString());
    QByteArray inner;
    {
        QDataStream out(&inner, QIODevice::WriteOnly);
        // The item count follows the record. The cast matters: a plain 0 would be streamed as four
        // bytes instead of eight.
        out << record.Save() << qint64(0);
    }
    QByteArray expected;
    {
        QDataStream out(&expected, QIODevice::WriteOnly);
        // Streaming the byte array puts its four-byte length in front of the content, and
        // loadRefusesBadBytes cuts and corrupts exactly that envelope.
        out << inner;
    }
    QCOMPARE(simulation.Save(), expected);
}

void TestPlot3DSimulation::dataReferenceGolden()
{
    CPlot3DSimulation simulation;
    // QDataStream writes big-endian, a null string as ffffffff and an empty list as a zero count.
    // The whole is 37 bytes: 8 for the id, seven fields of 4 and one flag.
    // corruptCountNeverMatches patches counts at fixed offsets in this layout, so a new field
    // means adjusting it too.
    const QByteArray expected = QByteArray::fromHex("0000000000000001" // module id
                                                    "ffffffff"         // simulation file: null
                                                    "ffffffff"         // directory
                                                    "ffffffff"         // grid file
                                                    "00000000"         // no block index
                                                    "ffffffff"         // Q file
                                                    "00000000"         // no function file
                                                    "00000000"         // no name list
                                                    "01");             // read transient
    QCOMPARE(simulation.WriteDataReference(), expected);
    QVERIFY(simulation.MatchesDataReference(expected));
}

// Each row names one change, and the string picks the branch in referencesDiffer that makes it.
void TestPlot3DSimulation::referencesDiffer_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("read transient") << "transient";
    QTest::newRow("block order") << "order";
    QTest::newRow("module") << "module";
    QTest::newRow("function names") << "names";
    QTest::newRow("Q file") << "q";
}

void TestPlot3DSimulation::referencesDiffer()
{
    QFETCH(QString, change);
    // Gives both simulations the same content, so that the row's change is the only difference
    // left.
    auto fill = [](CPlot3DSimulation &s) {
        s.SetString(QStringLiteral("GridFile"), QStringLiteral("/d/grid.x"), QString());
        s.SetString(QStringLiteral("Directory"), QStringLiteral("/d"), QString());
        s.SetString(QStringLiteral("QFile"), QStringLiteral("/d/q.q"), QString());
        s.SetInt64List(QStringLiteral("GridFileIndexList"), {0, 2}, {});
        s.SetFunctionFileList({QStringLiteral("/d/f.f")});
        s.SetFunctionVariableNames({{QStringLiteral("p"), QStringLiteral("t")}});
    };
    CPlot3DSimulation reference;
    fill(reference);
    const QByteArray bytes = reference.WriteDataReference();
    // The module id is passed to the constructor, so the module row gets its difference here and
    // needs no branch below.
    std::unique_ptr<CPlot3DSimulation> other(new CPlot3DSimulation(change == QLatin1String("module") ? 7 : 1));
    fill(*other);
    // Shows that the two agree before the change; without this the final mismatch could have
    // another cause. The module row already differs and is let through.
    QVERIFY(change == QLatin1String("module") || other->MatchesDataReference(bytes));
    // The changes are small on purpose. The order row swaps {0, 2} for {2, 0}, the names row keeps
    // p and t but splits one group into two, and the Q file row alters only the case of a letter.
    // The comparison has to notice each of them.
    if (change == QLatin1String("transient"))
        other->SetBool(QStringLiteral("IsReadTransient"), false, true);
    else if (change == QLatin1String("order"))
        other->SetInt64List(QStringLiteral("GridFileIndexList"), {2, 0}, {});
    else if (change == QLatin1String("names"))
        other->SetFunctionVariableNames({{QStringLiteral("p")}, {QStringLiteral("t")}});
    else if (change == QLatin1String("q"))
        other->SetString(QStringLiteral("QFile"), QStringLiteral("/d/Q.q"), QString());
    QVERIFY(!other->MatchesDataReference(bytes));
    QVERIFY(reference.MatchesDataReference(bytes));
}

void TestPlot3DSimulation::cutReferenceNeverMatches()
{
    // A simulation whose every field is empty or zero, so that a cut stream
    // read as empty fields would look like it.
    CPlot3DSimulation empty;
    // The flag is true by default, so it must be switched off to equal the zero a failed read
    // gives.
    empty.SetBool(QStringLiteral("IsReadTransient"), false, true);
    CPlot3DSimulation full;
    full.SetString(QStringLiteral("GridFile"), QStringLiteral("/d/grid.x"), QString());
    full.SetInt64List(QStringLiteral("GridFileIndexList"), {0, 1}, {});
    full.SetFunctionFileList({QStringLiteral("/d/f.f")});
    full.SetFunctionVariableNames({{QStringLiteral("p")}});
    const QByteArray bytes = full.WriteDataReference();
    QVERIFY(full.MatchesDataReference(bytes));
    // cut is the number of bytes kept, from none to all but one; the whole reference was checked
    // just above.
    for (int cut = 0; cut < bytes.size(); ++cut) {
        QVERIFY2(!full.MatchesDataReference(bytes.left(cut)), qPrintable(QString::number(cut)));
        // With 8 bytes kept the module id 1 still reads correctly, and QDataStream gives zero or
        // empty values past the end, which is just what this simulation holds. Only a check of the
        // stream's state can tell the two apart.
        QVERIFY2(!empty.MatchesDataReference(bytes.left(cut)), qPrintable(QString::number(cut)));
    }
}

void TestPlot3DSimulation::corruptCountNeverMatches()
{
    CPlot3DSimulation simulation;
    QByteArray bytes = simulation.WriteDataReference();
    // The block index count (after 8 + 3 * 4 bytes) claims far more than follows.
    bytes.replace(20, 4, QByteArray::fromHex("7fffffff"));
    // The count now claims 2147483647 indices while 13 bytes follow it.
    QVERIFY(!simulation.MatchesDataReference(bytes));
    // Starts from fresh bytes, so the name list count is the only damaged field. It sits five
    // bytes from the end, before the one-byte flag.
    bytes = simulation.WriteDataReference();
    // The name list count.
    bytes.replace(bytes.size() - 5, 4, QByteArray::fromHex("7ffffff0"));
    QVERIFY(!simulation.MatchesDataReference(bytes));
}

// A full record and two blocks go through Save and Load into a simulation whose viewer accepts
// them, so nothing has to be read from the files again.
void TestPlot3DSimulation::saveThenLoad()
{
    CPlot3DSimulation source;
    source.SetString(QStringLiteral("GridFile"), QStringLiteral("/d/grid.x"), QString());
    source.SetGridFileList({QStringLiteral("/d/grid.x")});
    source.SetInt64List(QStringLiteral("GridFileIndexList"), {0, 2}, {});
    source.SetQFileList({QStringLiteral("/d/a.q"), QStringLiteral("/d/b.q")});
    source.SetFunctionVariableNames({{QStringLiteral("p")}});
    source.SetDouble(QStringLiteral("FreeStreamMach"), 0.5, 999999.0);
    // The file indices 0 and 2 match the index list above; the gap shows that they are stored and
    // not counted anew.
    const qint64 first = source.AddBlock(0, IVector3D(2, 2, 2));
    const qint64 second = source.AddBlock(2, IVector3D(3, 2, 2));

    CScriptedPlot3DSimulation *target = Register({901});
    // Has to be set before Load, which asks the viewers while it runs.
    target->acceptingViewers = {901};
    QVERIFY(target->Load(source.Save(), 1.7));
    // No reload took place, so all values compared below come from the saved bytes.
    QCOMPARE(target->reloads, 0);
    QCOMPARE(target->GetGridFile(), source.GetGridFile());
    QCOMPARE(target->GetGridFileIndexList(), source.GetGridFileIndexList());
    QCOMPARE(target->GetQFileList(), source.GetQFileList());
    QCOMPARE(target->GetFunctionVariableNames(), source.GetFunctionVariableNames());
    // Had the value been lost, the assumed 1.0 would appear here.
    QCOMPARE(target->GetFreeStreamMach(), 0.5);
    // The folder of the grid file stands in for a missing directory.
    QCOMPARE(target->GetDirectory(), QStringLiteral("/d"));
    QCOMPARE(target->GetItemIdsOfKind(0), (QVector<qint64>{first, second}));
    // The fallback of -1 would reveal a block restored without its file index.
    QCOMPARE(target->GetItem(second, -1)->GetInt64(QStringLiteral("Grid.FileIndex"), -1), qint64(2));
    // The items come back as real blocks, as the casts elsewhere require.
    QVERIFY(dynamic_cast<CBlock *>(target->GetItem(first, -1)));
    // The blocks' selectables exist in the viewer.
    QVERIFY(target->GetItem(first, -1)->GetSelectable(901));
}

// Viewers are asked in ascending id until one accepts, and a single reload follows if none does.
void TestPlot3DSimulation::loadAsksViewers_data()
{
    QTest::addColumn<QList<qint64>>("viewers");
    QTest::addColumn<QSet<qint64>>("accepting");
    QTest::addColumn<QList<qint64>>("asked");
    QTest::addColumn<int>("reloads");
    QTest::newRow("first accepts") << QList<qint64>{911, 912} << QSet<qint64>{911} << QList<qint64>{911} << 0;
    // 913 is registered first, yet 912 is asked before it: the id decides, not the order of
    // registration.
    QTest::newRow("second accepts") << QList<qint64>{913, 912} << QSet<qint64>{913} << QList<qint64>{912, 913}
                                    << 0;
    QTest::newRow("none accepts") << QList<qint64>{911, 912} << QSet<qint64>{} << QList<qint64>{911, 912} << 1;
}

void TestPlot3DSimulation::loadAsksViewers()
{
    QFETCH(QList<qint64>, viewers);
    QFETCH(QSet<qint64>, accepting);
    QFETCH(QList<qint64>, asked);
    QFETCH(int, reloads);
    // Installed before Load, because the reload takes its record source from the factory. The
    // shared request lets the test read afterwards what was asked for.
    const std::shared_ptr<SRecordRequest> request = InstallRecordSourceDouble();

    CPlot3DSimulation saved;
    saved.SetString(QStringLiteral("GridFile"), QStringLiteral("/nowhere/grid.x"), QString());
    saved.SetString(QStringLiteral("QFile"), QStringLiteral("/nowhere/q.q"), QString());
    saved.SetInt64List(QStringLiteral("GridFileIndexList"), {1}, {});
    saved.SetFunctionFileList({QStringLiteral("/nowhere/f.f")});
    // True is the default, so false proves that the saved flag reaches the request.
    saved.SetBool(QStringLiteral("IsReadTransient"), false, true);

    CScriptedPlot3DSimulation *simulation = Register(viewers);
    simulation->acceptingViewers = accepting;
    QVERIFY(simulation->Load(saved.Save(), 1.7));
    // Compares the order too, and shows that nobody is asked after the first viewer that accepts.
    QCOMPARE(simulation->askedViewers, asked);
    QCOMPARE(simulation->reloads, reloads);
    if (reloads) {
        // The reload runs without the function files, from the record's names.
        QCOMPARE(simulation->functionFilesAtReload, QStringList());
        QCOMPARE(request->requests, 1);
        QCOMPARE(request->gridFile, QStringLiteral("/nowhere/grid.x"));
        QCOMPARE(request->qFile, QStringLiteral("/nowhere/q.q"));
        QCOMPARE(request->indices, (QVector<qint64>{1}));
        QCOMPARE(request->functionFiles, QStringList());
        QVERIFY(!request->readTransient);
        // Serves as a marker: getting it back means the key is gone from the record, while a
        // stored empty list would come back empty.
        const QStringList absent{QStringLiteral("absent")};
        QCOMPARE(simulation->GetStringList(QStringLiteral("FunctionFileList"), absent), absent);
    } else {
        // An accepting viewer makes the record source needless, and the function files stay in the
        // record.
        QCOMPARE(request->requests, 0);
        QCOMPARE(simulation->GetFunctionFileList(), QStringList{QStringLiteral("/nowhere/f.f")});
    }
}

void TestPlot3DSimulation::loadWithoutViewerReloads()
{
    const std::shared_ptr<SRecordRequest> request = InstallRecordSourceDouble();
    // Not registered: no viewer shows it.
    auto simulation = std::make_unique<CScriptedPlot3DSimulation>();
    CPlot3DSimulation saved;
    QVERIFY(simulation->Load(saved.Save(), 1.7));
    // With no viewer there is nobody to ask, and Load goes straight to the reload.
    QCOMPARE(simulation->askedViewers, QList<qint64>());
    QCOMPARE(simulation->reloads, 1);
    QCOMPARE(request->requests, 1);

    // Without a record source the reload, and so the load, fails.
    InstallPlot3DRecordSourceFactory(Plot3DRecordSourceFactory());
    // Load passes on the failure of the reload, even though the saved bytes themselves are good.
    QVERIFY(!simulation->Load(saved.Save(), 1.7));
}

void TestPlot3DSimulation::loadRefusesBadBytes()
{
    // It has a viewer, so the empty list of asked viewers at the end means something.
    CScriptedPlot3DSimulation *simulation = Register({921});
    const QByteArray good = CPlot3DSimulation().Save();
    // Three bytes do not even hold the four-byte length in front.
    QVERIFY(!simulation->Load(good.left(3), 1.7));
    // The length is readable but promises one byte more than there is.
    QVERIFY(!simulation->Load(good.left(good.size() - 1), 1.7));
    // A length of 2147483647 with two bytes behind it must be refused as well.
    QVERIFY(!simulation->Load(QByteArray::fromHex("7fffffff0000"), 1.7));
    // Bad bytes are turned down before any viewer is asked and without falling back to a reload.
    QCOMPARE(simulation->askedViewers, QList<qint64>());
    QCOMPARE(simulation->reloads, 0);
}

// Supplies main with an application object. The moc output is included below it because the
// Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(TestPlot3DSimulation)
#include "tst_plot3dsimulation.moc"
