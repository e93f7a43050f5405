#pragma once
// The prompt service of the program's windows: the frame's message boxes,
// file dialogs and menus, with choices asked in the program's own choice
// dialog through the dialog runner. While a question is open, the progress
// box of the work that asks steps aside: a modal box above it would block
// the answer.

#include "frame/widgetprompt.h"

class CDialogPromptService : public CWidgetPromptService
{
public:
    // The options as radio buttons under the label, the current one on.
    // Without a dialog runner nobody can answer: the default is taken at
    // once. An editable choice keeps the frame's input dialog, since radio
    // buttons take no typed text.
    SPromptChoiceAnswer AskChoice(const SPromptChoice &request) override;
    PromptButton_e AskMessage(const SPromptMessage &message) override;
    QStringList AskFiles(const SPromptFiles &request) override;
    SPromptNumberAnswer AskNumber(const SPromptNumber &request) override;
    int AskMenu(const SPromptMenu &request) override;
};
