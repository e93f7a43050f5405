#include "modules/kelvo/model/fanpointsfile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cmath>

namespace
{
enum class FanLine_e
{
    Read,
    End,
    TooLong,
    Failed
};

// One line without its end (LF, CR LF), or why there is none.
FanLine_e ReadFanLine(QFile &file, QString &line)
{
    if (file.atEnd())
        return FanLine_e::End;
    // One byte more than the bound: a line that fills it has no end in it.
    const QByteArray bytes = file.readLine(kFanPointsLineMaxBytes + 1);
    if (bytes.isEmpty() && file.error() != QFileDevice::NoError)
        return FanLine_e::Failed;
    QByteArray text = bytes;
    if (text.endsWith('\n'))
        text.chop(1);
    else if (bytes.size() > kFanPointsLineMaxBytes || !file.atEnd())
        return FanLine_e::TooLong;
    if (text.endsWith('\r'))
        text.chop(1);
    line = QString::fromUtf8(text);
    return FanLine_e::Read;
}
} // namespace

FanPointsRead_e ReadFanPointsFile(const QString &path, QVector<DVector3D> &points)
{
    // A regular file only: a FIFO or a device would block or never end.
    const QFileInfo info(path);
    if (!info.isFile())
        return FanPointsRead_OpenFailed;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FanPointsRead_OpenFailed;
    if (file.size() > kFanPointsFileMaxBytes)
        return FanPointsRead_UnknownType;

    QString line;
    if (ReadFanLine(file, line) != FanLine_e::Read)
        return FanPointsRead_UnknownType;
    bool ok = false;
    const int count = line.toInt(&ok, 10);
    if (line.isEmpty() || !ok || count < 4)
        return FanPointsRead_UnknownType;

    // The count is only a bound: nothing is reserved from it.
    QVector<DVector3D> read;
    for (;;) {
        const FanLine_e status = ReadFanLine(file, line);
        if (status == FanLine_e::End)
            break;
        if (status != FanLine_e::Read)
            return FanPointsRead_UnknownType;
        // Blanks only: a tab is no separator.
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() != 3)
            continue;
        double xyz[3] = {0.0, 0.0, 0.0};
        for (int n = 0; n < 3; ++n) {
            xyz[n] = words.at(n).toDouble(&ok);
            if (!ok || !std::isfinite(xyz[n]))
                return FanPointsRead_UnknownType;
        }
        if (read.size() >= count)
            return FanPointsRead_UnknownType;
        read.append(DVector3D(xyz[0], xyz[1], xyz[2]));
    }
    // A fan needs three points; one or two would make one the dock never
    // allows.
    if (!read.isEmpty() && read.size() < 3)
        return FanPointsRead_UnknownType;
    points = read;
    return FanPointsRead_Ok;
}
