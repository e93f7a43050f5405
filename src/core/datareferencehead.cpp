#include "core/datareferencehead.h"

#include "core/boundedread.h"

#include <QDataStream>

bool ReadDataReferenceHead(QDataStream &in, SDataReferenceHead &head)
{
    in >> head.moduleId;
    return in.status() == QDataStream::Ok && BoundedRead::String(in, head.filePath) &&
           BoundedRead::String(in, head.directory);
}
