// What Windows reads from nupeka.exe itself: the version information that Explorer shows under
// プロパティ > 詳細, and the manifest that the loader applies to the process.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::wstring exePath() {
    const char* path = NUPEKA_EXE;
    std::wstring wide(MultiByteToWideChar(CP_UTF8, 0, path, -1, nullptr, 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path, -1, wide.data(), static_cast<int>(wide.size()));
    wide.pop_back();
    return wide;
}

std::vector<char> versionInfo() {
    const std::wstring exe = exePath();
    const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), nullptr);
    std::vector<char> info(size);
    if (size == 0 || !GetFileVersionInfoW(exe.c_str(), 0, size, info.data())) info.clear();
    return info;
}

TEST(VersionInformation, NumbersAreTwoOneZeroZero) {
    std::vector<char> info = versionInfo();
    ASSERT_FALSE(info.empty()) << "no version information in nupeka.exe";
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT size = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &size));
    ASSERT_GE(size, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // 2.01: major 2, minor 1.
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(1, 2));
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(1, 2));
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u);
}

TEST(VersionInformation, TextsAreJapaneseAndReadBackWhole) {
    std::vector<char> info = versionInfo();
    ASSERT_FALSE(info.empty()) << "no version information in nupeka.exe";
    struct Translation {
        WORD language;
        WORD codePage;
    }* translation = nullptr;
    UINT size = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &size));
    ASSERT_EQ(size, sizeof(Translation));
    EXPECT_EQ(translation->language, 0x0411); // Japanese
    EXPECT_EQ(translation->codePage, 1200);   // UTF-16
    const struct {
        const wchar_t* name;
        const wchar_t* expected;
    } cases[] = {
        {L"ProductName", L"ヌペカ"},      {L"FileDescription", L"ヌペカ"},      {L"CompanyName", L"ペクタ"},
        {L"LegalCopyright", L"© ペクタ"}, {L"ProductVersion", L"2.01"},         {L"FileVersion", L"2.01.0.0"},
        {L"InternalName", L"nupeka"},     {L"OriginalFilename", L"nupeka.exe"},
    };
    for (const auto& c : cases) {
        wchar_t* text = nullptr;
        UINT length = 0;
        const std::wstring key = std::wstring(L"\\StringFileInfo\\041104B0\\") + c.name;
        ASSERT_TRUE(VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&text), &length))
            << std::string(c.name, c.name + wcslen(c.name));
        EXPECT_EQ(std::wstring(text), c.expected) << std::string(c.name, c.name + wcslen(c.name));
    }
}

// The manifest as the loader reads it: an activation context made from the executable's own
// manifest resource, asked for the settings Windows looks up in it.
class Manifest : public testing::Test {
  protected:
    void SetUp() override {
        exe_ = exePath();
        ACTCTXW request{};
        request.cbSize = sizeof(request);
        request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        request.lpSource = exe_.c_str();
        request.lpResourceName = MAKEINTRESOURCEW(1); // CREATEPROCESS_MANIFEST_RESOURCE_ID
        context_ = CreateActCtxW(&request);
        ASSERT_NE(context_, INVALID_HANDLE_VALUE) << "no manifest the loader takes, error " << GetLastError();
    }
    void TearDown() override {
        if (context_ != INVALID_HANDLE_VALUE) ReleaseActCtx(context_);
    }
    std::wstring setting(const wchar_t* space, const wchar_t* name) const {
        wchar_t value[256] = L"";
        SIZE_T written = 0;
        if (!QueryActCtxSettingsW(0, context_, space, name, value, 256, &written)) return L"(none)";
        return value;
    }

    std::wstring exe_;
    HANDLE context_ = INVALID_HANDLE_VALUE;
};

TEST_F(Manifest, AsksForLongPathsAndTheDpiAwarenessQtSets) {
    const wchar_t* settings2016 = L"http://schemas.microsoft.com/SMI/2016/WindowsSettings";
    const wchar_t* settings2005 = L"http://schemas.microsoft.com/SMI/2005/WindowsSettings";
    EXPECT_EQ(setting(settings2016, L"longPathAware"), L"true");
    EXPECT_EQ(setting(settings2016, L"dpiAwareness"), L"PerMonitorV2, PerMonitor");
    EXPECT_EQ(setting(settings2005, L"dpiAware"), L"true/pm");
}

TEST_F(Manifest, DeclaresWindows10And11) {
    // {8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}: Windows 10 and Windows 11 share it.
    const GUID windows10 = {0x8e0f7a12, 0xbfb3, 0x4fe8, {0xb9, 0xa5, 0x48, 0xfd, 0x50, 0xa1, 0x5a, 0x9a}};
    std::vector<char> buffer(4096);
    SIZE_T written = 0;
    ASSERT_TRUE(QueryActCtxW(0, context_, nullptr, CompatibilityInformationInActivationContext, buffer.data(),
                             buffer.size(), &written))
        << GetLastError();
    DWORD count = 0;
    std::memcpy(&count, buffer.data(), sizeof(count));
    EXPECT_EQ(count, 1u);
    // Newer systems add a field to each element, so the element is found by its contents: the ID
    // followed by the type "operating system".
    bool found = false;
    for (std::size_t at = sizeof(DWORD); at + sizeof(GUID) + sizeof(DWORD) <= written; at += 4) {
        DWORD type = 0;
        std::memcpy(&type, buffer.data() + at + sizeof(GUID), sizeof(type));
        found = found || (std::memcmp(buffer.data() + at, &windows10, sizeof(GUID)) == 0 &&
                          type == ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS);
    }
    EXPECT_TRUE(found);
}

} // namespace
