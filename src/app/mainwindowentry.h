#pragma once
// The interactive road's top-level window: the main window behind the
// entry's window interface.

#include "app/vornamain.h"
#include "ui/mainwindow/mainwindow.h"

#include <memory>

class CMainWindowEntry : public IEntryWindow
{
public:
    explicit CMainWindowEntry(SMainWindowServices services);

    void ShowRestored() override;
    void SlotOpenSimulation(const QString &path) override;
    CMainWindow *MainWindow() const override { return m_window.get(); }

private:
    std::unique_ptr<CMainWindow> m_window;
};
