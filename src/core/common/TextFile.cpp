#include "core/common/TextFile.h"

#include "core/common/FileSystem.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace qm {

bool WriteFileAtomically(const QString &path, const QByteArray &bytes)
{
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool WriteTextFile(const QString &text, const QString &path)
{
    return WriteFileAtomically(path, text.toUtf8() + QByteArrayLiteral("\r\n"));
}

QString DecodeText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return QString::fromLatin1(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QStringList SplitTextLines(const QString &text)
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

QStringList ReadTextLines(const QString &path)
{
    if (!FileExists(path))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return SplitTextLines(DecodeText(file.readAll()));
}

QString ReadTextFile(const QString &path)
{
    const QStringList lines = ReadTextLines(path);
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    if (text.size() >= 3)
        text.chop(2);
    return text;
}

} // namespace qm
