// The zone's blocks of the Kelvo input file: boundary-condition lines over
// faces, ranges, crops and left-handed grids, per-zone options against the
// solver's, restrictions towards other zones, envelopes, load lines and
// transforms, and the settings that stop the file.

#include "../kelvofixture.h"

#include "../model/solverfixture.h"
#include "../model/solverlinesfixture.h"

#include "core/services/preferences.h"
#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/model/componentlists.h"

#include <QtTest>

#include <limits>

namespace
{
using namespace KelvoFixture;

const qint64 kZoneLinesViewer = 93;

// Stores each setting in its own type, always as a stored key.
void StoreZoneLineSettings(CDataPack &record, const QVariantMap &settings)
{
    // The last argument is a default that differs from the value: 300.0 gets 301.0, 0 gets 1, 5
    // gets 0, true gets false and "0.4" gets "0.4x". A setting equal to the program's own default
    // is thereby still stored.
    for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
        const QVariant &value = it.value();
        // QVariant::type() returns QVariant's own enum; the cast lets it be compared with the
        // QMetaType constants.
        switch (static_cast<int>(value.type())) {
        case QMetaType::Double:
            record.SetDouble(it.key(), value.toDouble(), value.toDouble() + 1.0);
            break;
        case QMetaType::LongLong:
        case QMetaType::Int:
            record.SetInt64(it.key(), value.toLongLong(), value.toLongLong() == 0 ? 1 : 0);
            break;
        case QMetaType::Bool:
            record.SetBool(it.key(), value.toBool(), !value.toBool());
            break;
        // Anything else is kept as text, so the "0.4" given for 1D.FkValue is stored as a string
        // and not as a number.
        default:
            record.SetString(it.key(), value.toString(), value.toString() + QLatin1Char('x'));
            break;
        }
    }
}

// Makes a LongLong variant, which StoreZoneLineSettings sends to SetInt64. It also carries values
// beyond 32 bits, such as the 1000000000000 of the multigrid rows.
QVariant ZoneInt(qint64 value)
{
    return QVariant::fromValue(value);
}

// Reads three values starting at the given position: {1, 1, 1, 41, 21, 11} at 3 gives (41, 21,
// 11). Positions past the end count as 0 because QVector::value returns a default there.
IVector3D ZoneTriple(const QVector<qint64> &v, int at = 0)
{
    return IVector3D(v.value(at), v.value(at + 1), v.value(at + 2));
}

// Whether one debug-log line names both.
bool LoggedTogether(const QString &first, const QString &second)
{
    // Both texts must stand in the same line, in either order. These are substring matches, so
    // "1D.SpatialOrder" is also found in a line about "1D.SpatialOrderSubType".
    for (const QString &line : CDebugLogCapture::Lines()) {
        if (line.contains(first) && line.contains(second))
            return true;
    }
    return false;
}

// Collects what a writer puts out and stores its return value. The text is returned even when the
// writer fails, so a test can check what was written before the failure. The result pointer must
// not be null; Block takes care of that for its callers.
QString ZoneText(const std::function<bool(QTextStream &)> &write, bool *result)
{
    QString text;
    QTextStream out(&text);
    *result = write(out);
    // The stream buffers, so without the flush the string could miss its last part.
    out.flush();
    return text;
}
} // namespace

// Drives the zone's text writers one at a time and compares their output exactly, line ends
// included. Most tests store settings on a zone and on the simulation's solver, call a writer
// through Block, and check the text, the returned success and, for bad values, the debug log.
// Settings are stored by raw key, so the tests also fix the key names.
class TestZoneLines : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void bcBlock_data();
    void bcBlock();
    void bcOutsideTablesAreLogged_data();
    void bcOutsideTablesAreLogged();
    void logicalInterpolationPerCrop();
    void composition_data();
    void composition();
    void compositionWithoutSpecies_data();
    void compositionWithoutSpecies();

    void options_data();
    void options();
    void optionOutsideTableIsLogged_data();
    void optionOutsideTableIsLogged();
    void multigridLevelsBoundedByTheBlock_data();
    void multigridLevelsBoundedByTheBlock();
    void bcPriorityOrder();
    void interpolationOrder();
    void restrictionsSkipExcluded();

    void envelope_data();
    void envelope();

    void loadLines_data();
    void loadLines();
    void transformCommands_data();
    void transformCommands();
    void pathPrefix();
    void refusedTexts_data();
    void refusedTexts();
    void controlCharactersInComments();

private:
    // Returns null when the new item is no CZone, because QVERIFY cannot be used in a function
    // that returns a value. The caller checks the pointer.
    CZone *MakeZone(const QString &name, const IVector3D &dims);
    QString Block(const std::function<bool(QTextStream &)> &write, bool *result = nullptr);

    std::unique_ptr<CEnvironment> m_environment;
    // Handed to CShown in init and never deleted here; cleanup clears it after m_shown is gone.
    CTestKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
};

void TestZoneLines::init()
{
    m_environment = std::make_unique<CEnvironment>();
    m_simulation = new CTestKelvoSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kZoneLinesViewer});
    // The first zone is numbered 3001 and the first body 1001. The load lines print these numbers
    // in their comments, and a second crop goes on with 3002.
    QVERIFY(m_simulation->SetItemNumber(CKelvoItem::kZoneKind, 3001));
    QVERIFY(m_simulation->SetItemNumber(CKelvoItem::kBodyKind, 1001));
}

void TestZoneLines::cleanup()
{
    m_shown.reset();
    m_simulation = nullptr;
    m_environment.reset();
    // The preferences are one instance for the whole program. The list pathPrefix stores there
    // would otherwise rewrite grid paths in the tests that follow.
    CPreferences::Instance()->SetStringList(QStringLiteral("KELVO.PrefixTranslationList"), QStringList(),
                                            QStringList());
}

CZone *TestZoneLines::MakeZone(const QString &name, const IVector3D &dims)
{
    const qint64 id = m_simulation->CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
    auto *zone = dynamic_cast<CZone *>(m_simulation->GetItem(id, -1));
    if (zone) {
        zone->SetNamePart(name, 0);
        zone->SetDimensions(dims);
    }
    return zone;
}

// Lets a test leave the result out when it looks at the text alone; the local flag gives ZoneText
// a valid pointer either way.
QString TestZoneLines::Block(const std::function<bool(QTextStream &)> &write, bool *result)
{
    bool written = false;
    const QString text = ZoneText(write, &written);
    if (result)
        *result = written;
    return text;
}

// ------------------------------------------------------------ boundary conditions

void TestZoneLines::bcBlock_data()
{
    QTest::addColumn<bool>("rightHanded");
    // Flat corner lists, three values per crop.
    QTest::addColumn<QVector<qint64>>("cropMinima");
    QTest::addColumn<QVector<qint64>>("cropMaxima");
    // -1 writes the whole zone; otherwise this is the zero-based crop whose block is written, with
    // ranges counted from that crop's own first point.
    QTest::addColumn<qint64>("cropIndex");
    // Faces are numbered 0 to 5 as imin, imax, jmin, jmax, kmin, kmax, before any reversal of I.
    QTest::addColumn<qint64>("face");
    // By the expected texts the rows use 0 for a wall, 1 far field, 2 symmetry, 4 periodic, 5
    // omesh, 6 emesh, 7 intake and 8 for no condition.
    QTest::addColumn<qint64>("type");
    // Read according to the type: on a wall 1 is no-slip and 2 the default that follows the
    // solver; on a far field 0 is riemann and 2 is fixed.
    QTest::addColumn<qint64>("subType");
    QTest::addColumn<QVector<qint64>>("range");
    // bcBlock stores these under "BC.<id>." and the next column under "BC.<id>.Parameter.".
    QTest::addColumn<QVariantMap>("bcKeys");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QVariantMap>("solver");
    QTest::addColumn<QString>("expected");

    // The zone is 41 x 21 x 11; the solver turbulent, no wall function.
    const QVector<qint64> none;
    // The two crops share the plane I = 21, so point 21 of the zone is the last of crop 0 and the
    // first of crop 1.
    const QVector<qint64> iCropsMin = {1, 1, 1, 21, 1, 1};
    const QVector<qint64> iCropsMax = {21, 21, 11, 41, 21, 11};
    const QVector<qint64> kCropsMin = {1, 1, 1, 1, 1, 6};
    const QVector<qint64> kCropsMax = {41, 21, 6, 41, 21, 11};
    const QVector<qint64> whole = {1, 1, 1, 41, 21, 11};
    const QVariantMap noKeys;
    const QVariantMap turbulent = {{"Numerical.EquationSet", ZoneInt(2)}, {"Exec.WallFunction", ZoneInt(0)}};

    // No range is printed when the condition covers its whole face.
    QTest::newRow("wall over the whole face") << true << none << none << qint64(-1) << qint64(2) << qint64(0)
                                              << qint64(2) << whole << noKeys << noKeys << turbulent
                                              << "-bc jmin noslip\n";
    QTest::newRow("wall from I 5") << true << none << none << qint64(-1) << qint64(2) << qint64(0) << qint64(2)
                                   << QVector<qint64>{5, 1, 1, 41, 21, 11} << noKeys << noKeys << turbulent
                                   << "-bc jmin noslip i = 5,41\n";
    QTest::newRow("wall from I 5, left-handed")
        << false << none << none << qint64(-1) << qint64(2) << qint64(0) << qint64(2)
        << QVector<qint64>{5, 1, 1, 41, 21, 11} << noKeys << noKeys << turbulent << "-bc jmin noslip i = 1,37\n";
    QTest::newRow("face 0, left-handed") << false << none << none << qint64(-1) << qint64(0) << qint64(0)
                                         << qint64(2) << whole << noKeys << noKeys << turbulent
                                         << "-bc imax noslip\n";
    QTest::newRow("face 1, left-handed") << false << none << none << qint64(-1) << qint64(1) << qint64(1)
                                         << qint64(0) << whole << noKeys << noKeys << turbulent
                                         << "-bc imin riemann\n";
    QTest::newRow("two in-plane ranges") << true << none << none << qint64(-1) << qint64(0) << qint64(0)
                                         << qint64(2) << QVector<qint64>{1, 3, 1, 41, 10, 4} << noKeys << noKeys
                                         << turbulent << "-bc imin noslip j = 3,10, k = 1,4\n";
    // Crop 0 ends at I = 21 and does not touch the zone's face at I = 41, so it gets no line; crop
    // 1 does.
    QTest::newRow("I-max face, first crop") << true << iCropsMin << iCropsMax << qint64(0) << qint64(1) << qint64(0)
                                            << qint64(2) << whole << noKeys << noKeys << turbulent << "";
    QTest::newRow("I-max face, second crop") << true << iCropsMin << iCropsMax << qint64(1) << qint64(1)
                                             << qint64(0) << qint64(2) << whole << noKeys << noKeys << turbulent
                                             << "-bc imax noslip\n";
    QTest::newRow("I 30-41, first crop") << true << iCropsMin << iCropsMax << qint64(0) << qint64(2) << qint64(0)
                                         << qint64(2) << QVector<qint64>{30, 1, 1, 41, 21, 11} << noKeys << noKeys
                                         << turbulent << "";
    // Crop 1 starts at 21, so 30 becomes 30 - 20 = 10 and 41 becomes 21. Crop 0 in the row before
    // has no point of 30 to 41 and stays empty.
    QTest::newRow("I 30-41, second crop") << true << iCropsMin << iCropsMax << qint64(1) << qint64(2) << qint64(0)
                                          << qint64(2) << QVector<qint64>{30, 1, 1, 41, 21, 11} << noKeys << noKeys
                                          << turbulent << "-bc jmin noslip i = 10,21\n";
    // The range meets crop 1 in the single plane I = 21, which leaves no area on a J face, so no
    // line is written.
    QTest::newRow("I 1-21 ends on the second crop's edge")
        << true << iCropsMin << iCropsMax << qint64(1) << qint64(2) << qint64(0) << qint64(2)
        << QVector<qint64>{1, 1, 1, 21, 21, 11} << noKeys << noKeys << turbulent << "";
    // Periodic ties both ends of K together. With K cut at 6 neither crop holds both ends, so the
    // line is dropped for crop 0 here and for crop 1 in the next row.
    QTest::newRow("periodic, K cut, first crop") << true << kCropsMin << kCropsMax << qint64(0) << qint64(4)
                                                 << qint64(4) << qint64(-1) << whole << noKeys << noKeys << turbulent
                                                 << "";
    QTest::newRow("periodic, K cut, second crop") << true << kCropsMin << kCropsMax << qint64(1) << qint64(4)
                                                  << qint64(4) << qint64(-1) << whole << noKeys << noKeys
                                                  << turbulent << "";
    // Periodic and omesh name a direction, kdim or jdim, in place of one face.
    QTest::newRow("periodic uncut") << true << none << none << qint64(-1) << qint64(4) << qint64(4) << qint64(-1)
                                    << whole << noKeys << noKeys << turbulent << "-bc kdim periodic\n";
    // The condition starts at I 5, yet no range is printed for this type.
    QTest::newRow("omesh") << true << none << none << qint64(-1) << qint64(2) << qint64(5) << qint64(-1)
                           << QVector<qint64>{5, 1, 1, 41, 21, 11} << noKeys << noKeys << turbulent
                           << "-bc jdim omesh\n";
    // UseFlux decides which value is written. Unset, a stored temperature is left out; 0 writes T,
    // as the next row shows.
    QTest::newRow("far field fixed, T without UseFlux")
        << true << none << none << qint64(-1) << qint64(0) << qint64(1) << qint64(2) << whole << noKeys
        << QVariantMap{{"Temperature", 300.0}} << turbulent << "-bc imin fixed\n";
    QTest::newRow("far field fixed, T with UseFlux 0")
        << true << none << none << qint64(-1) << qint64(0) << qint64(1) << qint64(2) << whole << noKeys
        << QVariantMap{{"Temperature", 300.0}, {"UseFlux", 0.0}} << turbulent << "-bc imin fixed\n\tT = 300\n";
    // With UseFlux 1 the flux is written and the stored temperature is passed over.
    QTest::newRow("far field fixed, T with UseFlux 1")
        << true << none << none << qint64(-1) << qint64(0) << qint64(1) << qint64(2) << whole << noKeys
        << QVariantMap{{"Temperature", 300.0}, {"Flux", 1e-5}, {"UseFlux", 1.0}} << turbulent
        << "-bc imin fixed\n\tq = 1e-05\n";
    // An unlisted far-field sub-type gives no line at all, and the writer still reports success.
    QTest::newRow("far field sub-type 11") << true << none << none << qint64(-1) << qint64(0) << qint64(1)
                                           << qint64(11) << whole << noKeys << noKeys << turbulent << "";
    // The mt and ti values are written for a turbulent solver; the laminar row after this one
    // stores the same parameters and gets the bare condition.
    QTest::newRow("far field turbulence values")
        << true << none << none << qint64(-1) << qint64(0) << qint64(1) << qint64(0) << whole << noKeys
        << QVariantMap{{"MuT", 0.5}, {"TurbIntensity", 0.01}} << turbulent << "-bc imin riemann\n\tmt = 0.5\n\tti = 0.01\n";
    QTest::newRow("far field turbulence values, laminar")
        << true << none << none << qint64(-1) << qint64(0) << qint64(1) << qint64(0) << whole << noKeys
        << QVariantMap{{"MuT", 0.5}, {"TurbIntensity", 0.01}}
        << QVariantMap{{"Numerical.EquationSet", ZoneInt(1)}} << "-bc imin riemann\n";
    // A default wall takes its kind from the solver. For equation set 0 with BCDetect 0 it is
    // impermeable, and then none of the stored wall parameters are written.
    QTest::newRow("default wall, inviscid")
        << true << none << none << qint64(-1) << qint64(2) << qint64(0) << qint64(2) << whole << noKeys
        << QVariantMap{{"UseFlux", 2.0}, {"Emissivity", 0.5}, {"RhoQ", 1.0}}
        << QVariantMap{{"Numerical.EquationSet", ZoneInt(0)}, {"Exec.BCDetect", ZoneInt(0)}}
        << "-bc jmin impermeable\n";
    // An explicit no-slip wall stays no-slip for the same equation set, and its parameters come
    // out: UseFlux 2 selects the emissivity as rad.eq, and RhoQ is written beside it as rq.
    QTest::newRow("no-slip wall, inviscid, detect 1")
        << true << none << none << qint64(-1) << qint64(2) << qint64(0) << qint64(1) << whole << noKeys
        << QVariantMap{{"UseFlux", 2.0}, {"Emissivity", 0.5}, {"RhoQ", 1.0}}
        << QVariantMap{{"Numerical.EquationSet", ZoneInt(0)}, {"Exec.BCDetect", ZoneInt(1)}}
        << "-bc jmin noslip\n\trad.eq = 0.5\n\trq = 1\n";
    // BCDetect 2 turns the default wall impermeable even for the turbulent solver, where the first
    // rows give noslip.
    QTest::newRow("default wall, detect impermeable")
        << true << none << none << qint64(-1) << qint64(2) << qint64(0) << qint64(2) << whole << noKeys << noKeys
        << QVariantMap{{"Numerical.EquationSet", ZoneInt(2)}, {"Exec.BCDetect", ZoneInt(2)}}
        << "-bc jmin impermeable\n";
    // IsDistance is stored as a number because it has three states: 1 writes distance, 0 writes
    // not.distance as in the next row, and unset writes neither.
    QTest::newRow("flags") << true << none << none << qint64(-1) << qint64(2) << qint64(0) << qint64(1) << whole
                           << QVariantMap{{"IsForce", false}, {"IsEntity", false}, {"IsDistance", ZoneInt(1)}}
                           << noKeys << turbulent << "-bc jmin noslip not.force not.entity distance\n";
    QTest::newRow("not distance") << true << none << none << qint64(-1) << qint64(2) << qint64(0) << qint64(1)
                                  << whole << QVariantMap{{"IsDistance", ZoneInt(0)}} << noKeys << turbulent
                                  << "-bc jmin noslip not.distance\n";
    // The condition's own value applies although the solver has wall function 0; the next row
    // leaves it unset and gets the solver's 3.
    QTest::newRow("own wall function") << true << none << none << qint64(-1) << qint64(2) << qint64(0) << qint64(1)
                                       << whole << QVariantMap{{"WallFunc", ZoneInt(1)}} << noKeys << turbulent
                                       << "-bc jmin noslip automatic.wall.func.incompressible\n";
    QTest::newRow("solver's wall function")
        << true << none << none << qint64(-1) << qint64(2) << qint64(0) << qint64(1) << whole << noKeys << noKeys
        << QVariantMap{{"Numerical.EquationSet", ZoneInt(2)}, {"Exec.WallFunction", ZoneInt(3)}}
        << "-bc jmin noslip nichols.wall.func\n";
    // A symmetry plane ignores temperature and flux settings left over on the condition.
    QTest::newRow("symmetry has no parameters")
        << true << none << none << qint64(-1) << qint64(3) << qint64(2) << qint64(-1) << whole << noKeys
        << QVariantMap{{"Temperature", 300.0}, {"UseFlux", 0.0}} << turbulent << "-bc jmax symmetry\n";
    QTest::newRow("axis, intake") << true << none << none << qint64(-1) << qint64(5) << qint64(7) << qint64(-1)
                                  << QVector<qint64>{1, 1, 1, 20, 21, 11} << noKeys
                                  << QVariantMap{{"Pressure", 5e6}} << turbulent
                                  << "-bc kmax intake i = 1,20\n\tp = 5e+06\n";
    QTest::newRow("emesh") << true << none << none << qint64(-1) << qint64(0) << qint64(6) << qint64(1) << whole
                           << noKeys << noKeys << turbulent << "-bc imin emesh.k\n";
    QTest::newRow("none") << true << none << none << qint64(-1) << qint64(0) << qint64(8) << qint64(-1) << whole
                          << noKeys << noKeys << turbulent << "";
    // The tolerances and the priority line need an automatic mode in the solver. Priority 1 comes
    // out as auto.force.surface.
    QTest::newRow("surface settings with automatic forces")
        << true << none << none << qint64(-1) << qint64(2) << qint64(0) << qint64(1) << whole << noKeys
        << QVariantMap{{"SurfaceAngleTolerance", 30.0}, {"SurfaceDistanceTolerance", 0.001},
                       {"SurfacePriority", 1.0}}
        << QVariantMap{{"Numerical.EquationSet", ZoneInt(2)}, {"Chimera.AutoForce", true}}
        << "-bc jmin noslip\n\tauto.angle.tolerance.deg 30\n\tauto.length.tolerance 0.001\n"
           "\tauto.force.surface\n";
    // Under automatic logical interpolation alone the stored angle tolerance is left out, while
    // the priority line is still written.
    QTest::newRow("surface settings with automatic logical interpolation")
        << true << none << none << qint64(-1) << qint64(2) << qint64(0) << qint64(1) << whole << noKeys
        << QVariantMap{{"SurfaceAngleTolerance", 30.0}, {"SurfacePriority", 3.0}}
        << QVariantMap{{"Numerical.EquationSet", ZoneInt(2)}, {"Chimera.AutoLogi", true}}
        << "-bc jmin noslip\n\tauto.force.priority\n";
    // Priority 4 stands for the default: no line, and unlike the 5 tested in
    // bcOutsideTablesAreLogged it is a valid value.
    QTest::newRow("surface priority default")
        << true << none << none << qint64(-1) << qint64(2) << qint64(0) << qint64(1) << whole << noKeys
        << QVariantMap{{"SurfacePriority", 4.0}}
        << QVariantMap{{"Numerical.EquationSet", ZoneInt(2)}, {"Chimera.AutoLogi", true}}
        << "-bc jmin noslip\n";
}

// Sets up one condition from the row and writes it alone, without the other zone options around
// it.
void TestZoneLines::bcBlock()
{
    QFETCH(bool, rightHanded);
    QFETCH(QVector<qint64>, cropMinima);
    QFETCH(QVector<qint64>, cropMaxima);
    QFETCH(qint64, cropIndex);
    QFETCH(qint64, face);
    QFETCH(qint64, type);
    QFETCH(qint64, subType);
    QFETCH(QVector<qint64>, range);
    QFETCH(QVariantMap, bcKeys);
    QFETCH(QVariantMap, parameters);
    QFETCH(QVariantMap, solver);
    QFETCH(QString, expected);

    CZone *zone = MakeZone(QStringLiteral("Wing"), IVector3D(41, 21, 11));
    QVERIFY(zone);
    zone->SetBool(QStringLiteral("Grid.IsRHS"), rightHanded, true);
    QVector<IVector3D> minima;
    QVector<IVector3D> maxima;
    // Takes the flat lists three at a time. An empty list makes no crops, and SetCrops must accept
    // that and leave the zone whole.
    for (int n = 0; n + 2 < cropMinima.size(); n += 3) {
        minima.append(ZoneTriple(cropMinima, n));
        maxima.append(ZoneTriple(cropMaxima, n));
    }
    QVERIFY(zone->SetCrops(minima, maxima, QVector<qint64>(minima.size(), -1)));
    // The common values go in first so that the row's solver settings can replace them; the other
    // way round, the wall function 3 of one row would be lost.
    QVERIFY(StoreLineSettings(m_simulation->GetSolver(),
                              {{"Exec.WallFunction", ZoneInt(0)}, {"Numerical.PhysicalModel", ZoneInt(0)}}));
    QVERIFY(StoreLineSettings(m_simulation->GetSolver(), solver));

    const qint64 id = zone->AddBC(int(face), int(type), false);
    // The default passed is one above the value, so that even a sub-type of -1 is stored as a key.
    zone->SetInt64(QStringLiteral("BC.%1.BCSubType").arg(id), subType, subType + 1);
    zone->SetBCRange(id, ZoneTriple(range), ZoneTriple(range, 3));
    QVariantMap prefixed;
    for (auto it = bcKeys.cbegin(); it != bcKeys.cend(); ++it)
        prefixed.insert(QStringLiteral("BC.%1.%2").arg(id).arg(it.key()), it.value());
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        prefixed.insert(QStringLiteral("BC.%1.Parameter.%2").arg(id).arg(it.key()), it.value());
    StoreZoneLineSettings(*zone, prefixed);

    bool written = false;
    const QString text = Block([&](QTextStream &out) { return zone->WriteBCBlock(id, out, cropIndex); }, &written);
    // Success is expected for the rows with empty text too: a condition that does not apply to the
    // block is skipped, not refused.
    QVERIFY(written);
    QCOMPARE(text, expected);
}

void TestZoneLines::bcOutsideTablesAreLogged_data()
{
    QTest::addColumn<qint64>("face");
    QTest::addColumn<qint64>("type");
    QTest::addColumn<qint64>("subType");
    QTest::addColumn<QVariantMap>("keys");
    QTest::addColumn<QString>("expected");
    // Text the log must contain. Empty means that nothing about the Kelvo input file may be
    // logged.
    QTest::addColumn<QString>("loggedKey");

    QTest::newRow("type 9") << qint64(2) << qint64(9) << qint64(-1) << QVariantMap() << "" << "BCType";
    QTest::newRow("wall function 7") << qint64(2) << qint64(0) << qint64(1) << QVariantMap{{"WallFunc", ZoneInt(7)}}
                                     << "" << "WallFunc";
    QTest::newRow("emesh sub-type 2") << qint64(2) << qint64(6) << qint64(2) << QVariantMap() << "" << "BCSubType";
    // A bad priority costs its own line; the condition around it is still written.
    QTest::newRow("surface priority 5") << qint64(2) << qint64(0) << qint64(1)
                                        << QVariantMap{{"Parameter.SurfacePriority", 5.0}} << "-bc jmin noslip\n"
                                        << "SurfacePriority";
    // A far field of no known sub-type is left out without a word.
    QTest::newRow("far field sub-type 11") << qint64(2) << qint64(1) << qint64(11) << QVariantMap() << "" << "";
}

// Values that name no entry in the writer's tables must not stop the file: the writer returns
// true, leaves the text out and logs the key.
void TestZoneLines::bcOutsideTablesAreLogged()
{
    QFETCH(qint64, face);
    QFETCH(qint64, type);
    QFETCH(qint64, subType);
    QFETCH(QVariantMap, keys);
    QFETCH(QString, expected);
    QFETCH(QString, loggedKey);

    CZone *zone = MakeZone(QStringLiteral("Wing"), IVector3D(41, 21, 11));
    QVERIFY(zone);
    CSolver &solver = m_simulation->GetSolver();
    // Automatic forces have to be on, or the surface priority of the fourth row would not be
    // looked at.
    QVERIFY(StoreLineSettings(solver, {{"Numerical.EquationSet", ZoneInt(2)}, {"Chimera.AutoForce", true}}));
    const qint64 id = zone->AddBC(int(face), 0, false);
    // The condition is added as a wall and then given the row's type, 9 in the first row. No range
    // is set, and the expected "-bc jmin noslip" shows that a new condition covers its whole face.
    zone->SetBCType(id, int(type));
    zone->SetInt64(QStringLiteral("BC.%1.BCSubType").arg(id), subType, subType + 1);
    QVariantMap prefixed;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        prefixed.insert(QStringLiteral("BC.%1.%2").arg(id).arg(it.key()), it.value());
    StoreZoneLineSettings(*zone, prefixed);

    // Has to exist before the writer runs, as the checks below read the lines logged during that
    // call.
    CDebugLogCapture log;
    bool written = false;
    const QString text = Block([&](QTextStream &out) { return zone->WriteBCBlock(id, out, -1); }, &written);
    QVERIFY(written);
    QCOMPARE(text, expected);
    const QString logged = CDebugLogCapture::Lines().join(QLatin1Char('\n'));
    if (loggedKey.isEmpty())
        QVERIFY2(!logged.contains(QLatin1String("Kelvo input file")), qPrintable(logged));
    else
        QVERIFY2(logged.contains(loggedKey), qPrintable(logged));
}

// A wall can name a zone to interpolate from. A cropped zone must be named crop by crop, because
// its blocks carry the names Flap_Crop1 and Flap_Crop2 in the file, while an uncropped one goes by
// its plain name.
void TestZoneLines::logicalInterpolationPerCrop()
{
    CZone *wall = MakeZone(QStringLiteral("Wing"), IVector3D(41, 21, 11));
    CZone *cropped = MakeZone(QStringLiteral("Flap"), IVector3D(41, 21, 11));
    CZone *whole = MakeZone(QStringLiteral("Slat"), IVector3D(41, 21, 11));
    QVERIFY(wall && cropped && whole);
    QVERIFY(cropped->SetCrops({IVector3D(1, 1, 1), IVector3D(21, 1, 1)}, {IVector3D(21, 21, 11), IVector3D(41, 21, 11)},
                              {-1, -1}));
    const qint64 toCropped = wall->AddBC(2, 0, false);
    // The zone id is stored as a double like the other parameters, so the writer has to turn it
    // back into an id.
    wall->SetDouble(QStringLiteral("BC.%1.Parameter.LogiInterpZone").arg(toCropped), double(cropped->GetItemId()),
                    999999.0);
    const qint64 toWhole = wall->AddBC(3, 0, false);
    wall->SetDouble(QStringLiteral("BC.%1.Parameter.LogiInterpZone").arg(toWhole), double(whole->GetItemId()),
                    999999.0);
    // No item has the id 4242, so this wall is written without an interpolation line.
    const qint64 toNothing = wall->AddBC(4, 0, false);
    wall->SetDouble(QStringLiteral("BC.%1.Parameter.LogiInterpZone").arg(toNothing), 4242.0, 999999.0);
    // Values no id can be: no line, and no undefined conversion.
    const qint64 huge = wall->AddBC(0, 0, false);
    wall->SetDouble(QStringLiteral("BC.%1.Parameter.LogiInterpZone").arg(huge), 1e300, 999999.0);
    const qint64 notANumber = wall->AddBC(1, 0, false);
    wall->SetDouble(QStringLiteral("BC.%1.Parameter.LogiInterpZone").arg(notANumber),
                    std::numeric_limits<double>::quiet_NaN(), 999999.0);
    // The target is valid here, but the condition is a far field, and the line belongs to walls.
    const qint64 farfield = wall->AddBC(5, 1, false);
    wall->SetDouble(QStringLiteral("BC.%1.Parameter.LogiInterpZone").arg(farfield), double(whole->GetItemId()),
                    999999.0);

    const QString text = Block([&](QTextStream &out) {
        // The text follows the order of this list, not that of the faces, which is why jmin comes
        // first in the expected output.
        for (qint64 id : {toCropped, toWhole, toNothing, huge, notANumber, farfield})
            wall->WriteBCBlock(id, out, -1);
        return true;
    });
    QCOMPARE(text, QStringLiteral("-bc jmin noslip\n"
                                  "\tauto.logical.interpolation.from.zone Flap_Crop1\n"
                                  "\tauto.logical.interpolation.from.zone Flap_Crop2\n"
                                  "-bc jmax noslip\n"
                                  "\tauto.logical.interpolation.from.zone Slat\n"
                                  "-bc kmin noslip\n"
                                  "-bc imin noslip\n"
                                  "-bc imax noslip\n"
                                  "-bc kmax riemann\n"));
}

void TestZoneLines::composition_data()
{
    QTest::addColumn<QStringList>("active");
    QTest::addColumn<QString>("dominant");
    QTest::addColumn<QVariantMap>("fractions");
    QTest::addColumn<QString>("expected");

    // The dominant species comes last with 0, although it was activated first. The fraction 1e-05
    // is expected as the bare name NO, whereas an unset fraction is written as "= 0" in the third
    // row.
    QTest::newRow("two others") << QStringList{"N2", "O2", "NO"} << "N2"
                                << QVariantMap{{"O2", 0.22}, {"NO", 1e-05}}
                                << "\tcomposition = {O2 = 0.22, NO, N2 = 0} composition.end\n";
    QTest::newRow("dominant alone") << QStringList{"N2"} << "N2" << QVariantMap()
                                    << "\tcomposition = {N2 = 0} composition.end\n";
    QTest::newRow("unset fraction is 0") << QStringList{"N2", "O2"} << "N2" << QVariantMap()
                                         << "\tcomposition = {O2 = 0, N2 = 0} composition.end\n";
}

// Species are stored by their index in the component list, so names are turned into indices for
// the active flags, the dominant species and the fractions alike.
void TestZoneLines::composition()
{
    QFETCH(QStringList, active);
    QFETCH(QString, dominant);
    QFETCH(QVariantMap, fractions);
    QFETCH(QString, expected);
    // The list has to be loaded before it is read, or indexOf would find none of the names and
    // return -1.
    QVERIFY(LoadSolverTestSpecies());
    const QStringList &species = GetZultComponents();

    CZone *zone = MakeZone(QStringLiteral("Wing"), IVector3D(41, 21, 11));
    QVERIFY(zone);
    CSolver &solver = m_simulation->GetSolver();
    QVERIFY(StoreLineSettings(solver, {{"Numerical.PhysicalModel", ZoneInt(4)}, {"Numerical.EquationSet", ZoneInt(2)}}));
    // Clears what the solver has active by default, so that the braces hold just the species of
    // the row.
    for (qint64 c : solver.GetSubPackIds(QStringLiteral("Zult.Active")))
        solver.SetComponentActive(c, false);
    for (const QString &name : qAsConst(active))
        solver.SetComponentActive(species.indexOf(name), true);
    solver.SetInt64(QStringLiteral("Zult.DominantComponent"), species.indexOf(dominant), -5);

    const qint64 id = zone->AddBC(2, 0, false);
    zone->SetBool(QStringLiteral("BC.%1.UseComponents").arg(id), true, false);
    // The key is "BCComp.<condition id>.<species index>.Data". The default of -1 keeps a fraction
    // of 0 distinguishable from an unset one.
    for (auto it = fractions.cbegin(); it != fractions.cend(); ++it)
        zone->SetDouble(QStringLiteral("BCComp.%1.%2.Data").arg(id).arg(species.indexOf(it.key())),
                        it.value().toDouble(), -1.0);
    // The stored order of the active species is that of their ids.
    QVERIFY(species.indexOf(QStringLiteral("O2")) < species.indexOf(QStringLiteral("NO")));

    bool written = false;
    const QString text = Block([&](QTextStream &out) { return zone->WriteBCBlock(id, out, -1); }, &written);
    QVERIFY(written);
    QCOMPARE(text, QStringLiteral("-bc jmin noslip\n") + expected);

    // Without the chemistry model the BC has no composition.
    solver.SetInt64(QStringLiteral("Numerical.PhysicalModel"), 0, 7);
    // UseComponents is still set on the condition; the physical model alone decides here.
    QCOMPARE(Block([&](QTextStream &out) { return zone->WriteBCBlock(id, out, -1); }),
             QStringLiteral("-bc jmin noslip\n"));
}

// Each row makes one index unusable: the dominant species is absent or past the end of the list,
// or an active one is past the end.
void TestZoneLines::compositionWithoutSpecies_data()
{
    QTest::addColumn<qint64>("dominant");
    QTest::addColumn<qint64>("active");

    QTest::newRow("no dominant") << qint64(-1) << qint64(1);
    QTest::newRow("dominant past the list") << qint64(100000) << qint64(1);
    QTest::newRow("active past the list") << qint64(0) << qint64(100000);
}

// A composition that cannot name its species stops the zone, unlike an option outside its table,
// which is logged and skipped.
void TestZoneLines::compositionWithoutSpecies()
{
    QFETCH(qint64, dominant);
    QFETCH(qint64, active);
    QVERIFY(LoadSolverTestSpecies());

    CZone *zone = MakeZone(QStringLiteral("Wing"), IVector3D(41, 21, 11));
    QVERIFY(zone);
    CSolver &solver = m_simulation->GetSolver();
    QVERIFY(StoreLineSettings(solver, {{"Numerical.PhysicalModel", ZoneInt(4)}}));
    solver.SetBool(QStringLiteral("Zult.Active.%1.data").arg(active), true, false);
    solver.SetInt64(QStringLiteral("Zult.DominantComponent"), dominant, -5);
    const qint64 id = zone->AddBC(2, 0, false);
    zone->SetBool(QStringLiteral("BC.%1.UseComponents").arg(id), true, false);

    CDebugLogCapture log;
    // Starts as true so that the false checked below can come from the writer alone.
    bool written = true;
    const QString options = Block(
        [&](QTextStream &out) { return zone->WriteZoneOptions(out, {}, -1); }, &written);
    QVERIFY(!written);
    // The condition is refused as a whole: not even its first line may reach the file.
    QVERIFY(!options.contains(QLatin1String("-bc")));
    const QString logged = CDebugLogCapture::Lines().join(QLatin1Char('\n'));
    // The log line must name both the zone and the condition, so that a user can find the setting.
    QVERIFY2(LoggedTogether(QStringLiteral("Wing"), QStringLiteral("BC %1").arg(id)), qPrintable(logged));
}

// ------------------------------------------------------------ options

void TestZoneLines::options_data()
{
    // A zone key is mostly written where it departs from the solver's value. The rows pair the
    // zone's keys with a solver state, so each shows either the difference or the reason for
    // silence.
    QTest::addColumn<QVariantMap>("zone");
    QTest::addColumn<QVariantMap>("solver");
    QTest::addColumn<QString>("expected");

    // A solver that matches a zone without keys.
    const QVariantMap plain = {{"Chimera.Layers", ZoneInt(0)},
                               {"Numerical.MultigridLevel", ZoneInt(1)},
                               {"Numerical.SpatialOrder", ZoneInt(2)},
                               {"Numerical.EquationSet", ZoneInt(2)},
                               {"Turb.HybridModel", ZoneInt(0)},
                               {"Chimera.SurfaceCut", ZoneInt(1)}};
    // Copies the plain settings and lets the row's replace equal keys; the captured map itself is
    // never changed.
    const auto with = [&plain](const QVariantMap &more) {
        QVariantMap map = plain;
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            map.insert(it.key(), it.value());
        return map;
    };
    // Solver settings that a zone without keys of its own must not answer with a line.
    const QVariantMap busySolver = with({{"Exec.DetectTolerance", 1e-6},
                                         {"Exec.BCDetect", ZoneInt(2)},
                                         {"Numerical.SpatialOrder", ZoneInt(5)},
                                         {"Numerical.HybridBlendFunction", ZoneInt(2)},
                                         {"Chimera.AutoOverlap", true},
                                         {"Numerical.TimeMarching", ZoneInt(0)},
                                         {"Chimera.SurfaceCut", ZoneInt(3)}});

    QTest::newRow("no key, solver like the zone") << QVariantMap() << plain << "";
    QTest::newRow("no key, busy solver") << QVariantMap() << busySolver << "";
    // A zone without the key counts as 2 layers and says so when the solver has 3. The solver's 0
    // in the plain settings draws no line.
    QTest::newRow("no key, solver layers 3") << QVariantMap() << with({{"Chimera.Layers", ZoneInt(3)}})
                                             << "-zone chimera layers 2\n";
    // The solver's level is repeated for a zone without a level of its own.
    QTest::newRow("no key, solver multigrid 3") << QVariantMap() << with({{"Numerical.MultigridLevel", ZoneInt(3)}})
                                                << "-zone multigrid 3\n";
    QTest::newRow("detect tolerance") << QVariantMap{{"1D.Tolerance", 1e-5}} << plain
                                      << "-zone detect.tolerance 1e-05\n";
    // Equal values give no line, in contrast to the wall detection below, which is written even
    // when it matches the solver's.
    QTest::newRow("detect tolerance as the solver's")
        << QVariantMap{{"1D.Tolerance", 1e-6}} << with({{"Exec.DetectTolerance", 1e-6}}) << "";
    // One key gives two lines: detection is switched on and the detected wall kind is named. The
    // value 3 switches it off and needs one line.
    QTest::newRow("detect 1") << QVariantMap{{"1D.BCDetect", ZoneInt(1)}} << plain
                              << "-zone detect yes\n-zone bc noslip\n";
    QTest::newRow("detect 2 as the solver's") << QVariantMap{{"1D.BCDetect", ZoneInt(2)}}
                                              << with({{"Exec.BCDetect", ZoneInt(2)}})
                                              << "-zone detect yes\n-zone bc impermeable\n";
    QTest::newRow("detect 3") << QVariantMap{{"1D.BCDetect", ZoneInt(3)}} << plain << "-zone detect no\n";
    QTest::newRow("zone layers 4") << QVariantMap{{"1D.Layers", ZoneInt(4)}} << plain << "-zone chimera layers 4\n";
    // A zone may lower the order but not raise it: 5 over the solver's 2 is dropped, while 0 in
    // the next row is written as 1st.
    QTest::newRow("order mp5 above uw2") << QVariantMap{{"1D.SpatialOrder", ZoneInt(5)}} << plain << "";
    QTest::newRow("order 1st below uw2") << QVariantMap{{"1D.SpatialOrder", ZoneInt(0)}} << plain
                                         << "-zone order 1st\n";
    // The zone sets the sub-type alone, so the order 5 comes from the solver and the line combines
    // both as mp5.prim.
    QTest::newRow("order prim under mp5.char")
        << QVariantMap{{"1D.SpatialOrderSubType", ZoneInt(1)}}
        << with({{"Numerical.SpatialOrder", ZoneInt(5)}, {"Numerical.SpatialOrderSubType", ZoneInt(2)}})
        << "-zone order mp5.prim\n";
    // The reverse case: order 4 is the zone's own and below the solver's 6, and the sub-type 0,
    // cons, is taken from the solver.
    QTest::newRow("order mp4 under weno5") << QVariantMap{{"1D.SpatialOrder", ZoneInt(4)}}
                                           << with({{"Numerical.SpatialOrder", ZoneInt(6)},
                                                    {"Numerical.SpatialOrderSubType", ZoneInt(0)}})
                                           << "-zone order mp4.cons\n";
    QTest::newRow("order 9") << QVariantMap{{"1D.SpatialOrder", ZoneInt(9)}} << plain << "";
    // Function 2 and central order 1 merge into one word, ducros.4th, followed by the sigma.
    QTest::newRow("hybrid ducros 4th") << QVariantMap{{"1D.HybridBlendFunction", ZoneInt(2)},
                                                      {"1D.HybridCentralOrder", ZoneInt(1)},
                                                      {"1D.HybridSigma0", 0.35}}
                                       << plain << "-zone hybrid.central.upwind ducros.4th 0.35\n";
    // With the function set to none the stored sigma is not written; with no function key, as in
    // the next row, the whole line is missing.
    QTest::newRow("hybrid none") << QVariantMap{{"1D.HybridBlendFunction", ZoneInt(0)}, {"1D.HybridSigma0", 0.35}}
                                 << with({{"Numerical.HybridBlendFunction", ZoneInt(1)}})
                                 << "-zone hybrid.central.upwind none\n";
    QTest::newRow("hybrid sigma ignored under Default")
        << QVariantMap{{"1D.HybridSigma0", 0.35}} << plain << "";
    // The line name comes from the solver's turbulence and hybrid models, the values after it from
    // the zone. The laminar row below keeps the models and loses the line.
    QTest::newRow("sst pans suffix")
        << QVariantMap{{"1D.SGSLength", ZoneInt(0)}, {"1D.FkMethod", ZoneInt(0)}, {"1D.FkValue", "0.4"}}
        << with({{"Turb.TurbModel", ZoneInt(2)}, {"Turb.HybridModel", ZoneInt(4)}})
        << "-zone sst.pans sg.delta.max fk.const 0.4\n";
    QTest::newRow("no suffix for a laminar run")
        << QVariantMap{{"1D.SGSLength", ZoneInt(0)}}
        << with({{"Turb.TurbModel", ZoneInt(2)}, {"Turb.HybridModel", ZoneInt(4)}, {"Numerical.EquationSet", ZoneInt(1)}})
        << "";
    QTest::newRow("shield")
        << QVariantMap{{"1D.GISShield", ZoneInt(1)}, {"1D.GISWallDistanceValue", 0.25}}
        << with({{"Turb.TurbModel", ZoneInt(2)}, {"Turb.HybridModel", ZoneInt(2)}})
        << "-zone hybrid.shield 0.25 central.upwind\n";
    QTest::newRow("multigrid damp and coarsening")
        << QVariantMap{{"1D.MultigridLevel", ZoneInt(3)}, {"1D.MultigridCoarse2_1", false},
                       {"1D.MultigridCoarse0_2", false}}
        << with({{"Numerical.MultigridLevel", ZoneInt(4)}, {"Numerical.MultigridDamp", true}})
        << "-zone multigrid 3 damp\n\tlevel 1 do.no.coarse.in.k\n\tlevel 2 do.no.coarse.in.i\n";
    // The zone asks for 5 levels and gets the solver's 2. Its own damp of 0 adds no word.
    QTest::newRow("multigrid not above the solver's")
        << QVariantMap{{"1D.MultigridLevel", ZoneInt(5)}, {"1D.MultigridDamp", ZoneInt(0)}}
        << with({{"Numerical.MultigridLevel", ZoneInt(2)}}) << "-zone multigrid 2\n";
    // The middle permission equals the solver's and is left out; the other two differ and are
    // written.
    QTest::newRow("permissions") << QVariantMap{{"1D.AllowInnerInterp", true}, {"1D.AllowFSInterp", true},
                                                {"1D.DisableInterpolation", true}}
                                 << with({{"Chimera.AllowFSInterp", true}})
                                 << "-zone chimera allow.inner.interpolation\n-zone chimera disable.interpolation\n";
    // A preset is written out as all six weights, not as a name. This needs automatic overlap and
    // a priority other than the solver's; the rows after it take away one or the other.
    QTest::newRow("minimization preset")
        << QVariantMap{{"1D.MinimizationPriority", ZoneInt(0)}}
        << with({{"Chimera.AutoOverlap", true}, {"Chimera.MinimizationPriority", ZoneInt(2)}})
        << "-zone chimera auto.suitability.distance 0\n-zone chimera auto.suitability.volume 0\n"
           "-zone chimera auto.suitability.max.diag 0.1\n-zone chimera auto.suitability.min.diag 0\n"
           "-zone chimera auto.suitability.live 0\n-zone chimera auto.suitability.constant 0\n";
    QTest::newRow("minimization as the solver's")
        << QVariantMap{{"1D.MinimizationPriority", ZoneInt(2)}}
        << with({{"Chimera.AutoOverlap", true}, {"Chimera.MinimizationPriority", ZoneInt(2)}}) << "";
    // The custom priority reads its weights from the zone. The keys count from 0, so
    // SuitabilityValue4 is the fifth line, live; an unset weight is 0 except for max.diag, which
    // is 1.
    QTest::newRow("minimization custom")
        << QVariantMap{{"1D.MinimizationPriority", ZoneInt(5)}, {"1D.SuitabilityValue4", 2.5}}
        << with({{"Chimera.AutoOverlap", true}})
        << "-zone chimera auto.suitability.distance 0\n-zone chimera auto.suitability.volume 0\n"
           "-zone chimera auto.suitability.max.diag 1\n-zone chimera auto.suitability.min.diag 0\n"
           "-zone chimera auto.suitability.live 2.5\n-zone chimera auto.suitability.constant 0\n";
    QTest::newRow("minimization without automatic overlap")
        << QVariantMap{{"1D.MinimizationPriority", ZoneInt(0)}} << plain << "";
    QTest::newRow("cfl factor") << QVariantMap{{"1D.CFLFactor", 0.5}} << plain << "-zone cfl.factor 0.5\n";
    // The factor is dropped for time marching 2, though the same key is written in the row before.
    QTest::newRow("cfl factor, unsteady") << QVariantMap{{"1D.CFLFactor", 0.5}}
                                          << with({{"Numerical.TimeMarching", ZoneInt(2)}}) << "";
    QTest::newRow("not cut by bodies") << QVariantMap{{"1D.CutByBodies", false}} << plain
                                       << "-zone chimera do.not.cut.me.with all.bodies\n";
    QTest::newRow("surface cut") << QVariantMap{{"1D.SurfaceCut", ZoneInt(2)}} << plain
                                 << "-zone chimera surface.cut near\n";
    QTest::newRow("surface cut as the solver's") << QVariantMap{{"1D.SurfaceCut", ZoneInt(1)}} << plain << "";
    // The tolerance is free text and goes into the line as typed, trailing word included. The line
    // order is fixed by the comparison.
    QTest::newRow("chimera mode, tolerance, zonal turbulence")
        << QVariantMap{{"1D.ChimeraMode", ZoneInt(1)}, {"1D.ChimeraTolerance", "1e-4 strict"},
                       {"1D.ZonalTurbulence", ZoneInt(2)}}
        << plain << "-zone chimera manual\n-zone chimera.tolerance 1e-4 strict\n-zone tu baldwin.lomax\n";
    QTest::newRow("zonal turbulence Default") << QVariantMap{{"1D.ZonalTurbulence", ZoneInt(3)}} << plain << "";
}

void TestZoneLines::options()
{
    QFETCH(QVariantMap, zone);
    QFETCH(QVariantMap, solver);
    QFETCH(QString, expected);

    CZone *item = MakeZone(QStringLiteral("Wing"), IVector3D(41, 21, 11));
    QVERIFY(item);
    QVERIFY(StoreLineSettings(m_simulation->GetSolver(), solver));
    StoreZoneLineSettings(*item, zone);
    CDebugLogCapture log;
    bool written = false;
    // An empty exclusion list and crop -1: the whole zone, with no item left out.
    const QString text = Block([&](QTextStream &out) { return item->WriteZoneOptions(out, {}, -1); }, &written);
    QVERIFY(written);
    QCOMPARE(text, expected);
}

// Three of the values belong to tables that are consulted under certain solver settings, which
// optionOutsideTableIsLogged provides.
void TestZoneLines::optionOutsideTableIsLogged_data()
{
    QTest::addColumn<QVariantMap>("zone");
    QTest::addColumn<QString>("key");

    QTest::newRow("spatial order 9") << QVariantMap{{"1D.SpatialOrder", ZoneInt(9)}} << "1D.SpatialOrder";
    QTest::newRow("sub-type 7") << QVariantMap{{"1D.SpatialOrder", ZoneInt(4)}, {"1D.SpatialOrderSubType", ZoneInt(7)}}
                                << "1D.SpatialOrderSubType";
    QTest::newRow("surface cut 8") << QVariantMap{{"1D.SurfaceCut", ZoneInt(8)}} << "1D.SurfaceCut";
    QTest::newRow("minimization priority 9") << QVariantMap{{"1D.MinimizationPriority", ZoneInt(9)}}
                                             << "1D.MinimizationPriority";
}

void TestZoneLines::optionOutsideTableIsLogged()
{
    QFETCH(QVariantMap, zone);
    QFETCH(QString, key);
    CZone *item = MakeZone(QStringLiteral("Wing"), IVector3D(41, 21, 11));
    QVERIFY(item);
    // Chosen to keep the other options silent while the bad value is still looked up: order 5 lets
    // the zone's order 4 with sub-type 7 through, and automatic overlap makes the minimization
    // priority count.
    QVERIFY(StoreLineSettings(m_simulation->GetSolver(), {{"Chimera.Layers", ZoneInt(2)},
                                                          {"Numerical.MultigridLevel", ZoneInt(1)},
                                                          {"Numerical.SpatialOrder", ZoneInt(5)},
                                                          {"Chimera.AutoOverlap", true}}));
    StoreZoneLineSettings(*item, zone);
    CDebugLogCapture log;
    bool written = false;
    const QString text = Block([&](QTextStream &out) { return item->WriteZoneOptions(out, {}, -1); }, &written);
    QVERIFY(written);
    // The bad option leaves no partial line behind, and the zone still counts as written.
    QCOMPARE(text, QString());
    QVERIFY2(LoggedTogether(key, QStringLiteral("names no option")),
             qPrintable(CDebugLogCapture::Lines().join(QLatin1Char('\n'))));
}

void TestZoneLines::multigridLevelsBoundedByTheBlock_data()
{
    QTest::addColumn<IVector3D>("dims");
    QTest::addColumn<qint64>("solverLevel");
    QTest::addColumn<qint64>("zoneLevel");
    QTest::addColumn<qint64>("crop"); // -1: the whole zone, else a crop of 1..9 in I
    QTest::addColumn<QString>("refusedKey"); // empty: written

    // 41 points in I: 40 cells halve five times, six levels.
    QTest::newRow("solver's six levels") << IVector3D(41, 21, 11) << qint64(6) << qint64(0) << qint64(-1) << "";
    // Seven levels need six halvings, that is 64 cells, and there are 40.
    QTest::newRow("solver's seven levels") << IVector3D(41, 21, 11) << qint64(7) << qint64(0) << qint64(-1)
                                           << "Numerical.MultigridLevel";
    QTest::newRow("damaged solver level") << IVector3D(41, 21, 11) << qint64(1000000000000) << qint64(0)
                                          << qint64(-1) << "Numerical.MultigridLevel";
    // The solver's level is the largest possible number, so capping does not bring the zone's
    // 999999999999 down. The refusal must then blame the zone's key and not the solver's.
    QTest::newRow("damaged zone level") << IVector3D(41, 21, 11) << qint64(std::numeric_limits<qint64>::max())
                                        << qint64(999999999999) << qint64(-1) << "1D.MultigridLevel";
    // Two points make one cell, which cannot be halved, so even a second level is too many.
    QTest::newRow("one cell") << IVector3D(2, 2, 2) << qint64(2) << qint64(0) << qint64(-1)
                              << "Numerical.MultigridLevel";
    // The crop of 9 x 5 x 5 points is the block written: 8 cells, four
    // levels, where the whole zone would allow six.
    QTest::newRow("crop's four levels") << IVector3D(41, 5, 5) << qint64(4) << qint64(0) << qint64(0) << "";
    QTest::newRow("crop's five levels") << IVector3D(41, 5, 5) << qint64(5) << qint64(0) << qint64(0)
                                        << "Numerical.MultigridLevel";
}

// A level from a damaged record made the coarsening lines run for ages; a
// level the block's points cannot hold stops the zone with the key named.
void TestZoneLines::multigridLevelsBoundedByTheBlock()
{
    QFETCH(IVector3D, dims);
    QFETCH(qint64, solverLevel);
    QFETCH(qint64, zoneLevel);
    QFETCH(qint64, crop);
    QFETCH(QString, refusedKey);

    CZone *zone = MakeZone(QStringLiteral("Wing"), dims);
    QVERIFY(zone);
    // Cuts the zone at I = 9. Crop 0 has 9 points in I, and crop 1 takes the remaining points from
    // 9 to the end.
    if (crop >= 0) {
        QVERIFY(zone->SetCrops({IVector3D(1, 1, 1), IVector3D(9, 1, 1)}, {IVector3D(9, dims.y, dims.z), dims},
                               {1, 1}));
    }
    QVERIFY(StoreLineSettings(m_simulation->GetSolver(), {{"Chimera.Layers", ZoneInt(0)},
                                                          {"Numerical.MultigridLevel", ZoneInt(solverLevel)},
                                                          {"Numerical.SpatialOrder", ZoneInt(2)},
                                                          {"Numerical.EquationSet", ZoneInt(2)},
                                                          {"Turb.HybridModel", ZoneInt(0)},
                                                          {"Chimera.SurfaceCut", ZoneInt(1)}}));
    // 0 in the table means that the zone has no key and the solver's level applies.
    if (zoneLevel != 0)
        StoreZoneLineSettings(*zone, {{"1D.MultigridLevel", ZoneInt(zoneLevel)}});
    CDebugLogCapture log;
    bool written = false;
    const QString text = Block([&](QTextStream &out) { return zone->WriteZoneOptions(out, {}, crop); }, &written);
    // No accepted row sets a level on the zone, so the solver's level is the one expected in the
    // line.
    if (refusedKey.isEmpty()) {
        QVERIFY(written);
        QCOMPARE(text, QStringLiteral("-zone multigrid %1\n").arg(solverLevel));
        return;
    }
    QVERIFY(!written);
    // The check has to come before the line and its coarsening entries, since running through the
    // levels is what took so long.
    QVERIFY(!text.contains(QLatin1String("multigrid")));
    QVERIFY2(LoggedTogether(refusedKey, QStringLiteral("multigrid levels")),
             qPrintable(CDebugLogCapture::Lines().join(QLatin1Char('\n'))));
}

void TestZoneLines::bcPriorityOrder()
{
    CZone *zone = MakeZone(QStringLiteral("Wing"), IVector3D(41, 21, 11));
    QVERIFY(zone);
    QVERIFY(StoreLineSettings(m_simulation->GetSolver(),
                              {{"Chimera.Layers", ZoneInt(2)}, {"Numerical.MultigridLevel", ZoneInt(1)}}));
    // Faces 0 to 3 name the BCs 1 to 4 in the output.
    const QVector<qint64> priorities = {3, 0, 3, 1};
    // Conditions are added in face order, and the ids 1 to 4 are checked because the order among
    // equal priorities depends on them.
    for (int n = 0; n < priorities.size(); ++n) {
        const qint64 id = zone->AddBC(n, 2, false);
        QCOMPARE(id, qint64(n + 1));
        zone->SetInt64(QStringLiteral("BC.%1.Priority").arg(id), priorities.at(n), -1);
    }
    // Lowest priority first: imax has 0 and jmax 1. imin and jmin share 3 and keep the order of
    // their ids.
    QCOMPARE(Block([&](QTextStream &out) { return zone->WriteZoneOptions(out, {}, -1); }),
             QStringLiteral("-bc imax symmetry\n-bc jmax symmetry\n-bc imin symmetry\n-bc jmin symmetry\n"));
}

// Lists the zones this one must not interpolate from, sorted by the priority stored for them.
void TestZoneLines::interpolationOrder()
{
    CZone *zone = MakeZone(QStringLiteral("Wing"), IVector3D(41, 21, 11));
    CZone *a = MakeZone(QStringLiteral("A"), IVector3D(9, 9, 9));
    CZone *b = MakeZone(QStringLiteral("B"), IVector3D(9, 9, 9));
    CZone *c = MakeZone(QStringLiteral("C"), IVector3D(9, 9, 9));
    CZone *d = MakeZone(QStringLiteral("D"), IVector3D(9, 9, 9));
    QVERIFY(zone && a && b && c && d);
    // A cropped zone takes one entry per crop, both at the place of the zone's single priority.
    QVERIFY(c->SetCrops({IVector3D(1, 1, 1), IVector3D(5, 1, 1)}, {IVector3D(5, 9, 9), IVector3D(9, 9, 9)}, {-1, -1}));
    QVERIFY(StoreLineSettings(m_simulation->GetSolver(),
                              {{"Chimera.Layers", ZoneInt(2)}, {"Numerical.MultigridLevel", ZoneInt(1)}}));
    // Gives the order B with 0, C with 2, then A and D, which tie at 5.
    const QVector<QPair<CZone *, qint64>> entries = {{a, 5}, {b, 0}, {c, 2}, {d, 5}};
    for (const auto &entry : entries)
        zone->SetInt64(QStringLiteral("2D.InterpolationPriority.%1.Data").arg(entry.first->GetItemId()),
                       entry.second, -1);
    // Unset, naming nothing, and naming the zone's own kind of nothing.
    zone->SetInt64(QStringLiteral("2D.InterpolationPriority.%1.Data").arg(4242), 1, -1);

    // In the tie D comes before A, although A was created and stored first; this is the reverse of
    // the rule for equal priorities of boundary conditions. The unknown id 4242 is skipped, and an
    // empty line closes the group.
    QCOMPARE(Block([&](QTextStream &out) { return zone->WriteZoneOptions(out, {}, -1); }),
             QStringLiteral("-zone chiemra do.not.interpolate.from B\n"
                            "-zone chiemra do.not.interpolate.from C_Crop1\n"
                            "-zone chiemra do.not.interpolate.from C_Crop2\n"
                            "-zone chiemra do.not.interpolate.from D\n"
                            "-zone chiemra do.not.interpolate.from A\n"
                            "\n"));
}

// Covers the settings a zone keeps per other item, and how leaving items out of the file changes
// them.
void TestZoneLines::restrictionsSkipExcluded()
{
    CZone *zone = MakeZone(QStringLiteral("Wing"), IVector3D(41, 21, 11));
    CZone *other = MakeZone(QStringLiteral("Flap"), IVector3D(9, 9, 9));
    CZone *left = MakeZone(QStringLiteral("Slat"), IVector3D(9, 9, 9));
    QVERIFY(zone && other && left);
    const qint64 bodyId = m_simulation->CreateItem(CKelvoItem::kBodyKind, -1, false, -1, -1, 0);
    auto *body = dynamic_cast<CKelvoItem *>(m_simulation->GetItem(bodyId, -1));
    QVERIFY(body);
    body->SetNamePart(QStringLiteral("Hull"), 0);
    // The solver's surface cut is set to 1 so that the zone as a whole writes no cut of its own
    // and just the entries towards other items show.
    QVERIFY(StoreLineSettings(m_simulation->GetSolver(), {{"Chimera.Layers", ZoneInt(2)},
                                                          {"Numerical.MultigridLevel", ZoneInt(1)},
                                                          {"Chimera.SurfaceCut", ZoneInt(1)}}));
    zone->SetInt64(QStringLiteral("2D.ExclusiveBodies.%1.Data").arg(bodyId), 1, 0);
    // The key expects bodies. This id belongs to a zone, and the output below has no
    // "do.not.cut.me.with Flap".
    zone->SetInt64(QStringLiteral("2D.ExclusiveBodies.%1.Data").arg(other->GetItemId()), 1, 0);
    zone->SetInt64(QStringLiteral("2D.SurfaceCut.%1.Data").arg(other->GetItemId()), 3, -1);
    zone->SetInt64(QStringLiteral("2D.SurfaceCut.%1.Data").arg(left->GetItemId()), 0, -1);
    // The zone's own cut towards a zone writes nothing.
    zone->SetInt64(QStringLiteral("2D.SurfaceCut.%1.Data").arg(bodyId), 1, -1);

    QCOMPARE(Block([&](QTextStream &out) { return zone->WriteZoneOptions(out, {}, -1); }),
             QStringLiteral("-zone chimera do.not.cut.me.with Hull\n\n"
                            "-zone chimera surface.cut.no Slat\n"
                            "-zone chimera surface.cut.tight Flap\n\n"));
    // Hull and Slat are not in the file, so lines naming them must go. The first group loses its
    // one entry but keeps its closing empty line, hence the newline at the start.
    QCOMPARE(Block([&](QTextStream &out) {
                 return zone->WriteZoneOptions(out, {bodyId, left->GetItemId()}, -1);
             }),
             QStringLiteral("\n-zone chimera surface.cut.tight Flap\n\n"));
}

// ------------------------------------------------------------ envelopes

void TestZoneLines::envelope_data()
{
    // 1 kills the points inside the box, 2 revives them, and 0 makes an envelope against the
    // listed subjects. The expected list has one text for each of the two crops.
    QTest::addColumn<qint64>("usage");
    QTest::addColumn<bool>("rightHanded");
    QTest::addColumn<bool>("withSubjects");
    QTest::addColumn<QStringList>("expected");

    // The envelope runs from I 10 to 20 and the crops meet at 15. Crop 0 gets 10 to 15; in crop 1,
    // zone point 15 is point 1 and zone point 20 is point 6.
    QTest::newRow("kill") << qint64(1) << true << false
                          << QStringList{"-zone chimera kill i = 10,15 , j = 1,20 , k = 1,2\n",
                                         "-zone chimera kill i = 1,6 , j = 1,20 , k = 1,2\n"};
    // Each crop is reversed by its own length. Crop 0 has 15 points, so 10,15 becomes 1,6; crop 1
    // has 16, so 1,6 becomes 11,16.
    QTest::newRow("revive, left-handed") << qint64(2) << false << false
                                         << QStringList{"-zone chimera revive i = 1,6 , j = 1,20 , k = 1,2\n",
                                                        "-zone chimera revive i = 11,16 , j = 1,20 , k = 1,2\n"};
    // An envelope that acts on nobody is left out.
    QTest::newRow("usage 0 without subjects") << qint64(0) << true << false << QStringList{"", ""};
    // This form writes bounds as strict inequalities with the same numbers as the ranges, followed
    // by one subject name per line.
    QTest::newRow("subjects") << qint64(0) << true << true
                              << QStringList{"-zone chimera envelope i > 10 , i < 15 , j > 1 , j < 20 , k > 1 , "
                                             "k < 2\nFlap_Crop1\nFlap_Crop2\nHull\n",
                                             "-zone chimera envelope i > 1 , i < 6 , j > 1 , j < 20 , k > 1 , "
                                             "k < 2\nFlap_Crop1\nFlap_Crop2\nHull\n"};
}

void TestZoneLines::envelope()
{
    QFETCH(qint64, usage);
    QFETCH(bool, rightHanded);
    QFETCH(bool, withSubjects);
    QFETCH(QStringList, expected);

    // 30 points in I cut at 15; one point in K, so K is written 1 to 2.
    CZone *zone = MakeZone(QStringLiteral("Wing"), IVector3D(30, 20, 1));
    CZone *flap = MakeZone(QStringLiteral("Flap"), IVector3D(9, 9, 9));
    QVERIFY(zone && flap);
    zone->SetBool(QStringLiteral("Grid.IsRHS"), rightHanded, true);
    QVERIFY(zone->SetCrops({IVector3D(1, 1, 1), IVector3D(15, 1, 1)}, {IVector3D(15, 20, 1), IVector3D(30, 20, 1)},
                           {-1, -1}));
    QVERIFY(flap->SetCrops({IVector3D(1, 1, 1), IVector3D(5, 1, 1)}, {IVector3D(5, 9, 9), IVector3D(9, 9, 9)}, {-1, -1}));
    const qint64 bodyId = m_simulation->CreateItem(CKelvoItem::kBodyKind, -1, false, -1, -1, 0);
    auto *body = dynamic_cast<CKelvoItem *>(m_simulation->GetItem(bodyId, -1));
    QVERIFY(body);
    body->SetNamePart(QStringLiteral("Hull"), 0);

    const qint64 id = zone->AddEnvelope(IVector3D(10, 1, 1), IVector3D(20, 20, 1), false);
    zone->SetEnvelopeUsage(id, usage);
    // Besides the flap and the body, the list names the zone itself and the unknown id 4242.
    // Neither appears in the expected text.
    if (withSubjects) {
        for (qint64 subject : {flap->GetItemId(), bodyId, zone->GetItemId(), qint64(4242)})
            zone->SetInt64(QStringLiteral("Envelope.%1.SubjectIdList.%2.Data").arg(id).arg(subject), 1, 0);
    }
    for (qint64 crop = 0; crop < 2; ++crop) {
        const QString text = Block([&](QTextStream &out) {
            zone->WriteEnvelopeBlock(id, out, {}, crop);
            return true;
        });
        QCOMPARE(text, expected.at(int(crop)));
    }
    // An excluded subject is not named.
    if (withSubjects) {
        // Leaving out the flap removes both of its crops, while the body stays.
        const QString text = Block([&](QTextStream &out) {
            zone->WriteEnvelopeBlock(id, out, {flap->GetItemId()}, 0);
            return true;
        });
        QVERIFY(!text.contains(QLatin1String("Flap")));
        QVERIFY(text.contains(QLatin1String("Hull")));
    }
}

// ------------------------------------------------------------ load lines

void TestZoneLines::loadLines_data()
{
    // A zone at the top level needs a body made for it in the file; one that already has a body as
    // its parent does not.
    QTest::addColumn<bool>("underBody");
    QTest::addColumn<QVector<qint64>>("cropMinima");
    QTest::addColumn<QVector<qint64>>("cropMaxima");
    // One board per crop, -1 for none. A single board without crops stands for the whole zone.
    QTest::addColumn<QVector<qint64>>("boards");
    QTest::addColumn<QVector<double>>("translation");
    QTest::addColumn<bool>("rightHanded");
    QTest::addColumn<QString>("expected");

    const QVector<qint64> none;
    const QVector<double> still = {0.0, 0.0, 0.0};
    // The space in the path becomes a question mark so that the file name stays one word. File
    // index 0 is written as 1, and 81 x 41 x 21 points make 69741.
    QTest::newRow("top level") << false << none << none << none << still << true
                               << "# Zone: Wing (3001)\n# AutoBody: Wing (1001)\n-body new body_Wing external\n"
                                  "-zone newp3d /data/my?grid.x 1 Wing\n# ZonePointCount: 69741\n";
    QTest::newRow("under a body") << true << none << none << none << still << true
                                  << "# Zone: Wing (3001)\n-zone newp3d /data/my?grid.x 1 Wing\n"
                                     "# ZonePointCount: 69741\n";
    // The crops share one body, now marked multiblock, and take the numbers 3001 and 3002. Both
    // contain the plane I = 41, so each has 41 x 41 x 21 = 35301 points.
    QTest::newRow("two crops at I 41")
        << false << QVector<qint64>{1, 1, 1, 41, 1, 1} << QVector<qint64>{41, 41, 21, 81, 41, 21}
        << QVector<qint64>{-1, -1} << still << true
        << "# Zone: Wing\n# AutoBody: Wing (1001)\n-body new body_Wing external multiblock\n"
           "# Zone: Wing Crop: #1 (3001)\n-zone newp3d /data/my?grid.x 1 Wing_Crop1\n-zone crop 1 41 1 41 1 21\n"
           "# ZonePointCount: 35301\n"
           "# Zone: Wing Crop: #2 (3002)\n-zone newp3d /data/my?grid.x 1 Wing_Crop2\n-zone crop 41 81 1 41 1 21\n"
           "# ZonePointCount: 35301\n";
    // The board line stands between the grid and the crop line, and the crop with -1 has none.
    QTest::newRow("crops under a body, on boards")
        << true << QVector<qint64>{1, 1, 1, 41, 1, 1} << QVector<qint64>{41, 41, 21, 81, 41, 21}
        << QVector<qint64>{3, -1} << still << true
        << "# Zone: Wing\n"
           "# Zone: Wing Crop: #1 (3001)\n-zone newp3d /data/my?grid.x 1 Wing_Crop1\n-zone board 3\n"
           "-zone crop 1 41 1 41 1 21\n# ZonePointCount: 35301\n"
           "# Zone: Wing Crop: #2 (3002)\n-zone newp3d /data/my?grid.x 1 Wing_Crop2\n-zone crop 41 81 1 41 1 21\n"
           "# ZonePointCount: 35301\n";
    // A crop one point thick in K is written as 1 to 2, and the count follows the written range:
    // 41 x 41 x 2 = 3362.
    QTest::newRow("flat K crops")
        << true << QVector<qint64>{1, 1, 1, 41, 1, 1} << QVector<qint64>{41, 41, 1, 81, 41, 1}
        << QVector<qint64>{-1, -1} << still << true
        << "# Zone: Wing\n"
           "# Zone: Wing Crop: #1 (3001)\n-zone newp3d /data/my?grid.x 1 Wing_Crop1\n-zone crop 1 41 1 41 1 2\n"
           "# ZonePointCount: 3362\n"
           "# Zone: Wing Crop: #2 (3002)\n-zone newp3d /data/my?grid.x 1 Wing_Crop2\n-zone crop 41 81 1 41 1 2\n"
           "# ZonePointCount: 3362\n";
    // A left-handed grid ends with cnv.i, which reverses I. It comes after the transform, and the
    // transform comes after the point count.
    QTest::newRow("translated, left-handed")
        << true << none << none << none << QVector<double>{10.0, 0.0, 0.0} << false
        << "# Zone: Wing (3001)\n-zone newp3d /data/my?grid.x 1 Wing\n# ZonePointCount: 69741\n"
           "-zone matrix 1 0 0 0 1 0 0 0 1\n-zone offset 10 0 0\n-zone cnv.i\n";
    // Expected like an uncropped zone, with the plain name and no crop line, plus the board.
    QTest::newRow("board of the whole zone") << true << none << none << QVector<qint64>{7} << still << true
                                              << "# Zone: Wing (3001)\n-zone newp3d /data/my?grid.x 1 Wing\n"
                                                 "-zone board 7\n# ZonePointCount: 69741\n";
}

void TestZoneLines::loadLines()
{
    QFETCH(bool, underBody);
    QFETCH(QVector<qint64>, cropMinima);
    QFETCH(QVector<qint64>, cropMaxima);
    QFETCH(QVector<qint64>, boards);
    QFETCH(QVector<double>, translation);
    QFETCH(bool, rightHanded);
    QFETCH(QString, expected);

    CZone *zone = MakeZone(QStringLiteral("Wing"), IVector3D(81, 41, 21));
    QVERIFY(zone);
    zone->SetGridAbsoluteFileName(QStringLiteral("/data/my grid.x"));
    zone->SetGridFileIndex(0);
    // A new matrix is expected to be the identity. Elements 3, 7 and 11 are the translation, the
    // last column of the row-wise storage.
    DMatrix4x4 transform;
    transform.m[3] = translation.at(0);
    transform.m[7] = translation.at(1);
    transform.m[11] = translation.at(2);
    zone->SetGridTransform(transform);
    zone->SetBool(QStringLiteral("Grid.IsRHS"), rightHanded, true);
    if (underBody) {
        const qint64 bodyId = m_simulation->CreateItem(CKelvoItem::kBodyKind, -1, false, -1, -1, 0);
        zone->SetParent(bodyId, true);
    }
    QVector<IVector3D> minima;
    QVector<IVector3D> maxima;
    for (int n = 0; n + 2 < cropMinima.size(); n += 3) {
        minima.append(ZoneTriple(cropMinima, n));
        maxima.append(ZoneTriple(cropMaxima, n));
    }
    // The boards are passed on when there is one for each crop; otherwise each crop gets -1.
    // SetCrops needs the three lists to match in length.
    QVERIFY(zone->SetCrops(minima, maxima, boards.size() == minima.size() ? boards : QVector<qint64>(minima.size(), -1)));
    // For the whole-zone board the crop list is empty, so the board is stored through a single
    // crop that spans the full 81 x 41 x 21 points.
    if (!boards.isEmpty() && minima.isEmpty())
        QVERIFY(zone->SetCrops({IVector3D(1, 1, 1)}, {IVector3D(81, 41, 21)}, boards));

    bool written = false;
    const QString text = Block(
        [&](QTextStream &out) {
            QVector<qint64> none;
            bool ok = true;
            // A cropped zone goes through WriteInputSection, which writes the shared header and
            // then the crops in turn. An uncropped zone is written directly with crop -1, which
            // keeps its option lines out of the text.
            if (zone->HasCrops()) {
                ok = zone->WriteInputSection(out, none);
            } else {
                ok = zone->WriteZoneCommands(out, -1);
            }
            return ok;
        },
        &written);
    QVERIFY(written);
    QCOMPARE(text, expected);
}

// Matrices are given row by row, with the translation in the fourth column. The rotation and the
// offset become separate lines.
void TestZoneLines::transformCommands_data()
{
    QTest::addColumn<QVector<double>>("matrix");
    QTest::addColumn<QString>("expected");

    QTest::newRow("translation") << QVector<double>{1, 0, 0, 10, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}
                                 << "-zone matrix 1 0 0 0 1 0 0 0 1\n-zone offset 10 0 0\n";
    // Noise of 1e-30 in the rotation is written as a plain 0.
    QTest::newRow("tiny rotation entry") << QVector<double>{1, 1e-30, 0, 10, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}
                                         << "-zone matrix 1 0 0 0 1 0 0 0 1\n-zone offset 10 0 0\n";
    // An offset that comes out as zero in all three directions drops the whole offset line; the
    // matrix line stays.
    QTest::newRow("tiny offset") << QVector<double>{1, 0, 0, 1e-25, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}
                                 << "-zone matrix 1 0 0 0 1 0 0 0 1\n";
    QTest::newRow("near one") << QVector<double>{1.0 + 1e-21, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, -2.5, 0, 0, 0, 1}
                              << "-zone matrix 1 0 0 0 0 -1 0 1 0\n-zone offset 0 0 -2.5\n";
    // Twenty significant digits print the nearest double to 0.1 in full, so the solver reads back
    // the same value.
    QTest::newRow("twenty digits") << QVector<double>{0.1, 0, 0, 0.1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}
                                   << "-zone matrix 0.10000000000000000555 0 0 0 1 0 0 0 1\n"
                                      "-zone offset 0.10000000000000000555 0 0\n";
}

void TestZoneLines::transformCommands()
{
    QFETCH(QVector<double>, matrix);
    QFETCH(QString, expected);
    DMatrix4x4 m;
    for (int i = 0; i < 16; ++i)
        m.m[i] = matrix.at(i);
    QCOMPARE(CZone::GetTransformCommands(m), expected);
}

// Checks the replacement of a path's start for machines that see the grids elsewhere. The body as
// parent keeps the body lines out of the text.
void TestZoneLines::pathPrefix()
{
    CZone *zone = MakeZone(QStringLiteral("Wing"), IVector3D(9, 9, 9));
    QVERIFY(zone);
    zone->SetParent(m_simulation->CreateItem(CKelvoItem::kBodyKind, -1, false, -1, -1, 0), true);
    zone->SetGridAbsoluteFileName(QStringLiteral("/home/me/grids/a b.x"));
    // The pair holds the new start first and the one to replace second: /home/me/grids becomes
    // /scratch/grids.
    CPreferences::Instance()->SetStringList(QStringLiteral("KELVO.PrefixTranslationList"),
                                            {QStringLiteral("/scratch/"), QStringLiteral("/home/me/")}, QStringList());
    const QString text = Block([&](QTextStream &out) { return zone->WriteZoneCommands(out, -1); });
    // No file index was set on this zone, and it is written as 0, where index 0 would be written
    // as 1.
    QVERIFY2(text.contains(QLatin1String("-zone newp3d /scratch/grids/a?b.x 0 Wing\n")), qPrintable(text));

    // A prefix that would break the line stops the zone.
    CPreferences::Instance()->SetStringList(QStringLiteral("KELVO.PrefixTranslationList"),
                                            {QStringLiteral("/x\n-sim run/"), QStringLiteral("/home/me/")},
                                            QStringList());
    bool written = true;
    // The line break inside the new start would split the grid line and begin a command of its
    // own, so nothing at all is written.
    QVERIFY(Block([&](QTextStream &out) { return zone->WriteZoneCommands(out, -1); }, &written).isEmpty());
    QVERIFY(!written);
}

// The values contain a line feed, a carriage return or the Unicode line separator. The last column
// picks the writer that uses the key: the load commands for the grid path, the options for the
// others.
void TestZoneLines::refusedTexts_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("commands");

    QTest::newRow("grid path") << "Grid.AbsoluteFileName" << "/data/a.x\n-sim run /bin/sh" << true;
    QTest::newRow("Fk value") << "1D.FkValue" << "0.4\n-zone cnv.i" << false;
    QTest::newRow("chimera tolerance") << "1D.ChimeraTolerance" << QString("1e-4\r") << false;
    QTest::newRow("chimera tolerance, line separator") << "1D.ChimeraTolerance" << QString(QChar(0x2028)) << false;
}

// Text that would break a line is refused, not altered: the writer returns false, writes nothing
// and logs the zone together with the key.
void TestZoneLines::refusedTexts()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, commands);

    CZone *zone = MakeZone(QStringLiteral("Wing"), IVector3D(9, 9, 9));
    QVERIFY(zone);
    zone->SetString(key, value, QString());
    CDebugLogCapture log;
    bool written = true;
    const QString text = Block(
        [&](QTextStream &out) {
            return commands ? zone->WriteZoneCommands(out, -1) : zone->WriteZoneOptions(out, {}, -1);
        },
        &written);
    QVERIFY(!written);
    QVERIFY(text.isEmpty());
    const QString logged = CDebugLogCapture::Lines().join(QLatin1Char('\n'));
    QVERIFY2(LoggedTogether(QStringLiteral("Wing"), key), qPrintable(logged));

    // The zone entry refuses before any line, cropped or not.
    written = true;
    // The whole section must check its texts before it writes, since a later refusal would leave
    // the zone's header lines in the file.
    QVERIFY(Block([&](QTextStream &out) { return zone->WriteInputSection(out, {}); }, &written).isEmpty());
    QVERIFY(!written);
    QVERIFY(zone->SetCrops({IVector3D(1, 1, 1), IVector3D(5, 1, 1)}, {IVector3D(5, 9, 9), IVector3D(9, 9, 9)}, {-1, -1}));
    // The call before left it false, so without this the check after the cropped attempt would
    // pass whatever the writer returned.
    written = true;
    const QString cropped = Block([&](QTextStream &out) { return zone->WriteInputSection(out, {}); }, &written);
    QVERIFY(!written);
    QVERIFY(cropped.isEmpty());
}

// A line break in the zone's name does not stop the zone. It is replaced by a question mark in the
// comment lines, both for the zone and for the body made from it.
void TestZoneLines::controlCharactersInComments()
{
    CZone *zone = MakeZone(QStringLiteral("Wing\n-zone cnv.i"), IVector3D(9, 9, 9));
    QVERIFY(zone);
    zone->SetGridAbsoluteFileName(QStringLiteral("/data/a.x"));
    const QString text = Block([&](QTextStream &out) { return zone->WriteZoneCommands(out, -1); });
    QVERIFY2(text.startsWith(QLatin1String("# Zone: Wing?-zone cnv.i (3001)\n# AutoBody: Wing?-zone cnv.i (1001)\n")),
             qPrintable(text));
    // If the break had survived, the rest of the name would stand on a line of its own as "-zone
    // cnv.i", which fits none of the starts allowed here.
    for (const QString &line : text.split(QLatin1Char('\n')))
        QVERIFY2(line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1String("-body"))
                     || line.startsWith(QLatin1String("-zone newp3d")),
                 qPrintable(line));
}

QTEST_MAIN(TestZoneLines)
#include "tst_zonelines.moc"
