// Book plus tax depreciation of one asset, over a mix of methods, as the
// batch recalculation runs it for every asset of a register.
#include "engine/depreciation.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace engine;
using platform::DATE;

namespace {

// One asset as the batch recalculation sees it, with its book and tax inputs calculated one after
// the other in each benchmark iteration.
struct Asset {
    DepreciationInput book;
    DepreciationInput tax;
};

// Builds 600 assets by cycling the index. Book codes repeat every 6 and tax codes every 5, so the
// book and tax pairings repeat every 30 assets. For example, i = 7 gives book code 2, tax code 3,
// a start of 8/8/2022, a cost of 1259.07, a rate of 17.75, a life of 3 years, and a listed tax
// asset.
std::vector<Asset> mixOfAssets(const WriteOffSchedule& schedule)
{
    std::vector<Asset> assets;
    const int bookCodes[] = {1, 2, 3, 4, 6, 7};
    const int taxCodes[] = {1, 2, 3, 4, 5};
    for (int i = 0; i < 600; ++i) {
        Asset a;
        a.book.method = bookMethod(bookCodes[i % 6]);
        // The day runs only from 1 to 28, so every month, February included, gets a valid date.
        a.book.startDate = DATE(i % 12 + 1, i % 28 + 1, 2020 + i % 5);
        a.book.cost = Decimal(1000 + i * 37) + Decimal(i % 100) / 100;
        a.book.residual = Decimal(i % 50);
        a.book.prior = Decimal(i * 3);
        a.book.rate = Decimal(10 + i % 30) + Decimal(i % 4) / 4;
        a.book.lifeYears = 3 + i % 7;
        // Every asset points at the caller's schedule, which must outlive the returned vector.
        a.book.schedule = &schedule;
        // The tax side starts as a copy of the book side, and only side, method, initial rate and
        // listed differ.
        a.tax = a.book;
        a.tax.side = Side::Tax;
        a.tax.method = taxMethod(taxCodes[i % 5]);
        a.tax.initialRate = Decimal(i % 3 * 10);
        a.tax.listed = i % 7 == 0;
        assets.push_back(a);
    }
    return assets;
}

void BM_BookAndTaxDepreciation(benchmark::State& state)
{
    // A four-year write-off of 40, 30, 20 and 10, which adds up to 100.
    WriteOffSchedule schedule;
    schedule.years = 4;
    schedule.rates[0] = Decimal(40);
    schedule.rates[1] = Decimal(30);
    schedule.rates[2] = Decimal(20);
    schedule.rates[3] = Decimal(10);
    const auto assets = mixOfAssets(schedule);
    const FinancialYear fy = financialYearOf(DATE(6, 30, 2024));
    std::size_t i = 0;
    for (auto _ : state) {
        // Walks the 600 assets in turn and wraps around, so successive iterations calculate
        // different assets.
        const Asset& a = assets[i++ % assets.size()];
        benchmark::DoNotOptimize(calculateDepreciation(a.book, fy));
        benchmark::DoNotOptimize(calculateDepreciation(a.tax, fy));
    }
    // Each iteration counts as one item, covering both the book and the tax calculation of one
    // asset.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.SetLabel("assets");
}
BENCHMARK(BM_BookAndTaxDepreciation);

}  // namespace
