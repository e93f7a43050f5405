/*
 * Create and Install share one process-wide factory slot; while it is empty, Create builds the
 * connection itself.
 */
#include "remote/remoteconnectionfactory.h"

#include "remote/botanconnection.h"

#include <QDir>

SRemoteConnectionOptions SRemoteConnectionOptions::Defaults()
{
    SRemoteConnectionOptions options;
    options.knownHostsFile = QDir::homePath() + QStringLiteral("/.ssh/known_hosts");
    options.globalKnownHostsFile = QStringLiteral("/etc/ssh/ssh_known_hosts");
    options.timeoutSeconds = 100;
    return options;
}

namespace
{
// Built on first use, so Install works even during static initialization.
RemoteConnections::Factory &InstalledFactory()
{
    static RemoteConnections::Factory factory;
    return factory;
}
} // namespace

namespace RemoteConnections
{
std::unique_ptr<IRemoteConnection> Create()
{
    const Factory &factory = InstalledFactory();
    if (factory)
        return factory();
    return std::make_unique<CBotanConnection>(SRemoteConnectionOptions::Defaults());
}

Factory Install(Factory factory)
{
    // A moved-from std::function is valid but unspecified, so the slot must be assigned before
    // Create tests it again.
    Factory previous = std::move(InstalledFactory());
    InstalledFactory() = std::move(factory);
    return previous;
}
} // namespace RemoteConnections
