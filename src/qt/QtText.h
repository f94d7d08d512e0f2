#pragma once

#include "Text.h"

#include <QString>

// The core's UTF-16 texts and Qt's: the same code units, copied across.
inline QString toQString(TextView text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

inline Text toText(const QString& text)
{
    return Text(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()));
}
