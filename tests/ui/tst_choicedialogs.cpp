// The two choice dialogs run offscreen through the scripted dialog runner:
// their forms, the options they make, what a click does to the others and
// the index OK and Cancel leave.

#include "core/services/preferences.h"
#include "ui/dialogs/choicedialogs.h"
#include "ui/runner/dialogrunner.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace
{
// The option buttons in the order the layout shows them, top to bottom.
QList<QRadioButton *> OptionsOf(QDialog &dialog, const char *layoutName)
{
    QList<QRadioButton *> options;
    // A missing layout gives a null pointer, which the loop condition catches, so the result is an
    // empty list just as for a dialog without options.
    auto *layout = dialog.findChild<QGridLayout *>(QLatin1String(layoutName));
    for (int row = 0; layout && row < layout->rowCount(); ++row) {
        // Only column 0 is scanned. A cell with nothing in it gives a null item, which the next
        // line skips.
        QLayoutItem *item = layout->itemAtPosition(row, 0);
        // The cast drops widgets that are not radio buttons. CChooseDialog keeps its title label
        // in row 0 of the same column, so without this filter position 0 in the list would be the
        // title and not the first option.
        if (auto *button = item ? qobject_cast<QRadioButton *>(item->widget()) : nullptr)
            options.append(button);
    }
    return options;
}

QStringList TextsOf(const QList<QRadioButton *> &options)
{
    QStringList texts;
    for (const QRadioButton *button : options)
        texts.append(button->text());
    return texts;
}

// "on" and "enabled" per option, as "1e 0d ...".
QString StatesOf(const QList<QRadioButton *> &options)
{
    QStringList states;
    // Three options with the second on and the others greyed out give "0d 1e 0d", so one string
    // compare covers both properties of every option.
    for (const QRadioButton *button : options)
        states.append(QStringLiteral("%1%2").arg(button->isChecked() ? 1 : 0).arg(button->isEnabled() ? 'e' : 'd'));
    return states.join(QLatin1Char(' '));
}

void PressChoiceButton(QDialog &dialog, const char *name)
{
    // click() emits the signal before it returns, so slots connected directly have already run
    // when the caller goes on. A disabled button ignores it.
    dialog.findChild<QPushButton *>(QLatin1String(name))->click();
}
} // namespace

// Qt Test calls init and cleanup around each test function, and for the functions with a _data
// partner around each row, so no row sees the runner state of the one before.
class TestChoiceDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void chooseForm();
    void chooseOptions();
    void chooseAnswers_data();
    void chooseAnswers();
    void multiChoiceForm();
    void multiChoiceTexts_data();
    void multiChoiceTexts();
    void multiChoiceAnswers_data();
    void multiChoiceAnswers();
    void fontIncreaseLeavesTheDialogs();

private:
    // Declared before the scope that holds its address, so it is destroyed after it.
    CScriptedDialogRunner m_runner;
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
};

void TestChoiceDialogs::init()
{
    // Starting from a fresh runner keeps a queued dialog that an earlier test never ran from
    // answering in this one. The object stays at the same address, which the scope is given next.
    m_runner = CScriptedDialogRunner();
    m_runnerScope.reset(new CDialogRunnerScope(&m_runner));
}

void TestChoiceDialogs::cleanup()
{
    // Ending the scope here means none is active when the next init assigns m_runner and makes a
    // new one.
    m_runnerScope.reset();
    // The preferences are one shared instance, so a changed value would reach later tests. A
    // failed QCOMPARE returns early from its test function, but cleanup still runs, which is why
    // the reset is here.
    CPreferences::Instance()->SetInt64(QStringLiteral("Data.FontInc"), 0, 0);
}

void TestChoiceDialogs::chooseForm()
{
    CChooseDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Choose Desired Option"));
    QCOMPARE(dialog.size(), QSize(357, 211));
    auto *title = dialog.findChild<QLabel *>(QStringLiteral("m_pTitle"));
    QCOMPARE(title->text(), QStringLiteral("Title"));
    // 75 is QFont::Bold on the weight scale of Qt 5.
    QCOMPARE(title->font().weight(), 75);
    QCOMPARE(dialog.findChild<QGridLayout *>(QStringLiteral("m_pLayout"))->itemAtPosition(0, 0)->widget(),
             title);
    QVERIFY(dialog.findChild<QPushButton *>(QStringLiteral("m_pOKB"))->isDefault());
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("m_pCancelB"))->text(), QStringLiteral("Cancel"));
    // Without options there is nothing to choose, and the index is -1. QCOMPARE wants both sides
    // of one type, hence the cast.
    QCOMPARE(dialog.GetChosenIndex(), qint64(-1));
    dialog.SetTitle(QStringLiteral("Which one?"));
    QCOMPARE(title->text(), QStringLiteral("Which one?"));
}

void TestChoiceDialogs::chooseOptions()
{
    CChooseDialog dialog;
    dialog.SetOptions({"a", "b"});
    // The extra parentheses keep the commas inside the braces from being taken as macro argument
    // separators.
    QCOMPARE(TextsOf(OptionsOf(dialog, "m_pLayout")), (QStringList{"a", "b"}));
    // The first option is on without any click, so the index starts at 0.
    QCOMPARE(StatesOf(OptionsOf(dialog, "m_pLayout")), QStringLiteral("1e 0e"));
    QCOMPARE(dialog.GetChosenIndex(), qint64(0));
    // A second call appends below and keeps the option that is on.
    OptionsOf(dialog, "m_pLayout").at(1)->click();
    dialog.SetOptions({"c"});
    QCOMPARE(TextsOf(OptionsOf(dialog, "m_pLayout")), (QStringList{"a", "b", "c"}));
    QCOMPARE(StatesOf(OptionsOf(dialog, "m_pLayout")), QStringLiteral("0e 1e 0e"));
    QCOMPARE(dialog.GetChosenIndex(), qint64(1));
    dialog.SetChosenIndex(2);
    QCOMPARE(StatesOf(OptionsOf(dialog, "m_pLayout")), QStringLiteral("0e 0e 1e"));
    QCOMPARE(dialog.GetChosenIndex(), qint64(2));
    // With three options the valid indexes are 0 to 2. An index of 3 is ignored and the choice
    // stays at 2.
    dialog.SetChosenIndex(3);
    QCOMPARE(dialog.GetChosenIndex(), qint64(2));
}

void TestChoiceDialogs::chooseAnswers_data()
{
    // Each row must stream its values in this column order and with these types. A click of -1
    // means that no option is clicked.
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("click");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("result");
    QTest::addColumn<qint64>("index");
    QTest::addColumn<QString>("states");
    QTest::newRow("no options, OK") << QStringList() << -1 << true << int(QDialog::Accepted) << qint64(-1) << "";
    QTest::newRow("untouched, OK") << QStringList{"x", "y", "z"} << -1 << true << int(QDialog::Accepted) << qint64(0)
                                   << "1e 0e 0e";
    QTest::newRow("third clicked, OK") << QStringList{"x", "y", "z"} << 2 << true << int(QDialog::Accepted)
                                       << qint64(2) << "0e 0e 1e";
    // Clicking the radio button that is already on leaves it on, so the index stays 0.
    QTest::newRow("first clicked again, OK") << QStringList{"x", "y"} << 0 << true << int(QDialog::Accepted)
                                             << qint64(0) << "1e 0e";
    // Cancel leaves the index as the click made it; the caller reads it
    // only after OK.
    QTest::newRow("second clicked, Cancel") << QStringList{"x", "y", "z"} << 1 << false << int(QDialog::Rejected)
                                            << qint64(1) << "0e 1e 0e";
}

void TestChoiceDialogs::chooseAnswers()
{
    QFETCH(QStringList, options);
    QFETCH(int, click);
    QFETCH(bool, ok);
    QFETCH(int, result);
    QFETCH(qint64, index);
    QFETCH(QString, states);
    CChooseDialog dialog;
    dialog.SetOptions(options);
    QString shown;
    // The script runs inside DialogRunner::Run below, while the locals it captures by reference
    // are still alive.
    m_runner.QueueDialog([&](QDialog &d) {
        if (click >= 0)
            OptionsOf(d, "m_pLayout").at(click)->click();
        // The states are read before the button press, so they show the effect of the option click
        // alone.
        shown = StatesOf(OptionsOf(d, "m_pLayout"));
        PressChoiceButton(d, ok ? "m_pOKB" : "m_pCancelB");
        // This is deliberately the opposite of the expected result. On an OK row the script
        // returns Rejected while the row expects Accepted, so the test passes only if the result
        // comes from the button press and not from this value.
        return int(ok ? QDialog::Rejected : QDialog::Accepted);
    });
    // Run has to come before the other two checks, as it fills shown and settles the index.
    QCOMPARE(DialogRunner::Run(dialog), result);
    QCOMPARE(dialog.GetChosenIndex(), index);
    QCOMPARE(shown, states);
}

void TestChoiceDialogs::multiChoiceForm()
{
    CMultiChoiceDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Choose Desired Option"));
    QCOMPARE(dialog.size(), QSize(400, 300));
    auto *title = dialog.findChild<QLabel *>(QStringLiteral("m_pTitle"));
    QCOMPARE(title->text(), QStringLiteral("TextLabel"));
    auto *frame = dialog.findChild<QFrame *>(QStringLiteral("frame"));
    QCOMPARE(frame->frameShape(), QFrame::StyledPanel);
    QCOMPARE(frame->frameShadow(), QFrame::Raised);
    QCOMPARE(frame->layout(), dialog.findChild<QGridLayout *>(QStringLiteral("m_pChoiceLayout")));
    // A default QMargins is zero on all four sides.
    QCOMPARE(frame->layout()->contentsMargins(), QMargins());
    QVERIFY(dialog.findChild<QPushButton *>(QStringLiteral("m_pOKB"))->isDefault());
    QCOMPARE(dialog.GetChosenIndex(), qint64(-1));
    dialog.SetTitle(QStringLiteral("The selected reaction file contains 4 species. What would you like to do?"));
    QCOMPARE(title->text(), QStringLiteral("The selected reaction file contains 4 species. What would you like to do?"));
    // A count of zero is accepted and makes no options.
    dialog.SetChoiceCount(0);
    QVERIFY(OptionsOf(dialog, "m_pChoiceLayout").isEmpty());
}

void TestChoiceDialogs::multiChoiceTexts_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("as many") << QStringList{"Append species", "Replace species", "Ignore"}
                             << QStringList{"Append species", "Replace species", "Ignore"};
    // The texts are taken only when their number equals the number of choices. Two or four texts
    // for three choices change nothing, not even the choices that have a matching text.
    QTest::newRow("fewer") << QStringList{"Append species", "Replace species"}
                           << QStringList{"Choice 1", "Choice 2", "Choice 3"};
    QTest::newRow("more") << QStringList{"a", "b", "c", "d"} << QStringList{"Choice 1", "Choice 2", "Choice 3"};
}

void TestChoiceDialogs::multiChoiceTexts()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, shown);
    CMultiChoiceDialog dialog;
    dialog.SetChoiceCount(3);
    // The default texts count from 1 while GetChosenIndex counts from 0, so "Choice 1" is index 0.
    QCOMPARE(TextsOf(OptionsOf(dialog, "m_pChoiceLayout")), (QStringList{"Choice 1", "Choice 2", "Choice 3"}));
    QCOMPARE(StatesOf(OptionsOf(dialog, "m_pChoiceLayout")), QStringLiteral("1e 0e 0e"));
    // The options live in the frame.
    QCOMPARE(OptionsOf(dialog, "m_pChoiceLayout").first()->parentWidget(), dialog.findChild<QFrame *>("frame"));
    dialog.SetChoiceTexts(texts);
    QCOMPARE(TextsOf(OptionsOf(dialog, "m_pChoiceLayout")), shown);
}

void TestChoiceDialogs::multiChoiceAnswers_data()
{
    QTest::addColumn<int>("click");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("result");
    QTest::addColumn<qint64>("index");
    QTest::addColumn<QString>("states");
    QTest::newRow("untouched, OK") << -1 << true << int(QDialog::Accepted) << qint64(0) << "1e 0e 0e";
    // Unlike in CChooseDialog, a click here disables the other options, so the first click settles
    // the choice. Untouched options all stay enabled.
    QTest::newRow("second clicked, OK") << 1 << true << int(QDialog::Accepted) << qint64(1) << "0d 1e 0d";
    // After Cancel the index is -1 although the third option is on, whereas CChooseDialog keeps
    // the clicked index.
    QTest::newRow("third clicked, Cancel") << 2 << false << int(QDialog::Rejected) << qint64(-1) << "0d 0d 1e";
}

void TestChoiceDialogs::multiChoiceAnswers()
{
    QFETCH(int, click);
    QFETCH(bool, ok);
    QFETCH(int, result);
    QFETCH(qint64, index);
    QFETCH(QString, states);
    CMultiChoiceDialog dialog;
    dialog.SetChoiceCount(3);
    QString shown;
    m_runner.QueueDialog([&](QDialog &d) {
        if (click >= 0)
            OptionsOf(d, "m_pChoiceLayout").at(click)->click();
        shown = StatesOf(OptionsOf(d, "m_pChoiceLayout"));
        PressChoiceButton(d, ok ? "m_pOKB" : "m_pCancelB");
        return int(ok ? QDialog::Rejected : QDialog::Accepted);
    });
    QCOMPARE(DialogRunner::Run(dialog), result);
    QCOMPARE(dialog.GetChosenIndex(), index);
    QCOMPARE(shown, states);
}

void TestChoiceDialogs::fontIncreaseLeavesTheDialogs()
{
    // Set before either dialog is constructed, so that one reading the preference in its
    // constructor would be caught too.
    CPreferences::Instance()->SetInt64(QStringLiteral("Data.FontInc"), 3, 0);
    // The application font is the yardstick: a dialog that enlarged its own widgets would differ
    // from it.
    const int size = QApplication::font().pointSize();
    CChooseDialog choose;
    choose.SetOptions({"a"});
    // Options are made after the constructor has finished, so they are checked apart from the
    // button that belongs to the form.
    QCOMPARE(OptionsOf(choose, "m_pLayout").first()->font().pointSize(), size);
    QCOMPARE(choose.findChild<QPushButton *>(QStringLiteral("m_pOKB"))->font().pointSize(), size);
    CMultiChoiceDialog multi;
    multi.SetChoiceCount(1);
    QCOMPARE(OptionsOf(multi, "m_pChoiceLayout").first()->font().pointSize(), size);
    QCOMPARE(multi.findChild<QLabel *>(QStringLiteral("m_pTitle"))->font().pointSize(), size);
}

// The macro supplies main with the QApplication that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestChoiceDialogs)
#include "tst_choicedialogs.moc"
