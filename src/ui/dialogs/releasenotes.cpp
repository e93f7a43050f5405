/*
 * Builds the release notes as literal string lists, one per version, in which the wording and
 * blanks of each line carry the whole structure.
 */
#include "ui/dialogs/releasenotes.h"

namespace ReleaseNotes
{
// Blanks and closing colons are data here: "  Simulations:" is a second-level heading, while the
// line on missing grids starts with four blanks and so becomes a third-level entry below the
// PLOT3D line. A block for a newer version belongs in front of the present one.
ReleaseNoteBlocks FeatureBlocks()
{
    return {
        {QStringLiteral("v2026.2.0"),
         QStringLiteral("  Simulations:"),
         QStringLiteral("  Kelvo, Dorva and Fenro simulations are set up, run locally or on remote machines and followed while they run"),
         QStringLiteral("  Restart files keep the views, the panes and the analysis items"),
         QStringLiteral("  Grids and solutions:"),
         QStringLiteral("  Structured and unstructured CGNS grids and solutions are read"),
         QStringLiteral("  PLOT3D grids, solutions and functions are read"),
         QStringLiteral("    Grids that are missing or differ from their block are listed and resolved item by item"),
         QStringLiteral("  Calculated variables are made from expressions"),
         QStringLiteral("  Views:"),
         QStringLiteral("  Split 3-D views with linked cameras, colour maps, legends and annotations"),
         QStringLiteral("  Planes, iso-surfaces, streamlines and vectors, with per-selection vector settings"),
         QStringLiteral("  Mirrored and rotated copies of a simulation in a view"),
         QStringLiteral("  Screenshots and movies of the whole window or of one view"),
         QStringLiteral("  Analysis:"),
         QStringLiteral("  Custom tables and charts filled by dropping selectables"),
         QStringLiteral("  Flux and force/moment integration, force distributions and time histories"),
         QStringLiteral("  Analysis data exported as tab-separated text")},
    };
}

// These entries have no leading blanks and so sit at the first level, directly below the version
// label. The list is built anew for each call and returned by value, so a caller may change its
// copy.
ReleaseNoteBlocks BugFixBlocks()
{
    return {
        {QStringLiteral("v2026.2.0"),
         QStringLiteral("Length-prefixed strings and byte blocks are checked against the bytes left before they are read"),
         QStringLiteral("The video writer reports its failures instead of finishing silently"),
         QStringLiteral("Plane cuts give the same points on one thread and on many")},
    };
}
} // namespace ReleaseNotes
