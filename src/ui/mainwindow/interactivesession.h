#pragma once
// The interactive side a batch command can hand over to: the program's main
// window and the dialogs that put the user's questions on screen. Only the
// application builds them as its interactive road does, so it installs the
// maker here; a command that ends in a window asks for a session.

#include <functional>
#include <memory>

class CMainWindow;

class IInteractiveSession
{
public:
    virtual ~IInteractiveSession() = default;

    // The main window, built but not shown; null for a session made without
    // one. It goes with the session.
    virtual CMainWindow *MainWindow() const = 0;
    // From here on the user answers every question in dialogs, until the
    // session ends. Before, the service installed when the session was made
    // answers (on the batch road: standard error).
    virtual void HandOverToUser() = 0;
};

// Makes a session, with the main window when asked for one.
using InteractiveSessionMaker = std::function<std::unique_ptr<IInteractiveSession>(bool withMainWindow)>;

namespace InteractiveSession
{
// Installs the maker (an empty one removes it); returns the previous one.
InteractiveSessionMaker InstallMaker(InteractiveSessionMaker maker);
// A session from the installed maker; null when none is installed.
std::unique_ptr<IInteractiveSession> Make(bool withMainWindow);
} // namespace InteractiveSession
