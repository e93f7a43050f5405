/*
 * Fills the dialog factories with one entry per shared dialog, pairing a name with a function that
 * builds the dialog. Asking by name keeps the caller free of the dialog's class, so the name is
 * the whole contract between the two. The registration has to run before the first request for one
 * of these names.
 */
#include "ui/dialogs/dialogregistration.h"

#include "ui/dialogs/aboutdialog.h"
#include "ui/dialogs/anglelimitdialog.h"
#include "ui/dialogs/displayextensiondialog.h"
#include "ui/dialogs/issuesdialog.h"
#include "ui/dialogs/listdialog.h"
#include "ui/dialogs/preferencesdialog.h"
#include "ui/dialogs/remotecomputerdialog.h"
#include "ui/dialogs/screenshotdialog.h"
#include "ui/dialogs/serverprocessdialog.h"
#include "ui/dialogs/variabledialog.h"
#include "ui/dialogs/vectordialog.h"
#include "ui/dialogs/whatsnew.h"
#include "ui/runner/dialogfactories.h"

namespace UiDialogRegistration
{
// Each factory captures nothing, so it can be kept and called long after this function returns,
// and every call builds a fresh dialog. The returned unique_ptr owns the dialog although it may
// also have a Qt parent: the parent must outlive that pointer, or the dialog would be deleted
// twice. Names written as literals have no shared constant behind them, so a change here must be
// repeated wherever the name is asked for.
void RegisterDialogs()
{
    DialogFactories::Register(QLatin1String(kListDialogName),
                              [](QWidget *parent) { return std::make_unique<CListDialog>(parent); });
    DialogFactories::Register(QLatin1String(kScreenshotDialogName),
                              [](QWidget *parent) { return std::make_unique<CScreenshotDialog>(parent); });
    DialogFactories::Register(QStringLiteral("CPreferencesDialog"),
                              [](QWidget *parent) { return std::make_unique<CPreferencesDialog>(parent); });
    DialogFactories::Register(QLatin1String(kRemoteComputerDialogName),
                              [](QWidget *parent) { return std::make_unique<CRemoteComputerDialog>(parent); });
    DialogFactories::Register(QLatin1String(kServerProcessDialogName),
                              [](QWidget *parent) { return std::make_unique<CServerProcessDialog>(parent); });
    DialogFactories::Register(QLatin1String(kVariableDialogName),
                              [](QWidget *parent) { return std::make_unique<CVariableDialog>(parent); });
    DialogFactories::Register(QStringLiteral("CAngleLimitDialog"),
                              [](QWidget *parent) { return std::make_unique<CAngleLimitDialog>(parent); });
    DialogFactories::Register(QLatin1String(kIssuesDialogName),
                              [](QWidget *parent) { return std::make_unique<CIssuesDialog>(parent); });
    DialogFactories::Register(QStringLiteral("CAboutDialog"),
                              [](QWidget *parent) { return std::make_unique<CAboutDialog>(parent); });
    DialogFactories::Register(QStringLiteral("CDisplayExtensionDialog"),
                              [](QWidget *parent) { return std::make_unique<CDisplayExtensionDialog>(parent); });
    DialogFactories::Register(QStringLiteral("CVectorDialog"),
                              [](QWidget *parent) { return std::make_unique<CVectorDialog>(parent); });
    DialogFactories::Register(QStringLiteral("CWhatsNew"),
                              [](QWidget *parent) { return std::make_unique<CWhatsNew>(parent); });
}
} // namespace UiDialogRegistration
