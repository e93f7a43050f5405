#include "modules/dorva/model/dorvahelplists.h"

#include "modules/dorva/model/dorvaresources.h"
#include "modules/dorva/model/dorvasections.h"
#include "modules/solverfiles/model/sectionedhelpfile.h"

#include <QFile>

namespace
{

QVector<SSectionHelpLists> &DorvaHelpListStore()
{
    static QVector<SSectionHelpLists> lists(DorvaSection_Count);
    return lists;
}

const QStringList &EmptyDorvaHelpList()
{
    static const QStringList empty;
    return empty;
}

bool IsDorvaSection(int section)
{
    return section >= 0 && section < DorvaSection_Count;
}

} // namespace

const QStringList &GetDorvaLogParameterNames(int section)
{
    return IsDorvaSection(section) ? DorvaHelpListStore().at(section).logNames : EmptyDorvaHelpList();
}

const QStringList &GetDorvaLogParameterDescriptions(int section)
{
    return IsDorvaSection(section) ? DorvaHelpListStore().at(section).logDescriptions : EmptyDorvaHelpList();
}

const QStringList &GetDorvaPlotParameterNames(int section)
{
    return IsDorvaSection(section) ? DorvaHelpListStore().at(section).plotNames : EmptyDorvaHelpList();
}

const QStringList &GetDorvaPlotParameterDescriptions(int section)
{
    return IsDorvaSection(section) ? DorvaHelpListStore().at(section).plotDescriptions : EmptyDorvaHelpList();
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
    QFile help(DorvaResourcePaths::Current().keywordHelp);
    if (!help.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QVector<QStringList> headers;
    for (int section = 0; section < DorvaSection_Count; ++section)
        headers.append(GetDorvaSectionKeywords(section));
    AppendSectionedHelp(help, headers, &DorvaHelpListStore());
}
