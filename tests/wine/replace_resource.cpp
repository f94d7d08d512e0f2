// Replaces one resource of a copy of a Windows program with the bytes of a file, for tests of what
// the program does with a damaged resource. Keeps the resource's language.
//
//   replace_resource.exe <program.exe> <type number> <resource number> <file>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 5)
        return 2;
    const auto type = MAKEINTRESOURCEW(std::wcstol(argv[2], nullptr, 10));
    const auto name = MAKEINTRESOURCEW(std::wcstol(argv[3], nullptr, 10));
    WORD language = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
    if (const HMODULE program = ::LoadLibraryExW(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
        ::EnumResourceLanguagesW(
            program, type, name,
            [](HMODULE, LPCWSTR, LPCWSTR, WORD found, LONG_PTR result) {
                *reinterpret_cast<WORD*>(result) = found;
                return FALSE;
            },
            reinterpret_cast<LONG_PTR>(&language));
        ::FreeLibrary(program);
    }
    std::ifstream in(argv[4], std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    const HANDLE update = ::BeginUpdateResourceW(argv[1], FALSE);
    if (!update)
        return 1;
    if (!::UpdateResourceW(update, type, name, language, const_cast<char*>(bytes.data()),
                           DWORD(bytes.size())))
        return 1;
    return ::EndUpdateResourceW(update, FALSE) ? 0 : 1;
}
