#pragma once
// The process-wide registry of top-level windows, through which the rest of
// the program reaches the main window.

class CWidgetManager
{
public:
    static CWidgetManager *Instance();

    CWidgetManager(const CWidgetManager &) = delete;
    CWidgetManager &operator=(const CWidgetManager &) = delete;

private:
    CWidgetManager() = default;
    ~CWidgetManager() = default;
};
