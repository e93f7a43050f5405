#pragma once
// Option tables of the numerical-scheme settings ("Numerical.") and of their
// zone-level overrides ("1D."). The stored value of a setting indexes its
// lists; the order list gives the values in the order a combo offers them
// (optiontable.h has the model).

#include <QStringList>
#include <QVector>

// "Numerical.EquationSet". No keywords: the writer spells the equation set
// after the physical-model prefix. Defaults to the order list's last entry
// (2), while an unlisted stored value falls back to its first (0).
const QStringList &GetEquationSetNames();
const QVector<int> &GetEquationSetOrder();

// "Numerical.Method": 0 runs the explicit scheme, any other value the
// implicit one. Defaults to 1 when listed.
const QStringList &GetMethodNames();
const QVector<int> &GetMethodOrder();

// "Numerical.ExplicitNumericalScheme" and "Numerical.ImplicitNumericalScheme",
// both written as the lower-cased text. The implicit order starts with 1
// ("LGS"), which is therefore also its default.
const QStringList &GetExplicitSchemeNames();
const QVector<int> &GetExplicitSchemeOrder();
const QStringList &GetImplicitSchemeNames();
const QVector<int> &GetImplicitSchemeOrder();

// "Numerical.PhysicalModel". The keywords are prefixes ending in a point,
// put in front of the equation-set word.
const QStringList &GetPhysicalModelNames();
const QStringList &GetPhysicalModelKeywords();
const QVector<int> &GetPhysicalModelOrder();

// "Numerical.TimeMarching".
const QStringList &GetTimeMarchingNames();
const QVector<int> &GetTimeMarchingOrder();

// "Numerical.TemporalOrder". The keywords are suffixes of the dual-time
// option; second order (0) has none.
const QStringList &GetTemporalOrderNames();
const QStringList &GetTemporalOrderKeywords();
const QVector<int> &GetTemporalOrderOrder();

// "Numerical.SpatialOrder" and "1D.SpatialOrder"; 3 "Default" (empty
// keyword) leaves a zone to the solver's order. The high orders (4 to 6) are
// written joined to the sub-type keyword with a point.
const QStringList &GetSpatialOrderNames();
const QStringList &GetSpatialOrderKeywords();
const QVector<int> &GetSpatialOrderOrder();
// The order of accuracy of each spatial order, by stored value; -1 for
// "Default".
const QVector<qint64> &GetSpatialOrderAccuracy();

// "Numerical.SpatialOrderSubType" and "1D.SpatialOrderSubType"; 3 "Default".
const QStringList &GetSpatialOrderSubTypeNames();
const QStringList &GetSpatialOrderSubTypeKeywords();
const QVector<int> &GetSpatialOrderSubTypeOrder();

// "Numerical.Limiter", written as the lower-cased text. Defaults to 4
// ("Vanalbada") when listed.
const QStringList &GetLimiterNames();
const QVector<int> &GetLimiterOrder();

// "Numerical.ConvectionFlux". The text of 11 lacks the "+" its keyword has.
const QStringList &GetConvectionFluxNames();
const QStringList &GetConvectionFluxKeywords();
const QVector<int> &GetConvectionFluxOrder();

// "Numerical.ConvectionJacobian".
const QStringList &GetConvectionJacobianNames();
const QStringList &GetConvectionJacobianKeywords();
const QVector<int> &GetConvectionJacobianOrder();

// "Numerical.HybridBlendFunction" and "1D.HybridBlendFunction"; 6 "Default".
// At solver level 0 ("None") writes no hybrid central-upwind option.
const QStringList &GetHybridBlendFunctionNames();
const QStringList &GetHybridBlendFunctionKeywords();
const QVector<int> &GetHybridBlendFunctionOrder();

// "Numerical.HybridCentralOrder" and "1D.HybridCentralOrder", joined to the
// blend-function keyword with a point. No texts here: the settings form
// holds its own.
const QStringList &GetHybridCentralOrderKeywords();
const QVector<int> &GetHybridCentralOrderOrder();
