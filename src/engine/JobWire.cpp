/*
 * Turns a Job into text and back, and does the same for the progress, warning and result events of
 * a running job. Every field goes through the kFields table: encodeJob walks it in order and
 * writes each value with valueText, and decodeJob finds each line's name in it and reads the value
 * with readValue. Each table entry holds a member pointer in a variant, and std::visit picks the
 * text form from the member's type. A static_assert checks that the table has exactly as many
 * entries as Job has members. decodeJob and decodeEvent fill a fresh value and copy it to the
 * caller only when the whole text has parsed.
 */
#include "engine/JobWire.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <system_error>
#include <tuple>
#include <type_traits>
#include <variant>

namespace qm::engine {

namespace {

// --- one table of Job's fields, read by both the encoder and the decoder ---

using FieldMember = std::variant<std::string Job::*, int Job::*, double Job::*, bool Job::*,
                                 ExistingDestination Job::*>;

// Pairs a wire name with the Job member it reads and writes. The table's order is the order of
// encodeJob's lines.
struct Field {
    std::string_view name;
    FieldMember member;
};

// Names must be unique, because decodeJob takes the first entry whose name matches. The 32 entries
// here must match Job's 32 members.
const std::array kFields{
    Field{"source", &Job::source},
    Field{"destination", &Job::destination},
    Field{"existingDestination", &Job::existingDestination},
    Field{"convertTo", &Job::convertTo},
    Field{"videoCodec", &Job::videoCodec},
    Field{"videoResolution", &Job::videoResolution},
    Field{"videoRate", &Job::videoRate},
    Field{"videoAspect", &Job::videoAspect},
    Field{"videoFps", &Job::videoFps},
    Field{"audioCodec", &Job::audioCodec},
    Field{"audioRate", &Job::audioRate},
    Field{"audioChannels", &Job::audioChannels},
    Field{"audioProfile", &Job::audioProfile},
    Field{"videoBitrate", &Job::videoBitrate},
    Field{"videoMinRate", &Job::videoMinRate},
    Field{"videoMaxRate", &Job::videoMaxRate},
    Field{"videoBufferSize", &Job::videoBufferSize},
    Field{"videoQMin", &Job::videoQMin},
    Field{"videoQMax", &Job::videoQMax},
    Field{"videoFpsX", &Job::videoFpsX},
    Field{"videoWidth", &Job::videoWidth},
    Field{"videoHeight", &Job::videoHeight},
    Field{"audioBitrate", &Job::audioBitrate},
    Field{"audioSample", &Job::audioSample},
    Field{"startFrom", &Job::startFrom},
    Field{"length", &Job::length},
    Field{"sizeLimitMB", &Job::sizeLimitMB},
    Field{"writeTags", &Job::writeTags},
    Field{"tagTitle", &Job::tagTitle},
    Field{"tagAuthor", &Job::tagAuthor},
    Field{"tagComment", &Job::tagComment},
    Field{"threads", &Job::threads},
};

// Counts the members of an aggregate: the most initialisers a brace list of it takes. A field
// added to Job and not to the table above stops the build here instead of being lost on the way.
struct AnyValue {
    // Converts to any type, so it can stand for any member in a brace list. It is only declared,
    // which is enough because it is used only inside the unevaluated requires-expression.
    template <typename T> operator T() const;
};

// Adds one AnyValue at a time while T{...} still compiles. For Job, 32 values compile and 33 do
// not, so the result is 32.
template <typename T, typename... Given> constexpr std::size_t memberCount()
{
    if constexpr (requires { T{Given{}..., AnyValue{}}; })
        return memberCount<T, Given..., AnyValue>();
    else
        return sizeof...(Given);
}

// The count method above works only for an aggregate, so this check guards the next one.
static_assert(std::is_aggregate_v<Job>);
static_assert(memberCount<Job>() == std::tuple_size_v<decltype(kFields)>,
              "every field of Job needs a line in kFields");

// --- values ---

std::string numberText(int value) { return std::to_string(value); }

// to_chars with no format gives the shortest text that reads back as the same double, so
// parseNumber restores the value exactly. For example, 0.1 is written as "0.1".
std::string numberText(double value)
{
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value); // shortest exact form
    // A conversion error writes "0" rather than a partial buffer.
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

bool parseNumber(std::string_view text, int &out)
{
    // from_chars would also fail on empty text. The early return only makes that explicit.
    if (text.empty())
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text must be the number. "12x", " 12" and "+12" fail, and so does a value outside
    // int's range, because from_chars then returns result_out_of_range.
    return ec == std::errc() && end == text.data() + text.size();
}

bool parseNumber(std::string_view text, double &out)
{
    if (text.empty())
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

std::string valueText(const Job &job, const FieldMember &member)
{
    // The lambda is instantiated once for each pointer type in the variant, and the if-constexpr
    // chain picks the text form for that member type.
    return std::visit(
        [&job](auto pointer) -> std::string {
            using Value = std::remove_cvref_t<decltype(job.*pointer)>;
            const Value &value = job.*pointer;
            if constexpr (std::is_same_v<Value, std::string>)
                return escapeWireText(value);
            else if constexpr (std::is_same_v<Value, bool>)
                return value ? "1" : "0";
            else if constexpr (std::is_same_v<Value, ExistingDestination>)
                return value == ExistingDestination::Replace ? "replace" : "keep";
            else
                return numberText(value);
        },
        member);
}

bool readValue(std::string_view text, Job &job, const FieldMember &member)
{
    return std::visit(
        [&job, text](auto pointer) -> bool {
            using Value = std::remove_cvref_t<decltype(job.*pointer)>;
            Value &value = job.*pointer;
            // Strings go through unescapeWireText. Any other text than those below is rejected:
            // bool takes exactly "0" or "1", and the enum takes exactly "keep" or "replace".
            if constexpr (std::is_same_v<Value, std::string>) {
                return unescapeWireText(text, value);
            } else if constexpr (std::is_same_v<Value, bool>) {
                if (text != "0" && text != "1")
                    return false;
                value = text == "1";
                return true;
            } else if constexpr (std::is_same_v<Value, ExistingDestination>) {
                if (text != "keep" && text != "replace")
                    return false;
                value =
                    text == "replace" ? ExistingDestination::Replace : ExistingDestination::Keep;
                return true;
            } else {
                // This branch covers both int and double members, through the parseNumber overload
                // that matches the member's type.
                return parseNumber(text, value);
            }
        },
        member);
}

// Accepts both cases of hex digit, even though escapeWireText writes only lower case. Returns -1
// for anything else.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Splits off the text up to the next blank; the rest follows it.
std::string_view takeWord(std::string_view &rest)
{
    // For example, "progress 50 1.5 25" gives "progress" and leaves "50 1.5 25". With no blank,
    // the whole text is the word and the rest becomes empty. Two blanks in a row give an empty
    // word, which the number parsers then reject.
    const size_t blank = rest.find(' ');
    const std::string_view word = rest.substr(0, blank);
    rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
    return word;
}

std::string shown(std::string_view text)
{
    // Keeps error messages short. The text is cut before it is escaped, so an escape is never
    // split, and "..." marks that the text was cut.
    constexpr size_t kShownBytes = 40;
    std::string out = escapeWireText(text.substr(0, kShownBytes));
    if (text.size() > kShownBytes)
        out += "...";
    return out;
}

} // namespace

// Printable ASCII from 0x20 to 0x7e passes unchanged, except the backslash. Every other byte
// becomes four characters: a newline is written as "\x0a" and a backslash as "\x5c". As a result,
// the output never holds a blank-free line break, and the decoders can split on '\n'.
std::string escapeWireText(std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    // This is a lower bound. Each escaped byte grows the string by three more characters.
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && c != '\\') {
            out += c;
        } else {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xf];
        }
    }
    return out;
}

bool unescapeWireText(std::string_view text, std::string &out)
{
    // On failure, `out` keeps whatever was decoded up to that point. The callers then drop the
    // whole value.
    out.clear();
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte >= 0x7f)
            return false; // escaped text holds printable ASCII only
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // The check needs the backslash, an 'x' and two digits within the text. It also keeps the
        // reads of i+1 through i+3 in range.
        if (text.size() - i < 4 || text[i + 1] != 'x')
            return false;
        const int high = hexDigit(text[i + 2]);
        const int low = hexDigit(text[i + 3]);
        if (high < 0 || low < 0)
            return false;
        out += static_cast<char>(high * 16 + low);
        // Together with the loop's ++i, this steps over all four characters of the escape.
        i += 3;
    }
    return true;
}

// The lines follow kFields' order, and every field is written even when it holds its default.
std::string encodeJob(const Job &job)
{
    std::string out;
    for (const Field &field : kFields) {
        out += field.name;
        out += '=';
        out += valueText(job, field.member);
        out += '\n';
    }
    out += kJobEndLine;
    out += '\n';
    return out;
}

bool decodeJob(std::string_view text, Job &job, std::string &error)
{
    // Fields are parsed into this fresh Job, so `job` stays untouched when any line fails.
    Job decoded;
    std::array<bool, kFields.size()> seen{};
    size_t lineNumber = 0;
    bool ended = false;
    // A final "\n" after the end line leaves the text empty and ends the loop. Any further line
    // after "end", even an empty one, is an error.
    while (!text.empty()) {
        const size_t newline = text.find('\n');
        const std::string_view line = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        ++lineNumber;
        const std::string where = "Line " + std::to_string(lineNumber) + ": ";
        if (ended) {
            error = where + "text after the end line.";
            return false;
        }
        if (line == kJobEndLine) {
            ended = true;
            continue;
        }
        // The name ends at the first '='. Escaping does not change '=', so a value may itself hold
        // '=' characters.
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            error = where + "not a \"name=value\" line: \"" + shown(line) + "\".";
            return false;
        }
        const std::string_view name = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        size_t index = 0;
        // This is a linear search, but the table has a fixed size, so decoding stays linear in the
        // text.
        while (index < kFields.size() && kFields[index].name != name)
            ++index;
        if (index == kFields.size()) {
            error = where + "unknown field \"" + shown(name) + "\".";
            return false;
        }
        if (seen[index]) {
            error = where + "the field \"" + std::string(name) + "\" is given twice.";
            return false;
        }
        seen[index] = true;
        if (!readValue(value, decoded, kFields[index].member)) {
            error = where + "the value of \"" + std::string(name) + "\" is not valid: \"" +
                    shown(value) + "\".";
            return false;
        }
    }
    // The end line is optional, but every field is required. A text holding only some fields fails
    // here, naming the first one missing in table order.
    for (size_t i = 0; i < kFields.size(); ++i) {
        if (!seen[i]) {
            error = "The field \"" + std::string(kFields[i].name) + "\" is missing.";
            return false;
        }
    }
    job = std::move(decoded);
    return true;
}

// percent is written as an integer. position and fps use the shortest exact form.
std::string encodeProgress(int percent, double position, double fps)
{
    return "progress " + numberText(percent) + ' ' + numberText(position) + ' ' + numberText(fps) +
           '\n';
}

std::string encodeWarning(int code, const std::string &message)
{
    return "warning " + numberText(code) + ' ' + escapeWireText(message) + '\n';
}

std::string encodeResult(const JobResult &result)
{
    return "result " + numberText(result.code) + ' ' + (result.aborted ? "1" : "0") + ' ' +
           escapeWireText(result.message) + '\n';
}

// The first word picks the event kind. Only the last part of each line may contain blanks: the fps
// number for progress, and the escaped message for warning and result.
bool decodeEvent(std::string_view line, JobEvent &event, std::string &error)
{
    std::string_view rest = line;
    const std::string_view kind = takeWord(rest);
    JobEvent out;
    if (kind == "progress") {
        out.kind = JobEvent::Kind::Progress;
        const std::string_view percent = takeWord(rest);
        const std::string_view position = takeWord(rest);
        // fps is everything after the second blank, so a trailing blank or extra word makes it
        // fail to parse.
        const std::string_view fps = rest;
        if (!parseNumber(percent, out.percent) || out.percent < 0 || out.percent > 100 ||
            !parseNumber(position, out.position) || !parseNumber(fps, out.fps)) {
            error = "A progress event is not \"progress <0..100> <position> <fps>\": \"" +
                    shown(line) + "\".";
            return false;
        }
    } else if (kind == "warning") {
        out.kind = JobEvent::Kind::Warning;
        const std::string_view code = takeWord(rest);
        // "warning 7" with no text after the code yields an empty message. The same holds for a
        // result line.
        if (!parseNumber(code, out.code) || !unescapeWireText(rest, out.message)) {
            error = "A warning event is not \"warning <code> <text>\": \"" + shown(line) + "\".";
            return false;
        }
    } else if (kind == "result") {
        out.kind = JobEvent::Kind::Result;
        const std::string_view code = takeWord(rest);
        const std::string_view aborted = takeWord(rest);
        if (!parseNumber(code, out.code) || (aborted != "0" && aborted != "1") ||
            !unescapeWireText(rest, out.message)) {
            error =
                "A result event is not \"result <code> <0|1> <text>\": \"" + shown(line) + "\".";
            return false;
        }
        out.aborted = aborted == "1";
    } else {
        error = "Unknown event \"" + shown(kind) + "\".";
        return false;
    }
    // `event` is assigned only after the whole line has parsed.
    event = std::move(out);
    return true;
}

} // namespace qm::engine
