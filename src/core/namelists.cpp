/*
 * Supplies fixed name lists, small value tables and icons, all looked up by an integer. Each list
 * is a function-local static, built on the first call and then shared by later ones. The analysis
 * lookups chain: an item type indexes its name list and goes through GetAnalyzeItemViewKind to a
 * view kind, which in turn indexes the view kind names and selects an icon. The switch lookups
 * have a fallback for unknown values, but the lists are returned without a range check, so callers
 * must keep their index in bounds.
 */
#include "core/namelists.h"

namespace
{
QIcon IconAt(const char *path)
{
    // The ":/" paths name files in Qt's resource system. QIcon reports no error for a path it
    // can't load, so a mistyped one shows up just as a missing picture.
    return QIcon(QString::fromLatin1(path));
}
} // namespace

const QStringList &GetInteractionNames()
{
    // Position is the interaction id, so "Select" is 10 and "Focus Rotation" is 29; an insertion
    // in the middle would renumber everything after it.
    static const QStringList names = {
        QStringLiteral("Toggle Hover"),         QStringLiteral("Zoom In"),
        QStringLiteral("Zoom Out"),             QStringLiteral("Panning"),
        QStringLiteral("Rotate"),               QStringLiteral("Change Axis"),
        QStringLiteral("Select On Box"),        QStringLiteral("Select In Box"),
        QStringLiteral("Zoom Box (1)"),         QStringLiteral("Zoom Box (2)"),
        QStringLiteral("Select"),               QStringLiteral("Popup Menu"),
        QStringLiteral("Zoom To Fit"),          QStringLiteral("Zoom To Selection"),
        QStringLiteral("Reset View"),           QStringLiteral("Point Information"),
        QStringLiteral("Rotate Around Screen"), QStringLiteral("Rotate Screen X"),
        QStringLiteral("Rotate Screen Y"),      QStringLiteral("Rotate Screen Z"),
        QStringLiteral("Panning Left"),         QStringLiteral("Panning Right"),
        QStringLiteral("Panning Up"),           QStringLiteral("Panning Down"),
        QStringLiteral("Rotate Left"),          QStringLiteral("Rotate Right"),
        QStringLiteral("Rotate Up"),            QStringLiteral("Rotate Down"),
        QStringLiteral("Measure Distance"),     QStringLiteral("Focus Rotation"),
    };
    return names;
}

QStringList GetAnalyzeItemTypeNames()
{
    // A name can't be turned back into a type here: searching for "Force / Moment Distribution"
    // finds 3 and never 5. The view kind separates the two, 0 for type 3 and 1 for type 5.
    static const QStringList names = {
        QStringLiteral("Custom Table"),
        QStringLiteral("Flux Integration"),
        QStringLiteral("Force / Moment Integration"),
        QStringLiteral("Force / Moment Distribution"),
        QStringLiteral("Custom 2D"),
        QStringLiteral("Force / Moment Distribution"),
        QStringLiteral("Time History"),
        QStringLiteral("Work Table"),
    };
    return names;
}

QStringList GetAnalyzeViewKindNames()
{
    // The third entry gives kind 2, the fallback of GetAnalyzeItemViewKind, a place of its own, so
    // that function's result is a valid index here for any type.
    static const QStringList names = {QStringLiteral("Table"), QStringLiteral("Plot"), QString()};
    return names;
}

QStringList GetDataFilterTypeNames()
{
    // "Tabular Data" has to stay at 6, the value of CLogTableItem::kTabularDataFilter. The entry
    // at 7 holds its place so that "Time History" remains 8.
    static const QStringList names = {
        QStringLiteral("Computational Line"),
        QStringLiteral("Intersecting Plane"),
        QStringLiteral("Intersecting Line"),
        QStringLiteral("Flux Calculator"),
        QStringLiteral("Force / Moment Distribution"),
        QStringLiteral("Force / Moment Integration"),
        QStringLiteral("Tabular Data"),
        QString(),
        QStringLiteral("Time History"),
    };
    return names;
}

const QStringList &GetBlockFaceNames()
{
    // Faces come in min/max pairs: index / 2 gives the direction and index % 2 the end, so 3 is
    // direction 1 (J) at its max, "Jmax".
    static const QStringList names = {QStringLiteral("Imin"), QStringLiteral("Imax"),
                                      QStringLiteral("Jmin"), QStringLiteral("Jmax"),
                                      QStringLiteral("Kmin"), QStringLiteral("Kmax")};
    return names;
}

const QStringList &GetPhantomShapeNames()
{
    static const QStringList names = {QStringLiteral("Region"), QStringLiteral("Ellipse"),
                                      QStringLiteral("Ellipsoid"), QStringLiteral("Cylinder"),
                                      QStringLiteral("Fan")};
    return names;
}

QStringList GetChartThemeNames()
{
    static const QStringList names = {
        QStringLiteral("Light"),         QStringLiteral("Cerulean blue"), QStringLiteral("Dark"),
        QStringLiteral("Sand brown"),    QStringLiteral("Natural color"), QStringLiteral("High contrast"),
        QStringLiteral("Icy blue"),      QStringLiteral("Qt"),
    };
    return names;
}

const QVector<int> &GetTimeHistoryIntList()
{
    // The values index GetChartThemeNames: settings 1 and 2 both lead to 2, "Dark", while 0 and 3
    // lead to 0, "Light".
    static const QVector<int> themes = {0, 2, 2, 0};
    return themes;
}

const QStringList &GetStyleSheetPaths()
{
    static const QStringList paths = {QString(), QStringLiteral(":/qss/dark.qss"),
                                      QStringLiteral(":/qss/combinear.qss"),
                                      QStringLiteral(":/qss/medize.qss")};
    return paths;
}

qint64 GetAnalyzeItemViewKind(qint64 type)
{
    // The cases follow the order of GetAnalyzeItemTypeNames. A type added there needs a case here
    // and in GetAnalyzeItemTypeIcon, or it gets kind 2 and a null icon.
    switch (type) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 7:
        return 0;
    case 4:
    case 5:
    case 6:
        return 1;
    default:
        return 2;
    }
}

QIcon GetAnalyzeItemTypeIcon(qint64 type)
{
    switch (type) {
    case 0:
        return IconAt(":/Icons/customtable.png");
    case 1:
        return IconAt(":/Icons/flux.png");
    // Type 5 is a plot yet shares this icon with table types 2 and 3, so the icon alone doesn't
    // tell the view kind.
    case 2:
    case 3:
    case 5:
        return IconAt(":/Icons/integral.png");
    case 4:
        return IconAt(":/Icons/scatter.png");
    case 6:
        return IconAt(":/Icons/plotter.png");
    case 7:
        return IconAt(":/Icons/worktable.png");
    default:
        return QIcon();
    }
}

QIcon GetAnalyzeViewKindIcon(qint64 kind)
{
    switch (kind) {
    case 0:
        return IconAt(":/Icons/table.png");
    case 1:
        return IconAt(":/Icons/scatter.png");
    default:
        return QIcon();
    }
}

QIcon GetDataLocationIcon(int location)
{
    switch (location) {
    case 0:
        return IconAt(":/Icons/const.png");
    case 1:
        return IconAt(":/Icons/nodes.png");
    case 2:
        return IconAt(":/Icons/cellcenter.png");
    default:
        return QIcon();
    }
}
