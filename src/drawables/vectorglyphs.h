#pragma once
// Helpers of the surface-like drawables' preparation: emptying the draw
// arrays for a rebuild, and writing vector arrows (glyphs) as an anchor and
// a glyph-vertex number that the vector program turns into an arrow.

#include "core/geometry.h"

#include <QVector>
#include <QtGlobal>

// Where WriteVectorGlyph writes. It points into arrays that already have
// their final sizes and must not be resized while it is in use.
struct SVectorGlyphWriter
{
    DVector3D *positions = nullptr;
    DVector3D *glyphAttributes = nullptr;
    quint32 *indices = nullptr;
    const qint64 *pattern = nullptr;
    qint64 patternLength = 0;
    // 1 with legacy display lists, else 5.
    qint64 verticesPerGlyph = 5;
};

// Empties the arrays given, keeping their capacity; third may be null.
void ClearDrawArrays(QVector<DVector3D> &positions, QVector<quint32> &first, QVector<quint32> &second,
                     QVector<quint32> *third = nullptr);
// The 14 glyph-vertex numbers of an arrow's 7 segments over its 5 vertices:
// 0 the anchor, 1 the tip, 2 to 4 the corners of the head.
const QVector<qint64> &GetArrowLinePattern();
// A writer over the arrays, with the vertices per glyph the preferences
// ask for now. The arrays are detached from any shared copy first.
SVectorGlyphWriter MakeVectorGlyphWriter(QVector<DVector3D> &positions, QVector<DVector3D> &glyphAttributes,
                                         QVector<quint32> &indices);
// Glyph g: its vertices all at anchor with the attributes (a, b, vertex),
// and its 14 line indices, each 5 g + the pattern's vertex number.
void WriteVectorGlyph(const SVectorGlyphWriter &writer, qint64 glyph, const DVector3D &anchor, double a, double b);
