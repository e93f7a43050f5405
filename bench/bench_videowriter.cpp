// LIBS: vorna_video
// Encoding speed of the video writer per format, from a cycle of 24 distinct
// pictures:
//   BM_WriteFrame/<format>/<width>  one frame per iteration, at 1280 x 720 and
//                                   1920 x 1080, into one long file;
//   BM_EncodeClip/<format>          one whole 1920 x 1080 clip per iteration:
//                                   the writer made, every frame, Finish.
// compare_videowriter_ffmpeg.py runs BM_EncodeClip alternately with Debian's
// ffmpeg encoding the same raw frames with the same settings, which it gets
// from this program:
//
//   bench_videowriter --write-raw-frames FILE   the clip's frames as raw RGB24
//   VORNA_BENCH_VIDEO_FRAMES   frames of a clip (default 48)
//   VORNA_BENCH_VIDEO_OUT      folder that keeps each clip as clip.<container>
//
// The writer traces every frame on standard output; send that elsewhere and
// take the results from --benchmark_out.
#include "video/videowriter.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVector>

#include <cstdio>
#include <cstring>

#include <benchmark/benchmark.h>

namespace
{
constexpr int kClipWidth = 1920;
constexpr int kClipHeight = 1080;
constexpr int kBitRate = 8000000;

QVector<QByteArray> MakePictures(int width, int height)
{
    QVector<QByteArray> pictures;
    for (int frame = 0; frame < 24; ++frame) {
        QByteArray rgb(width * height * 3, Qt::Uninitialized);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                char *pixel = rgb.data() + (size_t(y) * width + x) * 3;
                pixel[0] = char((x + frame * 8) % 256);
                pixel[1] = char((y * 2) % 256);
                pixel[2] = char(((x / 64 + y / 64 + frame) % 2) * 255);
            }
        pictures.append(rgb);
    }
    return pictures;
}

// Made once per size, on first use.
const QVector<QByteArray> &Pictures(int width)
{
    if (width == kClipWidth) {
        static const QVector<QByteArray> fullHd = MakePictures(kClipWidth, kClipHeight);
        return fullHd;
    }
    static const QVector<QByteArray> hd = MakePictures(1280, 720);
    return hd;
}

int ClipFrames()
{
    return qEnvironmentVariableIsSet("VORNA_BENCH_VIDEO_FRAMES")
               ? qMax(1, qEnvironmentVariableIntValue("VORNA_BENCH_VIDEO_FRAMES"))
               : 48;
}

void BM_WriteFrame(benchmark::State &state)
{
    const int format = int(state.range(0));
    const int width = int(state.range(1));
    const int height = width == kClipWidth ? kClipHeight : 720;
    const QVector<QByteArray> &pictures = Pictures(width);
    QTemporaryDir dir;
    const CVideoWriter table;
    const QString name = dir.filePath(QStringLiteral("bench.") + QString::fromLatin1(table.GetContainerName(format)));
    CVideoWriter writer(QFile::encodeName(name).constData(), format, width, height, 1.0, kBitRate);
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
    state.SetBytesProcessed(state.iterations() * int64_t(width) * height * 3);
    state.SetLabel(table.GetEncoderName(format));
}
// Wall time: the H.264 encoder works on threads of its own.
BENCHMARK(BM_WriteFrame)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {1280, kClipWidth}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_EncodeClip(benchmark::State &state)
{
    const int format = int(state.range(0));
    const int frames = ClipFrames();
    const QVector<QByteArray> &pictures = Pictures(kClipWidth);
    QTemporaryDir scratch;
    const QString folder = qEnvironmentVariableIsSet("VORNA_BENCH_VIDEO_OUT")
                               ? qEnvironmentVariable("VORNA_BENCH_VIDEO_OUT")
                               : scratch.path();
    const CVideoWriter table;
    const QByteArray name = QFile::encodeName(
        QDir(folder).filePath(QStringLiteral("clip.") + QString::fromLatin1(table.GetContainerName(format))));
    for (auto _ : state) {
        CVideoWriter writer(name.constData(), format, kClipWidth, kClipHeight, 1.0, kBitRate);
        if (writer.IsFailed()) {
            state.SkipWithError("the encoder did not open");
            return;
        }
        for (int frame = 0; frame < frames; ++frame) {
            if (!writer.WriteFrame(reinterpret_cast<const uint8_t *>(pictures[frame % pictures.size()].constData()))) {
                state.SkipWithError("a frame was not written");
                return;
            }
        }
        if (!writer.Finish()) {
            state.SkipWithError("the movie was not finished");
            return;
        }
    }
    state.counters["frames"] = frames;
    state.counters["fps"] = benchmark::Counter(double(frames) * state.iterations(), benchmark::Counter::kIsRate);
    state.SetLabel(table.GetEncoderName(format));
}
BENCHMARK(BM_EncodeClip)->DenseRange(0, 4)->UseRealTime()->Unit(benchmark::kSecond)->Iterations(1);

// The frames of one clip, in order, as raw packed RGB24.
int WriteRawFrames(const char *path)
{
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return 1;
    }
    const QVector<QByteArray> &pictures = Pictures(kClipWidth);
    const int frames = ClipFrames();
    for (int frame = 0; frame < frames; ++frame) {
        const QByteArray &picture = pictures[frame % pictures.size()];
        if (file.write(picture) != picture.size()) {
            std::fprintf(stderr, "cannot write %s\n", path);
            return 1;
        }
    }
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--write-raw-frames") == 0)
        return WriteRawFrames(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
