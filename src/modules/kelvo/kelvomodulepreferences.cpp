#include "modules/kelvo/kelvomodule.h"

#include "modules/kelvo/dialogs/kelvopreferenceswidget.h"

QWidget *CKelvoModule::CreatePreferencesPage(CPreferences *preferences)
{
    auto *page = new CKelvoPreferencesWidget;
    page->LoadFrom(preferences);
    return page;
}

bool CKelvoModule::ValidatePreferencesPage(QWidget *)
{
    // Rows that cannot be stored are dropped when the page is applied.
    return true;
}

void CKelvoModule::StorePreferencesPage(CPreferences *preferences, QWidget *page)
{
    if (auto *kelvoPage = qobject_cast<CKelvoPreferencesWidget *>(page))
        kelvoPage->ApplyTo(preferences);
}
