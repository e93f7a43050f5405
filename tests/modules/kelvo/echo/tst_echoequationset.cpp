// The physics read back from the echo's equation-set section: one table of
// echo snippets and the keys they leave, in the solver record and in the
// zones of the running import.

#include "../kelvofixture.h"
#include "echorecordrows.h"

#include "modules/kelvo/echo/echoexecution.h"
#include "modules/kelvo/items/zone.h"

#include <QtTest>

namespace
{
using namespace KelvoFixture;

// The type of every key the rows name: the zone options by their name
// after "1D.".
EchoRecordRows::EKeyType EquationSetKeyType(const QString &key)
{
    // A function-local static, so the table is built once, on the first call. The same key
    // function is handed to StoreEntries, MismatchedEntries and Stored, which keeps one type per
    // key for writing and for reading back. The zone's Fk value is Text, though the solver's
    // Turb.FkValue is Real.
    static const QHash<QString, EchoRecordRows::EKeyType> types = {
        {"Flow.Gamma", EchoRecordRows::EKeyType::Real},
        {"Flow.R", EchoRecordRows::EKeyType::Real},
        {"Numerical.LowMachPreconditioning", EchoRecordRows::EKeyType::Bool},
        {"Numerical.TimeMarching", EchoRecordRows::EKeyType::Integer},
        {"Numerical.TemporalOrder", EchoRecordRows::EKeyType::Integer},
        {"Steps.TimeStep", EchoRecordRows::EKeyType::Real},
        {"Numerical.EquationSet", EchoRecordRows::EKeyType::Integer},
        {"Numerical.PhysicalModel", EchoRecordRows::EKeyType::Integer},
        {"Turb.CompressCorrection", EchoRecordRows::EKeyType::Bool},
        {"Turb.TurbModel", EchoRecordRows::EKeyType::Integer},
        {"Turb.HybridModel", EchoRecordRows::EKeyType::Integer},
        {"Turb.TurbOrder", EchoRecordRows::EKeyType::Integer},
        {"Turb.MixLayerCorrection", EchoRecordRows::EKeyType::Bool},
        {"Turb.SGSLength", EchoRecordRows::EKeyType::Integer},
        {"Turb.FkMethod", EchoRecordRows::EKeyType::Integer},
        {"Turb.FkValue", EchoRecordRows::EKeyType::Real},
        {"Turb.GISWallDistanceShield", EchoRecordRows::EKeyType::Bool},
        {"Turb.GISWallDistanceValue", EchoRecordRows::EKeyType::Real},
        {"Turb.GISShield", EchoRecordRows::EKeyType::Integer},
        {"Numerical.HybridBlendFunction", EchoRecordRows::EKeyType::Integer},
        {"Numerical.HybridCentralOrder", EchoRecordRows::EKeyType::Integer},
        {"Numerical.HybridSigma0", EchoRecordRows::EKeyType::Real},
        {"1D.HybridBlendFunction", EchoRecordRows::EKeyType::Integer},
        {"1D.HybridCentralOrder", EchoRecordRows::EKeyType::Integer},
        {"1D.HybridSigma0", EchoRecordRows::EKeyType::Real},
        {"1D.GISWallDistanceShield", EchoRecordRows::EKeyType::Bool},
        {"1D.GISWallDistanceValue", EchoRecordRows::EKeyType::Real},
        {"1D.GISShield", EchoRecordRows::EKeyType::Integer},
        {"1D.FkMethod", EchoRecordRows::EKeyType::Integer},
        {"1D.FkValue", EchoRecordRows::EKeyType::Text},
        {"1D.SGSLength", EchoRecordRows::EKeyType::Integer},
        {"1D.GridLengthScale", EchoRecordRows::EKeyType::Integer},
    };
    // A key missing from the table is handled as text, so a row that brings in a new numeric or
    // boolean key needs an entry above, or its value is handled under the wrong type.
    return types.value(key, EchoRecordRows::EKeyType::Text);
}

// Gives the stored value as text, so that a number, a flag and a missing key can all be compared
// as strings: "290.5", "true", and "absent" when the record holds no such key.
QString EquationSetStored(const CDataPack &record, const QString &key)
{
    return EchoRecordRows::Stored(record, key, EquationSetKeyType(key));
}

// Creates a zone item and gives it the name that the "Zone: name" lines of the echo refer to. The
// result is null when the new item is not a CZone, and init() puts it in the map unchecked.
CZone *AddEquationSetZone(CKelvoSimulation &simulation, const QString &analyzeName)
{
    // The id handed back here is what init() relies on: the moment of creation decides on which
    // side of the import's base id the zone falls.
    const qint64 id = simulation.CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
    auto *zone = dynamic_cast<CZone *>(simulation.GetItem(id, -1));
    if (zone)
        zone->SetAnalyzeName(analyzeName);
    return zone;
}

const QString kEquationSetTitle = QStringLiteral("########## Equation Set ##########");
const QString kEquationSetEnd = QStringLiteral("#############");
} // namespace

// One data-driven test holds nearly all cases; the two others cover the driver and oversized
// words. Qt Test runs init() and cleanup() around every data row, so no row sees keys or zones
// left by another.
class TestEchoEquationSet : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void values_data();
    void values();
    void driverRunsTheReader();
    void hugeToken();

private:
    // Kept out of the private slots, because Qt Test runs those as test functions.
    CDataPack *Target(const QString &entry, QString *key);

    std::unique_ptr<CEnvironment> m_environment;
    // A plain pointer that nothing in this class deletes. It is valid from init() until cleanup()
    // resets m_shown.
    CTestKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
    // The zones by the name used in the rows' "Zone:Key" entries. They come from the current
    // simulation, so the map has to be emptied together with it.
    QHash<QString, CZone *> m_zones;
};

// The environment comes first and the simulation is handed to m_shown right after its creation;
// cleanup() takes them down in the opposite order.
void TestEchoEquationSet::init()
{
    m_environment = std::make_unique<CEnvironment>();
    m_simulation = new CTestKelvoSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{77});
    m_zones.clear();
    m_zones.insert(QStringLiteral("Old"), AddEquationSetZone(*m_simulation, QStringLiteral("Old")));
    // Draws the line between old and imported zones. "Old" exists already and stays at or below
    // the base, while Z1 and Z2 are created afterwards and lie above it: with a next id of 5 the
    // base is 4. Moving this call below the loop would make the reader pass over Z1 and Z2 as
    // well, and the zone rows would fail.
    m_simulation->SetImportBaseId(m_simulation->GetNextItemId() - 1);
    for (const QString &name : {QStringLiteral("Z1"), QStringLiteral("Z2")})
        m_zones.insert(name, AddEquationSetZone(*m_simulation, name));
}

// m_shown goes before the pointer is cleared and the environment goes last, since both others were
// set up inside it.
void TestEchoEquationSet::cleanup()
{
    m_shown.reset();
    m_simulation = nullptr;
    m_zones.clear();
    m_environment.reset();
}

// "Key" names the solver record's key, "Zone:Key" a zone's.
CDataPack *TestEchoEquationSet::Target(const QString &entry, QString *key)
{
    // The first colon splits the entry, so "Z1:1D.FkMethod" gives the zone Z1 and the key
    // "1D.FkMethod". Solver keys contain dots but no colon.
    const int colon = entry.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        *key = entry;
        return &m_simulation->GetSolver();
    }
    *key = entry.mid(colon + 1);
    // A zone name that init() did not add gives null here, after the key has already been set.
    return m_zones.value(entry.left(colon));
}

void TestEchoEquationSet::values_data()
{
    // Entries written before the reader runs. They let a row tell a key that was left alone from
    // one that was removed or overwritten.
    QTest::addColumn<QStringList>("before");
    // Null: an echo without the section.
    QTest::addColumn<QStringList>("section");
    // What the records must hold afterwards, with "absent" for a missing key. Keys that a row does
    // not list are not checked.
    QTest::addColumn<QStringList>("after");

    // Both lists are empty and differ in their use: this one says that nothing is stored
    // beforehand, the next one that the echo has no section at all. values() recognises the latter
    // by isEmpty().
    const QStringList none;
    const QStringList noSection = QStringList();
    // Builds the section column. The result is never empty, because an empty list would be taken
    // for an echo without the section.
    auto rows = [](std::initializer_list<const char *> lines) {
        QStringList list;
        for (const char *line : lines)
            list.append(QString::fromLatin1(line));
        // An empty list still stands for a section.
        if (list.isEmpty())
            list.append(QString());
        return list;
    };

    // Low-Mach preconditioning.
    QTest::newRow("low Mach: no line stores true")
        << none << rows({"# Gas Gamma : 1.3"}) << QStringList{"Numerical.LowMachPreconditioning=true"};
    // The missing phrase decides, so an echo without the whole section stores true just like a
    // section that lacks the line.
    QTest::newRow("low Mach: without the section too")
        << none << noSection << QStringList{"Numerical.LowMachPreconditioning=true"};
    // False is the default of this key, and a value equal to its default is removed instead of
    // stored. That is why many rows below expect "absent" after a line that was read.
    QTest::newRow("low Mach: the line stores false")
        << QStringList{"Numerical.LowMachPreconditioning=true"} << rows({"#   No Low-Mach preconditioning"})
        << QStringList{"Numerical.LowMachPreconditioning=absent"};
    // A hash inside the word breaks the match: the phrase is searched in the raw line, so
    // "pre#conditioning" does not count and the key becomes true.
    QTest::newRow("low Mach: tested on the line as stored")
        << none << rows({"#   No Low-Mach pre#conditioning"})
        << QStringList{"Numerical.LowMachPreconditioning=true"};

    // Gas constants.
    QTest::newRow("gamma at its default")
        << QStringList{"Flow.Gamma=1.3"} << rows({"#   Gas Gamma (Cp/Cv) ... 1.4"}) << QStringList{"Flow.Gamma=absent"};
    // Two numbers stand on the line, 1.2 and 1.25. The last token is taken, so 1.25 is stored.
    QTest::newRow("gamma: the last token")
        << QStringList{"Flow.Gamma=1.3"} << rows({"#   Gas Gamma 1.2 ... 1.25"}) << QStringList{"Flow.Gamma=1.25"};
    // The last token is "(Cp/Cv)". The reader does not fall back to the 1.2 before it, and the
    // stored 1.3 stays.
    QTest::newRow("gamma: no number last")
        << QStringList{"Flow.Gamma=1.3"} << rows({"#   Gas Gamma 1.2 (Cp/Cv)"}) << QStringList{"Flow.Gamma=1.3"};
    // Without a gamma line the stored gamma is kept: a missing line is not treated as the default
    // value.
    QTest::newRow("gas constant")
        << QStringList{"Flow.Gamma=1.3"} << rows({"#   Gas Constant [J/kg/K] .. 290.5"})
        << QStringList{"Flow.R=290.5", "Flow.Gamma=1.3"};
    // 1e400 is beyond the range of a double and nan is not a finite number. Both are refused, and
    // the earlier values survive.
    QTest::newRow("gas: nan and 1e400 change nothing")
        << QStringList{"Flow.Gamma=1.3", "Flow.R=300"} << rows({"# Gas Gamma nan", "# Gas Constant 1e400"})
        << QStringList{"Flow.Gamma=1.3", "Flow.R=300"};

    // Time marching.
    QTest::newRow("steady state removes the marching")
        << QStringList{"Numerical.TimeMarching=1"} << rows({"#   Steady state"})
        << QStringList{"Numerical.TimeMarching=absent"};
    // The step is taken from the line after the marching line, between the brackets: "[0.002]"
    // gives 0.002. The suffix "blend" sets the temporal order to 2.
    QTest::newRow("dual time, blend, with its step")
        << QStringList{"Steps.TimeStep=0.5"} << rows({"#   dualtime.blend stepping", "#   time step [0.002] s"})
        << QStringList{"Numerical.TimeMarching=1", "Numerical.TemporalOrder=2", "Steps.TimeStep=0.002"};
    QTest::newRow("dual time, first order")
        << none << rows({"#   dualtime.1st stepping"})
        << QStringList{"Numerical.TimeMarching=1", "Numerical.TemporalOrder=1"};
    // Plain "dualtime" means the default order, so an order of 1 left from before has to go.
    QTest::newRow("dual time, second order removes the order")
        << QStringList{"Numerical.TemporalOrder=1"} << rows({"#   dualtime stepping"})
        << QStringList{"Numerical.TimeMarching=1", "Numerical.TemporalOrder=absent"};
    // The unsteady line says nothing about the order, so the stored 1 stays, unlike in the
    // dual-time row above. The step is again read from the following line.
    QTest::newRow("unsteady")
        << QStringList{"Numerical.TemporalOrder=1", "Steps.TimeStep=0.5"}
        << rows({"#   Unsteady physical delta time is", "#     [0.25] s"})
        << QStringList{"Numerical.TimeMarching=2", "Numerical.TemporalOrder=1", "Steps.TimeStep=0.25"};
    // 0.001 is the default step. It is read correctly and then removes the stored 0.5.
    QTest::newRow("a step of 0.001 removes it")
        << QStringList{"Steps.TimeStep=0.5"} << rows({"#   dualtime stepping", "#  [0.001]"})
        << QStringList{"Steps.TimeStep=absent"};
    // The brackets mark the step. The bare 0.002 is not picked up, but the marching mode from the
    // first line is still stored.
    QTest::newRow("a next line without brackets leaves the step")
        << QStringList{"Steps.TimeStep=0.5"} << rows({"#   dualtime stepping", "#   0.002 s"})
        << QStringList{"Numerical.TimeMarching=1", "Steps.TimeStep=0.5"};
    // In the echo built by values() the line that follows is the section's end marker, which must
    // not be taken for a step.
    QTest::newRow("no next line leaves the step")
        << QStringList{"Steps.TimeStep=0.5"} << rows({"#   Unsteady physical delta time is"})
        << QStringList{"Numerical.TimeMarching=2", "Steps.TimeStep=0.5"};
    // An opening bracket with nothing behind it must neither store a zero nor read past the end of
    // the line.
    QTest::newRow("a bracket without a number leaves the step")
        << QStringList{"Steps.TimeStep=0.5"} << rows({"#   dualtime stepping", "#   ["})
        << QStringList{"Numerical.TimeMarching=1", "Steps.TimeStep=0.5"};
    QTest::newRow("a step of nan leaves the step")
        << QStringList{"Steps.TimeStep=0.5"} << rows({"#   dualtime stepping", "#   [nan]"})
        << QStringList{"Steps.TimeStep=0.5"};

    // Equation set and gas model.
    QTest::newRow("turbulent, no gas model: both removed")
        << QStringList{"Numerical.EquationSet=0", "Numerical.PhysicalModel=3"} << rows({"#   Set: turbulent"})
        << QStringList{"Numerical.EquationSet=absent", "Numerical.PhysicalModel=absent"};
    // One word can carry both facts: "laminar" sets the equation set to 1 and "geos" the gas model
    // to 2.
    QTest::newRow("gas model and laminar")
        << none << rows({"#   Set: geos.laminar"})
        << QStringList{"Numerical.EquationSet=1", "Numerical.PhysicalModel=2"};
    // The place in the word does not matter. "laminar" comes first in the text, yet it is tested
    // after "inviscid" and so decides.
    QTest::newRow("several words: the last tested wins")
        << none << rows({"#   Set: laminar,inviscid"}) << QStringList{"Numerical.EquationSet=1"};
    // The word directly after the label is "x". "laminar" is the third word and is ignored, which
    // leaves the stored 0.
    QTest::newRow("the set is the second word")
        << QStringList{"Numerical.EquationSet=0"} << rows({"#   Set: x laminar"})
        << QStringList{"Numerical.EquationSet=0", "Numerical.PhysicalModel=absent"};
    // The blank before the colon breaks the label "Set:", so the line is skipped as a whole.
    QTest::newRow("a label Set is no set line")
        << QStringList{"Numerical.EquationSet=0"} << rows({"#   Set : laminar"})
        << QStringList{"Numerical.EquationSet=0"};

    // Turbulence model.
    QTest::newRow("sst.ddes.2nd")
        << QStringList{"Turb.FkValue=0.4", "Turb.SGSLength=0"} << rows({"#   Turbulence Model: sst.ddes.2nd"})
        << QStringList{"Turb.TurbModel=2", "Turb.HybridModel=2", "Turb.TurbOrder=1", "Turb.SGSLength=5",
                       "Turb.FkMethod=3", "Turb.FkValue=0.4", "Turb.CompressCorrection=absent",
                       "Turb.MixLayerCorrection=absent"};
    // A recognised model without suffixes also clears the hybrid model and the order. Otherwise
    // the 2 and 1 of an earlier state would remain attached to it.
    QTest::newRow("sa")
        << QStringList{"Turb.HybridModel=2", "Turb.TurbOrder=1"} << rows({"#   Turbulence Model: sa"})
        << QStringList{"Turb.TurbModel=3", "Turb.HybridModel=absent", "Turb.TurbOrder=absent"};
    // "sst.gammaRt" has to match as one keyword giving model 1. Splitting at the first dot would
    // find "sst", which is model 2. The remaining "mp5" gives order 3.
    QTest::newRow("sst.gammaRt is the model's own keyword")
        << none << rows({"#   Turbulence Model: sst.gammaRt.mp5"})
        << QStringList{"Turb.TurbModel=1", "Turb.HybridModel=absent", "Turb.TurbOrder=3"};
    // "tnt" is the default model and leaves no key, while its suffixes are stored as usual.
    QTest::newRow("tnt.xles.weno5")
        << none << rows({"#   Turbulence Model: tnt.xles.weno5"})
        << QStringList{"Turb.TurbModel=absent", "Turb.HybridModel=1", "Turb.TurbOrder=4"};
    // "sst.xyz" matches no known combination, so model, hybrid model and order keep 4, 3 and 2 as
    // a group. The other words of the line are independent of that match and are still stored.
    QTest::newRow("no candidate: the model is left, the rest written")
        << QStringList{"Turb.TurbModel=4", "Turb.HybridModel=3", "Turb.TurbOrder=2"}
        << rows({"#   Turbulence Model: sst.xyz compressibility.correction mlc sg.delta.max fk.fay"})
        << QStringList{"Turb.TurbModel=4", "Turb.HybridModel=3", "Turb.TurbOrder=2", "Turb.CompressCorrection=true",
                       "Turb.MixLayerCorrection=true", "Turb.SGSLength=0", "Turb.FkMethod=2"};
    // The comparison is case-sensitive: "SST" is not "sst", and the stored 4 stays.
    QTest::newRow("the model token is compared whole")
        << QStringList{"Turb.TurbModel=4"} << rows({"#   Turbulence Model: SST"}) << QStringList{"Turb.TurbModel=4"};
    // "mlc.x" does not switch the correction on; the row for the unknown model above shows the
    // accepted form, "mlc" between blanks.
    QTest::newRow("mlc must be a word of its own")
        << none << rows({"#   Turbulence Model: sa mlc.x"}) << QStringList{"Turb.MixLayerCorrection=absent"};
    // Two length words on one line give a single value, 4. The reader's own list settles which one
    // counts, not the line.
    QTest::newRow("sub-grid length: the order list decides")
        << none << rows({"#   Turbulence Model: sst.ddes sg.delta.volume sg.delta.sla"})
        << QStringList{"Turb.SGSLength=4"};
    // The number is the word after "fk.const". The method 0 is stored as a value of its own,
    // because 0 is not the default here.
    QTest::newRow("Fk const with its value")
        << none << rows({"#   Turbulence Model: sst.pans fk.const 0.5"})
        << QStringList{"Turb.FkMethod=0", "Turb.FkValue=0.5", "Turb.HybridModel=4"};
    // The trailing "x" spoils the value but not the keyword: the method becomes 0 while the stored
    // 0.4 stays.
    QTest::newRow("Fk value followed by a word is left")
        << QStringList{"Turb.FkValue=0.4"} << rows({"#   Turbulence Model: sst.pans fk.const 0.5 x"})
        << QStringList{"Turb.FkMethod=0", "Turb.FkValue=0.4"};
    // "fk.gah" is the default method, so it shows as a removed key; a stored 2 would otherwise
    // outlive it.
    QTest::newRow("Fk gah at its default")
        << QStringList{"Turb.FkMethod=2"} << rows({"#   Turbulence Model: sst.pans fk.gah"})
        << QStringList{"Turb.FkMethod=absent"};
    QTest::newRow("Fk value of 1e400 is left")
        << QStringList{"Turb.FkValue=0.4"} << rows({"#   Turbulence Model: sst.pans fk.const 1e400"})
        << QStringList{"Turb.FkValue=0.4"};

    // Hybrid shield and blend.
    QTest::newRow("shield: no number before the semicolon")
        << QStringList{"Turb.GISShield=2", "Turb.GISWallDistanceValue=0.7"}
        << rows({"#   Hybrid Shield: none ; central.upwind"})
        << QStringList{"Turb.GISShield=2", "Turb.GISWallDistanceValue=0.7", "Turb.GISWallDistanceShield=absent"};
    // A readable number switches the flag on and is stored as the value. The keyword after the
    // semicolon is read separately and gives 2.
    QTest::newRow("shield: number, flag and keyword")
        << none << rows({"#   Hybrid Shield: 0.5 ; subgrid.scale.filter"})
        << QStringList{"Turb.GISWallDistanceShield=true", "Turb.GISWallDistanceValue=0.5", "Turb.GISShield=2"};
    // The number and the keyword are independent: with no second part the value is updated and the
    // shield 2 is kept.
    QTest::newRow("shield: without a keyword the shield is left")
        << QStringList{"Turb.GISShield=2"} << rows({"#   Hybrid Shield: 0.5"})
        << QStringList{"Turb.GISWallDistanceValue=0.5", "Turb.GISShield=2"};
    // "2nd" is the default central order and removes the stored 1, whereas "4th" in the next row
    // stores 1. The sigma comes from the part after the semicolon.
    QTest::newRow("blend ducros.2nd with sigma")
        << QStringList{"Numerical.HybridCentralOrder=1"} << rows({"#   Hybrid Blend: ducros.2nd ; sigma_0: 0.3"})
        << QStringList{"Numerical.HybridBlendFunction=2", "Numerical.HybridCentralOrder=absent",
                       "Numerical.HybridSigma0=0.3"};
    QTest::newRow("blend travin.4th")
        << none << rows({"#   Hybrid Blend: travin.4th"})
        << QStringList{"Numerical.HybridBlendFunction=4", "Numerical.HybridCentralOrder=1"};
    // "Ducros" with a capital does not match, so function and order both stay even though "2nd"
    // was readable. The sigma part does not depend on that match.
    QTest::newRow("blend without a match still reads sigma")
        << QStringList{"Numerical.HybridBlendFunction=1", "Numerical.HybridCentralOrder=1"}
        << rows({"#   Hybrid Blend: Ducros.2nd ; sigma_0: 0.2"})
        << QStringList{"Numerical.HybridBlendFunction=1", "Numerical.HybridCentralOrder=1",
                       "Numerical.HybridSigma0=0.2"};
    // inf parses as a number in many readers but is not finite, so the old sigma is kept while the
    // blend function is stored.
    QTest::newRow("blend: sigma of inf is left")
        << QStringList{"Numerical.HybridSigma0=0.2"} << rows({"#   Hybrid Blend: des.2nd ; sigma_0: inf"})
        << QStringList{"Numerical.HybridBlendFunction=1", "Numerical.HybridSigma0=0.2"};

    // Zones.
    QTest::newRow("zone: unknown name and zone from before the import")
        << none
        << rows({"#   Zone: Nowhere ; Hybrid Blend: ducros.2nd ; sigma_0: 0.3",
                 "#   Zone: Old ; Hybrid Blend: ducros.2nd ; sigma_0: 0.3"})
        << QStringList{"Old:1D.HybridBlendFunction=absent", "Old:1D.HybridSigma0=absent",
                       "Z1:1D.HybridBlendFunction=absent", "Numerical.HybridBlendFunction=absent"};
    // A zone stores "none" as an explicit 0, which is different from having no key. The solver's
    // own blend keys must not be touched by zone lines.
    QTest::newRow("zone: blend and sigma")
        << none << rows({"#   Zone: Z1 ; Hybrid Blend: larsson.4th ; sigma_0: 0.2", "#   Zone: Z2 ; Hybrid Blend: none.2nd"})
        << QStringList{"Z1:1D.HybridBlendFunction=3", "Z1:1D.HybridCentralOrder=1", "Z1:1D.HybridSigma0=0.2",
                       "Z2:1D.HybridBlendFunction=0", "Z2:1D.HybridSigma0=absent",
                       "Numerical.HybridBlendFunction=absent", "Numerical.HybridSigma0=absent"};
    // Both zone lines stand before the global one, so the comparison can be made once the section
    // has been read. Z1 has 0.5 and shield 1 like the solver and loses all three keys; Z2 differs
    // with 0.7 and 2 and keeps them.
    QTest::newRow("zone: shield equal to the solver's is removed after the section")
        << QStringList{"Z1:1D.GISWallDistanceShield=false"}
        << rows({"#   Zone: Z1 ; Hybrid Shield: 0.5 ; central.upwind",
                 "#   Zone: Z2 ; Hybrid Shield: 0.7 ; subgrid.scale.filter",
                 "#   Hybrid Shield: 0.5 ; central.upwind"})
        << QStringList{"Z1:1D.GISWallDistanceShield=absent", "Z1:1D.GISWallDistanceValue=absent",
                       "Z1:1D.GISShield=absent", "Z2:1D.GISWallDistanceValue=0.7", "Z2:1D.GISShield=2",
                       "Turb.GISShield=1"};
    // As with the global line, "off" is no number: only the flag goes, and the keyword behind it
    // is not applied, so the shield stays 2 and not 1.
    QTest::newRow("zone: shield without a number keeps the value")
        << QStringList{"Z1:1D.GISWallDistanceValue=0.9", "Z1:1D.GISShield=2", "Z1:1D.GISWallDistanceShield=false"}
        << rows({"#   Zone: Z1 ; Hybrid Shield: off ; central.upwind"})
        << QStringList{"Z1:1D.GISWallDistanceValue=0.9", "Z1:1D.GISShield=2", "Z1:1D.GISWallDistanceShield=absent"};
    // The final comparison runs even without the section. The solver has no shield stored, which
    // counts as 0, so Z1's 0 is redundant and Z2's 1 is not. Old has the same 0 but predates the
    // import.
    QTest::newRow("no section: a zone shield equal to the solver's is removed")
        << QStringList{"Z1:1D.GISShield=0", "Z2:1D.GISShield=1", "Old:1D.GISShield=0"} << noSection
        << QStringList{"Z1:1D.GISShield=absent", "Z2:1D.GISShield=1", "Old:1D.GISShield=0"};
    // The global line gives the solver method 0, length 0 and value 0.5. Z1's method and length
    // agree with that and are not written, so its earlier 2 and 3 stay; its value 0.7 differs and
    // is stored.
    QTest::newRow("zone turbulence: equal Fk method left, length scale, own Fk value")
        << QStringList{"Z1:1D.FkMethod=2", "Z1:1D.SGSLength=3"}
        << rows({"#   Turbulence Model: sst.pans.2nd sg.delta.max fk.const 0.5",
                 "#   Zone: Z1 ; Turbulence Model: sst.pans sg.delta.max gl.delta.max fk.const 0.7"})
        << QStringList{"Z1:1D.FkMethod=2", "Z1:1D.SGSLength=3", "Z1:1D.GridLengthScale=1", "Z1:1D.FkValue=0.7"};
    // A zone line without an Fk keyword removes the zone's method, while the absent "gl" word
    // leaves the stored length scale 0 alone.
    QTest::newRow("zone turbulence: no Fk keyword removes the zone's method")
        << QStringList{"Z2:1D.FkMethod=1", "Z2:1D.GridLengthScale=0"}
        << rows({"#   Turbulence Model: sst.pans fk.gah", "#   Zone: Z2 ; Turbulence Model: sst.pans sg.delta.lsq"})
        << QStringList{"Z2:1D.FkMethod=absent", "Z2:1D.SGSLength=2", "Z2:1D.GridLengthScale=0",
                       "Z2:1D.FkValue=absent"};
    // "gl.delta.max" alone gives 1, as the row for Z1 above shows. With "gl.delta.volume" on the
    // line too the result is 0, although it comes second. The line has no "sg" word, and the
    // stored length 3 is removed.
    QTest::newRow("zone turbulence: the length scale's order list decides")
        << QStringList{"Z1:1D.SGSLength=3"}
        << rows({"#   Zone: Z1 ; Turbulence Model: sst.ddes gl.delta.max gl.delta.volume"})
        << QStringList{"Z1:1D.GridLengthScale=0", "Z1:1D.SGSLength=absent"};
    // Method 0 and value 0.5 are what the solver already holds, so the zone needs neither key.
    QTest::newRow("zone turbulence: an Fk value equal to the solver's is not kept")
        << QStringList{"Turb.FkMethod=0", "Turb.FkValue=0.5"}
        << rows({"#   Zone: Z1 ; Turbulence Model: sst.pans fk.const 0.5"})
        << QStringList{"Z1:1D.FkMethod=absent", "Z1:1D.FkValue=absent"};
    QTest::newRow("zone turbulence: an unreadable Fk value is not kept")
        << QStringList{"Turb.FkMethod=0"} << rows({"#   Zone: Z1 ; Turbulence Model: sst.pans fk.const nan"})
        << QStringList{"Z1:1D.FkValue=absent"};
    // Fk methods are compared while the zone line is read, unlike the shields. At that moment the
    // solver has 0, so the zone's 1 is stored; the global line then brings the solver to the same
    // method, and the zone's key stays.
    QTest::newRow("zone turbulence: a later global line changes no decision")
        << QStringList{"Turb.FkMethod=0"}
        << rows({"#   Zone: Z1 ; Turbulence Model: sst.pans fk.gah", "#   Turbulence Model: sst.pans fk.gah"})
        << QStringList{"Z1:1D.FkMethod=1", "Turb.FkMethod=absent"};
    // The zone's 2 goes to the zone record alone, and the solver keeps its 0.
    QTest::newRow("zone turbulence: the solver's sub-grid length is not touched")
        << QStringList{"Turb.SGSLength=0"} << rows({"#   Zone: Z1 ; Turbulence Model: sst.ddes sg.delta.lsq"})
        << QStringList{"Turb.SGSLength=0", "Z1:1D.SGSLength=2"};
}

// Stores the row's earlier state, builds an echo around its section lines, runs the reader
// directly and compares the listed keys.
void TestEchoEquationSet::values()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, section);
    QFETCH(QStringList, after);

    const auto target = [this](const QString &name, QString *key) { return Target(name, key); };
    // Has to come before the reader runs. QVERIFY leaves the function on failure, so a row whose
    // starting state could not be stored does not go on to a misleading comparison.
    QVERIFY(EchoRecordRows::StoreEntries(before, target, EquationSetKeyType));
    QStringList echo{QStringLiteral("# Execution H-hour: 1")};
    // The lines after the end marker are added along with the section. A reader that ran past the
    // marker would take the gamma 1.1 and the inviscid set, and rows expecting a kept gamma of 1.3
    // would fail.
    if (!section.isEmpty()) {
        echo.append(kEquationSetTitle);
        for (const QString &line : section) {
            // Skips the empty string that rows() uses for a section without content.
            if (!line.isEmpty())
                echo.append(line);
        }
        // What follows the end marker is no part of the section.
        echo.append({kEquationSetEnd, QStringLiteral("# Gas Gamma 1.1"), QStringLiteral("# Set: inviscid")});
    }
    m_simulation->SetEchoLines(echo);
    QVERIFY(m_simulation->ReadEquationSetSection());

    // Comparing the list of mismatches with an empty one checks all entries of the row at once,
    // instead of stopping at the first wrong key.
    QCOMPARE(EchoRecordRows::MismatchedEntries(after, target, EquationSetKeyType), QStringList());
}

// Without an installed reader the Execution driver runs this one.
void TestEchoEquationSet::driverRunsTheReader()
{
    // Goes through the Execution driver instead of calling the reader itself, which proves that
    // the two are connected.
    m_simulation->SetEchoLines({QStringLiteral("# Execution H-hour: 1"), kEquationSetTitle,
                                QStringLiteral("#   Gas Constant 290.5"), kEquationSetEnd});
    QVERIFY(m_simulation->ReadExecutionSection());
    QCOMPARE(EquationSetStored(m_simulation->GetSolver(), QStringLiteral("Flow.R")), QStringLiteral("290.5"));
    // The echo has no preconditioning line, so this true can come from nothing but the reader's
    // rule for the missing phrase.
    QCOMPARE(EquationSetStored(m_simulation->GetSolver(), QStringLiteral("Numerical.LowMachPreconditioning")),
             QStringLiteral("true"));
}

// A 10,000-character token in every place a word is read: nothing is
// stored from it.
void TestEchoEquationSet::hugeToken()
{
    // Ten thousand nines followed by "e999" look like a number but overflow a double, so the gamma
    // line must be refused as out of range.
    const QString token(10000, QLatin1Char('9'));
    const QString word(10000, QLatin1Char('s'));
    m_simulation->SetEchoLines({QStringLiteral("# Execution H-hour: 1"), kEquationSetTitle,
                                QStringLiteral("# Gas Gamma ") + token + QStringLiteral("e999"),
                                QStringLiteral("# Set: ") + word, QStringLiteral("# Turbulence Model: ") + word,
                                QStringLiteral("# Hybrid Blend: ") + word + QStringLiteral(" ; sigma_0: ") + word,
                                QStringLiteral("# Zone: ") + word + QStringLiteral(" ; Hybrid Shield: 1"),
                                kEquationSetEnd});
    CSolver &solver = m_simulation->GetSolver();
    // The last argument is the default. 1.3 and 4 differ from their defaults 1.4 and 0, so both
    // are really stored and a wrongful change or removal would show below.
    solver.SetDouble(QStringLiteral("Flow.Gamma"), 1.3, 1.4);
    solver.SetInt64(QStringLiteral("Turb.TurbModel"), 4, 0);
    QVERIFY(m_simulation->ReadEquationSetSection());
    QCOMPARE(EquationSetStored(solver, QStringLiteral("Flow.Gamma")), QStringLiteral("1.3"));
    QCOMPARE(EquationSetStored(solver, QStringLiteral("Turb.TurbModel")), QStringLiteral("4"));
    // The sigma is a word of letters and the blend name matches nothing, so neither key may
    // appear.
    QCOMPARE(EquationSetStored(solver, QStringLiteral("Numerical.HybridSigma0")), QStringLiteral("absent"));
    QCOMPARE(EquationSetStored(solver, QStringLiteral("Numerical.HybridBlendFunction")), QStringLiteral("absent"));
}

// Supplies main(). The class is declared in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(TestEchoEquationSet)
#include "tst_echoequationset.moc"
