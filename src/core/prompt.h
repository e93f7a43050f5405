#pragma once
// The one road by which model code asks the user something: message boxes,
// file and directory choosers, choice lists and pop-up menus. The UI installs
// the real service; without one, and while the asking record carries
// "IsBatchMode", the question is logged and its default answer taken.

#include <QFlags>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

class CDataPack;

enum PromptIcon_e
{
    PromptIcon_None = 0,
    PromptIcon_Information = 1,
    PromptIcon_Question = 2,
    PromptIcon_Warning = 3,
    PromptIcon_Critical = 4
};

enum PromptButton_e
{
    PromptButton_None = 0x0,
    PromptButton_Ok = 0x1,
    PromptButton_Cancel = 0x2,
    PromptButton_Yes = 0x4,
    PromptButton_No = 0x8,
    PromptButton_Save = 0x10,
    PromptButton_Discard = 0x20,
    PromptButton_Close = 0x40,
    PromptButton_Abort = 0x80,
    PromptButton_Retry = 0x100,
    PromptButton_Ignore = 0x200,
    PromptButton_YesToAll = 0x400,
    PromptButton_NoToAll = 0x800,
    PromptButton_Apply = 0x1000
};
Q_DECLARE_FLAGS(PromptButtons, PromptButton_e)
Q_DECLARE_OPERATORS_FOR_FLAGS(PromptButtons)

// A modal message box. The default button is also the answer taken when
// nobody can be asked.
struct SPromptMessage
{
    PromptIcon_e icon = PromptIcon_Information;
    QString title;
    QString text;
    PromptButtons buttons = PromptButton_Ok;
    PromptButton_e defaultButton = PromptButton_Ok;
    // Shown under the text, smaller; empty for none.
    QString informativeText;
};

enum PromptFileMode_e
{
    PromptFile_Open = 0,     // one existing file
    PromptFile_OpenMany = 1, // one or more existing files
    PromptFile_Save = 2,     // a file to write
    PromptFile_Directory = 3 // an existing directory
};

// A file or directory chooser. Its default answer is an empty list
// (cancelled): nothing is read or written unasked.
struct SPromptFiles
{
    PromptFileMode_e mode = PromptFile_Open;
    QString title;
    QString directory; // start directory or proposed path
    QString filter;    // "Name (*.ext);; All Files (*)"
    // Optional, for open and save: in, the filter to start on (empty: the
    // first); out, the filter the user chose, one of those in filter.
    QString *selectedFilter = nullptr;
};

// A list of texts to pick one from. Its default answer is the current entry.
struct SPromptChoice
{
    QString title;
    QString label;
    QStringList items;
    int current = 0;
    bool editable = false;
    QString icon; // the window icon's resource path; empty for none
};

struct SPromptChoiceAnswer
{
    bool accepted = false;
    int index = -1; // -1 for an edited text that is not in the list
    QString text;
};

// A number to enter. Its default answer is cancelled.
struct SPromptNumber
{
    QString title;
    QString label;
    double value = 0.0;
    double minimum = -1.0e300;
    double maximum = 1.0e300;
    int decimals = 5;
};

struct SPromptNumberAnswer
{
    bool accepted = false;
    double value = 0.0;
};

// A line of text to enter; a secret one (a password) is shown as dots and
// never logged. Its default answer is cancelled.
struct SPromptText
{
    QString title;
    QString label;
    QString text; // the start text
    bool secret = false;
};

struct SPromptTextAnswer
{
    bool accepted = false;
    QString text;
};

// A pop-up menu at a global screen position. Empty entries are separators.
// Its default answer is -1 (nothing chosen).
struct SPromptMenu
{
    QStringList entries;
    QPoint position;
};

class IPromptService
{
public:
    virtual ~IPromptService() = default;

    virtual PromptButton_e AskMessage(const SPromptMessage &message) = 0;
    // The chosen paths; empty when cancelled.
    virtual QStringList AskFiles(const SPromptFiles &request) = 0;
    virtual SPromptChoiceAnswer AskChoice(const SPromptChoice &request) = 0;
    // Index of the chosen entry, -1 when the menu was dismissed.
    virtual int AskMenu(const SPromptMenu &request) = 0;
    virtual SPromptNumberAnswer AskNumber(const SPromptNumber &request) = 0;
    virtual SPromptTextAnswer AskText(const SPromptText &request) = 0;
};

// Gives each question its default answer: failures and warnings go to
// Qt's warning channel (standard error) as "Title: text", everything else to
// the debug log at level 1. In use whenever no other service is installed
// and for every question whose record carries "IsBatchMode".
class CLoggingPromptService : public IPromptService
{
public:
    PromptButton_e AskMessage(const SPromptMessage &message) override;
    QStringList AskFiles(const SPromptFiles &request) override;
    SPromptChoiceAnswer AskChoice(const SPromptChoice &request) override;
    int AskMenu(const SPromptMenu &request) override;
    SPromptNumberAnswer AskNumber(const SPromptNumber &request) override;
    SPromptTextAnswer AskText(const SPromptText &request) override;

    static SPromptChoiceAnswer DefaultChoice(const SPromptChoice &request);
};

// Answers from a queue given in advance and keeps a transcript of every
// question, for scripted runs and tests. An empty queue gives the default
// answers of CLoggingPromptService.
class CScriptedPromptService : public IPromptService
{
public:
    struct SAsked
    {
        QString kind; // "message", "files", "choice", "menu", "number" or "text"
        PromptIcon_e icon = PromptIcon_None;
        QString title;
        QString text;
        QString informativeText;
    };

    void QueueButton(PromptButton_e button) { m_buttons.append(button); }
    // The chosen filter answers a question that asks for it; empty: the one
    // the question starts on.
    void QueueFiles(const QStringList &paths, const QString &selectedFilter = QString())
    {
        m_files.append(paths);
        m_filters.append(selectedFilter);
    }
    void QueueChoice(const SPromptChoiceAnswer &answer) { m_choices.append(answer); }
    void QueueMenu(int index) { m_menus.append(index); }
    void QueueNumber(const SPromptNumberAnswer &answer) { m_numbers.append(answer); }
    void QueueText(const SPromptTextAnswer &answer) { m_texts.append(answer); }

    const QList<SAsked> &Transcript() const { return m_transcript; }
    void ClearTranscript() { m_transcript.clear(); }

    PromptButton_e AskMessage(const SPromptMessage &message) override;
    QStringList AskFiles(const SPromptFiles &request) override;
    SPromptChoiceAnswer AskChoice(const SPromptChoice &request) override;
    int AskMenu(const SPromptMenu &request) override;
    SPromptNumberAnswer AskNumber(const SPromptNumber &request) override;
    SPromptTextAnswer AskText(const SPromptText &request) override;

private:
    QList<PromptButton_e> m_buttons;
    QList<QStringList> m_files;
    QStringList m_filters;
    QList<SPromptChoiceAnswer> m_choices;
    QList<int> m_menus;
    QList<SPromptNumberAnswer> m_numbers;
    QList<SPromptTextAnswer> m_texts;
    QList<SAsked> m_transcript;
};

namespace Prompt
{
// Installs the service that answers from now on (not owned; null restores the
// logging service) and returns the one it replaces, or null when the logging
// service was in use. GUI thread only.
IPromptService *Install(IPromptService *service);
// The installed service, or the logging service.
IPromptService *Service();

// True when record is not null and carries "IsBatchMode" = true.
bool IsBatchMode(const CDataPack *record);

// Ask through the installed service, or through the logging one when record
// is in batch mode. A null record never counts as batch mode.
PromptButton_e Message(const CDataPack *record, const SPromptMessage &message);
QStringList Files(const CDataPack *record, const SPromptFiles &request);
SPromptChoiceAnswer Choice(const CDataPack *record, const SPromptChoice &request);
int Menu(const CDataPack *record, const SPromptMenu &request);
SPromptNumberAnswer Number(const CDataPack *record, const SPromptNumber &request);
SPromptTextAnswer Text(const CDataPack *record, const SPromptText &request);

// A critical box with an OK button.
void Critical(const CDataPack *record, const QString &title, const QString &text);
// A warning box with an OK button.
void Warning(const CDataPack *record, const QString &title, const QString &text);
// The same with the file it is about under the text, so that a batch run's
// line names the file too.
void CriticalAboutFile(const CDataPack *record, const QString &title, const QString &text, const QString &path);

// A message's text followed by the file it is about and, when given, why:
// text "path": reason. The path is shown with the platform's separators.
QString AboutFile(const QString &text, const QString &path, const QString &reason = QString());
} // namespace Prompt
