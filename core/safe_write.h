#pragma once

#include <filesystem>
#include <string_view>

// Replaces the file at path with bytes so that a failure leaves the earlier file as it was.
// The bytes go to a temporary file in the same folder that then takes the target's place in one
// step; a symbolic link is followed to its file, and the file's permissions are kept. In a sticky
// folder that anyone may write, only a link of the user's own or of the folder's owner is followed:
// a save through another's link there fails and leaves the link and its file alone. A target
// without any write permission bit is read-only, also for an administrator. Where the folder allows
// no new file but the file may be written, the file is written in place.
bool replaceFileSafely(const std::filesystem::path& path, std::string_view bytes);
