/*
 * Works out, for each of the 256 corner patterns of a cell, which edges the surface's triangles
 * cross. BuildIsoCaseTable takes a pattern, or its complement when more than four corners are set,
 * tries the corner orders from Symmetries until the result equals a base mask, and renames that
 * base's corners to the pattern's own. The one shared table is filled by the initialiser of
 * g_isoCaseTable, and GetIsoCaseTable only hands out a reference to it.
 */
#include "selectables/iso/isocasetable.h"

#include <array>

namespace {

// Bit c of mask stands for corner c: mask 9 sets corners 0 and 3, and its two triangles cross
// edges 0-1, 0-4, 0-2 and 2-3, 3-7, 1-3.
struct SBaseConfiguration
{
    int mask;
    QVector<qint64> triangles; // corner pairs, six numbers per triangle
};

// The order matters: a case takes the first base that a symmetry maps it onto.
const std::array<SBaseConfiguration, 15> &BaseConfigurations()
{
    static const std::array<SBaseConfiguration, 15> bases{{
        {0, {}},
        {1, {0, 1, 0, 4, 0, 2}},
        {3, {0, 4, 1, 5, 0, 2, 0, 2, 1, 5, 1, 3}},
        {9, {0, 1, 0, 4, 0, 2, 2, 3, 3, 7, 1, 3}},
        {129, {0, 1, 0, 4, 0, 2, 3, 7, 6, 7, 5, 7}},
        {50, {0, 1, 0, 4, 1, 3, 0, 4, 4, 6, 1, 3, 1, 3, 5, 7, 4, 6}},
        {131, {0, 4, 1, 5, 0, 2, 0, 2, 1, 5, 1, 3, 3, 7, 6, 7, 5, 7}},
        {134, {2, 3, 2, 6, 2, 0, 0, 1, 3, 1, 5, 1, 3, 7, 6, 7, 5, 7}},
        {51, {0, 2, 1, 3, 5, 7, 0, 2, 4, 6, 5, 7}},
        {113, {0, 1, 0, 2, 1, 5, 0, 2, 1, 5, 2, 6, 2, 6, 1, 5, 5, 7, 2, 6, 5, 7, 6, 7}},
        {165, {0, 4, 0, 1, 2, 3, 0, 4, 2, 6, 2, 3, 1, 5, 4, 5, 3, 7, 6, 7, 4, 5, 3, 7}},
        {177, {0, 1, 0, 2, 4, 6, 0, 1, 4, 6, 3, 7, 4, 6, 3, 7, 6, 7, 0, 1, 1, 5, 3, 7}},
        {54, {2, 0, 2, 3, 2, 6, 0, 1, 0, 4, 4, 6, 0, 1, 4, 6, 1, 3, 1, 3, 4, 6, 5, 7}},
        {105, {0, 1, 0, 4, 0, 2, 5, 1, 5, 4, 5, 7, 3, 1, 3, 2, 3, 7, 6, 2, 6, 4, 6, 7}},
        {114, {0, 1, 0, 4, 2, 6, 0, 1, 2, 6, 5, 7, 2, 6, 5, 7, 6, 7, 0, 1, 1, 3, 5, 7}},
    }};
    return bases;
}

using CornerOrder = std::array<int, 8>;

// The 48 symmetries in their fixed order: axis permutations, then the
// reflection flags counting up with the first axis slowest.
std::array<CornerOrder, 48> Symmetries()
{
    static const int permutations[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};
    std::array<CornerOrder, 48> symmetries{};
    int s = 0;
    for (const auto &p : permutations) {
        for (int flags = 0; flags < 8; ++flags, ++s) {
            const int reflect[3] = {(flags >> 2) & 1, (flags >> 1) & 1, flags & 1};
            for (int j = 0; j < 8; ++j) {
                int coordinate[3] = {0, 0, 0};
                for (int a = 0; a < 3; ++a)
                    coordinate[p[a]] = reflect[a] ^ ((j >> a) & 1);
                // Element j is the corner that corner j is sent to. With the first permutation and
                // flags 4 only x is reflected, so 0 goes to 1 and 1 to 0.
                symmetries[size_t(s)][size_t(j)] = coordinate[0] + 2 * coordinate[1] + 4 * coordinate[2];
            }
        }
    }
    return symmetries;
}

// Built during static initialisation, destroyed at exit.
const SIsoCaseTable g_isoCaseTable = [] {
    SIsoCaseTable table;
    BuildIsoCaseTable(table);
    // The lists keep their heap storage when the table is returned, so the entryData pointers stay
    // valid.
    return table;
}();

} // namespace

const SIsoCaseTable &GetIsoCaseTable()
{
    return g_isoCaseTable;
}

void BuildIsoCaseTable(SIsoCaseTable &table)
{
    table.entries.clear();
    table.baseConfigurations.clear();
    table.entries.resize(256);
    table.baseConfigurations.resize(256);
    const auto &bases = BaseConfigurations();
    const auto symmetries = Symmetries();
    for (int c = 0; c < 256; ++c) {
        int setCount = 0;
        for (int corner = 0; corner < 8; ++corner)
            setCount += (c >> corner) & 1;
        // Five or more set corners take the triangles of their complement.
        const int corners = setCount >= 5 ? (~c & 0xff) : c;
        bool found = false;
        for (const CornerOrder &order : symmetries) {
            // Bit j is set when the corner that j is sent to is set. Case 2 first matches under
            // the order that swaps x: corner 1 pulls back to corner 0, mask 1, and the triangle
            // 0-1, 0-4, 0-2 becomes 1-0, 1-5, 1-3.
            int pulledBack = 0;
            for (int j = 0; j < 8; ++j)
                if ((corners >> order[size_t(j)]) & 1)
                    pulledBack |= 1 << j;
            // The base masks are distinct, so one order matches at most one base; the earliest
            // matching order decides the triangles.
            for (size_t b = 0; b < bases.size(); ++b) {
                if (bases[b].mask != pulledBack)
                    continue;
                QVector<qint64> &entry = table.entries[c];
                entry.reserve(bases[b].triangles.size());
                for (qint64 n : bases[b].triangles)
                    entry.append(order[size_t(n)]);
                table.baseConfigurations[c] = qint64(b);
                found = true;
                break;
            }
            if (found)
                break;
        }
    }
    // Pointers are taken only once every list is complete, since appending could move its storage.
    table.entryData.clear();
    table.entryCounts.clear();
    table.entryData.resize(256);
    table.entryCounts.resize(256);
    for (int c = 0; c < 256; ++c) {
        table.entryData[c] = table.entries[c].constData();
        table.entryCounts[c] = table.entries[c].size();
    }
}
