/*
 * Holds the two process-wide pointers through which filters reach their registry and the data
 * sources; both start null, so callers must test what they get.
 */
#include "analysis/filters/datafilterlinks.h"

namespace
{
IDataFilterRegistry *g_dataFilterRegistry = nullptr;
IDataSourceDirectory *g_dataSourceDirectory = nullptr;
} // namespace

void SetDataFilterRegistry(IDataFilterRegistry *registry)
{
    g_dataFilterRegistry = registry;
}

IDataFilterRegistry *GetDataFilterRegistry()
{
    return g_dataFilterRegistry;
}

void SetDataSourceDirectory(IDataSourceDirectory *directory)
{
    g_dataSourceDirectory = directory;
}

IDataSourceDirectory *GetDataSourceDirectory()
{
    return g_dataSourceDirectory;
}
