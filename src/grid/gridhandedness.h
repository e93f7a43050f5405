#pragma once
// Which way the index directions of a structured block turn: decided by the
// sign of the Jacobian over the block's cells, so that a block collapsed at
// an axis or a pole is still told apart by the cells that have a volume.

class IGrid;

enum GridHandedness_e
{
    // No cell with a volume (a flat block, or one collapsed everywhere).
    GridHandedness_Unknown = 0,
    // I x J points along K.
    GridHandedness_Right = 1,
    GridHandedness_Left = -1,
};

// The sign most of the block's non-degenerate cells agree on, a tie counting
// as unknown. A cell's sign is that of the Jacobian of its trilinear map at
// its centre; a cell whose Jacobian is zero, or negligible beside the
// product of its three mean edges, takes no part.
GridHandedness_e FindGridHandedness(IGrid &grid);
