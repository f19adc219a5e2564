#pragma once

#include "core/browser_volumes.h"
#include "ui/document_commands.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QStatusBar;
class AutomaticBackup;
class BackupTimer;
class DocumentBox;
class DriveList;
class FileList;
class FolderList;
class Form3;
class Form4;
class Toolbar;
class option1;

// The main window. It owns its title and wires the pieces: each gets what it uses and reports by
// signal. Its controls are its own; they carry their names, by which tests find them.
class Form1 : public QMainWindow, public DocumentWindow {
    Q_OBJECT
  public:
    // Where the process stands; tests point these elsewhere.
    struct Places {
        QString programFolder;
        QString currentDirectory;
        std::vector<Volume> volumes;
        static Places ofProcess();
    };

    explicit Form1(Places places = Places::ofProcess());
    ~Form1() override;

    // Load of Form1: runs before the window is first shown.
    void load();

    void setTitle(const QString& title) override;
    void setBusy(bool busy) override;
    bool isBusy() const { return busy_; }
    void setStatusHint(const QString& text);
    QString statusText() const;

    const QString& programFolder() const { return places_.programFolder; }
    const QString& currentDirectory() const { return places_.currentDirectory; }
    // The path of "option.ini" in the program folder (the file, not its folder).
    QString settingsFilePath() const;

    // What ends the process after Exit; tests replace it.
    void setEndProcess(std::function<void()> end) { endProcess_ = std::move(end); }

    // The open secondary windows, or null.
    Form3* aboutDialog() const;
    Form4* searchDialog() const;
    option1* settingsDialog() const;

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // What the document commands use of this window, besides its title and busy state.
    QWidget& messageParent() override { return *this; }
    std::u16string documentPath() const override;
    DocumentBox& textBox() override { return *txtDisplayBox; }
    void resetFileName() override;
    void documentSaved(const std::u16string& path) override;

  private:
    void buildControls();
    void buildMenus();
    void unloadSecondaryWindows();
    // What closing the Search or the Settings dialog does to the title.
    void restoreTitle();

    void Form1_Click();
    void file_erase_Click();
    void file_open_Click();
    void file_save_Click();
    void option_mein_Click();
    void file_exit_Click();
    void Search_Search_Click();
    void jikkou_koushin_Click();
    void setPattern(const QString& pattern);
    void jouhou_b_Click();
    void Drive1_Change();
    void Dir1_Change();
    void Dir1_Click();
    void File1_Click();
    void File1_DblClick();
    void Timer1_Timer();
    // The end of the session: the text typed since the last tick to the backup file.
    void keepLastBackup();
    // Runs the command of a button's key; an unknown key does nothing.
    void Toolbar1_ButtonClick(const QString& key);
    // A load or a save, then what the window held back while it was busy: a backup tick that fell
    // due and a close asked for meanwhile, in that order.
    void runDocumentCommand(const std::function<void()>& command);

    QLabel* Label1;
    QLineEdit* txtFileName;
    QGroupBox* Frame_dirve;
    DriveList* Drive1;
    FolderList* Dir1;
    QGroupBox* Frame_file;
    FileList* File1;
    QGroupBox* Frame_txtbox;
    DocumentBox* txtDisplayBox;
    Toolbar* Toolbar1;
    QStatusBar* StatusBar1;
    BackupTimer* Timer1;

    Places places_;
    QLabel* statusLabel_ = nullptr;
    bool busy_ = false;
    // Held back while busy, for the end of the command.
    bool tickDue_ = false;
    bool closeDue_ = false;
    std::function<void()> endProcess_;
    QPointer<Form3> Form3_;
    QPointer<Form4> Form4_;
    QPointer<option1> option1_;
    // "BackUp.txt" in the current directory, held by itself: it goes there under whatever name the
    // folder has at the time of each write. Written off this thread; the last backup at a close, and
    // the end of the window, wait a bounded time for a write.
    std::unique_ptr<AutomaticBackup> backup_;
};
