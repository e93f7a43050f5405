#pragma once
// The keys of the Fenro solver record, each with its one type and one
// default: the scalar settings, and the settings of every material, output,
// log and table entry, written with "%1" for the entry's id (and "%2" for an
// ablation component's). The docks, the input-file writer and the
// simulation's flow queries all read a key with the default listed here; a
// setter given it removes the key.
//
// "HeatTransfer.Kappa", ".Rcp" and ".VolSource" are whole numbers the user
// types and the writer copies; what the solver makes of them is its own
// business.

#include "modules/solverfiles/model/solverkeys.h"

#include <QString>
#include <QVariant>
#include <QVector>

// Every scalar key of the record.
const QVector<SSolverKey> &GetFenroSolverKeys();
// Every key of an entry, as "Output.%1.WriteInterval" and the like.
const QVector<SSolverKey> &GetFenroEntryKeys();

// The listed key's default (a scalar key, or an entry key with its "%1");
// an invalid QVariant for a key not listed.
QVariant GetFenroSolverDefault(const QString &key);
