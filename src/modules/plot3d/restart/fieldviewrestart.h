#pragma once
// The record of one FieldView restart file set: the text files of one
// directory and base name (".dat", ".map", ".gvc" or ".vct", ".crd", ".cmp",
// ".stl") that hold data files, colours, view, surfaces and streamline rakes.

#include "core/geometry.h"

#include <QColor>
#include <QJsonArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Display attributes shared by surfaces, coordinate surfaces and rakes.
struct SFieldViewDisplay
{
    bool visible = false;
    bool showMesh = false;
    int displayType = 0;
    int color = 0; // index into SFieldViewRestart::colors
    double transparency = 0.0;
    double lineThickness = 0.0;
    QString scalarFunction; // FieldView function name, quotes removed
    double scalarMin = 0.0;
    double scalarMax = 0.0;
    QString thresholdFunction;
    double thresholdMin = 0.0;
    double thresholdMax = 0.0;
    bool thresholdOn = false;
    QString vectorFunction;
    int vectorSkip = 0;
    double vectorLengthScale = 0.0;
    double vectorHeadScale = 0.0;
    int numberOfContours = 0;
    int vectorDisplayType = 0;
    bool useLocalScalarRange = false;
};

// One computational surface of a structured grid.
struct SFieldViewSurface
{
    int grid = -1; // 0-based; set when the surface is appended
    int currI = 1;
    int currJ = 1;
    int currK = 1;
    // -1 stands for "*", the whole index range.
    int minI = -1;
    int maxI = -1;
    int minJ = -1;
    int maxJ = -1;
    int minK = -1;
    int maxK = -1;
    int directionPlane = 0; // 1, 2, 3: constant I, J, K; anything else: no plane
    SFieldViewDisplay display;
};

// One plane of constant x, y or z.
struct SFieldViewCoordSurface
{
    int activeAxis = 0; // 4 X, 5 Y, 6 Z
    double xcur = 0.0;
    double ycur = 0.0;
    double zcur = 0.0;
    SFieldViewDisplay display;

    // The plane normal for activeAxis: X and Z their own axis, anything else Y.
    QJsonArray Normal() const;
};

// One seed of a rake, as written in the file.
struct SFieldViewSeed
{
    int grid = 0; // 1-based, as written
    DVector3D coords; // computational i, j, k, or physical x, y, z when isXyz
    bool isXyz = false;
};

// One streamline rake.
struct SFieldViewRake
{
    QList<SFieldViewSeed> seeds;
    int integrationDirection = 2;
    SFieldViewDisplay display;
};

struct SFieldViewRestart
{
    QString directory; // absolute directory of the chosen file
    QMap<int, QColor> colors;
    int geomColor = -1; // -1: the colour file does not give it
    int backColor = -1;
    int colorMapType = 1; // FieldView colour-map code, see ColormapName
    int numberOfContours = 0;
    double zoom = 1.0;
    double angle = 0.0; // radians
    double axisX = 0.0;
    double axisY = 0.0;
    double axisZ = 1.0;
    double translationX = 0.0;
    double translationY = 0.0;
    double translationZ = 0.0;
    double scale = 1.0;
    bool perspective = true;
    double perspectiveAngle = 40.0;
    int datasetDupMode = 0;
    int datasetDupMirrorAxis = 0; // 0, 1, 2 for the file's 1, 2, 3
    QList<SFieldViewCoordSurface> coordSurfaces;
    QList<SFieldViewSurface> surfaces;
    QList<SFieldViewRake> rakes;
    int numGrids = 0;
    QStringList gridFiles;
    QStringList qFiles;

    // Counts of coordinate surfaces and rakes up to this many are met exactly,
    // missing blocks taking their defaults; a larger count is not trusted and
    // only the blocks the file holds are read.
    static constexpr int MaxAnnouncedBlocks = 100000;

    // Whether the file looks like a FieldView data restart file: within its
    // first 100 lines, one starting "data_file_restart_version:" and one
    // starting "data_type:". False when it cannot be opened.
    static bool IsRestartFile(const QString &path);

    // Fills the record from the set the chosen file belongs to (the data
    // lines always come from its ".dat" sibling). Files missing or not
    // readable are skipped; always true. Values overwrite, list entries are
    // appended.
    bool Read(const QString &path);

    // The readers of the single files; false only when the file cannot be
    // opened, in which case nothing is changed.
    bool ReadDataFile(const QString &path);
    bool ReadColorFile(const QString &path);
    bool ReadViewFile(const QString &path);
    bool ReadCoordSurfaceFile(const QString &path);
    bool ReadSurfaceFile(const QString &path);
    bool ReadRakeFile(const QString &path);

    // Makes path the first grid file, replacing the one there.
    void SetGridFile(const QString &path);

    // The colour of an index; light grey when the colour file does not
    // give it (fieldviewdocument.cpp).
    QColor LookUpColor(int index) const;
    // Turns every seed given by grid indices into coordinates read from the
    // first grid file; seeds that cannot be placed keep their indices.
    void ResolveSeedCoordinates();

    // The program's colormap name for a FieldView colour-map code;
    // "RGB LINEAR" for a code it does not know.
    static QString ColormapName(int code);
    // The program's variable name for a FieldView function name, matched
    // without regard to case; an unknown name comes back unchanged.
    static QString FunctionName(const QString &name);
};
