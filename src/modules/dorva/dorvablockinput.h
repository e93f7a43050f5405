#pragma once
// CDorvaBlockInput: the "--uns" section of one unstructured block of a Dorva
// simulation and the "--bc" section of each of its boundary conditions. The
// block item is shared by every unstructured simulation, the keywords are
// Dorva's, so the writer lives here and takes the block.
//
// Names and grid paths come from grid and simulation files; one that cannot
// stand inside one line refuses the write, naming the item. Everything is
// collected first, so a refused write leaves the stream as it was.

#include <QString>
#include <QStringList>

class CDorvaSimulation;
class CUnsBlock;
class QTextStream;

class CDorvaBlockInput
{
public:
    explicit CDorvaBlockInput(const CUnsBlock &block) : m_block(block) {}

    // The block's section followed by the sections of its boundary
    // conditions in group order. Nothing, and true, when the block's
    // simulation is not an open Dorva simulation; false, nothing written and
    // *error (when given) naming the item, on a refusal.
    bool WriteInputSection(QTextStream &stream, QString *error = nullptr) const;
    // One boundary condition's section; nothing, and true, when its keyword
    // resolves to none (a type or sub-type outside the tables).
    bool WriteBCSection(qint64 bcId, QTextStream &stream, QString *error = nullptr) const;

    // The directory of gridPath as the solver's prefix wants it: absolute
    // (against the current directory when relative; "/" or a drive letter
    // and colon start an absolute one, on every platform), "/" separators,
    // no "." or "..", and "?" for every blank.
    static QString PrefixDirectory(const QString &gridPath);
    // The keyword of a boundary condition of type and stored sub-type in a
    // flow regime with a wall-function choice; empty when none resolves.
    // *resolvedSubType (when given) gets the sub-type after "Default" is
    // resolved.
    static QString BCKeyword(qint64 type, int subType, qint64 flowRegime, qint64 wallFunction,
                             int *resolvedSubType = nullptr);
    // The names of the boundary conditions WriteInputSection leaves out for
    // want of a keyword, in group order; none without an open Dorva
    // simulation.
    QStringList LeftOutBCNames() const;

private:
    const CDorvaSimulation *Simulation() const;
    QString BlockSection(const CDorvaSimulation &simulation, QString *error) const;
    bool BCSection(const CDorvaSimulation &simulation, qint64 bcId, QString &out, QString *error) const;

    const CUnsBlock &m_block;
};
