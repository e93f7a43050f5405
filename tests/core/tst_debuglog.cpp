#include "core/debuglog.h"
#include "core/services/preferences.h"

#include <QtTest>

namespace
{
QStringList s_messages;
qint64 s_now = 0;

void Capture(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg)
        s_messages.append(message);
}

qint64 FakeClock()
{
    return s_now;
}

void SetLevel(qint64 level)
{
    CPreferences::Instance()->SetInt64(QStringLiteral("Data.DebugLevel"), level, 0);
}
} // namespace

class TestDebugLog : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        s_messages.clear();
        SetLevel(0);
        CDebugLog::Instance()->SetClockFunction(&FakeClock);
        qInstallMessageHandler(&Capture);
    }

    void cleanup()
    {
        qInstallMessageHandler(nullptr);
        CDebugLog::Instance()->SetClockFunction(nullptr);
        SetLevel(0);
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
        SetLevel(preference);
        CDebugLog::Instance()->Log(QStringLiteral("Failed to read zone"), level);
        QCOMPARE(s_messages, written ? QStringList{"\"Failed to read zone\""} : QStringList());
    }

    void stamps()
    {
        SetLevel(2);
        CDebugLog *log = CDebugLog::Instance();
        s_now = 5000;
        log->Log(QStringLiteral("Start"), 2, true, true);
        s_now = 5250;
        log->Log(QStringLiteral("Plain"), 2);           // no stamps, does not move the delta
        s_now = 5300;
        log->Log(QStringLiteral("Time only"), 2, true);  // does not move the delta either
        s_now = 5400;
        log->Log(QStringLiteral("Suppressed"), 3, true, true);
        s_now = 5600;
        log->Log(QStringLiteral("Step"), 2, false, true);
        s_now = 5610;
        log->Log(QStringLiteral("Both"), 0, true, true);

        const QStringList expected = {
            "\"Start T: 5000\"", // the first delta-stamped message has no delta yet
            "\"Plain\"",
            "\"Time only T: 5300\"",
            "\"Step DT: 600\"",
            "\"Both T: 5610 DT: 10\"",
        };
        QCOMPARE(s_messages, expected);
    }

    void systemClock()
    {
        CDebugLog::Instance()->SetClockFunction(nullptr);
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        CDebugLog::Instance()->Log(QStringLiteral("Now"), 0, true);
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        QCOMPARE(s_messages.size(), 1);
        const QString text = s_messages.first();
        QVERIFY(text.startsWith("\"Now T: "));
        const qint64 stamp = text.mid(7, text.size() - 8).toLongLong();
        QVERIFY(stamp >= before && stamp <= after);
    }
};

QTEST_GUILESS_MAIN(TestDebugLog)
#include "tst_debuglog.moc"
