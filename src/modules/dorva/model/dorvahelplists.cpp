/*
 * Keeps one process-wide catalogue of help parameters, which LoadDorvaKeywordHelp fills and the
 * log and plot getters hand out by reference. The table getters share one empty list instead.
 */
#include "modules/dorva/model/dorvahelplists.h"

#include "modules/dorva/model/dorvaresources.h"
#include "modules/dorva/model/dorvasections.h"
#include "modules/solverfiles/model/sectionedhelpfile.h"

namespace
{

CSectionedHelpCatalogue &DorvaHelpCatalogue()
{
    // Built on first use, with one slot per section.
    static CSectionedHelpCatalogue catalogue(DorvaSection_Count);
    return catalogue;
}

const QStringList &EmptyDorvaHelpList()
{
    // Static, so the returned reference stays valid.
    static const QStringList empty;
    return empty;
}

} // namespace

const QStringList &GetDorvaLogParameterNames(int section)
{
    return DorvaHelpCatalogue().LogNames(section);
}

const QStringList &GetDorvaLogParameterDescriptions(int section)
{
    return DorvaHelpCatalogue().LogDescriptions(section);
}

const QStringList &GetDorvaPlotParameterNames(int section)
{
    return DorvaHelpCatalogue().PlotNames(section);
}

const QStringList &GetDorvaPlotParameterDescriptions(int section)
{
    return DorvaHelpCatalogue().PlotDescriptions(section);
}

const QStringList &GetDorvaTableParameterNames(int)
{
    return EmptyDorvaHelpList();
}

const QStringList &GetDorvaTableParameterDescriptions(int)
{
    return EmptyDorvaHelpList();
}

void LoadDorvaKeywordHelp()
{
    InitializeDorvaModelResources();
    // Indexed by section number: the loop appends in section order, which has to match the
    // catalogue's numbering.
    QVector<QStringList> headers;
    for (int section = 0; section < DorvaSection_Count; ++section)
        headers.append(GetDorvaSectionKeywords(section));
    DorvaHelpCatalogue().Load(DorvaResourcePaths::Current().keywordHelp, headers);
}
