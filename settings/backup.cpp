#include "settings/backup.h"

#include "app/form1.h"
#include "document/safe_write.h"
#include "document/text_box.h"
#include "settings/backup_timer.h"
#include "settings/number_text.h"
#include "settings/settings_file.h"

#include <filesystem>

// Each step stands on its own: one that fails is left out and the next one runs. Nothing is shown.
void ArmBackupTimer(Form1& form) {
    const std::u16string check = GetIni(u"Data", u"Check", form.settingsFilePath().toStdU16String());
    const std::u16string time = GetIni(u"Data", u"Time", form.settingsFilePath().toStdU16String());

    // A Check that is no number at all cannot fail the test, so it switches the backup on.
    const NumberReading<double> on = readDouble(check);
    form.Timer1->setEnabled(!on.ok() || on.value == 1);

    if (const NumberReading<std::int32_t> interval = readInt32(time); interval.ok())
        form.Timer1->setInterval(interval.value);
}

void runBackupTick(Form1& form) {
    ArmBackupTimer(form);
    const std::filesystem::path backup =
        std::filesystem::path(form.currentDirectory().toStdU16String()) / u"BackUp.txt";
    // fileBytes() is encoded again only after an edit, so an unchanged document costs just the write.
    replaceFileSafely(backup, form.txtDisplayBox->fileBytes());
}
