// The remote browser offscreen, run through the scripted dialog runner whose
// steps drive its real widgets, on an in-memory connection over a temporary
// local tree that stands for two servers and fails the calls it is told to.

#include "core/prompt.h"
#include "core/services/preferences.h"
#include "remote/remoteconnectionfactory.h"
#include "ui/dialogs/remotebrowser.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

namespace
{
// What every fake connection of one test shares: the servers' folders and
// what the test wants to see fail, and what the browser asked.
struct SFakeServers
{
    // Server id to the local folder that stands for its root. An id missing here is turned down by
    // Connect() without a prompt, unlike one in refusing.
    QMap<qint64, QString> roots;
    // Ids that are turned down with a "Connection Failed" prompt, so a test can count the refusals
    // the user would see.
    QSet<qint64> refusing;
    // Method names as passed to Count(), such as "RemoveFile". They are matched by exact spelling.
    QSet<QString> failing;
    // Further names a listing of this path returns, as a hostile server might.
    QMap<QString, QStringList> extraDirectoryNames;
    // Tally by method name. It also grows for calls that are told to fail or arrive while
    // disconnected, so it shows what the browser asked and not what succeeded.
    QMap<QString, int> calls;
    // The ids handed to Connect() in order, refused ones included, which lets a test check the
    // order of fallback and spot needless reconnects.
    QVector<qint64> connects;
    // Fake connections now in existence, kept by their constructor and destructor. cleanup()
    // expects 0, so a connection that outlives its dialog fails the test.
    int live = 0;
    // Raised to cut every open connection, as a dropped network would.
    int generation = 0;
};

// Answers the browser from a local folder instead of a network. Path queries, listing, creating
// folders and removing entries do real work on the disk; the other operations are stubs that
// report failure or do nothing.
class CFakeConnection : public IRemoteConnection
{
public:
    // The shared state is borrowed, not owned, and must outlive the connection, since the
    // destructor still writes to it.
    explicit CFakeConnection(SFakeServers *servers) : m_servers(servers) { ++m_servers->live; }
    ~CFakeConnection() override { --m_servers->live; }

    // The attempt is recorded before it is judged, so refused servers show up in connects as well.
    // Clearing m_server first means that a failed reconnect leaves the object disconnected and not
    // on its former server.
    bool Connect(qint64 serverId) override
    {
        Count(QStringLiteral("Connect"));
        m_servers->connects.append(serverId);
        m_server = -1;
        if (!m_servers->roots.contains(serverId))
            return false;
        if (m_servers->refusing.contains(serverId)) {
            // The connection itself reports the refusal, so trying two refusing servers in a row
            // gives two prompts.
            Prompt::Critical(nullptr, QStringLiteral("Connection Failed"),
                             QStringLiteral("Server %1 refused the connection").arg(serverId));
            return false;
        }
        m_server = serverId;
        // Remembers the generation in force now. Once a test raises the shared counter, the two
        // differ and IsConnected() turns false until the next successful Connect().
        m_generation = m_servers->generation;
        return true;
    }
    bool ConnectWithPassword(const QString &, qint64, const QString &, const QString &) override { return false; }
    bool ConnectWithKeyFile(const QString &, qint64, const QString &, const QString &) override { return false; }
    void Disconnect() override { m_server = -1; }
    // Takes both a chosen server and an unchanged generation. A cut connection keeps its m_server,
    // so checking the id alone would miss the drop.
    bool IsConnected() const override { return m_server != -1 && m_generation == m_servers->generation; }
    void CancelWait() override {}
    bool WasCancelled() const override { return false; }

    // A failed lookup carries a false Success flag and no other entries; a good one leaves Success
    // unset and fills in the three facts. A path that does not exist is a good lookup with all
    // three false.
    CDataPack GetPathInfo(const QString &path) override
    {
        CDataPack info;
        // Count() stands first so that the call is tallied even when the connection is down.
        if (!Count(QStringLiteral("GetPathInfo")) || !IsConnected()) {
            info.SetBool(RemoteResult::Success(), false, true);
            return info;
        }
        const QFileInfo file(Local(path));
        info.SetBool(RemoteResult::IsExist(), file.exists(), false);
        info.SetBool(RemoteResult::IsDirectory(), file.isDir(), false);
        info.SetBool(RemoteResult::IsFile(), file.isFile(), false);
        return info;
    }
    // This and the two queries below go through GetPathInfo(), so each adds one to its tally.
    // After a failed lookup the entry is absent and the false given as default is the answer.
    bool IsDirectory(const QString &path) override { return GetPathInfo(path).GetBool(RemoteResult::IsDirectory(), false); }
    bool IsFile(const QString &path) override { return GetPathInfo(path).GetBool(RemoteResult::IsFile(), false); }
    bool IsExist(const QString &path) override { return GetPathInfo(path).GetBool(RemoteResult::IsExist(), false); }

    // Splits the entries of the local folder into directories and files, unsorted and unfiltered,
    // so that order and filtering are left to the browser under test.
    CDataPack ListDirectory(const QString &path) override
    {
        CDataPack listing;
        if (!Count(QStringLiteral("ListDirectory")) || !IsConnected()) {
            listing.SetBool(RemoteResult::Success(), false, true);
            return listing;
        }
        // Looked up by the exact string the browser sends, trailing slash included: a key of
        // "/home/u/" is not found for "/home/u". The extra names come ahead of the real ones and
        // count as directories.
        QStringList directories = m_servers->extraDirectoryNames.value(path);
        QStringList files;
        // "." and ".." come too, as a server lists them.
        const QFileInfoList entries =
            QDir(Local(path)).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Unsorted);
        for (const QFileInfo &entry : entries)
            (entry.isDir() ? directories : files).append(entry.fileName());
        listing.SetStringList(RemoteResult::DirectoryList(), directories, QStringList());
        listing.SetStringList(RemoteResult::FileList(), files, QStringList());
        return listing;
    }
    bool CreateDirectory(const QString &path, bool recursive) override
    {
        if (!Count(QStringLiteral("CreateDirectory")) || !IsConnected())
            return false;
        // mkpath() creates missing parents, which "made/deeper" needs when "made" is not there
        // yet; mkdir() creates the last part alone and fails if its parent is missing.
        return recursive ? QDir().mkpath(Local(path)) : QDir().mkdir(Local(path));
    }
    bool RemoveDirectory(const QString &path) override
    {
        // rmdir() removes empty folders only, so a folder with contents yields false and stays.
        return Count(QStringLiteral("RemoveDirectory")) && IsConnected() && QDir().rmdir(Local(path));
    }
    bool RemoveFile(const QString &path) override
    {
        return Count(QStringLiteral("RemoveFile")) && IsConnected() && QFile::remove(Local(path));
    }
    // File transfers, renaming and commands are not modelled. Their failure values, -1 or false,
    // make sure that nothing looks as if it had worked.
    qint64 UploadDirectory(const QString &, const QString &, bool) override { return -1; }
    qint64 DownloadDirectory(const QString &, const QString &, bool) override { return -1; }
    bool CreateFile(const QString &) override { return false; }
    qint64 UploadFile(const QString &, const QString &, bool) override { return -1; }
    qint64 WriteRemoteFile(const QByteArray &, const QString &) override { return -1; }
    qint64 DownloadFile(const QString &, const QString &, bool) override { return -1; }
    bool Rename(const QString &, const QString &) override { return false; }
    qint64 RunCommand(const QByteArray &, bool) override { return -1; }
    QByteArray ReadStandardOutput(qint64) override { return QByteArray(); }
    QByteArray ReadStandardError(qint64) override { return QByteArray(); }
    void StopRunner(qint64) override {}

private:
    // Counts the call; false when the test wants it to fail.
    bool Count(const QString &call)
    {
        // Counted before the check, so a call that is made to fail is still seen by the test. The
        // first use of a name starts from 0.
        ++m_servers->calls[call];
        return !m_servers->failing.contains(call);
    }
    // A relative path starts in the account's home, as on a server.
    QString Local(const QString &path) const
    {
        // On server 1, "run" becomes the root folder plus "/home/u/run", while "/home//u" becomes
        // the root plus "/home/u" once cleanPath() has joined the double slash. Call it only while
        // connected: with m_server at -1 the root is an empty string and the result would point
        // into the real file system.
        const QString absolute = path.startsWith(QLatin1Char('/')) ? path : QStringLiteral("/home/u/") + path;
        return QDir::cleanPath(m_servers->roots.value(m_server) + absolute);
    }

    SFakeServers *m_servers;
    // The id of the connected server, or -1 for none. Real ids in these tests start at 1.
    qint64 m_server = -1;
    int m_generation = 0;
};

// Finds a widget by its object name and type. A miss ends the whole test program through qFatal(),
// so callers use the result without a null check; renaming a widget in the dialog means changing
// the string here too.
template<typename T>
T *BrowserChild(QDialog &dialog, const char *name)
{
    T *widget = dialog.findChild<T *>(QLatin1String(name));
    if (!widget)
        qFatal("The remote browser has no widget %s", name);
    return widget;
}

// Returns the texts in row order, so comparing the result with a list also checks the sorting.
QStringList ListedNames(QDialog &dialog)
{
    QStringList names;
    const QListWidget *list = BrowserChild<QListWidget>(dialog, "m_pList");
    for (int row = 0; row < list->count(); ++row)
        names.append(list->item(row)->text());
    return names;
}

// Exact matching keeps "b" from finding "beta.dat". Gives null when the name is not listed, which
// is why Activate() and ClickEntry() check before use.
QListWidgetItem *ListedItem(QDialog &dialog, const QString &name)
{
    const QList<QListWidgetItem *> found =
        BrowserChild<QListWidget>(dialog, "m_pList")->findItems(name, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.constFirst();
}

QString PathField(QDialog &dialog)
{
    return BrowserChild<QLineEdit>(dialog, "m_pPathE")->text();
}

QString NameField(QDialog &dialog)
{
    return BrowserChild<QLineEdit>(dialog, "m_pFileNameE")->text();
}

// Replaces the whole text and presses Return in the field. The key event is delivered before
// keyClick() returns, so the effect can be read on the next line.
void TypePath(QDialog &dialog, const QString &path)
{
    QLineEdit *field = BrowserChild<QLineEdit>(dialog, "m_pPathE");
    field->setText(path);
    QTest::keyClick(field, Qt::Key_Return);
}

// Sends a real mouse click instead of calling a slot, so a disabled button ignores it just as it
// would for a user.
void Click(QDialog &dialog, const char *button)
{
    QTest::mouseClick(BrowserChild<QPushButton>(dialog, button), Qt::LeftButton);
}

// Makes the named entry current and presses Enter on the list.
void Activate(QDialog &dialog, const QString &name)
{
    QListWidget *list = BrowserChild<QListWidget>(dialog, "m_pList");
    QListWidgetItem *item = ListedItem(dialog, name);
    // QVERIFY2 leaves only this helper. The test is marked as failed, but the step that called it
    // carries on with its next line.
    QVERIFY2(item, qPrintable(name));
    list->setCurrentItem(item);
    QTest::keyClick(list, Qt::Key_Return);
}

// Selects an entry without activating it. The click goes to the viewport because that is the
// widget that receives mouse events in an item view, and visualItemRect() is given in its
// coordinates.
void ClickEntry(QDialog &dialog, const QString &name)
{
    QListWidget *list = BrowserChild<QListWidget>(dialog, "m_pList");
    QListWidgetItem *item = ListedItem(dialog, name);
    QVERIFY2(item, qPrintable(name));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());
}

// Puts a scripted prompt service in place for the length of a test and restores the former one on
// leaving the scope, so that questions are answered and recorded without a window.
class CBrowserPromptScope
{
public:
    CBrowserPromptScope() : m_previous(Prompt::Install(&m_service)) {}
    ~CBrowserPromptScope() { Prompt::Install(m_previous); }
    CScriptedPromptService &Service() { return m_service; }
    // Joins title and text into one string per question, such as "Invalid Path / The entered path
    // is not valid", so one comparison checks number, order and wording.
    QStringList Asked() const
    {
        QStringList asked;
        for (const auto &question : m_service.Transcript())
            asked.append(question.title + QStringLiteral(" / ") + question.text);
        return asked;
    }

private:
    // Must stay declared before m_previous: members are built in this order, and the initialiser
    // of m_previous already hands out the address of this service.
    CScriptedPromptService m_service;
    IPromptService *m_previous;
};
} // namespace

// The tests share one pattern. A step is queued on the scripted runner, a static function of
// CRemoteBrowser opens the dialog, and the runner runs the step against its live widgets. The step
// copies what it sees into locals, and the checks follow after the call, since the dialog exists
// only while the step runs and QVERIFY inside a lambda that returns int would not compile.
class TestRemoteBrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void form();
    void initialisation_data();
    void initialisation();
    void listing();
    void typedPaths();
    void typedRelativePath();
    void refreshReconnects();
    void select_data();
    void select();
    void activation();
    void directoryChosenByName();
    void history();
    void newDirectory_data();
    void newDirectory();
    void deleteEntries_data();
    void deleteEntries();
    void deletedEntryLeavesTheNameField_data();
    void deletedEntryLeavesTheNameField();
    void fileActivatedInFolderModeIsTold();
    void batchRunReturnsNothing();

private:
    QString Server1(const QString &relative) const { return m_tree->path() + "/one/" + relative; }
    void MakeFile(const QString &path) const;

    // Held by pointer so that init() can give each test a new folder and cleanup() can delete it.
    std::unique_ptr<QTemporaryDir> m_tree;
    // Shared by pointer with the connections the factory makes, so it has to stay at one address
    // and is reset by assignment.
    SFakeServers m_servers;
    RemoteConnections::Factory m_previousFactory;
    CScriptedDialogRunner m_runner;
    IDialogRunner *m_previousRunner = nullptr;
};

void TestRemoteBrowser::initTestCase()
{
    InitializeUiResources();
}

void TestRemoteBrowser::MakeFile(const QString &path) const
{
    // Creates the parent folders first, because opening a file for writing does not.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// Runs before every test function and again before every data row, so no row sees files or
// counters left by another.
void TestRemoteBrowser::init()
{
    m_tree = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tree->isValid());
    // The names are picked for the listing test: "Zed" and "b" tell case-sensitive order from
    // case-blind order, and ".cfg" is a hidden folder. "b" stays empty so that it can be removed,
    // while "run" receives a file and cannot.
    for (const char *directory : {"one/home/u/run", "one/home/u/Zed", "one/home/u/b", "one/home/u/.cfg",
                                  "two/data/cases"})
        QVERIFY(QDir().mkpath(m_tree->filePath(directory)));
    for (const char *file : {"one/home/u/alpha.txt", "one/home/u/beta.dat", "one/home/u/.hidden",
                             "one/home/u/run/job.sh", "two/data/x.txt"})
        MakeFile(m_tree->filePath(file));

    // Also drops the refusing and failing sets a former test filled and brings the generation back
    // to 0.
    m_servers = SFakeServers();
    m_servers.roots.insert(1, m_tree->filePath("one"));
    m_servers.roots.insert(2, m_tree->filePath("two"));
    CPreferences *preferences = CPreferences::Instance();
    // Server 9 of the "not configured" row has no such entry. cleanup() removes the whole "Remote"
    // branch again, since the preferences object outlives the test.
    preferences->SetString("Remote.1.Name", "alpha", QString());
    preferences->SetString("Remote.2.Name", "beta", QString());

    // Each connection gets the same m_servers, so the counters cover all of them together. The
    // lambda holds this, so cleanup() must put the former factory back.
    m_previousFactory = RemoteConnections::Install([this]() { return std::make_unique<CFakeConnection>(&m_servers); });
    // A new runner starts with no queued steps and an empty transcript.
    m_runner = CScriptedDialogRunner();
    m_previousRunner = DialogRunner::Install(&m_runner);
}

// The global hooks are restored before the check, because a failing QCOMPARE returns at once and
// would otherwise leave them pointing at this test's objects. If the folder is not reset for that
// reason, the next init() replaces it.
void TestRemoteBrowser::cleanup()
{
    DialogRunner::Install(m_previousRunner);
    RemoteConnections::Install(m_previousFactory);
    CPreferences::Instance()->RemoveSubPack("Remote");
    QCOMPARE(m_servers.live, 0);
    m_tree.reset();
}

// Builds the dialog without running it and checks what is fixed at construction.
void TestRemoteBrowser::form()
{
    CRemoteBrowser browser;
    QCOMPARE(browser.windowTitle(), QStringLiteral("Remote Browser"));
    // Return in a dialog presses its default button, so this keeps Return after typing a path from
    // confirming the choice.
    QVERIFY(BrowserChild<QPushButton>(browser, "m_pChangePathB")->isDefault());
    QVERIFY(!BrowserChild<QPushButton>(browser, "m_pSelectB")->isDefault());
    QCOMPARE(BrowserChild<QListWidget>(browser, "m_pList")->selectionMode(), QAbstractItemView::SingleSelection);
    // These buttons carry an icon and no text, so a missing icon would leave them blank.
    for (const char *name : {"m_pBackB", "m_pForwardB", "m_pUpB", "m_pRefreshB", "m_pNewB", "m_pDeleteB"}) {
        const QPushButton *button = BrowserChild<QPushButton>(browser, name);
        QVERIFY2(!button->icon().isNull(), name);
        QVERIFY2(button->text().isEmpty(), name);
    }
    QVERIFY(!BrowserChild<QPushButton>(browser, "m_pChangePathB")->icon().isNull());
}

// A server id of -1 lets the browser go through the configured servers in turn and show the
// location tree; a given id is tried alone, with the tree hidden. The treeShown column is compared
// only in rows where the dialog appears.
void TestRemoteBrowser::initialisation_data()
{
    QTest::addColumn<qint64>("serverId");
    QTest::addColumn<QList<qint64>>("refusing");
    QTest::addColumn<QVector<qint64>>("tried");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("treeShown");
    QTest::addColumn<int>("refusals");

    QTest::newRow("given server") << qint64(2) << QList<qint64>() << QVector<qint64>{2} << true << false << 0;
    QTest::newRow("given server refuses") << qint64(1) << QList<qint64>{1} << QVector<qint64>{1} << false << false
                                          << 1;
    // Server 1 refuses and raises one prompt, then server 2 accepts: tried is {1, 2} and refusals
    // is 1.
    QTest::newRow("first that accepts") << qint64(-1) << QList<qint64>{1} << QVector<qint64>{1, 2} << true << true
                                        << 1;
    QTest::newRow("first one answers") << qint64(-1) << QList<qint64>() << QVector<qint64>{1} << true << true << 0;
    // Neither a connection attempt nor a prompt is expected for an id that has no configuration.
    QTest::newRow("not configured") << qint64(9) << QList<qint64>() << QVector<qint64>() << false << false << 0;
    // Both refuse, so there are two prompts and no dialog at all.
    QTest::newRow("none answers") << qint64(-1) << QList<qint64>{1, 2} << QVector<qint64>{1, 2} << false << true
                                  << 2;
}

void TestRemoteBrowser::initialisation()
{
    QFETCH(qint64, serverId);
    QFETCH(QList<qint64>, refusing);
    QFETCH(QVector<qint64>, tried);
    QFETCH(bool, shown);
    QFETCH(bool, treeShown);
    QFETCH(int, refusals);
    for (const qint64 id : refusing)
        m_servers.refusing.insert(id);
    CBrowserPromptScope prompts;

    bool treeVisible = false;
    QString path;
    int liveInside = 0;
    // Visibility and the live count are read inside the step, because by the time the static
    // function returns the dialog is closed.
    m_runner.QueueDialog([&](QDialog &dialog) {
        treeVisible = BrowserChild<QTreeWidget>(dialog, "m_pLocationTree")->isVisible();
        path = PathField(dialog);
        liveInside = m_servers.live;
        return int(QDialog::Rejected);
    });
    const QString chosen = CRemoteBrowser::GetExistingDirectory(serverId, nullptr, "Run Directory", QString());

    QVERIFY(chosen.isEmpty());
    QCOMPARE(m_servers.connects, tried);
    // When no server accepts, the queued step is never run and the transcript stays empty.
    QCOMPARE(m_runner.Transcript(), shown ? QStringList{"dialog: Run Directory"} : QStringList());
    QCOMPARE(prompts.Service().Transcript().size(), refusals);
    for (const auto &asked : prompts.Service().Transcript()) {
        QCOMPARE(asked.title, QStringLiteral("Connection Failed"));
        QVERIFY(asked.text.startsWith(QStringLiteral("Server ")));
    }
    if (shown) {
        QCOMPARE(treeVisible, treeShown);
        QCOMPARE(path, QStringLiteral("/"));
        // Holds for the fallback row too: after server 1 has refused, just one connection is alive
        // and not one per attempt.
        QCOMPARE(liveInside, 1);
    }
}

void TestRemoteBrowser::listing()
{
    // Names with a slash, with ".." or with no text cannot be plain entries of a folder. The
    // expected list below has none of them.
    m_servers.extraDirectoryNames.insert("/home/u/", {"../../etc", "sub/dir", ""});
    QStringList names;
    QVector<int> weights;
    QString path;
    m_runner.QueueDialog([&](QDialog &dialog) {
        names = ListedNames(dialog);
        const QListWidget *list = BrowserChild<QListWidget>(dialog, "m_pList");
        for (int row = 0; row < list->count(); ++row)
            weights.append(list->item(row)->font().weight());
        path = PathField(dialog);
        return int(QDialog::Rejected);
    });
    CRemoteBrowser::GetOpenFileName(1, nullptr, "Solver", "/home/u", QString());

    QCOMPARE(path, QStringLiteral("/home/u/"));
    // Folders come before files, each group sorted with capitals first, so "Zed" precedes "b".
    // Hidden entries, "." and ".." are left out.
    QCOMPARE(names, (QStringList{"Zed", "b", "run", "alpha.txt", "beta.dat"}));
    // 75 is the bold weight in Qt 5: the three folders are bold, the two files are not.
    QCOMPARE(weights, (QVector<int>{75, 75, 75, QFont::Normal, QFont::Normal}));
}

void TestRemoteBrowser::typedPaths()
{
    CBrowserPromptScope prompts;
    QString pathAfterFile, nameAfterFile, pathAfterMissing;
    int lookupsBefore = -1, lookupsAfter = -1;
    m_runner.QueueDialog([&](QDialog &dialog) {
        // The surrounding blanks must be trimmed. A path to a file opens its folder and puts the
        // file name in the name field.
        TypePath(dialog, "  /home/u/alpha.txt ");
        pathAfterFile = PathField(dialog);
        nameAfterFile = NameField(dialog);

        lookupsBefore = m_servers.calls.value("GetPathInfo");
        // Cleans to the folder already shown, so no further GetPathInfo call may be made; the two
        // tallies are compared below.
        TypePath(dialog, "/home//u");
        lookupsAfter = m_servers.calls.value("GetPathInfo");

        TypePath(dialog, "/home/u/missing");
        // Looks at the list and not at the path field: "run" still being listed shows that the
        // browser stayed in /home/u/ after the bad path.
        pathAfterMissing = ListedNames(dialog).contains("run") ? QStringLiteral("/home/u/") : QString();
        Click(dialog, "m_pSelectB");
        // Select has accepted the dialog by now, and the chosen file is expected all the same, so
        // this value does not undo an earlier acceptance.
        return int(QDialog::Rejected);
    });
    const QString chosen = CRemoteBrowser::GetOpenFileName(1, nullptr, "Solver", QString(), QString());

    QCOMPARE(pathAfterFile, QStringLiteral("/home/u/"));
    QCOMPARE(nameAfterFile, QStringLiteral("alpha.txt"));
    QCOMPARE(lookupsAfter, lookupsBefore);
    QCOMPARE(pathAfterMissing, QStringLiteral("/home/u/"));
    QCOMPARE(prompts.Asked(), QStringList{"Invalid Path / The entered path is not valid"});
    QCOMPARE(chosen, QStringLiteral("/home/u/alpha.txt"));
}

// The fake resolves a relative "run" to the existing /home/u/run. A browser that passed the text
// on unchanged would therefore find it; the test expects it to be refused and the root listing to
// stay.
void TestRemoteBrowser::typedRelativePath()
{
    CBrowserPromptScope prompts;
    QStringList listed;
    m_runner.QueueDialog([&](QDialog &dialog) {
        // "run" lies in the home folder, not under the root the browser shows.
        TypePath(dialog, "run");
        listed = ListedNames(dialog);
        return int(QDialog::Rejected);
    });
    CRemoteBrowser::GetExistingDirectory(1, nullptr, "Folder", QString());
    QCOMPARE(listed, QStringList{"home"});
    QCOMPARE(prompts.Asked(), QStringList{"Invalid Path / The entered path is not valid"});
}

// Cuts the connection under an open dialog and follows it through activation, Up and Refresh.
void TestRemoteBrowser::refreshReconnects()
{
    QStringList whileLost, afterRefresh;
    QString pathAfterActivation;
    // This flag and the next start at the opposite of the expected value, so a step that never ran
    // fails the test.
    bool refreshWhileLost = false;
    bool newWhileLost = true;
    int connectsBefore = 0, connectsAfter = 0;
    m_runner.QueueDialog([&](QDialog &dialog) {
        // Makes the open connection report itself as lost, while the entries already listed remain
        // in the widget.
        ++m_servers.generation;
        connectsBefore = m_servers.connects.size();
        // The folder cannot be looked up any more, so the path has to stay at /home/u/.
        Activate(dialog, "run");
        pathAfterActivation = PathField(dialog);
        // Up changes the path to /home/ although nothing can be listed there. That is why the
        // refreshed list further down holds "u" and not the entries of /home/u/.
        Click(dialog, "m_pUpB");
        whileLost = ListedNames(dialog);
        refreshWhileLost = BrowserChild<QPushButton>(dialog, "m_pRefreshB")->isEnabled();
        newWhileLost = BrowserChild<QPushButton>(dialog, "m_pNewB")->isEnabled();
        Click(dialog, "m_pRefreshB");
        connectsAfter = m_servers.connects.size();
        afterRefresh = ListedNames(dialog);
        return int(QDialog::Rejected);
    });
    CRemoteBrowser::GetExistingDirectory(1, nullptr, "Folder", "/home/u");
    QCOMPARE(pathAfterActivation, QStringLiteral("/home/u/"));
    QCOMPARE(whileLost, QStringList());
    QVERIFY(refreshWhileLost);
    QVERIFY(!newWhileLost);
    // Exactly one new attempt, made by Refresh; the activation and Up did not reconnect by
    // themselves.
    QCOMPARE(connectsAfter, connectsBefore + 1);
    QCOMPARE(m_servers.connects.constLast(), qint64(1));
    QCOMPARE(afterRefresh, QStringList{"u"});
}

// An empty expected value means that Select must leave the dialog open. A row with no asked text
// must do so without a prompt.
void TestRemoteBrowser::select_data()
{
    QTest::addColumn<bool>("directoryMode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("asked");

    QTest::newRow("file mode, no name") << false << "" << "" << QStringList();
    // Without a name the shown folder itself is the answer and keeps its trailing slash; a folder
    // picked by name comes back without one.
    QTest::newRow("directory mode, no name") << true << "" << "/home/u/" << QStringList();
    QTest::newRow("file") << false << "beta.dat" << "/home/u/beta.dat" << QStringList();
    QTest::newRow("directory") << true << "run" << "/home/u/run" << QStringList();
    // Naming a folder when a file is wanted is not reported as an error, but it does not count as
    // a choice either.
    QTest::newRow("directory in file mode") << false << "run" << "" << QStringList();
    QTest::newRow("file in directory mode")
        << true << "beta.dat" << "" << QStringList{"Invalid Path / '/home/u/beta.dat' is a file. Please choose a folder."};
    QTest::newRow("missing") << false << "gone.txt" << ""
                             << QStringList{"Invalid Path / '/home/u/gone.txt' could not be found."};
}

void TestRemoteBrowser::select()
{
    QFETCH(bool, directoryMode);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QFETCH(QStringList, asked);
    CBrowserPromptScope prompts;
    bool stayed = false;
    m_runner.QueueDialog([&](QDialog &dialog) {
        BrowserChild<QLineEdit>(dialog, "m_pFileNameE")->setText(name);
        Click(dialog, "m_pSelectB");
        // Accepting hides the dialog, so this is true only if Select turned the name down.
        stayed = dialog.isVisible();
        return int(QDialog::Rejected);
    });
    // The "*.txt" filter does not limit typed names: the "file" row expects beta.dat to be
    // accepted.
    const QString chosen = directoryMode
                               ? CRemoteBrowser::GetExistingDirectory(1, nullptr, "Folder", "/home/u/")
                               : CRemoteBrowser::GetOpenFileName(1, nullptr, "File", "/home/u/", "*.txt");
    QCOMPARE(chosen, expected);
    QCOMPARE(stayed, expected.isEmpty());
    QCOMPARE(prompts.Asked(), asked);
}

void TestRemoteBrowser::activation()
{
    QString pathInRun;
    QString nameInRun;
    m_runner.QueueDialog([&](QDialog &dialog) {
        // Left in the field on purpose. Entering "run" has to clear it, or Select would look for
        // "stale" in the new folder.
        BrowserChild<QLineEdit>(dialog, "m_pFileNameE")->setText("stale");
        Activate(dialog, "run");
        pathInRun = PathField(dialog);
        nameInRun = NameField(dialog);
        // Activating a file in file mode completes the choice without a click on Select.
        Activate(dialog, "job.sh");
        return int(QDialog::Rejected);
    });
    const QString chosen = CRemoteBrowser::GetOpenFileName(1, nullptr, "Solver", "/home/u", QString());
    QCOMPARE(pathInRun, QStringLiteral("/home/u/run/"));
    QCOMPARE(nameInRun, QString());
    QCOMPARE(chosen, QStringLiteral("/home/u/run/job.sh"));
}

// In folder mode the name field follows folders and ignores files, whether these are selected or
// activated.
void TestRemoteBrowser::directoryChosenByName()
{
    QString afterDirectory, afterFiles, afterFileActivated;
    m_runner.QueueDialog([&](QDialog &dialog) {
        ClickEntry(dialog, "run");
        afterDirectory = NameField(dialog);
        QListWidget *list = BrowserChild<QListWidget>(dialog, "m_pList");
        // The list normally allows one selection. Switching the mode lets two files be selected at
        // once, which must still leave "run" in the name field.
        list->setSelectionMode(QAbstractItemView::MultiSelection);
        list->clearSelection();
        ListedItem(dialog, "alpha.txt")->setSelected(true);
        ListedItem(dialog, "beta.dat")->setSelected(true);
        afterFiles = NameField(dialog);
        Activate(dialog, "beta.dat");
        afterFileActivated = PathField(dialog) + NameField(dialog);
        Click(dialog, "m_pSelectB");
        return int(QDialog::Rejected);
    });
    const QString chosen = CRemoteBrowser::GetExistingDirectory(1, nullptr, "Folder", "/home/u");
    QCOMPARE(afterDirectory, QStringLiteral("run"));
    QCOMPARE(afterFiles, QStringLiteral("run"));
    QCOMPARE(afterFileActivated, QStringLiteral("/home/u/run"));
    QCOMPARE(chosen, QStringLiteral("/home/u/run"));
}

void TestRemoteBrowser::history()
{
    struct SSeen
    {
        QString path;
        // The id tried last stands for the server on display, which the dialog is not asked for
        // directly.
        qint64 lastConnect = 0;
        bool back = false;
        bool forward = false;
        bool up = false;
    };
    QList<SSeen> seen;
    m_runner.QueueDialog([&](QDialog &dialog) {
        // Takes a snapshot of path, server and button states. The numbers in the comments below
        // are the indexes into seen.
        const auto look = [&]() {
            seen.append({PathField(dialog), m_servers.connects.value(m_servers.connects.size() - 1),
                         BrowserChild<QPushButton>(dialog, "m_pBackB")->isEnabled(),
                         BrowserChild<QPushButton>(dialog, "m_pForwardB")->isEnabled(),
                         BrowserChild<QPushButton>(dialog, "m_pUpB")->isEnabled()});
        };
        look(); // 0: /home/u/ on server 1
        QTreeWidget *tree = BrowserChild<QTreeWidget>(dialog, "m_pLocationTree");
        // Clicks the second top-level item of the tree, which is server 2. As with the list, the
        // event has to go to the viewport.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          tree->visualItemRect(tree->topLevelItem(1)).center());
        look(); // 1: / on server 2
        Click(dialog, "m_pBackB");
        look(); // 2: back to /home/u/ on server 1
        Click(dialog, "m_pForwardB");
        look(); // 3: forward to / on server 2
        // Going back leaves a forward entry behind, and the Up that follows is a new move that
        // must discard it.
        Click(dialog, "m_pBackB");
        Click(dialog, "m_pUpB");
        look(); // 4: /home/ on server 1, the forward list emptied
        // The first click leads from /home/ to /. The other two have nowhere to go and must change
        // neither the path nor the connection.
        Click(dialog, "m_pUpB");
        Click(dialog, "m_pUpB");
        Click(dialog, "m_pUpB");
        look(); // 5: the root, Up disabled and a further click did nothing
        return int(QDialog::Rejected);
    });
    CRemoteBrowser::GetExistingDirectory(-1, nullptr, "Folder", "/home/u");

    QCOMPARE(seen.size(), 6);
    const QStringList paths{"/home/u/", "/", "/home/u/", "/", "/home/", "/"};
    const QVector<qint64> servers{1, 2, 1, 2, 1, 1};
    for (int k = 0; k < seen.size(); ++k) {
        QCOMPARE(seen.at(k).path, paths.at(k));
        QCOMPARE(seen.at(k).lastConnect, servers.at(k));
    }
    QCOMPARE(seen.at(1).back, true);
    QCOMPARE(seen.at(2).forward, true);
    QCOMPARE(seen.at(3).forward, false);
    QCOMPARE(seen.at(4).forward, false);
    QCOMPARE(seen.at(4).up, true);
    QCOMPARE(seen.at(5).up, false);
    // One connection per change of server: opening, tree click, Back, Forward, Back. The moves
    // with Up stay on server 1 and add none.
    QCOMPARE(m_servers.connects, (QVector<qint64>{1, 2, 1, 2, 1}));
}

// The made column is a path below server 1's root folder; empty means that no folder may be
// created.
void TestRemoteBrowser::newDirectory_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("made");

    QTest::newRow("nested") << "made/deeper" << true << "home/u/made/deeper";
    QTest::newRow("cancelled") << "never" << false << "";
    QTest::newRow("empty") << "" << true << "";
}

void TestRemoteBrowser::newDirectory()
{
    QFETCH(QString, answer);
    QFETCH(bool, accepted);
    QFETCH(QString, made);
    QString askedLabel;
    QStringList listed;
    // The first step clicks New, which opens a second dialog while this step is still running. The
    // runner hands out steps in the order they were queued, so the browser's has to come before
    // the one for the input dialog.
    m_runner.QueueDialog([&](QDialog &dialog) {
        Click(dialog, "m_pNewB");
        listed = ListedNames(dialog);
        return int(QDialog::Rejected);
    });
    m_runner.QueueDialog([&](QDialog &dialog) {
        // If some other dialog turns up here, the step rejects it, and the empty label then fails
        // the check below.
        auto *input = qobject_cast<QInputDialog *>(&dialog);
        if (!input)
            return int(QDialog::Rejected);
        askedLabel = input->labelText();
        input->setTextValue(answer);
        return int(accepted ? QDialog::Accepted : QDialog::Rejected);
    });
    CRemoteBrowser::GetExistingDirectory(1, nullptr, "Folder", "/home/u");

    QCOMPARE(m_runner.Transcript(), (QStringList{"dialog: Folder", "dialog: New Directory"}));
    QCOMPARE(askedLabel, QStringLiteral("Directory Name"));
    // Nested folders take one CreateDirectory call and not one per level; a cancelled or empty
    // answer takes none.
    QCOMPARE(m_servers.calls.value("CreateDirectory"), made.isEmpty() ? 0 : 1);
    if (!made.isEmpty()) {
        QVERIFY(QFileInfo(Server1(made)).isDir());
        // For "made/deeper" the section is "made", the only part that can appear in the listing of
        // /home/u/.
        QVERIFY(listed.contains(answer.section('/', 0, 0)));
    }
    QVERIFY(!QFileInfo::exists(Server1("home/u/never")));
}

void TestRemoteBrowser::deleteEntries_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<bool>("scripted");
    QTest::addColumn<bool>("removed");

    QTest::newRow("file, yes") << "beta.dat" << int(PromptButton_Yes) << "" << true << true;
    QTest::newRow("empty directory, yes") << "b" << int(PromptButton_Yes) << "" << true << true;
    QTest::newRow("no") << "beta.dat" << int(PromptButton_No) << "" << true << false;
    QTest::newRow("cancel") << "beta.dat" << int(PromptButton_Cancel) << "" << true << false;
    // The removal fails after a Yes. The expected prompts still hold just the question, so no
    // error message may follow.
    QTest::newRow("failure is silent") << "beta.dat" << int(PromptButton_Yes) << "RemoveFile" << true << false;
    // "run" holds job.sh and is not emptied first, so the plain directory removal fails and the
    // entry stays listed.
    QTest::newRow("full directory stays") << "run" << int(PromptButton_Yes) << "" << true << false;
    // Runs without the scripted service; the Yes queued there is never used and the file must
    // survive.
    QTest::newRow("logging service") << "beta.dat" << int(PromptButton_Yes) << "" << false << false;
}

void TestRemoteBrowser::deleteEntries()
{
    QFETCH(QString, entry);
    QFETCH(int, answer);
    QFETCH(QString, failing);
    QFETCH(bool, scripted);
    QFETCH(bool, removed);
    if (!failing.isEmpty())
        m_servers.failing.insert(failing);
    CBrowserPromptScope prompts;
    // One answer is enough because only the second click on Delete may ask.
    prompts.Service().QueueButton(PromptButton_e(answer));
    IPromptService *scriptedService = nullptr;
    // Install() returns the service it replaces, here the scripted one. It is put back after the
    // dialog, before the scope object restores the service from before the test.
    if (!scripted)
        scriptedService = Prompt::Install(nullptr);

    QStringList listed;
    m_runner.QueueDialog([&](QDialog &dialog) {
        Click(dialog, "m_pDeleteB"); // nothing selected: nothing asked
        ClickEntry(dialog, entry);
        Click(dialog, "m_pDeleteB");
        listed = ListedNames(dialog);
        return int(QDialog::Rejected);
    });
    CRemoteBrowser::GetExistingDirectory(1, nullptr, "Folder", "/home/u");
    if (!scripted)
        Prompt::Install(scriptedService);

    // The disk and the list are checked separately, so an entry that vanishes from view without
    // being deleted is caught, and so is the reverse.
    QCOMPARE(QFileInfo::exists(Server1("home/u/" + entry)), !removed);
    QCOMPARE(listed.contains(entry), !removed);
    QCOMPARE(prompts.Asked(), scripted ? QStringList{"Delete / Would you like to delete the selected items?"}
                                       : QStringList());
}

// After a removal the name is gone and Select has nothing to return. After a failed one the file
// is still there, so its name stays and can be chosen.
void TestRemoteBrowser::deletedEntryLeavesTheNameField_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("nameAfter");
    QTest::addColumn<QString>("expected");

    QTest::newRow("removed") << "" << "" << "";
    QTest::newRow("removal failed") << "RemoveFile" << "beta.dat" << "/home/u/beta.dat";
}

// The name of a deleted entry leaves the name field, so that Select does not
// look for it.
void TestRemoteBrowser::deletedEntryLeavesTheNameField()
{
    QFETCH(QString, failing);
    QFETCH(QString, nameAfter);
    QFETCH(QString, expected);
    if (!failing.isEmpty())
        m_servers.failing.insert(failing);
    CBrowserPromptScope prompts;
    prompts.Service().QueueButton(PromptButton_Yes);
    QString nameAfterDelete;
    m_runner.QueueDialog([&](QDialog &dialog) {
        ClickEntry(dialog, "beta.dat");
        Click(dialog, "m_pDeleteB");
        nameAfterDelete = NameField(dialog);
        Click(dialog, "m_pSelectB");
        return int(QDialog::Rejected);
    });
    const QString chosen = CRemoteBrowser::GetOpenFileName(1, nullptr, "File", "/home/u", QString());
    QCOMPARE(nameAfterDelete, nameAfter);
    QCOMPARE(chosen, expected);
    // The delete question is the only prompt. Had the name stayed after a removal, Select would
    // have added a "could not be found" message.
    QCOMPARE(prompts.Asked(), QStringList{"Delete / Would you like to delete the selected items?"});
}

// Activating a file when a folder is wanted gives a message and leaves the path where it was.
void TestRemoteBrowser::fileActivatedInFolderModeIsTold()
{
    CBrowserPromptScope prompts;
    QString path;
    m_runner.QueueDialog([&](QDialog &dialog) {
        Activate(dialog, "beta.dat");
        path = PathField(dialog);
        return int(QDialog::Rejected);
    });
    CRemoteBrowser::GetExistingDirectory(1, nullptr, "Folder", "/home/u");
    QCOMPARE(path, QStringLiteral("/home/u/"));
    QCOMPARE(prompts.Asked(), QStringList{"Invalid Path / '/home/u/beta.dat' is a file. Please choose a folder."});
}

// With no dialog runner installed both functions must return an empty string at once, even when
// the start path names an existing file, and leave no connection open.
void TestRemoteBrowser::batchRunReturnsNothing()
{
    CDialogRunnerScope noRunner(nullptr);
    QCOMPARE(CRemoteBrowser::GetOpenFileName(1, nullptr, "Solver", "/home/u/alpha.txt", QString()), QString());
    QCOMPARE(CRemoteBrowser::GetExistingDirectory(-1, nullptr, "Folder", "/home/u"), QString());
    QCOMPARE(m_servers.live, 0);
}

// Supplies main() with the application object that widgets need. The moc include below is required
// because a class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestRemoteBrowser)
#include "tst_remotebrowser.moc"
