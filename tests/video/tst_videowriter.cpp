// The video writer against FFmpeg's own readers: each format's file holds
// the frames and size written, at the frame rate asked for; the lossless
// format gives back every pixel; failures leave the writer refusing frames.
#include "video/videowriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVector>
#include <QtTest>

#include <deque>

namespace
{
// What a file holds, decoded.
struct SReadBack
{
    // Becomes true only after a decoder was opened and run to the end of the file. It does not
    // vouch for the pictures, so tests compare the counts as well.
    bool ok = false;
    // FFmpeg's demuxer name, which can be a comma-separated list of aliases such as
    // "mov,mp4,m4a,3gp,3g2,mj2".
    QString container;
    int codecId = 0;
    int width = 0;
    int height = 0;
    AVRational frameRate{0, 1};
    // Each decoded picture as packed RGB rows, where the decoder gives RGB24.
    QVector<QByteArray> rgbFrames;
    // Counts decoded pictures, while packets counts what the demuxer delivered. A packet the
    // decoder rejects raises only the latter.
    int frames = 0;
    int packets = 0;
    int keyPackets = 0;
};

// Takes the pictures the decoder has ready and stops at the first non-zero code. "Needs more
// input", "end of stream" and a real error all end the loop alike, so a decoding error shows up
// only as a lower frame count.
void Collect(AVCodecContext *decoder, AVFrame *frame, SReadBack &result)
{
    while (avcodec_receive_frame(decoder, frame) == 0) {
        ++result.frames;
        if (frame->format == AV_PIX_FMT_RGB24) {
            QByteArray rgb;
            // Copied row by row because linesize can be larger than the visible row. A 40-pixel
            // row is 120 bytes, and any padding after it must stay out of the comparison with the
            // written picture.
            for (int row = 0; row < frame->height; ++row)
                rgb.append(reinterpret_cast<const char *>(frame->data[0] + row * frame->linesize[0]),
                           frame->width * 3);
            result.rgbFrames.append(rgb);
        }
        av_frame_unref(frame);
    }
}

// Opens the file, copies the stream's parameters, then feeds each packet to the decoder and lets
// Collect gather the pictures. An early return leaves ok false.
SReadBack ReadBack(const QString &path)
{
    SReadBack result;
    AVFormatContext *input = nullptr;
    // When opening fails, FFmpeg frees the context itself and leaves the pointer null, so there is
    // nothing to close here.
    if (avformat_open_input(&input, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return result;
    // The writer is expected to produce exactly one stream. Anything else counts as unreadable,
    // which lets the code below use stream 0 without looking at its type.
    if (avformat_find_stream_info(input, nullptr) < 0 || input->nb_streams != 1) {
        avformat_close_input(&input);
        return result;
    }
    const AVStream *stream = input->streams[0];
    result.container = QString::fromLatin1(input->iformat->name);
    result.codecId = stream->codecpar->codec_id;
    result.width = stream->codecpar->width;
    result.height = stream->codecpar->height;
    result.frameRate = stream->avg_frame_rate;
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    // Without a decoder for the codec this stays null. The block below is then skipped, ok stays
    // false, and the free calls at the end accept the null pointer.
    AVCodecContext *decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    if (decoder && avcodec_parameters_to_context(decoder, stream->codecpar) >= 0
        && avcodec_open2(decoder, codec, nullptr) >= 0) {
        // Collect empties the decoder after each packet, so the next send finds it ready for
        // input. The result of the send is not checked; a rejected packet shows as a missing
        // frame.
        while (av_read_frame(input, packet) >= 0) {
            ++result.packets;
            if (packet->flags & AV_PKT_FLAG_KEY)
                ++result.keyPackets;
            avcodec_send_packet(decoder, packet);
            av_packet_unref(packet);
            Collect(decoder, frame, result);
        }
        // A null packet tells the decoder that the input has ended. Decoders that delay pictures
        // to reorder them release the last ones only now; without this step the frame count could
        // fall short.
        avcodec_send_packet(decoder, nullptr);
        Collect(decoder, frame, result);
        result.ok = true;
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&input);
    return result;
}

// What ffprobe, a reader apart from our own, makes of a file's video stream.
struct SProbe
{
    // Empty on success. Callers check it first, because the other fields keep their defaults when
    // it is set.
    QString error;
    QString codec;
    int width = 0;
    int height = 0;
    // Starts at -1 so that a probe that never got an answer differs from a file with zero frames.
    int frames = -1;
    QString frameRate;
};

// Runs ffprobe as a separate process and parses its JSON. Each failure, including a missing
// program, comes back as text in error so that the test can print it.
SProbe Probe(const QString &path)
{
    SProbe result;
    const QString ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    if (ffprobe.isEmpty()) {
        result.error = QStringLiteral("ffprobe (Debian package ffmpeg) is not installed");
        return result;
    }
    QProcess process;
    // Decoding every frame, so the count is what a player would show.
    process.start(ffprobe, {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                            QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                            QStringLiteral("stream=codec_name,width,height,nb_read_frames,avg_frame_rate"),
                            QStringLiteral("-of"), QStringLiteral("json"), path});
    // The wait returns false both when the program could not start and when it is still running
    // after 60 seconds. An exit code other than zero means that ffprobe rejected the file.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        result.error = QStringLiteral("ffprobe failed: ") + QString::fromLocal8Bit(process.readAllStandardError());
        return result;
    }
    // Output that is not valid JSON gives an empty array instead of an error, so it is caught by
    // the size check below as zero streams.
    const QJsonArray streams =
        QJsonDocument::fromJson(process.readAllStandardOutput()).object().value(QStringLiteral("streams")).toArray();
    if (streams.size() != 1) {
        result.error = QStringLiteral("ffprobe found %1 video streams").arg(streams.size());
        return result;
    }
    const QJsonObject stream = streams.first().toObject();
    result.codec = stream.value(QStringLiteral("codec_name")).toString();
    result.width = stream.value(QStringLiteral("width")).toInt();
    result.height = stream.value(QStringLiteral("height")).toInt();
    // ffprobe writes this count as a JSON string, unlike width and height. Calling toInt()
    // directly on the value would give 0, hence the step through toString().
    result.frames = stream.value(QStringLiteral("nb_read_frames")).toString().toInt();
    result.frameRate = stream.value(QStringLiteral("avg_frame_rate")).toString();
    return result;
}

// An encoder that holds the packet of every odd frame back and hands it out
// together with the next frame's, and that, as the interface says, refuses
// input while packets wait to be taken. Packets come from the real encoder.
struct SBurstingEncoder
{
    // Packets the writer may take now. Both queues own their packets until BurstingReceive hands
    // one over or Clear frees it.
    std::deque<AVPacket *> ready;
    // Packets already produced by the real encoder but not yet offered to the writer.
    std::deque<AVPacket *> held;
    int frames = 0;
    bool draining = false;
    int refusedSends = 0;

    // Frees leftover packets and resets the counters. Needed around each use because the state is
    // global. av_packet_free nulls only the loop's copy of the pointer, so the queues must be
    // emptied afterwards.
    void Clear()
    {
        for (AVPacket *packet : ready)
            av_packet_free(&packet);
        for (AVPacket *packet : held)
            av_packet_free(&packet);
        ready.clear();
        held.clear();
        frames = 0;
        draining = false;
        refusedSends = 0;
    }
};
SBurstingEncoder g_burst;

// Passes the frame to the real encoder, moves its output to held, and releases held on every
// second frame or at the drain. With one packet per frame, frame 1 yields nothing, frame 2 yields
// two packets, and frame 7 waits until the null frame.
int BurstingSend(AVCodecContext *context, const AVFrame *frame)
{
    // Follows FFmpeg's rule that output may have to be read before more input is accepted. The
    // count lets the test tell whether the writer left packets behind between frames.
    if (!g_burst.ready.empty()) {
        ++g_burst.refusedSends;
        return AVERROR(EAGAIN);
    }
    const int code = avcodec_send_frame(context, frame);
    if (code < 0)
        return code;
    AVPacket *packet = av_packet_alloc();
    // Every packet stored needs its own allocation, so a new one is made after each success. The
    // last one stays empty and is freed after the loop.
    while (avcodec_receive_packet(context, packet) == 0) {
        g_burst.held.push_back(packet);
        packet = av_packet_alloc();
    }
    av_packet_free(&packet);
    if (!frame)
        g_burst.draining = true;
    // The null check comes first, so the drain call releases everything without being counted as a
    // frame.
    if (!frame || ++g_burst.frames % 2 == 0) {
        g_burst.ready.insert(g_burst.ready.end(), g_burst.held.begin(), g_burst.held.end());
        g_burst.held.clear();
    }
    return 0;
}

// Hands out one packet per call, oldest first. An empty queue means "send more" before the drain
// and "end of stream" after it, which is how a caller knows when to stop.
int BurstingReceive(AVCodecContext *, AVPacket *packet)
{
    if (g_burst.ready.empty())
        return g_burst.draining ? AVERROR_EOF : AVERROR(EAGAIN);
    AVPacket *next = g_burst.ready.front();
    g_burst.ready.pop_front();
    // Moves the data reference into the caller's packet and leaves the queued one blank, so that
    // freeing it next releases only the shell.
    av_packet_move_ref(packet, next);
    av_packet_free(&next);
    return 0;
}

// Encoders that fail at a chosen call.
int g_sendsBeforeFailure = -1;
// Lets the set number of sends through, then fails. With 2, the first two calls pass and the third
// returns an error. The counter stays at 0, so further calls fail too, until a test changes it.
// Starting from -1 it only moves away from 0, so nothing fails.
int FailingSend(AVCodecContext *context, const AVFrame *frame)
{
    if (g_sendsBeforeFailure == 0)
        return AVERROR(ENOMEM);
    --g_sendsBeforeFailure;
    return avcodec_send_frame(context, frame);
}

// Failure needs both flags: this one is set by the test, and g_drainStarted is set by
// DrainWatchingSend when the null frame arrives. Both are global and must be reset for each use.
bool g_failWhileDraining = false;
bool g_drainStarted = false;
int DrainWatchingSend(AVCodecContext *context, const AVFrame *frame)
{
    if (!frame)
        g_drainStarted = true;
    return avcodec_send_frame(context, frame);
}

// Works normally while frames are being written and fails only once the drain has begun, so the
// error reaches the writer inside Finish().
int DrainFailingReceive(AVCodecContext *context, AVPacket *packet)
{
    if (g_drainStarted && g_failWhileDraining)
        return AVERROR(EINVAL);
    return avcodec_receive_packet(context, packet);
}

// Puts FFmpeg's own calls back however a test ends.
class CEncoderCallsScope
{
public:
    // Install returns the calls that were in place before, and these are kept for the destructor.
    // Declare the scope before the writer: locals are destroyed in reverse order, so the writer is
    // gone before the calls change back.
    explicit CEncoderCallsScope(const SVideoEncoderCalls &calls) : m_previous(VideoEncoderCalls::Install(calls)) {}
    ~CEncoderCallsScope() { VideoEncoderCalls::Install(m_previous); }
    // Not copyable, since each copy's destructor would install the old calls again, possibly in
    // the middle of a test.
    CEncoderCallsScope(const CEncoderCallsScope &) = delete;
    CEncoderCallsScope &operator=(const CEncoderCallsScope &) = delete;

private:
    SVideoEncoderCalls m_previous;
};

// Restores the working directory a test changed.
class CCurrentDirScope
{
public:
    // The old directory is read in the initializer list, before the body changes it.
    explicit CCurrentDirScope(const QString &path) : m_previous(QDir::currentPath()) { QDir::setCurrent(path); }
    ~CCurrentDirScope() { QDir::setCurrent(m_previous); }
    CCurrentDirScope(const CCurrentDirScope &) = delete;
    CCurrentDirScope &operator=(const CCurrentDirScope &) = delete;

private:
    QString m_previous;
};

// A picture that changes from frame to frame, and between rows.
QByteArray Picture(int width, int height, int frame)
{
    // Left uninitialized because the loops below set all three bytes of every pixel. Rows are
    // packed without padding, which is also the layout Collect produces.
    QByteArray rgb(width * height * 3, Qt::Uninitialized);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            char *pixel = rgb.data() + (y * width + x) * 3;
            // Red moves with the frame number: x = 63 in frame 6 gives 252 + 180 = 432, which
            // wraps to 176. Green depends on the row alone. Blue forms diagonal bands eight pixels
            // wide, of 0 or 200, with the frame number added.
            pixel[0] = char((x * 4 + frame * 30) % 256);
            pixel[1] = char((y * 5) % 256);
            pixel[2] = char(((x + y) / 8 % 2) * 200 + frame);
        }
    return rgb;
}
} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies rows to the one it
// is named after. A failed check returns from the slot at once, so shared state is restored by
// scope objects and not by trailing statements.
class TestVideoWriter : public QObject
{
    Q_OBJECT

private slots:
    void formatTable();
    void encodesAndReadsBack_data();
    void encodesAndReadsBack();
    void secondReaderAgrees_data();
    void secondReaderAgrees();
    void losslessFramesComeBack();
    void unknownExtensionUsesTheContainer_data();
    void unknownExtensionUsesTheContainer();
    void nonAsciiFileName();
    void protocolPrefixesNameFiles_data();
    void protocolPrefixesNameFiles();
    void unwritableFileFails();
    void unmuxableOutputFails();
    void unknownFormatFails();
    void everyPacketOfAFrameIsWritten();
    void refusedFrameStopsTheRecording();
    void encoderErrorWhileDrainingFailsFinish();
    void fullDiskFailsFinish();
};

// A writer built without a file reports failure but still answers questions about the format
// table. Other tests rely on that when they ask a temporary writer for a codec number.
void TestVideoWriter::formatTable()
{
    const CVideoWriter table;
    QVERIFY(table.IsFailed() != 0);
    // The position in these arrays is the format number that the data rows pass to the writer, so
    // reordering the table breaks this test and the rows alike.
    const char *encoders[] = {"h264", "mpeg4", "wmv2", "msmpeg4", "qtrle"};
    const char *containers[] = {"mp4", "mp4", "wmv", "wmv", "mov"};
    // FFmpeg's codec numbers, which files of other programs carry too.
    const int codecs[] = {27, 12, 18, 16, 55};
    for (int format = 0; format < CVideoWriter::kFormatCount; ++format) {
        QCOMPARE(table.GetEncoderName(format), encoders[format]);
        QCOMPARE(table.GetContainerName(format), containers[format]);
        QCOMPARE(table.GetCodecId(format), codecs[format]);
    }
}

void TestVideoWriter::encodesAndReadsBack_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("speed");
    QTest::addColumn<QSize>("movieSize");
    // The expected rate is 24 times the speed: 0.5 gives 12 and 2.0 gives 48. The 0.01 row would
    // come to 0.24 and expects 1 instead.
    QTest::addColumn<int>("fps");
    QTest::addColumn<bool>("allKey");
    QTest::newRow("h264 mp4") << 0 << QStringLiteral("a.mp4") << QSize(64, 48) << 1.0 << QSize(64, 48) << 24 << false;
    QTest::newRow("mpeg4 mp4") << 1 << QStringLiteral("b.mp4") << QSize(64, 48) << 0.5 << QSize(64, 48) << 12
                               << false;
    // Odd sizes go down to the next even number, 65 by 49 becoming 64 by 48. Frames must then be
    // supplied in the reduced size.
    QTest::newRow("wmv2 rounds to even") << 2 << QStringLiteral("c.wmv") << QSize(65, 49) << 2.0 << QSize(64, 48)
                                         << 48 << false;
    QTest::newRow("msmpeg4 wmv") << 3 << QStringLiteral("d.wmv") << QSize(64, 48) << 1.0 << QSize(64, 48) << 24
                                 << false;
    // QuickTime RLE: every frame a key frame.
    QTest::newRow("qtrle mov") << 4 << QStringLiteral("e.mov") << QSize(64, 48) << 0.01 << QSize(64, 48) << 1
                               << true;
}

// Writes seven frames in an inner block, so the writer is finished and destroyed before ReadBack
// opens the file.
void TestVideoWriter::encodesAndReadsBack()
{
    QFETCH(int, format);
    QFETCH(QString, fileName);
    QFETCH(QSize, size);
    QFETCH(double, speed);
    QFETCH(QSize, movieSize);
    QFETCH(int, fps);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    const int frames = 7;
    {
        CVideoWriter writer(QFile::encodeName(path).constData(), format, size.width(), size.height(), speed, 2000000);
        QCOMPARE(writer.IsFailed(), 0);
        QCOMPARE(QSize(writer.GetWidth(), writer.GetHeight()), movieSize);
        // The temporary picture lives until the end of the full expression, so its pointer is
        // valid for the whole WriteFrame call but not after it.
        for (int frame = 0; frame < frames; ++frame)
            QVERIFY(writer.WriteFrame(reinterpret_cast<const uint8_t *>(
                Picture(movieSize.width(), movieSize.height(), frame).constData())));
        QVERIFY(writer.Finish());
        // Finished: no more frames.
        QVERIFY(!writer.WriteFrame(reinterpret_cast<const uint8_t *>(
            Picture(movieSize.width(), movieSize.height(), 0).constData())));
    }
    const SReadBack back = ReadBack(path);
    QVERIFY(back.ok);
    QCOMPARE(back.codecId, CVideoWriter().GetCodecId(format));
    QCOMPARE(QSize(back.width, back.height), movieSize);
    QCOMPARE(back.frames, frames);
    QCOMPARE(back.frameRate.num * 1.0 / back.frameRate.den, double(fps));
    QFETCH(bool, allKey);
    // Formats that predict from earlier frames must have at least one key packet and at least one
    // that is not. A file made only of key packets would fail here for them.
    if (allKey)
        QCOMPARE(back.keyPackets, back.packets);
    else
        QVERIFY(back.keyPackets >= 1 && back.keyPackets < back.packets);
}

void TestVideoWriter::secondReaderAgrees_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<double>("speed");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("rate");
    QTest::newRow("h264") << 0 << QStringLiteral("a.mp4") << 1.0 << QStringLiteral("h264") << QStringLiteral("24/1");
    QTest::newRow("mpeg4") << 1 << QStringLiteral("b.mp4") << 0.5 << QStringLiteral("mpeg4") << QStringLiteral("12/1");
    QTest::newRow("wmv2") << 2 << QStringLiteral("c.wmv") << 2.0 << QStringLiteral("wmv2") << QStringLiteral("48/1");
    // The encoder is called "msmpeg4", but FFmpeg names the codec it produces "msmpeg4v3", so this
    // differs from the name in formatTable.
    QTest::newRow("msmpeg4") << 3 << QStringLiteral("d.wmv") << 1.0 << QStringLiteral("msmpeg4v3")
                             << QStringLiteral("24/1");
    QTest::newRow("qtrle") << 4 << QStringLiteral("e.mov") << 0.25 << QStringLiteral("qtrle") << QStringLiteral("6/1");
}

// Compares ffprobe's answers with the expected values and then with ReadBack's. An error common to
// the writer and ReadBack would have to fool ffprobe as well.
void TestVideoWriter::secondReaderAgrees()
{
    QFETCH(int, format);
    QFETCH(QString, fileName);
    QFETCH(double, speed);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    const int frames = 9;
    {
        CVideoWriter writer(QFile::encodeName(path).constData(), format, 96, 64, speed, 3000000);
        QCOMPARE(writer.IsFailed(), 0);
        for (int frame = 0; frame < frames; ++frame)
            QVERIFY(writer.WriteFrame(reinterpret_cast<const uint8_t *>(Picture(96, 64, frame).constData())));
        QVERIFY(writer.Finish());
    }
    const SProbe probe = Probe(path);
    // A machine without ffprobe fails this test rather than skipping it, with the reason in the
    // message.
    QVERIFY2(probe.error.isEmpty(), qPrintable(probe.error));
    const SReadBack back = ReadBack(path);
    QVERIFY(back.ok);
    QFETCH(QString, codec);
    QCOMPARE(probe.codec, codec);
    QCOMPARE(probe.codec, QString::fromLatin1(avcodec_get_name(AVCodecID(back.codecId))));
    QCOMPARE(QSize(probe.width, probe.height), QSize(96, 64));
    QCOMPARE(QSize(probe.width, probe.height), QSize(back.width, back.height));
    QCOMPARE(probe.frames, frames);
    QCOMPARE(probe.frames, back.frames);
    QFETCH(QString, rate);
    QCOMPARE(probe.frameRate, rate);
    // Compared as text, so the fraction itself must match: "24/1" and "48/2" would differ although
    // the rates are equal.
    QCOMPARE(probe.frameRate, QStringLiteral("%1/%2").arg(back.frameRate.num).arg(back.frameRate.den));
}

void TestVideoWriter::losslessFramesComeBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lossless.mov"));
    QVector<QByteArray> pictures;
    {
        CVideoWriter writer(QFile::encodeName(path).constData(), VideoFormat_QtRle, 40, 30, 1.0, 1000000);
        QCOMPARE(writer.IsFailed(), 0);
        // One buffer reused for every frame, as the recorders do.
        QByteArray buffer(40 * 30 * 3, '\0');
        for (int frame = 0; frame < 5; ++frame) {
            // The pictures run 0, 1, 2, 0, 1, so neighbouring frames always differ while earlier
            // ones return.
            pictures << Picture(40, 30, frame % 3);
            // Overwrites the buffer the writer was given last time. If the writer kept the pointer
            // instead of using the pixels during the call, an earlier frame would come back with
            // later contents.
            std::copy(pictures.last().cbegin(), pictures.last().cend(), buffer.begin());
            QVERIFY(writer.WriteFrame(reinterpret_cast<const uint8_t *>(buffer.constData())));
        }
        QVERIFY(writer.Finish());
    }
    const SReadBack back = ReadBack(path);
    QVERIFY(back.ok);
    // Checked before the loop indexes both lists. It also fails if the decoder gives a format
    // other than RGB24, because Collect then stores no pixels.
    QCOMPARE(back.rgbFrames.size(), pictures.size());
    for (int frame = 0; frame < pictures.size(); ++frame)
        QVERIFY2(back.rgbFrames[frame] == pictures[frame], qPrintable(QString::number(frame)));
}

void TestVideoWriter::unknownExtensionUsesTheContainer_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("fileName");
    // FFmpeg's name of the demuxer that reads the container back.
    QTest::addColumn<QString>("demuxer");
    QTest::newRow("mpeg4 mp4") << 1 << QStringLiteral("clip.sweep") << QStringLiteral("mp4");
    // "wmv" names no muxer: the container as an extension finds it.
    QTest::newRow("wmv2") << 2 << QStringLiteral("movie.xyz") << QStringLiteral("asf");
    QTest::newRow("msmpeg4") << 3 << QStringLiteral("movie.xyz") << QStringLiteral("asf");
    // This name has no extension at all, the other case in which the container must come from the
    // format.
    QTest::newRow("qtrle mov") << 4 << QStringLiteral("movie") << QStringLiteral("mov");
}

void TestVideoWriter::unknownExtensionUsesTheContainer()
{
    QFETCH(int, format);
    QFETCH(QString, fileName);
    QFETCH(QString, demuxer);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    {
        CVideoWriter writer(QFile::encodeName(path).constData(), format, 32, 32, 1.0, 1000000);
        QCOMPARE(writer.IsFailed(), 0);
        QVERIFY(writer.WriteFrame(reinterpret_cast<const uint8_t *>(Picture(32, 32, 0).constData())));
        QVERIFY(writer.Finish());
    }
    const SReadBack back = ReadBack(path);
    QVERIFY(back.ok);
    // Looks for one alias within the list, since "mp4" and "mov" can both appear in the name of
    // the same demuxer.
    QVERIFY2(back.container.split(QLatin1Char(',')).contains(demuxer), qPrintable(back.container));
    QCOMPARE(back.codecId, CVideoWriter().GetCodecId(format));
    QCOMPARE(back.frames, 1);
}

void TestVideoWriter::nonAsciiFileName()
{
    QTemporaryDir dir;
    // The euro sign lies outside Latin-1, so a conversion through that character set would damage
    // the name.
    const QString path = dir.filePath(QStringLiteral("Str\u00f6mung \u20ac.mp4"));
    {
        CVideoWriter writer(QFile::encodeName(path).constData(), VideoFormat_H264, 32, 32, 1.0, 1000000);
        QCOMPARE(writer.IsFailed(), 0);
        QVERIFY(writer.WriteFrame(reinterpret_cast<const uint8_t *>(Picture(32, 32, 0).constData())));
        QVERIFY(writer.Finish());
    }
    // Expects exactly one file with exactly this name, which catches a wrongly encoded name as
    // well as stray extra files.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});
    QCOMPARE(ReadBack(path).frames, 1);
}

void TestVideoWriter::protocolPrefixesNameFiles_data()
{
    QTest::addColumn<QString>("fileName");
    // Each would be a protocol of FFmpeg's (standard output, a read-only
    // join of files, the file protocol itself) were the name a URL.
    QTest::newRow("pipe") << QStringLiteral("pipe:clip.mp4");
    QTest::newRow("pipe to descriptor") << QStringLiteral("pipe:1.mp4");
    QTest::newRow("concat") << QStringLiteral("concat:clip.mp4");
    QTest::newRow("file") << QStringLiteral("file:clip.mp4");
}

void TestVideoWriter::protocolPrefixesNameFiles()
{
    QFETCH(QString, fileName);
    // Declared outside the block, so the working directory is restored before the temporary folder
    // is deleted.
    QTemporaryDir dir;
    {
        // A name relative to the working directory, as the user may give it.
        const CCurrentDirScope current(dir.path());
        CVideoWriter writer(QFile::encodeName(fileName).constData(), VideoFormat_Mpeg4, 32, 32, 1.0, 1000000);
        QCOMPARE(writer.IsFailed(), 0);
        for (int frame = 0; frame < 3; ++frame)
            QVERIFY(writer.WriteFrame(reinterpret_cast<const uint8_t *>(Picture(32, 32, frame).constData())));
        QVERIFY(writer.Finish());
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{fileName});
    // The full path begins with the folder, so FFmpeg does not take the part before the colon for
    // a protocol when reading.
    const SReadBack back = ReadBack(dir.filePath(fileName));
    QVERIFY(back.ok);
    QCOMPARE(back.frames, 3);
}

void TestVideoWriter::unwritableFileFails()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/folder/a.mp4"));
    CVideoWriter writer(QFile::encodeName(path).constData(), VideoFormat_Mpeg4, 32, 32, 1.0, 1000000);
    // The encoder opened, the file did not: the recorders must learn it
    // before they grab a single frame.
    QVERIFY(writer.IsFailed() != 0);
    QVERIFY(!writer.WriteFrame(reinterpret_cast<const uint8_t *>(Picture(32, 32, 0).constData())));
    QVERIFY(!writer.Finish());
    // The missing folders must not be created as a side effect.
    QVERIFY(!QFileInfo::exists(path));
}

void TestVideoWriter::unmuxableOutputFails()
{
    QTemporaryDir dir;
    // A sound-only container: the header of a video stream is refused.
    CVideoWriter writer(QFile::encodeName(dir.filePath(QStringLiteral("a.wav"))).constData(), VideoFormat_Mpeg4, 32,
                        32, 1.0, 1000000);
    QVERIFY(writer.IsFailed() != 0);
    QVERIFY(!writer.WriteFrame(reinterpret_cast<const uint8_t *>(Picture(32, 32, 0).constData())));
    QVERIFY(!writer.Finish());
}

void TestVideoWriter::unknownFormatFails()
{
    QTemporaryDir dir;
    // Format 7 lies beyond 0 to 4, the numbers checked in formatTable. The file name is valid, so
    // the format is the only reason to fail.
    CVideoWriter writer(QFile::encodeName(dir.filePath(QStringLiteral("a.mp4"))).constData(), 7, 32, 32, 1.0,
                        1000000);
    QVERIFY(writer.IsFailed() != 0);
    QVERIFY(!writer.WriteFrame(reinterpret_cast<const uint8_t *>(Picture(32, 32, 0).constData())));
    QVERIFY(!writer.Finish());
}

void TestVideoWriter::everyPacketOfAFrameIsWritten()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("burst.mp4"));
    const int frames = 7;
    g_burst.Clear();
    {
        SVideoEncoderCalls calls;
        calls.sendFrame = &BurstingSend;
        calls.receivePacket = &BurstingReceive;
        const CEncoderCallsScope scope(calls);
        CVideoWriter writer(QFile::encodeName(path).constData(), VideoFormat_Mpeg4, 48, 32, 1.0, 1000000);
        QCOMPARE(writer.IsFailed(), 0);
        for (int frame = 0; frame < frames; ++frame)
            QVERIFY(writer.WriteFrame(reinterpret_cast<const uint8_t *>(Picture(48, 32, frame).constData())));
        QVERIFY(writer.Finish());
    }
    // No frame met a refusal: each burst was taken whole.
    QCOMPARE(g_burst.refusedSends, 0);
    // Done after the refusal check, because clearing also resets that counter.
    g_burst.Clear();
    const SReadBack back = ReadBack(path);
    QVERIFY(back.ok);
    // A writer that took one packet per frame would lose the rest of a burst, and the packet count
    // would fall below seven.
    QCOMPARE(back.packets, frames);
    QCOMPARE(back.frames, frames);
}

void TestVideoWriter::refusedFrameStopsTheRecording()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("refused.mp4"));
    SVideoEncoderCalls calls;
    calls.sendFrame = &FailingSend;
    const CEncoderCallsScope scope(calls);
    // Set before the writer exists, so that the third send it makes is the one refused.
    g_sendsBeforeFailure = 2;
    CVideoWriter writer(QFile::encodeName(path).constData(), VideoFormat_Mpeg4, 32, 32, 1.0, 1000000);
    QCOMPARE(writer.IsFailed(), 0);
    QVERIFY(writer.WriteFrame(reinterpret_cast<const uint8_t *>(Picture(32, 32, 0).constData())));
    QVERIFY(writer.WriteFrame(reinterpret_cast<const uint8_t *>(Picture(32, 32, 1).constData())));
    // The encoder did not take the third frame: the call says so.
    QVERIFY(!writer.WriteFrame(reinterpret_cast<const uint8_t *>(Picture(32, 32, 2).constData())));
    // Turns the failure off before Finish(), since the null frame that starts the drain goes
    // through FailingSend too and would be refused.
    g_sendsBeforeFailure = -1;
    // What was written stays playable.
    QVERIFY(writer.Finish());
    QCOMPARE(ReadBack(path).frames, 2);
}

void TestVideoWriter::encoderErrorWhileDrainingFailsFinish()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("drain.mp4"));
    SVideoEncoderCalls calls;
    calls.sendFrame = &DrainWatchingSend;
    calls.receivePacket = &DrainFailingReceive;
    const CEncoderCallsScope scope(calls);
    g_drainStarted = false;
    g_failWhileDraining = true;
    CVideoWriter writer(QFile::encodeName(path).constData(), VideoFormat_H264, 32, 32, 1.0, 1000000);
    QCOMPARE(writer.IsFailed(), 0);
    for (int frame = 0; frame < 3; ++frame)
        QVERIFY(writer.WriteFrame(reinterpret_cast<const uint8_t *>(Picture(32, 32, frame).constData())));
    // The result is stored so that the failure flag can be cleared before the checks, any of which
    // may leave the function.
    const bool finished = writer.Finish();
    g_failWhileDraining = false;
    // Shows that the drain was reached, so the failure below comes from the injected error and not
    // from an earlier step.
    QVERIFY(g_drainStarted);
    QVERIFY(!finished);
    // Finished either way: no more frames.
    QVERIFY(!writer.WriteFrame(reinterpret_cast<const uint8_t *>(Picture(32, 32, 0).constData())));
}

void TestVideoWriter::fullDiskFailsFinish()
{
    if (!QFileInfo(QStringLiteral("/dev/full")).isWritable())
        QSKIP("No /dev/full here");
    // Every write fails with "no space left": the header and small frames
    // fit in FFmpeg's buffer, the trailer's flush does not. ASF, as it can be
    // written to a device that cannot seek.
    CVideoWriter writer("/dev/full", VideoFormat_Wmv2, 16, 16, 1.0, 1000000);
    QCOMPARE(writer.IsFailed(), 0);
    bool allWritten = true;
    // Writing stops at the first refusal, but the result is not checked: when the buffer overflows
    // is not fixed. Only Finish() has to report the failure.
    for (int frame = 0; frame < 3 && allWritten; ++frame)
        allWritten = writer.WriteFrame(reinterpret_cast<const uint8_t *>(Picture(16, 16, frame).constData()));
    QVERIFY(!writer.Finish());
}

// Generates main(). The .moc include that follows is needed because the Q_OBJECT class is defined
// in a .cpp file and not in a header.
QTEST_MAIN(TestVideoWriter)
#include "tst_videowriter.moc"
