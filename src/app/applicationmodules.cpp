/*
 * Answers by module id and by module name, leaving both the making and the usage text to the
 * registration code of the module areas.
 */
#include "app/applicationmodules.h"

#include "modules/cgns/cgnsmoduleregistration.h"
#include "modules/dorva/dorvamoduleregistration.h"
#include "modules/fenro/fenromoduleregistration.h"
#include "modules/kelvo/kelvomoduleregistration.h"
#include "modules/plot3d/plot3dmoduleregistration.h"

namespace ApplicationModules
{
IModuleInterface *MakeModule(int id, const QString &name)
{
    using Maker = IModuleInterface *(*)(int, const QString &);
    // The order matters only if two makers accept the same id: the earlier entry wins and the
    // later ones are not called.
    static const Maker makers[] = {&Plot3DModuleRegistration::MakeModule, &DorvaModuleRegistration::MakeModule,
                                    &FenroModuleRegistration::MakeModule,
                                    &CgnsModuleRegistration::MakeModule,
                                    &KelvoModuleRegistration::MakeModule};
    for (const Maker maker : makers) {
        // Null from a maker means the id is not its own, so the loop goes on.
        if (IModuleInterface *module = maker(id, name))
            return module;
    }
    return nullptr;
}

QString CommandLineUsage(const QString &name)
{
    // Only the Kelvo module has batch commands.
    return KelvoModuleRegistration::CommandLineUsage(name);
}
} // namespace ApplicationModules
