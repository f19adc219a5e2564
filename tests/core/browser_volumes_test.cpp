#include "core/browser_volumes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#ifdef _WIN32
#include <cwctype>
#include <windows.h>
#endif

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

// udisks mounts removable media in /run/media/<user>/ on some systems and in /media/<user>/ on
// others: the user's own are drives wherever they are, another user's and the rest of /run are not.
TEST(VolumesFromMountInfo, ListsTheUsersRemovableMediaInRunMedia) {
    const std::map<std::string, std::string> labels{{"8:17", "USB STICK"}, {"8:33", "カメラ"}};
    const std::string mounts = "1 0 8:2 / / rw - ext4 /dev/sda2 rw\n"
                               "2 1 0:26 / /run rw - tmpfs tmpfs rw\n"
                               "3 2 0:27 / /run/user/1000 rw - tmpfs tmpfs rw\n"
                               "4 2 0:40 / /run/media/memo rw - tmpfs tmpfs rw\n"
                               "5 2 8:17 / /run/media/memo/USB\\040STICK rw - vfat /dev/sdb1 rw\n"
                               "6 2 8:33 / /run/media/memo/カメラ rw - exfat /dev/sdc1 rw\n"
                               "7 2 8:49 / /run/media/other/DISK rw - ext4 /dev/sdd1 rw\n"
                               "8 2 8:65 / /run/media/memox/DISK rw - ext4 /dev/sde1 rw\n"
                               "9 2 0:41 / /run/media/memo/proc rw - proc proc rw\n"
                               "10 1 8:81 / /media/memo/SD rw - vfat /dev/sdf1 rw\n"
                               "11 1 8:97 / /media/SHARED rw - vfat /dev/sdg1 rw\n";
    const struct {
        const char* user;
        std::vector<Volume> expected;
    } cases[] = {
        {"memo",
         {{"/", ""},
          {"/media/SHARED/", ""},
          {"/media/memo/SD/", ""},
          {"/run/media/memo/USB STICK/", "USB STICK"},
          {"/run/media/memo/カメラ/", "カメラ"}}},
        {"other",
         {{"/", ""}, {"/media/SHARED/", ""}, {"/media/memo/SD/", ""}, {"/run/media/other/DISK/", ""}}},
        {"", {{"/", ""}, {"/media/SHARED/", ""}, {"/media/memo/SD/", ""}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(volumesFromMountInfo(mounts, labels, c.user), c.expected) << c.user;
}

TEST(VolumesFromMountInfo, IgnoresBrokenText) {
    EXPECT_TRUE(volumesFromMountInfo("").empty());
    EXPECT_TRUE(volumesFromMountInfo("1 2 3:4 / /a rw\n").empty());
    EXPECT_TRUE(volumesFromMountInfo("1 2 3:4 / /a rw - \n").empty());
    EXPECT_TRUE(volumesFromMountInfo("1 2 3:4 / relative rw - ext4 /dev/x rw\n").empty());
    EXPECT_EQ(volumesFromMountInfo("1 2 3:4 / /a\\04 rw - ext4 /dev/x rw"),
              (std::vector<Volume>{{"/a\\04/", ""}}));
}

#ifdef _WIN32

TEST(ListVolumes, ListsEveryDriveByItsRootAndTheSystemDriveAmongThem) {
    wchar_t windows[MAX_PATH];
    ASSERT_GT(GetSystemWindowsDirectoryW(windows, MAX_PATH), 2u);
    const std::string systemRoot{static_cast<char>(towupper(windows[0])), ':', '\\'};
    const std::vector<Volume> volumes = listVolumes();
    bool system = false;
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        const std::string& root = volumes[i].root;
        ASSERT_EQ(root.size(), 3u) << root;
        EXPECT_TRUE(root[0] >= 'A' && root[0] <= 'Z' && root[1] == ':' && root[2] == '\\') << root;
        if (i > 0) {
            EXPECT_LT(volumes[i - 1].root, root);
        }
        system = system || root == systemRoot;
    }
    EXPECT_TRUE(system) << systemRoot;
}

// The probe turns the system's box that asks for a disk off for itself alone.
TEST(ListVolumes, LeavesTheThreadsErrorModeAsItWas) {
    const UINT earlier = GetThreadErrorMode();
    for (const DWORD mode : {DWORD{0}, DWORD{SEM_NOOPENFILEERRORBOX}, DWORD{SEM_FAILCRITICALERRORS}}) {
        ASSERT_TRUE(SetThreadErrorMode(mode, nullptr));
        listVolumes();
        EXPECT_EQ(GetThreadErrorMode(), mode);
    }
    SetThreadErrorMode(earlier, nullptr);
}

#else

TEST(ListVolumes, ListsTheRootAndNoSystemPlaces) {
    const std::vector<Volume> volumes = listVolumes();
    ASSERT_FALSE(volumes.empty());
    EXPECT_EQ(volumes.front().root, "/");
    for (const Volume& v : volumes) {
        EXPECT_EQ(v.root.back(), '/') << v.root;
        if (v.root.starts_with("/run/media/")) continue;
        for (const char* system : {"/proc/", "/sys/", "/dev/", "/run/"})
            EXPECT_FALSE(v.root.starts_with(system)) << v.root;
    }
}

// In a chroot whose root is no mount of its own, mountinfo has no line for "/"; without /proc it is
// not there at all. The process has a root all the same.
TEST(ListVolumes, OffersTheRootWhereNoMountIsThere) {
    const std::map<std::string, std::string> labels{{"8:2", "data"}};
    const struct {
        const char* name;
        std::string mountInfo;
        std::vector<Volume> expected;
    } cases[] = {
        {"chroot", fixture("mountinfo-chroot.txt"), {{"/", ""}, {"/home/memo/", "data"}, {"/tmp/", ""}}},
        {"no /proc", "", {{"/", ""}}},
        {"root mounted", "1 0 8:2 / / rw - ext4 /dev/sda2 rw\n", {{"/", "data"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(listVolumes(c.mountInfo, labels, "memo"), c.expected) << c.name;
}

#endif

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

#ifdef _WIN32
// Drive letters in either case, either separator; a network path lies on no drive.
TEST(VolumeHolding, TakesDriveLettersWithoutCase) {
    const std::vector<Volume> volumes{{"C:\\", ""}, {"D:\\", "DATA"}};
    const struct {
        const char* path;
        std::size_t expected;
    } cases[] = {
        {"C:\\", 0},
        {"C:", 0},
        {"c:\\memo", 0},
        {"D:\\メモ\\a", 1},
        {"d:/memo", 1},
        {"E:\\", std::string::npos},
        {"\\\\server\\share\\", std::string::npos},
    };
    for (const auto& c : cases)
        EXPECT_EQ(volumeHolding(volumes, c.path), c.expected) << c.path;
}
#endif

} // namespace
