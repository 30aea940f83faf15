// A wait that a backup causes: told on the waiting station, and one its user
// may give up.
//
// Every wait for a database held by someone else (a statement's lock wait,
// a turn in the database's waiting line, a holder's wait for writing
// transactions, LOGOUT) runs its rounds through one BackupWait. Once the
// wait has lasted TellAfter (about a second) it asks whether a backup holds
// what it waits for (backupHolds on the lock file, os_lock.h: one lock test
// per file) and asks again every second; while a backup holds it, a notice
// says so: who backs up, on which station, how long the wait has lasted,
// that the work goes on by itself when the backup ends, and a Cancel that
// gives up this wait. The notice comes down when the wait ends, however it
// ends (the BackupWait's end), when the backup lets the file go first, or
// at the Cancel.
//
//   waiting --1 s, a backup holds: notice shown--> told --Cancel--> given up
//      ^                                             |
//      '----------- the backup let go: notice down --'
//
// Invariants:
//  1. A wait never runs out by itself while a backup holds the file: when
//     its own time runs out it asks, and while a backup holds the file the
//     wait's time starts again (Round::StartAgain).
//  2. Only its user's Cancel ends a wait early; from then on every round
//     says GiveUp, and the caller fails as a wait that ran out fails, with
//     the error marked as given up (errors.h: waitGivenUp()), so that its
//     caller can tell the user's choice from a file that failed.
//  3. Without a notice hook (no windows: a library host, a test without a
//     runtime) nothing is shown and nothing can be cancelled: the wait is
//     what it was before notices, but looks less often while a backup holds.
//  4. While a backup is known to hold the file a round pauses HeldPause
//     (the hold lasts seconds): the wait does not spin for the whole backup.
//
// The notice is shown through a hook, so that this layer needs no windows:
// the scheduler installs one (platform/windows) for its logical threads.
// Who backs up is learnt through another hook, which the security layer
// installs (it keeps the running backups' entries).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// A notice on the screen for one wait, made by the notice hook; it comes
// down when the object goes.
class WaitNotice {
public:
    virtual ~WaitNotice() = default;
    virtual void change(const std::string& text) = 0;
    // The user pressed its Cancel.
    virtual bool cancelled() const = 0;
};
// Shows a notice for the running logical thread; nullptr when nothing can
// show one (no windows, or not on a logical thread).
using WaitNoticeHook = std::unique_ptr<WaitNotice> (*)(const std::string& title, const std::string& text);
void setWaitNoticeHook(WaitNoticeHook hook);
// A notice through the hook; nullptr when nothing can show one. For the
// store's waits that no backup causes (a file server's lease, lease_open.h).
std::unique_ptr<WaitNotice> putUpWaitNotice(const std::string& title, const std::string& text);
// The line of a notice that says how long the station has waited: "This
// station has waited 1 minute 5 seconds for it."
std::string waitedText(std::chrono::seconds waited);

// A backup that made itself known: its user's name ("" when it ran without
// a login) and its station.
struct BackupOwner {
    std::string user, station;
};
// The backups running now, as their entries tell them; none known: empty.
using BackupOwnersHook = std::vector<BackupOwner> (*)();
void setBackupOwnersHook(BackupOwnersHook hook);

// The notice's texts.
inline constexpr const char* BackupNoticeTitle = "Waiting for a Backup";
// Its text ("|" breaks the line) for these backups after `waited`.
std::string backupNoticeText(const std::vector<BackupOwner>& owners, std::chrono::seconds waited);

class BackupWait {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto TellAfter = std::chrono::seconds(1);
    static constexpr auto HeldPause = std::chrono::milliseconds(25);

    enum class Round {
        Wait,        // go on waiting
        StartAgain,  // the wait's time ran out while a backup holds the file: it starts again
        GiveUp,      // the time ran out with no backup holding the file, or the user gave up
    };

    BackupWait();
    ~BackupWait();   // the notice comes down
    BackupWait(const BackupWait&) = delete;
    BackupWait& operator=(const BackupWait&) = delete;

    // One round of the wait. `timeUp`: the wait's own time has run out.
    // `holds` answers whether a backup holds what is waited for; it is asked
    // only when the time is up and, from TellAfter on, once a second.
    Round round(bool timeUp, const std::function<bool()>& holds);
    // Lets the other logical threads run (or sleeps) between two rounds:
    // `usual`, or HeldPause while a backup is known to hold the file.
    void pause(std::chrono::microseconds usual) const;
    // A whole wait in rounds: while `busy()` says so, up to `deadline`
    // (which moves on by `length` whenever it comes while a backup holds
    // the file), pausing `usual` between rounds. False when the time ran
    // out or the user gave the wait up.
    bool waitWhile(const std::function<bool()>& busy, std::chrono::steady_clock::time_point& deadline,
                   std::chrono::steady_clock::duration length, const std::function<bool()>& holds,
                   std::chrono::microseconds usual);

    bool told() const { return notice_ != nullptr; }
    bool givenUp() const { return givenUp_; }

    // For tests: the clock that times the wait (nullptr: the steady clock).
    static void setClock(Clock::time_point (*now)());

private:
    void tell(bool held, Clock::time_point now);

    Clock::time_point start_, lastAsked_;
    bool asked_ = false, held_ = false, givenUp_ = false, unshown_ = false;
    std::vector<BackupOwner> owners_;
    std::unique_ptr<WaitNotice> notice_;
    long shownSeconds_ = -1;
};

}  // namespace platform
