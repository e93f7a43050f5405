#pragma once
// The small icons of the 3D panes' headline and menus, drawn here by name
// ("horizontal", "vertical", "link", "unlink", "expandwindow",
// "collapsewindow", "close", "active"); the names stay
// the keys of the ":/Icons/" set they stand for.

#include <QIcon>
#include <QPixmap>
#include <QString>

class QAbstractButton;

QPixmap ViewerIconPixmap(const QString &name, int size = 20);
QIcon ViewerIcon(const QString &name);

// Shows an icon on a pane's headline button and keeps its name there
// ("iconName"), so a later redraw knows which glyph it stands for.
void SetHeadlineIcon(QAbstractButton *button, const QIcon &icon, const QString &name);
// Gives a pane's headline button its object name, size (24 px, icon 20 px),
// icon and tips.
void SetUpHeadlineButton(QAbstractButton *button, const char *objectName, const QIcon &icon, const QString &iconName,
                         const QString &toolTip, const QString &statusTip);
