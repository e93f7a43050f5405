#pragma once
// The name lists of the Fenro settings: the display text a dock shows and,
// where the input file needs one, the keyword the writer writes. The text
// and the keyword of stored value v are element v of their lists; a Values
// list gives the values a combo offers, in offering order. The boundary-type
// and thermal sub-type texts are process-wide, built on first use; every
// other list is built afresh on each call. No list changes once built.

#include <QStringList>
#include <QVector>

// "BC.%1.BCSubType" of a Fenro boundary condition. None stands for a wall
// without a sub-type, or for a selection whose sub-types differ.
enum FenroBCSubType_e : int
{
    FenroBCSubType_None = 0,
    FenroBCSubType_Temperature = 1,
    FenroBCSubType_HeatFlux = 2,
    FenroBCSubType_Convection = 3,
    FenroBCSubType_Robin = 4,
    FenroBCSubType_Radiation = 5
};

// "BC.%1.BCType": "Wall", "Axis", "Symmetry", "2D" and an empty fifth
// entry, the value a selection of differing types reads as; the dock offers
// the types of MakeCodeList4 only.
const QStringList &GetFenroBCTypeNames();
// The keywords of types 0 to 3; type 4 has none (the list is one shorter
// than the names).
QStringList GetFenroBCTypeKeywords();
// The display text of a stored type; empty for a value outside the list.
QString GetFenroBCTypeText(qint64 type);

// The thermal sub-types: an empty text, "Temperature", "Heat Flux",
// "Convection", "Robin", "Radiation". They have no keywords: the sub-type
// decides which parameters a boundary condition carries.
const QStringList &GetFenroThermalBCNames();
// The sub-types a boundary type allows, in offering order: 1 to 5 for walls
// (type 0), none for any other type.
QVector<int> GetFenroThermalBCValues(int bcType);

// "Physical.EOS": the one equation of state, "Ablation", "eos.ablation".
QStringList GetFenroEosNames();
QStringList GetFenroEosKeywords();
QVector<int> GetFenroEosValues();

// "Output.%1.Type": "CGNS", "VORNA"; "cgns", "vorna".
QStringList GetFenroOutputTypeNames();
QStringList GetFenroOutputTypeKeywords();

// "Numerical.Method": "Implicit (Krylov)", "Explicit". The suffixes are
// joined after "implicit" or "explicit" by the writer.
QStringList GetFenroMethodNames();
QStringList GetFenroMethodSuffixes();

// "Numerical.TimeMarching". An ablation simulation marches in time only:
// with unsteadyOnly just "Unsteady" (value 1), otherwise "Steady State" and
// "Unsteady" (values 0 and 1).
QStringList GetFenroTimeMarchingNames(bool unsteadyOnly);
QVector<int> GetFenroTimeMarchingValues(bool unsteadyOnly);
