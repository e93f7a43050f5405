#pragma once
// IScreenshotDialog: what the screenshot command tells the screenshot dialog
// before it runs.

#include <QSize>

// The name the screenshot dialog's factory is registered under.
inline constexpr char kScreenshotDialogName[] = "CScreenshotDialog";

class IScreenshotDialog
{
public:
    virtual ~IScreenshotDialog() = default;
    // The window's and the active 3-D pane's sizes in logical pixels.
    virtual void SetDisplayedSizes(const QSize &windowSize, const QSize &paneSize) = 0;
};
