#pragma once

#include <utility>

// A handle of the system (a file, a mutex, a search, a region, a bitmap, a font) owned by one
// object and released on every path. `Traits` names the handle's type, the value the API that
// made it uses for "none" (INVALID_HANDLE_VALUE for files and searches, null for the rest) and
// how it is released (CloseHandle, FindClose, DeleteObject); it reports whether that succeeded.
template <typename Traits> class UniqueHandle
{
public:
    using Handle = typename Traits::Handle;

    UniqueHandle() = default;
    explicit UniqueHandle(Handle handle) : value(handle) {}
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : value(std::exchange(other.value, Traits::none()))
    {
    }
    UniqueHandle& operator=(UniqueHandle&& other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.value, Traits::none()));
        return *this;
    }
    ~UniqueHandle() { reset(); }

    Handle get() const { return value; }
    explicit operator bool() const { return value != Traits::none(); }
    // Gives the handle away, to an owner that takes it over (SetWindowRgn, say).
    Handle release() { return std::exchange(value, Traits::none()); }
    // Releases the handle held, if any, and holds `handle` instead.
    void reset(Handle handle = Traits::none())
    {
        if (value != Traits::none())
            Traits::close(value);
        value = handle;
    }
    // Releases now and reports whether the release itself succeeded (a file's last buffered
    // bytes are written then).
    bool close()
    {
        const bool ok = value == Traits::none() || Traits::close(value);
        value = Traits::none();
        return ok;
    }

private:
    Handle value = Traits::none();
};
