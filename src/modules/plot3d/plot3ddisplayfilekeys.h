#pragma once
// What a PLOT3D simulation's display file says about its data files: the
// keys under "userCustomSettings" that name them, and the size above which a
// file is no display file and is not read.

#include "core/displayfile.h"

#include <QtGlobal>

inline constexpr qint64 kMaxDisplayFileBytes = DisplayFile::kMaxBytes;

inline constexpr char kDisplayGridFileKey[] = "dataFiles.gridFile";
inline constexpr char kDisplayQFileKey[] = "dataFiles.qFile";
inline constexpr char kDisplayGridFilesKey[] = "dataFiles.gridFiles";
inline constexpr char kDisplayQFilesKey[] = "dataFiles.qFiles";
inline constexpr char kDisplayFunctionFilesKey[] = "dataFiles.functionFiles";
inline constexpr char kDisplayGridIndexListKey[] = "dataFiles.gridFileIndexList";

// A block index as a display file's number gives it: truncated toward zero
// and kept inside the 64-bit range.
inline qint64 DisplayFileBlockIndex(double value)
{
    constexpr double kLimit = 9.2e18;
    return qint64(value < -kLimit ? -kLimit : (value > kLimit ? kLimit : value));
}
