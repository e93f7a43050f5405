// The two small dialogs of the Kelvo solver settings, reached by name and
// run through the scripted runner as a caller runs them: the CFL segment
// dialog, with its check of the final CFL and a final CFL the user did not
// touch coming back exactly as set, and the output data type dialog.

#include "core/prompt.h"
#include "modules/kelvo/dialogs/cfldialog.h"
#include "modules/kelvo/dialogs/outputdatatypedialog.h"
#include "modules/kelvo/kelvomoduleregistration.h"
#include "modules/kelvo/model/itemtables.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

#include <cstring>
#include <memory>

namespace
{
// Searches the dialog's children by object name and type, at any depth. A name that does not
// match, or one that belongs to another widget class, gives null, so the names used below must be
// those of the form.
template <typename T>
T *SolverDialogChild(QDialog &dialog, const char *name)
{
    return dialog.findChild<T *>(QLatin1String(name));
}

// Sends a real press and release to the button, so the dialog closes, or stays open, through its
// own handling and not through the test.
void SolverDialogClick(QDialog &dialog, const char *button)
{
    QTest::mouseClick(SolverDialogChild<QPushButton>(dialog, button), Qt::LeftButton);
}

// Replaces the text with key events, which the line edit reports as an edit by the user; setText
// would not. The old text is deleted first, so an empty text leaves the field empty, as the
// "empty" row of cflTexts needs.
void SolverDialogTypeCFL(QDialog &dialog, const QString &text)
{
    QLineEdit *edit = SolverDialogChild<QLineEdit>(dialog, "m_pCFLE");
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Makes the dialog through the factory registered under the name and narrows it to the class the
// test needs. An unknown name or another class gives null, which the tests check first.
template <typename T>
std::unique_ptr<T> CreateSolverDialog(const char *name)
{
    std::unique_ptr<QDialog> made = DialogFactories::Create(QLatin1String(name), nullptr);
    auto *dialog = dynamic_cast<T *>(made.get());
    if (!dialog)
        return nullptr;
    // Ownership moves only after the cast has succeeded. On the early return above, made still
    // owns the dialog and deletes it; here the release keeps two pointers from deleting the same
    // object.
    made.release();
    return std::unique_ptr<T>(dialog);
}
} // namespace

class TestKelvoSolverDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void cflForm();
    void cflNewRow();
    void cflExistingRow();
    void cflTexts_data();
    void cflTexts();
    void cflUntouchedKeepsItsBits();
    void cflCancelKeepsTheResults();

    void outputForm();
    void outputChoices_data();
    void outputChoices();

private:
    CScriptedDialogRunner m_runner;
    CScriptedPromptService m_prompts;
    // Refers to m_runner by address. It is declared after the runner, so it is destroyed before it
    // even if cleanup did not run.
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
};

// Runs once before the test functions: CreateSolverDialog finds the dialogs only by their
// registered names.
void TestKelvoSolverDialogs::initTestCase()
{
    KelvoModuleRegistration::RegisterDialogs();
}

void TestKelvoSolverDialogs::cleanupTestCase()
{
    // Puts an empty factory under both names, so the real ones do not stay registered after the
    // tests.
    for (const char *name : {kKelvoCFLDialogName, kKelvoOutputDataTypeDialogName})
        DialogFactories::Register(QLatin1String(name), DialogFactory());
}

// Runs before each test function and each data row. The runner and prompt service are emptied
// first and installed afterwards, so queued steps and transcripts of one row never reach the next.
void TestKelvoSolverDialogs::init()
{
    m_runner = CScriptedDialogRunner();
    m_prompts = CScriptedPromptService();
    m_runnerScope = std::make_unique<CDialogRunnerScope>(&m_runner);
    Prompt::Install(&m_prompts);
}

// Qt Test calls this after a failed check too, so the test's prompt service and runner do not stay
// installed.
void TestKelvoSolverDialogs::cleanup()
{
    Prompt::Install(nullptr);
    m_runnerScope.reset();
}

void TestKelvoSolverDialogs::cflForm()
{
    const std::unique_ptr<CCFLDialog> dialog = CreateSolverDialog<CCFLDialog>(kKelvoCFLDialogName);
    QVERIFY(dialog);
    QCOMPARE(dialog->objectName(), QStringLiteral("CCFLDialog"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("CFL Growth"));
    QVERIFY(dialog->isModal());
    QComboBox *growth = SolverDialogChild<QComboBox>(*dialog, "m_pGrowthCB");
    QStringList shown;
    for (int n = 0; n < growth->count(); ++n)
        shown.append(growth->itemText(n));
    QCOMPARE(shown, GetCFLGrowthNames());
    // The order matters as well as the names, since the growth type is the position in the combo:
    // 0 is Linear, 1 Exponential and 2 TanH.
    QCOMPARE(shown, (QStringList{"Linear", "Exponential", "TanH"}));
    QSpinBox *iterations = SolverDialogChild<QSpinBox>(*dialog, "m_pIterationsE");
    QCOMPARE(iterations->minimum(), 0);
    QCOMPARE(iterations->maximum(), 9999999);
    QCOMPARE(SolverDialogChild<QLabel>(*dialog, "m_pCFLT")->text(), QStringLiteral("Final CFL"));
    QVERIFY(SolverDialogChild<QPushButton>(*dialog, "m_pOKB")->isDefault());
}

// Only the final CFL is set, as for a row that does not exist yet. Linear and 100 iterations must
// therefore come from the dialog itself.
void TestKelvoSolverDialogs::cflNewRow()
{
    const std::unique_ptr<CCFLDialog> dialog = CreateSolverDialog<CCFLDialog>(kKelvoCFLDialogName);
    QVERIFY(dialog);
    dialog->SetFinalCFL(2.0);
    QString growthText;
    // Outside the spin box's range, which starts at 0, so a step that never ran cannot pass for
    // one that read a value.
    int iterations = -1;
    QString cflText;
    m_runner.QueueDialog([&](QDialog &shown) {
        growthText = SolverDialogChild<QComboBox>(shown, "m_pGrowthCB")->currentText();
        iterations = SolverDialogChild<QSpinBox>(shown, "m_pIterationsE")->value();
        cflText = SolverDialogChild<QLineEdit>(shown, "m_pCFLE")->text();
        SolverDialogClick(shown, "m_pOKB");
        // The opposite of what the test expects from the run. Accepted can then only come from the
        // OK click, as the dialog's own result goes before what the step returns.
        return QDialog::Rejected;
    });
    QCOMPARE(DialogRunner::Run(*dialog), int(QDialog::Accepted));
    QCOMPARE(m_runner.Transcript(), QStringList{QStringLiteral("dialog: CFL Growth")});
    QCOMPARE(growthText, QStringLiteral("Linear"));
    QCOMPARE(iterations, 100);
    QCOMPARE(cflText, QStringLiteral("2"));
    QCOMPARE(dialog->GetGrowthType(), 0);
    QCOMPARE(dialog->GetIterations(), qint64(100));
    QCOMPARE(dialog->GetFinalCFL(), 2.0);
    QVERIFY(m_prompts.Transcript().isEmpty());
}

void TestKelvoSolverDialogs::cflExistingRow()
{
    const std::unique_ptr<CCFLDialog> dialog = CreateSolverDialog<CCFLDialog>(kKelvoCFLDialogName);
    QVERIFY(dialog);
    dialog->SetGrowthType(2);
    dialog->SetIterations(4500);
    dialog->SetFinalCFL(12.5);
    // Checked before the run: the setter fills the widgets at once.
    QCOMPARE(SolverDialogChild<QComboBox>(*dialog, "m_pGrowthCB")->currentText(), QStringLiteral("TanH"));
    m_runner.QueueDialog([](QDialog &shown) {
        SolverDialogChild<QComboBox>(shown, "m_pGrowthCB")->setCurrentIndex(1);
        // The largest value the spin box takes, in place of the 4500 set before. The final CFL is
        // left alone and must come back as 12.5.
        SolverDialogChild<QSpinBox>(shown, "m_pIterationsE")->setValue(9999999);
        SolverDialogClick(shown, "m_pOKB");
        return QDialog::Rejected;
    });
    QCOMPARE(DialogRunner::Run(*dialog), int(QDialog::Accepted));
    QCOMPARE(dialog->GetGrowthType(), 1);
    QCOMPARE(dialog->GetIterations(), qint64(9999999));
    QCOMPARE(dialog->GetFinalCFL(), 12.5);
}

void TestKelvoSolverDialogs::cflTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    // Compared only in the accepted rows; the 0.0 of the refused ones is a filler.
    QTest::addColumn<double>("cfl");

    QTest::newRow("exponent") << QStringLiteral("2.5e1") << true << 25.0;
    QTest::newRow("blanks around") << QStringLiteral(" 0.5 ") << true << 0.5;
    QTest::newRow("negative") << QStringLiteral("-1") << true << -1.0;
    // More digits than the field shows for a value set by code: typed text is read in full, not
    // rounded to six digits.
    QTest::newRow("many digits") << QStringLiteral("0.12345678901234") << true << 0.12345678901234;
    QTest::newRow("letters") << QStringLiteral("fast") << false << 0.0;
    QTest::newRow("empty") << QString() << false << 0.0;
    // Refused as a whole, neither read as 25 nor cut off at the comma to give 2.
    QTest::newRow("decimal comma") << QStringLiteral("2,5") << false << 0.0;
    QTest::newRow("number and letters") << QStringLiteral("3x") << false << 0.0;
    // Qt's conversion from text to double takes nan and inf as numbers, so refusing this row and
    // the next needs a look at the value as well as at the conversion's success.
    QTest::newRow("nan") << QStringLiteral("nan") << false << 0.0;
    QTest::newRow("infinity") << QStringLiteral("inf") << false << 0.0;
}

void TestKelvoSolverDialogs::cflTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(double, cfl);

    const std::unique_ptr<CCFLDialog> dialog = CreateSolverDialog<CCFLDialog>(kKelvoCFLDialogName);
    QVERIFY(dialog);
    dialog->SetFinalCFL(1.0);
    bool openAfterOK = false;
    m_runner.QueueDialog([&](QDialog &shown) {
        SolverDialogTypeCFL(shown, text);
        SolverDialogClick(shown, "m_pOKB");
        // Read right after the OK click, the one moment that tells a refused text from an accepted
        // one: a refused text leaves the dialog open.
        openAfterOK = shown.isVisible();
        // A dialog still open after OK is closed with Cancel, which gives the Rejected expected
        // below although the step returns Accepted.
        if (openAfterOK)
            SolverDialogClick(shown, "m_pCancelB");
        return QDialog::Accepted;
    });
    QCOMPARE(DialogRunner::Run(*dialog), int(accepted ? QDialog::Accepted : QDialog::Rejected));
    QCOMPARE(openAfterOK, !accepted);
    if (accepted) {
        QCOMPARE(dialog->GetFinalCFL(), cfl);
        QVERIFY(m_prompts.Transcript().isEmpty());
        return;
    }
    // One message for one OK click; the Cancel that follows must not check the text again.
    QCOMPARE(m_prompts.Transcript().size(), 1);
    const CScriptedPromptService::SAsked &asked = m_prompts.Transcript().first();
    QCOMPARE(asked.icon, PromptIcon_Critical);
    QCOMPARE(asked.title, QStringLiteral("Input Error"));
    QCOMPARE(asked.text, QStringLiteral("Invalid CFL Value"));
}

// The field shows 0.1234567 as 0.123457. If OK read the text back, the value would change without
// the user having touched it, so an unedited field must return the number that was set.
void TestKelvoSolverDialogs::cflUntouchedKeepsItsBits()
{
    const std::unique_ptr<CCFLDialog> dialog = CreateSolverDialog<CCFLDialog>(kKelvoCFLDialogName);
    QVERIFY(dialog);
    dialog->SetFinalCFL(0.1234567);
    QCOMPARE(SolverDialogChild<QLineEdit>(*dialog, "m_pCFLE")->text(), QStringLiteral("0.123457"));
    m_runner.QueueDialog([](QDialog &shown) {
        SolverDialogClick(shown, "m_pOKB");
        return QDialog::Rejected;
    });
    QCOMPARE(DialogRunner::Run(*dialog), int(QDialog::Accepted));
    const double expected = 0.1234567;
    const double stored = dialog->GetFinalCFL();
    // QCOMPARE lets doubles differ by a small relative amount, so the bytes are compared to show
    // that nothing was rounded on the way.
    QVERIFY(std::memcmp(&stored, &expected, sizeof(double)) == 0);

    // Typed over, the same six digits are what the user asked for.
    m_runner.QueueDialog([](QDialog &shown) {
        // A second run of the same dialog. The typed text stands for 0.123457, and once the user
        // has edited the field that is the result, no longer the 0.1234567 kept before.
        SolverDialogTypeCFL(shown, QStringLiteral("0.1234570"));
        SolverDialogClick(shown, "m_pOKB");
        return QDialog::Rejected;
    });
    QCOMPARE(DialogRunner::Run(*dialog), int(QDialog::Accepted));
    QCOMPARE(dialog->GetFinalCFL(), 0.123457);
}

void TestKelvoSolverDialogs::cflCancelKeepsTheResults()
{
    const std::unique_ptr<CCFLDialog> dialog = CreateSolverDialog<CCFLDialog>(kKelvoCFLDialogName);
    QVERIFY(dialog);
    dialog->SetFinalCFL(5.0);
    m_runner.QueueDialog([](QDialog &shown) {
        SolverDialogTypeCFL(shown, QStringLiteral("8"));
        SolverDialogClick(shown, "m_pCancelB");
        return QDialog::Accepted;
    });
    QCOMPARE(DialogRunner::Run(*dialog), int(QDialog::Rejected));
    // Neither the 5 set before nor the 8 typed: the getters give what an OK stored, and without
    // one they stay at zero.
    QCOMPARE(dialog->GetFinalCFL(), 0.0);
    QCOMPARE(dialog->GetIterations(), qint64(0));
}

void TestKelvoSolverDialogs::outputForm()
{
    const std::unique_ptr<COutputDataTypeDialog> dialog =
        CreateSolverDialog<COutputDataTypeDialog>(kKelvoOutputDataTypeDialogName);
    QVERIFY(dialog);
    QCOMPARE(dialog->objectName(), QStringLiteral("COutputDataTypeDialog"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Output Data"));
    QVERIFY(dialog->isModal());
    QLabel *headline = SolverDialogChild<QLabel>(*dialog, "m_pHeadline");
    QCOMPARE(headline->text(), QStringLiteral("Choose desired output data"));
    QVERIFY(headline->font().bold());
    QVERIFY(SolverDialogChild<QRadioButton>(*dialog, "m_pEntireGridCB")->isChecked());
    QVERIFY(!SolverDialogChild<QRadioButton>(*dialog, "m_pBCCB")->isChecked());
    QComboBox *types = SolverDialogChild<QComboBox>(*dialog, "m_pBCTypeCB");
    QStringList shown;
    for (int n = 0; n < types->count(); ++n)
        shown.append(types->itemText(n));
    QCOMPARE(shown, GetBCTypeNames());
    // The position is the type number the dialog returns, so this order carries the numbers used
    // below: Periodic is 4, Intake 7 and None 8.
    QCOMPARE(shown, (QStringList{"Wall", "Farfield", "Symmetry", "Axis", "Periodic", "Omesh", "Emesh", "Intake",
                                 "None"}));
    QCOMPARE(types->currentIndex(), 0);
    // Enabled although the entire grid is chosen, so a type can be picked without the boundary
    // button.
    QVERIFY(types->isEnabled());
    QCOMPARE(dialog->GetBoundaryFlag(), 0);
}

void TestKelvoSolverDialogs::outputChoices_data()
{
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("flag");
    QTest::addColumn<int>("bcType");

    // An empty radio or type tells the test to leave that control alone. This row presses OK on
    // the untouched form and gets flag 0 and type 0.
    QTest::newRow("at once") << QString() << QString() << 0 << 0;
    QTest::newRow("boundary intake") << QStringLiteral("m_pBCCB") << QStringLiteral("Intake") << 1 << 7;
    // The type is returned even when the flag says entire grid: 4 comes back beside flag 0.
    QTest::newRow("entire grid periodic") << QStringLiteral("m_pEntireGridCB") << QStringLiteral("Periodic") << 0
                                          << 4;
    QTest::newRow("boundary wall") << QStringLiteral("m_pBCCB") << QString() << 1 << 0;
}

void TestKelvoSolverDialogs::outputChoices()
{
    QFETCH(QString, radio);
    QFETCH(QString, type);
    QFETCH(int, flag);
    QFETCH(int, bcType);

    const std::unique_ptr<COutputDataTypeDialog> dialog =
        CreateSolverDialog<COutputDataTypeDialog>(kKelvoOutputDataTypeDialogName);
    QVERIFY(dialog);
    m_runner.QueueDialog([&](QDialog &shown) {
        if (!radio.isEmpty())
            QTest::mouseClick(SolverDialogChild<QRadioButton>(shown, qPrintable(radio)), Qt::LeftButton);
        if (!type.isEmpty()) {
            QComboBox *types = SolverDialogChild<QComboBox>(shown, "m_pBCTypeCB");
            types->setCurrentIndex(types->findText(type));
        }
        SolverDialogClick(shown, "m_pOKB");
        return QDialog::Rejected;
    });
    QCOMPARE(DialogRunner::Run(*dialog), int(QDialog::Accepted));
    QCOMPARE(dialog->GetBoundaryFlag(), flag);
    QCOMPARE(dialog->GetBCType(), bcType);

    // Cancel leaves what the last OK gave.
    m_runner.QueueDialog([](QDialog &shown) {
        QTest::mouseClick(SolverDialogChild<QRadioButton>(shown, "m_pBCCB"), Qt::LeftButton);
        // Position 8 is in none of the rows' expected types, so a Cancel that stored its choice
        // would show in the last check.
        SolverDialogChild<QComboBox>(shown, "m_pBCTypeCB")->setCurrentIndex(8);
        SolverDialogClick(shown, "m_pCancelB");
        return QDialog::Accepted;
    });
    QCOMPARE(DialogRunner::Run(*dialog), int(QDialog::Rejected));
    QCOMPARE(dialog->GetBoundaryFlag(), flag);
    QCOMPARE(dialog->GetBCType(), bcType);
}

QTEST_MAIN(TestKelvoSolverDialogs)
#include "tst_kelvosolverdialogs.moc"
