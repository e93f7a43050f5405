#include "warningscope.h"

#include "core/debuglog.h"
#include "core/prompt.h"
#include "core/services/preferences.h"

#include <QtTest>

#include <atomic>
#include <thread>

namespace
{
QStringList s_debugLogMessages;
qint64 s_debugLogNow = 0;

void DebugLogCapture(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg)
        s_debugLogMessages.append(message);
}

qint64 DebugLogFakeClock()
{
    return s_debugLogNow;
}

void DebugLogSetLevel(qint64 level)
{
    CPreferences::Instance()->SetInt64(QStringLiteral("Data.DebugLevel"), level, 0);
}

// As the preferences dialog applies its working copy to the live record.
void DebugLogApplyLevel(qint64 level)
{
    CPreferences copy;
    copy.CopyFrom(*CPreferences::Instance());
    copy.SetInt64(QStringLiteral("Data.DebugLevel"), level, 0);
    CPreferences::Instance()->CopyFrom(copy);
}

// Logs once from a thread of its own and waits for it.
void DebugLogFromWorker(const QString &message, int level)
{
    std::thread worker([&] { CDebugLog::Instance()->Log(message, level); });
    worker.join();
}
} // namespace

class TestDebugLog : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        s_debugLogMessages.clear();
        DebugLogSetLevel(0);
        CDebugLog::Instance()->SetClockFunction(&DebugLogFakeClock);
        qInstallMessageHandler(&DebugLogCapture);
    }

    void cleanup()
    {
        qInstallMessageHandler(nullptr);
        CDebugLog::Instance()->SetClockFunction(nullptr);
        DebugLogSetLevel(0);
    }

    // One message at a time against the preference; the quotes are those
    // QDebug puts around a string.
    void levelFilter_data()
    {
        QTest::addColumn<qint64>("preference");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("written");
        QTest::newRow("absent, level 0") << qint64(0) << 0 << true;
        QTest::newRow("absent, level 2") << qint64(0) << 2 << false;
        QTest::newRow("absent, negative level") << qint64(0) << -1 << true;
        QTest::newRow("2, level 2") << qint64(2) << 2 << true;
        QTest::newRow("2, level 3") << qint64(2) << 3 << false;
        QTest::newRow("negative, level 0") << qint64(-1) << 0 << false;
    }

    void levelFilter()
    {
        QFETCH(qint64, preference);
        QFETCH(int, level);
        QFETCH(bool, written);
        DebugLogSetLevel(preference);
        CDebugLog::Instance()->Log(QStringLiteral("Failed to read zone"), level);
        QCOMPARE(s_debugLogMessages, written ? QStringList{"\"Failed to read zone\""} : QStringList());
    }

    void stamps()
    {
        DebugLogSetLevel(2);
        CDebugLog *log = CDebugLog::Instance();
        s_debugLogNow = 5000;
        log->Log(QStringLiteral("Start"), 2, true, true);
        s_debugLogNow = 5250;
        log->Log(QStringLiteral("Plain"), 2);           // no stamps, does not move the delta
        s_debugLogNow = 5300;
        log->Log(QStringLiteral("Time only"), 2, true);  // does not move the delta either
        s_debugLogNow = 5400;
        log->Log(QStringLiteral("Suppressed"), 3, true, true);
        s_debugLogNow = 5600;
        log->Log(QStringLiteral("Step"), 2, false, true);
        s_debugLogNow = 5610;
        log->Log(QStringLiteral("Both"), 0, true, true);

        const QStringList expected = {
            "\"Start T: 5000\"", // the first delta-stamped message has no delta yet
            "\"Plain\"",
            "\"Time only T: 5300\"",
            "\"Step DT: 600\"",
            "\"Both T: 5610 DT: 10\"",
        };
        QCOMPARE(s_debugLogMessages, expected);
    }

    // Other threads filter by the level the owning thread last read, which
    // the preferences hand over as they are applied: no thread but the
    // owner reads the record.
    void workersFollowTheAppliedLevel()
    {
        DebugLogApplyLevel(2);
        DebugLogFromWorker(QStringLiteral("Worker at 2"), 2);
        DebugLogFromWorker(QStringLiteral("Worker at 3"), 3);
        QCOMPARE(s_debugLogMessages, QStringList{"\"Worker at 2\""});
        DebugLogApplyLevel(0);
        DebugLogFromWorker(QStringLiteral("Worker after"), 2);
        QCOMPARE(s_debugLogMessages, QStringList{"\"Worker at 2\""});
    }

    // A thread logging while the preferences change: under the race
    // detector the record's reads off its thread showed up here.
    void workerLogsWhileTheLevelChanges()
    {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            // Too high a level to be written: only the filter runs.
            while (!done.load())
                CDebugLog::Instance()->Log(QStringLiteral("never"), 1000);
        });
        for (int n = 0; n < 200; ++n)
            DebugLogApplyLevel(n % 2 ? 5 : 0);
        done = true;
        worker.join();
        QVERIFY(s_debugLogMessages.isEmpty());
    }

    // Standard error, as the program sets it up, carries what a user of the
    // command line must read: a failure the batch road reports, once. The
    // log's lines and Qt's debug output stay off it until the user raises
    // the level.
    void terminalCarriesFailuresOnly()
    {
        const CTerminalScope terminal;
        CDebugLog::Instance()->Log(QStringLiteral("Failed to read zone"), 0);
        CDebugLog::Instance()->Log(QStringLiteral("Reading zone"), 2, true, true);
        qDebug("A developer's trace");
        QVERIFY2(CTerminalScope::Lines().isEmpty(), qPrintable(CTerminalScope::Lines().join('\n')));

        SPromptMessage failure;
        failure.icon = PromptIcon_Critical;
        failure.title = QStringLiteral("Open Simulation");
        failure.text = QStringLiteral("The file cannot be read.");
        CLoggingPromptService batch;
        batch.AskMessage(failure);
        QCOMPARE(CTerminalScope::Lines(), QStringList{"Open Simulation: The file cannot be read."});

        CTerminalScope::Lines().clear();
        DebugLogSetLevel(2);
        CDebugLog::Instance()->Log(QStringLiteral("Reading zone"), 2);
        CDebugLog::Instance()->Log(QStringLiteral("Beyond the level"), 3);
        QCOMPARE(CTerminalScope::Lines(), QStringList{"\"Reading zone\""});
    }

    void systemClock()
    {
        CDebugLog::Instance()->SetClockFunction(nullptr);
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        CDebugLog::Instance()->Log(QStringLiteral("Now"), 0, true);
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        QCOMPARE(s_debugLogMessages.size(), 1);
        const QString text = s_debugLogMessages.first();
        QVERIFY(text.startsWith("\"Now T: "));
        const qint64 stamp = text.mid(7, text.size() - 8).toLongLong();
        QVERIFY(stamp >= before && stamp <= after);
    }
};

QTEST_GUILESS_MAIN(TestDebugLog)
#include "tst_debuglog.moc"
