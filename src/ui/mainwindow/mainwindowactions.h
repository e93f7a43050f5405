#pragma once
// One row of the main window's action table: what the action shows, how it
// behaves and what its trigger reaches.

#include "ui/mainwindow/mainwindow.h"

#include <QKeySequence>
#include <QList>
#include <QVector>

class QAction;

// Bits of SActionRow::kind.
enum ActionKind_e
{
    ActionKind_Plain = 0,
    ActionKind_Checkable = 1,
    ActionKind_Checked = 2,
    ActionKind_Hidden = 4,
    ActionKind_Disabled = 8,
    // Joins the exclusive demotion group.
    ActionKind_Demotion = 16
};

struct SActionRow
{
    // The action's own field; Action_Count when it joins list instead.
    CMainWindow::Action_e field = CMainWindow::Action_Count;
    QVector<QAction *> CMainWindow::*list = nullptr;
    // UTF-8 texts; null for none.
    const char *text = nullptr;
    const char *iconPath = nullptr;
    QList<QKeySequence> shortcuts;
    int kind = ActionKind_Plain;
    const char *toolTip = nullptr;
    // Normalised signature of the slot or function the trigger reaches;
    // null when it reaches nothing.
    const char *slot = nullptr;
    // When set, the trigger runs this directly instead of the slot by name.
    void (CMainWindow::*direct)() = nullptr;
};

// A label that is data (a command's name, a module's name, a file path)
// made fit for a menu entry or button: each "&" stays a character instead of
// marking the next one as the entry's mnemonic.
QString PlainActionText(const QString &label);
