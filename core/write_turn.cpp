#include "core/write_turn.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include "core/win32_path.h"

#include <windows.h>

#include <string>
#endif

namespace {

struct Turns {
    std::mutex mutex;
    std::condition_variable given;
    std::vector<std::filesystem::path> held;
    WriteTurn::Moment landings = 0;
    // The moment of the last landing on each file that has had one.
    std::map<std::filesystem::path, WriteTurn::Moment> lastLanding;
};

// Never destroyed: a writer abandoned at exit may still give its turn back after the statics go.
Turns& turns() {
    static Turns* const all = new Turns;
    return *all;
}

#ifdef _WIN32

// The name the system gives a folder itself, whatever way it was reached (a "\\?\" prefix or not,
// short names, links, letter case); empty where it cannot be opened.
std::wstring folderName(const std::filesystem::path& folder) {
    const Handle handle = openToQuery(folder);
    return handle.valid() ? finalPathOf(handle.get()) : std::wstring();
}

#endif

// One name for one file however it is reached: links followed as far as they lead.
std::filesystem::path fileOf(const std::filesystem::path& path) {
    std::error_code error;
#ifdef _WIN32
    // The file's folder as the system names it, and the file's name, in one letter case: Windows
    // names match without regard to case.
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    std::wstring folder = error ? std::wstring() : folderName(absolute.parent_path());
    if (!folder.empty()) {
        std::wstring file = folder + L'\\' + absolute.filename().wstring();
        CharLowerBuffW(file.data(), static_cast<DWORD>(file.size()));
        return file;
    }
#endif
    std::filesystem::path file = std::filesystem::weakly_canonical(path, error);
    if (error) file = std::filesystem::absolute(path, error).lexically_normal();
    return error ? path.lexically_normal() : file;
}

} // namespace

WriteTurn::WriteTurn(const std::filesystem::path& path) : file_(fileOf(path)) {
    Turns& all = turns();
    std::unique_lock lock(all.mutex);
    all.given.wait(lock,
                   [&] { return std::find(all.held.begin(), all.held.end(), file_) == all.held.end(); });
    all.held.push_back(file_);
}

WriteTurn::~WriteTurn() {
    Turns& all = turns();
    {
        const std::lock_guard lock(all.mutex);
        all.held.erase(std::find(all.held.begin(), all.held.end(), file_));
    }
    all.given.notify_all();
}

WriteTurn::Moment WriteTurn::now() {
    Turns& all = turns();
    const std::lock_guard lock(all.mutex);
    return all.landings;
}

void WriteTurn::landed() const {
    Turns& all = turns();
    const std::lock_guard lock(all.mutex);
    all.lastLanding[file_] = ++all.landings;
}

bool WriteTurn::landedSince(Moment noted) const {
    Turns& all = turns();
    const std::lock_guard lock(all.mutex);
    const auto found = all.lastLanding.find(file_);
    return found != all.lastLanding.end() && found->second > noted;
}
