// The dialog runner seam: scripted steps drive real Qt dialogs, the batch
// road (no runner) never waits, menus and registered dialog factories.

#include "dockreach.h"
#include "ui/dialogs/checklist.h"
#include "ui/dialogs/choicedialogs.h"
#include "ui/dialogs/colormapdialog.h"
#include "ui/dialogs/datasourcedialog.h"
#include "ui/dialogs/dialogregistration.h"
#include "ui/dialogs/expressiondialog.h"
#include "ui/dialogs/issuesdialog.h"
#include "ui/dialogs/listdialoginterface.h"
#include "ui/dialogs/multiplerenamingdialog.h"
#include "ui/dialogs/rangefilterdialog.h"
#include "ui/dialogs/remotebrowser.h"
#include "ui/dialogs/remotecomputerdialoginterface.h"
#include "ui/dialogs/screenshotdialog.h"
#include "ui/dialogs/serverprocessdialoginterface.h"
#include "ui/dialogs/variabledialoginterface.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "ui/runner/standarddialogs.h"
#include "ui/uiresources.h"

#include <QAction>
#include <QSettings>
#include <QTemporaryDir>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace
{
// Looks only at the first button box found below the dialog and gives null when there is no box or
// the box lacks that button. Callers click the result unchecked, so use it on dialogs known to
// have the button.
QPushButton *StandardButton(QDialog &dialog, QDialogButtonBox::StandardButton which)
{
    const auto boxes = dialog.findChildren<QDialogButtonBox *>();
    return boxes.isEmpty() ? nullptr : boxes.first()->button(which);
}

// The colour dialog's "HTML:" field, the only line edit showing "#rrggbb".
QLineEdit *HtmlField(QDialog &dialog)
{
    // isVisible() is false for a child of a dialog that is not on screen, so the field can be
    // found only while the dialog is shown, as it is inside a scripted step.
    for (QLineEdit *edit : dialog.findChildren<QLineEdit *>()) {
        if (edit->isVisible() && edit->text().startsWith(QLatin1Char('#')))
            return edit;
    }
    // Null leaves it to the calling step to decide how to end the dialog.
    return nullptr;
}
using DialogMaker = std::function<std::unique_ptr<QDialog>()>;

// Returns a maker, not a dialog: filling the table builds no widget, and each call gives a fresh
// dialog owned by the caller. T must be constructible from a null parent pointer.
template <typename T>
DialogMaker Made()
{
    return [] { return std::make_unique<T>(nullptr); };
}

// The lambda keeps the bare pointer, not a copy, so the name must outlive the maker, as a string
// literal does. The name is looked up when the maker runs, so the table may be filled before the
// dialogs are registered.
DialogMaker Registered(const char *name)
{
    return [name] { return DialogFactories::Create(QLatin1String(name), nullptr); };
}

// Every dialog of the shared ones, as it opens before a caller gives it a
// title of its own.
const QVector<QPair<QString, DialogMaker>> &SharedDialogs()
{
    // Built on the first call and kept for the rest of the run, so an index handed out by the data
    // function means the same dialog in the test itself.
    static const QVector<QPair<QString, DialogMaker>> dialogs{
        {"check list", Made<CCheckList>()},
        {"choice", Made<CChooseDialog>()},
        {"multiple choice", Made<CMultiChoiceDialog>()},
        {"colormap", Made<CColormapDialog>()},
        {"data source", Made<CDataSourceDialog>()},
        {"expression", Made<CExpressionDialog>()},
        {"range filter", Made<CRangeFilterDialog>()},
        {"renaming", Made<CMultipleRenamingDialog>()},
        {"remote browser", Made<CRemoteBrowser>()},
        {"list", Registered(kListDialogName)},
        {"screenshot", Registered(kScreenshotDialogName)},
        {"preferences", Registered("CPreferencesDialog")},
        {"remote computer", Registered(kRemoteComputerDialogName)},
        {"server processes", Registered(kServerProcessDialogName)},
        {"variables", Registered(kVariableDialogName)},
        {"angle limit", Registered("CAngleLimitDialog")},
        {"grid issues", Registered(kIssuesDialogName)},
        {"about", Registered("CAboutDialog")},
        {"display extension", Registered("CDisplayExtensionDialog")},
        {"vector", Registered("CVectorDialog")},
        {"what's new", Registered("CWhatsNew")},
    };
    return dialogs;
}
} // namespace

// Tests that install a runner declare it before its CDialogRunnerScope. Locals are destroyed in
// reverse order, so the scope ends while the runner it points to still exists. Keep that order in
// new tests.
class TestDialogRunner : public QObject
{
    Q_OBJECT

private slots:
    void scriptedRunnerPicksAColour();
    void scriptedCancelKeepsNothing();
    void scriptedStepResultFinishesTheDialog_data();
    void scriptedStepResultFinishesTheDialog();
    void scriptedInputDialog();
    void emptyScriptRejects();
    void withoutRunnerNothingWaits();
    void menus();
    void widgetRunnerRunsTheModalLoop();
    void dialogFactories();
    void dialogsHaveTitlesAndColumnNames_data();
    void dialogsHaveTitlesAndColumnNames();
};

void TestDialogRunner::scriptedRunnerPicksAColour()
{
    CScriptedDialogRunner runner;
    CDialogRunnerScope scope(&runner);
    // The step has to be queued before AskColor is called, because that call runs the step itself
    // and returns only when the dialog is finished.
    runner.QueueDialog([](QDialog &dialog) {
        QLineEdit *html = HtmlField(dialog);
        // A missing field ends the step as rejected, so it shows up as a failed colour comparison
        // below and not as a null dereference.
        if (!html)
            return int(QDialog::Rejected);
        // Typed keys go in at the cursor; with everything selected they replace the old colour
        // text where they would otherwise be added to it.
        html->selectAll();
        QTest::keyClicks(html, QStringLiteral("#1e90ff"));
        QTest::mouseClick(StandardButton(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    const QColor chosen = StandardDialogs::AskColor(Qt::white, nullptr, QStringLiteral("Background Colour"));
    // The typed #1e90ff read in pairs: 1e is red 30, 90 is green 144 and ff is blue 255.
    QCOMPARE(chosen, QColor(0x1e, 0x90, 0xff));
    QCOMPARE(runner.Transcript(), QStringList{QStringLiteral("dialog: Background Colour")});
    // Zero left over shows that the one queued step was used by the one dialog.
    QCOMPARE(runner.PendingSteps(), 0);
}

// The step types a complete, valid colour before it cancels, so an invalid result means that the
// edit was dropped and not that nothing had been entered.
void TestDialogRunner::scriptedCancelKeepsNothing()
{
    CScriptedDialogRunner runner;
    CDialogRunnerScope scope(&runner);
    runner.QueueDialog([](QDialog &dialog) {
        QLineEdit *html = HtmlField(dialog);
        html->selectAll();
        QTest::keyClicks(html, QStringLiteral("#102030"));
        QTest::mouseClick(StandardButton(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
        // This contradicts the Cancel click above. The invalid colour expected below shows that
        // once a dialog has closed itself, its own result counts and not the step's return value.
        return int(QDialog::Accepted);
    });
    QVERIFY(!StandardDialogs::AskColor(Qt::white, nullptr, QStringLiteral("Colour")).isValid());
}

void TestDialogRunner::scriptedStepResultFinishesTheDialog_data()
{
    QTest::addColumn<int>("result");
    QTest::newRow("accepted") << int(QDialog::Accepted);
    QTest::newRow("rejected") << int(QDialog::Rejected);
    // 7 is neither Accepted (1) nor Rejected (0), so this row fails if the result is reduced to
    // yes or no on its way.
    QTest::newRow("custom code") << 7;
}

void TestDialogRunner::scriptedStepResultFinishesTheDialog()
{
    QFETCH(int, result);
    CScriptedDialogRunner runner;
    CDialogRunnerScope scope(&runner);
    bool wasShown = false;
    // The step neither clicks nor closes anything, so the runner has to finish the dialog with the
    // returned code. Capturing wasShown by reference works because the step runs inside Run, while
    // the local still exists.
    runner.QueueDialog([&wasShown, result](QDialog &dialog) {
        wasShown = dialog.isVisible();
        return result;
    });
    QDialog dialog;
    // A spy records only what is emitted after it is built, so it has to exist before Run.
    QSignalSpy finished(&dialog, &QDialog::finished);
    QCOMPARE(DialogRunner::Run(dialog), result);
    QVERIFY(wasShown);
    QVERIFY(!dialog.isVisible());
    // Exactly one signal: finishing the dialog for the step must not announce the end twice.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), result);
}

void TestDialogRunner::scriptedInputDialog()
{
    CScriptedDialogRunner runner;
    CDialogRunnerScope scope(&runner);
    runner.QueueDialog([](QDialog &dialog) {
        QSpinBox *spin = dialog.findChild<QSpinBox *>();
        // Without the selection the digits would join the 5 already in the box and not replace it.
        spin->selectAll();
        QTest::keyClicks(spin, QStringLiteral("42"));
        // Return accepts the dialog from within the step, so the Rejected given back afterwards
        // does not undo it and 42, inside the range 1 to 100, is returned.
        QTest::keyClick(spin, Qt::Key_Return);
        return int(QDialog::Rejected);
    });
    const std::optional<int> value =
        StandardDialogs::AskInteger(nullptr, QStringLiteral("Steps"), QStringLiteral("Number of steps:"), 5, 1, 100);
    QVERIFY(value.has_value());
    QCOMPARE(*value, 42);
}

// A runner with nothing queued answers each request as cancelled, yet still writes it down. A test
// that forgets a step therefore gets an empty answer and a transcript entry, not a dialog that
// waits.
void TestDialogRunner::emptyScriptRejects()
{
    CScriptedDialogRunner runner;
    CDialogRunnerScope scope(&runner);
    QVERIFY(!StandardDialogs::AskText(nullptr, QStringLiteral("Name"), QStringLiteral("Name:"), "a").has_value());
    QVERIFY(!StandardDialogs::AskFont(QFont(), nullptr, QStringLiteral("Font")).has_value());
    QMenu menu;
    menu.addAction(QStringLiteral("One"));
    QVERIFY(DialogRunner::Popup(menu, QPoint()) == nullptr);
    // The entries stand in call order, and a menu is recorded by its entries since it has no title
    // here.
    QCOMPARE(runner.Transcript(),
             (QStringList{QStringLiteral("dialog: Name"), QStringLiteral("dialog: Font"), QStringLiteral("menu: One")}));
}

void TestDialogRunner::withoutRunnerNothingWaits()
{
    // Null is installed explicitly, so the test does not depend on what ran before it.
    CDialogRunnerScope scope(nullptr);
    QVERIFY(DialogRunner::Installed() == nullptr);
    // A modal loop here would never end: nothing is scheduled to close it.
    QVERIFY(!StandardDialogs::AskColor(Qt::red, nullptr, QStringLiteral("Colour")).isValid());
    QVERIFY(!StandardDialogs::AskDouble(nullptr, "Scale", "Factor:", 1.0, 0.0, 10.0, 3).has_value());
    QDialog dialog;
    // A plain dialog given straight to Run is rejected as well, so the rule holds below the
    // ready-made questions too.
    QCOMPARE(DialogRunner::Run(dialog), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
    QMenu menu;
    QAction *action = menu.addAction(QStringLiteral("One"));
    // The spy shows that the menu's action was not triggered behind the null result.
    QSignalSpy triggered(action, &QAction::triggered);
    QVERIFY(DialogRunner::Popup(menu, QPoint(10, 10)) == nullptr);
    QCOMPARE(triggered.count(), 0);
}

void TestDialogRunner::menus()
{
    CScriptedDialogRunner runner;
    CDialogRunnerScope scope(&runner);
    QMenu menu;
    menu.addAction(QStringLiteral("One"));
    menu.addSeparator();
    QAction *two = menu.addAction(QStringLiteral("Two"));
    QAction *disabled = menu.addAction(QStringLiteral("Off"));
    disabled->setEnabled(false);
    QSignalSpy triggered(two, &QAction::triggered);
    QSignalSpy menuTriggered(&menu, &QMenu::triggered);

    // Each Popup uses up one queued entry, in this order: "Two" is found and triggered, "Off" is
    // found but disabled, and "Missing" matches no entry. The last two both give null.
    runner.QueueMenuEntry(QStringLiteral("Two"));
    runner.QueueMenuEntry(QStringLiteral("Off"));
    runner.QueueMenuEntry(QStringLiteral("Missing"));
    QCOMPARE(DialogRunner::Popup(menu, QPoint(5, 5)), two);
    // Both the action and its menu must signal once, since program code may be connected to either
    // of them.
    QCOMPARE(triggered.count(), 1);
    QCOMPARE(menuTriggered.count(), 1);
    QVERIFY(DialogRunner::Popup(menu, QPoint(5, 5)) == nullptr);
    QVERIFY(DialogRunner::Popup(menu, QPoint(5, 5)) == nullptr);
    QCOMPARE(triggered.count(), 1);
    QVERIFY(!menu.isVisible());
    // The separator has an empty text, so One, empty, Two and Off joined by bars give the doubled
    // bar after One.
    QCOMPARE(runner.Transcript().first(), QStringLiteral("menu: One||Two|Off"));
}

void TestDialogRunner::widgetRunnerRunsTheModalLoop()
{
    CWidgetDialogRunner runner;
    CDialogRunnerScope scope(&runner);
    QInputDialog dialog;
    dialog.setInputMode(QInputDialog::TextInput);
    // A zero timer fires only when an event loop runs. It is set before Run because Run blocks;
    // the dialog's own modal loop then delivers it, and the accept ends that loop.
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.setTextValue(QStringLiteral("typed"));
        dialog.accept();
    });
    QCOMPARE(DialogRunner::Run(dialog), int(QDialog::Accepted));
    QCOMPARE(dialog.textValue(), QStringLiteral("typed"));
}

void TestDialogRunner::dialogFactories()
{
    const QString name = QStringLiteral("Test Dialog");
    // The registry is shared by the whole process, so the name must be one that nobody else
    // registers. The test takes it out again at the end.
    QVERIFY(!DialogFactories::IsRegistered(name));
    QVERIFY(DialogFactories::Create(name, nullptr) == nullptr);

    QWidget parent;
    DialogFactories::Register(name, [](QWidget *p) {
        auto dialog = std::make_unique<QDialog>(p);
        dialog->setWindowTitle(QStringLiteral("Made"));
        return dialog;
    });
    QVERIFY(DialogFactories::IsRegistered(name));
    std::unique_ptr<QDialog> dialog = DialogFactories::Create(name, &parent);
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Made"));
    QCOMPARE(dialog->parentWidget(), &parent);
    // The dialog has both a unique_ptr and a Qt parent. Deleting it here takes it off the parent's
    // child list, so the parent does not delete it a second time.
    dialog.reset();

    // Registering an empty factory removes the name, and the call returns true here, where there
    // was an entry to remove.
    QVERIFY(DialogFactories::Register(name, DialogFactory()));
    QVERIFY(!DialogFactories::IsRegistered(name));
    QVERIFY(DialogFactories::Create(name, nullptr) == nullptr);
}

void TestDialogRunner::dialogsHaveTitlesAndColumnNames_data()
{
    QTest::addColumn<int>("index");
    // The row carries the index and not the maker, because a test column needs a type known to the
    // meta-type system.
    for (int i = 0; i < SharedDialogs().size(); ++i)
        QTest::newRow(qPrintable(SharedDialogs().at(i).first)) << i;
}

void TestDialogRunner::dialogsHaveTitlesAndColumnNames()
{
    QFETCH(int, index);
    InitializeUiResources();
    QTemporaryDir settings;
    // setPath has no effect on QSettings objects that already exist, so it comes before any dialog
    // is made. Each row gets a new directory, which is removed when the row ends.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    // Must come before the maker runs: the entries made by Registered look up their factory at
    // that moment.
    UiDialogRegistration::RegisterDialogs();
    const std::unique_ptr<QDialog> dialog = SharedDialogs().at(index).second();
    QVERIFY(dialog);
    const QString title = dialog->windowTitle();
    // "Dialog" and "Form" are the titles Qt Designer gives to new forms, so finding one means that
    // nobody set a title. Blanks alone count as empty.
    QVERIFY2(!title.trimmed().isEmpty() && title != QLatin1String("Dialog") && title != QLatin1String("Form"),
             qPrintable(QStringLiteral("title \"%1\"").arg(title)));
    // The list names the offending headers, so a failure prints which ones they are.
    const QStringList defaults = DockReach::DefaultColumnHeaders(*dialog);
    QVERIFY2(defaults.isEmpty(), qPrintable(defaults.join(QStringLiteral("; "))));
}

QTEST_MAIN(TestDialogRunner)
#include "tst_dialogrunner.moc"
