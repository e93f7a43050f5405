// The expression dialog offscreen on the real formula engine and variable
// manager: what the buttons insert, the function panel, which variables the
// input tree offers and what activating them inserts, the message for each
// kind of faulty formula, and storing (refusals, success, and failures that
// leave the manager as it was).
#include "checklistdoubles.h"

#include "core/prompt.h"
#include "frame/framedocumenthost.h"
#include "solution/variables/expressionvariable.h"
#include "solution/variables/variablemanager.h"
#include "solution/variables/vectorvariable.h"
#include "ui/dialogs/expressiondialog.h"
#include "ui/uiresources.h"

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QGroupBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace
{
// Simulations are added under this viewer id in init() and closed under the same id in cleanup().
// The two must agree, or simulations would stay open from one test to the next.
constexpr qint64 kExpressionViewer = 41;

// A simulation whose variables may or may not be differentiated.
class CGradientSimulation : public CBareSimulation
{
public:
    CGradientSimulation(const QString &name, bool gradients) : CBareSimulation(name, 9), m_gradients(gradients) {}
    // Simulation beta returns false here, which is what makes grad(<B>) fail in checking() with
    // the message about the solver. Alpha and gamma return true.
    bool HasGradientVariables() const override { return m_gradients; }

private:
    bool m_gradients;
};

// No call here hands the variable to the manager, yet the tests look it up there by id:
// constructing it with true is what enters it. The returned pointer is therefore not for the
// caller to delete; cleanup() removes it through the manager.
IVariable *AddPlain(qint64 simulationId, const QString &name, int location)
{
    auto *variable = new IVariable(simulationId, true);
    variable->SetName(name);
    variable->SetLocation(location);
    // This flag decides the group in the input tree. Variables made here land in the first group,
    // while the vector U, which is built without it, comes after the first separator.
    variable->SetFileVariable(true);
    return variable;
}

// Builds a stored formula in the order the engine needs: first the name, then the ids the formula
// may refer to, then the compilation that resolves the names against them. The result of Compile()
// is not passed on, so callers check IsValid() themselves.
CExpressionVariable *AddFormula(qint64 simulationId, const QString &name, const QString &formula)
{
    auto *variable = new CExpressionVariable(simulationId, true);
    variable->SetName(name);
    VariableIdList offered;
    CVariableManager *manager = CVariableManager::Instance();
    // Offers whatever the manager holds at this moment. A formula can thus use only variables
    // created before it, which is why init() makes E before F.
    for (int i = 0; i < manager->GetVariableCount(); ++i)
        offered.append(manager->GetVariableAt(i)->GetId());
    variable->SetOfferedVariableIds(offered);
    // The two flags stand for simulation and time comparison. Both are off, so names are written
    // without a simulation prefix, as in <P> and not <1@P>.
    variable->Compile(formula, false, false);
    return variable;
}

// The helpers reach the dialog's widgets by object name and return null when there is no such
// child. Most callers use the result unchecked, so renaming a widget in the dialog means renaming
// it here too.
QPlainTextEdit *ExpressionDialogEditor(CExpressionDialog &dialog)
{
    return dialog.findChild<QPlainTextEdit *>(QStringLiteral("m_pExpressionT"));
}

QLabel *Result(CExpressionDialog &dialog)
{
    return dialog.findChild<QLabel *>(QStringLiteral("m_pResultT"));
}

QTreeWidget *ExpressionDialogTree(CExpressionDialog &dialog)
{
    return dialog.findChild<QTreeWidget *>(QStringLiteral("m_pInputTree"));
}

// The push button with the object name, or else the label.
QPushButton *ExpressionDialogButton(CExpressionDialog &dialog, const QString &key)
{
    // The object name is tried first because the math buttons have one, such as m_pPowB. The
    // catalogue's function buttons are asked for by label, such as "vec", and fall through to the
    // loop.
    if (auto *named = dialog.findChild<QPushButton *>(key))
        return named;
    for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
        if (button->text() == key)
            return button;
    }
    return nullptr;
}

// Looks a row up by its status tip, which holds the text the row inserts, for example <3@S3>. The
// iterator also visits nested rows, so this works both for the flat list and for rows under a
// simulation group. Returns null if no row matches.
QTreeWidgetItem *ExpressionDialogFindRow(QTreeWidget *tree, const QString &statusTip)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->statusTip(0) == statusTip)
            return *it;
    }
    return nullptr;
}

QStringList StatusTips(QTreeWidget *tree)
{
    QStringList tips;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        // Separators carry no status tip, so they drop out and only rows that insert something are
        // counted.
        if (!(*it)->statusTip(0).isEmpty())
            tips << (*it)->statusTip(0);
    }
    // Sorted so that callers compare which variables are offered and not their order;
    // rowsGroupedByCategory() checks the order.
    tips.sort();
    return tips;
}

// Lists the files below the settings directory at any depth. Tests use it to tell whether storing
// a variable wrote the preferences, without depending on a file name.
QStringList SettingsFiles(const QString &path)
{
    QStringList files;
    QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}
} // namespace

// Fixture for the dialog tests. QtTest calls init() and cleanup() around every test function and
// every data row, so a test may change or remove variables without affecting the next one. The
// services installed by pointer are members and so outlive the dialogs, which are locals of the
// tests.
class TestExpressionDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void form();
    void insertion_data();
    void insertion();
    void readOnlyChangesNothing();
    void functionPanel();
    void offeredVariables_data();
    void offeredVariables();
    void rowsGroupedByCategory();
    void comparisonNamesAndActivation();
    void setUpReadsTheVariable();
    void checking_data();
    void checking();
    void refusals_data();
    void refusals();
    void storesANewVariable();
    void storesAnEditWithoutSavingWhenNotPersistent();
    void failedNewVariableLeavesNothing();
    void failedEditGivesTheOldVariableBack();

private:
    // An unknown name gives -1, which is also what SetUp() takes to mean a new variable. A
    // misspelt name would therefore open an empty dialog and not fail at the lookup.
    qint64 Id(const QString &name) const { return m_ids.value(name, -1); }

    // Takes the place of the user's settings directory for the whole run and is deleted with the
    // fixture.
    QTemporaryDir m_settingsDir;
    CFrameDocumentHost m_host;
    // Stands in for message boxes: a prompt is recorded in the transcript and the test goes on
    // without anyone to answer it.
    CScriptedPromptService m_prompts;
    QList<qint64> m_simulations;
    // Maps the variable names to the ids they received in the current init(); refilled for each
    // test.
    QHash<QString, qint64> m_ids;
};

void TestExpressionDialog::initTestCase()
{
    InitializeUiResources();
    QVERIFY(m_settingsDir.isValid());
    // QSettings::setPath() affects only QSettings objects created afterwards, so this has to come
    // before any dialog is opened. Both formats are redirected so that the preferences land in the
    // temporary directory whichever of the two is used.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    DocumentHost::Install(&m_host);
}

// Simulation alpha (differentiable) holds vertex P, Q, Ux, Uy, Uz, the
// component vector U, the computed vector W, the constant Vinf, cell-centred
// T, the odd names "a<b" and "P@2", the formula E over P and F over E.
// Simulation beta (not differentiable) holds vertex B; gamma holds vertex S3.
// C compares simulations.
void TestExpressionDialog::init()
{
    // Assigning a fresh service empties the transcript of the previous test while the address that
    // gets installed stays the same.
    m_prompts = CScriptedPromptService();
    Prompt::Install(&m_prompts);
    CSimulationManager *simulations = CSimulationManager::Instance();
    m_simulations = {simulations->AddSimulation(new CGradientSimulation(QStringLiteral("alpha"), true), kExpressionViewer),
                     simulations->AddSimulation(new CGradientSimulation(QStringLiteral("beta"), false), kExpressionViewer),
                     simulations->AddSimulation(new CGradientSimulation(QStringLiteral("gamma"), true), kExpressionViewer)};
    // The tests write simulation ids as literals, in calls such as SetUp(1, ...) and in names such
    // as <3@S3>. Numbering has to begin at 1 again for each test, which depends on cleanup()
    // having closed the earlier simulations.
    QCOMPARE(m_simulations, (QList<qint64>{1, 2, 3}));

    m_ids.clear();
    for (const char *name : {"P", "Q", "Ux", "Uy", "Uz"})
        m_ids.insert(QLatin1String(name), AddPlain(1, QLatin1String(name), VariableLocation_Vertex)->GetId());
    // The vector is made from the ids of its three components, so Ux, Uy and Uz must exist first.
    // Being built from stored components is what lets div(<U>) pass where div(<W>) is refused.
    auto *u = new CVectorVariable(1, Id("Ux"), Id("Uy"), Id("Uz"), true);
    u->SetName(QStringLiteral("U"));
    m_ids.insert(QStringLiteral("U"), u->GetId());
    m_ids.insert(QStringLiteral("Vinf"), AddPlain(1, QStringLiteral("Vinf"), VariableLocation_Constant)->GetId());
    m_ids.insert(QStringLiteral("T"), AddPlain(1, QStringLiteral("T"), VariableLocation_CellCentre)->GetId());
    m_ids.insert(QStringLiteral("a<b"), AddPlain(1, QStringLiteral("a<b"), VariableLocation_Vertex)->GetId());
    // The @ in the name is also the separator of prefixed names like <1@P>. The time comparison
    // row of offeredVariables() expects this variable to disappear from the tree.
    m_ids.insert(QStringLiteral("P@2"), AddPlain(1, QStringLiteral("P@2"), VariableLocation_Vertex)->GetId());
    m_ids.insert(QStringLiteral("B"), AddPlain(2, QStringLiteral("B"), VariableLocation_Vertex)->GetId());
    m_ids.insert(QStringLiteral("S3"), AddPlain(3, QStringLiteral("S3"), VariableLocation_Vertex)->GetId());
    // Simulation id -1 marks a variable that belongs to no single simulation. In comparison mode
    // it appears under group 0 and is written <0@C>.
    m_ids.insert(QStringLiteral("C"), AddPlain(-1, QStringLiteral("C"), VariableLocation_Vertex)->GetId());
    // The formulas come last because AddFormula() offers only what already exists. A failed
    // QVERIFY in init() makes QtTest skip the test function, so no test runs on a half-built set.
    CExpressionVariable *w = AddFormula(1, QStringLiteral("W"), QStringLiteral("vec(<P>,<Q>,<P>)"));
    QVERIFY(w->IsValid());
    m_ids.insert(QStringLiteral("W"), w->GetId());
    CExpressionVariable *e = AddFormula(1, QStringLiteral("E"), QStringLiteral("<P>*2"));
    QVERIFY(e->IsValid());
    m_ids.insert(QStringLiteral("E"), e->GetId());
    CExpressionVariable *f = AddFormula(1, QStringLiteral("F"), QStringLiteral("<E>+1"));
    QVERIFY(f->IsValid());
    m_ids.insert(QStringLiteral("F"), f->GetId());
    // Deleting the files last means that any file a test finds afterwards was written by its own
    // actions.
    const QStringList leftovers = SettingsFiles(m_settingsDir.path());
    for (const QString &file : leftovers)
        QFile::remove(file);
}

void TestExpressionDialog::cleanup()
{
    CVariableManager *manager = CVariableManager::Instance();
    // The count is read again on every pass and the last entry taken, so the loop still ends
    // correctly if removing one variable changes the list further. Variables go before the
    // simulations they belong to.
    while (manager->GetVariableCount() > 0)
        manager->RemoveVariable(manager->GetVariableAt(manager->GetVariableCount() - 1)->GetId());
    for (const qint64 id : qAsConst(m_simulations))
        CSimulationManager::Instance()->CloseSimulationInViewer(id, kExpressionViewer);
    Prompt::Install(nullptr);
    // Objects released with deleteLater() are destroyed only when their deferred delete event is
    // handled. Sending those events here keeps them from lingering into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestExpressionDialog::form()
{
    // The first checks run on a dialog that has not been set up, so they cover the texts and
    // layout the constructor alone provides.
    CExpressionDialog dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("CExpressionDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Edit Variable"));
    QCOMPARE(Result(dialog)->text(), QStringLiteral("Enter Expression"));
    QCOMPARE(ExpressionDialogEditor(dialog)->placeholderText(), QStringLiteral("Enter Expression"));
    auto *math = dialog.findChild<QGroupBox *>(QStringLiteral("m_pMathGB"));
    QVERIFY(math);
    auto *grid = qobject_cast<QGridLayout *>(math->layout());
    QVERIFY(grid);
    // Place, label and tooltip of a few buttons, each exactly 40 x 40.
    const struct
    {
        const char *name;
        int row, column;
        QString label, toolTip;
    } expected[] = {{"m_pDevideB", 0, 0, QStringLiteral("/"), QString()},
                    {"m_pPiB", 0, 4, QStringLiteral("Pi"), QString()},
                    {"m_pSqrtB", 1, 2, QString(QChar(0x221A)), QString()},
                    {"m_pSinB", 2, 0, QStringLiteral("sin"), QStringLiteral("Sinus (rad)")},
                    {"m_pTanB", 2, 2, QStringLiteral("tan"), QStringLiteral("Tangent (rad)")},
                    {"m_pFloorB", 3, 3, QStringLiteral("floor"), QString()}};
    for (const auto &e : expected) {
        QPushButton *button = dialog.findChild<QPushButton *>(QLatin1String(e.name));
        QVERIFY2(button, e.name);
        QCOMPARE(button->text(), e.label);
        QCOMPARE(button->toolTip(), e.toolTip);
        // The dialog is never shown in this test, so the buttons must have their size without
        // waiting for a layout pass on display.
        QCOMPARE(button->size(), QSize(40, 40));
        QCOMPARE(grid->itemAtPosition(e.row, e.column)->widget(), button);
    }
    // Counts only the buttons inside the math box; the function panel's buttons sit in group boxes
    // of their own. Adding a math button means changing this number.
    QCOMPARE(math->findChildren<QPushButton *>().size(), 19);
    QVERIFY(ExpressionDialogButton(dialog, QStringLiteral("m_pOKB"))->isDefault());

    // The last argument opens the dialog read-only, and the window title changes from editing to
    // showing.
    dialog.SetUp(1, VariableLocation_Vertex, -1, true);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Show Variable"));
}

// Each row gives the button, the starting text with its selection, and the expected text and
// cursor. An equal selection start and end means a plain cursor.
void TestExpressionDialog::insertion_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionEnd");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");

    // The inserted text is six characters long and the cursor steps back over ",)" to position 4,
    // where the first argument is typed.
    QTest::newRow("pow: cursor after the bracket") << "m_pPowB" << "" << 0 << 0 << "pow(,)" << 4;
    QTest::newRow("sqrt: one step back") << "m_pSqrtB" << "" << 0 << 0 << "sqrt()" << 5;
    QTest::newRow("plus at the cursor") << "m_pPlusB" << "ab" << 1 << 1 << "a+b" << 2;
    QTest::newRow("pi") << "m_pPiB" << "2*" << 2 << 2 << "2*pi" << 4;
    // Positions 2 to 5 cover "xyz". The selection gives way to "max(,)", which starts at 2, so the
    // cursor after its opening bracket is at 2 + 4 = 6.
    QTest::newRow("selection replaced") << "m_pMaxB" << "1+xyz+2" << 2 << 5 << "1+max(,)+2" << 6;
    QTest::newRow("catalogue vec") << "vec" << "" << 0 << 0 << "vec(,,)" << 4;
    // "mag()" goes in at position 2 and ends at 7; one step back puts the cursor between the
    // brackets at 6.
    QTest::newRow("catalogue mag inside text") << "mag" << "1+" << 2 << 2 << "1+mag()" << 6;
    QTest::newRow("catalogue grad") << "grad" << "" << 0 << 0 << "grad()" << 5;
}

void TestExpressionDialog::insertion()
{
    QFETCH(QString, button);
    QFETCH(QString, start);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionEnd);
    QFETCH(QString, text);
    QFETCH(int, cursor);

    CExpressionDialog dialog;
    dialog.SetUp(1, VariableLocation_Vertex, -1, false);
    QPlainTextEdit *editor = ExpressionDialogEditor(dialog);
    // The text is set after SetUp(), because SetUp() fills the editor itself when it is given an
    // existing variable.
    editor->setPlainText(start);
    QTextCursor c = editor->textCursor();
    c.setPosition(selectionStart);
    // Moving with KeepAnchor leaves the anchor at selectionStart and so selects the range.
    // textCursor() returned a copy, so the selection takes effect only once it is handed back with
    // setTextCursor().
    c.setPosition(selectionEnd, QTextCursor::KeepAnchor);
    editor->setTextCursor(c);

    QPushButton *b = ExpressionDialogButton(dialog, button);
    QVERIFY(b);
    b->click();
    QCOMPARE(editor->toPlainText(), text);
    QCOMPARE(editor->textCursor().position(), cursor);
    // A selection left behind would be overwritten by the next insertion.
    QVERIFY(!editor->textCursor().hasSelection());
}

void TestExpressionDialog::readOnlyChangesNothing()
{
    CExpressionDialog dialog;
    dialog.SetUp(1, VariableLocation_Vertex, Id("E"), true);
    QPlainTextEdit *editor = ExpressionDialogEditor(dialog);
    QCOMPARE(editor->toPlainText(), QStringLiteral("<P>*2"));

    // Every push button is tried. click() does nothing on a disabled button, so only Cancel, the
    // one that must be enabled, has an effect.
    const QList<QPushButton *> buttons = dialog.findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        QCOMPARE(button->isEnabled(), button->objectName() == QLatin1String("m_pCancelB"));
        button->click();
    }
    // Calls the insertion directly, past the disabled buttons: the dialog itself has to refuse the
    // change when it is read-only.
    dialog.InsertFormulaText(QStringLiteral("+1"), 0);
    QTreeWidget *tree = ExpressionDialogTree(dialog);
    QVERIFY(!tree->isEnabled());
    QVERIFY(!dialog.findChild<QCheckBox *>(QStringLiteral("m_pSimulationCompareCB"))->isEnabled());
    QVERIFY(!dialog.findChild<QCheckBox *>(QStringLiteral("m_pTimeCompareCB"))->isEnabled());
    QVERIFY(dialog.findChild<QLineEdit *>(QStringLiteral("m_pVariableNameE"))->isReadOnly());
    // A disabled tree takes no user input, so the signal is emitted by hand to reach the handler
    // behind it. The test does not insist that the row is there.
    if (QTreeWidgetItem *row = ExpressionDialogFindRow(tree, QStringLiteral("<P>")))
        emit tree->itemActivated(row, 0);

    QCOMPARE(editor->toPlainText(), QStringLiteral("<P>*2"));
    // The loaded formula is valid, but the label keeps its first text: a read-only dialog shows no
    // verdict, whereas editing the same kind of formula gives "Result: scalar".
    QCOMPARE(Result(dialog)->text(), QStringLiteral("Enter Expression"));
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(CVariableManager::Instance()->GetVariable(Id("E"))->GetName(), QStringLiteral("E"));
}

void TestExpressionDialog::functionPanel()
{
    CExpressionDialog dialog;
    // isVisible() is false for any child of a hidden window, so the visibility checks below need
    // the dialog on screen.
    dialog.show();
    QList<QGroupBox *> boxes;
    for (QGroupBox *box : dialog.findChildren<QGroupBox *>()) {
        if (box->objectName() != QLatin1String("m_pMathGB"))
            boxes << box;
    }
    QStringList titles;
    for (QGroupBox *box : boxes)
        titles << box->title();
    // This also fixes the indexes used below: boxes 0 to 3 are Differential, Vector, Turbulence
    // and Tensor.
    QCOMPARE(titles, (QStringList{"Differential", "Vector", "Turbulence", "Tensor"}));

    // Three per row, in catalogue order, with the catalogue's tooltips.
    auto *vector = qobject_cast<QGridLayout *>(boxes.at(1)->layout());
    QCOMPARE(vector->itemAtPosition(0, 0)->widget()->property("text").toString(), QStringLiteral("cosangle"));
    QCOMPARE(vector->itemAtPosition(0, 2)->widget()->property("text").toString(), QStringLiteral("dot"));
    QCOMPARE(vector->itemAtPosition(1, 0)->widget()->property("text").toString(), QStringLiteral("mag"));
    // With three buttons per row, entry n sits at row n / 3 and column n % 3. "z" is the ninth
    // entry, n = 8, which gives row 2, column 2.
    QCOMPARE(vector->itemAtPosition(2, 2)->widget()->property("text").toString(), QStringLiteral("z"));
    QCOMPARE(ExpressionDialogButton(dialog, QStringLiteral("vec"))->toolTip(), QStringLiteral("Build a vector from three scalars"));
    QCOMPARE(ExpressionDialogButton(dialog, QStringLiteral("grad"))->toolTip(),
             QStringLiteral("Gradient of a variable: scalar -> vector, vector -> tensor"));

    // The pointer is kept for the rest of the test because the label changes on a click, after
    // which a lookup by "Advanced" would find nothing.
    QPushButton *advanced = ExpressionDialogButton(dialog, QStringLiteral("Advanced"));
    QVERIFY(advanced);
    QCOMPARE(advanced->toolTip(), QStringLiteral("Show the tensor operators the other groups are built from"));
    QVERIFY(boxes.at(0)->isVisible() && boxes.at(2)->isVisible());
    QVERIFY(!boxes.at(3)->isVisible());
    advanced->click();
    QVERIFY(boxes.at(3)->isVisible());
    QCOMPARE(advanced->text(), QStringLiteral("Hide advanced"));
    advanced->click();
    QVERIFY(!boxes.at(3)->isVisible());
    QCOMPARE(advanced->text(), QStringLiteral("Advanced"));
}

void TestExpressionDialog::offeredVariables_data()
{
    QTest::addColumn<int>("location");
    QTest::addColumn<QString>("edited");
    QTest::addColumn<bool>("timeComparison");
    QTest::addColumn<QStringList>("tips");

    // What a new vertex variable on alpha may use: vertex data and constants. Absent are the
    // cell-centred T, the variables of other simulations, and "a<b", whose name contains a bracket
    // that delimits names in formulas.
    const QStringList vertexAll{"<E>", "<F>", "<P@2>", "<P>", "<Q>", "<U>", "<Ux>", "<Uy>", "<Uz>", "<Vinf>", "<W>"};
    // The locations are cast to int because QtTest requires the streamed type to match the
    // column's type exactly.
    QTest::newRow("new vertex variable") << int(VariableLocation_Vertex) << "" << false << vertexAll;
    QTest::newRow("constant offers constants") << int(VariableLocation_Constant) << "" << false
                                               << QStringList{"<Vinf>"};
    QTest::newRow("cell centre offers cells and constants")
        << int(VariableLocation_CellCentre) << "" << false << QStringList{"<T>", "<Vinf>"};
    // Offering E to itself, or F, which is computed from E, would let the user build a formula
    // that depends on its own result.
    QTest::newRow("editing E: not E, not F that depends on it")
        << int(VariableLocation_Vertex) << "E" << false
        << QStringList{"<P@2>", "<P>", "<Q>", "<U>", "<Ux>", "<Uy>", "<Uz>", "<Vinf>", "<W>"};
    QTest::newRow("time comparison drops names with @")
        << int(VariableLocation_Vertex) << "" << true
        << QStringList{"<E>", "<F>", "<P>", "<Q>", "<U>", "<Ux>", "<Uy>", "<Uz>", "<Vinf>", "<W>"};
}

void TestExpressionDialog::offeredVariables()
{
    QFETCH(int, location);
    QFETCH(QString, edited);
    QFETCH(bool, timeComparison);
    QFETCH(QStringList, tips);
    tips.sort();

    CExpressionDialog dialog;
    dialog.SetUp(1, location, edited.isEmpty() ? -1 : Id(edited), false);
    auto *time = dialog.findChild<QCheckBox *>(QStringLiteral("m_pTimeCompareCB"));
    // click() toggles, so it is used only when the box is not yet in the wanted state. Unlike
    // setting the state, it takes the same path as a user's click, and the tree is read
    // afterwards.
    if (time->isChecked() != timeComparison)
        time->click();
    QCOMPARE(StatusTips(ExpressionDialogTree(dialog)), tips);
    // The ids offered must match the visible rows in number; these are the ids a stored variable
    // is later given to resolve its names.
    QCOMPARE(dialog.GetOfferedVariableIds().size(), tips.size());

    // Vectors say how to reduce them; separators insert nothing.
    if (QTreeWidgetItem *u = ExpressionDialogFindRow(ExpressionDialogTree(dialog), QStringLiteral("<U>")))
        QCOMPARE(u->toolTip(0), QStringLiteral("Vector - use mag(), dot(), x()/y()/z() to get a scalar"));
    for (QTreeWidgetItemIterator it(ExpressionDialogTree(dialog)); *it; ++it) {
        if ((*it)->text(0) == QLatin1String("------"))
            QVERIFY((*it)->statusTip(0).isEmpty());
        // This line stands outside the if and holds for variable rows as well as separators: a row
        // is used by activating it, not by selecting it.
        QVERIFY(!((*it)->flags() & Qt::ItemIsSelectable));
    }
}

void TestExpressionDialog::rowsGroupedByCategory()
{
    CVariableManager *manager = CVariableManager::Instance();
    // The warnings are set before SetUp() fills the tree, so the rows are built with them.
    manager->GetVariable(Id("P"))->SetWarning(QStringLiteral("stale"));
    manager->GetVariable(Id("U"))->SetWarning(QStringLiteral("partial"));

    CExpressionDialog dialog;
    dialog.SetUp(1, VariableLocation_Vertex, -1, false);
    QTreeWidget *tree = ExpressionDialogTree(dialog);
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts << tree->topLevelItem(i)->text(0);
    // File variables, then the other variables, then the user's formulas,
    // each group after its separator.
    QCOMPARE(texts, (QStringList{"P", "P@2", "Q", "Ux", "Uy", "Uz", "Vinf", "------", "U", "------", "E", "F", "W"}));

    QTreeWidgetItem *p = ExpressionDialogFindRow(tree, QStringLiteral("<P>"));
    QCOMPARE(p->toolTip(0), QStringLiteral("stale"));
    QVERIFY(!p->icon(0).isNull());
    // The hint on how to reduce a vector stays first, and the variable's own warning follows on a
    // new line.
    QCOMPARE(ExpressionDialogFindRow(tree, QStringLiteral("<U>"))->toolTip(0),
             QStringLiteral("Vector - use mag(), dot(), x()/y()/z() to get a scalar\npartial"));
    QVERIFY(ExpressionDialogFindRow(tree, QStringLiteral("<Q>"))->icon(0).isNull());
    QVERIFY(ExpressionDialogFindRow(tree, QStringLiteral("<Q>"))->toolTip(0).isEmpty());
}

void TestExpressionDialog::comparisonNamesAndActivation()
{
    CExpressionDialog dialog;
    dialog.SetUp(1, VariableLocation_Vertex, -1, false);
    QTreeWidget *tree = ExpressionDialogTree(dialog);
    QPlainTextEdit *editor = ExpressionDialogEditor(dialog);

    emit tree->itemActivated(ExpressionDialogFindRow(tree, QStringLiteral("<P>")), 0);
    QCOMPARE(editor->toPlainText(), QStringLiteral("<P>"));
    // S3 belongs to gamma and is not offered until simulations are compared.
    QVERIFY(!ExpressionDialogFindRow(tree, QStringLiteral("<3@S3>")));

    dialog.findChild<QCheckBox *>(QStringLiteral("m_pSimulationCompareCB"))->click();
    QStringList groups;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        groups << tree->topLevelItem(i)->text(0);
    // Group numbers are the prefixes used in names: C, which belongs to no simulation, is <0@C>
    // under group 0, and gamma's S3 is <3@S3>.
    QCOMPARE(groups, (QStringList{"(0): Compare", "(1): alpha", "(2): beta", "(3): gamma"}));
    // The <P> just inserted no longer resolves without its prefix.
    QVERIFY(Result(dialog)->styleSheet().contains(QLatin1String("#b00020")));

    editor->clear();
    // Index 3 is the gamma group itself. Activating a heading must insert nothing, although its
    // child rows do insert.
    QTreeWidgetItem *group = tree->topLevelItem(3);
    QVERIFY(!(group->flags() & Qt::ItemIsSelectable));
    emit tree->itemActivated(group, 0);
    QCOMPARE(editor->toPlainText(), QString());
    // The operators are typed at the editor's cursor between the activations, so the joined text
    // comes out in order only if each activation leaves the cursor behind the inserted name.
    emit tree->itemActivated(ExpressionDialogFindRow(tree, QStringLiteral("<3@S3>")), 0);
    editor->insertPlainText(QStringLiteral("+"));
    emit tree->itemActivated(ExpressionDialogFindRow(tree, QStringLiteral("<0@C>")), 0);
    editor->insertPlainText(QStringLiteral("+"));
    emit tree->itemActivated(ExpressionDialogFindRow(tree, QStringLiteral("<1@P>")), 0);
    QCOMPARE(editor->toPlainText(), QStringLiteral("<3@S3>+<0@C>+<1@P>"));
    QCOMPARE(Result(dialog)->text(), QStringLiteral("Result: scalar"));
}

void TestExpressionDialog::setUpReadsTheVariable()
{
    // A formula over two simulations turns comparison on when edited.
    auto *both = new CExpressionVariable(1, true);
    both->SetName(QStringLiteral("D"));
    both->SetOfferedVariableIds({Id("P"), Id("B")});
    // The formula uses prefixed names, so the first flag, simulation comparison, must be on. Only
    // P and B are offered, which is enough for <1@P> and <2@B>.
    QVERIFY(both->Compile(QStringLiteral("<1@P>-<2@B>"), true, false));

    CExpressionDialog dialog;
    dialog.SetUp(1, VariableLocation_Vertex, both->GetId(), false);
    QVERIFY(dialog.findChild<QCheckBox *>(QStringLiteral("m_pSimulationCompareCB"))->isChecked());
    QVERIFY(!dialog.findChild<QCheckBox *>(QStringLiteral("m_pTimeCompareCB"))->isChecked());
    QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("m_pVariableNameE"))->text(), QStringLiteral("D"));
    QCOMPARE(ExpressionDialogEditor(dialog)->toPlainText(), QStringLiteral("<1@P>-<2@B>"));
    QCOMPARE(Result(dialog)->text(), QStringLiteral("Result: scalar"));

    // Opened while the first dialog still exists: comparison is off again because E's formula has
    // no prefixes, whatever the other dialog shows.
    CExpressionDialog single;
    single.SetUp(1, VariableLocation_Vertex, Id("E"), false);
    QVERIFY(!single.findChild<QCheckBox *>(QStringLiteral("m_pSimulationCompareCB"))->isChecked());
}

// An empty result together with error set to true means the engine's own wording, which checking()
// tests only in form. Locations are plain numbers here: rows using vertex data have 1 and rows
// using the cell-centred T have 2.
void TestExpressionDialog::checking_data()
{
    QTest::addColumn<qint64>("simulation");
    QTest::addColumn<int>("location");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("error");

    const QString vertexData = QStringLiteral("grad/div/curl need vertex data - ");
    QTest::newRow("scalar") << qint64(1) << 1 << "<P> * 2" << "Result: scalar" << false;
    QTest::newRow("vector") << qint64(1) << 1 << "<U> + <W>" << "Result: vector" << false;
    QTest::newRow("gradient")
        << qint64(1) << 1 << "grad(<P>)"
        << "Result: vector - uses gradients, so displaying it builds a whole-grid tensor" << false;
    // While typing, blank text is no error and merely clears the label. Pressing OK on it is
    // refused, as refusals() shows.
    QTest::newRow("spaces only") << qint64(1) << 1 << "   " << "" << false;
    QTest::newRow("unknown name") << qint64(1) << 1 << "<P> + <Nope>" << "" << true;
    QTest::newRow("tensor")
        << qint64(1) << 1 << "grad(<U>)"
        << "The result is a tensor. Reduce it to a scalar or a vector - for example with norm(), trace(), q() or "
           "lambda2()."
        << true;
    // Two things are wrong here, the cell-centred first term and the gradient of a constant; the
    // message must be about the first term.
    QTest::newRow("first term cell-centred wins")
        << qint64(1) << 2 << "<T> + mag(grad(<Vinf>))"
        << vertexData + "this variable would be cell-centred, because its first term 'T' is. Lead the formula with "
                        "vertex data."
        << true;
    QTest::newRow("solver without gradients")
        << qint64(2) << 1 << "grad(<B>)" << "grad/div/curl are not available for this solver." << true;
    QTest::newRow("differentiated cell data")
        << qint64(1) << 2 << "<Vinf> + mag(grad(<T>))" << vertexData + "'T' is cell-centred." << true;
    // P leads, so the location is in order and the check gets as far as the operand of grad, which
    // does not vary over the grid.
    QTest::newRow("differentiated constant")
        << qint64(1) << 1 << "<P> + mag(grad(<Vinf>))" << "'Vinf' is a constant, so its gradient is zero everywhere."
        << true;
    // W is valid in <U> + <W> above; it is only differentiating it that fails, because it comes
    // from vec(<P>,<Q>,<P>) and has no component variables behind it.
    QTest::newRow("computed vector")
        << qint64(1) << 1 << "div(<W>)"
        << "grad/div/curl need a vector built from scalar components - 'W' is computed, so its components are not "
           "stored fields. Differentiate the components instead."
        << true;
    QTest::newRow("component vector") << qint64(1) << 1 << "div(<U>)"
                                      << "Result: scalar - uses gradients, so displaying it builds a whole-grid tensor"
                                      << false;
}

void TestExpressionDialog::checking()
{
    QFETCH(qint64, simulation);
    QFETCH(int, location);
    QFETCH(QString, formula);
    QFETCH(QString, result);
    QFETCH(bool, error);

    CExpressionDialog dialog;
    dialog.SetUp(simulation, location, -1, false);
    // Setting the text is enough to run the check; no button is pressed before the label is read.
    ExpressionDialogEditor(dialog)->setPlainText(formula);
    const QString shown = Result(dialog)->text();
    // For engine failures the label is compared with itself, which holds whatever it says; the
    // block at the end then looks at its form.
    QCOMPARE(shown, error && result.isEmpty() ? shown : result);
    QCOMPARE(Result(dialog)->styleSheet(), error ? QStringLiteral("QLabel {color: #b00020;}") : QString());
    QCOMPARE(dialog.ValidateFormula().message.isEmpty(), !error);
    if (error && result.isEmpty()) {
        // An engine failure: its message, the token and the 1-based position.
        QVERIFY2(shown.endsWith(QLatin1String(".")), qPrintable(shown));
        QVERIFY2(!shown.startsWith(QLatin1String("Result")), qPrintable(shown));
    }
}

// Each row has one fault only: the rows with a bad name use the valid formula <P>, and the rows
// with a bad formula use the free name Cp.
void TestExpressionDialog::refusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    const QString invalidName = QStringLiteral("The entered variable name is not valid or already in use");
    QTest::newRow("empty name") << "" << "<P>" << "Invalid Name" << invalidName;
    QTest::newRow("name with a space") << "my var" << "<P>" << "Invalid Name" << invalidName;
    QTest::newRow("name with @") << "x@1" << "<P>" << "Invalid Name" << invalidName;
    QTest::newRow("a vertex variable's name") << "Q" << "<P>" << "Invalid Name" << invalidName;
    // The new variable is a vertex one and Vinf a constant, yet the name counts as taken: both are
    // offered together, so <Vinf> would be ambiguous.
    QTest::newRow("a constant's name") << "Vinf" << "<P>" << "Invalid Name" << invalidName;
    QTest::newRow("spaces only") << "Cp" << "  \n " << "Empty Expression"
                                 << "Enter an expression. An empty formula cannot be stored as a variable.";
    QTest::newRow("tensor") << "Cp" << "grad(<U>)" << "Invalid Expression"
                            << "The result is a tensor. Reduce it to a scalar or a vector - for example with norm(), "
                               "trace(), q() or lambda2().";
}

void TestExpressionDialog::refusals()
{
    QFETCH(QString, name);
    QFETCH(QString, formula);
    QFETCH(QString, title);
    QFETCH(QString, text);

    const int count = CVariableManager::Instance()->GetVariableCount();
    CExpressionDialog dialog;
    dialog.SetUp(1, VariableLocation_Vertex, -1, false);
    dialog.findChild<QLineEdit *>(QStringLiteral("m_pVariableNameE"))->setText(name);
    ExpressionDialogEditor(dialog)->setPlainText(formula);
    ExpressionDialogButton(dialog, QStringLiteral("m_pOKB"))->click();

    // Exactly one prompt: after the first refusal the dialog must stop and not go on to further
    // checks.
    QCOMPARE(m_prompts.Transcript().size(), 1);
    QCOMPARE(m_prompts.Transcript().first().icon, PromptIcon_Critical);
    QCOMPARE(m_prompts.Transcript().first().title, title);
    QCOMPARE(m_prompts.Transcript().first().text, text);
    // Rejected is also the result of a dialog that has not been closed yet. The text below shows
    // that the user's formula is kept for correction.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(ExpressionDialogEditor(dialog)->toPlainText(), formula);
    QCOMPARE(CVariableManager::Instance()->GetVariableCount(), count);
    QCOMPARE(dialog.GetVariableId(), qint64(-1));
}

void TestExpressionDialog::storesANewVariable()
{
    // A cell-centre name may repeat a vertex variable's; the stored variable
    // takes the location of the first input that varies over the grid.
    CExpressionDialog dialog;
    dialog.SetUp(1, VariableLocation_CellCentre, -1, false);
    dialog.findChild<QLineEdit *>(QStringLiteral("m_pVariableNameE"))->setText(QStringLiteral("P"));
    ExpressionDialogEditor(dialog)->setPlainText(QStringLiteral("<Vinf> * 2 + <T>"));
    QCOMPARE(Result(dialog)->text(), QStringLiteral("Result: scalar"));
    ExpressionDialogButton(dialog, QStringLiteral("m_pOKB"))->click();

    QVERIFY(m_prompts.Transcript().isEmpty());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    IVariable *stored = CVariableManager::Instance()->GetVariable(dialog.GetVariableId());
    QVERIFY(stored);
    QVERIFY(stored->IsExpression());
    QVERIFY(stored->IsValid());
    QCOMPARE(stored->GetName(), QStringLiteral("P"));
    QCOMPARE(stored->GetSimulationId(), qint64(1));
    // Vinf comes first in the formula but is a constant, so it is passed over and T decides the
    // location.
    QCOMPARE(stored->GetLocation(), int(VariableLocation_CellCentre));
    QCOMPARE(stored->GetFormulaText(false, false), QStringLiteral("<Vinf> * 2 + <T>"));
    // The variable keeps the ids the dialog offered, so its names can be resolved again against
    // the same set.
    QCOMPARE(static_cast<CExpressionVariable *>(stored)->GetOfferedVariableIds(), dialog.GetOfferedVariableIds());
    QVERIFY2(!SettingsFiles(m_settingsDir.path()).isEmpty(), "the preferences were not saved");
}

void TestExpressionDialog::storesAnEditWithoutSavingWhenNotPersistent()
{
    IVariable *e = CVariableManager::Instance()->GetVariable(Id("E"));
    // The one setting that keeps the preferences from being written. The edit itself must still go
    // through.
    e->SetPersistent(false);
    const int count = CVariableManager::Instance()->GetVariableCount();

    CExpressionDialog dialog;
    dialog.SetUp(1, e->GetLocation(), Id("E"), false);
    dialog.findChild<QLineEdit *>(QStringLiteral("m_pVariableNameE"))->setText(QStringLiteral("E2"));
    ExpressionDialogEditor(dialog)->setPlainText(QStringLiteral("<Q> + 1"));
    ExpressionDialogButton(dialog, QStringLiteral("m_pOKB"))->click();

    QVERIFY(m_prompts.Transcript().isEmpty());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.GetVariableId(), Id("E"));
    // The edit changes the existing object: same id, same count, and the pointer e taken before
    // the dialog is still used below.
    QCOMPARE(CVariableManager::Instance()->GetVariableCount(), count);
    QCOMPARE(e->GetName(), QStringLiteral("E2"));
    QCOMPARE(e->GetFormulaText(false, false), QStringLiteral("<Q> + 1"));
    // F follows its renamed input.
    QCOMPARE(CVariableManager::Instance()->GetVariable(Id("F"))->GetFormulaText(false, false),
             QStringLiteral("<E2>+1"));
    // init() removed all earlier settings files, so an empty list shows that this edit wrote
    // nothing.
    QVERIFY(SettingsFiles(m_settingsDir.path()).isEmpty());
}

void TestExpressionDialog::failedNewVariableLeavesNothing()
{
    CVariableManager *manager = CVariableManager::Instance();
    CExpressionDialog dialog;
    dialog.SetUp(1, VariableLocation_Vertex, -1, false);
    dialog.findChild<QLineEdit *>(QStringLiteral("m_pVariableNameE"))->setText(QStringLiteral("Cp"));
    ExpressionDialogEditor(dialog)->setPlainText(QStringLiteral("<Q> * 2"));
    QCOMPARE(Result(dialog)->text(), QStringLiteral("Result: scalar"));
    // Q goes while the dialog is open: the check still passes on the names
    // offered, but the formula cannot be compiled.
    manager->RemoveVariable(Id("Q"));
    // Counted after Q is gone, so the comparison below measures only what the failed attempt to
    // store left behind.
    const int count = manager->GetVariableCount();
    ExpressionDialogButton(dialog, QStringLiteral("m_pOKB"))->click();

    QCOMPARE(m_prompts.Transcript().size(), 1);
    QCOMPARE(m_prompts.Transcript().first().title, QStringLiteral("Invalid Expression"));
    QCOMPARE(m_prompts.Transcript().first().text,
             QStringLiteral("The expression could not be stored. Check that every referenced variable still exists."));
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(manager->GetVariableCount(), count);
    // Looks for Cp by simulation, name and location; -1 means not found. Together with the count
    // this shows that the half-made variable was taken out of the manager again.
    QCOMPARE(manager->FindVariable(1, QStringLiteral("Cp"), VariableLocation_Vertex), qint64(-1));
    QCOMPARE(dialog.GetVariableId(), qint64(-1));
    QVERIFY(SettingsFiles(m_settingsDir.path()).isEmpty());
}

void TestExpressionDialog::failedEditGivesTheOldVariableBack()
{
    CVariableManager *manager = CVariableManager::Instance();
    auto *e = static_cast<CExpressionVariable *>(manager->GetVariable(Id("E")));
    // Copied before the dialog opens, as the state to return to. The list includes the id of Q and
    // must come back unchanged even though Q is removed below.
    const VariableIdList offered = e->GetOfferedVariableIds();

    CExpressionDialog dialog;
    dialog.SetUp(1, e->GetLocation(), Id("E"), false);
    dialog.findChild<QLineEdit *>(QStringLiteral("m_pVariableNameE"))->setText(QStringLiteral("Renamed"));
    ExpressionDialogEditor(dialog)->setPlainText(QStringLiteral("<Q> * 3"));
    // Q is removed only after the new formula has been entered, so the failure comes at
    // compilation, when the new name and offered ids may already have been applied to E.
    manager->RemoveVariable(Id("Q"));
    ExpressionDialogButton(dialog, QStringLiteral("m_pOKB"))->click();

    QCOMPARE(m_prompts.Transcript().size(), 1);
    QCOMPARE(m_prompts.Transcript().first().title, QStringLiteral("Invalid Expression"));
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(dialog.GetVariableId(), Id("E"));
    QCOMPARE(e->GetName(), QStringLiteral("E"));
    QCOMPARE(e->GetOfferedVariableIds(), offered);
    // Having the old text back is not enough: E must also be compiled again, since F is computed
    // from it.
    QVERIFY(e->IsValid());
    QCOMPARE(e->GetFormulaText(false, false), QStringLiteral("<P>*2"));
    // F shows the current name of its input, so a rename that had not been undone would appear
    // here as <Renamed>+1.
    QCOMPARE(manager->GetVariable(Id("F"))->GetFormulaText(false, false), QStringLiteral("<E>+1"));
}

// With the widgets module in use this creates a QApplication, which the dialogs need, and runs the
// fixture's slots. The .moc file is included below because the Q_OBJECT class is declared in a
// source file and not in a header.
QTEST_MAIN(TestExpressionDialog)
#include "tst_expressiondialog.moc"
