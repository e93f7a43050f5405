/*
 * Encodes packed RGB pictures into a movie file with FFmpeg. The constructor opens the encoder,
 * then the output, then makes the frames and the packet; WriteFrame feeds one picture and writes
 * the packets that come out; Finish drains the encoder, writes the trailer and closes the file. A
 * null m_codecContext or m_formatContext marks a writer that takes no more frames. Sending and
 * receiving go through g_encoderCalls, which all writers share.
 */
#include "video/videowriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
struct SFormatRow
{
    // Reported by GetEncoderName only; the encoder itself is found by the codec id.
    const char *encoder;
    AVCodecID codec;
    // Serves as a muxer name and, if that finds none, as a file extension.
    const char *container;
};

// A row's position is the format number callers pass, so the order must match the VideoFormat_
// constants.
const SFormatRow kFormats[CVideoWriter::kFormatCount] = {
    {"h264", AV_CODEC_ID_H264, "mp4"},
    {"mpeg4", AV_CODEC_ID_MPEG4, "mp4"},
    {"wmv2", AV_CODEC_ID_WMV2, "wmv"},
    {"msmpeg4", AV_CODEC_ID_MSMPEG4V3, "wmv"},
    {"qtrle", AV_CODEC_ID_QTRLE, "mov"},
};

bool IsFormat(int format)
{
    return format >= 0 && format < CVideoWriter::kFormatCount;
}

// Playback speed times 24 frames per second, whole, at least one.
int FramesPerSecond(double playbackSpeed)
{
    // The fraction is cut: speed 1.3 gives 31.2 and so 31, speed 0.01 gives 0.24 and so 1. A speed
    // that is not finite also gives 1.
    const double fps = playbackSpeed * 24.0;
    if (!std::isfinite(fps) || fps < 1.0)
        return 1;
    // Capped before the cast, because converting a double beyond int's range is undefined.
    return fps > 1000000.0 ? 1000000 : int(fps);
}
SVideoEncoderCalls FfmpegEncoderCalls()
{
    SVideoEncoderCalls calls;
    calls.sendFrame = &avcodec_send_frame;
    calls.receivePacket = &avcodec_receive_packet;
    return calls;
}

// One table for the whole program, with no lock, so it is to be replaced while no writer is
// encoding.
SVideoEncoderCalls g_encoderCalls = FfmpegEncoderCalls();
} // namespace

// A null call selects FFmpeg's own. The table in use before is returned, so passing it back
// restores it.
SVideoEncoderCalls VideoEncoderCalls::Install(const SVideoEncoderCalls &calls)
{
    const SVideoEncoderCalls previous = g_encoderCalls;
    const SVideoEncoderCalls ffmpeg = FfmpegEncoderCalls();
    g_encoderCalls.sendFrame = calls.sendFrame ? calls.sendFrame : ffmpeg.sendFrame;
    g_encoderCalls.receivePacket = calls.receivePacket ? calls.receivePacket : ffmpeg.receivePacket;
    return previous;
}

CVideoWriter::CVideoWriter()
{
    InitFormatTable();
}

// A constructor returns no result, so the outcome is kept in m_failed: it is cleared once encoder
// and output are open, and set again if the frames or the packet cannot be made. The encoder comes
// first because the stream copies its parameters.
CVideoWriter::CVideoWriter(const char *fileName, int format, int width, int height, double playbackSpeed,
                           int bitRate)
    : m_width(width), m_height(height), m_playbackSpeed(playbackSpeed), m_bitRate(bitRate), m_format(format)
{
    // Odd sizes are rounded down, 641 x 481 to 640 x 480. WriteFrame then reads its pictures at
    // the smaller size.
    if (format == VideoFormat_Wmv2) {
        m_width -= m_width % 2;
        m_height -= m_height % 2;
    }
    // OpenEncoder and OpenOutput read this table, so it is filled before them.
    InitFormatTable();
    if (!IsFormat(format) || !fileName)
        return;
    if (!OpenEncoder())
        return;
    // A writer without its file records nothing: the callers learn it here,
    // not from a file that never fills.
    if (!OpenOutput(fileName))
        return;
    m_failed = 0;
    if (!AllocateFrames()) {
        // A writer whose frames could not be made takes none.
        m_failed = 1;
        // Without a codec context WriteFrame and Finish return false; the file already open is
        // closed by the destructor.
        FreeResources();
        return;
    }
    m_packet = av_packet_alloc();
    if (!m_packet) {
        m_failed = 1;
        FreeResources();
    }
}

CVideoWriter::~CVideoWriter()
{
    // Only releases: frames the encoder still holds and the trailer are written by Finish() alone.
    // After Finish() these calls find null pointers and do nothing.
    FreeResources();
    CloseOutput();
    av_packet_free(&m_packet);
}

void CVideoWriter::InitFormatTable()
{
    for (int i = 0; i < kFormatCount; ++i) {
        std::snprintf(m_encoderNames[i], sizeof m_encoderNames[i], "%s", kFormats[i].encoder);
        std::snprintf(m_containerNames[i], sizeof m_containerNames[i], "%s", kFormats[i].container);
        m_codecIds[i] = int32_t(kFormats[i].codec);
    }
}

const char *CVideoWriter::GetEncoderName(int format) const
{
    // The name lives in this writer and is valid as long as the writer is.
    return IsFormat(format) ? m_encoderNames[format] : "";
}

const char *CVideoWriter::GetContainerName(int format) const
{
    return IsFormat(format) ? m_containerNames[format] : "";
}

int CVideoWriter::GetCodecId(int format) const
{
    // 0 is FFmpeg's AV_CODEC_ID_NONE.
    return IsFormat(format) ? m_codecIds[format] : 0;
}

// On failure the context may stay allocated; the destructor frees it.
bool CVideoWriter::OpenEncoder()
{
    const AVCodec *codec = avcodec_find_encoder(AVCodecID(m_codecIds[m_format]));
    if (!codec) {
        std::fprintf(stderr, "Failed to find encoder\n");
        return false;
    }
    m_codecContext = avcodec_alloc_context3(codec);
    if (!m_codecContext) {
        std::printf("Failed to allocate the codec context\n");
        return false;
    }
    AVCodecContext *context = m_codecContext;
    context->width = m_width;
    context->height = m_height;
    context->bit_rate = m_bitRate;
    const int fps = FramesPerSecond(m_playbackSpeed);
    // One tick is one frame, which lets WriteFrame use a plain frame number as the timestamp.
    context->time_base = AVRational{1, fps};
    context->framerate = AVRational{fps, 1};
    // A positive default of the encoder becomes 4; zero or a negative one becomes 0.
    context->max_b_frames = context->max_b_frames > 0 ? 4 : 0;
    // This encoder takes the RGB picture as it is, without the scaler, and a group size of 0 makes
    // each frame a key frame.
    if (m_format == VideoFormat_QtRle) {
        context->pix_fmt = AV_PIX_FMT_RGB24;
        context->gop_size = 0;
    } else {
        // WriteFrame converts the pictures to this layout. With the minimum unset, key frames are
        // at most 10 * 25 = 250 frames apart.
        context->pix_fmt = AV_PIX_FMT_YUV420P;
        // Encoders that leave the minimum unset get the general default of 25.
        context->gop_size = 10 * (context->keyint_min > 0 ? context->keyint_min : 25);
    }
    // Asks the encoder not to hold frames back. It is set before opening, which reads the option,
    // and an encoder without that option just goes on.
    if (codec->id == AV_CODEC_ID_H264)
        av_opt_set(context->priv_data, "tune", "zerolatency", 0);
    if (avcodec_open2(context, codec, nullptr) < 0) {
        std::printf("Failed to open codec\n");
        return false;
    }
    return true;
}

bool CVideoWriter::OpenOutput(const char *fileName)
{
    // The file name's extension wins over the format's container: "clip.avi" gives an AVI file
    // even for the h264 row.
    const AVOutputFormat *output = av_guess_format(nullptr, fileName, nullptr);
    if (!output)
        output = av_guess_format(m_containerNames[m_format], nullptr, nullptr);
    // "wmv" names no muxer; as an extension it finds the one that writes it.
    if (!output) {
        const std::string byExtension = std::string("movie.") + m_containerNames[m_format];
        output = av_guess_format(nullptr, byExtension.c_str(), nullptr);
    }
    if (!output) {
        std::fprintf(stderr, "Could not find an output format for '%s'\n", fileName);
        return false;
    }
    m_formatContext = avformat_alloc_context();
    if (!m_formatContext) {
        std::fprintf(stderr, "Output format context error\n");
        return false;
    }
    m_formatContext->oformat = output;
    m_stream = avformat_new_stream(m_formatContext, nullptr);
    if (!m_stream) {
        std::fprintf(stderr, "Could not alloc stream\n");
        return false;
    }
    if (avcodec_parameters_from_context(m_stream->codecpar, m_codecContext) < 0) {
        std::fprintf(stderr, "Could not copy the stream parameters\n");
        return false;
    }
    // Only a wish: writing the header may replace the stream's time base, which is why WritePacket
    // rescales.
    m_stream->time_base = m_codecContext->time_base;
    m_stream->avg_frame_rate = m_codecContext->framerate;
    m_stream->r_frame_rate = m_codecContext->framerate;
    av_dump_format(m_formatContext, 0, fileName, 1);
    // Through the file protocol only: a name such as "pipe:1" or "tcp:..." is
    // a file of that name, never another protocol.
    const std::string url = std::string("file:") + fileName;
    // Muxers flagged AVFMT_NOFILE do their own output and get no file here.
    if (!(output->flags & AVFMT_NOFILE) && avio_open(&m_formatContext->pb, url.c_str(), AVIO_FLAG_WRITE) < 0) {
        std::fprintf(stderr, "Could not open '%s'\n", fileName);
        return false;
    }
    if (avformat_write_header(m_formatContext, nullptr) < 0) {
        std::fprintf(stderr, "Could not write the header of '%s'\n", fileName);
        // m_outputOpen is still false, so CloseOutput would skip the file; it is closed here.
        avio_closep(&m_formatContext->pb);
        return false;
    }
    // Set last: it stands for an open output with its header written, which WriteFrame and Finish
    // rely on.
    m_outputOpen = true;
    return true;
}

// On failure the frames made so far stay in the members for the caller's FreeResources.
bool CVideoWriter::AllocateFrames()
{
    m_rgbFrame = av_frame_alloc();
    if (!m_rgbFrame) {
        std::printf("Failed to allocate RGB24 video frame\n");
        return false;
    }
    m_yuvFrame = av_frame_alloc();
    if (!m_yuvFrame) {
        std::printf("Failed to allocate YUV video frame\n");
        return false;
    }
    // An alias of one of the two frames, never freed on its own.
    m_frameToEncode = m_format == VideoFormat_QtRle ? m_rgbFrame : m_yuvFrame;
    // av_frame_get_buffer sizes the buffers from format, width and height, so these are set first.
    m_rgbFrame->format = AV_PIX_FMT_RGB24;
    m_rgbFrame->width = m_codecContext->width;
    m_rgbFrame->height = m_codecContext->height;
    // The encoder's format, and so RGB24 for VideoFormat_QtRle in spite of the name.
    m_yuvFrame->format = m_codecContext->pix_fmt;
    m_yuvFrame->width = m_codecContext->width;
    m_yuvFrame->height = m_codecContext->height;
    if (av_frame_get_buffer(m_rgbFrame, 32) < 0) {
        std::printf("Failed to allocate the RGB24 video frame data\n");
        return false;
    }
    if (av_frame_get_buffer(m_yuvFrame, 32) < 0) {
        std::printf("Failed to allocate the YUV video frame data\n");
        return false;
    }
    if (av_frame_make_writable(m_rgbFrame) < 0) {
        std::printf("Failed to make RGB24 frame writable\n");
        return false;
    }
    if (av_frame_make_writable(m_yuvFrame) < 0) {
        std::printf("Failed to make YUV frame writable\n");
        return false;
    }
    return true;
}

bool CVideoWriter::WriteFrame(const uint8_t *rgb)
{
    if (!m_formatContext || !rgb)
        return false;
    if (!m_outputOpen) {
        std::printf("no output file\n");
        return false;
    }
    // Finished, or the frames could not be made.
    if (!m_codecContext || !m_frameToEncode)
        return false;
    // Copies no pixels: the frame points into rgb, which must hold m_height rows of m_width * 3
    // bytes without padding, 1920 bytes a row at width 640.
    if (av_image_fill_arrays(m_rgbFrame->data, m_rgbFrame->linesize, rgb, AV_PIX_FMT_RGB24, m_width, m_height, 1)
        < 0) {
        std::printf("error filling RGB frame \n");
        return false;
    }
    if (m_codecContext->pix_fmt == AV_PIX_FMT_YUV420P) {
        // Made at the first frame and kept for the later ones. Both sizes are equal, so it
        // converts colours without resizing.
        if (!m_scaler) {
            m_scaler = sws_getContext(m_rgbFrame->width, m_rgbFrame->height, AV_PIX_FMT_RGB24, m_yuvFrame->width,
                                      m_yuvFrame->height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr,
                                      nullptr);
            if (!m_scaler) {
                std::printf("Error converting RGB frame to YUV frame\n");
                return false;
            }
        }
        // The encoder may still hold the last picture; never write into it.
        if (av_frame_make_writable(m_yuvFrame) < 0) {
            std::printf("Failed to make YUV frame writable\n");
            return false;
        }
        sws_scale(m_scaler, m_rgbFrame->data, m_rgbFrame->linesize, 0, m_rgbFrame->height, m_yuvFrame->data,
                  m_yuvFrame->linesize);
    }
    AVFrame *frame = m_frameToEncode;
    // At 24 frames per second, number 48 is shown at 2 seconds. The counter moves on before
    // sending, so a refused frame's number is not used again.
    frame->pts = m_frameCounter++;
    std::printf("frame->pts %lld (frame->pict_type %d) stream index\n", static_cast<long long>(frame->pts),
                int(frame->pict_type));
    // The loop below empties the encoder after each frame, so it has room for this one.
    if (g_encoderCalls.sendFrame(m_codecContext, frame) < 0) {
        std::fprintf(stderr, "Error sending a frame for encoding\n");
        return false;
    }
    // A frame may release several packets an encoder held back; each is
    // written now, so none waits for the end or is lost.
    int packets = 0;
    for (;;) {
        const int code = g_encoderCalls.receivePacket(m_codecContext, m_packet);
        if (code == 0) {
            ++packets;
            std::printf("Write frame %3d (size=%5d)\n", m_frameCounter, m_packet->size);
            if (!WritePacket())
                return false;
            continue;
        }
        // EAGAIN means the encoder wants more input, the normal way out of the loop. Any other
        // code is a failure, the end of stream included, since no end was sent here.
        if (code != AVERROR(EAGAIN)) {
            std::printf("Error encoding frame\n");
            return false;
        }
        // Despite its text this is no failure: the encoder has kept the frame for later, and the
        // method still returns true.
        if (packets == 0)
            std::printf("Write frame %3d (size=%5d) failed, code: %d\n", m_frameCounter, m_packet->size, code);
        break;
    }
    std::printf("------------------------------------\n");
    return true;
}

bool CVideoWriter::WritePacket()
{
    // One frame in the encoder's time base, set before the rescaling, which converts it too.
    m_packet->duration = 1;
    // From 1/24 to a stream base of 1/12288 each tick becomes 512, so pts 2 turns into 1024.
    av_packet_rescale_ts(m_packet, m_codecContext->time_base, m_stream->time_base);
    m_packet->stream_index = m_stream->index;
    // The muxer takes over the packet's data and leaves m_packet blank for the next receive.
    if (av_interleaved_write_frame(m_formatContext, m_packet) < 0) {
        std::fprintf(stderr, "Error while writing video frame\n");
        return false;
    }
    return true;
}

// Works once: closing the output clears m_formatContext, so a further call returns false. If a
// packet cannot be written it returns early and leaves the release to the destructor.
bool CVideoWriter::Finish()
{
    if (!m_formatContext)
        return false;
    if (!m_outputOpen) {
        std::printf("no output file\n");
        return false;
    }
    if (!m_codecContext || !m_packet)
        return false;
    // The end of input is sent once; a second one would only be refused.
    int code = g_encoderCalls.sendFrame(m_codecContext, nullptr);
    // If the end of input is refused, the loop is skipped and the code counts as an encoding error
    // below.
    while (code >= 0) {
        code = g_encoderCalls.receivePacket(m_codecContext, m_packet);
        if (code != 0)
            break;
        std::printf("Final write frame %3d (size=%5d)\n", m_frameCounter, m_packet->size);
        if (!WritePacket())
            return false;
        ++m_frameCounter;
    }
    bool written = false;
    // Only the end of stream shows that all held packets are out, so the trailer is written in
    // this case alone.
    if (code == AVERROR_EOF) {
        ++m_frameCounter;
        std::printf("Write frame complete\n");
        std::printf("Writing trailer\n");
        written = av_write_trailer(m_formatContext) == 0;
        if (!written)
            std::fprintf(stderr, "Error while writing the trailer\n");
    } else {
        // The movie lacks frames the encoder held: not a finished file.
        std::printf("Error encoding frame\n");
    }
    FreeResources();
    // CloseOutput() stands on the left so that it runs even when written is already false.
    written = CloseOutput() && written;
    return written;
}

// The FFmpeg calls that take a pointer's address also null it; the scaler is passed by value and
// is nulled by hand. The packet is kept for the destructor.
void CVideoWriter::FreeResources()
{
    avcodec_free_context(&m_codecContext);
    m_frameToEncode = nullptr;
    av_frame_free(&m_rgbFrame);
    av_frame_free(&m_yuvFrame);
    sws_freeContext(m_scaler);
    m_scaler = nullptr;
}

bool CVideoWriter::CloseOutput()
{
    // Nothing to close counts as success.
    if (!m_formatContext)
        return true;
    bool closed = true;
    // Closing flushes the last buffered bytes, so a write error may first show here.
    if (m_outputOpen && !(m_formatContext->oformat->flags & AVFMT_NOFILE))
        closed = avio_closep(&m_formatContext->pb) == 0;
    m_outputOpen = false;
    // Frees the stream as well, so m_stream must not outlive it.
    avformat_free_context(m_formatContext);
    m_formatContext = nullptr;
    m_stream = nullptr;
    return closed;
}
