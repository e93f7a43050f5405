// The dialog runner seam: scripted steps drive real Qt dialogs, the batch
// road (no runner) never waits, menus and registered dialog factories.

#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "ui/runner/standarddialogs.h"

#include <QAction>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

namespace
{
QPushButton *StandardButton(QDialog &dialog, QDialogButtonBox::StandardButton which)
{
    const auto boxes = dialog.findChildren<QDialogButtonBox *>();
    return boxes.isEmpty() ? nullptr : boxes.first()->button(which);
}

// The colour dialog's "HTML:" field, the only line edit showing "#rrggbb".
QLineEdit *HtmlField(QDialog &dialog)
{
    for (QLineEdit *edit : dialog.findChildren<QLineEdit *>()) {
        if (edit->isVisible() && edit->text().startsWith(QLatin1Char('#')))
            return edit;
    }
    return nullptr;
}
} // namespace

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
};

void TestDialogRunner::scriptedRunnerPicksAColour()
{
    CScriptedDialogRunner runner;
    CDialogRunnerScope scope(&runner);
    runner.QueueDialog([](QDialog &dialog) {
        QLineEdit *html = HtmlField(dialog);
        if (!html)
            return int(QDialog::Rejected);
        html->selectAll();
        QTest::keyClicks(html, QStringLiteral("#1e90ff"));
        QTest::mouseClick(StandardButton(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    const QColor chosen = StandardDialogs::AskColor(Qt::white, nullptr, QStringLiteral("Background Colour"));
    QCOMPARE(chosen, QColor(0x1e, 0x90, 0xff));
    QCOMPARE(runner.Transcript(), QStringList{QStringLiteral("dialog: Background Colour")});
    QCOMPARE(runner.PendingSteps(), 0);
}

void TestDialogRunner::scriptedCancelKeepsNothing()
{
    CScriptedDialogRunner runner;
    CDialogRunnerScope scope(&runner);
    runner.QueueDialog([](QDialog &dialog) {
        QLineEdit *html = HtmlField(dialog);
        html->selectAll();
        QTest::keyClicks(html, QStringLiteral("#102030"));
        QTest::mouseClick(StandardButton(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    QVERIFY(!StandardDialogs::AskColor(Qt::white, nullptr, QStringLiteral("Colour")).isValid());
}

void TestDialogRunner::scriptedStepResultFinishesTheDialog_data()
{
    QTest::addColumn<int>("result");
    QTest::newRow("accepted") << int(QDialog::Accepted);
    QTest::newRow("rejected") << int(QDialog::Rejected);
    QTest::newRow("custom code") << 7;
}

void TestDialogRunner::scriptedStepResultFinishesTheDialog()
{
    QFETCH(int, result);
    CScriptedDialogRunner runner;
    CDialogRunnerScope scope(&runner);
    bool wasShown = false;
    runner.QueueDialog([&wasShown, result](QDialog &dialog) {
        wasShown = dialog.isVisible();
        return result;
    });
    QDialog dialog;
    QSignalSpy finished(&dialog, &QDialog::finished);
    QCOMPARE(DialogRunner::Run(dialog), result);
    QVERIFY(wasShown);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), result);
}

void TestDialogRunner::scriptedInputDialog()
{
    CScriptedDialogRunner runner;
    CDialogRunnerScope scope(&runner);
    runner.QueueDialog([](QDialog &dialog) {
        QSpinBox *spin = dialog.findChild<QSpinBox *>();
        spin->selectAll();
        QTest::keyClicks(spin, QStringLiteral("42"));
        QTest::keyClick(spin, Qt::Key_Return);
        return int(QDialog::Rejected);
    });
    const std::optional<int> value =
        StandardDialogs::AskInteger(nullptr, QStringLiteral("Steps"), QStringLiteral("Number of steps:"), 5, 1, 100);
    QVERIFY(value.has_value());
    QCOMPARE(*value, 42);
}

void TestDialogRunner::emptyScriptRejects()
{
    CScriptedDialogRunner runner;
    CDialogRunnerScope scope(&runner);
    QVERIFY(!StandardDialogs::AskText(nullptr, QStringLiteral("Name"), QStringLiteral("Name:"), "a").has_value());
    QVERIFY(!StandardDialogs::AskFont(QFont(), nullptr, QStringLiteral("Font")).has_value());
    QMenu menu;
    menu.addAction(QStringLiteral("One"));
    QVERIFY(DialogRunner::Popup(menu, QPoint()) == nullptr);
    QCOMPARE(runner.Transcript(),
             (QStringList{QStringLiteral("dialog: Name"), QStringLiteral("dialog: Font"), QStringLiteral("menu: One")}));
}

void TestDialogRunner::withoutRunnerNothingWaits()
{
    CDialogRunnerScope scope(nullptr);
    QVERIFY(DialogRunner::Installed() == nullptr);
    // A modal loop here would never end: nothing is scheduled to close it.
    QVERIFY(!StandardDialogs::AskColor(Qt::red, nullptr, QStringLiteral("Colour")).isValid());
    QVERIFY(!StandardDialogs::AskDouble(nullptr, "Scale", "Factor:", 1.0, 0.0, 10.0, 3).has_value());
    QDialog dialog;
    QCOMPARE(DialogRunner::Run(dialog), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
    QMenu menu;
    QAction *action = menu.addAction(QStringLiteral("One"));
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

    runner.QueueMenuEntry(QStringLiteral("Two"));
    runner.QueueMenuEntry(QStringLiteral("Off"));
    runner.QueueMenuEntry(QStringLiteral("Missing"));
    QCOMPARE(DialogRunner::Popup(menu, QPoint(5, 5)), two);
    QCOMPARE(triggered.count(), 1);
    QCOMPARE(menuTriggered.count(), 1);
    QVERIFY(DialogRunner::Popup(menu, QPoint(5, 5)) == nullptr);
    QVERIFY(DialogRunner::Popup(menu, QPoint(5, 5)) == nullptr);
    QCOMPARE(triggered.count(), 1);
    QVERIFY(!menu.isVisible());
    QCOMPARE(runner.Transcript().first(), QStringLiteral("menu: One||Two|Off"));
}

void TestDialogRunner::widgetRunnerRunsTheModalLoop()
{
    CWidgetDialogRunner runner;
    CDialogRunnerScope scope(&runner);
    QInputDialog dialog;
    dialog.setInputMode(QInputDialog::TextInput);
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
    dialog.reset();

    QVERIFY(DialogFactories::Register(name, DialogFactory()));
    QVERIFY(!DialogFactories::IsRegistered(name));
    QVERIFY(DialogFactories::Create(name, nullptr) == nullptr);
}

QTEST_MAIN(TestDialogRunner)
#include "tst_dialogrunner.moc"
