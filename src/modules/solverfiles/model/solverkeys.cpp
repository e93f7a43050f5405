/*
 * Builds the rows of a solver's key table and turns a finished table into a lookup from key to
 * default. Each builder sets the type tag together with a QVariant of the matching C++ type, so a
 * row built here cannot have the two disagree.
 */
#include "modules/solverfiles/model/solverkeys.h"

#include "core/geometry.h"

namespace SolverKeys
{

SSolverKey Int(const char *key, qint64 value)
{
    return {QLatin1String(key), SSolverKey::Type_Int, QVariant::fromValue(value)};
}

SSolverKey Double(const char *key, double value)
{
    return {QLatin1String(key), SSolverKey::Type_Double, QVariant(value)};
}

SSolverKey Bool(const char *key, bool value)
{
    return {QLatin1String(key), SSolverKey::Type_Bool, QVariant(value)};
}

SSolverKey String(const char *key, const char *value)
{
    return {QLatin1String(key), SSolverKey::Type_String, QVariant(QString::fromUtf8(value))};
}

SSolverKey NotSetVector(const char *key)
{
    const DVector3D notSet(kNotSetDouble, kNotSetDouble, kNotSetDouble);
    return {QLatin1String(key), SSolverKey::Type_DVector3D, QVariant::fromValue(notSet)};
}

QHash<QString, QVariant> DefaultsByKey(const QVector<SSolverKey> &keys)
{
    QHash<QString, QVariant> byKey;
    // A key listed twice ends up with the default of its last row, since insert replaces the
    // value.
    for (const SSolverKey &entry : keys)
        byKey.insert(entry.key, entry.defaultValue);
    return byKey;
}

} // namespace SolverKeys
