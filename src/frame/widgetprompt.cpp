/*
 * Turns each prompt request into a blocking Qt dialog and the user's reply back into the program's
 * own types, so callers need no Qt widget classes. Buttons are translated both ways through one
 * table, which keeps the two directions in agreement. A cancelled dialog has its own form for each
 * kind of prompt: an empty list for files, -1 for a menu, and accepted false for a choice, number
 * or text. The methods keep no state between calls.
 */
#include "frame/widgetprompt.h"

#include <QAction>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>

namespace
{
// Our button flags and Qt's standard buttons, pair by pair.
const QList<QPair<PromptButton_e, QMessageBox::StandardButton>> &ButtonPairs()
{
    // Built on the first call and kept until exit, so the returned reference stays valid. A button
    // missing here can be neither shown nor reported.
    static const QList<QPair<PromptButton_e, QMessageBox::StandardButton>> pairs = {
        {PromptButton_Ok, QMessageBox::Ok},           {PromptButton_Cancel, QMessageBox::Cancel},
        {PromptButton_Yes, QMessageBox::Yes},         {PromptButton_No, QMessageBox::No},
        {PromptButton_Save, QMessageBox::Save},       {PromptButton_Discard, QMessageBox::Discard},
        {PromptButton_Close, QMessageBox::Close},     {PromptButton_Abort, QMessageBox::Abort},
        {PromptButton_Retry, QMessageBox::Retry},     {PromptButton_Ignore, QMessageBox::Ignore},
        {PromptButton_YesToAll, QMessageBox::YesToAll}, {PromptButton_NoToAll, QMessageBox::NoToAll},
        {PromptButton_Apply, QMessageBox::Apply}};
    return pairs;
}

// Takes a single button: the comparison is for the whole value, so two flags combined match no
// pair and give NoButton.
QMessageBox::StandardButton ToQt(PromptButton_e button)
{
    for (const auto &pair : ButtonPairs()) {
        if (pair.first == button)
            return pair.second;
    }
    return QMessageBox::NoButton;
}

// Takes an int because that is what QMessageBox::exec returns. A value outside the table becomes
// PromptButton_None, which AskMessage reads as no answer.
PromptButton_e FromQt(int button)
{
    for (const auto &pair : ButtonPairs()) {
        if (pair.second == button)
            return pair.first;
    }
    return PromptButton_None;
}

QMessageBox::Icon ToQt(PromptIcon_e icon)
{
    // With no default label, a compiler can warn about an enumerator left out. PromptIcon_None
    // leaves the switch and ends at NoIcon.
    switch (icon) {
    case PromptIcon_Information:
        return QMessageBox::Information;
    case PromptIcon_Question:
        return QMessageBox::Question;
    case PromptIcon_Warning:
        return QMessageBox::Warning;
    case PromptIcon_Critical:
        return QMessageBox::Critical;
    case PromptIcon_None:
        break;
    }
    return QMessageBox::NoIcon;
}
} // namespace

PromptButton_e CWidgetPromptService::AskMessage(const SPromptMessage &message)
{
    QMessageBox::StandardButtons buttons;
    // Collects the requested flags one by one: a request for Yes and No passes the test for those
    // two pairs and yields Yes | No in Qt's flags.
    for (const auto &pair : ButtonPairs()) {
        if (message.buttons.testFlag(pair.first))
            buttons |= pair.second;
    }
    // A request that names no known button would leave nothing to press by intent, so it gets Ok.
    if (buttons == QMessageBox::NoButton)
        buttons = QMessageBox::Ok;
    QMessageBox box(ToQt(message.icon), message.title, message.text, buttons);
    box.setInformativeText(message.informativeText);
    box.setDefaultButton(ToQt(message.defaultButton));
    // When the box has a Cancel button, Escape counts as Cancel and is returned as such, not
    // replaced by the default.
    const PromptButton_e answer = FromQt(box.exec());
    // Closing the box with Escape or the title bar on a box without a
    // Cancel-like button gives no button: take the default then.
    return answer == PromptButton_None ? message.defaultButton : answer;
}

QStringList CWidgetPromptService::AskFiles(const SPromptFiles &request)
{
    QString path;
    // Only the mode for many files returns at once with Qt's own list; the others leave at most
    // one path for the common return below. selectedFilter is a pointer through which Qt also
    // reports the filter the user picked, although the request itself is const.
    switch (request.mode) {
    case PromptFile_OpenMany:
        return QFileDialog::getOpenFileNames(nullptr, request.title, request.directory, request.filter,
                                             request.selectedFilter);
    case PromptFile_Save:
        path = QFileDialog::getSaveFileName(nullptr, request.title, request.directory, request.filter,
                                            request.selectedFilter);
        break;
    case PromptFile_Directory:
        path = QFileDialog::getExistingDirectory(nullptr, request.title, request.directory);
        break;
    case PromptFile_Open:
        path = QFileDialog::getOpenFileName(nullptr, request.title, request.directory, request.filter,
                                            request.selectedFilter);
        break;
    }
    // Cancelling gives an empty path, which must become an empty list and not a list holding one
    // empty string, or callers would count it as a file.
    return path.isEmpty() ? QStringList() : QStringList{path};
}

SPromptChoiceAnswer CWidgetPromptService::AskChoice(const SPromptChoice &request)
{
    SPromptChoiceAnswer answer;
    bool ok = false;
    const QString text = QInputDialog::getItem(nullptr, request.title, request.label, request.items,
                                               request.current, request.editable, &ok);
    answer.accepted = ok;
    // Text and index are filled only on acceptance. For items A and B, choosing B gives index 1;
    // text typed into an editable list that matches no item gives -1, and of equal items the first
    // index is reported.
    if (ok) {
        answer.text = text;
        answer.index = request.items.indexOf(text);
    }
    return answer;
}

int CWidgetPromptService::AskMenu(const SPromptMenu &request)
{
    QMenu menu;
    QList<QAction *> actions;
    // An empty entry becomes a separator but is appended all the same, so positions in actions
    // equal positions in request.entries. With entries Cut, empty, Paste, choosing Paste returns
    // 2.
    for (const QString &entry : request.entries)
        actions.append(entry.isEmpty() ? menu.addSeparator() : menu.addAction(entry));
    QAction *chosen = menu.exec(request.position);
    // exec gives null when the menu is dismissed, which is reported as -1.
    return chosen && !chosen->isSeparator() ? actions.indexOf(chosen) : -1;
}

SPromptNumberAnswer CWidgetPromptService::AskNumber(const SPromptNumber &request)
{
    SPromptNumberAnswer answer;
    // On cancel Qt hands back the starting value, so value alone does not show whether the user
    // agreed; callers have to look at accepted.
    answer.value = QInputDialog::getDouble(nullptr, request.title, request.label, request.value, request.minimum,
                                           request.maximum, request.decimals, &answer.accepted);
    return answer;
}

SPromptTextAnswer CWidgetPromptService::AskText(const SPromptText &request)
{
    SPromptTextAnswer answer;
    // With secret set the field masks its characters, the preset text included.
    answer.text = QInputDialog::getText(nullptr, request.title, request.label,
                                        request.secret ? QLineEdit::Password : QLineEdit::Normal, request.text,
                                        &answer.accepted);
    // An answer that was not accepted carries no text, so a caller cannot take it for input.
    if (!answer.accepted)
        answer.text.clear();
    return answer;
}
