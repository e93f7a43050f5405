#pragma once
// Display demotion of a 3D view: while the camera moves, drawables are drawn
// simpler (as wireframes, or as bounding boxes only) and get their own
// display back once it stops.

#include "frame/drawable.h"

#include <QHash>

enum DemotionMode_e
{
    DemotionMode_None = 0,
    DemotionMode_Wireframe = 1,
    DemotionMode_BoundingBox = 2
};

class CDisplayDemotion
{
public:
    DemotionMode_e GetMode() const { return m_mode; }
    // Takes effect at the next Update.
    void SetMode(DemotionMode_e mode) { m_mode = mode; }
    bool IsActive() const { return m_active; }

    // Called before each frame of the viewer. In wireframe mode, when
    // interacting starts, every visible drawable that may be drawn simplified
    // and shows neither contours, nodes nor vectors keeps its display type
    // and is switched to wireframe (outlines stay outlines); when it stops,
    // or the mode is no longer wireframe, the kept types are applied back.
    void Update(qint64 viewerId, bool interacting);
    // True for a frame that draws only bounding boxes.
    bool DrawsBoxesOnly(bool interacting) const { return interacting && m_mode == DemotionMode_BoundingBox; }

private:
    void Demote(qint64 viewerId);
    void Restore(qint64 viewerId);

    DemotionMode_e m_mode = DemotionMode_None;
    bool m_active = false;
    // Display types to apply back, by drawable id: ids are never reused, so
    // a drawable deleted meanwhile cannot pass its type to a new one.
    QHash<qint64, int> m_savedTypes;
};
