#pragma once
// Option tables of the Kelvo items rather than the solver-level settings:
// boundary-condition types, sub-types and parameters, integrator types, the
// overlap methods of forcings, the overwrite modes of outputs, the growth
// laws of CFL segments, the keywords of log scopes and the bit layout of the
// flag word in the solver's error file. The model is that of optiontable.h;
// none of these settings has an order list.

#include <QString>
#include <QStringList>

// "BC.%1.BCType" of a boundary condition and "Output.%1.Data.%2.BCType".
const QStringList &GetBCTypeNames();
const QStringList &GetBCTypeKeywords();

// The sub-type texts ("BC.%1.BCSubType" indexes them) of a boundary-condition
// type: walls (0) and far fields (1) have one list each, an Emesh boundary
// (6) a pair chosen by its face 0 to 5. Any other type, and an Emesh face
// outside 0 to 5, has none: the list is empty.
QStringList GetBCSubTypeNames(qint64 bcType, qint64 face);

// The input keywords of the far-field sub-types, indexed like their texts.
const QStringList &GetFarfieldSubTypeKeywords();

// Parameters of boundary conditions and phantoms, stored under their display
// text and written as their keyword (case matters: "T" and "Tv").
const QStringList &GetBCParameterNames();
const QStringList &GetBCParameterKeywords();
// The display text of a keyword, "" when it is none.
QString GetBCParameterName(const QString &keyword);
// The keyword of a display text, "" when it is none.
QString GetBCParameterKeyword(const QString &name);

// "IntegratorType" of an integrator; both hand out copies.
QStringList GetIntegratorTypeNames();
QStringList GetIntegratorTypeKeywords();

// "OverlapMethod" of a forcing; "None" writes the plain forcing keyword.
const QStringList &GetOverlapMethodNames();
const QStringList &GetOverlapMethodKeywords();

// "Output.%1.Overwrite"; there are no display texts.
const QStringList &GetOutputOverwriteKeywords();

// "Growth" of a CFL segment.
const QStringList &GetCFLGrowthNames();

// The keyword of a log scope: the ids -1 to -5 stand for the global scope
// and the four "all" scopes; any other id (a real item's) gives "".
QString GetLogScopeKeyword(qint64 scopeId);

// Field i (0 to 19) of the error file's flag word: its first bit and its
// number of bits. Field 0 holds bits 0 to 11, each further field one bit.
// A field outside 0 to 19 has neither: both answer 0.
qint64 GetErrorFlagBitOffset(qint64 field);
qint64 GetErrorFlagBitCount(qint64 field);
