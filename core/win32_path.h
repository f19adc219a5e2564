#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Win32 takes a plain path of fewer than MAX_PATH (260) characters only, unless the program and the
// system both allow long paths; a path in the "\\?\" form ("\\?\UNC\server\share\..." for a network
// one) may be some 32767 characters long. The system takes that form as it is: no "." or ".." part
// resolved, "/" no separator, trailing dots and spaces kept, "NUL" and "CON" plain names. So a path
// is first made absolute and normalised as Win32 itself would make it, and takes that form only where
// it needs it: from 248 characters on, as given or once absolute (248 is the system's shortest limit,
// a folder's). A shorter path goes to the system exactly as it was given and keeps every meaning it
// has there, a device name in any folder included.

// The form of path that a Win32 file call is given, after the rules of Windows paths on whatever
// platform this runs: a relative path is taken from currentDirectory ("\dir" from its root, "D:dir" from
// it when it is on D:, else from "D:\"). A path in a device form ("\\?\", "\\.\", "\??\"), one whose
// last part names a device (NUL, CON, COM1, ...) and one that names no drive or share stay as they are.
std::wstring win32PathForm(std::wstring_view path, std::wstring_view currentDirectory);

// A path in the "\\?\" form in its usual one ("\\?\C:\dir" as "C:\dir", "\\?\UNC\server\share" as
// "\\server\share"), as paths are spelled everywhere else; any other path as it is.
std::wstring usualPathForm(std::wstring_view path);

#ifdef _WIN32
// The same from the process's current directory: every Win32 file call in core/ takes its path
// through this.
std::wstring win32Path(const std::filesystem::path& path);

// A Win32 file handle (a HANDLE) that closes itself; invalid when the call that made it failed.
class Handle {
  public:
    Handle() = default;
    explicit Handle(void* handle) : handle_(handle) {}
    ~Handle();
    Handle(Handle&& other) noexcept;
    Handle& operator=(Handle&& other) noexcept;

    void* get() const { return handle_; }
    bool valid() const;
    // Closes it now; false when the system reports a failure, where a write it could not finish
    // shows on some file systems.
    bool close();

  private:
    void* handle_ = invalid();
    static void* invalid();
};

// Opens the file or folder at path, links followed, only to ask about it: no access to its content
// and every sharing mode, so it stands in no other program's way.
Handle openToQuery(const std::filesystem::path& path);
// The name the system gives the file or folder open as handle, in its "\\?\" form; empty where it
// gives none.
std::wstring finalPathOf(void* handle);
#endif
