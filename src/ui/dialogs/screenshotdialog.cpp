/*
 * Collects the size, content and encoding settings for a picture or movie of the main window, and
 * in image mode renders and writes the PNG itself. Size edits keep the displayed aspect ratio and
 * feed a suggested bit rate, until the user enters a rate. Code that sets spin boxes raises
 * m_updating so that their change slots can tell it from user input. A save asks for the name
 * first and then copies the controls into m_settings; after that a movie closes the dialog
 * accepted, while an image is grabbed, written and reported with the dialog still open.
 */
#include "ui/dialogs/screenshotdialog.h"

#include "ui_screenshotdialog.h"

#include "core/filequestion.h"
#include "core/prompt.h"
#include "core/services/preferences.h"
#include "frame/fontincrease.h"
#include "frame/widgetmanager.h"
#include "ui/mainwindow/imagesize.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/waitcursor.h"
#include "ui/runner/dialogrunner.h"
#include "ui/runner/standarddialogs.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>

namespace
{
// Used both to read the colour from the preferences and to build the key "Color.BG.3" it is stored
// under, so the two uses must stay in step.
constexpr int kCustomBackgroundIndex = 3;
// The record's own custom background, the default that removes the key.
const QColor kBuiltInCustomBackground(255, 255, 255);
// The frame rate at playback speed 1; a speed of 2 counts as 48 frames per second.
constexpr double kFramesPerSecond = 24.0;
constexpr double kMinimumBitRate = 0.001;
constexpr double kMaximumBitRate = 250.0;

// Null when the registered widget is absent or of another class, so callers test the result before
// using it.
CMainWindow *ScreenshotMainWindow()
{
    return qobject_cast<CMainWindow *>(CWidgetManager::Instance()->GetWidget(CWidgetManager::Widget_MainWindow));
}

QString BackgroundStyle(const QColor &color)
{
    // name() gives the #rrggbb form, so white becomes "background-color: #ffffff" and any alpha is
    // dropped.
    return QStringLiteral("background-color: %1").arg(color.name());
}

// In the format the suffix names, through a temporary file: a write that
// fails leaves an older file of the name as it was.
bool WriteScreenshotFile(const QImage &image, const QString &fileName)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The format is passed explicitly, from the last suffix in lower case: "shot.PNG" is written
    // as png.
    QImageWriter writer(&file, QFileInfo(fileName).suffix().toLower().toLatin1());
    if (!writer.write(image)) {
        file.cancelWriting();
        return false;
    }
    // Only this call puts the new file in place of the old one, so its result decides whether the
    // save succeeded.
    return file.commit();
}
} // namespace

CScreenshotDialog::CScreenshotDialog(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CScreenshotDialog>())
{
    m_ui->setupUi(this);
    {
        // setupUi has already connected the slots by name. A value clamped by the new range would
        // reach on_m_pBitRateE_valueChanged while m_updating is false, count as typed by the user
        // and end the suggestions before the first one.
        const QSignalBlocker blocker(m_ui->m_pBitRateE);
        m_ui->m_pBitRateE->setRange(kMinimumBitRate, kMaximumBitRate);
    }
    // The two lists run in parallel: the position of the chosen filter picks the extension
    // appended on save.
    m_nameFilters = QStringList{QStringLiteral("PNG Files (*.png)")};
    m_extensions = QStringList{QStringLiteral("png")};

    CPreferences *preferences = CPreferences::Instance();
    ShowBackgroundColor(preferences->GetBackgroundColor(kCustomBackgroundIndex));
    m_ui->m_pBackgroundB->hide();
    // Index 1 is the active view and 0 the whole window, here and in TargetSize and ReadResults.
    m_ui->m_pScreenshotTargetCB->setCurrentIndex(1);
    m_ui->m_pScalingCB->setChecked(preferences->GetShowScaling());
    m_ui->m_pAxesCB->setChecked(preferences->GetShowAxes());
    m_settings.formatIndex = 0;
    m_movieMode = false;
    m_ui->m_pPlaybackSpeedT->hide();
    m_ui->m_pPlaybackSpeedE->hide();
    m_ui->m_pBitRateT->hide();
    m_ui->m_pBitRateE->hide();
    // Dialogs keep their own point sizes whatever the font increase.
    ApplyFontIncrease(*preferences, this, false);
    UpdateBitRate();

    // A maximised pane is what the picture shows, whatever the target.
    const CMainWindow *window = ScreenshotMainWindow();
    // Only the choice is hidden. The box keeps index 1, so ReadResults still asks for the active
    // view.
    if (window && window->GetExpandedViewerKind() != CMainWindow::Expanded_None) {
        m_ui->m_pScreenshotTargetT->hide();
        m_ui->m_pScreenshotTargetCB->hide();
    }
}

CScreenshotDialog::~CScreenshotDialog() = default;

void CScreenshotDialog::SetDisplayedSizes(const QSize &windowSize, const QSize &activeViewSize)
{
    m_windowSize = windowSize;
    m_activeViewSize = activeViewSize;
    // Needs both sizes stored first, because it reads the one of the current target; the bit rate
    // in turn needs the new spin box values.
    LoadTargetSize();
    UpdateBitRate();
}

void CScreenshotDialog::SetMovieMode(bool movie)
{
    // Besides the look of the dialog, this flag decides at save time whether the dialog closes or
    // writes an image. Both branches set text and icon, so the mode can be switched back.
    m_movieMode = movie;
    if (movie) {
        m_ui->m_pSaveImageB->setText(tr("Save Movie"));
        m_ui->m_pSaveImageB->setIcon(QIcon(QStringLiteral(":/Icons/video.png")));
    } else {
        m_ui->m_pSaveImageB->setText(tr("Save Image"));
        m_ui->m_pSaveImageB->setIcon(QIcon(QStringLiteral(":/Icons/camera.png")));
    }
    m_ui->m_pPlaybackSpeedT->setVisible(movie);
    m_ui->m_pPlaybackSpeedE->setVisible(movie);
    m_ui->m_pBitRateT->setVisible(movie);
    m_ui->m_pBitRateE->setVisible(movie);
    UpdateBitRate();
}

void CScreenshotDialog::SetFormats(const QStringList &nameFilters, const QStringList &extensions)
{
    m_nameFilters = nameFilters;
    m_extensions = extensions;
}

bool CScreenshotDialog::Run()
{
    return DialogRunner::Run(*this) == QDialog::Accepted;
}

double CScreenshotDialog::SuggestVideoBitRate(qint64 pixels, double framesPerSecond)
{
    if (pixels < 1 || !IsFinitePositive(framesPerSecond))
        return kMinimumBitRate;
    // 1920 x 1080 pixels at 24 frames per second give 49.77; 3840 x 2160 at 48 give 398.1, which
    // is cut to 250.
    const double megabits = double(pixels) * framesPerSecond / 1.0e6;
    return std::clamp(megabits, kMinimumBitRate, kMaximumBitRate);
}

void CScreenshotDialog::UpdateBitRate()
{
    // Nothing here clears the flag again, so a rate the user entered outlasts later changes of
    // size, speed and target.
    if (m_bitRateEdited)
        return;
    // The movie holds device pixels, not the logical ones the spin boxes count.
    const double ratio = devicePixelRatioF();
    // 800 x 600 at a ratio of 2 counts as 1600 x 1200, which at speed 1 suggests 46.08 Mbit/s. The
    // 64-bit type keeps the product of large sides from overflowing.
    const qint64 width = RoundHalfUp(m_ui->m_pImageWidthE->value() * ratio);
    const qint64 height = RoundHalfUp(m_ui->m_pImageHeightE->value() * ratio);
    const double framesPerSecond = m_ui->m_pPlaybackSpeedE->value() * kFramesPerSecond;
    // Without the flag the slot would take this value for user input and the first suggestion
    // would also be the last. It is cleared, not restored, at the end, so callers finish their own
    // guarded section before calling.
    m_updating = true;
    m_ui->m_pBitRateE->setValue(SuggestVideoBitRate(width * height, framesPerSecond));
    m_updating = false;
}

QSize CScreenshotDialog::TargetSize() const
{
    return m_ui->m_pScreenshotTargetCB->currentIndex() == 0 ? m_windowSize : m_activeViewSize;
}

void CScreenshotDialog::LoadTargetSize()
{
    const QSize size = TargetSize();
    // Keeps the width slot from recomputing the height through the ratio, and the reverse. The
    // slots then skip the bit rate as well, so callers update it afterwards.
    m_updating = true;
    m_ui->m_pImageWidthE->setValue(size.width());
    m_ui->m_pImageHeightE->setValue(size.height());
    m_updating = false;
}

void CScreenshotDialog::on_m_pImageWidthE_valueChanged(int width)
{
    if (m_updating)
        return;
    const QSize displayed = TargetSize();
    // Measured against the displayed size and not the current spin box values, so rounding errors
    // do not add up over many edits. For a 1600 x 900 view a ratio of 0.5 sets the height to 450.
    const double ratio = ComputeSizeRatio(width, displayed.width());
    // An invalid displayed size gives no usable ratio; the height then stays as it is.
    if (!IsFinitePositive(ratio))
        return;
    m_updating = true;
    m_ui->m_pImageHeightE->setValue(int(RoundHalfUp(displayed.height() * ratio)));
    m_updating = false;
    UpdateBitRate();
}

void CScreenshotDialog::on_m_pImageHeightE_valueChanged(int height)
{
    if (m_updating)
        return;
    const QSize displayed = TargetSize();
    // The mirror of the width slot: for a 1600 x 900 view a ratio of 0.5 sets the width to 800.
    const double ratio = ComputeSizeRatio(height, displayed.height());
    if (!IsFinitePositive(ratio))
        return;
    m_updating = true;
    m_ui->m_pImageWidthE->setValue(int(RoundHalfUp(displayed.width() * ratio)));
    m_updating = false;
    UpdateBitRate();
}

void CScreenshotDialog::on_m_pBitRateE_valueChanged(double)
{
    if (!m_updating)
        m_bitRateEdited = true;
}

void CScreenshotDialog::on_m_pPlaybackSpeedE_valueChanged(double)
{
    if (!m_updating)
        UpdateBitRate();
}

void CScreenshotDialog::on_m_pScreenshotTargetCB_currentIndexChanged(int)
{
    // Replaces a size the user typed with the displayed size of the new target.
    LoadTargetSize();
    UpdateBitRate();
}

void CScreenshotDialog::on_m_pBackgroundCB_currentIndexChanged(int index)
{
    // Index 1 is the custom colour, the only choice that needs the colour button.
    m_ui->m_pBackgroundB->setVisible(index == 1);
}

void CScreenshotDialog::ShowBackgroundColor(const QColor &color)
{
    m_ui->m_pBackgroundB->setStyleSheet(BackgroundStyle(color));
}

void CScreenshotDialog::on_m_pBackgroundB_clicked()
{
    CPreferences *preferences = CPreferences::Instance();
    const QColor chosen =
        StandardDialogs::AskColor(preferences->GetBackgroundColor(kCustomBackgroundIndex), this, tr("Select Color"));
    // A cancelled colour dialog returns an invalid colour, which must not reach the preferences.
    if (!chosen.isValid())
        return;
    preferences->SetColor(QStringLiteral("Color.BG.%1").arg(kCustomBackgroundIndex), chosen,
                          kBuiltInCustomBackground);
    preferences->Save(QStringLiteral("QUELTA"), QStringLiteral("VORNA"));
    ShowBackgroundColor(chosen);
}

void CScreenshotDialog::ReadResults()
{
    m_settings.imageSize = QSize(m_ui->m_pImageWidthE->value(), m_ui->m_pImageHeightE->value());
    m_settings.playbackSpeed = m_ui->m_pPlaybackSpeedE->value();
    // From Mbit/s to whole bits per second: 2.5 becomes 2500000.
    m_settings.bitRate = qint64(m_ui->m_pBitRateE->value() * 1.0e6);
    m_settings.backgroundMode = m_ui->m_pBackgroundCB->currentIndex();
    m_settings.drawAxes = m_ui->m_pAxesCB->isChecked();
    m_settings.drawAnnotations = m_ui->m_pAnnotationCB->isChecked();
    m_settings.drawScaling = m_ui->m_pScalingCB->isChecked();
    m_settings.activeViewOnly = m_ui->m_pScreenshotTargetCB->currentIndex() == 1;
}

void CScreenshotDialog::on_m_pSaveImageB_clicked()
{
    QString selectedFilter;
    SPromptFiles request;
    request.mode = PromptFile_Save;
    request.title = tr("Choose file name");
    // Qt file dialogs expect ";;" between filters.
    request.filter = m_nameFilters.join(QStringLiteral(";;"));
    request.selectedFilter = &selectedFilter;
    const QStringList files = FileQuestion::Ask(nullptr, request);
    if (files.isEmpty())
        return;

    QString fileName = files.first();
    // A filter that is not in the list gives -1 and an empty extension, and the name is then used
    // as entered. The size check covers an extension list shorter than the filter list.
    const int index = m_nameFilters.indexOf(selectedFilter);
    const QString extension = index >= 0 && index < m_extensions.size() ? m_extensions.at(index) : QString();
    if (fileName.isEmpty())
        return;
    // Compared as typed: "shot.PNG" becomes "shot.PNG.png".
    if (!extension.isEmpty() && !fileName.endsWith(QLatin1Char('.') + extension))
        fileName = QStringLiteral("%1.%2").arg(fileName, extension);
    m_settings.fileName = fileName;
    m_settings.formatIndex = index;
    // Runs before the modes part, since both the movie's caller and SaveScreenshot work from
    // m_settings.
    ReadResults();

    if (m_movieMode) {
        accept();
        return;
    }
    SaveScreenshot();
}

void CScreenshotDialog::SaveScreenshot()
{
    QImage image;
    {
        // The block limits the wait cursor to the render, so it is gone before a message asks for
        // a click.
        const CWaitCursor wait;
        // Lets the cursor show before the render; a second click waits.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (CMainWindow *window = ScreenshotMainWindow())
            image = window->GrabImage(m_settings.imageSize.width(), m_settings.imageSize.height(),
                                      m_settings.backgroundMode, m_settings.drawAxes, m_settings.drawAnnotations,
                                      m_settings.drawScaling, m_settings.activeViewOnly);
    }
    // Without a main window the image stays null, and a null image takes the warning path before
    // any file is opened.
    if (!image.isNull() && WriteScreenshotFile(image, m_settings.fileName)) {
        SPromptMessage done;
        done.icon = PromptIcon_Information;
        done.title = tr("Save Image");
        done.text = tr("The screenshot was saved to %1").arg(m_settings.fileName);
        Prompt::Message(nullptr, done);
        return;
    }
    SPromptMessage warning;
    warning.icon = PromptIcon_Warning;
    warning.title = tr("Save Image");
    warning.text = tr("Could not save the screenshot.\nCheck that a view is open and that the image size is not "
                      "too large.");
    Prompt::Message(nullptr, warning);
}

void CScreenshotDialog::on_m_pCloseB_clicked()
{
    reject();
}
