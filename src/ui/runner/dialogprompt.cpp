/*
 * Puts the program's questions to the user while the progress box is held back. Messages, files,
 * numbers and menus each open a CQuestionScope that lasts until the base class has returned its
 * answer. Choices take one of three roads: editable ones go to the base class in the same way,
 * those without a runner are answered by the logging service, and the rest run in a CChooseDialog.
 */
#include "ui/runner/dialogprompt.h"

#include "ui/dialogs/choicedialogs.h"
#include "ui/runner/dialogrunner.h"
#include "ui/runner/progressdialog.h"

#include <QIcon>

PromptButton_e CDialogPromptService::AskMessage(const SPromptMessage &message)
{
    const CProgressDialog::CQuestionScope question;
    return CWidgetPromptService::AskMessage(message);
}

QStringList CDialogPromptService::AskFiles(const SPromptFiles &request)
{
    const CProgressDialog::CQuestionScope question;
    return CWidgetPromptService::AskFiles(request);
}

SPromptNumberAnswer CDialogPromptService::AskNumber(const SPromptNumber &request)
{
    const CProgressDialog::CQuestionScope question;
    return CWidgetPromptService::AskNumber(request);
}

int CDialogPromptService::AskMenu(const SPromptMenu &request)
{
    const CProgressDialog::CQuestionScope question;
    return CWidgetPromptService::AskMenu(request);
}

SPromptChoiceAnswer CDialogPromptService::AskChoice(const SPromptChoice &request)
{
    // Tested before the runner, so an editable choice reaches the base class even when no runner
    // is installed.
    if (request.editable) {
        const CProgressDialog::CQuestionScope question;
        return CWidgetPromptService::AskChoice(request);
    }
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
    // No scope is opened on this road because DialogRunner::Run opens its own.
    if (DialogRunner::Run(dialog) != QDialog::Accepted)
        return answer;
    const qint64 index = dialog.GetChosenIndex();
    // OK on a dialog without options chooses nothing.
    if (index < 0 || index >= request.items.size())
        return answer;
    answer.accepted = true;
    // With three items, only 0, 1 and 2 get this far; -1 and 3 have left with the untouched
    // answer.
    answer.index = int(index);
    answer.text = request.items.at(int(index));
    return answer;
}
