#include "ui/dialogs/dialogregistration.h"

#include "ui/dialogs/listdialog.h"
#include "ui/dialogs/screenshotdialog.h"
#include "ui/runner/dialogfactories.h"

namespace UiDialogRegistration
{
void RegisterDialogs()
{
    DialogFactories::Register(QLatin1String(kListDialogName),
                              [](QWidget *parent) { return std::make_unique<CListDialog>(parent); });
    DialogFactories::Register(QLatin1String(kScreenshotDialogName),
                              [](QWidget *parent) { return std::make_unique<CScreenshotDialog>(parent); });
}
} // namespace UiDialogRegistration
