/*
 * Keeps one species database for the whole process. The loader fills that store in place and the
 * getters return references into it, so a list fetched before the load shows the loaded species
 * afterwards.
 */
#include "modules/dorva/model/dorvaspecies.h"

#include "core/prompt.h"
#include "modules/dorva/model/dorvaresources.h"
#include "modules/solverfiles/model/speciesdatabase.h"

#include <QCoreApplication>

namespace
{

SSpeciesDatabase &DorvaSpeciesStore()
{
    // Built on the first call, so a getter used early finds empty lists, not an unbuilt object.
    static SSpeciesDatabase database;
    return database;
}

} // namespace

const QStringList &GetDorvaSpecies()
{
    return DorvaSpeciesStore().species;
}

const QVector<qint64> &GetDorvaFiveSpeciesPreset()
{
    return DorvaSpeciesStore().fiveSpeciesPreset;
}

const QVector<qint64> &GetDorvaElevenSpeciesPreset()
{
    return DorvaSpeciesStore().elevenSpeciesPreset;
}

void LoadDorvaSpeciesDatabase()
{
    InitializeDorvaModelResources();
    if (!ReadSpeciesDatabase(DorvaResourcePaths::Current().speciesDatabase, &DorvaSpeciesStore()))
        Prompt::Critical(nullptr, QCoreApplication::translate("DorvaModel", "Read Error"),
                         QStringLiteral("Failed to load components"));
}
