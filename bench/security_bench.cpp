// The rights check as every secured window makes it when it opens, on a
// store of 1,000 users and 100 procedure keys, against one keyed read of
// ds_Access (reported as checks per second and as the ratio of their times).
//
// The users are Operators; one in ten belongs to one of ten groups, so the
// check reads the group's values instead of the user's own. Every value the
// checks need exists already (a first pass writes the derived ones), as in a
// store that has been in use for a while.
#include "security/security_files.h"
#include "security/security_open.h"
#include "security/sessions.h"

#include "platform/files/keyed_file.h"
#include "platform/files/transaction.h"
#include "platform/values/errors.h"

#include "tests/support/scratch_dir.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

using namespace security;

namespace {

constexpr int Users = 1000;
constexpr int Groups = 10;
constexpr int Keys = 100;

struct Store {
    testsupport::ScratchDir scratch{"tarvel-security-bench"};
    std::optional<testsupport::WindowsDirectory> windir;
    long app = 0;
    std::vector<std::string> keys;
    std::vector<long> numbers;   // procedure numbers of the keys

    Store()
    {
        std::filesystem::create_directories(scratch.path() + "/windir");
        windir.emplace(scratch.path() + "/windir");
        resetSecurityState();
        ds_SetPath(scratch.path(), "", "", 0, 1, 1);
        ds_CreSec();
        app = ds_AppNumberFromName("TARVEL | Main");
        platform::KeyedFile& ope = ds_Operators();
        static SecurityUse opeUse(ope);
        static SecurityUse accUse(ds_Access());
        OperatorRecord::View o(ope.record(), ope.buffer().memos);
        platform::TransactionGuard t(30, {&ope, &ds_Access()});
        for (int n = 1; n <= Users + Groups; ++n) {
            const bool group = n > Users;
            ope.CLEAR();
            o.NUMBER() = n;
            o.LOGIN() = group ? "UGP" + std::to_string(n) : "user" + std::to_string(n);
            o.SURNAME() = "Surname" + std::to_string(n);
            o.FIRSTNAME() = "First";
            o.USERGROUP() = group ? -1 : 0;
            ope.ADD();
            ds_PutAccessValue(app, n, Kind::UserLevel, Level::Operator);
            ds_PutAccessValue(app, n, Kind::DefaultAccess, n % 3 == 0 ? 0 : DefaultAllAccess);
            if (!group) ds_PutAccessValue(app, n, Kind::UserGroup, n % 10 == 0 ? Users + 1 + (n / 10) % Groups : 0);
        }
        t.commit();
        for (int k = 0; k < Keys; ++k) {
            keys.push_back("Procedure" + std::to_string(k));
            numbers.push_back(procedureNumber(app, keys.back()));
        }
        // First pass: the derived values are written once (in one
        // transaction, as a set-up step, not as users would).
        platform::TransactionGuard warm(30, {&ds_Access()});
        for (int n = 1; n <= Users; n += 1) {
            completeLogin(app, n, 0);
            for (const std::string& key : keys) ds_Allowed(key, app, 0);
        }
        warm.commit();
    }
};

Store& store()
{
    static Store s;
    return s;
}

double seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// One keyed read of ds_Access: the unit the check is measured against.
long readAccess(long app, long op, long kind)
{
    platform::KeyedFile& acc = ds_Access();
    AccessRecord::View a(acc.record(), acc.buffer().memos);
    a.APPLICATION() = app;
    a.OPERATOR() = op;
    a.HASHNUMBER() = kind;
    acc.GET(acc.KEY("ACC:KEY"));
    return a.ACCESS();
}

void BM_AllowedAgainstOneAccessRead(benchmark::State& state)
{
    Store& s = store();
    const bool grouped = state.range(0) != 0;
    const long user = grouped ? 10 : 7;
    completeLogin(s.app, user, 0);
    constexpr int Rounds = 200;
    for (auto _ : state) {
        long sink = 0;
        auto t0 = std::chrono::steady_clock::now();
        for (int r = 0; r < Rounds; ++r)
            for (const std::string& key : s.keys) sink += ds_Allowed(key, s.app, 0);
        const double checkSeconds = seconds(t0);
        t0 = std::chrono::steady_clock::now();
        for (int r = 0; r < Rounds; ++r)
            for (long number : s.numbers) sink += readAccess(s.app, user, number);
        const double readSeconds = seconds(t0);
        benchmark::DoNotOptimize(sink);
        const double n = double(Rounds) * Keys;
        state.counters["users"] = Users;
        state.counters["keys"] = Keys;
        state.counters["checks_per_s"] = n / checkSeconds;
        state.counters["reads_per_s"] = n / readSeconds;
        state.counters["ratio"] = checkSeconds / readSeconds;
    }
}
BENCHMARK(BM_AllowedAgainstOneAccessRead)->Arg(0)->Arg(1)->ArgNames({"grouped"})->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The check as windows make it for many users in turn: a login, then a few
// checks (a window opening and regaining the focus).
void BM_AllowedAcrossUsers(benchmark::State& state)
{
    Store& s = store();
    long checks = 0;
    int user = 1;
    for (auto _ : state) {
        state.PauseTiming();
        completeLogin(s.app, user, 0);
        user = user % Users + 1;
        state.ResumeTiming();
        for (int k = 0; k < 5; ++k) benchmark::DoNotOptimize(ds_Allowed(s.keys[std::size_t((user + k) % Keys)], s.app, 0));
        checks += 5;
    }
    state.counters["checks_per_s"] = benchmark::Counter(double(checks), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AllowedAcrossUsers)->Iterations(2000);

}  // namespace
