#pragma once
// Paths on the server are POSIX paths; names the server reports are outside
// input and are checked before they name anything on this machine.

#include <QString>

namespace RemotePaths
{
// parent + "/" + name without doubling the separator ("" + name gives name).
QString Join(const QString &parent, const QString &name);
// The last component ("/a/b/" gives "b", "/" gives "/").
QString FileName(const QString &path);
// True when a name from the server can name a file inside a local folder:
// not empty, not "." or "..", no separator and no NUL.
bool IsSafeEntryName(const QString &name);
} // namespace RemotePaths
