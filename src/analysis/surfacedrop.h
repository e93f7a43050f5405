#pragma once
// Drops of surfaces on the items that integrate over them: the ids a drag
// payload names whose selectables can integrate a scalar, and whether a drag
// names any.

#include <QVector>

class QMimeData;

// The payload's selectable ids, in payload order, whose selectables exist in
// the payload's view and simulation and can integrate a scalar.
QVector<qint64> DecodeIntegrableSurfaces(const QMimeData *mimeData);
bool AcceptsIntegrableSurfaces(const QMimeData *mimeData);
