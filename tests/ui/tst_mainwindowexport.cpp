/*
 * Checks the display state export of the main window, from the file name it proposes to the bytes
 * it writes. Each window test builds a window from recording services with a fixed clock, puts a
 * simulation in the process-wide simulation manager and queues the answer to the file question. It
 * then runs the export slot and compares the file, the prompt transcript and the recorded calls to
 * the settings builder. The installed prompt service, dialog runner and document host are members
 * of the test object, so they outlive the windows. Answers have to be queued before the slot runs,
 * because the question is answered inside it.
 */
#include "tst_mainwindowdoubles.h"

#include "core/filequestion.h"
#include "core/prompt.h"
#include "frame/framedocumenthost.h"
#include "frame/simulationmanager.h"
#include "ui/mainwindow/displaystatenames.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// Writes the viewer it was asked for into its display object.
class CDisplayJsonSimulation : public CFakeSimulation
{
public:
    using CFakeSimulation::CFakeSimulation;
    // The id goes in as a double because JSON numbers are read back as doubles. For viewer 1 the
    // object holds 1.0, which shows later both that this override was called and which viewer it
    // was called for.
    QJsonObject BuildDisplayJson(qint64 viewerId) override
    {
        return QJsonObject{{QStringLiteral("asked for viewer"), double(viewerId)}};
    }
};

// Gives the stamp 2026-12-14~03-04-05 in suggested names. The one-digit hour, minute and second
// show that the stamp is padded with zeros.
const QDateTime kFixedTime(QDate(2026, 12, 14), QTime(3, 4, 5));

// Objects given to deleteLater() normally wait for an event loop, and a plain processEvents() call
// may leave them waiting. A null receiver delivers the pending deletions of all objects in this
// thread.
void MainWindowExportFlushDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestMainWindowExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void suggestedName_data();
    void suggestedName();
    void suffix_data();
    void suffix();
    void exportWritesFourKeys();
    void defaultSettingsAreTheCopies();
    void firstInstancePaneGivesTheCamera();
    void nothingWithoutActiveSimulation();
    void cancelledQuestionWritesNothing();
    void unopenableFileSaysSo();

private:
    std::unique_ptr<CMainWindow> MakeWindow();
    // The returned pointer is borrowed: the simulation is handed to the manager and the tests
    // never delete it.
    CDisplayJsonSimulation *AddSimulation(qint64 viewerId, const QString &directory);

    QTemporaryDir m_settingsDir;
    // Shared by all tests of the run, so each test uses its own file name or compares listings
    // instead of expecting an empty directory.
    QTemporaryDir m_files;
    // Answers come from a queue. With nothing queued, a file question is recorded and counts as
    // cancelled.
    CScriptedPromptService m_prompts;
    CScriptedDialogRunner m_runner;
    CFrameDocumentHost m_host;
    // One entry for each call of the settings builder, as "viewer simulation viewer-from-display".
    QStringList m_customCalls;
};

void TestMainWindowExport::initTestCase()
{
    InitializeUiResources();
    QVERIFY(m_settingsDir.isValid() && m_files.isValid());
    // QSettings::setPath() affects only settings objects created afterwards, so it has to come
    // before the first window. It keeps the test away from the user's own settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    Prompt::Install(&m_prompts);
    DialogRunner::Install(&m_runner);
    DocumentHost::Install(&m_host);
}

void TestMainWindowExport::init()
{
    // The tests index the transcript from 0, so entries of an earlier test must be gone.
    m_prompts.ClearTranscript();
    m_customCalls.clear();
    // The first-question state belongs to the process, not to a window. Without the reset, the
    // outcome would depend on which tests ran before.
    FileQuestion::ResetFirstQuestion();
}

void TestMainWindowExport::cleanup()
{
    // The window is local to its test and already destroyed here, but the manager lives on. Its
    // viewers are removed so that the next test starts without an active simulation.
    CSimulationManager *simulations = CSimulationManager::Instance();
    for (const qint64 viewerId : simulations->GetViewerIds())
        simulations->RemoveViewer(viewerId);
    MainWindowExportFlushDeferredDeletes();
}

std::unique_ptr<CMainWindow> TestMainWindowExport::MakeWindow()
{
    SMainWindowServices services = RecordingServices();
    services.now = [] { return kFixedTime; };
    // The lambda keeps a pointer to the member list. That holds because the test object outlives
    // each window that stores the service.
    QStringList *calls = &m_customCalls;
    services.buildUserCustomSettings = [calls](const QJsonObject &display, qint64 viewerId, qint64 simulationId) {
        calls->append(QStringLiteral("%1 %2 %3")
                          .arg(viewerId)
                          .arg(simulationId)
                          .arg(display.value(QStringLiteral("asked for viewer")).toDouble()));
        // A fixed object that is easy to recognise in the file, so its presence shows that the
        // builder's result is written as it is.
        return QJsonObject{{QStringLiteral("flat"), true}};
    };
    return std::make_unique<CMainWindow>(nullptr, services);
}

CDisplayJsonSimulation *TestMainWindowExport::AddSimulation(qint64 viewerId, const QString &directory)
{
    auto *simulation = new CDisplayJsonSimulation(QStringLiteral("wing"));
    if (!directory.isEmpty())
        simulation->SetDirectory(directory);
    // The manager hands out the id, so the simulation has to be added before it can be made
    // active.
    const qint64 id = CSimulationManager::Instance()->AddSimulation(simulation, viewerId);
    CSimulationManager::Instance()->SetActiveSimulation(viewerId, id);
    return simulation;
}

void TestMainWindowExport::suggestedName_data()
{
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("expected");
    // The separator depends on the platform, so the expected names are put together with it
    // instead of spelling out a slash.
    const QString separator = QDir::separator();
    QTest::newRow("in the directory") << "/data/run" << "/data/run" + separator + "2026-12-14~03-04-05~display.disp";
    QTest::newRow("no directory: starts with the separator") << "" << separator + "2026-12-14~03-04-05~display.disp";
}

void TestMainWindowExport::suggestedName()
{
    QFETCH(QString, directory);
    QFETCH(QString, expected);
    QCOMPARE(SuggestedDisplayStateName(directory, kFixedTime), expected);
}

void TestMainWindowExport::suffix_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("written");
    QTest::newRow("no suffix") << "/tmp/state" << "/tmp/state.disp";
    QTest::newRow("capital suffix kept") << "/tmp/state.DISP" << "/tmp/state.DISP";
    QTest::newRow("own suffix kept") << "/tmp/state.disp" << "/tmp/state.disp";
    // The suffix is added, not exchanged: state.json becomes state.json.disp, and the name the
    // user typed stays readable.
    QTest::newRow("other suffix extended") << "/tmp/state.json" << "/tmp/state.json.disp";
    QTest::newRow("dot in a directory only") << "/tmp/a.b/state" << "/tmp/a.b/state.disp";
}

void TestMainWindowExport::suffix()
{
    QFETCH(QString, answer);
    QFETCH(QString, written);
    QCOMPARE(WithDisplaySuffix(answer), written);
}

void TestMainWindowExport::exportWritesFourKeys()
{
    const std::unique_ptr<CMainWindow> window = MakeWindow();
    CDisplayJsonSimulation *simulation = AddSimulation(1, m_files.path());
    const QString answer = m_files.filePath(QStringLiteral("state"));
    // An old file of that name is replaced whole.
    QFile old(answer + QStringLiteral(".disp"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Longer than the JSON that follows. If the file were not truncated, the leftover x bytes
    // after the closing brace would make the parser report an error below.
    old.write(QByteArray(4096, 'x'));
    old.close();
    // The answer has no suffix, while the test reads state.disp, so this also covers the suffix
    // being added on the way to the file.
    m_prompts.QueueFiles({answer});
    window->SlotExportDisplayState();

    QFile file(answer + QStringLiteral(".disp"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    // Indented, as the hand-edited files are.
    QVERIFY(bytes.contains("\n    \""));
    const QJsonObject root = document.object();
    // QJsonObject returns its keys sorted, so the expected list is alphabetical whatever the order
    // of insertion.
    QCOMPARE(root.keys(), QStringList({"userCustomSettings", "version", "viewer", "viewportDisp"}));
    QCOMPARE(root.value("userCustomSettings").toObject(), QJsonObject({{"flat", true}}));
    QCOMPARE(root.value("version").toDouble(), 1.0);
    QCOMPARE(root.value("viewer").toObject(), QJsonObject({{"pane", 1.0}}));
    QCOMPARE(root.value("viewportDisp").toObject(), QJsonObject({{"asked for viewer", 1.0}}));
    // The last 1 is read from the display object the builder received, so that object must have
    // been built before the builder was called.
    QCOMPARE(m_customCalls, QStringList({QStringLiteral("1 %1 1").arg(simulation->GetSimulationId())}));

    const QList<CScriptedPromptService::SAsked> &asked = m_prompts.Transcript();
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked[0].kind, QStringLiteral("files"));
    QCOMPARE(asked[0].title, QStringLiteral("Export Display State"));
    QCOMPARE(asked[0].text, QStringLiteral("Display Files (*.disp);; All Files (*)"));
    QCOMPARE(asked[1].icon, PromptIcon_Information);
    QCOMPARE(asked[1].text, QStringLiteral("Display state exported successfully to %1").arg(file.fileName()));
    // The question counts as the first file question of the process.
    QVERIFY(!FileQuestion::IsFirstQuestionPending());
}

void TestMainWindowExport::defaultSettingsAreTheCopies()
{
    // MakeWindow() is not used here, as it would put its own settings builder in place of the
    // default one.
    SMainWindowServices services = RecordingServices();
    services.now = [] { return kFixedTime; };
    const auto window = std::make_unique<CMainWindow>(nullptr, services);
    CDisplayJsonSimulation *simulation = AddSimulation(1, m_files.path());
    // Only one axis of each kind is changed. The other axes must come out with their defaults:
    // false, offset 0 and 4 sectors.
    SMirrorSettings mirror;
    mirror.mirrorZ = true;
    mirror.offsetZ = 2.5;
    SPeriodicSettings periodic;
    periodic.periodicY = true;
    periodic.sectorY = 8;
    CSimulationManager::Instance()->SetMirrorSettings(1, simulation->GetSimulationId(), mirror);
    CSimulationManager::Instance()->SetPeriodicSettings(1, simulation->GetSimulationId(), periodic);
    const QString answer = m_files.filePath(QStringLiteral("copies.disp"));
    m_prompts.QueueFiles({answer});
    window->SlotExportDisplayState();

    QFile file(answer);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject settings =
        QJsonDocument::fromJson(file.readAll()).object().value("userCustomSettings").toObject();
    const QJsonObject expected = QJsonDocument::fromJson(R"({
        "mirror.X": false, "mirror.Y": false, "mirror.Z": true,
        "mirror.offsetX": 0, "mirror.offsetY": 0, "mirror.offsetZ": 2.5,
        "periodicMirror.X": false, "periodicMirror.Y": true, "periodicMirror.Z": false,
        "periodicMirror.sectorX": 4, "periodicMirror.sectorY": 8, "periodicMirror.sectorZ": 4
    })").object();
    QCOMPARE(settings, expected);
}

void TestMainWindowExport::firstInstancePaneGivesTheCamera()
{
    const std::unique_ptr<CMainWindow> window = MakeWindow();
    AddSimulation(1, m_files.path());
    // An instance split adds a pane with the same viewer id, so two panes now compete to supply
    // the camera for viewer 1.
    window->SlotViewerSplit(1, Qt::Horizontal, ViewSplit_Instance, 0);
    QCOMPARE(window->GetOglViewers().size(), 2);
    QCOMPARE(window->GetOglViewers().at(1)->GetViewerId(), qint64(1));
    // The new pane is the active one; the first in the list still gives the camera.
    QCOMPARE(window->GetActivePaneId(), window->GetOglViewers().at(1)->GetPaneId());
    const QString answer = m_files.filePath(QStringLiteral("instance.disp"));
    m_prompts.QueueFiles({answer});
    window->SlotExportDisplayState();
    QFile file(answer);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    QCOMPARE(root.value("viewer").toObject(), QJsonObject({{"pane", double(window->GetOglViewers().first()->GetPaneId())}}));
}

void TestMainWindowExport::nothingWithoutActiveSimulation()
{
    const std::unique_ptr<CMainWindow> window = MakeWindow();
    // The export ends before asking anything, so the first-question state is left untouched as
    // well.
    window->SlotExportDisplayState();
    QVERIFY(m_prompts.Transcript().isEmpty());
    QVERIFY(FileQuestion::IsFirstQuestionPending());
}

void TestMainWindowExport::cancelledQuestionWritesNothing()
{
    const std::unique_ptr<CMainWindow> window = MakeWindow();
    // With an active simulation the export gets as far as the question. No answer is queued, which
    // makes it a cancel.
    AddSimulation(1, m_files.path());
    const QStringList before = QDir(m_files.path()).entryList(QDir::Files);
    window->SlotExportDisplayState();
    QCOMPARE(m_prompts.Transcript().size(), 1);
    QCOMPARE(QDir(m_files.path()).entryList(QDir::Files), before);
    QVERIFY(m_customCalls.isEmpty());
}

void TestMainWindowExport::unopenableFileSaysSo()
{
    const std::unique_ptr<CMainWindow> window = MakeWindow();
    AddSimulation(1, QString());
    // QFile does not create missing parent directories, so opening this path for writing fails.
    const QString answer = m_files.filePath(QStringLiteral("no such directory/state.disp"));
    m_prompts.QueueFiles({answer});
    window->SlotExportDisplayState();
    const QList<CScriptedPromptService::SAsked> &asked = m_prompts.Transcript();
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked[1].icon, PromptIcon_Critical);
    QCOMPARE(asked[1].title, QStringLiteral("Export Display State"));
    QCOMPARE(asked[1].text, QStringLiteral("Failed to open file %1 for writing").arg(answer));
    QVERIFY(!QFile::exists(answer));
    // The file is opened before the settings are gathered, so a failed open costs no call of the
    // builder.
    QVERIFY(m_customCalls.isEmpty());
}

QTEST_MAIN(TestMainWindowExport)
#include "tst_mainwindowexport.moc"
