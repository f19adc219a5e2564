#include "core/win32_path.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

constexpr std::size_t longFrom = 248;

bool isSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

wchar_t upper(wchar_t c) {
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

bool hasDrive(std::wstring_view path) {
    return path.size() >= 2 && upper(path[0]) >= L'A' && upper(path[0]) <= L'Z' && path[1] == L':';
}

bool isDriveAbsolute(std::wstring_view path) {
    return hasDrive(path) && path.size() >= 3 && isSeparator(path[2]);
}

bool isNetwork(std::wstring_view path) {
    return path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]);
}

// "\\?\", "\\.\" and "\??\" (the system's own name space): the system takes these as they are.
bool isDeviceForm(std::wstring_view path) {
    return path.size() >= 4 && isSeparator(path[0]) && isSeparator(path[3]) &&
           ((isSeparator(path[1]) && (path[2] == L'?' || path[2] == L'.')) ||
            (path[1] == L'?' && path[2] == L'?'));
}

// The names Win32 takes for a device in any folder, also with an extension or trailing blanks.
bool namesDevice(std::wstring_view name) {
    name = name.substr(0, name.find_first_of(L".:"));
    while (!name.empty() && name.back() == L' ')
        name.remove_suffix(1);
    std::wstring word;
    for (const wchar_t c : name)
        word += upper(c);
    static constexpr std::array<std::wstring_view, 6> devices{L"CON", L"PRN",    L"AUX",
                                                              L"NUL", L"CONIN$", L"CONOUT$"};
    if (std::find(devices.begin(), devices.end(), word) != devices.end()) return true;
    return word.size() == 4 && (word.starts_with(L"COM") || word.starts_with(L"LPT")) && word[3] >= L'1' &&
           word[3] <= L'9';
}

// An absolute path's root ("C:\", "\\server\share\") and what follows it.
struct RootAndRest {
    std::wstring root;
    std::wstring_view rest;
};

std::optional<RootAndRest> split(std::wstring_view path) {
    if (isDriveAbsolute(path)) return RootAndRest{std::wstring(path.substr(0, 2)) + L'\\', path.substr(3)};
    if (!isNetwork(path)) return std::nullopt;
    const auto separatorFrom = [&](std::size_t at) {
        while (at < path.size() && !isSeparator(path[at]))
            ++at;
        return at;
    };
    const std::size_t serverEnd = separatorFrom(2);
    const std::size_t shareEnd = serverEnd < path.size() ? separatorFrom(serverEnd + 1) : serverEnd;
    if (serverEnd == 2 || shareEnd <= serverEnd + 1) return std::nullopt;
    return RootAndRest{L"\\\\" + std::wstring(path.substr(2, serverEnd - 2)) + L'\\' +
                           std::wstring(path.substr(serverEnd + 1, shareEnd - serverEnd - 1)) + L'\\',
                       path.substr(std::min(shareEnd + 1, path.size()))};
}

// The path joined to the current directory as Win32 joins them; nothing when neither names a root.
std::optional<std::wstring> joined(std::wstring_view path, std::wstring_view current) {
    if (isDriveAbsolute(path) || isNetwork(path)) return std::wstring(path);
    if (hasDrive(path)) {
        if (hasDrive(current) && upper(current[0]) == upper(path[0]))
            return std::wstring(current) + L'\\' + std::wstring(path.substr(2));
        return std::wstring(path.substr(0, 2)) + L'\\' + std::wstring(path.substr(2));
    }
    if (current.empty()) return std::nullopt;
    if (!path.empty() && isSeparator(path[0])) {
        const std::optional<RootAndRest> parts = split(current);
        if (!parts) return std::nullopt;
        return parts->root + std::wstring(path.substr(1));
    }
    return std::wstring(current) + L'\\' + std::wstring(path);
}

// Without "." and ".." parts (".." goes no higher than the root), runs of separators or "/", and
// trimmed as Win32 trims a path: a folder's name loses one trailing dot, the last name all its
// trailing dots and blanks.
std::optional<std::wstring> normalised(std::wstring_view path) {
    const std::optional<RootAndRest> parts = split(path);
    if (!parts) return std::nullopt;
    std::vector<std::wstring_view> kept;
    std::wstring_view rest = parts->rest;
    while (!rest.empty()) {
        std::size_t end = 0;
        while (end < rest.size() && !isSeparator(rest[end]))
            ++end;
        const std::wstring_view part = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (part == L"..") {
            if (!kept.empty()) kept.pop_back();
        } else if (!part.empty() && part != L".") {
            kept.push_back(part);
        }
    }
    bool endsInSeparator = !parts->rest.empty() && isSeparator(parts->rest.back());
    for (std::size_t i = 0; i + (endsInSeparator ? 0 : 1) < kept.size(); ++i)
        if (kept[i].ends_with(L'.')) kept[i].remove_suffix(1);
    if (!endsInSeparator && !kept.empty()) {
        std::wstring_view& last = kept.back();
        while (!last.empty() && (last.back() == L'.' || last.back() == L' '))
            last.remove_suffix(1);
        if (last.empty()) {
            kept.pop_back();
            endsInSeparator = true;
        }
    }
    std::wstring out = parts->root;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) out += L'\\';
        out += kept[i];
    }
    if (endsInSeparator && !kept.empty()) out += L'\\';
    return out;
}

std::wstring_view lastPart(std::wstring_view path) {
    std::size_t start = path.size();
    while (start > 0 && !isSeparator(path[start - 1]))
        --start;
    return path.substr(start);
}

} // namespace

std::wstring usualPathForm(std::wstring_view path) {
    constexpr std::wstring_view network = L"\\\\?\\UNC\\", local = L"\\\\?\\";
    if (path.starts_with(network)) return L"\\\\" + std::wstring(path.substr(network.size()));
    if (path.starts_with(local) && isDriveAbsolute(path.substr(local.size())))
        return std::wstring(path.substr(local.size()));
    return std::wstring(path);
}

std::wstring win32PathForm(std::wstring_view path, std::wstring_view currentDirectory) {
    const std::wstring given(path);
    if (path.empty() || isDeviceForm(path)) return given;
    const std::optional<std::wstring> whole = joined(path, usualPathForm(currentDirectory));
    const std::optional<std::wstring> full = whole ? normalised(*whole) : std::nullopt;
    if (!full || (full->size() < longFrom && path.size() < longFrom) || namesDevice(lastPart(*full)))
        return given;
    if (isNetwork(*full)) return L"\\\\?\\UNC\\" + full->substr(2);
    return L"\\\\?\\" + *full;
}

#ifdef _WIN32

namespace {

// The directory a relative path starts from. Win32 keeps a current directory for each drive in the
// hidden variables "=C:", "=D:" ...; the process's own is the one of its own drive.
std::wstring currentDirectoryFor(std::wstring_view path) {
    std::wstring current(MAX_PATH, L'\0');
    DWORD size = GetCurrentDirectoryW(static_cast<DWORD>(current.size()), current.data());
    // Too small a buffer: the size it needs, its terminating NUL counted.
    if (size >= current.size()) {
        current.resize(size);
        size = GetCurrentDirectoryW(static_cast<DWORD>(current.size()), current.data());
    }
    current.resize(size < current.size() ? size : 0);
    if (!hasDrive(path) || (hasDrive(current) && upper(current[0]) == upper(path[0]))) return current;
    const wchar_t name[] = {L'=', upper(path[0]), L':', L'\0'};
    wchar_t drive[MAX_PATH];
    size = GetEnvironmentVariableW(name, drive, MAX_PATH);
    return size > 0 && size < MAX_PATH ? std::wstring(drive, size) : std::wstring();
}

} // namespace

std::wstring win32Path(const std::filesystem::path& path) {
    const std::wstring& text = path.native();
    if (text.empty() || isDeviceForm(text) || isDriveAbsolute(text) || isNetwork(text))
        return win32PathForm(text, {});
    return win32PathForm(text, currentDirectoryFor(text));
}

void* Handle::invalid() {
    return INVALID_HANDLE_VALUE;
}

Handle::~Handle() {
    if (valid()) CloseHandle(handle_);
}

Handle::Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, invalid())) {}

Handle& Handle::operator=(Handle&& other) noexcept {
    if (this != &other) {
        if (valid()) CloseHandle(handle_);
        handle_ = std::exchange(other.handle_, invalid());
    }
    return *this;
}

bool Handle::valid() const {
    return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr;
}

bool Handle::close() {
    return CloseHandle(std::exchange(handle_, invalid())) != 0;
}

Handle openToQuery(const std::filesystem::path& path) {
    return Handle(CreateFileW(win32Path(path).c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

std::wstring finalPathOf(void* handle) {
    std::wstring name(MAX_PATH, L'\0');
    DWORD size = GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()), 0);
    if (size >= name.size()) {
        name.resize(size);
        size = GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()), 0);
    }
    if (size == 0 || size >= name.size()) return {};
    name.resize(size);
    return name;
}

#endif
