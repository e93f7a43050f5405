#pragma once
// A pane of the main window's splitter tree, which tells its kind.

class IViewer
{
public:
    virtual ~IViewer() = default;

    // 0 for a 3-D pane, 1 for an analysis pane.
    virtual int GetViewerType() const = 0;
};
