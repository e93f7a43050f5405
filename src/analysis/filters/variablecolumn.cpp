/*
 * Saves a column id next to the serialized form of its variable, and on reading trusts the number
 * only when it is negative; otherwise the variable manager's lookup decides.
 */
#include "analysis/filters/variablecolumn.h"

#include "core/boundedread.h"
#include "solution/variables/variablemanager.h"

#include <QDataStream>
#include <QIODevice>

QByteArray EncodeVariableColumnId(qint64 column)
{
    // Stored as an empty array, not a null one.
    QByteArray description("");
    if (column >= 0) {
        const CVariableManager *variables = CVariableManager::Instance();
        // The index is tested first, so GetVariable is asked only about ids the manager lists.
        if (variables->IndexOfVariable(column) >= 0) {
            if (const IVariable *variable = variables->GetVariable(column))
                description = variable->Serialize();
        }
    }
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << column << description;
    return bytes;
}

qint64 DecodeVariableColumnId(const QByteArray &encoded)
{
    QDataStream in(encoded);
    qint64 column = -1;
    in >> column;
    QByteArray description;
    if (in.status() != QDataStream::Ok || !BoundedRead::Bytes(in, description))
        return -1;
    // A stored -3 comes back as -3 without a lookup, while a stored 5 whose description now
    // belongs to variable 9 gives 9.
    if (column < 0)
        return column;
    return CVariableManager::Instance()->FindVariableId(description);
}
