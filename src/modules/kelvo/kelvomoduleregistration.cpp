#include "modules/kelvo/kelvomoduleregistration.h"

#include "modules/kelvo/kelvomodule.h"

namespace KelvoModuleRegistration
{
IModuleInterface *MakeModule(int id, const QString &name)
{
    Q_UNUSED(name)
    return id == CKelvoModule::kModuleId ? new CKelvoModule : nullptr;
}
} // namespace KelvoModuleRegistration
