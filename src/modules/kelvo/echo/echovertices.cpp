// Vertices read back from the echo's chimera section, each hung under the
// item of the import the solver names as its parent. The points a phantom's
// block declares for its shape lines stay with the phantom
// (echophantoms.cpp): they are no vertices of the user's.

#include "modules/kelvo/echo/echophantomnames.h"
#include "modules/kelvo/echo/echosettings.h"
#include "modules/kelvo/items/integrators.h"
#include "modules/kelvo/kelvosimulation.h"

#include <QHash>

bool EchoPhantoms::ReadVertexLine(QString line, SEchoVertex &vertex)
{
    line.remove(QLatin1Char('#'));
    const QStringList parts = line.trimmed().split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (QString(parts.value(0)).remove(QLatin1Char(' ')) != QLatin1String("vertex"))
        return false;
    const QStringList fields = parts.value(1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (fields.size() != 3)
        return false;
    QString coordinates = fields.at(2);
    coordinates.remove(QLatin1Char('['));
    coordinates.remove(QLatin1Char(']'));
    const QStringList numbers = coordinates.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (numbers.size() != 3)
        return false;
    double xyz[3];
    for (int n = 0; n < 3; ++n) {
        if (!EchoSettings::ReadDouble(numbers.at(n), &xyz[n]))
            return false;
    }
    vertex.name = QString(fields.at(0)).remove(QLatin1Char(' '));
    vertex.parent = QString(fields.at(1)).remove(QLatin1Char(' '));
    vertex.xyz = DVector3D(xyz[0], xyz[1], xyz[2]);
    return true;
}

bool CKelvoSimulation::ReadVertices()
{
    // The items of this import by solver name, the first of a name winning;
    // the vertices made below are no parents.
    QHash<QString, qint64> parents;
    for (CItem *item : GetItemsOfKind(-1)) {
        const auto *kelvoItem = dynamic_cast<const CKelvoItem *>(item);
        if (!kelvoItem || item->GetItemId() <= GetImportBaseId())
            continue;
        const QString name = kelvoItem->GetSolverName(-1);
        if (!parents.contains(name))
            parents.insert(name, item->GetItemId());
    }
    const QSet<QString> phantoms = EchoPhantoms::PhantomNames(
        ReadLogSection(QStringLiteral("## Chimera"), QStringLiteral("#############"), QString()));

    const QStringList section =
        ReadLogSection(QStringLiteral("### Chimera #####"), QStringLiteral("#############"), QString());
    for (const QString &line : section) {
        EchoPhantoms::SEchoVertex read;
        if (!EchoPhantoms::ReadVertexLine(line, read) || EchoPhantoms::IsPhantomPoint(read.name, phantoms))
            continue;
        const qint64 id = CreateItem(CKelvoItem::kVertexKind, -1, false, -1, -1, 0);
        auto *vertex = dynamic_cast<CVertex *>(GetItem(id, -1));
        if (id < 0 || !vertex)
            continue;
        vertex->SetNamePart(read.name, 0);
        vertex->SetAnalyzeName(read.name);
        vertex->SetXYZ(read.xyz);
        vertex->RefreshSelectables();
        const auto parent = parents.constFind(read.parent);
        if (parent == parents.constEnd())
            continue;
        if (CItem *item = GetItem(parent.value(), -1))
            item->AddChild(id, false);
    }
    return true;
}
