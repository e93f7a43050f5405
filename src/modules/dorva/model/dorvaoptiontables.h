#pragma once
// Option tables of the Dorva solver settings and of the boundary conditions
// of unstructured blocks. A setting is stored in its record as a small
// integer, its value; the display text and the input keyword of value v are
// element v of the setting's Names and Keywords lists, and its code list
// gives the values a combo offers, in offering order (dorvaoffering.h has
// the rule the docks follow). The code lists most settings share are in
// commonoptiontables.h.
//
// The two convection settings are the exception: they store a position in
// the lists of the current equation of state (see below), not a value.
//
// Lists returned by reference are process-wide, built on first use; the
// others are built afresh on each call. No list changes once built. The
// keywords are what the solver reads, spelling included ("tahn",
// "lease.square.5").

#include <QStringList>
#include <QVector>

// "Physical.EOS", offered as MakeCodeList3. The writer also names the
// equation-of-state block after the display text without its blanks.
QStringList GetDorvaEOSNames();
QStringList GetDorvaEOSKeywords();

// "Equillibrium.KineticsModel".
const QVector<int> &GetDorvaKineticsModelCodes();
const QStringList &GetDorvaKineticsModelNames();
const QStringList &GetDorvaKineticsModelKeywords();

// "Equillibrium.ReverseReactions". No keywords: the writer spells the
// equilibrium-constant option itself.
const QVector<int> &GetDorvaReverseReactionsCodes();
const QStringList &GetDorvaReverseReactionsNames();

// "Equillibrium.ThermodynamicsModel", "Equillibrium.TransportModel" and
// "Equillibrium.DistributionType". Their display texts are the dock form's
// own items.
const QVector<int> &GetDorvaThermodynamicsModelCodes();
const QStringList &GetDorvaThermodynamicsModelKeywords();
const QVector<int> &GetDorvaTransportModelCodes();
const QStringList &GetDorvaTransportModelKeywords();
const QVector<int> &GetDorvaDistributionTypeCodes();
const QStringList &GetDorvaDistributionTypeKeywords();

// "Numerical.TimeMarching", offered as MakeCodeList3. No keywords.
QStringList GetDorvaTimeMarchingNames();

// "Numerical.Method", offered as MakeCodeList3. The keywords are suffixes
// the writer joins after "implicit".
QStringList GetDorvaMethodNames();
QStringList GetDorvaMethodKeywords();

// "Numerical.ImplicitMultiStage", offered as MakeCodeList4. Suffixes as for
// the method; value 0 ("None") adds nothing.
QStringList GetDorvaImplicitMultiStageNames();
QStringList GetDorvaImplicitMultiStageKeywords();

// "Numerical.ExplicitMultiStage". The code list starts with -1, the value
// for "no explicit scheme", which has neither text nor keyword; the dock
// offers the codes from the second on.
QVector<int> GetDorvaExplicitMultiStageCodes();
QStringList GetDorvaExplicitMultiStageNames();
QStringList GetDorvaExplicitMultiStageKeywords();

// "Numerical.SpatialOrder", offered as MakeCodeList2. No keywords.
QStringList GetDorvaSpatialOrderNames();

// "Numerical.Limiter", offered as MakeCodeList4: value 4 ("1st") is never
// offered; the writer uses its keyword for the turbulence system.
QStringList GetDorvaLimiterNames();
QStringList GetDorvaLimiterKeywords();

// "Numerical.CellGradientEstimation".
QVector<int> GetDorvaCellGradientEstimationCodes();
QStringList GetDorvaCellGradientEstimationNames();
QStringList GetDorvaCellGradientEstimationKeywords();

// "Numerical.FaceGradientEstimation" and
// "Numerical.WallDistanceEstimation", offered as MakeCodeList3.
QStringList GetDorvaFaceGradientEstimationNames();
QStringList GetDorvaFaceGradientEstimationKeywords();
QStringList GetDorvaWallDistanceEstimationNames();
QStringList GetDorvaWallDistanceEstimationKeywords();

// "Turb.Model", offered as MakeCodeList3. No keywords.
QStringList GetDorvaTurbulenceModelNames();

// "Turb.WallFunction", offered in the order 0, 2, 1.
QVector<int> GetDorvaWallFunctionCodes();
QStringList GetDorvaWallFunctionNames();
QStringList GetDorvaWallFunctionKeywords();

// "Turb.Order", offered as MakeCodeList2. No keywords.
QStringList GetDorvaTurbulenceOrderNames();

// "CFL.MFGrowthMethod" and "CFL.TurbGrowthMethod". Texts and order are the
// dock form's own.
QStringList GetDorvaCFLGrowthMethodKeywords();

// "Output.%1.Type", offered as MakeCodeList2.
QStringList GetDorvaOutputTypeNames();
QStringList GetDorvaOutputTypeKeywords();

// "Numerical.ConvectionFlux" and "Numerical.ConvectionJacobian". Each has
// one set of lists for an ideal gas ("Physical.EOS" 0) and one for the
// other equations of state, chosen by idealGas. The stored value is a
// position: the combo shows the first Codes().size() names in order, entry
// i stores i, and the keyword of stored value v is element v of the current
// flag's keyword list. A change of the equation of state refills both
// combos and so resets both settings to 0.
QStringList GetDorvaConvectionFluxNames(bool idealGas);
QStringList GetDorvaConvectionFluxKeywords(bool idealGas);
QVector<int> GetDorvaConvectionFluxCodes(bool idealGas);
QStringList GetDorvaConvectionJacobianNames(bool idealGas);
QStringList GetDorvaConvectionJacobianKeywords(bool idealGas);
QVector<int> GetDorvaConvectionJacobianCodes(bool idealGas);

// The boundary-condition types and sub-types of an unstructured block
// ("BC.%1.BCType", "BC.%1.BCSubType"). The text and the keyword of value v
// are element v of their lists. The dock offers the types of MakeCodeList4
// (type 4, the empty one, never) and, for the chosen type, the sub-types of
// GetDorvaBCSubTypeCodes. An empty keyword is one the writer resolves: the
// type's keyword when it has one, else the sub-type's.

// "Wall", "Farfield", "Symmetry", "2D" and an empty fifth entry.
const QStringList &GetDorvaBCTypeNames();
// The keywords of types 0 to 3; type 4 has none (the list is one shorter
// than the names).
QStringList GetDorvaBCTypeKeywords();

// The sub-types a type allows, in offering order: 1 to 4 for walls, 1 and
// 5 to 16 for far fields, none for any other type.
QVector<int> GetDorvaBCSubTypeCodes(int bcType);
// Sub-type 0 is empty, 1 "Default".
const QStringList &GetDorvaBCSubTypeNames();
// The keyword of sub-type 16, "Stagnation-Inlet", is written as it stands.
QStringList GetDorvaBCSubTypeKeywords();
