/*
 * Reads ffprobe's JSON for a file into a QJsonObject and picks values out of it. It can return the
 * first stream of a codec_type, the number of streams with that type, the container duration in
 * seconds or a tag. Every helper takes the object that probe returns, and a missing part yields an
 * empty object, 0 or an empty string.
 */
#include "MediaProbe.h"
#include "MediaFixtures.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <optional>

namespace qm::test {

namespace {

// Keys are compared ignoring case, so "TITLE" matches "title"; the first match in the object's key
// order wins.
std::optional<QString> valueOfKey(const QJsonObject &tags, const QString &key)
{
    for (auto it = tags.begin(); it != tags.end(); ++it) {
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            return it.value().toString();
    }
    return std::nullopt;
}

} // namespace

QJsonObject probe(const QString &path)
{
    // Gives an empty object when ffprobe fails, since its output is then empty.
    return QJsonDocument::fromJson(ffprobeJson(path).toUtf8()).object();
}

QJsonObject streamOf(const QJsonObject &probed, const QString &type)
{
    for (const auto &s : probed.value(QStringLiteral("streams")).toArray()) {
        if (s.toObject().value(QStringLiteral("codec_type")).toString() == type)
            return s.toObject();
    }
    return {};
}

int streamCount(const QJsonObject &probed, const QString &type)
{
    int n = 0;
    for (const auto &s : probed.value(QStringLiteral("streams")).toArray())
        n += s.toObject().value(QStringLiteral("codec_type")).toString() == type;
    return n;
}

double durationOf(const QJsonObject &probed)
{
    // ffprobe writes duration as a string, and a missing one converts to 0.0.
    return probed.value(QStringLiteral("format"))
        .toObject()
        .value(QStringLiteral("duration"))
        .toString()
        .toDouble();
}

QString tagOf(const QJsonObject &probed, const QString &key)
{
    // Container tags are searched first, then each stream's tags in order, so a format tag wins
    // over a stream tag with the same name.
    const std::optional<QString> inFormat = valueOfKey(
        probed.value(QStringLiteral("format")).toObject().value(QStringLiteral("tags")).toObject(),
        key);
    if (inFormat)
        return *inFormat;
    for (const auto &s : probed.value(QStringLiteral("streams")).toArray()) {
        const std::optional<QString> inStream =
            valueOfKey(s.toObject().value(QStringLiteral("tags")).toObject(), key);
        if (inStream)
            return *inStream;
    }
    return {};
}

} // namespace qm::test
