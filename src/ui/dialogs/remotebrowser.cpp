/*
 * Runs a modal browser over remote folders, in which the last entry of the history lists is the
 * current location. Server clicks, entered paths, opened folders and Up add an entry through GoTo,
 * while Back and Forward move entries between the history and forward lists; RefreshListing then
 * redraws from the server. The path and server lists are parallel and must change together. Select
 * joins the name field to the current path, checks the result on the server and keeps it for the
 * static functions to return. Initialise must run before the dialog, as it creates the connection
 * the slots use.
 */
#include "ui/dialogs/remotebrowser.h"

#include "ui_remotebrowser.h"

#include "core/prompt.h"
#include "core/services/preferences.h"
#include "frame/fontincrease.h"
#include "remote/remoteconnection.h"
#include "remote/remoteconnectionfactory.h"
#include "ui/runner/dialogrunner.h"
#include "ui/runner/standarddialogs.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QTimer>
#include <QVector>

#include <algorithm>

// Outside any namespace, as the resource macro requires. The refresh icon
// belongs to the item panel's bundle.
static void InitRemoteBrowserResources()
{
    // Explicit registration matters when the resources come from a static library, where the
    // linker may drop their automatic registration.
    Q_INIT_RESOURCE(vorna);
    Q_INIT_RESOURCE(itempanel);
}

namespace
{
const QString kRemoteGroup = QStringLiteral("Remote");
const QString kInvalidPathTitle = QStringLiteral("Invalid Path");
// The font weight doubles as the entry's type mark: RefreshListing sets it and IsDirectoryItem
// reads it back. Restyling the list items could therefore turn files into folders for the
// handlers, or the reverse.
constexpr int kDirectoryWeight = 75;
// Any weight from here up counts as a directory.
constexpr int kDirectoryWeightThreshold = 58;

bool IsDirectoryItem(const QListWidgetItem *item)
{
    return item->font().weight() >= kDirectoryWeightThreshold;
}

// The root gives "/" and {home, a} gives "/home/a/". Callers rely on the closing slash when they
// append a bare name.
QString BrowserPathText(const QStringList &components)
{
    QString text = QStringLiteral("/");
    for (const QString &component : components)
        text += component + QLatin1Char('/');
    return text;
}

// Names the listing may show: no hidden entries, and nothing that would step
// into another folder when joined to a path (a server's list is outside input).
QStringList ShownNames(const QStringList &names)
{
    QStringList shown;
    for (const QString &name : names) {
        // The leading-dot test also drops "." and "..", which would otherwise lead back to this
        // folder or its parent.
        if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('/')))
            continue;
        shown.append(name);
    }
    // Sorted by code point, so case counts: "Zeta" comes before "alpha".
    std::sort(shown.begin(), shown.end(),
              [](const QString &a, const QString &b) { return a.toUcs4() < b.toUcs4(); });
    return shown;
}
} // namespace

CRemoteBrowser::CRemoteBrowser(QWidget *parent) : QDialog(parent), m_ui(std::make_unique<Ui::CRemoteBrowser>())
{
    InitRemoteBrowserResources();
    m_ui->setupUi(this);
    ApplyFontIncrease(*CPreferences::Instance(), this, false);
    // At most one entry is selected, even where the handlers loop over selectedItems.
    m_ui->m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
}

CRemoteBrowser::~CRemoteBrowser() = default;

QString CRemoteBrowser::GetOpenFileName(qint64 serverId, QWidget *parent, const QString &caption,
                                        const QString &startDirectory, const QString &filter)
{
    Q_UNUSED(filter)
    CRemoteBrowser browser(parent);
    browser.setWindowTitle(caption);
    // The server id and start directory must be set before Initialise, which reads both.
    browser.SetServerId(serverId);
    browser.SetStartDirectory(startDirectory);
    browser.SetDirectoryMode(false);
    if (!browser.Initialise())
        return QString();
    if (DialogRunner::Run(browser) != QDialog::Accepted)
        return QString();
    // value(0) gives an empty string rather than failing if no path was stored.
    return browser.ChosenPaths().value(0);
}

QString CRemoteBrowser::GetExistingDirectory(qint64 serverId, QWidget *parent, const QString &caption,
                                             const QString &startDirectory)
{
    CRemoteBrowser browser(parent);
    browser.setWindowTitle(caption);
    browser.SetServerId(serverId);
    browser.SetStartDirectory(startDirectory);
    browser.SetDirectoryMode(true);
    if (!browser.Initialise())
        return QString();
    if (DialogRunner::Run(browser) != QDialog::Accepted)
        return QString();
    return browser.ChosenPaths().value(0);
}

bool CRemoteBrowser::Initialise()
{
    // Created first, because the connect loop and EnterPathText below both go through it.
    m_connection = RemoteConnections::Create();

    const CPreferences &preferences = *CPreferences::Instance();
    m_ui->m_pLocationTree->clear();
    m_serverItems.clear();
    m_serverIds.clear();
    for (const qint64 id : preferences.GetSubPackIds(kRemoteGroup)) {
        auto *item = new QTreeWidgetItem(m_ui->m_pLocationTree);
        item->setFlags(Qt::ItemIsEnabled);
        item->setText(0, preferences.GetString(QStringLiteral("Remote.%1.Name").arg(id), QString()));
        item->setIcon(0, QIcon(QStringLiteral(":/Icons/computer.png")));
        // The two lists share their index, which is how a clicked tree item finds its server id.
        m_serverItems.append(item);
        m_serverIds.append(id);
    }
    m_ui->m_pList->clear();

    // There is no location yet; the first successful GoTo enables whichever buttons apply.
    m_ui->m_pBackB->setEnabled(false);
    m_ui->m_pForwardB->setEnabled(false);
    m_ui->m_pUpB->setEnabled(false);
    m_ui->m_pRefreshB->setEnabled(false);
    m_ui->m_pNewB->setEnabled(false);

    m_ui->m_pLocationTree->setVisible(m_serverId == -1);

    // A cancelled connect ends the search: the user does not want to wait.
    for (int k = 0; k < m_serverIds.size() && !IsConnected() && !WasCancelled(); ++k) {
        if (m_serverId != -1 && m_serverIds.at(k) != m_serverId)
            continue;
        // The click handler does the whole job: it connects and, on success, opens the server's
        // root, after which IsConnected ends the loop. With servers 3, 5 and 7, an m_serverId of 5
        // tries only 5, while -1 tries them in that order.
        on_m_pLocationTree_itemClicked(m_serverItems.at(k), 0);
    }

    if (!m_startDirectory.isEmpty()) {
        // The start directory is treated like typed text: a file opens its folder and fills the
        // name field, and a path that does not exist is reported and leaves the root showing.
        m_ui->m_pPathE->setText(m_startDirectory);
        EnterPathText();
    }
    return IsConnected();
}

// accept, reject and closing the window all end in done, so the connection is dropped on each of
// these ways out.
void CRemoteBrowser::done(int result)
{
    // The browser's connection lives no longer than its one choice; a wait
    // still under way ends now. The object goes with the browser, since the
    // code that waited still holds it.
    if (m_connection) {
        m_connection->CancelWait();
        m_connection->Disconnect();
    }
    QDialog::done(result);
}

bool CRemoteBrowser::IsConnected() const
{
    // The pointer is null until Initialise has run, so it is tested before use.
    return m_connection && m_connection->IsConnected();
}

bool CRemoteBrowser::WasCancelled() const
{
    return m_connection && m_connection->WasCancelled();
}

void CRemoteBrowser::Critical(const QString &text)
{
    // After a wait the user cancelled, what failed is his choice.
    if (!WasCancelled())
        Prompt::Critical(nullptr, kInvalidPathTitle, text);
}

bool CRemoteBrowser::ConnectTo(qint64 serverId)
{
    return m_connection && m_connection->Connect(serverId);
}

qint64 CRemoteBrowser::CurrentServer() const
{
    return m_historyServers.isEmpty() ? -1 : m_historyServers.constLast();
}

QString CRemoteBrowser::CurrentPathText() const
{
    return m_historyPaths.isEmpty() ? QString() : BrowserPathText(m_historyPaths.constLast());
}

void CRemoteBrowser::GoTo(qint64 serverId, const QStringList &components)
{
    m_historyPaths.append(components);
    m_historyServers.append(serverId);
    m_forwardPaths.clear();
    m_forwardServers.clear();
    RefreshListing();
}

void CRemoteBrowser::RefreshListing()
{
    QListWidget *list = m_ui->m_pList;
    list->clear();
    const bool connected = IsConnected();
    m_ui->m_pBackB->setEnabled(m_historyPaths.size() > 1);
    m_ui->m_pForwardB->setEnabled(!m_forwardPaths.isEmpty());
    // HasLocation is asked first because constLast needs a non-empty list. At the root the
    // component list is empty and Up stays off.
    m_ui->m_pUpB->setEnabled(HasLocation() && !m_historyPaths.constLast().isEmpty());
    // Refresh is also the way back after a lost connection.
    m_ui->m_pRefreshB->setEnabled(connected || HasLocation());
    m_ui->m_pNewB->setEnabled(connected);
    // The buttons are already set by now, so without a connection the list is empty but Refresh
    // and Back remain usable.
    if (!connected || !HasLocation())
        return;

    const QString pathText = CurrentPathText();
    // Replaces what was typed with the normal form: "home//a" becomes "/home/a/".
    m_ui->m_pPathE->setText(pathText);
    const CDataPack listing = m_connection->ListDirectory(pathText);

    QFileIconProvider icons;
    const bool sorting = list->isSortingEnabled();
    // Off while filling, as a sorting list would place each new item by its text and mix files
    // with folders. Inserted in turn, folders stay ahead of files and both keep the order of
    // ShownNames.
    list->setSortingEnabled(false);
    for (const QString &name : ShownNames(listing.GetStringList(RemoteResult::DirectoryList(), QStringList()))) {
        auto *item = new QListWidgetItem(icons.icon(QFileIconProvider::Folder), name, list);
        QFont font = item->font();
        font.setWeight(kDirectoryWeight);
        item->setFont(font);
    }
    for (const QString &name : ShownNames(listing.GetStringList(RemoteResult::FileList(), QStringList()))) {
        auto *item = new QListWidgetItem(icons.icon(QFileInfo(name)), name, list);
        QFont font = item->font();
        font.setWeight(QFont::Normal);
        item->setFont(font);
    }
    list->setSortingEnabled(sorting);
}

void CRemoteBrowser::on_m_pLocationTree_itemClicked(QTreeWidgetItem *item, int column)
{
    Q_UNUSED(column)
    const int index = m_serverItems.indexOf(item);
    if (index < 0)
        return;
    const qint64 serverId = m_serverIds.at(index);
    if (serverId == -1)
        return;
    // A click on the server already shown keeps the folder and adds no history entry.
    if (HasLocation() && CurrentServer() == serverId)
        return;
    if (!ConnectTo(serverId))
        return;
    QStringList components;
    // Goes back to the folder last visited on that server. If the history holds /a and /b on
    // server 3 and then / on server 5, clicking 3 opens /b; a server not yet visited opens at its
    // root.
    const int last = m_historyServers.lastIndexOf(serverId);
    if (last >= 0)
        components = m_historyPaths.at(last);
    GoTo(serverId, components);
}

void CRemoteBrowser::on_m_pPathE_returnPressed()
{
    EnterPathText();
    // Set after EnterPathText has returned: with the timer started earlier, an event loop run by
    // the error box could clear the flag before the default button's click arrives.
    m_pathJustEntered = true;
    // Runs on the next pass of the event loop, after the key press has been handled, so a later
    // real click is not swallowed.
    QTimer::singleShot(0, this, [this]() { m_pathJustEntered = false; });
}

void CRemoteBrowser::on_m_pChangePathB_clicked()
{
    if (m_pathJustEntered) {
        m_pathJustEntered = false;
        return;
    }
    EnterPathText();
}

void CRemoteBrowser::EnterPathText()
{
    if (!IsConnected())
        return;
    const QString typed = m_ui->m_pPathE->text().trimmed();
    QStringList components = typed.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // The folder already shown is neither looked up again nor added to the history twice.
    if (HasLocation() && BrowserPathText(components) == CurrentPathText())
        return;
    // Looked up as the absolute path the browser goes to, so that a typed
    // relative text cannot name one folder and show another.
    const QString lookup = QLatin1Char('/') + components.join(QLatin1Char('/'));
    const CDataPack info = m_connection->GetPathInfo(lookup);
    if (!info.GetBool(RemoteResult::IsExist(), false)) {
        Critical(QStringLiteral("The entered path is not valid"));
        return;
    }
    // If "/data/run.txt" is a file, takeLast moves run.txt into the name field and the browser
    // goes to "/data/". The test for components guards takeLast, which needs a non-empty list.
    if (info.GetBool(RemoteResult::IsFile(), false) && !components.isEmpty())
        m_ui->m_pFileNameE->setText(components.takeLast());
    else
        m_ui->m_pFileNameE->clear();
    GoTo(CurrentServer(), components);
}

void CRemoteBrowser::on_m_pBackB_clicked()
{
    // The last entry is the current location, so going back takes at least two.
    if (m_historyPaths.size() < 2)
        return;
    const qint64 leftServer = m_historyServers.takeLast();
    // With /a and /b in the history, Back leaves /a there and puts /b at the end of the forward
    // list, where Forward takes it from first.
    m_forwardPaths.append(m_historyPaths.takeLast());
    m_forwardServers.append(leftServer);
    // One connection serves one server at a time, so a step that crosses servers has to reconnect
    // before listing.
    if (CurrentServer() != leftServer)
        ConnectTo(CurrentServer());
    RefreshListing();
}

void CRemoteBrowser::on_m_pForwardB_clicked()
{
    if (m_forwardPaths.isEmpty())
        return;
    // Noted before the lists change, because CurrentServer reads the last history entry.
    const qint64 leftServer = CurrentServer();
    m_historyPaths.append(m_forwardPaths.takeLast());
    m_historyServers.append(m_forwardServers.takeLast());
    if (CurrentServer() != leftServer)
        ConnectTo(CurrentServer());
    RefreshListing();
}

void CRemoteBrowser::on_m_pUpB_clicked()
{
    if (!HasLocation() || m_historyPaths.constLast().isEmpty())
        return;
    // Works on a copy and adds the parent as a new entry, so Back returns to the folder just left.
    QStringList components = m_historyPaths.constLast();
    components.removeLast();
    GoTo(CurrentServer(), components);
}

void CRemoteBrowser::on_m_pRefreshB_clicked()
{
    if (!IsConnected() && HasLocation())
        ConnectTo(CurrentServer());
    // Asked again, since the reconnect above may have succeeded; if it did not, the display stays
    // as it is.
    if (IsConnected())
        RefreshListing();
}

void CRemoteBrowser::on_m_pList_itemActivated(QListWidgetItem *item)
{
    if (!item)
        return;
    if (IsDirectoryItem(item)) {
        if (!IsConnected() || !HasLocation())
            return;
        QStringList components = m_historyPaths.constLast();
        components.append(item->text());
        // A name meant for the old folder must not be joined to the new path by Select.
        m_ui->m_pFileNameE->clear();
        GoTo(CurrentServer(), components);
        return;
    }
    if (m_directoryMode) {
        Critical(FileNotFolderText(CurrentPathText() + item->text()));
        return;
    }
    // The field may have been overtyped since the entry was selected, so the name is put back
    // before Select reads it.
    on_m_pList_itemSelectionChanged();
    on_m_pSelectB_clicked();
}

void CRemoteBrowser::on_m_pList_itemClicked(QListWidgetItem *item)
{
    Q_UNUSED(item)
}

void CRemoteBrowser::on_m_pList_itemSelectionChanged()
{
    QStringList names;
    for (const QListWidgetItem *item : m_ui->m_pList->selectedItems()) {
        // Only folders count in directory mode and only files otherwise. Selecting the other kind
        // leaves the field alone, so a typed name survives.
        if (IsDirectoryItem(item) == m_directoryMode)
            names.append(item->text());
    }
    if (names.isEmpty())
        return;
    if (names.size() == 1) {
        m_ui->m_pFileNameE->setText(names.constFirst());
        return;
    }
    QStringList quoted;
    for (const QString &name : names)
        quoted.append(QStringLiteral("\"%1\"").arg(name));
    m_ui->m_pFileNameE->setText(quoted.join(QLatin1Char(' ')));
}

void CRemoteBrowser::on_m_pNewB_clicked()
{
    if (!IsConnected() || !HasLocation())
        return;
    const std::optional<QString> name =
        StandardDialogs::AskText(this, QStringLiteral("New Directory"), QStringLiteral("Directory Name"));
    if (!name || name->isEmpty() || !m_connection)
        return;
    // CurrentPathText ends in a slash, so the new name can follow directly.
    if (m_connection->CreateDirectory(CurrentPathText() + *name, true))
        RefreshListing();
}

void CRemoteBrowser::on_m_pDeleteB_clicked()
{
    const QList<QListWidgetItem *> selected = m_ui->m_pList->selectedItems();
    if (selected.isEmpty() || !IsConnected())
        return;
    SPromptMessage question;
    question.icon = PromptIcon_Warning;
    question.title = QStringLiteral("Delete");
    question.text = QStringLiteral("Would you like to delete the selected items?");
    question.buttons = PromptButton_No | PromptButton_Yes;
    // No is the default, so a stray Return does not delete.
    question.defaultButton = PromptButton_No;
    if (Prompt::Message(nullptr, question) != PromptButton_Yes || !m_connection)
        return;
    const QString base = CurrentPathText();
    QVector<QPair<QString, bool>> targets;
    QStringList names;
    for (const QListWidgetItem *item : selected) {
        // Paths, kinds and names are copied out because RefreshListing clears the list and
        // destroys the items that selected points to.
        targets.append(qMakePair(base + item->text(), IsDirectoryItem(item)));
        names.append(item->text());
    }
    // Failures show nothing: the refreshed listing tells what is left.
    for (const auto &target : targets) {
        if (target.second)
            m_connection->RemoveDirectory(target.first);
        else
            m_connection->RemoveFile(target.first);
    }
    RefreshListing();
    // The name of an entry that is gone would make Select look for it.
    for (const QString &named : NamesInField()) {
        // The field is cleared only if its name was among the targets and is missing from the new
        // listing; an entry that could not be deleted keeps its name there.
        if (names.contains(named) && m_ui->m_pList->findItems(named, Qt::MatchExactly).isEmpty()) {
            m_ui->m_pFileNameE->clear();
            break;
        }
    }
}

QStringList CRemoteBrowser::NamesInField() const
{
    // An empty field still yields one empty name, so Select tests the current path itself. In
    // "/home/a/" that chooses this folder in directory mode, while file mode turns it down as a
    // directory.
    if (!m_multipleSelection)
        return {m_ui->m_pFileNameE->text()};
    QString text = m_ui->m_pFileNameE->text().trimmed();
    text.remove(QLatin1Char('"'));
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString CRemoteBrowser::FileNotFolderText(const QString &path)
{
    return QStringLiteral("'%1' is a file. Please choose a folder.").arg(path);
}

void CRemoteBrowser::on_m_pSelectB_clicked()
{
    if (!IsConnected() || !HasLocation())
        return;
    const QString base = CurrentPathText();
    QStringList chosen;
    for (const QString &name : NamesInField())
        chosen.append(base + name);
    if (chosen.isEmpty())
        return;

    if (m_confirmOverwrite) {
        for (const QString &path : chosen) {
            const CDataPack info = m_connection->GetPathInfo(path);
            if (info.GetBool(RemoteResult::IsDirectory(), false))
                return;
            if (info.GetBool(RemoteResult::IsFile(), false)) {
                SPromptMessage question;
                question.icon = PromptIcon_Warning;
                question.title = QStringLiteral("Overwrite File");
                question.text = QStringLiteral("'%1' already exists. Would you like to replace it?").arg(path);
                question.buttons = PromptButton_Yes | PromptButton_No;
                question.defaultButton = PromptButton_No;
                if (Prompt::Message(nullptr, question) != PromptButton_Yes)
                    return;
            }
        }
    }
    if (m_mustExist) {
        for (const QString &path : chosen) {
            const CDataPack info = m_connection->GetPathInfo(path);
            if (!info.GetBool(RemoteResult::IsExist(), false)) {
                Critical(QStringLiteral("'%1' could not be found.").arg(path));
                return;
            }
            const bool isDirectory = info.GetBool(RemoteResult::IsDirectory(), false);
            // A folder is wanted and a file named: say so, rather than do nothing.
            if (m_directoryMode && !isDirectory)
                Critical(FileNotFolderText(path));
            // Also stops a folder named in file mode, which ends the attempt without a message and
            // leaves the dialog open.
            if (isDirectory != m_directoryMode)
                return;
        }
    }
    // Stored only after the checks above have passed for the whole selection, so a refused attempt
    // leaves no partial result. The paths are plain strings and outlast the connection that accept
    // closes through done.
    m_chosenPaths = chosen;
    accept();
}

void CRemoteBrowser::on_m_pCancelB_clicked()
{
    reject();
}

void CRemoteBrowser::on_m_pFileTypeCB_currentIndexChanged(int index)
{
    Q_UNUSED(index)
}
