#pragma once
// The scalar keys of the Dorva solver record, each with its one type and one
// default. The docks, the input-file writers and the run start all read a
// key with the default listed here; a setter given it removes the key.

#include "modules/solverfiles/model/solverkeys.h"

#include <QString>
#include <QVariant>
#include <QVector>

using SDorvaSolverKey = SSolverKey;

// Every scalar key of the record (not the per-species and per-entry keys).
const QVector<SDorvaSolverKey> &GetDorvaSolverKeys();

// The listed key's default; an invalid QVariant for a key not listed.
QVariant GetDorvaSolverDefault(const QString &key);
