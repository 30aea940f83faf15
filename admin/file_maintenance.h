// The file managers' list and actions, without their windows.
//
// Each of the three managers lists a fixed set of data files by label (its
// rows), lets the user tag rows and runs one action on every tagged row (on
// the highlighted row when none is tagged): Build, Pack, Release, Fix,
// Freshen, Info and, in the start-up manager, Create. The data files are
// opened directly (never through the open routine: no crash marker, no
// upgrade, no creation except by Create), each open counted as one more use
// of the file (data/own_open.h): a window of this station that opens the
// file meanwhile shares it and keeps it after the action, and Build, Pack
// and Release refuse a file that a window here has open.
//
// An action runs a batch at a time (ActionRun): a key of a build, or one
// file's whole other action. Between batches the progress window shows the
// file, the action text ("Key :" and the key being built), the percentage
// and the files left; Cancel abandons the build in hand after its current
// key ("BUILD Cancelled" in its row) and the run goes on with the next file. A build or pack that fails
// shows its error in the row. A file that this station's owner passwords
// do not open is reported as any file that does not open (in its row, or
// in the exclusive-access message), never by ending the program. Freshen rewrites every record into a new file
// and can leave records out (duplicates of a unique key, values that do not
// fit): it asks first. Fix starts nothing: no outside repair utility exists
// for these files.
//
// The crash-marker offer (offerBadFileFix) matches the disk name in WIN.INI
// BadFile against the manager's files; Yes builds that file's keys, clears
// the marker and ends the program.
#pragma once

#include "data/own_open.h"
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

class FileMaintenance;

// One action over a manager's rows, taken a batch at a time.
class ActionRun {
public:
    // The tagged rows, or row `highlighted` (0-based) when none is tagged.
    ActionRun(FileMaintenance& manager, std::string action, std::size_t highlighted);
    ActionRun(FileMaintenance& manager, std::string action, std::vector<ListRow*> rows);

    bool ended() const { return !building_ && next_ >= rows_.size(); }
    // The next batch: starts the next file's action or builds the next key.
    void step();
    // Abandons the build in hand; nothing else is abandoned.
    void cancel();
    const ProgressReport& report() const { return report_; }

private:
    void finishBuild(const std::string& failure);

    FileMaintenance& manager_;
    std::string action_;
    std::vector<ListRow*> rows_;
    std::size_t next_ = 0;
    ProgressReport report_;
    bool building_ = false;
    ListRow* row_ = nullptr;
    platform::KeyedFile* file_ = nullptr;
    data::OwnOpen use_;   // the file being built, held from its open to its last key
    std::size_t key_ = 0, keys_ = 0;
};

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
    // none is tagged, to the end; `progress` sees each batch and answers
    // true to cancel the build in hand.
    void runAction(std::string_view action, std::size_t highlighted, const ProgressSink& progress = {});

    // The start-up offer for a file the last run died opening. Answers true
    // when the manager's window is to open; Yes ends the program.
    bool offerBadFileFix();

    platform::KeyedFile* fileOf(std::string_view label) const;

private:
    friend class ActionRun;
    // Every action but Build, whole.
    void doFileAction(std::string_view action, ListRow& row, platform::KeyedFile& file);
    void refreshFileRow(std::string_view action, ListRow& row, platform::KeyedFile& file);

    FileManagerKind kind_;
    FileLookup files_;
};


}  // namespace admin
