/*
 * Answers, for an analysis item's type number, its name, the kind of pane that shows it and its
 * icon; the icon is chosen by kind, so types of one kind share it.
 */
#include "view/analyzetypes.h"

#include "view/viewericons.h"

const QStringList &GetAnalyzeItemTypeNames()
{
    // The position is the type number, so the order must agree with the switch below. Types 3 and
    // 5 have the same name and differ in kind, table against plot.
    static const QStringList names = {QStringLiteral("Custom Table"),
                                      QStringLiteral("Flux Integration"),
                                      QStringLiteral("Force / Moment Integration"),
                                      QStringLiteral("Force / Moment Distribution"),
                                      QStringLiteral("Custom 2D"),
                                      QStringLiteral("Force / Moment Distribution"),
                                      QStringLiteral("Time History"),
                                      QStringLiteral("Work Table")};
    return names;
}

qint64 GetAnalyzeItemViewKind(qint64 type)
{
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
        // Kind 2 has no entry in the kind names and gets a null icon.
        return 2;
    }
}

QIcon GetAnalyzeItemTypeIcon(qint64 type)
{
    return GetAnalyzeViewKindIcon(GetAnalyzeItemViewKind(type));
}

const QStringList &GetAnalyzeViewKindNames()
{
    static const QStringList names = {QStringLiteral("Table"), QStringLiteral("Plot")};
    return names;
}

QIcon GetAnalyzeViewKindIcon(qint64 kind)
{
    if (kind == 0)
        return ViewerIcon(QStringLiteral("table"));
    if (kind == 1)
        return ViewerIcon(QStringLiteral("scatter"));
    return QIcon();
}
