#pragma once
// CDorvaUnsBlockDataDock: the grid-scale dock of the blocks of Dorva and
// unstructured CGNS simulations, which share the Dorva block.

#include "modules/unstructured/unsblockdatadock.h"

class CDorvaUnsBlockDataDock : public CUnsBlockDataDock
{
    Q_OBJECT

public:
    // The unstructured CGNS module's id; that module lies above this one.
    static constexpr qint64 kCgnsUnstructModuleId = 8;

    explicit CDorvaUnsBlockDataDock(QWidget *parent = nullptr);
};
