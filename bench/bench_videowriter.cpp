// LIBS: vorna_video
// Encoding speed of the video writer per format: one 1280 x 720 frame per
// iteration, from a cycle of distinct pictures, written to a temporary file.
#include "video/videowriter.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVector>

#include <benchmark/benchmark.h>

namespace
{
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

QVector<QByteArray> Pictures()
{
    QVector<QByteArray> pictures;
    for (int frame = 0; frame < 24; ++frame) {
        QByteArray rgb(kWidth * kHeight * 3, Qt::Uninitialized);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                char *pixel = rgb.data() + (size_t(y) * kWidth + x) * 3;
                pixel[0] = char((x + frame * 8) % 256);
                pixel[1] = char((y * 2) % 256);
                pixel[2] = char(((x / 64 + y / 64 + frame) % 2) * 255);
            }
        pictures.append(rgb);
    }
    return pictures;
}

void BM_WriteFrame(benchmark::State &state)
{
    const int format = int(state.range(0));
    static const QVector<QByteArray> pictures = Pictures();
    QTemporaryDir dir;
    const CVideoWriter table;
    const QString name = dir.filePath(QStringLiteral("bench.") + QString::fromLatin1(table.GetContainerName(format)));
    CVideoWriter writer(QFile::encodeName(name).constData(), format, kWidth, kHeight, 1.0, 8000000);
    if (writer.IsFailed()) {
        state.SkipWithError("the encoder did not open");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        const QByteArray &picture = pictures[frame++ % pictures.size()];
        if (!writer.WriteFrame(reinterpret_cast<const uint8_t *>(picture.constData()))) {
            state.SkipWithError("a frame was not written");
            break;
        }
    }
    writer.Finish();
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * int64_t(kWidth) * kHeight * 3);
    state.SetLabel(table.GetEncoderName(format));
}
// Wall time: the H.264 encoder works on threads of its own.
BENCHMARK(BM_WriteFrame)->DenseRange(0, 4)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
