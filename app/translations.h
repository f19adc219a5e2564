#pragma once

// Loads Qt's own Japanese texts, so the message boxes' buttons read as on a Japanese system whatever
// the locale. False where the translation file is missing; the buttons then stay in English.
bool installJapaneseTranslation();
