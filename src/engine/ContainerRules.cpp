#include "engine/ContainerRules.h"

#include "engine/FormatTable.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <initializer_list>

namespace qm::engine {

namespace {

// 1 the container holds the codec, 0 it cannot, -1 FFmpeg cannot tell (the muxer decides later).
int containerAccepts(std::string_view muxer, AVCodecID id)
{
    if (id == AV_CODEC_ID_NONE)
        return -1;
    // Muxers that FFmpeg cannot be asked, with the codecs they take.
    auto oneOf = [id](std::initializer_list<AVCodecID> ids) {
        return std::find(ids.begin(), ids.end(), id) != ids.end() ? 1 : 0;
    };
    if (muxer == "mpeg")
        return oneOf({AV_CODEC_ID_MPEG1VIDEO, AV_CODEC_ID_MPEG2VIDEO, AV_CODEC_ID_H264,
                      AV_CODEC_ID_MPEG4, AV_CODEC_ID_HEVC, AV_CODEC_ID_MP1, AV_CODEC_ID_MP2,
                      AV_CODEC_ID_MP3, AV_CODEC_ID_AC3, AV_CODEC_ID_DTS, AV_CODEC_ID_PCM_DVD,
                      AV_CODEC_ID_PCM_S16BE});
    if (muxer == "ogg")
        return oneOf({AV_CODEC_ID_THEORA, AV_CODEC_ID_VORBIS, AV_CODEC_ID_OPUS, AV_CODEC_ID_FLAC,
                      AV_CODEC_ID_SPEEX, AV_CODEC_ID_VP8});
    if (muxer == "swf")
        return oneOf({AV_CODEC_ID_FLV1, AV_CODEC_ID_MJPEG, AV_CODEC_ID_MP3});
    if (muxer == "adts")
        return oneOf({AV_CODEC_ID_AAC});
    if (muxer == "mp3")
        return oneOf({AV_CODEC_ID_MP3});
    if (muxer == "mp2")
        return oneOf({AV_CODEC_ID_MP2, AV_CODEC_ID_MP1});
    if (muxer == "ac3")
        return oneOf({AV_CODEC_ID_AC3});
    if (muxer == "flac")
        return oneOf({AV_CODEC_ID_FLAC});
    if (muxer == "opus")
        return oneOf({AV_CODEC_ID_OPUS});
    // The MP4 family: FFmpeg lists codecs here that its muxer then refuses when writing the
    // header (MOV: Opus, FLAC, VP9 "only supported in MP4"; MP4: FLAC is experimental), and
    // Vorbis in MP4, which it writes but players do not take.
    if (muxer == "mp4" && (id == AV_CODEC_ID_FLAC || id == AV_CODEC_ID_VORBIS))
        return 0;
    if (muxer == "mov" &&
        (id == AV_CODEC_ID_OPUS || id == AV_CODEC_ID_FLAC || id == AV_CODEC_ID_VP9))
        return 0;
    const AVOutputFormat *fmt = av_guess_format(std::string(muxer).c_str(), nullptr, nullptr);
    if (!fmt)
        return -1;
    const int rc = avformat_query_codec(fmt, id, FF_COMPLIANCE_NORMAL);
    return rc == 1 ? 1 : (rc == 0 ? 0 : -1);
}

AVCodecID encoderCodec(const std::string &encoder)
{
    const AVCodec *enc = encoder.empty() ? nullptr : avcodec_find_encoder_by_name(encoder.c_str());
    return enc ? enc->id : AV_CODEC_ID_NONE;
}

} // namespace

Holds containerHolds(std::string_view muxer, std::string_view codecName)
{
    const AVCodecDescriptor *d = avcodec_descriptor_get_by_name(std::string(codecName).c_str());
    return Holds(containerAccepts(muxer, d ? d->id : AV_CODEC_ID_NONE));
}

std::string videoEncoderFor(std::string_view entryEncoder)
{
    auto exists = [](std::string_view name) {
        return avcodec_find_encoder_by_name(std::string(name).c_str()) != nullptr;
    };
    if (exists(entryEncoder))
        return std::string(entryEncoder);
    if (entryEncoder == "libsvtav1" && exists("libaom-av1"))
        return "libaom-av1";
    return {};
}

bool formatHoldsVideoEntry(int convertTo, int position)
{
    const ContainerEntry *box = entryAt(containerEntries(), convertTo);
    const VideoCodecEntry *vc = entryAt(videoCodecEntries(), position);
    if (!box || !vc)
        return false;
    if (vc->choice != StreamChoice::Encode)
        return vc->choice == StreamChoice::Empty || !box->audioOnly;
    if (box->audioOnly)
        return false;
    // An entry this FFmpeg has no encoder for fits nowhere.
    const AVCodecID id = encoderCodec(videoEncoderFor(vc->encoder));
    return id != AV_CODEC_ID_NONE && containerAccepts(box->muxer, id) != 0;
}

bool formatHoldsAudioEntry(int convertTo, int position)
{
    const ContainerEntry *box = entryAt(containerEntries(), convertTo);
    const AudioCodecEntry *ac = entryAt(audioCodecEntries(), position);
    if (!box || !ac)
        return false;
    if (ac->choice != StreamChoice::Encode)
        return true;
    const AVCodecID id = encoderCodec(std::string(ac->encoder));
    return id != AV_CODEC_ID_NONE && containerAccepts(box->muxer, id) != 0;
}

} // namespace qm::engine
