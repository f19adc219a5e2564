#include "document/target_path.h"
std::u16string targetPath(std::u16string_view folder, std::u16string_view name)
{
    std::u16string path(folder);
    if (path.empty() || path.back() != u'/')
        path += u'/';
    return path += name;
}
std::filesystem::path nativePath(std::u16string_view path) { return std::filesystem::path(path); }
