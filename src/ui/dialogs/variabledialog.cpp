/*
 * Lists the variables offered for one simulation in a filterable tree, where the user picks,
 * creates, edits or deletes them. AddRows records each variable row in m_rowItems and its id at
 * the same position in m_rowIds, and selection, filter and double click work through that pair.
 * SetSimulationId fills the tree, so a shape filter has to be set before it. Changes made through
 * the editor or the delete question rebuild the whole tree, and a pick leaves through
 * m_chosenVariableId.
 */
#include "ui/dialogs/variabledialog.h"

#include "core/namelists.h"
#include "core/prompt.h"
#include "core/services/preferences.h"
#include "frame/fontincrease.h"
#include "solution/variables/variablechoice.h"
#include "solution/variables/variablemanager.h"
#include "ui/dialogs/expressiondialog.h"
#include "ui/dialogs/variabletreeitem.h"
#include "ui/runner/dialogrunner.h"

#include <QAction>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpacerItem>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{
QPushButton *MakeVariableDialogButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    // A push button in a dialog is auto-default otherwise, and Enter in the filter field would
    // then click one.
    button->setAutoDefault(false);
    return button;
}

// The names of the variables derived from the variable, as the delete
// question lists them: at most twelve, then how many more.
QString DerivedNamesText(const QStringList &names)
{
    constexpr int kListed = 12;
    QString text = names.mid(0, kListed).join(QStringLiteral(", "));
    // Fifteen names show the first twelve and ", and 3 more"; exactly twelve get no ending.
    if (names.size() > kListed)
        text += QStringLiteral(", and %1 more").arg(names.size() - kListed);
    return text;
}
} // namespace

CVariableDialog::CVariableDialog(QWidget *parent) : QDialog(parent)
{
    BuildForm();
    ApplyFontIncrease(*CPreferences::Instance(), this, false);
    setWindowFlags(windowFlags() | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint);
    // Matches slots such as on_m_pOKB_clicked to children by object name, so it must follow
    // BuildForm, and renaming a widget silently cuts its slot off.
    QMetaObject::connectSlotsByName(this);
}

CVariableDialog::~CVariableDialog() = default;

void CVariableDialog::BuildForm()
{
    setObjectName(QStringLiteral("CVariableDialog"));
    setWindowTitle(QStringLiteral("Variables"));
    setWindowIcon(QIcon(QStringLiteral(":/Icons/fx.png")));
    resize(417, 562);

    auto *layout = new QVBoxLayout(this);
    m_pFilterE = new QLineEdit(this);
    m_pFilterE->setObjectName(QStringLiteral("m_pFilterE"));
    m_pFilterE->setPlaceholderText(QStringLiteral("Filter"));
    layout->addWidget(m_pFilterE);

    m_pVariableTree = new QTreeWidget(this);
    m_pVariableTree->setObjectName(QStringLiteral("m_pVariableTree"));
    m_pVariableTree->setColumnCount(2);
    m_pVariableTree->setHeaderLabels({QStringLiteral("Variables"), QStringLiteral("Type")});
    // Lets the user sort by a header click; RebuildVariableTree switches it off while it adds
    // rows.
    m_pVariableTree->setSortingEnabled(true);
    m_pVariableTree->header()->setDefaultSectionSize(220);
    layout->addWidget(m_pVariableTree);

    auto *editRow = new QHBoxLayout;
    m_pDeleteB = MakeVariableDialogButton(this, "m_pDeleteB", QStringLiteral("Delete"));
    m_pEditB = MakeVariableDialogButton(this, "m_pEditB", QStringLiteral("Edit"));
    m_pCreateB = MakeVariableDialogButton(this, "m_pCreateB", QStringLiteral("Create"));
    for (QPushButton *button : {m_pDeleteB, m_pEditB, m_pCreateB}) {
        button->setFixedWidth(93);
        editRow->addWidget(button);
    }
    editRow->addStretch();
    layout->addLayout(editRow);

    // Columns 0 and 2 hold stretching spacers, 1 holds Close, 3 Cancel and 4 OK.
    // SetNoneButtonVisible later puts its button in column 0.
    m_pBottomL = new QGridLayout;
    m_pCloseB = MakeVariableDialogButton(this, "m_pCloseB", QStringLiteral("Close"));
    m_pCancelB = MakeVariableDialogButton(this, "m_pCancelB", QStringLiteral("Cancel"));
    m_pOKB = MakeVariableDialogButton(this, "m_pOKB", QStringLiteral("OK"));
    m_pBottomL->addItem(new QSpacerItem(20, 10, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
    m_pBottomL->addWidget(m_pCloseB, 0, 1);
    m_pBottomL->addItem(new QSpacerItem(20, 10, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    m_pBottomL->addWidget(m_pCancelB, 0, 3);
    m_pBottomL->addWidget(m_pOKB, 0, 4);
    layout->addLayout(m_pBottomL);

    // The three entries of the Create menu. The dialog owns them, so they outlive each temporary
    // menu, and CreateOrEditVariable recognises the choice by comparing pointers.
    m_pConstantA = new QAction(QIcon(QStringLiteral(":/Icons/const.png")), QStringLiteral("Constant Variable"), this);
    m_pConstantA->setObjectName(QStringLiteral("actionConstant_Variable"));
    m_pCellCenterA =
        new QAction(QIcon(QStringLiteral(":/Icons/cellcenter.png")), QStringLiteral("Cell Center Variable"), this);
    m_pCellCenterA->setObjectName(QStringLiteral("actionCell_Center_Variable"));
    m_pVertexA = new QAction(QIcon(QStringLiteral(":/Icons/nodes.png")), QStringLiteral("Vertex Variable"), this);
    m_pVertexA->setObjectName(QStringLiteral("actionVertex_Variable"));

    setTabOrder(m_pFilterE, m_pVariableTree);
    setTabOrder(m_pVariableTree, m_pDeleteB);
    setTabOrder(m_pDeleteB, m_pEditB);
    setTabOrder(m_pEditB, m_pCreateB);
    setTabOrder(m_pCreateB, m_pCancelB);
    setTabOrder(m_pCancelB, m_pOKB);
}

void CVariableDialog::SetShapeFilter(qint64 shape)
{
    // Only stored: the rows change at the next rebuild.
    m_shapeFilter = shape;
}

void CVariableDialog::SetSimulationId(qint64 simulationId)
{
    m_simulationId = simulationId;
    RebuildVariableTree();
}

void CVariableDialog::SetManageMode(bool manage)
{
    // Managing offers Close alone, while picking a variable offers OK and Cancel.
    m_pCloseB->setVisible(manage);
    m_pOKB->setVisible(!manage);
    m_pCancelB->setVisible(!manage);
}

void CVariableDialog::SetNoneButtonVisible(bool visible)
{
    // The button is made on the first request to show it, so a dialog that never needs it keeps
    // its spacer.
    if (!m_pNoneB) {
        if (!visible)
            return;
        m_pNoneB = MakeVariableDialogButton(this, "m_pNoneB", QStringLiteral("None"));
        m_pNoneB->setToolTip(QStringLiteral("Clear the variable selection (no scalar coloring)"));
        ApplyFontIncrease(*CPreferences::Instance(), m_pNoneB, false);
        // The first cell of the bottom row holds a spacer until now.
        QLayoutItem *spacer = m_pBottomL->itemAtPosition(0, 0);
        if (spacer && spacer->spacerItem()) {
            // removeItem takes the spacer out of the layout but does not free it, hence the
            // delete.
            m_pBottomL->removeItem(spacer);
            delete spacer;
        }
        m_pBottomL->addWidget(m_pNoneB, 0, 0);
        // Connected by hand, because connectSlotsByName ran in the constructor before this button
        // existed. The dialog closes accepted with -1, which tells the caller that no variable is
        // wanted.
        connect(m_pNoneB, &QPushButton::clicked, this, [this]() {
            m_chosenVariableId = -1;
            accept();
        });
    }
    m_pNoneB->setVisible(visible);
}

void CVariableDialog::SelectVariableOfItem(const QTreeWidgetItem *item)
{
    if (!item)
        return;
    // Compares names without regard to case and takes the first match. Without a match the earlier
    // choice stays.
    const QString wanted = item->text(0).toUpper();
    for (int i = 0; i < m_rowItems.size(); ++i) {
        if (m_rowItems.at(i)->text(0).toUpper() == wanted) {
            m_chosenVariableId = m_rowIds.at(i);
            return;
        }
    }
}

// With a null compareNode the rows go to the top level of the tree, otherwise below that node. The
// function takes over the node: it ends up in the tree or is deleted here.
void CVariableDialog::AddRows(const VariableIdList &ids, QTreeWidgetItem *compareNode)
{
    const CPreferences &preferences = *CPreferences::Instance();
    const CVariableManager *manager = CVariableManager::Instance();
    const bool comparisons = compareNode != nullptr;
    QTreeWidgetItem *node = nullptr;
    CVariableSeparatorLevel level;
    for (const qint64 id : ids) {
        const IVariable *variable = manager->GetVariable(id);
        // An id the manager no longer knows gets no row.
        if (!variable)
            continue;
        if (comparisons && !node) {
            // Made with the first comparison row only.
            node = compareNode;
            m_pVariableTree->addTopLevelItem(node);
            ApplyFontIncreaseToTreeItem(preferences, node, false);
        }
        const int category = GetVariableCategory(variable);
        // Separators get the font treatment but are not entered in m_rowItems, so they never count
        // as a variable.
        if (CVariableTreeItem *separator = level.Prepare(m_pVariableTree, node, category))
            ApplyFontIncreaseToTreeItem(preferences, separator, false);

        auto *row = node ? new CVariableTreeItem(node) : new CVariableTreeItem(m_pVariableTree);
        row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        // The group of the row; the "Compare" node keeps its own value under the same role.
        row->setData(0, Qt::UserRole, category);
        const QIcon icon = GetDataLocationIcon(variable->GetLocation());
        row->setIcon(0, variable->HasWarning() ? MakeWarningOverlayIcon(icon) : icon);
        row->setText(0, variable->GetName());
        if (variable->HasWarning())
            row->setToolTip(0, variable->GetWarning());
        row->setText(1, variable->GetShape() == 0 ? QStringLiteral("Scalar") : QStringLiteral("Vector"));
        ApplyFontIncreaseToTreeItem(preferences, row, false);
        // Appended together, as the lookups rely on equal positions in both lists.
        m_rowIds.append(id);
        m_rowItems.append(row);
    }
    // No comparison variable was found, so the node never entered the tree and nothing else would
    // free it.
    if (comparisons && !node)
        delete compareNode;
}

void CVariableDialog::RebuildVariableTree()
{
    // clear() deletes the items, so the lists holding pointers to them are emptied before any
    // lookup can use them.
    m_pVariableTree->clear();
    m_rowIds.clear();
    m_rowItems.clear();
    // With sorting on, the tree could move rows while their texts and data are still being set.
    m_pVariableTree->setSortingEnabled(false);

    const int shape = static_cast<int>(m_shapeFilter);
    AddRows(GetChooserOwnVariableIds(m_simulationId, shape), nullptr);
    auto *compareNode = new CVariableTreeItem;
    compareNode->setText(0, QStringLiteral("Compare"));
    compareNode->setFlags(Qt::ItemIsEnabled);
    // After every group of the simulation's own variables.
    compareNode->setData(0, Qt::UserRole, 5);
    AddRows(GetChooserComparisonVariableIds(m_simulationId, shape), compareNode);

    // Returns to ascending names, whatever column the user had sorted by before.
    m_pVariableTree->header()->setSortIndicator(0, Qt::AscendingOrder);
    m_pVariableTree->sortByColumn(0, Qt::AscendingOrder);
    m_pVariableTree->setSortingEnabled(true);
    m_pVariableTree->resizeColumnToContents(0);
    m_pVariableTree->resizeColumnToContents(1);
    // The filter keeps applying to the new rows.
    on_m_pFilterE_textChanged(m_pFilterE->text());
    // The old selection went with the old rows, so the Edit button has to be set anew.
    on_m_pVariableTree_itemSelectionChanged();
}

qint64 CVariableDialog::SelectedRowId() const
{
    const QList<QTreeWidgetItem *> selected = m_pVariableTree->selectedItems();
    // No selection and several selected rows both count as no choice.
    if (selected.size() != 1)
        return -1;
    const int index = m_rowItems.indexOf(selected.first());
    // A selected item that is not a variable row is missing from the list and also gives -1.
    return index < 0 ? -1 : m_rowIds.at(index);
}

void CVariableDialog::on_m_pVariableTree_itemSelectionChanged()
{
    // Without a variable the button reads "Show" and is disabled.
    const IVariable *variable = CVariableManager::Instance()->GetVariable(SelectedRowId());
    QString text = QStringLiteral("Show");
    bool enabled = false;
    if (variable) {
        if (variable->IsExpression()) {
            // Expressions of category 2 can be looked at but not changed; CreateOrEditVariable
            // opens them read-only by the same test.
            const bool programMade = GetVariableCategory(variable) == 2;
            text = programMade ? QStringLiteral("Show") : QStringLiteral("Edit");
            enabled = true;
        } else {
            // Other variables can be shown only when they have a formula text to display.
            enabled = !variable->GetFormulaText(false, false).isEmpty();
        }
    }
    m_pEditB->setText(text);
    m_pEditB->setEnabled(enabled);
}

void CVariableDialog::on_m_pCreateB_clicked()
{
    CreateOrEditVariable(-1);
}

void CVariableDialog::on_m_pEditB_clicked()
{
    const qint64 id = SelectedRowId();
    // CreateOrEditVariable takes -1 as a request to create, so without this check Edit with
    // nothing selected would open the Create menu.
    if (id != -1)
        CreateOrEditVariable(id);
}

// An id of -1 creates a variable, and the menu settles its location first. Any other id opens that
// variable with its own location. Both ways end in the same editor.
void CVariableDialog::CreateOrEditVariable(qint64 variableId)
{
    int location = VariableLocation_Vertex;
    bool readOnly = false;
    if (variableId == -1) {
        QMenu menu(this);
        menu.addAction(m_pVertexA);
        menu.addAction(m_pCellCenterA);
        menu.addAction(m_pConstantA);
        // A menu closed without a choice matches none of the actions and ends in the return below.
        const QAction *chosen = DialogRunner::Popup(menu, QCursor::pos());
        if (chosen == m_pConstantA)
            location = VariableLocation_Constant;
        else if (chosen == m_pVertexA)
            location = VariableLocation_Vertex;
        else if (chosen == m_pCellCenterA)
            location = VariableLocation_CellCentre;
        else
            return;
    } else {
        const IVariable *variable = CVariableManager::Instance()->GetVariable(variableId);
        if (!variable)
            return;
        // The same case in which the selection slot disables the Edit button.
        if (!variable->IsExpression() && variable->GetFormulaText(false, false).isEmpty()) {
            SPromptMessage message;
            message.icon = PromptIcon_Information;
            message.title = QStringLiteral("Edit Variable");
            message.text = QStringLiteral("'%1' is not a calculated variable and cannot be edited.\n"
                                          "Use Create to define a new calculated variable.")
                               .arg(variable->GetName());
            Prompt::Message(nullptr, message);
            return;
        }
        location = variable->GetLocation();
        // A formula that is not an expression, or an expression of category 2, is shown without
        // allowing changes.
        readOnly = !variable->IsExpression() || GetVariableCategory(variable) == 2;
    }
    CExpressionDialog editor(this);
    editor.SetUp(m_simulationId, location, variableId, readOnly);
    if (DialogRunner::Run(editor) == QDialog::Accepted)
        RebuildVariableTree();
}

void CVariableDialog::on_m_pDeleteB_clicked()
{
    CVariableManager *manager = CVariableManager::Instance();
    const IVariable *variable = manager->GetVariable(SelectedRowId());
    // Variables that come from a file are never deleted here, and no question is asked.
    if (!variable || variable->IsFileVariable())
        return;
    QStringList derived;
    // Gathered before the question so that the user sees what else will go. Ids without a variable
    // are skipped, which keeps the number in the text equal to the names counted.
    for (const qint64 id : variable->GetDependentVariableIds(true)) {
        if (const IVariable *dependent = manager->GetVariable(id))
            derived.append(dependent->GetName());
    }
    SPromptMessage message;
    message.icon = PromptIcon_Warning;
    message.title = QStringLiteral("Delete Variable");
    message.text = QStringLiteral("Would you like to delete the variable %1?").arg(variable->GetName());
    if (!derived.isEmpty())
        message.text += QStringLiteral("\n\nThis will also delete %1 variable(s) derived from it:\n%2")
                            .arg(derived.size())
                            .arg(DerivedNamesText(derived));
    message.buttons = PromptButton_Yes | PromptButton_No;
    // Escape, and a run where nobody can answer, keep the variable.
    message.defaultButton = PromptButton_No;
    const PromptButton_e answer = Prompt::Message(nullptr, message);
    // An unanswered prompt counts as No.
    if (answer == PromptButton_No || answer == PromptButton_None)
        return;
    manager->RemoveVariable(variable->GetId());
    // Derived variables go with the removed one, so the tree is rebuilt instead of dropping a
    // single row.
    RebuildVariableTree();
}

void CVariableDialog::on_m_pOKB_clicked()
{
    const qint64 id = SelectedRowId();
    // Without exactly one variable row selected the dialog stays open.
    if (id == -1)
        return;
    m_chosenVariableId = id;
    accept();
}

void CVariableDialog::on_m_pCancelB_clicked()
{
    reject();
}

void CVariableDialog::on_m_pCloseB_clicked()
{
    // Closes accepted like OK, but leaves m_chosenVariableId untouched.
    accept();
}

void CVariableDialog::on_m_pFilterE_textChanged(const QString &text)
{
    // Only the name column is searched, so "vel" keeps "Velocity". An empty text shows every row
    // again; separators and the "Compare" node are not in the list and stay visible.
    for (QTreeWidgetItem *row : qAsConst(m_rowItems))
        row->setHidden(!text.isEmpty() && !row->text(0).contains(text, Qt::CaseInsensitive));
}

// Works as OK does: the id comes from the selected row and not from the item passed in.
void CVariableDialog::on_m_pVariableTree_itemDoubleClicked(QTreeWidgetItem *item, int)
{
    // Separators and the "Compare" node choose nothing.
    if (m_rowItems.contains(item))
        on_m_pOKB_clicked();
}
