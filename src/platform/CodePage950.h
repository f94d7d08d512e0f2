#pragma once

#include "Text.h"

#include <optional>
#include <string>

// Code page 950 (Traditional Chinese, Big5) exactly as Windows maps it both ways, whatever this
// system's own code page: the euro sign, the seven characters and the box drawing at F9D6 to F9FE,
// and the user-defined areas as private use characters.

// The text of `bytes`. A byte or pair that has no character gives U+FFFD; `valid`, where given,
// tells whether every byte had one.
Text decodeCodePage950(std::string_view bytes, bool* valid = nullptr);

// The bytes of `text`, or nothing when a character has no code of its own (Windows' look-alike
// "best fit" codes count as none).
std::optional<std::string> encodeCodePage950(TextView text);
