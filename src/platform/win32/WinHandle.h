#pragma once

#include "UniqueHandle.h"
#include "WideText.h"

#include <windows.h>

// Kernel handles (file, mutex, search) of the platform layer, each closed on every path the way
// the API that made it asks.

struct FileHandleTraits
{
    using Handle = HANDLE;
    static HANDLE none() { return INVALID_HANDLE_VALUE; }
    static bool close(HANDLE handle) { return ::CloseHandle(handle) != 0; }
};
struct ObjectHandleTraits
{
    using Handle = HANDLE;
    static HANDLE none() { return nullptr; }
    static bool close(HANDLE handle) { return ::CloseHandle(handle) != 0; }
};
struct FindHandleTraits
{
    using Handle = HANDLE;
    static HANDLE none() { return INVALID_HANDLE_VALUE; }
    static bool close(HANDLE handle) { return ::FindClose(handle) != 0; }
};

using FileHandle = UniqueHandle<FileHandleTraits>;
using ObjectHandle = UniqueHandle<ObjectHandleTraits>;
using FindHandle = UniqueHandle<FindHandleTraits>;
