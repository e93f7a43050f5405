/*
 * Parses the leading fields of a data reference and swaps them for new ones; the stream position
 * after parsing marks where the bytes to keep begin.
 */
#include "core/datareferencehead.h"

#include "core/boundedread.h"

#include <QDataStream>

bool ReadDataReferenceHead(QDataStream &in, SDataReferenceHead &head)
{
    in >> head.moduleId;
    return in.status() == QDataStream::Ok && BoundedRead::String(in, head.filePath) &&
           BoundedRead::String(in, head.directory);
}

QByteArray ReplaceDataReferenceHead(const QByteArray &reference, const SDataReferenceHead &head)
{
    QDataStream in(reference);
    SDataReferenceHead old;
    if (!ReadDataReferenceHead(in, old))
        return QByteArray();
    const QByteArray tail = reference.mid(int(in.device()->pos()));
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Must match the order ReadDataReferenceHead reads, or the result no longer parses.
    out << head.moduleId << head.filePath << head.directory;
    return bytes + tail;
}
