/*
 * Reads a small script language into a Script: clip lines bind names to source paths, one
 * videoclip line joins clips with ++, later videoclip lines apply effects, an optional audio line
 * names a sound file, and a final return line says what the result is. readScriptFile loads the
 * file whole, within 64 MiB, and passes the text to readScript, which runs the Tokenizer over all
 * of it before the Parser walks the tokens. The Tokenizer looks at the CancelToken as it goes; the
 * Parser checks each effect against the forms table for count, kind and range of its values. Every
 * error throws EngineFailure with the line it was found on.
 */
#include "engine/ScriptReader.h"

#include "engine/EngineCodes.h"
#include "engine/EngineFailure.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_set>

namespace qm::engine {

namespace {

// Checked against the file size before the whole file is read into one string.
constexpr std::size_t kScriptBytesMost = 64u * 1024 * 1024;
// How much text the tokenizer reads between two looks at the cancel token.
constexpr std::size_t kCancelCheckBytes = 64 * 1024;

// Every reading error is a source error with "Line N: " in front of its detail.
[[noreturn]] void fail(int line, const std::string &what)
{
    throw EngineFailure(CodeSourceOpen, "The script cannot be read.",
                        "Line " + std::to_string(line) + ": " + what);
}

// ASCII-only lowering; the cast is needed because tolower accepts only unsigned char values or
// EOF. Keywords, clip names, effect names and setting names all compare through it, so case never
// matters.
std::string lower(std::string s)
{
    for (char &c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A piece of user text shown in a message: kept short and on one line.
std::string shown(const std::string &text)
{
    // Example: a 50-character text shows its first 40 characters followed by "..."; the cut counts
    // bytes.
    std::string out;
    for (char c : text.substr(0, 40))
        out += (c == '\r' || c == '\n') ? ' ' : c;
    return text.size() > 40 ? out + "..." : out;
}

// LineEnd ends a statement; End follows the final LineEnd and stops the parser.
enum class Tok { Name, Text, Number, Open, Close, Comma, Equals, Join, LineEnd, End };

struct Token {
    Tok kind = Tok::End;
    std::string text; // a name or a quoted value
    double number = 0;
    // The line the token starts on; for a triple-quoted text, the line of its opening quotes.
    int line = 0;
};

// Names a token in an error message; End reads as a line end because it only ever follows one.
std::string describe(const Token &t)
{
    switch (t.kind) {
    case Tok::Name:
        return "\"" + shown(t.text) + "\"";
    case Tok::Text:
        return "the text \"" + shown(t.text) + "\"";
    case Tok::Number:
        return "a number";
    case Tok::Open:
        return "\"(\"";
    case Tok::Close:
        return "\")\"";
    case Tok::Comma:
        return "\",\"";
    case Tok::Equals:
        return "\"=\"";
    case Tok::Join:
        return "\"++\"";
    case Tok::LineEnd:
    case Tok::End:
        return "the end of the line";
    }
    return "?";
}

// Splits the text into tokens, one pass.
class Tokenizer {
public:
    // Keeps a reference to text, which must outlive run; a null cancel pointer turns the checks
    // off.
    Tokenizer(const std::string &text, const CancelToken *cancel) : m_s(text), m_cancel(cancel) {}

    std::vector<Token> run()
    {
        std::vector<Token> out;
        // The first check comes after 64 KiB, each next one 64 KiB past where the last happened,
        // since a text or comment can move m_i far in one step.
        std::size_t nextCheck = kCancelCheckBytes;
        while (m_i < m_s.size()) {
            if (m_i >= nextCheck) {
                nextCheck = m_i + kCancelCheckBytes;
                if (m_cancel && m_cancel->isCancelled())
                    throw EngineFailure(CodeSourceOpen, "Aborted.", "The script was not read.");
            }
            const char c = m_s[m_i];
            if (c == ' ' || c == '\t') {
                ++m_i;
            } else if (c == '\r' || c == '\n') {
                // The LineEnd carries the line it ends; the count moves on after it.
                out.push_back({Tok::LineEnd, {}, 0, m_line});
                // CR LF counts as one line end, and a lone CR or LF as one each.
                m_i += (c == '\r' && m_i + 1 < m_s.size() && m_s[m_i + 1] == '\n') ? 2 : 1;
                ++m_line;
            } else if (c == '#') {
                while (m_i < m_s.size() && m_s[m_i] != '\r' && m_s[m_i] != '\n')
                    ++m_i;
            } else if (c == '"') {
                out.push_back(text());
            } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
                const std::size_t from = m_i;
                while (m_i < m_s.size() &&
                       (std::isalnum(static_cast<unsigned char>(m_s[m_i])) || m_s[m_i] == '_'))
                    ++m_i;
                out.push_back({Tok::Name, m_s.substr(from, m_i - from), 0, m_line});
            } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.' ||
                       (c == '+' && !(m_i + 1 < m_s.size() && m_s[m_i + 1] == '+'))) {
                out.push_back(number());
            } else if (c == '+') {
                out.push_back({Tok::Join, {}, 0, m_line});
                // Only reached when the next character is also +, so both are consumed.
                m_i += 2;
            } else if (c == '(' || c == ')' || c == ',' || c == '=') {
                const Tok k = c == '('   ? Tok::Open
                              : c == ')' ? Tok::Close
                              : c == ',' ? Tok::Comma
                                         : Tok::Equals;
                out.push_back({k, {}, 0, m_line});
                ++m_i;
            } else {
                const unsigned char u = static_cast<unsigned char>(c);
                fail(m_line,
                     u >= 0x20 && u < 0x7f
                         ? "the character \"" + std::string(1, c) + "\" is not understood."
                         : "a character that is not understood (code " + std::to_string(u) + ").");
            }
        }
        // The final LineEnd closes a last statement written without a line break.
        out.push_back({Tok::LineEnd, {}, 0, m_line});
        out.push_back({Tok::End, {}, 0, m_line});
        return out;
    }

private:
    // Reads a quoted text from the quote at m_i and leaves m_i past its closing quotes.
    Token text()
    {
        const int startLine = m_line;
        // Three quotes open a text that may span lines; two quotes followed by anything else are
        // an empty plain text.
        const bool triple = m_s.compare(m_i, 3, "\"\"\"") == 0;
        const std::size_t open = triple ? 3 : 1;
        const std::string closing = triple ? "\"\"\"" : "\"";
        const std::size_t from = m_i + open;
        // A plain text ends on its line: the search stops at the first quote or line end, so a
        // line of many texts is read once, not once per text.
        std::size_t end = triple ? m_s.find(closing, from) : m_s.find_first_of("\"\r\n", from);
        if (!triple) {
            // A plain text must close with a quote on its own line; reaching a line break or the
            // end first fails.
            if (end == std::string::npos || m_s[end] != '"')
                fail(startLine, "a quoted text is not closed (a \" is missing).");
        } else if (end == std::string::npos) {
            fail(startLine, "a quoted text is not closed (a \"\"\" is missing).");
        } else {
            // A text that ends in quotes is written with them before the closing three: the
            // text ends at the last three quotes of the first run of three or more.
            while (end + 3 < m_s.size() && m_s[end + 3] == '"')
                ++end;
        }
        Token t{Tok::Text, m_s.substr(from, end - from), 0, startLine};
        for (char c : t.text) // a triple-quoted text may run over lines
            if (c == '\n')
                ++m_line;
        // Skips the closing one or three quotes.
        m_i = end + closing.size();
        return t;
    }

    // Reads an optional sign, digits and an optional fraction; digits counts both parts, so "-.5"
    // and "3." pass while "-" or "." alone fail.
    Token number()
    {
        const std::size_t from = m_i;
        if (m_s[m_i] == '-' || m_s[m_i] == '+')
            ++m_i;
        std::size_t digits = 0;
        while (m_i < m_s.size() && std::isdigit(static_cast<unsigned char>(m_s[m_i])))
            ++m_i, ++digits;
        if (m_i < m_s.size() && m_s[m_i] == '.') {
            ++m_i;
            while (m_i < m_s.size() && std::isdigit(static_cast<unsigned char>(m_s[m_i])))
                ++m_i, ++digits;
        }
        const std::string text = m_s.substr(from, m_i - from);
        // Rejects more than 30 digits and a number run straight into a letter, underscore or
        // second point, e.g. "12px", "1e5" or "1.2.3"; the message shows the text up to and
        // including the character that stopped it.
        if (digits == 0 || digits > 30 ||
            (m_i < m_s.size() && (std::isalpha(static_cast<unsigned char>(m_s[m_i])) ||
                                  m_s[m_i] == '_' || m_s[m_i] == '.')))
            fail(m_line, "\"" + shown(m_s.substr(from, std::max<std::size_t>(1, m_i - from + 1))) +
                             "\" is not a number.");
        std::istringstream in(text);
        // The classic locale makes . the decimal point whatever the global locale is.
        in.imbue(std::locale::classic());
        double v = 0;
        in >> v;
        return {Tok::Number, text, v, m_line};
    }

    const std::string &m_s;
    const CancelToken *m_cancel;
    std::size_t m_i = 0;
    // Lines count from 1.
    int m_line = 1;
};

// The effect forms: positional kinds ('i' whole number, 'n' number, 's' text, 'c' colour) and
// the named arguments each takes.
struct Form {
    // The spelling stored in each effect, which addEffect compares exactly.
    const char *name;
    // One kind letter per value after videoclip; its length is the required count, e.g. "iiii" for
    // four whole numbers.
    const char *positional;
    // Lower-case names, matched against the lowered names the parser stores.
    std::vector<std::pair<const char *, char>> named;
};

// Built once, on the first call.
const std::vector<Form> &forms()
{
    static const std::vector<Form> table = {
        {"TurnLeft", "", {}},
        {"TurnRight", "", {}},
        {"Turn180", "", {}},
        {"FlipHorizontal", "", {}},
        {"FlipVertical", "", {}},
        {"Reverse", "", {}},
        {"AddBorders", "iiii", {{"color", 'c'}}},
        {"Crop", "iiii", {}},
        {"Letterbox", "ii", {{"x1", 'i'}, {"x2", 'i'}, {"color", 'c'}}},
        {"Blur", "n", {}},
        {"Sharpen", "n", {}},
        {"FadeIn", "i", {{"color", 'c'}, {"fps", 'n'}}},
        {"FadeOut", "i", {{"color", 'c'}, {"fps", 'n'}}},
        {"Subtitle",
         "s",
         {{"x", 'n'},
          {"y", 'n'},
          {"font", 's'},
          {"size", 'n'},
          {"text_color", 'c'},
          {"first_frame", 'i'},
          {"last_frame", 'i'}}},
    };
    return table;
}

// Texts need only be texts; numbers must be finite and at most 1e9 in size, i and c values whole,
// and c values within 0 to 0xFFFFFF, e.g. 16711680, which is 255 x 65536.
void checkKind(const ScriptArgument &a, char kind, const std::string &function,
               const std::string &what)
{
    if (kind == 's') {
        if (!a.isText)
            fail(a.line, function + " expects a quoted text for " + what + ".");
        return;
    }
    if (a.isText)
        fail(a.line, function + " expects a number for " + what + ", not a quoted text.");
    if (!std::isfinite(a.number) || std::fabs(a.number) > 1e9)
        fail(a.line, function + ": the number for " + what + " is out of range.");
    if ((kind == 'i' || kind == 'c') && a.number != std::floor(a.number))
        fail(a.line, function + " expects a whole number for " + what + ".");
    if (kind == 'c' && (a.number < 0 || a.number > 0xFFFFFF))
        fail(a.line,
             function + ": the colour for " + what +
                 " must be a number from 0 to 16777215 (red x 65536 + green x 256 + blue).");
}

// Limits the script language sets on the values (checked here, before anything runs).
void checkRanges(const ScriptEffect &e)
{
    // Runs after checkKind in effect, so every positional value exists and is a number.
    auto at = [&](std::size_t i) { return e.positional[i].number; };
    // Fails when v is below least; the message prints least as a whole number.
    auto atLeast = [&](double v, double least, const std::string &what) {
        if (v < least)
            fail(e.line,
                 e.function + ": " + what + " must be " + std::to_string(int(least)) + " or more.");
    };
    const std::string &f = e.function;
    if (f == "AddBorders") {
        for (std::size_t i = 0; i < 4; ++i)
            atLeast(at(i), 0, "each border");
    } else if (f == "Crop") {
        atLeast(at(0), 0, "left");
        atLeast(at(1), 0, "top");
    } else if (f == "Letterbox") {
        atLeast(at(0), 0, "top");
        atLeast(at(1), 0, "bottom");
        for (const char *n : {"x1", "x2"})
            if (const ScriptArgument *a = e.find(n))
                atLeast(a->number, 0, n);
    } else if (f == "Blur" || f == "Sharpen") {
        // Blur allows -1 to 1.58 and Sharpen -1.58 to 1, both ends included.
        const double low = f == "Blur" ? -1.0 : -1.58, high = f == "Blur" ? 1.58 : 1.0;
        if (at(0) < low || at(0) > high)
            fail(e.line, f + ": the amount must lie between " + (f == "Blur" ? "-1" : "-1.58") +
                             " and " + (f == "Blur" ? "1.58" : "1") + ".");
    } else if (f == "FadeIn" || f == "FadeOut") {
        atLeast(at(0), 0, "the number of frames");
        // fps, when given, must be above 0.
        if (const ScriptArgument *a = e.find("fps"); a && a->number <= 0)
            fail(e.line, f + ": fps must be more than 0.");
    } else if (f == "Subtitle") {
        // size, when given, must be above 0 and at most 4096.
        if (const ScriptArgument *a = e.find("size"); a && (a->number <= 0 || a->number > 4096))
            fail(e.line, "Subtitle: size must lie between 1 and 4096.");
        if (const ScriptArgument *a = e.find("first_frame"))
            atLeast(a->number, 0, "first_frame");
        if (const ScriptArgument *a = e.find("x"); a && std::fabs(a->number) > 100000)
            fail(e.line, "Subtitle: x is out of range.");
        if (const ScriptArgument *a = e.find("y"); a && std::fabs(a->number) > 100000)
            fail(e.line, "Subtitle: y is out of range.");
    }
}

// Reads the statements, one a line.
class Parser {
public:
    // The tokens from Tokenizer always end in LineEnd then End, so a Name is never the last token.
    explicit Parser(std::vector<Token> tokens) : m_t(std::move(tokens)) {}

    Script run()
    {
        // Blank lines are skipped; every other line is one statement that must end in a LineEnd.
        while (peek().kind != Tok::End) {
            if (peek().kind == Tok::LineEnd) {
                ++m_i;
                continue;
            }
            // Once the return line is read, any further non-blank line fails.
            if (m_returned)
                fail(peek().line, "nothing may follow the return line.");
            statement();
        }
        if (!m_returned)
            fail(m_t.back().line, "the script has no return line.");
        // A return line without a join line still fails here.
        if (m_script.clips.empty())
            fail(m_script.returnLine, "the script joins no clips (no videoclip = File1 ... line).");
        return std::move(m_script);
    }

private:
    const Token &peek() const { return m_t[m_i]; }
    const Token &take() { return m_t[m_i++]; }
    // Takes the next token when it has the wanted kind, else fails naming what was found.
    const Token &expect(Tok kind, const std::string &wanted)
    {
        if (peek().kind != kind)
            fail(peek().line, wanted + " was expected, not " + describe(peek()) + ".");
        return take();
    }
    void endOfLine()
    {
        if (peek().kind != Tok::LineEnd)
            fail(peek().line, describe(peek()) + " is not understood at the end of the line.");
    }
    // Case-insensitive keyword match, e.g. VideoClip matches videoclip; tokens that are not names
    // never match.
    static bool is(const Token &t, const char *name)
    {
        return t.kind == Tok::Name && lower(t.text) == lower(name);
    }

    // A line is either return ... or NAME = ...; the left-hand name chooses between videoclip,
    // audio and a clip definition, and whatever follows must end the line.
    void statement()
    {
        const Token &first = take();
        if (is(first, "return")) {
            returnLine(first.line);
            return;
        }
        if (first.kind != Tok::Name)
            fail(first.line, describe(first) + " is not understood at the start of a line.");
        expect(Tok::Equals, "\"=\" after " + describe(first));
        if (peek().kind == Tok::LineEnd)
            fail(first.line, "nothing follows \"=\".");
        if (is(first, "videoclip")) {
            videoLine(first.line);
        } else if (is(first, "audio")) {
            audioLine(first.line);
        } else {
            clipLine(first);
        }
        endOfLine();
    }

    // Reads ( "path" ) and returns the path text as written.
    std::string quotedArgument(const char *function)
    {
        expect(Tok::Open, std::string("\"(\" after ") + function);
        const std::string path =
            expect(Tok::Text, std::string("a quoted path in ") + function).text;
        expect(Tok::Close, std::string("\")\" after the path in ") + function);
        return path;
    }

    // Only Directshowsource defines a clip; redefining a name, in any case, replaces the path the
    // join line will find.
    void clipLine(const Token &name)
    {
        const Token &f = take();
        if (!is(f, "Directshowsource"))
            fail(f.line, describe(f) + " is not understood: a clip line reads " + name.text +
                             " = Directshowsource(\"path\").");
        const std::string path = quotedArgument("Directshowsource");
        if (path.empty())
            fail(name.line, "the clip " + name.text + " has no path.");
        // Keyed by the lowered name, keeping the path and the defining line.
        m_clips[lower(name.text)] = {path, name.line};
    }

    // The path is stored before the empty check; a later audio line replaces an earlier one.
    void audioLine(int line)
    {
        const Token &f = take();
        if (!is(f, "WavSource"))
            fail(f.line, describe(f) + " is not understood: the sound line reads "
                                       "audio = WavSource(\"path\").");
        m_script.audioPath = quotedArgument("WavSource");
        m_script.audioLine = line;
        if (m_script.audioPath.empty())
            fail(line, "WavSource has no path.");
    }

    // videoclip = NAME without ( is the join line; with ( it is an effect, allowed only after the
    // join.
    void videoLine(int line)
    {
        const Token &f = take();
        if (f.kind != Tok::Name)
            fail(f.line, describe(f) + " is not understood after \"videoclip =\".");
        if (peek().kind != Tok::Open) {
            joinLine(f, line);
            return;
        }
        if (m_script.clips.empty())
            fail(line, "an effect comes before the clips are joined (videoclip = File1 ...).");
        effect(f, line);
    }

    // Only one join line; each name must be a clip defined on an earlier line, looked up
    // case-insensitively. A clip may be named more than once: A ++ B ++ A gives three paths.
    void joinLine(const Token &first, int line)
    {
        if (!m_script.clips.empty())
            fail(line, "the clips are joined a second time.");
        const Token *name = &first;
        for (;;) {
            auto clip = m_clips.find(lower(name->text));
            if (clip == m_clips.end())
                fail(line, describe(*name) + " is not a clip of this script (no " + name->text +
                               " = Directshowsource(...) line before it).");
            m_script.clips.push_back(clip->second.first);
            m_script.clipLines.push_back(clip->second.second);
            if (peek().kind != Tok::Join)
                return;
            take();
            name = &expect(Tok::Name, "a clip name after \"++\"");
        }
    }

    void effect(const Token &f, int line)
    {
        const auto &table = forms();
        // Case-insensitive lookup, but the table spelling is stored, so crop(...) is stored as
        // Crop.
        auto form = std::find_if(table.begin(), table.end(),
                                 [&](const Form &x) { return lower(x.name) == lower(f.text); });
        if (form == table.end())
            fail(line, "the function \"" + shown(f.text) + "\" is not understood.");
        ScriptEffect e;
        e.line = line;
        e.function = form->name;
        take(); // (
        if (!is(peek(), "videoclip"))
            fail(line, e.function + " must start with videoclip, not " + describe(peek()) + ".");
        take();
        // The names given so far: a call may hold any number of them, each looked up once.
        std::unordered_set<std::string> givenNames;
        while (peek().kind == Tok::Comma) {
            take();
            ScriptArgument a;
            a.line = peek().line;
            // NAME = value is a named value; the lookahead stays in range since a Name is never
            // the last token.
            if (peek().kind == Tok::Name && m_t[m_i + 1].kind == Tok::Equals) {
                a.name = lower(take().text);
                take();
            } else if (!e.named.empty()) {
                fail(a.line, e.function + ": a value without a name follows a named one.");
            }
            const Token &v = take();
            if (v.kind == Tok::Text) {
                a.isText = true;
                a.text = v.text;
            } else if (v.kind == Tok::Number) {
                a.number = v.number;
            } else {
                fail(v.line, e.function + ": " + describe(v) + " is not a value.");
            }
            if (a.name.empty()) {
                e.positional.push_back(std::move(a));
            } else {
                // Names are already lowered, so size and SIZE count as the same setting given
                // twice.
                if (!givenNames.insert(a.name).second)
                    fail(a.line, e.function + ": " + a.name + " is given twice.");
                e.named.push_back(std::move(a));
            }
        }
        // After the list only ) may come.
        expect(Tok::Close, "\")\" or \",\" in " + e.function);

        const std::string kinds = form->positional;
        // The positional count must equal the form's, e.g. Crop needs exactly four.
        if (e.positional.size() != kinds.size())
            fail(line, e.function + " takes videoclip and " + std::to_string(kinds.size()) +
                           " value" + (kinds.size() == 1 ? "" : "s") + ", not " +
                           std::to_string(e.positional.size()) + ".");
        for (std::size_t i = 0; i < kinds.size(); ++i)
            checkKind(e.positional[i], kinds[i], e.function, "value " + std::to_string(i + 1));
        // Named settings may come in any order; each must be in the form's list and have its kind.
        for (const ScriptArgument &a : e.named) {
            auto it = std::find_if(form->named.begin(), form->named.end(),
                                   [&](const auto &n) { return a.name == n.first; });
            if (it == form->named.end())
                fail(a.line, e.function + " has no setting \"" + shown(a.name) + "\".");
            checkKind(a, it->second, e.function, a.name);
        }
        // Ranges are checked last, once count and kinds are known to fit.
        checkRanges(e);
        m_script.effects.push_back(std::move(e));
    }

    // m_returned is set first, so any later line is refused even when this one fails to parse
    // fully.
    void returnLine(int line)
    {
        m_returned = true;
        m_script.returnLine = line;
        const Token &what = take();
        if (is(what, "videoclip")) {
            m_script.returns = ScriptReturn::Video;
            // The sound line alone does not dub: only the AudioDub return does.
            m_script.audioPath.clear();
            endOfLine();
            return;
        }
        // AudioDub and AudioDubEx take the same arguments here and differ only in the returns
        // value recorded.
        if (!is(what, "AudioDub") && !is(what, "AudioDubEx"))
            fail(line, describe(what) + " is not understood: the script returns videoclip, "
                                        "AudioDub(videoclip, audio) or AudioDubEx(videoclip, "
                                        "audio).");
        m_script.returns = is(what, "AudioDub") ? ScriptReturn::AudioDub : ScriptReturn::AudioDubEx;
        expect(Tok::Open, "\"(\"");
        // The arguments must be videoclip then audio, in this order.
        if (!is(take(), "videoclip"))
            fail(line, "the return line must dub videoclip.");
        expect(Tok::Comma, "\",\"");
        if (!is(take(), "audio"))
            fail(line, "the return line must dub audio.");
        expect(Tok::Close, "\")\"");
        endOfLine();
        // The audio line must come before the return line, since nothing may follow it.
        if (m_script.audioPath.empty())
            fail(line, "the return line dubs audio, but no audio = WavSource(...) line sets it.");
    }

    std::vector<Token> m_t;
    std::size_t m_i = 0;
    Script m_script;
    // Clip definitions by lowered name: the path and the line that defined it.
    std::map<std::string, std::pair<std::string, int>> m_clips;
    bool m_returned = false;
};

} // namespace

// Linear search of the named arguments; name must be given lower-case, as the parser stores them.
const ScriptArgument *ScriptEffect::find(const std::string &name) const
{
    for (const ScriptArgument &a : named)
        if (a.name == name)
            return &a;
    return nullptr;
}

Script readScript(const std::string &text, const CancelToken *cancel)
{
    // The whole text is tokenized before parsing starts, so a bad character anywhere fails before
    // any grammar error.
    return Parser(Tokenizer(text, cancel).run()).run();
}

Script readScriptFile(const std::string &path, const CancelToken *cancel)
{
    // Binary mode keeps CR bytes, so the tokenizer sees the line ends as written.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw EngineFailure(CodeSourceOpen, "The script cannot be opened.", "File: " + path);
    in.seekg(0, std::ios::end);
    // The size comes from seeking to the end; a failed tellg gives -1, which the same test
    // refuses.
    const std::streamoff size = in.tellg();
    in.seekg(0);
    if (size < 0 || std::size_t(size) > kScriptBytesMost)
        throw EngineFailure(CodeSourceOpen, "The script is too large to be a script.",
                            "More than 64 MiB. File: " + path);
    std::string text(std::size_t(size), '\0');
    // One read of exactly size bytes; a short read fails.
    if (!in.read(text.data(), size))
        throw EngineFailure(CodeSourceOpen, "The script cannot be read.", "File: " + path);
    try {
        return readScript(text, cancel);
    } catch (EngineFailure &f) {
        // Adds the path to the failure's message, with a period first when the message lacks one,
        // and rethrows the same object.
        if (!f.message.empty() && f.message.back() != '.')
            f.message += '.';
        f.message += " File: " + path;
        throw;
    }
}

bool isScriptPath(const std::string &path)
{
    // Case-insensitive .avs ending: "clip.AVS" counts, and so does a path that is just ".avs".
    return path.size() >= 4 && lower(path.substr(path.size() - 4)) == ".avs";
}

} // namespace qm::engine
