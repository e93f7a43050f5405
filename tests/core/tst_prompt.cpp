// The prompt seam: default answers without a service, scripted answers and
// batch mode that only logs.

#include "core/datapack.h"
#include "core/prompt.h"

#include <QtTest>

#include <functional>

namespace
{
// A yes, no or cancel question whose default is Cancel. The tests script Yes or No, so a Cancel in
// the result shows that the default was used and not a queued answer.
SPromptMessage Question()
{
    SPromptMessage message;
    message.icon = PromptIcon_Question;
    message.title = "Save Simulation";
    message.text = "Save the changes?";
    message.buttons = PromptButton_Yes | PromptButton_No | PromptButton_Cancel;
    message.defaultButton = PromptButton_Cancel;
    return message;
}
} // namespace

// Prompt keeps one installed service for the whole program, and Install returns the one it
// replaces. The services here are local objects, so each test takes its own out again before it
// ends; otherwise the pointer would outlive the object and the next test would start with it.
class TestPrompt : public QObject
{
    Q_OBJECT

private slots:
    void defaultsWithoutService();
    void scriptedAnswersAndTranscript();
    void scriptedFileFilter_data();
    void scriptedFileFilter();
    void batchModeOnlyLogs_data();
    void batchModeOnlyLogs();
};

void TestPrompt::defaultsWithoutService()
{
    // A null result shows that nothing was installed before, so the questions below get the
    // built-in answers.
    QVERIFY(Prompt::Install(nullptr) == nullptr);
    QCOMPARE(Prompt::Message(nullptr, Question()), PromptButton_Cancel);
    SPromptFiles files;
    files.mode = PromptFile_Save;
    files.directory = "/tmp/proposed.vorna";
    // The proposed path is not taken as an answer. Without a service a file question counts as
    // cancelled, so nothing gets saved to a place nobody confirmed.
    QVERIFY(Prompt::Files(nullptr, files).isEmpty());
    SPromptChoice choice;
    choice.items = QStringList{"a", "b", "c"};
    // The current entry is the default answer: index 1 of a, b, c gives b.
    choice.current = 1;
    const SPromptChoiceAnswer answer = Prompt::Choice(nullptr, choice);
    QVERIFY(answer.accepted);
    QCOMPARE(answer.index, 1);
    QCOMPARE(answer.text, QString("b"));
    // Index 5 is outside the three entries, so there is no default to give and the choice comes
    // back not accepted.
    choice.current = 5;
    QVERIFY(!Prompt::Choice(nullptr, choice).accepted);
    QCOMPARE(Prompt::Menu(nullptr, SPromptMenu{QStringList{"Copy", "Paste"}, QPoint()}), -1);
}

void TestPrompt::scriptedAnswersAndTranscript()
{
    CScriptedPromptService first;
    CScriptedPromptService second;
    QVERIFY(Prompt::Install(&first) == nullptr);
    QCOMPARE(Prompt::Install(&second), &first);
    QCOMPARE(Prompt::Service(), &second);

    // Each kind of question has its own queue of answers, so they can be queued in any order
    // relative to the questions of another kind.
    second.QueueButton(PromptButton_No);
    second.QueueFiles(QStringList{"/data/a.vorna"});
    second.QueueMenu(1);
    // An empty record has no batch flag, so the questions asked with it reach the service.
    CDataPack record;
    SPromptMessage detailed = Question();
    detailed.informativeText = "Unsaved edits are lost.";
    QCOMPARE(Prompt::Message(&record, detailed), PromptButton_No);
    QCOMPARE(Prompt::Message(&record, Question()), PromptButton_Cancel); // queue empty: default
    QCOMPARE(Prompt::Files(&record, SPromptFiles()), QStringList{"/data/a.vorna"});
    QCOMPARE(Prompt::Menu(&record, SPromptMenu{QStringList{"Copy", "", "Paste"}, QPoint()}), 1);
    Prompt::Critical(&record, "Item Error", "Item is not inside any simulation");

    // Two messages, the file question, the menu and the critical message. The message answered
    // from an empty queue is recorded too.
    QCOMPARE(second.Transcript().size(), 5);
    QCOMPARE(second.Transcript().at(0).title, QString("Save Simulation"));
    QCOMPARE(second.Transcript().at(0).icon, PromptIcon_Question);
    QCOMPARE(second.Transcript().at(0).informativeText, QString("Unsaved edits are lost."));
    QCOMPARE(second.Transcript().at(1).informativeText, QString());
    QCOMPARE(second.Transcript().at(2).kind, QString("files"));
    // The menu's entries are joined with '|'. The empty entry between Copy and Paste shows as two
    // bars in a row.
    QCOMPARE(second.Transcript().at(3).text, QString("Copy||Paste"));
    QCOMPARE(second.Transcript().at(4).icon, PromptIcon_Critical);
    // The first service was replaced before any question was asked, so its transcript has to stay
    // empty.
    QVERIFY(first.Transcript().isEmpty());

    QCOMPARE(Prompt::Install(nullptr), &second);
    QVERIFY(Prompt::Service() != &second);
}

void TestPrompt::scriptedFileFilter_data()
{
    QTest::addColumn<QString>("queued");    // the filter the script chooses
    QTest::addColumn<QString>("startOn");   // the filter the question starts on
    QTest::addColumn<bool>("answered");     // a path is queued
    QTest::addColumn<QString>("chosen");
    const QString first = QStringLiteral("H264 movie (*.mp4)");
    const QString third = QStringLiteral("WMV2 movie (*.wmv)");
    QTest::newRow("chosen by the script") << third << QString() << true << third;
    // With neither a queued filter nor a starting one, the first filter of the request's list is
    // reported.
    QTest::newRow("unchanged: the first") << QString() << QString() << true << first;
    QTest::newRow("unchanged: where it started") << QString() << third << true << third;
    // Without a queued path the question is cancelled. The queued filter is then not used, and the
    // caller's variable keeps its empty value.
    QTest::newRow("cancelled leaves it") << third << QString() << false << QString();
}

void TestPrompt::scriptedFileFilter()
{
    QFETCH(QString, queued);
    QFETCH(QString, startOn);
    QFETCH(bool, answered);
    QFETCH(QString, chosen);
    CScriptedPromptService script;
    // When no path is queued the filter is not queued either; this is how the cancelled row comes
    // about.
    if (answered)
        script.QueueFiles(QStringList{"/m/a.wmv"}, queued);
    IPromptService *previous = Prompt::Install(&script);
    SPromptFiles request;
    request.mode = PromptFile_Save;
    request.filter = QStringLiteral("H264 movie (*.mp4);;MPEG4 movie (*.mp4);;WMV2 movie (*.wmv)");
    QString selected = startOn;
    // The variable works both ways: it holds the filter the question starts on, and an answered
    // question writes the chosen one back. It has to live until Files returns.
    request.selectedFilter = &selected;
    const QStringList files = Prompt::Files(nullptr, request);
    // The service is taken out before the checks, because a failed QCOMPARE leaves the function at
    // once and would leave the destroyed script installed.
    Prompt::Install(previous);
    QCOMPARE(files.isEmpty(), !answered);
    QCOMPARE(selected, chosen);
}

void TestPrompt::batchModeOnlyLogs_data()
{
    QTest::addColumn<int>("flag"); // -1 no record, 0 absent, 1 false, 2 true
    QTest::addColumn<bool>("asked");

    QTest::newRow("no record") << -1 << true;
    QTest::newRow("record without the flag") << 0 << true;
    QTest::newRow("flag false") << 1 << true;
    QTest::newRow("flag true") << 2 << false;
}

void TestPrompt::batchModeOnlyLogs()
{
    QFETCH(int, flag);
    QFETCH(bool, asked);

    CDataPack record;
    // The last argument is the default, and writing a value equal to it stores nothing. The
    // opposite default makes sure the false is really in the record, which sets this row apart
    // from the one without the flag.
    if (flag == 1)
        record.SetBool("IsBatchMode", false, true);
    if (flag == 2)
        record.SetBool("IsBatchMode", true, false);
    const CDataPack *context = flag < 0 ? nullptr : &record;
    QCOMPARE(Prompt::IsBatchMode(context), flag == 2);

    CScriptedPromptService script;
    // Each queued answer differs from the default: Yes against Cancel, "/x" against no file, index
    // 2 against 0 and entry 0 against -1. The results alone then tell whether the service was
    // asked.
    script.QueueButton(PromptButton_Yes);
    script.QueueFiles(QStringList{"/x"});
    script.QueueChoice(SPromptChoiceAnswer{true, 2, "c"});
    script.QueueMenu(0);
    IPromptService *previous = Prompt::Install(&script);

    const PromptButton_e button = Prompt::Message(context, Question());
    const QStringList files = Prompt::Files(context, SPromptFiles());
    SPromptChoice choice;
    choice.items = QStringList{"a", "b", "c"};
    const SPromptChoiceAnswer answer = Prompt::Choice(context, choice);
    const int entry = Prompt::Menu(context, SPromptMenu{QStringList{"Copy"}, QPoint()});
    // As above, the service goes out before the checks, which may return early.
    Prompt::Install(previous);

    // In batch mode the questions do not reach the service at all, so its transcript stays empty
    // and the callers get the defaults.
    QCOMPARE(script.Transcript().size(), asked ? 4 : 0);
    QCOMPARE(button, asked ? PromptButton_Yes : PromptButton_Cancel);
    QCOMPARE(files, asked ? QStringList{"/x"} : QStringList());
    QCOMPARE(answer.index, asked ? 2 : 0);
    QCOMPARE(entry, asked ? 0 : -1);
}

QTEST_GUILESS_MAIN(TestPrompt)
#include "tst_prompt.moc"
