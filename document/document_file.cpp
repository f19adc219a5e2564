#include "document/document_file.h"

#include "document/ansi_codepage.h"
#include "document/safe_write.h"

#include <algorithm>
#include <new>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Grows bytes until the file's end; fails past the size limit, since the file may grow while it is
// read or report no size at all.
template <class ReadSome> bool readToEnd(std::string& bytes, std::size_t expected, ReadSome readSome) {
    constexpr auto limit = static_cast<std::size_t>(maxDocumentFileBytes);
    // One byte more than the file holds, so the end shows without growing the buffer.
    bytes.resize(std::min(expected, limit) + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used > limit) return false;
            bytes.resize(std::min(used * 2 + 4096, limit + 1));
        }
        const long got = readSome(bytes.data() + used, bytes.size() - used);
        if (got < 0) return false;
        if (got == 0) break;
        used += static_cast<std::size_t>(got);
    }
    if (used > limit) return false;
    bytes.resize(used);
    return true;
}

#ifdef _WIN32

std::optional<std::string> readRegularFile(const std::filesystem::path& path) {
    const std::wstring& name = path.native();
    if (name.empty() || name.find(L'\0') != std::wstring::npos) return std::nullopt;
    const HANDLE file =
        CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::optional<std::string> result;
    BY_HANDLE_FILE_INFORMATION info;
    LARGE_INTEGER size;
    // Consoles, pipes and devices are not document files.
    if (GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
        !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && GetFileSizeEx(file, &size) &&
        size.QuadPart >= 0 && static_cast<std::uintmax_t>(size.QuadPart) <= maxDocumentFileBytes) {
        std::string bytes;
        const bool read =
            readToEnd(bytes, static_cast<std::size_t>(size.QuadPart), [&](char* to, std::size_t room) {
                DWORD got = 0;
                const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(room, 1u << 30));
                return ReadFile(file, to, ask, &got, nullptr) ? static_cast<long>(got) : -1L;
            });
        if (read) result = std::move(bytes);
    }
    CloseHandle(file);
    return result;
}

#else

std::optional<std::string> readRegularFile(const std::filesystem::path& path) {
    const std::string& name = path.native();
    // open() would stop at a NUL and read some other file.
    if (name.empty() || name.find('\0') != std::string::npos) return std::nullopt;
    // Non-blocking, so opening a FIFO without a writer returns at once and fstat can refuse it.
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> result;
    struct stat info;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
        static_cast<std::uintmax_t>(info.st_size) <= maxDocumentFileBytes) {
        std::string bytes;
        const bool read =
            readToEnd(bytes, static_cast<std::size_t>(info.st_size), [&](char* to, std::size_t room) {
                for (;;) {
                    const ssize_t got = ::read(fd, to, std::min<std::size_t>(room, 1u << 30));
                    if (got >= 0 || errno != EINTR) return static_cast<long>(got);
                }
            });
        if (read) result = std::move(bytes);
    }
    ::close(fd);
    return result;
}

#endif

} // namespace

std::optional<std::u16string> readDocumentFile(const std::filesystem::path& path) {
    try {
        const std::optional<std::string> bytes = readRegularFile(path);
        if (!bytes) return std::nullopt;
        return documentFileText(*bytes);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::u16string documentFileText(std::string_view bytes) {
    const AnsiReader reader;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    // Every byte gives at most one unit except a CR alone, which gives two; the closing CR LF
    // takes two more. So the text needs growing only at a CR alone.
    std::u16string text(bytes.size() + 2, u'\0');
    char16_t* out = text.data();
    bool lineEnded = true;
    while (p < end) {
        if (*p == '\r') {
            ++p;
            if (p < end && *p == '\n') {
                ++p;
            } else if (static_cast<std::size_t>(text.data() + text.size() - out) <
                       static_cast<std::size_t>(end - p) + 4) {
                const std::size_t used = static_cast<std::size_t>(out - text.data());
                text.resize(text.size() + text.size() / 2 + 4);
                out = text.data() + used;
            }
            *out++ = u'\r';
            *out++ = u'\n';
            lineEnded = true;
        } else {
            p = reader.read(p, end, *out++);
            lineEnded = false;
        }
    }
    // The last line gets its CR LF even when the file ends without one.
    if (!lineEnded) {
        *out++ = u'\r';
        *out++ = u'\n';
    }
    text.resize(static_cast<std::size_t>(out - text.data()));
    return text;
}

std::string documentFileBytes(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size() * 2 + 2);
    appendAnsi(bytes, text);
    bytes += "\r\n";
    return bytes;
}

bool writeDocumentFile(const std::filesystem::path& path, std::u16string_view text) {
    try {
        return replaceFileSafely(path, documentFileBytes(text));
    } catch (const std::bad_alloc&) {
        return false;
    }
}
