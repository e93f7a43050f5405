// What a user meets when closing a Kelvo simulation, the bytes a
// run-directory simulation saves, and the pruning of the overlap search's
// suggested forcings whose zones are gone.

#include "kelvofixture.h"

#include "modules/kelvo/items/forcing.h"
#include "modules/kelvo/items/kelvoitem.h"

#include <QtTest>

#include <memory>

namespace
{
// A Kelvo simulation whose run state the test sets.
class CCloseKelvoSimulation : public CTestKelvoSimulation
{
public:
    // Answers from the field, so confirmClose can put the simulation into a running state without
    // starting a process.
    bool IsRunning() const override { return running; }
    bool running = false;
};

// A suggested forcing between two zone ids, marked by its name.
std::unique_ptr<CForcing> SuggestedForcing(qint64 first, qint64 second, const QString &name)
{
    // Both ids are written with -1 as the default, so passing -1 for second, as the "1-none"
    // candidate does, gives a zone that counts as not set.
    auto forcing = std::make_unique<CForcing>();
    forcing->SetInt64(QStringLiteral("Zone.0.Id"), first, -1);
    forcing->SetInt64(QStringLiteral("Zone.1.Id"), second, -1);
    forcing->SetNamePart(name, 0);
    return forcing;
}

// Keeps the order of the simulation's list, so comparing the result checks which candidates
// survive pruning and also that they stay in sequence.
QStringList SuggestedNames(const CKelvoSimulation &simulation)
{
    QStringList names;
    for (int n = 0; n < simulation.GetSuggestedForcingCount(); ++n)
        names.append(simulation.GetSuggestedForcing(n)->GetNamePart(0));
    return names;
}
} // namespace

class TestKelvoSimulationSlots : public QObject
{
    Q_OBJECT

private slots:
    void confirmClose_data();
    void confirmClose();
    void runDirectorySavesNoData();
    void pruneSuggestedForcings_data();
    void pruneSuggestedForcings();
};

void TestKelvoSimulationSlots::confirmClose_data()
{
    QTest::addColumn<qint64>("mode");
    // "same", "edited", "longer" (the saved bytes hold one byte more),
    // "shorter" (one byte less) or "never" (nothing saved yet).
    QTest::addColumn<QString>("saved");
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("question");
    const qint64 setUp = CKelvoSimulation::kSetUpMode;
    const qint64 run = CKelvoSimulation::kAnalysisMode;
    const QString terminate = QStringLiteral("Closing simulation 'Wing' will terminate its run. Continue?");
    const QString unsavedRunning = QStringLiteral(
        "Simulation 'Wing' data is not saved. Closing the simulation will also terminate its run. Continue?");
    const QString unsaved = QStringLiteral("Simulation 'Wing' data is not saved. Continue?");
    // An empty question means the simulation may close without asking. The bare literals fit the
    // QString column because QTestData turns a const char * into a QString.
    QTest::newRow("saved, idle") << setUp << "same" << false << QString();
    QTest::newRow("saved, running") << setUp << "same" << true << terminate;
    QTest::newRow("edited, running") << setUp << "edited" << true << unsavedRunning;
    QTest::newRow("edited, idle") << setUp << "edited" << false << unsaved;
    // One byte too many and one too few must both count as unsaved. A comparison that stops at the
    // shorter of the two would take either for a match.
    QTest::newRow("saved bytes longer") << setUp << "longer" << false << unsaved;
    QTest::newRow("saved bytes shorter") << setUp << "shorter" << false << unsaved;
    QTest::newRow("never saved") << setUp << "never" << false << unsaved;
    // In analysis mode no question comes up, whether the data differ from the saved bytes or the
    // run is still going. The same two states in set-up mode do ask.
    QTest::newRow("run directory, edited, running") << run << "edited" << true << QString();
    QTest::newRow("run directory, longer, idle") << run << "longer" << false << QString();
    QTest::newRow("run directory, saved, running") << run << "same" << true << QString();
}

void TestKelvoSimulationSlots::confirmClose()
{
    QFETCH(qint64, mode);
    QFETCH(QString, saved);
    QFETCH(bool, running);
    QFETCH(QString, question);
    CCloseKelvoSimulation simulation;
    simulation.SetMode(mode);
    simulation.SetName(QStringLiteral("Wing"));
    simulation.CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
    // Taken after the mode, the name and the zone are set, so that "same" really matches at the
    // close. Save() would not do here: it returns nothing in analysis mode, as
    // runDirectorySavesNoData checks.
    const QByteArray bytes = simulation.SaveItemsAndSolver();
    // "same" and "edited" both end in the last branch and store the exact bytes. "never" matches
    // no branch, so SetSavedBytes is not called at all.
    if (saved == QLatin1String("longer"))
        simulation.SetSavedBytes(bytes + '\0');
    else if (saved == QLatin1String("shorter"))
        simulation.SetSavedBytes(bytes.left(bytes.size() - 1));
    else if (saved != QLatin1String("never"))
        simulation.SetSavedBytes(bytes);
    // The edit has to follow SetSavedBytes: the stored bytes then describe the state before it,
    // and the comment string makes the current data differ.
    if (saved == QLatin1String("edited"))
        simulation.GetSolver().SetString(QStringLiteral("Flow.Comment"), QStringLiteral("edited"), QString());
    simulation.running = running;

    QCOMPARE(simulation.ConfirmClose(), question);
}

void TestKelvoSimulationSlots::runDirectorySavesNoData()
{
    CTestKelvoSimulation simulation;
    simulation.CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
    simulation.GetSolver().SetString(QStringLiteral("Flow.Comment"), QStringLiteral("kept"), QString());
    const QByteArray data = simulation.SaveItemsAndSolver();
    QVERIFY(!data.isEmpty());
    // Before the mode changes, Save() and SaveItemsAndSolver() agree. This is the baseline for the
    // analysis mode checks below.
    QCOMPARE(simulation.Save(), data);
    QVERIFY(simulation.IsDataInSnapshot());

    // The mode changes what Save() and the snapshot carry, not the data held: SaveItemsAndSolver()
    // must still return the same bytes.
    simulation.SetMode(CKelvoSimulation::kAnalysisMode);
    QVERIFY(simulation.Save().isEmpty());
    QVERIFY(!simulation.IsDataInSnapshot());
    QCOMPARE(simulation.SaveItemsAndSolver(), data);
    // The snapshot holds the views only: no viewer shows it, so a count of
    // none and nothing else.
    QByteArray viewsOnly;
    QDataStream out(&viewsOnly, QIODevice::WriteOnly);
    out << qint32(0);
    QCOMPARE(simulation.CreateSnapshot(), viewsOnly);

    // The data kept aside load back with the simulation's own ids.
    simulation.RemoveItemsOfKind(-1);
    // Together with the removed items this takes the simulation away from the saved state, so the
    // equality below can come from the restore alone.
    simulation.GetSolver().SetString(QStringLiteral("Flow.Comment"), QString(), QString());
    // An offset of 40 must neither shift the restored item ids, which would change the bytes
    // compared below, nor be reset by the restore.
    simulation.SetItemIdOffset(40);
    QVERIFY(simulation.RestoreItemsAndSolver(data));
    QCOMPARE(simulation.SaveItemsAndSolver(), data);
    QCOMPARE(simulation.GetItemIdOffset(), qint64(40));
    // Half the bytes must be refused, and the refusal must leave the items and the solver just
    // restored as they are.
    QVERIFY(!simulation.RestoreItemsAndSolver(data.left(data.size() / 2)));
    QCOMPARE(simulation.SaveItemsAndSolver(), data);
}

void TestKelvoSimulationSlots::pruneSuggestedForcings_data()
{
    // The zones are 1, 2 and 3; "gone" lists those deleted before pruning.
    QTest::addColumn<QVector<qint64>>("gone");
    QTest::addColumn<QStringList>("kept");
    // "1-none" is missing even here, because a candidate without a second zone is dropped whatever
    // was deleted. "1-2" and "2-1" both stay: the same pair the other way round is not treated as
    // a duplicate.
    QTest::newRow("nothing gone") << QVector<qint64>{} << QStringList{"1-2", "2-3", "3-1", "2-1"};
    // Zone 1 appears in "1-2", "3-1" and "2-1", as first or as second zone, so "2-3" is the one
    // candidate left.
    QTest::newRow("first zone gone") << QVector<qint64>{1} << QStringList{"2-3"};
    QTest::newRow("second zone gone") << QVector<qint64>{2} << QStringList{"3-1"};
    QTest::newRow("every zone gone") << QVector<qint64>{1, 2, 3} << QStringList{};
}

void TestKelvoSimulationSlots::pruneSuggestedForcings()
{
    QFETCH(QVector<qint64>, gone);
    QFETCH(QStringList, kept);
    CTestKelvoSimulation simulation;
    // The new simulation numbers these zones 1, 2 and 3, the ids the candidates below refer to.
    for (int n = 0; n < 3; ++n)
        simulation.CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
    // Empty: nothing to do.
    simulation.PrunePossibleForceOverlaps();
    QCOMPARE(simulation.GetSuggestedForcingCount(), 0);

    simulation.AddSuggestedForcing(SuggestedForcing(1, 2, QStringLiteral("1-2")));
    simulation.AddSuggestedForcing(SuggestedForcing(2, 3, QStringLiteral("2-3")));
    simulation.AddSuggestedForcing(SuggestedForcing(3, 1, QStringLiteral("3-1")));
    // A candidate whose second zone was never set names nothing.
    simulation.AddSuggestedForcing(SuggestedForcing(1, -1, QStringLiteral("1-none")));
    simulation.AddSuggestedForcing(SuggestedForcing(2, 1, QStringLiteral("2-1")));
    // The zones go after the candidates are added, so the list holds ids that no longer lead to an
    // item when the pruning runs.
    for (qint64 zone : gone)
        simulation.RemoveItem(zone, -1);
    simulation.PrunePossibleForceOverlaps();

    QCOMPARE(SuggestedNames(simulation), kept);
}

QTEST_MAIN(TestKelvoSimulationSlots)
#include "tst_kelvosimulationslots.moc"
