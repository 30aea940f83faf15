// Waits that a backup causes, told and given up (see backup_wait.h).
#include "platform/system/backup_wait.h"

#include "platform/values/errors.h"
#include "platform/values/logical_thread.h"

#include <algorithm>
#include <thread>

namespace platform {

namespace {

// These hooks are shared by every BackupWait in the process; null means nothing is installed.
WaitNoticeHook noticeHook = nullptr;
BackupOwnersHook ownersHook = nullptr;
BackupWait::Clock::time_point (*clockHook)() = nullptr;

// Tests replace this clock through BackupWait::setClock.
BackupWait::Clock::time_point now() { return clockHook ? clockHook() : BackupWait::Clock::now(); }

// counted(1, "second", "seconds") gives "1 second", and 5 gives "5 seconds".
std::string counted(long n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "by Ann Smith on station PC7", or "on station PC7" for a backup run
// without a login.
std::string byWhomWhere(const BackupOwner& owner)
{
    const std::string where = "on station " + owner.station;
    return owner.user.empty() ? where : "by " + owner.user + " " + where;
}

}  // namespace

void setWaitNoticeHook(WaitNoticeHook hook) { noticeHook = hook; }

std::unique_ptr<WaitNotice> putUpWaitNotice(const std::string& title, const std::string& text)
{
    // A notice needs both an installed hook and a caller on a logical thread; otherwise the result
    // is nullptr.
    return noticeHook && onLogicalThreads() ? noticeHook(title, text) : nullptr;
}

std::string waitedText(std::chrono::seconds waited)
{
    const long s = long(waited.count());
    // Under a minute only seconds show; 65 s gives "1 minute 5 seconds" and 60 s gives "1 minute 0
    // seconds".
    return "This station has waited " +
           (s < 60 ? counted(s, "second", "seconds")
                   : counted(s / 60, "minute", "minutes") + " " + counted(s % 60, "second", "seconds")) +
           " for it.";
}
void setBackupOwnersHook(BackupOwnersHook hook) { ownersHook = hook; }
void BackupWait::setClock(Clock::time_point (*clock)()) { clockHook = clock; }

std::string backupNoticeText(const std::vector<BackupOwner>& owners, std::chrono::seconds waited)
{
    std::string text;
    if (owners.empty()) {
        text = "A backup on another station holds the site's files.";
    } else {
        text = owners.size() == 1 ? "A backup " : "Backups ";
        for (std::size_t i = 0; i < owners.size(); ++i)
            text += (i == 0 ? "" : i + 1 == owners.size() ? " and " : ", ") + byWhomWhere(owners[i]);
        text += owners.size() == 1 ? " holds the site's files." : " hold the site's files.";
    }
    return text + "|" + waitedText(waited) + "|The work goes on by itself when the backup ends.|Cancel gives up this wait.";
}

BackupWait::BackupWait() : start_(now()) {}

BackupWait::~BackupWait() = default;

BackupWait::Round BackupWait::round(bool timeUp, const std::function<bool()>& holds)
{
    // A pressed Cancel is latched in givenUp_ and the notice comes down at once, so every later
    // round returns GiveUp.
    if (!givenUp_ && notice_ && notice_->cancelled()) {
        givenUp_ = true;
        notice_.reset();
    }
    if (givenUp_) {
        // The failure the caller now sets is the user's choice, not the file's.
        noteWaitGivenUp();
        return Round::GiveUp;
    }
    const auto at = now();
    const bool tellable = at - start_ >= TellAfter;
    // holds() is asked whenever the time is up; past TellAfter it is also asked on the first round
    // and then at most once a second. Between asks, held_ keeps the last answer.
    const bool ask = timeUp || (tellable && (!asked_ || at - lastAsked_ >= std::chrono::seconds(1)));
    if (ask) {
        held_ = holds();
        asked_ = true;
        lastAsked_ = at;
    }
    // The notice is shown or updated on rounds that asked, and kept current on the rounds between
    // while it is up.
    if (tellable && (ask || notice_)) tell(held_, at);
    if (timeUp) return held_ ? Round::StartAgain : Round::GiveUp;
    return Round::Wait;
}

void BackupWait::tell(bool held, Clock::time_point at)
{
    if (!held) {
        notice_.reset();
        shownSeconds_ = -1;
        return;
    }
    const auto waited = std::chrono::duration_cast<std::chrono::seconds>(at - start_);
    // The text counts whole seconds, so it is rewritten at most once per second.
    if (notice_ && waited.count() == shownSeconds_) return;
    if (!notice_) {
        // Nothing shows notices here (no windows, or not on a logical
        // thread): this wait stops asking for one.
        if (!noticeHook || unshown_) return;
        // Owners are learnt once, when the notice goes up, and reused for each later change of its
        // text.
        owners_ = ownersHook ? ownersHook() : std::vector<BackupOwner>{};
        notice_ = putUpWaitNotice(BackupNoticeTitle, backupNoticeText(owners_, waited));
        // A null notice sets unshown_, so this wait does not ask the hook again.
        unshown_ = notice_ == nullptr;
    } else {
        notice_->change(backupNoticeText(owners_, waited));
    }
    if (notice_) shownSeconds_ = long(waited.count());
}

bool BackupWait::waitWhile(const std::function<bool()>& busy, std::chrono::steady_clock::time_point& deadline,
                           std::chrono::steady_clock::duration length, const std::function<bool()>& holds,
                           std::chrono::microseconds usual)
{
    // A negative length counts as zero.
    length = std::max(length, std::chrono::steady_clock::duration::zero());
    while (busy()) {
        const auto at = std::chrono::steady_clock::now();
        switch (round(at >= deadline, holds)) {
        case Round::GiveUp: return false;
        // The new deadline runs from now, not from the old deadline.
        case Round::StartAgain: deadline = at + length; break;
        case Round::Wait: break;
        }
        pause(usual);
    }
    return true;
}

void BackupWait::pause(std::chrono::microseconds usual) const
{
    // HeldPause only raises the pause; a longer usual pause is kept.
    const auto length = held_ ? std::max<std::chrono::microseconds>(usual, HeldPause) : usual;
    // Rounded up to whole milliseconds, at least 1: 1500 µs plus 999 gives 2499 µs, which is 2 ms.
    const int ms = int(std::max<std::chrono::microseconds::rep>(
        1, std::chrono::duration_cast<std::chrono::milliseconds>(length + std::chrono::microseconds(999)).count()));
    // When waitLettingOthersRun returns false, the thread sleeps for the exact length instead.
    if (!waitLettingOthersRun(ms)) std::this_thread::sleep_for(length);
}

}  // namespace platform
