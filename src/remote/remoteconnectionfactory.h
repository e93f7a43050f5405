#pragma once
// Where every user of a remote connection gets its own: the solver process,
// the file browser, run preparation and instructions. Tests install a factory
// of their own (other known-hosts files, a short time-out, a fake).

#include "remote/remoteconnection.h"

#include <QString>

#include <functional>
#include <memory>

struct SRemoteConnectionOptions
{
    // Host keys are checked against these before any authentication; a new
    // key the user trusts is added to the first.
    QString knownHostsFile;
    QString globalKnownHostsFile;
    // Bounds connecting (and every wait for the server's next packet).
    int timeoutSeconds = 100;

    // The user's ~/.ssh/known_hosts, /etc/ssh/ssh_known_hosts, 100 seconds.
    static SRemoteConnectionOptions Defaults();
};

namespace RemoteConnections
{
using Factory = std::function<std::unique_ptr<IRemoteConnection>()>;

// A new connection from the installed factory, else one on the defaults.
std::unique_ptr<IRemoteConnection> Create();
// Installs the factory Create uses from now on (an empty one restores the
// default) and returns the one it replaces. GUI thread only.
Factory Install(Factory factory);
} // namespace RemoteConnections
