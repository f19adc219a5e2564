#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// A drive: on Linux a mounted volume holding a real file system. Its root ends in the separator.
struct Volume {
    std::string root;
    std::string label;

    friend bool operator==(const Volume&, const Volume&) = default;
};

std::vector<Volume> listVolumes();

#ifndef _WIN32
// The drives of a process of `user` whose /proc/self/mountinfo reads `mountInfo`: its volumes that
// are folders, and always "/", which every process has even where it is no mount of its own (a
// chroot) or where /proc is not mounted at all.
std::vector<Volume> listVolumes(std::string_view mountInfo,
                                const std::map<std::string, std::string>& labelsByDevice,
                                std::string_view user);
#endif

// The volumes named by the text of /proc/self/mountinfo: real file systems only, in order of their
// roots, each root once (a later mount over the same place wins). The system's runtime folders
// (/run and the like) are left out, but for the removable media that udisks mounts for `user` in
// /run/media/<user>/ (others put them in /media/, which is listed like any folder). Labels are looked
// up by the mount's device number, "major:minor".
std::vector<Volume> volumesFromMountInfo(std::string_view text,
                                         const std::map<std::string, std::string>& labelsByDevice = {},
                                         std::string_view user = {});

// The volume whose root is the longest that holds the path, or npos.
std::size_t volumeHolding(const std::vector<Volume>& volumes, std::string_view path);
