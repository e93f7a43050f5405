/*
 * Routes each question to one of two services and supplies the two that need no user. The
 * functions in Prompt pick the service per call through ServiceFor(): the logging one for a batch
 * record, otherwise the installed one, falling back to logging. The logging service writes the
 * question down and returns its default answer at once, while the scripted one records it and
 * takes the next queued answer of that kind. The installed pointer is shared by all callers and is
 * not owned here.
 */
#include "core/prompt.h"

#include "core/datapack.h"
#include "core/debuglog.h"

#include <QDebug>
#include <QDir>

namespace
{
// Null means that the logging service answers. The installer keeps the object alive for as long as
// it is set here.
IPromptService *g_installed = nullptr;
// What the batch road answered by itself is written from this debug level.
constexpr int kTraceLevel = 1;

CLoggingPromptService *LoggingService()
{
    // Made on first use and kept until the program ends, so the pointer handed out stays valid.
    static CLoggingPromptService service;
    return &service;
}

QString IconName(PromptIcon_e icon)
{
    // Without a default case the compiler can point out an icon added later; None and unknown
    // values share the text after the switch.
    switch (icon) {
    case PromptIcon_Information:
        return QStringLiteral("Information");
    case PromptIcon_Question:
        return QStringLiteral("Question");
    case PromptIcon_Warning:
        return QStringLiteral("Warning");
    case PromptIcon_Critical:
        return QStringLiteral("Critical");
    case PromptIcon_None:
        break;
    }
    return QStringLiteral("Message");
}
} // namespace

PromptButton_e CLoggingPromptService::AskMessage(const SPromptMessage &message)
{
    QString text = message.text;
    // The addition, such as the path from CriticalAboutFile(), joins the text after one space, so
    // the question stays in one entry.
    if (!message.informativeText.isEmpty())
        text += QLatin1Char(' ') + message.informativeText;
    // Failures and warnings are what a script's user must read: on standard
    // error, as written. Notes and questions answered by their default are
    // traces of the run.
    if (message.icon == PromptIcon_Critical || message.icon == PromptIcon_Warning) {
        const QString line = message.icon == PromptIcon_Critical
                                 ? QStringLiteral("%1: %2").arg(message.title, text)
                                 : QStringLiteral("Warning (%1): %2").arg(message.title, text);
        // Without noquote() Qt would put the line in quotes and escape characters inside it.
        qWarning().noquote() << line;
    } else {
        CDebugLog::Instance()->Log(
            QStringLiteral("%1 \"%2\": %3").arg(IconName(message.icon), message.title, text), kTraceLevel);
    }
    // The caller goes on as if the user had pressed this button, so a message's default must be an
    // acceptable unattended answer.
    return message.defaultButton;
}

QStringList CLoggingPromptService::AskFiles(const SPromptFiles &request)
{
    CDebugLog::Instance()->Log(QStringLiteral("File chooser \"%1\" not shown").arg(request.title), kTraceLevel);
    // An empty list reads as cancelled, and selectedFilter is left untouched.
    return QStringList();
}

SPromptChoiceAnswer CLoggingPromptService::DefaultChoice(const SPromptChoice &request)
{
    SPromptChoiceAnswer answer;
    // An index outside the items, as with an empty list, leaves the answer not accepted, with
    // index -1 and no text. With items A, B and current 1 the answer is accepted, index 1, text B.
    if (request.current >= 0 && request.current < request.items.size()) {
        answer.accepted = true;
        answer.index = request.current;
        answer.text = request.items.at(request.current);
    }
    return answer;
}

SPromptChoiceAnswer CLoggingPromptService::AskChoice(const SPromptChoice &request)
{
    const SPromptChoiceAnswer answer = DefaultChoice(request);
    CDebugLog::Instance()->Log(
        QStringLiteral("Choice \"%1\" (%2): %3").arg(request.title, request.label, answer.text), kTraceLevel);
    return answer;
}

int CLoggingPromptService::AskMenu(const SPromptMenu &request)
{
    CDebugLog::Instance()->Log(
        QStringLiteral("Menu of %1 entries not shown").arg(request.entries.size()), kTraceLevel);
    return -1;
}

SPromptNumberAnswer CLoggingPromptService::AskNumber(const SPromptNumber &request)
{
    CDebugLog::Instance()->Log(QStringLiteral("Number \"%1\" (%2) not asked").arg(request.title, request.label),
                               kTraceLevel);
    // A default-made answer has accepted false, so its value 0.0 is not an entered number.
    return SPromptNumberAnswer();
}

SPromptTextAnswer CLoggingPromptService::AskText(const SPromptText &request)
{
    CDebugLog::Instance()->Log(QStringLiteral("Text \"%1\" (%2) not asked").arg(request.title, request.label), 0);
    return SPromptTextAnswer();
}

PromptButton_e CScriptedPromptService::AskMessage(const SPromptMessage &message)
{
    // The question is recorded before an answer is looked up, so the transcript also shows those
    // that fell back to the default.
    m_transcript.append(
        {QStringLiteral("message"), message.icon, message.title, message.text, message.informativeText});
    // The queued button is returned as it is, without checking that the message offers it.
    return m_buttons.isEmpty() ? message.defaultButton : m_buttons.takeFirst();
}

QStringList CScriptedPromptService::AskFiles(const SPromptFiles &request)
{
    m_transcript.append({QStringLiteral("files"), PromptIcon_None, request.title, request.filter, QString()});
    if (m_files.isEmpty())
        return QStringList();
    // QueueFiles() fills both queues together, so one entry must leave each here too, or later
    // paths would be paired with the wrong filter.
    const QString filter = m_filters.takeFirst();
    const QStringList paths = m_files.takeFirst();
    // The filter is reported only when the caller asked for it and something was chosen; a queued
    // empty list stands for a cancelled chooser.
    if (request.selectedFilter && !paths.isEmpty()) {
        // A queued filter wins, then the one the caller started on, then the first in the list:
        // "Name (*.ext);; All Files (*)" gives "Name (*.ext)".
        if (!filter.isEmpty())
            *request.selectedFilter = filter;
        else if (request.selectedFilter->isEmpty())
            *request.selectedFilter = request.filter.section(QStringLiteral(";;"), 0, 0).trimmed();
    }
    return paths;
}

SPromptChoiceAnswer CScriptedPromptService::AskChoice(const SPromptChoice &request)
{
    m_transcript.append({QStringLiteral("choice"), PromptIcon_None, request.title, request.label, QString()});
    // The default comes from the static helper, so no line goes to the debug log.
    return m_choices.isEmpty() ? CLoggingPromptService::DefaultChoice(request) : m_choices.takeFirst();
}

int CScriptedPromptService::AskMenu(const SPromptMenu &request)
{
    // Entries are joined by bars, so a separator shows as an empty place: Open, separator, Close
    // becomes "Open||Close".
    m_transcript.append(
        {QStringLiteral("menu"), PromptIcon_None, QString(), request.entries.join(QLatin1Char('|')), QString()});
    return m_menus.isEmpty() ? -1 : m_menus.takeFirst();
}

SPromptNumberAnswer CScriptedPromptService::AskNumber(const SPromptNumber &request)
{
    m_transcript.append({QStringLiteral("number"), PromptIcon_None, request.title, request.label, QString()});
    return m_numbers.isEmpty() ? SPromptNumberAnswer() : m_numbers.takeFirst();
}

SPromptTextAnswer CScriptedPromptService::AskText(const SPromptText &request)
{
    m_transcript.append({QStringLiteral("text"), PromptIcon_None, request.title, request.label, QString()});
    return m_texts.isEmpty() ? SPromptTextAnswer() : m_texts.takeFirst();
}

namespace Prompt
{
// Returning the previous service lets a caller put its own in for a while and then hand the old
// one back to Install().
IPromptService *Install(IPromptService *service)
{
    IPromptService *previous = g_installed;
    g_installed = service;
    return previous;
}

IPromptService *Service()
{
    return g_installed ? g_installed : LoggingService();
}

bool IsBatchMode(const CDataPack *record)
{
    // A record without the entry counts as not batch.
    return record && record->GetBool(QStringLiteral("IsBatchMode"), false);
}

static IPromptService *ServiceFor(const CDataPack *record)
{
    // Batch mode is tested first, so a batch record gets no dialog even while the UI has its
    // service installed.
    return IsBatchMode(record) ? LoggingService() : Service();
}

PromptButton_e Message(const CDataPack *record, const SPromptMessage &message)
{
    return ServiceFor(record)->AskMessage(message);
}

QStringList Files(const CDataPack *record, const SPromptFiles &request)
{
    return ServiceFor(record)->AskFiles(request);
}

SPromptChoiceAnswer Choice(const CDataPack *record, const SPromptChoice &request)
{
    return ServiceFor(record)->AskChoice(request);
}

int Menu(const CDataPack *record, const SPromptMenu &request)
{
    return ServiceFor(record)->AskMenu(request);
}

SPromptNumberAnswer Number(const CDataPack *record, const SPromptNumber &request)
{
    return ServiceFor(record)->AskNumber(request);
}

SPromptTextAnswer Text(const CDataPack *record, const SPromptText &request)
{
    return ServiceFor(record)->AskText(request);
}

namespace
{
// Buttons and default button keep their initial value, OK, so there is nothing to choose and the
// answer is dropped.
void Box(const CDataPack *record, PromptIcon_e icon, const QString &title, const QString &text)
{
    SPromptMessage message;
    message.icon = icon;
    message.title = title;
    message.text = text;
    Message(record, message);
}
} // namespace

void Critical(const CDataPack *record, const QString &title, const QString &text)
{
    Box(record, PromptIcon_Critical, title, text);
}

void Warning(const CDataPack *record, const QString &title, const QString &text)
{
    Box(record, PromptIcon_Warning, title, text);
}

void CriticalAboutFile(const CDataPack *record, const QString &title, const QString &text, const QString &path)
{
    SPromptMessage message;
    message.icon = PromptIcon_Critical;
    message.title = title;
    message.text = text;
    // Kept apart from the text so that a service can show it separately; the logging service joins
    // the two.
    message.informativeText = QDir::toNativeSeparators(path);
    Message(record, message);
}

QString AboutFile(const QString &text, const QString &path, const QString &reason)
{
    // Both places are filled in one call, so a percent sign followed by a digit in the text or
    // path is not taken for a place to fill.
    QString about = QStringLiteral("%1 \"%2\"").arg(text, QDir::toNativeSeparators(path));
    if (!reason.isEmpty())
        about += QStringLiteral(": ") + reason;
    return about;
}
} // namespace Prompt
