/*
 * Keeps the process-wide list of modules: a fixed table supplies ids, names and order, an
 * installed maker turns an entry into a module, and a plain module stands in where the maker is
 * absent or returns null. CreateModules has to come before InitializeModules, which returns from
 * an empty registry without marking it initialised, so a later call still takes effect. Lookups
 * walk the list from the front and stop at the first match.
 */
#include "frame/moduleregistry.h"

#include "frame/moduleinterface.h"

CModuleRegistry::~CModuleRegistry()
{
    Release();
}

void CModuleRegistry::Release()
{
    // The list is emptied before a destructor runs, so a module that looks up others while it is
    // being deleted finds none instead of a dangling pointer.
    const ModuleList modules = m_modules;
    m_modules.clear();
    for (IModuleInterface *module : modules)
        delete module;
}

CModuleRegistry *CModuleRegistry::Instance()
{
    static CModuleRegistry registry;
    return &registry;
}

CModuleRegistry &GetModuleRegistry()
{
    return *CModuleRegistry::Instance();
}

ModuleList &GetModuleList()
{
    return GetModuleRegistry().Modules();
}

namespace
{
ModuleMaker &InstalledMaker()
{
    static ModuleMaker maker;
    return maker;
}

// Order and ids are fixed: stored simulations and loops over ids 0 to 8
// rely on them.
const struct
{
    int id;
    const char *name;
} kModuleTable[] = {
    {0, "Kelvo"}, {1, "PLOT3D"}, {2, "Dorva"}, {3, "Fenro"},
    {6, "CGNS"}, {7, "CGNS Structured"}, {8, "CGNS Unstructured"},
};
} // namespace

ModuleMaker InstallModuleMaker(ModuleMaker maker)
{
    ModuleMaker previous = std::move(InstalledMaker());
    InstalledMaker() = std::move(maker);
    return previous;
}

QStringList ModuleNames()
{
    QStringList names;
    for (const auto &entry : kModuleTable)
        names.append(QString::fromLatin1(entry.name));
    return names;
}

void CreateModules(CModuleRegistry &registry)
{
    ModuleList &modules = registry.Modules();
    if (!modules.isEmpty())
        return;

    const ModuleMaker &maker = InstalledMaker();
    for (const auto &entry : kModuleTable) {
        const QString name = QString::fromLatin1(entry.name);
        IModuleInterface *module = maker ? maker(entry.id, name) : nullptr;
        modules.append(module ? module : new CPlainModule(entry.id, name));
    }
}

void InitializeModules(CModuleRegistry &registry)
{
    if (registry.m_initialized || registry.Modules().isEmpty())
        return;
    // Set first, so that a module whose initialisation reaches this again
    // does not start a second round.
    registry.m_initialized = true;
    // Iterating over a copy keeps the loop valid should an Initialize change the registry's own
    // list.
    const ModuleList modules = registry.Modules();
    for (IModuleInterface *module : modules)
        module->Initialize();
}

IModuleInterface *FindModuleByName(const CModuleRegistry &registry, const QString &name)
{
    const ModuleList modules = registry.Modules();
    for (IModuleInterface *module : modules) {
        if (module->GetName() == name)
            return module;
    }
    return nullptr;
}

IModuleInterface *FindModuleById(const CModuleRegistry &registry, qint64 id)
{
    const ModuleList modules = registry.Modules();
    for (IModuleInterface *module : modules) {
        // The module's id is widened, not the argument narrowed, so an id beyond the range of int
        // matches nothing.
        if (static_cast<qint64>(module->GetId()) == id)
            return module;
    }
    return nullptr;
}
