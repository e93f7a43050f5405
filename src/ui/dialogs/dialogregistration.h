#pragma once
// How commands of other areas reach the shared dialogs by name.

namespace UiDialogRegistration
{
// Registers the shared dialogs that commands ask for by name (the list
// dialog under kListDialogName, the screenshot and movie dialog under
// kScreenshotDialogName, the grid issues dialog under kIssuesDialogName;
// the preferences, angle-limit, about, display extension, vector and
// release-notes dialogs under their class names) with the dialog factories.
// The interactive road only: a batch run is never handed a dialog.
void RegisterDialogs();
} // namespace UiDialogRegistration
