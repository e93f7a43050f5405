#pragma once
// The one helper through which the program asks for files and directories:
// the prompt service's file question with the first-file-dialog rule. The
// first question of the process that names no start directory opens in the
// current working directory; every later one without a directory gets none,
// so the platform's dialog remembers the user's last place. Questions that
// name a directory keep it.

#include "core/prompt.h"

namespace FileQuestion
{
// Asks through the installed prompt service (or the logging one for a batch
// record); the chosen paths, empty when cancelled. GUI thread only.
QStringList Ask(const CDataPack *record, SPromptFiles request);
// The first chosen path, or an empty string when cancelled.
QString AskOne(const CDataPack *record, const SPromptFiles &request);

// Whether the next question without a directory still opens in the current
// directory.
bool IsFirstQuestionPending();
// Spends the first question without asking it: for a question that names
// its own start yet counts as the first.
void ClearFirstQuestion();
// Sets the rule back to its state at start, for tests.
void ResetFirstQuestion();
} // namespace FileQuestion
