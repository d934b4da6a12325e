/*
 * Tests the text form of jobs and of the events a job reports. encodeJob writes one "name=value"
 * line per field followed by the end line, and decodeJob reads that text back, with or without the
 * end line, or refuses it with a reason. oddJob sets every field away from its default,
 * expectSameJob compares the two jobs field by field, and jobLines and withLine build edited job
 * texts for the refusal cases. The event functions each write exactly one line, which decodeEvent
 * reads back or refuses with a non-empty error.
 */
#include "engine/JobWire.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qm::engine;

namespace {

// A job whose every field differs from its default, with strings no line-based text survives
// unescaped.
Job oddJob()
{
    Job job;
    // The raw newline, carriage return, backslash, tab and bytes above 0x7e must all be escaped,
    // or the one-line-per-field text would break.
    job.source = "/tmp/a b/line\nbreak\r\\x41\tname\xff\xfe.avi";
    // The explicit length keeps the characters after the embedded NUL, where a C-string
    // constructor would stop.
    job.destination = std::string("/tmp/out/=end\n\0zero.mp4", 24);
    job.existingDestination = ExistingDestination::Replace;
    job.convertTo = 7;
    job.videoCodec = 3;
    job.videoResolution = 4;
    job.videoRate = 5;
    job.videoAspect = 2;
    job.videoFps = 6;
    job.audioCodec = 8;
    job.audioRate = 9;
    job.audioChannels = 1;
    job.audioProfile = 2;
    job.videoBitrate = 1500;
    job.videoMinRate = 100;
    job.videoMaxRate = 3000;
    job.videoBufferSize = 1835;
    job.videoQMin = 2;
    job.videoQMax = 31;
    job.videoFpsX = 30000.0 / 1001.0;
    job.videoWidth = 640;
    job.videoHeight = 360;
    job.audioBitrate = 192;
    job.audioSample = 48000;
    job.startFrom = 0.1;
    job.length = 1e-7;
    job.sizeLimitMB = 700.5;
    job.writeTags = true;
    job.tagTitle = "end";
    // Multi-byte UTF-8 must come back byte for byte.
    job.tagAuthor = "Bj\xc3\xb6rk";
    job.tagComment = "two\r\nlines";
    job.threads = 3;
    return job;
}

// Compares field by field: a field added to Job is only checked once it is listed here and set in
// oddJob.
void expectSameJob(const Job &a, const Job &b)
{
    EXPECT_EQ(a.source, b.source);
    EXPECT_EQ(a.destination, b.destination);
    EXPECT_EQ(a.existingDestination, b.existingDestination);
    EXPECT_EQ(a.convertTo, b.convertTo);
    EXPECT_EQ(a.videoCodec, b.videoCodec);
    EXPECT_EQ(a.videoResolution, b.videoResolution);
    EXPECT_EQ(a.videoRate, b.videoRate);
    EXPECT_EQ(a.videoAspect, b.videoAspect);
    EXPECT_EQ(a.videoFps, b.videoFps);
    EXPECT_EQ(a.audioCodec, b.audioCodec);
    EXPECT_EQ(a.audioRate, b.audioRate);
    EXPECT_EQ(a.audioChannels, b.audioChannels);
    EXPECT_EQ(a.audioProfile, b.audioProfile);
    EXPECT_EQ(a.videoBitrate, b.videoBitrate);
    EXPECT_EQ(a.videoMinRate, b.videoMinRate);
    EXPECT_EQ(a.videoMaxRate, b.videoMaxRate);
    EXPECT_EQ(a.videoBufferSize, b.videoBufferSize);
    EXPECT_EQ(a.videoQMin, b.videoQMin);
    EXPECT_EQ(a.videoQMax, b.videoQMax);
    EXPECT_EQ(a.videoFpsX, b.videoFpsX); // exact: the text keeps every bit
    EXPECT_EQ(a.videoWidth, b.videoWidth);
    EXPECT_EQ(a.videoHeight, b.videoHeight);
    EXPECT_EQ(a.audioBitrate, b.audioBitrate);
    EXPECT_EQ(a.audioSample, b.audioSample);
    EXPECT_EQ(a.startFrom, b.startFrom);
    EXPECT_EQ(a.length, b.length);
    EXPECT_EQ(a.sizeLimitMB, b.sizeLimitMB);
    EXPECT_EQ(a.writeTags, b.writeTags);
    EXPECT_EQ(a.tagTitle, b.tagTitle);
    EXPECT_EQ(a.tagAuthor, b.tagAuthor);
    EXPECT_EQ(a.tagComment, b.tagComment);
    EXPECT_EQ(a.threads, b.threads);
}

// The encoded job without its end line.
std::string jobLines(const Job &job)
{
    // Checks that the text ends with kJobEndLine plus a newline and returns what comes before, so
    // decoding can be tried without the end line.
    std::string text = encodeJob(job);
    const std::string end = std::string(kJobEndLine) + '\n';
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
    return text.substr(0, text.size() - end.size());
}

// Replaces the line of `field` in the job's text by `line` (or drops it when empty).
std::string withLine(const std::string &field, const std::string &line)
{
    // Starts from the default job's text and replaces the first line beginning with field + '='
    // together with its newline, so an empty `line` drops the line and "threads=2\nthreads=3"
    // turns one line into two.
    std::string text = jobLines(Job{});
    const size_t at = text.find(field + '=');
    const size_t end = text.find('\n', at);
    text.replace(at, end + 1 - at, line.empty() ? line : line + '\n');
    return text;
}

} // namespace

TEST(JobWire, JobWithOddStringsAndEveryFieldSetSurvivesTheRoundTrip)
{
    const Job job = oddJob();
    const std::string text = encodeJob(job);
    // One line per field and the end line; nothing of the strings breaks a line.
    for (const char c : text)
        EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f)) << int(c);

    // Decoding must give the same job whether or not the end line is present.
    for (const std::string &given : {text, jobLines(job)}) {
        Job back;
        std::string error;
        ASSERT_TRUE(decodeJob(given, back, error)) << error;
        expectSameJob(job, back);
    }
    // The default job too (negative and automatic values).
    Job back = oddJob();
    std::string error;
    ASSERT_TRUE(decodeJob(encodeJob(Job{}), back, error)) << error;
    expectSameJob(Job{}, back);
}

TEST(JobWire, MalformedJobIsRefusedWithItsReason)
{
    struct Case {
        std::string text;
        std::string reason;
    };
    // Each case breaks one rule: a field missing, duplicated or unknown, a line without '=', a
    // non-number, a trailing space, a number too large, an empty number, a bool or enum not in its
    // encoded form, an incomplete or unknown escape, a bad hex digit, a raw tab, and text after
    // the end line.
    const std::vector<Case> cases = {
        {withLine("threads", ""), "The field \"threads\" is missing."},
        {withLine("threads", "threads=2\nthreads=3"), "\"threads\" is given twice"},
        {withLine("threads", "colour=red"), "unknown field \"colour\""},
        {withLine("threads", "threads"), "not a \"name=value\" line"},
        {withLine("threads", "threads=two"), "value of \"threads\" is not valid"},
        {withLine("threads", "threads=2 "), "value of \"threads\" is not valid"},
        {withLine("threads", "threads=99999999999"), "value of \"threads\" is not valid"},
        {withLine("length", "length="), "value of \"length\" is not valid"},
        {withLine("writeTags", "writeTags=yes"), "value of \"writeTags\" is not valid"},
        {withLine("existingDestination", "existingDestination=Replace"),
         "value of \"existingDestination\" is not valid"},
        {withLine("source", "source=a\\x4"), "value of \"source\" is not valid"},
        {withLine("source", "source=a\\n"), "value of \"source\" is not valid"},
        {withLine("source", "source=a\\xg0"), "value of \"source\" is not valid"},
        {withLine("source", "source=a\tb"), "value of \"source\" is not valid"},
        {jobLines(Job{}) + "end\nthreads=1\n", "text after the end line"},
    };
    for (const Case &c : cases) {
        // The target starts as oddJob so the test can see that a refused decode leaves it
        // unchanged.
        Job job = oddJob();
        std::string error;
        EXPECT_FALSE(decodeJob(c.text, job, error)) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(job.source, oddJob().source) << "a refused job leaves the target as it was";
    }
}

TEST(JobWire, EventsRoundTripAndMalformedLinesAreRefused)
{
    // The message carries CR LF, a backslash and a trailing newline, all of which must be escaped
    // to keep the event on one line.
    const std::string message = "The destination file cannot be written.\r\nNo space \\ left\n";
    JobResult result;
    result.code = CodeOutputWrite;
    result.message = message;
    JobResult aborted;
    aborted.aborted = true;

    struct Sent {
        std::string line;
        JobEvent::Kind kind;
        int number; // percent or code
        bool aborted;
        std::string message;
    };
    // `number` is compared with the percent for progress events and with the code for the others;
    // an aborted result with no code set decodes as CodeOk with an empty message.
    const std::vector<Sent> sent = {
        {encodeProgress(42, 12.345678901234, 29.97), JobEvent::Kind::Progress, 42, false, ""},
        {encodeWarning(CodeWarning, message), JobEvent::Kind::Warning, CodeWarning, false, message},
        {encodeResult(result), JobEvent::Kind::Result, CodeOutputWrite, false, message},
        {encodeResult(aborted), JobEvent::Kind::Result, CodeOk, true, ""},
    };
    for (const Sent &s : sent) {
        ASSERT_EQ(s.line.back(), '\n');
        // The only newline is the terminator.
        ASSERT_EQ(s.line.find('\n'), s.line.size() - 1) << "one line per event";
        JobEvent event;
        std::string error;
        // decodeEvent takes the line without its newline.
        ASSERT_TRUE(decodeEvent(s.line.substr(0, s.line.size() - 1), event, error)) << error;
        EXPECT_EQ(event.kind, s.kind);
        EXPECT_EQ(event.kind == JobEvent::Kind::Progress ? event.percent : event.code, s.number);
        EXPECT_EQ(event.aborted, s.aborted);
        EXPECT_EQ(event.message, s.message);
        if (s.kind == JobEvent::Kind::Progress) {
            // Compared exactly, so the encoder must write all the digits of position and fps.
            EXPECT_EQ(event.position, 12.345678901234);
            EXPECT_EQ(event.fps, 29.97);
        }
    }

    // Empty lines, too few or too many fields, a percent outside 0 to 100, a non-number, a bad
    // escape, a raw control character, an unknown kind and a wrongly capitalised kind must all be
    // refused.
    const std::vector<std::string> malformed = {
        "",
        "progress",
        "progress 101 1 1",
        "progress -1 1 1",
        "progress 5 1",
        "progress 5 1 1 1",
        "progress 5 x 1",
        "warning",
        "warning six text",
        "warning 6 bad\\q",
        "result 5",
        "result 5 2 text",
        "result 5 0 a\x01",
        "done 0",
        "Progress 5 1 1",
    };
    for (const std::string &line : malformed) {
        JobEvent event;
        std::string error;
        EXPECT_FALSE(decodeEvent(line, event, error)) << line;
        EXPECT_FALSE(error.empty()) << line;
    }
}
