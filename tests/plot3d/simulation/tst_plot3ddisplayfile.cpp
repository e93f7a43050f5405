// ".disp" display files of a PLOT3D simulation: the written document and
// its name, JSON and older binary files loaded into a viewer, bad files
// refused with their message, the choice among the files of the directory,
// and the data files a display file brings back.

#include "plot3dcommandsfixture.h"

#include "core/transform.h"
#include "grid/gridfiledescriptor.h"
#include "frame/displaysettingsseam.h"
#include "modules/plot3d/plot3drecordsource.h"
#include "selectables/streamline/streamlineselectable.h"
#include "ui/dialogs/listdialoginterface.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "view/oglviewer.h"

#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QtTest>

namespace
{
// Viewer id of the pane that init opens. The id one above it has no pane, which
// nothingWrittenWithoutPaneOrDirectory relies on.
const qint64 kPlot3DDisplayFileViewer = 71;

// A file that is missing, broken or not an object gives an empty object, so the failure shows in
// the comparison of the values that follows.
QJsonObject ReadJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Creates missing parent folders first, so tests can name files such as "sub/view.disp" directly.
// A short write counts as failure.
bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool WriteJson(const QString &path, const QJsonObject &document)
{
    return WriteFile(path, QJsonDocument(document).toJson());
}

// A block of nodes one apart from the corner.
SP3dBlock DisplayFileLatticeBlock(const IVector3D &dims, const DVector3D &corner)
{
    SP3dBlock block;
    block.i = dims.x, block.j = dims.y, block.k = dims.z;
    // i runs fastest, then j, then k, so node (i, j, k) is at i + dims.x * (j + dims.y * k): in a
    // 3 x 3 x 3 block, node (1, 2, 0) is at 1 + 3 * 2 = 7.
    for (qint64 k = 0; k < dims.z; ++k)
        for (qint64 j = 0; j < dims.y; ++j)
            for (qint64 i = 0; i < dims.x; ++i) {
                block.xyz[0].push_back(corner.x + double(i));
                block.xyz[1].push_back(corner.y + double(j));
                block.xyz[2].push_back(corner.z + double(k));
            }
    return block;
}

// Counts the streamlines of one simulation in the test's viewer. The kind 64 picks them out;
// savedCaseKeepsItsMovedBlock casts what it returns to CStreamlineSelectable.
int StreamlineCount(qint64 simulationId)
{
    return CSelectableManager::Instance()->GetSelectables(kPlot3DDisplayFileViewer, simulationId, 64, false).size();
}

// Notes the version and document each display is applied with.
class CRecordingSimulation : public CPlot3DSimulation
{
public:
    // Records the call before passing it on, so a display that the base class refuses is noted as
    // well. The base class still does the work, and its result decides how the load goes on.
    bool ApplyViewportDisplay(const QJsonObject &display, qint64 viewerId, double version) override
    {
        appliedVersions.append(version);
        appliedDisplays.append(display);
        return CPlot3DSimulation::ApplyViewportDisplay(display, viewerId, version);
    }
    // Both lists grow together, one entry for each call, so equal positions belong to the same
    // display.
    QList<double> appliedVersions;
    QList<QJsonObject> appliedDisplays;
};

// Describes the grid file as the PLOT3D dialog does, enough for a load.
struct SRequest
{
    // SetSingleFiles fills these fields by position in a braced list; their order must stay the
    // same as there.
    QString gridFile;
    QVector<qint64> indices;
    QString qFile;
    QStringList functionFiles;
};

class CDescribingRecordSource : public IPlot3DRecordSource
{
public:
    // Keeps a reference to the caller's list: the source is handed over as a unique_ptr and may be
    // gone when the test looks at the requests. The list has to outlive it.
    explicit CDescribingRecordSource(QList<SRequest> &requests) : m_requests(requests) {}
    void SetSingleFiles(const QString &gridFile, const QVector<qint64> &indices, const QString &qFile,
                        const QStringList &functionFiles, const QList<QStringList> &, bool) override
    {
        // Noted before anything is loaded, so a request also appears when the simulation later
        // refuses its block indices.
        m_requests.append({gridFile, indices, qFile, functionFiles});
        // Starts from an empty pack, so no value of an earlier request survives in this one.
        m_grid = CDataPack();
        m_grid.SetString(QStringLiteral("FileName"), gridFile, QString());
        m_grid.SetInt64List(QStringLiteral("FileIndexList"), indices, {});
        // The dimensions are read from the grid file itself, which therefore has to exist. The
        // indices go in unchecked; refusing bad ones is left to the simulation.
        m_grid.SetInt64List(QStringLiteral("GridDimList"),
                            DescribeDataFile(gridFile).GetInt64List(QStringLiteral("GridDimList"), {}), {});
        m_grid.SetBool(QStringLiteral("IsTransient"), false, true);
    }
    CDataPack GetGridRecord() const override { return m_grid; }
    // The Q and function records stay empty whatever was requested. That lets severalGridFiles
    // name files under "/gone" that do not exist and still check how they were passed on.
    CDataPack GetQRecord() const override { return CDataPack(); }
    QList<CDataPack> GetFunctionRecords() const override { return {}; }
    bool IsReadTransient() const override { return false; }

private:
    QList<SRequest> &m_requests;
    CDataPack m_grid;
};

// The list of display files, answered from a script.
class CScriptedListDialog : public QDialog, public IListDialog
{
public:
    // Carries data both ways: selected is the answer the test prepares, the other members note
    // what the chooser did with the dialog.
    struct SScript
    {
        int made = 0;
        QVector<int> selected{0};
        QStringList paths;
        // -1 is no valid row, so it tells "never set" from "row 0 marked".
        int marked = -1;
        QString header;
        QString cancelText;
        int mode = -1;
        QVector<int> preselected;
    };
    // Counts the dialogs made, which lets skipFlag prove that none was. Everything is noted in the
    // script, not in the dialog, so it can be read after the dialog is gone.
    explicit CScriptedListDialog(SScript &script) : m_script(script) { ++script.made; }
    void SetHeaderLabel(const QString &label) override { m_script.header = label; }
    void SetSelectionMode(int mode) override { m_script.mode = mode; }
    void SetRows(const QStringList &, int, bool) override {}
    void SetCancelText(const QString &text) override { m_script.cancelText = text; }
    void SetRowsWithCurrent(QStringList &, QStringList &, const QString &) override {}
    void SetFileRows(const QStringList &paths, const QStringList &, const QStringList &, int markedRow) override
    {
        m_script.paths = paths;
        m_script.marked = markedRow;
    }
    void SelectRows(const QVector<int> &rows) override { m_script.preselected = rows; }
    // The scripted rows are returned whatever SelectRows was given, so a test of the answer does
    // not depend on the preselection.
    QVector<int> GetSelectedRows() const override { return m_script.selected; }

private:
    SScript &m_script;
};
} // namespace

class TestPlot3DDisplayFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void writtenDocument();
    void writtenDataFiles_data();
    void writtenDataFiles();
    void nothingWrittenWithoutPaneOrDirectory();
    void writtenCopySettings();
    void secondFileKeepsTheFirst();
    void jsonFile_data();
    void jsonFile();
    void mirrorAndPeriodicSettings();
    void overrideErrorsShowAndLoadingGoesOn();
    void legacyFile();
    void badFile_data();
    void badFile();
    void skipFlag();
    void chooserList();
    void chooserAnswers_data();
    void chooserAnswers();
    void chooserWithoutDirectoryOrRunner();
    void dataFiles_data();
    void dataFiles();
    void loadedSimulationKeepsItsData();
    void severalGridFiles();
    void savedCaseKeepsItsMovedBlock();

private:
    qint64 SimulationId() const { return m_fixture->SimulationId(); }
    CRecordingSimulation *Simulation() const { return m_simulation; }
    // Files in the directory shared by the whole run, for input the tests only copy or name. What
    // a test writes goes into m_case.
    QString Path(const QString &name) const { return m_dir.filePath(name); }
    // Display files written so far into the directory.
    QStringList Written() const;
    void UseRecordSource();
    QStringList Messages() const;

    CCommandsEnvironment m_environment;
    std::unique_ptr<CCommandsFixture> m_fixture;
    // Handed to the fixture and not deleted here. The pointer is valid only as long as that
    // fixture, so both have to be replaced together.
    CRecordingSimulation *m_simulation = nullptr;
    COglViewer *m_pane = nullptr;
    QTemporaryDir m_dir;
    // New for each test, since the tests count the display files in it.
    std::unique_ptr<QTemporaryDir> m_case;
    QList<SRequest> m_requests;
    // Shared by all tests and not cleared between them, so its transcript keeps growing. Tests
    // note its size first and look only at what comes after.
    CScriptedDialogRunner m_runner;
    CScriptedListDialog::SScript m_list;
};

void TestPlot3DDisplayFile::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Two blocks of a PLOT3D grid file.
    SP3dVariant variant;
    variant.marker = 4;
    // Two blocks make 0 and 1 the valid file indices and 2 the first one past the end, which the
    // rows of dataFiles depend on.
    SP3dBlock a = MakeP3dBlock(3, 2, 2, 1);
    SP3dBlock b = MakeP3dBlock(2, 2, 2, 2);
    QVERIFY(WriteBytes(Path("grid.x"), BuildPlot3D(variant, {a, b})));
    // Registered once for the run. The lambda hands out m_list itself, so each dialog sees the
    // script as it stands when the dialog is made.
    DialogFactories::Register(QLatin1String(kListDialogName), [this](QWidget *) {
        return std::unique_ptr<QDialog>(new CScriptedListDialog(m_list));
    });
}

void TestPlot3DDisplayFile::init()
{
    m_case.reset(new QTemporaryDir);
    QVERIFY(m_case->isValid());
    m_simulation = new CRecordingSimulation;
    m_fixture.reset(new CCommandsFixture({kPlot3DDisplayFileViewer}, m_simulation));
    QVERIFY(m_fixture->IsValid());
    // Display files are written into this directory and searched for in it, so it points at the
    // test's own empty folder.
    m_simulation->SetString(QStringLiteral("Directory"), m_case->path(), QString());
    // WriteDisplayFile needs a pane with this viewer id. The environment's window is its parent,
    // but cleanup deletes it, so the next test does not find two panes with one id.
    m_pane = new COglViewer(kPlot3DDisplayFileViewer, 1, 1, true, 0, &m_environment.window);
    m_environment.prompt.ClearTranscript();
    m_requests.clear();
    // Assigned in place: the registered factory refers to this very object.
    m_list = CScriptedListDialog::SScript();
    DialogRunner::Install(&m_runner);
}

// Undoes what init and the tests installed globally. A seam or record source factory left behind
// would act in the next test, and the factory's lambda refers to this object. The simulation's
// pointer is cleared last, once the fixture is gone.
void TestPlot3DDisplayFile::cleanup()
{
    DialogRunner::Install(nullptr);
    DisplaySettingsSeam::Install(SDisplaySettingsSeam());
    InstallPlot3DRecordSourceFactory(Plot3DRecordSourceFactory());
    delete m_pane;
    m_pane = nullptr;
    m_fixture.reset();
    m_simulation = nullptr;
}

QStringList TestPlot3DDisplayFile::Written() const
{
    // Looks only at the top level of the folder, and QDir sorts by name. As the names begin with a
    // zero-padded stamp, the first is the oldest.
    return QDir(m_case->path()).entryList({QStringLiteral("*.disp")}, QDir::Files);
}

// Has to be called before the load in tests where a display file brings back data. Each source
// made writes into the same m_requests, so the requests of several sources line up in one list.
void TestPlot3DDisplayFile::UseRecordSource()
{
    InstallPlot3DRecordSourceFactory([this] {
        return std::unique_ptr<IPlot3DRecordSource>(new CDescribingRecordSource(m_requests));
    });
}

// Puts title and text into one string for each prompt, so a single comparison checks the wording,
// the number and the order of the messages.
QStringList TestPlot3DDisplayFile::Messages() const
{
    QStringList messages;
    for (const CScriptedPromptService::SAsked &asked : m_environment.prompt.Transcript())
        messages.append(asked.title + QStringLiteral(": ") + asked.text);
    return messages;
}

void TestPlot3DDisplayFile::writtenDocument()
{
    m_fixture->AddBlock(IVector3D(2, 3, 2));
    Simulation()->CreateStreamline(kPlot3DDisplayFileViewer, false);
    SDisplaySettingsSeam seam;
    seam.buildUserCustomSettings = [](const QJsonObject &display, const QJsonObject &, const QJsonObject &) {
        return QJsonObject{{"streamline.count", display.value("streamlines").toArray().size()}};
    };
    DisplaySettingsSeam::Install(seam);

    QVERIFY(Simulation()->WriteDisplayFile(kPlot3DDisplayFileViewer));
    const QStringList written = Written();
    QCOMPARE(written.size(), 1);
    // No ':' in the stamp.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d~\\d\\d-\\d\\d-\\d\\d~analyze\\.disp$"))
                 .match(written.first())
                 .hasMatch(),
             qPrintable(written.first()));
    const QJsonObject document = ReadJson(QDir(m_case->path()).filePath(written.first()));
    QCOMPARE(document.value("version").toDouble(), 1.0);
    // Nothing has changed since the file was written, so building the display and view again must
    // give the same objects.
    QCOMPARE(document.value("viewportDisp").toObject(), Simulation()->BuildDisplayJson(kPlot3DDisplayFileViewer));
    QCOMPARE(document.value("viewer").toObject(), m_pane->SaveViewToJson());
    // QJsonObject keeps its keys sorted: this one follows "userCustomSettings" and comes before
    // "version", "viewer" and "viewportDisp". So "above" and "below" in the text are true only
    // with these key names.
    QCOMPARE(document.value("userCustomSettings_comment").toString(),
             QStringLiteral("Edit userCustomSettings above to customize display. Do not modify data below manually."));
    QCOMPARE(document.value("userCustomSettings").toObject().value("streamline.count").toInt(), 1);
}

void TestPlot3DDisplayFile::writtenDataFiles_data()
{
    QTest::addColumn<QString>("gridFile");
    QTest::addColumn<QStringList>("gridFiles");
    QTest::addColumn<QStringList>("qFiles");
    QTest::addColumn<QStringList>("functionFiles");
    QTest::addColumn<QVector<qint64>>("indices");
    QTest::addColumn<QStringList>("keys");

    // The view's copies are always written, whatever data the simulation has.
    const QStringList always{"dataFiles.gridFile", "dataFiles.qFile", "mirror.X", "mirror.Y", "mirror.Z",
                             "mirror.offsetX", "mirror.offsetY", "mirror.offsetZ", "periodicMirror.X",
                             "periodicMirror.Y", "periodicMirror.Z", "periodicMirror.sectorX",
                             "periodicMirror.sectorY", "periodicMirror.sectorZ"};
    QTest::newRow("nothing loaded") << QString() << QStringList() << QStringList() << QStringList()
                                    << QVector<qint64>() << always;
    // One grid file is fully named by "dataFiles.gridFile", so no list is written; the next row
    // has two and gets the plural keys as well.
    QTest::newRow("one grid file") << "/d/g.x" << QStringList{"/d/g.x"} << QStringList{"/d/q.q"} << QStringList()
                                   << QVector<qint64>() << always;
    QTest::newRow("two grid files") << "/d/g1.x" << QStringList{"/d/g1.x", "/d/g2.x"}
                                    << QStringList{"/d/q1.q", "/d/q2.q"} << QStringList() << QVector<qint64>()
                                    << (always + QStringList{"dataFiles.gridFiles", "dataFiles.qFiles"});
    // The last index is 2^53 + 1, the first whole number a double cannot hold. It comes back from
    // JSON as 9007199254740992.
    QTest::newRow("functions and indices")
        << "/d/g.x" << QStringList{"/d/g.x"} << QStringList() << QStringList{"/d/f.f"}
        << QVector<qint64>{0, 4, 9007199254740993LL}
        << (always + QStringList{"dataFiles.functionFiles", "dataFiles.gridFileIndexList"});
}

void TestPlot3DDisplayFile::writtenDataFiles()
{
    QFETCH(QString, gridFile);
    QFETCH(QStringList, gridFiles);
    QFETCH(QStringList, qFiles);
    QFETCH(QStringList, functionFiles);
    QFETCH(QVector<qint64>, indices);
    QFETCH(QStringList, keys);
    // The names are only set and nothing is loaded, so the paths in the rows need not exist.
    Simulation()->SetString(QStringLiteral("GridFile"), gridFile, QString());
    // value(0) of an empty list is an empty string, so rows without Q files set an empty name.
    Simulation()->SetString(QStringLiteral("QFile"), qFiles.value(0), QString());
    Simulation()->SetGridFileList(gridFiles);
    Simulation()->SetQFileList(qFiles);
    Simulation()->SetFunctionFileList(functionFiles);
    Simulation()->SetInt64List(QStringLiteral("GridFileIndexList"), indices, {});

    QVERIFY(Simulation()->WriteDisplayFile(kPlot3DDisplayFileViewer));
    const QJsonObject settings =
        ReadJson(QDir(m_case->path()).filePath(Written().value(0))).value("userCustomSettings").toObject();
    // No seam is installed in this test, so these are the keys the simulation writes on its own.
    // keys() comes sorted, hence the sort of the expected list.
    QStringList found = settings.keys();
    keys.sort();
    QCOMPARE(found, keys);
    // A missing key would also read as an empty string and pass the next comparison in the
    // "nothing loaded" row; this check rules that out.
    QVERIFY(settings.value("dataFiles.gridFile").isString());
    QCOMPARE(settings.value("dataFiles.gridFile").toString(), gridFile);
    QCOMPARE(settings.value("dataFiles.qFile").toString(), qFiles.value(0));
    if (gridFiles.size() > 1)
        QCOMPARE(settings.value("dataFiles.gridFiles").toArray(), QJsonArray::fromStringList(gridFiles));
    if (!functionFiles.isEmpty())
        QCOMPARE(settings.value("dataFiles.functionFiles").toArray(), QJsonArray::fromStringList(functionFiles));
    if (!indices.isEmpty()) {
        // Numbers pass through doubles.
        const QJsonArray numbers = settings.value("dataFiles.gridFileIndexList").toArray();
        QCOMPARE(numbers.size(), indices.size());
        for (int n = 0; n < indices.size(); ++n)
            QCOMPARE(numbers.at(n).toDouble(), double(indices.at(n)));
    }
}

void TestPlot3DDisplayFile::nothingWrittenWithoutPaneOrDirectory()
{
    // Each of the three calls fails for a reason of its own: no pane for the viewer, an empty
    // directory, and a directory that does not exist.
    QVERIFY(!Simulation()->WriteDisplayFile(kPlot3DDisplayFileViewer + 1));
    Simulation()->SetString(QStringLiteral("Directory"), QString(), QString());
    QVERIFY(!Simulation()->WriteDisplayFile(kPlot3DDisplayFileViewer));
    // A directory that cannot be written to.
    Simulation()->SetString(QStringLiteral("Directory"), m_case->filePath("missing/deeper"), QString());
    QVERIFY(!Simulation()->WriteDisplayFile(kPlot3DDisplayFileViewer));
    QVERIFY(Written().isEmpty());
    // Writing must not create the missing folders.
    QVERIFY(!QFileInfo::exists(m_case->filePath("missing")));
}

void TestPlot3DDisplayFile::writtenCopySettings()
{
    SMirrorSettings mirror;
    mirror.mirrorX = true;
    mirror.offsetX = -0.5;
    SPeriodicSettings periodic;
    periodic.periodicY = true;
    periodic.sectorY = 5;
    CSimulationManager::Instance()->SetMirrorSettings(kPlot3DDisplayFileViewer, SimulationId(), mirror);
    CSimulationManager::Instance()->SetPeriodicSettings(kPlot3DDisplayFileViewer, SimulationId(), periodic);
    QVERIFY(Simulation()->WriteDisplayFile(kPlot3DDisplayFileViewer));
    QJsonObject settings =
        ReadJson(QDir(m_case->path()).filePath(Written().value(0))).value("userCustomSettings").toObject();
    // The paths are covered by writtenDataFiles; without them the rest can be compared as one
    // whole object.
    settings.remove("dataFiles.gridFile");
    settings.remove("dataFiles.qFile");
    // Settings left alone are written too, with their defaults: sectorX and sectorZ are 4 although
    // only sectorY was set.
    const QJsonObject expected = QJsonDocument::fromJson(R"({
        "mirror.X": true, "mirror.Y": false, "mirror.Z": false,
        "mirror.offsetX": -0.5, "mirror.offsetY": 0, "mirror.offsetZ": 0,
        "periodicMirror.X": false, "periodicMirror.Y": true, "periodicMirror.Z": false,
        "periodicMirror.sectorX": 4, "periodicMirror.sectorY": 5, "periodicMirror.sectorZ": 4
    })").object();
    QCOMPARE(settings, expected);
}

void TestPlot3DDisplayFile::secondFileKeepsTheFirst()
{
    QVERIFY(Simulation()->WriteDisplayFile(kPlot3DDisplayFileViewer));
    const QString first = QDir(m_case->path()).filePath(Written().value(0));
    QFile file(first);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Kept to prove later that the second file did not overwrite the first.
    const QByteArray content = file.readAll();
    file.close();
    // An unchanged view writes no second file.
    QVERIFY(Simulation()->WriteDisplayFile(kPlot3DDisplayFileViewer));
    QCOMPARE(Written().size(), 1);
    // A changed one does: within the same second or not, a file of its own.
    SMirrorSettings mirror;
    mirror.mirrorX = true;
    CSimulationManager::Instance()->SetMirrorSettings(kPlot3DDisplayFileViewer, SimulationId(), mirror);
    QVERIFY(Simulation()->WriteDisplayFile(kPlot3DDisplayFileViewer));
    QCOMPARE(Written().size(), 2);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
    // The first file still sorts first, so the name of the second comes after it even when both
    // carry the same second.
    QCOMPARE(Written().first(), QFileInfo(first).fileName());
}

void TestPlot3DDisplayFile::jsonFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<double>("version");
    QTest::addColumn<int>("streamlines");

    // Each entry of "streamlines" stands for one streamline, even an empty string, so the length
    // of the array is the number expected after the load.
    QTest::newRow("viewportDisp") << QByteArray(R"({"version": 2.5, "viewportDisp": {"streamlines": []}})") << 2.5
                                  << 0;
    // "disp" is accepted in place of "viewportDisp". A version that is missing, or a string as in
    // the next row, is passed on as -1.
    QTest::newRow("disp alone, no version") << QByteArray(R"({"disp": {"streamlines": ["", ""]}})") << -1.0 << 2;
    QTest::newRow("version not a number")
        << QByteArray(R"({"version": "1.0", "viewportDisp": {"streamlines": [""]}})") << -1.0 << 1;
    // Blanks before the brace must not make the file look like the older binary format. A display
    // without "streamlines" leaves none in the viewer.
    QTest::newRow("blanks before the brace") << QByteArray(" \n\t {\"version\": 1, \"disp\": {}}\n") << 1.0 << 0;
}

void TestPlot3DDisplayFile::jsonFile()
{
    QFETCH(QByteArray, content);
    QFETCH(double, version);
    QFETCH(int, streamlines);
    // One streamline exists before the load, which shows that the file replaces the display and
    // does not add to it: two entries leave 2, not 3.
    Simulation()->CreateStreamline(kPlot3DDisplayFileViewer, false);
    const QString path = m_case->filePath("sub/view.disp");
    QVERIFY(WriteFile(path, content));

    QVERIFY(Simulation()->LoadDisplayFile(path, kPlot3DDisplayFileViewer));
    QCOMPARE(Simulation()->appliedVersions, QList<double>{version});
    QCOMPARE(StreamlineCount(SimulationId()), streamlines);
    QCOMPARE(Simulation()->GetDisplayFilePath(), path);
    QVERIFY(Messages().isEmpty());
}

void TestPlot3DDisplayFile::mirrorAndPeriodicSettings()
{
    CSimulationManager *manager = CSimulationManager::Instance();
    SMirrorSettings mirrored;
    mirrored.mirrorY = true;
    SPeriodicSettings periodic;
    periodic.periodicZ = true;
    periodic.sectorZ = 12;
    // Set beforehand, so that the defaults found after the first load can only come from the load
    // itself.
    manager->SetMirrorSettings(kPlot3DDisplayFileViewer, SimulationId(), mirrored);
    manager->SetPeriodicSettings(kPlot3DDisplayFileViewer, SimulationId(), periodic);
    const QString path = m_case->filePath("plain.disp");

    // Without "userCustomSettings": no copies.
    QVERIFY(WriteJson(path, QJsonObject{{"viewportDisp", QJsonObject()}}));
    QVERIFY(Simulation()->LoadDisplayFile(path, kPlot3DDisplayFileViewer));
    QCOMPARE(manager->GetMirrorSettings(kPlot3DDisplayFileViewer, SimulationId()), SMirrorSettings());
    QCOMPARE(manager->GetPeriodicSettings(kPlot3DDisplayFileViewer, SimulationId()), SPeriodicSettings());

    // The overrides fill the objects the settings are read from.
    SDisplaySettingsSeam seam;
    // Stands in for the translation of the user's key "mirror.Y" into the inner key "mirrorY".
    // mirrorFromJson below reads the same object, so the result is right only if the load calls
    // the two in this order and passes the object on.
    seam.applyDisplayOverrides = [](const QJsonObject &settings, QJsonObject &, QJsonObject &mirror,
                                    QJsonObject &) {
        mirror.insert("mirrorY", settings.value("mirror.Y"));
        return QStringList();
    };
    seam.mirrorFromJson = [](const QJsonObject &object) {
        SMirrorSettings settings;
        settings.mirrorY = object.value("mirrorY").toBool();
        return settings;
    };
    DisplaySettingsSeam::Install(seam);
    QVERIFY(WriteJson(path, QJsonObject{{"viewportDisp", QJsonObject()},
                                        {"userCustomSettings", QJsonObject{{"mirror.Y", true}}}}));
    QVERIFY(Simulation()->LoadDisplayFile(path, kPlot3DDisplayFileViewer));
    // The first load had turned mirroring off, so mirrorY is true here only because of the
    // override.
    QCOMPARE(manager->GetMirrorSettings(kPlot3DDisplayFileViewer, SimulationId()), mirrored);
}

void TestPlot3DDisplayFile::overrideErrorsShowAndLoadingGoesOn()
{
    SDisplaySettingsSeam seam;
    // Edits the display and reports errors in the same call, to show that the errors do not throw
    // the edit away.
    seam.applyDisplayOverrides = [](const QJsonObject &, QJsonObject &display, QJsonObject &, QJsonObject &) {
        display.insert("streamlines", QJsonArray{""});
        return QStringList{"Unknown key: a.b", "Bad value: c"};
    };
    DisplaySettingsSeam::Install(seam);
    const QString path = m_case->filePath("override.disp");
    QVERIFY(WriteJson(path, QJsonObject{{"viewportDisp", QJsonObject()}, {"userCustomSettings", QJsonObject()}}));

    QVERIFY(Simulation()->LoadDisplayFile(path, kPlot3DDisplayFileViewer));
    // Both errors come in a single prompt, one on each line, and not in a prompt each.
    QCOMPARE(Messages(), QStringList{"Display Override Errors: Unknown key: a.b\nBad value: c"});
    QCOMPARE(m_environment.prompt.Transcript().first().icon, PromptIcon_Warning);
    // The edited document is the one applied.
    QCOMPARE(StreamlineCount(SimulationId()), 1);
}

void TestPlot3DDisplayFile::legacyFile()
{
    m_fixture->AddBlock(IVector3D(2, 3, 2));
    Simulation()->CreateStreamline(kPlot3DDisplayFileViewer, false);
    // Taken while the streamline exists. It is deleted before the load, so the one counted
    // afterwards comes from these bytes.
    const QByteArray state = Simulation()->WriteDisplayState(kPlot3DDisplayFileViewer);
    SViewState view;
    QByteArray viewBytes;
    {
        QDataStream out(&viewBytes, QIODevice::WriteOnly);
        out << view;
    }
    // The pane's part is nested: the view's bytes as a length-prefixed array, followed by the
    // rotation point. The loader reads in the same order, so neither can move.
    QByteArray paneBytes;
    {
        QDataStream out(&paneBytes, QIODevice::WriteOnly);
        out << viewBytes << DVector3D(1.5, -2.0, 4.0);
    }
    // The older format is a double for the version, then the display state and the pane's bytes,
    // each with its length in front. A big-endian 1.0 begins with the byte 3f, not with a brace,
    // which sets it apart from JSON.
    QByteArray content;
    {
        QDataStream out(&content, QIODevice::WriteOnly);
        out << 1.0 << state << paneBytes;
    }
    const QString path = m_case->filePath("old.disp");
    QVERIFY(WriteFile(path, content));
    CSelectableManager::Instance()->DeleteSelectable(
        CSelectableManager::Instance()->GetSelectables(kPlot3DDisplayFileViewer, SimulationId(), 64, false).first(), true);

    QVERIFY(Simulation()->LoadDisplayFile(path, kPlot3DDisplayFileViewer));
    QCOMPARE(StreamlineCount(SimulationId()), 1);
    // The binary state does not pass through ApplyViewportDisplay; only JSON documents do.
    QVERIFY(Simulation()->appliedVersions.isEmpty());
    QCOMPARE(m_pane->SaveViewToJson().value("rotationPoint").toArray(), (QJsonArray{1.5, -2.0, 4.0}));
    QCOMPARE(Simulation()->GetDisplayFilePath(), path);
}

void TestPlot3DDisplayFile::badFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");

    // Well formed on the outside, with contents that are no display state. Its length is 8 + (4 +
    // 40) + (4 + 8) = 64 bytes.
    QByteArray legacy;
    {
        QDataStream out(&legacy, QIODevice::WriteOnly);
        out << 1.0 << QByteArray(40, 'x') << QByteArray(8, 'y');
    }
    QTest::newRow("missing") << QByteArray() << "Could not open display file:\n%1";
    // Valid JSON, but the top level has to be an object.
    QTest::newRow("array") << QByteArray("[1, 2]") << "Invalid display file format:\n%1";
    QTest::newRow("broken JSON") << QByteArray("{\"viewportDisp\": ") << "Invalid display file format:\n%1";
    // 30 bytes end inside the first array: 8 for the version and 4 for the length leave 18 of the
    // 40 promised.
    QTest::newRow("cut legacy bytes") << legacy.left(30) << "Invalid display file format:\n%1";
    QTest::newRow("empty") << QByteArray("") << "Invalid display file format:\n%1";
    // Here the outer layout can be read and only the display bytes fail, hence a different message
    // from the rows above.
    QTest::newRow("legacy, display bytes not a state")
        << legacy << "Failed to load display data from:\n%1";
    // A version of 1.0 followed by a length of 2147483632 bytes with nothing behind it. The length
    // must be refused and not believed.
    QTest::newRow("huge legacy count")
        << QByteArray::fromHex("3ff0000000000000" "7ffffff0") << "Invalid display file format:\n%1";
}

void TestPlot3DDisplayFile::badFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    const QString path = m_case->filePath("bad.disp");
    // The "missing" row leaves the file out, which is all that sets it apart from the "empty" one.
    if (QTest::currentDataTag() != QLatin1String("missing"))
        QVERIFY(WriteFile(path, content));
    // A failed load must leave the path of the display file used before as it was.
    Simulation()->SetDisplayFilePath(QStringLiteral("/before.disp"));

    QVERIFY(!Simulation()->LoadDisplayFile(path, kPlot3DDisplayFileViewer));
    QCOMPARE(Messages(), QStringList{QStringLiteral("Display File: ") + message.arg(path)});
    QCOMPARE(Simulation()->GetDisplayFilePath(), QStringLiteral("/before.disp"));
}

void TestPlot3DDisplayFile::skipFlag()
{
    // There is a file to choose, so the first call returns false because of the flag and not for
    // want of files.
    QVERIFY(WriteJson(m_case->filePath("a.disp"), QJsonObject()));
    Simulation()->SetSkipNextDisplayChoice(true);
    QVERIFY(!Simulation()->ChooseDisplayFile(kPlot3DDisplayFileViewer));
    QCOMPARE(m_list.made, 0);
    // The flag holds for one choice and is used up by it; the second call opens the dialog.
    QVERIFY(!Simulation()->GetSkipNextDisplayChoice());
    // The next choice asks.
    m_runner.QueueDialog([](QDialog &) { return int(QDialog::Accepted); });
    QVERIFY(Simulation()->ChooseDisplayFile(kPlot3DDisplayFileViewer));
    QCOMPARE(m_list.made, 1);
}

void TestPlot3DDisplayFile::chooserList()
{
    const QDir root(m_case->path());
    // Both files are written just now, so their order in the list has to come from the stamps in
    // their names.
    QVERIFY(WriteJson(root.filePath("2026-01-01~10-00-00~analyze.disp"), QJsonObject()));
    QVERIFY(WriteJson(root.filePath("2026-02-01~10-00-00~analyze.disp"), QJsonObject()));
    // Checks two things at once: files in sub-folders are found, and the suffix counts in capitals
    // too.
    QVERIFY(WriteJson(root.filePath("deep/Upper.DISP"), QJsonObject()));
    QFile undated(root.filePath("deep/Upper.DISP"));
    // A file has to be open for its time to be set, and ReadWrite keeps its content, where
    // WriteOnly would empty it. March puts it before both dated names.
    QVERIFY(undated.open(QIODevice::ReadWrite));
    QVERIFY(undated.setFileTime(QDateTime(QDate(2026, 3, 1), QTime(0, 0)), QFileDevice::FileModificationTime));
    undated.close();
    // Neither this hidden file nor the one with another suffix may appear in the list.
    QVERIFY(WriteJson(root.filePath(".hidden.disp"), QJsonObject()));
    QVERIFY(WriteJson(root.filePath("notes.txt"), QJsonObject()));
    QTemporaryDir outside;
    QVERIFY(WriteJson(QDir(outside.path()).filePath("linked.disp"), QJsonObject()));
    // The link leads to a folder with a display file in it. That file is missing from the expected
    // list, so the search does not follow links to directories.
    QVERIFY(QFile::link(outside.path(), root.filePath("link")));
    // Never created: the current file is listed even though it is gone and lies outside the
    // directory.
    const QString current = QDir(outside.path()).filePath("current.disp");
    Simulation()->SetDisplayFilePath(current);
    m_runner.QueueDialog([](QDialog &) { return int(QDialog::Rejected); });
    const int asked = m_runner.Transcript().size();

    QVERIFY(!Simulation()->ChooseDisplayFile(kPlot3DDisplayFileViewer));
    QCOMPARE(m_runner.Transcript().mid(asked), QStringList{"dialog: Select Display File"});
    // Newest first (the undated file by the time it was written),
    // the current one marked, gone and so last; this case's newest
    // preselected rather than the sub-folder's.
    QCOMPARE(m_list.paths, (QStringList{root.filePath("deep/Upper.DISP"),
                                        root.filePath("2026-02-01~10-00-00~analyze.disp"),
                                        root.filePath("2026-01-01~10-00-00~analyze.disp"), current}));
    QCOMPARE(m_list.marked, 3);
    // Row 1 is the newest file directly in the directory; row 0 is newer but lies in "deep".
    QCOMPARE(m_list.preselected, QVector<int>{1});
    QCOMPARE(m_list.header, QStringLiteral("Available Display Files"));
    QCOMPARE(m_list.cancelText, QStringLiteral("Skip"));
    QCOMPARE(m_list.mode, 1);
}

void TestPlot3DDisplayFile::chooserAnswers_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QVector<int>>("rows");
    QTest::addColumn<int>("streamlines");
    QTest::addColumn<bool>("chosen");

    // One streamline exists beforehand, the newest file has two and the older none, so 1, 2 or 0
    // afterwards tells which file was applied, if any.
    QTest::newRow("skip") << int(QDialog::Rejected) << QVector<int>{0} << 1 << false;
    QTest::newRow("newest") << int(QDialog::Accepted) << QVector<int>{0} << 2 << true;
    QTest::newRow("older") << int(QDialog::Accepted) << QVector<int>{1} << 0 << true;
    // Accepting the dialog without a row counts as skipping.
    QTest::newRow("no row") << int(QDialog::Accepted) << QVector<int>() << 1 << false;
}

void TestPlot3DDisplayFile::chooserAnswers()
{
    QFETCH(int, result);
    QFETCH(QVector<int>, rows);
    QFETCH(int, streamlines);
    QFETCH(bool, chosen);
    Simulation()->CreateStreamline(kPlot3DDisplayFileViewer, false);
    const QString older = m_case->filePath("2026-01-01~10-00-00~analyze.disp");
    const QString newest = m_case->filePath("2026-02-01~10-00-00~analyze.disp");
    QVERIFY(WriteJson(older, QJsonObject{{"viewportDisp", QJsonObject()}}));
    QVERIFY(WriteJson(newest, QJsonObject{{"viewportDisp", QJsonObject{{"streamlines", QJsonArray{"", ""}}}}}));
    m_list.selected = rows;
    m_runner.QueueDialog([result](QDialog &) { return result; });

    QCOMPARE(Simulation()->ChooseDisplayFile(kPlot3DDisplayFileViewer), chosen);
    QCOMPARE(StreamlineCount(SimulationId()), streamlines);
    // rows.first() is evaluated only when a file was chosen, so the row with an empty list never
    // reaches it.
    QCOMPARE(Simulation()->GetDisplayFilePath(), chosen ? (rows.first() == 0 ? newest : older) : QString());
}

void TestPlot3DDisplayFile::chooserWithoutDirectoryOrRunner()
{
    QVERIFY(WriteJson(m_case->filePath("a.disp"), QJsonObject()));
    // Without a runner (batch runs) the choice is skipped at once.
    DialogRunner::Install(nullptr);
    QVERIFY(!Simulation()->ChooseDisplayFile(kPlot3DDisplayFileViewer));
    QVERIFY(Simulation()->GetDisplayFilePath().isEmpty());

    // An empty directory is not the working directory.
    DialogRunner::Install(&m_runner);
    // No dialog is queued for the call below; the unchanged size of the transcript shows that none
    // was asked for.
    const int asked = m_runner.Transcript().size();
    const QString working = QDir::currentPath();
    // The working directory now holds "a.disp". If an empty directory were taken as the current
    // one, that file would be offered.
    QVERIFY(QDir::setCurrent(m_case->path()));
    Simulation()->SetString(QStringLiteral("Directory"), QString(), QString());
    const bool chosen = Simulation()->ChooseDisplayFile(kPlot3DDisplayFileViewer);
    // Put back before the checks, because a failing QVERIFY returns at once and would leave the
    // later tests in a folder about to be removed.
    QDir::setCurrent(working);
    QVERIFY(!chosen);
    QCOMPARE(m_runner.Transcript().size(), asked);
}

void TestPlot3DDisplayFile::dataFiles_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QJsonValue>("indices");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QVector<qint64>>("expectedIndices");
    QTest::addColumn<int>("blocks");

    // where: "beside" the display file, in the simulation's "directory",
    // "written" at the named path, "nowhere", or "folder": a directory of
    // the grid file's name beside the display file.
    const QJsonValue none;
    // Without an index list both blocks of the file are requested.
    QTest::newRow("beside the display file") << "beside" << none << "beside" << QVector<qint64>{0, 1} << 2;
    QTest::newRow("in the directory") << "directory" << none << "directory" << QVector<qint64>{0, 1} << 2;
    QTest::newRow("where written") << "written" << none << "written" << QVector<qint64>{0, 1} << 2;
    // A fraction is cut off, not rounded: 1.9 becomes 1.
    QTest::newRow("index list") << "beside" << QJsonValue(QJsonArray{1.9}) << "beside" << QVector<qint64>{1} << 1;
    // Indices no block has are refused with the dialog's message; nothing
    // is loaded, not even block 0 for a field that is not a number.
    QTest::newRow("huge index") << "beside" << QJsonValue(QJsonArray{1e300, -1e300}) << "beside"
                                << QVector<qint64>{qint64(9.2e18), qint64(-9.2e18)} << 0;
    // A value that is not a number becomes -1, which no block has. Taken as 0 it would have loaded
    // the first block unasked.
    QTest::newRow("index not a number") << "beside" << QJsonValue(QJsonArray{"1"}) << "beside"
                                        << QVector<qint64>{-1} << 0;
    // One bad index refuses the whole request, so block 1 is not loaded either.
    QTest::newRow("one good, one not a number") << "beside" << QJsonValue(QJsonArray{1, true}) << "beside"
                                                << QVector<qint64>{1, -1} << 0;
    QTest::newRow("index past the last") << "beside" << QJsonValue(QJsonArray{2}) << "beside"
                                         << QVector<qint64>{2} << 0;
    QTest::newRow("nowhere") << "nowhere" << none << QString() << QVector<qint64>() << 0;
    QTest::newRow("not a regular file") << "folder" << none << QString() << QVector<qint64>() << 0;
}

void TestPlot3DDisplayFile::dataFiles()
{
    QFETCH(QString, where);
    QFETCH(QJsonValue, indices);
    QFETCH(QString, expected);
    QFETCH(QVector<qint64>, expectedIndices);
    QFETCH(int, blocks);
    UseRecordSource();
    QTemporaryDir displayDir;
    const QString moved = m_case->filePath("moved");
    QVERIFY(QDir().mkpath(moved));
    // "nowhere" has no entry, so nothing is copied for it. "written" is the path named in the
    // display file; "beside" and "directory" are where the load looks for a file of the same name.
    const QMap<QString, QString> places{{"beside", QDir(displayDir.path()).filePath("grid.x")},
                                        {"directory", m_case->filePath("grid.x")},
                                        {"written", QDir(moved).filePath("grid.x")},
                                        {"folder", QDir(displayDir.path()).filePath("grid.x")}};
    if (where == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(places.value(where)));
    else if (places.contains(where))
        QVERIFY(QFile::copy(Path("grid.x"), places.value(where)));
    // A simulation opened from its file names its grid before loading it.
    Simulation()->SetString(QStringLiteral("GridFile"), QDir(moved).filePath("grid.x"), QString());
    QJsonObject settings{{"dataFiles.gridFile", QDir(moved).filePath("grid.x")}, {"dataFiles.qFile", ""}};
    // A null value leaves the key out altogether, which is not the same as an empty list.
    if (!indices.isUndefined() && !indices.isNull())
        settings.insert("dataFiles.gridFileIndexList", indices);
    const QString path = QDir(displayDir.path()).filePath("view.disp");
    QVERIFY(WriteJson(path, QJsonObject{{"viewportDisp", QJsonObject()}, {"userCustomSettings", settings}}));

    // The load succeeds in all the rows, even where the grid is not found or its indices are
    // refused: the display is applied all the same.
    QVERIFY(Simulation()->LoadDisplayFile(path, kPlot3DDisplayFileViewer));
    QCOMPARE(Simulation()->appliedVersions.size(), 1);
    if (expected.isEmpty()) {
        QVERIFY(m_requests.isEmpty());
        QCOMPARE(Simulation()->GetItemCount(), 0);
        return;
    }
    QCOMPARE(m_requests.size(), 1);
    QCOMPARE(m_requests.first().gridFile, places.value(expected));
    QCOMPARE(m_requests.first().indices, expectedIndices);
    QCOMPARE(Simulation()->GetItemIdsOfKind(0).size(), blocks);
    QCOMPARE(Simulation()->HasBlockGrids(), blocks > 0);
    const QString refusal =
        QStringLiteral("Grid File: Block index exceeds grid size in %1").arg(places.value(expected));
    // Works both ways: the refusal has to appear when no block was loaded and must not appear when
    // some were.
    QCOMPARE(Messages().contains(refusal), blocks == 0);
}

void TestPlot3DDisplayFile::loadedSimulationKeepsItsData()
{
    UseRecordSource();
    // One block is enough to make the simulation count as loaded; the grid file named below exists
    // but is not even requested.
    m_fixture->AddBlock(IVector3D(2, 2, 2));
    const QString path = m_case->filePath("view.disp");
    QVERIFY(WriteJson(path, QJsonObject{{"viewportDisp", QJsonObject()},
                                        {"userCustomSettings", QJsonObject{{"dataFiles.gridFile", Path("grid.x")}}}}));
    QVERIFY(Simulation()->LoadDisplayFile(path, kPlot3DDisplayFileViewer));
    QVERIFY(m_requests.isEmpty());
    QCOMPARE(Simulation()->GetItemCount(), 1);
}

void TestPlot3DDisplayFile::severalGridFiles()
{
    UseRecordSource();
    QVERIFY(QFile::copy(Path("grid.x"), m_case->filePath("a.x")));
    QVERIFY(QFile::copy(Path("grid.x"), m_case->filePath("b.x")));
    // Q files belong to the grid files by position. The index list and the function files go with
    // the first grid file only, and the 7 is dropped because it is not a string.
    const QJsonObject settings{
        {"dataFiles.gridFile", m_case->filePath("a.x")},
        {"dataFiles.gridFiles", QJsonArray{m_case->filePath("a.x"), m_case->filePath("b.x")}},
        {"dataFiles.qFiles", QJsonArray{"/gone/q1.q", "/gone/q2.q"}},
        {"dataFiles.functionFiles", QJsonArray{"/gone/f.f", 7}},
        {"dataFiles.gridFileIndexList", QJsonArray{0}}};
    const QString path = m_case->filePath("view.disp");
    QVERIFY(WriteJson(path, QJsonObject{{"viewportDisp", QJsonObject()}, {"userCustomSettings", settings}}));

    QVERIFY(Simulation()->LoadDisplayFile(path, kPlot3DDisplayFileViewer));
    QCOMPARE(m_requests.size(), 2);
    QCOMPARE(m_requests.at(0).gridFile, m_case->filePath("a.x"));
    QCOMPARE(m_requests.at(0).indices, QVector<qint64>{0});
    QCOMPARE(m_requests.at(0).qFile, QStringLiteral("/gone/q1.q"));
    QCOMPARE(m_requests.at(0).functionFiles, QStringList{"/gone/f.f"});
    QCOMPARE(m_requests.at(1).gridFile, m_case->filePath("b.x"));
    QVERIFY(m_requests.at(1).indices.isEmpty());
    QCOMPARE(m_requests.at(1).qFile, QStringLiteral("/gone/q2.q"));
    QVERIFY(m_requests.at(1).functionFiles.isEmpty());
}

void TestPlot3DDisplayFile::savedCaseKeepsItsMovedBlock()
{
    UseRecordSource();
    SP3dVariant variant;
    variant.marker = 4;
    const QString grid = m_case->filePath("lattice.x");
    QVERIFY(WriteBytes(grid, BuildPlot3D(variant, {DisplayFileLatticeBlock(IVector3D(3, 3, 3), DVector3D(0, 0, 0)),
                                                   DisplayFileLatticeBlock(IVector3D(2, 2, 2), DVector3D(5, 0, 0))})));
    CDescribingRecordSource source(m_requests);
    // Uses the same source as the later reload, so both loads describe the file alike. The request
    // it notes is cleared before the reload is counted.
    source.SetSingleFiles(grid, {0, 1}, QString(), {}, {}, false);
    Simulation()->LoadData(source.GetGridRecord(), CDataPack(), {}, false, false);
    const qint64 movedId = Simulation()->FindBlockIdByFileIndex(1);
    QVERIFY(movedId != -1);
    // Block 2 moved by (10, 0, 0), as the translate dock moves it, and a
    // streamline seeded in it where it went: outside every block unmoved.
    STransform shift;
    shift.PreTranslate(DVector3D(10.0, 0.0, 0.0));
    Simulation()->GetItem(movedId, -1)->ApplyToTree(shift, true);
    const DMatrix4x4 moved = Simulation()->GetItem(movedId, -1)->GetGridTransform();
    QVERIFY(!moved.IsIdentity());
    // The second block spans x from 5 to 6, or 15 to 16 once moved. The first ends at 2, so a
    // block holds x = 15.5 only if the move is applied.
    const DVector3D seed(15.5, 0.5, 0.5);
    const qint64 streamlineId = Simulation()->CreateStreamline(kPlot3DDisplayFileViewer, false);
    auto *streamline = dynamic_cast<CStreamlineSelectable *>(
        CSelectableManager::Instance()->GetSelectable(kPlot3DDisplayFileViewer, SimulationId(), streamlineId));
    QVERIFY(streamline);
    streamline->AddSeed(seed);
    qint64 cell = -1;
    // Checks the starting point: before saving, the seed already lies in a block.
    QVERIFY(CBlock::LocatePoint(*Simulation(), 1, seed.x, seed.y, seed.z, nullptr, cell, -1.0));

    // Saved, closed (its display file written), and opened again through
    // that display file.
    const QByteArray saved = Simulation()->Save();
    QVERIFY(Simulation()->WriteDisplayFile(kPlot3DDisplayFileViewer));
    QCOMPARE(Written().size(), 1);
    m_fixture.reset();
    m_requests.clear();
    m_simulation = new CRecordingSimulation;
    // The directory is not set again: to find the display file, the new simulation has to get it
    // from the saved bytes.
    m_fixture.reset(new CCommandsFixture({kPlot3DDisplayFileViewer}, m_simulation));
    // Queued before Load, because Load itself asks for the display file. The default script
    // accepts row 0, the only file there is.
    m_runner.QueueDialog([](QDialog &) { return int(QDialog::Accepted); });
    QVERIFY(Simulation()->Load(saved, 1.0));
    QCOMPARE(Simulation()->GetDisplayFilePath(), m_case->filePath(Written().first()));
    // Exactly one request: the grid came back once, through the display file.
    QCOMPARE(m_requests.size(), 1);

    const CItem *block = Simulation()->GetItem(movedId, -1);
    QVERIFY(block);
    QCOMPARE(block->GetGridTransform(), moved);
    // The grid manager keeps a transform of its own for the item, and it has to agree with the
    // item's or the two would place the block differently.
    QCOMPARE(CGridManager::Instance()->GetItemTransform(SimulationId(), movedId, -1.0).matrix, moved);
    const SelectableList streamlines =
        CSelectableManager::Instance()->GetSelectables(kPlot3DDisplayFileViewer, SimulationId(), 64, false);
    QCOMPARE(streamlines.size(), 1);
    const auto *restored = dynamic_cast<CStreamlineSelectable *>(streamlines.first());
    QVERIFY(restored);
    QCOMPARE(restored->GetSeeds(), QVector<DVector3D>{seed});
    // The streamline starts inside the block where it went.
    cell = -1;
    // Finding the very block that was moved ties it all together: reloaded grid, restored
    // transform and restored seed agree.
    const CItem *found = CBlock::LocatePoint(*Simulation(), 1, seed.x, seed.y, seed.z, nullptr, cell, -1.0);
    QCOMPARE(found, block);
}

QTEST_MAIN(TestPlot3DDisplayFile)
#include "tst_plot3ddisplayfile.moc"
