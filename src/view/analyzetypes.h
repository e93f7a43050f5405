#pragma once
// The analysis item types and the kinds of pane that show them, as the split
// menus of the 3D panes offer them.

#include <QIcon>
#include <QStringList>

// "Custom Table" .. "Work Table", indexed by type 0 to 7.
const QStringList &GetAnalyzeItemTypeNames();
QIcon GetAnalyzeItemTypeIcon(qint64 type);
// 0 table, 1 plot, 2 for a type outside 0..7.
qint64 GetAnalyzeItemViewKind(qint64 type);
// "Table", "Plot".
const QStringList &GetAnalyzeViewKindNames();
QIcon GetAnalyzeViewKindIcon(qint64 kind);
