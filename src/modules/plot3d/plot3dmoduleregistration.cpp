#include "modules/plot3d/plot3dmoduleregistration.h"

#include "modules/plot3d/block.h"
#include "modules/plot3d/plot3ddialog.h"
#include "modules/plot3d/plot3dmodule.h"
#include "modules/plot3d/plot3drecordsource.h"
#include "modules/plot3d/registeredblockmaker.h"
#include "ui/runner/dialogfactories.h"

namespace Plot3DModuleRegistration
{
IModuleInterface *MakeModule(int id, const QString &name)
{
    if (id != CPlot3DModule::kModuleId)
        return nullptr;
    static CRegisteredBlockSelectableMaker maker;
    CBlock::InstallSelectableMaker(&maker);
    CBlock::RegisterZoneSearch();
    // A reload checks the stored files as the file dialog checks chosen
    // ones: the dialog itself, never shown.
    InstallPlot3DRecordSourceFactory([] { return std::make_unique<CPlot3DDialog>(); });
    return new CPlot3DModule(id, name);
}

void RegisterDialogs()
{
    DialogFactories::Register(QLatin1String(kPlot3DDialogName),
                              [](QWidget *parent) { return std::make_unique<CPlot3DDialog>(parent); });
}
} // namespace Plot3DModuleRegistration
