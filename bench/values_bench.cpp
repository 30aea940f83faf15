// Benchmarks of the value layer: the depreciation engine's Decimal chains,
// FORMAT of the report pictures and packed decimals in record images. TARVEL_BENCH_QUICK=1 uses small data.
#include "platform/values/dates.h"
#include "platform/values/decimal.h"
#include "platform/values/picture.h"
#include "platform/values/record_codec.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

using namespace platform;

namespace {

bool quick() { return std::getenv("TARVEL_BENCH_QUICK") != nullptr; }

// Costs with cents and rates with two places, as asset records hold them.
std::vector<Decimal> costs()
{
    std::vector<Decimal> out;
    int n = quick() ? 64 : 1024;
    for (int i = 0; i < n; ++i)
        out.push_back(Decimal(1'000'00 + i * 7'919) / Decimal(100));
    return out;
}

// cost * rate / 100 / 12, then cut to whole cents: one month's straight-line
// depreciation.
void BM_DepreciationChain(benchmark::State& state)
{
    std::vector<Decimal> cost = costs();
    const Decimal rate = Decimal(1250) / Decimal(100);  // 12.50 %
    const Decimal hundred(100), twelve(12);
    std::size_t i = 0;
    for (auto _ : state) {
        Decimal monthly = (cost[i] * rate / hundred / twelve).truncateTo(2);
        benchmark::DoNotOptimize(monthly);
        i = (i + 1) % cost.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DepreciationChain);

// The same month rounded on store into a decimal 6/2 field.
void BM_DepreciationRoundOnStore(benchmark::State& state)
{
    std::vector<Decimal> cost = costs();
    const Decimal rate = Decimal(333) / Decimal(100);
    const Decimal hundred(100), twelve(12);
    std::size_t i = 0;
    for (auto _ : state) {
        Decimal stored = (cost[i] * rate / hundred / twelve).roundTo(2);
        benchmark::DoNotOptimize(stored);
        i = (i + 1) % cost.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DepreciationRoundOnStore);

void BM_FormatMoney(benchmark::State& state)
{
    std::vector<Decimal> cost = costs();
    std::size_t i = 0;
    for (auto _ : state) {
        std::string text = FORMAT(cost[i], "n-15.2");
        benchmark::DoNotOptimize(text);
        i = (i + 1) % cost.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatMoney);

void BM_FormatDate(benchmark::State& state)
{
    DayNumber d = DATE(1, 1, 2024);
    for (auto _ : state) {
        std::string text = FORMAT(static_cast<long long>(d), "D6");
        benchmark::DoNotOptimize(text);
        d = d % 400'000 + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatDate);

void BM_DeformatMoney(benchmark::State& state)
{
    for (auto _ : state) {
        Decimal v = DEFORMAT("   -1,234,567.89", "n-15.2");
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DeformatMoney);

void BM_DecimalToString(benchmark::State& state)
{
    std::vector<Decimal> cost = costs();
    std::size_t i = 0;
    for (auto _ : state) {
        std::string text = cost[i].toString();
        benchmark::DoNotOptimize(text);
        i = (i + 1) % cost.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecimalToString);

// A month's amount stored into a DECIMAL(11,2) field of a record image and
// read back: on 64-bit integers, and (for comparison) through GMP.
template <bool exact>
void BM_PackAndUnpackMoney(benchmark::State& state)
{
    std::vector<Decimal> cost = costs();
    const Decimal twelve(12);
    std::uint8_t bytes[6];
    std::size_t i = 0;
    for (auto _ : state) {
        const Decimal monthly = cost[i] / twelve;
        if (exact) packDecimalExact(bytes, sizeof bytes, 11, 2, monthly, false);
        else packDecimal(bytes, sizeof bytes, 11, 2, monthly);
        Decimal back = exact ? unpackDecimalExact(bytes, sizeof bytes, 2, false) : unpackDecimal(bytes, sizeof bytes, 2);
        benchmark::DoNotOptimize(back);
        i = (i + 1) % cost.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PackAndUnpackMoney<false>)->Name("BM_PackAndUnpackMoney");
BENCHMARK(BM_PackAndUnpackMoney<true>)->Name("BM_PackAndUnpackMoneyThroughGmp");

}  // namespace
