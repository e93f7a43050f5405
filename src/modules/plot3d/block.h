#pragma once
// CBlock: the item of one structured grid block of a PLOT3D or structured
// CGNS simulation. It names its grid file, shows its six faces and its
// constant-index surfaces in every viewer, keeps their look as bytes and as
// JSON (remapped when the block's size changed), and finds the cell that
// holds a point.

#include "core/item.h"
#include "modules/plot3d/blockpointlocation.h"
#include "modules/plot3d/boundary/boundaryface.h"

#include <QList>
#include <QMutex>
#include <QSet>

#include <memory>

class CHeldBlockGrids;
class CSurfaceSelectable;
class ISimulation;

// Makes the face and constant-index surface selectables of blocks, registered
// with the selectable manager; the module installs it, tests install theirs.
class IBlockSelectableMaker
{
public:
    virtual ~IBlockSelectableMaker() = default;
    virtual CSurfaceSelectable *MakeFace(qint64 simulationId, qint64 viewerId, qint64 itemId, int face) = 0;
    virtual CSurfaceSelectable *MakeSurface(qint64 simulationId, qint64 viewerId, qint64 itemId, int direction,
                                            qint64 position, const IVector3D &lowest, const IVector3D &highest) = 0;
};

class CBlock : public CItem
{
public:
    // What every search answers when no cell holds the point.
    static constexpr qint64 kNotFound = 4294967295LL;
    // Selectable masks of the block's selectables.
    static constexpr qint64 kSurfaceMask = 1;
    static constexpr qint64 kFaceMask = 8;
    static constexpr qint64 kBlockMask = 16;
    static constexpr qint64 kBoundaryMask = 128;

    CBlock();
    // Takes the block's grids and solutions out of their managers.
    ~CBlock() override;

    // Installs the maker (not owned; null removes it); returns the previous one.
    static IBlockSelectableMaker *InstallSelectableMaker(IBlockSelectableMaker *maker);

    // The item bytes, then the grid file name: relative to the simulation
    // file's directory once the simulation has a file, else as stored.
    QByteArray Save() const override;
    // Fills "Grid.RelativeFileName"; false, the block unchanged, when the
    // bytes are cut short or corrupt.
    bool Load(const QByteArray &bytes, double version) override;

    // The "1D" group and name part 0.
    bool LoadExtraData(const CItem *source) override;
    QByteArray SaveExtraData() const override;

    QByteArray SaveDisplayState(qint64 viewerId) const override;
    // False, nothing changed, for viewer -1, bytes cut short or corrupt, a
    // face number no face selectable has or a direction outside 0..2.
    bool LoadDisplayState(const QByteArray &bytes, qint64 viewerId, double version) override;
    QJsonObject ToJson(qint64 viewerId) const override;
    bool FromJson(const QJsonObject &json, qint64 viewerId, double version) override;

    qint64 GetPointCount() const override;
    qint64 GetCellCount() const override;
    // Node counts and the rounded squared distances of the grid's sample
    // points from the first; cached until ClearCachedBytes.
    QByteArray GetGridSignature() override;
    // The signature, then the four reference points rounded down to 1e-9.
    QByteArray GetGridFingerprint();
    void ClearCachedBytes() override;
    void ApplyToTree(const STransform &transform, bool compose) override;
    // Hands the saved placement to the registered grids.
    void PlaceGrid();
    void FlipGridAxis(int axis) override;
    // The main selectable, the six faces (re-placed when they exist) and
    // the boundary surfaces.
    void CreateSelectables(qint64 viewerId) override;

    // Boundary faces: kept in memory only. Every change makes the next
    // CreateBoundarySurfaces build the surfaces again.
    const QList<SBoundaryFace> &GetBoundaryFaces() const { return m_boundaryFaces; }
    // Appends the face unless an equal one is listed; true when appended.
    bool AppendBoundaryFace(const SBoundaryFace &face);
    void SetBoundaryFaces(const QList<SBoundaryFace> &faces);
    // One boundary surface per face in the viewer (-1: every viewer of the
    // simulation), once per viewer until the list changes; the block's
    // earlier boundary surfaces there go first.
    void CreateBoundarySurfaces(qint64 viewerId);

    // Point location over 0-based node indices; a cell is the flat index
    // (k * nj + j) * ni + i of its lowest node.
    // The cell of [i0, i1] x [j0, j1] x [k0, k1] that holds the point, read
    // from the block's grid at time; kNotFound when none does, the grid is
    // missing or the range is not inside the block.
    qint64 FindCellInRange(double x, double y, double z, qint64 i0, qint64 i1, qint64 j0, qint64 j1, qint64 k0,
                           qint64 k1, double time) const;
    // Whether the hexahedron of the eight flat corner indices (i fastest)
    // holds the point, in the grid at time.
    bool IsPointInCell(double x, double y, double z, const qint64 corners[8], double time) const;
    // The hinted cell, its neighbourhood of radius cells, the whole hint
    // block, then every other block in item order; cell receives each
    // search's answer. The block found, or null.
    static CBlock *LocatePoint(ISimulation &simulation, qint64 radius, double x, double y, double z, CBlock *hint,
                               qint64 &cell, double time);
    // The same answers, in the grids' time, for a caller that walks many
    // points: every block's grid is fetched once for the whole run.
    static CBlock *LocatePoint(CHeldBlockGrids &grids, ISimulation &simulation, qint64 radius, double x, double y,
                               double z, CBlock *hint, qint64 &cell);
    // Makes LocatePoint the zone search of the PLOT3D and structured CGNS
    // simulations (modules 1 and 7).
    static void RegisterZoneSearch();

private:
    // The search on the arrays of the block's grid, already held.
    qint64 FindCellIn(double x, double y, double z, const SBlockRange &range, const SBlockCoordinates &coordinates) const;
    // The same for the one-cell range of a hint, the coefficients of a
    // hexahedron kept for the next point in it.
    qint64 FindCellInHintCell(double x, double y, double z, const SBlockRange &range,
                              const SBlockCoordinates &coordinates) const;
    // The search tree of the grid whose arrays these are, built on first use.
    std::shared_ptr<const CBlockSearchTree> SearchTreeFor(const SBlockCoordinates &coordinates) const;
    void DropSearchTree();

    QByteArray m_gridFingerprint;
    QList<SBoundaryFace> m_boundaryFaces;
    QSet<SBoundaryFace> m_boundaryFaceSet;
    QSet<qint64> m_boundaryBuiltViewers;
    mutable QMutex m_searchTreeMutex;
    mutable std::shared_ptr<const CBlockSearchTree> m_searchTree;
    mutable CHexahedronMemo m_hexahedronMemo;
};
