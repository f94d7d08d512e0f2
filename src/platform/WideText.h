#pragma once

#include <string>

// A text of the launcher as Windows' W functions take it, and back: both are UTF-16, only the
// character type differs (wchar_t is 16 bits wide on Windows, where alone these are used).
inline const wchar_t* wide(const std::u16string& text)
{
    static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 wide characters only");
    return reinterpret_cast<const wchar_t*>(text.c_str());
}
inline std::u16string fromWide(const wchar_t* text, std::size_t length)
{
    static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 wide characters only");
    return std::u16string(reinterpret_cast<const char16_t*>(text), length);
}
inline std::u16string fromWide(const std::wstring& text)
{
    return fromWide(text.data(), text.size());
}
