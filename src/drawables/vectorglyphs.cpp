/*
 * Lays out vector arrows as repeated anchor vertices plus line indices taken from one fixed
 * pattern. The arrays are sized by the caller, then wrapped in a writer, and then filled glyph by
 * glyph. Each glyph touches only the slots its number gives, so the order of writing does not
 * matter.
 */
#include "drawables/vectorglyphs.h"

#include "core/services/preferences.h"

namespace
{
template <typename T>
void Empty(QVector<T> &array)
{
    // resize(0) of a detached vector keeps its allocation.
    if (!array.isEmpty()) {
        array.detach();
        array.resize(0);
    }
}

// Each index names the vertex 5 g + k, also with one vertex per glyph.
constexpr qint64 kIndexStride = 5;
} // namespace

void ClearDrawArrays(QVector<DVector3D> &positions, QVector<quint32> &first, QVector<quint32> &second,
                     QVector<quint32> *third)
{
    Empty(positions);
    Empty(first);
    Empty(second);
    if (third)
        Empty(*third);
}

const QVector<qint64> &GetArrowLinePattern()
{
    // Built once, under the thread-safe initialisation of a local static.
    static const QVector<qint64> pattern{0, 1, 1, 2, 1, 3, 1, 4, 2, 3, 3, 4, 4, 2};
    return pattern;
}

SVectorGlyphWriter MakeVectorGlyphWriter(QVector<DVector3D> &positions, QVector<DVector3D> &glyphAttributes,
                                         QVector<quint32> &indices)
{
    const QVector<qint64> &pattern = GetArrowLinePattern();
    SVectorGlyphWriter writer;
    // An empty array becomes a null pointer, which WriteVectorGlyph takes as a request to skip it.
    writer.positions = positions.isEmpty() ? nullptr : positions.data();
    writer.glyphAttributes = glyphAttributes.isEmpty() ? nullptr : glyphAttributes.data();
    writer.indices = indices.isEmpty() ? nullptr : indices.data();
    writer.pattern = pattern.constData();
    writer.patternLength = pattern.size();
    writer.verticesPerGlyph = CPreferences::Instance()->GetUseDisplayLists() ? 1 : 5;
    return writer;
}

// With five vertices, glyph 2 fills vertices 10 to 14 and indices 28 to 41, starting with 10, 11.
// With one vertex it fills only slot 2, but its indices are the same.
void WriteVectorGlyph(const SVectorGlyphWriter &writer, qint64 glyph, const DVector3D &anchor, double a, double b)
{
    const qint64 n = writer.verticesPerGlyph;
    for (qint64 k = 0; k < n; ++k) {
        if (writer.positions)
            writer.positions[glyph * n + k] = anchor;
        if (writer.glyphAttributes)
            writer.glyphAttributes[glyph * n + k] = DVector3D(a, b, double(k));
    }
    if (!writer.indices)
        return;
    for (qint64 e = 0; e < writer.patternLength; ++e)
        writer.indices[glyph * writer.patternLength + e] = quint32(writer.pattern[e] + kIndexStride * glyph);
}
