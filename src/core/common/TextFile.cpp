#include "core/common/TextFile.h"

#include "core/common/FileSystem.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace qm {

namespace {

// Reads the file only when its size matches, so a changed file costs no read.
bool holdsExactly(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() != bytes.size())
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll() == bytes;
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    if (path.isEmpty()) {
        setError(error, QStringLiteral("no file name"));
        return false;
    }
    if (holdsExactly(path, bytes))
        return true;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, file.errorString());
        return false;
    }
    // Written straight to the descriptor: QSaveFile's own buffer would let write() succeed
    // and lose the real failure (a full disk) until commit(), which then renames anyway.
    // Every byte must reach the disk before the temporary file may replace the old one.
    const int fd = file.handle();
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            setError(error, QString::fromLocal8Bit(std::strerror(n < 0 ? errno : ENOSPC)));
            file.cancelWriting();
            return false;
        }
        data += n;
        left -= n;
    }
    if (::fsync(file.handle()) != 0) {
        setError(error, QString::fromLocal8Bit(std::strerror(errno)));
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        setError(error, file.errorString());
        return false;
    }
    return true;
}

bool writeTextFile(const QString &text, const QString &path)
{
    return writeFileAtomically(path, text.toUtf8() + QByteArrayLiteral("\r\n"));
}

namespace {

// The length of the valid UTF-8 sequence that starts at p (at most `left` bytes); 0 when the
// byte there does not start one (a stray continuation byte, a cut or overlong sequence, a
// surrogate or a code point beyond U+10FFFF).
int utf8SequenceLength(const uchar *p, qsizetype left)
{
    const uchar lead = p[0];
    if (lead < 0x80)
        return 1;
    int length = 0;
    char32_t code = 0, least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (left < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

// UTF-8 with each byte that is not part of a valid sequence taken as Latin-1.
QString decodeUtf8ByteWise(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype runStart = 0;
    qsizetype i = 0;
    while (i < n) {
        const int length = utf8SequenceLength(data + i, n - i);
        if (length > 0) {
            i += length;
            continue;
        }
        text += QString::fromUtf8(bytes.constData() + runStart, i - runStart);
        text += QChar(data[i]);
        runStart = ++i;
    }
    text += QString::fromUtf8(bytes.constData() + runStart, n - runStart);
    return text;
}

} // namespace

QString decodeText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = decodeUtf8ByteWise(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QStringList splitTextLines(const QString &text)
{
    QStringList lines;
    QString line;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r')) {
            lines.append(line);
            line.clear();
            if (i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            line.append(c);
        }
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

QStringList readTextLines(const QString &path)
{
    if (!fileExists(path))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return splitTextLines(decodeText(file.readAll()));
}

QString readTextFile(const QString &path)
{
    const QStringList lines = readTextLines(path);
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    if (text.size() >= 3)
        text.chop(2);
    return text;
}

} // namespace qm
