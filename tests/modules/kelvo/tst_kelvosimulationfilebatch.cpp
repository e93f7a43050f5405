// The Kelvo simulation file where there is no main window (the batch road):
// the whole file a new simulation saves, a data-only open of a hand-laid
// file that keeps its look and camera for the next save, and the saves
// refused.

#include "kelvofilebytes.h"
#include "kelvofixture.h"

#include "core/prompt.h"
#include "frame/simulationmanager.h"
#include "modules/kelvo/items/phantoms.h"
#include "modules/kelvo/kelvomodule.h"
#include "modules/kelvo/kelvosimulation.h"

#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{
// Without a main window the module's active viewer is -1.
constexpr qint64 kBatchFileViewer = -1;
const QString kBatchFileMach = QStringLiteral("Flow.Mach");

// The bytes expected from GetViewStateBytes(): the camera as a counted byte array, then the
// point's x, y and z. A data-only open must keep exactly these for the next save.
QByteArray BatchFileKeptCamera(const QByteArray &camera, const DVector3D &point)
{
    QByteArray bytes;
    KelvoFileBytes::PutBlob(bytes, camera);
    KelvoFileBytes::PutDouble(bytes, point.x);
    KelvoFileBytes::PutDouble(bytes, point.y);
    KelvoFileBytes::PutDouble(bytes, point.z);
    return bytes;
}
} // namespace

// The tests call a module of their own directly, with no window or pane to supply a camera. The
// environment, module and directory are made anew for each test, so prompts and files cannot carry
// over from one to the next.
class TestKelvoSimulationFileBatch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newSimulationSavesWholeFile();
    void dataOnlyKeepsLookAndCameraForNextSave();
    void saveRefused_data();
    void saveRefused();
    void failedWriteKeepsFileAndPath();

private:
    CKelvoSimulation *Simulation(qint64 id) const
    {
        return dynamic_cast<CKelvoSimulation *>(CSimulationManager::Instance()->GetSimulation(id));
    }

    // Declared before the module, so it is also destroyed after it should cleanup() not have run.
    std::unique_ptr<KelvoFixture::CEnvironment> m_environment;
    std::unique_ptr<CKelvoModule> m_module;
    std::unique_ptr<QTemporaryDir> m_directory;
};

// The environment has to stand before the module is made, and cleanup() takes them down the other
// way round.
void TestKelvoSimulationFileBatch::init()
{
    m_environment = std::make_unique<KelvoFixture::CEnvironment>(false);
    m_module = std::make_unique<CKelvoModule>();
    m_directory = std::make_unique<QTemporaryDir>();
    QVERIFY(m_directory->isValid());
}

// The simulations here are put into viewer -1, so removing that viewer clears them. Deferred
// deletions are then forced, since no event loop runs, while the module and environment still
// exist.
void TestKelvoSimulationFileBatch::cleanup()
{
    CSimulationManager::Instance()->RemoveViewer(kBatchFileViewer);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_directory.reset();
    m_module.reset();
    m_environment.reset();
}

void TestKelvoSimulationFileBatch::newSimulationSavesWholeFile()
{
    const qint64 id = m_module->NewSimulation();
    CKelvoSimulation *simulation = Simulation(id);
    QVERIFY(simulation);
    QCOMPARE(simulation->GetMode(), CKelvoSimulation::kSetUpMode);
    QCOMPARE(simulation->GetName(), QStringLiteral("KELVO"));
    QVERIFY(simulation->GetFilePath().isEmpty());
    QCOMPARE(CSimulationManager::Instance()->GetViewersOfSimulation(id), QList<qint64>{kBatchFileViewer});
    // New is unchanged: nothing to ask before closing it.
    QCOMPARE(simulation->GetSavedBytes(), simulation->Save());
    QVERIFY(simulation->ConfirmClose().isEmpty());

    const QString path = m_directory->filePath(QStringLiteral("new.vorna"));
    QVERIFY(m_module->SaveSimulation(path, id));

    // No pane and no kept camera: the default one at the origin.
    const QByteArray expected =
        KelvoFileBytes::FileBytes(QStringLiteral("Kelvo"), simulation->Save(),
                                  simulation->WriteDisplayState(kBatchFileViewer),
                                  KelvoFileBytes::DefaultCameraBytes(), DVector3D());
    // Compares the whole file, so an extra, missing or reordered field fails. The expected bytes
    // are built after the save, which means that saving must not change what Save() and
    // WriteDisplayState() return.
    QCOMPARE(KelvoFileBytes::ReadAll(path), expected);
    QCOMPARE(simulation->GetFilePath(), path);
    QCOMPARE(simulation->GetSavedBytes(), simulation->Save());
    QVERIFY(m_environment->prompt.Transcript().isEmpty());
}

// Follows one hand-laid file through a data-only open, a save to a second path and a whole open.
// Its look bytes are unreadable on purpose: they must pass through the first two untouched and
// stop the third.
void TestKelvoSimulationFileBatch::dataOnlyKeepsLookAndCameraForNextSave()
{
    CKelvoSimulation source;
    const qint64 phantomId = source.CreateItem(CKelvoItem::kPhantomKind, CPhantom::kCylinderShape, false, -1, -1, 0);
    QVERIFY(phantomId >= 0);
    source.GetItem(phantomId, -1)->SetNamePart(QStringLiteral("nozzle"), 0);
    source.GetSolver().SetDouble(kBatchFileMach, 2.5, 999999.0);
    // Differs from the "staff" given to the open below, so the check can tell the file's group
    // from the caller's.
    source.SetOSGroup(QStringLiteral("filegroup"));
    const QByteArray camera =
        KelvoFileBytes::CameraBytes(2.0, QPointF(0.5, -1.5), QSizeF(8.0, 6.0), QRect(0, 0, 640, 480));
    const DVector3D point(1.5, -2.0, 3.25);
    // Look bytes no look reader takes: a data-only open never reads them.
    const QString path = m_directory->filePath(QStringLiteral("laid.vorna"));
    QVERIFY(KelvoFileBytes::WriteAll(path, KelvoFileBytes::FileBytes(QStringLiteral("Kelvo"), source.Save(),
                                                                     QByteArray("not a look"), camera, point)));

    // The 1 asks for the data-only open and comes back from GetBatchFlag(); the last call of this
    // test passes 0 for the whole open.
    const qint64 id = m_module->LoadSimulationFile(path, -1, 1, QStringLiteral("staff"));

    QVERIFY(id >= 0);
    CKelvoSimulation *simulation = Simulation(id);
    QVERIFY(simulation);
    QCOMPARE(simulation->GetBatchFlag(), qint64(1));
    QCOMPARE(simulation->GetMode(), CKelvoSimulation::kSetUpMode);
    QCOMPARE(simulation->GetFilePath(), path);
    QCOMPARE(simulation->GetItemsOfKind(CKelvoItem::kPhantomKind).size(), 1);
    QCOMPARE(simulation->GetItemsOfKind(CKelvoItem::kPhantomKind).first()->GetNamePart(0), QStringLiteral("nozzle"));
    QCOMPARE(simulation->GetSolver().GetDouble(kBatchFileMach, 999999.0), 2.5);
    QCOMPARE(simulation->GetSavedBytes(), simulation->Save());
    // The camera is kept with its point, although there is no pane to show it.
    QCOMPARE(simulation->GetViewStateBytes(), BatchFileKeptCamera(camera, point));
    // The group given is stored before the file's record replaces it.
    QCOMPARE(simulation->GetOSGroup(), QStringLiteral("filegroup"));
    QVERIFY(m_environment->prompt.Transcript().isEmpty());
    QVERIFY(!QApplication::overrideCursor());

    // Without a pane the next save writes the kept look and camera back, byte
    // for byte.
    const QString copy = m_directory->filePath(QStringLiteral("copy.vorna"));
    // The expected look is the literal text from the first file, so a save that wrote a fresh
    // display state in its place would fail here.
    QVERIFY(m_module->SaveSimulation(copy, id));
    QCOMPARE(KelvoFileBytes::ReadAll(copy),
             KelvoFileBytes::FileBytes(QStringLiteral("Kelvo"), simulation->Save(), QByteArray("not a look"), camera,
                                       point));

    // The whole open reads the look, and refuses these bytes.
    const QList<qint64> before = CSimulationManager::Instance()->GetSimulationIds();
    // The same file that opened with 1 is refused with 0, so the look alone makes the difference,
    // and the refused simulation must not stay in the manager.
    QCOMPARE(m_module->LoadSimulationFile(path, -1, 0, QString()), qint64(-1));
    QCOMPARE(CSimulationManager::Instance()->GetSimulationIds(), before);
}

// Each row breaks one condition and keeps the other: the Kelvo id with analysis mode, then set-up
// mode with module 2. A save needs both to be right.
void TestKelvoSimulationFileBatch::saveRefused_data()
{
    QTest::addColumn<qint64>("moduleId");
    QTest::addColumn<qint64>("mode");
    QTest::newRow("run directory") << qint64(CKelvoModule::kModuleId) << CKelvoSimulation::kAnalysisMode;
    QTest::newRow("another module") << qint64(2) << CKelvoSimulation::kSetUpMode;
}

void TestKelvoSimulationFileBatch::saveRefused()
{
    QFETCH(qint64, moduleId);
    QFETCH(qint64, mode);
    const QString path = m_directory->filePath(QStringLiteral("kept.vorna"));
    // Content already at the path shows whether a refusal comes before the file is touched;
    // opening it for writing first would leave it empty.
    const QByteArray old("an older file");
    QVERIFY(KelvoFileBytes::WriteAll(path, old));
    // Handed to the manager below and not deleted here; it goes when cleanup() removes the viewer.
    // The pointer is still used after the refused save.
    auto *simulation = new CTestKelvoSimulation;
    simulation->SetModuleId(moduleId);
    simulation->SetMode(mode);
    const qint64 id = CSimulationManager::Instance()->AddSimulation(simulation, kBatchFileViewer);

    QVERIFY(!m_module->SaveSimulation(path, id));

    QCOMPARE(KelvoFileBytes::ReadAll(path), old);
    QVERIFY(simulation->GetFilePath().isEmpty());
    // A save refused for its mode or module is silent; the prompt is for a write that fails, as in
    // failedWriteKeepsFileAndPath().
    QVERIFY(m_environment->prompt.Transcript().isEmpty());
    // An id that no simulation has must give false as well, and not a crash.
    QVERIFY(!m_module->SaveSimulation(path, id + 100));
}

// After a failed save the simulation has to look as if the save had not been tried: the earlier
// path stays, and the change still counts as unsaved.
void TestKelvoSimulationFileBatch::failedWriteKeepsFileAndPath()
{
    const qint64 id = m_module->NewSimulation();
    const QString path = m_directory->filePath(QStringLiteral("first.vorna"));
    QVERIFY(m_module->SaveSimulation(path, id));
    const QByteArray old = KelvoFileBytes::ReadAll(path);
    CKelvoSimulation *simulation = Simulation(id);
    // Makes Save() differ from the bytes stored by the first save. Without a change the check for
    // unsaved bytes below could not hold.
    simulation->SetName(QStringLiteral("changed"));

    // A folder in the file's place cannot be written.
    const QString blocked = m_directory->filePath(QStringLiteral("folder.vorna"));
    QVERIFY(QDir().mkpath(blocked));
    QVERIFY(!m_module->SaveSimulation(blocked, id));

    QCOMPARE(simulation->GetFilePath(), path);
    // The failed save went to another path, so the first file must still hold the old name.
    QCOMPARE(KelvoFileBytes::ReadAll(path), old);
    QVERIFY(simulation->GetSavedBytes() != simulation->Save());
    const auto &asked = m_environment->prompt.Transcript();
    // Exactly one prompt, which also shows that the first, successful save asked nothing.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().title, QStringLiteral("Save Simulation"));
    QCOMPARE(asked.first().icon, PromptIcon_Critical);
}

QTEST_MAIN(TestKelvoSimulationFileBatch)
#include "tst_kelvosimulationfilebatch.moc"
