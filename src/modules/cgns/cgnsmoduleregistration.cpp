/*
 * Maps a module id to a newly allocated module of the matching class. Each call makes another
 * object and keeps no pointer to it; the name plays no part in the choice.
 */
#include "modules/cgns/cgnsmoduleregistration.h"

#include "modules/cgns/cgnsmodule.h"
#include "modules/cgns/cgnsstructmodule.h"
#include "modules/cgns/cgnsunstructmodule.h"

namespace CgnsModuleRegistration
{
IModuleInterface *MakeModule(int id, const QString &name)
{
    Q_UNUSED(name)
    switch (id) {
    case CCgnsModule::kModuleId:
        return new CCgnsModule;
    case CCgnsStructModule::kModuleId:
        return new CCgnsStructModule;
    case CCgnsUnstructModule::kModuleId:
        return new CCgnsUnstructModule;
    default:
        return nullptr;
    }
}
} // namespace CgnsModuleRegistration
