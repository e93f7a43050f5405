/*
 * Tracks nested changes with one counter and moves the pending snapshot onto an undo stack of
 * limited length.
 */
#include "core/undostack.h"

bool CUndoHistory::Enter()
{
    return ++m_depth == 1;
}

bool CUndoHistory::Leave()
{
    if (m_depth <= 0)
        return false;
    return --m_depth == 0;
}

void CUndoHistory::CommitPending()
{
    m_undo.append(m_pending);
    m_redo.clear();
    m_pending.clear();
    while (m_undo.size() > MaxUndoEntries)
        m_undo.removeFirst();
}
