/*
 * Builds the item panel's widgets by hand and keeps the column widths of its two trees fitted.
 * SetupUi registers the icon resources first, then places the actions row, the view switch, the
 * filter and the tree stack in one grid of three columns. Both trees come from the same helper,
 * which sets their edit, drag and selection behaviour and attaches an object that fits the
 * columns. Model changes, expanding, collapsing and viewport events restart that object's timer,
 * so a burst of them ends in a single fit. The widgets end up below the panel in Qt's parent tree
 * and go with it.
 */
#include "ui/itempanel/itempanelform.h"

#include "ui/widgets/treewidget.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTimer>

#include <algorithm>

// Outside any namespace, as the resource macro requires.
static void InitItemPanelResources()
{
    // Needed when the resources are linked in from a static library, where they are not registered
    // by themselves.
    Q_INIT_RESOURCE(itempanel);
}

namespace
{
QFont BoldFont()
{
    QFont font;
    font.setBold(true);
    font.setWeight(75);
    return font;
}

QPushButton *MakePanelIconButton(QWidget *parent, const char *name, const QString &icon, const QString &toolTip)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFlat(true);
    button->setIcon(QIcon(icon));
    button->setToolTip(toolTip);
    button->setFixedWidth(29);
    // An explicit hide lasts when the parent is shown, so the button stays out of sight until
    // other code shows it.
    button->hide();
    return button;
}

QLabel *MakeBoldLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(BoldFont());
    return label;
}

// Gives a tree's description column (the second) the width its texts need
// within the tree: the name column yields room down to a least width, and
// past that the tree scrolls sideways rather than cut a description. A
// stretched last column alone would take only what the name column leaves.
class CDescriptionColumnFit : public QObject
{
public:
    // The tree is the parent and so deletes this object; nothing else has to keep a pointer to it.
    explicit CDescriptionColumnFit(CTreeWidget *tree) : QObject(tree), m_tree(tree)
    {
        m_pending.setSingleShot(true);
        // With an interval of zero the timer fires once control is back in the event loop.
        // Starting it again while it waits does not add a second shot, so a hundred inserted rows
        // cost one fit.
        m_pending.setInterval(0);
        connect(&m_pending, &QTimer::timeout, this, &CDescriptionColumnFit::Fit);
        // Rows come one at a time: one fit once they have all come.
        const auto queue = [this] { m_pending.start(); };
        const QAbstractItemModel *model = tree->model();
        connect(model, &QAbstractItemModel::rowsInserted, this, queue);
        connect(model, &QAbstractItemModel::rowsRemoved, this, queue);
        connect(model, &QAbstractItemModel::dataChanged, this, queue);
        connect(model, &QAbstractItemModel::modelReset, this, queue);
        connect(model, &QAbstractItemModel::layoutChanged, this, queue);
        connect(tree, &QTreeView::expanded, this, queue);
        connect(tree, &QTreeView::collapsed, this, queue);
        m_viewport = tree->viewport();
        tree->viewport()->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Kept apart from the tree, which may be going while its viewport
        // still tells.
        if (watched == m_viewport && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
            m_pending.start();
        // The event is only watched and still reaches the viewport.
        return false;
    }

private:
    void Fit()
    {
        QHeaderView *header = m_tree->header();
        if (header->count() < 2)
            return;
        const int description = std::max(m_tree->ColumnContentsWidth(1), header->sectionSizeHint(1));
        const int names = std::max(m_tree->ColumnContentsWidth(0), header->sectionSizeHint(0));
        const int available = m_tree->viewport()->width();
        constexpr int kLeastNameWidth = 100;
        // Names that need less than the least width are not widened to it: a need of 60 gives 60,
        // a need of 180 gives 100.
        const int leastName = std::min(names, kLeastNameWidth);
        // Take names that need 180 in a viewport of 350. A description of 220 leaves 130 for the
        // names, and both fit. A description of 300 leaves 50, which is raised to 100; the total
        // of 400 does not fit, so the tree scrolls. A description of 100 leaves 250, which is cut
        // to 180, and the stretch fills the rest.
        const int name = std::clamp(available - description, leastName, std::max(names, leastName));
        const bool fits = name + description <= available;
        // Set before the widths, since a header that stretches its last section sizes that section
        // itself.
        header->setStretchLastSection(fits);
        header->resizeSection(0, name);
        if (!fits)
            header->resizeSection(1, description);
        else if (m_tree->isVisible() && header->length() > available)
            // The stretch kept the width of a viewport resize that came
            // before the tree was laid out: take it back to the edge.
            header->resizeSection(1, available - name);
    }

    CTreeWidget *m_tree;
    const QObject *m_viewport = nullptr;
    QTimer m_pending;
};

CTreeWidget *MakeTree(QWidget *page, const char *name, QAbstractItemView::DragDropMode mode)
{
    auto *tree = new CTreeWidget(page);
    tree->setObjectName(QLatin1String(name));
    QFont font = tree->font();
    font.setPointSize(9);
    tree->setFont(font);
    tree->setColumnCount(2);
    tree->setHeaderLabels({QStringLiteral("Name"), QString()});
    // Editing starts from the edit key alone, which leaves the double-click to the panel's own
    // handler; expanding on double-click is turned off below to the same end.
    tree->setEditTriggers(QAbstractItemView::EditKeyPressed);
    tree->setDragEnabled(true);
    tree->setDragDropOverwriteMode(false);
    tree->setDefaultDropAction(Qt::IgnoreAction);
    tree->setDragDropMode(mode);
    tree->setAlternatingRowColors(false);
    // Lets Control and Shift build a selection of several rows, which the panel's selection
    // handlers then pass on.
    tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree->setSortingEnabled(false);
    tree->setAnimated(true);
    tree->setExpandsOnDoubleClick(false);
    QHeaderView *header = tree->header();
    header->setCascadingSectionResizes(true);
    header->setDefaultSectionSize(200);
    header->setStretchLastSection(true);
    new CDescriptionColumnFit(tree);
    auto *layout = new QGridLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tree, 0, 0);
    return tree;
}
} // namespace

void CItemPanelForm::SetupUi(QWidget *panel)
{
    InitItemPanelResources();
    panel->setObjectName(QStringLiteral("CItemPanel"));
    panel->resize(350, 527);
    panel->setWindowTitle(QStringLiteral("Form"));

    actionCategory_View = new QAction(QStringLiteral("Category View"), panel);
    // Qt's connectSlotsByName matches slots such as on_actionCategory_View_triggered by object
    // name, so where slots are wired that way, this name and those below must change together with
    // them.
    actionCategory_View->setObjectName(QStringLiteral("actionCategory_View"));
    actionHierarchy_View = new QAction(QStringLiteral("Hierarchy View"), panel);
    actionHierarchy_View->setObjectName(QStringLiteral("actionHierarchy_View"));

    gridLayout = new QGridLayout(panel);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    m_pSimulationActionsRow = new QWidget(panel);
    m_pSimulationActionsRow->setObjectName(QStringLiteral("m_pSimulationActionsRow"));
    auto *row = new QHBoxLayout(m_pSimulationActionsRow);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(4);
    row->setContentsMargins(0, 0, 0, 0);
    m_pRefreshSimulationT = MakeBoldLabel(m_pSimulationActionsRow, "m_pRefreshSimulationT",
                                          QStringLiteral("Refresh Simulation"));
    m_pRefreshSimulationT->hide();
    m_pRefreshSimulationB = MakePanelIconButton(m_pSimulationActionsRow, "m_pRefreshSimulationB",
                                           QStringLiteral(":/Icons/refresh.png"),
                                           QStringLiteral("Refresh the simulations' results"));
    m_pDispFilesT = MakeBoldLabel(m_pSimulationActionsRow, "m_pDispFilesT", QStringLiteral("Display Files"));
    m_pDispFilesT->hide();
    m_pDispFilesB = MakePanelIconButton(m_pSimulationActionsRow, "m_pDispFilesB", QStringLiteral(":/Icons/display.png"),
                                   QStringLiteral("Load display file"));
    row->addWidget(m_pRefreshSimulationT);
    row->addWidget(m_pRefreshSimulationB);
    row->addWidget(m_pDispFilesT);
    row->addWidget(m_pDispFilesB);
    // Takes up the spare width, so the buttons stay at the left.
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    gridLayout->addWidget(m_pSimulationActionsRow, 0, 0, 1, 3);

    label = MakeBoldLabel(panel, "label", QStringLiteral("View:"));
    gridLayout->addWidget(label, 1, 0);
    m_pCategoryViewCB = new QRadioButton(QStringLiteral("Category"), panel);
    m_pCategoryViewCB->setObjectName(QStringLiteral("m_pCategoryViewCB"));
    m_pCategoryViewCB->setChecked(true);
    gridLayout->addWidget(m_pCategoryViewCB, 1, 1);
    m_pHierarchyViewCB = new QRadioButton(QStringLiteral("Hierarchy"), panel);
    m_pHierarchyViewCB->setObjectName(QStringLiteral("m_pHierarchyViewCB"));
    m_pHierarchyViewCB->setChecked(false);
    gridLayout->addWidget(m_pHierarchyViewCB, 1, 2);

    m_pFilterE = new QLineEdit(panel);
    m_pFilterE->setObjectName(QStringLiteral("m_pFilterE"));
    m_pFilterE->setClearButtonEnabled(true);
    m_pFilterE->setPlaceholderText(QStringLiteral("Filter"));
    gridLayout->addWidget(m_pFilterE, 2, 0, 1, 3);

    m_pTreeStack = new QStackedWidget(panel);
    m_pTreeStack->setObjectName(QStringLiteral("m_pTreeStack"));
    // Made without a parent; the stack takes ownership when the page is added to it below.
    m_pCategoryPage = new QWidget();
    m_pCategoryPage->setObjectName(QStringLiteral("m_pCategoryPage"));
    // Rows can be dragged out of this tree but not dropped on it; the hierarchy tree takes drops
    // as well.
    m_pCategoryTreeList = MakeTree(m_pCategoryPage, "m_pCategoryTreeList", QAbstractItemView::DragOnly);
    m_pCategoryPage->layout()->setObjectName(QStringLiteral("gridLayout_2"));
    m_pHierarchyPage = new QWidget();
    m_pHierarchyPage->setObjectName(QStringLiteral("m_pHierarchyPage"));
    m_pHierarchyTreeList = MakeTree(m_pHierarchyPage, "m_pHierarchyTreeList", QAbstractItemView::DragDrop);
    m_pHierarchyPage->layout()->setObjectName(QStringLiteral("gridLayout_3"));
    // The order fixes the page numbers that CItemPanel::ShowView relies on: category 0, hierarchy
    // 1.
    m_pTreeStack->addWidget(m_pCategoryPage);
    m_pTreeStack->addWidget(m_pHierarchyPage);
    m_pTreeStack->setCurrentIndex(1);
    gridLayout->addWidget(m_pTreeStack, 3, 0, 1, 3);
}
