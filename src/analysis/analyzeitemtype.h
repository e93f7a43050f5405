#pragma once
// The kinds of analysis item, stored as an item's type and in saved items;
// the index into GetAnalyzeItemTypeNames() and GetAnalyzeItemViewKind().

enum AnalyzeItemType_e : int
{
    AnalyzeItem_CustomTable = 0,
    AnalyzeItem_FluxIntegration = 1,
    AnalyzeItem_ForceIntegration = 2,
    AnalyzeItem_ForceDistributionTable = 3,
    AnalyzeItem_Custom2D = 4,
    AnalyzeItem_ForceDistributionChart = 5,
    AnalyzeItem_TimeHistory = 6,
    // Only as the companion of a chart of type 4, 5 or 6.
    AnalyzeItem_WorkTable = 7,
    // An item whose kind's constructor has not set its type yet.
    AnalyzeItem_Unset = 8
};
