#pragma once
// Option tables of the turbulence settings ("Turb.") and of the zone-level
// turbulence overrides ("1D."); optiontable.h has the model.

#include <QStringList>
#include <QVector>

// "Turb.TurbModel". The text of 1 holds U+0194 (capital gamma).
const QStringList &GetTurbModelNames();
const QStringList &GetTurbModelKeywords();
const QVector<int> &GetTurbModelOrder();

// "Turb.HybridModel". A non-empty keyword is joined to the turbulence
// model's with a point; 0 ("None") adds nothing.
const QStringList &GetHybridModelNames();
const QStringList &GetHybridModelKeywords();
// The order list of "Turb.HybridModel" under a "Turb.TurbModel" value: 0
// (None) always, then 1 (XLES) for model 0 (TNT), or 2, 3 and 4 (DDES, IDDES,
// PANS) for model 2 (SST). Any other model offers None only.
QVector<int> GetHybridModelOrder(qint64 turbulenceModel);

// "Turb.TurbOrder". The keywords are suffixes of the model keyword; first
// order (0) has none.
const QStringList &GetTurbOrderNames();
const QStringList &GetTurbOrderKeywords();
const QVector<int> &GetTurbOrderOrder();

// "Turb.TurbScheme" and "Turb.TurbLimiter", written as the lower-cased text,
// nothing for 0 ("Mean Flow"). The limiter's "None" is 4, offered last.
const QStringList &GetTurbSchemeNames();
const QVector<int> &GetTurbSchemeOrder();
const QStringList &GetTurbLimiterNames();
const QVector<int> &GetTurbLimiterOrder();

// "Turb.ConvectionJacobian"; its default 1 ("Default") writes nothing and is
// offered first.
const QStringList &GetTurbConvectionJacobianNames();
const QStringList &GetTurbConvectionJacobianKeywords();
const QVector<int> &GetTurbConvectionJacobianOrder();

// "Turb.RealizeRSM". No keywords: the writer has its own lines and the echo
// reader compares the lower-cased texts.
const QStringList &GetRealizeRSMNames();
const QVector<int> &GetRealizeRSMOrder();

// "Turb.SGSLength" and "1D.SGSLength"; 5 "Default". The solver's default is 1
// ("Volume") though the combo starts with "SLA".
const QStringList &GetSGSLengthNames();
const QStringList &GetSGSLengthKeywords();
const QVector<int> &GetSGSLengthOrder();

// "Turb.FkMethod" and "1D.FkMethod"; 3 "Default". "Const" (0) is followed by
// the constant value in the writers.
const QStringList &GetFkMethodNames();
const QStringList &GetFkMethodKeywords();
const QVector<int> &GetFkMethodOrder();

// "Turb.GISShield" and "1D.GISShield"; "None", "All" and "Default" have empty
// keywords.
const QStringList &GetGISShieldNames();
const QStringList &GetGISShieldKeywords();
const QVector<int> &GetGISShieldOrder();

// "1D.GridLengthScale" (zones only); 2 "Default".
const QStringList &GetGridLengthScaleNames();
const QStringList &GetGridLengthScaleKeywords();
const QVector<int> &GetGridLengthScaleOrder();

// "1D.ZonalTurbulence" (zones only); 3 "Default".
const QStringList &GetZonalTurbulenceNames();
const QStringList &GetZonalTurbulenceKeywords();
const QVector<int> &GetZonalTurbulenceOrder();
