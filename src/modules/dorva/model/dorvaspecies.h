#pragma once
// The species list of the Dorva copy of the thermodynamic database, with
// the positions in it of the 5- and 11-species presets. The lists are empty
// until LoadDorvaSpeciesDatabase fills them, once, when the Dorva module
// sets up; they do not change afterwards. (The Dorva docks take their
// species from the Kelvo chemistry list, which the same rule reads from the
// same database.)

#include <QStringList>
#include <QVector>

const QStringList &GetDorvaSpecies();
// Positions in GetDorvaSpecies of "N2", "O2", "NO", "N", "O".
const QVector<qint64> &GetDorvaFiveSpeciesPreset();
// Positions of "N2", "O2", "NO", "N", "O", "N2+", "O2+", "NO+", "N+", "O+",
// "e".
const QVector<qint64> &GetDorvaElevenSpeciesPreset();

// Replaces the three lists with what the database gives. A database that
// cannot be opened leaves them as they are and says so in a critical
// message ("Read Error", "Failed to load components").
void LoadDorvaSpeciesDatabase();
