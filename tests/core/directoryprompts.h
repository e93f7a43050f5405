#pragma once
// A scripted prompt service that also keeps the start directory of every
// file question, for the tests of the first-file-dialog rule.

#include "core/prompt.h"

class CDirectoryPrompts : public CScriptedPromptService
{
public:
    QStringList AskFiles(const SPromptFiles &request) override
    {
        directories.append(request.directory);
        return CScriptedPromptService::AskFiles(request);
    }
    QStringList directories;
};
