#pragma once
// The progress of long work on the GUI thread as the interactive program
// shows it: a modal QProgressDialog with a Cancel button, the event loop run
// at every step.

#include "core/services/progress.h"

#include <QProgressDialog>

#include <memory>

class CProgressDialog : public IProgress
{
public:
    CProgressDialog(const QString &title, const QString &label, qint64 maximum, QWidget *parent = nullptr);
    ~CProgressDialog() override;
    CProgressDialog(const CProgressDialog &) = delete;
    CProgressDialog &operator=(const CProgressDialog &) = delete;

    // While a question or an error is open during long work (the dialog
    // runner holds one of these around every dialog it runs), every progress
    // box steps aside: a modal progress above it would block the answer.
    // The boxes come back when the last scope ends.
    class CQuestionScope
    {
    public:
        CQuestionScope();
        ~CQuestionScope();
        CQuestionScope(const CQuestionScope &) = delete;
        CQuestionScope &operator=(const CQuestionScope &) = delete;
    };

    void SetLabelText(const QString &text) override;
    void SetMaximum(qint64 steps) override;
    bool SetStep(qint64 step) override;
    bool IsCanceled() const override;

    QProgressDialog &Dialog() { return m_dialog; }

    // The factory the interactive program installs (Progress::InstallFactory).
    static ProgressFactory Factory();

private:
    class CShowGuard;
    void StepAside();
    void ComeBack();

    QProgressDialog m_dialog;
    qint64 m_maximum = 0;
    std::unique_ptr<CShowGuard> m_showGuard;
    // Hidden by a question, to be shown again after it.
    bool m_aside = false;
};
