#include "core/write_turn.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <system_error>
#include <vector>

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

// One name for one file however it is reached: links followed as far as they lead.
std::filesystem::path fileOf(const std::filesystem::path& path) {
    std::error_code error;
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
