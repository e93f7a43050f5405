/*
 * Shows one analysis item in a pane whose headline has buttons for splitting, expanding, swapping,
 * exporting and closing. The pane keeps the item's id and looks the item up in the manager
 * whenever it needs it, so a deleted item shows up as null. The item's widget is only borrowed:
 * LoadItemWidget puts it into the pane's frame and ReleaseItemWidget takes it out, which must
 * happen before another item is loaded or the pane is destroyed. Splitting, closing and expanding
 * are only requested, through signals that carry the pane id. Drops replace the item shown or are
 * passed on to it.
 */
#include "ui/mainwindow/analyzeitemviewer.h"

#include "analysis/analyzeitem.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/analyzeitemtype.h"
#include "analysis/analyzeitemwidget.h"
#include "core/filequestion.h"
#include "core/namelists.h"
#include "core/prompt.h"
#include "core/services/preferences.h"
#include "core/simulation.h"
#include "frame/fontincrease.h"
#include "frame/itempanelpayload.h"
#include "frame/simulationmanager.h"
#include "ui/runner/dialogrunner.h"
#include "view/viewericons.h"

#include <QAction>
#include <QDataStream>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QSaveFile>
#include <QSpacerItem>
#include <QToolButton>

namespace
{
// The analysis item type whose split needs a transient simulation.
constexpr int kTimeHistoryItemType = 6;
// The first value of a dragged analysis items payload.
constexpr qint64 kAnalysisItemsMarker = -2;

QString HeadlineStyleSheet()
{
    return QStringLiteral("background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #dddddd, stop: 1 "
                          "#ededed);");
}

QString SplitMenuStyleSheet()
{
    return QStringLiteral("background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #dddddd, stop: 1 "
                          "#8aafee);");
}

// The drawn headline glyphs for the names they have, the resource icon for
// the others.
QIcon PaneIcon(const QString &name)
{
    static const QStringList drawn = {QStringLiteral("horizontal"), QStringLiteral("vertical"),
                                      QStringLiteral("expandwindow"), QStringLiteral("collapsewindow"),
                                      QStringLiteral("close")};
    return drawn.contains(name) ? ViewerIcon(name) : QIcon(QStringLiteral(":/Icons/%1.png").arg(name));
}

void SetPaneIcon(QAbstractButton *button, const QString &name)
{
    SetHeadlineIcon(button, PaneIcon(name), name);
}

template <typename Button>
Button *MakePaneButton(QWidget *parent, const char *objectName, const QString &icon, const QString &toolTip,
                       const QString &statusTip)
{
    auto *button = new Button(parent);
    SetUpHeadlineButton(button, objectName, PaneIcon(icon), icon, toolTip, statusTip);
    return button;
}

QToolButton *MakeSplitButton(QWidget *parent, const char *objectName, const QString &icon, const QString &toolTip,
                             const QString &statusTip)
{
    auto *button = MakePaneButton<QToolButton>(parent, objectName, icon, toolTip, statusTip);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    return button;
}

QAction *MakePaneAction(QWidget *parent, const char *objectName, const QString &text)
{
    auto *action = new QAction(text, parent);
    action->setObjectName(QLatin1String(objectName));
    return action;
}

// The payload's leading marker; 0 when the bytes hold none.
qint64 PayloadMarker(const QByteArray &bytes)
{
    QDataStream in(bytes);
    qint64 marker = 0;
    in >> marker;
    // QDataStream reads the marker as eight big-endian bytes, so ff ff ff ff ff ff ff fe gives -2,
    // kAnalysisItemsMarker. With fewer than eight bytes the status is no longer Ok and 0 comes
    // back, which is not that marker.
    return in.status() == QDataStream::Ok ? marker : 0;
}

QByteArray DraggedBytes(const QMimeData *mimeData)
{
    const QString format = QString::fromLatin1(kItemPanelMimeType);
    return mimeData && mimeData->hasFormat(format) ? mimeData->data(format) : QByteArray();
}

// The ids of a dragged analysis items payload; false for any other bytes.
bool DraggedAnalysisItems(const QByteArray &bytes, QVector<qint64> &itemIds)
{
    // The marker is tested first, so ReadAnalysisItemsPayload is not run on payloads of another
    // kind, and itemIds stays untouched for them.
    return PayloadMarker(bytes) == kAnalysisItemsMarker && ReadAnalysisItemsPayload(bytes, itemIds);
}
} // namespace

void SAnalyzeItemViewerForm::SetupUi(QWidget *pane)
{
    pane->setObjectName(QStringLiteral("CAnalyzeItemViewer"));
    pane->resize(779, 572);
    pane->setWindowTitle(QStringLiteral("Form"));
    actionHEmpty = MakePaneAction(pane, "actionHEmpty", QStringLiteral("Empty"));
    actionVEmpty = MakePaneAction(pane, "actionVEmpty", QStringLiteral("Empty"));
    m_pGridLayout = new QGridLayout(pane);
    m_pGridLayout->setObjectName(QStringLiteral("m_pGridLayout"));
    m_pGridLayout->setSpacing(0);
    m_pGridLayout->setContentsMargins(0, 0, 0, 0);
    m_pFrame = new QFrame(pane);
    m_pFrame->setObjectName(QStringLiteral("m_pFrame"));
    m_pFrame->setFrameShape(QFrame::StyledPanel);
    m_pFrame->setFrameShadow(QFrame::Raised);
    m_pGridLayout->addWidget(m_pFrame, 0, 0);
    m_pFrameGridLayout = new QGridLayout(m_pFrame);
    m_pFrameGridLayout->setObjectName(QStringLiteral("m_pFrameGridLayout"));
    m_pFrameGridLayout->setSpacing(0);
    m_pFrameGridLayout->setContentsMargins(0, 0, 0, 0);
    m_pHeadlineFrame = new QFrame(m_pFrame);
    m_pHeadlineFrame->setObjectName(QStringLiteral("m_pHeadlineFrame"));
    m_pHeadlineFrame->setFrameShape(QFrame::NoFrame);
    m_pHeadlineFrame->setFrameShadow(QFrame::Raised);
    m_pHeadlineFrame->setMaximumHeight(34);
    m_pFrameGridLayout->addWidget(m_pHeadlineFrame, 0, 0);
    gridLayout = new QGridLayout(m_pHeadlineFrame);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 0);
    m_pViewName = new QLabel(QStringLiteral("1"), m_pHeadlineFrame);
    m_pViewName->setObjectName(QStringLiteral("m_pViewName"));
    QPalette names = m_pViewName->palette();
    names.setColor(QPalette::Active, QPalette::WindowText, Qt::black);
    names.setColor(QPalette::Inactive, QPalette::WindowText, Qt::black);
    names.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
    m_pViewName->setPalette(names);
    gridLayout->addWidget(m_pViewName, 0, 1);
    gridLayout->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 3);
    m_pSplitVB = MakeSplitButton(m_pHeadlineFrame, "m_pSplitVB", QStringLiteral("horizontal"),
                                 QStringLiteral("Split vertically"), QStringLiteral("Split window vertically"));
    gridLayout->addWidget(m_pSplitVB, 0, 4);
    m_pSplitHB = MakeSplitButton(m_pHeadlineFrame, "m_pSplitHB", QStringLiteral("vertical"),
                                 QStringLiteral("Split horizontally"), QStringLiteral("Split window horizontally"));
    gridLayout->addWidget(m_pSplitHB, 0, 6);
    m_pExpandViewB = MakePaneButton<QPushButton>(m_pHeadlineFrame, "m_pExpandViewB", QStringLiteral("expandwindow"),
                                                 QStringLiteral("Maximize"), QStringLiteral("Maximze window"));
    gridLayout->addWidget(m_pExpandViewB, 0, 7);
    m_pSwapB = MakePaneButton<QPushButton>(m_pHeadlineFrame, "m_pSwapB", QStringLiteral("swapwindow"),
                                           QStringLiteral("Switch between plot and table view"),
                                           QStringLiteral("Swap"));
    m_pSwapB->setFlat(false);
    gridLayout->addWidget(m_pSwapB, 0, 8);
    m_pExportB = MakePaneButton<QPushButton>(m_pHeadlineFrame, "m_pExportB", QStringLiteral("exportanalyze"),
                                             QStringLiteral("Export data to file"), QStringLiteral("Export"));
    gridLayout->addWidget(m_pExportB, 0, 9);
    m_pCloseViewB = MakePaneButton<QPushButton>(m_pHeadlineFrame, "m_pCloseViewB", QStringLiteral("close"),
                                                QStringLiteral("Close"), QStringLiteral("Close window"));
    gridLayout->addWidget(m_pCloseViewB, 0, 10);
    // Connects the pane's on_..._clicked and on_..._triggered slots by object name, so it has to
    // follow the creation of the buttons and actions. Changing an object name such as m_pSwapB
    // without its slot on_m_pSwapB_clicked breaks the link with no compile error.
    QMetaObject::connectSlotsByName(pane);
}

CAnalyzeItemViewer::CAnalyzeItemViewer(qint64 viewerId, qint64 paneId, QWidget *parent)
    : QWidget(parent), m_viewerId(viewerId), m_paneId(paneId)
{
    SetUp(nullptr);
}

CAnalyzeItemViewer::CAnalyzeItemViewer(qint64 viewerId, qint64 paneId, qint64 itemType, QWidget *parent)
    : QWidget(parent), m_viewerId(viewerId), m_paneId(paneId), m_itemType(itemType)
{
    CAnalyzeItemManager *manager = CAnalyzeItemManager::Installed();
    SetUp(manager ? manager->CreateAnalyzeItem(int(itemType)) : nullptr);
}

void CAnalyzeItemViewer::SetUp(CAnalyzeItem *item)
{
    m_form.SetupUi(this);
    ApplyFontIncrease(*CPreferences::Instance(), this, false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_form.m_pFrame->setLineWidth(0);
    // The id has to be set before BuildSplitMenus, which loads the item's widget and decides from
    // its link whether the swap button shows.
    if (item)
        m_itemId = item->GetId();
    connect(m_form.m_pSplitHB, &QToolButton::clicked, this, &CAnalyzeItemViewer::SlotShowHorizontalSplitMenu);
    connect(m_form.m_pSplitVB, &QToolButton::clicked, this, &CAnalyzeItemViewer::SlotShowVerticalSplitMenu);
    BuildSplitMenus();
    // The analysis window opens the new item in a sub-window of its own.
    if (item)
        emit item->SignalItemActivated(item->GetId());
    // As the lookup happens only here, a pane built without a manager does not follow later
    // renames or deletions.
    if (CAnalyzeItemManager *manager = CAnalyzeItemManager::Installed()) {
        connect(manager, &CAnalyzeItemManager::SignalAnalyzeItemNameChanged, this,
                &CAnalyzeItemViewer::SlotAnalyzeItemNameChanged);
        connect(manager, &CAnalyzeItemManager::SignalAnalyzeItemDeleted, this,
                &CAnalyzeItemViewer::SlotAnalyzeItemDeleted);
    }
    setAcceptDrops(true);
}

CAnalyzeItemViewer::~CAnalyzeItemViewer()
{
    // The item owns the widget. Left in the frame, it would be deleted along with the pane's other
    // children.
    ReleaseItemWidget();
    m_form.m_pSwapB->setEnabled(false);
}

// ---- Item and widget ----

CAnalyzeItem *CAnalyzeItemViewer::Item() const
{
    // The pointer is fetched anew on each call and not stored, because an item can be deleted
    // while the pane is open.
    const CAnalyzeItemManager *manager = CAnalyzeItemManager::Installed();
    return manager ? manager->GetAnalyzeItem(m_itemId) : nullptr;
}

void CAnalyzeItemViewer::SetAnalyzeItem(qint64 itemId, bool detachWidget, bool reload)
{
    if (itemId == m_itemId)
        return;
    // A widget that went on to another pane is that pane's now; one still in
    // this frame must leave it, or it would go with the pane.
    Q_UNUSED(detachWidget)
    ReleaseItemWidget();
    m_itemId = itemId;
    // Without reload only the id, the label and the swap button change: the frame holds no item
    // widget until one is loaded.
    if (reload)
        LoadItemWidget();
    else
        UpdateLabel();
    UpdateSwapEnabled();
}

void CAnalyzeItemViewer::ReleaseItemWidget()
{
    QWidget *widget = m_itemWidget.data();
    // The pointer is cleared before the parent check, so a second call does nothing. A widget
    // whose parent is another pane's frame is forgotten here but not moved.
    m_itemWidget = nullptr;
    if (!widget || widget->parentWidget() != m_form.m_pFrame)
        return;
    m_form.m_pFrameGridLayout->removeWidget(widget);
    // With no parent the widget is out of the pane's child list. setParent also hides it, which is
    // why LoadItemWidget calls show().
    widget->setParent(nullptr);
}

// Expects the earlier widget to be released already: it overwrites m_itemWidget, and a widget left
// in the frame would stay there untracked.
void CAnalyzeItemViewer::LoadItemWidget()
{
    CAnalyzeItem *item = Item();
    if (!item) {
        m_itemWidget = nullptr;
        UpdateLabel();
        return;
    }
    CAnalyzeItemWidget *widget = item->GetWidget(0);
    UpdateLabel();
    m_itemWidget = widget;
    if (!widget)
        return;
    // The widget is set up first, then told of each data source by index: with 3 sources it gets
    // 0, 1 and 2, with 0 sources nothing.
    item->InitializeWidget(0);
    const qint64 sources = item->GetDataSourceCount();
    for (qint64 index = 0; index < sources; ++index)
        widget->OnSampleDataChanged(index);
    // addWidget makes m_pFrame the widget's parent, taking it from wherever it was;
    // ReleaseItemWidget relies on that parent.
    m_form.m_pFrameGridLayout->addWidget(widget, 0, 0);
    widget->show();
    // The headline floats over the widget's top left.
    m_form.m_pHeadlineFrame->raise();
}

// Unlike SetAnalyzeItem it has no test for the same id, so it loads the widget again even then;
// its callers compare the ids themselves.
void CAnalyzeItemViewer::ShowItem(qint64 itemId)
{
    ReleaseItemWidget();
    m_itemId = itemId;
    LoadItemWidget();
    UpdateSwapEnabled();
}

void CAnalyzeItemViewer::UpdateLabel()
{
    const CAnalyzeItem *item = Item();
    m_form.m_pViewName->setText(item ? item->GetDisplayName() : QStringLiteral("Not Data"));
}

void CAnalyzeItemViewer::UpdateSwapEnabled()
{
    const CAnalyzeItem *item = Item();
    m_form.m_pSwapB->setEnabled(item && item->GetLinkedItemId() != -1);
}

// ---- Split menus ----

void CAnalyzeItemViewer::BuildSplitMenus()
{
    UpdateLabel();
    m_form.m_pHeadlineFrame->setStyleSheet(HeadlineStyleSheet());
    // The headline was added to cell 0, 0 without alignment and would fill it. Added again at the
    // top left, it takes only the room it needs and leaves the same cell to the item's widget.
    m_form.m_pFrameGridLayout->removeWidget(m_form.m_pHeadlineFrame);
    m_form.m_pFrameGridLayout->addWidget(m_form.m_pHeadlineFrame, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    m_horizontalMenu = BuildSplitMenu(m_form.actionHEmpty, m_horizontalTypes);
    m_verticalMenu = BuildSplitMenu(m_form.actionVEmpty, m_verticalTypes);
    // Only a pane made with a linked item shows the button at all.
    const CAnalyzeItem *item = Item();
    m_form.m_pSwapB->setVisible(item && item->GetLinkedItemId() != -1);
    LoadItemWidget();
    UpdateSwapEnabled();
}

// Returns a menu without a parent, so the unique_ptr is its owner. The type actions belong to its
// submenus: the pointers put into typeActions are valid only while the menu lives. emptyAction
// belongs to the pane and is merely listed.
std::unique_ptr<QMenu> CAnalyzeItemViewer::BuildSplitMenu(QAction *emptyAction, QList<QAction *> &typeActions)
{
    auto menu = std::make_unique<QMenu>();
    menu->setStyleSheet(SplitMenuStyleSheet());
    menu->addAction(emptyAction);
    QMenu *analyze = menu->addMenu(QStringLiteral("Analyze"));
    analyze->setStyleSheet(SplitMenuStyleSheet());
    QList<QMenu *> kindMenus;
    const QStringList kinds = GetAnalyzeViewKindNames();
    for (int kind = 0; kind < 2; ++kind) {
        QMenu *submenu = analyze->addMenu(GetAnalyzeViewKindIcon(kind), kinds.value(kind));
        submenu->setStyleSheet(SplitMenuStyleSheet());
        kindMenus.append(submenu);
    }
    const QStringList types = GetAnalyzeItemTypeNames();
    for (int type = 0; type <= AnalyzeItem_WorkTable; ++type) {
        const qint64 kind = GetAnalyzeItemViewKind(type);
        // Kind 0 or 1 picks its submenu; another value, such as 2, falls back to the Analyze menu
        // itself.
        QMenu *target = kindMenus.value(int(kind), analyze);
        QAction *action = target->addAction(GetAnalyzeItemTypeIcon(type), types.value(type));
        connect(action, &QAction::triggered, this, &CAnalyzeItemViewer::SlotPlotterSplit);
        // Counting from 0 with no gap makes an action's position its type, as SlotPlotterSplit and
        // SlotUpdateTimeHistoryEnabled require.
        typeActions.append(action);
    }
    connect(menu.get(), &QMenu::aboutToShow, this, &CAnalyzeItemViewer::SlotUpdateTimeHistoryEnabled);
    return menu;
}

void CAnalyzeItemViewer::RunSplitMenu(QToolButton *button, QMenu *menu)
{
    if (!menu)
        return;
    // The menu opens at the button's lower left corner: a button at screen position (400, 100)
    // that is 24 high gives (400, 124).
    DialogRunner::Popup(*menu, button->mapToGlobal(QPoint(0, button->height())));
}

void CAnalyzeItemViewer::SlotShowHorizontalSplitMenu()
{
    RunSplitMenu(m_form.m_pSplitHB, m_horizontalMenu.get());
}

void CAnalyzeItemViewer::SlotShowVerticalSplitMenu()
{
    RunSplitMenu(m_form.m_pSplitVB, m_verticalMenu.get());
}

void CAnalyzeItemViewer::SlotPlotterSplit()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    // Both menus share this slot, so the list that holds the sender tells the direction and the
    // position in it tells the type. The action at index 6 of m_verticalTypes emits Qt::Vertical
    // with type 6.
    const int horizontal = m_horizontalTypes.indexOf(action);
    if (horizontal >= 0) {
        emit SignalSplit(m_paneId, Qt::Horizontal, ViewSplit_Plotter, horizontal);
        return;
    }
    const int vertical = m_verticalTypes.indexOf(action);
    if (vertical >= 0)
        emit SignalSplit(m_paneId, Qt::Vertical, ViewSplit_Plotter, vertical);
}

void CAnalyzeItemViewer::SlotUpdateTimeHistoryEnabled()
{
    const ISimulation *simulation = CSimulationManager::Instance()->GetActiveSimulation(m_viewerId);
    const bool enabled = simulation && simulation->GetTimeStepCount() > 1;
    // Both lists are updated whichever menu is about to open. A simulation with 1 time step
    // disables the entry, 2 steps enable it, and no simulation disables it.
    for (const QList<QAction *> *actions : {&m_horizontalTypes, &m_verticalTypes}) {
        if (actions->size() > kTimeHistoryItemType)
            actions->at(kTimeHistoryItemType)->setEnabled(enabled);
    }
}

void CAnalyzeItemViewer::on_actionHEmpty_triggered()
{
    emit SignalSplit(m_paneId, Qt::Horizontal, ViewSplit_Empty, 0);
}

void CAnalyzeItemViewer::on_actionVEmpty_triggered()
{
    emit SignalSplit(m_paneId, Qt::Vertical, ViewSplit_Empty, 0);
}

// ---- Buttons ----

void CAnalyzeItemViewer::on_m_pCloseViewB_clicked()
{
    if (CAnalyzeItem *item = Item()) {
        SPromptMessage question;
        question.icon = PromptIcon_Warning;
        question.title = QStringLiteral("Delete Analyze Item");
        question.text = QStringLiteral("Would you like to delete the analyze item");
        question.buttons = PromptButton_Yes | PromptButton_No;
        question.defaultButton = PromptButton_No;
        // The id on show is remembered so that the answer counts only for the item asked about: if
        // the pane has switched to another one meanwhile, nothing is deleted.
        const qint64 shownId = m_itemId;
        const bool yes = Prompt::Message(item, question) == PromptButton_Yes;
        // The question let the event loop run: the item may have gone.
        item = shownId == m_itemId ? Item() : nullptr;
        if (yes && item) {
            // A work table goes through its chart, which takes it along.
            const qint64 linked = item->GetType() == AnalyzeItem_WorkTable ? item->GetLinkedItemId() : -1;
            // Work table 8 linked to chart 7 yields 7, chart 7 yields 7 whatever its own link, and
            // a work table with link -1 yields its own id.
            const qint64 doomed = linked != -1 ? linked : item->GetId();
            // The pane lets go before the deletion: the widget leaves the frame while it still
            // exists, and with m_itemId at -1 SlotAnalyzeItemDeleted returns at once for the
            // signals that follow.
            ReleaseItemWidget();
            m_itemId = -1;
            UpdateLabel();
            UpdateSwapEnabled();
            if (CAnalyzeItemManager *manager = CAnalyzeItemManager::Installed())
                manager->DeleteAnalyzeItem(doomed);
        }
    }
    // Sent for an empty pane and after either answer: No keeps the item but still asks for the
    // pane to close.
    emit SignalClose(m_paneId);
}

void CAnalyzeItemViewer::on_m_pExpandViewB_clicked()
{
    m_expanded = !m_expanded;
    SetPaneIcon(m_form.m_pExpandViewB,
                m_expanded ? QStringLiteral("collapsewindow") : QStringLiteral("expandwindow"));
    emit SignalExpand(m_paneId, m_expanded);
}

void CAnalyzeItemViewer::on_m_pSwapB_clicked()
{
    const CAnalyzeItem *item = Item();
    if (!item)
        return;
    const qint64 linked = item->GetLinkedItemId();
    if (linked == -1 || linked == m_itemId)
        return;
    ShowItem(linked);
}

void CAnalyzeItemViewer::on_m_pExportB_clicked()
{
    CAnalyzeItem *item = Item();
    if (!item)
        return;
    // The text is taken before the file question, so the file holds the data as it was at the
    // click. An empty text ends the export without asking.
    const QString text = item->ExportData();
    if (text.isEmpty())
        return;
    SPromptFiles request;
    request.mode = PromptFile_Save;
    request.title = QStringLiteral("Export Data");
    request.filter = QStringLiteral("Export analyze data (*.*)");
    const QString path = FileQuestion::AskOne(item, request);
    if (path.isEmpty())
        return;
    // Written whole or not at all, in one encoding whatever the locale.
    const QByteArray bytes = text.toUtf8();
    QSaveFile file(path);
    // The length is compared in bytes, as UTF-8 can be longer than the text: one degree sign takes
    // two bytes. The target file changes only in commit(); if open or write fails, commit is not
    // reached.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return;
    // The item is looked up again because it may have been deleted while the file question was
    // open.
    Prompt::Critical(Item(), QStringLiteral("Export Data"),
                     QStringLiteral("Failed to open the selected file for writing"));
}

// ---- Manager signals ----

void CAnalyzeItemViewer::SlotAnalyzeItemNameChanged(qint64 itemId)
{
    if (itemId == m_itemId)
        UpdateLabel();
}

void CAnalyzeItemViewer::SlotAnalyzeItemDeleted(qint64 itemId)
{
    if (itemId != m_itemId || itemId == -1)
        return;
    // The widget is taken out while the item still exists; LoadItemWidget then finds no item and
    // sets the empty label.
    ReleaseItemWidget();
    m_itemId = -1;
    LoadItemWidget();
    m_form.m_pSwapB->setEnabled(false);
}

// ---- Drag and drop, double click ----

void CAnalyzeItemViewer::dragEnterEvent(QDragEnterEvent *event)
{
    const QByteArray bytes = DraggedBytes(event->mimeData());
    if (bytes.isEmpty())
        return;
    QVector<qint64> itemIds;
    // A payload of analysis items is settled here: one id is accepted, none or several are
    // refused, and it is not offered to the item on show. Other payloads are left to the item's
    // CanAcceptDrop.
    if (PayloadMarker(bytes) == kAnalysisItemsMarker) {
        if (DraggedAnalysisItems(bytes, itemIds) && itemIds.size() == 1)
            event->acceptProposedAction();
        return;
    }
    const CAnalyzeItem *item = Item();
    if (item && item->CanAcceptDrop(event->mimeData()))
        event->acceptProposedAction();
}

void CAnalyzeItemViewer::dropEvent(QDropEvent *event)
{
    const QByteArray bytes = DraggedBytes(event->mimeData());
    if (bytes.isEmpty())
        return;
    QVector<qint64> itemIds;
    if (PayloadMarker(bytes) == kAnalysisItemsMarker) {
        if (!DraggedAnalysisItems(bytes, itemIds) || itemIds.size() != 1)
            return;
        const qint64 itemId = itemIds.first();
        // Dropping the item already on show skips the reload, yet the event is accepted and
        // SignalAnalyzeItemLoaded is still sent.
        if (itemId != m_itemId)
            ShowItem(itemId);
        event->acceptProposedAction();
        emit SignalAnalyzeItemLoaded(m_paneId, itemId);
        return;
    }
    if (CAnalyzeItem *item = Item()) {
        item->DropMimeData(event->mimeData());
        event->acceptProposedAction();
    }
}

void CAnalyzeItemViewer::mouseDoubleClickEvent(QMouseEvent *event)
{
    QWidget::mouseDoubleClickEvent(event);
    emit SignalActivated(m_paneId);
}
