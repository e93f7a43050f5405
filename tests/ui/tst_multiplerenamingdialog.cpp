// The renaming dialog run offscreen through the scripted dialog runner: names
// edited in the table, an emptied cell getting its name back, duplicates
// refused (exactly, case counts), and the editor of variable names built on
// it, which keeps the names when no runner can ask, asked for the names of a
// function file's variables.

#include "core/prompt.h"
#include "core/services/preferences.h"
#include "grid/gridfiledescriptor.h"
#include "grid/plot3dnames.h"
#include "ui/dialogs/multiplerenamingdialog.h"
#include "ui/runner/dialogrunner.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
// A function file of three variables, whatever its bytes.
class CThreeVariableProbe : public ISolutionFileProbe
{
public:
    // The tests pass this probe the path of a function file that is never written to disk, so
    // these fixed answers stand in for reading one.
    int DetectSolutionFormat(const QString &) const override { return 1; }
    QVector<IVector3D> ReadSolutionDimensions(const QString &) const override { return {IVector3D(2, 2, 2)}; }
    // Three variables against the two names in "flow.nam" leave the last one without a name, which
    // is how functionVariableNames() reaches the numbered name.
    qint64 GetSolutionVariableCount(const QString &) const override { return 3; }
};

// The lookup goes by object name and type, so the dialog has to keep "m_pTable" as the table's
// object name. findChild() returns null when nothing matches, and the helpers below use the result
// unchecked.
QTableWidget *RenamingTable(QDialog &dialog)
{
    return dialog.findChild<QTableWidget *>(QStringLiteral("m_pTable"));
}

// click() runs the connected slots before it returns, so a caller can look straight away at
// whether the dialog closed or stayed open.
void PressRenamingOK(QDialog &dialog)
{
    dialog.findChild<QPushButton *>(QStringLiteral("m_pOKB"))->click();
}

// Reads the cells rather than GetNames(), so a test can compare what the table shows with what the
// dialog reports.
QStringList TableNames(QDialog &dialog)
{
    QStringList names;
    QTableWidget *table = RenamingTable(dialog);
    for (int row = 0; row < table->rowCount(); ++row)
        names.append(table->item(row, 0)->text());
    return names;
}
} // namespace

// QtTest runs each private slot as a test, once per row of its "_data" partner if it has one, with
// init() before and cleanup() after every run.
class TestMultipleRenamingDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void form();
    void uniqueNames_data();
    void uniqueNames();
    void emptiedCellGetsItsNameBack();
    void editor_data();
    void editor();
    void editorWithoutRunner();
    void functionVariableNames_data();
    void functionVariableNames();
    void fontIncreaseLeavesTheDialog();

private:
    CScriptedPromptService m_prompt;
    CScriptedDialogRunner m_runner;
    // Declared after m_runner because members are destroyed in reverse order: the scope holds a
    // pointer to the runner and must go first.
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
};

void TestMultipleRenamingDialog::init()
{
    // A fresh value drops the transcript of the previous run, so the counts compared in the tests
    // start from zero. The object stays at the same address, which is what gets installed.
    m_prompt = CScriptedPromptService();
    Prompt::Install(&m_prompt);
    m_runner = CScriptedDialogRunner();
    m_runnerScope.reset(new CDialogRunnerScope(&m_runner));
}

void TestMultipleRenamingDialog::cleanup()
{
    m_runnerScope.reset();
    Prompt::Install(nullptr);
    // The preferences are one shared instance that outlives a test. Resetting here rather than at
    // the end of the font test also covers a failed QCOMPARE, which leaves the test function
    // early.
    CPreferences::Instance()->SetInt64(QStringLiteral("Data.FontInc"), 0, 0);
}

void TestMultipleRenamingDialog::form()
{
    CMultipleRenamingDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Rename"));
    QCOMPARE(dialog.size(), QSize(400, 300));
    auto *headline = dialog.findChild<QLabel *>(QStringLiteral("m_pHeadlineT"));
    QVERIFY(headline);
    QVERIFY(headline->font().bold());
    QCOMPARE(headline->text(), QStringLiteral("Set variable names"));
    QTableWidget *table = RenamingTable(dialog);
    QCOMPARE(table->columnCount(), 1);
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral(" Names"));
    QVERIFY(dialog.findChild<QPushButton *>(QStringLiteral("m_pOKB"))->isDefault());
    // No Cancel: closing rejects.
    QCOMPARE(dialog.findChildren<QPushButton *>().size(), 1);
    dialog.SetTitle(QStringLiteral("Name them"));
    QCOMPARE(headline->text(), QStringLiteral("Name them"));
    dialog.SetNames({"a", "b"});
    QCOMPARE(TableNames(dialog), (QStringList{"a", "b"}));
    QVERIFY(table->item(0, 0)->flags().testFlag(Qt::ItemIsEditable));
}

void TestMultipleRenamingDialog::uniqueNames_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("refused");
    // The test body relies on this being the only row with three names: it repairs the duplicate
    // by renaming row 2, giving A, B, C.
    QTest::newRow("a name twice") << QStringList{"A", "B", "A"} << true;
    QTest::newRow("names differing in case") << QStringList{"Mach", "mach"} << false;
    QTest::newRow("no names") << QStringList() << false;
}

void TestMultipleRenamingDialog::uniqueNames()
{
    QFETCH(QStringList, names);
    QFETCH(bool, refused);
    CMultipleRenamingDialog dialog;
    dialog.SetNames(names);
    bool openAfterOK = false;
    // Queued before Run(), which calls it with the dialog open. The lambda plays the user, and its
    // captures are locals that outlive the call.
    m_runner.QueueDialog([&](QDialog &shown) {
        PressRenamingOK(shown);
        // An accepted dialog hides itself, so still being visible after OK means the names were
        // refused.
        openAfterOK = shown.isVisible();
        if (openAfterOK && RenamingTable(shown)->rowCount() == 3) {
            RenamingTable(shown)->item(2, 0)->setText(QStringLiteral("C"));
            PressRenamingOK(shown);
        }
        // Run() is expected to return Accepted although this says Rejected: once OK has closed the
        // dialog, its own result has to win.
        return int(QDialog::Rejected);
    });
    QCOMPARE(DialogRunner::Run(dialog), int(QDialog::Accepted));
    QCOMPARE(openAfterOK, refused);
    // One message covers both presses in the refused row, as the second OK finds A, B, C unique
    // and asks nothing.
    QCOMPARE(m_prompt.Transcript().size(), refused ? 1 : 0);
    if (refused) {
        QCOMPARE(m_prompt.Transcript().first().icon, PromptIcon_Critical);
        QCOMPARE(m_prompt.Transcript().first().title, QStringLiteral("Unique Names"));
        QCOMPARE(m_prompt.Transcript().first().text, QStringLiteral("Please set unique name"));
        QCOMPARE(dialog.GetNames(), (QStringList{"A", "B", "C"}));
    } else {
        QCOMPARE(dialog.GetNames(), names);
    }
}

void TestMultipleRenamingDialog::emptiedCellGetsItsNameBack()
{
    CMultipleRenamingDialog dialog;
    dialog.SetNames({"p", "q"});
    RenamingTable(dialog)->item(0, 0)->setText(QStringLiteral("pressure"));
    // The name comes back as soon as the cell changes, with no OK pressed and the dialog never
    // shown. The other row's edit to "pressure" must survive it.
    RenamingTable(dialog)->item(1, 0)->setText(QString());
    QCOMPARE(TableNames(dialog), (QStringList{"pressure", "q"}));
    QCOMPARE(dialog.GetNames(), (QStringList{"pressure", "q"}));
}

void TestMultipleRenamingDialog::editor_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("accepted") << true;
    QTest::newRow("rejected") << false;
}

void TestMultipleRenamingDialog::editor()
{
    QFETCH(bool, accept);
    QString title, headline;
    m_runner.QueueDialog([&](QDialog &shown) {
        title = shown.windowTitle();
        headline = shown.findChild<QLabel *>(QStringLiteral("m_pHeadlineT"))->text();
        RenamingTable(shown)->item(1, 0)->setText(QStringLiteral("temperature"));
        if (accept)
            PressRenamingOK(shown);
        // In the rejected row OK is not pressed, so this value is what ends the dialog.
        return int(QDialog::Rejected);
    });
    QStringList names{"flow-F1", "flow-F2"};
    QCOMPARE(EditNamesInRenamingDialog(QStringLiteral("Function flow Variables"),
                                       QStringLiteral("Set variable names"), names),
             accept);
    QCOMPARE(title, QStringLiteral("Function flow Variables"));
    QCOMPARE(headline, QStringLiteral("Set variable names"));
    // The list is passed in and changed in place, but only on acceptance: a rejected dialog drops
    // the edit to row 1 and leaves both names as they were.
    const QStringList expected = accept ? QStringList{"flow-F1", "temperature"} : QStringList{"flow-F1", "flow-F2"};
    QCOMPARE(names, expected);
}

// The batch road has no runner: nobody is asked and the names stand.
void TestMultipleRenamingDialog::editorWithoutRunner()
{
    // The old scope gives its runner back first; the new one then installs none.
    m_runnerScope.reset();
    // A single reset() would build the new scope before destroying the old one, whose destructor
    // would then have the last word on which runner is installed.
    m_runnerScope.reset(new CDialogRunnerScope(nullptr));
    QStringList names{"a", "b"};
    // With nobody to ask, the editor still returns true, so its caller goes on with the names it
    // passed in.
    QVERIFY(EditNamesInRenamingDialog(QStringLiteral("t"), QStringLiteral("h"), names));
    QCOMPARE(names, (QStringList{"a", "b"}));
    QVERIFY(m_runner.Transcript().isEmpty());
}

void TestMultipleRenamingDialog::functionVariableNames_data()
{
    QTest::addColumn<QString>("answer"); // "ok", "escape", "close" or "none" (no runner)
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("asked");
    QTest::newRow("renamed") << "ok" << QStringList() << QStringList{"p", "rho", "T"} << true;
    // Dismissing the dialog yields an empty list, not the proposed names, so a caller can tell a
    // cancel from an accepted default.
    QTest::newRow("escape") << "escape" << QStringList() << QStringList() << true;
    QTest::newRow("closed") << "close" << QStringList() << QStringList() << true;
    // Three given names cover all three variables, so they are returned as they are and no dialog
    // opens.
    QTest::newRow("every name given") << "ok" << QStringList{"a", "b", "c"} << QStringList{"a", "b", "c"} << false;
    // Without a runner the proposed names stand: p and rho from the name file, then flow-F3 for
    // the third variable.
    QTest::newRow("no runner") << "none" << QStringList() << QStringList{"p", "rho", "flow-F3"} << false;
}

// The grid layer asks for the names with the editor the dialog supplies:
// the names of "flow.nam", numbered names where it has none.
void TestMultipleRenamingDialog::functionVariableNames()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, given);
    QFETCH(QStringList, expected);
    QFETCH(bool, asked);
    QTemporaryDir dir;
    QFile names(dir.filePath(QStringLiteral("flow.nam")));
    QVERIFY(names.open(QIODevice::WriteOnly));
    names.write("p\nrho\n");
    names.close();
    if (answer == QLatin1String("none")) {
        // The old scope gives its runner back first; the new one then installs none.
        m_runnerScope.reset();
        m_runnerScope.reset(new CDialogRunnerScope(nullptr));
    }
    QString title, headline;
    QStringList shown;
    // Queued in every row, even those where no dialog should open; there it is simply not run, and
    // the empty transcript proves it.
    m_runner.QueueDialog([&](QDialog &dialog) {
        title = dialog.windowTitle();
        headline = dialog.findChild<QLabel *>(QStringLiteral("m_pHeadlineT"))->text();
        shown = TableNames(dialog);
        if (answer == QLatin1String("ok")) {
            RenamingTable(dialog)->item(2, 0)->setText(QStringLiteral("T"));
            PressRenamingOK(dialog);
        } else if (answer == QLatin1String("escape")) {
            // QDialog turns Escape into reject(), as it does close() on a visible dialog, so both
            // branches should end the same way.
            QTest::keyClick(&dialog, Qt::Key_Escape);
        } else {
            dialog.close();
        }
        // The opposite of what the escape and close rows expect, so they pass only if the dialog's
        // own rejection outweighs this value.
        return int(QDialog::Accepted);
    });
    const CThreeVariableProbe probe;
    const QStringList result =
        GetFunctionVariableNames(dir.filePath(QStringLiteral("flow.f")), given, &probe, &EditNamesInRenamingDialog);
    QCOMPARE(result, expected);
    QCOMPARE(m_runner.Transcript().size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(title, QStringLiteral("Function flow Variables"));
        QCOMPARE(headline, QStringLiteral("Set variable names"));
        QCOMPARE(shown, (QStringList{"p", "rho", "flow-F3"}));
    }
}

void TestMultipleRenamingDialog::fontIncreaseLeavesTheDialog()
{
    // Set before the dialog is built, so an increase read either in the constructor or while
    // SetNames() fills the table would show up below.
    CPreferences::Instance()->SetInt64(QStringLiteral("Data.FontInc"), 5, 0);
    CMultipleRenamingDialog dialog;
    dialog.SetNames({"a"});
    // The application font is the yardstick: a table, cell or headline that followed the
    // preference would differ from it.
    const int size = QApplication::font().pointSize();
    QCOMPARE(RenamingTable(dialog)->font().pointSize(), size);
    QCOMPARE(RenamingTable(dialog)->item(0, 0)->font().pointSize(), size);
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("m_pHeadlineT"))->font().pointSize(), size);
}

// Supplies main() with a QApplication, which widgets need before they are created. The moc file is
// included after it because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestMultipleRenamingDialog)
#include "tst_multiplerenamingdialog.moc"
