#pragma once
// The small icons of the 3D panes' headline and menus, drawn here by name
// ("horizontal", "vertical", "link", "unlink", "expandwindow",
// "collapsewindow", "close", "active"); the names stay
// the keys of the ":/Icons/" set they stand for.

#include <QIcon>
#include <QPixmap>
#include <QString>

QPixmap ViewerIconPixmap(const QString &name, int size = 20);
QIcon ViewerIcon(const QString &name);
