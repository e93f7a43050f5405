#pragma once
// The edit history of one simulation: change depth, the snapshot taken when
// the outermost change began, and the undo and redo stacks (newest last).

#include <QByteArray>
#include <QList>
#include <QtGlobal>

class CUndoHistory
{
public:
    // Entries kept on the undo stack by a recorded edit.
    static constexpr int MaxUndoEntries = 100;

    qint64 GetChangeDepth() const { return m_depth; }
    // Raises the depth; true when this opened the outermost change.
    bool Enter();
    // Lowers the depth; true when this closed the outermost change. The depth
    // never drops below zero, so an unbalanced end is harmless.
    bool Leave();

    bool HasPending() const { return !m_pending.isEmpty(); }
    const QByteArray &GetPending() const { return m_pending; }
    void SetPending(const QByteArray &snapshot) { m_pending = snapshot; }
    void ClearPending() { m_pending.clear(); }

    // Pushes the pending snapshot as a new edit: the redo stack empties and
    // the oldest entries go beyond the limit.
    void CommitPending();

    const QList<QByteArray> &GetUndoStack() const { return m_undo; }
    const QList<QByteArray> &GetRedoStack() const { return m_redo; }
    QList<QByteArray> &UndoStack() { return m_undo; }
    QList<QByteArray> &RedoStack() { return m_redo; }

private:
    qint64 m_depth = 0;
    QByteArray m_pending;
    QList<QByteArray> m_undo;
    QList<QByteArray> m_redo;
};
