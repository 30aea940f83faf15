// The file managers' list and actions (see file_maintenance.h).
#include "admin/file_maintenance.h"

#include "data/crash_marker.h"
#include "data/failing_file_place.h"
#include "data/own_open.h"
#include "model/globals.h"
#include "model/file_table.h"
#include "data/program_halt.h"
#include "platform/files/file_users.h"
#include "platform/system/ini.h"
#include "platform/system/paths.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "platform/windows/message_box.h"
#include "upgrade/repair_example.h"
#include "upgrade/upgrade.h"

#include <algorithm>
#include <array>
#include <filesystem>

namespace admin {

using namespace platform;

namespace {

const std::vector<std::string_view>& rowsOf(FileManagerKind kind)
{
    static const std::vector<std::string_view> noRegister{"Company", "Depreciation", "Labels", "Suggest", "Tax", "TaxOverides"};
    static const std::vector<std::string_view> withRegister{
        "AssetMaster", "Company", "Control", "CostCentre", "Defaults", "Department", "Depreciation", "Group",
        "Password", "Sales", "Tax", "TaxOverides", "TaxVariation", "Transfer", "Variation"};
    static const std::vector<std::string_view> runTime{
        "AssetMaster", "Company", "Control", "CostCentre", "Defaults", "Department", "Depreciation", "Group", "Labels",
        "Metafiles", "Password", "Sales", "Suggest", "Tax", "TaxOverides", "TaxVariation", "Transfer", "UPGFile",
        "Variation"};
    return kind == FileManagerKind::NoRegister ? noRegister : kind == FileManagerKind::Register ? withRegister : runTime;
}

std::string errorText() { return "Error " + std::to_string(ERRORCODE()) + " : " + ERROR(); }

// The actions open their files as one more use of the file beside the
// windows' (data/own_open.h): a window of this station that opens the file
// while an action lets the other threads run (a lock wait, the pack, the
// build's steps) shares the action's open, and keeps the file once the
// action has ended. Build, Pack and Release need the file to themselves: a
// file that a window here has open is refused, as another station's is.
// True when the action goes on (the file open, or 46: its keys to be
// rebuilt).
bool exclusiveOpen(data::OwnOpen& use, KeyedFile& file)
{
    return use.open(file, AccessMode::Exclusive, data::OwnOpen::OpenHere::Refuse) ||
           ERRORCODE() == err::KeyFileRebuild;
}

bool isRegisterFile(std::string_view label)
{
    const model::FileEntry* e = model::findFile(CLIP(label));
    return e && e->home == model::FileHome::RegisterDirectory;
}

// The register a listed file belongs to: the open one for a register's
// file, none for a file of the data directory.
std::string registerOf(std::string_view label)
{
    return isRegisterFile(label) ? model::GLO_RegisterName : std::string();
}

// The box names the file as it lies on disk, and its register; a file that
// a window of this station has open, as such; for a register's file, who
// has the register open at other stations, as far as their running entries
// tell.
void exclusiveAccessError(const ListRow& row, const KeyedFile& file, const data::OwnOpen& use)
{
    std::string failure = "This option requires exclusive file access.|Please ensure no other users are in "
                          "the system. |An error occured trying to open the file : Error " + ERROR();
    if (use.foundOpenHere())
        failure += "|" + row.FILEDESC + " is in use in another window of this station.";
    else if (const std::string who = isRegisterFile(row.FILENAME) ? inUseBy(file.pathOnDisk(), "") : std::string();
             !who.empty())
        failure += "|" + row.FILEDESC + " is in use by " + who + ".";
    MESSAGE(failure + data::failingFilePlace(file, registerOf(row.FILENAME)), "File Access Error", Icon::Asterisk,
            Button::OK, Button::OK);
}

// The repair works from an example file; no outside repair program exists
// for these files, so nothing is started once the example is made.
void runFileFix(KeyedFile& file)
{
    const std::string example = upgrade::ds_MakeTPE(file);
    if (example == "1") MESSAGE("Unable to create TPE Example file.", "Error", Icon::Asterisk, Button::OK);
    else if (example == "2") MESSAGE("Not a TPS file.", "Error", Icon::Asterisk, Button::OK);
    else if (example == "3") MESSAGE("Error creating TPE file : " + CLIP(ERROR()), "Error", Icon::Asterisk, Button::OK);
}

}  // namespace

FileMaintenance::FileMaintenance(FileManagerKind kind, FileLookup files) : kind_(kind), files_(std::move(files))
{
    for (std::string_view label : rowsOf(kind)) {
        ListRow r;
        r.FILENAME = r.FILEDESC = std::string(label);
        r.FILERECORDS = "?";
        r.OWNER = label == "AssetMaster" || label == "Password" ? "1" : "";
        ListQueue.push_back(std::move(r));
    }
    std::stable_sort(ListQueue.begin(), ListQueue.end(),
                     [](const ListRow& a, const ListRow& b) { return compareText(a.FILEDESC, b.FILEDESC) < 0; });
}

KeyedFile* FileMaintenance::fileOf(std::string_view label) const
{
    const auto& rows = rowsOf(kind_);
    if (label == "Metafiles" || label == "UPGFile") return nullptr;
    const bool listed = std::any_of(rows.begin(), rows.end(), [&](std::string_view r) { return UPPER(r) == UPPER(CLIP(label)); });
    if (!listed) return nullptr;
    if (files_) return files_(label);
    const model::FileEntry* e = model::findFile(CLIP(label));
    return e ? &e->file() : nullptr;
}

void FileMaintenance::tagAll()
{
    for (ListRow& r : ListQueue) {
        r.TAG = "1";
        r.TAGICON = 1;
    }
}

void FileMaintenance::untagAll()
{
    for (ListRow& r : ListQueue) {
        r.TAG.clear();
        r.TAGICON = 0;
    }
}

void FileMaintenance::takeMarks()
{
    for (ListRow& r : ListQueue) r.TAGICON = CLIP(r.TAG) == "1" ? 1 : 0;
}

void FileMaintenance::refreshFileRow(std::string_view action, ListRow& row, KeyedFile& file)
{
    // A file open here is counted as it is. Otherwise it is opened as the
    // open routine opens it, so that a window that joins this look while
    // it waits shares an open it can write through; for reading only where
    // that open is refused (another station denies writers, or this user
    // may only read the file). Others are denied nothing either way.
    data::OwnOpen use;
    using OpenHere = data::OwnOpen::OpenHere;
    const bool open = use.open(file, AccessMode::Shared, OpenHere::Share) ||
                      ((ERRORCODE() == err::FileLocked || ERRORCODE() == err::AccessDenied) &&
                       use.open(file, AccessMode::ReadOnly | AccessMode::DenyNone, OpenHere::Share));
    if (open) {
        row.FILERECORDS = std::to_string(file.RECORDS());
        row.DISKNAME = file.pathOnDisk();
        return;
    }
    if (ERRORCODE() == err::FileNotFound && action == "Create") {
        file.CREATE();
        if (ERRORCODE() == 0) {
            row.DISKNAME = file.pathOnDisk();
            row.FILERECORDS = "0";
        } else {
            row.DISKNAME = errorText();
            row.FILERECORDS = "?";
        }
        return;
    }
    row.FILERECORDS = "?";
    row.DISKNAME = errorText();
}

void FileMaintenance::doFileAction(std::string_view action, ListRow& row, KeyedFile& file)
{
    if (action == "Pack") {
        data::OwnOpen use;
        if (!exclusiveOpen(use, file)) {
            if (ERRORCODE() != err::FileNotFound) exclusiveAccessError(row, file, use);
            return;
        }
        file.PACK();
        if (ERRORCODE() == 0) {
            row.FILERECORDS = std::to_string(file.RECORDS());
            row.DISKNAME = file.pathOnDisk();
        } else {
            row.DISKNAME = errorText();
        }
        return;
    }
    if (action == "Release") {
        file.SEND("RECOVER=1");
        data::OwnOpen use;
        if (!use.open(file, AccessMode::Exclusive, data::OwnOpen::OpenHere::Refuse)) {
            // The option sent after the failed open sets the error state
            // again: the message tells the open's error.
            const ErrorState failed = currentErrorState();
            file.SEND("RECOVER=0");
            currentErrorState() = failed;
            if (failed.code != err::FileNotFound) exclusiveAccessError(row, file, use);
            return;
        }
        const long total = file.RECORDS();
        row.FILERECORDS = std::to_string(total);
        file.SEND("IGNORESTATUS=ON");
        file.SET();
        for (file.NEXT(); ERRORCODE() == 0; file.NEXT()) {
            if (file.SEND("HELD") == "ON") {
                file.SEND("RECOVER=1");
                const std::string at = file.POSITION();
                file.REGET(at);
            }
        }
        file.SEND("RECOVER=0");
        file.SEND("IGNORESTATUS=OFF");
        return;
    }
    if (action == "Fix") {
        if (row.OWNER == "1") MESSAGE("Can't fix encrypted file : " + row.FILENAME, "", Icon::None, Button::OK);
        else runFileFix(file);
        return;
    }
    if (action == "Freshen") {
        const int answer = MESSAGE("Freshen copies every record of " + row.FILEDESC +
                                       " into a new file. Records that repeat the values of a unique key, and values "
                                       "that no longer fit their fields, do not come across whole; the file as it "
                                       "was is then kept beside it.|Do you want to go on?",
                                   "Freshen", Icon::Question, Button::Yes | Button::No, Button::No);
        if (answer == Button::Yes) upgrade::ds_UpgradeFileEx(file, 1);
        refreshFileRow(action, row, file);
        return;
    }
    refreshFileRow(action, row, file);   // Info, Create
}

void FileMaintenance::runAction(std::string_view action, std::size_t highlighted, const ProgressSink& progress)
{
    ActionRun run(*this, std::string(action), highlighted);
    while (!run.ended()) {
        run.step();
        if (progress && progress(run.report())) run.cancel();
    }
}

ActionRun::ActionRun(FileMaintenance& manager, std::string action, std::size_t highlighted)
    : manager_(manager), action_(std::move(action))
{
    for (ListRow& r : manager.ListQueue)
        if (CLIP(r.TAG) == "1") rows_.push_back(&r);
    if (rows_.empty() && highlighted < manager.ListQueue.size()) rows_.push_back(&manager.ListQueue[highlighted]);
    report_.filesLeft = long(rows_.size());
}

ActionRun::ActionRun(FileMaintenance& manager, std::string action, std::vector<ListRow*> rows)
    : manager_(manager), action_(std::move(action)), rows_(std::move(rows))
{
    report_.filesLeft = long(rows_.size());
}

void ActionRun::step()
{
    // A file this station's owner passwords do not open is one more file
    // that does not open: its row or message says so, and the run goes on.
    const OwnerRefusalsReported reported;
    if (building_) {
        const KeyDecl& key = file_->declaration().keys()[key_];
        report_.actionText = ("Key :" + key.label).substr(0, 20);
        file_->BUILD(KeyId{int(key_)});
        const std::string failure = ERRORCODE() == 0 ? std::string() : errorText();
        ++key_;
        report_.progress = long(key_ * 100 / keys_);
        if (!failure.empty() || key_ == keys_) finishBuild(failure);
        return;
    }
    if (next_ >= rows_.size()) return;
    row_ = rows_[next_++];
    report_.currentFile = row_->FILEDESC;
    report_.actionText.clear();
    report_.progress = 0;
    file_ = manager_.fileOf(row_->FILENAME);
    if (!file_) {
        --report_.filesLeft;   // a row without a data file is passed over
        return;
    }
    if (action_ != "Build") {
        manager_.doFileAction(action_, *row_, *file_);
        --report_.filesLeft;
        return;
    }
    if (!exclusiveOpen(use_, *file_)) {
        if (ERRORCODE() != err::FileNotFound) exclusiveAccessError(*row_, *file_, use_);
        --report_.filesLeft;
        return;
    }
    file_->SEND("FULLBUILD=on");
    report_.actionText = "Building File";
    key_ = 0;
    keys_ = file_->declaration().keys().size();
    building_ = true;
    if (keys_ == 0) finishBuild("");
}

void ActionRun::cancel()
{
    if (building_) finishBuild("BUILD Cancelled");
}

void ActionRun::finishBuild(const std::string& failure)
{
    if (failure.empty()) {
        row_->FILERECORDS = std::to_string(file_->RECORDS());
        row_->DISKNAME = file_->pathOnDisk();
    } else {
        row_->DISKNAME = failure;
    }
    use_.release();
    building_ = false;
    --report_.filesLeft;
}

bool FileMaintenance::offerBadFileFix()
{
    const std::string marker = CLIP(GETINI(data::crashMarkerSection(), "BadFile"));
    if (marker.empty()) return true;
    // The marker holds the program's name for the file; the box names it as
    // it lies on disk.
    const int answer = MESSAGE("Warning : The program may have crashed attempting to open the file " +
                                   pathOnDisk(marker) + ". Do you wish to have the program attempt to fix the file ? ",
                               "Warning", Icon::Asterisk, Button::Yes | Button::No, Button::Yes);
    if (answer != Button::Yes) return false;
    MESSAGE("This program needs to close while the Fix Utility attempts to fix the file. When the fix program "
            "finishes running you can run this application again.",
            "Information", Icon::Asterisk, Button::OK);
    // The marker holds a disk name: the listed file of that name is rebuilt.
    // A register's files have no name before a register opens: those match
    // by their name inside the register directory, and take the marker's.
    const std::string wanted = resolvePath(marker).string();
    const std::string wantedFile = UPPER(std::filesystem::path(wanted).filename().string());
    for (ListRow& row : ListQueue) {
        KeyedFile* file = fileOf(row.FILENAME);
        if (!file) continue;
        if (CLIP(file->NAME()).empty()) {
            const model::FileEntry* e = model::findFile(row.FILENAME);
            if (!e || e->diskName.empty() || UPPER(e->diskName) != wantedFile) continue;
            file->setName(marker);
        } else if (resolvePath(file->NAME()).string() != wanted) {
            continue;
        }
        ActionRun build(*this, "Build", std::vector<ListRow*>{&row});
        while (!build.ended()) build.step();
        break;
    }
    PUTINI(data::crashMarkerSection(), "BadFile", "");
    data::EndProgram(0);
}

}  // namespace admin
