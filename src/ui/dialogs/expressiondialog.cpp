/*
 * Builds the form in code, then links tree, editor and formula check. The constructor creates the
 * widgets and binds the slots by object name; SetUp then loads one variable. RebuildInputTree
 * collects the offered variables together with the names and ids that ValidateFormula resolves
 * references against, so a change of either comparison box rebuilds first and checks afterwards.
 * Buttons and tree rows insert through InsertFormulaText, whose edit fires textChanged and so
 * refreshes the preview. OK runs the same check again, writes to the variable and rolls back when
 * compiling fails.
 */
#include "ui/dialogs/expressiondialog.h"

#include "core/prompt.h"
#include "core/services/preferences.h"
#include "core/simulation.h"
#include "frame/fontincrease.h"
#include "frame/simulationmanager.h"
#include "solution/formula/fieldexprfunctions.h"
#include "solution/variables/expressionnames.h"
#include "solution/variables/expressionvariable.h"
#include "solution/variables/variablemanager.h"
#include "ui/dialogs/variabletreeitem.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextCursor>
#include <QTreeWidget>
#include <QVBoxLayout>


namespace
{
// One button of the "Math" box: where it sits, what it shows and inserts.
struct SMathButton
{
    // Serves twice: as the object name that connectSlotsByName matches to a slot, and as the key
    // MathButton searches for.
    const char *name;
    int row;
    int column;
    const char *label;
    const char *toolTip;
    // Inserted at the cursor as it stands, with empty places for the arguments.
    const char *text;
    // Characters the cursor steps left after the insertion, so that typing goes on at the first
    // argument. "sqrt()" takes 1 to land between the brackets; "pow(,)" is 6 long, so 2 leads to
    // position 4, just before the comma.
    int back;
};

// BuildForm makes one button from each row, and the slots at the end of the file look their row up
// by name. The two numbers after the name are cells of the "Math" grid, so two rows must not share
// a pair.
const SMathButton kMathButtons[] = {
    {"m_pDevideB", 0, 0, "/", "", "/", 0},
    {"m_pMultiplyB", 0, 1, "*", "", "*", 0},
    {"m_pMinusB", 0, 2, "-", "", "-", 0},
    {"m_pPlusB", 0, 3, "+", "", "+", 0},
    {"m_pPiB", 0, 4, "Pi", "", "pi", 0},
    {"m_pOpenBracketB", 1, 0, "(", "", "(", 0},
    {"m_pCloseBracketB", 1, 1, ")", "", ")", 0},
    {"m_pSqrtB", 1, 2, "\xe2\x88\x9a", "", "sqrt()", 1},
    {"m_pPowB", 1, 3, "pow", "", "pow(,)", 2},
    {"m_pExpB", 1, 4, "exp", "", "exp()", 1},
    {"m_pSinB", 2, 0, "sin", "Sinus (rad)", "sin()", 1},
    {"m_pCosB", 2, 1, "cos", "Cosine (rad)", "cos()", 1},
    {"m_pTanB", 2, 2, "tan", "Tangent (rad)", "tan()", 1},
    {"m_pLogB", 2, 3, "log", "", "log()", 1},
    {"m_pAbsB", 2, 4, "abs", "", "abs()", 1},
    {"m_pMinB", 3, 0, "min", "", "min(,)", 2},
    {"m_pMaxB", 3, 1, "max", "", "max(,)", 2},
    {"m_pCeilB", 3, 2, "ceil", "", "ceil()", 1},
    {"m_pFloorB", 3, 3, "floor", "", "floor()", 1},
};

// Linear search by exact, case-sensitive name. The name must be in the table: Q_UNREACHABLE()
// tells the compiler that the loop never runs out, so the return after it is no fallback to rely
// on.
const SMathButton &MathButton(const char *name)
{
    for (const SMathButton &b : kMathButtons) {
        if (qstrcmp(b.name, name) == 0)
            return b;
    }
    Q_UNREACHABLE();
    return kMathButtons[0];
}

// Put on the result label while there is an error message; updateResultPreview takes it off again
// with an empty style sheet.
const QString kResultStyle = QStringLiteral("QLabel {color: #b00020;}");
} // namespace

// The order matters. BuildFunctionPanel fills the layout that BuildForm creates, and
// connectSlotsByName finds child widgets by object name, so it has to come after both. A widget
// renamed without its on_<name>_<signal> slot loses its connection.
CExpressionDialog::CExpressionDialog(QWidget *parent) : QDialog(parent)
{
    BuildForm();
    BuildFunctionPanel();
    // Typing, button insertions and the setPlainText call in SetUp all arrive here, so none of
    // them calls the preview itself.
    connect(m_pExpressionT, &QPlainTextEdit::textChanged, this, &CExpressionDialog::updateResultPreview);
    QMetaObject::connectSlotsByName(this);
}

// The widgets are children of the dialog, so Qt deletes them with it.
CExpressionDialog::~CExpressionDialog() = default;

// Creates the fixed widgets and leaves m_pOperatorsL empty for BuildFunctionPanel. The object
// names set here are part of the wiring, as the automatic slot connections depend on them.
void CExpressionDialog::BuildForm()
{
    setObjectName(QStringLiteral("CExpressionDialog"));
    setWindowTitle(QStringLiteral("Edit Variable"));
    setWindowIcon(QIcon(QStringLiteral(":/Icons/Annotation.png")));
    resize(850, 505);

    auto *layout = new QGridLayout(this);

    m_pVariableNameT = new QLabel(QStringLiteral("Variable Name"), this);
    m_pVariableNameT->setObjectName(QStringLiteral("m_pVariableNameT"));
    m_pVariableNameE = new QLineEdit(this);
    m_pVariableNameE->setObjectName(QStringLiteral("m_pVariableNameE"));
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(m_pVariableNameT);
    nameRow->addWidget(m_pVariableNameE);
    layout->addLayout(nameRow, 0, 0, 1, 2);

    m_pInputTree = new QTreeWidget(this);
    m_pInputTree->setObjectName(QStringLiteral("m_pInputTree"));
    m_pInputTree->setColumnCount(1);
    m_pInputTree->headerItem()->setText(0, QStringLiteral("Parameters"));
    m_pInputTree->headerItem()->setIcon(0, QIcon(QStringLiteral(":/images/in.png")));
    // The tree spans grid rows 1 to 3 in column 0, beside the editor column with the same span;
    // row 0 holds the name and row 4 the buttons.
    layout->addWidget(m_pInputTree, 1, 0, 3, 1);

    auto *expressionRow = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("Expression"), this);
    label->setObjectName(QStringLiteral("label"));
    QFont bold = label->font();
    bold.setBold(true);
    bold.setWeight(75);
    label->setFont(bold);
    m_pSimulationCompareCB = new QCheckBox(QStringLiteral("Enable Simulation Comparison"), this);
    m_pSimulationCompareCB->setObjectName(QStringLiteral("m_pSimulationCompareCB"));
    m_pSimulationCompareCB->setIcon(QIcon(QStringLiteral(":/Icons/compare.png")));
    m_pTimeCompareCB = new QCheckBox(QStringLiteral("Enable Time Comparison"), this);
    m_pTimeCompareCB->setObjectName(QStringLiteral("m_pTimeCompareCB"));
    m_pTimeCompareCB->setIcon(QIcon(QStringLiteral(":/Icons/time.png")));
    expressionRow->addWidget(label);
    expressionRow->addWidget(m_pSimulationCompareCB);
    expressionRow->addWidget(m_pTimeCompareCB);
    expressionRow->addStretch();
    auto *right = new QVBoxLayout;
    right->addLayout(expressionRow);

    m_pExpressionT = new QPlainTextEdit(this);
    m_pExpressionT->setObjectName(QStringLiteral("m_pExpressionT"));
    m_pExpressionT->setPlaceholderText(QStringLiteral("Enter Expression"));
    right->addWidget(m_pExpressionT);

    m_pResultT = new QLabel(QStringLiteral("Enter Expression"), this);
    m_pResultT->setObjectName(QStringLiteral("m_pResultT"));
    m_pResultT->setWordWrap(true);
    right->addWidget(m_pResultT);

    auto *panels = new QHBoxLayout;
    m_pOperatorsL = new QVBoxLayout;
    m_pOperatorsL->setObjectName(QStringLiteral("m_pOperatorsL"));
    panels->addLayout(m_pOperatorsL);
    m_pMathGB = new QGroupBox(QStringLiteral("Math"), this);
    m_pMathGB->setObjectName(QStringLiteral("m_pMathGB"));
    auto *math = new QGridLayout(m_pMathGB);
    math->setSpacing(3);
    math->setContentsMargins(4, 4, 4, 4);
    for (const SMathButton &b : kMathButtons) {
        auto *button = new QPushButton(QString::fromUtf8(b.label), m_pMathGB);
        button->setObjectName(QLatin1String(b.name));
        button->setFixedSize(40, 40);
        button->setToolTip(QString::fromUtf8(b.toolTip));
        // A push button in a QDialog is auto-default unless told otherwise and would take over
        // Enter when focused. Switching this off on the other buttons leaves Enter to OK.
        button->setAutoDefault(false);
        math->addWidget(button, b.row, b.column);
    }
    panels->addWidget(m_pMathGB, 0, Qt::AlignTop);
    right->addLayout(panels);
    layout->addLayout(right, 1, 1, 3, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    m_pCancelB = new QPushButton(QStringLiteral("Cancel"), this);
    m_pCancelB->setObjectName(QStringLiteral("m_pCancelB"));
    m_pCancelB->setAutoDefault(false);
    m_pOKB = new QPushButton(QStringLiteral("OK"), this);
    m_pOKB->setObjectName(QStringLiteral("m_pOKB"));
    m_pOKB->setDefault(true);
    bottom->addWidget(m_pCancelB);
    bottom->addWidget(m_pOKB);
    layout->addLayout(bottom, 4, 0, 1, 2);
}

// Turns the function catalogue into titled boxes of buttons, three to a row. A new box starts
// whenever the title differs from that of the previous entry, so entries of one group must stand
// together; a title that comes back later would get a second box.
void CExpressionDialog::BuildFunctionPanel()
{
    m_pOperatorsL->setSpacing(4);
    m_pOperatorsL->setContentsMargins(0, 0, 0, 0);
    QGroupBox *box = nullptr;
    QGridLayout *grid = nullptr;
    QString title;
    int index = 0;
    for (const SFieldExprFunctionInfo &info : GetFieldExprFunctionCatalogue()) {
        if (!box || info.groupTitle != title) {
            title = info.groupTitle;
            box = new QGroupBox(title, this);
            grid = new QGridLayout(box);
            grid->setSpacing(3);
            grid->setContentsMargins(6, 4, 6, 4);
            m_pOperatorsL->addWidget(box);
            if (info.groupFlag) {
                // A child hidden explicitly stays hidden when its parent is shown, so these boxes
                // remain out of sight until SetAdvancedVisible shows them.
                box->hide();
                m_advancedBoxes.append(box);
            }
            index = 0;
        }
        auto *button = new QPushButton(info.name, box);
        button->setToolTip(info.description);
        button->setAutoDefault(false);
        // With three columns, index 4 gives row 1, column 1. The index starts again at 0 with each
        // new box.
        grid->addWidget(button, index / 3, index % 3);
        ++index;
        const QString text = info.signature;
        // Steps over the closing bracket and each comma, back to the first argument: "f()" gives
        // 1, "f(,)" gives 2 and "f(,,)" gives 3. This fits signatures with nothing but commas
        // between the brackets; a space or an argument name would leave the cursor too far right.
        const int back = text.count(QLatin1Char(',')) + 1;
        // The lambda copies text and back, as both are locals of one loop pass while the button
        // lives as long as the dialog.
        connect(button, &QPushButton::clicked, this, [this, text, back]() { InsertFormulaText(text, back); });
    }
    m_pAdvancedB = new QPushButton(QStringLiteral("Advanced"), this);
    m_pAdvancedB->setObjectName(QStringLiteral("m_pAdvancedB"));
    m_pAdvancedB->setCheckable(true);
    m_pAdvancedB->setAutoDefault(false);
    m_pAdvancedB->setToolTip(QStringLiteral("Show the tensor operators the other groups are built from"));
    connect(m_pAdvancedB, &QPushButton::toggled, this, &CExpressionDialog::SetAdvancedVisible);
    m_pOperatorsL->addWidget(m_pAdvancedB);
    m_pOperatorsL->addStretch();
    ApplyFontIncrease(*CPreferences::Instance(), this, false);
}

// Driven by the toggled signal of the checkable button, whose label then names what the next press
// does. adjustSize() fits the dialog to the content again after boxes appear or vanish.
void CExpressionDialog::SetAdvancedVisible(bool visible)
{
    for (QGroupBox *box : qAsConst(m_advancedBoxes))
        box->setVisible(visible);
    m_pAdvancedB->setText(visible ? QStringLiteral("Hide advanced") : QStringLiteral("Advanced"));
    adjustSize();
}

// Copies the variable into the widgets in a fixed order: the comparison boxes first, since
// RebuildInputTree reads them, then the tree, then the formula, whose textChanged signal is
// checked against the names the tree has just collected. An id without a variable leaves name and
// formula empty.
void CExpressionDialog::SetUp(qint64 simulationId, int location, qint64 variableId, bool readOnly)
{
    m_simulationId = simulationId;
    m_location = location;
    m_variableId = variableId;
    setWindowTitle(readOnly ? QStringLiteral("Show Variable") : QStringLiteral("Edit Variable"));

    m_pVariableNameE->setReadOnly(readOnly);
    m_pExpressionT->setReadOnly(readOnly);
    m_pOKB->setEnabled(!readOnly);
    m_pSimulationCompareCB->setEnabled(!readOnly);
    m_pTimeCompareCB->setEnabled(!readOnly);
    m_pInputTree->setEnabled(!readOnly);
    if (readOnly) {
        // Reaches the function, math and advanced buttons too, as findChildren() searches all
        // levels below the dialog. Cancel is spared so that the dialog can still be closed by a
        // button.
        for (QPushButton *button : findChildren<QPushButton *>()) {
            if (button != m_pCancelB)
                button->setEnabled(false);
        }
    }

    const IVariable *variable = CVariableManager::Instance()->GetVariable(variableId);
    bool comparing = false;
    if (variable) {
        const VariableIdList simulations = variable->GetSimulationIds();
        // A variable counts as comparing when it uses two or more simulations, or a single one
        // other than the dialog's. For a dialog on simulation 3, {3, 5} and {5} tick the box,
        // while {3} and an empty list do not.
        comparing = simulations.size() >= 2 || (simulations.size() == 1 && simulations.first() != simulationId);
    }
    // setChecked() does not emit clicked(), so the slots of the two boxes stay quiet here and the
    // tree is built once, by the call below.
    m_pSimulationCompareCB->setChecked(comparing);
    m_pTimeCompareCB->setChecked(variable && variable->UsesFixedTime());
    m_pVariableNameE->setText(variable ? variable->GetName() : QString());
    RebuildInputTree();
    // The text is requested for the same two box states that ValidateFormula passes to the
    // analysis, so the notation of the references matches what is checked.
    m_pExpressionT->setPlainText(variable ? variable->GetFormulaText(m_pSimulationCompareCB->isChecked(),
                                                                     m_pTimeCompareCB->isChecked())
                                          : QString());
}

// Decides whether a variable may appear in the tree and thereby in the formula. Depends on the
// edited id, the location and the time box, so a change of any of these calls for
// RebuildInputTree.
bool CExpressionDialog::IsOffered(const IVariable *variable) const
{
    // The edited variable cannot be its own input, and tensors are not offered as inputs at all.
    if (!variable || variable->GetId() == m_variableId || variable->GetShape() == FIELD_EXPR_TENSOR)
        return false;
    const QString name = variable->GetName();
    // References are written as <name>, so a name that itself holds an angle bracket could not be
    // told from the delimiters.
    if (name.contains(QLatin1Char('<')) || name.contains(QLatin1Char('>')))
        return false;
    if (m_pTimeCompareCB->isChecked() && name.contains(QLatin1Char('@')))
        return false;
    // Keeps cycles out: if B is computed from A, offering B while A is edited would let A depend
    // on itself. A new variable has id -1 and nothing can depend on it yet, so the test is
    // skipped.
    if (m_variableId != -1 && variable->DependsOn(m_variableId))
        return false;
    const int location = variable->GetLocation();
    // Constants fit any location; other variables must lie where the edited one does, so vertex
    // and cell-centred data are not offered together.
    return location == m_location || location == VariableLocation_Constant;
}

// Rebuilds the tree and, from the same pass, m_offeredIds and the name lists used for checking.
// The three members must change together, or the formula would be checked against other variables
// than those on view.
void CExpressionDialog::RebuildInputTree()
{
    m_pInputTree->clear();
    // A double click on a row is meant to insert its reference through itemActivated, so it must
    // not fold the tree as well.
    m_pInputTree->setExpandsOnDoubleClick(false);
    m_offeredIds.clear();

    const bool comparing = m_pSimulationCompareCB->isChecked();
    CSimulationManager *simulations = CSimulationManager::Instance();
    const QList<qint64> open = simulations->GetSimulationIds();
    QList<qint64> visited;
    if (comparing)
        visited = open + QList<qint64>{-1};
    else
        visited = {m_simulationId};

    CVariableManager *manager = CVariableManager::Instance();
    for (const qint64 simulationId : qAsConst(visited)) {
        const ISimulation *simulation = open.contains(simulationId) ? simulations->GetSimulation(simulationId) : nullptr;
        const QString title = simulation ? QStringLiteral("(%1): %2").arg(simulationId).arg(simulation->GetName())
                                         : QStringLiteral("(0): Compare");
        QString prefix;
        if (comparing)
            prefix = simulation ? QStringLiteral("%1@").arg(simulationId) : QStringLiteral("0@");

        QTreeWidgetItem *group = nullptr;
        // Declared inside the loop, so each simulation starts with separators of its own.
        CVariableSeparatorLevel separators;
        for (const qint64 id : manager->GetVariables(simulationId, false)) {
            const IVariable *variable = manager->GetVariable(id);
            if (!IsOffered(variable))
                continue;
            // Ids are appended as they are visited. Sorting the tree afterwards does not touch
            // this order, which is also the one handed to the stored variable.
            m_offeredIds.append(id);
            // The heading is made with the first offered variable, so a simulation with nothing to
            // offer leaves no empty group. Without comparison there is no heading and the rows sit
            // at the top level.
            if (comparing && !group) {
                group = new QTreeWidgetItem(m_pInputTree);
                group->setText(0, title);
                // The status tip is the text that activating an item inserts. Left empty on
                // headings and separators, it makes InsertFormulaText return without touching the
                // formula.
                group->setStatusTip(0, QString());
                group->setFlags(Qt::ItemIsEnabled);
            }
            const int category = GetVariableCategory(variable);
            if (CVariableTreeItem *separator = separators.Prepare(m_pInputTree, group, category))
                separator->setStatusTip(0, QString());

            auto *row = group ? new CVariableTreeItem(group) : new CVariableTreeItem(m_pInputTree);
            row->setData(0, Qt::UserRole, category);
            row->setText(0, variable->GetName());
            // The reference exactly as it goes into the formula: variable p of simulation 3
            // becomes <3@p> while comparing and <p> otherwise.
            row->setStatusTip(0, QStringLiteral("<%1%2>").arg(prefix, variable->GetName()));
            // Enabled without being selectable: a row can be activated but does not become a
            // lasting selection.
            row->setFlags(Qt::ItemIsEnabled);
            QStringList tips;
            if (variable->GetShape() == FIELD_EXPR_VECTOR) {
                const QIcon vector(QStringLiteral(":/Icons/vector.png"));
                // A vector with a warning needs both signs in one icon, hence the overlay. A
                // warning does not keep a variable from being offered; it is also spelled out in
                // the tool tip.
                row->setIcon(0, variable->HasWarning() ? MakeWarningOverlayIcon(vector) : vector);
                tips << QStringLiteral("Vector - use mag(), dot(), x()/y()/z() to get a scalar");
            } else if (variable->HasWarning()) {
                row->setIcon(0, QIcon(QStringLiteral(":/Icons/warning.png")));
            }
            if (variable->HasWarning())
                tips << variable->GetWarning();
            if (!tips.isEmpty())
                row->setToolTip(0, tips.join(QLatin1Char('\n')));
        }
    }

    // Names and ids are parallel lists: the entry at one index of the first belongs to the same
    // index of the second. ValidateFormula puts them together again for the analysis.
    const SFormulaNameList names = BuildFormulaNameList(m_offeredIds, comparing);
    m_offeredNames = names.names;
    m_offeredNameIds = names.variableIds;
    m_pInputTree->sortItems(0, Qt::AscendingOrder);
}

// The shared way in for tree rows, function buttons and math buttons. Empty text is ignored, which
// is how headings in the tree do nothing.
void CExpressionDialog::InsertFormulaText(const QString &text, int stepsBack)
{
    if (text.isEmpty() || m_pExpressionT->isReadOnly())
        return;
    // textCursor() returns a copy, so the moved cursor has to be set back into the editor.
    // MoveAnchor moves both ends, so nothing is selected afterwards.
    QTextCursor cursor = m_pExpressionT->textCursor();
    cursor.insertText(text);
    cursor.movePosition(QTextCursor::Left, QTextCursor::MoveAnchor, stepsBack);
    m_pExpressionT->setTextCursor(cursor);
    // A click on a button took the keyboard focus; giving it back lets the user type the argument
    // at once.
    m_pExpressionT->setFocus();
}

// Tests from the general to the special and returns with the first problem found: syntax, then a
// tensor result, then the demands of gradients. It changes nothing, so the preview and OK can
// share it.
SFormulaCheck CExpressionDialog::ValidateFormula() const
{
    SFormulaCheck check;
    const QString text = m_pExpressionT->toPlainText();
    // Blank text gives no message either, so an empty message alone does not prove there is a
    // formula. Both callers test for blank text themselves.
    if (text.trimmed().isEmpty())
        return check;

    SFormulaNameList names;
    names.names = m_offeredNames;
    names.variableIds = m_offeredNameIds;
    const SFormulaAnalysis analysis =
        AnalyseFormula(text, names, m_pSimulationCompareCB->isChecked(), m_pTimeCompareCB->isChecked());
    // Filled in before the error tests, so a result with a message carries these values too; they
    // count only when the message is empty.
    check.shape = analysis.resultShape;
    check.usesGradients = analysis.usesGradients;
    // -1 means no error. Positions count from 0 and are shown from 1, so an error at 4 reads
    // "position 5". Without a token there is nothing to point at and the message stands alone.
    if (analysis.errorPosition != -1) {
        check.message = analysis.errorToken.isEmpty()
                            ? QStringLiteral("%1.").arg(analysis.errorMessage)
                            : QStringLiteral("%1 - at '%2', position %3.")
                                  .arg(analysis.errorMessage, analysis.errorToken)
                                  .arg(analysis.errorPosition + 1);
        return check;
    }
    if (analysis.resultShape == FIELD_EXPR_TENSOR) {
        check.message = QStringLiteral("The result is a tensor. Reduce it to a scalar or a vector - for example with "
                                       "norm(), trace(), q() or lambda2().");
        return check;
    }
    // The remaining tests concern grad, div and curl alone; other formulas are done here.
    if (!analysis.usesGradients)
        return check;

    const CVariableManager *manager = CVariableManager::Instance();
    // The first referenced variable decides where the result lies, so it is tested even if no
    // gradient is taken of it. A formula without such a variable passes on.
    if (const IVariable *first = manager->GetVariable(analysis.firstReferenceId)) {
        if (first->GetLocation() == VariableLocation_CellCentre) {
            check.message = QStringLiteral("grad/div/curl need vertex data - this variable would be cell-centred, "
                                           "because its first term '%1' is. Lead the formula with vertex data.")
                                .arg(first->GetName());
            return check;
        }
    }
    // When the simulation cannot be found, this test is passed over instead of being reported.
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(m_simulationId);
    if (simulation && !simulation->HasGradientVariables()) {
        check.message = QStringLiteral("grad/div/curl are not available for this solver.");
        return check;
    }
    for (const qint64 id : analysis.gradientVariableIds) {
        const IVariable *variable = manager->GetVariable(id);
        // An id that no longer leads to a variable is skipped here; storing such a formula is left
        // to Compile to refuse.
        if (!variable)
            continue;
        const QString name = variable->GetName();
        if (variable->GetLocation() == VariableLocation_CellCentre) {
            check.message = QStringLiteral("grad/div/curl need vertex data - '%1' is cell-centred.").arg(name);
        } else if (variable->GetLocation() == VariableLocation_Constant) {
            // Refused although the mathematical result, zero, would be defined.
            check.message = QStringLiteral("'%1' is a constant, so its gradient is zero everywhere.").arg(name);
        } else if (variable->GetShape() == FIELD_EXPR_VECTOR && !variable->IsVector()) {
            // Has the shape of a vector without being one built from stored components, as a
            // computed vector is.
            check.message = QStringLiteral("grad/div/curl need a vector built from scalar components - '%1' is "
                                           "computed, so its components are not stored fields. Differentiate the "
                                           "components instead.")
                                .arg(name);
        }
        if (!check.message.isEmpty())
            return check;
    }
    return check;
}

// Shows either the problem or the kind of result below the editor. Read-only dialogs return at
// once, as there is no input to comment on.
void CExpressionDialog::updateResultPreview()
{
    if (m_pExpressionT->isReadOnly())
        return;
    const SFormulaCheck check = ValidateFormula();
    if (!check.message.isEmpty()) {
        m_pResultT->setText(check.message);
        m_pResultT->setStyleSheet(kResultStyle);
        return;
    }
    m_pResultT->setStyleSheet(QString());
    // Reached with an empty message, which blank text yields as well; without this test an empty
    // editor would be announced as a scalar.
    if (m_pExpressionT->toPlainText().trimmed().isEmpty()) {
        m_pResultT->clear();
        return;
    }
    // Two outcomes are enough, since ValidateFormula has already turned a tensor into a message.
    const QString shape = check.shape == FIELD_EXPR_VECTOR ? QStringLiteral("vector") : QStringLiteral("scalar");
    m_pResultT->setText(check.usesGradients
                            ? QStringLiteral("Result: %1 - uses gradients, so displaying it builds a whole-grid tensor")
                                  .arg(shape)
                            : QStringLiteral("Result: %1").arg(shape));
}

// Reports the reason and nothing more. The callers return without accept(), so the dialog stays
// open with the user's input.
void CExpressionDialog::Refuse(const QString &title, const QString &text)
{
    Prompt::Critical(nullptr, title, text);
}

// Checks name, blank text and formula before anything is written, so a refusal up to that point
// leaves the variables as they were. Only Compile can fail after changes have begun, and then the
// branch below undoes them.
void CExpressionDialog::on_m_pOKB_clicked()
{
    CVariableManager *manager = CVariableManager::Instance();
    const QString name = m_pVariableNameE->text();
    if (!manager->IsNameAvailable(m_variableId, name, m_simulationId, m_location)) {
        Refuse(QStringLiteral("Invalid Name"), QStringLiteral("The entered variable name is not valid or already in use"));
        return;
    }
    const QString formula = m_pExpressionT->toPlainText();
    if (formula.trimmed().isEmpty()) {
        Refuse(QStringLiteral("Empty Expression"),
               QStringLiteral("Enter an expression. An empty formula cannot be stored as a variable."));
        return;
    }
    const QString message = ValidateFormula().message;
    if (!message.isEmpty()) {
        Refuse(QStringLiteral("Invalid Expression"), message);
        return;
    }

    const bool withSimulation = m_pSimulationCompareCB->isChecked();
    const bool withTime = m_pTimeCompareCB->isChecked();
    IVariable *target = manager->GetVariable(m_variableId);
    const qint64 previousId = m_variableId;
    // A new variable is also made when the id leads to one that is no expression; that one is left
    // alone and the dialog goes on with the new id.
    const bool created = !target || !target->IsExpression();
    if (created) {
        target = new CExpressionVariable(m_simulationId, true);
        // Taken over at once, as the removal after a failed compilation uses this id. previousId
        // then brings the old one back, so another press of OK starts from the same state.
        m_variableId = target->GetId();
    }
    auto *expression = dynamic_cast<CExpressionVariable *>(target);

    // What an existing variable is given back when the new formula fails.
    const QString oldName = target->GetName();
    // The cast can yield null for a target that is an expression of another class, so the offered
    // list and the compile modes have neutral defaults.
    const VariableIdList oldOffered = expression ? expression->GetOfferedVariableIds() : VariableIdList();
    const bool oldValid = target->IsValid();
    const bool oldWithSimulation = expression && expression->IsCompiledWithSimulation();
    const bool oldWithTime = expression && expression->IsCompiledWithTime();
    // Read in the notation the variable was compiled with, not that of the boxes now, since the
    // rollback compiles this text with those old modes.
    const QString oldFormula = target->GetFormulaText(oldWithSimulation, oldWithTime);

    target->SetName(name);
    // Set before Compile, so that the formula is compiled with the list it was checked against; an
    // equal list is not set again.
    if (expression && expression->GetOfferedVariableIds() != m_offeredIds)
        expression->SetOfferedVariableIds(m_offeredIds);

    // On failure a new variable is removed through the manager. An existing one gets its name and
    // its offered list back first, then its old formula, in the same order as on the way in.
    if (!target->Compile(formula, withSimulation, withTime)) {
        if (created) {
            manager->RemoveVariable(m_variableId);
            m_variableId = previousId;
        } else {
            target->SetName(oldName);
            if (expression)
                expression->SetOfferedVariableIds(oldOffered);
            // A variable that was already invalid is not compiled again, as its old formula gives
            // no valid state to return to.
            if (oldValid)
                target->Compile(oldFormula, oldWithSimulation, oldWithTime);
        }
        Refuse(QStringLiteral("Invalid Expression"),
               QStringLiteral("The expression could not be stored. Check that every referenced variable still exists."));
        return;
    }

    // Comes after the compilation has succeeded, so users of the variable are not told of a
    // formula that is then rolled back.
    target->NotifyUsers();
    if (target->IsPersistent())
        CPreferences::Instance()->Save(QStringLiteral("QUELTA"), QStringLiteral("VORNA"));
    accept();
}

// Needs no undoing: edits stay in the widgets until OK, and a failed OK has already rolled back
// its own changes.
void CExpressionDialog::on_m_pCancelB_clicked()
{
    reject();
}

// The tree comes first, because the preview checks against the names it collects. The typed
// formula is not rewritten: a reference such as <p> stays as it is and is judged anew under the
// changed mode.
void CExpressionDialog::on_m_pSimulationCompareCB_clicked()
{
    RebuildInputTree();
    updateResultPreview();
}

// Time comparison changes the tree too, as IsOffered then leaves out names containing '@'.
void CExpressionDialog::on_m_pTimeCompareCB_clicked()
{
    RebuildInputTree();
    updateResultPreview();
}

// Inserts the reference kept in the status tip and leaves the cursor behind it, ready for an
// operator.
void CExpressionDialog::on_m_pInputTree_itemActivated(QTreeWidgetItem *item, int)
{
    if (item)
        InsertFormulaText(item->statusTip(0), 0);
}

// Defines the slot of one math button. The argument is pasted into the slot name and also turned
// into the string MathButton looks for, so it must equal the name in kMathButtons. A further
// button needs a table row, a slot declared in the class and a line below; without the last two it
// would show but do nothing.
#define VORNA_EXPRESSION_MATH_SLOT(button)                                                                           \
    void CExpressionDialog::on_##button##_clicked()                                                                  \
    {                                                                                                                \
        const SMathButton &b = MathButton(#button);                                                                  \
        InsertFormulaText(QString::fromUtf8(b.text), b.back);                                                        \
    }

VORNA_EXPRESSION_MATH_SLOT(m_pPlusB)
VORNA_EXPRESSION_MATH_SLOT(m_pMinusB)
VORNA_EXPRESSION_MATH_SLOT(m_pMultiplyB)
VORNA_EXPRESSION_MATH_SLOT(m_pDevideB)
VORNA_EXPRESSION_MATH_SLOT(m_pPiB)
VORNA_EXPRESSION_MATH_SLOT(m_pTanB)
VORNA_EXPRESSION_MATH_SLOT(m_pCosB)
VORNA_EXPRESSION_MATH_SLOT(m_pSinB)
VORNA_EXPRESSION_MATH_SLOT(m_pLogB)
VORNA_EXPRESSION_MATH_SLOT(m_pMaxB)
VORNA_EXPRESSION_MATH_SLOT(m_pMinB)
VORNA_EXPRESSION_MATH_SLOT(m_pAbsB)
VORNA_EXPRESSION_MATH_SLOT(m_pFloorB)
VORNA_EXPRESSION_MATH_SLOT(m_pCeilB)
VORNA_EXPRESSION_MATH_SLOT(m_pExpB)
VORNA_EXPRESSION_MATH_SLOT(m_pPowB)
VORNA_EXPRESSION_MATH_SLOT(m_pSqrtB)
VORNA_EXPRESSION_MATH_SLOT(m_pCloseBracketB)
VORNA_EXPRESSION_MATH_SLOT(m_pOpenBracketB)

#undef VORNA_EXPRESSION_MATH_SLOT
