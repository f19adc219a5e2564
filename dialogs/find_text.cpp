#include "dialogs/find_text.h"
std::size_t findFirst(std::u16string_view, std::u16string_view) { return 0; }
