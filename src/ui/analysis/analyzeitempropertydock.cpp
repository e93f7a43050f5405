/*
 * Edits one analysis item at a time through three property packs: the item, the filter of its
 * chosen data source, and that source. m_itemId and m_sourceIndex say what is shown; rebuilding
 * turns the packs into tree rows with an editor each and records keys and rows in parallel lists
 * per pack kind. An editor reports a change with a cell of kind and row number, which is resolved
 * back to a pack and key. Changes signalled by the managers refresh the matching row or table
 * cells. m_refreshing is raised during programmatic updates so that their echoes are not taken for
 * edits.
 */
#include "ui/analysis/analyzeitempropertydock.h"

#include "analysis/analyzeitem.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/filters/datafilter.h"
#include "analysis/filters/datafilterlinks.h"
#include "analysis/filters/datafiltermanager.h"
#include "analysis/filters/fluxdatafilter.h"
#include "analysis/filters/forcedistributiondatafilter.h"
#include "analysis/filters/forceintegrationdatafilter.h"
#include "analysis/filters/planeintersectdatafilter.h"
#include "core/dataproperty.h"
#include "core/namelists.h"
#include "core/numbertext.h"
#include "core/selectableinterface.h"
#include "core/simulation.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "ui/dialogs/checklist.h"
#include "ui/dialogs/datasourcedialog.h"
#include "ui/runner/dialogrunner.h"
#include "ui/runner/standarddialogs.h"
#include "ui/widgets/propertyeditor.h"

#include <QAction>
#include <QCursor>
#include <QGridLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <limits>

namespace
{
// The data role that tells property cells (1) from group rows (0).
constexpr int kDockFramedCellRole = 14;
constexpr int kDockPropertyRowHeight = 26;
const QPointF kDockUnsetMinMax(999999.0, 999999.0);

QString DockPropertyName(const CDataProperty &property)
{
    return property.GetString(QStringLiteral("Name"), QString());
}

// Hidden data gets no row at all. That differs from IsVisible being false, where the row is built
// but hidden and can be shown later without a rebuild.
bool IsShownDockProperty(const CDataProperty &property)
{
    return !property.GetBool(QStringLiteral("IsHiddenData"), false);
}

// Stores a value the pack has no setter of its own for, as its setters do:
// the default removes the key and a change is announced.
template <typename Write>
void WriteDockPropertyValue(CDataPropertyPack &pack, const QString &key, Write write)
{
    // A key the pack lacks ends here, so GetProperty is never asked for a property that does not
    // exist.
    if (pack.IndexOfProperty(key) < 0)
        return;
    CDataProperty &property = pack.GetProperty(key);
    write(property);
    if (property.IsChanged())
        pack.OnPropertyParameterChanged(key, QStringLiteral("Value"));
}

// The default given is true, so ticking a box removes the stored key while unticking it stores
// false.
void SetDockPropertyBool(CDataPropertyPack &pack, const QString &key, bool value)
{
    WriteDockPropertyValue(pack, key,
                           [value](CDataProperty &p) { p.SetBool(QStringLiteral("Value"), value, true); });
}

QTreeWidget *MakeDockPropertyTree(QWidget *parent, const QString &name)
{
    auto *tree = new QTreeWidget(parent);
    tree->setObjectName(name);
    tree->setColumnCount(1);
    tree->setHeaderHidden(true);
    tree->setSelectionMode(QAbstractItemView::NoSelection);
    tree->setIndentation(5);
    // Each property row is as tall as its editor (a label over the field):
    // one height for all would squash them to the group rows' height.
    tree->setUniformRowHeights(false);
    tree->setFrameShape(QFrame::StyledPanel);
    return tree;
}

// What a row of the tree needs across: its indentation and its editor (or,
// for a group, its text).
int DockRowWidth(const QTreeWidget &tree, const QTreeWidgetItem &row)
{
    // A decorated root indents top-level rows by one step, and each ancestor adds another. With an
    // indentation of 5, a property inside a group has depth 2, so an editor 200 wide needs 2 * 5 +
    // 200 = 210.
    int depth = tree.rootIsDecorated() ? 1 : 0;
    for (const QTreeWidgetItem *parent = row.parent(); parent; parent = parent->parent())
        ++depth;
    int content = 0;
    if (const QWidget *editor = tree.itemWidget(const_cast<QTreeWidgetItem *>(&row), 0)) {
        content = editor->sizeHint().width();
    } else {
        // A group has no editor, so its text is measured, in the row's own font because group
        // names are bold. The margin on each side follows the one Qt's item views leave around
        // text.
        const int margin = tree.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &tree) + 1;
        content = QFontMetrics(row.font(0)).horizontalAdvance(row.text(0)) + 2 * margin;
    }
    return depth * tree.indentation() + content;
}

// The tree asks for the width of its widest row, collapsed groups and hidden
// rows among them, so that no editor is cut and the tree never scrolls
// sideways: the dock opens as wide as its form then needs.
void FitDockTreeToRows(QTreeWidget &tree)
{
    int widest = 0;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        widest = std::max(widest, DockRowWidth(tree, **it));
    // Room for the vertical scroll bar is kept even while it is not showing, so its appearance
    // cannot cut the editors. For a widest row of 210, a frame of 1 and a bar of 17, the minimum
    // width becomes 210 + 2 + 17 = 229.
    const int bar = std::max(tree.verticalScrollBar()->sizeHint().width(),
                             tree.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &tree));
    tree.setMinimumWidth(widest + 2 * tree.frameWidth() + bar);
}

QPushButton *MakeDockFlatButton(QWidget *parent, const QString &name, const QString &icon, const QString &toolTip)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setIcon(QIcon(icon));
    button->setToolTip(toolTip);
    return button;
}
} // namespace

// ---- CDelegate ----

CDelegate::CDelegate(QAbstractItemView *view, int rowHeight, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_view(view)
    , m_rowHeight(rowHeight)
{
}

// Draws the thin frame first and lets the base class paint the content over it. Save and restore
// keep the grey pen from leaking into that painting. Group rows carry 0 in the role and so get no
// frame.
void CDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    const QAbstractItemModel *model = m_view ? m_view->model() : index.model();
    if (model && model->data(index, kDockFramedCellRole) == QVariant(1)) {
        painter->setPen(QPen(QBrush(Qt::lightGray), 0.5));
        painter->drawRect(option.rect);
    }
    painter->restore();
    QStyledItemDelegate::paint(painter, option, index);
}

// The fixed height replaces the style's own and then acts as a floor: with 26 and an editor that
// asks for 44 the row gets 44, while a group row without an editor stays at 26. A row height of -1
// keeps the style's height.
QSize CDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (m_rowHeight != -1)
        size.setHeight(m_rowHeight);
    // A row never gets less than its editor asks for.
    if (const QWidget *editor = m_view ? m_view->indexWidget(index) : nullptr)
        size.setHeight(std::max(size.height(), editor->sizeHint().height()));
    return size;
}

// ---- Construction ----

CAnalyzeItemPropertyDock::CAnalyzeItemPropertyDock(QWidget *parent)
    : CDockWidget(parent)
{
    BuildForm();
    // A view does not take ownership of its delegate, so each tree is also passed as the parent
    // that will delete it.
    m_pDataTree->setItemDelegate(new CDelegate(m_pDataTree, kDockPropertyRowHeight, m_pDataTree));
    m_pItemTree->setItemDelegate(new CDelegate(m_pItemTree, kDockPropertyRowHeight, m_pItemTree));

    // Both managers are optional. Where one is not installed at construction, its signals stay
    // unconnected and the dock no longer follows changes made elsewhere to what that manager
    // holds.
    if (CAnalyzeItemManager *items = CAnalyzeItemManager::Installed()) {
        connect(items, &CAnalyzeItemManager::SignalAnalyzeItemDeleted, this,
                &CAnalyzeItemPropertyDock::SlotAnalyzeItemDeleted);
        connect(items, &CAnalyzeItemManager::SignalAnalyzeItemDataSourceCountChanged, this,
                &CAnalyzeItemPropertyDock::SlotAnalyzeItemDataSourceCountChanged);
        connect(items, &CAnalyzeItemManager::SignalAnalyzeItemPropertyParameterChanged, this,
                &CAnalyzeItemPropertyDock::SlotAnalyzeItemPropertyParameterChanged);
        connect(items, &CAnalyzeItemManager::SignalDataSourcePropertyParameterChanged, this,
                &CAnalyzeItemPropertyDock::SlotDataSourcePropertyParameterChanged);
    }
    // The registry is handed out through an interface, while the change signal belongs to the
    // concrete manager. A registry of another type fails the cast and is skipped.
    if (auto *filters = dynamic_cast<CDataFilterManager *>(GetDataFilterRegistry())) {
        connect(filters, &CDataFilterManager::SignalPropertyParameterChanged, this,
                &CAnalyzeItemPropertyDock::SlotFilterPropertyParameterChanged);
    }
    m_collapsedGroups.clear();
    m_pStackWidget->setCurrentIndex(0);
    // Also where no main window registers the dock (the analysis window).
    FitFormInScrollArea();
    // The dock starts hidden and without an item; SlotAnalyzeItemActivated shows it.
    hide();
}

CAnalyzeItemPropertyDock::~CAnalyzeItemPropertyDock() = default;

// Builds the widgets by hand: one stack page holding a Data tab (source table, its two buttons and
// the property tree) and a tab for the item's own properties, with the Close button below. The
// trees stay empty until Rebuild fills them.
void CAnalyzeItemPropertyDock::BuildForm()
{
    setObjectName(QStringLiteral("CAnalyzeItemPropertyDock"));
    resize(334, 655);
    setWindowTitle(tr("Properties"));
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);

    m_pDockContents = new QWidget(this);
    m_pDockContents->setObjectName(QStringLiteral("dockWidgetContents"));
    auto *gridLayout_6 = new QGridLayout(m_pDockContents);
    gridLayout_6->setObjectName(QStringLiteral("gridLayout_6"));
    gridLayout_6->setContentsMargins(0, 0, 0, 0);

    m_pStackWidget = new QStackedWidget(m_pDockContents);
    m_pStackWidget->setObjectName(QStringLiteral("m_pStackWidget"));
    m_pAnalyzeItemPage = new QWidget(m_pStackWidget);
    m_pAnalyzeItemPage->setObjectName(QStringLiteral("m_pAnalyzeItemPage"));
    auto *gridLayout = new QGridLayout(m_pAnalyzeItemPage);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(0, 0, 0, 0);

    m_pTabWidget = new QTabWidget(m_pAnalyzeItemPage);
    m_pTabWidget->setObjectName(QStringLiteral("m_pTabWidget"));
    m_pDataPage = new QWidget(m_pTabWidget);
    m_pDataPage->setObjectName(QStringLiteral("Data"));
    auto *gridLayout_2 = new QGridLayout(m_pDataPage);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    auto *gridLayout_3 = new QGridLayout();
    gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));

    m_pDataSourceTable = new QTableWidget(m_pDataPage);
    m_pDataSourceTable->setObjectName(QStringLiteral("m_pDataSourceTable"));
    m_pDataSourceTable->setColumnCount(3);
    m_pDataSourceTable->setHorizontalHeaderLabels({QString(), QString(), tr("Data Source")});
    m_pDataSourceTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pDataSourceTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pDataSourceTable->horizontalHeader()->setMinimumSectionSize(10);
    m_pDataSourceTable->horizontalHeader()->setDefaultSectionSize(20);
    m_pDataSourceTable->horizontalHeader()->setStretchLastSection(true);
    m_pDataSourceTable->verticalHeader()->setDefaultSectionSize(24);
    // The table spans four grid rows, which lets the two buttons stand beside it in rows 1 and 2.
    gridLayout_3->addWidget(m_pDataSourceTable, 0, 0, 4, 1);
    m_pAddDataB = MakeDockFlatButton(m_pDataPage, QStringLiteral("m_pAddDataB"),
                                     QStringLiteral(":/Icons/200-add.png"), tr("Add Data"));
    gridLayout_3->addWidget(m_pAddDataB, 1, 1);
    m_pRemoveDataB = MakeDockFlatButton(m_pDataPage, QStringLiteral("m_pRemoveDataB"),
                                        QStringLiteral(":/Icons/201-minus.png"), tr("Remove Data"));
    gridLayout_3->addWidget(m_pRemoveDataB, 2, 1);
    gridLayout_2->addLayout(gridLayout_3, 0, 0);

    m_pDataTree = MakeDockPropertyTree(m_pDataPage, QStringLiteral("m_pDataTree"));
    m_pDataTree->setRootIsDecorated(true);
    gridLayout_2->addWidget(m_pDataTree, 1, 0);
    gridLayout_2->setRowStretch(1, 1);
    m_pTabWidget->addTab(m_pDataPage, QIcon(QStringLiteral(":/images/log.png")), tr("Data"));

    m_pAnalyzeItemTab = new QWidget(m_pTabWidget);
    m_pAnalyzeItemTab->setObjectName(QStringLiteral("m_pAnalyzeItemTab"));
    auto *gridLayout_4 = new QGridLayout(m_pAnalyzeItemTab);
    gridLayout_4->setObjectName(QStringLiteral("gridLayout_4"));
    m_pItemTree = MakeDockPropertyTree(m_pAnalyzeItemTab, QStringLiteral("m_pItemTree"));
    gridLayout_4->addWidget(m_pItemTree, 0, 0);
    m_pTabWidget->addTab(m_pAnalyzeItemTab, tr("Graphics"));
    m_pTabWidget->setCurrentIndex(1);

    gridLayout->addWidget(m_pTabWidget, 0, 0);
    m_pStackWidget->addWidget(m_pAnalyzeItemPage);
    m_pStackWidget->setCurrentIndex(0);
    gridLayout_6->addWidget(m_pStackWidget, 0, 0);

    auto *gridLayout_5 = new QGridLayout();
    gridLayout_5->setObjectName(QStringLiteral("gridLayout_5"));
    gridLayout_5->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
    m_pCloseB = new QPushButton(tr("Close"), m_pDockContents);
    m_pCloseB->setObjectName(QStringLiteral("m_pCloseB"));
    gridLayout_5->addWidget(m_pCloseB, 0, 1);
    gridLayout_5->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    gridLayout_6->addLayout(gridLayout_5, 1, 0);
    setWidget(m_pDockContents);

    connect(m_pCloseB, &QPushButton::clicked, this, &CAnalyzeItemPropertyDock::on_m_pCloseB_clicked);
    connect(m_pAddDataB, &QPushButton::clicked, this, &CAnalyzeItemPropertyDock::on_m_pAddDataB_clicked);
    connect(m_pRemoveDataB, &QPushButton::clicked, this, &CAnalyzeItemPropertyDock::on_m_pRemoveDataB_clicked);
    connect(m_pDataSourceTable, &QTableWidget::itemSelectionChanged, this,
            &CAnalyzeItemPropertyDock::on_m_pDataSourceTable_itemSelectionChanged);
    // This signal also fires when code sets a cell's text, icon or colour, not just when a user
    // types. Code that writes to the table therefore has to raise m_refreshing, or the handler
    // would treat its own updates as a rename.
    connect(m_pDataSourceTable, &QTableWidget::itemChanged, this,
            &CAnalyzeItemPropertyDock::on_m_pDataSourceTable_itemChanged);
    connect(m_pDataSourceTable, &QTableWidget::itemClicked, this,
            &CAnalyzeItemPropertyDock::on_m_pDataSourceTable_itemClicked);
}

// ---- Lookups ----

CAnalyzeItem *CAnalyzeItemPropertyDock::CurrentItem() const
{
    // The item is looked up by id on each call, never cached, because it can be deleted at any
    // time, even while a dialog of this dock is open. An id of -1 means nothing is shown.
    const CAnalyzeItemManager *items = CAnalyzeItemManager::Installed();
    return items && m_itemId >= 0 ? items->GetAnalyzeItem(m_itemId) : nullptr;
}

CDataFilter *CAnalyzeItemPropertyDock::SourceFilter(const CAnalyzeItem &item, qint64 index) const
{
    // The range check lets callers pass -1 for no source, or a table row that has outlived its
    // source, and get null.
    if (index < 0 || index >= item.GetDataSourceCount())
        return nullptr;
    return AnalysisFilterById(item.GetDataSourceFilterId(index));
}

// The filter and source packs depend on m_sourceIndex, so the result holds only for the current
// choice and should be fetched anew for each edit. The source is returned as a reference into the
// item: the CDataSource objects built elsewhere in this class are local copies, and a write to one
// of those would not reach the item.
CDataPropertyPack *CAnalyzeItemPropertyDock::Pack(int kind)
{
    CAnalyzeItem *item = CurrentItem();
    if (!item)
        return nullptr;
    switch (kind) {
    case Kind_Item:
        return item;
    case Kind_Filter:
        return SourceFilter(*item, m_sourceIndex);
    case Kind_Source:
        if (m_sourceIndex < 0 || m_sourceIndex >= item->GetDataSourceCount())
            return nullptr;
        return &item->GetDataSourceRef(int(m_sourceIndex));
    default:
        return nullptr;
    }
}

// Any kind other than filter or source falls through to the item's lists, so a kind from outside
// must be range-checked first, as ResolveCell does.
const QStringList &CAnalyzeItemPropertyDock::Keys(int kind) const
{
    if (kind == Kind_Filter)
        return m_filterKeys;
    if (kind == Kind_Source)
        return m_sourceKeys;
    return m_itemKeys;
}

QStringList &CAnalyzeItemPropertyDock::Keys(int kind)
{
    // Reuses the const version's choice of list. Casting const away is valid here because this
    // object, and so the list in it, is not const.
    return const_cast<QStringList &>(static_cast<const CAnalyzeItemPropertyDock *>(this)->Keys(kind));
}

const QVector<QTreeWidgetItem *> &CAnalyzeItemPropertyDock::Rows(int kind) const
{
    if (kind == Kind_Filter)
        return m_filterRows;
    if (kind == Kind_Source)
        return m_sourceRows;
    return m_itemRows;
}

QVector<QTreeWidgetItem *> &CAnalyzeItemPropertyDock::Rows(int kind)
{
    return const_cast<QVector<QTreeWidgetItem *> &>(static_cast<const CAnalyzeItemPropertyDock *>(this)->Rows(kind));
}

QTreeWidgetItem *CAnalyzeItemPropertyDock::FindPropertyRow(int kind, const QString &key) const
{
    // Keys and rows are parallel, so the position of a key is the position of its row. Should two
    // properties share a name, the first one is found.
    const int index = Keys(kind).indexOf(key);
    return index >= 0 && index < Rows(kind).size() ? Rows(kind).at(index) : nullptr;
}

CCustomDataWidget *CAnalyzeItemPropertyDock::FindPropertyEditor(int kind, const QString &key) const
{
    QTreeWidgetItem *row = FindPropertyRow(kind, key);
    // The filter and the source share the data tree; just the item has a tree of its own.
    QTreeWidget *tree = kind == Kind_Item ? m_pItemTree : m_pDataTree;
    return row ? qobject_cast<CCustomDataWidget *>(tree->itemWidget(row, 0)) : nullptr;
}

// Turns the cell an editor was given back into what it edits: x is the pack kind and y the
// position in that kind's key list, so (Kind_Source, 2) means the third source property. It fails
// for a kind or row out of range, for a property without a name and when the pack is gone. Callers
// may use key and pack only after a true result.
bool CAnalyzeItemPropertyDock::ResolveCell(const QPoint &cell, QString &key, CDataPropertyPack *&pack)
{
    if (cell.x() < Kind_Item || cell.x() > Kind_Source)
        return false;
    const QStringList &keys = Keys(cell.x());
    if (cell.y() < 0 || cell.y() >= keys.size())
        return false;
    key = keys.at(cell.y());
    if (key.isEmpty())
        return false;
    pack = Pack(cell.x());
    return pack != nullptr;
}

// ---- Showing and hiding ----

void CAnalyzeItemPropertyDock::CloseDock()
{
    // A pick a filter of this dock asked for ends with the dock. A dock that
    // shows nothing has none to end, and must not cancel another's pick or
    // the view's mouse mode: the window closes every dock on each change of
    // the active pane.
    if (m_itemId != -1)
        emit SignalMouseClickReceiver(nullptr);
    // Clearing the id also lets the same item be opened again, since SlotAnalyzeItemActivated
    // ignores the id that is already shown.
    m_itemId = -1;
    hide();
}

void CAnalyzeItemPropertyDock::on_m_pCloseB_clicked()
{
    // As CloseDock: a pick left waiting would let the next click in a view
    // change a setting the user no longer sees.
    CloseDock();
}

void CAnalyzeItemPropertyDock::SlotAnalyzeItemActivated(qlonglong id)
{
    const CAnalyzeItemManager *items = CAnalyzeItemManager::Installed();
    // Activating the item already shown changes nothing, so its chosen source is kept; an unknown
    // id leaves the dock as it is.
    if (id == m_itemId || !items || !items->GetAnalyzeItem(id))
        return;
    emit SignalCloseExcept(this);
    show();
    // The id has to be in place before Rebuild, which finds the item through CurrentItem.
    m_itemId = id;
    Rebuild();
}

void CAnalyzeItemPropertyDock::SlotRefreshAll()
{
    // A hidden dock skips the work; activating an item rebuilds the form anyway.
    if (isVisible())
        Rebuild();
}

void CAnalyzeItemPropertyDock::HideSourceControls()
{
    // Both ids are cleared before the rebuilds at the end. Those then find no item and leave the
    // trees, key lists and row lists empty, so no editor of the former item remains.
    m_itemId = -1;
    m_sourceIndex = -1;
    m_pDataSourceTable->hide();
    m_pAddDataB->hide();
    m_pRemoveDataB->hide();
    hide();
    RebuildDataTree();
    RebuildItemTree();
}

void CAnalyzeItemPropertyDock::SlotAnalyzeItemDeleted(qlonglong id)
{
    // While nothing is shown m_itemId is -1, so an id of -1 would match it; the second test rules
    // that out.
    if (id != m_itemId || id < 0)
        return;
    HideSourceControls();
}

// ---- Rebuilding ----

void CAnalyzeItemPropertyDock::Rebuild()
{
    CAnalyzeItem *item = CurrentItem();
    if (!item) {
        HideSourceControls();
        return;
    }
    // Stays raised for the whole rebuild. The helpers called below put back the value they found,
    // so they do not lower it early.
    m_refreshing = true;
    const bool single = item->IsSingleDataSource();
    const bool fixed = item->HasFixedDataSources();
    m_pDataSourceTable->setHidden(single);
    // A single-source item hides the table and both buttons, and a fixed set of sources hides just
    // the buttons. An item that supports no filter types loses Add but can still have Remove.
    m_pAddDataB->setHidden(item->GetSupportedDataFilterTypes().isEmpty() || single || fixed);
    m_pRemoveDataB->setHidden(single || fixed);

    FillDataSourceTable();

    const qint64 viewKind = GetAnalyzeItemViewKind(item->GetType());
    const int itemTab = m_pTabWidget->indexOf(m_pAnalyzeItemTab);
    m_pTabWidget->setTabText(itemTab, GetAnalyzeViewKindNames().value(int(viewKind)));
    m_pTabWidget->setTabIcon(itemTab, GetAnalyzeViewKindIcon(viewKind));

    // A full rebuild returns to the first source, or to -1 when there is none.
    m_sourceIndex = item->GetDataSourceCount() > 0 ? 0 : -1;
    RebuildDataTree();
    RebuildItemTree();
    m_refreshing = false;
}

void CAnalyzeItemPropertyDock::SetVisibleIcon(QTableWidgetItem *cell, bool visible) const
{
    cell->setIcon(QIcon(visible ? QStringLiteral(":/Icons/visible.png") : QStringLiteral(":/Icons/novisible.ico")));
}

void CAnalyzeItemPropertyDock::FillDataSourceTable()
{
    // The earlier value is saved and put back, not simply cleared, because this also runs inside
    // callers that have raised the flag themselves.
    const bool wasRefreshing = m_refreshing;
    m_refreshing = true;
    const CAnalyzeItem *item = CurrentItem();
    const int count = item ? int(item->GetDataSourceCount()) : 0;
    m_pDataSourceTable->clearContents();
    m_pDataSourceTable->setRowCount(count);
    for (int row = 0; row < count; ++row) {
        const CDataSource source = item->GetDataSource(row);
        // A source whose filter cannot be found still gets its row, named "-" and with a closed
        // eye. Leaving it out would shift the later rows, and the handlers use the table row
        // directly as the source index.
        const CDataFilter *filter = SourceFilter(*item, row);
        const bool viewDisplay = filter && filter->SupportsVisibility();

        auto *swatch = new QTableWidgetItem();
        swatch->setBackground(source.GetPropertyColor(QStringLiteral("Color"), QColor(Qt::black)));
        swatch->setFlags(Qt::ItemIsEnabled);
        m_pDataSourceTable->setItem(row, 0, swatch);

        auto *visible = new QTableWidgetItem();
        SetVisibleIcon(visible, viewDisplay && filter->GetPropertyBool(QStringLiteral("IsVisible"), true));
        visible->setFlags(viewDisplay ? Qt::ItemIsEnabled : Qt::NoItemFlags);
        m_pDataSourceTable->setItem(row, 1, visible);

        auto *name = new QTableWidgetItem(filter ? filter->GetDisplayName() : QStringLiteral("-"));
        // The name is the one selectable cell of a row. Selecting a row therefore gives exactly
        // one selected item, which the selection handler and the remove button test for.
        name->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
        m_pDataSourceTable->setItem(row, 2, name);
    }
    m_refreshing = wasRefreshing;
}

void CAnalyzeItemPropertyDock::SelectSourceRow(int row)
{
    const bool wasRefreshing = m_refreshing;
    m_refreshing = true;
    m_pDataSourceTable->clearSelection();
    // Column 2 is used because the other cells cannot be selected. A row out of range, such as -1
    // for an empty table, leaves the selection cleared. Callers rebuild the data tree themselves,
    // since the flag silences the selection handler.
    if (row >= 0 && row < m_pDataSourceTable->rowCount())
        m_pDataSourceTable->setCurrentCell(row, 2);
    m_refreshing = wasRefreshing;
}

void CAnalyzeItemPropertyDock::RecordCollapsedGroups(QTreeWidget *tree)
{
    // Groups are remembered by their text in one list for both trees, so a group folded in one
    // item is folded in the next that has a group of that name. Names absent from the tree keep
    // their state. Rows without children are properties without a category and are passed over.
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = tree->topLevelItem(i);
        if (row->childCount() == 0)
            continue;
        const QString text = row->text(0);
        if (row->isExpanded())
            m_collapsedGroups.removeAll(text);
        else if (!m_collapsedGroups.contains(text))
            m_collapsedGroups.append(text);
    }
}

void CAnalyzeItemPropertyDock::RestoreCollapsedGroups(QTreeWidget *tree)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = tree->topLevelItem(i);
        // A group never seen before is not in the list and opens expanded. This has to run after
        // the rows have been added, since clearing the tree loses their state.
        row->setExpanded(!m_collapsedGroups.contains(row->text(0)));
    }
}

void CAnalyzeItemPropertyDock::AddPackRows(QTreeWidget *tree, int kind, const CDataPropertyPack &pack)
{
    QStringList &keys = Keys(kind);
    QVector<QTreeWidgetItem *> &rows = Rows(kind);
    keys.clear();
    rows.clear();

    // Categories are collected first, in order of appearance, so that scattered properties come
    // together. A pack whose properties have the categories A, B, A gives group A with the first
    // and third and then group B with the second. Row numbers follow this order, not the pack's.
    QStringList categories;
    for (const CDataProperty &property : pack.GetProperties()) {
        const QString category = property.GetString(QStringLiteral("Category"), QString());
        if (IsShownDockProperty(property) && !categories.contains(category))
            categories.append(category);
    }
    for (const QString &category : qAsConst(categories)) {
        QTreeWidgetItem *group = nullptr;
        // Properties with an empty category get no group and become top-level rows.
        if (!category.isEmpty()) {
            group = new QTreeWidgetItem(tree, QStringList(category));
            QFont font = group->font(0);
            font.setWeight(QFont::Bold);
            group->setFont(0, font);
            group->setFlags(Qt::ItemIsEnabled);
            group->setData(0, kDockFramedCellRole, 0);
        }
        for (const CDataProperty &property : pack.GetProperties()) {
            if (!IsShownDockProperty(property)
                || property.GetString(QStringLiteral("Category"), QString()) != category)
                continue;
            QTreeWidgetItem *row = group ? new QTreeWidgetItem(group) : new QTreeWidgetItem(tree);
            row->setData(0, kDockFramedCellRole, 1);
            row->setFlags(Qt::ItemIsEnabled);

            auto *editor = new CCustomDataWidget();
            // The row's number is taken before it is appended below, so rows.size() is exactly the
            // index it will have: the first editor gets 0, the next 1. Appending earlier would
            // make each editor address its neighbour's property.
            editor->SetCell(QPoint(kind, rows.size()));
            // The property is loaded before the signals are connected, so filling the editor
            // cannot reach the edit slots.
            editor->AddProperty(property);
            connect(editor, &CCustomDataWidget::SignalFontChanged, this, &CAnalyzeItemPropertyDock::SlotFontChanged);
            connect(editor, &CCustomDataWidget::SignalColorChanged, this,
                    &CAnalyzeItemPropertyDock::SlotColorChanged);
            connect(editor, &CCustomDataWidget::SignalTextChanged, this, &CAnalyzeItemPropertyDock::SlotTextChanged);
            connect(editor, &CCustomDataWidget::SignalComboBoxChanged, this,
                    &CAnalyzeItemPropertyDock::SlotIntChanged);
            connect(editor, &CCustomDataWidget::SignalSpinBoxChanged, this, &CAnalyzeItemPropertyDock::SlotIntChanged);
            connect(editor, &CCustomDataWidget::SignalSliderChanged, this,
                    &CAnalyzeItemPropertyDock::SlotDoubleChanged);
            connect(editor, &CCustomDataWidget::SignalMinMaxChanged, this,
                    &CAnalyzeItemPropertyDock::SlotQPointFChanged);
            connect(editor, &CCustomDataWidget::SignalCheckboxChanged, this,
                    &CAnalyzeItemPropertyDock::SlotCheckboxChanged);
            connect(editor, &CCustomDataWidget::SignalButtonPressed, this,
                    &CAnalyzeItemPropertyDock::SlotButtonPressed);
            // The tree takes ownership of the editor, which is why it is created without a parent.
            // Clearing the tree deletes it along with its row.
            tree->setItemWidget(row, 0, editor);

            rows.append(row);
            // Added in step with the row, also for a hidden one. Skipping a hidden property would
            // break the numbering and leave RefreshRow no row to show later.
            keys.append(DockPropertyName(property));
            row->setHidden(!property.GetBool(QStringLiteral("IsVisible"), true));
        }
    }
}

void CAnalyzeItemPropertyDock::RebuildDataTree()
{
    const bool wasRefreshing = m_refreshing;
    m_refreshing = true;
    // The folded state must be read before the clear, which deletes the group rows.
    RecordCollapsedGroups(m_pDataTree);
    m_pDataTree->clear();
    // These are emptied here as well as in AddPackRows, which is not reached when there is no
    // source or no filter. They would otherwise keep pointers to rows that the clear has deleted.
    m_filterKeys.clear();
    m_filterRows.clear();
    m_sourceKeys.clear();
    m_sourceRows.clear();

    CAnalyzeItem *item = CurrentItem();
    const qint64 count = item ? item->GetDataSourceCount() : 0;
    if (count > 0) {
        // Brings the index into range after sources have come or gone: with two sources, -1
        // becomes 0 and 5 becomes 1. With none, the index is left alone and the tree stays empty.
        if (m_sourceIndex < 0)
            m_sourceIndex = 0;
        if (m_sourceIndex >= count)
            m_sourceIndex = count - 1;
        const CDataSource source = item->GetDataSource(int(m_sourceIndex));
        if (CDataFilter *filter = SourceFilter(*item, m_sourceIndex)) {
            // Choice lists may depend on what changed since the last showing.
            filter->RefreshPropertyChoices();
            AddPackRows(m_pDataTree, Kind_Filter, *filter);
            // Each call makes its own groups, so a category found in both the filter and the
            // source appears twice, the filter's first.
            AddPackRows(m_pDataTree, Kind_Source, source);
        }
    }
    RestoreCollapsedGroups(m_pDataTree);
    FitDockTreeToRows(*m_pDataTree);
    m_refreshing = wasRefreshing;
}

void CAnalyzeItemPropertyDock::RebuildItemTree()
{
    const bool wasRefreshing = m_refreshing;
    m_refreshing = true;
    // Follows the order of RebuildDataTree: record the folding, clear the tree and its lists, add
    // the rows, restore the folding, then fit the width.
    RecordCollapsedGroups(m_pItemTree);
    m_pItemTree->clear();
    m_itemKeys.clear();
    m_itemRows.clear();
    if (const CAnalyzeItem *item = CurrentItem())
        AddPackRows(m_pItemTree, Kind_Item, *item);
    RestoreCollapsedGroups(m_pItemTree);
    FitDockTreeToRows(*m_pItemTree);
    m_refreshing = wasRefreshing;
}

// ---- Changes reported by the packs' owners ----

void CAnalyzeItemPropertyDock::RefreshRow(int kind, const QString &key, const CDataPropertyPack &pack,
                                          const QString &parameter)
{
    QTreeWidgetItem *row = FindPropertyRow(kind, key);
    if (!row)
        return;
    const CDataProperty property = pack.GetPropertyConst(key);
    CCustomDataWidget *editor = FindPropertyEditor(kind, key);
    const bool wasRefreshing = m_refreshing;
    // A row that disappears needs no new values. One that appears goes on to the refresh below, so
    // that its editor shows the current state.
    if (parameter == QLatin1String("IsVisible")) {
        const bool visible = property.GetBool(QStringLiteral("IsVisible"), true);
        row->setHidden(!visible);
        if (!visible || !editor)
            return;
    }
    if (!editor)
        return;
    // The editors echo a refresh through their edit signals.
    m_refreshing = true;
    editor->RefreshValues(property);
    m_refreshing = wasRefreshing;
    // A new value (a choice, a font) may need more width.
    FitDockTreeToRows(*(kind == Kind_Item ? m_pItemTree : m_pDataTree));
}

void CAnalyzeItemPropertyDock::SlotAnalyzeItemDataSourceCountChanged(qlonglong id)
{
    if (id != m_itemId || id < 0)
        return;
    const CAnalyzeItem *item = CurrentItem();
    const qint64 n = item ? item->GetDataSourceCount() : 0;
    // The old row count has to be read before the table is refilled, because comparing it with the
    // new source count tells whether sources were added or removed.
    const qint64 r = m_pDataSourceTable->rowCount();
    const qint64 c = m_sourceIndex;
    // The choice is counted from one, with 0 for none. Growth from 3 to 4 gives 4, so the new last
    // source is chosen. After a removal that leaves 2, index 2 gives min(2, 2) = 2, which is index
    // 1; index 1 gives 1, which is index 0; and index 0 is raised from 0 to 1 and stays index 0.
    // With no sources left the result is 0, so the index becomes -1.
    const qint64 s = n > r ? n : std::max<qint64>(n > 0 ? 1 : 0, std::min(n, c));
    m_sourceIndex = s - 1;
    const bool wasRefreshing = m_refreshing;
    m_refreshing = true;
    FillDataSourceTable();
    SelectSourceRow(int(s - 1));
    m_refreshing = wasRefreshing;
    RebuildDataTree();
}

void CAnalyzeItemPropertyDock::SlotAnalyzeItemPropertyParameterChanged(qlonglong id, const QString &key,
                                                                       const QString &parameter)
{
    // An edit made in this dock also comes back here once the manager signals it. It refreshes its
    // own editor with the flag raised, so the round ends there. Keys without a row are ignored.
    if (m_refreshing || id != m_itemId || !m_itemKeys.contains(key))
        return;
    if (const CAnalyzeItem *item = CurrentItem())
        RefreshRow(Kind_Item, key, *item, parameter);
}

void CAnalyzeItemPropertyDock::SlotDataSourcePropertyParameterChanged(qlonglong id, qlonglong index,
                                                                      const QString &key, const QString &parameter)
{
    // Just the chosen source has rows in the tree; changes to the item's other sources are
    // dropped.
    if (m_refreshing || id != m_itemId || index != m_sourceIndex || !m_sourceKeys.contains(key))
        return;
    const CAnalyzeItem *item = CurrentItem();
    if (!item || index < 0 || index >= item->GetDataSourceCount())
        return;
    const CDataSource source = item->GetDataSource(int(index));
    RefreshRow(Kind_Source, key, source, parameter);
}

void CAnalyzeItemPropertyDock::SlotFilterPropertyParameterChanged(qlonglong filterId, const QString &key,
                                                                  const QString &parameter)
{
    if (m_refreshing)
        return;
    CAnalyzeItem *item = CurrentItem();
    if (!item)
        return;
    // These three show in the source table, where several rows may use the same filter. All
    // matching rows are updated, whichever source is chosen.
    if (key == QLatin1String("IsVisible") || key == QLatin1String("Name") || key == QLatin1String("Color")) {
        const CDataFilter *filter = AnalysisFilterById(filterId);
        if (!filter)
            return;
        const bool visible = filter->GetPropertyBool(QStringLiteral("IsVisible"), true);
        const QString name = filter->GetDisplayName();
        const QColor color = filter->GetPropertyColor(QStringLiteral("Color"), QColor(Qt::black));
        const bool viewDisplay = filter->SupportsVisibility();
        m_refreshing = true;
        // The table can be out of step with the item between a change of the source count and the
        // refill, so the loop stays within the shorter of the two.
        const qint64 rows = std::min<qint64>(item->GetDataSourceCount(), m_pDataSourceTable->rowCount());
        for (int i = 0; i < rows; ++i) {
            if (item->GetDataSourceFilterId(i) != filterId)
                continue;
            // The source carries its own copy of the filter's name, which has to follow. Writing
            // through the reference changes the item's source and not a copy.
            item->GetDataSourceRef(i).SetString(QStringLiteral("Name"), name, QString());
            if (QTableWidgetItem *swatch = m_pDataSourceTable->item(i, 0))
                swatch->setBackground(color);
            if (QTableWidgetItem *eye = m_pDataSourceTable->item(i, 1))
                SetVisibleIcon(eye, viewDisplay && visible);
            if (QTableWidgetItem *text = m_pDataSourceTable->item(i, 2))
                text->setText(name);
        }
        // The flag was down on entry, or the first test would have returned, so plain false
        // restores it.
        m_refreshing = false;
        return;
    }
    // For other properties the filter matters only if it belongs to the chosen source, because the
    // tree shows no other filter.
    if (filterId != item->GetDataSourceFilterId(m_sourceIndex) || !m_filterKeys.contains(key))
        return;
    if (const CDataFilter *filter = SourceFilter(*item, m_sourceIndex))
        RefreshRow(Kind_Filter, key, *filter, parameter);
}

// ---- Editor slots ----

void CAnalyzeItemPropertyDock::SlotFontChanged(QPoint cell, QFont font)
{
    QString key;
    CDataPropertyPack *pack = nullptr;
    // The value slots share this opening: the flag drops echoes from a refresh, and ResolveCell
    // drops edits whose item, source or property is gone.
    if (m_refreshing || !ResolveCell(cell, key, pack))
        return;
    WriteDockPropertyValue(*pack, key,
                           [&font](CDataProperty &p) { p.SetFont(QStringLiteral("Value"), font, QFont()); });
}

void CAnalyzeItemPropertyDock::SlotColorChanged(QPoint cell, QColor color)
{
    QString key;
    CDataPropertyPack *pack = nullptr;
    if (m_refreshing || !ResolveCell(cell, key, pack))
        return;
    pack->SetPropertyColor(key, color);
}

void CAnalyzeItemPropertyDock::SlotTextChanged(QPoint cell, QString text)
{
    QString key;
    CDataPropertyPack *pack = nullptr;
    if (m_refreshing || !ResolveCell(cell, key, pack))
        return;
    // The code is the number mode of the editor's own check: the two agree
    // on what a property takes.
    const qint64 code = pack->GetPropertyConst(key).GetInt64(QStringLiteral("Validator"), 0);
    // The bounds span the whole range of a double, so the check concerns the form of the number
    // and not its size. Empty text skips it, which lets a field be cleared, and so does a code of
    // 0. A refused text leaves the stored value as it was.
    const double largest = std::numeric_limits<double>::max();
    if (!text.isEmpty() && code != 0 && !ValidateNumberText(text, int(code), -largest, largest))
        return;
    pack->SetPropertyValue(key, text);
}

// Serves both combo boxes and spin boxes, which report a whole number in the same way.
void CAnalyzeItemPropertyDock::SlotIntChanged(QPoint cell, qlonglong value)
{
    QString key;
    CDataPropertyPack *pack = nullptr;
    if (m_refreshing || !ResolveCell(cell, key, pack))
        return;
    pack->SetPropertyInt(key, value);
}

void CAnalyzeItemPropertyDock::SlotDoubleChanged(QPoint cell, double value)
{
    QString key;
    CDataPropertyPack *pack = nullptr;
    if (m_refreshing || !ResolveCell(cell, key, pack))
        return;
    pack->SetPropertyDouble(key, value);
}

void CAnalyzeItemPropertyDock::SlotQPointFChanged(QPoint cell, QPointF value)
{
    QString key;
    CDataPropertyPack *pack = nullptr;
    // A refreshed range editor reports its own, rounded values back: taking
    // them would overwrite what was just stored.
    if (m_refreshing || !ResolveCell(cell, key, pack))
        return;
    // 999999 stands for the side the editor did not change.
    const QPointF stored = pack->GetPropertyPointF(key, kDockUnsetMinMax);
    // Fills the untouched side from the stored range. With (0, 5) stored, an editor that changes
    // the lower end to 2 sends (2, 999999), and (2, 5) is written. If nothing is stored, the
    // fallback is the marker itself and the untouched side remains 999999.
    if (value.x() == kDockUnsetMinMax.x())
        value.setX(stored.x());
    if (value.y() == kDockUnsetMinMax.y())
        value.setY(stored.y());
    pack->SetPropertyPointF(key, value);
}

void CAnalyzeItemPropertyDock::SlotCheckboxChanged(QPoint cell, bool checked)
{
    QString key;
    CDataPropertyPack *pack = nullptr;
    if (m_refreshing || !ResolveCell(cell, key, pack))
        return;
    SetDockPropertyBool(*pack, key, checked);
}

void CAnalyzeItemPropertyDock::SlotButtonPressed(QPoint cell)
{
    QString key;
    CDataPropertyPack *pack = nullptr;
    // A press carries no value, so there is no refreshed value to mistake for an edit and the flag
    // is not tested here.
    if (!ResolveCell(cell, key, pack))
        return;
    pack->OnPropertyButtonClicked(key);
}

// ---- The data-source table ----

void CAnalyzeItemPropertyDock::on_m_pDataSourceTable_itemSelectionChanged()
{
    if (m_refreshing)
        return;
    // Sent before the other checks, so a waiting pick ends even when the selection has just become
    // empty.
    emit SignalMouseClickReceiver(nullptr);
    const CAnalyzeItem *item = CurrentItem();
    const QList<QTableWidgetItem *> selected = m_pDataSourceTable->selectedItems();
    if (!item || selected.size() != 1)
        return;
    // Keeps the index within the item's sources when the table still has a row too many: row 2
    // with two sources left becomes 1.
    m_sourceIndex = std::min<qint64>(selected.first()->row(), item->GetDataSourceCount() - 1);
    RebuildDataTree();
}

void CAnalyzeItemPropertyDock::on_m_pDataSourceTable_itemChanged(QTableWidgetItem *cell)
{
    if (m_refreshing || !cell || cell->column() != 2)
        return;
    const CAnalyzeItem *item = CurrentItem();
    if (!item)
        return;
    CDataFilter *filter = SourceFilter(*item, cell->row());
    // Unchanged text is not written. A real rename goes to the filter, and its change signal then
    // updates the other table rows that use the same filter.
    if (filter && cell->text() != filter->GetDisplayName())
        filter->SetPropertyValue(QStringLiteral("Name"), cell->text());
}

void CAnalyzeItemPropertyDock::on_m_pDataSourceTable_itemClicked(QTableWidgetItem *cell)
{
    const CAnalyzeItem *item = CurrentItem();
    if (!cell || !item)
        return;
    const int row = cell->row();
    CDataFilter *filter = SourceFilter(*item, row);
    if (!filter)
        return;
    // Taken before the colour dialog opens, because the pointer may be dangling by the time it
    // closes.
    const qint64 filterId = filter->GetId();
    if (cell->column() == 0) {
        const QColor initial = filter->GetPropertyColor(QStringLiteral("Color"), QColor(Qt::black));
        const QColor chosen = StandardDialogs::AskColor(initial, this, tr("Color"));
        // The dialog ran an event loop: the filter may be gone.
        filter = AnalysisFilterById(filterId);
        // An invalid colour means that the dialog was cancelled.
        if (!chosen.isValid() || !filter)
            return;
        filter->SetPropertyColor(QStringLiteral("Color"), chosen);
        // The cell is looked up again by row, since the table may have been refilled while the
        // dialog was open and the clicked cell deleted.
        if (QTableWidgetItem *swatch = m_pDataSourceTable->item(row, 0))
            swatch->setBackground(chosen);
    } else if (cell->column() == 1 && filter->SupportsVisibility()) {
        // An unset property counts as visible, so the first click on such a filter hides it.
        const bool visible = !filter->GetPropertyBool(QStringLiteral("IsVisible"), true);
        SetDockPropertyBool(*filter, QStringLiteral("IsVisible"), visible);
        if (QTableWidgetItem *eye = m_pDataSourceTable->item(row, 1))
            SetVisibleIcon(eye, visible);
    }
}

// ---- Adding and removing data ----

void CAnalyzeItemPropertyDock::on_m_pAddDataB_clicked()
{
    CAnalyzeItem *item = CurrentItem();
    if (!item)
        return;
    const qint64 viewerId = CWidgetManager::Instance()->GetActiveViewerId();
    const CSimulationManager *simulations = CSimulationManager::Instance();
    // New data is tied to the active viewer and its active simulation. If either is lacking the id
    // is -1, and the button does nothing.
    const qint64 simulationId = viewerId >= 0 && simulations ? simulations->GetActiveSimulationId(viewerId) : -1;
    if (viewerId < 0 || simulationId < 0)
        return;

    const QStringList names = GetDataFilterTypeNames();
    QMenu menu(this);
    for (const qint64 type : item->GetSupportedDataFilterTypes()) {
        QAction *action = menu.addAction(names.value(int(type)));
        // The type travels with the action, so the choice depends on neither its label nor its
        // place in the menu.
        action->setData(type);
    }
    const QAction *chosen = DialogRunner::Popup(menu, QCursor::pos());
    if (!chosen)
        return;
    const int type = chosen->data().toInt();
    // There are two ways to add data: coordinate lines and tables collect from selectables that
    // already exist, while the other four create a fresh filter and ask which of its data to use.
    switch (type) {
    case DataFilter_CoordinateLine:
    case DataFilter_Tabular:
        AddDataFromSelectables(*item, type, viewerId, simulationId);
        break;
    case DataFilter_PlaneIntersect:
    case DataFilter_Flux:
    case DataFilter_ForceDistribution:
    case DataFilter_ForceIntegration:
        AddDataFromNewFilter(*item, type, viewerId, simulationId);
        break;
    default:
        break;
    }
}

void CAnalyzeItemPropertyDock::AddDataFromSelectables(CAnalyzeItem &item, int type, qint64 viewerId,
                                                      qint64 simulationId)
{
    SelectableList offering;
    if (const CSelectableManager *selectables = CSelectableManager::Instance()) {
        // Just the objects of this viewer and simulation that list the wanted filter type are
        // offered for ticking.
        for (ISelectable *selectable : selectables->GetSelectableList(viewerId, simulationId)) {
            if (selectable && selectable->GetAnalyzeDataFilterList().contains(type))
                offering.append(selectable);
        }
    }
    const qint64 itemId = item.GetId();
    CCheckList list(this);
    list.setWindowTitle(tr("Create %1").arg(GetDataFilterTypeNames().value(type)));
    list.SetSelectables(true, simulationId, viewerId, tr("Select desired items"), offering, {}, {});
    if (DialogRunner::Run(list) != QDialog::Accepted)
        return;
    // The dialog ran an event loop: find the item again.
    const CAnalyzeItemManager *items = CAnalyzeItemManager::Installed();
    // No table work follows here. The rows are left to SlotAnalyzeItemDataSourceCountChanged,
    // which runs when the manager reports a new source count.
    if (CAnalyzeItem *again = items ? items->GetAnalyzeItem(itemId) : nullptr)
        again->AddData(list.GetTickedIds(), type);
}

void CAnalyzeItemPropertyDock::AddDataFromNewFilter(CAnalyzeItem &item, int type, qint64 viewerId,
                                                    qint64 simulationId)
{
    // The filter has to exist before the dialog does, because the dialog refers to it by id. It is
    // therefore provisional: each way out that does not add a source must delete it again.
    CDataFilter *filter = nullptr;
    switch (type) {
    case DataFilter_PlaneIntersect:
        filter = new CPlaneIntersectDataFilter(simulationId, viewerId, {}, true);
        break;
    case DataFilter_Flux:
        filter = new CFluxDataFilter(simulationId, viewerId, true);
        break;
    case DataFilter_ForceDistribution:
        filter = new CForceDistributionDataFilter(simulationId, viewerId, true);
        break;
    case DataFilter_ForceIntegration:
        filter = new CForceIntegrationDataFilter(simulationId, viewerId, true);
        break;
    default:
        return;
    }
    // The registry owns the filter from here on.
    const qint64 filterId = filter->GetId();
    const qint64 itemId = item.GetId();

    CDataSourceDialog dialog(this);
    dialog.SetDataFilter(filterId, item.IsNumericDataOnly());
    const QString title = tr("Select data coordinates");
    dialog.SetTitle(title);
    dialog.setWindowTitle(title);
    // If the dialog cannot take the item it is not run, and that counts as a cancel.
    const bool ready = dialog.SetAnalyzeItem(itemId, {});
    const bool accepted = ready && DialogRunner::Run(dialog) == QDialog::Accepted;
    const QVector<qint64> columns = dialog.GetSelection(0);

    const CAnalyzeItemManager *items = CAnalyzeItemManager::Installed();
    CAnalyzeItem *target = items ? items->GetAnalyzeItem(itemId) : nullptr;
    // Covers a cancel, an empty choice, and an item or filter that vanished while the dialog was
    // open. The filter is deleted through the registry by id, since the local pointer may no
    // longer be good.
    if (!accepted || columns.isEmpty() || !target || !AnalysisFilterById(filterId)) {
        if (IDataFilterRegistry *registry = GetDataFilterRegistry())
            registry->DeleteDataFilter(filterId);
        return;
    }
    // The source joins the two by id, with the chosen columns in list 0, the same number the
    // selection was read from.
    CDataSource source(itemId, filterId);
    source.SetIdList(columns, 0);
    target->AddDataSource(source);
    if (CSimulationManager *simulations = CSimulationManager::Instance()) {
        // Looked up once more, because adding the source may have run handlers that removed the
        // filter.
        CDataFilter *added = AnalysisFilterById(filterId);
        if (ISimulation *simulation = simulations->GetSimulation(simulationId); simulation && added)
            simulation->PrepareDataFilter(added);
    }
    // The dock may have moved on to another item during the dialog. The data has been added to its
    // target all the same, but the form must not be switched to it.
    if (target->GetId() != m_itemId)
        return;
    FillDataSourceTable();
    // The new source is last, so the last row is chosen. SelectSourceRow does not trigger the
    // selection handler, hence the index is set and the tree rebuilt here.
    const int last = m_pDataSourceTable->rowCount() - 1;
    m_sourceIndex = last;
    SelectSourceRow(last);
    RebuildDataTree();
}

void CAnalyzeItemPropertyDock::on_m_pRemoveDataB_clicked()
{
    CAnalyzeItem *item = CurrentItem();
    if (!item)
        return;
    const QList<QTableWidgetItem *> selected = m_pDataSourceTable->selectedItems();
    if (selected.size() != 1)
        return;
    // The table row doubles as the source index. It is checked against the item because the table
    // may lag behind it.
    const int row = selected.first()->row();
    if (row < 0 || row >= item->GetDataSourceCount())
        return;
    // The table, the chosen source and the tree are not touched here; they follow through
    // SlotAnalyzeItemDataSourceCountChanged, which needs the old row count to notice the removal.
    item->RemoveDataSource(row);
    CWidgetManager::Instance()->UpdateViewer(-1, false, true);
}
