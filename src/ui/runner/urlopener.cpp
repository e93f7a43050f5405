/*
 * Passes an address to the one installed opener, a pointer shared by the whole program. It starts
 * as null, so until Install is called an address is only logged and Open returns false.
 */
#include "ui/runner/urlopener.h"

#include "core/debuglog.h"

#include <QDesktopServices>

namespace
{
IUrlOpener *g_installedOpener = nullptr;
} // namespace

bool CDesktopUrlOpener::OpenUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

namespace UrlOpener
{
IUrlOpener *Install(IUrlOpener *opener)
{
    IUrlOpener *previous = g_installedOpener;
    g_installedOpener = opener;
    return previous;
}

bool Open(const QUrl &url)
{
    if (!g_installedOpener) {
        CDebugLog::Instance()->Log(QStringLiteral("Address \"%1\" not opened").arg(url.toString()), 0);
        return false;
    }
    return g_installedOpener->OpenUrl(url);
}
} // namespace UrlOpener
