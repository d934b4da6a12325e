/*
 * Checks argument bytes for UTF-8 and renders them for messages. sequenceLength checks one
 * sequence at a time. isValidUtf8 needs every sequence to pass, and shownBytes escapes each byte
 * that starts no valid sequence.
 */
#include "ArgumentBytes.h"

namespace qm::cli {

namespace {

// The length of the valid UTF-8 sequence starting at `i`, or 0 when the byte there does not
// start one (overlong forms, surrogates and values above U+10FFFF are not valid).
qsizetype sequenceLength(const QByteArray &bytes, qsizetype i)
{
    const auto byteAt = [&bytes](qsizetype k) { return uchar(bytes.at(k)); };
    const uchar lead = byteAt(i);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    uchar low = 0x80;
    uchar high = 0xBF;
    // C0 and C1 are excluded as leads. The tighter second-byte limits reject overlong forms after
    // E0 and F0, surrogates after ED, and values above U+10FFFF after F4. For example, ED A0 80
    // fails because A0 is above 9F.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the bytes counts as invalid.
    if (i + length > bytes.size())
        return 0;
    for (qsizetype k = 1; k < length; ++k) {
        const uchar b = byteAt(i + k);
        const uchar min = k == 1 ? low : 0x80;
        const uchar max = k == 1 ? high : 0xBF;
        if (b < min || b > max)
            return 0;
    }
    return length;
}

} // namespace

bool isValidUtf8(const QByteArray &bytes)
{
    for (qsizetype i = 0; i < bytes.size();) {
        const qsizetype n = sequenceLength(bytes, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

QString shownBytes(const QByteArray &bytes)
{
    QString shown;
    for (qsizetype i = 0; i < bytes.size();) {
        const qsizetype n = sequenceLength(bytes, i);
        if (n == 0) {
            shown += QStringLiteral("\\x%1").arg(uchar(bytes.at(i)), 2, 16, QLatin1Char('0'));
            // Only the one bad byte is skipped, so valid text after it still shows as text: 'a',
            // 0xFF, 'b' gives "a\xffb".
            ++i;
            continue;
        }
        shown += QString::fromUtf8(bytes.constData() + i, n);
        i += n;
    }
    return shown;
}

QString undecodableNameText()
{
    return QStringLiteral("the name is not valid UTF-8 (the bytes shown as \\xNN), and this "
                          "program cannot keep such a name; rename the file to UTF-8 to use it");
}

} // namespace qm::cli
