// A Windows program that answers settings-file questions with Windows' own profile functions, for
// the differential test of the launcher's settings layer. Built with mingw-w64 and run under Wine.
//
//   profile_probe.exe COMMANDS RESULTS FOLDER
//
// COMMANDS holds one command a line, every argument in hexadecimal (bytes for files, UTF-16 code
// units for texts):
//   FILE <name> <bytes>                  write the file FOLDER\<name> with these bytes
//   READ <name> <section> <key>          GetPrivateProfileStringW: "R <value>" or "R -" (missing)
//   WRITE <name> <section> <key> <value> WritePrivateProfileStringW: "W 1" or "W 0"
//   DUMP <name>                          "D <bytes>" of the file as it is now
// RESULTS receives one line for each READ, WRITE and DUMP, in order.

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string hexOf(const void* data, size_t size)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

std::string bytesOf(const std::string& hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

std::wstring textOf(const std::string& hex)
{
    const std::string bytes = bytesOf(hex);
    std::wstring out;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        out += wchar_t(static_cast<unsigned char>(bytes[i]) |
                       static_cast<unsigned char>(bytes[i + 1]) << 8);
    return out;
}

std::string unitsHex(const std::wstring& text)
{
    std::string bytes;
    for (wchar_t c : text) {
        bytes += char(c & 0xFF);
        bytes += char((c >> 8) & 0xFF);
    }
    return hexOf(bytes.data(), bytes.size());
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 4)
        return 2;
    std::ifstream commands(argv[1]);
    std::ofstream results(argv[2], std::ios::binary);
    const std::wstring folder = argv[3];
    const std::wstring missing = L"\x01<missing>\x01";
    std::string line;
    while (std::getline(commands, line)) {
        std::istringstream fields(line);
        std::string verb, name, a, b, c;
        fields >> verb >> name >> a >> b >> c;
        const std::wstring path = folder + L"\\" + textOf(name);
        if (verb == "FILE") {
            const std::string bytes = bytesOf(a);
            HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
            DWORD written = 0;
            if (!bytes.empty())
                WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
            CloseHandle(file);
        } else if (verb == "READ") {
            static wchar_t buffer[65536];
            const DWORD length = GetPrivateProfileStringW(
                textOf(a).c_str(), textOf(b).c_str(), missing.c_str(), buffer, 65536, path.c_str());
            const std::wstring value(buffer, length);
            results << "R " << (value == missing ? std::string("-") : "=" + unitsHex(value))
                    << "\n";
        } else if (verb == "WRITE") {
            const BOOL ok = WritePrivateProfileStringW(textOf(a).c_str(), textOf(b).c_str(),
                                                       textOf(c).c_str(), path.c_str());
            results << "W " << (ok ? 1 : 0) << "\n";
        } else if (verb == "DUMP") {
            std::ifstream file(path.c_str(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(file)), {});
            results << "D =" << hexOf(bytes.data(), bytes.size()) << "\n";
        }
    }
    // Windows caches a profile file; the flush makes every write reach its file.
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, nullptr);
    return 0;
}
