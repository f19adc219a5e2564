#include "settings/backup.h"
void ArmBackupTimer(Form1&) {}
void runBackupTick(Form1&) {}
