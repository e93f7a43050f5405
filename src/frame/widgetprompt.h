#pragma once
// The prompt service of the interactive program: Qt's message boxes, file
// dialogs, item input dialog and pop-up menus, all modal and without a parent
// window.

#include "core/prompt.h"

class CWidgetPromptService : public IPromptService
{
public:
    PromptButton_e AskMessage(const SPromptMessage &message) override;
    QStringList AskFiles(const SPromptFiles &request) override;
    SPromptChoiceAnswer AskChoice(const SPromptChoice &request) override;
    SPromptNumberAnswer AskNumber(const SPromptNumber &request) override;
    int AskMenu(const SPromptMenu &request) override;
    SPromptTextAnswer AskText(const SPromptText &request) override;
};
