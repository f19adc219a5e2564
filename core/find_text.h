#pragma once

#include <cstddef>
#include <string_view>

// 1-based position of the first occurrence, 0 when there is none.
std::size_t findFirst(std::u16string_view document, std::u16string_view needle);
