#pragma once
// The release notes compiled into the program, newest version first. A
// block's first line is its version label ("v<major>.<minor>.<patch>"); each
// further line is a heading when it ends with ':' and otherwise an entry.
// Leading blanks give the level: four for the third, two for the second.

#include <QStringList>
#include <QVector>

using ReleaseNoteBlocks = QVector<QStringList>;

namespace ReleaseNotes
{
ReleaseNoteBlocks FeatureBlocks();
ReleaseNoteBlocks BugFixBlocks();
} // namespace ReleaseNotes
