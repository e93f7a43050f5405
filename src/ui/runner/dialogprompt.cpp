#include "ui/runner/dialogprompt.h"

#include "ui/dialogs/choicedialogs.h"
#include "ui/runner/dialogrunner.h"

#include <QIcon>

SPromptChoiceAnswer CDialogPromptService::AskChoice(const SPromptChoice &request)
{
    if (request.editable)
        return CWidgetPromptService::AskChoice(request);
    if (!DialogRunner::Installed())
        return CLoggingPromptService().AskChoice(request);

    CChooseDialog dialog;
    // A question without a title keeps the form's own.
    if (!request.title.isEmpty())
        dialog.setWindowTitle(request.title);
    if (!request.icon.isEmpty())
        dialog.setWindowIcon(QIcon(request.icon));
    dialog.SetTitle(request.label);
    dialog.SetOptions(request.items);
    dialog.SetChosenIndex(request.current);

    SPromptChoiceAnswer answer;
    if (DialogRunner::Run(dialog) != QDialog::Accepted)
        return answer;
    const qint64 index = dialog.GetChosenIndex();
    // OK on a dialog without options chooses nothing.
    if (index < 0 || index >= request.items.size())
        return answer;
    answer.accepted = true;
    answer.index = int(index);
    answer.text = request.items.at(int(index));
    return answer;
}
