/*
 * Holds the option lists for the chimera settings and related choices, plus the weights behind the
 * overlap-minimization presets. Names and keywords of a setting are parallel lists indexed by its
 * number, and order lists give the display sequence of those numbers. An empty entry keeps the
 * positions aligned while supplying no text, which WriteChimeraLines takes as a reason to write no
 * line. The lists are function-local statics created on first use; GetSuitabilityPresetValue is
 * the one function that computes a result from its arguments.
 */
#include "modules/kelvo/model/chimeratables.h"

namespace
{
// The one function the minimization-priority presets weigh.
constexpr qint64 MaxDiagonalFunction = 2;
} // namespace

const QStringList &GetAutoEnclaveNames()
{
    static const QStringList names = {QStringLiteral("None"), QStringLiteral("Match"), QStringLiteral("Differ"),
                                      QStringLiteral("All")};
    return names;
}

const QStringList &GetAutoEnclaveKeywords()
{
    // Empty at both ends for different reasons: "None" writes nothing, while "All" is written by
    // looking up entries 2 and 1 in turn.
    static const QStringList keywords = {QString(), QStringLiteral("auto.enclave.match"),
                                         QStringLiteral("auto.enclave.differ"), QString()};
    return keywords;
}

const QStringList &GetCuttingAlgorithmNames()
{
    static const QStringList names = {QStringLiteral("Global"), QStringLiteral("Front"),
                                      QStringLiteral("Front Tree")};
    return names;
}

const QStringList &GetCuttingAlgorithmKeywords()
{
    // Index 2 is also known to the line writer as kFrontTreeCutting, which adds the leaf size, so
    // the front tree entry must stay there.
    static const QStringList keywords = {QStringLiteral("auto.alg.global"), QStringLiteral("auto.alg.front"),
                                         QStringLiteral("auto.alg.front.tree")};
    return keywords;
}

const QStringList &GetInterpolationNames()
{
    // There is no keyword list: WriteChimeraLines lower-cases these texts, so "Microsphere1" is
    // written as "microsphere1" and a changed label changes the solver input.
    static const QStringList names = {QStringLiteral("Shepard1"), QStringLiteral("Shepard2"),
                                      QStringLiteral("Microsphere1"), QStringLiteral("Microsphere2")};
    return names;
}

const QVector<int> &GetInterpolationOrder()
{
    static const QVector<int> order = {0, 1, 2, 3};
    return order;
}

const QStringList &GetTrilinearNames()
{
    static const QStringList names = {QStringLiteral("None"), QStringLiteral("Trilinear Only"),
                                      QStringLiteral("Trilinear & Logi")};
    return names;
}

const QStringList &GetTrilinearKeywords()
{
    // Kept apart from the names because the words differ: "Trilinear & Logi" is written as
    // "tri.linear.or.logical".
    static const QStringList keywords = {QString(), QStringLiteral("tri.linear"),
                                         QStringLiteral("tri.linear.or.logical")};
    return keywords;
}

const QStringList &GetSurfaceCutNames()
{
    // The empty fifth entry matches the empty keyword at index 4, so that value has a place in all
    // three surface cut lists.
    static const QStringList names = {QStringLiteral("None"), QStringLiteral("Far"), QStringLiteral("Near"),
                                      QStringLiteral("Tight"), QString()};
    return names;
}

const QStringList &GetSurfaceCutKeywords()
{
    // "no" at index 0 is a real word that gets written; only the empty entry at 4 suppresses the
    // line.
    static const QStringList keywords = {QStringLiteral("no"), QStringLiteral("far"), QStringLiteral("near"),
                                         QStringLiteral("tight"), QString()};
    return keywords;
}

const QVector<int> &GetSurfaceCutOrder()
{
    static const QVector<int> order = {0, 1, 2, 3, 4};
    return order;
}

const QStringList &GetSurfacePriorityNames()
{
    // Lower-cased and appended to "auto.force.", so an entry must remain a single word: "Priority"
    // becomes "auto.force.priority".
    static const QStringList names = {QStringLiteral("Distance"), QStringLiteral("Surface"),
                                      QStringLiteral("Index"), QStringLiteral("Priority"),
                                      QStringLiteral("Default")};
    return names;
}

const QVector<int> &GetSurfacePriorityOrder()
{
    static const QVector<int> order = {0, 1, 2, 3, 4};
    return order;
}

const QStringList &GetMinimizationPriorityNames()
{
    // The first five positions also index the weights in GetSuitabilityPresetValue, and 5 is
    // kCustomPriority in the line writer. Reordering these names requires changing both.
    static const QStringList names = {QStringLiteral("Highest"), QStringLiteral("High"),   QStringLiteral("Normal"),
                                      QStringLiteral("Low"),     QStringLiteral("Lowest"), QStringLiteral("Custom"),
                                      QStringLiteral("Default")};
    return names;
}

const QStringList &GetSuitabilityFunctionNames()
{
    static const QStringList names = {QStringLiteral("Wall Distance"), QStringLiteral("Cell Volume"),
                                      QStringLiteral("Max Diagonal"),  QStringLiteral("Min Diagonal"),
                                      QStringLiteral("Live"),          QStringLiteral("Constant")};
    return names;
}

const QStringList &GetSuitabilityFunctionKeywords()
{
    // The position is also the number in the stored key of a custom weight:
    // "Chimera.SuitabilityValue4" belongs to "auto.suitability.live". Reordering would hand stored
    // weights to other functions.
    static const QStringList keywords = {
        QStringLiteral("auto.suitability.distance"), QStringLiteral("auto.suitability.volume"),
        QStringLiteral("auto.suitability.max.diag"), QStringLiteral("auto.suitability.min.diag"),
        QStringLiteral("auto.suitability.live"),     QStringLiteral("auto.suitability.constant")};
    return keywords;
}

// Looks up the weight a preset gives one suitability function. Only index 2, "Max Diagonal", has a
// table; priority 3 with function 2 gives 1.5, and the same priority with function 0 gives 0.0.
double GetSuitabilityPresetValue(qint64 priority, qint64 function)
{
    // Weights of "Max Diagonal" under "Highest" to "Lowest".
    static const double maxDiagonalWeights[] = {0.1, 0.5, 1.0, 1.5, 1e10};
    // Derived from the array, so the range check follows when a weight is added or removed.
    constexpr qint64 presetCount = sizeof(maxDiagonalWeights) / sizeof(maxDiagonalWeights[0]);
    // Tested before the array is indexed. Priorities 5 and 6, "Custom" and "Default", lie past the
    // five presets and give 0.0, as do negative ones.
    if (function != MaxDiagonalFunction || priority < 0 || priority >= presetCount)
        return 0.0;
    return maxDiagonalWeights[priority];
}

const QStringList &GetBCDetectNames()
{
    static const QStringList names = {QStringLiteral("Default"), QStringLiteral("No Slip"),
                                      QStringLiteral("Impermeable"), QStringLiteral("Disable")};
    return names;
}

const QVector<int> &GetBCDetectOrder()
{
    // Shows "Impermeable" before "No Slip", although their stored numbers are 2 and 1.
    static const QVector<int> order = {0, 2, 1, 3};
    return order;
}

// Returns by value, unlike most lists here. Qt shares the data until someone writes to it, so the
// copy is cheap and a caller's changes do not reach the static list.
QStringList GetWallFunctionNames()
{
    static const QStringList names = {QStringLiteral("None"), QStringLiteral("Automatic"), QStringLiteral("Default"),
                                      QStringLiteral("Nichols")};
    return names;
}

QStringList GetWallFunctionKeywords()
{
    // The leading space is part of the two filled entries. "None" and "Default" are both empty, so
    // the keyword alone cannot tell index 0 from index 2.
    static const QStringList keywords = {QString(), QStringLiteral(" automatic.wall.func.incompressible"), QString(),
                                         QStringLiteral(" nichols.wall.func")};
    return keywords;
}

QVector<int> GetWallFunctionOrder()
{
    // Reads Default, Automatic, Nichols, None.
    static const QVector<int> order = {2, 1, 3, 0};
    return order;
}

const QStringList &GetChimeraModeNames()
{
    static const QStringList names = {QStringLiteral("Automatic"), QStringLiteral("Manual"),
                                      QStringLiteral("Default")};
    return names;
}

const QStringList &GetChimeraModeKeywords()
{
    // "Default" has no word, so a caller must expect an empty string at index 2.
    static const QStringList keywords = {QStringLiteral("auto"), QStringLiteral("manual"), QString()};
    return keywords;
}

const QVector<int> &GetChimeraModeOrder()
{
    static const QVector<int> order = {0, 1, 2};
    return order;
}

const QStringList &GetCutoffVariableKeywords()
{
    // Case is part of these words, as in "T" and "cY".
    static const QStringList keywords = {QStringLiteral("p"),  QStringLiteral("T"),  QStringLiteral("r"),
                                         QStringLiteral("pg"), QStringLiteral("pv"), QStringLiteral("cY")};
    return keywords;
}

const QVector<int> &GetCutoffVariableIds()
{
    // Each id equals its own position and covers the same range, 0 to 5, as the six keywords
    // above.
    static const QVector<int> ids = {0, 1, 2, 3, 4, 5};
    return ids;
}
