#pragma once
// Option tables of the chemistry component's settings ("Zult."); they matter
// only with the physical model "MCG". optiontable.h has the model;
// componentlists.h has the species lists read from the database.

#include <QStringList>
#include <QVector>

// "Zult.MCGPreset": the reaction set and its species. No keywords: the writer
// names the reaction database itself. Defaults to 3 ("Dunn Kang 5sp") though
// the combo starts with "Custom".
const QStringList &GetMCGPresetNames();
const QVector<int> &GetMCGPresetOrder();

// "Zult.ChemicalKinetics", written as "chem." and the keyword. The texts'
// spelling is what stored files and echo readers match.
const QStringList &GetChemicalKineticsNames();
const QStringList &GetChemicalKineticsKeywords();
const QVector<int> &GetChemicalKineticsOrder();

// "Zult.ChemicalEquillibrium": the equilibrium constants, written as
// "eqconst." and the keyword with non-equilibrium kinetics only.
const QStringList &GetChemicalEquillibriumNames();
const QStringList &GetChemicalEquillibriumKeywords();
const QVector<int> &GetChemicalEquillibriumOrder();

// "Zult.ThermalRelaxation", written as "thrm." and the keyword. Defaults to 0
// when listed.
const QStringList &GetThermalRelaxationNames();
const QStringList &GetThermalRelaxationKeywords();
const QVector<int> &GetThermalRelaxationOrder();

// "Zult.ThermodynamicalProperties". No keywords: "Cantera" (1) adds a fixed
// option, "NASA" (0) nothing.
const QStringList &GetThermodynamicalPropertiesNames();
const QVector<int> &GetThermodynamicalPropertiesOrder();

// "Zult.TransportModel", written as "trns." and the keyword. The combo and
// the default start with "Wilke" (1).
const QStringList &GetTransportModelNames();
const QStringList &GetTransportModelKeywords();
const QVector<int> &GetTransportModelOrder();

// "Zult.ViscousModel", written as "vis." and the keyword after "Wilke".
const QStringList &GetViscousModelNames();
const QStringList &GetViscousModelKeywords();
const QVector<int> &GetViscousModelOrder();

// "Zult.MassDiffusion"; the default 3 ("Default") writes nothing. The value
// keywords name the number that follows the Lewis or Schmidt choice.
const QStringList &GetMassDiffusionNames();
const QStringList &GetMassDiffusionKeywords();
const QStringList &GetMassDiffusionValueKeywords();
const QVector<int> &GetMassDiffusionOrder();

// "Zult.NeqLimiter", written as the lower-cased text. Defaults to 4
// ("Vanalbada") when listed.
const QStringList &GetNeqLimiterNames();
const QVector<int> &GetNeqLimiterOrder();

// "Zult.NeqScheme": kept in the record, not written. Defaults to 2 ("LGS")
// when listed.
const QStringList &GetNeqSchemeNames();
const QVector<int> &GetNeqSchemeOrder();
