// A keyed record file: the runtime's data file on an embedded SQLite database.
//
// One KeyedFile object stands for one declared file of the program (its
// label, e.g. AssetMaster). Its open state is process-wide; its record buffer
// is per logical thread for THREAD files and shared otherwise. The verbs carry
// the runtime's names and set the runtime's error state (errors.h): test
// ERRORCODE() after each, as the stored programs do.
//
//   KeyedFile AssetMaster(assetMasterDeclaration(), "REG1/ASS_MAST.DAT");
//   AssetMaster.OPEN(AccessMode::ReadWrite | AccessMode::DenyNone);
//   KeyId byNumber = AssetMaster.KEY("ASS:ASS_NO");
//   AssetMaster.SET(byNumber);
//   for (AssetMaster.NEXT(); ERRORCODE() == 0; AssetMaster.NEXT()) { ... }
//
// File states (per object):
//
//     closed --OPEN--> open --CLOSE--> closed
//       |  ^             |  \--STREAM--> streaming --FLUSH/CLOSE--> open
//       |  |             '-- joined by LOGOUT on a thread: its reads and
//     CREATE/REMOVE/         writes there run inside the transaction
//     RENAME/COPY            (transaction.h) until COMMIT/ROLLBACK
//
// Guarantees:
//  1. A file is one SQLite database in rollback-journal mode, named by its disk
//     name; "name\!table" is a table inside the database "name".
//  2. Share modes are operating-system locks (os_lock.h): they conflict as the
//     runtime's do (error 32) and vanish with a crashed process.
//  3. Opening with a declaration whose stored structure differs (by the rules
//     of stored_structure.h, sameStoredLayout) fails with 47; a file whose keys
//     are missing or were being rebuilt fails with 46; a damaged file with 36.
//  4. Sequential reading never holds a database lock between verbs, so other
//     stations can write while a browse reads; a position stays usable after
//     its record is deleted (reading resumes at the next record).
//  5. A position is never given to another record: a record added gets an
//     id above every id the file holds or ever removed (keyed_schema.h), so
//     a read at the position of a removed record finds none (35), however
//     many records were added since, on any station.
//  6. A watched read followed by PUT fails with 89, writing nothing, when the
//     stored record differs from the copy read (the image is compared; memos
//     are not). HOLD locks the record before reading it; while it is held,
//     another holder's HOLD and another station's PUT or DELETE of it fail
//     with 43, so a held record cannot change under its holder; a HOLD
//     waits (up to the write wait) while another station's transaction that
//     wrote the file is open, so it never reads a record about to change.
//  7. OWNER with ENCRYPT: the whole database is encrypted (SQLCipher) under a
//     key derived from the owner password and the file's own random salt
//     (file_key.h); opening it with another password fails with 47, as a
//     different declaration would, and a key that cannot be derived fails the
//     open or create (never a plain file). Damage anywhere, the first page
//     included, is 36 as in a plain file: 47 only when no page passes its
//     check under the key (ownerRefused tells that 47 from a declaration's),
//     and no other file that the same owner password protects opens under
//     it either: when one does, the password is the site's and the file is
//     likelier damaged (its salt overwritten), 36 (same_owner_files.h).
//     Either way a file whose every page fails says so in its error text,
//     with both causes (everyPageFailsText). Whether a page passes is
//     judged from a bounded sample of pages (page_check.h).
//     The password itself is never written into the file; the key is wiped
//     from memory on close. An encrypted table of a superfile lives in a
//     companion database of its own ("name~table"). OEM text is kept as the
//     buffer holds it: the file is only ever read back by this layer.
//  8. The file's bytes are read only through the store (SQLite's VFS or an
//     open connection, vfs_file.h), never through a descriptor of its own,
//     whose close would drop the locks this process holds on the file; and
//     a path that holds no regular file is refused (5) before anything is
//     opened there.
//  9. A backup's hold (database_hold.h) holds off every verb that changes a
//     held file, not only writes: CREATE, REMOVE, RENAME and COPY onto it
//     take the file as a writer does (change_hold.h) and an exclusive OPEN
//     waits while a backup marks it. Each waits as a write waits (told,
//     with a Cancel that fails it with 32 naming the backup); the held file
//     never changes during the hold.
#pragma once

#include "platform/files/file_declaration.h"
#include "platform/files/keyed_key_codec.h"
#include "platform/files/keyed_schema.h"
#include "platform/system/os_lock.h"
#include "platform/files/sqlite_db.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

class ChangeHold;

// Access modes of OPEN, with the runtime's values.
namespace AccessMode {
inline constexpr int ReadOnly = 0x00;
inline constexpr int WriteOnly = 0x01;
inline constexpr int ReadWrite = 0x02;
inline constexpr int DenyAll = 0x10;
inline constexpr int DenyWrite = 0x20;
inline constexpr int DenyRead = 0x30;
inline constexpr int DenyNone = 0x40;
inline constexpr int Shared = ReadWrite | DenyNone;      // 0x42
inline constexpr int Exclusive = ReadWrite | DenyAll;    // 0x12
}  // namespace AccessMode

// CLEAR modes.
namespace ClearMode {
inline constexpr int Blank = 0;     // blank strings, zero numbers
inline constexpr int Lowest = -1;   // lowest values (positioning on a key)
inline constexpr int Highest = 1;   // highest values
}  // namespace ClearMode

// A key of a file, by its declaration order (file order is no key).
struct KeyId {
    int index = -1;
    friend bool operator==(KeyId, KeyId) = default;
};

// One row read from the store.
struct StoredRow {
    std::int64_t id = 0;
    std::string image;
    std::vector<std::string> memos;
    KeyValues order;  // the order columns of the key it was read through
};

// A sequential reading position: where the next NEXT or PREVIOUS continues.
struct ReadCursor {
    int key = -1;               // -1: file order
    bool active = false;        // SET done
    int bound = 0;              // 0 start/end, 1 on key values, 2 at a record (inclusive), 3 after a record
    KeyValues values;           // bound values (key columns, then id where the order has it)
    std::int64_t id = 0;
    std::vector<StoredRow> ahead;  // rows read ahead in `aheadDirection`
    std::size_t next = 0;
    int aheadDirection = 0;
    int batch = 0;
    // Rows read inside a transaction carry its connection's stamp
    // (transaction.h); rows read elsewhere carry none (generation 0).
    std::uint64_t aheadGeneration = 0;
    std::int64_t aheadVersion = 0;

    void dropReadAhead() { ahead.clear(); next = 0; aheadDirection = 0; }
};

// The record buffer of a file on one logical thread (or the shared one).
struct FileBuffer {
    std::string record;                 // the record image, recordLength bytes
    std::vector<std::string> memos;
    std::int64_t current = 0;           // id of the record last read or added
    std::string readCopy;               // the image as read (WATCH compares it)
    bool watchArmed = false;            // the next read is watched
    bool watched = false;               // the current record was read watched
    bool holdArmed = false;
    std::int64_t held = 0;              // record id held by this buffer
    ReadCursor cursor;
};

// What every OPEN does with a file its owner password opens no page of
// (KeyedFile::ownerRefused), after the open failed and before it returns:
// the one answer for every file, whoever opens it, outside the passes that
// report such files themselves (OwnerRefusalsReported). It is given the
// file as it is on disk: its database's full path, with one kind of
// separator, an encrypted table of a superfile as its own database
// ("name~table"). A program installs one that tells the user and ends (it
// does not return); without one, or when it returns, OPEN fails with 47
// and the caller sees ownerRefused().
using OwnerRefusal = std::function<void(const std::string& pathOnDisk)>;
void setOwnerRefusal(OwnerRefusal refusal);

// The error text of an open whose every page fails under the file's owner
// password, whichever code it gets (47 when ownerRefused(), else 36): the
// two causes, and the way out of each. This is the default; a program that
// knows where its owner passwords are set names that place in its own text
// (setEveryPageFailsText; "" restores the default).
inline constexpr const char* EveryPageFailsText =
    "Not opened by this station's owner password: made under another one (use the site's owner passwords) or "
    "damaged (restore a backup)";
void setEveryPageFailsText(std::string text);
std::string everyPageFailsText();

// While one lives on a logical thread, OPEN there never asks the owner
// refusal: a file its owner password opens no page of fails with 47 (and
// everyPageFailsText()) and ownerRefused(), and the caller reports it as any
// file that does not open, then goes on. For the passes over many files
// that mend them (a key rebuild, a file manager), where one file made under
// other owner passwords must end neither the pass nor the program. Scopes
// nest; each ends on the logical thread that made it.
class OwnerRefusalsReported {
public:
    OwnerRefusalsReported();
    ~OwnerRefusalsReported();
    OwnerRefusalsReported(const OwnerRefusalsReported&) = delete;
    OwnerRefusalsReported& operator=(const OwnerRefusalsReported&) = delete;

private:
    int thread_;
};

class KeyedFile {
public:
    explicit KeyedFile(FileDeclaration decl, std::string diskName = {});
    ~KeyedFile();
    KeyedFile(const KeyedFile&) = delete;
    KeyedFile& operator=(const KeyedFile&) = delete;

    const FileDeclaration& declaration() const { return decl_; }
    // The disk name (backslashes or slashes; "name\!table" for a superfile).
    void setName(std::string diskName);
    const std::string& NAME() const { return diskName_; }
    // The owner password for OWNER/ENCRYPT files (default: the declaration's).
    void setOwner(std::string password);
    // Whether the last OPEN failed (47) because the owner password opens no
    // page of the file and no other file it protects: the file was made
    // under another owner password, or every page of it (or its salt) was
    // overwritten. Never a reason to convert or remake it. OPEN hands such
    // a file to the owner refusal (setOwnerRefusal) before it returns,
    // whoever opened it, outside an OwnerRefusalsReported scope. (When the
    // password opens another file it protects, the open fails with 36, the
    // same text, and no refusal.)
    //
    // Every verb that opens a file (OPEN, CREATE, REMOVE, RENAME, COPY)
    // refuses with 5, and a text that says what is there, a path where the
    // database, its lock file or its journal belongs that holds something
    // other than a regular file (file_kind.h).
    bool ownerRefused() const { return ownerRefused_; }
    bool isOpen() const { return open_; }
    int openMode() const { return mode_; }
    // The file as it lies on disk, for messages: its database's full path
    // with one kind of separator, an encrypted table of a superfile as its
    // own database ("name~table"); the disk name with "/" for separators
    // when it names no database.
    std::string pathOnDisk() const;

    KeyId KEY(std::string_view label) const { return KeyId{decl_.keyIndex(label)}; }

    // --- record buffer ---
    FileBuffer& buffer();
    std::string& record() { return buffer().record; }
    std::string& memo(int index) { return buffer().memos[std::size_t(index)]; }
    std::string& memo(std::string_view label);
    void CLEAR(int mode = ClearMode::Blank);
    // Forgets which record is current (a following PUT/DELETE fails with 33).
    void clearCurrentRecord();

    // --- whole file ---
    void OPEN(int mode = AccessMode::ReadWrite | AccessMode::DenyWrite);
    void CREATE();
    void CLOSE();
    // An open for reading and writing that denies others (an exclusive one)
    // lets them in, in place: it becomes a shared open (AccessMode::Shared).
    // Each of its share locks turns from a write lock into a read lock in
    // one step, so no other open comes between; nothing is closed, and the
    // records, positions and holds of its users stay as they are. For a
    // use that needed the file to itself and leaves it open to others.
    void shareOpen();
    void REMOVE();
    void RENAME(const std::string& newName);
    void COPY(const std::string& newName);
    long RECORDS();
    void EMPTY();
    void BUILD();                 // every KEY and built INDEX
    void BUILD(KeyId key);        // one key or INDEX
    // Compacts the file, on the calling logical thread as a long statement
    // (sqlite_db.h): the windows answer meanwhile, and their uses of this
    // file wait for the pack.
    void PACK();
    void STREAM();
    void FLUSH();
    // Driver options: "Recover=n", "QUICKSCAN=on|off", "FULLBUILD=on",
    // "HELD". Returns the driver's reply ("" for most).
    std::string SEND(std::string_view option);

    // --- sequential reading ---
    void SET();                              // file order, from the start
    void SET(KeyId key);                     // key order, from the first/last
    void SET(KeyId key, KeyId fromBuffer);   // key order, at the key values in the buffer
    void RESET(KeyId key, std::string_view position);  // next read returns that record
    void RESET(std::string_view filePosition);
    void NEXT();
    void PREVIOUS();

    // --- direct reading ---
    void GET(KeyId key);                           // exact key values in the buffer
    void GET(std::string_view filePosition);       // the record at a position
    void GET(KeyId key, std::string_view position);
    void REGET(std::string_view position) { GET(position); }
    void REGET(KeyId key, std::string_view position) { GET(key, position); }

    // --- writing ---
    void ADD();
    void APPEND();                           // ADD (keys are always maintained)
    void PUT();
    void DELETE();

    // --- changes ---
    // The change stamp: a number that moves whenever a write to the file is
    // committed, by this process (directly or in a transaction) or by
    // another; 0 while the file is closed. Compare two readings to learn
    // whether the file changed in between (a stamp may also move for a
    // write that was rolled back: a reader then merely reads again).
    std::uint64_t changeStamp();

    // --- positions, locking ---
    std::string POSITION();                  // file position of the current record
    std::string POSITION(KeyId key);         // position within a key
    void WATCH();
    void HOLD();
    void RELEASE();

    // --- used by views and transactions ---
    // Reads the next row in `direction` (+1/-1) through `cursor`. false with
    // 33 at the end or another error set.
    bool readThrough(ReadCursor& cursor, int direction, StoredRow& row);
    // Positions `cursor` at a position string (the record itself next).
    bool resetCursor(ReadCursor& cursor, int key, std::string_view position);
    void startCursor(ReadCursor& cursor, int key);
    // Reads the records with these ids in as few statements as it can, in
    // the order asked (an id without a record gives no row); nothing is
    // taken into a buffer. false with the read's error set.
    bool fetchByIds(const std::vector<std::int64_t>& ids, std::vector<StoredRow>& rows);
    // Makes `row` the buffer's current record (honouring WATCH).
    void takeRow(FileBuffer& b, const StoredRow& row);
    std::string positionOf(int key, std::int64_t id, std::string_view image) const;
    const std::string& databasePath() const { return dbPath_; }
    // The lock file beside the database (os_lock.h).
    const std::string& lockPath() const { return lockPath_; }
    const std::string& tableName() const { return table_; }
    // The open file's key keyAndSalt (file_key.h), "" when plain or closed.
    const std::string& fileKey() const { return key_; }
    const KeyedSchema& schema() const { return schema_; }
    void dropAllReadAhead();           // after writes and rollbacks
    // At LOGOUT: read-ahead stays only where it was read under this stamp.
    void keepReadAheadIf(std::uint64_t generation, std::int64_t version);
    // Ends the guard that the writes of `thread`'s transaction keep against
    // holders of records (called when that transaction ends). One that
    // rolled back leaves the records it changed as they were: the thread's
    // buffer gets back the copy read before the transaction changed its
    // record, so that saving it again is judged against what is stored.
    void endTransactionWrites(int thread, bool rolledBack);
    // Cursors outside the buffers (views) that writes must keep honest.
    void attachCursor(ReadCursor* c);
    void detachCursor(ReadCursor* c);

private:
    friend class FilePack;
    // The compaction of PACK and FilePack, on the calling logical thread;
    // its error state is the thread's.
    void compact(const bool* givenUp);
    struct Route {
        SqliteDb* db;
        std::string schema;
    };
    Route route();
    WriteTurn writeTurn(const Route& r);
    bool requireOpen();
    bool requireWrite();
    static bool requireCurrent(const FileBuffer& b);   // a record read or added: else error 33
    bool resolvePath(bool forCreate);
    bool takeShareLocks(int mode);
    // For a change made beside SQLite (CREATE, REMOVE, RENAME): the file
    // held as a writer holds it, waiting out a backup's hold
    // (change_hold.h), then the exclusive share locks. A file in use
    // elsewhere fails at once (32), as the share locks would.
    bool holdForChange(ChangeHold& hold);
    // An exclusive open waits while a backup holds the file, as a write
    // waits; false (32 set) when its user gave the wait up.
    bool waitOutBackup();
    bool encrypted() const;
    const std::string& ownerPassword() const { return ownerOverridden_ ? ownerOverride_ : decl_.ownerPassword(); }
    // Makes the key of the file from the salt its connection reads (see
    // keyed_file.cpp); `failed` tells a key that could not be derived.
    SqliteDb::KeyFromSalt keyMaker(bool& failed) const;
    // Whether the owner password opens another file that it protects
    // (same_owner_files.h): then it is the site's.
    bool ownerPasswordOpensAnotherFile() const;
    bool openDatabase(bool forCreate);
    // Rolls back a journal left by a crashed writer (false: it could not be
    // read with write access).
    bool recoverJournal();
    bool checkStructure();
    // Gives a file made before its positions were kept what keeps them, and
    // one whose trigger has an earlier text the current trigger
    // (keyed_schema.h), when this open may write it; sets idsKept_.
    bool keepPositions();
    void failEncrypted();  // 36 or 47 for an encrypted file that will not open
    void bindRecord(Stmt& s, int& p, const std::string& image, const std::vector<std::string>& memos);
    bool fetchById(std::int64_t id, StoredRow& row);
    bool decodePosition(std::string_view pos, int& key, KeyValues& values, std::int64_t& id) const;
    bool boundFromPosition(int key, std::string_view position, KeyValues& values, std::int64_t& id);
    bool rebuildKeys(const std::vector<int>& keys);
    bool rebuildByCopy();
    bool damaged();
    std::uint64_t heldByte(std::int64_t id) const;
    std::uint64_t writerByte() const { return WriterBase + lockBase_; }
    // Before a PUT or DELETE of the buffer's record: false with 43 when
    // another holds it; otherwise nobody can hold it until the write is
    // done (until its transaction ends, inside one).
    bool guardAgainstHolders(const FileBuffer& b);
    // Ends the guard of a write outside a transaction.
    void releaseWriteGuards();
    // After HOLD locked a record: waits while another station's transaction
    // that wrote this table is open (false: not within the write wait).
    bool waitForWritingTransactions();
    bool createInto(SqliteDb& db);
    std::vector<std::string> stalePaths() const;
    // The database and the files kept beside it: its lock file and its journal.
    std::vector<std::string> storePaths() const;
    void closeDatabase();
    KeyValues keyValues(int key, std::string_view image) const;
    bool keyBlank(int key, std::string_view image) const;
    template <typename Fn> void forEachCursor(Fn fn);
    void cursorsAfterPut(std::int64_t id, const std::string& oldImage, const FileBuffer& b);
    void cursorsAfterDelete(std::int64_t id);

    FileDeclaration decl_;
    KeyedSchema schema_;
    std::string diskName_, dbPath_, table_, lockPath_;
    std::string ownerOverride_;
    bool ownerOverridden_ = false;
    bool ownerRefused_ = false;
    std::string key_;  // while open; wiped on close
    bool open_ = false;
    bool streaming_ = false;
    bool idsKept_ = true;   // the open file never gives a removed record's id again
    int mode_ = 0;
    SqliteDb db_;
    OsLockFile lock_;
    std::uint64_t lockBase_ = 0;
    std::array<std::unique_ptr<FileBuffer>, 65> buffers_{};
    std::vector<ReadCursor*> extraCursors_;
    std::vector<std::vector<KeyLeaf>> leaves_;  // per key, into decl_'s rows
    std::unordered_map<std::string, std::string> updateSql_;
    std::vector<std::uint64_t> writeGuards_;
    std::array<bool, 65> transactionWrites_{};  // per logical thread: its
                                                // transaction wrote here
    std::array<bool, 65> holdersAtMark_{};      // per logical thread: another
                                                // station held a record then
    // Per (logical thread, record id): the copy read before that thread's
    // open transaction first changed the record.
    std::map<std::pair<int, std::int64_t>, std::string> readBeforeTransaction_;
};

// PACK as a run, for a caller that keeps a window answering while the file
// is compacted and offers its Cancel. The compaction runs on a logical
// thread of its own (logical_thread.h: startLogicalThread), as a long
// statement of the file's connection (sqlite_db.h): it lets the other
// threads run every time slice, and until it has ended every other use of
// the file waits for it. Its lock waits are waited, told and given up on
// its own thread, as a PACK's are. Where no thread can be started (no
// scheduler) it runs at once, in the constructor.
//
//   made --its thread started--> running --its last part--> past cancel
//     |                             |        began               |
//     |                             |                             '--> ended
//     |                             '--cancel(): given up at its next
//     |                                look or lock wait
//     '--> ended at once: the file is not open for writing, or a STREAM
//          is open (nothing to compact)
//
// Its last part writes the compacted copy back over the file and commits
// it, in one call of SQLite that nothing can stop: from there on
// pastCancel() is true and a cancel changes nothing (a caller says so and
// lets it end). A compaction is all or nothing: once ended, packed() tells
// whether the file was compacted, a cancel that came too late included.
class FilePack {
public:
    explicit FilePack(KeyedFile& file);
    // One that has not ended is given up and waited for.
    ~FilePack();
    FilePack(const FilePack&) = delete;
    FilePack& operator=(const FilePack&) = delete;

    // Lets the other logical threads, the compaction's among them, run
    // for up to `most`; true once it has ended.
    bool wait(std::chrono::milliseconds most);
    // Gives it up: it ends soon, the file as it was.
    void cancel();
    bool ended() const { return run_->ended; }
    // Its last part has begun and it has not ended yet: a cancel no longer
    // stops it (it ends packed, unless that part fails).
    bool pastCancel() const;
    // Given up, and ended with the file as it was.
    bool cancelled() const { return run_->ended && run_->givenUp && run_->error != 0; }
    // Ended with the file compacted.
    bool packed() const { return run_->ended && run_->compacted; }
    // Once ended, unless cancelled: the runtime's error code (0: packed)
    // and its text.
    int error() const { return run_->error; }
    const std::string& errorText() const { return run_->errorText; }

private:
    // What the compaction's thread and its caller share: the thread keeps
    // it while it runs, whenever the caller goes.
    struct Run {
        KeyedFile* file = nullptr;
        bool givenUp = false;
        bool ended = false;
        bool compacted = false;
        int error = 0;
        std::string errorText;
        void compact();
    };
    std::shared_ptr<Run> run_ = std::make_shared<Run>();
};

// How long a write outside a transaction waits for another station's
// transaction (milliseconds, default 10000).
void setKeyedWriteWait(int milliseconds);
int keyedWriteWait();

}  // namespace platform
