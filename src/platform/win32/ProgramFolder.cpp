#include "ProgramFolder.h"

#include <windows.h>

#include <string>

namespace {

Text& overriddenFolder()
{
    static Text folder;
    return folder;
}

bool isSeparator(char16_t c)
{
    return c == u'\\' || c == u'/';
}

Text withSeparator(Text folder)
{
    if (folder.empty() || !isSeparator(folder.back()))
        folder += u'\\';
    return folder;
}

// The full path of the running executable, cut after its last "\" or ":". Texts are UTF-16, so
// no byte of a double-byte character can pass for a separator.
Text executableFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0)
            return Text(u".\\");
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t cut = path.find_last_of(L"\\:");
    if (cut == std::wstring::npos)
        return Text(u".\\");
    return Text(reinterpret_cast<const char16_t*>(path.data()), cut + 1);
}

} // namespace

// Windows runs a program from any medium as it is: the folder is always the executable's own.
Text mediumFolderBehind(TextView folder)
{
    return withSeparator(Text(folder));
}

Text programFolder()
{
    if (!overriddenFolder().empty())
        return overriddenFolder();
    static const Text real = executableFolder();
    return real;
}

void setProgramFolder(TextView folder)
{
    overriddenFolder() = folder.empty() ? Text() : withSeparator(Text(folder));
}
