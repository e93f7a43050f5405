#pragma once
// The scope dialog of a Fenro solver record's output, log or table entry:
// the sections of the Fenro help catalogue that offer parameters for the
// entry's kind, the blocks under the block section and their boundary
// conditions under the boundary section, with the entry's current choices
// checked. A scope list narrows the tree to one section and its blocks.

#include "modules/unstructured/unsscopedialog.h"

class CFenroScopeDialog : public CUnsScopeDialog
{
    Q_OBJECT

public:
    explicit CFenroScopeDialog(QWidget *parent = nullptr);

    // Fills the tree for the entry at entryIndex of the kind's group
    // (EntryKind_e; any other kind offers the log parameters). The first
    // scope's section, when there is one, is the only section shown, at top
    // level; the block ids of that list's block and boundary scopes narrow
    // the blocks offered. An unknown simulation leaves the dialog as it is.
    void SetUp(qint64 simulationId, qint64 entryIndex, int entryKind, const QVector<IVector3D> &scopes);
};
