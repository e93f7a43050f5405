#pragma once
// The process entry: OpenGL and application set-up, then the interactive or
// the batch road.

#include <QString>
#include <functional>
#include <memory>

class CMainWindow;

// What the interactive road needs of its top-level window.
class IEntryWindow
{
public:
    virtual ~IEntryWindow() = default;
    virtual void ShowRestored() = 0;
    virtual void SlotOpenSimulation(const QString &path) = 0;
    // The program's main window behind it, for the batch commands that hand
    // over to one; null for any other window.
    virtual CMainWindow *MainWindow() const { return nullptr; }
};

using EntryWindowFactory = std::function<std::unique_ptr<IEntryWindow>()>;

// Registers every dialog that commands ask for by name: what the interactive
// road does before it builds the window. The batch road registers none.
void RegisterInteractiveDialogs();

// "-h" or "--help" first, or a module's name alone, print the usage on
// standard output and return 0. Otherwise, with fewer than three arguments
// (program included) builds the window from makeWindow, opens the one
// argument as a simulation file and runs the event loop; with three or more
// runs the batch entry of the module named by the first argument and returns
// its result. A batch command that ends in a window gets it from makeWindow
// too, through the interactive session maker. The modules are released
// before the application object goes, on either road.
int VornaMain(int argc, char **argv, const EntryWindowFactory &makeWindow);
