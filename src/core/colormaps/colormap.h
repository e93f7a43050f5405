#pragma once
// A colormap choice: which of the predefined maps colours a value range, and
// the process-wide 1024-entry colour tables of those maps.

#include <QColor>
#include <QPair>
#include <QPixmap>

#include <cfloat>

// A plain value type that drawables, legends and dialogs copy freely. An index
// outside the predefined maps (a damaged display file can carry one) is kept
// as it is but coloured as DefaultIndex, so no read leaves the tables.
struct SColormap
{
    // "RGB LINEAR".
    static constexpr int DefaultIndex = 17;
    static constexpr int TableEntries = 1024;
    static constexpr int TableBytes = 3 * TableEntries;

    // Index of the map in GetColormapNames.
    qint32 index = DefaultIndex;
    double minimum = 0.0;
    double maximum = 1.0;
    // GetColor's divisor: exactly 1.0 until the first SetRange.
    double span = 1.0;
    // The range the owner currently shows; DBL_MAX / -DBL_MAX until computed.
    double localMinimum = DBL_MAX;
    double localMaximum = -DBL_MAX;
    // The owner colours by its local range instead of minimum and maximum.
    bool bindToLocal = false;

    // Builds the process-wide tables on first use.
    SColormap();

    // Sets minimum and maximum; span becomes maximum - minimum + DBL_EPSILON,
    // never 0.
    void SetRange(const QPair<double, double> &range);

    // The opaque colour of value in minimum .. minimum + span, read from the
    // control points. It runs the other way from the table and the bar, and
    // stops short of the last point: the minimum takes point N - 2, the
    // maximum point 0. Values outside the range are clamped, NaN to the
    // maximum. Callers that want distinct colours for series rely on this.
    QColor GetColor(double value) const;

    // A pixmap two pixels wide and height high showing the map from its last
    // control point at the top to its first at the bottom; a null pixmap for
    // a height below 1.
    QPixmap CreateBarPixmap(int height) const;

    // The map's TableEntries (R, G, B) entries, entry 0 for the minimum; the
    // bytes stay valid and unchanged until the process ends.
    const unsigned char *GetTable() const;

    // Fills the tables of every predefined map once per process; later calls
    // change nothing.
    static void BuildTables();
};
