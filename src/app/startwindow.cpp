#include "app/startwindow.h"

#include "frame/moduleinterface.h"
#include "frame/moduleregistry.h"

#include <QMessageBox>

CStartWindow::CStartWindow(QWidget *parent)
    : QMainWindow(parent)
{
    CModuleRegistry &registry = GetModuleRegistry();
    CreateModules(registry);
    InitializeModules(registry);
    setWindowTitle(QStringLiteral("%1 %2").arg(QStringLiteral("VORNA"), QStringLiteral("2026.2.0-0")));
    resize(1093, 659);
}

void CStartWindow::ShowRestored()
{
    show();
}

void CStartWindow::SlotOpenSimulation(const QString &path)
{
    // No registered module reads simulation files yet, so every file fails to
    // open; the window stays.
    Q_UNUSED(path)
    QMessageBox::critical(this, tr("Open Simulation"), tr("Failed to open the selected file"));
}
