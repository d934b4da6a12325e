/*
 * Joins several source files into one destination file by copying their compressed packets,
 * without decoding or re-encoding. openAll opens every source as a Piece, and refusalOf explains
 * why the files cannot be joined as they are: they differ from the first file, or the Scenario
 * asks for something other than the first file's streams. CopyJoiner then builds its output
 * streams from the first piece and copies each piece in turn, shifting its time stamps to start
 * where the previous piece ended. The output is written to m_file's temporary path and committed
 * only after the trailer and close succeed. copyJoinRefusal runs only the checks, for asking
 * before a job starts; copyJoin runs the whole join and turns any exception into a JobResult.
 */
#include "engine/CopyJoin.h"

#include "engine/ContainerRules.h"
#include "engine/EngineCodes.h"
#include "engine/EngineFailure.h"
#include "engine/EngineLog.h"
#include "engine/FormatTable.h"
#include "engine/OutputFile.h"
#include "engine/SourcePath.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace qm::engine {

namespace {

int interruptCallback(void *opaque)
{
    // FFmpeg polls this during blocking reads and writes; returning 1 makes the pending I/O call
    // fail, so cancelling stops an open, read or write that is waiting.
    return static_cast<const CancelToken *>(opaque)->isCancelled() ? 1 : 0;
}

struct InputCloser {
    void operator()(AVFormatContext *c) const { avformat_close_input(&c); }
};
using InputPtr = std::unique_ptr<AVFormatContext, InputCloser>;

// One source opened for joining: its video and sound streams (-1 = none).
struct Piece {
    InputPtr in;
    int video = -1;
    int audio = -1;
};

std::string fileName(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Opens a source and finds its streams; throws EngineFailure (CodeSourceOpen) with the reason.
Piece openPiece(const std::string &path, const CancelToken *cancel)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        throw EngineFailure(CodeSourceOpen, "The source file cannot be found.", "File: " + path);
    // Directories, devices and empty files are refused here, before FFmpeg probes them, so the
    // message names the real cause.
    if (!S_ISREG(st.st_mode) || st.st_size == 0)
        throw EngineFailure(CodeSourceOpen, "The source is not a media file.", "File: " + path);
    AVFormatContext *fmt = avformat_alloc_context();
    if (cancel)
        fmt->interrupt_callback = {interruptCallback, const_cast<CancelToken *>(cancel)};
    int rc = avformat_open_input(&fmt, ffmpegUrl(path).c_str(), nullptr, nullptr);
    if (rc < 0)
        throw EngineFailure(CodeSourceOpen, "The source file cannot be opened.",
                            ffmpegError(rc) + ". File: " + path);
    Piece p;
    p.in.reset(fmt);
    rc = avformat_find_stream_info(fmt, nullptr);
    if (rc < 0)
        throw EngineFailure(CodeSourceOpen, "The source file cannot be read.",
                            ffmpegError(rc) + ". File: " + path);
    int videos = 0, audios = 0;
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        const AVStream *s = fmt->streams[i];
        // Attached pictures such as cover art are video streams too, but they are not counted.
        // Otherwise a file with cover art would seem to have two video streams.
        if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(s->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            ++videos;
            p.video = int(i);
        } else if (s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            ++audios;
            p.audio = int(i);
        }
    }
    // A source must have exactly one video stream and zero or one sound stream. When there are
    // several of one type, p.video and p.audio keep the last index, but the check rejects that
    // case anyway.
    if (videos != 1 || audios > 1)
        throw EngineFailure(CodeUnsupported,
                            "A source does not have one video stream and at most one sound "
                            "stream.",
                            "File: " + path);
    return p;
}

AVRational frameRate(const Piece &p)
{
    const AVStream *s = p.in->streams[p.video];
    // The average rate is preferred. r_frame_rate is used when the container left the average
    // unknown (numerator 0).
    return s->avg_frame_rate.num > 0 ? s->avg_frame_rate : s->r_frame_rate;
}

std::string codecOf(std::string_view encoder)
{
    const AVCodec *c = avcodec_find_encoder_by_name(std::string(encoder).c_str());
    // Turns an encoder name into the codec name that avcodec_get_name reports for streams, e.g.
    // "libx264" gives "h264". When this build lacks the encoder, the name is returned as given, so
    // the comparison with the files' codec fails.
    return c ? avcodec_get_name(c->id) : std::string(encoder);
}

std::string layoutName(const AVChannelLayout &l)
{
    // Layout descriptions longer than 127 characters are cut off. The zero fill keeps the buffer
    // terminated if describing fails.
    char buf[128] = {0};
    av_channel_layout_describe(&l, buf, sizeof buf);
    return buf;
}

bool sameExtradata(const AVCodecParameters *a, const AVCodecParameters *b)
{
    // Two streams with no extradata count as equal. Otherwise the sizes must match and so must the
    // bytes.
    return a->extradata_size == b->extradata_size &&
           (a->extradata_size == 0 ||
            std::memcmp(a->extradata, b->extradata, size_t(a->extradata_size)) == 0);
}

// The first way `p` differs from `first`; empty when they can be joined by copying.
std::string layoutDifference(const Piece &first, const Piece &p, const std::string &name)
{
    const AVCodecParameters *a = first.in->streams[first.video]->codecpar;
    const AVCodecParameters *b = p.in->streams[p.video]->codecpar;
    // The checks run in a fixed order, and the first mismatch found is the one reported. Video
    // comes first, then whether sound is present, then the sound parameters.
    if (a->codec_id != b->codec_id)
        return name + " has another video codec (" + avcodec_get_name(b->codec_id) + ", not " +
               avcodec_get_name(a->codec_id) + ").";
    if (a->width != b->width || a->height != b->height)
        return name + " has another frame size (" + std::to_string(b->width) + "x" +
               std::to_string(b->height) + ", not " + std::to_string(a->width) + "x" +
               std::to_string(a->height) + ").";
    if (a->format != b->format)
        return name + " has another pixel format.";
    // Both the frame rate and the stream time base must be equal.
    if (av_cmp_q(frameRate(first), frameRate(p)) != 0 ||
        av_cmp_q(first.in->streams[first.video]->time_base, p.in->streams[p.video]->time_base) != 0)
        return name + " has another frame rate.";
    if (!sameExtradata(a, b))
        return name + " was encoded with other video settings.";
    // One file having sound and the other having none is a difference in either direction.
    if ((first.audio < 0) != (p.audio < 0))
        return name + (p.audio < 0 ? " has no sound." : " has sound where the first has none.");
    if (first.audio < 0)
        return {};
    a = first.in->streams[first.audio]->codecpar;
    b = p.in->streams[p.audio]->codecpar;
    if (a->codec_id != b->codec_id)
        return name + " has another sound codec (" + avcodec_get_name(b->codec_id) + ", not " +
               avcodec_get_name(a->codec_id) + ").";
    if (a->sample_rate != b->sample_rate)
        return name + " has another sample rate (" + std::to_string(b->sample_rate) + " Hz, not " +
               std::to_string(a->sample_rate) + " Hz).";
    if (av_channel_layout_compare(&a->ch_layout, &b->ch_layout) != 0)
        return name + " has other sound channels (" + layoutName(b->ch_layout) + ", not " +
               layoutName(a->ch_layout) + ").";
    if (a->format != b->format)
        return name + " has another sample format.";
    if (!sameExtradata(a, b))
        return name + " was encoded with other sound settings.";
    return {};
}

// The first thing `target` would change in streams like `p`'s; empty when it asks for them as
// they are.
std::string targetDifference(const Piece &p, const Job &target)
{
    const ContainerEntry *box = entryAt(containerEntries(), target.convertTo);
    // Runs before openOutput, which relies on this check when it dereferences the same entry
    // without testing it.
    if (!box)
        return "The destination format is not known.";
    if (box->audioOnly)
        return "The destination format holds no video.";
    const AVStream *vs = p.in->streams[p.video];
    const std::string videoCodec = avcodec_get_name(vs->codecpar->codec_id);
    const VideoCodecEntry *vc = entryAt(videoCodecEntries(), target.videoCodec);
    if (!vc || vc->choice == StreamChoice::Empty)
        return "The Scenario leaves the video out.";
    if (vc->choice != StreamChoice::Copy) {
        // "As Default" means the codec of the format's default encoder, while an explicit entry
        // names its codec directly. Copy skips the codec check entirely.
        const std::string wanted = vc->choice == StreamChoice::Default ? codecOf(box->videoEncoder)
                                                                       : std::string(vc->codecName);
        if (wanted != videoCodec)
            return "The Scenario asks for another video codec (" + wanted + ", the files have " +
                   videoCodec + ").";
    }
    if (containerHolds(box->muxer, videoCodec) == Holds::No)
        return "The destination format cannot hold " + videoCodec + " video.";
    const int width = vs->codecpar->width, height = vs->codecpar->height;
    const ResolutionEntry *res = entryAt(resolutionEntries(), target.videoResolution);
    int wantW = 0, wantH = 0;
    // An explicit width and height in the job take precedence over the resolution list entry. A
    // wantW of 0 means the Scenario keeps the files' size.
    if (target.videoWidth > 0 && target.videoHeight > 0) {
        wantW = target.videoWidth;
        wantH = target.videoHeight;
    } else if (res && res->kind == ResolutionKind::Size) {
        wantW = res->width;
        wantH = res->height;
        // The entry's picture height differs from its frame height when the picture is
        // letterboxed. That needs a re-encode, even if the frame size matches the files.
        if (res->pictureHeight != res->height)
            return "The Scenario asks for a letterboxed picture.";
    }
    if (wantW > 0 && (wantW != width || wantH != height))
        return "The Scenario asks for another frame size (" + std::to_string(wantW) + "x" +
               std::to_string(wantH) + ", the files have " + std::to_string(width) + "x" +
               std::to_string(height) + ").";
    const FpsEntry *fps = entryAt(fpsEntries(), target.videoFps);
    const AVRational rate = frameRate(p);
    double wantFps = 0;
    if (fps && fps->manual)
        wantFps = target.videoFpsX;
    else if (fps && fps->num > 0 && fps->den > 0)
        wantFps = double(fps->num) / fps->den;
    // A tolerance of 0.01 fps lets nominal rates match: a wanted 29.97 against 30000/1001
    // (29.97003) passes, while 30 against it does not. A stream with no known rate never matches a
    // wanted rate.
    if (wantFps > 0 && (rate.num <= 0 || std::fabs(wantFps - av_q2d(rate)) > 0.01))
        return "The Scenario asks for another frame rate.";
    const AspectEntry *aspect = entryAt(aspectEntries(), target.videoAspect);
    if (aspect && aspect->num > 0 && aspect->den > 0) {
        AVRational sar = vs->codecpar->sample_aspect_ratio;
        if (sar.num <= 0 || sar.den <= 0)
            sar = {1, 1};
        // The display aspect is the width times the sample aspect over the height. An unknown SAR
        // counts as square. For example, 720x576 with SAR 16/15 gives 11520/8640 = 1.333, which
        // matches a 4:3 entry.
        const double dar = double(width) * sar.num / (double(height) * sar.den);
        if (std::fabs(dar - double(aspect->num) / aspect->den) > 0.01)
            return "The Scenario asks for another aspect ratio.";
    }

    const AudioCodecEntry *ac = entryAt(audioCodecEntries(), target.audioCodec);
    // When the files have no sound, only Empty, Copy or an audio entry missing from the list are
    // accepted. "As Default" or an explicit codec would have to create sound.
    if (p.audio < 0) {
        if (ac && ac->choice != StreamChoice::Empty && ac->choice != StreamChoice::Copy)
            return "The Scenario asks for sound, the files have none.";
        return {};
    }
    const AVCodecParameters *as = p.in->streams[p.audio]->codecpar;
    const std::string audioCodec = avcodec_get_name(as->codec_id);
    if (!ac || ac->choice == StreamChoice::Empty)
        return "The Scenario leaves the sound out.";
    if (ac->choice != StreamChoice::Copy) {
        const std::string wanted =
            codecOf(ac->choice == StreamChoice::Default ? box->audioEncoder : ac->encoder);
        if (wanted != audioCodec)
            return "The Scenario asks for another sound codec (" + wanted + ", the files have " +
                   audioCodec + ").";
    }
    if (containerHolds(box->muxer, audioCodec) == Holds::No)
        return "The destination format cannot hold " + audioCodec + " sound.";
    // A sample rate of 0 or below in the job means the files' rate is kept.
    const int wantRate = target.audioSample > 0 ? target.audioSample : -1;
    if (wantRate > 0 && wantRate != as->sample_rate)
        return "The Scenario asks for another sample rate (" + std::to_string(wantRate) +
               " Hz, the files have " + std::to_string(as->sample_rate) + " Hz).";
    // The channels list is indexed directly from 0, not through entryAt. An out-of-range index, or
    // an entry with 0 channels, keeps the files' channels.
    const AudioChannelsEntry *ch =
        target.audioChannels >= 0 && target.audioChannels < int(audioChannelsEntries().size())
            ? &audioChannelsEntries()[size_t(target.audioChannels)]
            : nullptr;
    if (ch && ch->channels > 0 && ch->channels != as->ch_layout.nb_channels)
        return "The Scenario asks for " + std::to_string(ch->channels) +
               " sound channels, the files have " + std::to_string(as->ch_layout.nb_channels) + ".";
    return {};
}

std::vector<Piece> openAll(const std::vector<std::string> &sources, const CancelToken *cancel)
{
    std::vector<Piece> pieces;
    pieces.reserve(sources.size());
    // openPiece throws at the first source that fails. Pieces already opened are closed by their
    // InputPtr as the vector unwinds.
    for (const std::string &s : sources)
        pieces.push_back(openPiece(s, cancel));
    return pieces;
}

std::string refusalOf(const std::vector<Piece> &pieces, const std::vector<std::string> &sources,
                      const Job &target)
{
    if (pieces.empty())
        return "There are no files to join.";
    // Every later piece is compared with the first, so only the first needs checking against the
    // target.
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        const std::string why = layoutDifference(pieces[0], pieces[i], fileName(sources[i]));
        if (!why.empty())
            return why;
    }
    return targetDifference(pieces[0], target);
}

// Copies the packets of every piece, in order, into one output.
class CopyJoiner {
public:
    CopyJoiner(const std::vector<std::string> &sources, const Job &target, JobObserver &observer,
               const CancelToken &cancel)
        : m_sources(sources), m_target(target), m_observer(observer), m_cancel(cancel)
    {}
    ~CopyJoiner() { closeOutput(); }

    JobResult run();

private:
    void openOutput();
    void addTags();
    void copyPiece(std::size_t index);
    void write(AVPacket *pkt, int outIndex);
    void closeOutput();

    const std::vector<std::string> &m_sources;
    const Job &m_target;
    JobObserver &m_observer;
    const CancelToken &m_cancel;

    std::vector<Piece> m_pieces;
    AVFormatContext *m_out = nullptr;
    OutputFile m_file;
    int m_outVideo = -1, m_outAudio = -1;
    int64_t m_offset = 0; // microseconds: where the current piece starts in the output
    double m_total = 0;   // seconds: the sum of the pieces' durations
    double m_lastReport = -1;
    int64_t m_lastDts[2] = {INT64_MIN, INT64_MIN}; // per output stream, its time base
};

JobResult CopyJoiner::run()
{
    JobResult result;
    try {
        if (m_target.destination.empty())
            throw EngineFailure(CodeBadSettings, "No destination file is set.",
                                "DestinationFile is empty.");
        m_pieces = openAll(m_sources, &m_cancel);
        const std::string why = refusalOf(m_pieces, m_sources, m_target);
        if (!why.empty())
            throw EngineFailure(CodeUnsupported, "The files cannot be joined without converting.",
                                why);
        // Container durations are in AV_TIME_BASE units. A piece with an unknown duration adds 0,
        // so progress for such lists can reach its cap early.
        for (const Piece &p : m_pieces)
            m_total += p.in->duration > 0 ? double(p.in->duration) / AV_TIME_BASE : 0;
        openOutput();
        for (std::size_t i = 0; i < m_pieces.size() && !m_cancel.isCancelled(); ++i)
            copyPiece(i);
        // After a cancel, the trailer is not written. The partial output is closed and discarded
        // instead of committed.
        if (m_cancel.isCancelled()) {
            result.aborted = true;
            closeOutput();
            return result;
        }
        int rc = av_write_trailer(m_out);
        // A write error can be latched in the I/O context even when av_write_trailer reports
        // success.
        if (rc >= 0 && m_out->pb->error < 0)
            rc = m_out->pb->error;
        // Closing the I/O context flushes the last buffered bytes, so its result decides whether
        // the file is complete.
        if (rc >= 0)
            rc = avio_closep(&m_out->pb);
        if (rc < 0)
            throw EngineFailure(CodeOutputWrite, "Writing the destination file failed.",
                                ffmpegError(rc) + ". File: " + m_target.destination);
        // The file is committed only after the trailer, the error check and the close have all
        // succeeded.
        m_file.commit();
        m_observer.progress(100.0, m_total, 0);
    } catch (const EngineFailure &f) {
        closeOutput();
        // Once cancelled, an interrupted read or write surfaces as an EngineFailure. It is
        // reported as an abort, not as an error.
        if (m_cancel.isCancelled()) {
            result.aborted = true;
            return result;
        }
        result.code = f.code;
        result.message = f.message;
    }
    // On success, m_out still exists with its pb already closed. This call frees the context.
    closeOutput();
    return result;
}

void CopyJoiner::openOutput()
{
    const ContainerEntry &box = *entryAt(containerEntries(), m_target.convertTo);
    const std::string muxer(box.muxer);
    int rc = avformat_alloc_output_context2(&m_out, nullptr, muxer.c_str(), nullptr);
    if (rc < 0 || !m_out)
        throw EngineFailure(CodeUnsupported, "The destination format is not available.",
                            "Muxer " + muxer + ": " + ffmpegError(rc));
    // Gives the output the same cancel check as the inputs, so a write blocked on slow storage
    // stops.
    m_out->interrupt_callback = {interruptCallback, const_cast<CancelToken *>(&m_cancel)};
    const Piece &first = m_pieces.front();
    // Video is added first and sound second. Only the first piece's parameters are used, since
    // refusalOf has made the other pieces equal to it.
    for (int in : {first.video, first.audio}) {
        if (in < 0)
            continue;
        const AVStream *src = first.in->streams[in];
        AVStream *st = avformat_new_stream(m_out, nullptr);
        if (!st)
            throw EngineFailure(CodeProcessing, "Out of memory.", "Cannot add an output stream.");
        avcodec_parameters_copy(st->codecpar, src->codecpar);
        // The source's codec tag is cleared so the destination muxer chooses a tag valid for its
        // own container.
        st->codecpar->codec_tag = 0;
        // This time base is only a request; avformat_write_header may change it. That is why
        // packets are rescaled to the output stream's time base, which is read after the header is
        // written.
        st->time_base = src->time_base;
        st->sample_aspect_ratio = src->sample_aspect_ratio;
        st->avg_frame_rate = src->avg_frame_rate;
        (in == first.video ? m_outVideo : m_outAudio) = st->index;
    }
    addTags();
    // The destination file is set up before the I/O is opened on its temporary path.
    m_file.create(m_target.destination, m_target.existingDestination);
    rc = avio_open2(&m_out->pb, ffmpegUrl(m_file.tempPath()).c_str(), AVIO_FLAG_WRITE,
                    &m_out->interrupt_callback, nullptr);
    if (rc < 0)
        throw EngineFailure(CodeOutputWrite, "The destination file cannot be written.",
                            ffmpegError(rc) + ". File: " + m_target.destination);
    // The muxer may refuse the copied streams only at this point, even when containerHolds
    // answered Unknown earlier.
    rc = avformat_write_header(m_out, nullptr);
    if (rc < 0)
        throw EngineFailure(CodeUnsupported,
                            "Cannot join into the chosen format: the container refused the "
                            "streams.",
                            ffmpegError(rc) + ". Format " + muxer);
}

void CopyJoiner::addTags()
{
    if (!m_target.writeTags)
        return;
    // Empty tags are left out, not written as empty values.
    auto put = [this](const char *key, const std::string &value) {
        if (!value.empty())
            av_dict_set(&m_out->metadata, key, value.c_str(), 0);
    };
    put("title", m_target.tagTitle);
    // The author text goes under both the "artist" and "author" keys.
    put("artist", m_target.tagAuthor);
    put("author", m_target.tagAuthor);
    put("comment", m_target.tagComment);
}

// Each piece starts where the previous one ended: at the later end of its two streams, so
// sound and picture stay in step whatever the lengths of each.
void CopyJoiner::copyPiece(std::size_t index)
{
    Piece &p = m_pieces[index];
    AVFormatContext *in = p.in.get();
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        // Discarding the other streams makes the demuxer drop their packets, such as subtitles or
        // data, before they reach this loop.
        if (int(i) != p.video && int(i) != p.audio)
            in->streams[i]->discard = AVDISCARD_ALL;
    }
    // Subtracting the piece's start time lets its first time stamp land at m_offset. For example,
    // a piece starting at 1.4 s follows the previous piece directly, with no 1.4 s gap.
    const int64_t start = in->start_time != AV_NOPTS_VALUE ? in->start_time : 0;
    // The end starts at m_offset, so a piece that yields no timed packets leaves the offset where
    // it was.
    int64_t end = m_offset;
    AVPacket *pkt = av_packet_alloc();
    std::unique_ptr<AVPacket, void (*)(AVPacket *)> guard(pkt,
                                                          [](AVPacket *q) { av_packet_free(&q); });
    while (!m_cancel.isCancelled()) {
        const int rc = av_read_frame(in, pkt);
        if (rc < 0) {
            // A damaged or truncated source ends its piece with a warning, and the packets read so
            // far stay in the output. Read failures caused by cancelling give no warning.
            if (rc != AVERROR_EOF && !m_cancel.isCancelled())
                m_observer.warning(CodeWarning,
                                   "A source ends early or is damaged; the part read so far is "
                                   "joined.\r\n" +
                                       ffmpegError(rc) + ". File: " + m_sources[index]);
            break;
        }
        const int outIndex = pkt->stream_index == p.video   ? m_outVideo
                             : pkt->stream_index == p.audio ? m_outAudio
                                                            : -1;
        if (outIndex < 0) {
            av_packet_unref(pkt);
            continue;
        }
        const AVRational tb = in->streams[pkt->stream_index]->time_base;
        // m_offset is in microseconds and is converted to this stream's time base. For example, 10
        // s already written, a start of 0 and a 1/90000 time base give a shift of 900000.
        const int64_t shift = av_rescale_q(m_offset - start, AV_TIME_BASE_Q, tb);
        if (pkt->pts != AV_NOPTS_VALUE)
            pkt->pts += shift;
        if (pkt->dts != AV_NOPTS_VALUE)
            pkt->dts += shift;
        const int64_t shown = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
        if (shown != AV_NOPTS_VALUE) {
            // A packet ends at its shown time plus its duration, with a negative duration treated
            // as 0. The latest end over both streams becomes the next piece's offset.
            const int64_t t =
                av_rescale_q(shown + std::max<int64_t>(pkt->duration, 0), tb, AV_TIME_BASE_Q);
            end = std::max(end, t);
            const double seconds = double(av_rescale_q(shown, tb, AV_TIME_BASE_Q)) / AV_TIME_BASE;
            // Progress is reported at most once per 0.1 s of media and capped at 99.9. The value
            // 100 is sent only after the trailer succeeds.
            if (m_total > 0 && seconds > m_lastReport + 0.1) {
                m_lastReport = seconds;
                m_observer.progress(std::clamp(seconds / m_total * 100.0, 0.0, 99.9), seconds, 0);
            }
        }
        av_packet_rescale_ts(pkt, tb, m_out->streams[outIndex]->time_base);
        write(pkt, outIndex);
        av_packet_unref(pkt);
    }
    m_offset = end;
    // Closing each input as soon as it has been copied keeps only the pieces not yet copied open.
    p.in.reset(); // a long list keeps few files open
}

void CopyJoiner::write(AVPacket *pkt, int outIndex)
{
    // Decoding time stamps must rise: a piece whose first packets are decoded before they are
    // shown (B-frames) may reach back over the previous piece's last one.
    int64_t &last = m_lastDts[outIndex == m_outVideo ? 0 : 1];
    if (pkt->dts != AV_NOPTS_VALUE) {
        // A decoding time stamp that does not rise is moved to one past the last one. For example,
        // a last DTS of 1000 and an incoming 998 give 1001. The PTS is then raised to at least the
        // DTS, because the muxer refuses a presentation time before the decoding time.
        if (last != INT64_MIN && pkt->dts <= last)
            pkt->dts = last + 1;
        if (pkt->pts != AV_NOPTS_VALUE && pkt->pts < pkt->dts)
            pkt->pts = pkt->dts;
        last = pkt->dts;
    }
    pkt->stream_index = outIndex;
    // The byte position belongs to the source file and means nothing in the output.
    pkt->pos = -1;
    const int rc = av_interleaved_write_frame(m_out, pkt);
    // Both the call's result and the I/O context's latched error are checked, since a failed
    // buffered write may only show up in the latter.
    if (rc < 0 || (m_out->pb && m_out->pb->error < 0)) {
        if (m_cancel.isCancelled())
            throw EngineFailure(CodeOutputWrite, "Aborted.", "");
        const int err = rc < 0 ? rc : m_out->pb->error;
        throw EngineFailure(CodeOutputWrite, "Writing the destination file failed.",
                            ffmpegError(err) + ". File: " + m_target.destination);
    }
}

void CopyJoiner::closeOutput()
{
    if (m_out) {
        // Freeing the context does not close the file I/O that avio_open2 opened, so it is closed
        // here first.
        if (m_out->pb)
            avio_closep(&m_out->pb);
        avformat_free_context(m_out);
        m_out = nullptr;
    }
    // Runs after every path, including after commit on success.
    m_file.discard();
}

} // namespace

std::string copyJoinRefusal(const std::vector<std::string> &sources, const Job &target)
{
    // Opens the sources without a cancel token, so a slow source cannot be interrupted here.
    installLogHook();
    try {
        const std::vector<Piece> pieces = openAll(sources, nullptr);
        return refusalOf(pieces, sources, target);
    } catch (const EngineFailure &f) {
        // The summary, and the file it is about.
        const std::string summary = f.message.substr(0, f.message.find("\r\n"));
        const auto at = f.message.rfind("File: ");
        return at == std::string::npos ? summary
                                       : summary + " (" + fileName(f.message.substr(at + 6)) + ")";
    } catch (const std::exception &e) {
        return e.what();
    }
}

JobResult copyJoin(const std::vector<std::string> &sources, const Job &target,
                   JobObserver &observer, const CancelToken &cancel)
{
    installLogHook();
    JobResult result;
    try {
        // run catches EngineFailure itself. These handlers receive only other exceptions, from the
        // constructor, run or the destructor's closeOutput.
        CopyJoiner joiner(sources, target, observer, cancel);
        return joiner.run();
    } catch (const std::exception &e) {
        result.code = CodeProcessing;
        result.message = std::string("Joining failed.\r\n") + e.what();
    } catch (...) {
        result.code = CodeProcessing;
        result.message = "Joining failed.\r\nUnknown failure.";
    }
    return result;
}

} // namespace qm::engine
