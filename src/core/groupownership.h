#pragma once
// Hands the files of a simulation to an operating-system group the user
// belongs to: the group of the path and everything below it (symbolic links
// neither followed nor changed), setgid folders so that later files take the
// group too, and group read/write on the path itself.

#include <QString>

class CGroupOwnership
{
public:
    // Nothing to do (true) for an empty group and for a path the real user
    // does not own. False, with error set, when the path is missing, lies
    // outside the run directory (other than the simulation file itself), the
    // group is not one of the user's, or a change failed; entries below the
    // path that cannot be changed are skipped, the rest still changed, and
    // reported. A path that already has the group is walked again, so that
    // entries made since are handed over too.
    static bool Apply(const QString &path, const QString &group, const QString &runDirectory,
                      const QString &simulationFile, QString *error);

    // The group's id when it is one of the calling process's groups.
    static bool IsUserGroup(const QString &group, long long *groupId);

    // Opens an absolute path without "." or ".." parts one part at a time,
    // each relative to the folder before it and never through a symbolic
    // link. The descriptor (the caller closes it), or -1 with errno set.
    static int OpenWithoutLinks(const QString &path);
};
