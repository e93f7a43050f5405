#pragma once
// What a colour-bar legend needs of the managers above the model: the
// drawable it describes, that drawable's selectable, the selectable lists of
// a viewer and the colormap dialog. The view side installs one context; tests
// install a double. Without one a legend lays out, paints and edits nothing.

#include "core/colormaps/colormap.h"
#include "core/geometry.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

class ISelectable;
class ISimulation;

// What the legend shows of its drawable.
struct SAnnotationDrawable
{
    // -1: the drawable is not coloured by a variable.
    qint64 scalarVariableId = -1;
    // The variable manager knows the scalar variable; only then is its name
    // the default title.
    bool scalarVariableKnown = false;
    QString scalarVariableName;
    // The drawable shows its geometric colour instead of a colormap.
    bool geometricColor = false;
    SColormap colormap;
    // The range the colormap is in force with (minimum, maximum).
    QPair<double, double> range = qMakePair(0.0, 1.0);
    // The drawable's owner; null when it has none.
    ISelectable *selectable = nullptr;
};

// The kinds of selectable that name themselves in an automatic subtitle.
enum AnnotationSubjectKind_e
{
    AnnotationSubject_Other = 0,
    // A computational surface of a block; a block face is Other.
    AnnotationSubject_Surface = 1,
    AnnotationSubject_CoordinateSurface = 2,
    AnnotationSubject_IsoSurface = 3,
    AnnotationSubject_Streamline = 4,
    AnnotationSubject_ExtremePoint = 5,
    AnnotationSubject_CellPack = 6,
    AnnotationSubject_PolygonPack = 7
};

// What the automatic subtitle reads of a selectable.
struct SAnnotationSubject
{
    AnnotationSubjectKind_e kind = AnnotationSubject_Other;
    // The selectable's column texts 0, 1 and 2.
    QString columnTexts[3];
    // A coordinate surface's plane; (0, 0, 0) and 0 when it has none.
    DVector3D planeNormal;
    double planeValue = 0.0;
};

class IAnnotationContext
{
public:
    virtual ~IAnnotationContext() = default;

    // Fills drawable for the drawable with the id; false when there is none.
    virtual bool FindDrawable(qint64 drawableId, SAnnotationDrawable &drawable) const = 0;
    virtual SAnnotationSubject DescribeSelectable(const ISelectable &selectable) const = 0;
    // The open simulation with the id, null when none.
    virtual ISimulation *GetSimulation(qint64 simulationId) const = 0;
    // The selectables of the viewer and simulation whose own mask passes
    // mask (a selectable's mask, never -2).
    virtual QList<ISelectable *> GetSelectables(qint64 viewerId, qint64 simulationId, qint64 mask) const = 0;
    // What select-all would take under mask (-2: the module's default mask),
    // selected or not.
    virtual QList<ISelectable *> CollectSelectables(qint64 viewerId, qint64 simulationId, qint64 mask) const = 0;
    // Makes the selectable the selection of the viewer and simulation and
    // refreshes the view and the item panel.
    virtual void Select(qint64 viewerId, qint64 simulationId, ISelectable *selectable) = 0;
    // Runs the modal colormap dialog on the viewer's selection of the
    // simulation, opened on its legend tab; true when it was accepted.
    virtual bool RunColormapDialog(qint64 viewerId, qint64 simulationId) = 0;
};

namespace AnnotationContext
{
// Installs the context used from now on (not owned; null for none) and
// returns the one it replaces. GUI thread only.
IAnnotationContext *Install(IAnnotationContext *context);
// The installed context, or null.
IAnnotationContext *Get();
} // namespace AnnotationContext
