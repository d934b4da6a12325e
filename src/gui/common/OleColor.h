#pragma once

#include <QColor>

namespace qm {

// Colours as the settings store keeps them: a 32-bit value 0x00BBGGRR (red in the lowest
// byte); a negative value 0x80000000 | n names system colour n (15, the button face, is
// -2147483633), taken from the application palette.
QColor oleColorToQColor(qint64 value);

// The 0x00BBGGRR value of a colour.
long qColorToOleColor(const QColor &color);

// The edition's back colour (backColor); invalid when the profile leaves the design colours.
QColor profileBackColor();

} // namespace qm
