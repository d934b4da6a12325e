#include "engine/EngineLog.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace qm::engine {

namespace {

thread_local std::string t_errors;
bool g_verbose = false;

void logCallback(void *avcl, int level, const char *fmt, va_list args)
{
    if (g_verbose) {
        va_list copy;
        va_copy(copy, args);
        av_log_default_callback(avcl, level, fmt, copy);
        va_end(copy);
    }
    if (level > AV_LOG_ERROR)
        return;
    char line[1024];
    int prefix = 0;
    av_log_format_line2(avcl, level, fmt, args, line, sizeof line, &prefix);
    if (t_errors.size() < 4000)
        t_errors += line;
}

} // namespace

void installLogHook()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const char *env = std::getenv("QM_ENGINE_LOG");
        g_verbose = env && *env && *env != '0';
        av_log_set_callback(logCallback);
        // SVT-AV1 writes a banner of its own to the terminal at every encoder start; keep it to
        // errors unless the user set its level or asked for the engine's log.
        if (!g_verbose)
            setenv("SVT_LOG", "1", 0);
    });
}

std::string takeLoggedErrors()
{
    std::string text;
    text.swap(t_errors);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    // One line of details: FFmpeg's lines joined with "; ".
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "; ";
        else if (c != '\r')
            out += c;
    }
    return out;
}

std::string ffmpegError(int errnum)
{
    char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(errnum, buf, sizeof buf);
    return buf;
}

} // namespace qm::engine
