// The first-file-dialog rule: only the first question without a directory
// opens in the current directory; questions that name one keep it.

#include "directoryprompts.h"

#include "core/datapack.h"
#include "core/filequestion.h"

#include <QDir>
#include <QtTest>

namespace
{
SPromptFiles Request(const QString &directory)
{
    SPromptFiles request;
    request.title = QStringLiteral("Select Display File");
    request.directory = directory;
    request.filter = QStringLiteral("Display Files (*.disp);;All Files (*)");
    return request;
}
} // namespace

class TestFileQuestion : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void onlyTheFirstQuestionOpensInTheCurrentDirectory();
    void namedDirectoriesAreKept();
    void answersPassThrough();
    void batchRecordStillFollowsTheRule();

private:
    // Stands in for the real prompts, noting the directory of each question put to it and
    // answering from a queue. It outlives the single tests, so init() has to clear it.
    CDirectoryPrompts m_prompts;
    IPromptService *m_previous = nullptr;
};

void TestFileQuestion::init()
{
    m_prompts.directories.clear();
    // Install hands back the service that was active, which cleanup() needs to restore.
    m_previous = Prompt::Install(&m_prompts);
    // The pending state outlasts a test; without the reset, only the first test would start with
    // its first question still open.
    FileQuestion::ResetFirstQuestion();
}

void TestFileQuestion::cleanup()
{
    Prompt::Install(m_previous);
}

void TestFileQuestion::onlyTheFirstQuestionOpensInTheCurrentDirectory()
{
    QVERIFY(FileQuestion::IsFirstQuestionPending());
    FileQuestion::Ask(nullptr, Request(QString()));
    FileQuestion::Ask(nullptr, Request(QString()));
    FileQuestion::Ask(nullptr, Request(QString()));
    QCOMPARE(m_prompts.directories, (QStringList{QDir::currentPath(), QString(), QString()}));
    QVERIFY(!FileQuestion::IsFirstQuestionPending());
}

void TestFileQuestion::namedDirectoriesAreKept()
{
    FileQuestion::Ask(nullptr, Request(QStringLiteral("/data/run1")));
    // A question that names a directory does not use up the rule; the next one without a directory
    // still opens in the current one.
    QVERIFY(FileQuestion::IsFirstQuestionPending());
    FileQuestion::Ask(nullptr, Request(QString()));
    FileQuestion::Ask(nullptr, Request(QStringLiteral("/data/run2")));
    QCOMPARE(m_prompts.directories,
             (QStringList{QStringLiteral("/data/run1"), QDir::currentPath(), QStringLiteral("/data/run2")}));
}

void TestFileQuestion::answersPassThrough()
{
    m_prompts.QueueFiles({QStringLiteral("/data/a.disp")});
    QCOMPARE(FileQuestion::AskOne(nullptr, Request(QString())), QStringLiteral("/data/a.disp"));
    // The queue held one answer, so the second question gets none and yields an empty string.
    QCOMPARE(FileQuestion::AskOne(nullptr, Request(QString())), QString());
}

void TestFileQuestion::batchRecordStillFollowsTheRule()
{
    CDataPack batch;
    batch.SetBool(QStringLiteral("IsBatchMode"), true, false);
    // This queued answer must not come back: in batch mode the prompt service is not asked at all.
    m_prompts.QueueFiles({QStringLiteral("/never.disp")});
    QVERIFY(FileQuestion::Ask(&batch, Request(QString())).isEmpty());
    QVERIFY(m_prompts.directories.isEmpty());
    // The unasked question still counts as the first one.
    QVERIFY(!FileQuestion::IsFirstQuestionPending());
}

QTEST_MAIN(TestFileQuestion)
#include "tst_filequestion.moc"
