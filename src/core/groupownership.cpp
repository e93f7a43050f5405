#include "core/groupownership.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QVector>

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Deeper trees are refused rather than run out of descriptors.
constexpr int kMaxDepth = 256;

struct SWalk
{
    gid_t gid = 0;
    uid_t uid = 0;
    int failures = 0;
    QString firstFailure;

    void Fail(const QString &what, int code)
    {
        if (failures++ == 0)
            firstFailure = QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(code)));
    }
};

// Closes the descriptor on every way out.
class CFd
{
public:
    explicit CFd(int fd) : m_fd(fd) {}
    ~CFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CFd(const CFd &) = delete;
    CFd &operator=(const CFd &) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// Hands the entry open at fd to the group. Folders of the user's also get
// the setgid bit, so that files made in them later take the group too.
void HandOver(int fd, const QString &where, SWalk &walk)
{
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        walk.Fail(where, errno);
        return;
    }
    if (st.st_gid != walk.gid) {
        if (st.st_uid != walk.uid) {
            walk.Fail(where, EPERM);
            return;
        }
        if (::fchown(fd, static_cast<uid_t>(-1), walk.gid) != 0) {
            walk.Fail(where, errno);
            return;
        }
    }
    if (S_ISDIR(st.st_mode) && st.st_uid == walk.uid && (st.st_mode & S_ISGID) == 0
        && ::fchmod(fd, (st.st_mode & 07777) | S_ISGID) != 0)
        walk.Fail(where, errno);
}

// The entries below the directory open at dirFd; names are relative to it so
// that a directory swapped for a link meanwhile is never walked into.
// Entries already in the group are left as they are, whoever owns them.
void WalkDirectory(int dirFd, const QString &where, int depth, SWalk &walk)
{
    if (depth > kMaxDepth) {
        walk.Fail(where, ELOOP);
        return;
    }
    const int listFd = ::dup(dirFd);
    if (listFd < 0) {
        walk.Fail(where, errno);
        return;
    }
    DIR *dir = ::fdopendir(listFd);
    if (!dir) {
        walk.Fail(where, errno);
        ::close(listFd);
        return;
    }
    while (true) {
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry) {
            if (errno != 0)
                walk.Fail(where, errno);
            break;
        }
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        const QString child = where + QLatin1Char('/') + QFile::decodeName(name);
        struct stat st;
        if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            walk.Fail(child, errno);
            continue;
        }
        if (S_ISLNK(st.st_mode))
            continue;
        if (S_ISDIR(st.st_mode)) {
            CFd sub(::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (sub.Get() < 0) {
                walk.Fail(child, errno);
                continue;
            }
            HandOver(sub.Get(), child, walk);
            WalkDirectory(sub.Get(), child, depth + 1, walk);
        } else if (st.st_gid == walk.gid) {
            continue;
        } else if (st.st_uid != walk.uid) {
            walk.Fail(child, EPERM);
        } else if (::fchownat(dirFd, name, static_cast<uid_t>(-1), walk.gid, AT_SYMLINK_NOFOLLOW) != 0) {
            walk.Fail(child, errno);
        }
    }
    ::closedir(dir);
}

bool IsInside(const QString &path, const QString &root)
{
    if (root.isEmpty())
        return false;
    if (path == root)
        return true;
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return path.startsWith(prefix);
}

void SetError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}
} // namespace

bool CGroupOwnership::IsUserGroup(const QString &group, long long *groupId)
{
    if (group.isEmpty())
        return false;
    const QByteArray name = group.toLocal8Bit();
    struct group entry;
    struct group *found = nullptr;
    QByteArray buffer(16384, '\0');
    while (true) {
        const int rc = ::getgrnam_r(name.constData(), &entry, buffer.data(), static_cast<size_t>(buffer.size()), &found);
        if (rc == ERANGE && buffer.size() < (1 << 22)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (rc != 0 || !found)
            return false;
        break;
    }
    const gid_t gid = found->gr_gid;
    bool member = gid == ::getgid() || gid == ::getegid();
    if (!member) {
        const int count = ::getgroups(0, nullptr);
        if (count > 0) {
            QVector<gid_t> groups(count);
            const int got = ::getgroups(count, groups.data());
            for (int i = 0; i < got && !member; ++i)
                member = groups.at(i) == gid;
        }
    }
    if (member && groupId)
        *groupId = static_cast<long long>(gid);
    return member;
}

int CGroupOwnership::OpenWithoutLinks(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (!native.startsWith('/')) {
        errno = EINVAL;
        return -1;
    }
    QList<QByteArray> parts = native.split('/');
    parts.removeAll(QByteArray());
    if (parts.contains(".") || parts.contains("..")) {
        errno = EINVAL;
        return -1;
    }
    int at = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < parts.size() && at >= 0; ++i) {
        // Folders on the way must be folders; the last part may be a file
        // (never waited on when it is a pipe).
        const int kind = i + 1 < parts.size() ? O_DIRECTORY : O_NONBLOCK;
        const int next = ::openat(at, parts.at(i).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | kind);
        const int openError = errno;
        ::close(at);
        errno = openError;
        at = next;
    }
    return at;
}

bool CGroupOwnership::Apply(const QString &path, const QString &group, const QString &runDirectory,
                            const QString &simulationFile, QString *error)
{
    SetError(error, QString());
    if (group.isEmpty())
        return true;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        SetError(error, QStringLiteral("No file or directory at \"%1\"").arg(path));
        return false;
    }
    long long groupId = 0;
    if (!IsUserGroup(group, &groupId)) {
        SetError(error, QStringLiteral("\"%1\" is not one of the user's groups").arg(group));
        return false;
    }

    // Links and ".." are resolved before the path is compared with the places
    // the simulation writes to.
    const QString target = info.canonicalFilePath();
    const QString root = runDirectory.isEmpty() ? QString() : QFileInfo(runDirectory).canonicalFilePath();
    const QString file = simulationFile.isEmpty() ? QString() : QFileInfo(simulationFile).canonicalFilePath();
    if (target.isEmpty() || !(IsInside(target, root) || (!file.isEmpty() && target == file))) {
        SetError(error, QStringLiteral("\"%1\" is outside the simulation's run directory").arg(path));
        return false;
    }

    // The checked path is opened again without following any link on the
    // way: a folder swapped for a link since the check is refused.
    CFd top(OpenWithoutLinks(target));
    struct stat st;
    if (top.Get() < 0 || ::fstat(top.Get(), &st) != 0) {
        SetError(error, QStringLiteral("%1: %2").arg(target, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    SWalk walk;
    walk.gid = static_cast<gid_t>(groupId);
    walk.uid = ::getuid();
    // Only the user's own files are handed over.
    if (st.st_uid != walk.uid)
        return true;

    // A folder is opened to the group, setgid so that what is made in it
    // later takes the group; a file is read and written by the group but
    // becomes executable only if it was so for the user.
    const mode_t mode = S_ISDIR(st.st_mode)
        ? (S_IRWXU | S_IRWXG | S_ISGID)
        : (S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | ((st.st_mode & S_IXUSR) ? (S_IXUSR | S_IXGRP) : 0));
    if (st.st_gid != walk.gid && ::fchown(top.Get(), static_cast<uid_t>(-1), walk.gid) != 0)
        walk.Fail(target, errno);
    // Also when the path already has the group: entries made since are
    // still reached.
    if (S_ISDIR(st.st_mode))
        WalkDirectory(top.Get(), target, 1, walk);
    if (::fchmod(top.Get(), mode) != 0)
        walk.Fail(target, errno);

    if (walk.failures > 0) {
        SetError(error, QStringLiteral("Group \"%1\" not set on %2 entries; first: %3")
                            .arg(group, QString::number(walk.failures), walk.firstFailure));
        return false;
    }
    return true;
}
