#pragma once
// SFvbndFile: a parsed FVBND boundary file (its version, boundary type names
// and face lines), and the search for the newest such file beside a grid.

#include "core/geometry.h"
#include "modules/plot3d/boundary/boundaryface.h"

#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

struct SFvbndFile
{
    QString path;
    qint64 majorVersion = 0;
    qint64 minorVersion = 0;
    QStringList typeNames;
    QList<SBoundaryFace> faces;
    QString error;

    // Resets the record, then reads the file; on false error says why.
    bool Read(const QString &filePath);
    // One face line's fields; false when it does not parse.
    bool ParseFaceLine(const QStringList &fields, SBoundaryFace &face) const;
    // "$" is the last node (value -1); anything else a base-10 integer.
    static bool ParseIndex(const QString &field, qint64 &value, bool &isLast);
    // Places every face on its block (block file index -> node counts):
    // "$" becomes the node count, a plane gets its face number, and a face
    // of no known block or reaching outside it is no face.
    void ResolveFaces(const QMap<qint64, IVector3D> &nodeCounts);

private:
    bool IsFlipVersion() const { return majorVersion > 1 || (majorVersion == 1 && minorVersion >= 4); }
};

// Every file of suffix "fvbnd" (any case) in the directory of the path and
// its subdirectories; directory links are not followed.
QList<QFileInfo> ListFvbndFiles(const QString &anyFilePath);
// The absolute path of the newest of them (the first found among equally
// new ones); "" when there is none.
QString FindNewestFvbndFile(const QString &anyFilePath);
// The newest file of each grid file, each path once, in the order of the
// grid files; each directory is walked once.
QStringList FindNewestFvbndFiles(const QStringList &gridFiles);
