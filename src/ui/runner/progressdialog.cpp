/*
 * Shows 64-bit step counts in a modal QProgressDialog and keeps the box from covering a question.
 * Each box joins a shared list when built and leaves it when destroyed, and a shared counter holds
 * the number of open question scopes. The first scope hides the visible boxes, and the end of the
 * last one brings back those it put aside. A box that shows itself in between is caught by its
 * event filter.
 */
#include "ui/runner/progressdialog.h"

#include <QCoreApplication>
#include <QEvent>
#include <QList>

#include <limits>

namespace
{
// QProgressDialog counts in int; longer work is shown scaled.
constexpr qint64 kDialogRange = std::numeric_limits<int>::max();

// Steps outside 0 to maximum are clamped. Scaling goes through double, as step times the dialog
// range could overflow qint64: step 2147483647 of 4294967294 is 0.5, which gives 1073741823 after
// truncation.
int ToDialogValue(qint64 step, qint64 maximum)
{
    if (maximum <= kDialogRange)
        return int(qBound<qint64>(0, step, maximum));
    return int(double(qBound<qint64>(0, step, maximum)) / double(maximum) * double(kDialogRange));
}

// The progress boxes alive on the GUI thread and how many questions are open.
QList<CProgressDialog *> &LiveProgressDialogs()
{
    static QList<CProgressDialog *> live;
    return live;
}

int g_openQuestions = 0;
} // namespace

// The box shows itself once the work outlasts its minimum duration, from a
// timer that may fire while a question is open: it is put aside again.
class CProgressDialog::CShowGuard : public QObject
{
public:
    explicit CShowGuard(CProgressDialog &owner) : m_owner(owner) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && g_openQuestions > 0) {
            m_owner.m_aside = true;
            // Queued, so that the hide runs after the show event being delivered here, not inside
            // it.
            QMetaObject::invokeMethod(&m_owner.m_dialog, "hide", Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    CProgressDialog &m_owner;
};

CProgressDialog::CQuestionScope::CQuestionScope()
{
    // Only the step from 0 to 1 acts, so a question opened from within another leaves the boxes
    // alone.
    if (g_openQuestions++ == 0) {
        for (CProgressDialog *progress : LiveProgressDialogs())
            progress->StepAside();
    }
}

CProgressDialog::CQuestionScope::~CQuestionScope()
{
    if (--g_openQuestions == 0) {
        for (CProgressDialog *progress : LiveProgressDialogs())
            progress->ComeBack();
    }
}

CProgressDialog::CProgressDialog(const QString &title, const QString &label, qint64 maximum, QWidget *parent)
    : m_dialog(label, QCoreApplication::translate("CProgressDialog", "Cancel"), 0, 0, parent)
{
    m_dialog.setWindowTitle(title);
    m_dialog.setWindowModality(Qt::ApplicationModal);
    // With auto reset on, reaching the maximum would reset the box, though a later SetMaximum may
    // still move the end.
    m_dialog.setAutoReset(false);
    m_dialog.setAutoClose(false);
    SetMaximum(maximum);
    m_dialog.setValue(0);
    m_showGuard = std::make_unique<CShowGuard>(*this);
    m_dialog.installEventFilter(m_showGuard.get());
    LiveProgressDialogs().append(this);
    if (g_openQuestions > 0)
        StepAside();
}

CProgressDialog::~CProgressDialog()
{
    LiveProgressDialogs().removeAll(this);
    m_dialog.removeEventFilter(m_showGuard.get());
}

void CProgressDialog::StepAside()
{
    // A box not yet on screen is not marked, so ComeBack does not show it before its minimum
    // duration is over.
    if (!m_dialog.isVisible())
        return;
    m_aside = true;
    m_dialog.hide();
}

void CProgressDialog::ComeBack()
{
    if (!m_aside)
        return;
    m_aside = false;
    // A box cancelled before the question ended stays hidden.
    if (!m_dialog.wasCanceled())
        m_dialog.show();
}

void CProgressDialog::SetLabelText(const QString &text)
{
    m_dialog.setLabelText(text);
}

void CProgressDialog::SetMaximum(qint64 steps)
{
    // Keeps the unscaled count for SetStep; the dialog itself gets at most the int limit.
    m_maximum = qMax<qint64>(0, steps);
    m_dialog.setMaximum(int(qMin(m_maximum, kDialogRange)));
}

bool CProgressDialog::SetStep(qint64 step)
{
    // Shows the dialog once the work outlasts the minimum duration.
    m_dialog.setValue(ToDialogValue(step, m_maximum));
    // Lets a waiting click on Cancel arrive before the flag is read. Other pending events run here
    // too, so the caller's state may change during the call.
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
