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
#include <QTemporaryDir>
#include <QVector>
#include <QtTest>

namespace
{
// What a file holds, decoded.
struct SReadBack
{
    bool ok = false;
    QString container;
    int codecId = 0;
    int width = 0;
    int height = 0;
    AVRational frameRate{0, 1};
    // Each decoded picture as packed RGB rows, where the decoder gives RGB24.
    QVector<QByteArray> rgbFrames;
    int frames = 0;
    int packets = 0;
    int keyPackets = 0;
};

void Collect(AVCodecContext *decoder, AVFrame *frame, SReadBack &result)
{
    while (avcodec_receive_frame(decoder, frame) == 0) {
        ++result.frames;
        if (frame->format == AV_PIX_FMT_RGB24) {
            QByteArray rgb;
            for (int row = 0; row < frame->height; ++row)
                rgb.append(reinterpret_cast<const char *>(frame->data[0] + row * frame->linesize[0]),
                           frame->width * 3);
            result.rgbFrames.append(rgb);
        }
        av_frame_unref(frame);
    }
}

SReadBack ReadBack(const QString &path)
{
    SReadBack result;
    AVFormatContext *input = nullptr;
    if (avformat_open_input(&input, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return result;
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
    AVCodecContext *decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    if (decoder && avcodec_parameters_to_context(decoder, stream->codecpar) >= 0
        && avcodec_open2(decoder, codec, nullptr) >= 0) {
        while (av_read_frame(input, packet) >= 0) {
            ++result.packets;
            if (packet->flags & AV_PKT_FLAG_KEY)
                ++result.keyPackets;
            avcodec_send_packet(decoder, packet);
            av_packet_unref(packet);
            Collect(decoder, frame, result);
        }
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

// A picture that changes from frame to frame, and between rows.
QByteArray Picture(int width, int height, int frame)
{
    QByteArray rgb(width * height * 3, Qt::Uninitialized);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            char *pixel = rgb.data() + (y * width + x) * 3;
            pixel[0] = char((x * 4 + frame * 30) % 256);
            pixel[1] = char((y * 5) % 256);
            pixel[2] = char(((x + y) / 8 % 2) * 200 + frame);
        }
    return rgb;
}
} // namespace

class TestVideoWriter : public QObject
{
    Q_OBJECT

private slots:
    void formatTable();
    void encodesAndReadsBack_data();
    void encodesAndReadsBack();
    void losslessFramesComeBack();
    void unknownExtensionUsesTheContainer();
    void nonAsciiFileName();
    void unwritableFileRefusesFrames();
    void unknownFormatFails();
};

void TestVideoWriter::formatTable()
{
    const CVideoWriter table;
    QVERIFY(table.IsFailed() != 0);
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
    QTest::addColumn<int>("fps");
    QTest::addColumn<bool>("allKey");
    QTest::newRow("h264 mp4") << 0 << QStringLiteral("a.mp4") << QSize(64, 48) << 1.0 << QSize(64, 48) << 24 << false;
    QTest::newRow("mpeg4 mp4") << 1 << QStringLiteral("b.mp4") << QSize(64, 48) << 0.5 << QSize(64, 48) << 12
                               << false;
    QTest::newRow("wmv2 rounds to even") << 2 << QStringLiteral("c.wmv") << QSize(65, 49) << 2.0 << QSize(64, 48)
                                         << 48 << false;
    QTest::newRow("msmpeg4 wmv") << 3 << QStringLiteral("d.wmv") << QSize(64, 48) << 1.0 << QSize(64, 48) << 24
                                 << false;
    // QuickTime RLE: every frame a key frame.
    QTest::newRow("qtrle mov") << 4 << QStringLiteral("e.mov") << QSize(64, 48) << 0.01 << QSize(64, 48) << 1
                               << true;
}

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
    if (allKey)
        QCOMPARE(back.keyPackets, back.packets);
    else
        QVERIFY(back.keyPackets >= 1 && back.keyPackets < back.packets);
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
            pictures << Picture(40, 30, frame % 3);
            std::copy(pictures.last().cbegin(), pictures.last().cend(), buffer.begin());
            QVERIFY(writer.WriteFrame(reinterpret_cast<const uint8_t *>(buffer.constData())));
        }
        QVERIFY(writer.Finish());
    }
    const SReadBack back = ReadBack(path);
    QVERIFY(back.ok);
    QCOMPARE(back.rgbFrames.size(), pictures.size());
    for (int frame = 0; frame < pictures.size(); ++frame)
        QVERIFY2(back.rgbFrames[frame] == pictures[frame], qPrintable(QString::number(frame)));
}

void TestVideoWriter::unknownExtensionUsesTheContainer()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("clip.sweep"));
    {
        CVideoWriter writer(QFile::encodeName(path).constData(), VideoFormat_Mpeg4, 32, 32, 1.0, 1000000);
        QCOMPARE(writer.IsFailed(), 0);
        QVERIFY(writer.WriteFrame(reinterpret_cast<const uint8_t *>(Picture(32, 32, 0).constData())));
        QVERIFY(writer.Finish());
    }
    const SReadBack back = ReadBack(path);
    QVERIFY(back.ok);
    QVERIFY2(back.container.contains(QStringLiteral("mp4")), qPrintable(back.container));
    QCOMPARE(back.frames, 1);
}

void TestVideoWriter::nonAsciiFileName()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Str\u00f6mung \u20ac.mp4"));
    {
        CVideoWriter writer(QFile::encodeName(path).constData(), VideoFormat_H264, 32, 32, 1.0, 1000000);
        QCOMPARE(writer.IsFailed(), 0);
        QVERIFY(writer.WriteFrame(reinterpret_cast<const uint8_t *>(Picture(32, 32, 0).constData())));
        QVERIFY(writer.Finish());
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});
    QCOMPARE(ReadBack(path).frames, 1);
}

void TestVideoWriter::unwritableFileRefusesFrames()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/folder/a.mp4"));
    CVideoWriter writer(QFile::encodeName(path).constData(), VideoFormat_Mpeg4, 32, 32, 1.0, 1000000);
    // The encoder opened; the file did not, so the first frame stops the recording.
    QCOMPARE(writer.IsFailed(), 0);
    QVERIFY(!writer.WriteFrame(reinterpret_cast<const uint8_t *>(Picture(32, 32, 0).constData())));
    QVERIFY(!writer.Finish());
    QVERIFY(!QFileInfo::exists(path));
}

void TestVideoWriter::unknownFormatFails()
{
    QTemporaryDir dir;
    CVideoWriter writer(QFile::encodeName(dir.filePath(QStringLiteral("a.mp4"))).constData(), 7, 32, 32, 1.0,
                        1000000);
    QVERIFY(writer.IsFailed() != 0);
    QVERIFY(!writer.WriteFrame(reinterpret_cast<const uint8_t *>(Picture(32, 32, 0).constData())));
    QVERIFY(!writer.Finish());
}

QTEST_MAIN(TestVideoWriter)
#include "tst_videowriter.moc"
