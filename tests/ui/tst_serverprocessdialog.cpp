// The server process dialog offscreen over the servers of the live
// preferences, run through the scripted dialog runner: one row per
// configured server, given counts shown where the server still exists, and
// OK's lists in the preferences' order without the unused servers.

#include "core/prompt.h"
#include "core/services/preferences.h"
#include "core/services/secretstore.h"
#include "ui/dialogs/dialogregistration.h"
#include "ui/dialogs/serverprocessdialog.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"

#include <QHeaderView>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

namespace
{
// Ends the whole test run when the table is missing, so callers may use the result without a null
// check. It takes a plain QDialog because the scripted runner and the factory hand out dialogs by
// that type.
QTableWidget *ServerTable(QDialog &dialog)
{
    auto *table = dialog.findChild<QTableWidget *>(QStringLiteral("m_pServerTable"));
    if (!table)
        qFatal("The server process dialog has no server table");
    return table;
}

// The counts live in column 1 as cell widgets, not as table items. The result is null when the
// cell holds no widget or one that is not a spin box.
QSpinBox *ServerCountBox(QDialog &dialog, int row)
{
    return qobject_cast<QSpinBox *>(ServerTable(dialog)->cellWidget(row, 1));
}

// Each row's count; -1 for a row without a spin box.
QVector<qint64> ShownServerCounts(QDialog &dialog)
{
    QVector<qint64> counts;
    for (int row = 0; row < ServerTable(dialog)->rowCount(); ++row) {
        const QSpinBox *box = ServerCountBox(dialog, row);
        // The boxes have a minimum of 0, so -1 cannot be mistaken for a real count.
        counts.append(box ? box->value() : -1);
    }
    return counts;
}

// name is the button's object name, not its label. click() runs the connected slots before it
// returns, so the dialog has already reacted when the script goes on.
void PressServerButton(QDialog &dialog, const char *name)
{
    dialog.findChild<QPushButton *>(QLatin1String(name))->click();
}
} // namespace

// The tests share the process-wide preferences. init() empties the server list, and a test that
// needs servers calls AddServers() before it creates its dialog, since the rows come from the
// preferences.
class TestServerProcessDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void form();
    void noServers();
    void shownCounts_data();
    void shownCounts();
    void editedCounts();
    void cancelGivesNothing();
    void madeByNameRejectedWithoutRunner();

private:
    // Servers 1 "alpha", 3 "gamma" and 4 without a name, in that order.
    void AddServers();

    CScriptedPromptService m_prompts;
    CScriptedDialogRunner m_runner;
    // Declared after m_runner, so it is destroyed before the runner it points to.
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
};

void TestServerProcessDialog::initTestCase()
{
    // Set before any server is added, because AddServers() passes passwords along with the
    // servers.
    CPreferences::Instance()->SetSecretStore(std::make_shared<CMemorySecretStore>());
    // Needed by the test that creates the dialog by its name through DialogFactories.
    UiDialogRegistration::RegisterDialogs();
}

void TestServerProcessDialog::init()
{
    CPreferences *live = CPreferences::Instance();
    // AddServers() expects the ids 1, 3 and 4 each time it is called, so the list must be emptied
    // here for the numbering to begin at 1 again.
    for (qint64 id : live->GetSubPackIds(QStringLiteral("Remote")))
        live->RemoveRemoteServer(id);
    // Assigning fresh objects drops queued answers, queued dialogs and transcripts of the previous
    // test, while the addresses handed out below stay the same.
    m_prompts = CScriptedPromptService();
    Prompt::Install(&m_prompts);
    m_runner = CScriptedDialogRunner();
    m_runnerScope = std::make_unique<CDialogRunnerScope>(&m_runner);
}

void TestServerProcessDialog::cleanup()
{
    // Takes the runner out of use first, then the prompts, so nothing scripted stays installed
    // between tests.
    m_runnerScope.reset();
    Prompt::Install(nullptr);
}

// Leaves a gap in the ids so that a row number cannot pass for an id: row 0 is server 1, row 1 is
// server 3 and row 2 is server 4.
void TestServerProcessDialog::AddServers()
{
    CPreferences *live = CPreferences::Instance();
    live->AddRemoteServer(QStringLiteral("alpha"), QStringLiteral("a.example"), 22, QStringLiteral("ann"), 0,
                          QStringLiteral("pw"), QString());
    live->AddRemoteServer(QStringLiteral("beta"), QStringLiteral("b.example"), 22, QStringLiteral("bob"), 0,
                          QStringLiteral("pw"), QString());
    live->AddRemoteServer(QStringLiteral("gamma"), QStringLiteral("c.example"), 22, QStringLiteral("cy"), 1,
                          QString(), QStringLiteral("/keys/id"));
    // "beta" got id 2. It goes only after "gamma" took 3, and the next server becomes 4, so the
    // freed id is not used again.
    live->RemoveRemoteServer(2);
    live->AddRemoteServer(QString(), QStringLiteral("d.example"), 22, QStringLiteral("di"), 0,
                          QStringLiteral("pw"), QString());
    QCOMPARE(live->GetSubPackIds(QStringLiteral("Remote")), (QVector<qint64>{1, 3, 4}));
}

void TestServerProcessDialog::form()
{
    AddServers();
    CServerProcessDialog dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("CServerProcessDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Remote Servers"));
    QCOMPARE(dialog.size(), QSize(400, 300));
    QTableWidget *table = ServerTable(dialog);
    QCOMPARE(table->columnCount(), 2);
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("Server"));
    QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("Process Count"));
    // Only the table's own editing is switched off. The spin boxes are widgets of their own and
    // still take input.
    QCOMPARE(int(table->editTriggers()), int(QAbstractItemView::NoEditTriggers));
    QCOMPARE(table->horizontalHeader()->defaultSectionSize(), 150);
    QVERIFY(table->horizontalHeader()->stretchLastSection());
    QVERIFY(dialog.findChild<QPushButton *>(QStringLiteral("m_pOKB"))->isDefault());
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("m_pCancelB"))->text(), QStringLiteral("Cancel"));

    QCOMPARE(table->rowCount(), 3);
    // The server without a name keeps its row, with an empty text in place of the name.
    const QStringList names = {"alpha", "gamma", ""};
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(table->item(row, 0)->text(), names.at(row));
        const QSpinBox *box = ServerCountBox(dialog, row);
        QVERIFY(box);
        QCOMPARE(box->minimum(), 0);
        QCOMPARE(box->maximum(), 100000);
        QCOMPARE(box->value(), 0);
        // The box shows words in place of its lowest value, so the text reads "Not Used" while
        // value() is still 0.
        QCOMPARE(box->text(), QStringLiteral("Not Used"));
    }
}

// Counts given for servers that do not exist add no rows, and OK still accepts the dialog, with
// both lists empty.
void TestServerProcessDialog::noServers()
{
    CServerProcessDialog dialog;
    QCOMPARE(ServerTable(dialog)->rowCount(), 0);
    dialog.SetData({1, 2}, {4, 4});
    m_runner.QueueDialog([](QDialog &shown) {
        PressServerButton(shown, "m_pOKB");
        // The script returns the opposite of what Run() must give, which proves that the pressed
        // button decides the result and not the script's return value.
        return int(QDialog::Rejected);
    });
    QCOMPARE(DialogRunner::Run(dialog), int(QDialog::Accepted));
    QVERIFY(dialog.GetServerIds().isEmpty());
    QVERIFY(dialog.GetProcessCounts().isEmpty());
}

// ids and counts are the two lists for SetData(), matched by position. shown has one entry per
// table row, and the two result columns are what the dialog gives after OK.
void TestServerProcessDialog::shownCounts_data()
{
    // The configured servers are 1, 3 and 4; server 2 was removed.
    QTest::addColumn<QVector<qint64>>("ids");
    QTest::addColumn<QVector<qint64>>("counts");
    QTest::addColumn<QVector<qint64>>("shown"); // per row
    QTest::addColumn<QVector<qint64>>("resultIds");
    QTest::addColumn<QVector<qint64>>("resultCounts");

    QTest::newRow("every server") << QVector<qint64>{1, 3, 4} << QVector<qint64>{2, 4, 8}
                                  << QVector<qint64>{2, 4, 8} << QVector<qint64>{1, 3, 4}
                                  << QVector<qint64>{2, 4, 8};
    // The 16 for server 2 has no row to go to. Server 3 sits in row 1, so the rows show 0, 4, 0
    // and OK gives only server 3 with 4.
    QTest::newRow("a server no longer configured") << QVector<qint64>{2, 3} << QVector<qint64>{16, 4}
                                                   << QVector<qint64>{0, 4, 0} << QVector<qint64>{3}
                                                   << QVector<qint64>{4};
    // Ids past the end of the counts are treated as 0: server 1 gets 5, while servers 3 and 4 stay
    // unused.
    QTest::newRow("fewer counts than ids") << QVector<qint64>{1, 3, 4} << QVector<qint64>{5}
                                           << QVector<qint64>{5, 0, 0} << QVector<qint64>{1}
                                           << QVector<qint64>{5};
    QTest::newRow("zero counts left out") << QVector<qint64>{1, 3, 4} << QVector<qint64>{0, 3, 0}
                                          << QVector<qint64>{0, 3, 0} << QVector<qint64>{3}
                                          << QVector<qint64>{3};
    // Given as 4 with 7 and 1 with 9, the counts land in rows 2 and 0. OK reads the rows from the
    // top, so the result is 1 with 9, then 4 with 7.
    QTest::newRow("preferences' order") << QVector<qint64>{4, 1} << QVector<qint64>{7, 9}
                                        << QVector<qint64>{9, 0, 7} << QVector<qint64>{1, 4}
                                        << QVector<qint64>{9, 7};
    // Counts are held to the box's range of 0 to 100000. 5000000001, which is too large for a
    // 32-bit int, becomes 100000, and -3 becomes 0, so server 3 drops out of the result.
    QTest::newRow("counts beyond the box") << QVector<qint64>{1, 3} << QVector<qint64>{5000000001, -3}
                                           << QVector<qint64>{100000, 0, 0} << QVector<qint64>{1}
                                           << QVector<qint64>{100000};
    // A count without an id is ignored.
    QTest::newRow("nothing given") << QVector<qint64>() << QVector<qint64>{3} << QVector<qint64>{0, 0, 0}
                                   << QVector<qint64>() << QVector<qint64>();
}

// Checks the rows before the dialog runs and the lists after OK, so a wrong result can be traced
// to either filling the table or reading it.
void TestServerProcessDialog::shownCounts()
{
    QFETCH(QVector<qint64>, ids);
    QFETCH(QVector<qint64>, counts);
    QFETCH(QVector<qint64>, shown);
    QFETCH(QVector<qint64>, resultIds);
    QFETCH(QVector<qint64>, resultCounts);
    AddServers();
    CServerProcessDialog dialog;
    dialog.SetData(ids, counts);
    QCOMPARE(ShownServerCounts(dialog), shown);
    m_runner.QueueDialog([](QDialog &dialogShown) {
        PressServerButton(dialogShown, "m_pOKB");
        return int(QDialog::Rejected);
    });
    QCOMPARE(DialogRunner::Run(dialog), int(QDialog::Accepted));
    QCOMPARE(dialog.GetServerIds(), resultIds);
    QCOMPARE(dialog.GetProcessCounts(), resultCounts);
    // Dropped servers and limited counts pass silently: neither SetData() nor OK asks or warns.
    QVERIFY(m_prompts.Transcript().isEmpty());
}

// The rows start as 2, 2, 0. The script sets row 0 to 0, takes the box out of row 1 and sets row 2
// to 12, so only server 4 is left, with 12.
void TestServerProcessDialog::editedCounts()
{
    AddServers();
    CServerProcessDialog dialog;
    dialog.SetData({1, 3}, {2, 2});
    m_runner.QueueDialog([](QDialog &shown) {
        ServerCountBox(shown, 0)->setValue(0);
        ServerCountBox(shown, 2)->setValue(12);
        // A row that lost its spin box counts as unused.
        ServerTable(shown)->removeCellWidget(1, 1);
        PressServerButton(shown, "m_pOKB");
        return int(QDialog::Rejected);
    });
    QCOMPARE(DialogRunner::Run(dialog), int(QDialog::Accepted));
    QCOMPARE(dialog.GetServerIds(), QVector<qint64>{4});
    QCOMPARE(dialog.GetProcessCounts(), QVector<qint64>{12});
}

// The counts given beforehand must not come back after Cancel. Both lists are empty, although all
// three rows held a count above zero.
void TestServerProcessDialog::cancelGivesNothing()
{
    AddServers();
    CServerProcessDialog dialog;
    dialog.SetData({1, 3, 4}, {1, 2, 3});
    m_runner.QueueDialog([](QDialog &shown) {
        PressServerButton(shown, "m_pCancelB");
        return int(QDialog::Accepted);
    });
    QCOMPARE(DialogRunner::Run(dialog), int(QDialog::Rejected));
    QVERIFY(dialog.GetServerIds().isEmpty());
    QVERIFY(dialog.GetProcessCounts().isEmpty());
}

void TestServerProcessDialog::madeByNameRejectedWithoutRunner()
{
    AddServers();
    std::unique_ptr<QDialog> dialog = DialogFactories::Create(QLatin1String(kServerProcessDialogName), nullptr);
    QVERIFY(qobject_cast<CServerProcessDialog *>(dialog.get()));
    // Callers that create the dialog by name reach its data through this interface, so the object
    // must offer it beside QDialog.
    auto *servers = dynamic_cast<IServerProcessDialog *>(dialog.get());
    QVERIFY(servers);
    servers->SetData({3}, {6});
    QCOMPARE(ShownServerCounts(*dialog), (QVector<qint64>{0, 6, 0}));

    // The batch road: no runner, so the dialog ends at once.
    const CDialogRunnerScope noRunner(nullptr);
    QCOMPARE(DialogRunner::Run(*dialog), int(QDialog::Rejected));
    QVERIFY(!dialog->isVisible());
    // The 6 shown for server 3 is not handed out, because the run ended in a rejection.
    QVERIFY(servers->GetServerIds().isEmpty());
}

// Supplies main() with a QApplication. The moc file included below is needed because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(TestServerProcessDialog)
#include "tst_serverprocessdialog.moc"
