#pragma once
// CFenroUnsBlockDataDock: the grid-scale dock of the blocks of Fenro
// simulations.

#include "modules/unstructured/unsblockdatadock.h"

class CFenroUnsBlockDataDock : public CUnsBlockDataDock
{
    Q_OBJECT

public:
    explicit CFenroUnsBlockDataDock(QWidget *parent = nullptr);
};
