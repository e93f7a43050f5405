#pragma once
// The random keys that tell data filters and analysis items apart across a
// save and a reload, where their ids are given afresh. A key is uniform in
// [0, 2^31 - 1): a 32-bit value v from the process-wide generator gives
// (v * 0x7FFFFFFF) >> 32.

#include <QtGlobal>

#include <functional>

// Where the 32-bit values come from; tests install their own.
using RandomKeySource = std::function<quint32()>;

// The key of the next value of the installed source.
qint64 DrawRandomKey();
// The key that the 32-bit value v gives.
qint64 RandomKeyFromValue(quint32 v);
// An empty source restores the process-wide generator.
void SetRandomKeySource(RandomKeySource source);
