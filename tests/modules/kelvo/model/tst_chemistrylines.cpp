// The chemistry-component lines of the solver section, byte for byte
// against lines laid by hand, and the settings that stop the export: a
// Custom preset without reactions, species indices outside the list, a
// preset naming no reaction set and user text that would break a line.

#include "modules/kelvo/model/componentlists.h"
#include "modules/kelvo/model/solversectionlines.h"

#include "core/datapack.h"
#include "core/prompt.h"
#include "solverfixture.h"
#include "solverlinesfixture.h"

#include <QtTest>

#include <limits>

// Feeds table rows of solver settings to WriteChemistryLines and compares the resulting text, or
// the refusal, with what the row expects. StoreLineSettings and ActivateSpecies fill a fresh
// CSolver, then WriteChemistry captures the text, the returned flag and the error. Species are
// looked up by their place in a shared list, so initTestCase has to load that list before any row
// runs. Default locale and installed prompt service are process-wide state, which init and cleanup
// set and reset around the test functions.
class TestChemistryLines : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void chemistryLines_data();
    void chemistryLines();
    void customPresetWithoutReactions_data();
    void customPresetWithoutReactions();
    void refusedSettings_data();
    void refusedSettings();
};

namespace
{

// The four lines expected while kinetics, relaxation, transport and viscosity keep their defaults.
// Rows that change one of these models spell the lines out instead of using this constant.
const char kModelLines[] = "-mcg chem.eq\n-mcg thrm.eq\n-mcg trns.wilke\n-mcg vis.nasa\n";
// Kinetics 1 turns chem.eq into chem.neq and adds the equilibrium-constant line at the end. The
// thermal line stays thrm.eq because it follows the separate relaxation setting.
const char kNeqModelLines[] = "-mcg chem.neq\n-mcg thrm.eq\n-mcg trns.wilke\n-mcg vis.nasa\n-mcg eqconst.arrhenius\n";
// With no species active the dominant one is still written; it is N2 because the default dominant
// is the first entry of the list.
const char kDominantAlone[] = "-mcg composition = {N2 = 0} composition.end\n";
// With no amounts stored O2 gets 22 and the others stand as bare names. N2 is first in the species
// list but moves to the end as the dominant one, with amount 0.
const char kAirComposition[] = "-mcg composition = {O2 = 22, NO, N, O, N2 = 0} composition.end\n";

// Gives -1 for a name that is not in the list, and the comparison is case-sensitive. The result is
// meaningful only after initTestCase has loaded the species.
qint64 SpeciesIndex(const QString &name)
{
    return GetZultComponents().indexOf(name);
}

// active names in the order they are switched on; an empty dominant keeps
// the record's own.
void ActivateSpecies(CSolver &solver, const QStringList &active, const QString &dominant)
{
    for (const QString &name : active)
        solver.SetComponentActive(SpeciesIndex(name), true);
    // The last argument is the setter's default. It must differ from the index for the value to be
    // really stored, and -7 can never come out of indexOf, which returns -1 or higher.
    if (!dominant.isEmpty())
        solver.SetInt64(QStringLiteral("Zult.DominantComponent"), SpeciesIndex(dominant), -7);
}

// Kinetics 1 is inserted after the copy, so it wins over a kinetics value that the caller may have
// put in the map.
QVariantMap Neq(const QVariantMap &more = QVariantMap())
{
    QVariantMap settings = more;
    settings.insert(QStringLiteral("Zult.ChemicalKinetics"), LineInt(1));
    return settings;
}

// Reads the section choices from the same solver just before writing. The callback returns
// nothing, so the writer's flag leaves through the captured variable. The text is filled in even
// when the writer returns false, which lets the failure tests check how much was written before
// the stop.
bool WriteChemistry(const CSolver &solver, const CDataPack *simulation, QString *text, QString *error)
{
    bool result = false;
    *text = WrittenLines([&](QTextStream &out) {
        result = WriteChemistryLines(solver, ReadSolverSectionChoices(solver), simulation, out, error);
    });
    return result;
}

} // namespace

void TestChemistryLines::initTestCase()
{
    QVERIFY(LoadSolverTestSpecies());
    // Keys such as Zult.ComponentFraction.1.data address species by position, so the rows hold
    // only for this order: 1 must be O2 and 2 must be NO. A failure here keeps Qt Test from
    // running the test functions.
    QCOMPARE(GetZultComponents().mid(0, 5), (QStringList{"N2", "O2", "NO", "N", "O"}));
}

void TestChemistryLines::init()
{
    // German writes a decimal comma. A number formatted through the default locale would come out
    // as 0,72 instead of 0.72 and fail the comparison.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestChemistryLines::cleanup()
{
    QLocale::setDefault(QLocale::c());
    // The scripted service is a local of the test function and is gone by now, also when a failed
    // check returned early, so the installed pointer must be dropped.
    Prompt::Install(nullptr);
}

// Each row stores only the settings it is about, and the rest of the expected text comes from
// defaults. The whole text is compared, so a surplus line fails a row as surely as a missing one.
void TestChemistryLines::chemistryLines_data()
{
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QStringList>("active");
    QTest::addColumn<QString>("dominant");
    QTest::addColumn<QString>("expected");

    const QString models = QLatin1String(kModelLines);
    const QString neqModels = QLatin1String(kNeqModelLines);
    const QString alone = QLatin1String(kDominantAlone);
    const QStringList air = {"N2", "O2", "NO", "N", "O"};

    QTest::newRow("no key set, dominant alone") << QVariantMap() << QStringList() << QString() << models + alone;
    QTest::newRow("five air species, no amounts")
        << QVariantMap() << air << "N2" << models + QLatin1String(kAirComposition);
    // Index 1 is O2, which would show 22 if nothing were stored. The stored 1e-5 replaces that but
    // is written as the bare name, while 0.5 for NO is written out.
    QTest::newRow("amount of exactly 1e-5 is the name alone")
        << QVariantMap{{"Zult.ComponentFraction.1.data", 1e-5}, {"Zult.ComponentFraction.2.data", 0.5}}
        << air << "N2" << models + "-mcg composition = {O2, NO = 0.5, N, O, N2 = 0} composition.end\n";
    // N2 is not among the active species and still closes the list. NO and O are inactive and drop
    // out.
    QTest::newRow("inactive dominant still last")
        << QVariantMap() << QStringList{"O2", "N"} << "N2"
        << models + "-mcg composition = {O2 = 22, N, N2 = 0} composition.end\n";

    // Only kinetics 1 is stored, so the reactions file and the vanalbada limiter both show the
    // defaults of their settings.
    QTest::newRow("preset 3 with kinetics 1")
        << Neq() << QStringList() << QString()
        << "-mcg reactions.db = Dunn_Kang_5sp.dat\n-solve limiter.neq vanalbada\n" + neqModels + alone;
    // Spatial order 0 removes the limiter line that the row above has.
    QTest::newRow("preset 5 names its file")
        << Neq({{"Zult.MCGPreset", LineInt(5)}, {"Numerical.SpatialOrder", LineInt(0)}}) << QStringList()
        << QString() << "-mcg reactions.db = Park93_11sp.dat\n" + neqModels + alone;
    QTest::newRow("preset 7 with kinetics 1")
        << Neq({{"Zult.MCGPreset", LineInt(7)}}) << QStringList() << QString()
        << "-mcg cantera.split\n-solve limiter.neq vanalbada\n" + neqModels + alone;
    // Limiter value 2 selects koren, and the database line directly follows the cantera.reac
    // keyword.
    QTest::newRow("preset 6 with its database")
        << Neq({{"Zult.MCGPreset", LineInt(6)}, {"Zult.CanteraDBFile", "gri30.yaml"}, {"Zult.NeqLimiter", LineInt(2)}})
        << QStringList() << QString()
        << "-mcg cantera.reac\n-mcg cantera.db gri30.yaml\n-solve limiter.neq koren\n" + neqModels + alone;
    // Equilibrium kinetics write no reactions: a Custom preset needs no file.
    QTest::newRow("custom without a reactions file, equilibrium")
        << QVariantMap{{"Zult.MCGPreset", LineInt(0)}} << QStringList() << QString() << models + alone;
    // The no.chm.kin line comes ahead of the reactions file, an order that
    // customPresetWithoutReactions also depends on. A file name with a space is written without
    // quotes.
    QTest::newRow("custom with its reactions file")
        << Neq({{"Zult.MCGPreset", LineInt(0)}, {"Zult.ReactionFile", "my reactions.dat"},
                {"Zult.DisableChemicalKinetics", true}})
        << QStringList() << QString()
        << "-solve no.chm.kin\n-mcg reactions.db = my reactions.dat\n-solve limiter.neq vanalbada\n" + neqModels
               + alone;
    QTest::newRow("kinetics switch off only matters with kinetics 1")
        << QVariantMap{{"Zult.DisableChemicalKinetics", true}} << QStringList() << QString() << models + alone;

    // Relaxation 1 changes only the thermal line to neq; the chemistry stays at chem.eq. The Tv
    // line comes before the model lines.
    QTest::newRow("vibrational temperature with relaxation 1")
        << QVariantMap{{"Zult.ThermalRelaxation", LineInt(1)}, {"Zult.VibTemperature", 300.0}} << QStringList()
        << QString() << "-solve Tv 300\n-mcg chem.eq\n-mcg thrm.neq\n-mcg trns.wilke\n-mcg vis.nasa\n" + alone;
    QTest::newRow("vibrational temperature without relaxation")
        << QVariantMap{{"Zult.VibTemperature", 300.0}} << QStringList() << QString() << models + alone;
    // Values 5 and 9 fall back to the equilibrium texts. The stored 300 is not written, since Tv
    // needs a relaxation of 1.
    QTest::newRow("unlisted kinetics: no kinetics lines, eq texts")
        << QVariantMap{{"Zult.ChemicalKinetics", LineInt(5)}, {"Zult.ThermalRelaxation", LineInt(9)},
                       {"Zult.VibTemperature", 300.0}}
        << QStringList() << QString() << models + alone;

    // The stored 0.7 must not appear, because type 2 takes no number.
    QTest::newRow("mass diffusion Cantera: keyword only")
        << QVariantMap{{"Zult.MassDiffusion", LineInt(2)}, {"Zult.MassDiffusionValue", 0.7}} << QStringList()
        << QString() << "-mcg massdiff.cantera\n" + models + alone;
    QTest::newRow("Lewis without a number")
        << QVariantMap{{"Zult.MassDiffusion", LineInt(0)}} << QStringList() << QString()
        << "-mcg massdiff.lewis\n" + models + alone;
    QTest::newRow("Schmidt with its number and the turbulent one")
        << QVariantMap{{"Zult.MassDiffusion", LineInt(1)}, {"Zult.MassDiffusionValue", 0.72},
                       {"Zult.TurbSchmidtValue", 0.9}}
        << QStringList() << QString()
        << "-mcg massdiff.schmidt\n-mcg Sc.num 0.72\n-mcg sc.turb.num 0.9\n" + models + alone;

    // A slash is added to the path. The row stores no ranges, so the six numbers are defaults;
    // 5e+06 is how six significant digits render 5000000, while 10000 still fits in plain form.
    QTest::newRow("Dravin tabulation")
        << QVariantMap{{"Zult.DravinDBPath", "db"}, {"Zult.CreateDravin", true}} << QStringList() << QString()
        << "-dravin tabulate db/ 500 500 5000 5e+06 50 10000\n" + models + alone;
    QTest::newRow("Dravin read")
        << QVariantMap{{"Zult.DravinDBPath", "/data/dravin"}} << QStringList() << QString()
        << "-dravin read /data/dravin/\n" + models + alone;
    QTest::newRow("Dravin ignored with kinetics 1")
        << Neq({{"Zult.DravinDBPath", "db"}, {"Zult.CreateDravin", true}}) << QStringList() << QString()
        << "-mcg reactions.db = Dunn_Kang_5sp.dat\n-solve limiter.neq vanalbada\n" + neqModels + alone;

    // Viscous model 2 is stored but has no effect with Sutherland transport. The next row stores
    // the same value under Wilke and gets vis.collision.
    QTest::newRow("Cantera properties, Sutherland has no vis.")
        << QVariantMap{{"Zult.ThermodynamicalProperties", LineInt(1)}, {"Zult.TransportModel", LineInt(0)},
                       {"Zult.ViscousModel", LineInt(2)}}
        << QStringList() << QString()
        << "-mcg chem.eq\n-mcg thrm.eq\n-mcg thrm.properties.cantera\n-mcg trns.sutherland\n" + alone;
    QTest::newRow("Wilke with collision viscosity")
        << QVariantMap{{"Zult.ViscousModel", LineInt(2)}} << QStringList() << QString()
        << "-mcg chem.eq\n-mcg thrm.eq\n-mcg trns.wilke\n-mcg vis.collision\n" + alone;
    QTest::newRow("equilibrium constants need kinetics 1")
        << QVariantMap{{"Zult.ChemicalEquillibrium", LineInt(3)}} << QStringList() << QString() << models + alone;
}

void TestChemistryLines::chemistryLines()
{
    QFETCH(QVariantMap, settings);
    QFETCH(QStringList, active);
    QFETCH(QString, dominant);
    QFETCH(QString, expected);

    CSolver solver;
    // Added to the fetched copy before storing, so every row runs with the same physical model.
    settings.insert(QStringLiteral("Numerical.PhysicalModel"), LineInt(4));
    QVERIFY(StoreLineSettings(solver, settings));
    ActivateSpecies(solver, active, dominant);

    QString text;
    QString error;
    // No simulation record is passed, so these settings must be writable without one.
    QVERIFY(WriteChemistry(solver, nullptr, &text, &error));
    QCOMPARE(text, expected);
    QVERIFY(error.isEmpty());
}

void TestChemistryLines::customPresetWithoutReactions_data()
{
    QTest::addColumn<bool>("batch");
    QTest::newRow("interactive") << false;
    QTest::newRow("batch run") << true;
}

// The same missing file is reported in two ways: an interactive run raises one critical prompt, a
// batch run only logs the sentence. Both return false and name the setting in the error.
void TestChemistryLines::customPresetWithoutReactions()
{
    QFETCH(bool, batch);

    CScriptedPromptService prompts;
    Prompt::Install(&prompts);
    CDataPack simulation;
    // The default is the opposite of the value, so that false is really stored as well.
    simulation.SetBool(QStringLiteral("IsBatchMode"), batch, !batch);

    CSolver solver;
    // Kinetics 1 is needed to reach the check at all, and the kinetics switch provides one line
    // ahead of it.
    QVERIFY(StoreLineSettings(solver, Neq({{"Zult.MCGPreset", LineInt(0)}, {"Zult.DisableChemicalKinetics", true}})));

    // Has to exist before the write starts. Its destructor puts the previous message handler back
    // on every way out of the function.
    CDebugLogCapture log;
    QString text;
    QString error;
    QVERIFY(!WriteChemistry(solver, &simulation, &text, &error));
    // The line before the check stays; nothing after it is written.
    QCOMPARE(text, QStringLiteral("-solve no.chm.kin\n"));
    QVERIFY(error.contains(QLatin1String("Zult.ReactionFile")));

    if (batch) {
        QVERIFY(prompts.Transcript().isEmpty());
        QVERIFY(log.Lines().join(QLatin1Char('\n')).contains(QLatin1String("Please enter the MCG reactions file")));
    } else {
        // The count is checked first because taking the first entry of an empty list is not
        // allowed; a mismatch returns here.
        QCOMPARE(prompts.Transcript().size(), 1);
        const CScriptedPromptService::SAsked &asked = prompts.Transcript().first();
        QCOMPARE(asked.icon, PromptIcon_Critical);
        QCOMPARE(asked.title, QStringLiteral("Input Error"));
        QCOMPARE(asked.text, QStringLiteral("Please enter the MCG reactions file"));
    }
}

// The dominant species is given as a number, since these rows need indices that no species name
// yields. The key column is a piece of text the error must contain.
void TestChemistryLines::refusedSettings_data()
{
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QStringList>("active");
    QTest::addColumn<qint64>("dominant");
    QTest::addColumn<QString>("key");

    const QStringList air = {"N2", "O2", "NO", "N", "O"};
    QTest::newRow("dominant -1") << QVariantMap() << air << qint64(-1) << "Zult.DominantComponent";
    QTest::newRow("dominant past the list") << QVariantMap() << air << qint64(100000) << "Zult.DominantComponent";
    // Stored under its raw key instead of through ActivateSpecies. Dominant 0 is valid, so the
    // active index alone causes the refusal.
    QTest::newRow("active index past the list")
        << QVariantMap{{"Zult.Active.100000.data", true}} << air << qint64(0) << "Zult.Active";
    QTest::newRow("preset 8 with kinetics 1")
        << Neq({{"Zult.MCGPreset", LineInt(8)}}) << QStringList() << qint64(0) << "Zult.MCGPreset";
    QTest::newRow("negative preset with kinetics 1")
        << Neq({{"Zult.MCGPreset", LineInt(-1)}}) << QStringList() << qint64(0) << "Zult.MCGPreset";
    // The lowest 64-bit value has no positive counterpart, so a range check that negates or
    // subtracts before comparing would overflow.
    QTest::newRow("lowest preset with kinetics 1")
        << Neq({{"Zult.MCGPreset", LineInt(std::numeric_limits<qint64>::min())}}) << QStringList() << qint64(0)
        << "Zult.MCGPreset";
    // Written as it is, this value would end the line after r.dat and start a second one that
    // reads as a setting of its own.
    QTest::newRow("line feed in the reactions file")
        << Neq({{"Zult.MCGPreset", LineInt(0)}, {"Zult.ReactionFile", "r.dat\n-sim unsteady 1 1"}})
        << QStringList() << qint64(0) << "Zult.ReactionFile";
    // Default settings write no Cantera line, yet the value is refused: the check looks at what is
    // stored, not only at what would be written.
    QTest::newRow("carriage return in the Cantera file")
        << QVariantMap{{"Zult.CanteraDBFile", "gri30.yaml\r"}} << QStringList() << qint64(0)
        << "Zult.CanteraDBFile";
    QTest::newRow("tab in the Dravin path")
        << QVariantMap{{"Zult.DravinDBPath", "db\t-x"}} << QStringList() << qint64(0) << "Zult.DravinDBPath";
}

// These refusals come before the first line is written, so the text stays empty, unlike with the
// Custom preset. No prompt may appear either; the error is the only report.
void TestChemistryLines::refusedSettings()
{
    QFETCH(QVariantMap, settings);
    QFETCH(QStringList, active);
    QFETCH(qint64, dominant);
    QFETCH(QString, key);

    CScriptedPromptService prompts;
    Prompt::Install(&prompts);
    CSolver solver;
    settings.insert(QStringLiteral("Numerical.PhysicalModel"), LineInt(4));
    QVERIFY(StoreLineSettings(solver, settings));
    // The empty name makes the helper leave the dominant species alone, so that the next call can
    // store the row's raw index.
    ActivateSpecies(solver, active, QString());
    solver.SetInt64(QStringLiteral("Zult.DominantComponent"), dominant, -7);

    QString text;
    QString error;
    QVERIFY(!WriteChemistry(solver, nullptr, &text, &error));
    QCOMPARE(text, QString());
    QVERIFY2(error.contains(key), qPrintable(error));
    QVERIFY(prompts.Transcript().isEmpty());
}

// Runs on a plain QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestChemistryLines)
#include "tst_chemistrylines.moc"
