#pragma once
// CVideoWriter: turns a sequence of packed RGB images of one size into a video
// file through FFmpeg, in one of five fixed formats. Each frame is encoded when
// it is given; Finish drains the encoder and writes the trailer. It has no user
// interface: it traces to standard output and error and reports by its
// failure flag and the results of its calls.

#include <cstdint>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;

enum VideoFormat_e
{
    VideoFormat_H264 = 0,
    VideoFormat_Mpeg4 = 1,
    VideoFormat_Wmv2 = 2,
    VideoFormat_MsMpeg4 = 3,
    VideoFormat_QtRle = 4
};

// The encoder's two calls of the send-frame/receive-packet interface. They
// can be replaced, so that a test can meet the writer with an encoder that
// fails or hands out several packets for one frame, as the interface allows.
struct SVideoEncoderCalls
{
    int (*sendFrame)(AVCodecContext *context, const AVFrame *frame) = nullptr;
    int (*receivePacket)(AVCodecContext *context, AVPacket *packet) = nullptr;
};

namespace VideoEncoderCalls
{
// The calls every writer makes from now on (a null member: FFmpeg's own);
// returns the ones it replaces. Not while a writer is encoding.
SVideoEncoderCalls Install(const SVideoEncoderCalls &calls);
} // namespace VideoEncoderCalls

class CVideoWriter
{
public:
    static constexpr int kFormatCount = 5;

    // Only fills the format table; the writer stays failed.
    CVideoWriter();
    // fileName in the file system's 8-bit encoding; format 0 to 4; bitRate in
    // bits per second. Test IsFailed afterwards.
    CVideoWriter(const char *fileName, int format, int width, int height, double playbackSpeed, int bitRate);
    ~CVideoWriter();

    CVideoWriter(const CVideoWriter &) = delete;
    CVideoWriter &operator=(const CVideoWriter &) = delete;

    // Non-zero: nothing can be recorded.
    int IsFailed() const { return m_failed; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

    // The format table, by format index (0 to 4).
    const char *GetEncoderName(int format) const;
    const char *GetContainerName(int format) const;
    int GetCodecId(int format) const;

    // width x height pixels of three bytes (red, green, blue), rows packed top
    // to bottom; false stops the recording.
    bool WriteFrame(const uint8_t *rgb);
    // Once, after the last frame: drains the encoder, writes the trailer and
    // closes the file. After it the writer takes no more frames.
    bool Finish();

private:
    void InitFormatTable();
    bool OpenEncoder();
    bool OpenOutput(const char *fileName);
    bool AllocateFrames();
    bool WritePacket();
    // The encoder, both frames and the scaler.
    void FreeResources();
    // False when the file's last bytes could not be written.
    bool CloseOutput();

    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_frameCounter = 0;
    double m_playbackSpeed = 1.0;
    int32_t m_bitRate = 0;
    AVCodecContext *m_codecContext = nullptr;
    AVFormatContext *m_formatContext = nullptr;
    AVStream *m_stream = nullptr;
    AVFrame *m_rgbFrame = nullptr;
    AVFrame *m_yuvFrame = nullptr;
    AVFrame *m_frameToEncode = nullptr;
    SwsContext *m_scaler = nullptr;
    AVPacket *m_packet = nullptr;
    int32_t m_failed = 1;
    int32_t m_format = 0;
    char m_encoderNames[kFormatCount][16] = {};
    char m_containerNames[kFormatCount][8] = {};
    int32_t m_codecIds[kFormatCount] = {};
    // The output file is open and its header written.
    bool m_outputOpen = false;
};
