/*
 * Holds the shared behaviour of the program's modules. The reference functions read the head of a
 * stored data reference to list or relocate the file it names. The base class answers optional
 * features with "not supported" values, so a module overrides just what it offers. Its Create
 * helpers record the actions, menus and tool bars they make in member lists, which the getters and
 * HideUi read later. The plain module at the end fills in the remaining methods with empty
 * answers.
 */
#include "frame/moduleinterface.h"

#include "core/datareferencehead.h"
#include "core/services/memorymanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"

#include <QAction>
#include <QDataStream>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace
{
// A path read from a reference, resolved as the modules open it.
QString ResolvedReferencePath(const QString &path)
{
    // A relative path depends on the current directory at the time of the call. Cleaning removes
    // "." and ".." parts, so that two spellings of one path compare equal as text.
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}
} // namespace

QStringList IModuleInterface::GetReferencedFiles(const QByteArray &reference) const
{
    QDataStream in(reference);
    SDataReferenceHead head;
    if (!ReadDataReferenceHead(in, head) || head.filePath.isEmpty())
        return QStringList();
    return {ResolvedReferencePath(head.filePath)};
}

// The keys of moved must have the form ResolvedReferencePath gives, or the lookup misses. An
// unreadable head, an empty path or a file that did not move returns the reference unchanged. For
// /a/run moved to /b/run, a directory of /a becomes /b, while a directory of /c stays.
QByteArray IModuleInterface::RelocateReference(const QByteArray &reference, const QHash<QString, QString> &moved) const
{
    QDataStream in(reference);
    SDataReferenceHead head;
    if (!ReadDataReferenceHead(in, head) || head.filePath.isEmpty())
        return reference;
    const QString from = ResolvedReferencePath(head.filePath);
    const auto to = moved.constFind(from);
    if (to == moved.constEnd())
        return reference;
    // The simulation's folder goes with its file.
    if (QDir::cleanPath(head.directory) == QFileInfo(from).absolutePath())
        head.directory = QFileInfo(*to).absolutePath();
    head.filePath = *to;
    return ReplaceDataReferenceHead(reference, head);
}

CModuleInterface::CModuleInterface(int id, const QString &name)
    : m_id(id)
    , m_name(name)
{
}

CModuleInterface::~CModuleInterface()
{
    // Deferred, because an action may be the sender of the signal being handled.
    for (QAction *action : qAsConst(m_actions))
        action->deleteLater();
}

void CModuleInterface::Initialize()
{
}

int CModuleInterface::GetId() const
{
    return m_id;
}

QString CModuleInterface::GetName() const
{
    return m_name;
}

void CModuleInterface::HideUi()
{
    // A menu's entry in a menu bar is its menuAction, so hiding that removes the entry.
    for (QMenu *menu : qAsConst(m_menus))
        menu->menuAction()->setVisible(false);
    // Its own parts, not an override's: qualified, so no virtual call.
    for (QToolBar *toolBar : CModuleInterface::GetToolBars())
        toolBar->setVisible(false);
    for (QAction *action : qAsConst(m_toggleActions))
        action->setVisible(false);
    for (QDockWidget *dock : CModuleInterface::GetDocks())
        dock->hide();
    for (QAction *action : qAsConst(m_importActions))
        action->setVisible(false);
    for (QAction *action : qAsConst(m_exportActions))
        action->setVisible(false);
    for (QAction *action : qAsConst(m_actions))
        action->setVisible(false);
}

bool CModuleInterface::HasPreferencesPage() const
{
    return false;
}

QWidget *CModuleInterface::CreatePreferencesPage(CPreferences *)
{
    return nullptr;
}

bool CModuleInterface::ValidatePreferencesPage(QWidget *)
{
    return true;
}

void CModuleInterface::StorePreferencesPage(CPreferences *, QWidget *)
{
}

int CModuleInterface::RunCommandLine(QApplication &, int, char **)
{
    // Non-zero, by convention a failed exit status, for a module that has no command line.
    return 1;
}

bool CModuleInterface::CanCreateSimulation() const
{
    return false;
}

qint64 CModuleInterface::NewSimulation()
{
    return -1;
}

bool CModuleInterface::CanSaveSimulation(qint64) const
{
    return false;
}

bool CModuleInterface::CanSaveSimulationAs(qint64) const
{
    return false;
}

bool CModuleInterface::SaveSimulation(const QString &, qint64)
{
    return false;
}

bool CModuleInterface::HandlesSimulationFiles() const
{
    return false;
}

qint64 CModuleInterface::OpenSimulation(const QString &, qint64)
{
    return -1;
}

bool CModuleInterface::CanAnalyze() const
{
    return false;
}

qint64 CModuleInterface::OpenSolutionDirectory(const QString &, qint64)
{
    return -1;
}

qint64 CModuleInterface::OpenSimulationFromBytes(const QByteArray &, qint64)
{
    return -1;
}

bool CModuleInterface::HasSimulationActions(qint64) const
{
    return false;
}

bool CModuleInterface::CreateTransientDataMenu(qint64 simulationId)
{
    Q_UNUSED(simulationId)
    return false;
}

QVector<QMenu *> CModuleInterface::GetMenus() const
{
    return m_menus;
}

QVector<QToolBar *> CModuleInterface::GetToolBars() const
{
    // Null entries are left out, so a position in the result need not be the position in
    // m_toolBars.
    QVector<QToolBar *> toolBars;
    for (QToolBar *toolBar : m_toolBars) {
        if (toolBar)
            toolBars.append(toolBar);
    }
    return toolBars;
}

QVector<QAction *> CModuleInterface::GetToolBarToggleActions() const
{
    return m_toggleActions;
}

QVector<int> CModuleInterface::GetToolBarAreas() const
{
    // Parallel to GetToolBars.
    QVector<int> areas;
    // Skips the same entries as GetToolBars to stay in step with it: bars {A, null, C} with areas
    // {1, 2, 4} give {1, 4}.
    for (int i = 0; i < m_toolBars.size(); ++i) {
        if (m_toolBars.at(i))
            areas.append(m_toolBarAreas.at(i));
    }
    return areas;
}

QVector<QDockWidget *> CModuleInterface::GetDocks() const
{
    QVector<QDockWidget *> docks;
    for (QDockWidget *dock : m_docks) {
        if (dock)
            docks.append(dock);
    }
    return docks;
}

QVector<QAction *> CModuleInterface::GetImportActions() const
{
    return m_importActions;
}

QVector<QAction *> CModuleInterface::GetExportActions() const
{
    return m_exportActions;
}

// Gives the position of the single set bit, or -1 for zero, negative or multi-bit masks. For 8 the
// power goes 1, 2, 4, 8 and the index is 3; for 6 it stops at 8, which differs, so the result is
// -1.
int CModuleInterface::GetBitIndex(qint64 mask) const
{
    // Unsigned, so that doubling past the largest positive mask cannot overflow.
    quint64 power = 1;
    int index = 0;
    while (mask > 0 && power < static_cast<quint64>(mask)) {
        power <<= 1;
        ++index;
    }
    return mask > 0 && power == static_cast<quint64>(mask) ? index : -1;
}

bool CModuleInterface::IsGroupedCategory(qint64) const
{
    return false;
}

// An action's position in GetMaskActions is its bit, so reordering that list changes what a mask
// means. With three actions, the first and third checked and both applying to the simulation, the
// mask is 1 + 4 = 5; if the third does not apply it is 1.
qint64 CModuleInterface::GetDefaultMask(qint64 simulationId) const
{
    const QList<QAction *> all = GetMaskActions();
    const QList<QAction *> applying = GetSimulationMaskActions(simulationId);
    qint64 mask = 0;
    // Stopping at 63 keeps the sign bit clear, so the mask is never negative.
    for (int i = 0; i < all.size() && i < 63; ++i) {
        if (all.at(i)->isChecked() && applying.contains(all.at(i)))
            mask |= qint64(1) << i;
    }
    return mask;
}

void CModuleInterface::UpdateViewer(qint64 viewerId)
{
    CWidgetManager::Instance()->UpdateViewer(viewerId, false, true);
}

qint64 CModuleInterface::GetActiveViewerId() const
{
    return CWidgetManager::Instance()->GetActiveViewerId();
}

qint64 CModuleInterface::GetActiveSimulationId() const
{
    return CWidgetManager::Instance()->GetActiveSimulationId();
}

ISimulation *CModuleInterface::GetActiveSimulation() const
{
    return CSimulationManager::Instance()->GetSimulation(GetActiveSimulationId());
}

void CModuleInterface::ClearDataCaches()
{
    // The grid and solution managers live in layers above the frame; they
    // register their caches with the memory manager.
    CMemoryManager::Instance()->ClearDataCaches();
}

QAction *CModuleInterface::CreateAction(const QString &iconPath, const QString &text,
                                        const QString &toolTip)
{
    // Parentless until the widget manager can hand out the main window; the
    // module deletes its actions itself.
    auto *action = new QAction(QIcon(iconPath), text, nullptr);
    action->setToolTip(toolTip.isEmpty() ? text : toolTip);
    // Being in this list is what gets the action hidden by HideUi and deleted by the destructor.
    m_actions.append(action);
    return action;
}

QMenu *CModuleInterface::CreateMenu(const QString &title)
{
    auto *menu = new QMenu(title);
    m_menus.append(menu);
    return menu;
}

QToolButton *CModuleInterface::CreateToolButton()
{
    // Parentless and not recorded in the module, so the caller has to give it a parent or delete
    // it.
    return new QToolButton();
}

QToolBar *CModuleInterface::CreateToolBar(const QString &title, int area, const QString &toggleText)
{
    auto *toolBar = new QToolBar(title);
    // QMainWindow identifies tool bars by object name when it saves and restores its layout, so
    // titles should stay distinct once spaces are removed.
    toolBar->setObjectName(QString(title).remove(QLatin1Char(' ')));

    QAction *toggle = CreateAction(QString(), toggleText, toggleText);
    toggle->setCheckable(true);
    // Checked before the connections are made: afterwards it would call setVisible on a bar that
    // has no parent yet and show it as a window of its own.
    toggle->setChecked(true);
    // The two connections keep bar and action in step both ways. They do not loop, because toggled
    // is emitted only when the checked state really changes.
    QObject::connect(toggle, &QAction::toggled, toolBar, &QToolBar::setVisible);
    QObject::connect(toolBar, &QToolBar::visibilityChanged, toggle, &QAction::setChecked);

    // The three lists grow together, so one index means the same bar in each; GetToolBarAreas
    // relies on this.
    m_toolBars.append(toolBar);
    m_toggleActions.append(toggle);
    m_toolBarAreas.append(area);
    return toolBar;
}

CPlainModule::CPlainModule(int id, const QString &name)
    : CModuleInterface(id, name)
{
}

void CPlainModule::ShowUi(qint64)
{
    // Nothing of its own to show.
}

void CPlainModule::UpdateActions(qint64, qint64)
{
}

void CPlainModule::FillContextMenu(QMenu *, qint64)
{
}

QList<QAction *> CPlainModule::GetMaskActions() const
{
    // With no mask actions, the inherited GetDefaultMask yields 0.
    return {};
}

QList<QAction *> CPlainModule::GetSimulationMaskActions(qint64) const
{
    return {};
}

QVector<qint64> CPlainModule::GetCategoryMasks(qint64) const
{
    return {};
}

QString CPlainModule::GetCategoryName(qint64) const
{
    return QString();
}

QString CPlainModule::GetItemTypeText(int) const
{
    return QString();
}

QIcon CPlainModule::GetCategoryIcon(qint64) const
{
    return QIcon();
}
