// The variable chooser offscreen on the real variable manager: how the tree
// groups, orders and filters the variables, what the Edit button offers,
// creating and editing through the real expression dialog driven by the
// scripted runner, deleting with what derives from a variable, choosing,
// and the warning mark over a row's icon.
#include "checklistdoubles.h"

#include "core/namelists.h"
#include "core/prompt.h"
#include "frame/framedocumenthost.h"
#include "frame/simulationmanager.h"
#include "solution/variables/expressionvariable.h"
#include "solution/variables/gradientscalarvariable.h"
#include "solution/variables/variablechoice.h"
#include "solution/variables/variablemanager.h"
#include "solution/variables/vectorvariable.h"
#include "ui/dialogs/expressiondialog.h"
#include "ui/dialogs/variabledialog.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QDirIterator>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace
{
// init adds both simulations under this viewer id and cleanup closes them under it, so the two
// calls have to keep using the same value.
constexpr qint64 kChooserViewer = 43;

// The pointer is returned only so that its name and id can be noted. The tests find the variable
// again through the variable manager, and cleanup takes it out there, so callers must not delete
// it.
IVariable *AddChooserPlain(qint64 simulationId, const QString &name, int location, bool file)
{
    auto *variable = new IVariable(simulationId, true);
    variable->SetName(name);
    variable->SetLocation(location);
    variable->SetFileVariable(file);
    return variable;
}

// Builds a calculated variable from a formula that names its operands in angle brackets, such as
// "<Alpha>*2". The operands must already be in the manager, because the offered ids are gathered
// once, here. The outcome of Compile is not reported, so callers check IsValid themselves.
CExpressionVariable *AddChooserFormula(qint64 simulationId, const QString &name, const QString &formula, bool user)
{
    auto *variable = new CExpressionVariable(simulationId, true);
    variable->SetName(name);
    // This flag is what separates Energy (true) from Mach (false) in the fixture: the chooser
    // offers "Edit" for the first and only "Show" for the second.
    variable->SetFlagA(user);
    VariableIdList offered;
    CVariableManager *manager = CVariableManager::Instance();
    for (int i = 0; i < manager->GetVariableCount(); ++i)
        offered.append(manager->GetVariableAt(i)->GetId());
    // The ids have to be set before Compile, which needs them to resolve the names in the formula.
    variable->SetOfferedVariableIds(offered);
    variable->Compile(formula, false, false);
    return variable;
}

// The lookup goes by object name, so renaming the tree widget makes this return null and the tests
// that use it crash rather than fail politely.
QTreeWidget *ChooserTree(CVariableDialog &dialog)
{
    return dialog.findChild<QTreeWidget *>(QStringLiteral("m_pVariableTree"));
}

// Takes any QDialog because the tests press buttons both in the chooser and in the expression
// dialog it opens. It returns null when no such button exists, which form() uses to show that the
// None button has not been made yet.
QPushButton *ChooserButton(QDialog &dialog, const char *name)
{
    return dialog.findChild<QPushButton *>(QLatin1String(name));
}

// "name|type" per row; a node's children follow it in brackets.
QStringList Rows(const QTreeWidgetItem *parent)
{
    QStringList rows;
    for (int i = 0; i < parent->childCount(); ++i) {
        const QTreeWidgetItem *row = parent->child(i);
        // An empty second column still leaves the bar, so a separator reads "------|" and the
        // comparison node starts with "Compare|".
        QString text = row->text(0) + QLatin1Char('|') + row->text(1);
        // The recursion writes nested rows in the same form, for example "Compare|[Free|Scalar]".
        // A row without children gets no brackets.
        if (row->childCount() > 0)
            text += QLatin1Char('[') + Rows(row).join(QLatin1Char(',')) + QLatin1Char(']');
        rows << text;
    }
    return rows;
}

// Searches the variable rows only, nested ones included, so separators and the "Compare" node are
// never returned. The match is exact and respects case, which keeps "Vinf" and "vinf" apart. Null
// means the variable is not listed, and several tests check for just that.
QTreeWidgetItem *RowNamed(CVariableDialog &dialog, const QString &name)
{
    for (QTreeWidgetItem *row : dialog.GetRowItems()) {
        if (row->text(0) == name)
            return row;
    }
    return nullptr;
}

// A name that is not listed, the empty one included, leaves the tree with no selection. The
// "nothing" row of editButton depends on this.
void SelectOnly(CVariableDialog &dialog, const QString &name)
{
    ChooserTree(dialog)->clearSelection();
    if (QTreeWidgetItem *row = RowNamed(dialog, name))
        row->setSelected(true);
}
} // namespace

// QtTest runs init and cleanup around every data row, not just around every function, so each row
// starts from the same set of variables and with empty prompt and dialog scripts. Tests may
// therefore delete or rename variables freely.
class TestVariableDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void form();
    void groupsAndOrder_data();
    void groupsAndOrder();
    void comparisonsSharedWithTypedNames();
    void editButton_data();
    void editButton();
    void create_data();
    void create();
    void edit_data();
    void edit();
    void deleteAskedAndAnswered_data();
    void deleteAskedAndAnswered();
    void fileVariableIsNotDeleted();
    void choosing();
    void selectVariableOfItem_data();
    void selectVariableOfItem();
    void filter_data();
    void filter();
    void warningMark();

private:
    // A name that init did not add gives -1, which is also the dialog's value for no choice.
    // Comparisons against Id should therefore use names from the fixture; variables that a test
    // makes itself, such as Root, are not in the table.
    qint64 Id(const QString &name) const { return m_ids.value(name, -1); }
    // The shape is -1 for everything, 0 for scalars and 1 for vectors, as the rows of
    // groupsAndOrder show.
    void Open(CVariableDialog &dialog, qint64 shape = -1);

    QTemporaryDir m_settingsDir;
    // The host, the prompts and the runner are installed by address, so they are members that
    // outlive each test rather than locals.
    CFrameDocumentHost m_host;
    CScriptedPromptService m_prompts;
    CScriptedDialogRunner m_runner;
    QList<qint64> m_simulations;
    // Maps each name to its id, with case respected, so "Vinf" and "vinf" are separate entries.
    QHash<QString, qint64> m_ids;
};

void TestVariableDialog::initTestCase()
{
    // The resources must be there before the first dialog is built: form() expects a window icon
    // and warningMark() loads the mark from a resource path.
    InitializeUiResources();
    QVERIFY(m_settingsDir.isValid());
    // QSettings::setPath affects only settings objects created afterwards, so this comes before
    // any dialog. It points user settings at the temporary directory instead of the real profile.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    DocumentHost::Install(&m_host);
}

// Simulation 1: file variables cat, Alpha, beta (cell centres), Ux, Uy, Uz;
// the reference constants Vinf and gamma and the plain "vinf"; the vector
// U; the program-made formula Mach and the user formula Energy over it; the
// gradient scalar Qcrit. Simulation 2: file variable B. Of no simulation:
// the file variable Free, the vectors CmpOwn (reading 1 only), CmpVec
// (reading 1 and 2) and OnlyOther (reading 2 only).
void TestVariableDialog::init()
{
    // Assigning a fresh object drops the transcript and any step an earlier row left unused, as
    // the "click outside" row of create() does with its queued dialog. The address stays the same.
    m_prompts = CScriptedPromptService();
    Prompt::Install(&m_prompts);
    m_runner = CScriptedDialogRunner();
    DialogRunner::Install(&m_runner);
    CSimulationManager *simulations = CSimulationManager::Instance();
    m_simulations = {simulations->AddSimulation(new CBareSimulation(QStringLiteral("one"), 9), kChooserViewer),
                     simulations->AddSimulation(new CBareSimulation(QStringLiteral("two"), 9), kChooserViewer)};
    // The tests write the simulation ids as the literals 1 and 2. Because init runs for each data
    // row, this also requires the numbering to start over once cleanup has closed both
    // simulations.
    QCOMPARE(m_simulations, (QList<qint64>{1, 2}));

    m_ids.clear();
    // Reads the name at the moment of the call, so SetName has to come first.
    const auto add = [this](IVariable *variable) { m_ids.insert(variable->GetName(), variable->GetId()); };
    // The names go in as cat, Alpha, beta but are expected as Alpha, beta, cat. Neither insertion
    // order nor a case-sensitive sort, which would put Ux before beta, gives that result.
    add(AddChooserPlain(1, QStringLiteral("cat"), VariableLocation_Vertex, true));
    add(AddChooserPlain(1, QStringLiteral("Alpha"), VariableLocation_Vertex, true));
    add(AddChooserPlain(1, QStringLiteral("beta"), VariableLocation_CellCentre, true));
    for (const char *name : {"Ux", "Uy", "Uz"})
        add(AddChooserPlain(1, QLatin1String(name), VariableLocation_Vertex, true));
    // "Vinf" and "vinf" are set up alike except for their spelling, yet the first is expected
    // among the constants and the second in the group with Mach and U. The exact name decides the
    // group.
    add(AddChooserPlain(1, QStringLiteral("Vinf"), VariableLocation_Constant, false));
    add(AddChooserPlain(1, QStringLiteral("gamma"), VariableLocation_Constant, false));
    add(AddChooserPlain(1, QStringLiteral("vinf"), VariableLocation_Constant, false));
    // The vector takes the ids of its components, so Ux, Uy and Uz must have been added by now;
    // otherwise Id would hand it -1.
    auto *u = new CVectorVariable(1, Id("Ux"), Id("Uy"), Id("Uz"), true);
    u->SetName(QStringLiteral("U"));
    add(u);
    CExpressionVariable *mach = AddChooserFormula(1, QStringLiteral("Mach"), QStringLiteral("<Alpha>*2"), false);
    QVERIFY(mach->IsValid());
    add(mach);
    // Energy reads Mach, so it must be made after it: Mach would not be among the offered ids
    // otherwise.
    CExpressionVariable *energy = AddChooserFormula(1, QStringLiteral("Energy"), QStringLiteral("<Mach>+1"), true);
    QVERIFY(energy->IsValid());
    add(energy);
    auto *q = new CGradientScalarVariable(1, GradientScalarKind_QCriterion, Id("Ux"), Id("Uy"), Id("Uz"), true);
    q->SetName(QStringLiteral("Qcrit"));
    add(q);
    add(AddChooserPlain(2, QStringLiteral("B"), VariableLocation_Vertex, true));
    // A simulation id of -1 means the variable belongs to none. The chooser lists such a variable
    // below "Compare", not among the simulation's own rows.
    add(AddChooserPlain(-1, QStringLiteral("Free"), VariableLocation_Vertex, true));
    // The three comparison vectors differ only in what they read. Alpha and cat come from
    // simulation 1 and B from simulation 2, so this one resolves to {1}, the next to {1, 2}, and
    // the last reads simulation 2 alone.
    auto *own = new CVectorVariable(-1, Id("Alpha"), Id("Alpha"), Id("cat"), true);
    own->SetName(QStringLiteral("CmpOwn"));
    add(own);
    auto *both = new CVectorVariable(-1, Id("Alpha"), Id("B"), Id("cat"), true);
    both->SetName(QStringLiteral("CmpVec"));
    add(both);
    auto *other = new CVectorVariable(-1, Id("B"), Id("B"), Id("B"), true);
    other->SetName(QStringLiteral("OnlyOther"));
    add(other);
    // Checks the fixture itself: if the vectors did not report these simulations, the expected
    // "Compare" rows would rest on a wrong footing.
    QCOMPARE(both->GetSimulationIds(), (VariableIdList{1, 2}));
    QCOMPARE(own->GetSimulationIds(), (VariableIdList{1}));
}

void TestVariableDialog::cleanup()
{
    CVariableManager *manager = CVariableManager::Instance();
    // The count is read again on every pass, so the loop still ends correctly if one removal takes
    // other variables along with it.
    while (manager->GetVariableCount() > 0)
        manager->RemoveVariable(manager->GetVariableAt(manager->GetVariableCount() - 1)->GetId());
    for (const qint64 id : qAsConst(m_simulations))
        CSimulationManager::Instance()->CloseSimulationInViewer(id, kChooserViewer);
    DialogRunner::Install(nullptr);
    Prompt::Install(nullptr);
    // Objects released with deleteLater would otherwise wait for an event loop. Delivering the
    // deferred deletes here keeps them from lingering into the next row.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Brings the dialog to the state most tests start from: variables of simulation 1, and choosing
// mode, in which OK and Cancel are shown instead of Close.
void TestVariableDialog::Open(CVariableDialog &dialog, qint64 shape)
{
    dialog.SetShapeFilter(shape);
    dialog.SetSimulationId(1);
    dialog.SetManageMode(false);
}

void TestVariableDialog::form()
{
    CVariableDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Variables"));
    QVERIFY(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!dialog.windowIcon().isNull());
    QCOMPARE(ChooserTree(dialog)->headerItem()->text(0), QStringLiteral("Variables"));
    QCOMPARE(ChooserTree(dialog)->headerItem()->text(1), QStringLiteral("Type"));
    QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("m_pFilterE"))->placeholderText(), QStringLiteral("Filter"));
    QCOMPARE(dialog.GetSelectedVariableId(), qint64(-1));
    for (const char *name : {"m_pDeleteB", "m_pEditB", "m_pCreateB"})
        QCOMPARE(ChooserButton(dialog, name)->width(), 93);
    // The None button is made on the first request to show it. Asking to hide it before then must
    // not create it, hence the same check on both sides of the call.
    QVERIFY(!ChooserButton(dialog, "m_pNoneB"));
    dialog.SetNoneButtonVisible(false);
    QVERIFY(!ChooserButton(dialog, "m_pNoneB"));

    // isVisible is true only while the parent window is shown too. Without this the negative
    // checks below would pass whatever the mode.
    dialog.show();
    dialog.SetManageMode(true);
    QVERIFY(ChooserButton(dialog, "m_pCloseB")->isVisible());
    QVERIFY(!ChooserButton(dialog, "m_pOKB")->isVisible());
    QVERIFY(!ChooserButton(dialog, "m_pCancelB")->isVisible());
    dialog.SetManageMode(false);
    QVERIFY(!ChooserButton(dialog, "m_pCloseB")->isVisible());
    QVERIFY(ChooserButton(dialog, "m_pOKB")->isVisible());
    dialog.SetNoneButtonVisible(true);
    QPushButton *none = ChooserButton(dialog, "m_pNoneB");
    QVERIFY(none && none->isVisible());
    QCOMPARE(none->text(), QStringLiteral("None"));
    QCOMPARE(none->toolTip(), QStringLiteral("Clear the variable selection (no scalar coloring)"));
    dialog.SetNoneButtonVisible(false);
    QVERIFY(!none->isVisible());
    dialog.SetNoneButtonVisible(true);
    // Showing the button again has to reuse the first one; a second button of the same name would
    // be a duplicate in the layout.
    QCOMPARE(ChooserButton(dialog, "m_pNoneB"), none);
}

void TestVariableDialog::groupsAndOrder_data()
{
    QTest::addColumn<qint64>("shape");
    QTest::addColumn<QStringList>("rows");

    const QString separator = QStringLiteral("------|");
    // From top to bottom the groups are file variables, reference constants, other variables,
    // gradient scalars, user formulas and the comparisons. "Compare" follows Energy with no
    // separator between them. OnlyOther is missing because it reads nothing of simulation 1.
    QTest::newRow("every shape") << qint64(-1)
                                 << QStringList{"Alpha|Scalar", "beta|Scalar", "cat|Scalar", "Ux|Scalar", "Uy|Scalar",
                                                "Uz|Scalar", separator, "gamma|Scalar", "Vinf|Scalar", separator,
                                                "Mach|Scalar", "U|Vector", "vinf|Scalar", separator, "Qcrit|Scalar",
                                                separator, "Energy|Scalar",
                                                "Compare|[Free|Scalar,------|,CmpOwn|Vector,CmpVec|Vector]"};
    // Filtering by shape also thins out "Compare": both vectors go, only Free is left, and the
    // separator inside the node goes with them.
    QTest::newRow("scalars") << qint64(0)
                             << QStringList{"Alpha|Scalar", "beta|Scalar", "cat|Scalar", "Ux|Scalar", "Uy|Scalar",
                                            "Uz|Scalar", separator, "gamma|Scalar", "Vinf|Scalar", separator,
                                            "Mach|Scalar", "vinf|Scalar", separator, "Qcrit|Scalar", separator,
                                            "Energy|Scalar", "Compare|[Free|Scalar]"};
    // No separator before the first group that has rows, at either level.
    QTest::newRow("vectors") << qint64(1) << QStringList{"U|Vector", "Compare|[CmpOwn|Vector,CmpVec|Vector]"};
}

void TestVariableDialog::groupsAndOrder()
{
    QFETCH(qint64, shape);
    QFETCH(QStringList, rows);

    CVariableDialog dialog;
    Open(dialog, shape);
    QTreeWidget *tree = ChooserTree(dialog);
    QCOMPARE(Rows(tree->invisibleRootItem()), rows);
    // The iterator walks nested items as well, so separators and rows inside "Compare" are checked
    // too. Only rows that stand for a variable may be selectable.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const bool variableRow = dialog.GetRowItems().contains(*it);
        QCOMPARE(bool((*it)->flags() & Qt::ItemIsSelectable), variableRow);
        if ((*it)->text(0) == QLatin1String("------"))
            QCOMPARE((*it)->foreground(0).color(), QColor(Qt::gray));
    }
    // Each row knows its variable.
    const VariableIdList ids = dialog.GetRowIds();
    // GetRowIds and GetRowItems are parallel lists, and create() also relies on this to get from a
    // row to its variable. Comparing the sizes first keeps the index below in range for both.
    QCOMPARE(ids.size(), dialog.GetRowItems().size());
    for (int i = 0; i < ids.size(); ++i)
        QCOMPARE(dialog.GetRowItems().at(i)->text(0), CVariableManager::Instance()->GetVariable(ids.at(i))->GetName());
}

void TestVariableDialog::comparisonsSharedWithTypedNames()
{
    // The typed-name lookup offers what the chooser lists, comparisons too.
    CVariableDialog dialog;
    Open(dialog);
    VariableIdList listed = dialog.GetRowIds();
    VariableIdList offered = GetChooserVariableIds(1, -1);
    // Both lists are sorted by id because only their contents have to agree, not their order.
    std::sort(listed.begin(), listed.end());
    std::sort(offered.begin(), offered.end());
    QCOMPARE(offered, listed);
    QCOMPARE(FindChooserVariableByName(1, 1, QStringLiteral("cmpvec")), Id("CmpVec"));
    QCOMPARE(FindChooserVariableByName(1, -1, QStringLiteral("Free")), Id("Free"));
    // The same name gives a result only from the simulation the vector reads: nothing from 1, and
    // its id from 2 in the next line.
    QCOMPARE(FindChooserVariableByName(1, 1, QStringLiteral("OnlyOther")), qint64(-1));
    QCOMPARE(FindChooserVariableByName(2, 1, QStringLiteral("OnlyOther")), Id("OnlyOther"));
    // A comparison is listed once, with the comparisons.
    QVERIFY(!GetChooserOwnVariableIds(1, -1).contains(Id("CmpOwn")));
    QVERIFY(GetChooserComparisonVariableIds(1, -1).contains(Id("CmpOwn")));
}

void TestVariableDialog::editButton_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("user formula") << "Energy"
                                  << "Edit" << true;
    QTest::newRow("program formula") << "Mach"
                                     << "Show" << true;
    QTest::newRow("gradient scalar with its formula") << "Qcrit"
                                                      << "Show" << true;
    QTest::newRow("file variable") << "Alpha"
                                   << "Show" << false;
    QTest::newRow("nothing") << ""
                             << "Show" << false;
}

void TestVariableDialog::editButton()
{
    QFETCH(QString, row);
    QFETCH(QString, text);
    QFETCH(bool, enabled);

    CVariableDialog dialog;
    Open(dialog);
    // Start from the opposite state so the selection has to change it.
    SelectOnly(dialog, QStringLiteral("Energy"));
    // Energy turns the button to an enabled "Edit", then Alpha turns it to a disabled "Show". A
    // formula row therefore has to enable it again, while the last two rows must leave it
    // disabled.
    SelectOnly(dialog, QStringLiteral("Alpha"));
    SelectOnly(dialog, row);
    QPushButton *edit = ChooserButton(dialog, "m_pEditB");
    QCOMPARE(edit->text(), text);
    QCOMPARE(edit->isEnabled(), enabled);
}

void TestVariableDialog::create_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("location");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<bool>("accept");

    QTest::newRow("vertex") << "Vertex Variable" << int(VariableLocation_Vertex) << "<Alpha>*3" << true;
    QTest::newRow("cell centre") << "Cell Center Variable" << int(VariableLocation_CellCentre) << "<beta>+1" << true;
    QTest::newRow("constant") << "Constant Variable" << int(VariableLocation_Constant) << "2*<Vinf>" << true;
    QTest::newRow("cancelled") << "Vertex Variable" << int(VariableLocation_Vertex) << "<Alpha>*3" << false;
    // The empty entry marks a menu closed without a choice. The test returns before it reads the
    // other columns, so their values do not matter.
    QTest::newRow("click outside") << "" << -1 << "" << false;
}

void TestVariableDialog::create()
{
    QFETCH(QString, entry);
    QFETCH(int, location);
    QFETCH(QString, formula);
    QFETCH(bool, accept);

    CVariableDialog dialog;
    Open(dialog);
    if (entry.isEmpty())
        m_runner.QueueMenu([](QMenu &) -> QAction * { return nullptr; });
    else
        m_runner.QueueMenuEntry(entry);
    // Holds -2 until the editor opens, so a run in which the expression dialog never appears fails
    // the location check.
    int offeredLocation = -2;
    // The click on Create runs the menu and the dialog before it returns, so both answers must be
    // queued beforehand. For the same reason the lambda may capture locals by reference.
    m_runner.QueueDialog([&](QDialog &opened) {
        auto *editor = qobject_cast<CExpressionDialog *>(&opened);
        if (!editor)
            return int(QDialog::Rejected);
        offeredLocation = editor->GetLocation();
        if (!accept)
            return int(QDialog::Rejected);
        editor->findChild<QLineEdit *>(QStringLiteral("m_pVariableNameE"))->setText(QStringLiteral("Fresh"));
        editor->findChild<QPlainTextEdit *>(QStringLiteral("m_pExpressionT"))->setPlainText(formula);
        // Pressing the real OK button sends the input through the dialog's own checks. If it
        // refused the formula, result() would stay at rejected and the row check below would fail.
        QTest::mouseClick(ChooserButton(opened, "m_pOKB"), Qt::LeftButton);
        return opened.result();
    });
    QTest::mouseClick(ChooserButton(dialog, "m_pCreateB"), Qt::LeftButton);

    // value(0) gives an empty string when nothing was recorded, so a missing menu shows up as a
    // failed comparison instead of an index assertion.
    QCOMPARE(m_runner.Transcript().value(0),
             QStringLiteral("menu: Vertex Variable|Cell Center Variable|Constant Variable"));
    if (entry.isEmpty()) {
        QCOMPARE(m_runner.Transcript().size(), 1);
        // The dialog step is still waiting, which proves that no editor was opened after the menu
        // was dismissed.
        QCOMPARE(m_runner.PendingSteps(), 1);
        return;
    }
    QCOMPARE(offeredLocation, location);
    QTreeWidgetItem *row = RowNamed(dialog, QStringLiteral("Fresh"));
    QCOMPARE(row != nullptr, accept);
    if (accept) {
        const IVariable *fresh = CVariableManager::Instance()->GetVariable(dialog.GetRowIds().at(dialog.GetRowItems().indexOf(row)));
        QCOMPARE(fresh->GetLocation(), location);
        QCOMPARE(row->text(1), QStringLiteral("Scalar"));
    }
}

void TestVariableDialog::edit_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<bool>("readOnly");

    QTest::newRow("user formula") << "Energy"
                                  << "dialog: Edit Variable" << false;
    QTest::newRow("program formula") << "Mach"
                                     << "dialog: Show Variable" << true;
    QTest::newRow("gradient scalar") << "Qcrit"
                                     << "dialog: Show Variable" << true;
    // An empty title means that no editor is expected but a message instead; the read-only column
    // is then not looked at.
    QTest::newRow("file variable") << "Alpha"
                                   << "" << true;
}

void TestVariableDialog::edit()
{
    QFETCH(QString, row);
    QFETCH(QString, opened);
    QFETCH(bool, readOnly);

    CVariableDialog dialog;
    Open(dialog);
    SelectOnly(dialog, row);
    bool editorReadOnly = false;
    // Starts at -2, which differs from the -1 that Id gives for unknown names, so an editor that
    // never opened cannot pass as a match.
    qint64 editedId = -2;
    m_runner.QueueDialog([&](QDialog &shown) {
        auto *editor = qobject_cast<CExpressionDialog *>(&shown);
        editorReadOnly = editor->findChild<QPlainTextEdit *>(QStringLiteral("m_pExpressionT"))->isReadOnly();
        editedId = editor->GetVariableId();
        // A read-only editor is left untouched and never accepted, so it reports a rejected result
        // and the variable keeps its name.
        if (!readOnly) {
            editor->findChild<QPlainTextEdit *>(QStringLiteral("m_pExpressionT"))->setPlainText(QStringLiteral("<Mach>+7"));
            editor->findChild<QLineEdit *>(QStringLiteral("m_pVariableNameE"))->setText(QStringLiteral("Energy2"));
            QTest::mouseClick(ChooserButton(shown, "m_pOKB"), Qt::LeftButton);
        }
        return shown.result();
    });
    // The button is disabled for a variable without a formula: press it
    // through its slot's name all the same.
    QVERIFY(QMetaObject::invokeMethod(&dialog, "on_m_pEditB_clicked"));

    if (opened.isEmpty()) {
        QVERIFY(m_runner.Transcript().isEmpty());
        QCOMPARE(m_prompts.Transcript().size(), 1);
        QCOMPARE(m_prompts.Transcript().at(0).title, QStringLiteral("Edit Variable"));
        QCOMPARE(m_prompts.Transcript().at(0).text,
                 QStringLiteral("'Alpha' is not a calculated variable and cannot be edited.\n"
                                "Use Create to define a new calculated variable."));
        return;
    }
    QCOMPARE(m_runner.Transcript(), QStringList{opened});
    QCOMPARE(editedId, Id(row));
    QCOMPARE(editorReadOnly, readOnly);
    // An accepted edit shows the new name.
    QCOMPARE(RowNamed(dialog, QStringLiteral("Energy2")) != nullptr, !readOnly);
    // After an accepted edit the old name must be gone: Energy becomes Energy2 in the list, not a
    // second row beside it.
    QCOMPARE(RowNamed(dialog, row) != nullptr, readOnly);
}

void TestVariableDialog::deleteAskedAndAnswered_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("removed");

    QTest::newRow("yes") << int(PromptButton_Yes) << true;
    QTest::newRow("no") << int(PromptButton_No) << false;
    // Nobody to ask: the default keeps the variable.
    QTest::newRow("unanswered") << -1 << false;
}

void TestVariableDialog::deleteAskedAndAnswered()
{
    QFETCH(int, answer);
    QFETCH(bool, removed);

    CExpressionVariable *root = AddChooserFormula(1, QStringLiteral("Root"), QStringLiteral("<Alpha>+1"), true);
    QVERIFY(root->IsValid());
    // The ids are kept rather than the pointers, since the variables may no longer exist when they
    // are looked up after the deletion.
    const qint64 rootId = root->GetId();
    QStringList derived;
    VariableIdList derivedIds;
    // Thirteen is one more than the question spells out. It names D01 to D12 and sums up the rest,
    // 13 - 12, as "and 1 more".
    for (int k = 1; k <= 13; ++k) {
        // Padding to two digits makes the name order equal the order of creation, so the expected
        // text can simply join the list.
        const QString name = QStringLiteral("D%1").arg(k, 2, 10, QLatin1Char('0'));
        CExpressionVariable *d = AddChooserFormula(1, name, QStringLiteral("<Root>*%1").arg(k), true);
        QVERIFY(d->IsValid());
        derived << name;
        derivedIds << d->GetId();
    }
    CVariableDialog dialog;
    Open(dialog);
    SelectOnly(dialog, QStringLiteral("Root"));
    // For -1 nothing is queued, so the scripted prompt has no answer to give and the default
    // applies.
    if (answer != -1)
        m_prompts.QueueButton(PromptButton_e(answer));
    QTest::mouseClick(ChooserButton(dialog, "m_pDeleteB"), Qt::LeftButton);

    QCOMPARE(m_prompts.Transcript().size(), 1);
    QCOMPARE(m_prompts.Transcript().at(0).title, QStringLiteral("Delete Variable"));
    QCOMPARE(m_prompts.Transcript().at(0).text,
             QStringLiteral("Would you like to delete the variable Root?\n\nThis will also delete 13 variable(s) "
                            "derived from it:\n") +
                 derived.mid(0, 12).join(QStringLiteral(", ")) + QStringLiteral(", and 1 more"));
    const CVariableManager *manager = CVariableManager::Instance();
    QCOMPARE(manager->GetVariable(rootId) == nullptr, removed);
    for (const qint64 id : qAsConst(derivedIds))
        QCOMPARE(manager->GetVariable(id) == nullptr, removed);
    QCOMPARE(RowNamed(dialog, QStringLiteral("Root")) == nullptr, removed);
    // D13 is the one the question does not name, yet it has to share the fate of the others.
    QCOMPARE(RowNamed(dialog, QStringLiteral("D13")) == nullptr, removed);
}

void TestVariableDialog::fileVariableIsNotDeleted()
{
    CVariableDialog dialog;
    Open(dialog);
    SelectOnly(dialog, QStringLiteral("Alpha"));
    // This answer is not used up by Alpha, since no question is asked for a file variable. It
    // stays queued and answers the question about Energy further down.
    m_prompts.QueueButton(PromptButton_Yes);
    QTest::mouseClick(ChooserButton(dialog, "m_pDeleteB"), Qt::LeftButton);
    QVERIFY(m_prompts.Transcript().isEmpty());
    QVERIFY(CVariableManager::Instance()->GetVariable(Id("Alpha")));
    // A formula without dependents is asked about with the short question.
    SelectOnly(dialog, QStringLiteral("Energy"));
    QTest::mouseClick(ChooserButton(dialog, "m_pDeleteB"), Qt::LeftButton);
    QCOMPARE(m_prompts.Transcript().size(), 1);
    QCOMPARE(m_prompts.Transcript().at(0).text, QStringLiteral("Would you like to delete the variable Energy?"));
    QVERIFY(!CVariableManager::Instance()->GetVariable(Id("Energy")));
    QVERIFY(!RowNamed(dialog, QStringLiteral("Energy")));
}

void TestVariableDialog::choosing()
{
    {
        // OK with nothing selected keeps the dialog open.
        CVariableDialog dialog;
        Open(dialog);
        dialog.show();
        QTest::mouseClick(ChooserButton(dialog, "m_pOKB"), Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.GetSelectedVariableId(), qint64(-1));
        SelectOnly(dialog, QStringLiteral("Mach"));
        QTest::mouseClick(ChooserButton(dialog, "m_pOKB"), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.GetSelectedVariableId(), Id("Mach"));
        // The choice survives a rebuild.
        dialog.RebuildVariableTree();
        QCOMPARE(dialog.GetSelectedVariableId(), Id("Mach"));
    }
    {
        // A double click on a row chooses it; one on the "Compare" node does not.
        CVariableDialog dialog;
        Open(dialog);
        dialog.show();
        QTreeWidget *tree = ChooserTree(dialog);
        tree->expandAll();
        // findItems without the recursive flag searches the top level only, which is where the
        // node sits. value(0) gives null if it is not there.
        QTreeWidgetItem *compare = tree->findItems(QStringLiteral("Compare"), Qt::MatchExactly).value(0);
        QVERIFY(compare);
        QTreeWidgetItem *row = RowNamed(dialog, QStringLiteral("CmpVec"));
        // CmpVec is already selected when the node is double-clicked. The dialog staying open
        // shows that the clicked item counts, not the current selection.
        row->setSelected(true);
        emit tree->itemDoubleClicked(compare, 0);
        QVERIFY(dialog.isVisible());
        emit tree->itemDoubleClicked(row, 0);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.GetSelectedVariableId(), Id("CmpVec"));
    }
    {
        // "None" chooses no variable; "Close" keeps the choice; Cancel rejects.
        CVariableDialog dialog;
        Open(dialog);
        dialog.SetNoneButtonVisible(true);
        // This item belongs to no tree and carries only text. The name alone, with case ignored,
        // leads to the variable, so "energy" selects Energy.
        QTreeWidgetItem typed;
        typed.setText(0, QStringLiteral("energy"));
        dialog.SelectVariableOfItem(&typed);
        QCOMPARE(dialog.GetSelectedVariableId(), Id("Energy"));
        dialog.show();
        // The dialog is in choosing mode, where Close is hidden, but QTest delivers the click to
        // the widget itself and the button still responds.
        QTest::mouseClick(ChooserButton(dialog, "m_pCloseB"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.GetSelectedVariableId(), Id("Energy"));
        // Each button closes the dialog, so it is shown again before the next press. The expected
        // results go accepted, rejected, accepted, so a button that did nothing would be noticed.
        dialog.show();
        QTest::mouseClick(ChooserButton(dialog, "m_pCancelB"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        dialog.show();
        QTest::mouseClick(ChooserButton(dialog, "m_pNoneB"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.GetSelectedVariableId(), qint64(-1));
    }
}

void TestVariableDialog::selectVariableOfItem_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");

    // "Vinf" comes before "vinf" in row order.
    QTest::newRow("case differs") << "VINF"
                                  << "Vinf";
    QTest::newRow("exact") << "Alpha"
                           << "Alpha";
    QTest::newRow("comparison") << "cmpown"
                                << "CmpOwn";
    // "Alph" is only the start of "Alpha"; a name has to match as a whole, apart from case.
    QTest::newRow("no match keeps the choice") << "Alph"
                                               << "Qcrit";
    QTest::newRow("not listed") << "OnlyOther"
                                << "Qcrit";
}

void TestVariableDialog::selectVariableOfItem()
{
    QFETCH(QString, typed);
    QFETCH(QString, chosen);

    CVariableDialog dialog;
    Open(dialog);
    // Choosing Qcrit first makes a kept choice distinguishable from a cleared one, which would be
    // -1.
    QTreeWidgetItem preset;
    preset.setText(0, QStringLiteral("Qcrit"));
    dialog.SelectVariableOfItem(&preset);
    QTreeWidgetItem item;
    item.setText(0, typed);
    dialog.SelectVariableOfItem(&item);
    QCOMPARE(dialog.GetSelectedVariableId(), Id(chosen));
    QVERIFY(!dialog.isVisible());
    // The main window's typed names follow the same rule.
    if (chosen != QLatin1String("Qcrit"))
        QCOMPARE(FindChooserVariableByName(1, -1, typed), Id(chosen));
}

void TestVariableDialog::filter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("case ignored") << "VINF" << QStringList{"Vinf", "vinf"};
    QTest::newRow("inside a name") << "cmp" << QStringList{"CmpOwn", "CmpVec"};
    QTest::newRow("nothing") << "zzz" << QStringList{};
}

void TestVariableDialog::filter()
{
    QFETCH(QString, text);
    QFETCH(QStringList, shown);

    CVariableDialog dialog;
    Open(dialog);
    auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("m_pFilterE"));
    // Typing key by key takes the filter through each shorter text on the way, as an edit by hand
    // would.
    QTest::keyClicks(edit, text);
    QStringList visible;
    for (QTreeWidgetItem *row : dialog.GetRowItems()) {
        // isHidden reports the item's own flag, not whether its parent is collapsed, so the rows
        // inside "Compare" count although the node was never expanded.
        if (!row->isHidden())
            visible << row->text(0);
    }
    QCOMPARE(visible, shown);
    // Separators and the "Compare" node stay.
    for (QTreeWidgetItemIterator it(ChooserTree(dialog)); *it; ++it) {
        if (!dialog.GetRowItems().contains(*it))
            QVERIFY(!(*it)->isHidden());
    }
    // Emptying the field has to bring back every row, also after a text such as "zzz" that hid
    // them all.
    edit->clear();
    for (QTreeWidgetItem *row : dialog.GetRowItems())
        QVERIFY(!row->isHidden());
}

void TestVariableDialog::warningMark()
{
    IVariable *beta = CVariableManager::Instance()->GetVariable(Id("beta"));
    // The warning is set before Open, so that it is in place when the rows are built.
    beta->SetWarning(QStringLiteral("Read from an older file"));
    CVariableDialog dialog;
    Open(dialog);
    QTreeWidgetItem *row = RowNamed(dialog, QStringLiteral("beta"));
    QCOMPARE(row->toolTip(0), QStringLiteral("Read from an older file"));
    QVERIFY(RowNamed(dialog, QStringLiteral("cat"))->toolTip(0).isEmpty());

    // Both sides are converted to one pixel format so that their values can be compared directly.
    const QImage marked = row->icon(0).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    // beta is a cell-centre variable, so this is the icon its row would carry without the mark.
    const QImage plain = GetDataLocationIcon(VariableLocation_CellCentre).pixmap(16, 16).toImage().convertToFormat(
        QImage::Format_ARGB32);
    const QImage mark = QIcon(QStringLiteral(":/Icons/warning.png")).pixmap(10, 10).toImage().convertToFormat(
        QImage::Format_ARGB32);
    QCOMPARE(marked.size(), QSize(16, 16));
    QVERIFY(!plain.isNull() && !mark.isNull());
    // Above and left of the mark the location icon is untouched.
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // The mark is 10 pixels wide and high in a 16-pixel icon, so it starts at 16 - 10 = 6.
            // Pixel (5, 12) lies outside and must be unchanged; (6, 6) is the first one the mark
            // may touch.
            if (x < 6 || y < 6)
                QCOMPARE(marked.pixel(x, y), plain.pixel(x, y));
        }
    }
    // Where the mark is opaque it covers the icon.
    int opaque = 0;
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            // Only fully opaque pixels are compared, because partly transparent ones blend with
            // the icon below. Mark pixel (0, 0) lands on (6, 6) and (9, 9) on (15, 15).
            if (qAlpha(mark.pixel(x, y)) == 255) {
                QCOMPARE(marked.pixel(6 + x, 6 + y), mark.pixel(x, y));
                ++opaque;
            }
        }
    }
    // Without this the loop would also pass for a mark with no opaque pixel, having compared
    // nothing.
    QVERIFY(opaque > 0);
}

// Supplies main with the application object that widgets need. The moc output is included below it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestVariableDialog)
#include "tst_variabledialog.moc"
