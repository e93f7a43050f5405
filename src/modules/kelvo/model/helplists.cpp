/*
 * Stores the help-file lists in one static array indexed first by list and then by slot. The
 * public getters differ only in the list they name and share one checked look-up; SetHelpList
 * writes through the same check, so an index is tested before it reaches the array.
 */
#include "modules/kelvo/model/helplists.h"

#include <array>

namespace
{

// Derived from the last enumerator: a list added after it in HelpList_e must take its place here,
// or IsHelpSlot would reject the new list.
constexpr int HelpListCount = HelpList_OutputParameterFileSuffixes + 1;

using HelpSlots = std::array<QStringList, HelpSlotCount>;

// Every list of every slot; filled by the loaders, read by everyone else.
std::array<HelpSlots, HelpListCount> &HelpListStore()
{
    static std::array<HelpSlots, HelpListCount> store;
    return store;
}

bool IsHelpSlot(HelpList_e list, int slot)
{
    const int listIndex = static_cast<int>(list);
    return listIndex >= 0 && listIndex < HelpListCount && slot >= 0 && slot < HelpSlotCount;
}

const QStringList &HelpListSlot(HelpList_e list, int slot)
{
    // The function returns a reference, so the empty result must outlive the call.
    static const QStringList none;
    if (!IsHelpSlot(list, slot))
        return none;
    return HelpListStore()[static_cast<size_t>(list)][static_cast<size_t>(slot)];
}

} // namespace

const QStringList &GetLogParameterNames(int slot)
{
    return HelpListSlot(HelpList_LogParameterNames, slot);
}

const QStringList &GetLogParameterDescriptions(int slot)
{
    return HelpListSlot(HelpList_LogParameterDescriptions, slot);
}

const QStringList &GetOutputParameterNames(int slot)
{
    return HelpListSlot(HelpList_OutputParameterNames, slot);
}

const QStringList &GetOutputParameterDescriptions(int slot)
{
    return HelpListSlot(HelpList_OutputParameterDescriptions, slot);
}

const QStringList &GetOutputParameterFileSuffixes(int slot)
{
    return HelpListSlot(HelpList_OutputParameterFileSuffixes, slot);
}

bool SetHelpList(HelpList_e list, int slot, const QStringList &entries)
{
    if (!IsHelpSlot(list, slot))
        return false;
    HelpListStore()[static_cast<size_t>(list)][static_cast<size_t>(slot)] = entries;
    return true;
}
