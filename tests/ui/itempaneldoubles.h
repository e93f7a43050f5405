/*
 * Stands up an item panel over a registered module and simulation so that tests can feed it rows
 * and read back what it shows and asks for. The module double answers the panel's questions from
 * public fields, and the simulation double writes calls into a string list. Selectables are owned
 * by the fixture and reach the panel through its created and deleted slots. A test sets the
 * module's fields, adds selectables, then compares the tree through the layout helpers. Tear-down
 * order matters, because panel, simulation and module refer to one another by pointer.
 */
#pragma once
// Doubles and a fixture for the item panel tests: a module with chosen
// categories, a simulation that records the panel's calls, selectables with
// texts, orders and parents, and a registered (viewer, simulation) pair.

#include "../frame/doubles/managerdoubles.h"
#include "frame/moduleinterface.h"
#include "frame/moduleregistry.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "ui/itempanel/itempanel.h"
#include "ui/widgets/treewidget.h"

#include <QCoreApplication>
#include <QHash>
#include <QLineEdit>
#include <QStringList>
#include <QTreeWidget>
#include <QtTest>

#include <memory>
#include <vector>

constexpr int kModuleId = 77;
constexpr qint64 kViewerId = 5;
// Distinct bits, so combined masks stay separable: A and C together give 1 + 4 = 5.
constexpr qint64 kMaskA = 1;
constexpr qint64 kMaskB = 2;
constexpr qint64 kMaskC = 4;

class CPanelModule : public CPlainModule
{
public:
    CPanelModule() : CPlainModule(kModuleId, QStringLiteral("panel module")) {}

    // The viewer argument is ignored here and below; a test changes the answers by writing the
    // fields before the panel asks.
    QVector<qint64> GetCategoryMasks(qint64) const override { return masks; }
    bool IsGroupedCategory(qint64 mask) const override { return grouped.contains(mask); }
    // A mask without a name reads "?", which makes an unexpected category stand out in a layout
    // string.
    QString GetCategoryName(qint64 mask) const override { return names.value(mask, QStringLiteral("?")); }
    QIcon GetCategoryIcon(qint64 mask) const override { return icons.value(mask); }
    qint64 GetDefaultMask(qint64) const override { return defaultMask; }
    bool HasSimulationActions(qint64) const override { return refreshable; }

    QVector<qint64> masks{kMaskA, kMaskB, kMaskC};
    QVector<qint64> grouped;
    QHash<qint64, QString> names{{kMaskA, QStringLiteral("Zones")},
                                 {kMaskB, QStringLiteral("Surfaces")},
                                 {kMaskC, QStringLiteral("Cuts")}};
    QHash<qint64, QIcon> icons;
    // Equals none of the three masks, so no category is named as the default until a test sets
    // one.
    qint64 defaultMask = -1;
    bool refreshable = false;
};

class CPanelSimulation : public CPlainSimulation
{
public:
    explicit CPanelSimulation(qint64 moduleId) : CPlainSimulation(moduleId) {}

    // Creates nothing and is not recorded, so it leaves no entry in the call list.
    qint64 CreateItem(qint64, qint64, bool, int, qint64, qint64) override { return -1; }
    void RefreshItems() override { calls.append(QStringLiteral("refresh")); }
    bool LoadDisplayFile(const QString &path, qint64 viewerId) override
    {
        calls.append(QStringLiteral("load %1 in %2").arg(path).arg(viewerId));
        return true;
    }
    // The question is logged as well as the action, so a test can check their order, for example
    // "can open 5" followed by "open 5".
    bool CanActivateSelection(qint64 viewerId) override
    {
        calls.append(QStringLiteral("can open %1").arg(viewerId));
        return canOpen;
    }
    void ActivateSelection(qint64 viewerId) override { calls.append(QStringLiteral("open %1").arg(viewerId)); }
    bool CanDeleteSelection(qint64 viewerId) override
    {
        calls.append(QStringLiteral("can delete %1").arg(viewerId));
        return canDelete;
    }
    void DeleteSelection(qint64 viewerId) override { calls.append(QStringLiteral("delete %1").arg(viewerId)); }

    // Calls in the order they arrived; tests compare the whole list, so clear it before the step
    // of interest.
    QStringList calls;
    bool canOpen = false;
    bool canDelete = false;
};

// Registered with the selectable manager by its base; the panel is told of
// it by the test once its texts are set.
class CPanelSelectable : public CFakeSelectable
{
public:
    // The text becomes column 0 and the column count starts at one. The order goes both to the
    // base and to the copy that GetItemOrder returns.
    CPanelSelectable(qint64 viewerId, qint64 simulationId, qint64 mask, const QString &text, qint64 order)
        : CFakeSelectable(viewerId, simulationId, order, mask), m_texts{text}, m_order(order)
    {
    }

    qint64 GetColumnCount() const override { return m_texts.size(); }
    // A column out of range reads as an empty string, whereas SetColumnText indexes the list
    // directly and needs a column that already exists.
    QString GetColumnText(qint64 column) const override { return m_texts.value(int(column)); }
    void SetColumnText(qint64 column, const QString &text) override { m_texts[int(column)] = text; }
    qint64 GetItemOrder() const override { return m_order; }
    QVector<qint64> GetAnalyzeDataFilterList() const override { return analyzeFilterTypes; }
    void SetMask(qint64 mask) override { m_mask = mask; }
    ISelectable *GetParent() const override { return m_parent; }
    QList<ISelectable *> GetChildren() const override { return m_children; }
    bool IsHovered() const override { return m_hovered; }
    // Raises the manager's signal directly, so listeners react as to a double click without any
    // view or mouse event.
    void NotifyDoubleClicked() override
    {
        emit CSelectableManager::Instance()->SignalSelectableDoubleClicked(static_cast<ISelectable *>(this));
    }

    QVector<qint64> analyzeFilterTypes;

    // Keeps both directions of the link in step: the old parent drops this child before the new
    // one gains it, so a moved selectable is never listed twice. Null makes it a root.
    void SetParentSelectable(CPanelSelectable *parent)
    {
        if (m_parent)
            static_cast<CPanelSelectable *>(m_parent)->m_children.removeOne(this);
        m_parent = parent;
        if (parent)
            parent->m_children.append(this);
    }

    QStringList m_texts;
    qint64 m_order;
    ISelectable *m_parent = nullptr;
    QList<ISelectable *> m_children;
    bool m_hovered = false;
};

// One simulation of the test module in the test viewer, and a panel on it.
class CPanelFixture
{
public:
    explicit CPanelFixture(bool withModule = true)
    {
        if (withModule)
            GetModuleRegistry().Modules().append(&module);
        // The fixture keeps a plain pointer and does not delete it; RemoveViewer in the destructor
        // is what clears the simulation away. The id must be known before the panel is given its
        // pair.
        simulation = new CPanelSimulation(kModuleId);
        simulationId = CSimulationManager::Instance()->AddSimulation(simulation, kViewerId);
        panel.reset(new CItemPanel);
        panel->SetViewerId(kViewerId);
        panel->SetSimulationId(simulationId);
        panel->Reset();
        // Connected after Reset, so just the later changes of the filter text make the destructor
        // wait for the fade.
        QObject::connect(Filter(), &QLineEdit::textChanged, [this]() { filtered = true; });
    }
    ~CPanelFixture()
    {
        // Typing starts the clear button's fade, which only the event loop
        // ends and frees: wait for the button's end opacity.
        if (filtered) {
            // The fade ends at 0 for an empty filter and at 1 for one with text, so the text left
            // by the test decides which value to wait for.
            const double shown = Filter()->text().isEmpty() ? 0.0 : 1.0;
            for (const QObject *child : Filter()->children()) {
                if (child->property("opacity").isValid())
                    QTest::qWaitFor([child, shown] { return child->property("opacity").toDouble() == shown; }, 60000);
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // The panel goes while its selectables and simulation still exist. The module leaves the
        // registry last, after the deferred deletes, and must do so here because it is a member
        // that dies with the fixture.
        panel.reset();
        selectables.clear();
        CSimulationManager::Instance()->RemoveViewer(kViewerId);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        GetModuleRegistry().Modules().removeAll(&module);
    }

    // A new selectable of the pair, offered to the panel.
    CPanelSelectable *Add(qint64 mask, const QString &text, qint64 order = 0, CPanelSelectable *parent = nullptr)
    {
        // The parent is set before the panel hears of the selectable, so the panel can already
        // find it when placing the row.
        CPanelSelectable *s = Make(kViewerId, simulationId, mask, text, order);
        s->SetParentSelectable(parent);
        panel->SlotSelectableCreated(s);
        return s;
    }
    // Builds a selectable without telling the panel, for any viewer and simulation. The vector
    // holds pointers, so the returned address stays valid when it grows.
    CPanelSelectable *Make(qint64 viewerId, qint64 simId, qint64 mask, const QString &text, qint64 order)
    {
        selectables.emplace_back(new CPanelSelectable(viewerId, simId, mask, text, order));
        return selectables.back().get();
    }
    // Unregisters and destroys the selectable the way the manager does.
    void Remove(CPanelSelectable *s)
    {
        for (auto it = selectables.begin(); it != selectables.end(); ++it) {
            if (it->get() == s) {
                // The panel is told while the object is still alive. Erasing invalidates the
                // iterator, hence the immediate return; a selectable the fixture does not own is
                // ignored.
                panel->SlotSelectableDeleted(s);
                selectables.erase(it);
                return;
            }
        }
    }

    CTreeWidget *CategoryTree() const { return panel->findChild<CTreeWidget *>(QStringLiteral("m_pCategoryTreeList")); }
    CTreeWidget *HierarchyTree() const
    {
        return panel->findChild<CTreeWidget *>(QStringLiteral("m_pHierarchyTreeList"));
    }
    QLineEdit *Filter() const { return panel->findChild<QLineEdit *>(QStringLiteral("m_pFilterE")); }

    CPanelModule module;
    CPanelSimulation *simulation = nullptr;
    qint64 simulationId = -1;
    std::vector<std::unique_ptr<CPanelSelectable>> selectables;
    std::unique_ptr<CItemPanel> panel;
    bool filtered = false;
};

// "A(a1,a2) B C(c1)": every row by its first column, children in brackets;
// hidden rows are marked with a leading '-'.
inline QString Layout(const QTreeWidgetItem *row)
{
    // The mark reflects the row's own hidden flag, so children of a hidden row stay unmarked
    // unless hidden themselves: "-A(a1,-a2)".
    QString text = (row->isHidden() ? QStringLiteral("-") : QString()) + row->text(0);
    if (row->childCount() == 0)
        return text;
    QStringList children;
    for (int i = 0; i < row->childCount(); ++i)
        children.append(Layout(row->child(i)));
    return text + QLatin1Char('(') + children.join(QLatin1Char(',')) + QLatin1Char(')');
}

inline QString Layout(const QTreeWidget *tree)
{
    // Top-level rows are joined by spaces in display order; an empty tree gives an empty string.
    QStringList rows;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        rows.append(Layout(tree->topLevelItem(i)));
    return rows.join(QLatin1Char(' '));
}

// The row of the tree whose first column reads text (depth first), or null.
inline QTreeWidgetItem *FindRow(const QTreeWidget *tree, const QString &text)
{
    const QList<QTreeWidgetItem *> rows = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive, 0);
    return rows.isEmpty() ? nullptr : rows.first();
}
