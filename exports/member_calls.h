// How an exported member calls into the program's code: the library's walls
// around every call, shared by the security members (gardix.cpp) and the
// upgrade entries (upgrade_entries.cpp).
//
//  1. No exception ever reaches the C caller: a failure answers the
//     member's "nothing there" result.
//  2. A member of the security store (member, windowMember) answers that
//     same result before the host has named the security directory, and
//     touches nothing.
//  3. A member that may show a window (windowMember, onWindowThread) runs
//     on a logical thread of the runtime (window_host.h), and answers its
//     result at once when no window can be shown.
//  4. A text result lives in a buffer of the calling thread kept per
//     member, so two members' texts never overwrite each other.
#pragma once

#include "exports/window_host.h"

#include "security/security_files.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#define GARDIX_EXPORT extern "C" __attribute__((visibility("default")))

namespace gardix {

inline std::string_view text(const char* s) { return s ? std::string_view(s) : std::string_view(); }

// A text result in the calling thread's buffer of the member at `Member`.
template <auto Member>
const char* keep(std::string value)
{
    thread_local std::string held;
    held = std::move(value);
    return held.c_str();
}

inline bool setUp() { return !security::securityDirectory().empty(); }

// The body's result, or `nothing` when it failed.
template <typename R, typename Body>
R guarded(R nothing, Body body)
{
    try {
        return body();
    } catch (...) {
        return nothing;
    }
}

// A member of the store: `nothing` before set-up or when it failed.
template <typename R, typename Body>
R member(R nothing, Body body)
{
    if (!setUp()) return nothing;
    return guarded(nothing, body);
}

template <typename Body>
void member(Body body)
{
    member(0, [&] {
        body();
        return 0;
    });
}

// A call that may show a window: on a logical thread; `nothing` as well
// when no window can be shown.
template <typename R, typename Body>
R onWindowThread(R nothing, Body body)
{
    return guarded(nothing, [&] {
        R result = nothing;
        return runOnLogicalThread([&] { result = body(); }) ? result : nothing;
    });
}

template <typename Body>
void onWindowThread(Body body)
{
    (void)onWindowThread(0, [&] {
        body();
        return 0;
    });
}

// A member of the store that opens a window.
template <typename R, typename Body>
R windowMember(R nothing, Body body)
{
    return member(nothing, [&] { return onWindowThread(nothing, body); });
}

template <typename Body>
void windowMember(Body body)
{
    member([&] { onWindowThread(body); });
}

// A set-up call: runs before the directory is named, never throws.
template <typename Body>
void setting(Body body)
{
    (void)guarded(0, [&] {
        body();
        return 0;
    });
}

// --- the caller's fixed rows ---

inline void putText(unsigned char* at, std::string_view value, std::size_t width)
{
    std::memset(at, ' ', width);
    std::memcpy(at, value.data(), std::min(width, value.size()));
}

inline void putLong(unsigned char* at, long value)
{
    const auto v = static_cast<uint32_t>(static_cast<int32_t>(value));
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Appends rows to the caller's list as far as it holds them; `wanted` says
// how many there were. (List is ds_UserList: rows, count, capacity, wanted.)
template <typename List, typename Row, typename Write>
void append(List* list, const std::vector<Row>& rows, std::size_t rowSize, Write write)
{
    if (!list) return;
    list->wanted = static_cast<int32_t>(rows.size());
    for (const Row& r : rows) {
        if (!list->rows || list->count < 0 || list->count >= list->capacity) break;
        unsigned char* at = list->rows + static_cast<std::size_t>(list->count) * rowSize;
        write(at, r);
        ++list->count;
    }
}

}  // namespace gardix
