#pragma once
// Hands the files of a simulation to an operating-system group the user
// belongs to: the group of the path and everything below it (symbolic links
// neither followed nor changed), and mode 770 on the path itself.

#include <QString>

class CGroupOwnership
{
public:
    // Nothing to do (true) for an empty group, for a path the real user does
    // not own and for a path that already has the group. False, with error
    // set, when the path is missing, lies outside the run directory (other
    // than the simulation file itself), the group is not one of the user's,
    // or a change failed; entries below the path that cannot be changed are
    // skipped, the rest still changed, and reported.
    static bool Apply(const QString &path, const QString &group, const QString &runDirectory,
                      const QString &simulationFile, QString *error);

    // The group's id when it is one of the calling process's groups.
    static bool IsUserGroup(const QString &group, long long *groupId);
};
