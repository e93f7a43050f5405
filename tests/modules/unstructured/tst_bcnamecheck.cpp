// The length limit on boundary-condition names: the boundary at 32 and 33
// characters, the message word for word, and a batch record that logs the
// refusal instead of asking.

#include "core/datapack.h"
#include "core/prompt.h"
#include "modules/unstructured/bcnamecheck.h"

#include <QtTest>

namespace
{
// The name fills %1 and its length %2 through two chained arg() calls. A name that itself holds
// "%2" would be changed by the second call, so the row for such a name builds its line by hand.
const QString kBulletLineFormat = QStringLiteral("\u2022 \"%1\" (%2 characters)\n");

// Each bullet line ends in its own newline, so the lines are joined with nothing between them. The
// newline that opens the closing sentence then leaves a blank line after the list.
QString InvalidNamesText(const QStringList &lines)
{
    return QStringLiteral("The following BC names exceed 32 characters and are not valid:\n\n") + lines.join(QString()) +
           QStringLiteral("\nPlease rename these boundary conditions in Pointwise or your mesh generation tool to "
                          "be 32 characters or less, then re-import the grid.");
}
} // namespace

class TestBCNameCheck : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void lengths_data();
    void lengths();
    void batchRecordIsNotAsked();

private:
    // One recorder serves all rows of the test object, so its transcript has to be emptied before
    // each of them.
    CScriptedPromptService m_prompt;
};

void TestBCNameCheck::init()
{
    // Without this, the message of an earlier row would still be counted, and the check for
    // exactly one message would fail.
    m_prompt.ClearTranscript();
    Prompt::Install(&m_prompt);
}

void TestBCNameCheck::cleanup()
{
    // The installed pointer refers to a member of this object, so it is taken out again after each
    // row.
    Prompt::Install(nullptr);
}

void TestBCNameCheck::lengths_data()
{
    const QString name32(32, QLatin1Char('a'));
    // The last character differs from the other 32, so a name cut to the limit in the message
    // would not match the expected text.
    const QString name33 = QString(32, QLatin1Char('b')) + QLatin1Char('c');
    // Thirty-three code units, of which two make one character outside the
    // basic plane.
    const QString surrogate33 = QString(31, QLatin1Char('d')) + QString::fromUtf8("\xF0\x9F\x98\x80");
    // A name that looks like a placeholder stays as written.
    const QString percent33 = QStringLiteral("%2") + QString(31, QLatin1Char('e'));

    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("passes");
    QTest::addColumn<QString>("text");
    QTest::newRow("no names") << QStringList() << true << QString();
    QTest::newRow("32 characters") << QStringList{name32, QStringLiteral("wall")} << true << QString();
    QTest::newRow("33 characters") << QStringList{name32, name33} << false
                                   << InvalidNamesText({kBulletLineFormat.arg(name33).arg(33)});
    // 31 letters and one surrogate pair make 33 QString units but only 32 visible characters. The
    // name is refused and reported as 33, so the limit counts code units.
    QTest::newRow("33 code units") << QStringList{surrogate33} << false
                                   << InvalidNamesText({kBulletLineFormat.arg(surrogate33).arg(33)});
    // The 40-character name is expected first although it is given last, because the names reach
    // the check as a set without order. The short "ok" must not be listed.
    QTest::newRow("every long name listed")
        << QStringList{name33, QStringLiteral("ok"), QString(40, QLatin1Char('a'))} << false
        << InvalidNamesText({kBulletLineFormat.arg(QString(40, QLatin1Char('a'))).arg(40),
                             kBulletLineFormat.arg(name33).arg(33)});
    QTest::newRow("placeholder in a name") << QStringList{percent33} << false
                                           << InvalidNamesText({QStringLiteral("\u2022 \"") + percent33 +
                                                                QStringLiteral("\" (33 characters)\n")});
}

void TestBCNameCheck::lengths()
{
    QFETCH(QStringList, names);
    QFETCH(bool, passes);
    QFETCH(QString, text);

    QCOMPARE(CheckBCNameLengths(QSet<QString>(names.cbegin(), names.cend())), passes);
    const QList<CScriptedPromptService::SAsked> &asked = m_prompt.Transcript();
    // A passing set must not prompt at all. Returning here also keeps the checks below from
    // reading the first entry of an empty transcript.
    if (passes) {
        QVERIFY(asked.isEmpty());
        return;
    }
    // A failing QCOMPARE leaves the function, so first() is only reached when there is an entry.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().kind, QStringLiteral("message"));
    QCOMPARE(asked.first().icon, PromptIcon_Critical);
    QCOMPARE(asked.first().title, QStringLiteral("Invalid BC Names"));
    QCOMPARE(asked.first().text, text);
}

void TestBCNameCheck::batchRecordIsNotAsked()
{
    CDataPack batch;
    batch.SetBool(QStringLiteral("IsBatchMode"), true, false);
    // 33 characters are one too many, so the answer is still a refusal; the batch record changes
    // only how it is reported.
    QVERIFY(!CheckBCNameLengths({QString(33, QLatin1Char('x'))}, &batch));
    QVERIFY(m_prompt.Transcript().isEmpty());
}

QTEST_GUILESS_MAIN(TestBCNameCheck)
#include "tst_bcnamecheck.moc"
