// Identity records of surfaces and faces: the selectable base's record,
// nested, then what tells the surface apart within its block.

#include "core/boundedread.h"
#include "selectables/faceselectable.h"

#include <QDataStream>
#include <QIODevice>

namespace
{
// The order x, y, z is part of the record format; ReadTriple relies on it.
void WriteTriple(QDataStream &out, const IVector3D &triple)
{
    out << triple.x << triple.y << triple.z;
}

void ReadTriple(QDataStream &in, IVector3D &triple)
{
    in >> triple.x >> triple.y >> triple.z;
}
} // namespace

// The order of the fields is the format: base record, direction, then the three triples.
// LoadDisplayState reads them in this order, so the two change together.
QByteArray CSurfaceSelectable::SaveDisplayState() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The cast fixes the direction at eight bytes, the width the reader takes; a narrower value
    // would shift all fields after it.
    out << CSelectable::SaveDisplayState() << qint64(GetDirection());
    WriteTriple(out, GetPositions());
    WriteTriple(out, GetRangeStart());
    WriteTriple(out, GetRangeEnd());
    return bytes;
}

// Tells whether a record describes this surface: the fields are compared with the current ones,
// and none of them is set from the record.
bool CSurfaceSelectable::LoadDisplayState(const QByteArray &bytes) const
{
    QDataStream in(bytes);
    QByteArray base;
    if (!BoundedRead::Bytes(in, base))
        return false;
    qint64 direction = 0;
    IVector3D positions, start, end;
    in >> direction;
    ReadTriple(in, positions);
    ReadTriple(in, start);
    ReadTriple(in, end);
    // The status is tested first, since a record that ran short leaves zeros, which could equal a
    // direction of 0.
    return in.status() == QDataStream::Ok && CSelectable::LoadDisplayState(base) && direction == GetDirection()
           && positions == GetPositions() && start == GetRangeStart() && end == GetRangeEnd();
}

QByteArray CFaceSelectable::SaveDisplayState() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << CSelectable::SaveDisplayState() << GetFaceNumber();
    return bytes;
}

// The face number is read as a 64-bit value and, as with surfaces, compared rather than applied.
bool CFaceSelectable::LoadDisplayState(const QByteArray &bytes) const
{
    QDataStream in(bytes);
    QByteArray base;
    if (!BoundedRead::Bytes(in, base))
        return false;
    qint64 face = 0;
    in >> face;
    return in.status() == QDataStream::Ok && CSelectable::LoadDisplayState(base) && face == GetFaceNumber();
}
