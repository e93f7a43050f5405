#pragma once
// The module registry: the one ordered list of modules, filled once, through
// which every part of the application finds a module by id or by name.

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class IModuleInterface;

using ModuleList = QVector<IModuleInterface *>;

// Owns its modules; destroying it empties the list first and then deletes
// the modules in list order.
class CModuleRegistry
{
public:
    CModuleRegistry() = default;
    ~CModuleRegistry();

    CModuleRegistry(const CModuleRegistry &) = delete;
    CModuleRegistry &operator=(const CModuleRegistry &) = delete;

    static CModuleRegistry *Instance();

    // Empties the list, then deletes the modules in list order. The program
    // does this before its application object goes: the modules' widgets
    // and timers must end while there is still an event loop to own them.
    void Release();

    ModuleList &Modules() { return m_modules; }
    const ModuleList &Modules() const { return m_modules; }

private:
    friend void InitializeModules(CModuleRegistry &registry);

    ModuleList m_modules;
    bool m_initialized = false;
};

// The process-wide registry and its list.
CModuleRegistry &GetModuleRegistry();
ModuleList &GetModuleList();

// Makes the module of an id and name, or null for the plain module. Modules
// live in layers above the frame, so the application installs their maker.
using ModuleMaker = std::function<IModuleInterface *(int id, const QString &name)>;
// Installs the maker (an empty one removes it); returns the previous one.
ModuleMaker InstallModuleMaker(ModuleMaker maker);

// The names of the seven modules in registry order, known without making
// them.
QStringList ModuleNames();
// Fills the registry with the seven modules unless it already holds one:
// each from the installed maker, else a plain module.
void CreateModules(CModuleRegistry &registry);
// Runs every module's initialisation in registry order, once per registry:
// a second call (a batch entry that builds the main window) does nothing.
void InitializeModules(CModuleRegistry &registry);
// First module whose name equals name exactly (case-sensitive); null if none.
IModuleInterface *FindModuleByName(const CModuleRegistry &registry, const QString &name);
// First module with that id; null if none.
IModuleInterface *FindModuleById(const CModuleRegistry &registry, qint64 id);
