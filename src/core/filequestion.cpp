/*
 * One flag, shared by all calls, decides whether Ask fills in an empty directory before prompting.
 */
#include "core/filequestion.h"

#include <QDir>

namespace
{
bool g_firstQuestionPending = true;
} // namespace

namespace FileQuestion
{
QStringList Ask(const CDataPack *record, SPromptFiles request)
{
    // A request with its own directory leaves the flag pending for a later one without.
    if (request.directory.isEmpty()) {
        if (g_firstQuestionPending)
            request.directory = QDir::currentPath();
        // Spent before the prompt runs, so cancelling does not bring the rule back.
        g_firstQuestionPending = false;
    }
    return Prompt::Files(record, request);
}

QString AskOne(const CDataPack *record, const SPromptFiles &request)
{
    const QStringList paths = Ask(record, request);
    return paths.isEmpty() ? QString() : paths.first();
}

bool IsFirstQuestionPending()
{
    return g_firstQuestionPending;
}

void ClearFirstQuestion()
{
    g_firstQuestionPending = false;
}

void ResetFirstQuestion()
{
    g_firstQuestionPending = true;
}
} // namespace FileQuestion
