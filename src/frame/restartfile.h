#pragma once
// The byte layouts of the complete (".crst") and simulation (".srst") restart
// files, the pane layout blob inside the complete one and the per-viewer
// record: writers, and readers that take a whole file into memory and check
// every field, so that the window changes only after a file proved sound.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

#include <vector>

namespace RestartFile
{
// The format version written; a file above it is refused without a word.
constexpr double kVersion = 1.7;
// How deep splitters may nest in a blob; the window's own trees stay far below.
constexpr int kMaxSplitterDepth = 64;
}

enum RestartRead_e
{
    RestartRead_Ok = 0,     // every field read and checked
    RestartRead_TooNew = 1, // a version above the one written; refused silently
    RestartRead_Malformed = 2 // cut short, inconsistent or out of bounds; the reason says which
};

enum RestartPaneKind_e
{
    RestartPane_Ogl = 0,
    RestartPane_Analysis = 2
};

// One leaf of the pane tree.
struct SRestartPane
{
    qint64 kind = RestartPane_Ogl;
    qint64 paneId = 0;
    qint64 viewerId = 0;
    // The headline number of a 3-D pane, the item id of an analysis pane.
    qint64 value = 0;
};

// One splitter: two child splitters, or one pane.
struct SPaneLayout
{
    qint64 orientation = 1; // Qt::Orientation: 1 horizontal, 2 vertical
    QList<int> sizes;
    std::vector<SPaneLayout> children;
    QVector<SRestartPane> panes;
};

// One simulation of a viewer, or the simulation of a simulation restart.
struct SRestartSimulation
{
    qint64 moduleId = -1;
    QByteArray reference;
    QByteArray displayState;
    // The time the view showed, -1 when none; files of older builds carry
    // none. It follows the fields above (after a viewer record's entries,
    // after a simulation restart's camera), where older readers stop.
    double time = -1.0;
};

struct SCompleteRestart
{
    double version = RestartFile::kVersion;
    QByteArray dataFilters;
    QByteArray analyzeItems;
    qint64 nextPaneId = 1;
    SPaneLayout layout;
    QList<qint64> viewerIds;
    // Parallel to viewerIds.
    QVector<QVector<SRestartSimulation>> viewers;
    QVector<QByteArray> oglStates;
    // A null entry: the pane shows no item.
    QVector<QByteArray> analysisReferences;
};

struct SSimulationRestart
{
    double version = RestartFile::kVersion;
    SRestartSimulation simulation;
    QByteArray camera;
};

namespace RestartFile
{
QByteArray WritePaneLayout(const SPaneLayout &layout);
QByteArray WriteViewerRecord(const QVector<SRestartSimulation> &simulations);
QByteArray WriteComplete(const SCompleteRestart &restart);
QByteArray WriteSimulation(const SSimulationRestart &restart);

// The panes of the layout, depth first.
QVector<SRestartPane> CollectPanes(const SPaneLayout &layout);

// Readers: on anything but RestartRead_Ok the output is unspecified and
// reason says what was wrong.
RestartRead_e ReadPaneLayout(const QByteArray &blob, SPaneLayout &layout, QString &reason);
RestartRead_e ReadViewerRecord(const QByteArray &record, QVector<SRestartSimulation> &simulations, QString &reason);
RestartRead_e ReadComplete(const QByteArray &bytes, SCompleteRestart &restart, QString &reason);
RestartRead_e ReadSimulation(const QByteArray &bytes, SSimulationRestart &restart, QString &reason);
} // namespace RestartFile
