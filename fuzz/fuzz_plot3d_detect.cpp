// Fuzzes grid format detection and the dimension reader on arbitrary files.

#include "grid/gridio/griddetect.h"
#include "grid/gridio/gridfilecaches.h"
#include "grid/gridio/gridio.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>
#include <cstdint>
#include <unistd.h>
#include <cstdlib>

namespace {

void Quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

QString ScratchPath()
{
    // A fresh name per input: the text probe remembers names it accepted.
    static qint64 serial = 0;
    return QDir::temp().filePath(QStringLiteral("vorna-fuzz-detect-%1-%2.xyz").arg(qint64(getpid())).arg(++serial));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = (qInstallMessageHandler(Quiet), true);
    Q_UNUSED(quiet);
    const QString path = ScratchPath();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    CGridFileCaches::Instance()->ClearCaches();
    const int code = DetectGridFormat(path, true, true);
    const QVector<SBlockSize> dims = ReadGridDimensions(path);
    if (code == 0 && !dims.isEmpty())
        std::abort();   // dimensions of an unrecognised file
    for (int b = 0; b < dims.size(); ++b) {
        if (IsBinaryPlot3DFormat(code) && (dims[b].i < 1 || dims[b].j < 1 || dims[b].k < 1))
            std::abort();   // detection accepted an implausible header
    }
    QFile::remove(path);
    return 0;
}
