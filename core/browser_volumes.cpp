#include "core/browser_volumes.h"

#include <algorithm>
#include <iterator>

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
bool sameChar(char a, char b) {
    const auto plain = [](char c) {
        return c == '/' ? '\\' : c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    };
    return plain(a) == plain(b);
}
#else
bool sameChar(char a, char b) {
    return a == b;
}
#endif

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), sameChar);
}

// Mount paths in mountinfo write space, tab, newline and backslash as a backslash and three octal
// digits.
std::string unescapeOctal(std::string_view field) {
    const auto octal = [](char c) { return c >= '0' && c <= '7'; };
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && octal(field[i + 1]) && octal(field[i + 2]) &&
            octal(field[i + 3])) {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                     (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        const std::size_t end = std::min(line.find(' ', i), line.size());
        if (end > i) out.push_back(line.substr(i, end - i));
        i = end + 1;
    }
    return out;
}

bool within(std::string_view path, std::string_view folder) {
    return path == folder || (path.starts_with(folder) && path[folder.size()] == '/');
}

// A medium that udisks mounted for the user: a mount inside /run/media/<user>/, never that folder.
bool isUsersRemovableMedium(std::string_view mountPoint, std::string_view user) {
    if (user.empty() || user.find('/') != std::string_view::npos) return false;
    const std::string folder = "/run/media/" + std::string(user) + '/';
    return mountPoint.size() > folder.size() && mountPoint.starts_with(folder);
}

// Kernel interfaces and the system's runtime folders, not places that hold files of the user.
bool isPseudo(std::string_view type, std::string_view mountPoint, std::string_view user) {
    static constexpr std::string_view pseudoTypes[] = {
        "proc",      "sysfs",   "cgroup",          "cgroup2",     "devpts",     "devtmpfs", "mqueue",
        "debugfs",   "tracefs", "securityfs",      "pstore",      "bpf",        "configfs", "fusectl",
        "hugetlbfs", "autofs",  "binfmt_misc",     "efivarfs",    "rpc_pipefs", "nsfs",     "selinuxfs",
        "nfsd",      "ramfs",   "fuse.gvfsd-fuse", "fuse.portal",
    };
    if (std::find(std::begin(pseudoTypes), std::end(pseudoTypes), type) != std::end(pseudoTypes)) return true;
    if (isUsersRemovableMedium(mountPoint, user)) return false;
    for (std::string_view system : {"/proc", "/sys", "/dev", "/run"})
        if (within(mountPoint, system)) return true;
    return false;
}

} // namespace

std::vector<Volume> volumesFromMountInfo(std::string_view text,
                                         const std::map<std::string, std::string>& labelsByDevice,
                                         std::string_view user) {
    std::map<std::string, std::string> labelByRoot;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::vector<std::string_view> f = splitFields(text.substr(start, end - start));
        start = end + 1;
        // id parent major:minor root mount-point options [optional fields] - type source super-options
        if (f.size() < 8) continue;
        const auto dash = std::find(f.begin() + 6, f.end(), std::string_view("-"));
        if (dash == f.end() || dash + 1 == f.end()) continue;
        std::string root = unescapeOctal(f[4]);
        if (root.empty() || root.front() != '/' || isPseudo(dash[1], root, user)) continue;
        if (root.back() != '/') root += '/';
        const auto label = labelsByDevice.find(std::string(f[2]));
        labelByRoot[root] = label != labelsByDevice.end() ? label->second : std::string();
    }
    std::vector<Volume> volumes;
    for (auto& [root, label] : labelByRoot)
        volumes.push_back({root, label});
    return volumes;
}

std::size_t volumeHolding(const std::vector<Volume>& volumes, std::string_view path) {
    std::size_t best = std::string::npos;
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        const std::string_view root = volumes[i].root;
        // A volume's root is held with its separator; the path of the folder itself comes without.
        const bool holds = startsWith(path, root) ||
                           (!path.empty() && path.size() + 1 == root.size() && startsWith(root, path));
        if (holds && (best == std::string::npos || root.size() > volumes[best].root.size())) best = i;
    }
    return best;
}

#ifdef _WIN32

std::vector<Volume> listVolumes() {
    // A removable drive without its medium or a network drive that is gone must not stop the list
    // with the system's box that asks for a disk: such a drive fails at once and is listed without a
    // label.
    DWORD earlierMode = 0;
    const bool quiet = SetThreadErrorMode(GetThreadErrorMode() | SEM_FAILCRITICALERRORS, &earlierMode) != 0;
    std::vector<Volume> volumes;
    const DWORD drives = GetLogicalDrives();
    for (int letter = 0; letter < 26; ++letter) {
        if (!(drives & (1u << letter))) continue;
        const wchar_t root[] = {static_cast<wchar_t>(L'A' + letter), L':', L'\\', L'\0'};
        // A drive without a medium has no label, and is listed all the same.
        wchar_t name[MAX_PATH + 1] = L"";
        std::string label;
        if (GetVolumeInformationW(root, name, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0)) {
            const int size = WideCharToMultiByte(CP_UTF8, 0, name, -1, nullptr, 0, nullptr, nullptr);
            if (size > 1) {
                label.resize(static_cast<std::size_t>(size - 1));
                WideCharToMultiByte(CP_UTF8, 0, name, -1, label.data(), size, nullptr, nullptr);
            }
        }
        volumes.push_back({std::string{static_cast<char>('A' + letter), ':', '\\'}, label});
    }
    if (quiet) SetThreadErrorMode(earlierMode, nullptr);
    return volumes;
}

#else

namespace {

// udev names the links in /dev/disk/by-label with \xHH for characters that do not belong in a name.
std::string unescapeHex(std::string_view name) {
    const auto hex = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    };
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name.substr(i, 2) == "\\x" && i + 3 < name.size() && hex(name[i + 2]) >= 0 &&
            hex(name[i + 3]) >= 0) {
            out += static_cast<char>(hex(name[i + 2]) * 16 + hex(name[i + 3]));
            i += 3;
        } else {
            out += name[i];
        }
    }
    return out;
}

std::map<std::string, std::string> labelsByDevice() {
    std::map<std::string, std::string> labels;
    const char* folder = "/dev/disk/by-label";
    DIR* dir = opendir(folder);
    if (!dir) return labels;
    while (const dirent* entry = readdir(dir)) {
        struct stat device;
        if (entry->d_name[0] == '.' || fstatat(dirfd(dir), entry->d_name, &device, 0) != 0 ||
            !S_ISBLK(device.st_mode))
            continue;
        labels[std::to_string(major(device.st_rdev)) + ':' + std::to_string(minor(device.st_rdev))] =
            unescapeHex(entry->d_name);
    }
    closedir(dir);
    return labels;
}

// The name of the user the process runs as, or nothing where the system knows none.
std::string userName() {
    const passwd* entry = getpwuid(geteuid());
    return entry && entry->pw_name ? std::string(entry->pw_name) : std::string();
}

} // namespace

std::vector<Volume> listVolumes(std::string_view mountInfo,
                                const std::map<std::string, std::string>& labelsByDevice,
                                std::string_view user) {
    std::vector<Volume> volumes = volumesFromMountInfo(mountInfo, labelsByDevice, user);
    // Containers bind single files (/etc/hosts and the like) as mounts of their own. A root that
    // cannot be looked at stays: choosing it is how the user learns that it cannot be read.
    std::erase_if(volumes, [](const Volume& volume) {
        const std::string place =
            volume.root.size() > 1 ? volume.root.substr(0, volume.root.size() - 1) : volume.root;
        struct stat status;
        return stat(place.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
    });
    // The roots are in order, so "/" comes first when it is there.
    if (volumes.empty() || volumes.front().root != "/") volumes.insert(volumes.begin(), {"/", ""});
    return volumes;
}

std::vector<Volume> listVolumes() {
    std::ifstream file("/proc/self/mountinfo");
    std::stringstream text;
    text << file.rdbuf();
    const std::string mountInfo = text.str();
    // Asking the system for the user's name costs a start-up more than the whole list: only where
    // udisks has mounted something.
    return listVolumes(mountInfo, labelsByDevice(),
                       mountInfo.find(" /run/media/") != std::string::npos ? userName() : std::string());
}

#endif
