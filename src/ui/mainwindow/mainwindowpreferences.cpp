/*
 * Reads the theme style sheets and brings changed preferences to the open windows. SlotPreferences
 * keeps a snapshot before it runs the dialog, and SlotUpdatePreferences compares it with the
 * current values, so the theme and the line thickness are applied only when they differ. Shader
 * preferences are applied on each update regardless.
 */
#include "ui/mainwindow/mainwindow.h"

#include "core/namelists.h"
#include "core/selectableinterface.h"
#include "frame/drawable.h"
#include "core/simulation.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "ui/docks/coordinatesurfacedatadock.h"
#include "ui/docks/streamlinedatadock.h"
#include "ui/docks/surfacedatadock.h"
#include "ui/mainwindow/analysiswindow.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>

namespace
{
constexpr int kThemeCount = 4;

const QString kThemeKey = QStringLiteral("GUI.Theme");
const QString kLineThicknessKey = QStringLiteral("Display.LineThickness");

// The style sheet of a path, or fallback for an empty or unreadable one.
QString ReadStyleSheet(const QString &path, const QString &fallback)
{
    if (path.isEmpty())
        return fallback;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fallback;
    QByteArray bytes = file.readAll();
    // Text ends at the first NUL byte, so a file padded with zeros yields just the part before
    // them.
    const int end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    return QString::fromUtf8(bytes);
}
} // namespace

void CMainWindow::LoadThemes()
{
    LoadThemes(GetStyleSheetPaths());
}

void CMainWindow::LoadThemes(const QStringList &paths)
{
    m_themes.clear();
    // This is the sheet set at the time of the call. Once ApplyTheme has run, the fallback is the
    // theme it applied.
    const QString own = styleSheet();
    // The list gets kThemeCount entries whatever was passed: a missing path becomes the window's
    // own sheet, and surplus paths are ignored.
    for (int index = 0; index < kThemeCount; ++index)
        m_themes.append(ReadStyleSheet(index < paths.size() ? paths.at(index) : QString(), own));
}

void CMainWindow::ApplyTheme()
{
    const int index = int(CPreferences::Instance()->GetInt64(kThemeKey, 0));
    // An index outside the list keeps the window's current sheet, which is still handed on to the
    // docks and the analysis window.
    const QString text = index >= 0 && index < m_themes.size() ? m_themes.at(index) : styleSheet();
    setStyleSheet(text);
    for (CDockWidget *dock : qAsConst(m_registeredDocks))
        dock->setStyleSheet(text);
    if (m_analysisWindow)
        m_analysisWindow->setStyleSheet(text);
}

void CMainWindow::SlotPreferences()
{
    // Must be copied before the dialog runs, or there would be no earlier values to compare with.
    m_preferencesSnapshot.CopyFrom(*CPreferences::Instance());
    const std::unique_ptr<QDialog> dialog = DialogFactories::Create(QStringLiteral("CPreferencesDialog"), nullptr);
    if (!dialog || DialogRunner::Run(*dialog) != QDialog::Accepted)
        return;
    SlotUpdatePreferences();
}

void CMainWindow::SlotUpdatePreferences()
{
    const CPreferences &current = *CPreferences::Instance();
    m_services.applyShaderPreferences();
    if (!m_updatesSuspended) {
        for (IOglPane *pane : qAsConst(m_oglViewers))
            pane->Redraw(true);
    }
    if (m_preferencesSnapshot.GetInt64(kThemeKey, 0) != current.GetInt64(kThemeKey, 0))
        ApplyTheme();
    // Thicknesses that agree in single precision draw alike.
    const double thickness = current.GetDouble(kLineThicknessKey, 2.0);
    // For example, 2.0 and 2.00000001 become the same float, so no selectable is touched.
    if (float(m_preferencesSnapshot.GetDouble(kLineThicknessKey, 2.0)) != float(thickness)) {
        ApplyLineThickness(thickness);
        static_cast<CSurfaceDataDock *>(m_mainDocks.at(Dock_Surface))->RefreshLineThickness();
        static_cast<CCoordinateSurfaceDataDock *>(m_mainDocks.at(Dock_CoordinateSurface))->RefreshLineThickness();
        static_cast<CStreamlineDataDock *>(m_mainDocks.at(Dock_Streamline))->RefreshLineThickness();
    }
    // Brings the snapshot up to date, so that another call without the dialog does not apply the
    // same change twice.
    m_preferencesSnapshot.CopyFrom(current);
}

void CMainWindow::ApplyLineThickness(double thickness)
{
    const qint64 viewerId = GetActiveViewerId();
    ISimulation *simulation = CSimulationManager::Instance()->GetActiveSimulation(viewerId);
    if (!simulation)
        return;
    const SelectableList &selectables =
        CSelectableManager::Instance()->GetSelectableList(viewerId, simulation->GetSimulationId());
    if (selectables.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Lets the wait cursor appear before the loop occupies the thread.
    QApplication::processEvents();
    // BeginChange and EndChange enclose the whole loop and the viewer update. Any new early return
    // in between would have to end the change and restore the cursor.
    simulation->BeginChange();
    const bool applyToChildren = m_actions[Action_ApplyToChildren] && m_actions[Action_ApplyToChildren]->isChecked();
    for (ISelectable *selectable : selectables)
        selectable->SetLineThickness(thickness, applyToChildren);
    UpdateViewer(viewerId, false, true);
    simulation->EndChange(false);
    QApplication::restoreOverrideCursor();
}
