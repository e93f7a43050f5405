/*
 * Makes a new Fenro module on each matching call; the name plays no part.
 */
#include "modules/fenro/fenromoduleregistration.h"

#include "modules/fenro/fenromodule.h"

namespace FenroModuleRegistration
{
IModuleInterface *MakeModule(int id, const QString &name)
{
    Q_UNUSED(name)
    return id == CFenroModule::kModuleId ? new CFenroModule : nullptr;
}
} // namespace FenroModuleRegistration
