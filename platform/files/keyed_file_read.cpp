// Keyed files: SET, NEXT, PREVIOUS, GET, positions, WATCH and HOLD.
//
// Sequential reading keeps no statement open between verbs: each refill of a
// cursor's read-ahead runs one bounded, ordered query ("the rows after this
// one, LIMIT n") and resets it, so no database lock outlives a verb. The
// read-ahead grows from 24 rows to 512 and is dropped (or mended) whenever
// this process writes the file, so a reader never returns a record that it
// knows to be stale. Rows read inside a transaction stay for the thread's
// next one while no other connection has changed the file.
//
// Position strings (printable, at most 512 bytes):
//   F<id>                      a file position: the record id in decimal
//   K<kk><hex key values>:<id> a key position: key number, the key's column
//                              values (keyed_key_codec.h) in hex, the id
// A position names a place in an order, not only a record: when its record
// has gone, reading resumes at the record that now follows that place.
#include "platform/values/errors.h"
#include "platform/files/keyed_file.h"
#include "platform/files/stored_row.h"
#include "platform/files/transaction.h"
#include "platform/system/backup_wait.h"
#include "platform/values/logical_thread.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <charconv>

namespace platform {

namespace {

constexpr int ReadAheadRows = 512;

void bindValues(Stmt& s, int first, const KeyValues& values, int count)
{
    for (int i = 0; i < count && std::size_t(i) < values.size(); ++i) {
        const KeyValue& v = values[std::size_t(i)];
        switch (v.kind) {
        case KeyValue::Kind::Null: s.bindNull(first + i); break;
        case KeyValue::Kind::Integer: s.bindInt(first + i, v.i); break;
        case KeyValue::Kind::Real: s.bindReal(first + i, v.r); break;
        case KeyValue::Kind::Blob: s.bindBlob(first + i, v.b); break;
        }
    }
}

KeyValue columnValue(const Stmt& s, int c)
{
    KeyValue v;
    switch (s.colType(c)) {
    case SQLITE_INTEGER: v.kind = KeyValue::Kind::Integer; v.i = s.colInt(c); break;
    case SQLITE_FLOAT: v.kind = KeyValue::Kind::Real; v.r = s.colReal(c); break;
    case SQLITE_NULL: break;
    default: v.kind = KeyValue::Kind::Blob; v.b = s.colBlob(c); break;
    }
    return v;
}

std::string toHex(std::string_view bytes)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 15]);
    }
    return out;
}

bool fromHex(std::string_view hex, std::string& out)
{
    if (hex.size() % 2) return false;
    out.clear();
    auto nib = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int a = nib(hex[i]), b = nib(hex[i + 1]);
        if (a < 0 || b < 0) return false;
        out.push_back(char(a * 16 + b));
    }
    return true;
}

bool parseId(std::string_view s, std::int64_t& id)
{
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), id);
    return ec == std::errc() && p == s.data() + s.size() && id > 0;
}

}  // namespace

// ---- positions ----

std::string KeyedFile::positionOf(int key, std::int64_t id, std::string_view image) const
{
    if (key < 0) return "F" + std::to_string(id);
    std::string values;
    appendKeyValues(values, keyValues(key, image));
    const char keyByte = char(unsigned(key) & 0xFF);
    std::string out;
    out.reserve(4 + 2 * values.size() + 20);
    out.push_back('K');
    out += toHex(std::string_view(&keyByte, 1));
    out += toHex(values);
    out.push_back(':');
    out += std::to_string(id);
    return out;
}

bool KeyedFile::decodePosition(std::string_view pos, int& key, KeyValues& values, std::int64_t& id) const
{
    values.clear();
    if (pos.empty()) return false;
    while (!pos.empty() && (pos.back() == ' ' || pos.back() == '\0')) pos.remove_suffix(1);
    if (pos.front() == 'F') {
        key = -1;
        return parseId(pos.substr(1), id);
    }
    if (pos.front() != 'K' || pos.size() < 4) return false;
    std::string kk(pos.substr(1, 2)), bytes;
    if (!fromHex(kk, bytes)) return false;
    key = static_cast<unsigned char>(bytes[0]);
    if (std::size_t(key) >= decl_.keys().size()) return false;
    const auto colon = pos.rfind(':');
    if (colon == std::string_view::npos || !parseId(pos.substr(colon + 1), id)) return false;
    if (!fromHex(pos.substr(3, colon - 3), bytes)) return false;
    std::size_t at = 0;
    return readKeyValues(bytes, at, std::size_t(schema_.keyColumns(key)), values) && at == bytes.size();
}

bool KeyedFile::boundFromPosition(int key, std::string_view position, KeyValues& values, std::int64_t& id)
{
    int posKey = -1;
    if (!decodePosition(position, posKey, values, id)) {
        setError(err::RecordNotFound);
        return false;
    }
    if (posKey != key) {
        if (key < 0) {
            values.clear();
        } else {
            // A position of another order: find its record to place it here.
            StoredRow row;
            if (!fetchById(id, row)) return false;
            values = keyValues(key, row.image);
        }
    }
    if (key < 0 || schema_.orderHasId(key)) {
        KeyValue v;
        v.kind = KeyValue::Kind::Integer;
        v.i = id;
        values.push_back(v);
    }
    return true;
}

std::string KeyedFile::POSITION()
{
    clearError();
    FileBuffer& b = buffer();
    if (!requireOpen()) return {};
    if (!requireCurrent(b)) return {};
    return positionOf(-1, b.current, b.readCopy);
}

std::string KeyedFile::POSITION(KeyId key)
{
    clearError();
    FileBuffer& b = buffer();
    if (!requireOpen()) return {};
    if (key.index < 0 || std::size_t(key.index) >= decl_.keys().size()) {
        setError(err::InvalidIndexString);
        return {};
    }
    if (!requireCurrent(b)) return {};
    std::string p = positionOf(key.index, b.current, b.readCopy);
    if (p.size() > 512) {
        setError(err::InvalidKeyLength);
        return {};
    }
    return p;
}

// ---- cursors ----

void KeyedFile::startCursor(ReadCursor& c, int key)
{
    c = ReadCursor{};
    c.key = key;
    c.active = true;
}

bool KeyedFile::resetCursor(ReadCursor& c, int key, std::string_view position)
{
    startCursor(c, key);
    if (!boundFromPosition(key, position, c.values, c.id)) {
        c.active = false;
        return false;
    }
    c.bound = 2;
    return true;
}

bool KeyedFile::readThrough(ReadCursor& c, int direction, StoredRow& row)
{
    if (!requireOpen()) return false;
    if (!c.active) {
        setError(err::RecordNotAvailable);
        return false;
    }
    if (c.key >= 0 && (std::size_t(c.key) >= decl_.keys().size() || schema_.keyColumns(c.key) == 0)) {
        setError(err::InvalidIndexString);
        return false;
    }
    if (c.aheadDirection != direction || c.next >= c.ahead.size()) {
        // Read-ahead grows while reading goes one way: a short look-up reads
        // few rows, a long scan soon reads many per query.
        if (c.aheadDirection != 0 && c.aheadDirection != direction) c.batch = 0;
        c.dropReadAhead();
        c.batch = c.batch == 0 ? 24 : std::min(c.batch * 2, ReadAheadRows);
        Route r = route();
        c.aheadGeneration = 0;
        if (r.db != &db_) transactionReadStamp(this, c.aheadGeneration, c.aheadVersion);
        if (c.key >= 0 && schema_.isIndex(c.key)) {
            // An INDEX is read from its last BUILD; build it on first use.
            Stmt t = r.db->prepare("SELECT 1 FROM " + r.schema + ".sqlite_master WHERE type = 'table' AND name = ?");
            if (!t) return r.db->failRead(r.db->lastCode()), false;
            t.bindText(1, schema_.table() + "_i" + std::to_string(c.key));
            const bool built = t.step() == SQLITE_ROW;
            t.reset();
            if (!built) {
                BUILD(KeyId{c.key});
                if (ERRORCODE()) return false;
            }
        }
        Stmt s = r.db->prepare(schema_.orderedReadCached(r.schema, c.key, direction, c.bound));
        if (!s) return r.db->failRead(r.db->lastCode(), c.key >= 0), false;
        const int params = sqlite3_bind_parameter_count(s.get());
        bindValues(s, 1, c.values, params - 1);
        s.bindInt(params, c.batch);
        const int memos = int(decl_.memos().size());
        const int cols = sqlite3_column_count(s.get());
        c.ahead.reserve(std::size_t(c.batch));
        int rc;
        while ((rc = s.step()) == SQLITE_ROW) {
            StoredRow sr = storedRowOf(s, std::size_t(memos));
            for (int k = 2 + memos; k < cols; ++k) sr.order.push_back(columnValue(s, k));
            c.ahead.push_back(std::move(sr));
        }
        if (rc != SQLITE_DONE) {
            const int code = rc;
            s.reset();
            c.dropReadAhead();
            // Damage met while walking a key can be mended by BUILD, which
            // recreates the keys from the records: it is reported as 46.
            r.db->failRead(code, c.key >= 0);
            return false;
        }
        c.aheadDirection = direction;
        if (c.ahead.empty()) {
            setError(err::RecordNotAvailable);
            return false;
        }
    }
    // Rows before `next` are never looked at again: take this one whole.
    row = std::move(c.ahead[c.next++]);
    c.bound = 3;
    c.values = row.order;
    c.id = row.id;
    return true;
}

template <typename Fn>
void KeyedFile::forEachCursor(Fn fn)
{
    for (auto& b : buffers_)
        if (b) fn(b->cursor);
    for (ReadCursor* c : extraCursors_) fn(*c);
}

void KeyedFile::dropAllReadAhead()
{
    forEachCursor([](ReadCursor& c) { c.dropReadAhead(); });
}

void KeyedFile::keepReadAheadIf(std::uint64_t generation, std::int64_t version)
{
    forEachCursor([&](ReadCursor& c) {
        if (c.aheadGeneration == 0 || c.aheadGeneration != generation || c.aheadVersion != version || version < 0)
            c.dropReadAhead();
    });
}

void KeyedFile::attachCursor(ReadCursor* c) { extraCursors_.push_back(c); }

void KeyedFile::detachCursor(ReadCursor* c)
{
    std::erase(extraCursors_, c);
}

// A changed record stays where it is in every order whose key values it kept:
// those cursors see its new contents; the others read afresh.
void KeyedFile::cursorsAfterPut(std::int64_t id, const std::string& oldImage, const FileBuffer& b)
{
    forEachCursor([&](ReadCursor& c) {
        if (c.next >= c.ahead.size()) return;
        const bool sameOrder = c.key < 0 || schema_.isIndex(c.key) ||
                               leavesSameBytes(leaves_[std::size_t(c.key)], oldImage, b.record) ||
                               keyValues(c.key, oldImage) == keyValues(c.key, b.record);
        if (!sameOrder) {
            c.dropReadAhead();
            return;
        }
        // A batch holds a record once: one taken from it just now (a pass
        // writing what it read) is not among the rows still ahead.
        if (c.next > 0 && c.ahead[c.next - 1].id == id) return;
        for (std::size_t i = c.next; i < c.ahead.size(); ++i)
            if (c.ahead[i].id == id) {
                c.ahead[i].image = b.record;
                c.ahead[i].memos = b.memos;
            }
    });
}

void KeyedFile::cursorsAfterDelete(std::int64_t id)
{
    forEachCursor([&](ReadCursor& c) {
        for (std::size_t i = c.ahead.size(); i-- > c.next;)
            if (c.ahead[i].id == id) c.ahead.erase(c.ahead.begin() + std::ptrdiff_t(i));
    });
}

std::uint64_t KeyedFile::heldByte(std::int64_t id) const
{
    return HeldRecordBase + (lockBase_ % (1u << 20)) * (std::uint64_t(1) << 32) + std::uint64_t(id);
}

void KeyedFile::takeRow(FileBuffer& b, const StoredRow& row)
{
    const StoredRow* taken = &row;
    StoredRow fresh;
    if (b.holdArmed) {
        b.holdArmed = false;
        if (b.held && b.held != row.id) RELEASE();
        if (b.held != row.id && !lock_.lockWrite(heldByte(row.id))) {
            setError(43);
        } else if (b.held != row.id && !waitForWritingTransactions()) {
            lock_.unlock(heldByte(row.id));
            setError(43);
        } else {
            b.held = row.id;
            // Lock, then read: the record as it is now that nobody else can
            // write it, not as it was before the lock.
            if (!fetchById(row.id, fresh)) {
                RELEASE();
                return;
            }
            fresh.order = row.order;
            taken = &fresh;
        }
    }
    b.record = taken->image;
    b.record.resize(decl_.recordLength(), '\0');
    b.memos = taken->memos;
    b.memos.resize(decl_.memos().size());
    b.current = taken->id;
    b.readCopy = taken->image;
    b.watched = b.watchArmed;
    b.watchArmed = false;
}

// Holders and writers meet on the lock file (os_lock.h). A holder write-locks
// its record's byte, then waits until no other station's transaction that
// wrote the table is open, and only then reads. A write outside a transaction
// read-locks the record's byte for the one statement. A transaction marks
// the table once with a read lock on its writer byte, kept to its end, and
// then only tests each record's byte for a holder: no lock per record, so a
// pass over many records keeps no growing list of locks. Both orders are
// safe: a holder that came first is seen by the test (43); one that comes
// after the test finds the mark and waits for the transaction's end, so it
// never reads a record that the transaction then changes under it. Hence,
// when no other station held any record of the table once the mark stood,
// none can hold one unread under the transaction until its end, and the
// records need no test each: one range test at the mark serves the pass.
bool KeyedFile::guardAgainstHolders(const FileBuffer& b)
{
    for (const auto& other : buffers_)
        if (other && other->held == b.current) return true;  // held here: ours to write
    const std::uint64_t byte = heldByte(b.current);
    std::string schema;
    if (transactionRoute(this, schema)) {
        const std::size_t thread = std::size_t(std::clamp(THREAD(), 0, 64));
        bool& marked = transactionWrites_[thread];
        if (!marked) {
            const bool mark = lock_.lockRead(writerByte());
            marked = true;
            holdersAtMark_[thread] = !mark || lock_.othersHold(heldByte(0), std::uint64_t(1) << 32, false);
        }
        const bool beyondRange = b.current < 0 || b.current >= (std::int64_t(1) << 32);
        if ((holdersAtMark_[thread] || beyondRange) && lock_.othersHold(byte, 1, false)) {
            setError(43);
            return false;
        }
        return true;
    }
    if (!lock_.lockRead(byte)) {
        setError(43);
        return false;
    }
    writeGuards_.push_back(byte);
    return true;
}

void KeyedFile::releaseWriteGuards()
{
    for (std::uint64_t byte : writeGuards_) {
        bool held = false;
        for (const auto& b : buffers_)
            if (b && b->held && heldByte(b->held) == byte) held = true;
        if (!held) lock_.unlock(byte);
    }
    writeGuards_.clear();
}

void KeyedFile::endTransactionWrites(int thread, bool rolledBack)
{
    const int slot = std::clamp(thread, 0, 64);
    FileBuffer* b = buffers_[std::size_t(decl_.isThreaded() ? slot : 0)].get();
    for (auto it = readBeforeTransaction_.lower_bound({slot, std::numeric_limits<std::int64_t>::min()});
         it != readBeforeTransaction_.end() && it->first.first == slot; it = readBeforeTransaction_.erase(it))
        if (rolledBack && b && b->current == it->first.second) b->readCopy = it->second;
    bool& marked = transactionWrites_[std::size_t(slot)];
    if (!marked) return;
    marked = false;
    holdersAtMark_[std::size_t(slot)] = false;
    if (std::none_of(transactionWrites_.begin(), transactionWrites_.end(), [](bool m) { return m; }))
        lock_.unlock(writerByte());
}

bool KeyedFile::waitForWritingTransactions()
{
    // Such a transaction's commit waits for a backup that holds the file:
    // so does this, told as any wait for a backup is.
    const auto length = std::chrono::milliseconds(keyedWriteWait());
    auto until = std::chrono::steady_clock::now() + length;
    BackupWait wait;
    return wait.waitWhile([this] { return lock_.othersHold(writerByte(), 1, true); }, until, length,
                          [this] { return backupHolds(lock_); }, std::chrono::milliseconds(1));
}

bool KeyedFile::fetchById(std::int64_t id, StoredRow& row)
{
    Route r = route();
    Stmt s = r.db->prepare(schema_.readById(r.schema));
    if (!s) return r.db->failRead(r.db->lastCode()), false;
    s.bindInt(1, id);
    const int rc = s.step();
    if (rc == SQLITE_ROW) {
        row = storedRowOf(s, decl_.memos().size());
        return true;
    }
    s.reset();
    if (rc == SQLITE_DONE) setError(err::RecordNotFound);
    else r.db->failRead(rc);
    return false;
}

// ---- the verbs ----

void KeyedFile::SET()
{
    clearError();
    if (!requireOpen()) return;
    startCursor(buffer().cursor, -1);
}

void KeyedFile::SET(KeyId key)
{
    clearError();
    if (!requireOpen()) return;
    if (key.index < 0 || std::size_t(key.index) >= decl_.keys().size()) {
        setError(err::InvalidIndexString);
        return;
    }
    startCursor(buffer().cursor, key.index);
}

void KeyedFile::SET(KeyId key, KeyId fromBuffer)
{
    clearError();
    if (!requireOpen()) return;
    if (key.index < 0 || std::size_t(key.index) >= decl_.keys().size() || !(key == fromBuffer)) {
        setError(err::InvalidIndexString);
        return;
    }
    FileBuffer& b = buffer();
    startCursor(b.cursor, key.index);
    b.cursor.values = keyValues(key.index, b.record);
    b.cursor.bound = 1;
}

void KeyedFile::RESET(KeyId key, std::string_view position)
{
    clearError();
    if (!requireOpen()) return;
    if (key.index < -1 || key.index >= int(decl_.keys().size())) {
        setError(err::InvalidIndexString);
        return;
    }
    resetCursor(buffer().cursor, key.index, position);
}

void KeyedFile::RESET(std::string_view filePosition) { RESET(KeyId{-1}, filePosition); }

void KeyedFile::NEXT()
{
    clearError();
    FileBuffer& b = buffer();
    StoredRow row;
    if (readThrough(b.cursor, +1, row)) takeRow(b, row);
}

void KeyedFile::PREVIOUS()
{
    clearError();
    FileBuffer& b = buffer();
    StoredRow row;
    if (readThrough(b.cursor, -1, row)) takeRow(b, row);
}

void KeyedFile::GET(KeyId key)
{
    clearError();
    if (!requireOpen()) return;
    if (key.index < 0 || std::size_t(key.index) >= decl_.keys().size() || schema_.keyColumns(key.index) == 0) {
        setError(err::InvalidIndexString);
        return;
    }
    FileBuffer& b = buffer();
    const KeyValues want = keyValues(key.index, b.record);
    if (decl_.keys()[std::size_t(key.index)].opt() && keyBlank(key.index, b.record)) {
        setError(err::RecordNotFound);
        return;
    }
    ReadCursor c;
    startCursor(c, key.index);
    c.values = want;
    c.bound = 1;
    c.batch = 1;  // one row is all GET needs (the first refill multiplies by 4)
    StoredRow row;
    if (!readThrough(c, +1, row)) {
        if (ERRORCODE() == err::RecordNotAvailable) setError(err::RecordNotFound);
        return;
    }
    if (!std::equal(want.begin(), want.end(), row.order.begin())) {
        setError(err::RecordNotFound);
        return;
    }
    takeRow(b, row);
}

void KeyedFile::GET(std::string_view filePosition)
{
    clearError();
    if (!requireOpen()) return;
    int key = -1;
    KeyValues values;
    std::int64_t id = 0;
    if (!decodePosition(filePosition, key, values, id)) {
        setError(err::RecordNotFound);
        return;
    }
    StoredRow row;
    if (fetchById(id, row)) takeRow(buffer(), row);
}

void KeyedFile::GET(KeyId, std::string_view position) { GET(position); }

void KeyedFile::WATCH()
{
    clearError();
    buffer().watchArmed = true;
}

void KeyedFile::HOLD()
{
    clearError();
    buffer().holdArmed = true;
}

void KeyedFile::RELEASE()
{
    FileBuffer& b = buffer();
    if (b.held) {
        lock_.unlock(heldByte(b.held));
        b.held = 0;
    }
}

}  // namespace platform
