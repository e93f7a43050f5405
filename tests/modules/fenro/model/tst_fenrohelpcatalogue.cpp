// The Fenro help catalogue as the program ships it: which plot and log
// parameters each section of the input file accepts, with their
// descriptions, and the sections themselves. The catalogue is process-wide
// and only grows, so the missing-text case runs first, on empty lists.

#include "core/prompt.h"
#include "modules/fenro/model/fenrohelpcatalogue.h"
#include "modules/fenro/model/fenroresources.h"

#include <QTemporaryDir>
#include <QtTest>

// Qt Test calls the private slots in the order they are declared and wraps each data row in init
// and cleanup. The catalogue outlives those rows, so only the prompt service and the installed
// path are reset between them, never the loaded lists.
class TestFenroHelpCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Has to stay the first test slot: once shippedCatalogue has loaded the real entries, nothing
    // in this program takes them out again and the lists could not be empty any more.
    void missingTextLeavesEveryListEmpty();
    void shippedCatalogue_data();
    void shippedCatalogue();
    void secondLoadChangesNothing();
    void sections_data();
    void sections();
    void displayNames();

private:
    // Records what the loader would tell the user. Tests read its transcript to prove that a load,
    // even a failed one, stays silent.
    CScriptedPromptService m_prompts;
};

namespace
{

// Keeps the order of the texts, which matters because the lists are later compared position by
// position.
QStringList FenroCatalogueTexts(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list.append(QString::fromUtf8(text));
    return list;
}

// Every list of the catalogue, in a fixed order.
QVector<QStringList> FenroCatalogueLists()
{
    QVector<QStringList> lists;
    for (int section = 0; section < FenroHelpSection_Count; ++section) {
        // Each section contributes four lists in this order, so the plot keywords of a section sit
        // at index 4 * section and its log descriptions at 4 * section + 3.
        // secondLoadChangesNothing indexes by this layout; change both together.
        lists << GetFenroPlotKeywords(section) << GetFenroPlotDescriptions(section) << GetFenroLogKeywords(section)
              << GetFenroLogDescriptions(section);
    }
    return lists;
}

// The values are streamed in the order in which shippedCatalogue_data adds its columns: section,
// plot, keywords, descriptions. Qt Test checks the type of each value against its column, so a new
// column needs a change here too.
void AddFenroCatalogueRow(const char *name, int section, bool plot, const QStringList &keywords,
                          const QStringList &descriptions)
{
    QTest::newRow(name) << section << plot << keywords << descriptions;
}

} // namespace

void TestFenroHelpCatalogue::init()
{
    // The service belongs to the one test object and lives through all rows, so prompts of an
    // earlier row would otherwise be counted against this one.
    m_prompts.ClearTranscript();
    Prompt::Install(&m_prompts);
    // Drops any path a test has installed. The tests of the shipped text install none themselves
    // and depend on this.
    FenroResourcePaths::InstallHelpCatalogue(QString());
}

void TestFenroHelpCatalogue::cleanup()
{
    // The installed pointer refers to a member of the test object, so it is withdrawn after every
    // row, also after a failed one, rather than left dangling at the end of the run.
    Prompt::Install(nullptr);
    FenroResourcePaths::InstallHelpCatalogue(QString());
}

// A help text that cannot be found is not an error for the user: the load must return normally,
// add no entry and raise no prompt.
void TestFenroHelpCatalogue::missingTextLeavesEveryListEmpty()
{
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    // The directory is new and nothing is written to it, so the file is sure not to exist.
    FenroResourcePaths::InstallHelpCatalogue(directory.filePath(QStringLiteral("absent.txt")));
    LoadFenroHelpCatalogue();
    const QVector<QStringList> lists = FenroCatalogueLists();
    // Guards the loop below, which would pass without checking anything if the helper returned no
    // lists.
    QCOMPARE(lists.size(), 4 * FenroHelpSection_Count);
    for (const QStringList &list : lists)
        QVERIFY(list.isEmpty());
    QVERIFY(m_prompts.Transcript().isEmpty());
}

// Two rows for each of the sections 0 to 6, one for its log list and one for its plot list.
// Sections are given as plain numbers, so a renumbered section constant shows up as a failure
// instead of moving along with the expectation.
void TestFenroHelpCatalogue::shippedCatalogue_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<bool>("plot");
    QTest::addColumn<QStringList>("keywords");
    QTest::addColumn<QStringList>("descriptions");

    // Keywords and descriptions pair up by position: the second keyword, cl, belongs to the second
    // text, the lift force coefficient. Texts are compared exactly, so an edit to the shipped
    // wording needs the same edit here.
    AddFenroCatalogueRow(
        "blocks log", 0, false,
        FenroCatalogueTexts({"wet.surface", "cl", "cd", "lift", "drag", "cfx", "cfy", "cfz", "fx", "fy", "fz", "cmx",
                             "cmy", "cmz", "mx", "my", "mz"}),
        FenroCatalogueTexts({"Adds force wet surface", "Adds lift force coefficient", "Adds drag force coefficient",
                             "Adds lift force", "Adds drag force", "Adds force coefficient in x direction",
                             "Adds force coefficient in y direction", "Adds force coefficient in z direction",
                             "Adds force in x direction", "Adds force in y direction", "Adds force in z direction",
                             "Adds moment coefficient around x axis", "Adds moment coefficient around y axis",
                             "Adds moment coefficient around z axis", "Adds moment around x axis",
                             "Adds moment around y axis", "Adds moment around z axis"}));
    // The empty rows matter as well: they would fail if the seventeen log entries of the blocks
    // section also landed in its plot list.
    AddFenroCatalogueRow("blocks plot", 0, true, QStringList(), QStringList());
    AddFenroCatalogueRow("boundary condition log", 1, false, QStringList(), QStringList());
    AddFenroCatalogueRow("boundary condition plot", 1, true, QStringList(), QStringList());
    AddFenroCatalogueRow(
        "solve log", 2, false, FenroCatalogueTexts({"iter", "step", "pos", "time", "exec.time"}),
        FenroCatalogueTexts({"Adds iteration #", "Adds step #",
                             "Adds position # (iteration for steady state, step for dual time simulation)",
                             "Adds physical time for dual time simualtion", "Adds cumulative execution time #"}));
    AddFenroCatalogueRow("solve plot", 2, true, FenroCatalogueTexts({"rank", "part", "owner", "orig"}),
                         FenroCatalogueTexts({"Adds the rank to the fvuns plot file",
                                              "Adds the part to the fvuns plot file",
                                              "Adds ownership to the fvuns plot file",
                                              "Adds original node index to the fvuns plot file"}));
    // The energy, gas and decomposition sections accept the same two log parameters, so their log
    // rows share these lists.
    const QStringList residualLog = FenroCatalogueTexts({"residual", "log.residual"});
    const QStringList residualLogDescriptions = FenroCatalogueTexts({"residual", "convergence (orders)"});
    AddFenroCatalogueRow("energy log", 3, false, residualLog, residualLogDescriptions);
    // The last two literals join into one string, which leaves four descriptions for four
    // keywords. Its run of spaces and tabs must come through the load unchanged, so the reader may
    // not collapse blanks inside a description.
    AddFenroCatalogueRow(
        "energy plot keeps the inner blanks of the heat-flux line", 3, true,
        FenroCatalogueTexts({"residual", "relax", "Ts", "qs"}),
        FenroCatalogueTexts({"Residual field", "Relaxation field",
                             "Temperature [K] (applies only to ablation.energy.eq system)",
                             "heat flux [W / m2 / s] (applies only to ablation.energy.eq system)"
                             "   \t \t  pressure [pa]"}));
    AddFenroCatalogueRow("gas log", 4, false, residualLog, residualLogDescriptions);
    AddFenroCatalogueRow(
        "gas plot", 4, true, FenroCatalogueTexts({"residual", "relax", "Pg", "mg.x", "mg.y", "mg.z", "hg"}),
        FenroCatalogueTexts({"Residual field", "Relaxation field",
                             "Gas pressure [pa] (applies only to ablation.gas system)",
                             "X component gas flow rate [kg / m2 / s] (applies only to ablation.gas system)",
                             "Y component gas flow rate [kg / m2 / s] (applies only to ablation.gas system)",
                             "Z component gas flow rate [kg / m2 / s] (applies only to ablation.gas system)",
                             "Gas enthalpy [J / kg] (applies only to ablation.gas system)"}));
    AddFenroCatalogueRow("decomposition log", 5, false, residualLog, residualLogDescriptions);
    AddFenroCatalogueRow(
        "decomposition plot", 5, true, FenroCatalogueTexts({"residual", "relax", "rs", "mc"}),
        FenroCatalogueTexts(
            {"Residual field", "Relaxation field",
             "Solid component densities [K] (applies only to ablation.decomposition system)",
             "Normal char flow rate [kg / m2 / s] (applies only to ablation.decomposition system)"}));
    AddFenroCatalogueRow("grid movement log", 6, false, QStringList(), QStringList());
    AddFenroCatalogueRow("grid movement plot", 6, true, FenroCatalogueTexts({"residual", "relax"}),
                         FenroCatalogueTexts({"Residual field", "Relaxation field"}));
}

void TestFenroHelpCatalogue::shippedCatalogue()
{
    QFETCH(int, section);
    QFETCH(bool, plot);
    QFETCH(QStringList, keywords);
    QFETCH(QStringList, descriptions);

    // Loaded again for every row. That is harmless only because a repeated load adds nothing,
    // which secondLoadChangesNothing checks, and it lets a single row be run alone.
    LoadFenroHelpCatalogue();
    // The flag picks the list kind: a row with plot set reads the plot getters, the others the log
    // getters.
    QCOMPARE(plot ? GetFenroPlotKeywords(section) : GetFenroLogKeywords(section), keywords);
    QCOMPARE(plot ? GetFenroPlotDescriptions(section) : GetFenroLogDescriptions(section), descriptions);
    QVERIFY(m_prompts.Transcript().isEmpty());
}

void TestFenroHelpCatalogue::secondLoadChangesNothing()
{
    LoadFenroHelpCatalogue();
    const QVector<QStringList> once = FenroCatalogueLists();
    // Index 4 * FenroHelpSection_Gas is the gas section's plot keywords. If they were empty, the
    // first load would have read nothing and the comparison below would merely match empty lists.
    QVERIFY(!once.at(4 * FenroHelpSection_Gas).isEmpty());
    LoadFenroHelpCatalogue();
    QCOMPARE(FenroCatalogueLists(), once);
    // Callers pair a keyword with its description by index, so the two lists of a kind must stay
    // equally long in every section.
    for (int section = 0; section < FenroHelpSection_Count; ++section) {
        QCOMPARE(GetFenroPlotDescriptions(section).size(), GetFenroPlotKeywords(section).size());
        QCOMPARE(GetFenroLogDescriptions(section).size(), GetFenroLogKeywords(section).size());
    }
}

// Sections 0 to 6 each have one header name as written in the input file. The rows 7 and -1 lie
// just outside that range on either side and expect no name.
void TestFenroHelpCatalogue::sections_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("blocks") << 0 << FenroCatalogueTexts({"--uns"});
    QTest::newRow("boundary condition") << 1 << FenroCatalogueTexts({"--bc"});
    QTest::newRow("solve") << 2 << FenroCatalogueTexts({"--solve"});
    QTest::newRow("energy") << 3 << FenroCatalogueTexts({"ablation.energy.eq"});
    QTest::newRow("gas") << 4 << FenroCatalogueTexts({"ablation.gas"});
    QTest::newRow("decomposition") << 5 << FenroCatalogueTexts({"ablation.decomposition"});
    QTest::newRow("grid movement") << 6 << FenroCatalogueTexts({"ablation.grid.movement"});
    QTest::newRow("none") << 7 << QStringList();
    QTest::newRow("negative") << -1 << QStringList();
}

void TestFenroHelpCatalogue::sections()
{
    QFETCH(int, section);
    QFETCH(QStringList, names);

    QCOMPARE(GetFenroHelpSectionNames(section), names);
    // An empty expectation marks the out-of-range rows. For those, the icon and the list getters
    // must also answer with something empty instead of reading past their tables.
    if (names.isEmpty()) {
        QVERIFY(GetFenroHelpSectionIcon(section).isNull());
        QVERIFY(GetFenroPlotKeywords(section).isEmpty());
        QVERIFY(GetFenroLogDescriptions(section).isEmpty());
    }
}

void TestFenroHelpCatalogue::displayNames()
{
    // The position in this list is the section number, so the order must follow the rows of
    // sections_data: Ablation Gas is at 4, where the header is ablation.gas.
    QCOMPARE(GetFenroHelpSectionDisplayNames(),
             FenroCatalogueTexts({"Blocks", "Boundary Condition", "Solve", "Ablation Energy Eq", "Ablation Gas",
                                  "Ablation Decomposition", "Ablation Grid Movement"}));
}

// The macro creates the test object in main and keeps it until the run ends, so m_prompts outlives
// every init and cleanup pair.
QTEST_MAIN(TestFenroHelpCatalogue)
#include "tst_fenrohelpcatalogue.moc"
