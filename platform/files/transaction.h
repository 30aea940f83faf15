// Transactions over a list of keyed files: LOGOUT, COMMIT, ROLLBACK.
//
// One transaction per logical thread. Each thread keeps one SQLite connection
// for its transactions, whose main database is a real file on disk (the
// anchor ".tarvel.anchor" in the first file's directory); LOGOUT ATTACHes
// every listed file to it (files stay attached until they close) and takes
// their write locks in one order for every station (by database path, so
// two stations never wait for each other), waiting up to the timeout for another
// station's transaction. Stations that wait for one file take their turns in
// the order they came (waiting_line.h), so none is overtaken until it gives
// up. From then until COMMIT or ROLLBACK every read and
// write of those files on this thread runs through that connection, so that
// SQLite commits them together through a super-journal: after a crash at any
// moment all of the transaction's changes are there, or none.
//
//     no transaction --LOGOUT ok--> open --COMMIT--> no transaction
//            ^    \--LOGOUT fails (32, 37, 56)        |
//            '-------------------- ROLLBACK ----------'
//
// A transaction of several files commits through a super-journal beside the
// anchor (".tarvel.anchor-mj..."); one that a crash left behind is removed
// at the end of a later transaction in that directory once no journal names
// it any more.
//
// COMMIT fails only before its commit point; a failure after it (the sync
// of the directory) leaves ERRORCODE() 0 with the warning in FILEERROR().
// Errors: 37 a listed file is not open; 56 a transaction is already open on
// this thread; 32 another station holds one of the files past the timeout;
// 90 the store's own failure. ROLLBACK without a transaction does nothing.
// While a transaction holds a file, other stations read the last committed
// state and their writes wait (keyed_file.h, setKeyedWriteWait).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace platform {

class KeyedFile;
class SqliteDb;

inline constexpr int LogoutAlreadyActive = 56;
// The anchor's name in the directory of a transaction's first file: a
// database no statement writes, whose name the super-journals carry.
inline constexpr const char* TransactionAnchorName = ".tarvel.anchor";

void LOGOUT(int timeoutSeconds, const std::vector<KeyedFile*>& files);
inline void LOGOUT(int timeoutSeconds, std::initializer_list<KeyedFile*> files)
{
    LOGOUT(timeoutSeconds, std::vector<KeyedFile*>(files));
}
void COMMIT();
void ROLLBACK();
bool inTransaction();

// The connection and schema through which `file` is used on this thread, when
// the thread's transaction holds it; nullptr otherwise.
SqliteDb* transactionRoute(const KeyedFile* file, std::string& schema);
// When the thread's transaction holds `file`: the stamp under which rows read
// through it stay valid for the thread's next transaction (unless another
// connection changes the file meanwhile).
bool transactionReadStamp(const KeyedFile* file, std::uint64_t& generation, std::int64_t& version);
// Called when a file closes: a transaction holding it is rolled back.
void transactionFileClosing(const KeyedFile* file);
// The program ends (store_exit.h): every logical thread's open transaction
// is rolled back, except where its thread is suspended inside a call on its
// connection; that connection is left to the process's end, its journal
// rolling the transaction back at the next open.
void endEveryTransaction();

// Ends this object's scope with a ROLLBACK unless commit() was called.
class TransactionGuard {
public:
    TransactionGuard(int timeoutSeconds, std::initializer_list<KeyedFile*> files);
    TransactionGuard(int timeoutSeconds, const std::vector<KeyedFile*>& files);
    ~TransactionGuard();
    bool ok() const { return ok_; }
    void commit();

private:
    bool ok_ = false;
    bool done_ = false;
};

}  // namespace platform
