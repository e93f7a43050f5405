// The items of a Kelvo simulation file merged into an open simulation in the
// program's main window: their ids raised above the simulation's own, one
// undo step, the transform given applied to the new items only, and the
// simulation's file path and merge settings as before.

#include "../../grid/plot3dtestfile.h"
#include "kelvowindowfixture.h"

#include "core/prompt.h"
#include "frame/simulationmanager.h"
#include "grid/gridmanager.h"
#include "modules/kelvo/kelvomodule.h"
#include "modules/kelvo/items/forcing.h"
#include "modules/kelvo/items/integrators.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/items/zone.h"
#include "ui/uiresources.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{
// Saves one simulation to a file, imports it into a second one and compares text lists of ids and
// placements before and after. The window is built once for the whole run, while the directory,
// the grid file and the prompt service are renewed around each row. Both tests build the source
// first and the target after it, so the target is the active simulation when the import runs. The
// helpers flatten zones and zone references into lists, so one comparison covers order, ids and
// values together.
QString ItemImportMatrixText(const DMatrix4x4 &matrix)
{
    QStringList values;
    // QString::number keeps six significant digits by default, so matrices that differ only beyond
    // that give the same text.
    for (int i = 0; i < 16; ++i)
        values.append(QString::number(matrix.m[i]));
    return values.join(QLatin1Char(' '));
}

// Each zone's id and placement, in item order.
QStringList ItemImportPlacements(const CKelvoSimulation &simulation)
{
    QStringList placements;
    for (const CItem *item : simulation.GetItemsOfKind(CKelvoItem::kZoneKind)) {
        const auto *zone = dynamic_cast<const CZone *>(item);
        // A failed cast becomes a readable text in the list, so the comparison shows it instead of
        // the helper dereferencing null.
        placements.append(QStringLiteral("%1: %2").arg(item->GetItemId()).arg(
            zone ? ItemImportMatrixText(zone->GetGridTransform()) : QStringLiteral("not a zone")));
    }
    return placements;
}
// The zone ids that integrator subjects, forcings and walls interpolated
// from a zone name, in item order.
QVector<qint64> ItemImportNamedZones(const CKelvoSimulation &simulation)
{
    QVector<qint64> named;
    // The loop relies on kind -1 yielding integrators, forcings and zones alike; the casts then
    // tell them apart.
    for (const CItem *item : simulation.GetItemsOfKind(-1)) {
        if (const auto *integrator = dynamic_cast<const CIntegrator *>(item)) {
            for (qint64 subject : integrator->GetSubjectIds())
                named.append(integrator->GetSubjectZoneId(subject));
        } else if (const auto *forcing = dynamic_cast<const CForcing *>(item)) {
            // Only index 0 of a forcing is read, the index the forcing row fills with SetZone.
            named.append(forcing->GetZoneId(0));
        } else if (const auto *zone = dynamic_cast<const CZone *>(item)) {
            for (qint64 bc : zone->GetBCIds()) {
                // The zone id is stored as a double parameter of the condition. A value of
                // 999999.0 adds nothing to the list, and any other is cut back to an integer id.
                const double from = zone->GetBCParameter(bc, QStringLiteral("LogiInterpZone"));
                if (from != 999999.0)
                    named.append(qint64(from));
            }
        }
    }
    return named;
}
} // namespace

class TestKelvoItemImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void mergedAsOneUndoStep_data();
    void mergedAsOneUndoStep();
    void mergedItemsNameTheirOwnZones_data();
    void mergedItemsNameTheirOwnZones();

private:
    // The cast gives null for a simulation of another class. The tests check that the id is not
    // negative before they use the result.
    CKelvoSimulation *Simulation(qint64 id) const
    {
        return dynamic_cast<CKelvoSimulation *>(CSimulationManager::Instance()->GetSimulation(id));
    }

    std::unique_ptr<KelvoWindowFixture::CWindow> m_fixture;
    // Borrowed from m_fixture, so it is cleared before the fixture is reset.
    CMainWindow *m_window = nullptr;
    std::unique_ptr<CScriptedPromptService> m_prompts;
    std::unique_ptr<QTemporaryDir> m_dir;
    QVector<SP3dBlock> m_blocks;
    QString m_gridFile;
};

void TestKelvoItemImport::initTestCase()
{
    InitializeUiResources();
    m_prompts = std::make_unique<CScriptedPromptService>();
    // Installed before the window is built, so that anything asked during its construction reaches
    // the scripted service.
    Prompt::Install(m_prompts.get());
    m_fixture = std::make_unique<KelvoWindowFixture::CWindow>();
    QVERIFY(m_fixture->IsValid());
    m_window = m_fixture->window.get();
}

void TestKelvoItemImport::cleanupTestCase()
{
    m_window = nullptr;
    m_fixture.reset();
}

void TestKelvoItemImport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // A new service starts with an empty transcript. What a row finds there comes from its own
    // set-up, saves and import.
    m_prompts = std::make_unique<CScriptedPromptService>();
    Prompt::Install(m_prompts.get());
    m_blocks.clear();
    // The first argument runs 2, 3, 4, 2, 3 and the last 70 to 74, so no two blocks are made from
    // the same arguments.
    for (unsigned n = 0; n < 5; ++n)
        m_blocks.append(MakeP3dBlock(2 + n % 3, 3, 2, 70 + n));
    m_gridFile = m_dir->filePath(QStringLiteral("grids/blocks.x"));
    // Writing a file does not create its directory, so the grids folder has to exist first.
    QVERIFY(QDir().mkpath(QFileInfo(m_gridFile).path()));
    SP3dVariant variant;
    variant.marker = 4;
    QVERIFY(WriteBytes(m_gridFile, BuildPlot3D(variant, m_blocks)));
}

// Simulations and grid caches go before the directory that holds their grid file, and the prompt
// service is uninstalled before it is destroyed. QtTest calls this after a failed row too.
void TestKelvoItemImport::cleanup()
{
    KelvoWindowFixture::CloseSimulations();
    CGridManager::Instance()->ClearCaches();
    Prompt::Install(nullptr);
    m_prompts.reset();
    m_dir.reset();
}

void TestKelvoItemImport::mergedAsOneUndoStep_data()
{
    QTest::addColumn<DVector3D>("shift");
    QTest::addColumn<bool>("withViewState");

    QTest::newRow("identity, with the file's look") << DVector3D(0.0, 0.0, 0.0) << true;
    QTest::newRow("identity, data only") << DVector3D(0.0, 0.0, 0.0) << false;
    // The three components differ in size and sign, so a swapped axis or a lost sign would show in
    // the matrix text.
    QTest::newRow("translation, data only") << DVector3D(1.5, -2.0, 4.0) << false;
}

void TestKelvoItemImport::mergedAsOneUndoStep()
{
    QFETCH(DVector3D, shift);
    QFETCH(bool, withViewState);
    const qint64 viewer = m_window->GetActiveViewerId();
    // The file: items 1 to 3.
    const qint64 sourceId = KelvoWindowFixture::ActiveSimulationWithZones(viewer, m_blocks, 3, m_gridFile, true);
    QVERIFY(sourceId >= 0);
    const QString file = m_dir->filePath(QStringLiteral("wing.vorna"));
    QVERIFY(KelvoWindowFixture::Module()->SaveSimulation(file, sourceId));
    // Taken now as the reference for the merged items, whose texts should differ from these only
    // in the id when the transform is the identity.
    const QStringList sourcePlacements = ItemImportPlacements(*Simulation(sourceId));

    // The simulation: items 1 to 5, the second one placed elsewhere.
    const qint64 id = KelvoWindowFixture::ActiveSimulationWithZones(viewer, m_blocks, 5, m_gridFile, true);
    QVERIFY(id >= 0);
    CKelvoSimulation *simulation = Simulation(id);
    DMatrix4x4 turned;
    // Scaling item 2 gives the target a placement unlike its neighbours, so an import that touched
    // the simulation's own items would show.
    turned.Scale(DVector3D(2.0, 2.0, 2.0));
    simulation->GetItem(2, -1)->ApplyToTree(STransform(turned), false);
    const QString ownPath = m_dir->filePath(QStringLiteral("own.vorna"));
    QVERIFY(KelvoWindowFixture::Module()->SaveSimulation(ownPath, id));
    // Read back as an undo would, so that the bytes compare.
    QVERIFY(simulation->RestoreItemsAndSolver(simulation->Save()));
    const QByteArray before = simulation->Save();
    const QStringList ownPlacements = ItemImportPlacements(*simulation);
    // Compared as a difference, since the set-up may already have left steps behind.
    const int undoBefore = simulation->GetUndoCount();
    DMatrix4x4 transform;
    transform.Translate(shift);

    KelvoWindowFixture::Module()->ImportSimulationItems(id, file, withViewState, transform);

    // value(0) gives a default entry for an empty list, so the message can be built even when
    // nothing was asked.
    QVERIFY2(m_prompts->Transcript().isEmpty(), qPrintable(m_prompts->Transcript().value(0).text));
    QCOMPARE(simulation->GetItemIdsOfKind(CKelvoItem::kZoneKind), (QVector<qint64>{1, 2, 3, 4, 5, 6, 7, 8}));
    QCOMPARE(simulation->GetUndoCount(), undoBefore + 1);
    QCOMPARE(simulation->GetFilePath(), ownPath);
    // The import has to leave neither its merge flag nor its id offset behind, or a later load
    // would be affected.
    QVERIFY(!simulation->IsMergeLoad());
    QCOMPARE(simulation->GetItemIdOffset(), qint64(0));
    QVERIFY(!QApplication::overrideCursor());
    // The simulation's own items stay where they were; the new ones are
    // the file's, moved by the transform.
    const QStringList placements = ItemImportPlacements(*simulation);
    QCOMPARE(placements.mid(0, 5), ownPlacements);
    for (int n = 0; n < 3; ++n) {
        QString expected = sourcePlacements.at(n);
        // Replaces the digits before the colon: with n = 0 the text "1: ..." becomes "6: ...",
        // because the target already uses ids 1 to 5.
        expected.replace(0, expected.indexOf(QLatin1Char(':')), QString::number(6 + n));
        if (!transform.IsIdentity())
            expected = QStringLiteral("%1: %2").arg(6 + n).arg(ItemImportMatrixText(transform));
        QCOMPARE(placements.at(5 + n), expected);
    }
    for (qint64 itemId = 6; itemId <= 8; ++itemId) {
        const auto *zone = dynamic_cast<const CZone *>(simulation->GetItem(itemId, -1));
        QVERIFY(zone);
        QCOMPARE(zone->GetGridIssue(), qint64(-1));
    }

    // One undo takes all three away.
    simulation->Undo();
    QCOMPARE(simulation->GetItemIdsOfKind(CKelvoItem::kZoneKind), (QVector<qint64>{1, 2, 3, 4, 5}));
    // Comparing the saved bytes covers everything Save writes, not only the list of zone ids.
    QCOMPARE(simulation->Save(), before);
}

// Items that name zones by id name the merged copies of their zones, not
// the simulation's own items under the file's ids.
void TestKelvoItemImport::mergedItemsNameTheirOwnZones_data()
{
    QTest::addColumn<QString>("reference");
    QTest::newRow("integrator subject") << QStringLiteral("integrator");
    QTest::newRow("wall interpolated from a zone") << QStringLiteral("wall");
    QTest::newRow("forcing") << QStringLiteral("forcing");
}

void TestKelvoItemImport::mergedItemsNameTheirOwnZones()
{
    QFETCH(QString, reference);
    const qint64 viewer = m_window->GetActiveViewerId();
    // The file: zones 1 to 3 and the item naming zone 2.
    const qint64 sourceId = KelvoWindowFixture::ActiveSimulationWithZones(viewer, m_blocks, 3, m_gridFile, false);
    QVERIFY(sourceId >= 0);
    CKelvoSimulation *source = Simulation(sourceId);
    // Zone 2 exists in the file and in the target, so a reference left unraised would still find a
    // zone, only the wrong one.
    const qint64 named = 2;
    if (reference == QLatin1String("integrator")) {
        auto *integrator = dynamic_cast<CIntegrator *>(
            source->GetItem(source->CreateItem(CKelvoItem::kIntegratorKind, -1, false, -1, -1, 0), -1));
        QVERIFY(integrator);
        integrator->SetSubjectZone(integrator->AddSubject(), named);
    } else if (reference == QLatin1String("forcing")) {
        auto *forcing = dynamic_cast<CForcing *>(
            source->GetItem(source->CreateItem(CKelvoItem::kForcingKind, -1, false, -1, -1, 0), -1));
        QVERIFY(forcing);
        forcing->SetZone(0, named, 2, IVector3D(1, 1, 1), IVector3D(1, 1, 1));
    } else {
        auto *zone = dynamic_cast<CZone *>(source->GetItem(1, -1));
        QVERIFY(zone);
        // AddBC returns the new condition's id, which is spliced into the parameter's key.
        zone->SetDouble(QStringLiteral("BC.%1.Parameter.LogiInterpZone").arg(zone->AddBC(2, 0, false)),
                        double(named), 999999.0);
    }
    // Proves that the source holds exactly one reference before it is saved, so the final
    // comparison can expect exactly one too.
    QCOMPARE(ItemImportNamedZones(*source), QVector<qint64>{named});
    const QString file = m_dir->filePath(QStringLiteral("wing.vorna"));
    QVERIFY(KelvoWindowFixture::Module()->SaveSimulation(file, sourceId));

    // Merged into a simulation of five zones: the file's zone 2 is zone 7.
    const qint64 id = KelvoWindowFixture::ActiveSimulationWithZones(viewer, m_blocks, 5, m_gridFile, false);
    QVERIFY(id >= 0);
    KelvoWindowFixture::Module()->ImportSimulationItems(id, file, false, DMatrix4x4());
    QVERIFY2(m_prompts->Transcript().isEmpty(), qPrintable(m_prompts->Transcript().value(0).text));
    QCOMPARE(ItemImportNamedZones(*Simulation(id)), QVector<qint64>{named + 5});
}

// The .moc include belongs after the class, because a Q_OBJECT class declared in a source file
// needs its meta-object code compiled in that same file.
QTEST_MAIN(TestKelvoItemImport)
#include "tst_kelvoitemimport.moc"
