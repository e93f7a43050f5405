#pragma once
// The progress of long work on the GUI thread as the interactive program
// shows it: a modal QProgressDialog with a Cancel button, the event loop run
// at every step.

#include "core/services/progress.h"

#include <QProgressDialog>

class CProgressDialog : public IProgress
{
public:
    CProgressDialog(const QString &title, const QString &label, qint64 maximum, QWidget *parent = nullptr);

    void SetLabelText(const QString &text) override;
    void SetMaximum(qint64 steps) override;
    bool SetStep(qint64 step) override;
    bool IsCanceled() const override;

    QProgressDialog &Dialog() { return m_dialog; }

    // The factory the interactive program installs (Progress::InstallFactory).
    static ProgressFactory Factory();

private:
    QProgressDialog m_dialog;
    qint64 m_maximum = 0;
};
