// The file managers' list and actions, without their windows.
//
// Each of the three managers lists a fixed set of data files by label (its
// rows), lets the user tag rows and runs one action on every tagged row (on
// the highlighted row when none is tagged): Build, Pack, Release, Fix,
// Freshen, Info and, in the start-up manager, Create. The data files are
// opened directly (never through the open routine: no crash marker, no
// upgrade, no creation except by Create).
//
// Build reports its progress key by key to the progress callback (the file,
// the action text, the percentage, the files left); the callback answers
// true to cancel, which abandons the build after the key in hand, reports
// "BUILD Cancelled" in the row and ends the run. A build or pack that fails
// shows its error in the row. Freshen rewrites every record into a new file
// and can leave records out (duplicates of a unique key, values that do not
// fit): it asks first. Fix starts nothing: no outside repair utility exists
// for these files.
//
// The crash-marker offer (offerBadFileFix) matches the disk name in WIN.INI
// BadFile against the manager's files; Yes builds that file's keys, clears
// the marker and ends the program.
#pragma once

#include "platform/files/keyed_file.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace admin {

enum class FileManagerKind { NoRegister, Register, RunTime };

struct ListRow {
    std::string TAG;          // "1" when tagged
    int TAGICON = 0;          // 1: the tick is shown
    std::string FILEDESC;     // the label shown
    std::string FILERECORDS;  // "?" until known
    std::string DISKNAME;     // the file's name, or an error
    std::string FILENAME;     // the label: the key to the data file
    std::string OWNER;        // "1" for a file stored encrypted
};

// What the progress window shows; answers true when Cancel was pressed.
struct ProgressReport {
    std::string currentFile;
    std::string actionText;
    long progress = 0;
    long filesLeft = 0;
};
using ProgressSink = std::function<bool(const ProgressReport&)>;

// The data file behind a label (null for none); the program's own files by default.
using FileLookup = std::function<platform::KeyedFile*(std::string_view label)>;

class FileMaintenance {
public:
    explicit FileMaintenance(FileManagerKind kind, FileLookup files = {});

    FileManagerKind kind() const { return kind_; }
    std::vector<ListRow> ListQueue;   // sorted by FILEDESC

    void tagAll();
    void untagAll();
    // The list was accepted: rows the user marked ("1") show their tick.
    void takeMarks();

    // Runs `action` ("Build", "Pack", "Release", "Fix", "Freshen", "Info",
    // "Create") on the tagged rows, or on row `highlighted` (0-based) when
    // none is tagged.
    void runAction(std::string_view action, std::size_t highlighted, const ProgressSink& progress = {});

    // The start-up offer for a file the last run died opening. Answers true
    // when the manager's window is to open; Yes ends the program.
    bool offerBadFileFix();

    platform::KeyedFile* fileOf(std::string_view label) const;

private:
    void doFileAction(std::string_view action, ListRow& row, platform::KeyedFile& file, ProgressReport& report,
                      const ProgressSink& progress, bool& cancelled);
    void refreshFileRow(std::string_view action, ListRow& row, platform::KeyedFile& file);

    FileManagerKind kind_;
    FileLookup files_;
};

// The start-up manager, run before Main when the crash marker is set: the
// offer above (its list window is not built yet: No goes on to Main).
void RunTimeFileManager();

}  // namespace admin
