/*
 * Builds a data file's record from its format code, its block sizes and its numbered siblings. The
 * format is settled first, because it picks the reader for the sizes and an unrecognised file ends
 * the work there. The sibling search goes by file names alone.
 */
#include "grid/gridfiledescriptor.h"

#include "grid/gridio/griddetect.h"
#include "grid/gridio/gridio.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

SFileSeries FindFileSeries(const QString &fileName)
{
    SFileSeries series;
    const QFileInfo info(fileName);
    const QString base = info.completeBaseName();
    const QString suffix = info.fileName().mid(base.size());

    // The lazy first group leaves the whole digit run to the second, so run012 splits into run and
    // 012, not run01 and 2.
    static const QRegularExpression trailingNumber(QStringLiteral("^(.*?)(\\d+)$"));
    const QRegularExpressionMatch match = trailingNumber.match(base);
    if (!match.hasMatch())
        return series;
    const QString prefix = match.captured(1);

    QDir dir = info.absoluteDir();
    dir.setNameFilters({QStringLiteral("%1*%2").arg(prefix, suffix)});
    for (const QFileInfo &entry : dir.entryInfoList()) {
        const QString entryBase = entry.completeBaseName();
        if (!entryBase.startsWith(prefix))
            continue;
        bool ok = false;
        // The filter's wildcard also admits names such as run12b or plain run; their remainder
        // fails to convert, as does a number too large for 64 bits.
        const qint64 number = entryBase.mid(prefix.size()).toLongLong(&ok, 10);
        if (!ok)
            continue;
        // Entries arrive sorted by name, not by number, so run10 comes before run2.
        series.files.append(entry.absoluteFilePath());
        series.numbers.append(number);
    }
    if (series.files.size() < 2)
        return SFileSeries();
    return series;
}

CDataPack DescribeDataFile(const QString &fileName, const ISolutionFileProbe *solutions)
{
    CDataPack pack;
    pack.SetString(QStringLiteral("FileName"), fileName, QString());

    const int gridCode = DetectGridFormat(fileName, true, true);
    const int solutionCode = solutions ? solutions->DetectSolutionFormat(fileName) : 0;
    // A file that both sides recognise counts as a grid.
    const qint64 type = gridCode != 0 ? gridCode : solutionCode;
    pack.SetInt64(QStringLiteral("FileType"), type, 999999);
    pack.SetBool(QStringLiteral("IsValid"), type != 0, true);
    if (type == 0)
        return pack;

    QVector<qint64> dimList;
    if (gridCode != 0) {
        for (const SBlockSize &d : ReadGridDimensions(fileName))
            dimList << d.i << d.j << d.k;
    } else {
        // With gridCode 0, a nonzero type can only have come from the probe, so solutions is not
        // null here.
        for (const IVector3D &d : solutions->ReadSolutionDimensions(fileName))
            dimList << d.x << d.y << d.z;
    }
    pack.SetInt64List(QStringLiteral("GridDimList"), dimList, QVector<qint64>());

    const SFileSeries series = FindFileSeries(fileName);
    pack.SetBool(QStringLiteral("IsTransient"), !series.files.isEmpty(), true);
    pack.SetStringList(QStringLiteral("TransientFileList"), series.files, QStringList());
    pack.SetInt64List(QStringLiteral("TransientTimeCodeList"), series.numbers, QVector<qint64>());
    return pack;
}
