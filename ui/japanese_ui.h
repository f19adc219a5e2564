#pragma once

// Loads Qt's own Japanese texts, so the message boxes' buttons read as on a Japanese system whatever
// the locale. False where the translation file is missing; the buttons then stay in English.
bool installJapaneseTranslation();

// Makes a proportional Japanese Gothic at 9 points the default user-interface font where one is
// installed, as on a Japanese system; the layouts' captions are measured for it.
void installJapaneseUiFont();
