/*
 * Exercises the document commands of the main window (opening, saving, creating, closing tabs,
 * undoing) against test modules and simulations that write a note for the calls they receive. A
 * test builds a window, drives it through a slot, action or signal, then compares the shared
 * journal, the scripted prompts' transcript, the recent files and the tab texts with what it
 * expects. The modules are created once and shared by the whole run, so init() puts their switches
 * and name counters back before each test. Opening a simulation during set-up also writes to the
 * journal and to the recent files, so tests reset these just before the step they measure.
 */
#include "tst_mainwindowdoubles.h"

#include "../core/directoryprompts.h"

#include "core/filequestion.h"
#include "core/prompt.h"
#include "ui/mainwindow/mainwindowform.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"
#include "ui/widgets/tabwidget.h"

#include <QAction>
#include <QDataStream>
#include <QFileInfo>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <map>

#include <sys/stat.h>

namespace
{
// Must stay equal to the key under which CMainWindow::StoreRecentFiles keeps its list, because the
// helpers below read the preferences directly through it.
const QString kRecentKey = QStringLiteral("IO.RecentFiles");

// A simulation whose one undoable state is a counter its selection commands
// change, and whose display file is written into its directory.
class CDocumentSimulation : public CFakeSimulation
{
public:
    CDocumentSimulation(const QString &name, qint64 moduleId) : CFakeSimulation(name, moduleId)
    {
        // Starting at 5 keeps the tested values (4, 5 and 6) apart from the 0 that Count() falls
        // back to when the key is absent.
        SetInt64(QStringLiteral("Count"), 5, 0);
    }
    // Changes the counter and nothing else. The step that makes it undoable comes from the window,
    // so a command run outside the window's action would leave no such step to check. The viewer
    // id in the note shows which viewer the window passed.
    void DeleteSelection(qint64 viewerId) override
    {
        Journal().append(QStringLiteral("delete %1 %2").arg(m_name).arg(viewerId));
        SetInt64(QStringLiteral("Count"), Count() - 1, 0);
    }
    void DuplicateSelection(qint64 viewerId) override
    {
        Journal().append(QStringLiteral("duplicate %1 %2").arg(m_name).arg(viewerId));
        SetInt64(QStringLiteral("Count"), Count() + 1, 0);
    }
    bool CanDeleteSelection(qint64) override { return true; }
    bool CanDuplicateSelection(qint64) override { return true; }
    qint64 Count() const { return GetInt64(QStringLiteral("Count"), 0); }
    // An empty string means the simulation has no question of its own, and closing goes straight
    // on to the question about the display file.
    QString ConfirmClose() const override { return question; }

    // Asked before the simulation closes, when not empty.
    QString question;
};

// A module that notes every call the window makes and answers as the test
// sets it. Its simulations open in the first viewer.
class CDocumentModule : public CPlainModule
{
public:
    CDocumentModule(int id, const QString &name) : CPlainModule(id, name) {}

    void ShowUi(qint64 simulationId) override
    {
        // Together with the "hide" note this gives one line per module and refresh, so a test can
        // read off both the module that was chosen and the order in which the modules were
        // visited.
        Journal().append(QStringLiteral("show %1 %2").arg(GetId()).arg(simulationId));
    }
    void HideUi() override { Journal().append(QStringLiteral("hide %1").arg(GetId())); }
    // The actions are borrowed: the test that fills the list owns them and has to empty it before
    // they are destroyed.
    QList<QAction *> GetMaskActions() const override { return masks; }
    bool CanCreateSimulation() const override { return creates; }
    bool CanAnalyze() const override { return analyzes; }
    bool HandlesSimulationFiles() const override { return handlesFiles; }

    qint64 NewSimulation() override
    {
        Journal().append(QStringLiteral("new %1").arg(GetId()));
        return Create();
    }
    // The quotes in the note make an empty directory visible: starting from the Analyze button
    // gives "analyze 1 '' -1". As with the other opening calls, the result is the new id, or -1
    // when the module refuses.
    qint64 OpenSolutionDirectory(const QString &directory, qint64 viewerId) override
    {
        Journal().append(QStringLiteral("analyze %1 '%2' %3").arg(GetId()).arg(directory).arg(viewerId));
        return Create();
    }
    // The viewer id is only noted. The window passes -1 here, and Create() puts the simulation
    // into viewer 1 whatever was passed.
    qint64 OpenSimulation(const QString &path, qint64 viewerId) override
    {
        Journal().append(QStringLiteral("open %1 %2 %3").arg(GetId()).arg(path).arg(viewerId));
        return Create();
    }
    // Writes no file. The returned switch is what lets the window tell a saved simulation from a
    // refused one, and only a saved one may enter the recent files.
    bool SaveSimulation(const QString &path, qint64 simulationId) override
    {
        Journal().append(QStringLiteral("save %1 %2 %3").arg(GetId()).arg(path).arg(simulationId));
        return accepts;
    }

    // These switches are read at the moment of each call, so a test can change them after the
    // window is built. A change lasts until init() sets the defaults again.
    bool creates = true;
    bool analyzes = true;
    bool handlesFiles = true;
    bool accepts = true;
    // Makes new, analyze and open return -1 while still leaving their note, so a test can tell
    // "asked and refused" from "not asked".
    bool refuses = false;
    QList<QAction *> masks;
    // Names the simulations "<module name>-<count>".
    int created = 0;

private:
    // Shared end of the three ways to get a simulation. The result is the manager's id for it,
    // which the window then treats as the opened one.
    qint64 Create()
    {
        // Returns before the counter moves, so a refusal leaves no gap in the names: the next
        // simulation accepted after "Dorva-1" is still "Dorva-2".
        if (refuses)
            return -1;
        // The counter is raised before use, so the first name ends in 1. Tab index i therefore
        // belongs to "<module name>-<i + 1>" when one module opened all tabs. The module's id is
        // stored in the simulation, and tests read it back through GetSimulationModuleId().
        auto *simulation = new CDocumentSimulation(QStringLiteral("%1-%2").arg(GetName()).arg(++created), GetId());
        return CSimulationManager::Instance()->AddSimulation(simulation, 1);
    }
};

// Notes which simulation the window hands to a dock. The object name is part of the note, so two
// docks can be told apart and their order compared.
class CRecordingDock : public CDockWidget
{
    Q_OBJECT

public:
    explicit CRecordingDock(const QString &name) { setObjectName(name); }
    void SetActiveSimulation(qint64 viewerId, qint64 simulationId) override
    {
        Journal().append(QStringLiteral("dock %1 %2 %3").arg(objectName()).arg(viewerId).arg(simulationId));
    }
};

// A window whose refresh steps that belong to other commands leave a note.
class CDocumentWindow : public CMainWindow
{
public:
    // Has no parent widget, so the unique_ptr from MakeWindow() is the sole owner and destroys the
    // window at the end of the test.
    CDocumentWindow() : CMainWindow(nullptr, RecordingServices()) {}

protected:
    // Replaces the base step completely, so whatever the base class does here doesn't happen in
    // these tests. What remains visible is when the step ran in relation to the others.
    void UpdateControls() override { Journal().append(QStringLiteral("controls")); }
    void UpdateItemPanelMasks() override
    {
        // The bool is printed as 1 or 0. Reading the action here records the state it had at this
        // step, which shows that the toggle was settled before the masks were updated.
        Journal().append(QStringLiteral("masks %1").arg(GetAction(Action_ToggleMasks)->isChecked()));
    }
    void SyncMirrorToolbar() override { Journal().append(QStringLiteral("mirror toolbar")); }
};

// The list as this process holds it in memory. A missing key and an empty list both come back as
// an empty list.
QStringList Recent()
{
    return CPreferences::Instance()->GetStringList(kRecentKey, QStringList());
}

// Loads a second preferences object from the settings store, so it sees only what was really
// written and not what the shared instance merely remembers.
QStringList StoredRecent()
{
    CPreferences stored;
    stored.Load(QStringLiteral("QUELTA"), QStringLiteral("VORNA"));
    return stored.GetStringList(kRecentKey, QStringList{QStringLiteral("<none>")});
}

QStringList TabTexts(const CMainWindow &window)
{
    QStringList texts;
    const CTabWidget *tabs = window.Form().m_pSimulationTabList;
    for (int i = 0; i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    return texts;
}

// Keeps the order of the journal and matches plain prefixes, so a short prefix catches several
// kinds of note: "d" finds "delete" and "duplicate", but would find "dock" as well.
QStringList JournalWith(const QString &prefix)
{
    QStringList lines;
    // qAsConst keeps the loop from detaching the shared journal list.
    for (const QString &line : qAsConst(Journal())) {
        if (line.startsWith(prefix))
            lines << line;
    }
    return lines;
}

// Builds the head by which the window picks a module: the name as QDataStream writes a QString,
// then a number. For "Dorva" that is a 4-byte length holding 10, 10 bytes of UTF-16 and 4 bytes
// for the number, 18 in all.
QByteArray HeadBytes(const QString &name)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << name << qint32(42);
    return bytes;
}

// Objects given to deleteLater() normally wait for an event loop. Sending the DeferredDelete
// events by hand destroys them now, so nothing from one test lives on into the next.
void MainWindowDocumentsFlushDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data fills
// the rows for the slot of the same name, and init() and cleanup() run around every single row.
class TestMainWindowDocuments : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openByHeadName_data();
    void openByHeadName();
    void openUnreadableFile_data();
    void openUnreadableFile();
    void openThroughFileMenuNamesTheFile();
    void openRefusedByModule();
    void openAsksForAFile();
    void recentFiles_data();
    void recentFiles();
    void clearRecentFiles();
    void openRecentFile();
    void saveNames_data();
    void saveNames();
    void saveWithPathAsksNothing();
    void saveRefusedLeavesRecentFiles();
    void saveAsAlwaysAsks();
    void newAndAnalyze_data();
    void newAndAnalyze();
    void moduleRefusingNewChangesNothing();
    void tabsFollowTheViewer();
    void tabSwitchActivates();
    void tabClose_data();
    void tabClose();
    void tabCloseCancelled_data();
    void tabCloseCancelled();
    void tabCloseReplacesChosenDisplayFile();
    void nameChangeRenamesTabs();
    void deleteAndDuplicateAreUndoSteps();
    void undoRedoWithoutStepsDoNothing();
    void activeSimulationChangedOrder();
    void toggleMasksFollowsVisibleMasks_data();
    void toggleMasksFollowsVisibleMasks();
    void importExportPopUpTheirMenus();

private:
    std::unique_ptr<CDocumentWindow> MakeWindow() { return std::make_unique<CDocumentWindow>(); }
    // at() throws for an unknown id, where operator[] would silently insert a null module (and
    // wouldn't compile in a const method).
    CDocumentModule *Module(int id) const { return m_modules.at(id); }
    QString WriteFile(const QString &name, const QByteArray &bytes) const;
    // Opens count simulations of the Dorva module through files; their ids.
    QVector<qint64> OpenSimulations(CMainWindow &window, int count);
    // A folder to write a display file into: only then is it asked about.
    void GiveFolders(const QVector<qint64> &ids) const;

    // Both directories exist for the whole run and are removed with the test object. Files in
    // m_files therefore outlast the test that wrote them.
    QTemporaryDir m_settingsDir;
    QTemporaryDir m_files;
    // Installed by address as the process-wide prompt service, so it must live as long as any
    // window can ask something. The same holds for m_runner.
    CDirectoryPrompts m_prompts;
    CScriptedDialogRunner m_runner;
    // The same modules as in m_fullRegistry, but found by id. The list below keeps the order in
    // which they were registered.
    std::map<int, CDocumentModule *> m_modules;
    ModuleList m_fullRegistry;
};

void TestMainWindowDocuments::initTestCase()
{
    InitializeUiResources();
    QVERIFY(m_settingsDir.isValid());
    QVERIFY(m_files.isValid());
    // Both formats are redirected, and before a window or preferences object is used, so that the
    // tests neither read nor change the settings of the user who runs them.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    Prompt::Install(&m_prompts);
    DialogRunner::Install(&m_runner);

    // Registry order differs from id order; two modules share the name
    // "Dorva" and the lower id must win.
    const struct
    {
        int id;
        const char *name;
    } table[] = {{5, "Dorva"}, {6, "CGNS"}, {0, "Kelvo"}, {1, "PLOT3D"}, {2, "Dorva"}, {3, "Fenro"}, {4, "Zeta"}};
    // The tests compare whole lists of modules and menu entries, so a module registered by anyone
    // else would shift the positions they expect.
    QVERIFY(GetModuleRegistry().Modules().isEmpty());
    for (const auto &entry : table) {
        auto *module = new CDocumentModule(entry.id, QString::fromLatin1(entry.name));
        m_modules[entry.id] = module;
        m_fullRegistry.append(module);
    }
    // Replaces the list in one go. Tests that need fewer modules assign their own list, and init()
    // brings this one back.
    GetModuleRegistry().Modules() = m_fullRegistry;
}

void TestMainWindowDocuments::init()
{
    Journal().clear();
    GetModuleRegistry().Modules() = m_fullRegistry;
    for (auto &entry : m_modules) {
        CDocumentModule *module = entry.second;
        // The modules outlive the tests, so without this a refusal set in one test would carry
        // over to all later ones.
        module->creates = module->analyzes = module->handlesFiles = module->accepts = true;
        module->refuses = false;
        // Names depend on this counter: each test expects its first simulation to be number 1.
        module->created = 0;
    }
    // Fenro is the one module that doesn't handle simulation files. The "module without files" row
    // depends on it, while the New and Analyze buttons still list it.
    Module(3)->handlesFiles = false;
    m_prompts.ClearTranscript();
    m_prompts.directories.clear();
    // The window loads the preferences from the store: no list from an earlier test.
    WindowSettings().clear();
    // Clearing the store alone isn't enough, because the shared preferences object keeps its own
    // copy in memory.
    CMainWindow::StoreRecentFiles(*CPreferences::Instance(), QStringList());
    // The first file question of the process starts in another directory than later ones. The
    // reset makes each test begin with a first question, whichever tests ran before it.
    FileQuestion::ResetFirstQuestion();
}

void TestMainWindowDocuments::cleanup()
{
    CSimulationManager *simulations = CSimulationManager::Instance();
    // The simulations live in the shared manager, not in the window, which is already gone here.
    // Removing the viewers keeps them from showing up as tabs or as the active simulation in the
    // next test.
    for (const qint64 viewerId : simulations->GetViewerIds())
        simulations->RemoveViewer(viewerId);
    MainWindowDocumentsFlushDeferredDeletes();
    // Stands last because a failing QCOMPARE returns at once and would skip the clearing above. A
    // step still pending means that a test queued a menu answer which the window never asked for.
    QCOMPARE(m_runner.PendingSteps(), 0);
}

// Overwrites a file of the same name and returns an empty path on failure. The file is closed on
// return, so its contents are on disk before the window reads them.
QString TestMainWindowDocuments::WriteFile(const QString &name, const QByteArray &bytes) const
{
    const QString path = QDir(m_files.path()).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

// Opens the same file again and again, which gives a new simulation each time. As side effects the
// file enters the recent files, and the simulation opened last stays active.
QVector<qint64> TestMainWindowDocuments::OpenSimulations(CMainWindow &window, int count)
{
    const QString path = WriteFile(QStringLiteral("open.vorna"), HeadBytes(QStringLiteral("Dorva")));
    QVector<qint64> ids;
    for (int i = 0; i < count; ++i) {
        window.SlotOpenSimulation(path);
        // The slot itself isn't used for a result. The id is read back as the active one, so each
        // opening has to succeed for the list to be right.
        ids << window.GetActiveSimulationId(window.GetActiveViewerId());
    }
    return ids;
}

// All ids must belong to open simulations, since the pointer is used without a null check. The
// cast is needed to reach SetDirectory() of the test class.
void TestMainWindowDocuments::GiveFolders(const QVector<qint64> &ids) const
{
    for (const qint64 id : ids)
        static_cast<CFakeSimulation *>(CSimulationManager::Instance()->GetSimulation(id))->SetDirectory(m_files.path());
}

void TestMainWindowDocuments::openByHeadName_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("moduleId");
    // Why the file is refused, after the file's name; empty when it opens.
    QTest::addColumn<QString>("reason");

    QByteArray truncated = HeadBytes(QStringLiteral("Dorva"));
    // Takes off the 4-byte number and one UTF-16 unit. Of the 18 bytes 12 remain: the length still
    // promises 10 bytes of name, but only 8 follow.
    truncated.chop(4 + 2);
    QByteArray huge;
    // The length claims almost 2 GiB with 4 bytes behind it. It has to be checked against the file
    // size before any memory is reserved for the name.
    QDataStream(&huge, QIODevice::WriteOnly) << quint32(0x7FFFFFF0u) << quint32(0);
    QByteArray odd;
    // A length of 3 can't be right even though 4 bytes follow, because each UTF-16 unit takes 2
    // bytes.
    QDataStream(&odd, QIODevice::WriteOnly) << quint32(3) << quint32(0);
    // The head of a single-block PLOT3D grid with record markers: the first
    // count read as a name's length runs past the file.
    QByteArray grid;
    {
        QDataStream out(&grid, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::LittleEndian);
        // The first number, 12, is stored as 0C 00 00 00. Read in QDataStream's default big-endian
        // order it becomes 0x0C000000, about 201 million, in a file of 20 bytes.
        out << qint32(12) << qint32(2) << qint32(2) << qint32(2) << qint32(12);
    }
    // A text whose first bytes make a length that fits: not a name.
    const QByteArray text("\0\0\0\x08\x12\x34\x00\x01\xff\xfe\x00\x07 more text", 22);
    const QString notSimulation = QString::fromUtf8("it is not a simulation file; open grid and solution files with File \u2192 Analyze \u2192 PLOT3D");

    // Two modules are called Dorva, with ids 5 and 2, and 5 is registered first. Expecting 2 shows
    // that the lower id decides and not the place in the registry.
    QTest::newRow("name") << HeadBytes(QStringLiteral("Dorva")) << 2 << QString();
    QTest::newRow("other module") << HeadBytes(QStringLiteral("Kelvo")) << 0 << QString();
    // Names are compared with regard to case. The head itself is well formed here, so the message
    // names the missing module and not a wrong kind of file.
    QTest::newRow("case differs") << HeadBytes(QStringLiteral("dorva")) << -1
                                  << QStringLiteral("no module that opens dorva simulations is available");
    QTest::newRow("unknown name") << HeadBytes(QStringLiteral("Nobody")) << -1
                                  << QStringLiteral("no module that opens Nobody simulations is available");
    QTest::newRow("module without files") << HeadBytes(QStringLiteral("Fenro")) << -1
                                          << QStringLiteral("no module that opens Fenro simulations is available");
    QTest::newRow("garbage") << QByteArray("\x13\x37garbage bytes\xff", 16) << -1 << notSimulation;
    QTest::newRow("truncated name") << truncated << -1 << notSimulation;
    QTest::newRow("count past the end") << huge << -1 << notSimulation;
    QTest::newRow("odd count") << odd << -1 << notSimulation;
    QTest::newRow("empty file") << QByteArray() << -1 << notSimulation;
    QTest::newRow("grid file") << grid << -1 << notSimulation;
    QTest::newRow("binary name") << text << -1 << notSimulation;
}

void TestMainWindowDocuments::openByHeadName()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, moduleId);
    QFETCH(QString, reason);
    const std::unique_ptr<CDocumentWindow> window = MakeWindow();
    const QString path = WriteFile(QStringLiteral("head.vorna"), bytes);
    QVERIFY(!path.isEmpty());
    // Drops what building the window may have noted, so the checks below see only the opening.
    Journal().clear();

    window->SlotOpenSimulation(path);

    // A negative id in the row stands for a refused file.
    if (moduleId < 0) {
        // One message says which file and why; nothing else changes.
        QCOMPARE(m_prompts.Transcript().size(), 1);
        const CScriptedPromptService::SAsked &asked = m_prompts.Transcript().first();
        QCOMPARE(asked.icon, PromptIcon_Critical);
        QCOMPARE(asked.title, QStringLiteral("Open Simulation"));
        QCOMPARE(asked.text, QStringLiteral("Failed to open the selected file \"%1\": %2")
                                 .arg(QDir::toNativeSeparators(path), reason));
        QVERIFY(JournalWith(QStringLiteral("open")).isEmpty());
        QVERIFY(Recent().isEmpty());
        QCOMPARE(window->GetActiveSimulationId(1), qint64(-1));
        return;
    }
    QVERIFY(m_prompts.Transcript().isEmpty());
    // Comparing the whole filtered list also shows that exactly one module was asked. The -1 is
    // the viewer id the window passes.
    QCOMPARE(JournalWith(QStringLiteral("open")), QStringList{QStringLiteral("open %1 %2 -1").arg(moduleId).arg(path)});
    const qint64 opened = window->GetActiveSimulationId(1);
    QVERIFY(opened > 0);
    QCOMPARE(CSimulationManager::Instance()->GetSimulationModuleId(opened), qint64(moduleId));
    QCOMPARE(Recent(), QStringList{path});
    QCOMPARE(window->GetRecentFileActions().first()->text(), path);
    // The refresh ran: the opened simulation's module shows its interface.
    QVERIFY(Journal().contains(QStringLiteral("show %1 %2").arg(moduleId).arg(opened)));
}

void TestMainWindowDocuments::openUnreadableFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing.vorna" << "there is no such file";
    // What a mistyped option on the command line is taken for.
    QTest::newRow("option") << "--help" << "there is no such file";
    QTest::newRow("folder") << "folder" << "it is a folder";
    QTest::newRow("pipe") << "pipe" << "it is not a regular file";
}

void TestMainWindowDocuments::openUnreadableFile()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    const QDir files(m_files.path());
    // The folder and the pipe stay in the shared directory from one row to the next, so they are
    // created only if they aren't there yet.
    if (!files.exists(QStringLiteral("folder")))
        QVERIFY(files.mkdir(QStringLiteral("folder")));
    const QString pipe = files.filePath(QStringLiteral("pipe"));
    if (!QFileInfo::exists(pipe))
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const std::unique_ptr<CDocumentWindow> window = MakeWindow();
    Journal().clear();
    const QString path = files.filePath(name);

    // A pipe with no writer would block a reader that opened it.
    window->SlotOpenSimulation(path);

    QCOMPARE(m_prompts.Transcript().size(), 1);
    const CScriptedPromptService::SAsked &asked = m_prompts.Transcript().first();
    QCOMPARE(asked.kind, QStringLiteral("message"));
    QCOMPARE(asked.icon, PromptIcon_Critical);
    QCOMPARE(asked.title, QStringLiteral("Open Simulation"));
    QCOMPARE(asked.text,
             QStringLiteral("Failed to open the selected file \"%1\": %2").arg(QDir::toNativeSeparators(path), reason));
    // Stricter than looking for "open" alone: a refused path must not cause a refresh either.
    QVERIFY(Journal().isEmpty());
    QVERIFY(Recent().isEmpty());
}

// File > Open on a grid file: the chosen file is named in the one message,
// and nothing opens.
void TestMainWindowDocuments::openThroughFileMenuNamesTheFile()
{
    QByteArray grid;
    {
        QDataStream out(&grid, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::LittleEndian);
        // The same kind of head as the grid row above, here for 3 x 3 x 3 points. The loop then
        // adds 27 points with 3 coordinates each, 81 values.
        out << qint32(12) << qint32(3) << qint32(3) << qint32(3) << qint32(12);
        for (int i = 0; i < 3 * 27; ++i)
            out << float(i);
    }
    const QString path = WriteFile(QStringLiteral("case.xyz"), grid);
    QVERIFY(!path.isEmpty());
    const std::unique_ptr<CDocumentWindow> window = MakeWindow();
    m_prompts.QueueFiles({path});
    Journal().clear();

    window->GetAction(CMainWindow::Action_Open)->trigger();

    // Two entries are expected: the file question answered from the queue, then the refusal.
    QCOMPARE(m_prompts.Transcript().size(), 2);
    QCOMPARE(m_prompts.Transcript().at(0).kind, QStringLiteral("files"));
    const CScriptedPromptService::SAsked &asked = m_prompts.Transcript().at(1);
    QCOMPARE(asked.kind, QStringLiteral("message"));
    QCOMPARE(asked.title, QStringLiteral("Open Simulation"));
    // The refusal says where grid files open.
    QCOMPARE(asked.text, QString::fromUtf8("Failed to open the selected file \"%1\": it is not a simulation file; open grid and solution files with File \u2192 Analyze \u2192 PLOT3D")
                             .arg(QDir::toNativeSeparators(path)));
    QVERIFY(JournalWith(QStringLiteral("open")).isEmpty());
    QVERIFY(Recent().isEmpty());
    QCOMPARE(window->GetActiveSimulationId(1), qint64(-1));
}

void TestMainWindowDocuments::openRefusedByModule()
{
    const std::unique_ptr<CDocumentWindow> window = MakeWindow();
    const QVector<qint64> before = OpenSimulations(*window, 1);
    const QStringList recentBefore = Recent();
    // Another file name than the one OpenSimulations() uses, so that a wrongly added recent file
    // would change the list.
    const QString other = WriteFile(QStringLiteral("other.vorna"), HeadBytes(QStringLiteral("Dorva")));
    Module(2)->refuses = true;
    Journal().clear();

    window->SlotOpenSimulation(other);

    // The comparison covers the whole journal: the module was asked once, and after its -1 no
    // refresh followed.
    QCOMPARE(Journal(), QStringList{QStringLiteral("open 2 %1 -1").arg(other)});
    QCOMPARE(window->GetActiveSimulationId(1), before.first());
    QCOMPARE(Recent(), recentBefore);
}

void TestMainWindowDocuments::openAsksForAFile()
{
    const std::unique_ptr<CDocumentWindow> window = MakeWindow();
    const QString path = WriteFile(QStringLiteral("asked.vorna"), HeadBytes(QStringLiteral("Dorva")));
    // Only one answer is queued. The second question finds none and counts as cancelled.
    m_prompts.QueueFiles({path});

    window->SlotOpenSimulation();
    // A cancelled question ends the command.
    window->SlotOpenSimulation();

    QCOMPARE(m_prompts.Transcript().size(), 2);
    QCOMPARE(m_prompts.Transcript().first().title, QStringLiteral("Open Simulation"));
    QCOMPARE(m_prompts.Transcript().first().text, QStringLiteral("Simulation File (*.vorna);; All Files (*)"));
    // The process's first question starts in the current directory, later ones nowhere.
    QCOMPARE(m_prompts.directories, QStringList({QDir::currentPath(), QString()}));
    QCOMPARE(JournalWith(QStringLiteral("open")), QStringList{QStringLiteral("open 2 %1 -1").arg(path)});
    QCOMPARE(Recent(), QStringList{path});
}

void TestMainWindowDocuments::recentFiles_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("expected");

    QStringList ten;
    for (int i = 0; i < 10; ++i)
        ten << QStringLiteral("/f/%1.vorna").arg(i);

    QTest::newRow("front again") << QStringList{"/a.vorna", "/b.vorna"} << "/a.vorna"
                                 << QStringList{"/a.vorna", "/b.vorna"};
    QTest::newRow("lower moves up") << QStringList{"/a.vorna", "/b.vorna", "/c.vorna"} << "/c.vorna"
                                    << QStringList{"/c.vorna", "/a.vorna", "/b.vorna"};
    // The list holds at most 10 entries. The new path takes the front, the first 9 old ones
    // follow, and "/f/9.vorna" falls off the end.
    QTest::newRow("eleventh drops oldest") << ten << "/new.vorna" << (QStringList{"/new.vorna"} + ten.mid(0, 9));
    QTest::newRow("case differs") << QStringList{"/A.vorna"} << "/a.vorna" << QStringList{"/a.vorna", "/A.vorna"};
    // Only the first match is taken out before the path goes to the front: b, a, b, a becomes b,
    // b, a and then a, b, b, a. Other duplicates stay as they were stored.
    QTest::newRow("stored duplicates") << QStringList{"/b.vorna", "/a.vorna", "/b.vorna", "/a.vorna"} << "/a.vorna"
                                       << QStringList{"/a.vorna", "/b.vorna", "/b.vorna", "/a.vorna"};
    QTest::newRow("empty") << QStringList() << "/a.vorna" << QStringList{"/a.vorna"};
}

void TestMainWindowDocuments::recentFiles()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, path);
    QFETCH(QStringList, expected);
    CMainWindow::StoreRecentFiles(*CPreferences::Instance(), stored);
    const std::unique_ptr<CDocumentWindow> window = MakeWindow();
    const QVector<qint64> ids = OpenSimulations(*window, 1);
    // Stored a second time because opening the simulation has just put its own file into the list.
    CMainWindow::StoreRecentFiles(*CPreferences::Instance(), stored);
    // With a path of its own the simulation is saved without a question, which leads straight to
    // the update of the list.
    CSimulationManager::Instance()->GetSimulation(ids.first())->SetFilePath(path);

    window->SlotSaveSimulation();

    QCOMPARE(Recent(), expected);
    QCOMPARE(StoredRecent(), expected);
    const QVector<QAction *> &actions = window->GetRecentFileActions();
    // The window keeps 10 actions whatever the length of the list. Those beyond it are hidden and
    // read "None", which the fallback of value() supplies.
    QCOMPARE(actions.size(), 10);
    for (int i = 0; i < actions.size(); ++i) {
        QCOMPARE(actions.at(i)->text(), expected.value(i, QStringLiteral("None")));
        QCOMPARE(actions.at(i)->isVisible(), i < expected.size());
    }
    QVERIFY(window->GetRecentFilesMenu()->isEnabled());
    QVERIFY(window->GetRecentFilesMenu()->menuAction()->isEnabled());
}

void TestMainWindowDocuments::clearRecentFiles()
{
    CMainWindow::StoreRecentFiles(*CPreferences::Instance(), {"/a.vorna", "/b.vorna"});
    const std::unique_ptr<CDocumentWindow> window = MakeWindow();
    // The window shows what the record held at start.
    QCOMPARE(window->GetRecentFileActions().at(1)->text(), QStringLiteral("/b.vorna"));
    QVERIFY(window->GetRecentFileActions().at(1)->isVisible());

    window->GetAction(CMainWindow::Action_ClearRecentFiles)->trigger();

    // Getting the fallback back proves that clearing removes the key and doesn't store an empty
    // list.
    QCOMPARE(CPreferences::Instance()->GetStringList(kRecentKey, {"<none>"}), QStringList{"<none>"});
    QCOMPARE(StoredRecent(), QStringList{"<none>"});
    for (const QAction *action : window->GetRecentFileActions()) {
        QCOMPARE(action->text(), QStringLiteral("None"));
        QVERIFY(!action->isVisible());
    }
    QVERIFY(!window->GetRecentFilesMenu()->isEnabled());
    QVERIFY(!window->GetRecentFilesMenu()->menuAction()->isEnabled());
}

void TestMainWindowDocuments::openRecentFile()
{
    const QString first = WriteFile(QStringLiteral("first.vorna"), HeadBytes(QStringLiteral("Dorva")));
    const QString second = WriteFile(QStringLiteral("second.vorna"), HeadBytes(QStringLiteral("Kelvo")));
    CMainWindow::StoreRecentFiles(*CPreferences::Instance(), {first, second});
    const std::unique_ptr<CDocumentWindow> window = MakeWindow();
    Journal().clear();

    // Entry 1 is "second.vorna", a Kelvo file. Opening it asks module 0 and moves the file to the
    // front of the list.
    window->GetRecentFileActions().at(1)->trigger();

    QCOMPARE(JournalWith(QStringLiteral("open")), QStringList{QStringLiteral("open 0 %1 -1").arg(second)});
    QCOMPARE(Recent(), QStringList({second, first}));
}

void TestMainWindowDocuments::saveNames_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("saved");
    QTest::newRow("no extension") << "run" << "run.vorna";
    // The check for the extension regards case, so "run.VORNA" counts as having none and gets
    // ".vorna" added.
    QTest::newRow("capital extension") << "run.VORNA" << "run.VORNA.vorna";
    QTest::newRow("extension") << "run.vorna" << "run.vorna";
    QTest::newRow("cancelled") << "" << "";
}

void TestMainWindowDocuments::saveNames()
{
    QFETCH(QString, answer);
    QFETCH(QString, saved);
    const std::unique_ptr<CDocumentWindow> window = MakeWindow();
    const qint64 id = OpenSimulations(*window, 1).first();
    // Removes the file that OpenSimulations() added, so the list can be compared with the saved
    // file alone.
    CMainWindow::StoreRecentFiles(*CPreferences::Instance(), QStringList());
    const QString dir = m_files.path() + QLatin1Char('/');
    // An empty list is queued as the answer of a cancelled dialog.
    m_prompts.QueueFiles(answer.isEmpty() ? QStringList() : QStringList{dir + answer});
    Journal().clear();

    window->GetAction(CMainWindow::Action_Save)->trigger();

    QCOMPARE(m_prompts.Transcript().size(), 1);
    QCOMPARE(m_prompts.Transcript().first().title, QStringLiteral("Save Simulation"));
    QCOMPARE(m_prompts.Transcript().first().text, QStringLiteral("Simulation File (*.vorna)"));
    if (saved.isEmpty()) {
        QVERIFY(Journal().isEmpty());
        QVERIFY(Recent().isEmpty());
        return;
    }
    // The module must receive the name with its extension already added. The full comparison also
    // shows that saving causes no refresh.
    QCOMPARE(Journal(), QStringList{QStringLiteral("save 2 %1 %2").arg(dir + saved).arg(id)});
    QCOMPARE(Recent(), QStringList{dir + saved});
}

void TestMainWindowDocuments::saveWithPathAsksNothing()
{
    CMainWindow::StoreRecentFiles(*CPreferences::Instance(), {"/x.vorna"});
    const std::unique_ptr<CDocumentWindow> window = MakeWindow();
    const qint64 id = OpenSimulations(*window, 1).first();
    // The simulation's own file is placed second on purpose, so that its move to the front can be
    // seen after saving.
    CMainWindow::StoreRecentFiles(*CPreferences::Instance(), {"/x.vorna", "/own.vorna"});
    CSimulationManager::Instance()->GetSimulation(id)->SetFilePath(QStringLiteral("/own.vorna"));
    Journal().clear();

    window->SlotSaveSimulation();

    QVERIFY(m_prompts.Transcript().isEmpty());
    QCOMPARE(Journal(), QStringList{QStringLiteral("save 2 /own.vorna %1").arg(id)});
    QCOMPARE(Recent(), QStringList({"/own.vorna", "/x.vorna"}));
}

void TestMainWindowDocuments::saveRefusedLeavesRecentFiles()
{
    const std::unique_ptr<CDocumentWindow> window = MakeWindow();
    const qint64 id = OpenSimulations(*window, 1).first();
    CMainWindow::StoreRecentFiles(*CPreferences::Instance(), {"/x.vorna"});
    CSimulationManager::Instance()->GetSimulation(id)->SetFilePath(QStringLiteral("/own.vorna"));
    Module(2)->accepts = false;

    window->SlotSaveSimulation();

    // The journal still holds the notes from opening, so the call is searched for and not compared
    // as a whole.
    QVERIFY(Journal().contains(QStringLiteral("save 2 /own.vorna %1").arg(id)));
    QCOMPARE(Recent(), QStringList{"/x.vorna"});
}

void TestMainWindowDocuments::saveAsAlwaysAsks()
{
    const std::unique_ptr<CDocumentWindow> window = MakeWindow();
    const qint64 id = OpenSimulations(*window, 1).first();
    CSimulationManager::Instance()->GetSimulation(id)->SetFilePath(QStringLiteral("/own.vorna"));
    // The answer differs from the simulation's own path, so the note shows which of the two was
    // used. It has no extension, so Save As is seen to add one as Save does.
    m_prompts.QueueFiles({QStringLiteral("/other")});
    Journal().clear();

    window->GetAction(CMainWindow::Action_SaveAs)->trigger();

    QCOMPARE(m_prompts.Transcript().size(), 1);
    QCOMPARE(Journal(), QStringList{QStringLiteral("save 2 /other.vorna %1").arg(id)});

    // Without an active simulation neither command does anything.
    CSimulationManager::Instance()->SetActiveSimulation(1, -1);
    Journal().clear();
    m_prompts.ClearTranscript();
    window->SlotSaveAsSimulation();
    window->SlotSaveSimulation();
    QVERIFY(m_prompts.Transcript().isEmpty());
    QVERIFY(Journal().isEmpty());
}

void TestMainWindowDocuments::newAndAnalyze_data()
{
    QTest::addColumn<QVector<int>>("present");
    QTest::addColumn<QVector<int>>("unqualified");
    QTest::addColumn<bool>("analyze");
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("moduleId");

    const QVector<int> all{0, 1, 2, 3, 4, 5, 6};
    // The rows fit a button order of 1, 6, 0, 2, 3, 4, 5: PLOT3D and CGNS lead and the others
    // follow by id. It isn't the registry order, which starts with 5.
    QTest::newRow("new first") << all << QVector<int>() << false << 0 << 1;
    QTest::newRow("new third") << all << QVector<int>() << false << 2 << 0;
    QTest::newRow("new last") << all << QVector<int>() << false << 6 << 5;
    // Without 4 and 5 the order is 1, 6, 0, 2, 3, so entry 4 is module 3.
    QTest::newRow("new without 4 and 5") << QVector<int>{0, 1, 2, 3, 6} << QVector<int>() << false << 4 << 3;
    QTest::newRow("new skips unqualified") << all << QVector<int>{1, 6} << false << 0 << 0;
    QTest::newRow("analyze second") << all << QVector<int>() << true << 1 << 6;
    // With 6 and 0 left out of Analyze, module 2 moves up right behind 1 and becomes entry 1.
    QTest::newRow("analyze skips unqualified") << all << QVector<int>{6, 0} << true << 1 << 2;
}

void TestMainWindowDocuments::newAndAnalyze()
{
    QFETCH(QVector<int>, present);
    QFETCH(QVector<int>, unqualified);
    QFETCH(bool, analyze);
    QFETCH(int, entry);
    QFETCH(int, moduleId);
    ModuleList modules;
    for (const int id : present)
        modules << Module(id);
    GetModuleRegistry().Modules() = modules;
    // Only the switch for the tested button is cleared. It is set before the window is built, as
    // is the shorter registry, so the buttons have it from the start.
    for (const int id : unqualified)
        (analyze ? Module(id)->analyzes : Module(id)->creates) = false;
    const std::unique_ptr<CDocumentWindow> window = MakeWindow();
    Journal().clear();

    QToolButton *button = analyze ? window->GetAnalyzeButton() : window->GetNewSimulationButton();
    button->actions().at(entry)->trigger();

    const QString call = analyze ? QStringLiteral("analyze %1 '' -1").arg(moduleId) : QStringLiteral("new %1").arg(moduleId);
    QCOMPARE(JournalWith(analyze ? QStringLiteral("analyze") : QStringLiteral("new")), QStringList{call});
    const qint64 created = window->GetActiveSimulationId(1);
    QVERIFY(created > 0);
    QCOMPARE(CSimulationManager::Instance()->GetSimulationModuleId(created), qint64(moduleId));
    // The name ends in 1 because the module made exactly one simulation, and no placeholder tab is
    // left beside it.
    QCOMPARE(TabTexts(*window), QStringList{Module(moduleId)->GetName() + QStringLiteral("-1")});
}

void TestMainWindowDocuments::moduleRefusingNewChangesNothing()
{
    const std::unique_ptr<CDocumentWindow> window = MakeWindow();
    const qint64 open = OpenSimulations(*window, 1).first();
    Module(1)->refuses = true;
    Journal().clear();

    window->GetNewSimulationButton()->actions().first()->trigger();
    window->GetAnalyzeButton()->actions().first()->trigger();

    // Both calls reach module 1, the first entry of either button, and each -1 ends the command
    // without a refresh.
    QCOMPARE(Journal(), QStringList({"new 1", "analyze 1 '' -1"}));
    QCOMPARE(window->GetActiveSimulationId(1), open);
}

void TestMainWindowDocuments::tabsFollowTheViewer()
{
    const std::unique_ptr<CDocumentWindow> window = MakeWindow();
    const CTabWidget *tabs = window->Form().m_pSimulationTabList;
    // An empty viewer shows one placeholder tab. It stands for no simulation, so it must not offer
    // a close button.
    QCOMPARE(TabTexts(*window), QStringList{"No Simulation"});
    QVERIFY(!tabs->tabsClosable());

    const QVector<qint64> ids = OpenSimulations(*window, 3);
    CSimulationManager *simulations = CSimulationManager::Instance();
    simulations->GetSimulation(ids.at(1))->SetString(QStringLiteral("ToolTip"), QStringLiteral("second tip"), QString());
    simulations->SetActiveSimulation(1, ids.at(1));
    // The tool tip and the active simulation were changed behind the window's back, so the refresh
    // is called by hand to make the tabs catch up.
    window->SlotActiveSimulationChanged();

    QCOMPARE(TabTexts(*window), QStringList({"Dorva-1", "Dorva-2", "Dorva-3"}));
    QVERIFY(tabs->tabsClosable());
    QCOMPARE(tabs->currentIndex(), 1);
    // A simulation without a tool tip shows its name instead.
    QCOMPARE(tabs->tabToolTip(0), QStringLiteral("Dorva-1"));
    QCOMPARE(tabs->tabToolTip(1), QStringLiteral("second tip"));
    QCOMPARE(tabs->GetTabBar()->GetTabIds(), ids);
    // Each tab holds the item panel of its own simulation for viewer 1, so the pages have to
    // follow the same order as the ids.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(tabs->widget(i), static_cast<QWidget *>(simulations->GetItemPanel(1, ids.at(i))));
}

void TestMainWindowDocuments::tabSwitchActivates()
{
    const std::unique_ptr<CDocumentWindow> window = MakeWindow();
    const QVector<qint64> ids = OpenSimulations(*window, 3);
    Journal().clear();

    window->Form().m_pSimulationTabList->setCurrentIndex(0);

    QCOMPARE(window->GetActiveSimulationId(1), ids.first());
    // A single "show" matters here: the refresh sets the tabs again, and if that counted as
    // another switch, the module would be shown twice.
    QCOMPARE(JournalWith(QStringLiteral("show")), QStringList{QStringLiteral("show 2 %1").arg(ids.first())});
    QCOMPARE(window->Form().m_pSimulationTabList->currentIndex(), 0);
}

void TestMainWindowDocuments::tabClose_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    // The position refers to the list of ids as opened, not to the tabs left over. After closing
    // the first of three, 1 means "Dorva-2", which then sits at tab 0.
    QTest::addColumn<int>("activeAfter"); // position among the opened, -1 none
    QTest::addColumn<QStringList>("tabs");

    QTest::newRow("last tab") << 1 << 0 << -1 << QStringList{"No Simulation"};
    // The third simulation is active before the close, yet the one to the left of the closed tab
    // is active afterwards. Only when the first tab closes does its right neighbour take over.
    QTest::newRow("middle tab") << 3 << 1 << 0 << QStringList{"Dorva-1", "Dorva-3"};
    QTest::newRow("first tab") << 3 << 0 << 1 << QStringList{"Dorva-2", "Dorva-3"};
    QTest::newRow("end tab") << 3 << 2 << 1 << QStringList{"Dorva-1", "Dorva-2"};
}

void TestMainWindowDocuments::tabClose()
{
    QFETCH(int, count);
    QFETCH(int, index);
    QFETCH(int, activeAfter);
    QFETCH(QStringList, tabs);
    const std::unique_ptr<CDocumentWindow> window = MakeWindow();
    const QVector<qint64> ids = OpenSimulations(*window, count);
    GiveFolders(ids);
    // Close answers the question without choosing another file. The display file is still written,
    // as the "write" note below shows.
    m_prompts.QueueButton(PromptButton_Close);
    Journal().clear();

    // Emitting the tab widget's own signal goes through the window's connection, as a click on the
    // close button would.
    emit window->Form().m_pSimulationTabList->tabCloseRequested(index);

    QCOMPARE(m_prompts.Transcript().size(), 1);
    QCOMPARE(m_prompts.Transcript().first().text,
             QStringLiteral("Would you like to save 'Dorva-%1' display file with a different name?").arg(index + 1));
    QVERIFY(!CSimulationManager::Instance()->GetSimulation(ids.at(index)));
    QVERIFY(Journal().contains(QStringLiteral("write Dorva-%1").arg(index + 1)));
    const qint64 expected = activeAfter < 0 ? -1 : ids.at(activeAfter);
    QCOMPARE(window->GetActiveSimulationId(1), expected);
    QCOMPARE(TabTexts(*window), tabs);
    const CTabWidget *tabList = window->Form().m_pSimulationTabList;
    QCOMPARE(tabList->tabsClosable(), activeAfter >= 0);
    if (activeAfter >= 0)
        QCOMPARE(tabList->tabText(tabList->currentIndex()), QStringLiteral("Dorva-%1").arg(activeAfter + 1));
}

void TestMainWindowDocuments::tabCloseCancelled_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("ownQuestion");
    QTest::addColumn<int>("questions");
    QTest::newRow("cancel") << int(PromptButton_Cancel) << QString() << 1;
    // No file is queued, so the file question that follows Save counts as cancelled, and with it
    // the whole close. That makes two questions.
    QTest::newRow("save as, then no file") << int(PromptButton_Save) << QString() << 2;
    // The simulation's own question comes first. Refusing it ends the close before the display
    // file is asked about, so one question is counted although a folder is set.
    QTest::newRow("own question refused") << int(PromptButton_No) << QStringLiteral("The solver runs. Close?") << 1;
}

void TestMainWindowDocuments::tabCloseCancelled()
{
    QFETCH(int, button);
    QFETCH(QString, ownQuestion);
    QFETCH(int, questions);
    const std::unique_ptr<CDocumentWindow> window = MakeWindow();
    const QVector<qint64> ids = OpenSimulations(*window, 2);
    GiveFolders(ids);
    static_cast<CDocumentSimulation *>(CSimulationManager::Instance()->GetSimulation(ids.first()))->question =
        ownQuestion;
    // The column holds an int, which Qt Test can store without a metatype declaration for the
    // enum, so it is turned back here.
    m_prompts.QueueButton(PromptButton_e(button));

    emit window->Form().m_pSimulationTabList->tabCloseRequested(0);

    QCOMPARE(m_prompts.Transcript().size(), questions);
    if (!ownQuestion.isEmpty())
        QCOMPARE(m_prompts.Transcript().first().text, ownQuestion);
    QVERIFY(CSimulationManager::Instance()->GetSimulation(ids.first()));
    QCOMPARE(TabTexts(*window), QStringList({"Dorva-1", "Dorva-2"}));
    QCOMPARE(window->GetActiveSimulationId(1), ids.last());
}

void TestMainWindowDocuments::tabCloseReplacesChosenDisplayFile()
{
    const std::unique_ptr<CDocumentWindow> window = MakeWindow();
    const QVector<qint64> ids = OpenSimulations(*window, 2);
    QTemporaryDir directory;
    auto *first = static_cast<CFakeSimulation *>(CSimulationManager::Instance()->GetSimulation(ids.first()));
    first->SetDirectory(directory.path());
    // A newer display file of another simulation in the same directory must
    // not be the one copied.
    QFile other(QDir(directory.path()).filePath(QStringLiteral("other.disp")));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("other");
    QVERIFY(other.setFileTime(QDateTime::currentDateTime().addDays(1), QFileDevice::FileModificationTime));
    other.close();
    // The chosen file already exists with other contents, so the test covers replacing a file and
    // not just creating one.
    const QString chosen = WriteFile(QStringLiteral("chosen.disp"), "old contents");
    m_prompts.QueueButton(PromptButton_Save);
    m_prompts.QueueFiles({chosen});

    emit window->Form().m_pSimulationTabList->tabCloseRequested(0);

    QFile copied(chosen);
    QVERIFY(copied.open(QIODevice::ReadOnly));
    // The expected contents are the name of the closed simulation, which shows whose display file
    // was copied.
    QCOMPARE(copied.readAll(), QByteArray("Dorva-1"));
    QVERIFY(!CSimulationManager::Instance()->GetSimulation(ids.first()));
    QCOMPARE(window->GetActiveSimulationId(1), ids.last());
}

void TestMainWindowDocuments::nameChangeRenamesTabs()
{
    const std::unique_ptr<CDocumentWindow> window = MakeWindow();
    const QVector<qint64> ids = OpenSimulations(*window, 2);
    auto *second = static_cast<CFakeSimulation *>(CSimulationManager::Instance()->GetSimulation(ids.last()));
    // The name is changed without any notice, so the tab can only follow through the signal
    // emitted next.
    second->m_name = QStringLiteral("renamed");

    emit CSimulationManager::Instance()->SignalSimulationNameChanged(ids.last());
    // An id of no open simulation changes nothing.
    emit CSimulationManager::Instance()->SignalSimulationNameChanged(99);

    QCOMPARE(TabTexts(*window), QStringList({"Dorva-1", "renamed"}));
}

void TestMainWindowDocuments::deleteAndDuplicateAreUndoSteps()
{
    const std::unique_ptr<CDocumentWindow> window = MakeWindow();
    const qint64 id = OpenSimulations(*window, 1).first();
    auto *simulation = static_cast<CDocumentSimulation *>(CSimulationManager::Instance()->GetSimulation(id));
    QAction *undo = window->GetAction(CMainWindow::Action_Undo);
    QAction *redo = window->GetAction(CMainWindow::Action_Redo);
    // The spy starts before the commands. Its later count of 3 thus shows that the undo steps
    // refresh the docks while the deletion and duplications themselves don't.
    QSignalSpy refreshes(window.get(), &CMainWindow::SignalRefreshDockWidgets);

    window->GetAction(CMainWindow::Action_Delete)->trigger();
    window->GetAction(CMainWindow::Action_Duplicate)->trigger();
    window->GetAction(CMainWindow::Action_Duplicate)->trigger();
    // 5 - 1 + 1 + 1 = 6, with one undo step for each command.
    QCOMPARE(simulation->Count(), 6);
    QCOMPARE(simulation->GetUndoCount(), 3);
    QCOMPARE(JournalWith(QStringLiteral("d")), QStringList({"delete Dorva-1 1", "duplicate Dorva-1 1",
                                                              "duplicate Dorva-1 1"}));
    // Called by hand after the commands. The checks after SlotUndo() and SlotRedo() have no such
    // call, because those slots update the two actions themselves.
    window->UpdateUndoRedoActions();
    QVERIFY(undo->isEnabled());
    QVERIFY(!redo->isEnabled());
    Journal().clear();

    window->SlotUndo();
    window->SlotUndo();
    window->SlotUndo();
    QCOMPARE(simulation->Count(), 5);
    QVERIFY(!undo->isEnabled());
    QVERIFY(redo->isEnabled());
    QCOMPARE(JournalWith(QStringLiteral("refresh")).size(), 3);
    QCOMPARE(refreshes.count(), 3);

    window->SlotRedo();
    // Redo starts with the oldest undone step, the deletion, so the counter goes from 5 to 4. Two
    // steps remain to be redone, which keeps both actions enabled.
    QCOMPARE(simulation->Count(), 4);
    QVERIFY(undo->isEnabled());
    QVERIFY(redo->isEnabled());
    QCOMPARE(refreshes.count(), 4);
}

void TestMainWindowDocuments::undoRedoWithoutStepsDoNothing()
{
    const std::unique_ptr<CDocumentWindow> window = MakeWindow();
    QSignalSpy refreshes(window.get(), &CMainWindow::SignalRefreshDockWidgets);
    // No active simulation.
    window->SlotUndo();
    // A selection command needs an active simulation to act on, and without one it has to return
    // quietly.
    window->SlotDelete();
    window->UpdateUndoRedoActions();
    QVERIFY(!window->GetAction(CMainWindow::Action_Undo)->isEnabled());
    QVERIFY(!window->GetAction(CMainWindow::Action_Redo)->isEnabled());

    // A simulation with empty stacks.
    OpenSimulations(*window, 1);
    Journal().clear();
    window->SlotUndo();
    window->SlotRedo();
    // An undo or redo with nothing to do must not refresh, or the docks would be redrawn for no
    // change.
    QCOMPARE(refreshes.count(), 0);
    QVERIFY(JournalWith(QStringLiteral("refresh")).isEmpty());
}

void TestMainWindowDocuments::activeSimulationChangedOrder()
{
    const std::unique_ptr<CDocumentWindow> window = MakeWindow();
    auto *first = new CRecordingDock(QStringLiteral("first"));
    auto *second = new CRecordingDock(QStringLiteral("second"));
    // The docks are told in the order in which they are registered, and the expected list below
    // depends on it.
    window->RegisterDockWidget(first);
    window->RegisterDockWidget(second);
    const qint64 id = OpenSimulations(*window, 1).first();
    Journal().clear();

    window->SlotActiveSimulationChanged();
    // With no active simulation every module hides, module 9 standing for none.
    CSimulationManager::Instance()->SetActiveSimulation(1, -1);
    window->SlotActiveSimulationChanged();

    // Leaves out the notes that begin with "panel", since this test is about the order of the
    // other steps.
    const QStringList withoutPanels = [] {
        QStringList lines;
        for (const QString &line : qAsConst(Journal())) {
            if (!line.startsWith(QStringLiteral("panel")))
                lines << line;
        }
        return lines;
    }();
    // Modules are visited by id although the registry begins with 5. Then come the masks, the
    // controls, the docks and the mirror toolbar. The second half is the same round with every
    // module hidden and -1 passed to the docks.
    QCOMPARE(withoutPanels,
             QStringList({"hide 0", "hide 1", QStringLiteral("show 2 %1").arg(id), "hide 3", "hide 4", "hide 5",
                          "hide 6", "masks 1", "controls", QStringLiteral("dock first 1 %1").arg(id),
                          QStringLiteral("dock second 1 %1").arg(id), "mirror toolbar", "hide 0", "hide 1",
                          "hide 2", "hide 3", "hide 4", "hide 5", "hide 6", "masks 1", "controls",
                          "dock first 1 -1", "dock second 1 -1", "mirror toolbar"}));
    // Having no active simulation doesn't close anything, so the tab stays.
    QCOMPARE(TabTexts(*window), QStringList{"Dorva-1"});
}

void TestMainWindowDocuments::toggleMasksFollowsVisibleMasks_data()
{
    // Per mask action: checked, visible.
    QTest::addColumn<QVector<QPair<bool, bool>>>("masks");
    QTest::addColumn<bool>("toggleChecked");
    // With no mask to contradict it the toggle counts as checked. This also explains "masks 1" for
    // the modules without masks in the order test.
    QTest::newRow("none") << QVector<QPair<bool, bool>>() << true;
    QTest::newRow("all checked") << QVector<QPair<bool, bool>>{{true, true}, {true, true}} << true;
    QTest::newRow("one unchecked") << QVector<QPair<bool, bool>>{{true, true}, {false, true}} << false;
    // A hidden mask isn't counted, so its unchecked state doesn't pull the toggle down.
    QTest::newRow("unchecked but hidden") << QVector<QPair<bool, bool>>{{false, false}, {true, true}} << true;
}

void TestMainWindowDocuments::toggleMasksFollowsVisibleMasks()
{
    using MaskList = QVector<QPair<bool, bool>>;
    // The alias is needed because QFETCH is a macro and would take the comma inside the template
    // arguments as a separator.
    QFETCH(MaskList, masks);
    QFETCH(bool, toggleChecked);
    // Declared before the window, so the actions are destroyed after it.
    std::vector<std::unique_ptr<QAction>> actions;
    for (const auto &mask : masks) {
        actions.push_back(std::make_unique<QAction>());
        actions.back()->setCheckable(true);
        actions.back()->setChecked(mask.first);
        actions.back()->setVisible(mask.second);
        Module(2)->masks.append(actions.back().get());
    }
    const std::unique_ptr<CDocumentWindow> window = MakeWindow();
    QAction *toggle = window->GetAction(CMainWindow::Action_ToggleMasks);
    // Starts from the opposite of the expected state, so a refresh that leaves the toggle alone
    // can't pass.
    toggle->setChecked(!toggleChecked);
    Journal().clear();

    window->SlotActiveSimulationChanged();

    // init() doesn't empty this list. It is done before the checks, because a failing one returns
    // at once and would leave the shared module with pointers to destroyed actions.
    Module(2)->masks.clear();
    QCOMPARE(toggle->isChecked(), toggleChecked);
    QVERIFY(Journal().contains(QStringLiteral("masks %1").arg(int(toggleChecked))));
}

void TestMainWindowDocuments::importExportPopUpTheirMenus()
{
    const std::unique_ptr<CDocumentWindow> window = MakeWindow();
    QAction *picked = nullptr;
    // Menu answers are used in the order queued: the first picks the first entry of Import, the
    // second dismisses Export by returning null.
    m_runner.QueueMenu([&picked](QMenu &menu) { return picked = menu.actions().value(0); });
    m_runner.QueueMenu([](QMenu &) { return nullptr; });

    window->GetAction(CMainWindow::Action_Import)->trigger();
    window->GetAction(CMainWindow::Action_Export)->trigger();

    QCOMPARE(picked, window->GetImportMenu()->actions().value(0));
    // init() doesn't clear the runner's transcript, so a count of 2 also depends on no earlier
    // test having popped up a menu.
    QCOMPARE(m_runner.Transcript().size(), 2);
    QVERIFY(m_runner.Transcript().at(0).startsWith(QStringLiteral("menu: Restart")));
    QVERIFY(m_runner.Transcript().at(1).contains(QStringLiteral("|Screenshot|Display State")));
}

// Supplies main() with an application object, which the widgets need. The moc output is included
// below it because classes with Q_OBJECT are defined in a source file here.
QTEST_MAIN(TestMainWindowDocuments)
#include "tst_mainwindowdocuments.moc"
