#pragma once
// Annotations shown over a viewer: the model side (position and visibility)
// that simulations own; the views draw them.

#include <QPoint>

class CAnnotation
{
public:
    virtual ~CAnnotation() = default;

    void SetPosition(const QPoint &position) { m_position = position; }
    QPoint GetPosition() const { return m_position; }
    void SetVisible(bool visible) { m_visible = visible; }
    bool IsVisible() const { return m_visible; }

private:
    QPoint m_position;
    bool m_visible = true;
};

// The colour-bar legend of one viewer.
class CAnnotationColormap : public CAnnotation
{
};
