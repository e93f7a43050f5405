#pragma once
// CKelvoItem: the base of every item of a Kelvo simulation. Adds the item's
// position as a second name part, the name the solver sees in the input
// file, the name the run output lists it under and the number that makes its
// solver name unique, and the writer of its input-file block (the base
// writes the blocks of its children).

#include "core/item.h"

#include <QString>
#include <QVector>

class QTextStream;

class CKelvoItem : public CItem
{
public:
    // Kinds and selectable types of the Kelvo items; kind 2 has no class.
    static constexpr qint64 kZoneKind = 0;
    static constexpr qint64 kBodyKind = 1;
    static constexpr qint64 kPhantomKind = 3;
    static constexpr qint64 kFormationKind = 4;
    static constexpr qint64 kForcingKind = 5;
    static constexpr qint64 kLogKind = 6;
    static constexpr qint64 kIntegratorKind = 7;
    static constexpr qint64 kVertexKind = 8;
    static constexpr qint64 kKindCount = 9;

    static constexpr qint64 kZoneType = 128;
    static constexpr qint64 kBodyType = 256;
    static constexpr qint64 kPhantomType = 32;
    static constexpr qint64 kFormationType = 512;
    static constexpr qint64 kForcingType = 1024;
    static constexpr qint64 kLogType = 262144;
    static constexpr qint64 kIntegratorType = 2048;
    static constexpr qint64 kVertexType = 4096;

    // Two name parts: the name ("NONAME") and the position (empty).
    CKelvoItem();

    // The full name made fit for the input file: blanks and "#" removed,
    // "@" and "-" turned into "_", then "_Id<n>" for an appended id and
    // "_Crop<c + 1>" for a crop index other than -1.
    virtual QString GetSolverName(qint64 cropIndex) const;
    // "#AnalyzeName": the name the run output lists the item under.
    virtual void SetAnalyzeName(const QString &name);
    virtual QString GetAnalyzeName() const;
    // "#AppendedId": -1 for none.
    virtual void SetAppendedId(qint64 id);
    virtual qint64 GetAppendedId() const;
    // Writes the item's block, leaving out what names an excluded item.
    // False when the block could not be written whole; what was written
    // stays in the stream. The base writes each child's block, ascending by
    // id, each followed by "\n".
    virtual bool WriteInputSection(QTextStream &stream, const QVector<qint64> &excludedIds);
    // Whether a zone among the item and its descendants (excluded ones left
    // out) is cut into more than one crop.
    virtual bool HasCroppedZone(const QVector<qint64> &excludedIds) const;
    // Name part 1.
    virtual QString GetPosition() const;
    virtual void SetPosition(const QString &position);

protected:
    // True when CreateSelectables(viewerId) has nothing left to do: without
    // a document host nothing is made, and viewer -1 stands for every view
    // of the simulation, each of which is served here.
    bool CreateSelectablesInEveryViewer(qint64 viewerId);
};
