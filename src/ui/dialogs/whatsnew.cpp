/*
 * Builds a two-tab dialog and turns blocks of plain note lines into formatted paragraphs. The
 * constructor makes both panes and then fills them from ReleaseNotes. FillPane empties a pane and
 * passes it block by block to AppendReleaseNotes, which reads a line's role from its position, its
 * indentation and a closing colon. Filling again replaces the old text.
 */
#include "ui/dialogs/whatsnew.h"

#include "core/services/preferences.h"
#include "frame/fontincrease.h"

#include <QGridLayout>
#include <QIcon>
#include <QPushButton>
#include <QSpacerItem>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace
{
// Both weights are on Qt's scale from 0 to 99, where they equal QFont::Bold and QFont::Normal.
constexpr int kNoteBold = 75;
constexpr int kNoteNormal = 50;

QTextEdit *NotesPane(const char *name, QWidget *page, bool readOnly)
{
    auto *edit = new QTextEdit(page);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(readOnly);
    edit->setLineWidth(2);
    QPalette palette = edit->palette();
    // The colour is set for each group, so the background stays the same when the window loses
    // focus or the pane is disabled.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, QColor(240, 240, 240));
        if (readOnly)
            palette.setColor(group, QPalette::AlternateBase, QColor(246, 246, 246));
    }
    edit->setPalette(palette);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit);
    return edit;
}
} // namespace

CWhatsNew::CWhatsNew(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Whats New"));
    setWindowIcon(QIcon(QStringLiteral(":/Icons/whatsnew.png")));
    resize(400, 300);

    m_pStack = new QTabWidget(this);
    m_pStack->setObjectName(QStringLiteral("m_pStack"));
    auto *featuresPage = new QWidget(m_pStack);
    featuresPage->setObjectName(QStringLiteral("m_pFeaturesP"));
    auto *bugsPage = new QWidget(m_pStack);
    bugsPage->setObjectName(QStringLiteral("m_pBugP"));
    m_pFeaturesT = NotesPane("m_pFeaturesT", featuresPage, true);
    m_pFeaturesT->setAutoFormatting(QTextEdit::AutoBulletList);
    m_pFeaturesT->setHtml(QString());
    m_pBugsT = NotesPane("m_pBugsT", bugsPage, false);
    m_pStack->addTab(featuresPage, tr("Features"));
    m_pStack->addTab(bugsPage, tr("Bug Fixes"));
    m_pStack->setCurrentIndex(0);

    auto *closeButton = new QPushButton(tr("Close"), this);
    closeButton->setObjectName(QStringLiteral("m_pCloseB"));
    closeButton->setDefault(true);
    auto *layout = new QGridLayout(this);
    layout->addWidget(m_pStack, 0, 0, 1, 2);
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);
    layout->addWidget(closeButton, 1, 1);

    ApplyFontIncrease(*CPreferences::Instance(), this, false);
    // Needs the object name "m_pCloseB" set above, or the button would do nothing.
    QMetaObject::connectSlotsByName(this);
    FillReleaseNotes(ReleaseNotes::FeatureBlocks(), ReleaseNotes::BugFixBlocks());
}

CWhatsNew::~CWhatsNew() = default;

void CWhatsNew::FillReleaseNotes(const ReleaseNoteBlocks &features, const ReleaseNoteBlocks &bugFixes)
{
    m_pStack->setCurrentIndex(0);
    FillPane(m_pFeaturesT, features);
    FillPane(m_pBugsT, bugFixes);
}

void CWhatsNew::FillPane(QTextEdit *edit, const ReleaseNoteBlocks &blocks)
{
    edit->clear();
    for (int k = 0; k < blocks.size(); ++k) {
        // Three blocks get two empty paragraphs, none before the first or after the last.
        if (k > 0)
            edit->append(QString());
        AppendReleaseNotes(edit, blocks[k]);
    }
    // Appending can leave the view at the end of the text, so the cursor goes back to the top and
    // the view follows it.
    edit->moveCursor(QTextCursor::Start);
    edit->ensureCursorVisible();
}

void CWhatsNew::AppendReleaseNotes(QTextEdit *edit, const QStringList &block)
{
    QTextCharFormat format = edit->currentCharFormat();
    QFont font = format.font();
    font.setPointSize(font.pointSize());
    const auto appendLine = [&](const QString &text, int weight) {
        font.setWeight(weight);
        format.setFont(font);
        // A paragraph added by append takes the current character format, so the weight must be
        // set before the text goes in.
        edit->setCurrentCharFormat(format);
        edit->append(text);
    };
    // The order of the tests matters. The first line is always the label and gets a colon, even if
    // it is indented. A colon at the end then wins over indentation, so "    Plots:" becomes a
    // bold heading indented by two spaces. Four spaces are tested before two, because such a line
    // starts with two as well: "    axis" becomes "    - axis", "  axis" becomes "  - axis" and
    // "axis" becomes "- axis".
    for (int k = 0; k < block.size(); ++k) {
        const QString &line = block[k];
        const QString trimmed = line.trimmed();
        if (k == 0)
            appendLine(QStringLiteral("%1:").arg(line), kNoteBold);
        else if (trimmed.endsWith(QLatin1Char(':')))
            appendLine(QStringLiteral("%1%2").arg(line.startsWith(QLatin1String("  ")) ? QStringLiteral("  ")
                                                                                        : QString(),
                                                  trimmed),
                       kNoteBold);
        else if (line.startsWith(QLatin1String("    ")))
            appendLine(QStringLiteral("    - %1").arg(trimmed), kNoteNormal);
        else if (line.startsWith(QLatin1String("  ")))
            appendLine(QStringLiteral("  - %1").arg(trimmed), kNoteNormal);
        else
            appendLine(QStringLiteral("- %1").arg(line), kNoteNormal);
    }
}

void CWhatsNew::on_m_pCloseB_clicked()
{
    accept();
}
