#include "ui/runner/progressdialog.h"

#include <QCoreApplication>

#include <limits>

namespace
{
// QProgressDialog counts in int; longer work is shown scaled.
constexpr qint64 kDialogRange = std::numeric_limits<int>::max();

int ToDialogValue(qint64 step, qint64 maximum)
{
    if (maximum <= kDialogRange)
        return int(qBound<qint64>(0, step, maximum));
    return int(double(qBound<qint64>(0, step, maximum)) / double(maximum) * double(kDialogRange));
}
} // namespace

CProgressDialog::CProgressDialog(const QString &title, const QString &label, qint64 maximum, QWidget *parent)
    : m_dialog(label, QCoreApplication::translate("CProgressDialog", "Cancel"), 0, 0, parent)
{
    m_dialog.setWindowTitle(title);
    m_dialog.setWindowModality(Qt::ApplicationModal);
    m_dialog.setAutoReset(false);
    m_dialog.setAutoClose(false);
    SetMaximum(maximum);
    m_dialog.setValue(0);
}

void CProgressDialog::SetLabelText(const QString &text)
{
    m_dialog.setLabelText(text);
}

void CProgressDialog::SetMaximum(qint64 steps)
{
    m_maximum = qMax<qint64>(0, steps);
    m_dialog.setMaximum(int(qMin(m_maximum, kDialogRange)));
}

bool CProgressDialog::SetStep(qint64 step)
{
    // Shows the dialog once the work outlasts the minimum duration.
    m_dialog.setValue(ToDialogValue(step, m_maximum));
    QCoreApplication::processEvents();
    return !m_dialog.wasCanceled();
}

bool CProgressDialog::IsCanceled() const
{
    return m_dialog.wasCanceled();
}

ProgressFactory CProgressDialog::Factory()
{
    return [](const QString &title, const QString &label, qint64 maximum) -> std::unique_ptr<IProgress> {
        return std::make_unique<CProgressDialog>(title, label, maximum);
    };
}
