// Queue<Entry>: the runtime's in-memory queue of typed entries.
//
// A queue holds entries of one struct type in order, plus two pieces of state
// that the program works through, as with a record file:
//   * the buffer   one Entry that the program fills before ADD or PUT and
//                  reads after GET (q->field or q.buffer().field);
//   * the pointer  the position (1-based) of the entry last read or written
//                  by GET, ADD or PUT; 0 when there is none.
//
// Verbs and their effect on the state (every verb clears the error state on
// success; a miss sets error 30, "Entry Not Found", and changes nothing):
//
//   verb              entries                   pointer        buffer
//   ADD()             buffer appended           its position   kept
//   ADD(pos)          buffer inserted at pos    pos            kept
//                     (1 = front; past the end appends)
//   ADD(keys...)      buffer inserted after the its position   kept
//                     last entry <= it by keys
//   GET(pos)          -                         pos            entry copied in
//   GET(keys...)      first entry equal to the  its position   entry copied in
//                     buffer by keys
//   PUT()             buffer written at pointer -              kept
//   DELETE()          entry at pointer removed  kept (names    kept
//                                               the next one)
//   SORT(keys...)     stable sort               kept           kept
//   FREE()            all removed               0              kept
//   CLEAR()           -                         -              Entry{}
//
// Keys are built from member pointers: by(&Entry::code), optionally
// .descending() and/or .noCase(). Text members (std::string, char arrays)
// compare as the runtime's strings: trailing blanks ignored, byte order, or
// through the fixed upper-case map with noCase(). Other members compare with
// their own ordering (Decimal, integers, ...). SORT is stable, so sorting by
// one field after another keeps the earlier order among equal entries.
//
// A queue belongs to no logical thread: the runtime's threads are fibers on
// one OS thread, so a process-wide queue needs no lock.
#pragma once

#include "platform/values/errors.h"
#include "platform/values/text.h"

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform {

namespace queue_detail {

// A text member of its own type (ShortText, SharedText: entry_text.h).
template <class M>
concept TextView = requires(const M& m) {
    { m.view() } -> std::same_as<std::string_view>;
};

// Text members: std::string, a fixed char array of a row layout or a text
// type that gives its view().
template <class M>
constexpr bool isText = std::is_same_v<M, std::string> || TextView<M> ||
                        (std::is_array_v<M> && std::is_same_v<std::remove_extent_t<M>, char>);

template <class M>
std::string_view textOf(const M& m)
{
    if constexpr (TextView<M>) {
        return m.view();
    } else if constexpr (std::is_array_v<M>) {
        // A fixed row field: its whole width, cut at a terminating zero.
        std::string_view s(m, std::extent_v<M>);
        return s.substr(0, s.find('\0'));
    } else {
        return m;
    }
}

template <class M>
int compareMember(const M& a, const M& b, bool noCase)
{
    if constexpr (isText<M>) {
        std::string_view x = textOf(a), y = textOf(b);
        return noCase ? compareTextNoCase(x, y) : compareText(x, y);
    } else {
        if (a < b) return -1;
        if (b < a) return 1;
        return 0;
    }
}

}  // namespace queue_detail

// One field of a sort or look-up key: which member, which direction, whether
// case matters. Copyable; built with by().
template <class Entry>
class QueueKey {
public:
    // Orders two entries on one field: <0, 0 or >0.
    using Compare = std::function<int(const Entry&, const Entry&, bool noCase)>;

    explicit QueueKey(Compare compare) : compare_(std::move(compare)) {}

    // Ascending order is the default; descending() reverses it.
    QueueKey descending() const { QueueKey k = *this; k.descending_ = true; return k; }
    // Text compares through the fixed upper-case map.
    QueueKey noCase() const { QueueKey k = *this; k.noCase_ = true; return k; }

    // <0, 0 or >0 as a sorts before, with or after b in this key's order.
    int compare(const Entry& a, const Entry& b) const
    {
        int c = compare_(a, b, noCase_);
        return descending_ ? -c : c;
    }
    // Equality ignores the direction.
    bool equal(const Entry& a, const Entry& b) const { return compare_(a, b, noCase_) == 0; }

private:
    Compare compare_;
    bool descending_ = false;
    bool noCase_ = false;
};

// by(&Entry::field): a key on one member, ascending, case-sensitive.
template <class E, class M>
    requires(!std::is_function_v<M>)
QueueKey<E> by(M E::*field)
{
    return QueueKey<E>([field](const E& a, const E& b, bool noCase) {
        return queue_detail::compareMember<M>(a.*field, b.*field, noCase);
    });
}

template <class Entry>
class Queue {
public:
    using KeyList = std::vector<QueueKey<Entry>>;

    // The buffer: the entry the program fills and reads.
    Entry& buffer() { return buffer_; }
    const Entry& buffer() const { return buffer_; }
    Entry* operator->() { return &buffer_; }
    const Entry* operator->() const { return &buffer_; }

    // Entries in order, for lists that show the queue without moving the
    // pointer.
    const std::vector<Entry>& entries() const { return *store_; }

    // The entries as they are now, shared instead of copied: the queue
    // copies them before its next change while a share is held, so a share
    // never changes (FREE drops them without copying).
    std::shared_ptr<const std::vector<Entry>> share() const { return store_; }

    long RECORDS() const { return static_cast<long>(store_->size()); }
    long POINTER() const { return pointer_; }

    // ADD: the buffer at the end.
    void ADD() { insertAt(store_->size()); }

    // ADD at a position: 1 is the front; a position past the end appends, one
    // below 1 counts as 1.
    void ADD(long position)
    {
        std::size_t at = position < 1 ? 0 : static_cast<std::size_t>(position - 1);
        insertAt(std::min(at, store_->size()));
    }

    // ADD in key order: after every entry that sorts before or equal to the
    // buffer, so entries with equal keys stay in the order they were added.
    // The queue is in that order already (filled this way, or SORTed by the
    // same keys); a binary search finds the place.
    template <class... K>
        requires(sizeof...(K) > 0 && (std::same_as<K, QueueKey<Entry>> && ...))
    void ADD(const K&... keys) { ADD(KeyList{keys...}); }
    void ADD(const KeyList& keys)
    {
        const std::vector<Entry>& entries = *store_;
        auto it = std::upper_bound(entries.begin(), entries.end(), buffer_,
                                   [&](const Entry& a, const Entry& b) { return compareBy(keys, a, b) < 0; });
        insertAt(static_cast<std::size_t>(it - entries.begin()));
    }

    // GET by position (1-based).
    void GET(long position)
    {
        if (position < 1 || position > RECORDS()) {
            setError(err::EntryNotFound);
            return;
        }
        buffer_ = (*store_)[static_cast<std::size_t>(position - 1)];
        pointer_ = position;
        clearError();
    }

    // GET by key: the first entry whose key fields equal the buffer's.
    template <class... K>
        requires(sizeof...(K) > 0 && (std::same_as<K, QueueKey<Entry>> && ...))
    void GET(const K&... keys) { GET(KeyList{keys...}); }
    void GET(const KeyList& keys)
    {
        const std::vector<Entry>& entries = *store_;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (equalBy(keys, entries[i], buffer_)) {
                GET(static_cast<long>(i + 1));
                return;
            }
        }
        setError(err::EntryNotFound);
    }
    template <class... K>
        requires(sizeof...(K) > 0 && (std::same_as<K, QueueKey<Entry>> && ...))
    void GETKey(const K&... keys) { GET(KeyList{keys...}); }

    // PUT: the buffer replaces the entry at the pointer.
    void PUT()
    {
        if (!pointerValid()) {
            setError(err::EntryNotFound);
            return;
        }
        own()[static_cast<std::size_t>(pointer_ - 1)] = buffer_;
        clearError();
    }

    // DELETE: removes the entry at the pointer. The pointer keeps its number,
    // which now names the entry that followed (or lies past the end).
    void DELETE()
    {
        if (!pointerValid()) {
            setError(err::EntryNotFound);
            return;
        }
        std::vector<Entry>& entries = own();
        entries.erase(entries.begin() + (pointer_ - 1));
        clearError();
    }

    // SORT by one or more keys, first key first; stable.
    template <class... K>
        requires(sizeof...(K) > 0 && (std::same_as<K, QueueKey<Entry>> && ...))
    void SORT(const K&... keys) { SORT(KeyList{keys...}); }
    // The entries' places are sorted and each entry then moved once to its
    // own, so a sort needs no second copy of the entries beside them.
    void SORT(const KeyList& keys)
    {
        try {
            std::vector<Entry>& entries = own();
            std::vector<std::size_t> order(entries.size());
            for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
            std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
                return compareBy(keys, entries[a], entries[b]) < 0;
            });
            // order[i] names the entry that belongs at i: follow each cycle.
            for (std::size_t i = 0; i < order.size(); ++i) {
                if (order[i] == i) continue;
                Entry held = std::move(entries[i]);
                std::size_t j = i;
                while (order[j] != i) {
                    const std::size_t from = order[j];
                    entries[j] = std::move(entries[from]);
                    order[j] = j;
                    j = from;
                }
                entries[j] = std::move(held);
                order[j] = j;
            }
        } catch (const std::bad_alloc&) {
            setError(8);  // "Insufficient Memory": the entries are as they were
            return;
        }
        clearError();
    }

    // FREE: every entry removed; the buffer is kept.
    void FREE()
    {
        store_ = std::make_shared<std::vector<Entry>>();
        pointer_ = 0;
        clearError();
    }

    // CLEAR of the buffer: blank text, zero numbers.
    void CLEAR() { buffer_ = Entry{}; }

private:
    static int compareBy(const KeyList& keys, const Entry& a, const Entry& b)
    {
        for (const auto& k : keys)
            if (int c = k.compare(a, b); c != 0) return c;
        return 0;
    }
    static bool equalBy(const KeyList& keys, const Entry& a, const Entry& b)
    {
        for (const auto& k : keys)
            if (!k.equal(a, b)) return false;
        return true;
    }

    bool pointerValid() const { return pointer_ >= 1 && pointer_ <= RECORDS(); }

    void insertAt(std::size_t index)
    {
        try {
            std::vector<Entry>& entries = own();
            entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(index), buffer_);
        } catch (const std::bad_alloc&) {
            setError(8);  // "Insufficient Memory": the program decides what to do
            return;
        }
        pointer_ = static_cast<long>(index + 1);
        clearError();
    }

    // The entries to change: a copy of them first while a share is held.
    std::vector<Entry>& own()
    {
        if (store_.use_count() > 1) store_ = std::make_shared<std::vector<Entry>>(*store_);
        return *store_;
    }

    std::shared_ptr<std::vector<Entry>> store_ = std::make_shared<std::vector<Entry>>();
    Entry buffer_{};
    long pointer_ = 0;
};

}  // namespace platform
