#pragma once
// Overlays a 3D view paints with QPainter over its picture: the annotation
// base (place, display flags, background) and the colour-bar legend that
// every drawable embeds and every simulation keeps once more per viewer.

#include <QBrush>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

class QPainter;

// Where an overlay sits, how its frame looks, and its state bytes. The view
// paints, hit-tests, drags and edits it through the virtual operations.
class CAnnotation
{
public:
    CAnnotation();
    virtual ~CAnnotation();
    CAnnotation(const CAnnotation &) = default;
    CAnnotation &operator=(const CAnnotation &) = default;

    virtual QByteArray Save() const;
    // False, and the annotation left as it was, when the bytes are short or
    // damaged.
    virtual bool Load(const QByteArray &bytes);
    virtual bool IsVisible() const;
    virtual void SetPosition(const QPoint &position);
    virtual QPoint GetPosition() const;
    virtual void Paint(QPainter *painter);
    // The rectangle the view hit-tests, in view pixels.
    virtual QRect GetRect() const;
    // Opens the annotation's editor; true when it was accepted.
    virtual bool Edit();

    void SetVisible(bool visible) { m_visible = visible; }
    // The frame is drawn in the selection colour. Only loading and copying
    // change it.
    bool IsHighlighted() const { return m_highlight; }
    // The frame is filled with the background brush.
    bool HasBackground() const { return m_background; }
    void SetBackground(bool background) { m_background = background; }
    // The frame is outlined.
    bool HasBorder() const { return m_border; }
    void SetBorder(bool border) { m_border = border; }
    // Fills the frame; its colour also outlines it.
    const QBrush &GetBackgroundBrush() const { return m_backgroundBrush; }
    void SetBackgroundBrush(const QBrush &brush) { m_backgroundBrush = brush; }
    // The content's size, set by a layout.
    QSize GetSize() const { return m_size; }
    // A drawable's legend is painted and picked only while it is also
    // enabled. Only loading and copying change it.
    bool IsEnabled() const { return m_enabled; }

protected:
    void SetSize(const QSize &size) { m_size = size; }

private:
    bool m_visible = false;
    bool m_highlight = false;
    bool m_background = false;
    bool m_border = false;
    QBrush m_backgroundBrush = QBrush(Qt::white, Qt::SolidPattern);
    QPoint m_position = QPoint(50, 50);
    QSize m_size = QSize(0, 0);
    bool m_enabled = true;
};

// The colour-bar legend of one drawable: a title (by default the name of the
// variable the drawable is coloured by), a subtitle (by default a description
// of the drawable's selectable), the bar of its colormap and a column of value
// labels. It reaches the drawable through the installed annotation context
// (core/annotationcontext.h).
class CAnnotationColormap : public CAnnotation
{
public:
    // The ranges the legend editor offers; loaded values are held to them.
    static constexpr qint64 MinLabelCount = 1;
    static constexpr qint64 MaxLabelCount = 100;
    static constexpr qint64 MaxDecimals = 99;
    static constexpr int MinBarExtent = 1;
    static constexpr int MaxBarExtent = 5000;

    CAnnotationColormap();
    ~CAnnotationColormap() override;
    // Copies take every field except the layout dirty flag and the shown
    // subtitle: a copy starts dirty with no shown subtitle, and an assignment
    // keeps the target's.
    CAnnotationColormap(const CAnnotationColormap &other);
    CAnnotationColormap &operator=(const CAnnotationColormap &other);

    QByteArray Save() const override;
    // Leaves the layout dirty flag alone: the caller that loads a drawable's
    // legend then calls SetDrawableId.
    bool Load(const QByteArray &bytes) override;
    // Stores the position and lays the legend out.
    void SetPosition(const QPoint &position) override;
    // Nothing without a drawable coloured by a known variable.
    void Paint(QPainter *painter) override;
    // The frame rectangle of the last layout.
    QRect GetRect() const override;
    // Selects what the legend describes (the simulation's own legend: all
    // that select-all takes; a drawable's: its selectable) and runs the
    // colormap dialog on it.
    bool Edit() override;

    // -1 for none; marks the layout dirty.
    void SetDrawableId(qint64 drawableId);
    qint64 GetDrawableId() const { return m_state.drawableId; }

    // Sizes and places the title, subtitle, bar and labels from the position
    // and fonts; does nothing, and the layout stays dirty, while the legend
    // has no drawable.
    void Layout();
    bool IsLayoutDirty() const { return m_layoutDirty; }
    QRect GetBarRect() const { return m_state.barRect; }
    QRect GetTitleRect() const { return m_state.titleRect; }
    QRect GetSubtitleRect() const { return m_state.subtitleRect; }
    // One box per value label, from the minimum (bottom) to the maximum.
    const QVector<QRect> &GetLabelRects() const { return m_state.labelRects; }
    // The subtitle of the last layout.
    QString GetShownSubtitle() const { return m_shownSubtitle; }

    // A bar is painted: the drawable is there and coloured by a known
    // variable through its colormap.
    bool IsBarShown() const;
    // Both paint the same title, bar and labels; their subtitles may differ.
    bool ShowsSameBar(const CAnnotationColormap &other) const;
    // Stands in for the automatic subtitle while not empty: the view gives
    // one legend that speaks for several showing the same bar the subtitles
    // of all. Neither saved nor copied; lays the legend out again.
    void SetSharedSubtitle(const QString &subtitle);
    QString GetSharedSubtitle() const { return m_sharedSubtitle; }

    // These lay the legend out again.
    bool IsTitleShown() const { return m_state.showTitle; }
    void SetTitleShown(bool shown);
    // Empty: the name of the drawable's scalar variable.
    QString GetTitleText() const { return m_state.titleText; }
    void SetTitleText(const QString &text);
    QFont GetTitleFont() const { return m_state.titleFont; }
    void SetTitleFont(const QFont &font);
    bool IsSubtitleShown() const { return m_state.showSubtitle; }
    void SetSubtitleShown(bool shown);
    // Empty: a description of the drawable's selectable.
    QString GetSubtitleText() const { return m_state.subtitleText; }
    void SetSubtitleText(const QString &text);
    QFont GetSubtitleFont() const { return m_state.subtitleFont; }
    void SetSubtitleFont(const QFont &font);
    bool AreLabelsShown() const { return m_state.showLabels; }
    void SetLabelsShown(bool shown);
    qint64 GetLabelCount() const { return m_state.labelCount; }
    void SetLabelCount(qint64 count);
    QFont GetLabelFont() const { return m_state.labelFont; }
    void SetLabelFont(const QFont &font);
    // 0: labels in fixed-point notation; any other value: exponential.
    int GetExponential() const { return m_state.exponential; }
    void SetExponential(int exponential);
    // Digits after the decimal point of the labels.
    qint64 GetDecimals() const { return m_state.decimals; }
    void SetDecimals(qint64 decimals);
    QSize GetBarSize() const { return m_state.barSize; }
    void SetBarWidth(int width);
    void SetBarHeight(int height);

    // These change only what is painted.
    QColor GetTitleColor() const { return m_state.titleColor; }
    void SetTitleColor(const QColor &color) { m_state.titleColor = color; }
    QColor GetSubtitleColor() const { return m_state.subtitleColor; }
    void SetSubtitleColor(const QColor &color) { m_state.subtitleColor = color; }
    QColor GetLabelColor() const { return m_state.labelColor; }
    void SetLabelColor(const QColor &color) { m_state.labelColor = color; }

private:
    // Everything a copy takes and the state bytes keep.
    struct SState
    {
        qint64 drawableId = -1;
        QRect frameRect;
        QRect barRect;
        QRect titleRect;
        QRect subtitleRect;
        QVector<QRect> labelRects;
        bool showTitle = true;
        QString titleText;
        QFont titleFont;
        QColor titleColor = Qt::black;
        bool showSubtitle = true;
        QString subtitleText;
        QFont subtitleFont;
        QColor subtitleColor = Qt::black;
        bool showLabels = true;
        qint64 labelCount = 2;
        QFont labelFont;
        QColor labelColor = Qt::black;
        qint32 exponential = 0;
        qint64 decimals = 3;
        QSize barSize = QSize(40, 200);

        // Holds the counts and sizes to the editor's ranges.
        void Clamp();
    };

    // Reads the legend state into this legend's fields; false when the bytes
    // are short or damaged, leaving the fields partly read.
    bool Read(const QByteArray &bytes);

    bool m_layoutDirty = true;
    QString m_shownSubtitle;
    QString m_sharedSubtitle;
    SState m_state;
};
