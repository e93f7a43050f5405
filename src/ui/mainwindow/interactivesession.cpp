/*
 * Keeps one program-wide session maker, which InstallMaker swaps and Make calls.
 */
#include "ui/mainwindow/interactivesession.h"

namespace
{
InteractiveSessionMaker &InstalledSessionMaker()
{
    // Being local to the function, the maker is constructed on first use, so installing during
    // static initialisation works too.
    static InteractiveSessionMaker maker;
    return maker;
}
} // namespace

namespace InteractiveSession
{
InteractiveSessionMaker InstallMaker(InteractiveSessionMaker maker)
{
    // The moved-from maker has no specified content until the next line assigns it.
    InteractiveSessionMaker previous = std::move(InstalledSessionMaker());
    InstalledSessionMaker() = std::move(maker);
    return previous;
}

std::unique_ptr<IInteractiveSession> Make(bool withMainWindow)
{
    const InteractiveSessionMaker &maker = InstalledSessionMaker();
    return maker ? maker(withMainWindow) : nullptr;
}
} // namespace InteractiveSession
