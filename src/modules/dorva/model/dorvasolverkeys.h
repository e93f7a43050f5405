#pragma once
// The scalar keys of the Dorva solver record, each with its one type and one
// default. The docks, the input-file writers and the run start all read a
// key with the default listed here; a setter given it removes the key.

#include <QString>
#include <QVariant>
#include <QVector>

struct SDorvaSolverKey
{
    enum Type_e
    {
        Type_Int,
        Type_Double,
        Type_Bool,
        Type_String,
        Type_DVector3D
    };

    QString key;
    Type_e type = Type_Int;
    // qint64, double, bool, QString or DVector3D, as the type says.
    QVariant defaultValue;
};

// Every scalar key of the record (not the per-species and per-entry keys).
const QVector<SDorvaSolverKey> &GetDorvaSolverKeys();

// The listed key's default; an invalid QVariant for a key not listed.
QVariant GetDorvaSolverDefault(const QString &key);
