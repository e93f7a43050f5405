/*
 * Holds the host in one global pointer; passing Install's result back to it restores the previous
 * host.
 */
#include "core/documenthost.h"

namespace
{
IDocumentHost *g_host = nullptr;
}

namespace DocumentHost
{
IDocumentHost *Install(IDocumentHost *host)
{
    IDocumentHost *previous = g_host;
    g_host = host;
    return previous;
}

IDocumentHost *Get()
{
    return g_host;
}
} // namespace DocumentHost
