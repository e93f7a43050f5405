#pragma once
// The species a reaction file names: the left-hand parts of its two-part
// lines ("reactants | rates"), by position in GetZultComponents.

#include <QString>
#include <QVector>

// Limits on what is read: the file is read only when it is a regular file of
// at most kReactionFileMaxBytes; longer lines are skipped.
constexpr qint64 kReactionFileMaxBytes = 4 * 1024 * 1024;
constexpr int kReactionFileMaxLineLength = 64 * 1024;

// The positions, in order of first appearance and each once, of the known
// species named before the bar of the file's lines that split into exactly
// two non-empty parts at "|". A leading coefficient is dropped ("2NO" names
// NO); tokens that name no species are skipped. A relative path is taken
// below baseDirectory. An empty path, or a file that is missing, unreadable,
// not a regular file or too large, gives an empty list (the last three with
// a warning in the log).
QVector<qint64> ReadReactionSpecies(const QString &path, const QString &baseDirectory = QString());

// The species name of one token: the token after its leading integer, the
// whole token when it does not start with one, and empty for a token that is
// a number as a whole.
QString ReactionTokenSpecies(const QString &token);
