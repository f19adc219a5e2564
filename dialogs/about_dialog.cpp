#include "dialogs/about_dialog.h"
Form3::Form3() {}
