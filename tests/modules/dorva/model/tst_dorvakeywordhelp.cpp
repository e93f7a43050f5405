// The parameter catalogue read from the Dorva help text: which lines add a
// parameter to which section's log or plot list, through fixtures given by
// the path seam, what a missing text does, and what the shipped text gives
// the solver record's default entries.
//
// The lists are process-wide and only grow, so each case compares what a
// load adds; the fixtures' names are their own.

#include "core/prompt.h"
#include "modules/dorva/model/dorvahelplists.h"
#include "modules/dorva/model/dorvaresources.h"
#include "modules/dorva/model/dorvasections.h"

#include <QTemporaryDir>
#include <QtTest>

// Runs the help-text loader on small texts written to a temporary directory, then on the built-in
// text, and looks at the lists it fills. A fixture case installs a path, takes a snapshot with
// HelpEntries(), loads and takes a second snapshot. The lists outlive the cases, and Qt Test runs
// the slots in the order declared here, so that order matters: the fixture that expects "mt" to be
// new has to run before a case loads the built-in text, which is expected to list that name too.
// The scripted prompt service shows whether a load asked or reported something.
class TestDorvaKeywordHelp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void missingTextAddsNothingSilently();
    void linesOfTheText_data();
    void linesOfTheText();
    void secondLoadChangesNothing();
    void shippedTextServesTheDefaultEntries_data();
    void shippedTextServesTheDefaultEntries();
    void shippedTextListsAreParallelAndUnique();
    void outsideTheSectionsIsEmpty();

private:
    QString WriteHelp(const QByteArray &text);

    // Holds the fixture files and is removed with its contents when the test object is destroyed.
    QTemporaryDir m_directory;
    CScriptedPromptService m_prompts;
    // Raised before it is used in a file name, so the fixtures are help1.txt, help2.txt and so on.
    int m_fixtures = 0;
};

namespace
{

// Every entry of the log and plot lists as "section kind name=description".
QStringList HelpEntries()
{
    QStringList entries;
    for (int section = 0; section < DorvaSection_Count; ++section) {
        const QStringList &logNames = GetDorvaLogParameterNames(section);
        const QStringList &logDescriptions = GetDorvaLogParameterDescriptions(section);
        // value() gives an empty string past the end, so a description list that is too short
        // shows as "name=" instead of stopping the run. The two-argument arg() fills %2 and %3 in
        // one pass, so a percent sign in a name is not taken for a placeholder.
        for (int i = 0; i < logNames.size(); ++i)
            entries.append(QStringLiteral("%1 log %2=%3").arg(section).arg(logNames.at(i), logDescriptions.value(i)));
        // Plot entries follow the log entries of the same section. Expected lists have to keep
        // this order: section number, then log before plot, then the order of loading.
        const QStringList &plotNames = GetDorvaPlotParameterNames(section);
        const QStringList &plotDescriptions = GetDorvaPlotParameterDescriptions(section);
        for (int i = 0; i < plotNames.size(); ++i)
            entries.append(
                QStringLiteral("%1 plot %2=%3").arg(section).arg(plotNames.at(i), plotDescriptions.value(i)));
    }
    return entries;
}

QStringList HelpTexts(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list.append(QString::fromUtf8(text));
    return list;
}

// Names and descriptions are both looked at, so a description added without its name is noticed
// too.
bool HasTableParameters()
{
    for (int section = 0; section < DorvaSection_Count; ++section) {
        if (!GetDorvaTableParameterNames(section).isEmpty() || !GetDorvaTableParameterDescriptions(section).isEmpty())
            return true;
    }
    return false;
}

} // namespace

void TestDorvaKeywordHelp::initTestCase()
{
    // Without a directory no fixture can be written; a failure here makes Qt Test skip the test
    // functions.
    QVERIFY(m_directory.isValid());
}

// Qt Test calls this before each data row too, not just once per function. Clearing the transcript
// keeps the prompts of one row from failing the next, and the default-constructed paths lead back
// to the built-in text, which the shipped-text cases rely on.
void TestDorvaKeywordHelp::init()
{
    m_prompts.ClearTranscript();
    Prompt::Install(&m_prompts);
    DorvaResourcePaths::Install(SDorvaResourcePaths());
}

// Runs after failed cases as well, so neither a fixture path nor the pointer to this object's
// prompt service stays installed.
void TestDorvaKeywordHelp::cleanup()
{
    Prompt::Install(nullptr);
    DorvaResourcePaths::Install(SDorvaResourcePaths());
}

// Writes the text to a new file and returns its path, or an empty string on failure, which the
// caller has to check before it installs the path.
QString TestDorvaKeywordHelp::WriteHelp(const QByteArray &text)
{
    const QString path = m_directory.filePath(QStringLiteral("help%1.txt").arg(++m_fixtures));
    QFile file(path);
    // A short write counts as a failure, since a cut text would look like a parser fault. The
    // QFile closes the file when it goes out of scope, before the caller starts a load.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        return QString();
    return path;
}

void TestDorvaKeywordHelp::missingTextAddsNothingSilently()
{
    SDorvaResourcePaths paths;
    // Fixture files are named "help" and a number, so this path cannot meet one of them.
    paths.keywordHelp = m_directory.filePath(QStringLiteral("absent.txt"));
    DorvaResourcePaths::Install(paths);
    const QStringList before = HelpEntries();
    LoadDorvaKeywordHelp();
    QCOMPARE(HelpEntries(), before);
    QVERIFY(m_prompts.Transcript().isEmpty());
}

// A name already listed in the same section and kind is not added again, so rows must not share
// names: a second log fixture with a3.residual in section 3 would find nothing added.
void TestDorvaKeywordHelp::linesOfTheText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("added");

    // The group header comes before the section header here, so neither the group nor the
    // parameter has a section to belong to.
    QTest::newRow("parameter before any section header")
        << QByteArray("{-log}\n<a1.early> before any section\n[--solve]\n") << QStringList();
    QTest::newRow("parameter before any group header")
        << QByteArray("[--solve]\n<a2.early> before any group\n") << QStringList();
    QTest::newRow("turbulence plot parameter")
        << QByteArray("[turbulent.kw.sst]\n{-plot}\n<mt> turbulence viscosity (absolute)\n")
        << HelpTexts({"4 plot mt=turbulence viscosity (absolute)"});
    // Both headers lead to section 3. The second a3.residual is dropped with its description,
    // while a3.other from the same block is still added.
    QTest::newRow("one name under two systems of a section keeps the first description")
        << QByteArray("[ideal.gas.mf.inviscid]\n{-log}\n<a3.residual> first words\n"
                      "[ideal.gas.mf.viscous]\n{-log}\n<a3.residual> second words\n<a3.other> other\n")
        << HelpTexts({"3 log a3.residual=first words", "3 log a3.other=other"});
    QTest::newRow("the same name in log and plot")
        << QByteArray("[--bc]\n{-log}\n<a4.both> in the log\n{-plot}\n<a4.both> in the plot\n")
        << HelpTexts({"1 log a4.both=in the log", "1 plot a4.both=in the plot"});
    // The groups below the unknown header are skipped with it; they do not fall back to section 0,
    // which was open before. The second [--uns] header opens that section again.
    QTest::newRow("unknown header skips up to the next known one")
        << QByteArray("[--uns]\n{-log}\n<a5.kept> kept\n[equilibrium.gas.mf.viscous]\n{-log}\n<a5.skipped> no\n"
                      "{-plot}\n<a5.skipped2> no\n[--uns]\n{-plot}\n<a5.again> yes\n")
        << HelpTexts({"0 log a5.kept=kept", "0 plot a5.again=yes"});
    // The group opened under [--uns] does not carry over to [--bc], so a6.no.group has a section
    // but no group.
    QTest::newRow("a section header ends the group")
        << QByteArray("[--uns]\n{-log}\n<a6.kept> kept\n[--bc]\n<a6.no.group> no\n")
        << HelpTexts({"0 log a6.kept=kept"});
    QTest::newRow("other groups are skipped")
        << QByteArray("[--solve]\n{-option}\n<a7.option> an option\n{-log}\n<a7.log> a log\n{-table}\n<a7.t> no\n")
        << HelpTexts({"2 log a7.log=a log"});
    QTest::newRow("no closing angle bracket gives an empty description")
        << QByteArray("[--solve]\n{-plot}\n<a8.bare\n") << HelpTexts({"2 plot a8.bare="});
    // The description is the trimmed text between the first and the second closing bracket, here "
    // words " cut to "words".
    QTest::newRow("a second closing angle bracket ends the description")
        << QByteArray("[--solve]\n{-plot}\n<a9.cut> words > more\n") << HelpTexts({"2 plot a9.cut=words"});
    // Trimming also takes off the carriage return, so a text with Windows line ends gives the same
    // names and descriptions.
    QTest::newRow("lines are trimmed, comments skipped")
        << QByteArray("  \t[--solve]   \n# <a10.comment> no\n\t{-log}\t\n   <a10.indented>\t\tindented  \r\n")
        << HelpTexts({"2 log a10.indented=indented"});
    // Doubled opening brackets are passed over, and a header without a closing bracket takes the
    // rest of the line, so both headers here give "--bc".
    QTest::newRow("header name is the text before the first ]")
        << QByteArray("[[--bc]] trailing words\n{-log}\n<a11.bc> boundary\n[--bc\n{-log}\n<a11.open> open\n")
        << HelpTexts({"1 log a11.bc=boundary", "1 log a11.open=open"});
    // Trimming applies to the line, not to the text inside the brackets, so the blank in "[ --bc]"
    // makes it an unknown header.
    QTest::newRow("headers are matched exactly")
        << QByteArray("[--BC]\n{-log}\n<a12.upper> no\n[ --bc]\n{-log}\n<a12.blank> no\n") << QStringList();
    QTest::newRow("group names are matched exactly")
        << QByteArray("[--bc]\n{-Log}\n<a13.upper> no\n{{-plot}}\n<a13.plot> yes\n")
        << HelpTexts({"1 plot a13.plot=yes"});
    QTest::newRow("lines that fit no pattern are skipped")
        << QByteArray("[--bc]\n{-log}\nplain words\n  a14.name> no\n<a14.ok> ok\n")
        << HelpTexts({"1 log a14.ok=ok"});
}

void TestDorvaKeywordHelp::linesOfTheText()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, added);

    SDorvaResourcePaths paths;
    paths.keywordHelp = WriteHelp(text);
    QVERIFY(!paths.keywordHelp.isEmpty());
    DorvaResourcePaths::Install(paths);

    const QStringList before = HelpEntries();
    LoadDorvaKeywordHelp();
    QStringList after = HelpEntries();
    // Takes out one copy per old entry, so an entry that was lost fails here, and one that was
    // added a second time stays behind for the comparison below.
    for (const QString &entry : before)
        QVERIFY2(after.removeOne(entry), qPrintable(entry));
    QCOMPARE(after, added);
    QVERIFY(!HasTableParameters());
    QVERIFY(m_prompts.Transcript().isEmpty());
}

void TestDorvaKeywordHelp::secondLoadChangesNothing()
{
    SDorvaResourcePaths paths;
    paths.keywordHelp = WriteHelp("[--uns]\n{-log}\n<b1.first> one\n<b1.second> two\n");
    DorvaResourcePaths::Install(paths);
    LoadDorvaKeywordHelp();
    const QStringList once = HelpEntries();
    // Makes sure the first load read the fixture; otherwise two loads that add nothing would pass
    // as equal.
    QVERIFY(once.contains(QStringLiteral("0 log b1.second=two")));
    LoadDorvaKeywordHelp();
    QCOMPARE(HelpEntries(), once);
}

void TestDorvaKeywordHelp::shippedTextServesTheDefaultEntries_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<bool>("plot");
    QTest::addColumn<QStringList>("names");

    // The parameters the solver record's default plot and log entries ask
    // for, where they ask for them.
    QTest::newRow("mean-flow plots") << int(DorvaSection_MeanFlow) << true << HelpTexts({"velocity", "p", "mach"});
    QTest::newRow("turbulence plots") << int(DorvaSection_Turbulence) << true << HelpTexts({"mt"});
    QTest::newRow("mean-flow logs") << int(DorvaSection_MeanFlow) << false
                                    << HelpTexts({"cfl", "residual", "log.residual"});
    QTest::newRow("solve logs") << int(DorvaSection_Solve) << false << HelpTexts({"iter", "exec.time"});
    QTest::newRow("turbulence logs") << int(DorvaSection_Turbulence) << false
                                     << HelpTexts({"cfl", "residual", "log.residual", "max(mt)"});
}

void TestDorvaKeywordHelp::shippedTextServesTheDefaultEntries()
{
    QFETCH(int, section);
    QFETCH(bool, plot);
    QFETCH(QStringList, names);

    // Checks that init() led back to the built-in text, so that the load below does not read a
    // fixture.
    QCOMPARE(DorvaResourcePaths::Current().keywordHelp, QStringLiteral(":/modules/dorva/files/vorna_help_2_75.txt"));
    LoadDorvaKeywordHelp();
    const QStringList &listed = plot ? GetDorvaPlotParameterNames(section) : GetDorvaLogParameterNames(section);
    const QStringList &descriptions =
        plot ? GetDorvaPlotParameterDescriptions(section) : GetDorvaLogParameterDescriptions(section);
    for (const QString &name : names) {
        // The position is checked before it is used: value(-1) gives an empty string, and a
        // missing name would then be reported as a missing description.
        const int at = listed.indexOf(name);
        QVERIFY2(at >= 0, qPrintable(name));
        QVERIFY2(!descriptions.value(at).isEmpty(), qPrintable(name));
    }
    QVERIFY(m_prompts.Transcript().isEmpty());
}

void TestDorvaKeywordHelp::shippedTextListsAreParallelAndUnique()
{
    LoadDorvaKeywordHelp();
    for (int section = 0; section < DorvaSection_Count; ++section) {
        for (const bool plot : {false, true}) {
            const QStringList &names = plot ? GetDorvaPlotParameterNames(section) : GetDorvaLogParameterNames(section);
            const QStringList &descriptions =
                plot ? GetDorvaPlotParameterDescriptions(section) : GetDorvaLogParameterDescriptions(section);
            QCOMPARE(descriptions.size(), names.size());
            // removeDuplicates() changes the list it is called on and returns how many entries it
            // took out, so it works on a copy.
            QStringList unique = names;
            QCOMPARE(unique.removeDuplicates(), 0);
        }
    }
    // The shipped text's equilibrium-gas systems belong to no section.
    QVERIFY(!GetDorvaPlotParameterNames(DorvaSection_MeanFlow).contains(QStringLiteral("gamma")));
    QVERIFY(!HasTableParameters());
}

void TestDorvaKeywordHelp::outsideTheSectionsIsEmpty()
{
    LoadDorvaKeywordHelp();
    // Covers a negative index, the one right after section 4 and one far beyond it; the getters
    // have to answer with empty lists instead of reading out of range.
    for (const int section : {-1, 5, 1000}) {
        QVERIFY(GetDorvaLogParameterNames(section).isEmpty());
        QVERIFY(GetDorvaLogParameterDescriptions(section).isEmpty());
        QVERIFY(GetDorvaPlotParameterNames(section).isEmpty());
        QVERIFY(GetDorvaPlotParameterDescriptions(section).isEmpty());
        QVERIFY(GetDorvaTableParameterNames(section).isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestDorvaKeywordHelp)
#include "tst_dorvakeywordhelp.moc"
