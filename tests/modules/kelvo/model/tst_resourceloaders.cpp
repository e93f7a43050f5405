// The loaders of the species database and the help texts: what they put in
// the process-wide lists from fixtures given through the path seam, what a
// missing file does, and what the compiled-in resources give.

#include "core/prompt.h"
#include "modules/kelvo/model/componentlists.h"
#include "modules/kelvo/model/helplists.h"
#include "modules/kelvo/model/resourceloaders.h"

#include <QTemporaryDir>
#include <QtTest>

// Loads species and help texts from small fixture files, or from the compiled-in resources, and
// checks the process-wide lists that the loaders fill. A test installs its paths, calls a loader,
// then reads the lists and the recorded messages. The lists outlive a test, so init empties the
// help lists, clears the transcript and resets the paths first. The two species presets are not
// emptied: tests note their sizes before loading and compare what was added.
class TestResourceLoaders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void speciesFromTheDatabase();
    void missingDatabaseChangesNothing();
    void missingDatabaseOnTheBatchRoad();
    void shippedSpeciesDatabase();
    void logHelp_data();
    void logHelp();
    void outputHelp_data();
    void outputHelp();
    void shippedHelpTexts();

private:
    QString WriteFixture(const QString &name, const QByteArray &text) const;

    // One folder serves all tests and is removed with this object. Fixtures of the same name
    // overwrite each other from row to row.
    QTemporaryDir m_directory;
    // Installed by address before each test and taken out after it, so the installed pointer never
    // outlives this object.
    CScriptedPromptService m_prompts;
};

namespace
{

// Reads the literals as UTF-8 and keeps order and duplicates, which matter in the species lists.
QStringList LoaderTexts(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list.append(QString::fromUtf8(text));
    return list;
}

// The eleven species that lead the loaded list whatever order the database has. Their positions 0
// to 10 are the ids the presets add: the first five for one, all eleven for the other.
const QStringList &ExpectedHead()
{
    static const QStringList head =
        LoaderTexts({"N2", "O2", "NO", "N", "O", "N2+", "O2+", "NO+", "N+", "O+", "e"});
    return head;
}

// The first species of the shipped database, in its order. The database may
// grow at its end only: a species' position is its id in simulation files.
const QStringList &GoldenSpecies()
{
    // The head takes ids 0 to 10, so Ar is 11, and the two H2O(L) entries close the 49 names at 47
    // and 48. A name put in between would shift all ids behind it.
    static const QStringList golden =
        ExpectedHead()
        + LoaderTexts({"Ar",    "Ar+",   "He",   "Ne",   "Kr",    "Xe",    "H",      "H+",     "H2",    "H2O",
                       "OH",    "HO2",   "H2O2", "C",    "C2",    "CO",    "CO2",    "CN",     "HCN",   "CH3",
                       "CH4",   "CH2O",  "CH3OH", "C2H2", "C2H4", "C2H6",  "C3H8",   "NO2",    "N2O",   "NH3",
                       "HNO3",  "O3",    "Air",  "C(gr)", "H2(L)", "O2(L)", "H2O(L)", "H2O(L)"});
    return golden;
}

// Builds a record of three lines: the name at the start of the first, then a line beginning with a
// blank, then the coefficients. The default coefficient begins with a blank too; a negative one
// puts its minus sign where a name would start.
QByteArray Record(const QByteArray &name, const QByteArray &coefficient = " 1.000000000D+00")
{
    return name + "             test record\n"
           + " 0 vorna1 N   2.00    0.00    0.00    0.00    0.00 0   28.0134000          0.000\n" + coefficient
           + " 2.000000000D+00\n";
}

// Builds a help text with lines around the two sections that must not be read as entries: the
// usage line before them and the run-time option "stop" after them. The headings mark where log
// and output entries begin and end.
QByteArray HelpTextOf(const QByteArray &logLines, const QByteArray &postLines)
{
    return "#\tHelp\n#\tUsage - solver input\n# Log Options\n" + logLines + "# Post Processing Options\n" + postLines
           + "# Run-Time Options\n#\tstop - stop now <<<x>>>\n";
}

// The part between the triple angle brackets becomes the file suffix and is cut from the
// description: "pressure <<<f>>>" gives "pressure" and "f".
const QByteArray SolverHelp = HelpTextOf("#\t  ITIME - iteration\n#\t  CFL - CFL number\n",
                                         "#\t  xyzb - grid with blanking <<<xyzb>>>\n#\t  p - pressure <<<f>>>\n");
// TVMAX, Tv and VORNA.ERR are missing from the solver's text, so a slot filled from the wrong text
// shows up. VORNA.ERR has no bracketed suffix, and its own name is expected instead.
const QByteArray ComponentHelp =
    HelpTextOf("#\t  ITIME - iteration\n#\t  TVMAX - largest vibrational temperature\n",
               "#\t  xyzb - grid with blanking <<<xyzb>>>\n#\t  Tv - vibrational temperature <<<f>>>\n"
               "#\t  VORNA.ERR - error flags\n");
// This text lists "default" itself, and at the front. Its second argument leaves the output
// section without entries.
const QByteArray ComponentHelpWithDefault =
    HelpTextOf("#\t  default - the solver's own columns\n#\t  ITIME - iteration\n", "");

// Empties the five help lists in each slot. The help tests also check that the loader they do not
// call left its lists empty, which would fail on what an earlier test loaded.
void ClearHelpLists()
{
    for (const HelpList_e list :
         {HelpList_LogParameterNames, HelpList_LogParameterDescriptions, HelpList_OutputParameterNames,
          HelpList_OutputParameterDescriptions, HelpList_OutputParameterFileSuffixes}) {
        for (int slot = 0; slot < HelpSlotCount; ++slot)
            SetHelpList(list, slot, QStringList());
    }
}

// Filters the transcript down to critical messages, in the order they came, and joins each title
// and text with a slash. An empty result means that no critical message came, not that nothing was
// asked.
QStringList CriticalTexts(const CScriptedPromptService &prompts)
{
    QStringList texts;
    for (const CScriptedPromptService::SAsked &asked : prompts.Transcript()) {
        if (asked.kind == QLatin1String("message") && asked.icon == PromptIcon_Critical)
            texts.append(asked.title + QLatin1Char('/') + asked.text);
    }
    return texts;
}

} // namespace

void TestResourceLoaders::initTestCase()
{
    QVERIFY(m_directory.isValid());
}

void TestResourceLoaders::init()
{
    ClearHelpLists();
    m_prompts.ClearTranscript();
    Prompt::Install(&m_prompts);
    // A default-constructed value stands for the compiled-in resources. The tests of the shipped
    // files install no paths and depend on this reset.
    KelvoResourcePaths::Install(SKelvoResourcePaths());
}

void TestResourceLoaders::cleanup()
{
    // The installed pointer refers to a member of this object, so it must be withdrawn before the
    // object goes.
    Prompt::Install(nullptr);
    KelvoResourcePaths::Install(SKelvoResourcePaths());
}

// Writes the text into the shared folder, replacing an earlier fixture of that name, and returns
// its path, or an empty string when the open or write fails or falls short.
QString TestResourceLoaders::WriteFixture(const QString &name, const QByteArray &text) const
{
    const QString path = m_directory.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        return QString();
    return path;
}

void TestResourceLoaders::speciesFromTheDatabase()
{
    SKelvoResourcePaths paths;
    // Six records give four names behind the head. N2 is in the head already, and the name with a
    // comma is left out. H2O(L) is kept twice, and neither the END lines nor CO's coefficient line
    // with its minus sign is taken for a species.
    paths.speciesDatabase = WriteFixture(
        QStringLiteral("species.inp"),
        Record("Ar") + Record("N2") + Record("CO", "-1.000000000D+00") + "END PRODUCTS\n" + Record("C3H6,propylene")
            + Record("H2O(L)") + Record("H2O(L)") + "END REACTANTS\n");
    QVERIFY(!paths.speciesDatabase.isEmpty());
    KelvoResourcePaths::Install(paths);

    // Earlier tests may have loaded already, and the presets only grow, so just the part behind
    // these sizes belongs to this load.
    const int fiveBefore = GetMCG5SpeciesComponents().size();
    const int elevenBefore = GetMCG11SpeciesComponents().size();
    LoadZultComponents();
    QCOMPARE(GetZultComponents(), ExpectedHead() + LoaderTexts({"Ar", "CO", "H2O(L)", "H2O(L)"}));
    QCOMPARE(GetMCG5SpeciesComponents().mid(fiveBefore), (QVector<qint64>{0, 1, 2, 3, 4}));
    QCOMPARE(GetMCG11SpeciesComponents().mid(elevenBefore), (QVector<qint64>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    QVERIFY(CriticalTexts(m_prompts).isEmpty());

    // A second database replaces the species; the presets are appended to.
    paths.speciesDatabase = WriteFixture(QStringLiteral("species2.inp"), Record("He"));
    KelvoResourcePaths::Install(paths);
    LoadZultComponents();
    // Ar, CO and H2O(L) from the first database are gone.
    QCOMPARE(GetZultComponents(), ExpectedHead() + LoaderTexts({"He"}));
    // Two loads have added 5 entries each here, and 11 each to the longer preset.
    QCOMPARE(GetMCG5SpeciesComponents().size(), fiveBefore + 10);
    QCOMPARE(GetMCG11SpeciesComponents().size(), elevenBefore + 22);
}

void TestResourceLoaders::missingDatabaseChangesNothing()
{
    // A marker no database gives: if it is still there afterwards, the failed load did not touch
    // the list.
    SetZultComponents(LoaderTexts({"kept"}));
    const QVector<qint64> five = GetMCG5SpeciesComponents();
    const QVector<qint64> eleven = GetMCG11SpeciesComponents();
    SKelvoResourcePaths paths;
    paths.speciesDatabase = m_directory.filePath(QStringLiteral("absent.inp"));
    KelvoResourcePaths::Install(paths);

    LoadZultComponents();
    // The comparison takes the whole list, so a second message would fail it as well.
    QCOMPARE(CriticalTexts(m_prompts), LoaderTexts({"Read Error/Failed to load ZuLT components"}));
    QCOMPARE(GetZultComponents(), LoaderTexts({"kept"}));
    QCOMPARE(GetMCG5SpeciesComponents(), five);
    QCOMPARE(GetMCG11SpeciesComponents(), eleven);
}

void TestResourceLoaders::missingDatabaseOnTheBatchRoad()
{
    // Without a prompt service the logging one answers in the debug log;
    // nothing waits.
    Prompt::Install(nullptr);
    SetZultComponents(LoaderTexts({"kept"}));
    SKelvoResourcePaths paths;
    paths.speciesDatabase = m_directory.filePath(QStringLiteral("absent.inp"));
    KelvoResourcePaths::Install(paths);
    // Must be set before the load. The test fails if the warning does not come, so this also
    // proves that the failure is reported.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^Read Error: .*Failed to load ZuLT components")));
    LoadZultComponents();
    QCOMPARE(GetZultComponents(), LoaderTexts({"kept"}));
    // init cleared the transcript, so an entry here would mean that the withdrawn service was
    // still asked.
    QVERIFY(m_prompts.Transcript().isEmpty());
}

void TestResourceLoaders::shippedSpeciesDatabase()
{
    QCOMPARE(KelvoResourcePaths::Current().speciesDatabase, QStringLiteral(":/modules/kelvo/files/thermo.inp"));
    const int fiveBefore = GetMCG5SpeciesComponents().size();
    const int elevenBefore = GetMCG11SpeciesComponents().size();
    LoadZultComponents();
    QVERIFY(CriticalTexts(m_prompts).isEmpty());

    const QStringList &species = GetZultComponents();
    // At least as long, not equal: names may be added at the end. The next comparison then takes
    // just the first 49.
    QVERIFY2(species.size() >= GoldenSpecies().size(), qPrintable(species.join(QLatin1Char(' '))));
    QCOMPARE(species.mid(0, GoldenSpecies().size()), GoldenSpecies());
    QCOMPARE(GetMCG5SpeciesComponents().mid(fiveBefore), (QVector<qint64>{0, 1, 2, 3, 4}));
    QCOMPARE(GetMCG11SpeciesComponents().mid(elevenBefore), (QVector<qint64>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // The shipped file exercises the rules too: a name with a comma is left
    // out, a condensed phase heading two records is listed twice.
    for (const QString &name : species)
        QVERIFY2(!name.contains(QLatin1Char(',')), qPrintable(name));
    QCOMPARE(species.count(QStringLiteral("H2O(L)")), 2);
    // The head supplies N2, so a record of that name must not add a second one.
    QCOMPARE(species.count(QStringLiteral("N2")), 1);
}

void TestResourceLoaders::logHelp_data()
{
    QTest::addColumn<QByteArray>("solverText"); // empty: no file
    QTest::addColumn<QByteArray>("componentText");
    QTest::addColumn<QStringList>("slot0"); // "name|description"
    QTest::addColumn<QStringList>("slot1");
    QTest::addColumn<QStringList>("slot2");

    // Where the text lists no "default", the loader adds one behind its entries with a description
    // of its own.
    const QStringList solver =
        LoaderTexts({"ITIME|iteration", "CFL|CFL number", "default|Default log parameters"});
    const QStringList component = LoaderTexts(
        {"ITIME|iteration", "TVMAX|largest vibrational temperature", "default|Default log parameters"});
    // A "default" from the text keeps its place and its wording, and no second one is added.
    const QStringList listing = LoaderTexts({"default|the solver's own columns", "ITIME|iteration"});
    // Slot 0 comes from the solver's text and slot 1 from the component's. Slot 2 repeats the
    // component's, or the solver's when the component's is missing.
    QTest::newRow("both texts") << SolverHelp << ComponentHelp << solver << component << component;
    QTest::newRow("text listing default") << SolverHelp << ComponentHelpWithDefault << solver << listing << listing;
    QTest::newRow("solver text missing") << QByteArray() << ComponentHelp << QStringList() << component << component;
    QTest::newRow("component text missing: slot 2 repeats the solver's")
        << SolverHelp << QByteArray() << solver << QStringList() << solver;
    QTest::newRow("both missing") << QByteArray() << QByteArray() << QStringList() << QStringList() << QStringList();
    // A text that was read but has no log section still gives the added "default"; a missing file
    // leaves the slot empty.
    QTest::newRow("text without a log section") << QByteArray("#\tnothing here\n") << ComponentHelp
                                                << LoaderTexts({"default|Default log parameters"}) << component
                                                << component;
}

void TestResourceLoaders::logHelp()
{
    QFETCH(QByteArray, solverText);
    QFETCH(QByteArray, componentText);
    QFETCH(QStringList, slot0);
    QFETCH(QStringList, slot1);
    QFETCH(QStringList, slot2);

    SKelvoResourcePaths paths;
    // The absent name is never written to the shared folder, so a fixture left by an earlier row
    // cannot stand in for the missing file.
    paths.solverHelp = solverText.isEmpty() ? m_directory.filePath(QStringLiteral("absent_solver.txt"))
                                            : WriteFixture(QStringLiteral("solver_help.txt"), solverText);
    paths.componentHelp = componentText.isEmpty() ? m_directory.filePath(QStringLiteral("absent_component.txt"))
                                                  : WriteFixture(QStringLiteral("component_help.txt"), componentText);
    KelvoResourcePaths::Install(paths);

    LoadLogParameterHelp();
    const QList<QStringList> expected = {slot0, slot1, slot2};
    for (int slot = 0; slot < HelpSlotCount; ++slot) {
        const QStringList &names = GetLogParameterNames(slot);
        const QStringList &descriptions = GetLogParameterDescriptions(slot);
        // Names and descriptions are parallel lists. Equal sizes are required first because the
        // loop indexes both with the same counter.
        QCOMPARE(descriptions.size(), names.size());
        QStringList entries;
        for (int i = 0; i < names.size(); ++i)
            entries.append(names.at(i) + QLatin1Char('|') + descriptions.at(i));
        QCOMPARE(entries, expected.at(slot));
        // Loading the log help must not fill the output lists. This relies on init having emptied
        // them.
        QVERIFY(GetOutputParameterNames(slot).isEmpty());
    }
    QVERIFY(CriticalTexts(m_prompts).isEmpty()); // missing texts are silent here
}

void TestResourceLoaders::outputHelp_data()
{
    QTest::addColumn<QByteArray>("solverText"); // empty: no file
    QTest::addColumn<QByteArray>("componentText");
    QTest::addColumn<QStringList>("slot0");
    QTest::addColumn<QStringList>("slot1");
    QTest::addColumn<QStringList>("slot2");
    QTest::addColumn<int>("messages");

    // Entries are name, description and suffix. There is no added "default" here, unlike in the
    // log lists.
    const QStringList solver = LoaderTexts({"xyzb|grid with blanking|xyzb", "p|pressure|f"});
    const QStringList component = LoaderTexts(
        {"xyzb|grid with blanking|xyzb", "Tv|vibrational temperature|f", "VORNA.ERR|error flags|VORNA.ERR"});
    QTest::newRow("both texts") << SolverHelp << ComponentHelp << solver << component << component << 0;
    // One message comes for each slot left without a text. Here that is slot 0 alone, since the
    // component's text still serves slots 1 and 2.
    QTest::newRow("solver text missing") << QByteArray() << ComponentHelp << QStringList() << component << component
                                         << 1;
    // Slot 1 alone stays empty and reports, because slot 2 falls back to the solver's text.
    QTest::newRow("component text missing: slot 2 repeats the solver's")
        << SolverHelp << QByteArray() << solver << QStringList() << solver << 1;
    // With nothing to fall back on, slot 2 reports too, which makes three messages for two missing
    // files.
    QTest::newRow("both missing") << QByteArray() << QByteArray() << QStringList() << QStringList() << QStringList()
                                  << 3;
}

void TestResourceLoaders::outputHelp()
{
    QFETCH(QByteArray, solverText);
    QFETCH(QByteArray, componentText);
    QFETCH(QStringList, slot0);
    QFETCH(QStringList, slot1);
    QFETCH(QStringList, slot2);
    QFETCH(int, messages);

    SKelvoResourcePaths paths;
    paths.solverHelp = solverText.isEmpty() ? m_directory.filePath(QStringLiteral("absent_solver.txt"))
                                            : WriteFixture(QStringLiteral("solver_help.txt"), solverText);
    paths.componentHelp = componentText.isEmpty() ? m_directory.filePath(QStringLiteral("absent_component.txt"))
                                                  : WriteFixture(QStringLiteral("component_help.txt"), componentText);
    KelvoResourcePaths::Install(paths);

    LoadOutputParameterHelp();
    const QList<QStringList> expected = {slot0, slot1, slot2};
    for (int slot = 0; slot < HelpSlotCount; ++slot) {
        QStringList entries;
        const QStringList &names = GetOutputParameterNames(slot);
        // Three parallel lists are joined by index below, so their sizes are compared before any
        // entry is read.
        QCOMPARE(GetOutputParameterDescriptions(slot).size(), names.size());
        QCOMPARE(GetOutputParameterFileSuffixes(slot).size(), names.size());
        for (int i = 0; i < names.size(); ++i)
            entries.append(names.at(i) + QLatin1Char('|') + GetOutputParameterDescriptions(slot).at(i)
                           + QLatin1Char('|') + GetOutputParameterFileSuffixes(slot).at(i));
        QCOMPARE(entries, expected.at(slot));
        QVERIFY(GetLogParameterNames(slot).isEmpty());
    }
    // Builds the same message as many times as the row asks, so one comparison checks the number,
    // the title and the text.
    QStringList expectedMessages;
    for (int i = 0; i < messages; ++i)
        expectedMessages.append(QStringLiteral("Read Error/Failed to load kelvo help file"));
    QCOMPARE(CriticalTexts(m_prompts), expectedMessages);
}

void TestResourceLoaders::shippedHelpTexts()
{
    // Both loaders run one after the other and the checks below read both sets, so neither may
    // clear what the other filled.
    LoadOutputParameterHelp();
    LoadLogParameterHelp();
    QVERIFY(CriticalTexts(m_prompts).isEmpty());
    for (int slot = 0; slot < HelpSlotCount; ++slot) {
        // What a new simulation's log and outputs name.
        const QStringList &logNames = GetLogParameterNames(slot);
        for (const char *name : {"default", "ITIME", "STIME"})
            QVERIFY2(logNames.contains(QLatin1String(name)),
                     qPrintable(QStringLiteral("slot %1: %2").arg(slot).arg(QLatin1String(name))));
        QCOMPARE(GetLogParameterDescriptions(slot).size(), logNames.size());
        // The loop above has already required ITIME, so indexOf finds a position and at() stays in
        // range.
        QCOMPARE(GetLogParameterDescriptions(slot).at(logNames.indexOf(QStringLiteral("ITIME"))),
                 QStringLiteral("iteration"));

        const QStringList &outputNames = GetOutputParameterNames(slot);
        // The position found among the names indexes the descriptions and suffixes as well. The
        // check after it stops the test before a -1 could reach at().
        const int grid = outputNames.indexOf(QStringLiteral("xyzb"));
        QVERIFY2(grid >= 0, qPrintable(QStringLiteral("slot %1").arg(slot)));
        QCOMPARE(GetOutputParameterDescriptions(slot).at(grid), QStringLiteral("grid with blanking"));
        QCOMPARE(GetOutputParameterFileSuffixes(slot).at(grid), QStringLiteral("xyzb"));
        const int errors = outputNames.indexOf(QStringLiteral("VORNA.ERR"));
        QVERIFY2(errors >= 0, qPrintable(QStringLiteral("slot %1").arg(slot)));
        // The suffix has only to be there; its wording is left open, unlike that of the grid
        // entry.
        QVERIFY(!GetOutputParameterFileSuffixes(slot).at(errors).isEmpty());
        QCOMPARE(GetOutputParameterDescriptions(slot).size(), outputNames.size());
        QCOMPARE(GetOutputParameterFileSuffixes(slot).size(), outputNames.size());
    }
    // The component's text holds what the solver's lacks, and slot 2 repeats it.
    QVERIFY(GetLogParameterNames(1).contains(QStringLiteral("TVMAX")));
    // Together with the line before, this shows that slots 0 and 1 were read from different texts.
    QVERIFY(!GetLogParameterNames(0).contains(QStringLiteral("TVMAX")));
    QCOMPARE(GetLogParameterNames(2), GetLogParameterNames(1));
    QCOMPARE(GetOutputParameterNames(2), GetOutputParameterNames(1));
    QCOMPARE(GetOutputParameterFileSuffixes(2), GetOutputParameterFileSuffixes(1));
}

QTEST_GUILESS_MAIN(TestResourceLoaders)
#include "tst_resourceloaders.moc"
