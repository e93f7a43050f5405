#pragma once
// The one dialog for a still image of the main window and for the settings of
// a movie. In image mode it asks for a PNG name, has the main window render
// the picture and saves it, and stays open for the next one; in movie mode it
// asks for a video name among the formats its caller offers and closes
// accepted, and the caller records with the settings. Commands reach it
// through the dialog factories under kScreenshotDialogName.

#include "frame/moviecapture.h"
#include "ui/mainwindow/screenshotdialoginterface.h"

#include <QDialog>
#include <QSize>
#include <QStringList>

#include <memory>

namespace Ui
{
class CScreenshotDialog;
}

class CScreenshotDialog : public QDialog, public IScreenshotDialog, public IMovieDialog
{
    Q_OBJECT

public:
    explicit CScreenshotDialog(QWidget *parent = nullptr);
    ~CScreenshotDialog() override;

    // The displayed sizes of the whole window and of the active view, which
    // the image size keeps the aspect ratio of. Either may be invalid.
    void SetDisplayedSizes(const QSize &windowSize, const QSize &activeViewSize) override;
    void SetMovieMode(bool movie) override;
    bool IsMovieMode() const { return m_movieMode; }
    // Replaces the PNG entry: one filter and one extension per format.
    void SetFormats(const QStringList &nameFilters, const QStringList &extensions) override;
    const QStringList &NameFilters() const { return m_nameFilters; }
    const QStringList &Extensions() const { return m_extensions; }
    // Through the dialog runner; true when a movie's settings were accepted.
    bool Run() override;
    // The choice of the last save: file name with its extension, the chosen
    // filter's index (-1 when it is none of ours), size, speed, bit rate in
    // bits per second, background and what is drawn.
    SMovieSettings Settings() const override { return m_settings; }

    // Sets the bit rate from size, pixel ratio and speed, until the user has
    // typed one.
    void UpdateBitRate();
    // Mbit/s for pixels per frame at a frame rate: pixels x frames per second
    // / 10^6, within 0.001 and 250; 0.001 without pixels or a usable rate.
    static double SuggestVideoBitRate(qint64 pixels, double framesPerSecond);

private slots:
    void on_m_pImageWidthE_valueChanged(int width);
    void on_m_pImageHeightE_valueChanged(int height);
    void on_m_pBitRateE_valueChanged(double bitRate);
    void on_m_pPlaybackSpeedE_valueChanged(double speed);
    void on_m_pBackgroundCB_currentIndexChanged(int index);
    void on_m_pBackgroundB_clicked();
    void on_m_pSaveImageB_clicked();
    void on_m_pCloseB_clicked();
    void on_m_pScreenshotTargetCB_currentIndexChanged(int index);

private:
    // The displayed size of the chosen target.
    QSize TargetSize() const;
    void LoadTargetSize();
    void ShowBackgroundColor(const QColor &color);
    void ReadResults();
    // Grabs the picture and writes it to the chosen file; a warning when
    // either fails.
    void SaveScreenshot();

    std::unique_ptr<Ui::CScreenshotDialog> m_ui;
    bool m_updating = false;
    bool m_bitRateEdited = false;
    QSize m_windowSize;
    QSize m_activeViewSize;
    bool m_movieMode = false;
    SMovieSettings m_settings;
    QStringList m_nameFilters;
    QStringList m_extensions;
};
