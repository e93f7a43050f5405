/*
 * Keeps the three species lists in function-local statics, so each is built on first use and
 * start-up order across translation units does not matter. Getters and setters work on the same
 * objects.
 */
#include "modules/kelvo/model/componentlists.h"

namespace
{

QStringList &ZultComponentStore()
{
    static QStringList components;
    return components;
}

QVector<qint64> &MCG5SpeciesStore()
{
    static QVector<qint64> positions;
    return positions;
}

QVector<qint64> &MCG11SpeciesStore()
{
    static QVector<qint64> positions;
    return positions;
}

} // namespace

const QStringList &GetZultComponents()
{
    return ZultComponentStore();
}

const QVector<qint64> &GetMCG5SpeciesComponents()
{
    return MCG5SpeciesStore();
}

const QVector<qint64> &GetMCG11SpeciesComponents()
{
    return MCG11SpeciesStore();
}

void SetZultComponents(const QStringList &components)
{
    ZultComponentStore() = components;
}

// Unlike the names these grow, so loading the same positions twice would hold them twice.
void AppendMCG5SpeciesComponents(const QVector<qint64> &positions)
{
    MCG5SpeciesStore() += positions;
}

void AppendMCG11SpeciesComponents(const QVector<qint64> &positions)
{
    MCG11SpeciesStore() += positions;
}
