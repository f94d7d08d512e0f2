#pragma once

#include <windows.h>

#include <string>
#include <utility>

// A kernel handle (file, mutex, search) owned by one object and closed on every path. `Invalid`
// is the value the API that made it uses for "none": INVALID_HANDLE_VALUE for files and searches,
// null for mutexes.
template <typename Traits> class UniqueKernelHandle
{
public:
    UniqueKernelHandle() = default;
    explicit UniqueKernelHandle(HANDLE handle) : value(handle) {}
    UniqueKernelHandle(const UniqueKernelHandle&) = delete;
    UniqueKernelHandle& operator=(const UniqueKernelHandle&) = delete;
    UniqueKernelHandle(UniqueKernelHandle&& other) noexcept
        : value(std::exchange(other.value, Traits::none()))
    {
    }
    UniqueKernelHandle& operator=(UniqueKernelHandle&& other) noexcept
    {
        if (this != &other) {
            reset();
            value = std::exchange(other.value, Traits::none());
        }
        return *this;
    }
    ~UniqueKernelHandle() { reset(); }

    HANDLE get() const { return value; }
    explicit operator bool() const { return value != Traits::none(); }
    void reset()
    {
        if (value != Traits::none())
            Traits::close(value);
        value = Traits::none();
    }
    // Closes now and reports whether the close itself succeeded (a file's last buffered bytes
    // are written then).
    bool close()
    {
        const bool ok = value == Traits::none() || Traits::close(value);
        value = Traits::none();
        return ok;
    }

private:
    HANDLE value = Traits::none();
};

struct FileHandleTraits
{
    static HANDLE none() { return INVALID_HANDLE_VALUE; }
    static bool close(HANDLE handle) { return ::CloseHandle(handle) != 0; }
};
struct ObjectHandleTraits
{
    static HANDLE none() { return nullptr; }
    static bool close(HANDLE handle) { return ::CloseHandle(handle) != 0; }
};
struct FindHandleTraits
{
    static HANDLE none() { return INVALID_HANDLE_VALUE; }
    static bool close(HANDLE handle) { return ::FindClose(handle) != 0; }
};

using FileHandle = UniqueKernelHandle<FileHandleTraits>;
using ObjectHandle = UniqueKernelHandle<ObjectHandleTraits>;
using FindHandle = UniqueKernelHandle<FindHandleTraits>;

// A text of the core as the W functions take it: UTF-16 both, only the character type differs.
inline const wchar_t* wide(const std::u16string& text)
{
    return reinterpret_cast<const wchar_t*>(text.c_str());
}
inline std::u16string fromWide(const wchar_t* text, std::size_t length)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text), length);
}
inline std::u16string fromWide(const std::wstring& text)
{
    return fromWide(text.data(), text.size());
}
