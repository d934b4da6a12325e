/*
 * Converts between an effect page's field map and that effect's script line, in both directions.
 * buildEffectLine picks a writer by page key and joins field values into "Function (videoclip,
 * ...)". readEffectLine takes the function name before "(", splits the arguments at commas outside
 * quotes, and fills fields by position or by "name=" markers, starting from every default.
 * scriptString and unquoteScriptString carry values holding double quotes through the triple-quote
 * form, and splitScriptArguments skips both quote forms so commas inside text stay in their piece.
 * iconEffectIdByName maps a read-back line to an icon by substring search.
 */
#include "core/effects/EffectLine.h"

namespace qm {

namespace {

const QString kTripleQuote = QStringLiteral("\"\"\"");
const QChar kQuote = QLatin1Char('"');

// Option and check fields hold "1" when on; any other text, a missing field included, counts as
// off.
bool isOn(const EffectFields &fields, const char *name)
{
    return fields.value(QLatin1String(name)) == QLatin1String("1");
}

// ", name=value" when the value is not empty.
QString named(const char *name, const QString &value)
{
    // An empty field leaves the whole argument out of the line.
    if (value.isEmpty())
        return {};
    return QStringLiteral(", ") + QLatin1String(name) + QLatin1Char('=') + value;
}

QString subtitleLine(const EffectFields &f, QString *error)
{
    // The field's default is "Text", so only a text cleared by the user gets this refusal.
    const QString text = f.value(QStringLiteral("txtSubTitleText"));
    if (text.isEmpty()) {
        if (error)
            *error = QStringLiteral("SubTitle text must be specified.");
        return {};
    }
    // Example: text Hi, X 10, all else empty gives `Subtitle (videoclip, "Hi", x=10)`.
    QString line = QStringLiteral("Subtitle (videoclip, ") + scriptString(text);
    line += named("x", f.value(QStringLiteral("txtSubTitleX")));
    line += named("y", f.value(QStringLiteral("txtSubTitleY")));
    const QString font = f.value(QStringLiteral("txtSubTitleFont"));
    // Only the font is quoted; the other named values are written as they stand.
    if (!font.isEmpty())
        line += QStringLiteral(", font=") + scriptString(font);
    line += named("size", f.value(QStringLiteral("txtSubTitleSize")));
    line += named("text_color", f.value(QStringLiteral("txtSubTitleColor")));
    line += named("first_frame", f.value(QStringLiteral("txtSubTitleFirstFrame")));
    line += named("last_frame", f.value(QStringLiteral("txtSubTitleLastFrame")));
    return line + QLatin1Char(')');
}

// "Name (videoclip, a, b, ...)" from the fields in order.
QString positionalLine(const char *function, const EffectFields &f,
                       std::initializer_list<const char *> names, const QString &tail = {})
{
    // Values are written unquoted and unchecked; an empty field leaves a bare comma, e.g. "Crop
    // (videoclip, , 0, 0, 0)".
    QString line = QLatin1String(function) + QStringLiteral(" (videoclip");
    for (const char *name : names)
        line += QStringLiteral(", ") + f.value(QLatin1String(name));
    return line + tail + QLatin1Char(')');
}

// The piece from its k-th character on, counting the blank after the comma as character 1.
QString fromCharacter(const QString &piece, int k) { return piece.mid(k - 1); }

// True when the piece names this argument: the marker stands before any quote of the piece, so
// a quoted value cannot pass for another argument.
bool names(const QString &piece, const char *marker)
{
    // Example: for the piece ` font="a x=b"` only ` font=` is searched, so it does not also count
    // as "x=".
    const qsizetype quote = piece.indexOf(kQuote);
    return piece.left(quote < 0 ? piece.size() : quote).contains(QLatin1String(marker));
}

void setSubTitle(const QStringList &pieces, EffectFields &f)
{
    // Piece 0 is "videoclip"; piece 1 is the quoted text.
    if (pieces.size() > 1)
        f[QStringLiteral("txtSubTitleText")] = unquoteScriptString(pieces.at(1).trimmed());
    for (qsizetype i = 2; i < pieces.size(); ++i) {
        const QString &p = pieces.at(i);
        // Example: piece " x=10": blank is character 1, "x=" are 2 and 3, so from character 4 the
        // value is "10".
        if (names(p, "x="))
            f[QStringLiteral("txtSubTitleX")] = fromCharacter(p, 4);
        if (names(p, "y="))
            f[QStringLiteral("txtSubTitleY")] = fromCharacter(p, 4);
        if (names(p, "font="))
            f[QStringLiteral("txtSubTitleFont")] = unquoteScriptString(fromCharacter(p, 7));
        if (names(p, "size="))
            f[QStringLiteral("txtSubTitleSize")] = fromCharacter(p, 7);
        // Each test runs on every piece, so a piece whose unquoted start holds two markers sets
        // both fields.
        if (names(p, "text_color="))
            f[QStringLiteral("txtSubTitleColor")] = fromCharacter(p, 13).trimmed();
        if (names(p, "first_frame="))
            f[QStringLiteral("txtSubTitleFirstFrame")] = fromCharacter(p, 14);
        if (names(p, "last_frame="))
            f[QStringLiteral("txtSubTitleLastFrame")] = fromCharacter(p, 13);
    }
}

// Pieces 1.. trimmed into the named fields, as far as the pieces go.
void setPositional(const QStringList &pieces, EffectFields &f,
                   std::initializer_list<const char *> names)
{
    // Piece 0 is "videoclip", so the k-th name takes piece k, trimmed; names beyond the last piece
    // keep their defaults.
    qsizetype i = 1;
    for (const char *name : names) {
        if (i < pieces.size())
            f[QLatin1String(name)] = pieces.at(i).trimmed();
        ++i;
    }
}

void setBorders(const QStringList &pieces, EffectFields &f)
{
    setPositional(pieces, f,
                  {"txtBroderLeft", "txtBroderTop", "txtBroderRight", "txtBroderBottom"});
    if (pieces.size() > 5)
        f[QStringLiteral("txtBroderColor")] = fromCharacter(pieces.at(5), 8).trimmed();
}

void setLetterbox(const QStringList &pieces, EffectFields &f)
{
    setPositional(pieces, f, {"txtLetterboxTop", "txtLetterboxBottom"});
    // Named arguments come after the two positional pieces, Top and Bottom.
    for (qsizetype i = 3; i < pieces.size(); ++i) {
        const QString &p = pieces.at(i);
        if (names(p, "x1="))
            f[QStringLiteral("txtLetterboxX1")] = fromCharacter(p, 5);
        if (names(p, "x2="))
            f[QStringLiteral("txtLetterboxX2")] = fromCharacter(p, 5);
        if (names(p, "color="))
            f[QStringLiteral("txtLetterboxColor")] = fromCharacter(p, 8).trimmed();
    }
}

void setFade(const QStringList &pieces, EffectFields &f)
{
    setPositional(pieces, f, {"txtFadeFrames"});
    if (pieces.size() > 2)
        f[QStringLiteral("txtFadeColor")] = fromCharacter(pieces.at(2), 8).trimmed();
    // Colour and rate are read by position, since buildEffectLine always writes both: " fps=24.0"
    // from character 6 gives "24.0".
    if (pieces.size() > 3)
        f[QStringLiteral("txtFadeFps")] = fromCharacter(pieces.at(3), 6).trimmed();
}

void selectOption(EffectFields &f, std::initializer_list<const char *> group, const char *chosen)
{
    for (const char *name : group)
        f[QLatin1String(name)] = QLatin1String(qstrcmp(name, chosen) == 0 ? "1" : "0");
}

} // namespace

QString scriptString(const QString &value)
{
    if (value.contains(kQuote))
        return kTripleQuote + value + kTripleQuote;
    return kQuote + value + kQuote;
}

QString unquoteScriptString(const QString &quoted)
{
    // At least six characters, so the opening and closing triple quotes cannot overlap: `""""""`
    // gives an empty value. Any other text loses its first and last characters, whatever they are.
    if (quoted.size() >= 6 && quoted.startsWith(kTripleQuote) && quoted.endsWith(kTripleQuote))
        return quoted.mid(3, quoted.size() - 6);
    return quoted.mid(1, quoted.size() - 2);
}

QStringList splitScriptArguments(const QString &arguments)
{
    QStringList pieces;
    qsizetype start = 0;
    qsizetype i = 0;
    const qsizetype n = arguments.size();
    while (i < n) {
        if (arguments.at(i) == kQuote) {
            if (QStringView(arguments).mid(i, 3) == kTripleQuote) {
                // A triple-quoted string ends at the last quote of the first run of three or more.
                qsizetype end = arguments.indexOf(kTripleQuote, i + 3);
                if (end < 0) {
                    // An unclosed triple quote puts the rest of the text in the last piece.
                    i = n;
                    break;
                }
                i = end + 3;
                while (i < n && arguments.at(i) == kQuote)
                    ++i;
                continue;
            }
            // A plain string ends at the next quote; if there is none, the rest of the text is
            // inside it.
            const qsizetype end = arguments.indexOf(kQuote, i + 1);
            i = end < 0 ? n : end + 1;
            continue;
        }
        if (arguments.at(i) == QLatin1Char(',')) {
            pieces.append(arguments.mid(start, i - start));
            start = i + 1;
        }
        ++i;
    }
    // The last piece is always added, so n outside commas give n + 1 pieces, and empty arguments
    // give one empty piece.
    pieces.append(arguments.mid(start));
    return pieces;
}

QString effectFunctionName(const QString &line)
{
    const qsizetype open = line.indexOf(QLatin1Char('('));
    // With no "(" the whole line, trimmed, is the name.
    return (open < 0 ? line : line.left(open)).trimmed();
}

bool isAudioEffectLine(const QString &line)
{
    return effectFunctionName(line) == QLatin1String("WavSource");
}

int iconEffectIdByName(const QString &line)
{
    struct Word {
        const char *word;
        int icon;
    };
    // Later entries override earlier ones: `Subtitle (videoclip, "Flip")` holds both "Subtitle"
    // and "Flip", and gives IconFlip.
    static constexpr Word kWords[] = {
        {"Turn", IconRotates},        {"Subtitle", IconSubTitle},  {"Reverse", IconReverse},
        {"Flip", IconFlip},           {"Borders", IconBorders},    {"Crop", IconCrop},
        {"Letterbox", IconLetterbox}, {"Blur", IconBlur},          {"Sharpen", IconSharpen},
        {"Fade", IconFade},           {"WavSource", IconAudioDub},
    };
    int icon = IconNoEffect;
    for (const Word &w : kWords) {
        if (line.contains(QLatin1String(w.word)))
            icon = w.icon;
    }
    return icon;
}

QString buildEffectLine(const QString &pageKey, const EffectFields &f, QString *error)
{
    // Keys are compared exactly. For Rotates, TurnRight is tested before Turn180, and with neither
    // on the line is TurnLeft.
    if (pageKey == QLatin1String("Rotates")) {
        if (isOn(f, "ptnTurnRight"))
            return QStringLiteral("TurnRight (videoclip)");
        if (isOn(f, "ptnTurn180"))
            return QStringLiteral("Turn180 (videoclip)");
        return QStringLiteral("TurnLeft (videoclip)");
    }
    if (pageKey == QLatin1String("SubTitle"))
        return subtitleLine(f, error);
    if (pageKey == QLatin1String("Reverse"))
        return QStringLiteral("Reverse (videoclip)");
    if (pageKey == QLatin1String("Flip")) {
        return isOn(f, "ptnFlipVertical") ? QStringLiteral("FlipVertical (videoclip)")
                                          : QStringLiteral("FlipHorizontal (videoclip)");
    }
    if (pageKey == QLatin1String("Borders")) {
        return positionalLine(
            "AddBorders", f, {"txtBroderLeft", "txtBroderTop", "txtBroderRight", "txtBroderBottom"},
            named("color", f.value(QStringLiteral("txtBroderColor"))));
    }
    if (pageKey == QLatin1String("Crop"))
        return positionalLine("Crop", f,
                              {"txtCropLeft", "txtCropTop", "txtCropWidth", "txtCropHeight"});
    if (pageKey == QLatin1String("Letterbox")) {
        return positionalLine("Letterbox", f, {"txtLetterboxTop", "txtLetterboxBottom"},
                              named("x1", f.value(QStringLiteral("txtLetterboxX1"))) +
                                  named("x2", f.value(QStringLiteral("txtLetterboxX2"))) +
                                  named("color", f.value(QStringLiteral("txtLetterboxColor"))));
    }
    if (pageKey == QLatin1String("Blur"))
        return positionalLine("Blur", f, {"txtBlurAmount"});
    if (pageKey == QLatin1String("Sharpen"))
        return positionalLine("Sharpen", f, {"txtSharpenAmount"});
    if (pageKey == QLatin1String("Fade")) {
        // Colour and frame rate are always written.
        return positionalLine(isOn(f, "ptnFadeOut") ? "FadeOut" : "FadeIn", f, {"txtFadeFrames"},
                              QStringLiteral(", color=") + f.value(QStringLiteral("txtFadeColor")) +
                                  QStringLiteral(", fps=") + f.value(QStringLiteral("txtFadeFps")));
    }
    if (pageKey == QLatin1String("AudioDub")) {
        return QStringLiteral("WavSource (") +
               scriptString(f.value(QStringLiteral("txtAudioDubWavFile"))) + QLatin1Char(')');
    }
    return {};
}

EffectReadBack readEffectLine(const QString &line, bool audioDubEx)
{
    // Every field of every page starts at its default, not only those of the page read.
    EffectReadBack r{QString(), defaultEffectFields()};
    const QString name = effectFunctionName(line);
    const qsizetype open = line.indexOf(QLatin1Char('('));
    // The last character is dropped as the ")": "Blur (videoclip, 0.5)" gives "videoclip, 0.5",
    // split into "videoclip" and " 0.5".
    const QString arguments = open < 0 ? QString() : line.mid(open + 1).chopped(1);
    const QStringList pieces = splitScriptArguments(arguments);
    EffectFields &f = r.fields;

    if (name == QLatin1String("TurnLeft") || name == QLatin1String("TurnRight") ||
        name == QLatin1String("Turn180")) {
        r.pageKey = QStringLiteral("Rotates");
        // "ptn" + name, e.g. "ptnTurn180", is exactly the option's field name, so the read
        // function becomes the selected option.
        const QByteArray chosen = "ptn" + name.toLatin1();
        selectOption(f, {"ptnTurnLeft", "ptnTurnRight", "ptnTurn180"}, chosen.constData());
    } else if (name == QLatin1String("Subtitle")) {
        r.pageKey = QStringLiteral("SubTitle");
        setSubTitle(pieces, f);
    } else if (name == QLatin1String("Reverse")) {
        r.pageKey = QStringLiteral("Reverse");
    } else if (name == QLatin1String("FlipHorizontal") || name == QLatin1String("FlipVertical")) {
        r.pageKey = QStringLiteral("Flip");
        const QByteArray chosen = "ptn" + name.toLatin1();
        selectOption(f, {"ptnFlipHorizontal", "ptnFlipVertical"}, chosen.constData());
    } else if (name == QLatin1String("AddBorders")) {
        r.pageKey = QStringLiteral("Borders");
        setBorders(pieces, f);
    } else if (name == QLatin1String("Crop")) {
        r.pageKey = QStringLiteral("Crop");
        setPositional(pieces, f, {"txtCropLeft", "txtCropTop", "txtCropWidth", "txtCropHeight"});
    } else if (name == QLatin1String("Letterbox")) {
        r.pageKey = QStringLiteral("Letterbox");
        setLetterbox(pieces, f);
    } else if (name == QLatin1String("Blur")) {
        r.pageKey = QStringLiteral("Blur");
        setPositional(pieces, f, {"txtBlurAmount"});
    } else if (name == QLatin1String("Sharpen")) {
        r.pageKey = QStringLiteral("Sharpen");
        setPositional(pieces, f, {"txtSharpenAmount"});
    } else if (name == QLatin1String("FadeIn") || name == QLatin1String("FadeOut")) {
        r.pageKey = QStringLiteral("Fade");
        const QByteArray chosen = "ptn" + name.toLatin1();
        selectOption(f, {"ptnFadeIn", "ptnFadeOut"}, chosen.constData());
        setFade(pieces, f);
    } else if (name == QLatin1String("WavSource")) {
        r.pageKey = QStringLiteral("AudioDub");
        // The whole argument text is unquoted without splitting, so a path holding commas stays
        // whole.
        f[QStringLiteral("txtAudioDubWavFile")] = unquoteScriptString(arguments);
        // The check shows the flag passed in; nothing in the line sets it.
        f[QStringLiteral("chkAudioDubEx")] = QLatin1String(audioDubEx ? "1" : "0");
    }
    return r;
}

} // namespace qm
