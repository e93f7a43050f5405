// Handing a simulation's files to one of the user's groups.

#include "undodoubles.h"

#include "core/groupownership.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// lstat reports on a link itself, not on its target. Failure gives -1 cast to gid_t, so two
// missing paths would compare as equal.
gid_t GroupOf(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return static_cast<gid_t>(-1);
    return st.st_gid;
}

// Keeps the permission bits together with the set-user-id, setgid and sticky bits and drops the
// file type. A path that cannot be read gives 0.
mode_t ModeOf(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

bool MakeFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

QString GroupName(gid_t gid)
{
    // The entry lives in storage that the C library reuses, so the name is copied out at once. A
    // gid without a name gives an empty string.
    const struct group *entry = ::getgrgid(gid);
    return entry ? QString::fromLocal8Bit(entry->gr_name) : QString();
}
} // namespace

// initTestCase chooses a second group once for the whole run, and init builds a fresh tree before
// each test and each table row. Tests that need the group skip themselves when m_otherGroup is
// empty.
class TestGroupOwnership : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void refusals_data();
    void refusals();
    void changesTheTree();
    void leavesOthersAlone_data();
    void leavesOthersAlone();
    void reapplyReachesNewEntries();
    void fileModes_data();
    void fileModes();
    void throughTheSimulation();
    void openWithoutLinks_data();
    void openWithoutLinks();

private:
    // A second group of the user's to hand files to, empty when there is none.
    QString m_otherGroup;
    // 0 stands for no group found.
    gid_t m_otherGid = 0;
    // The process's groups as they were at the start, kept so that cleanupTestCase can put them
    // back.
    QVector<gid_t> m_savedGroups;
    bool m_groupsChanged = false;
    // Replacing the pointer destroys the previous directory object, which removes the old tree
    // from disk.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_run;
    // A sibling of m_run that links inside the run lead to; its group must stay the same
    // throughout.
    QString m_outside;
};

void TestGroupOwnership::initTestCase()
{
    const int count = ::getgroups(0, nullptr);
    // getgroups returns -1 on failure, which must not become a size.
    m_savedGroups.resize(qMax(count, 0));
    if (count > 0)
        ::getgroups(count, m_savedGroups.data());
    for (gid_t gid : qAsConst(m_savedGroups)) {
        // The group must differ from the effective one, which new files normally get, or a change
        // could not be seen. It also needs a name, because Apply takes a name and not a number.
        if (gid != ::getegid() && !GroupName(gid).isEmpty()) {
            m_otherGid = gid;
            break;
        }
    }
    // Run as root (containers), the test joins a group of its own choosing.
    if (m_otherGid == 0 && ::geteuid() == 0) {
        if (const struct group *users = ::getgrnam("users")) {
            // setgroups replaces the whole list, so the new group is added to a copy of the
            // present ones.
            QVector<gid_t> groups = m_savedGroups;
            groups.append(users->gr_gid);
            if (::setgroups(static_cast<size_t>(groups.size()), groups.data()) == 0) {
                m_groupsChanged = true;
                m_otherGid = users->gr_gid;
            }
        }
    }
    if (m_otherGid != 0)
        m_otherGroup = GroupName(m_otherGid);
}

// Restores the list only if initTestCase changed it; an ordinary user may not call setgroups.
void TestGroupOwnership::cleanupTestCase()
{
    if (m_groupsChanged)
        ::setgroups(static_cast<size_t>(m_savedGroups.size()), m_savedGroups.data());
}

// Builds run/ with a file at the top and one two folders down, and outside/ beside it. Two links
// in run/sub lead out, one to a file and one to a folder, so that following either would show as a
// change in outside/.
void TestGroupOwnership::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    const QDir base(m_dir->path());
    QVERIFY(base.mkpath(QStringLiteral("run/sub/deeper")));
    QVERIFY(base.mkpath(QStringLiteral("outside")));
    m_run = base.filePath(QStringLiteral("run"));
    m_outside = base.filePath(QStringLiteral("outside"));
    QVERIFY(MakeFile(m_run + QStringLiteral("/case.vorna")));
    QVERIFY(MakeFile(m_run + QStringLiteral("/sub/deeper/result.dat")));
    QVERIFY(MakeFile(m_outside + QStringLiteral("/secret.dat")));
    QVERIFY(QFile::link(m_outside + QStringLiteral("/secret.dat"), m_run + QStringLiteral("/sub/link.dat")));
    QVERIFY(QFile::link(m_outside, m_run + QStringLiteral("/sub/linkdir")));
}

void TestGroupOwnership::refusals_data()
{
    QTest::addColumn<QString>("path"); // relative to the temporary directory
    QTest::addColumn<QString>("group"); // "@" = the user's second group
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("error");

    // The path does not exist and the call still succeeds, so an empty group has to be dealt with
    // before the path is examined.
    QTest::newRow("no group: nothing looked at") << "missing" << "" << true << "";
    QTest::newRow("missing path") << "run/missing" << "@" << false << "No file or directory";
    QTest::newRow("unknown group") << "run" << "no-such-group-xyz" << false << "not one of the user's groups";
    QTest::newRow("group with a blank") << "run" << "users; rm -rf" << false << "not one of the user's groups";
    QTest::newRow("outside the run directory") << "outside" << "@" << false << "outside the simulation's run";
    // As text this path begins with the run directory, so comparing prefixes without resolving the
    // dots would accept it.
    QTest::newRow("climbing out with ..") << "run/sub/../../outside" << "@" << false << "outside the simulation's run";
    QTest::newRow("link to a file outside") << "run/sub/link.dat" << "@" << false << "outside the simulation's run";
    QTest::newRow("link to a directory outside") << "run/sub/linkdir" << "@" << false << "outside the simulation's run";
}

void TestGroupOwnership::refusals()
{
    QFETCH(QString, path);
    QFETCH(QString, group);
    QFETCH(bool, result);
    QFETCH(QString, error);
    // Only rows marked "@" need a second group; the others run for every user.
    if (group == QLatin1String("@")) {
        if (m_otherGroup.isEmpty())
            QSKIP("The user belongs to one group only");
        group = m_otherGroup;
    }
    // filePath joins the parts without cleaning them, so the ".." reaches Apply as written.
    const QString full = QDir(m_dir->path()).filePath(path);
    const gid_t before = GroupOf(m_outside + QStringLiteral("/secret.dat"));
    QString message;
    QCOMPARE(CGroupOwnership::Apply(full, group, m_run, QString(), &message), result);
    // An empty expected error is contained in any message, so the row that succeeds checks only
    // the result.
    QVERIFY2(message.contains(error), qPrintable(message));
    QCOMPARE(GroupOf(m_outside + QStringLiteral("/secret.dat")), before);
    // outside/ was made inside the temporary directory and shares its group unless Apply touched
    // it.
    QCOMPARE(GroupOf(m_outside), GroupOf(m_dir->path()));
}

void TestGroupOwnership::changesTheTree()
{
    if (m_otherGroup.isEmpty())
        QSKIP("The user belongs to one group only");
    const gid_t outsideBefore = GroupOf(m_outside + QStringLiteral("/secret.dat"));
    // Without this difference, the later checks that the outside file kept its group would prove
    // nothing.
    QVERIFY(outsideBefore != m_otherGid);
    const mode_t subModeBefore = ModeOf(m_run + QStringLiteral("/sub"));
    const mode_t fileModeBefore = ModeOf(m_run + QStringLiteral("/case.vorna"));
    // The bit must be clear beforehand, so that finding it later can be credited to Apply.
    QCOMPARE(subModeBefore & S_ISGID, mode_t(0));

    QString message;
    QVERIFY2(CGroupOwnership::Apply(m_run, m_otherGroup, m_run, QString(), &message), qPrintable(message));
    // The empty entry is the run directory itself.
    for (const char *entry : {"", "/case.vorna", "/sub", "/sub/deeper", "/sub/deeper/result.dat"})
        QCOMPARE(GroupOf(m_run + QLatin1String(entry)), m_otherGid);
    // The folder itself is the group's, setgid so that later files take the
    // group; folders below keep their mode and gain the setgid bit.
    QCOMPARE(ModeOf(m_run), mode_t(02770));
    // A folder of mode 0755, for example, must end as 02755. The same value serves for sub/deeper,
    // since one mkpath call made both.
    QCOMPARE(ModeOf(m_run + QStringLiteral("/sub")), subModeBefore | S_ISGID);
    QCOMPARE(ModeOf(m_run + QStringLiteral("/sub/deeper")), subModeBefore | S_ISGID);
    // A file reached through its folder keeps its mode; fileModes() covers a file that is named
    // itself.
    QCOMPARE(ModeOf(m_run + QStringLiteral("/case.vorna")), fileModeBefore);
    // Links are neither followed nor is what they point at changed.
    QCOMPARE(GroupOf(m_outside + QStringLiteral("/secret.dat")), outsideBefore);
    QCOMPARE(GroupOf(m_outside), outsideBefore);

    // What the solver writes afterwards is the group's without another call.
    QVERIFY(MakeFile(m_run + QStringLiteral("/later.dat")));
    // A new file takes its group from the folder directly above it, so the setgid bit is needed on
    // every level, not just at the top.
    QVERIFY(MakeFile(m_run + QStringLiteral("/sub/deeper/later.dat")));
    QVERIFY(QDir(m_run).mkdir(QStringLiteral("made-later")));
    QCOMPARE(GroupOf(m_run + QStringLiteral("/later.dat")), m_otherGid);
    QCOMPARE(GroupOf(m_run + QStringLiteral("/sub/deeper/later.dat")), m_otherGid);
    QCOMPARE(GroupOf(m_run + QStringLiteral("/made-later")), m_otherGid);
}

void TestGroupOwnership::leavesOthersAlone_data()
{
    // "result" is what Apply returns and "topChanged" whether the run directory was handed over.
    // The two differ: a foreign run directory is left alone without an error, while a foreign file
    // below is an error although the rest changes.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("topChanged");

    QTest::newRow("path owned by another user") << "other-owner" << true << false;
    QTest::newRow("an entry below owned by another user") << "other-owner-below" << false << true;
    QTest::newRow("an entry below of another user, already the group's") << "other-owner-below-in-group" << true
                                                                          << true;
}

void TestGroupOwnership::leavesOthersAlone()
{
    QFETCH(QString, setup);
    QFETCH(bool, result);
    QFETCH(bool, topChanged);
    if (m_otherGroup.isEmpty())
        QSKIP("The user belongs to one group only");
    if (::geteuid() != 0)
        QSKIP("Files of another user can be made by root only");
    const QByteArray run = QFile::encodeName(m_run);
    const QByteArray below = QFile::encodeName(m_run + QStringLiteral("/sub/deeper/result.dat"));
    if (setup == QLatin1String("other-owner"))
        QCOMPARE(::chown(run.constData(), 65534, static_cast<gid_t>(-1)), 0);
    else if (setup == QLatin1String("other-owner-below"))
        QCOMPARE(::chown(below.constData(), 65534, static_cast<gid_t>(-1)), 0);
    else
        QCOMPARE(::chown(below.constData(), 65534, m_otherGid), 0);
    // Taken after the chown calls and before Apply, so only what Apply does counts as a change.
    const mode_t modeBefore = ModeOf(m_run);
    const gid_t groupBefore = GroupOf(m_run);
    const gid_t fileBefore = GroupOf(m_run + QStringLiteral("/case.vorna"));

    QString message;
    QCOMPARE(CGroupOwnership::Apply(m_run, m_otherGroup, m_run, QString(), &message), result);
    // A message must be present exactly when the call fails.
    QCOMPARE(message.isEmpty(), result);
    // The old mode is checked as well, so a folder that already had 02770 would not pass for a
    // changed one.
    QCOMPARE(ModeOf(m_run) == mode_t(02770) && modeBefore != mode_t(02770), topChanged);
    if (!topChanged) {
        QCOMPARE(GroupOf(m_run), groupBefore);
        QCOMPARE(GroupOf(m_run + QStringLiteral("/case.vorna")), fileBefore);
    } else {
        // The rest of the tree still changed; a failure names the entry.
        QCOMPARE(GroupOf(m_run + QStringLiteral("/case.vorna")), m_otherGid);
        QVERIFY2(result || message.contains(QStringLiteral("result.dat")), qPrintable(message));
    }
}

void TestGroupOwnership::reapplyReachesNewEntries()
{
    if (m_otherGroup.isEmpty())
        QSKIP("The user belongs to one group only");
    QString message;
    QVERIFY2(CGroupOwnership::Apply(m_run, m_otherGroup, m_run, QString(), &message), qPrintable(message));

    // Entries made since in the user's own group (copied in, or made before
    // the folders were setgid), one of them a folder with a file.
    QVERIFY(MakeFile(m_run + QStringLiteral("/copied.dat")));
    // These entries are made under setgid folders and so already have the group; the loop below
    // takes it away again to imitate entries that came from elsewhere.
    QVERIFY(QDir(m_run).mkpath(QStringLiteral("sub/copied")));
    QVERIFY(MakeFile(m_run + QStringLiteral("/sub/copied/inner.dat")));
    for (const char *entry : {"/copied.dat", "/sub/copied", "/sub/copied/inner.dat"}) {
        const QByteArray path = QFile::encodeName(m_run + QLatin1String(entry));
        // A user id of -1 leaves the owner as it is; only the group goes back to the user's own.
        QCOMPARE(::chown(path.constData(), static_cast<uid_t>(-1), ::getegid()), 0);
        // Clears the setgid bit that the new folder inherited from its parent, so the final check
        // shows that the second call set it.
        QCOMPARE(::chmod(path.constData(), ModeOf(m_run + QLatin1String(entry)) & ~S_ISGID), 0);
    }
    // The top folder still has the right group, so an Apply that stopped there would miss the
    // three entries.
    QCOMPARE(GroupOf(m_run), m_otherGid);

    QVERIFY2(CGroupOwnership::Apply(m_run, m_otherGroup, m_run, QString(), &message), qPrintable(message));
    for (const char *entry : {"/copied.dat", "/sub/copied", "/sub/copied/inner.dat"})
        QCOMPARE(GroupOf(m_run + QLatin1String(entry)), m_otherGid);
    QVERIFY(ModeOf(m_run + QStringLiteral("/sub/copied")) & S_ISGID);
}

void TestGroupOwnership::fileModes_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");

    // The owner and the group end with the same rights and others with none. Both get read and
    // write even from 0400, and execute only if the owner had it: 0755 becomes 0770, but 0641
    // becomes 0660.
    QTest::newRow("plain file: read and write for the group") << 0644 << 0660;
    QTest::newRow("private file") << 0600 << 0660;
    QTest::newRow("read-only file") << 0400 << 0660;
    QTest::newRow("program of the user's stays a program") << 0755 << 0770;
    QTest::newRow("set-user-id bit dropped") << 04755 << 0770;
    QTest::newRow("execute for others only does not count") << 0641 << 0660;
}

// The simulation file is handed over without becoming executable.
void TestGroupOwnership::fileModes()
{
    QFETCH(int, before);
    QFETCH(int, after);
    if (m_otherGroup.isEmpty())
        QSKIP("The user belongs to one group only");
    const QString file = m_run + QStringLiteral("/case.vorna");
    // Set explicitly, so the starting mode does not depend on the umask.
    QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode_t(before)), 0);
    QString message;
    // With no run directory given, the file is accepted because it is the simulation file named in
    // the fourth argument.
    QVERIFY2(CGroupOwnership::Apply(file, m_otherGroup, QString(), file, &message), qPrintable(message));
    QCOMPARE(GroupOf(file), m_otherGid);
    QCOMPARE(int(ModeOf(file)), after);
}

void TestGroupOwnership::throughTheSimulation()
{
    if (m_otherGroup.isEmpty())
        QSKIP("The user belongs to one group only");
    CUndoTestHost host;
    CUndoTestSimulation simulation;
    // The working directory is run/sub while the simulation file lies in run, so the two places a
    // path may be accepted from are distinct.
    simulation.SetString(QStringLiteral("Run.WorkingDirectory"), m_run + QStringLiteral("/sub"), QString());
    simulation.SetFilePath(m_run + QStringLiteral("/case.vorna"));

    // An empty group is a request to change nothing and succeeds, even with an empty path.
    QVERIFY(simulation.SetGroupOwnership(QString(), QString()));
    // The simulation file itself and the run directory are accepted.
    QVERIFY(simulation.SetGroupOwnership(m_run + QStringLiteral("/case.vorna"), m_otherGroup));
    QCOMPARE(GroupOf(m_run + QStringLiteral("/case.vorna")), m_otherGid);
    QVERIFY(simulation.SetGroupOwnership(m_run + QStringLiteral("/sub/deeper"), m_otherGroup));
    QCOMPARE(GroupOf(m_run + QStringLiteral("/sub/deeper/result.dat")), m_otherGid);
    // The simulation file's directory is not the run directory here.
    QVERIFY(!simulation.SetGroupOwnership(m_run, m_otherGroup));
    // The refusal must come before any change to the folder.
    QVERIFY(GroupOf(m_run) != m_otherGid);
}

void TestGroupOwnership::openWithoutLinks_data()
{
    QTest::addColumn<QString>("path"); // relative to the temporary directory
    QTest::addColumn<bool>("opens");

    QTest::newRow("file") << "run/sub/deeper/result.dat" << true;
    QTest::newRow("folder") << "run/sub/deeper" << true;
    QTest::newRow("link as the last part") << "run/sub/link.dat" << false;
    QTest::newRow("link to a folder on the way") << "run/sub/linkdir/secret.dat" << false;
    QTest::newRow("link to a folder as the last part") << "run/sub/linkdir" << false;
    // A plain file cannot be passed through like a folder, so opening must fail there as it does
    // at a link.
    QTest::newRow("file on the way") << "run/case.vorna/x" << false;
    // This names an existing folder and involves no link; the ".." alone is enough for a refusal.
    QTest::newRow("climbing with ..") << "run/sub/../sub" << false;
    QTest::newRow("missing") << "run/missing" << false;
}

void TestGroupOwnership::openWithoutLinks()
{
    QFETCH(QString, path);
    QFETCH(bool, opens);
    // The temporary directory may itself be reached through a link, which would make every row
    // fail. Only the base is resolved, so the links and dots in the row's own path remain.
    const QString base = QFileInfo(m_dir->path()).canonicalFilePath();
    const QString full = base + QLatin1Char('/') + path;
    const int fd = CGroupOwnership::OpenWithoutLinks(full);
    QCOMPARE(fd >= 0, opens);
    // Rows that expect a refusal end here, as there is no descriptor to examine.
    if (fd < 0)
        return;
    // The very entry the path names.
    struct stat opened, named;
    QCOMPARE(::fstat(fd, &opened), 0);
    ::close(fd);
    QCOMPARE(::lstat(QFile::encodeName(full).constData(), &named), 0);
    // An inode number is unique only within its file system, so the device below is compared as
    // well.
    QCOMPARE(opened.st_ino, named.st_ino);
    QCOMPARE(opened.st_dev, named.st_dev);
    // The same entry given as a relative path must be refused.
    QCOMPARE(CGroupOwnership::OpenWithoutLinks(path), -1);
}

QTEST_GUILESS_MAIN(TestGroupOwnership)
#include "tst_groupownership.moc"
