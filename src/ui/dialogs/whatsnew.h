#pragma once
// The release notes: new features on one tab and bug fixes on the other,
// version by version, newest first.

#include "ui/dialogs/releasenotes.h"

#include <QDialog>

class QTabWidget;
class QTextEdit;

class CWhatsNew : public QDialog
{
    Q_OBJECT

public:
    explicit CWhatsNew(QWidget *parent = nullptr);
    ~CWhatsNew() override;

    // Fills both panes, one empty line between two blocks, each pane
    // scrolled to its first block; "Features" becomes the current tab.
    void FillReleaseNotes(const ReleaseNoteBlocks &features, const ReleaseNoteBlocks &bugFixes);
    // One paragraph per line of the block, bold for the label and headings.
    static void AppendReleaseNotes(QTextEdit *edit, const QStringList &block);

    QTabWidget *Tabs() const { return m_pStack; }
    QTextEdit *FeaturesPane() const { return m_pFeaturesT; }
    QTextEdit *BugFixesPane() const { return m_pBugsT; }

private slots:
    void on_m_pCloseB_clicked();

private:
    static void FillPane(QTextEdit *edit, const ReleaseNoteBlocks &blocks);

    QTabWidget *m_pStack = nullptr;
    QTextEdit *m_pFeaturesT = nullptr;
    QTextEdit *m_pBugsT = nullptr;
};
