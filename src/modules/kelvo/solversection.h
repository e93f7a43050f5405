#pragma once
// The solver part of the Kelvo input file: the sub-sections under their
// banners in their order, and one block per output and per log of the
// record. They live beside the items rather than in the model because the
// output and log blocks name zones, their crops and their handedness.
//
// The record's simulation is found through the document host by its
// "#SimulationId". Each writer returns false when it stopped on a setting it
// cannot write soundly (user text that cannot stand in one line, a chemistry
// set-up without its reaction file); *error, when given, then says why, and
// what was written before the stop stays in the stream.

#include <QString>
#include <QVector>

class CSolver;
class QTextStream;

// The export's modes.
enum InputSectionMode_e : qint64
{
    InputSectionMode_Combined = 0,
    InputSectionMode_Geometry = 1,
    InputSectionMode_Solver = 2,
};

// The whole solver part for mode 0 and 2; for mode 1 only the output and log
// blocks. False, with nothing written, when the record's simulation is not
// open. The directory of the input file is not used.
bool WriteInputSection(const CSolver &solver, QTextStream &out, QVector<qint64> partialItems, qint64 mode,
                       const QString &directory, QString *error = nullptr);

// The block of the output at position: a header with the functions, one line
// per scope of its data entries and the closing line. Data entries scoped to
// an item listed in partialItems are left out.
bool WriteOutputSection(const CSolver &solver, qint64 position, QTextStream &out, QVector<qint64> partialItems,
                        QString *error = nullptr);

// The "-log" block of the log at position; nothing when it has no column to
// write. Columns scoped to an item listed in partialItems are left out.
bool WriteLogSection(const CSolver &solver, qint64 position, QTextStream &out, QVector<qint64> partialItems,
                     QString *error = nullptr);
