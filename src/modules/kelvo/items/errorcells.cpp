// The run's error words shown as cell packs: every zone's cells that carry
// one of the shown codes, a pack per zone, code and viewer.

#include "modules/kelvo/kelvosimulation.h"

#include "core/services/memoryitem.h"
#include "frame/simulationmanager.h"
#include "modules/kelvo/model/itemtables.h"
#include "selectables/packselectables.h"
#include "solution/solution.h"
#include "solution/solutionmanager.h"
#include "solution/variables/variablemanager.h"

#include <array>

namespace
{
// Couples an error code with the pack type that shows it; the type also decides the colour and
// whether the pack starts visible.
struct SShownErrorCode
{
    qint64 code;
    qint64 selectableType;
};

// Red codes first and shown at once; yellow and blue ones start hidden.
constexpr qint64 kRedErrorCells = 32768;
constexpr qint64 kYellowErrorCells = 16384;
constexpr qint64 kBlueErrorCells = 65536;
// A row's index also picks its entry in the fields and cells arrays of ReadErrorFile. The 16 must
// match the rows: more rows would not compile, fewer would leave entries with code 0.
constexpr std::array<SShownErrorCode, 16> kShownErrorCodes{{{3, kRedErrorCells},
                                                            {1, kYellowErrorCells},
                                                            {2, kYellowErrorCells},
                                                            {4, kYellowErrorCells},
                                                            {5, kYellowErrorCells},
                                                            {6, kYellowErrorCells},
                                                            {7, kYellowErrorCells},
                                                            {15, kYellowErrorCells},
                                                            {17, kYellowErrorCells},
                                                            {19, kYellowErrorCells},
                                                            {8, kBlueErrorCells},
                                                            {9, kBlueErrorCells},
                                                            {10, kBlueErrorCells},
                                                            {11, kBlueErrorCells},
                                                            {12, kBlueErrorCells},
                                                            {18, kBlueErrorCells}}};

// Any type other than red or yellow comes out blue.
QColor ErrorCellColor(qint64 selectableType)
{
    if (selectableType == kRedErrorCells)
        return QColor(Qt::red);
    return selectableType == kYellowErrorCells ? QColor(Qt::yellow) : QColor(Qt::blue);
}

// Where one code's bits sit in a cell's error word. The default mask 0 matches no word.
struct SErrorField
{
    quint32 mask = 0;
    int shift = 0;
};

std::array<SErrorField, kShownErrorCodes.size()> ShownErrorFields()
{
    std::array<SErrorField, kShownErrorCodes.size()> fields{};
    for (size_t n = 0; n < kShownErrorCodes.size(); ++n) {
        const qint64 code = kShownErrorCodes.at(n).code;
        const qint64 width = GetErrorFlagBitCount(code);
        fields.at(n).shift = static_cast<int>(GetErrorFlagBitOffset(code));
        // Width 2 at offset 12 gives (1 << 2) - 1 = 3, moved up to 0x3000. Shifting a 32-bit value
        // by 32 is undefined, so a full-width field takes its mask directly.
        fields.at(n).mask = width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1u) << fields.at(n).shift;
    }
    return fields;
}
} // namespace

// Goes through the zones one by one, sorts the cells of each by shown code and makes the packs
// before the next zone. Does nothing when the error variable is not found.
void CKelvoSimulation::ReadErrorFile()
{
    const qint64 simulationId = GetSimulationId();
    const qint64 variableId =
        CVariableManager::Instance()->FindVariable(simulationId, QStringLiteral("VORNA.ERR"), 2);
    if (variableId == -1)
        return;
    const QList<qint64> viewers = CSimulationManager::Instance()->GetViewersOfSimulation(simulationId);
    const std::array<SErrorField, kShownErrorCodes.size()> fields = ShownErrorFields();
    std::array<QVector<IVector3D>, kShownErrorCodes.size()> cells;

    QVector<ISolution *> held;
    for (qint64 zoneId : GetItemIdsOfKind(0)) {
        ISolution *solution = CSolutionManager::Instance()->GetSolution(
            variableId, simulationId, zoneId, -1.0, IVector3D(1, 1, 1), IVector3D(32000, 32000, 32000));
        if (!solution)
            continue;
        // Held before the cast, so that a solution of another type is disposed of as well.
        held.append(solution);
        auto *words = dynamic_cast<IStructredSolution *>(solution);
        if (!words)
            continue;
        // The lists are reused, so without this a zone's packs would carry the cells of the zones
        // before it.
        for (QVector<IVector3D> &list : cells)
            list.clear();
        const IVector3D low = words->GetIndexMin();
        const IVector3D high = words->GetIndexMax();
        for (qint64 i = low.x; i <= high.x; ++i) {
            for (qint64 j = low.y; j <= high.y; ++j) {
                for (qint64 k = low.z; k <= high.z; ++k) {
                    // Unsigned, so that a field reaching the top bit shifts down without sign bits
                    // coming in.
                    const auto word = static_cast<quint32>(words->GetIntegerValue(IVector3D(i, j, k)));
                    // Most cells carry no shown flag at all.
                    if ((word & 0xFFFFF000u) == 0)
                        continue;
                    for (size_t n = 0; n < fields.size(); ++n) {
                        // Only the field value 1 counts. With mask 0x3000 and shift 12, the word
                        // 0x1000 gives 1 and is taken; 0x2000 gives 2 and is not. One cell can
                        // enter several lists.
                        if (((word & fields.at(n).mask) >> fields.at(n).shift) == 1u)
                            cells.at(n).append(IVector3D(i, j, k));
                    }
                }
            }
        }
        for (size_t n = 0; n < cells.size(); ++n) {
            if (cells.at(n).isEmpty())
                continue;
            const qint64 type = kShownErrorCodes.at(n).selectableType;
            // Each viewer gets its own pack: codes 3 and 8 in one zone with two viewers make four
            // packs.
            for (qint64 viewerId : viewers) {
                // The selectable manager owns the pack once it registered itself.
                auto *pack = new CCellPackSelectable(type, simulationId, viewerId, zoneId, cells.at(n), -1, QString());
                // Packs are drawn in their wireframe colour; the shade colour
                // keeps the item panel's swatch the same.
                pack->SetShadeColor(ErrorCellColor(type), false);
                pack->SetWireframeColor(ErrorCellColor(type), false);
                pack->SetVisible(type == kRedErrorCells, false);
            }
        }
    }
    // The packs were given cell indices built in the loop, not the solutions, so these can go once
    // all zones are read.
    DisposeAll(held);
}
