// Which lines of a Fenro help text add a parameter to which section's plot
// or log list, through fixtures given by the path seam. The catalogue is
// process-wide and only grows, so each case compares what a load adds; the
// fixtures' keywords are their own.

#include "core/prompt.h"
#include "modules/fenro/model/fenrohelpcatalogue.h"
#include "modules/fenro/model/fenroresources.h"

#include <QTemporaryDir>
#include <QtTest>

// Each data row writes its text to a file of its own, points the path seam at it, loads, and
// compares the entries before and after. Only the difference counts, so earlier rows may leave
// their entries behind.
class TestFenroHelpFixture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void linesOfTheText_data();
    void linesOfTheText();

private:
    QTemporaryDir m_directory;
    CScriptedPromptService m_prompts;
    // Raised before use, so the first row writes fenro-help1.txt and no row overwrites the file of
    // another.
    int m_fixtures = 0;
};

namespace
{

// Every entry of the catalogue as "section kind keyword=description".
QStringList FenroFixtureEntries()
{
    QStringList entries;
    // Entries come out by ascending section, log before plot within a section. The expected lists
    // of the data rows must follow this order, not the order of the lines in the text.
    for (int section = 0; section < FenroHelpSection_Count; ++section) {
        const QStringList &logKeywords = GetFenroLogKeywords(section);
        // value(i) yields an empty text when a description is lacking, so a list that is too short
        // shows up as an entry ending in "=" instead of stopping the test.
        for (int i = 0; i < logKeywords.size(); ++i)
            entries.append(QStringLiteral("%1 log %2=%3")
                               .arg(section)
                               .arg(logKeywords.at(i), GetFenroLogDescriptions(section).value(i)));
        const QStringList &plotKeywords = GetFenroPlotKeywords(section);
        for (int i = 0; i < plotKeywords.size(); ++i)
            entries.append(QStringLiteral("%1 plot %2=%3")
                               .arg(section)
                               .arg(plotKeywords.at(i), GetFenroPlotDescriptions(section).value(i)));
    }
    return entries;
}

QStringList FenroFixtureTexts(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list.append(QString::fromUtf8(text));
    return list;
}

} // namespace

void TestFenroHelpFixture::initTestCase()
{
    // A failure in initTestCase makes Qt Test skip the test functions, so no row tries to write
    // into a directory that was not created.
    QVERIFY(m_directory.isValid());
}

void TestFenroHelpFixture::init()
{
    m_prompts.ClearTranscript();
    Prompt::Install(&m_prompts);
}

void TestFenroHelpFixture::cleanup()
{
    Prompt::Install(nullptr);
    FenroResourcePaths::InstallHelpCatalogue(QString());
}

// Each row uses its own keyword prefix, f1 to f6. A keyword already loaded by another row would
// count as a repeat and add nothing.
void TestFenroHelpFixture::linesOfTheText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("added");

    QTest::newRow("boundary-condition entries land in section 1 only")
        << QByteArray("[--bc]\n{-log}\n<f1.flux> wall flux\n{-plot}\n<f1.temp> wall temperature\n")
        << FenroFixtureTexts({"1 log f1.flux=wall flux", "1 plot f1.temp=wall temperature"});
    // The unknown header switches reading off for both of its lists, and [ablation.gas] switches
    // it on again. Of four entries, f2.kept goes to section 0 and f2.gas to section 4.
    QTest::newRow("a header naming no Fenro section skips its lines")
        << QByteArray("[--uns]\n{-log}\n<f2.kept> kept\n[ideal.gas.mf.inviscid]\n{-log}\n<f2.flow> no\n"
                      "{-plot}\n<f2.flow.plot> no\n[ablation.gas]\n{-plot}\n<f2.gas> yes\n")
        << FenroFixtureTexts({"0 log f2.kept=kept", "4 plot f2.gas=yes"});
    // Both headers differ from a known one only in case, so nothing at all may be added.
    QTest::newRow("headers are matched exactly")
        << QByteArray("[--BC]\n{-log}\n<f3.upper> no\n[ablation.Gas]\n{-log}\n<f3.case> no\n") << QStringList();
    // The second f4.rho line is dropped whole, description included, and the line after it is
    // still read.
    QTest::newRow("a keyword repeated in a list keeps its first description")
        << QByteArray("[ablation.decomposition]\n{-plot}\n<f4.rho> first\n<f4.rho> second\n<f4.other> other\n")
        << FenroFixtureTexts({"5 plot f4.rho=first", "5 plot f4.other=other"});
    QTest::newRow("an entry before the section's first list line is skipped")
        << QByteArray("[--solve]\n<f5.early> no\n{-log}\n<f5.late> yes\n")
        << FenroFixtureTexts({"2 log f5.late=yes"});
    QTest::newRow("the last section is the grid movement")
        << QByteArray("[ablation.grid.movement]\n{-log}\n<f6.move> recession\n")
        << FenroFixtureTexts({"6 log f6.move=recession"});
}

void TestFenroHelpFixture::linesOfTheText()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, added);

    const QString path = m_directory.filePath(QStringLiteral("fenro-help%1.txt").arg(++m_fixtures));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(text), qint64(text.size()));
    // Closing flushes the text to disk before the loader opens the same path.
    file.close();
    FenroResourcePaths::InstallHelpCatalogue(path);

    const QStringList before = FenroFixtureEntries();
    LoadFenroHelpCatalogue();
    QStringList after = FenroFixtureEntries();
    // Takes out one copy of every earlier entry, which also fails if the load removed or reworded
    // one. What stays is exactly what this load added, a duplicate included.
    for (const QString &entry : before)
        QVERIFY2(after.removeOne(entry), qPrintable(entry));
    QCOMPARE(after, added);
    QVERIFY(m_prompts.Transcript().isEmpty());
}

QTEST_MAIN(TestFenroHelpFixture)
#include "tst_fenrohelpfixture.moc"
