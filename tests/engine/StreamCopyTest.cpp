// "Same Video Codec" + "Same Audio Codec": the streams' packets go over unchanged, with what the
// stream carries beside them (rotation, colour fields, HDR mastering and light levels).

#include "EngineTestSupport.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include "engine/EngineCodes.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mastering_display_metadata.h>
}

#include <QJsonArray>

#include <gtest/gtest.h>

#include <cstring>

using namespace qm;
using namespace qm::test;

namespace {

// Entry numbers passed as convertTo, videoCodec and audioCodec in the jobs below.
constexpr int kMov = 4, kMkv = 19, kSameVideo = 3, kSameAudio = 3;

// Rewrites `from` to `to` (Matroska) with HDR mastering and light-level side data on the video
// stream: the ffmpeg tool has no option that puts them on a copied stream.
bool remuxWithHdr(const QString &from, const QString &to)
{
    // The input is opened first and closed last. `out` may stay null when allocation fails, and
    // every later step is guarded by `ok`.
    AVFormatContext *in = nullptr, *out = nullptr;
    if (avformat_open_input(&in, from.toUtf8().constData(), nullptr, nullptr) < 0)
        return false;
    bool ok =
        avformat_find_stream_info(in, nullptr) >= 0 &&
        avformat_alloc_output_context2(&out, nullptr, "matroska", to.toUtf8().constData()) >= 0;
    for (unsigned i = 0; ok && i < in->nb_streams; ++i) {
        AVStream *s = avformat_new_stream(out, nullptr);
        avcodec_parameters_copy(s->codecpar, in->streams[i]->codecpar);
        // The MP4 tag is cleared so the Matroska writer chooses its own tag for the copied codec.
        s->codecpar->codec_tag = 0;
        s->time_base = in->streams[i]->time_base;
        if (s->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
            continue;
        size_t size = 0;
        // Fixed mastering values; only their presence is checked later. The light levels 1000 and
        // 400 set below are read back by value.
        AVMasteringDisplayMetadata *md = av_mastering_display_metadata_alloc();
        md->display_primaries[0][0] = {34000, 50000};
        md->display_primaries[0][1] = {16000, 50000};
        md->display_primaries[1][0] = {13250, 50000};
        md->display_primaries[1][1] = {34500, 50000};
        md->display_primaries[2][0] = {7500, 50000};
        md->display_primaries[2][1] = {3000, 50000};
        md->white_point[0] = {15635, 50000};
        md->white_point[1] = {16450, 50000};
        md->min_luminance = {50, 10000};
        md->max_luminance = {1000, 1};
        md->has_primaries = md->has_luminance = 1;
        // The stream gets its own side-data buffer of the struct's size; the values are copied
        // into it, and the separately allocated struct is freed.
        uint8_t *d = av_stream_new_side_data(s, AV_PKT_DATA_MASTERING_DISPLAY_METADATA, sizeof *md);
        std::memcpy(d, md, sizeof *md);
        av_free(md);
        // The light-level struct's size comes back through `size` and is reused for the side-data
        // buffer.
        AVContentLightMetadata *cll = av_content_light_metadata_alloc(&size);
        cll->MaxCLL = 1000;
        cll->MaxFALL = 400;
        d = av_stream_new_side_data(s, AV_PKT_DATA_CONTENT_LIGHT_LEVEL, size);
        std::memcpy(d, cll, size);
        av_free(cll);
    }
    // The file is opened and the header written only after all streams and their side data exist,
    // because the header carries them.
    ok = ok && avio_open(&out->pb, to.toUtf8().constData(), AVIO_FLAG_WRITE) >= 0 &&
         avformat_write_header(out, nullptr) >= 0;
    AVPacket *pkt = av_packet_alloc();
    while (ok && av_read_frame(in, pkt) >= 0) {
        // Timestamps move from the input stream's time base to the output stream's, read after the
        // header is written, since writing the header may change the output time base.
        av_packet_rescale_ts(pkt, in->streams[pkt->stream_index]->time_base,
                             out->streams[pkt->stream_index]->time_base);
        // The input byte position means nothing in the new file, so it is cleared.
        pkt->pos = -1;
        ok = av_interleaved_write_frame(out, pkt) >= 0;
    }
    av_packet_free(&pkt);
    ok = ok && av_write_trailer(out) >= 0;
    if (out && out->pb)
        avio_closep(&out->pb);
    avformat_free_context(out);
    avformat_close_input(&in);
    return ok;
}

// Per stream, the MD5 of all its packets, as the ffmpeg tool sees them.
QString packetHashes(const QString &path)
{
    QString out;
    // "-c copy" keeps packets undecoded. The streamhash muxer prints one MD5 line per stream to
    // stdout.
    runTool("ffmpeg",
            {"-v", "error", "-i", path, "-map", "0", "-c", "copy", "-f", "streamhash", "-hash",
             "md5", "-"},
            &out);
    return out.trimmed();
}

QStringList sideDataTypes(const QJsonObject &stream)
{
    QStringList types;
    // A stream without a side_data_list gives an empty list.
    for (const auto &sd : stream["side_data_list"].toArray())
        types << sd.toObject()["side_data_type"].toString();
    return types;
}

TEST(StreamCopy, KeepsPacketsColourRotationAndHdrData)
{
    const QString base = makeClip("plain.mp4", 1.0);
    ASSERT_FALSE(base.isEmpty());
    const QString dir = scratchDir();
    // The tool sets a rotation on a copied stream only.
    const QString source = dir + "/rotated.mp4";
    ASSERT_EQ(runTool("ffmpeg", {"-v", "error", "-i", base, "-c", "copy", "-metadata:s:v",
                                 "rotate=90", "-color_primaries", "bt2020", "-color_trc",
                                 "smpte2084", "-colorspace", "bt2020nc", source}),
              0);
    const QString hdr = dir + "/hdr.mkv";
    ASSERT_TRUE(remuxWithHdr(source, hdr)) << "cannot make the HDR fixture";
    // Before the copies are checked, the rotated source must carry exactly the display matrix and
    // no HDR data.
    ASSERT_EQ(sideDataTypes(streamOf(probe(source), "video")), QStringList{"Display Matrix"});

    struct Case {
        QString from;
        int convertTo;
        const char *name;
        QStringList sideData; // video side data the copy must carry
    } cases[] = {
        {hdr, kMkv, "hdr-copy.mkv", {"Mastering display metadata", "Content light level metadata"}},
        // FFmpeg's Matroska writer has no field for a rotation; MP4 and MOV keep it.
        {source, kMkv, "rotated-copy.mkv", {}},
        {source, kMov, "rotated-copy.mov", {"Display Matrix"}},
    };
    for (const Case &c : cases) {
        const QString out = dir + "/" + c.name;
        engine::Job job = jobFor(c.from, out, c.convertTo);
        job.videoCodec = kSameVideo;
        job.audioCodec = kSameAudio;
        const JobRun run = runEngine(job);
        ASSERT_EQ(run.result.code, engine::CodeOk) << c.name << ": " << run.result.message;
        EXPECT_TRUE(run.observer.warnings.empty()) << c.name;

        const QJsonObject v = streamOf(probe(out), "video");
        EXPECT_EQ(v["codec_name"].toString(), "h264") << c.name;
        EXPECT_EQ(v["color_primaries"].toString(), "bt2020") << c.name;
        EXPECT_EQ(v["color_transfer"].toString(), "smpte2084") << c.name;
        EXPECT_EQ(v["color_space"].toString(), "bt2020nc") << c.name;
        const QStringList types = sideDataTypes(v);
        // Only the listed types are required; extra side data in the copy does not fail the case.
        for (const QString &t : c.sideData)
            EXPECT_TRUE(types.contains(t)) << c.name << " lacks " << t.toStdString();
        if (c.sideData.contains("Display Matrix")) {
            // The rotation is read from the first side-data entry; the absolute value lets either
            // sign of a quarter turn pass.
            const QJsonObject m = v["side_data_list"].toArray()[0].toObject();
            EXPECT_EQ(std::abs(m["rotation"].toInt()), 90) << c.name;
        }
        if (c.sideData.contains("Mastering display metadata")) {
            for (const auto &sd : v["side_data_list"].toArray()) {
                if (sd.toObject()["side_data_type"] == "Content light level metadata") {
                    EXPECT_EQ(sd.toObject()["max_content"].toInt(), 1000);
                    EXPECT_EQ(sd.toObject()["max_average"].toInt(), 400);
                }
            }
        }

        // Equal per-stream hashes show the packets went over byte for byte. The count of 2
        // confirms that both the video and the audio stream were hashed.
        const QString before = packetHashes(c.from), after = packetHashes(out);
        EXPECT_EQ(before.count("MD5="), 2) << before.toStdString();
        EXPECT_EQ(after, before) << c.name;
    }
}

} // namespace
