#include "browser/volumes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

// Where GoogleTest looks for it: beside Volume.
void PrintTo(const Volume& v, std::ostream* os) {
    *os << '{' << v.root << ", " << v.label << '}';
}

namespace {

std::string fixture(const char* name) {
    std::ifstream file(std::string(NUPEKA_FIXTURES) + "/browser/" + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(VolumesFromMountInfo, KeepsRealFileSystemsWithDecodedRootsAndLabels) {
    const std::map<std::string, std::string> labels{
        {"8:17", "USB STICK"}, {"8:49", "old"}, {"8:65", "新しい"}};
    const std::vector<Volume> expected{
        {"/", ""},
        {"/home/", ""},
        {"/media/user/My Disk/", "USB STICK"},
        {"/mnt/data/", "新しい"},
        {"/mnt/tab\tand\\slash/", ""},
        {"/srv/share/", ""},
        {"/tmp/", ""},
    };
    EXPECT_EQ(volumesFromMountInfo(fixture("mountinfo.txt"), labels), expected);
}

TEST(VolumesFromMountInfo, IgnoresBrokenText) {
    EXPECT_TRUE(volumesFromMountInfo("").empty());
    EXPECT_TRUE(volumesFromMountInfo("1 2 3:4 / /a rw\n").empty());
    EXPECT_TRUE(volumesFromMountInfo("1 2 3:4 / /a rw - \n").empty());
    EXPECT_TRUE(volumesFromMountInfo("1 2 3:4 / relative rw - ext4 /dev/x rw\n").empty());
    EXPECT_EQ(volumesFromMountInfo("1 2 3:4 / /a\\04 rw - ext4 /dev/x rw"),
              (std::vector<Volume>{{"/a\\04/", ""}}));
}

TEST(ListVolumes, ListsTheRootAndNoSystemPlaces) {
    const std::vector<Volume> volumes = listVolumes();
    ASSERT_FALSE(volumes.empty());
    EXPECT_EQ(volumes.front().root, "/");
    for (const Volume& v : volumes) {
        EXPECT_EQ(v.root.back(), '/') << v.root;
        for (const char* system : {"/proc/", "/sys/", "/dev/", "/run/"})
            EXPECT_FALSE(v.root.starts_with(system)) << v.root;
    }
}

TEST(VolumeHolding, PicksTheLongestRootThatHoldsThePath) {
    const std::vector<Volume> volumes{{"/", ""}, {"/home/", ""}, {"/home/user/usb/", ""}, {"/homework/", ""}};
    const struct {
        const char* path;
        std::size_t expected;
    } cases[] = {
        {"/", 0},
        {"/etc", 0},
        {"/home", 1},
        {"/home/", 1},
        {"/home/user", 1},
        {"/home/user/usb", 2},
        {"/home/user/usb/a/b", 2},
        {"/home/user/usbx", 1},
        {"/homework/x", 3},
        {"/homeless", 0},
        {"relative", std::string::npos},
        {"", std::string::npos},
    };
    for (const auto& c : cases)
        EXPECT_EQ(volumeHolding(volumes, c.path), c.expected) << c.path;
    EXPECT_EQ(volumeHolding({}, "/"), std::string::npos);
}

} // namespace
