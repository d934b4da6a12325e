#include "core/items/SupportedFormats.h"

namespace qm {

namespace {

// The described entries, in their order and with their texts, then the formats the engine reads
// that users have on Linux, and the ones the program itself writes (3GP, 3GP2, OGM, SWF), so
// every output can be added back.
QList<QPair<QString, QString>> formatEntries()
{
    return {
        {QStringLiteral("All supported audio files (*.avi;*.avs;*.flv;*.hdmov;*.mpg;*.m2v;*.mpeg;"
                        "*.mpv;*.mp4;*.m4v;*.*.qt;*.mov;*.wmv;*.asf;)"),
         QStringLiteral("*.avi;*.avs;*.flv;*.hdmov;*.mpg;*.m2v;*.mpeg;*.mpv;*.mp4;*.m4v;*.*.qt;"
                        "*.mov;*.wmv;*.asf;")},
        {QStringLiteral("AVI files (*.avi)"), QStringLiteral("*.avi")},
        {QStringLiteral("AviSynth script files (*.avs)"), QStringLiteral("*.avs")},
        {QStringLiteral("Flash Video files (*.flv)"), QStringLiteral("*.flv")},
        {QStringLiteral("HD QuickTime files (*.hdmov)"), QStringLiteral("*.hdmov")},
        {QStringLiteral("MPEG video files (*.mpg;*.m2v;*.mpeg;*.mpv)"),
         QStringLiteral("*.mpg;*.m2v;*.mpeg;*.mpv")},
        {QStringLiteral("MPEG-4 files (*.mp4;*.m4v)"), QStringLiteral("*.mp4;*.m4v")},
        {QStringLiteral("QuickTime files (*.*.qt;*.mov)"), QStringLiteral("*.*.qt;*.mov")},
        {QStringLiteral("Windows Media Video files (*.wmv;*.asf)"), QStringLiteral("*.wmv;*.asf")},
        // The first entry calls itself "audio" but named no audio format, so recordings (WAV)
        // and audio files could never be added; these entries complete it.
        {QStringLiteral("Matroska and WebM files (*.mkv;*.mka;*.webm)"),
         QStringLiteral("*.mkv;*.mka;*.webm")},
        {QStringLiteral("MPEG transport stream files (*.ts;*.m2ts;*.mts)"),
         QStringLiteral("*.ts;*.m2ts;*.mts")},
        {QStringLiteral("Ogg files (*.ogv;*.ogg;*.oga;*.opus)"),
         QStringLiteral("*.ogv;*.ogg;*.oga;*.opus")},
        {QStringLiteral("Audio files (*.wav;*.mp3;*.ogg;*.flac;*.m4a;*.aac;*.wma;*.ac3;*.mp2)"),
         QStringLiteral("*.wav;*.mp3;*.ogg;*.flac;*.m4a;*.aac;*.wma;*.ac3;*.mp2")},
        {QStringLiteral("Mobile video files (*.3gp;*.3g2;*.3gp2)"),
         QStringLiteral("*.3gp;*.3g2;*.3gp2")},
        {QStringLiteral("Ogg Media files (*.ogm)"), QStringLiteral("*.ogm")},
        {QStringLiteral("DVD and MPEG program stream files (*.vob;*.m2p)"),
         QStringLiteral("*.vob;*.m2p")},
        {QStringLiteral("DV files (*.dv)"), QStringLiteral("*.dv")},
        {QStringLiteral("MXF files (*.mxf)"), QStringLiteral("*.mxf")},
        {QStringLiteral("Flash files (*.f4v;*.swf)"), QStringLiteral("*.f4v;*.swf")},
    };
}

} // namespace

const QList<QPair<QString, QString>> &supportedFormats()
{
    static const QList<QPair<QString, QString>> formats = [] {
        QList<QPair<QString, QString>> entries = formatEntries();
        // The dialog opens on the first entry: its patterns take in every later entry's, after
        // its own, so every supported file shows at once. Its described text stays as it is.
        QString &all = entries[0].second;
        const QStringList own = all.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        QStringList added;
        for (qsizetype i = 1; i < entries.size(); ++i) {
            for (const QString &pattern :
                 entries[i].second.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                if (!own.contains(pattern) && !added.contains(pattern))
                    added << pattern;
            }
        }
        all += added.join(QLatin1Char(';')) + QLatin1Char(';');
        return entries;
    }();
    return formats;
}

QString getSupportedFormatsFilter()
{
    QString text;
    for (const auto &entry : supportedFormats()) {
        text += entry.first;
        text += QChar(0);
        text += entry.second;
        text += QChar(0);
    }
    text += QChar(0);
    return text;
}

bool checkFormatSupported(const QString &path)
{
    static const QString filter = getSupportedFormatsFilter();
    const QString ext = path.section(QLatin1Char('.'), -1);
    return filter.contains(QStringLiteral("*.") + ext.toLower(), Qt::CaseInsensitive);
}

QString getLegaName(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case ':':
        case '?':
        case '<':
        case '>':
        case '\\':
        case '/':
        case '*':
        case '|':
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace qm
