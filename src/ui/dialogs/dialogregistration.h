#pragma once
// How commands of other areas reach the shared dialogs by name.

namespace UiDialogRegistration
{
// Registers the shared dialogs that commands ask for by name (the list
// dialog under kListDialogName, the screenshot and movie dialog under
// kScreenshotDialogName, the preferences and the angle-limit dialogs under
// their class names, the grid issues dialog under kIssuesDialogName) with
// the dialog factories. The interactive road only: a batch run is never
// handed a dialog.
void RegisterDialogs();
} // namespace UiDialogRegistration
