/*
 * Makes the Dorva module for its own id; the name plays no part.
 */
#include "modules/dorva/dorvamoduleregistration.h"

#include "modules/dorva/dorvamodule.h"

namespace DorvaModuleRegistration
{
IModuleInterface *MakeModule(int id, const QString &name)
{
    Q_UNUSED(name)
    return id == CDorvaModule::kModuleId ? new CDorvaModule : nullptr;
}
} // namespace DorvaModuleRegistration
