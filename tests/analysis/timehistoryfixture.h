/*
 * Fills a CSurfaceBlockFixture with one grid and one set of vertex fields for each entry of the
 * times list, then lays a selectable over the nodes (1,1,1) to (3,3,1) of block 1. Each
 * SHistoryField is a name and a function of step and node; the constructor binds the step, counted
 * from 0, and hands the result over as that time's field. Tests address the values through the
 * variables list and FaceId().
 */
#pragma once
// A transient structured block for the time-history tests: a 3 x 3 x 2 block
// at chosen times, node fields given per step, and a selectable showing its
// k = 1 face, so that a point picked on the face reads real values.

#include "../drawables/surfaceblockfixture.h"
#include "../selectables/selectabledoubles.h"

#include "drawables/surfacedrawable.h"

#include <functional>
#include <memory>

using HistoryFieldFunction = std::function<double(int step, qint64 i, qint64 j, qint64 k)>;

struct SHistoryField
{
    QString name;
    HistoryFieldFunction value;
};

class CHistoryFaceSelectable : public CTestSelectable
{
public:
    CHistoryFaceSelectable(qint64 simulationId, qint64 viewerId)
        : CTestSelectable(1, simulationId, viewerId, 1, true)
    {
    }
    void GetBoundingBoxMin(DVector3D &lower) const override { lower = DVector3D(0, 0, 0); }
    // The box spans the whole block, not just the face: node (3,3,2) lies at (2,2,1).
    void GetBoundingBoxMax(DVector3D &upper) const override { upper = DVector3D(2, 2, 1); }
};

class CHistoryFixture
{
public:
    CHistoryFixture(qint64 viewerId, const QVector<double> &times, const QVector<SHistoryField> &fields)
        : m_block(std::make_unique<CSurfaceBlockFixture>(viewerId))
    {
        const IVector3D dims(3, 3, 2);
        m_block->Simulation()->AddBlockItem(1, dims, QStringLiteral("block"));
        for (int s = 0; s < times.size(); ++s) {
            m_block->Simulation()->AddTimeStep(times.at(s), s + 1);
            m_block->AddGrid(
                1, dims,
                [](qint64 i, qint64 j, qint64 k) { return DVector3D(double(i - 1), double(j - 1), double(k - 1)); },
                0, times.at(s));
            QVector<SBlockField> blockFields;
            for (const SHistoryField &field : fields) {
                const HistoryFieldFunction value = field.value;
                blockFields.append({field.name, VariableLocation_Vertex, false,
                                    [value, s](qint64 i, qint64 j, qint64 k) { return value(s, i, j, k); }});
            }
            // Overwritten at each step, so the ids of the last time remain; they follow the order
            // of the fields list.
            variables = m_block->AddFields(1, dims, blockFields, times.at(s));
        }
        face = std::make_unique<CHistoryFaceSelectable>(m_block->SimulationId(), viewerId);
        face->AddOwnDrawable(new CSurfaceDrawable(m_block->SimulationId(), viewerId, 1, 2, IVector3D(1, 1, 1),
                                                  IVector3D(1, 1, 1), IVector3D(3, 3, 1)));
    }

    qint64 SimulationId() const { return m_block->SimulationId(); }
    CBlockSimulation *Simulation() const { return m_block->Simulation(); }
    qint64 FaceId() const { return face->GetSelectableId(); }

    // Members are destroyed in reverse order of declaration, which would take m_block before face;
    // the reset makes the face go while its simulation still exists.
    ~CHistoryFixture() { face.reset(); }
    CHistoryFixture(const CHistoryFixture &) = delete;
    CHistoryFixture &operator=(const CHistoryFixture &) = delete;

    QVector<qint64> variables;
    std::unique_ptr<CHistoryFaceSelectable> face;

private:
    std::unique_ptr<CSurfaceBlockFixture> m_block;
};
