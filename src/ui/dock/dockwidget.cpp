#include "ui/dock/dockwidget.h"

#include <QStringList>

CDockWidget::CDockWidget(QWidget *parent) : QDockWidget(parent)
{
}

void CDockWidget::SetDockArea(int area)
{
    m_dockArea = area;
}

int CDockWidget::GetDockArea()
{
    return m_dockArea;
}

void CDockWidget::SetFlagA(bool flag)
{
    m_flagA = flag;
}

bool CDockWidget::GetFlagA()
{
    return m_flagA;
}

void CDockWidget::CloseDock()
{
    hide();
}

bool CDockWidget::HandlesSelectables()
{
    return true;
}

void CDockWidget::SetActiveSimulation(qint64 viewerId, qint64 simulationId)
{
    if (viewerId == -1 || simulationId == -1)
        CloseDock();
}

void CDockWidget::SetSimulationAvailable(bool available)
{
    m_simulationAvailable = available;
}

bool CDockWidget::IsSimulationAvailable()
{
    return m_simulationAvailable;
}

void CDockWidget::PointPicked(DVector3D, IVector3D)
{
}

DVector3D CDockWidget::ToDVector3D(const QString &text, const QString &separator, bool *ok)
{
    constexpr double kUnset = 999999.0;
    bool parsed = false;
    DVector3D result(0.0, 0.0, 0.0);
    if (text.isEmpty()) {
        parsed = true;
        result = DVector3D(kUnset, kUnset, kUnset);
    } else {
        const QStringList parts = text.trimmed().split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive);
        if (parts.size() <= 3) {
            double *components[3] = {&result.x, &result.y, &result.z};
            parsed = true;
            // A part that is no number converts to 0 and ends the read.
            for (int n = 0; n < parts.size() && parsed; ++n)
                *components[n] = parts.at(n).toDouble(&parsed);
        }
    }
    if (ok)
        *ok = parsed;
    return result;
}

void CDockWidget::SlotCloseExcept(QWidget *keep)
{
    if (keep != this)
        CloseDock();
}

void CDockWidget::SlotSelectableDoubleClicked(ISelectable *)
{
}

void CDockWidget::SlotSelectableDoubleClicked(QVector<ISelectable *> selectables)
{
    // Reached only when the dock has no list slot of its own: by name, so
    // that the dock's own one-selectable slot runs.
    if (selectables.size() == 1)
        QMetaObject::invokeMethod(this, "SlotSelectableDoubleClicked", Qt::DirectConnection,
                                  Q_ARG(ISelectable *, selectables.first()));
}

void CDockWidget::SlotSelectableDoubleClicked(const QList<ISelectable *> &selectables)
{
    QMetaObject::invokeMethod(this, "SlotSelectableDoubleClicked", Qt::DirectConnection,
                              Q_ARG(QVector<ISelectable *>, QVector<ISelectable *>::fromList(selectables)));
}

void CDockWidget::Check(QVector<ISelectable *>)
{
}

void CDockWidget::SlotSelectableDeleted(ISelectable *)
{
}

void CDockWidget::SlotSelectableChanged(ISelectable *)
{
}

void CDockWidget::SlotRefreshAll()
{
}

bool ConnectDock(CDockWidget *dock, QObject *window, QObject *selectables)
{
    if (!dock)
        return false;
    bool connected = true;
    const auto link = [&connected](const QObject *sender, const char *signal, const QObject *receiver,
                                   const char *method) {
        connected = QObject::connect(sender, signal, receiver, method) && connected;
    };
    if (window) {
        link(dock, SIGNAL(SignalCloseExcept(QWidget *)), window, SIGNAL(SignalCloseExcept(QWidget *)));
        link(window, SIGNAL(SignalCloseExcept(QWidget *)), dock, SLOT(SlotCloseExcept(QWidget *)));
        link(dock, SIGNAL(SignalMouseClickReceiver(IMouseClickReceiver *)), window,
             SLOT(SlotMouseClickReceiver(IMouseClickReceiver *)));
        link(window, SIGNAL(SignalRefreshDockWidgets()), dock, SLOT(SlotRefreshAll()));
    }
    if (selectables && dock->HandlesSelectables()) {
        link(selectables, SIGNAL(SignalSelectableDeleted(ISelectable *)), dock,
             SLOT(SlotSelectableDeleted(ISelectable *)));
        link(selectables, SIGNAL(SignalSelectableDoubleClicked(ISelectable *)), dock,
             SLOT(SlotSelectableDoubleClicked(ISelectable *)));
        link(selectables, SIGNAL(SignalSelectableDoubleClicked(QList<ISelectable *>)), dock,
             SLOT(SlotSelectableDoubleClicked(QList<ISelectable *>)));
        link(selectables, SIGNAL(SignalUpdateSelectable(ISelectable *)), dock,
             SLOT(SlotSelectableChanged(ISelectable *)));
    }
    return connected;
}
