#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Texts are UTF-16 throughout the core: the layout of a QString's and of a Windows wide string's
// characters, so both front ends hand them over without conversion rules of their own.
using Text = std::u16string;
using TextView = std::u16string_view;

// UTF-8 and UTF-16 both ways. A byte sequence that is no UTF-8 gives U+FFFD per bad byte; a lone
// surrogate gives U+FFFD in UTF-8.
Text textFromUtf8(std::string_view bytes);
std::string utf8FromText(TextView text);

// Whether `bytes` are valid UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// Whether two names are the same without regard to letter case, as Windows compares the names of
// sections and keys: ASCII, Latin-1, Greek, Cyrillic and full-width Latin letters fold.
bool sameTextIgnoringCase(TextView a, TextView b);

// `pattern` with "%1", "%2" ... replaced by the arguments, in one pass (an argument holding "%2"
// stays as it is).
Text formatText(TextView pattern, std::initializer_list<TextView> arguments);

// The decimal digits of `value`.
Text decimalText(std::int64_t value);
