#pragma once

// Whether the suite runs under Wine, where what Wine does not do as Windows does is reported, not
// failed. Never on Linux.

#ifdef _WIN32
#include <windows.h>
#endif

inline bool underWine() {
#ifdef _WIN32
    static const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
#else
    return false;
#endif
}
