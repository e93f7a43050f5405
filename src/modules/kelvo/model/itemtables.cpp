/*
 * Holds the fixed name and keyword tables of boundary conditions, integrators, overlap forcing,
 * overwriting, CFL growth and log scopes, together with the layout of the error flag word. Names
 * and keywords of one setting are parallel lists: the shared index is what links them, so an entry
 * must be added or moved in both. The tables are function-local statics, built on first use.
 * Conversions between a parameter's name and keyword search one list and read the other at the
 * position found.
 */
#include "modules/kelvo/model/itemtables.h"

#include "modules/kelvo/model/optiontable.h"

#include <QVector>

namespace
{

// Positions in GetBCTypeNames and GetBCTypeKeywords; these three are the types that have
// sub-types. Reordering those lists means changing these numbers too.
constexpr qint64 WallBCType = 0;
constexpr qint64 FarfieldBCType = 1;
constexpr qint64 EmeshBCType = 6;

const QStringList &WallSubTypeNames()
{
    static const QStringList names = {QStringLiteral("Impermeable"), QStringLiteral("No Slip"),
                                      QStringLiteral("Default")};
    return names;
}

const QStringList &FarfieldSubTypeNames()
{
    // Parallel to GetFarfieldSubTypeKeywords, which holds the same eleven entries in the same
    // order: entry 8 is "Inlet / Outlet" here and "inout" there.
    static const QStringList names = {
        QStringLiteral("Riemann"),        QStringLiteral("Turkel"),       QStringLiteral("Fixed"),
        QStringLiteral("Extrapolation"),  QStringLiteral("Riemann Inlet"), QStringLiteral("Riemann Outlet"),
        QStringLiteral("Turkel Inlet"),   QStringLiteral("Turkel Outlet"), QStringLiteral("Inlet / Outlet"),
        QStringLiteral("Inlet"),          QStringLiteral("Outlet")};
    return names;
}

// The two sub-types of an Emesh boundary per pair of faces (0 and 1, 2 and
// 3, 4 and 5): the two index directions that lie in the face.
const QVector<QStringList> &EmeshSubTypeNames()
{
    static const QVector<QStringList> names = {
        {QStringLiteral("Emesh.J"), QStringLiteral("Emesh.K")},
        {QStringLiteral("Emesh.K"), QStringLiteral("Emesh.I")},
        {QStringLiteral("Emesh.I"), QStringLiteral("Emesh.J")},
    };
    return names;
}

// Bit positions of the error file's flag word: field i spans from entry i up
// to, not including, entry i + 1.
const QVector<qint64> &ErrorFlagBitPositions()
{
    // The last entry, 31, only closes the field before it, so the 21 positions describe 20 fields,
    // 0 to 19. Field 0 covers bits 0 to 11, and each later field is a single bit, up to bit 30 for
    // field 19.
    static const QVector<qint64> positions = {0,  12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                              22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
    return positions;
}

bool IsErrorFlagField(qint64 field)
{
    // One less than the number of positions, because GetErrorFlagBitCount also reads the entry
    // after the field.
    return field >= 0 && field < ErrorFlagBitPositions().size() - 1;
}

} // namespace

const QStringList &GetFarfieldSubTypeKeywords()
{
    static const QStringList keywords = {
        QStringLiteral("riemann"),       QStringLiteral("turkel"),        QStringLiteral("fixed"),
        QStringLiteral("extrap"),        QStringLiteral("riemann.inlet"), QStringLiteral("riemann.outlet"),
        QStringLiteral("turkel.inlet"),  QStringLiteral("turkel.outlet"), QStringLiteral("inout"),
        QStringLiteral("inlet"),         QStringLiteral("outlet")};
    return keywords;
}

const QStringList &GetBCTypeNames()
{
    static const QStringList names = {
        QStringLiteral("Wall"),    QStringLiteral("Farfield"), QStringLiteral("Symmetry"),
        QStringLiteral("Axis"),    QStringLiteral("Periodic"), QStringLiteral("Omesh"),
        QStringLiteral("Emesh"),   QStringLiteral("Intake"),   QStringLiteral("None")};
    return names;
}

const QStringList &GetBCTypeKeywords()
{
    static const QStringList keywords = {
        QStringLiteral("walls"),    QStringLiteral("far.field"), QStringLiteral("symmetry"),
        QStringLiteral("axis"),     QStringLiteral("periodic"),  QStringLiteral("omesh"),
        QStringLiteral("emesh"),    QStringLiteral("intake"),    QStringLiteral("none")};
    return keywords;
}

// The face matters only for an Emesh boundary. A type without sub-types, and an Emesh boundary
// with a face outside 0 to 5, give an empty list.
QStringList GetBCSubTypeNames(qint64 bcType, qint64 face)
{
    if (bcType == WallBCType)
        return WallSubTypeNames();
    if (bcType == FarfieldBCType)
        return FarfieldSubTypeNames();
    // The lower bound is needed although the division follows: -1 / 2 is 0 in C++, so face -1
    // would otherwise pass for the first pair. Faces 4 and 5 both give 2, the pair "Emesh.I" and
    // "Emesh.J".
    if (bcType == EmeshBCType && face >= 0 && face < 6)
        return EmeshSubTypeNames().at(static_cast<int>(face / 2));
    return QStringList();
}

const QStringList &GetBCParameterNames()
{
    // The order must match GetBCParameterKeywords, since GetBCParameterName and
    // GetBCParameterKeyword translate by position alone.
    static const QStringList names = {
        QStringLiteral("Vx"),           QStringLiteral("Vy"),             QStringLiteral("Vz"),
        QStringLiteral("Temperature"),  QStringLiteral("Pressure"),       QStringLiteral("Flux"),
        QStringLiteral("GasFraction"),  QStringLiteral("VaporFraction"),  QStringLiteral("VibTemperature"),
        QStringLiteral("VibFlux"),      QStringLiteral("TurbIntensity"),  QStringLiteral("MuT"),
        QStringLiteral("RhoQ"),         QStringLiteral("Emissivity")};
    return names;
}

const QStringList &GetBCParameterKeywords()
{
    static const QStringList keywords = {
        QStringLiteral("u"),  QStringLiteral("v"),  QStringLiteral("w"),  QStringLiteral("T"),
        QStringLiteral("p"),  QStringLiteral("q"),  QStringLiteral("pg"), QStringLiteral("vp"),
        QStringLiteral("Tv"), QStringLiteral("qv"), QStringLiteral("ti"), QStringLiteral("mt"),
        QStringLiteral("rq"), QStringLiteral("rad.eq")};
    return keywords;
}

QString GetBCParameterName(const QString &keyword)
{
    // The search is exact and case-sensitive. "pg" is found at 6 and gives "GasFraction"; an
    // unknown keyword makes indexOf return -1, which OptionAt has to treat as outside the table.
    return OptionAt(GetBCParameterNames(), GetBCParameterKeywords().indexOf(keyword));
}

QString GetBCParameterKeyword(const QString &name)
{
    // The reverse way through the same two lists: "VibFlux" is found at 9 and gives "qv".
    return OptionAt(GetBCParameterKeywords(), GetBCParameterNames().indexOf(name));
}

// Returned by value, so a caller may change its list without touching the static one; Qt's
// implicit sharing keeps the copy cheap.
QStringList GetIntegratorTypeNames()
{
    static const QStringList names = {QStringLiteral("Force"), QStringLiteral("Mass Flow"),
                                      QStringLiteral("Heat Flux")};
    return names;
}

QStringList GetIntegratorTypeKeywords()
{
    static const QStringList keywords = {QStringLiteral("force"), QStringLiteral("mass.flow"),
                                         QStringLiteral("heat.flux")};
    return keywords;
}

const QStringList &GetOverlapMethodNames()
{
    static const QStringList names = {QStringLiteral("None"), QStringLiteral("Overlap"), QStringLiteral("Project"),
                                      QStringLiteral("Seek")};
    return names;
}

const QStringList &GetOverlapMethodKeywords()
{
    // Parallel to GetOverlapMethodNames, so "Project" at 2 is written as "force.project".
    static const QStringList keywords = {QStringLiteral("forcing"), QStringLiteral("force.overlap"),
                                         QStringLiteral("force.project"), QStringLiteral("force.seek")};
    return keywords;
}

const QStringList &GetOutputOverwriteKeywords()
{
    static const QStringList keywords = {QStringLiteral("do"), QStringLiteral("do.overwrite"),
                                         QStringLiteral("do.solution"), QStringLiteral("do.all")};
    return keywords;
}

const QStringList &GetCFLGrowthNames()
{
    static const QStringList names = {QStringLiteral("Linear"), QStringLiteral("Exponential"),
                                      QStringLiteral("TanH")};
    return names;
}

QString GetLogScopeKeyword(qint64 scopeId)
{
    // Scope -1 is entry 0, -5 entry 4.
    static const QStringList keywords = {QStringLiteral("global"), QStringLiteral("all.zones"),
                                         QStringLiteral("all.bodies"), QStringLiteral("all.formations"),
                                         QStringLiteral("all.forces")};
    // Scopes of 0 and above have no keyword here and give an empty text. Subtracting from -1
    // cannot overflow for a negative id: even the lowest qint64 maps to the highest one, which is
    // merely outside the table.
    return scopeId < 0 ? OptionAt(keywords, -1 - scopeId) : QString();
}

// The 0 for an unknown field is also the true offset of field 0, so the offset alone does not tell
// the two apart; GetErrorFlagBitCount does, with 0 against 12.
qint64 GetErrorFlagBitOffset(qint64 field)
{
    return IsErrorFlagField(field) ? ErrorFlagBitPositions().at(static_cast<int>(field)) : 0;
}

qint64 GetErrorFlagBitCount(qint64 field)
{
    if (!IsErrorFlagField(field))
        return 0;
    const QVector<qint64> &positions = ErrorFlagBitPositions();
    // The width is the distance to the next position: 12 - 0 gives 12 bits for field 0, and 13 -
    // 12 gives 1 bit for field 1.
    return positions.at(static_cast<int>(field) + 1) - positions.at(static_cast<int>(field));
}
