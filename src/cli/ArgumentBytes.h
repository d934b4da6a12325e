#pragma once

#include <QByteArray>
#include <QString>

namespace qm::cli {

// Arguments arrive as bytes. A name whose bytes are not UTF-8 cannot be held in a QString
// without losing them, so such names are found here and refused with a readable form.

bool isValidUtf8(const QByteArray &bytes);

// The bytes as text for a message: valid UTF-8 as it is, every other byte as \xNN.
QString shownBytes(const QByteArray &bytes);

// Why such a name is refused, for a line "<shown name>: <this text>".
QString undecodableNameText();

} // namespace qm::cli
