/*
 * Shows a modal window with logos, the product's version line, graphics details and a close
 * button. The constructor lays out labels with placeholder text, applies the font increase and
 * then puts in the real texts. The graphics details are read from the main window's active pane
 * once, at construction, so a dialog kept open does not follow a change of pane. The close button
 * is tied to its slot by object name alone.
 */
#include "ui/dialogs/aboutdialog.h"

#include "core/productversion.h"
#include "core/services/preferences.h"
#include "frame/fontincrease.h"
#include "frame/widgetmanager.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/oglpane.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
// Stands in both version labels until the end of the constructor replaces it.
const char *const kAboutPlaceholder = "Compatible with Kelvo version";

// The picture is stretched to the fixed size without regard to its proportions. If the path cannot
// be loaded the pixmap is null, and the label stays blank but keeps its place.
QLabel *AboutLogo(const char *name, const QString &path, const QSize &size, QWidget *parent)
{
    auto *logo = new QLabel(parent);
    logo->setObjectName(QLatin1String(name));
    logo->setFixedSize(size);
    logo->setPixmap(QPixmap(path));
    logo->setScaledContents(true);
    return logo;
}

QLabel *AboutText(const char *name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    // Lets the user select and copy the version and graphics details, for example into a support
    // request.
    label->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse |
                                   Qt::LinksAccessibleByMouse);
    label->setWordWrap(true);
    return label;
}

// The OpenGL information of the main window's active pane when it is a 3-D
// pane; empty otherwise.
QString ActivePaneSystemInfo()
{
    // The cast gives null both for a main window that is not registered and for a widget of
    // another class.
    auto *window = qobject_cast<CMainWindow *>(CWidgetManager::Instance()->GetWidget(CWidgetManager::Widget_MainWindow));
    if (!window)
        return QString();
    IOglPane *pane = window->GetOglViewer(window->GetActivePaneId());
    return pane ? pane->GetSystemInfo() : QString();
}
} // namespace

CAboutDialog::CAboutDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("About"));
    setWindowIcon(QIcon(QStringLiteral(":/Icons/Info.png")));
    setModal(true);
    setWindowModality(Qt::ApplicationModal);
    setMinimumSize(440, 230);
    setMaximumSize(600, 500);
    resize(485, 233);

    auto *logos = new QVBoxLayout;
    logos->addWidget(AboutLogo("m_pLogo", QStringLiteral(":/Icons/logo.ico"), QSize(100, 100), this));
    logos->addWidget(AboutLogo("m_pQUELTA", QStringLiteral(":/Icons/quelta.png"), QSize(100, 40), this));
    logos->addStretch(1);

    m_pVORNAVersionT = AboutText("m_pVORNAVersionT", QLatin1String(kAboutPlaceholder), this);
    m_pCompatibleT = AboutText("m_pCompatibleT", QLatin1String(kAboutPlaceholder), this);
    QLabel *notice = AboutText("m_pCopyrightT", tr("VORNA is made and looked after by QUELTA."), this);
    QFont noticeFont = notice->font();
    // The font is changed on a copy and set back, because font() gives no way to alter the label's
    // own.
    noticeFont.setKerning(true);
    notice->setFont(noticeFont);
    auto *texts = new QVBoxLayout;
    texts->addWidget(m_pVORNAVersionT);
    texts->addWidget(m_pCompatibleT);
    texts->addWidget(notice);
    texts->addStretch(1);

    auto *columns = new QHBoxLayout;
    columns->addLayout(logos);
    // The stretch of 1 gives extra width to the texts; the logos keep their size.
    columns->addLayout(texts, 1);
    auto *closeButton = new QPushButton(tr("Close"), this);
    // Must match the middle part of on_m_pCloseB_clicked. Renaming only one of them still
    // compiles, but the button then does nothing.
    closeButton->setObjectName(QStringLiteral("m_pCloseB"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons);

    ApplyFontIncrease(*CPreferences::Instance(), this, false);
    // All three values go in with one arg call, so a percent sign inside one is not taken for a
    // place marker. Name A, version 1.2 and format 3 give "A version 1.2 (IO 3)".
    m_pVORNAVersionT->setText(QStringLiteral("%1 version %2 (IO %3)")
                                  .arg(QLatin1String(ProductVersion::kProductName),
                                       QLatin1String(ProductVersion::kVersion),
                                       QLatin1String(ProductVersion::kFileFormatVersion)));
    // Left empty when the active pane is not a 3-D one, so the placeholder does not remain.
    m_pCompatibleT->setText(ActivePaneSystemInfo());
    // Searches the dialog's children by name, so it has to come after the button is created and
    // named.
    QMetaObject::connectSlotsByName(this);
}

CAboutDialog::~CAboutDialog() = default;

void CAboutDialog::on_m_pCloseB_clicked()
{
    // Ends the dialog with the Accepted result; it is hidden, and deleting it remains with its
    // owner.
    accept();
}
