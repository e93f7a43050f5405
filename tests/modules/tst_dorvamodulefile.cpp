// The Dorva simulation file: the bytes written, the camera kept between
// opens and saves, what an open with an explicit viewer leaves alone, the
// files refused, and the grid issues a load puts to the user.

#include "dorvamodulefixture.h"

#include "core/item.h"
#include "ui/dialogs/issuesdialog.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"
#include "view/viewstate.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cstring>

namespace
{
// Drives a scripted module through saves and opens of files in a temporary folder, then compares
// the file bytes, the kept camera, the recorded path and the prompts with expected values. init
// builds a fresh environment, module, dialog runner and folder before each test, and SavedCase
// gives a test a good file written by the module itself. The Put helpers lay out expected bytes
// without QDataStream, so the check does not lean on the same code as the writer. The two load
// tests at the end go past the module and call Load on simulations directly.
constexpr qint64 kFileViewer = 621;

// Big-endian bytes of the stream's standard forms, laid by hand.
void PutUInt32(QByteArray &bytes, quint32 value)
{
    // The length is passed to append because the bytes may hold zeros, which would end a plain C
    // string. 621, for instance, becomes 00 00 02 6D.
    char raw[4];
    qToBigEndian(value, raw);
    bytes.append(raw, 4);
}

void PutDouble(QByteArray &bytes, double value)
{
    // The bit pattern is copied into an integer of the same size so that its bytes can be ordered;
    // 1.0 comes out as 3F F0 followed by six zero bytes.
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    char raw[8];
    qToBigEndian(bits, raw);
    bytes.append(raw, 8);
}

void PutBlob(QByteArray &bytes, const QByteArray &blob)
{
    // A byte array streams as a 32-bit count and then its bytes. An empty one gives just a zero
    // count here, whereas QDataStream marks a null array with 0xffffffff, so this form fits arrays
    // that are not null.
    PutUInt32(bytes, quint32(blob.size()));
    bytes.append(blob);
}

void PutName(QByteArray &bytes, const QString &name)
{
    // The count is in bytes, not characters, at two bytes per UTF-16 unit. "Dorva" gives a count
    // of 10 and takes 14 bytes in all.
    PutUInt32(bytes, quint32(name.size() * 2));
    for (const QChar c : name) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xff));
    }
}

// The default camera: identity projection and view, rectangle (0, 0, 1, 1)
// as left, top, right, bottom, centre (0, 0) and size (1, 1).
QByteArray DefaultViewBytes()
{
    QByteArray bytes;
    // Two matrices of sixteen doubles take 256 bytes. With the 16 of the rectangle and the 32 of
    // centre and size, the whole state is 304 bytes.
    for (int matrix = 0; matrix < 2; ++matrix) {
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 4; ++column)
                PutDouble(bytes, row == column ? 1.0 : 0.0);
        }
    }
    // QRect streams its corners, and its right edge is left + width - 1. A rectangle at the origin
    // with width and height 1 therefore has right and bottom 0, and all four numbers are zero.
    for (int corner = 0; corner < 4; ++corner)
        PutUInt32(bytes, 0);
    for (double value : {0.0, 0.0, 1.0, 1.0})
        PutDouble(bytes, value);
    return bytes;
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty array, the same as a file with nothing in it.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool DorvaModuleFileWriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Opening for writing truncates what was there, and a short write counts as failure. An empty
    // array writes 0 bytes, which equals its size, so it succeeds and leaves an empty file.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray KeptCamera(const QByteArray &viewBytes, const DVector3D &point)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // viewBytes goes in as a counted array, not as raw bytes, and the point follows it. Tests use
    // this form both to plant a camera on a simulation and to check the one it holds.
    out << viewBytes << point;
    return bytes;
}
} // namespace

// QtTest runs the private slots as tests, takes the rows of a test from the slot of the same name
// ending in _data, and calls init and cleanup around every row.
class TestDorvaModuleFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void wholeFileBytes();
    void saveWithoutPaneWritesKeptCamera();
    void failedSaveKeepsOldFileAndPath();
    void openAppliesDisplayOnlyToActiveViewer_data();
    void openAppliesDisplayOnlyToActiveViewer();
    void refusedFiles_data();
    void refusedFiles();
    void loadWithMissingGridAsksUntilAccepted();
    void rejectedSimulationPartKeepsSolver();

private:
    // A new simulation of the module, saved to a file; its path.
    QString SavedCase(qint64 *simulationId = nullptr);

    std::unique_ptr<CModuleEnvironment> m_environment;
    std::unique_ptr<CScriptedDorvaModule> m_module;
    std::unique_ptr<CScriptedDialogRunner> m_runner;
    // Built from the raw pointer of m_runner, so it has to be released before the runner is.
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
    std::unique_ptr<QTemporaryDir> m_directory;
};

void TestDorvaModuleFile::initTestCase()
{
    InitializeUiResources();
}

void TestDorvaModuleFile::init()
{
    m_environment = std::make_unique<CModuleEnvironment>();
    m_module = std::make_unique<CScriptedDorvaModule>();
    m_module->Initialize();
    m_runner = std::make_unique<CScriptedDialogRunner>();
    m_runnerScope = std::make_unique<CDialogRunnerScope>(m_runner.get());
    m_directory = std::make_unique<QTemporaryDir>();
    // A save writes the display state of this viewer, and an open given -1 puts the simulation
    // into it.
    CModuleEnvironment::Window().activeViewer = kFileViewer;
}

void TestDorvaModuleFile::cleanup()
{
    // The factory a test registered may capture a local counter by reference, which is gone once
    // the test returns, so an empty one takes its place here.
    DialogFactories::Register(QLatin1String(kIssuesDialogName), DialogFactory());
    m_directory.reset();
    // The scope goes before the runner it points to, and the module before the environment it was
    // built in. A test may already have reset the scope; a second reset does nothing.
    m_runnerScope.reset();
    m_runner.reset();
    DeleteModule(m_module);
    m_environment.reset();
}

QString TestDorvaModuleFile::SavedCase(qint64 *simulationId)
{
    const qint64 id = m_module->NewSimulation();
    const QString path = m_directory->filePath(QStringLiteral("case.vorna"));
    // An empty path tells the caller that the save failed, and *simulationId then keeps its old
    // value. Callers check the path before they use either.
    if (!m_module->SaveSimulation(path, id))
        return QString();
    if (simulationId)
        *simulationId = id;
    return path;
}

void TestDorvaModuleFile::wholeFileBytes()
{
    qint64 id = -1;
    const QString path = SavedCase(&id);
    QVERIFY(!path.isEmpty());
    ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(id);

    // The expected order is the module name, two doubles, the counted simulation, display and
    // camera blocks, and the three doubles of a point. No camera was ever set, so the defaults and
    // a zero point are due, which makes the tail 4 + 304 + 24 = 332 bytes.
    QByteArray expected;
    PutName(expected, QStringLiteral("Dorva"));
    PutDouble(expected, 1.0);
    PutDouble(expected, 1.0);
    PutBlob(expected, simulation->Save());
    PutBlob(expected, simulation->WriteDisplayState(kFileViewer));
    PutBlob(expected, DefaultViewBytes());
    for (int axis = 0; axis < 3; ++axis)
        PutDouble(expected, 0.0);
    QCOMPARE(ReadAll(path), expected);

    QCOMPARE(simulation->GetFilePath(), path);
    // Nothing has changed since the save, so a new Save() must repeat the bytes the simulation
    // recorded as saved.
    QCOMPARE(simulation->GetSavedBytes(), simulation->Save());
    QVERIFY(m_environment->prompt.Transcript().isEmpty());
    // Another module's simulation is not this module's to save.
    auto *foreign = new CDorvaSimulation(8);
    // This one is added to the manager directly and not through the module. It is a
    // CDorvaSimulation all the same, so a cast to that class is not enough to tell it apart.
    const qint64 foreignId = CSimulationManager::Instance()->AddSimulation(foreign, kFileViewer);
    QVERIFY(!m_module->SaveSimulation(m_directory->filePath(QStringLiteral("other.vorna")), foreignId));
    QVERIFY(!QFile::exists(m_directory->filePath(QStringLiteral("other.vorna"))));
}

void TestDorvaModuleFile::saveWithoutPaneWritesKeptCamera()
{
    // The values differ from the default camera throughout, so a save that fell back to the
    // defaults would fail the comparison.
    SViewState state;
    state.centre = QPointF(2.5, -1.0);
    state.size = QSizeF(8.0, 6.0);
    state.rect = QRect(0, 0, 640, 480);
    state.view.translate(1.0, 2.0, 3.0);
    QByteArray viewBytes;
    {
        QDataStream out(&viewBytes, QIODevice::WriteOnly);
        out << state;
    }
    const DVector3D point(1.0, 2.0, 3.0);
    const qint64 id = m_module->NewSimulation();
    // The camera is planted before the save, because there is no 3-D pane here from which one
    // could be read.
    CSimulationManager::Instance()->GetSimulation(id)->SetViewStateBytes(KeptCamera(viewBytes, point));
    const QString path = m_directory->filePath(QStringLiteral("kept.vorna"));
    QVERIFY(m_module->SaveSimulation(path, id));

    QByteArray tail;
    PutBlob(tail, viewBytes);
    for (double value : {1.0, 2.0, 3.0})
        PutDouble(tail, value);
    // The camera and its point close the file, so comparing the end is enough and the earlier
    // blocks need not be rebuilt.
    QVERIFY(ReadAll(path).endsWith(tail));

    // Reopened, the simulation keeps that camera for its next save.
    const qint64 opened = m_module->OpenSimulation(path, kFileViewer);
    QVERIFY(opened >= 0);
    QCOMPARE(CSimulationManager::Instance()->GetSimulation(opened)->GetViewStateBytes(),
             KeptCamera(viewBytes, point));
}

void TestDorvaModuleFile::failedSaveKeepsOldFileAndPath()
{
    qint64 id = -1;
    const QString path = SavedCase(&id);
    QVERIFY(!path.isEmpty());
    const QByteArray old = ReadAll(path);
    ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(id);
    // The simulation is altered first, since unchanged data written to the old path by mistake
    // would go unnoticed in the byte comparison below.
    simulation->SetName(QStringLiteral("changed"));

    // A folder in the file's place cannot be written.
    const QString blocked = m_directory->filePath(QStringLiteral("folder.vorna"));
    QVERIFY(QDir().mkpath(blocked));
    QVERIFY(!m_module->SaveSimulation(blocked, id));
    QCOMPARE(simulation->GetFilePath(), path);
    QCOMPARE(ReadAll(path), old);
    const auto &asked = m_environment->prompt.Transcript();
    // Exactly one prompt also shows that the successful save in SavedCase asked nothing.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().title, QStringLiteral("Save Simulation"));
    QCOMPARE(asked.first().icon, PromptIcon_Critical);
}

void TestDorvaModuleFile::openAppliesDisplayOnlyToActiveViewer_data()
{
    QTest::addColumn<qint64>("viewer");
    QTest::addColumn<QStringList>("calls");
    // -1 stands for the active viewer and must cause one display call for 621. The second row
    // names viewer 622 and expects no call at all.
    QTest::newRow("active viewer") << qint64(-1) << QStringList{QStringLiteral("display %1").arg(kFileViewer)};
    QTest::newRow("explicit viewer") << qint64(kFileViewer + 1) << QStringList();
}

void TestDorvaModuleFile::openAppliesDisplayOnlyToActiveViewer()
{
    QFETCH(qint64, viewer);
    QFETCH(QStringList, calls);
    const QString path = SavedCase();
    QVERIFY(!path.isEmpty());
    // Making and saving the case may have logged calls too; from here on the list holds those of
    // the open.
    m_module->calls.clear();

    const qint64 id = m_module->OpenSimulation(path, viewer);

    QVERIFY(id >= 0);
    ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(id);
    // The cast gives both sides the same pointer type, which QCOMPARE needs.
    QCOMPARE(simulation, static_cast<ISimulation *>(m_module->lastMade));
    QCOMPARE(CSimulationManager::Instance()->GetViewersOfSimulation(id),
             QList<qint64>{viewer == -1 ? kFileViewer : viewer});
    QCOMPARE(simulation->GetFilePath(), path);
    QCOMPARE(m_module->GetSimulationOrigin(simulation), UnstructuredSelection::kOriginNew);
    // Without an active 3-D pane no camera is applied and nothing refreshed.
    QCOMPARE(m_module->calls, calls);
    // The opened state becomes the saved state, so a simulation fresh from a file does not differ
    // from its recorded bytes.
    QCOMPARE(simulation->GetSavedBytes(), simulation->Save());
    QVERIFY(m_environment->prompt.Transcript().isEmpty());
}

void TestDorvaModuleFile::refusedFiles_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("text");
    // This row has no branch in the test, so nothing is ever written at the path and the open
    // meets a file that does not exist.
    QTest::newRow("missing") << "missing" << "Failed to open the selected file";
    QTest::newRow("another module") << "another module" << "The selected file is not a valid Kelvo simulation";
    QTest::newRow("name only") << "name only" << "Failed to open the selected file";
    QTest::newRow("cut in the display bytes") << "cut" << "Failed to open the selected file";
    QTest::newRow("huge count") << "huge count" << "Failed to open the selected file";
    QTest::newRow("empty") << "empty" << "Failed to open the selected file";
}

void TestDorvaModuleFile::refusedFiles()
{
    QFETCH(QString, damage);
    QFETCH(QString, text);
    const QString good = SavedCase();
    QVERIFY(!good.isEmpty());
    const QByteArray bytes = ReadAll(good);
    const QString path = m_directory->filePath(QStringLiteral("damaged.vorna"));
    QByteArray header;
    PutName(header, QStringLiteral("Dorva"));
    if (damage == QLatin1String("another module")) {
        QByteArray other;
        PutName(other, QStringLiteral("PLOT3D"));
        // The 14 bytes of the real name are cut off and the rest is kept, so the name alone must
        // lead to the refusal.
        QVERIFY(DorvaModuleFileWriteAll(path, other + bytes.mid(header.size())));
    } else if (damage == QLatin1String("name only")) {
        QVERIFY(DorvaModuleFileWriteAll(path, header));
    } else if (damage == QLatin1String("cut")) {
        // The last 40 bytes are the 24 of the point and 16 of the camera block, so that block's
        // count promises more than the file still holds.
        QVERIFY(DorvaModuleFileWriteAll(path, bytes.left(bytes.size() - 40)));
    } else if (damage == QLatin1String("huge count")) {
        QByteArray huge = header;
        PutDouble(huge, 1.0);
        PutDouble(huge, 1.0);
        // The count claims 2147483632 bytes while at most 64 follow. The buffer is 14 + 16 + 4 =
        // 34 bytes long by then, so those 64 are the real start of the simulation block.
        PutUInt32(huge, 0x7ffffff0u);
        huge.append(bytes.mid(huge.size(), 64));
        QVERIFY(DorvaModuleFileWriteAll(path, huge));
    } else if (damage == QLatin1String("empty")) {
        QVERIFY(DorvaModuleFileWriteAll(path, QByteArray()));
    }
    const QList<qint64> before = CSimulationManager::Instance()->GetSimulationIds();
    // Cleared after SavedCase, so that a simulation made during the refused open would show up
    // here, even one that never reached the manager.
    m_module->lastMade = nullptr;
    m_environment->prompt.ClearTranscript();

    QCOMPARE(m_module->OpenSimulation(path, -1), qint64(-1));

    QCOMPARE(CSimulationManager::Instance()->GetSimulationIds(), before);
    QVERIFY(!m_module->lastMade);
    const auto &asked = m_environment->prompt.Transcript();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().title, QStringLiteral("Open Simulation"));
    QCOMPARE(asked.first().icon, PromptIcon_Critical);
    QCOMPARE(asked.first().text, text);
}

void TestDorvaModuleFile::loadWithMissingGridAsksUntilAccepted()
{
    CDorvaSimulation source;
    const qint64 block = source.CreateItem(CDorvaSimulation::kBlockKind, 0, false, -1, -1, 0);
    QVERIFY(block >= 0);
    // The path lies in the temporary folder but no file is created there, which is what raises the
    // grid issue on load.
    const QString gone = m_directory->filePath(QStringLiteral("gone.ugrid"));
    source.GetItem(block, -1)->SetString(QStringLiteral("Grid.AbsoluteFileName"), gone, QString());
    const QByteArray bytes = source.Save();
    DialogFactories::Register(QLatin1String(kIssuesDialogName),
                              [](QWidget *parent) { return std::make_unique<CIssuesDialog>(parent); });
    auto *simulation = new CDorvaSimulation;
    CSimulationManager::Instance()->AddSimulation(simulation, kFileViewer);
    // Rejected twice, the dialog comes back; accepted, the load goes on
    // with the issue recorded.
    m_runner->QueueDialog([](QDialog &) { return int(QDialog::Rejected); });
    m_runner->QueueDialog([](QDialog &) { return int(QDialog::Rejected); });
    m_runner->QueueDialog([](QDialog &) { return int(QDialog::Accepted); });

    QVERIFY(simulation->Load(bytes, 1.0));

    // Both counts are needed: three dialogs shown rules out a fourth, and no pending step rules
    // out an answer left unused.
    QCOMPARE(m_runner->Transcript().size(), 3);
    QCOMPARE(m_runner->PendingSteps(), 0);
    QCOMPARE(simulation->GetItemsOfKind(CDorvaSimulation::kBlockKind).size(), 1);
    QCOMPARE(simulation->GetItemsOfKind(CDorvaSimulation::kBlockKind).first()->GetGridIssue(), qint64(0));

    // Without a runner (the batch road) nobody can answer: no dialog is
    // made and the load ends at once.
    m_runnerScope.reset();
    int made = 0;
    // Takes the place of the factory registered above and counts its calls, so a dialog that was
    // made but never shown would be noticed as well.
    DialogFactories::Register(QLatin1String(kIssuesDialogName), [&made](QWidget *parent) {
        ++made;
        return std::make_unique<CIssuesDialog>(parent);
    });
    auto *batch = new CDorvaSimulation;
    CSimulationManager::Instance()->AddSimulation(batch, kFileViewer);
    QVERIFY(batch->Load(bytes, 1.0));
    QCOMPARE(made, 0);
    QCOMPARE(batch->GetItemsOfKind(CDorvaSimulation::kBlockKind).first()->GetGridIssue(), qint64(0));
}

void TestDorvaModuleFile::rejectedSimulationPartKeepsSolver()
{
    CDorvaSimulation source;
    source.GetSolver().SetString(QStringLiteral("Flow.Title"), QStringLiteral("from file"), QString());
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The first part is unreadable and the solver part is good. A load that took the solver
        // before judging the first part would bring in the title "from file" and change the bytes
        // compared below.
        out << QByteArray("not a record") << source.GetSolver().Save();
    }
    int made = 0;
    DialogFactories::Register(QLatin1String(kIssuesDialogName), [&made](QWidget *parent) {
        ++made;
        return std::make_unique<CIssuesDialog>(parent);
    });
    auto *simulation = new CDorvaSimulation;
    CSimulationManager::Instance()->AddSimulation(simulation, kFileViewer);
    const QByteArray solverBefore = simulation->GetSolver().Save();

    QVERIFY(!simulation->Load(bytes, 1.0));

    QCOMPARE(simulation->GetSolver().Save(), solverBefore);
    QCOMPARE(made, 0);
}

QTEST_MAIN(TestDorvaModuleFile)
#include "tst_dorvamodulefile.moc"
