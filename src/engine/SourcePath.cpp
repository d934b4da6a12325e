/*
 * Picks the main video stream: FFmpeg's best video match when it is not cover art, otherwise the
 * first video stream in file order that is not an attached picture.
 */
#include "engine/SourcePath.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace qm::engine {

int bestVideoStream(AVFormatContext *fmt)
{
    int best = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (best >= 0 && !(fmt->streams[best]->disposition & AV_DISPOSITION_ATTACHED_PIC))
        return best;
    // The best match was missing or was cover art, so the scan restarts from nothing and -1
    // survives only when no stream qualifies.
    best = -1;
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        const AVStream *s = fmt->streams[i];
        if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(s->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            best = int(i);
            break;
        }
    }
    return best;
}

} // namespace qm::engine
