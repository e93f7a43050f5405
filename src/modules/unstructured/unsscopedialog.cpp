/*
 * Keeps a checkable tree and turns its checked leaves into two parallel result lists. A derived
 * dialog places its AddBranch and AddLeaves calls between BeginTree and EndTree, and each leaf is
 * recorded with its scope at the same index of m_leafItems and m_leafScopes. A click or a check
 * button pushes one state down a subtree, then recomputes the branches from the top-level item. OK
 * reads the recorded leaves, not the tree. m_updating is set during changes made by code, and item
 * clicks are ignored while it holds.
 */
#include "modules/unstructured/unsscopedialog.h"

#include "ui_unsscopedialog.h"

#include <QIcon>
#include <QTreeWidgetItem>

namespace
{
constexpr Qt::ItemFlags kScopeBranchFlags =
    Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsAutoTristate;
constexpr Qt::ItemFlags kScopeLeafFlags = Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;

QTreeWidgetItem *TopLevelOf(QTreeWidgetItem *item)
{
    while (item->parent())
        item = item->parent();
    return item;
}
} // namespace

CUnsScopeDialog::CUnsScopeDialog(const QString &objectName, QWidget *parent)
    : QDialog(parent), m_ui(new Ui::CUnsScopeDialog)
{
    // The name must be set before setupUi, because generated form code gives the form's own name
    // to a dialog whose name is still empty. setupUi also connects the on_<object>_<signal> slots
    // by name, so renaming a widget or slot breaks its connection without a compile error.
    setObjectName(objectName);
    m_ui->setupUi(this);
}

// Defined here because the unique_ptr needs the complete Ui class to delete it, and the header has
// just a forward declaration.
CUnsScopeDialog::~CUnsScopeDialog() = default;

QTreeWidget *CUnsScopeDialog::Tree() const
{
    return m_ui->m_pDataTree;
}

void CUnsScopeDialog::BeginTree(const QIcon &windowIcon)
{
    setWindowIcon(windowIcon);
    m_updating = true;
    // This deletes the items, so the pointers in m_leafItems must be dropped with it.
    Tree()->clear();
    m_leafItems.clear();
    m_leafScopes.clear();
}

QTreeWidgetItem *CUnsScopeDialog::AddBranch(QTreeWidgetItem *parent, const QString &text, const QIcon &icon)
{
    auto *item = parent ? new QTreeWidgetItem(parent, QStringList{text})
                        : new QTreeWidgetItem(Tree(), QStringList{text});
    item->setIcon(0, icon);
    item->setFlags(kScopeBranchFlags);
    item->setCheckState(0, Qt::Unchecked);
    return item;
}

void CUnsScopeDialog::AddLeaves(QTreeWidgetItem *parent, const QStringList &names, const QStringList &descriptions,
                                const IVector3D &scope, const QStringList &chosen)
{
    for (int i = 0; i < names.size(); ++i) {
        // value(i) gives an empty description when descriptions is shorter than names, where at(i)
        // would run out of range.
        const QStringList texts{names.at(i), descriptions.value(i)};
        auto *leaf = parent ? new QTreeWidgetItem(parent, texts) : new QTreeWidgetItem(Tree(), texts);
        leaf->setFlags(kScopeLeafFlags);
        leaf->setCheckState(0, chosen.contains(names.at(i)) ? Qt::Checked : Qt::Unchecked);
        m_leafItems.append(leaf);
        m_leafScopes.append(scope);
    }
}

void CUnsScopeDialog::EndTree()
{
    // Text left in the filter from before the refill is applied here, since new items start out
    // shown.
    const QString filter = m_ui->m_pFilterE->text();
    for (int i = 0; i < Tree()->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = Tree()->topLevelItem(i);
        RecomputeCheckStates(top);
        ApplyFilter(top, filter);
    }
    Tree()->expandAll();
    Tree()->resizeColumnToContents(0);
    m_updating = false;
}

void CUnsScopeDialog::on_m_pCancelB_clicked()
{
    reject();
}

void CUnsScopeDialog::on_m_pOKB_clicked()
{
    m_parameterList.clear();
    m_scopeInfoList.clear();
    // Leaves hidden by the filter still count when checked. With leaves A, B, C and A, C checked,
    // the result is C, A.
    for (int i = m_leafItems.size() - 1; i >= 0; --i) {
        if (m_leafItems.at(i)->checkState(0) != Qt::Checked)
            continue;
        m_parameterList.append(m_leafItems.at(i)->text(0));
        m_scopeInfoList.append(m_leafScopes.at(i));
    }
    accept();
}

void CUnsScopeDialog::on_m_pDataTree_itemClicked(QTreeWidgetItem *item, int column)
{
    if (!item || column != 0 || m_updating)
        return;
    m_updating = true;
    // A click beside the check box arrives here too, with the state unchanged; on a partially
    // checked branch it checks the whole subtree.
    const Qt::CheckState state = item->checkState(0);
    SetSubtreeState(item, state == Qt::Unchecked ? Qt::Unchecked : Qt::Checked);
    if (item->parent())
        RecomputeCheckStates(TopLevelOf(item));
    m_updating = false;
}

void CUnsScopeDialog::on_m_pFilterE_textChanged(const QString &text)
{
    for (int i = 0; i < Tree()->topLevelItemCount(); ++i)
        ApplyFilter(Tree()->topLevelItem(i), text);
}

void CUnsScopeDialog::on_m_pCheckB_clicked()
{
    CheckSelected(Qt::Checked);
}

void CUnsScopeDialog::on_m_pUncheckB_clicked()
{
    CheckSelected(Qt::Unchecked);
}

// Works from the bottom up: the children are settled first, because the parent's state is read
// from theirs.
void CUnsScopeDialog::RecomputeCheckStates(QTreeWidgetItem *item)
{
    const int count = item->childCount();
    if (count == 0)
        return;
    for (int i = 0; i < count; ++i)
        RecomputeCheckStates(item->child(i));
    // Checked, Checked, Unchecked gives PartiallyChecked, and one partial child is enough to make
    // the parent partial.
    Qt::CheckState common = item->child(0)->checkState(0);
    for (int i = 1; i < count && common != Qt::PartiallyChecked; ++i) {
        if (item->child(i)->checkState(0) != common)
            common = Qt::PartiallyChecked;
    }
    // The old value is restored rather than set to false, so a nested call does not end the
    // caller's own update.
    const bool wasUpdating = m_updating;
    m_updating = true;
    if (item->checkState(0) != common)
        item->setCheckState(0, common);
    m_updating = wasUpdating;
}

void CUnsScopeDialog::SetSubtreeState(QTreeWidgetItem *item, Qt::CheckState state)
{
    const bool wasUpdating = m_updating;
    m_updating = true;
    item->setCheckState(0, state);
    for (int i = 0; i < item->childCount(); ++i)
        SetSubtreeState(item->child(i), state);
    m_updating = wasUpdating;
}

void CUnsScopeDialog::CheckSelected(Qt::CheckState state)
{
    // Each top-level item is collected once and recomputed after the loop, however many of its
    // descendants are selected.
    QList<QTreeWidgetItem *> ancestors;
    for (QTreeWidgetItem *item : Tree()->selectedItems()) {
        if (item->checkState(0) == state)
            continue;
        SetSubtreeState(item, state);
        if (item->parent() && !ancestors.contains(TopLevelOf(item)))
            ancestors.append(TopLevelOf(item));
    }
    for (QTreeWidgetItem *ancestor : ancestors)
        RecomputeCheckStates(ancestor);
}

bool CUnsScopeDialog::ApplyFilter(QTreeWidgetItem *item, const QString &text)
{
    bool visible = text.isEmpty() || item->text(0).contains(text, Qt::CaseInsensitive) ||
                   item->text(1).contains(text, Qt::CaseInsensitive);
    // There is no early exit, since each child needs its own hidden flag set. With the filter
    // "press", a branch "Flow" stays shown for its leaf "Pressure" while the leaf "Density" is
    // hidden.
    for (int i = 0; i < item->childCount(); ++i) {
        if (ApplyFilter(item->child(i), text))
            visible = true;
    }
    item->setHidden(!visible);
    return visible;
}
