#pragma once

class Form1;

// Reads Check and Time from the settings file and sets Timer1.
void ArmBackupTimer(Form1& form);
// The Timer event: ArmBackupTimer, then the document to "BackUp.txt".
void runBackupTick(Form1& form);
