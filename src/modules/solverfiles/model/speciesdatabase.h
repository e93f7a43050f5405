#pragma once
// The chemical species of a thermodynamic database in the record layout of
// the NASA Glenn database. Only the names are read: each record starts with
// a line whose first word is the species name; the record's further lines
// start with a blank or, for a negative first coefficient, with "-"; lines
// starting with "END" close a part of the file.
//
// A species is stored in simulation files by its position in the list this
// reader builds, so the rule below, and the database's order, are part of
// the file format.

#include <QStringList>
#include <QVector>

class QIODevice;

// The species every list starts with, in this order: "N2", "O2", "NO", "N",
// "O", "N2+", "O2+", "NO+", "N+", "O+", "e".
const QStringList &HeadSpecies();

// The head species, then the name of every record of the database in file
// order. Lines that are empty or start with a blank, "END" or "-" add
// nothing; the name is the text before the first blank (the whole line when
// it has none); a name holding "," and a name equal to a head species add
// nothing. Other names are not compared: a name heading two records is
// listed twice. Reads device to its end.
QStringList ReadSpeciesNames(QIODevice &device);

// The position in species of each wanted name (its first occurrence), -1
// for a name the list lacks.
QVector<qint64> SpeciesPositions(const QStringList &species, const QStringList &wanted);

// What a species database gives a module: the species list and the
// positions of the 5- and 11-species presets in it.
struct SSpeciesDatabase
{
    QStringList species;
    QVector<qint64> fiveSpeciesPreset;   // "N2", "O2", "NO", "N", "O"
    QVector<qint64> elevenSpeciesPreset; // the head species
};

// Reads the database at path (a file or a ":/" resource). False, and
// database untouched, when it cannot be opened; the caller reports that in
// its own words.
bool ReadSpeciesDatabase(const QString &path, SSpeciesDatabase *database);
