// The PLOT3D simulation file: its byte layout, refusal of other modules',
// cut and corrupt files, failed writes, and the camera and display kept or
// applied when a file is opened.

#include "plot3dmodulefixture.h"

#include "frame/simulationmanager.h"
#include "modules/plot3d/plot3ddialog.h"
#include "modules/plot3d/plot3drecordsource.h"
#include "view/viewstate.h"

#include <QDataStream>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <sys/resource.h>
#include <csignal>
#include <cstring>

namespace
{
// Simulations added through AddSimulation get this viewer id. The layout test also makes it the
// active viewer, so the saved display state and the expected one come from the same viewer.
constexpr qint64 kPlot3DSimulationFileViewer = 501;

// Big-endian bytes laid by hand, independent of QDataStream.
QByteArray Double(double value)
{
    // The value is copied bit for bit into an integer, because the byte swap works on integers.
    // For example, 1.0 becomes 3f f0 followed by six zero bytes.
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray bytes(8, '\0');
    qToBigEndian(bits, bytes.data());
    return bytes;
}

QByteArray UInt32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// The length prefix counts bytes, not characters, and each UTF-16 unit follows with its high byte
// first. "PLOT3D" therefore takes 4 + 12 = 16 bytes. An empty text gives a length of 0, while
// QDataStream marks a null QString with ffffffff.
QByteArray String(const QString &text)
{
    QByteArray bytes = UInt32(quint32(text.size() * 2));
    for (const QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xff));
    }
    return bytes;
}

// Content is preceded by its byte count. A null and an empty array both give a length of 0 here,
// unlike QDataStream, which writes ffffffff for a null one.
QByteArray Array(const QByteArray &content)
{
    return UInt32(quint32(content.size())) + content;
}

// Identity matrices, rect (0,0,1,1), centre (0,0), size (1,1).
QByteArray DefaultCameraArray()
{
    // Two matrices of 16 doubles take 256 bytes, the rectangle 16, and centre and size 32, so the
    // result is 304 bytes without a length prefix. The cut rows and the size limit test depend on
    // these sizes.
    QByteArray camera;
    for (int matrix = 0; matrix < 2; ++matrix)
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                camera += Double(row == column ? 1.0 : 0.0);
    // left, top, right, bottom of a 1 x 1 rectangle at the origin
    camera += UInt32(0) + UInt32(0) + UInt32(0) + UInt32(0);
    camera += Double(0.0) + Double(0.0) + Double(1.0) + Double(1.0);
    return camera;
}

QByteArray Point(double x, double y, double z)
{
    return Double(x) + Double(y) + Double(z);
}

// A file that cannot be opened reads as empty, so callers have to compare against non-empty
// content for a missing file to fail the check.
QByteArray Plot3DSimulationFileReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The local QFile closes and flushes on return, so the bytes can be read back by path straight
// after the call.
bool WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file of the module's layout with the given fields.
QByteArray FileBytes(const QString &name, const QByteArray &simulation, const QByteArray &display,
                     const QByteArray &camera, const QByteArray &point)
{
    // The name is followed by two doubles and three length-prefixed arrays. The point comes last
    // as 24 bare bytes with no length, so a reader can find it only by getting through everything
    // before it.
    return String(name) + Double(1.0) + Double(1.0) + Array(simulation) + Array(display) + Array(camera) + point;
}

// Limits the size of files this process writes for the scope's life.
class CFileSizeLimit
{
public:
    // The default action of SIGXFSZ ends the process, so the signal is ignored before the limit
    // drops; an oversized write then fails with an error the code under test can handle. Only the
    // soft limit is lowered, because an unprivileged process could not raise a lowered hard limit
    // again.
    explicit CFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~CFileSizeLimit()
    {
        // The limit is restored before the signal handler, so the low limit is never in force
        // while the signal could end the process.
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_previous{};
    void (*m_handler)(int) = nullptr;
};
} // namespace

// Qt Test runs each private slot as a test, and a slot with the suffix _data supplies the rows for
// the slot of the same name. init and cleanup run around every row, so each row has its own
// environment, prompt transcript and directory. The checks for exactly one message rely on that.
class TestPlot3DSimulationFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void savedBytesAreTheLayout();
    void otherModuleFileIsRefused();
    void cutOrCorruptFileIsRefused_data();
    void cutOrCorruptFileIsRefused();
    void failedWriteKeepsOldFileAndPath();
    void unopenablePathIsReported_data();
    void unopenablePathIsReported();
    void explicitViewerKeepsCameraOnly_data();
    void explicitViewerKeepsCameraOnly();
    void saveWithoutPaneWritesKeptCamera();
    void dataReference_data();
    void dataReference();
    void unsavedReference_data();
    void unsavedReference();

private:
    // A module simulation shown in kViewer; its id.
    qint64 AddSimulation(CTestPlot3DModule &module);
    QString Path(const QString &name) const { return m_dir->filePath(name); }
    // Tests take this count before a call and compare it afterwards, to show that a refused open
    // leaves no simulation registered.
    int OpenCount() const { return CSimulationManager::Instance()->GetSimulationIds().size(); }

    std::unique_ptr<CModuleEnvironment> m_environment;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestPlot3DSimulationFile::init()
{
    m_environment = std::make_unique<CModuleEnvironment>();
    m_dir = std::make_unique<QTemporaryDir>();
    // When this check fails, Qt Test skips the test function, so no test runs without a usable
    // directory.
    QVERIFY(m_dir->isValid());
}

void TestPlot3DSimulationFile::cleanup()
{
    // The environment goes first, so the directory and its files still exist while it is torn
    // down.
    m_environment.reset();
    m_dir.reset();
}

qint64 TestPlot3DSimulationFile::AddSimulation(CTestPlot3DModule &module)
{
    // Callers read module.lastMade after this call to reach the simulation behind the returned id.
    return CSimulationManager::Instance()->AddSimulation(module.NewPlot3DSimulation(), kPlot3DSimulationFileViewer);
}

void TestPlot3DSimulationFile::savedBytesAreTheLayout()
{
    CTestPlot3DModule module;
    const qint64 id = AddSimulation(module);
    CModuleTestSimulation *simulation = module.lastMade;
    // This has to be set before saving, since the expected display bytes are those of this viewer.
    CModuleEnvironment::Window().activeViewer = kPlot3DSimulationFileViewer;
    const QString path = Path(QStringLiteral("a.vorna"));
    QVERIFY(module.SaveSimulation(path, id));

    // Without a 3-D pane and never opened from a file: the default camera.
    const QByteArray display = simulation->WriteDisplayState(kPlot3DSimulationFileViewer);
    // An empty display would let the byte comparison pass even if the save dropped the display
    // state.
    QVERIFY(!display.isEmpty());
    // The expected file is put together by the helpers above rather than by reading it back
    // through the module, so a change made alike to the writer and the reader still fails here.
    const QByteArray expected = FileBytes(QStringLiteral("PLOT3D"), simulation->Save(), display,
                                          DefaultCameraArray(), Point(0, 0, 0));
    QCOMPARE(Plot3DSimulationFileReadAll(path), expected);
    QCOMPARE(simulation->GetFilePath(), path);
    QCOMPARE(simulation->GetSavedBytes(), simulation->Save());
    QCOMPARE(simulation->GetSavedDisplayBytes(), display);
    QVERIFY(m_environment->prompt.Transcript().isEmpty());
}

void TestPlot3DSimulationFile::otherModuleFileIsRefused()
{
    // This module writes the same kind of header under another name, so the file is well formed
    // and the refusal has to come from the module name.
    CTestPlot3DModule structured(7, QStringLiteral("CGNS Structured"));
    const qint64 id = AddSimulation(structured);
    const QString path = Path(QStringLiteral("structured.vorna"));
    QVERIFY(structured.SaveSimulation(path, id));
    QVERIFY(Plot3DSimulationFileReadAll(path).startsWith(String(QStringLiteral("CGNS Structured")) + Double(1.0) + Double(1.0)));

    CTestPlot3DModule module;
    // Saving another module's simulation is refused without a message: the single prompt checked
    // below carries the title of the open that follows.
    QVERIFY(!module.SaveSimulation(Path(QStringLiteral("b.vorna")), id));
    const int open = OpenCount();
    QCOMPARE(module.OpenSimulation(path, -1), qint64(-1));
    QCOMPARE(OpenCount(), open);
    // Nothing was made, so the file is turned down before any simulation is created from it.
    QVERIFY(!module.lastMade);
    const auto &asked = m_environment->prompt.Transcript();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().icon, PromptIcon_Critical);
    QCOMPARE(asked.first().title, QStringLiteral("Open Simulation"));
    QCOMPARE(asked.first().text, QStringLiteral("The selected file is not a valid Kelvo simulation"));
}

void TestPlot3DSimulationFile::cutOrCorruptFileIsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    CPlot3DSimulation sample;
    const QByteArray whole =
        FileBytes(QStringLiteral("PLOT3D"), sample.Save(), QByteArray(), DefaultCameraArray(), Point(1, 2, 3));
    // The name takes 16 bytes and the two versions 16 more, so the length of the simulation array
    // starts at offset 32.
    const int simulationAt = String(QStringLiteral("PLOT3D")).size() + 16;
    QTest::newRow("empty") << QByteArray();
    // Seven bytes hold the 4-byte length and three of the twelve text bytes, which ends inside the
    // second character.
    QTest::newRow("cut in the name") << whole.left(7);
    QTest::newRow("cut in the versions") << whole.left(simulationAt - 3);
    // The cut falls at byte 38, after the complete 4-byte length and two bytes of content, so the
    // length promises more than is there.
    QTest::newRow("cut in the simulation bytes") << whole.left(simulationAt + 6);
    // Forty bytes are the 24 of the point and the last 16 of the camera, so the camera's size is
    // missing while its length still says 304.
    QTest::newRow("cut in the camera") << whole.left(whole.size() - 40);
    QTest::newRow("last byte missing") << whole.left(whole.size() - 1);
    // The length is 2147483632, just below the largest signed 32-bit value, so it stays positive
    // as an int while only 16 bytes follow.
    QTest::newRow("array longer than the file")
        << String(QStringLiteral("PLOT3D")) + Double(1.0) + Double(1.0) + UInt32(0x7ffffff0) + QByteArray(16, 'x');
    // Every length is right here, so the layout reads to the end and the refusal has to come from
    // loading the simulation itself.
    QTest::newRow("simulation bytes that do not load")
        << FileBytes(QStringLiteral("PLOT3D"), QByteArray("garbage"), QByteArray(), DefaultCameraArray(),
                     Point(0, 0, 0));
}

void TestPlot3DSimulationFile::cutOrCorruptFileIsRefused()
{
    QFETCH(QByteArray, bytes);
    const QString path = Path(QStringLiteral("cut.vorna"));
    QVERIFY(WriteAll(path, bytes));
    CTestPlot3DModule module;
    const int open = OpenCount();
    // Wherever the damage lies, the outcome is the same: -1, no simulation left behind and exactly
    // one message.
    QCOMPARE(module.OpenSimulation(path, -1), qint64(-1));
    QCOMPARE(OpenCount(), open);
    const auto &asked = m_environment->prompt.Transcript();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().icon, PromptIcon_Critical);
    QCOMPARE(asked.first().title, QStringLiteral("Open Simulation"));
    QCOMPARE(asked.first().text, QStringLiteral("Failed to open the selected file"));
}

void TestPlot3DSimulationFile::failedWriteKeepsOldFileAndPath()
{
    CTestPlot3DModule module;
    const qint64 id = AddSimulation(module);
    CModuleTestSimulation *simulation = module.lastMade;
    const QString path = Path(QStringLiteral("kept.vorna"));
    const QByteArray old("the old file");
    QVERIFY(WriteAll(path, old));
    // These recognisable values would be lost if the path or the saved bytes were updated before
    // the write had succeeded.
    simulation->SetFilePath(QStringLiteral("/before/earlier.vorna"));
    simulation->SetSavedBytes(QByteArray("saved before"));

    // Starting from true means that only a false returned by the save can pass the check below.
    bool saved = true;
    {
        // The file is larger than this, so the write cannot complete.
        CFileSizeLimit limit(64);
        // The camera array alone takes 308 bytes, so 64 is exceeded whatever the simulation holds.
        // The limit covers the whole process, so the scope contains just this call and the checks
        // run after it is lifted.
        saved = module.SaveSimulation(path, id);
    }
    QVERIFY(!saved);
    // The old content must survive whole, neither truncated nor partly overwritten.
    QCOMPARE(Plot3DSimulationFileReadAll(path), old);
    QCOMPARE(simulation->GetFilePath(), QStringLiteral("/before/earlier.vorna"));
    QCOMPARE(simulation->GetSavedBytes(), QByteArray("saved before"));
    const auto &asked = m_environment->prompt.Transcript();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().icon, PromptIcon_Critical);
    QCOMPARE(asked.first().title, QStringLiteral("Save Simulation"));
}

void TestPlot3DSimulationFile::unopenablePathIsReported_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::newRow("open a missing file") << false << "missing.vorna" << "Open Simulation";
    QTest::newRow("open a directory") << false << "folder" << "Open Simulation";
    // The directory "nowhere" is never created, whereas "folder" is made by the test for every
    // row.
    QTest::newRow("save into a missing directory") << true << "nowhere/a.vorna" << "Save Simulation";
    QTest::newRow("save over a directory") << true << "folder" << "Save Simulation";
}

void TestPlot3DSimulationFile::unopenablePathIsReported()
{
    QFETCH(bool, save);
    QFETCH(QString, name);
    QFETCH(QString, title);
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("folder")));
    CTestPlot3DModule module;
    const qint64 id = AddSimulation(module);
    const int open = OpenCount();
    if (save) {
        QVERIFY(!module.SaveSimulation(Path(name), id));
        QCOMPARE(module.lastMade->GetFilePath(), QString());
    } else {
        QCOMPARE(module.OpenSimulation(Path(name), -1), qint64(-1));
    }
    // The count already includes the simulation added above, so a failed open must add nothing and
    // a failed save must remove nothing.
    QCOMPARE(OpenCount(), open);
    const auto &asked = m_environment->prompt.Transcript();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().title, title);
    QCOMPARE(asked.first().text, QStringLiteral("Failed to open the selected file"));
}

void TestPlot3DSimulationFile::explicitViewerKeepsCameraOnly_data()
{
    QTest::addColumn<qint64>("viewer");
    QTest::addColumn<QStringList>("displayCalls");
    // A viewer of -1 stands for the active one, 790, and the file's display is applied there. With
    // the explicit viewer 777 no display call is expected, though the camera is still kept.
    QTest::newRow("active viewer") << qint64(-1) << QStringList{QStringLiteral("display 790")};
    QTest::newRow("explicit viewer") << qint64(777) << QStringList();
}

void TestPlot3DSimulationFile::explicitViewerKeepsCameraOnly()
{
    QFETCH(qint64, viewer);
    QFETCH(QStringList, displayCalls);
    CPlot3DSimulation sample;
    SViewState camera;
    // Values that differ from the default camera make sure the kept bytes come from the file.
    camera.view.translate(1.0f, 2.0f, 3.0f);
    camera.centre = QPointF(4.0, 5.0);
    QByteArray cameraBytes;
    {
        QDataStream out(&cameraBytes, QIODevice::WriteOnly);
        out << camera;
    }
    const QString path = Path(QStringLiteral("camera.vorna"));
    QVERIFY(WriteAll(path, FileBytes(QStringLiteral("PLOT3D"), sample.Save(), sample.WriteDisplayState(-1),
                                     cameraBytes, Point(7, 8, 9))));

    // The active viewer differs from the explicit 777, so a display applied to the wrong viewer
    // would show up in the recorded calls.
    CModuleEnvironment::Window().activeViewer = 790;
    CTestPlot3DModule module;
    const qint64 id = module.OpenSimulation(path, viewer);
    QVERIFY(id > 0);
    CModuleTestSimulation *simulation = module.lastMade;
    QCOMPARE(CSimulationManager::Instance()->GetSimulation(id), simulation);
    QCOMPARE(simulation->GetFilePath(), path);
    QStringList displays = simulation->calls.filter(QStringLiteral("display"));
    QCOMPARE(displays, displayCalls);
    // The simulation keeps the tail of the file as it stood, with the camera's length prefix and
    // the point, whether or not the display was applied.
    QCOMPARE(simulation->GetViewStateBytes(), Array(cameraBytes) + Point(7, 8, 9));
    QCOMPARE(simulation->GetSavedBytes(), simulation->Save());
    QVERIFY(m_environment->prompt.Transcript().isEmpty());
}

void TestPlot3DSimulationFile::saveWithoutPaneWritesKeptCamera()
{
    CPlot3DSimulation sample;
    QByteArray cameraBytes;
    {
        SViewState camera;
        // A size and rectangle unlike the defaults tell a kept camera from a newly written default
        // one.
        camera.size = QSizeF(3.0, 2.0);
        camera.rect = QRect(0, 0, 640, 480);
        QDataStream out(&cameraBytes, QIODevice::WriteOnly);
        out << camera;
    }
    const QString first = Path(QStringLiteral("first.vorna"));
    QVERIFY(WriteAll(first, FileBytes(QStringLiteral("PLOT3D"), sample.Save(), sample.WriteDisplayState(-1),
                                      cameraBytes, Point(-1, 0.5, 2))));
    CTestPlot3DModule module;
    const qint64 id = module.OpenSimulation(first, -1);
    QVERIFY(id > 0);
    const QString second = Path(QStringLiteral("second.vorna"));
    QVERIFY(module.SaveSimulation(second, id));
    // No 3-D pane exists to supply a camera, so the save has to write back the bytes kept from
    // opening the first file. Only the end is compared, as the camera and point are the last
    // fields.
    QVERIFY(Plot3DSimulationFileReadAll(second).endsWith(Array(cameraBytes) + Point(-1, 0.5, 2)));
    QCOMPARE(module.lastMade->GetFilePath(), second);
}

void TestPlot3DSimulationFile::dataReference_data()
{
    QTest::addColumn<QByteArray>("reference");
    QTest::addColumn<bool>("opens");
    const QString path = QStringLiteral("ref.vorna");
    const auto reference = [&path](qint64 moduleId) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The directory field deliberately names a place other than the one holding the file; the
        // row that opens finds it through the path alone.
        out << moduleId << path << QStringLiteral("somewhere");
        return bytes;
    };
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("another module's") << reference(2) << false;
    // Twelve bytes hold the 8-byte module id and the 4-byte length of the path, so the id matches
    // but the path's text is missing.
    QTest::newRow("cut") << reference(1).left(12) << false;
    QTest::newRow("its own") << reference(1) << true;
}

void TestPlot3DSimulationFile::dataReference()
{
    QFETCH(QByteArray, reference);
    QFETCH(bool, opens);
    CPlot3DSimulation sample;
    QVERIFY(WriteAll(Path(QStringLiteral("ref.vorna")),
                     FileBytes(QStringLiteral("PLOT3D"), sample.Save(), QByteArray(), DefaultCameraArray(),
                               Point(0, 0, 0))));
    // The reference's relative path is resolved against the working directory.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    CTestPlot3DModule module;
    const qint64 id = module.OpenSimulationFromBytes(reference, 778);
    // The working directory belongs to the whole process and a failed check returns from the
    // function at once, so it is restored before the first comparison.
    QDir::setCurrent(previous);
    QCOMPARE(id != -1, opens);
    if (opens) {
        // The reference held only a relative name, yet the simulation must carry the full path,
        // which stays valid after the working directory changes back.
        QCOMPARE(module.lastMade->GetFilePath(), Path(QStringLiteral("ref.vorna")));
        QVERIFY(CSimulationManager::Instance()->GetViewersOfSimulation(id).contains(778));
    }
}

void TestPlot3DSimulationFile::unsavedReference_data()
{
    QTest::addColumn<QString>("gridName");
    QTest::addColumn<bool>("writeGrid");
    QTest::addColumn<QString>("qName");
    // Empty when the reference opens; else what the one message must name.
    QTest::addColumn<QString>("named");

    QTest::newRow("its grid") << "wing.x" << true << QString() << QString();
    QTest::newRow("grid gone") << "wing.x" << false << QString() << "wing.x";
    // The grid is present and only the Q file is absent, so the message must name the file that is
    // really missing.
    QTest::newRow("Q file gone") << "wing.x" << true << "wing.q" << "wing.q";
    QTest::newRow("no grid named") << QString() << false << QString() << "never saved";
}

void TestPlot3DSimulationFile::unsavedReference()
{
    QFETCH(QString, gridName);
    QFETCH(bool, writeGrid);
    QFETCH(QString, qName);
    QFETCH(QString, named);
    if (writeGrid) {
        SP3dVariant variant;
        variant.marker = 4;
        // The two blocks match the indices 0 and 1 in the reference and the two items counted
        // after reopening.
        QVERIFY(WriteBytes(Path(gridName), BuildPlot3D(variant, {MakeP3dBlock(3, 4, 2, 1), MakeP3dBlock(2, 2, 2, 2)})));
    }
    // What an analysed case that was never saved writes into a restart file.
    SPlot3DDataReference written;
    written.moduleId = 1;
    // filePath is not set, since the case was never saved; the reference has to be reopened from
    // its grid file instead.
    written.directory = m_dir->path();
    written.gridFile = gridName.isEmpty() ? QString() : Path(gridName);
    written.gridFileIndices = {0, 1};
    written.qFile = qName.isEmpty() ? QString() : Path(qName);
    QByteArray reference;
    QDataStream out(&reference, QIODevice::WriteOnly);
    // The order of the fields is the format of the reference. It begins with module id, path and
    // directory, like the shorter reference in dataReference_data, and the files of the case
    // follow.
    out << written.moduleId << written.filePath << written.directory << written.gridFile << written.gridFileIndices
        << written.qFile << written.functionFiles << written.functionVariableNames << written.readTransient;

    // The program's own record source checks and expands the files, as a
    // reload does.
    const Plot3DRecordSourceFactory previous =
        InstallPlot3DRecordSourceFactory([] { return std::make_unique<CPlot3DDialog>(); });
    // The module's own simulations: the reopened one reads its files.
    CPlot3DModule module;
    const int open = OpenCount();
    const qint64 id = module.OpenSimulationFromBytes(reference, 778);
    // The factory outlives this function, so the earlier one is put back before any check can
    // return early.
    InstallPlot3DRecordSourceFactory(previous);
    const auto &asked = m_environment->prompt.Transcript();
    if (named.isEmpty()) {
        // The description may be evaluated even when the check passes, so first() is called only
        // on a transcript that has an entry.
        QVERIFY2(asked.isEmpty(), qPrintable(asked.isEmpty() ? QString() : asked.first().text));
        QVERIFY(id != -1);
        // The cast gives null for a simulation of another type, which the next check catches
        // before the pointer is used.
        auto *simulation = dynamic_cast<CPlot3DSimulation *>(CSimulationManager::Instance()->GetSimulation(id));
        QVERIFY(simulation);
        QCOMPARE(simulation->GetItemIdsOfKind(0).size(), 2);
        // Reopening from the grid must not give the case a file path, as it still has no
        // simulation file of its own.
        QCOMPARE(simulation->GetFilePath(), QString());
        // The reopened case is the one the restart refers to.
        QVERIFY(simulation->MatchesDataReference(reference));
        QVERIFY(CSimulationManager::Instance()->GetViewersOfSimulation(id).contains(778));
    } else {
        QCOMPARE(id, qint64(-1));
        QCOMPARE(OpenCount(), open);
        QCOMPARE(asked.size(), 1);
        // The wording of the message is left open; it only has to contain the missing file's name
        // or, when no grid was named, "never saved".
        QVERIFY2(asked.first().text.contains(named), qPrintable(asked.first().text));
    }
}

QTEST_MAIN(TestPlot3DSimulationFile)
#include "tst_plot3dsimulationfile.moc"
