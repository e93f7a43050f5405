#pragma once
// The scope dialog of a Dorva solver record's log, plot output or table
// entry: the sections of the Dorva help lists, the blocks under the block
// section and their boundary conditions under the boundary section, with
// the pairs the entry already holds checked.

#include "modules/unstructured/unsscopedialog.h"

class CDorvaScopeDialog : public CUnsScopeDialog
{
    Q_OBJECT

public:
    explicit CDorvaScopeDialog(QWidget *parent = nullptr);

    // Fills the tree for the entry at entryIndex of the kind's group, with
    // the pairs it already holds checked. An unknown simulation leaves the
    // tree empty.
    void BuildTree(qint64 simulationId, qint64 entryIndex, int entryKind);
};
