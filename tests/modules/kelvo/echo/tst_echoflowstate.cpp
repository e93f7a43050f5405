// The flow the solver was told about, read back from the echo: the
// far-field state with its chemistry mixture, the multi-component gas
// model's settings and the reference values. Tables of echo snippets and
// the solver keys they leave; species come from a database fixture.

#include "../echospecies.h"
#include "../kelvofixture.h"
#include "echorecordrows.h"

#include <QHash>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{
// Row entries are plain "key=value" text without a type, so StoreEntries and MismatchedEntries
// both get the type from here. A new row with an integer, text or vector key outside the
// "Zult.Active." group needs its key in the table first, or it is handled as a real.
EchoRecordRows::EKeyType FlowStateKeyType(const QString &key)
{
    static const QHash<QString, EchoRecordRows::EKeyType> types = {
        {"Flow.Entry", EchoRecordRows::EKeyType::Integer},
        {"Zult.DominantComponent", EchoRecordRows::EKeyType::Integer},
        {"Zult.MCGPreset", EchoRecordRows::EKeyType::Integer},
        {"Zult.ChemicalKinetics", EchoRecordRows::EKeyType::Integer},
        {"Zult.DravinDBPath", EchoRecordRows::EKeyType::Text},
        {"Zult.ReactionFile", EchoRecordRows::EKeyType::Text},
        {"Zult.ChemicalEquillibrium", EchoRecordRows::EKeyType::Integer},
        {"Zult.ThermalRelaxation", EchoRecordRows::EKeyType::Integer},
        {"Zult.TransportModel", EchoRecordRows::EKeyType::Integer},
        {"Zult.ViscousModel", EchoRecordRows::EKeyType::Integer},
        {"Zult.CanteraDBFile", EchoRecordRows::EKeyType::Text},
        {"Zult.MassDiffusion", EchoRecordRows::EKeyType::Integer},
        {"Zult.DisableChemicalKinetics", EchoRecordRows::EKeyType::Bool},
        {"Reference.DynamicPressureVelocity", EchoRecordRows::EKeyType::Vector},
        {"Reference.MomentsLength", EchoRecordRows::EKeyType::Vector},
        {"Reference.RefPoint", EchoRecordRows::EKeyType::Vector},
    };
    // The component index is part of the key ("Zult.Active.0.data", "Zult.Active.4.data"), so
    // these are matched by prefix instead of one table entry per component.
    if (key.startsWith(QLatin1String("Zult.Active.")))
        return EchoRecordRows::EKeyType::Bool;
    // Keys such as "Flow.Mach", "Reference.RefArea" and "Zult.ComponentFraction.0.data" are left
    // out of the table on purpose of this fallback.
    return types.value(key, EchoRecordRows::EKeyType::Real);
}

// The blank between "Conditions" and the trailing "#" run matters to the reader;
// farFieldTitleNeedsItsBlank uses the same title cut off before that blank.
const QString kFlowStateFarField = QStringLiteral("## Far Field Conditions ##########");
const QString kFlowStateMcg = QStringLiteral("### Multi-Component Gas (MCG) ###");
const QString kFlowStateReference = QStringLiteral("## Global Reference Values ######");
} // namespace

// Qt Test calls init and cleanup around each table row, so every row works on a new simulation and
// sees only the keys its own "before" column stored. The three table tests differ just in title
// and reader and share Run; the last two tests build their echo by hand.
class TestEchoFlowState : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // Qt finds a table by the test's name plus "_data". Renaming one of a pair without the other
    // leaves Run without the columns it fetches.
    void farField_data();
    void farField();
    void multiComponentGas_data();
    void multiComponentGas();
    void referenceValues_data();
    void referenceValues();
    void farFieldTitleNeedsItsBlank();
    void driverRunsTheReaders();

private:
    void AddColumns();
    // The reader comes in as a member pointer, so a reader can use this body if it is a non-static
    // member that takes nothing and returns bool.
    void Run(const QString &title, bool (CKelvoSimulation::*read)());

    // Holds the species database for the whole run, and QTemporaryDir deletes the folder when the
    // test object goes, so it must not be moved into the per-row setup.
    QTemporaryDir m_directory;
    std::unique_ptr<KelvoFixture::CEnvironment> m_environment;
    // Not deleted by this class: init hands it to m_shown, and cleanup only clears the pointer.
    CTestKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<KelvoFixture::CShown> m_shown;
};

// N2 and O2 from the database; the species list starts with them.
void TestEchoFlowState::initTestCase()
{
    // A failed check in initTestCase makes Qt skip all test functions, so no row runs without its
    // species.
    QVERIFY(m_directory.isValid());
    QVERIFY(EchoSpecies::InstallAir(m_directory.path()));
    // The row with the unknown species uses Xe. If the database had it, that row would no longer
    // test a rejected name.
    QVERIFY(!GetZultComponents().contains(QStringLiteral("Xe")));
}

void TestEchoFlowState::cleanupTestCase()
{
    // Puts a default-constructed set of paths in place, because the temporary folder does not
    // outlive the test object.
    KelvoResourcePaths::Install(SKelvoResourcePaths());
}

void TestEchoFlowState::init()
{
    // The environment is made first and the simulation after it, since m_shown needs the
    // simulation; cleanup goes the other way round.
    m_environment = std::make_unique<KelvoFixture::CEnvironment>();
    m_simulation = new CTestKelvoSimulation;
    m_shown = std::make_unique<KelvoFixture::CShown>(m_simulation, QList<qint64>{78});
    // A new simulation's preset mixture: the rows set the one they need.
    m_simulation->GetSolver().RemoveSubPack(QStringLiteral("Zult.Active"));
}

void TestEchoFlowState::cleanup()
{
    // m_shown was given the simulation, so it goes first. The raw pointer is cleared before the
    // environment goes, and no stale pointer is left for the next row.
    m_shown.reset();
    m_simulation = nullptr;
    m_environment.reset();
}

// Names and types here must agree with the QFETCH lines in Run, which look the columns up by name
// at run time.
void TestEchoFlowState::AddColumns()
{
    QTest::addColumn<QStringList>("before");
    // Empty: an echo without the section.
    QTest::addColumn<QStringList>("section");
    // Only listed keys are judged: the row "the last star wins" names the dominant component
    // alone, though its mixture sets other keys too. "absent" as a value means that the key must
    // not be stored.
    QTest::addColumn<QStringList>("after");
}

void TestEchoFlowState::Run(const QString &title, bool (CKelvoSimulation::*read)())
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, section);
    QFETCH(QStringList, after);

    CSolver &solver = m_simulation->GetSolver();
    // An entry's name is already the solver key, so it is passed on unchanged and the solver
    // itself is the pack for every entry.
    const auto target = [&solver](const QString &name, QString *key) -> CDataPack * {
        *key = name;
        return &solver;
    };
    // Stops the row before the reader runs, so an entry that cannot be stored is not mistaken for
    // a reader's error.
    QVERIFY(EchoRecordRows::StoreEntries(before, target, FlowStateKeyType));
    QStringList echo{QStringLiteral("# Execution H-hour: 1")};
    // An empty section leaves out the title as well, so a title with nothing below it cannot be
    // expressed in these tables.
    if (!section.isEmpty()) {
        echo.append(title);
        echo.append(section);
        // What follows the end marker is no part of the section.
        echo.append({QStringLiteral("#############"), QStringLiteral("# p: 5"), QStringLiteral("# Area: 5"),
                     QStringLiteral("# Thermal mode: frozen")});
    }
    // Each of the three lines after the end marker carries a label that one of the readers knows.
    // A far-field reader running past the marker would store Flow.Pressure=5, and the row that
    // expects that key to be absent would fail.
    m_simulation->SetEchoLines(echo);
    // True is expected for every row, also for a missing section or unreadable values: the readers
    // pass over such input and do not report it as a failure.
    QVERIFY((m_simulation->*read)());

    QCOMPARE(EchoRecordRows::MismatchedEntries(after, target, FlowStateKeyType), QStringList());
}

void TestEchoFlowState::farField_data()
{
    AddColumns();
    const QStringList none;
    QTest::newRow("no section leaves the entry and all else")
        << QStringList{"Flow.Entry=2", "Flow.Pressure=9", "Zult.Active.0.data=true"} << none
        << QStringList{"Flow.Entry=2", "Flow.Pressure=9", "Zult.Active.0.data=true"};
    // Labels are case-sensitive: "Mach" and "P" store nothing, while "mach" and "p" do in the next
    // row. Finding the section is enough to remove Flow.Entry.
    QTest::newRow("unknown labels still reset the entry")
        << QStringList{"Flow.Entry=2"} << EchoRecordRows::Lines({"#   speed: 3", "#   Mach: 0.9", "#   P: 7"})
        << QStringList{"Flow.Entry=absent", "Flow.Mach=absent", "Flow.Pressure=absent"};
    // A value equal to the key's default removes the key, so the stored 9 ends as absent and not
    // as 101325. Of "0.8 [-]" only the number is taken.
    QTest::newRow("p at its default, mach with a unit")
        << QStringList{"Flow.Pressure=9"} << EchoRecordRows::Lines({"#   p: 101325", "#   mach: 0.8 [-]"})
        << QStringList{"Flow.Pressure=absent", "Flow.Mach=0.8"};
    // The labels spread over three key groups: Tv goes to "Zult", mt and ti go to "Turb", the
    // others to "Flow". The velocity components u, v and w become UVW0, UVW1 and UVW2.
    QTest::newRow("every numeric label")
        << none
        << EchoRecordRows::Lines({"# q: 1", "# T: 250 K", "# u: 2", "# v: 3", "# w: 4", "# pg: 0.1", "# pv: 0.2", "# Tv: 900",
                           "# mt: 0.01", "# ti: 0.05"})
        << QStringList{"Flow.DynamicPressure=1", "Flow.Temperature=250", "Flow.UVW0=2", "Flow.UVW1=3",
                       "Flow.UVW2=4", "Flow.GasFraction=0.1", "Flow.VaporFraction=0.2", "Zult.VibTemperature=900",
                       "Turb.TurbViscousity=0.01", "Turb.TurbIntensity=0.05"};
    // 1e400 is beyond the range of a double and is refused just like inf. Each key starts with a
    // value, so a refused line that reset its key would show up.
    QTest::newRow("empty, word, nan, inf and 1e400 keep their keys")
        << QStringList{"Flow.Pressure=9", "Flow.Mach=0.7", "Flow.Temperature=250", "Flow.UVW0=3", "Flow.UVW1=4"}
        << EchoRecordRows::Lines({"# p:", "# mach: fast", "# T: nan", "# u: inf", "# v: 1e400"})
        << QStringList{"Flow.Pressure=9", "Flow.Mach=0.7", "Flow.Temperature=250", "Flow.UVW0=3", "Flow.UVW1=4"};

    // The mixture.
    QTest::newRow("cY: N2 and O2*, O2 dominant")
        << QStringList{"Zult.Active.4.data=true", "Zult.DominantComponent=4"}
        << EchoRecordRows::Lines({"#   cY: N2 O2*", "#   77 % 23 %"})
        << QStringList{"Zult.Active.0.data=true", "Zult.Active.1.data=true", "Zult.Active.4.data=absent",
                       "Zult.ComponentFraction.0.data=77", "Zult.ComponentFraction.1.data=23",
                       "Zult.DominantComponent=1"};
    // Components are numbered by their place in the species list, N2 as 0 and O2 as 1. Component 0
    // is the default for the dominant one, so the stored 1 is removed and not overwritten with 0.
    QTest::newRow("cY: without a star the first is dominant")
        << QStringList{"Zult.DominantComponent=1"} << EchoRecordRows::Lines({"#   cY: N2 O2", "#   77 % 23 %"})
        << QStringList{"Zult.Active.0.data=true", "Zult.Active.1.data=true", "Zult.DominantComponent=absent"};
    // The percent signs are attached to the numbers here and separate in the other rows; both
    // forms are read.
    QTest::newRow("cY: the last star wins")
        << none << EchoRecordRows::Lines({"#   cY: N2* O2*", "#   77% 23%"}) << QStringList{"Zult.DominantComponent=1"};
    // The default differs by component, 1e-05 for component 0 and 22 for component 1. The 77 and
    // 23 of the first mixture row differ from these and are therefore stored.
    QTest::newRow("cY: defaults remove the fractions")
        << QStringList{"Zult.ComponentFraction.0.data=50", "Zult.ComponentFraction.1.data=50"}
        << EchoRecordRows::Lines({"#   cY: N2 O2", "#   1e-05 % 22 %"})
        << QStringList{"Zult.ComponentFraction.0.data=absent", "Zult.ComponentFraction.1.data=absent"};
    // A mixture is taken whole or not at all. N2 is known, yet component 0 stays inactive and the
    // old component 4 stays active, so the names must be checked before the old mixture is
    // cleared.
    QTest::newRow("cY: an unknown species changes no chemistry key")
        << QStringList{"Zult.Active.4.data=true", "Zult.DominantComponent=4", "Zult.ComponentFraction.0.data=50"}
        << EchoRecordRows::Lines({"#   cY: N2 Xe", "#   77 % 23 %"})
        << QStringList{"Zult.Active.4.data=true", "Zult.Active.0.data=absent", "Zult.DominantComponent=4",
                       "Zult.ComponentFraction.0.data=50"};
    // The same holds for the fractions: the readable 77 is not stored once its neighbour fails.
    QTest::newRow("cY: a fraction that is no number changes nothing")
        << QStringList{"Zult.Active.4.data=true", "Zult.DominantComponent=4"}
        << EchoRecordRows::Lines({"#   cY: N2 O2", "#   77 % nan %"})
        << QStringList{"Zult.Active.4.data=true", "Zult.Active.0.data=absent", "Zult.DominantComponent=4"};
    // Two species need exactly two fractions; three are not cut down to fit.
    QTest::newRow("cY: a fraction line of another length changes nothing")
        << QStringList{"Zult.Active.4.data=true", "Zult.DominantComponent=4"}
        << EchoRecordRows::Lines({"#   cY: N2 O2", "#   77 % 20 % 3 %"})
        << QStringList{"Zult.Active.4.data=true", "Zult.Active.0.data=absent", "Zult.DominantComponent=4"};
    // An empty species list needs no fraction line, so it is valid even at the end of the section.
    // It clears the active components and sets the dominant one to -1, but the old fraction of
    // component 4 stays.
    QTest::newRow("cY: no component as the last line clears the mixture")
        << QStringList{"Zult.Active.4.data=true", "Zult.DominantComponent=4", "Zult.ComponentFraction.4.data=3"}
        << EchoRecordRows::Lines({"#   p: 9", "#   cY:"})
        << QStringList{"Zult.Active.4.data=absent", "Zult.DominantComponent=-1", "Zult.ComponentFraction.4.data=3",
                       "Flow.Pressure=9"};
    // With a component named, the following fraction line is required. Its absence keeps the old
    // mixture, unlike the empty list above.
    QTest::newRow("cY: the last line with a component has no fraction line")
        << QStringList{"Zult.Active.4.data=true"} << EchoRecordRows::Lines({"#   cY: N2"})
        << QStringList{"Zult.Active.4.data=true", "Zult.Active.0.data=absent"};
}

void TestEchoFlowState::farField()
{
    Run(kFlowStateFarField, &CKelvoSimulation::ReadFarFieldSection);
}

void TestEchoFlowState::multiComponentGas_data()
{
    AddColumns();
    const QStringList none;
    QTest::newRow("no section leaves every key, the preset too")
        << QStringList{"Zult.MCGPreset=5", "Zult.ThermalRelaxation=1"} << none
        << QStringList{"Zult.MCGPreset=5", "Zult.ThermalRelaxation=1"};
    // The title alone sets the preset, whatever the lines say. The 0 is really stored and not
    // expressed by removing the key, and the active components are left alone.
    QTest::newRow("a section makes the preset custom")
        << QStringList{"Zult.MCGPreset=5", "Zult.Active.1.data=true"} << EchoRecordRows::Lines({"#   something"})
        << QStringList{"Zult.MCGPreset=0", "Zult.Active.1.data=true"};
    // Equilibrium is the default kinetics, so its key is removed. The mode word is matched in the
    // spelling with two l's; the row with the usual spelling counts as an unknown mode.
    QTest::newRow("equilibrium with its database")
        << QStringList{"Zult.ChemicalKinetics=2"} << EchoRecordRows::Lines({"#   Chem. mode (db): equillibrium (/db/d)"})
        << QStringList{"Zult.ChemicalKinetics=absent", "Zult.DravinDBPath=/db/d"};
    // The input file writes the folder with a "/" added; the echo repeats it.
    QTest::newRow("equilibrium database as the input file writes it")
        << none << EchoRecordRows::Lines({"#   Chem. mode (db): equillibrium (/db/d/)"})
        << QStringList{"Zult.DravinDBPath=/db/d"};
    // Exactly one trailing slash is taken off, the one the input file added: "/db/d//" gives
    // "/db/d/". Stripping all of them would change a path that was stored with its own slash.
    QTest::newRow("equilibrium database already ending in a slash")
        << none << EchoRecordRows::Lines({"#   Chem. mode (db): equillibrium (/db/d//)"})
        << QStringList{"Zult.DravinDBPath=/db/d/"};
    // The path is removed, which shows that the mode was recognised with a capital first letter
    // too.
    QTest::newRow("equilibrium without a second word removes the path")
        << QStringList{"Zult.DravinDBPath=/x"} << EchoRecordRows::Lines({"#   Chem. mode (db): Equillibrium"})
        << QStringList{"Zult.DravinDBPath=absent"};
    // The mode decides where the bracket goes: to the reaction file here, to the database path for
    // equilibrium.
    QTest::newRow("non-equilibrium with its reaction file")
        << none << EchoRecordRows::Lines({"#   Chem. mode (db): non-equillibrium (r.inp)"})
        << QStringList{"Zult.ChemicalKinetics=1", "Zult.ReactionFile=r.inp"};
    // "cantera" is a source and not a file name, so it neither replaces nor removes the stored
    // reaction file.
    QTest::newRow("non-equilibrium from cantera keeps the reaction file")
        << QStringList{"Zult.ReactionFile=r.inp"} << EchoRecordRows::Lines({"#   Chem. mode (db): non-equillibrium cantera"})
        << QStringList{"Zult.ChemicalKinetics=1", "Zult.ReactionFile=r.inp"};
    // With an unknown mode the bracket is ignored as well, so /db/d does not replace /x.
    QTest::newRow("an unknown mode writes nothing")
        << QStringList{"Zult.ChemicalKinetics=2", "Zult.DravinDBPath=/x"}
        << EchoRecordRows::Lines({"#   Chem. mode (db): equilibrium (/db/d)"})
        << QStringList{"Zult.ChemicalKinetics=2", "Zult.DravinDBPath=/x"};
    // The apostrophe belongs to the value. The row without it further down matches nothing and
    // keeps its 3.
    QTest::newRow("Park 90' with its apostrophe")
        << none << EchoRecordRows::Lines({"#   Eq. constants: Park 90'"}) << QStringList{"Zult.ChemicalEquillibrium=1"};
    // Here the bracket is part of the name and is not split off as on the mode and transport
    // lines. Blanks around the value do not count.
    QTest::newRow("Gibbs (analytic) as a whole value")
        << none << EchoRecordRows::Lines({"#   Eq. constants:  Gibbs (analytic) "})
        << QStringList{"Zult.ChemicalEquillibrium=2"};
    QTest::newRow("Park 90 without it is nothing")
        << QStringList{"Zult.ChemicalEquillibrium=3"} << EchoRecordRows::Lines({"#   Eq. constants: Park 90"})
        << QStringList{"Zult.ChemicalEquillibrium=3"};
    // This line is matched with a single l, unlike the chemistry mode, so the two spellings must
    // not be unified.
    QTest::newRow("thermal mode equilibrium removes the key")
        << QStringList{"Zult.ThermalRelaxation=1"} << EchoRecordRows::Lines({"#   Thermal mode: equilibrium"})
        << QStringList{"Zult.ThermalRelaxation=absent"};
    // There is no list of known words: "vibrational" here and "frozen" in the driver test both
    // give 1.
    QTest::newRow("thermal mode: any other word stores 1")
        << none << EchoRecordRows::Lines({"#   Thermal mode: vibrational"}) << QStringList{"Zult.ThermalRelaxation=1"};
    // Wilke is the default transport, so the old 3 is removed. The bracket names the viscous model
    // in this case.
    QTest::newRow("Wilke with Blottner")
        << QStringList{"Zult.TransportModel=3"} << EchoRecordRows::Lines({"#   Transport (db): trns.wilke (vis.blottner)"})
        << QStringList{"Zult.TransportModel=absent", "Zult.ViscousModel=1"};
    // For Cantera the same bracket is a file name, and the viscous model keeps its 2.
    QTest::newRow("Cantera transport with its file")
        << QStringList{"Zult.ViscousModel=2"} << EchoRecordRows::Lines({"#   Transport (db): trns.cantera (x.yaml)"})
        << QStringList{"Zult.TransportModel=2", "Zult.CanteraDBFile=x.yaml", "Zult.ViscousModel=2"};
    QTest::newRow("Gupta transport from the full order list")
        << none << EchoRecordRows::Lines({"#   Transport (db): trns.gupta"}) << QStringList{"Zult.TransportModel=3"};
    // The first line fails on its capital W, the second on the missing "trns." prefix. Neither
    // bracket is used after that, though "vis.blottner" is valid with a known transport.
    QTest::newRow("an unknown transport changes nothing")
        << QStringList{"Zult.TransportModel=3", "Zult.ViscousModel=2", "Zult.CanteraDBFile=a"}
        << EchoRecordRows::Lines({"#   Transport (db): trns.Wilke (vis.blottner)", "#   Transport (db): wilke (y.yaml)"})
        << QStringList{"Zult.TransportModel=3", "Zult.ViscousModel=2", "Zult.CanteraDBFile=a"};
    QTest::newRow("mass diffusion: Schmidt with its number")
        << none << EchoRecordRows::Lines({"#   Mass diffusion: constant Schmidt number (0.7)"})
        << QStringList{"Zult.MassDiffusion=1", "Zult.MassDiffusionValue=0.7"};
    // Lewis is stored as 0 and not expressed by an absent key. Without a bracket the value key is
    // not touched.
    QTest::newRow("mass diffusion: Lewis")
        << none << EchoRecordRows::Lines({"#   Mass diffusion: constant Lewis number"})
        << QStringList{"Zult.MassDiffusion=0", "Zult.MassDiffusionValue=absent"};
    QTest::newRow("mass diffusion: multi-component")
        << none << EchoRecordRows::Lines({"#   Mass diffusion: multi-component"}) << QStringList{"Zult.MassDiffusion=2"};
    // Phrase and number are read independently: "other" keeps the stored type 1, while 1.2 is
    // still taken.
    QTest::newRow("mass diffusion: a number without a phrase")
        << QStringList{"Zult.MassDiffusion=1"} << EchoRecordRows::Lines({"#   Mass diffusion: other (1.2)"})
        << QStringList{"Zult.MassDiffusion=1", "Zult.MassDiffusionValue=1.2"};
    // "constant Lewis" is enough without the word "number", and the refused nan does not undo the
    // type.
    QTest::newRow("mass diffusion: nan in brackets is no number")
        << QStringList{"Zult.MassDiffusionValue=0.9"} << EchoRecordRows::Lines({"#   Mass diffusion: constant Lewis (nan)"})
        << QStringList{"Zult.MassDiffusion=0", "Zult.MassDiffusionValue=0.9"};
    // The preset ends as 7 and not as the 0 that a section otherwise gives, so this line has to
    // win over the section's own setting.
    QTest::newRow("Cantera split preset with its file")
        << none << EchoRecordRows::Lines({"#   Cantera (db): cantera.split (f)"})
        << QStringList{"Zult.MCGPreset=7", "Zult.CanteraDBFile=f"};
    // The rows fit a value cut at each "(", with the second non-empty piece as the file and its
    // ")" dropped. Here the pieces are "cantera.reac ", "b " and "c)", which gives "b " with its
    // blank kept. In the next row they are "b " and "c)", which gives "c".
    QTest::newRow("Cantera reactions: several brackets")
        << none << EchoRecordRows::Lines({"#   Cantera (db): cantera.reac (b (c)"})
        << QStringList{"Zult.MCGPreset=6", "Zult.CanteraDBFile=b "};
    // Without a blank after the colon the value starts with its bracket.
    QTest::newRow("Cantera: a value starting with a bracket")
        << none << EchoRecordRows::Lines({"#   Cantera (db):(b (c)"})
        << QStringList{"Zult.MCGPreset=0", "Zult.CanteraDBFile=c"};
    // This line has no colon or value. It must match as a whole apart from outer blanks, as the
    // row after it shows with one extra word.
    QTest::newRow("no chemical kinetics as the whole line")
        << none << EchoRecordRows::Lines({"#   No chemical kinetics  "}) << QStringList{"Zult.DisableChemicalKinetics=true"};
    QTest::newRow("no chemical kinetics inside a line is nothing")
        << none << EchoRecordRows::Lines({"#   No chemical kinetics here"})
        << QStringList{"Zult.DisableChemicalKinetics=absent"};
}

void TestEchoFlowState::multiComponentGas()
{
    Run(kFlowStateMcg, &CKelvoSimulation::ReadMultiComponentGasSection);
}

void TestEchoFlowState::referenceValues_data()
{
    AddColumns();
    const QStringList none;
    QTest::newRow("no section changes nothing")
        << QStringList{"Reference.RefArea=3"} << none << QStringList{"Reference.RefArea=3"};
    QTest::newRow("moment point in brackets")
        << none << EchoRecordRows::Lines({"#   Moments About: (1, 2, 3)"}) << QStringList{"Reference.RefPoint=1,2,3"};
    // A vector is stored only with all three numbers; 1 and 2 do not replace the first two of the
    // old 4,5,6.
    QTest::newRow("two numbers for a vector store nothing")
        << QStringList{"Reference.DynamicPressureVelocity=4,5,6"} << EchoRecordRows::Lines({"#   Velocity: (1, 2)"})
        << QStringList{"Reference.DynamicPressureVelocity=4,5,6"};
    // The unit after a number is passed over, so "2 m^2" gives 2, while a word keeps the stored
    // length.
    QTest::newRow("area with its unit, area as a word")
        << QStringList{"Reference.ReynoldsLength=7"} << EchoRecordRows::Lines({"#   Area: 2 m^2", "#   Longitudinal length: big"})
        << QStringList{"Reference.RefArea=2", "Reference.ReynoldsLength=7"};
    // 999999 stands for "not set" in these keys, and reading it removes them. A vector needs it in
    // all three places here, and is read without brackets and commas too.
    QTest::newRow("the unset value removes the key")
        << QStringList{"Reference.ForceSummationPressure=5", "Reference.MomentsLength=1,1,1"}
        << EchoRecordRows::Lines({"#   Free-Stream Pressure: 999999", "#   Moments Ref. Length: 999999 999999 999999"})
        << QStringList{"Reference.ForceSummationPressure=absent", "Reference.MomentsLength=absent"};
    // Case counts, and so does the whole label: "Turbulence Velocity" must not be taken for
    // "Velocity", which has a key of its own.
    QTest::newRow("labels are compared exactly")
        << none << EchoRecordRows::Lines({"#   velocity: (1, 2, 3)", "#   area: 2", "#   Turbulence Velocity: 30"})
        << QStringList{"Reference.DynamicPressureVelocity=absent", "Reference.RefArea=absent",
                       "Reference.TurbVelocity=30"};
    // 2 is replaced by 3, and "wide" leaves the 3 in place.
    QTest::newRow("the last readable line wins")
        << none << EchoRecordRows::Lines({"#   Area: 2", "#   Area: 3", "#   Area: wide"}) << QStringList{"Reference.RefArea=3"};
    // One unusable component refuses the whole vector, so the 1 and 3 around 1e400 are not stored
    // either.
    QTest::newRow("nan, inf and 1e400 are no numbers")
        << QStringList{"Reference.RefArea=3", "Reference.RefPoint=1,2,3"}
        << EchoRecordRows::Lines({"#   Area: nan", "#   Area: inf", "#   Moments About: (1, 1e400, 3)"})
        << QStringList{"Reference.RefArea=3", "Reference.RefPoint=1,2,3"};
}

void TestEchoFlowState::referenceValues()
{
    Run(kFlowStateReference, &CKelvoSimulation::ReadReferenceValuesSection);
}

// The far-field title ends in a blank: a title without it is no section.
void TestEchoFlowState::farFieldTitleNeedsItsBlank()
{
    CSolver &solver = m_simulation->GetSolver();
    // Entry is the witness: a section that was found would remove the key, and the check below
    // would then read its fallback 0 in place of 2.
    solver.SetInt64(QStringLiteral("Flow.Entry"), 2, 0);
    m_simulation->SetEchoLines({QStringLiteral("## Far Field Conditions"), QStringLiteral("# mach: 0.8"),
                                QStringLiteral("#############")});
    QVERIFY(m_simulation->ReadFarFieldSection());
    QCOMPARE(solver.GetInt64(QStringLiteral("Flow.Entry"), 0), qint64(2));
    // The fallback 0.4 differs from the echoed 0.8, so a value that was read by mistake cannot
    // pass.
    QCOMPARE(solver.GetDouble(QStringLiteral("Flow.Mach"), 0.4), 0.4);
}

// The Execution driver runs the three readers; a fraction line of 10,000
// tokens and a huge "cY" line change no chemistry key.
void TestEchoFlowState::driverRunsTheReaders()
{
    QStringList many;
    for (int n = 0; n < 10000; ++n)
        many.append(QStringLiteral("1 %"));
    CSolver &solver = m_simulation->GetSolver();
    // Component 4 is in neither echoed mixture, so it stays active only if both are refused.
    solver.SetBool(QStringLiteral("Zult.Active.4.data"), true, false);
    // The first mixture has two species against 10000 fractions. The second is a single name of
    // 10000 letters with one matching fraction, so it is the unknown name that stops it.
    m_simulation->SetEchoLines({QStringLiteral("# Execution H-hour: 1"), kFlowStateMcg,
                                QStringLiteral("#   Thermal mode: frozen"), QStringLiteral("#############"),
                                kFlowStateReference, QStringLiteral("#   Area: 2.5"), QStringLiteral("#############"),
                                kFlowStateFarField, QStringLiteral("#   mach: 0.8"), QStringLiteral("#   cY: N2 O2"),
                                QStringLiteral("# ") + many.join(QLatin1Char(' ')),
                                QStringLiteral("#   cY: ") + QString(10000, QLatin1Char('N')),
                                QStringLiteral("#   1 %"), QStringLiteral("#############")});
    QVERIFY(m_simulation->ReadExecutionSection());
    QCOMPARE(solver.GetInt64(QStringLiteral("Zult.ThermalRelaxation"), 0), qint64(1));
    // The fallback 3 tells a stored 0 from a missing key; with a fallback of 0 the check would
    // pass even if the gas section was never read.
    QCOMPARE(solver.GetInt64(QStringLiteral("Zult.MCGPreset"), 3), qint64(0));
    QCOMPARE(solver.GetDouble(QStringLiteral("Reference.RefArea"), 999999.0), 2.5);
    QCOMPARE(solver.GetDouble(QStringLiteral("Flow.Mach"), 0.4), 0.8);
    QVERIFY(solver.GetBool(QStringLiteral("Zult.Active.4.data"), false));
    // N2 is valid in the first mixture, so an active component 0 would mean that it was applied in
    // part.
    QVERIFY(!solver.GetBool(QStringLiteral("Zult.Active.0.data"), false));
}

QTEST_MAIN(TestEchoFlowState)
#include "tst_echoflowstate.moc"
