#pragma once
// How the echo names a phantom and the points its block declares. The
// input file gives each role of a phantom a shape line of its own,
// "<role>_<name>" ("kill", "revive" or "shape"; a concave fan's triangles
// "<role>_<name>_Triangle<n>"), and declares the points its shape lines
// take as vertices "<name>.c1", "<name>.a1", "<name>.p1" and the like. The
// solver echoes those names; reading them back takes the role off again
// and keeps the points with their phantom instead of making vertices of
// them.

#include "core/geometry.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace EchoPhantoms
{
// "vertex: name; parent; [x, y, z]" as the chimera section lists it.
struct SEchoVertex
{
    QString name;
    QString parent;
    DVector3D xyz;
};
// False for any other line, for a line without exactly three fields and
// for coordinates that are not three numbers.
bool ReadVertexLine(QString line, SEchoVertex &vertex);

struct SEchoPhantomName
{
    // The phantom's solver name.
    QString name;
    // The number of a concave fan's triangle (from 1); 0 for a whole shape.
    int triangle = 0;
};
// The phantom an echoed shape identifier belongs to: the prefix of its role
// taken off ("shape_" for a shape header, else "kill_" or "revive_" as the
// kind line says), and for a fan a "_Triangle<n>" ending. An identifier
// without the prefix is the name as it stands.
SEchoPhantomName PhantomName(const QString &identifier, bool isShape, bool kill, bool isFan);

// The solver names of the phantoms the "## Chimera" section lists, a
// concave fan's triangles both under the fan's name and as they stand.
QSet<QString> PhantomNames(const QStringList &chimeraLines);

// Whether a vertex is one of the points a phantom of these names declares
// for its shape lines: "<name>.c1", ".c2", ".a1", ".a2", ".b" or ".p<n>".
bool IsPhantomPoint(const QString &vertexName, const QSet<QString> &phantomNames);
} // namespace EchoPhantoms
