#include "core/scenarios/ScenarioFile.h"

#include "core/common/Interruption.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace qm {

namespace {

const QLatin1String kRoot("XML_DIZ_INFO");
const QLatin1String kInfo("MASTER_PAD_VERSION_INFO");

// Escapes what XML text cannot hold as is and drops control characters XML 1.0 forbids.
QString escapedValue(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '\t':
            out += QLatin1String("&#9;");
            break;
        case '\n':
            out += QLatin1String("&#10;");
            break;
        case '\r':
            out += QLatin1String("&#13;");
            break;
        default:
            if (c.unicode() >= 0x20 && c.unicode() != 0xFFFE && c.unicode() != 0xFFFF)
                out += c;
        }
    }
    return out;
}

// How often the streaming pass looks at the interrupt flag, in tokens.
constexpr int kInterruptCheckTokens = 4096;

// One streaming pass over the text before any tree is built: refuses nesting no Scenario has
// (building a tree of a hundred thousand nested elements takes minutes) and stops when the
// program is asked to. Errors of well-formedness are left to the tree builder, which names
// them; this pass only stops at the first one.
bool checkNesting(const QByteArray &bytes, ScenarioReadResult *result)
{
    QXmlStreamReader reader(bytes);
    int depth = 0;
    int tokens = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (tokens++ % kInterruptCheckTokens == 0 && interruptRequested()) {
            result->errorNumber = ScenarioReadResult::Interrupted;
            result->errorReason = QStringLiteral("Reading the scenario was interrupted.");
            return false;
        }
        if (token == QXmlStreamReader::StartElement && ++depth > kMaxScenarioNesting) {
            result->errorNumber = ScenarioReadResult::NotWellFormed;
            result->errorReason =
                QStringLiteral("Not a scenario file: elements are nested more than %1 deep "
                               "(line %2, column %3)")
                    .arg(kMaxScenarioNesting)
                    .arg(reader.lineNumber())
                    .arg(reader.columnNumber());
            return false;
        }
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    return true;
}

// Where markup ends: the index just past `closing` from `from`, or the end of the text.
qsizetype pastClosing(const QByteArray &bytes, qsizetype from, const char *closing)
{
    const qsizetype at = bytes.indexOf(closing, from);
    return at < 0 ? bytes.size() : at + qsizetype(qstrlen(closing));
}

// One linear pass over the bytes that counts, without parsing, the attributes of every tag
// ('=' outside quoted values) and the quoted values of the declarations ("<!DOCTYPE",
// "<!ATTLIST", ...), which may add default attributes to elements. Comments, CDATA sections and
// processing instructions are stepped over. Refuses a file that holds more than
// kMaxScenarioAttributes of either, naming the line where the limit was passed.
bool checkAttributeCount(const QByteArray &bytes, ScenarioReadResult *result)
{
    const qsizetype size = bytes.size();
    int declaredValues = 0;
    qsizetype i = 0;
    while (i < size) {
        if (bytes.at(i) != '<') {
            ++i;
            continue;
        }
        const QByteArrayView rest = QByteArrayView(bytes).sliced(i);
        if (rest.startsWith("<!--")) {
            i = pastClosing(bytes, i + 4, "-->");
            continue;
        }
        if (rest.startsWith("<![CDATA[")) {
            i = pastClosing(bytes, i + 9, "]]>");
            continue;
        }
        if (rest.startsWith("<?")) {
            i = pastClosing(bytes, i + 2, "?>");
            continue;
        }
        const bool declaration = rest.startsWith("<!");
        int attributes = 0;
        char quote = 0;
        for (++i; i < size; ++i) {
            const char c = bytes.at(i);
            if (quote) {
                if (c == quote)
                    quote = 0;
                continue;
            }
            if (c == '>')
                break;
            if (c == '"' || c == '\'') {
                quote = c;
                if (declaration)
                    ++declaredValues;
            } else if (c == '=' && !declaration) {
                ++attributes;
            }
            if (attributes > kMaxScenarioAttributes || declaredValues > kMaxScenarioAttributes) {
                result->errorNumber = ScenarioReadResult::NotWellFormed;
                result->errorReason =
                    QStringLiteral("Not a scenario file: more than %1 attributes (line %2)")
                        .arg(kMaxScenarioAttributes)
                        .arg(QByteArrayView(bytes).first(i).count('\n') + 1);
                return false;
            }
        }
    }
    return true;
}

} // namespace

QString ScenarioReadResult::errorText() const
{
    return QString::number(errorNumber) + QLatin1String("\r\n") + errorReason;
}

QString ScenarioReadResult::value(ScenarioField field) const
{
    return values[static_cast<int>(field)].value_or(QString());
}

QByteArray scenarioFileBytes(const ScenarioRecord &record)
{
    const QLatin1String crlf("\r\n");
    QString text;
    text += QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>") + crlf;
    text += QLatin1String("<XML_DIZ_INFO>") + crlf;
    text += QLatin1String("\t<MASTER_PAD_VERSION_INFO>") + crlf;
    for (const ScenarioField field : allScenarioFields()) {
        const QString name = scenarioElementName(field);
        const QString value = escapedValue(record.value(field));
        text += QLatin1String("\t\t");
        if (value.isEmpty())
            text += QLatin1Char('<') + name + QLatin1String(" />");
        else
            text += QLatin1Char('<') + name + QLatin1Char('>') + value + QLatin1String("</") +
                    name + QLatin1Char('>');
        text += crlf;
    }
    text += QLatin1String("\t</MASTER_PAD_VERSION_INFO>") + crlf;
    text += QLatin1String("</XML_DIZ_INFO>") + crlf;
    text += crlf;
    return text.toUtf8();
}

ScenarioReadResult parseScenarioText(const QByteArray &bytes)
{
    ScenarioReadResult result;
    if (!checkAttributeCount(bytes, &result) || !checkNesting(bytes, &result))
        return result;
    QDomDocument doc;
    QString message;
    int line = 0;
    int column = 0;
    if (!doc.setContent(bytes, &message, &line, &column)) {
        result.errorNumber = ScenarioReadResult::NotWellFormed;
        result.errorReason =
            QStringLiteral("%1 (line %2, column %3)")
                .arg(message.isEmpty() ? QStringLiteral("Not an XML file") : message)
                .arg(line)
                .arg(column);
        return result;
    }
    const QDomElement root = doc.documentElement();
    if (root.tagName() != kRoot)
        return result; // a document of another kind holds none of the elements
    const QDomElement info = root.firstChildElement(kInfo);
    for (const ScenarioField field : allScenarioFields()) {
        const QDomElement e = info.firstChildElement(scenarioElementName(field));
        if (!e.isNull())
            result.values[static_cast<int>(field)] = e.text();
    }
    return result;
}

ScenarioReadResult readScenarioFile(const QString &path)
{
    ScenarioReadResult result;
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        result.errorNumber = ScenarioReadResult::CannotOpen;
        result.errorReason = QStringLiteral("The file cannot be opened: %1").arg(path);
        return result;
    }
    if (file.size() > kMaxScenarioFileBytes) {
        result.errorNumber = ScenarioReadResult::TooLarge;
        result.errorReason = QStringLiteral("The file is too large to be a scenario: %1").arg(path);
        return result;
    }
    const QByteArray bytes = file.read(kMaxScenarioFileBytes + 1);
    if (interruptRequested()) {
        result.errorNumber = ScenarioReadResult::Interrupted;
        result.errorReason = QStringLiteral("Reading the scenario was interrupted.");
        return result;
    }
    return parseScenarioText(bytes);
}

} // namespace qm
