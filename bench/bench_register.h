// The large registers the benchmarks work on: the register's files in a
// scratch directory of their own (removed with everything in it at the
// end), the settings record, and a bulk of assets added in one transaction.
#pragma once

#include "data/data_file_open.h"
#include "data/file_use.h"
#include "model/asset_master.h"
#include "model/control.h"
#include "model/record_buffer.h"
#include "platform/files/keyed_file.h"
#include "platform/files/transaction.h"
#include "platform/values/dates.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace benchsupport {

// 100,000 assets; 2,000 with TARVEL_BENCH_QUICK set; TARVEL_BENCH_ASSETS
// sets another number.
inline long assetCount()
{
    if (const char* n = std::getenv("TARVEL_BENCH_ASSETS"); n && std::atol(n) > 0) return std::atol(n);
    return std::getenv("TARVEL_BENCH_QUICK") ? 2000 : 100000;
}

// The asset number of the i-th benchmark asset.
inline std::string assetNumber(long i) { return std::to_string(100000 + i); }

struct BenchRegister {
    using NamedFile = std::pair<platform::KeyedFile*, const char*>;

    std::filesystem::path dir;
    std::vector<data::FileUse> uses;

    // `opened` are named in the directory and kept open (made when missing);
    // `madeOnly` are named and made empty, not opened.
    BenchRegister(const std::string& name, const std::vector<NamedFile>& opened,
                  const std::vector<NamedFile>& madeOnly = {})
    {
        dir = std::filesystem::temp_directory_path() / ("tarvel-" + name + "-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        data::setUpgradeFileFunction([](platform::KeyedFile&) {});
        for (auto [file, disk] : madeOnly) {
            file->setName((dir / disk).string());
            file->CREATE();
        }
        for (auto [file, disk] : opened) {
            file->setName((dir / disk).string());
            uses.emplace_back(*file);
        }
    }
    ~BenchRegister()
    {
        uses.clear();
        data::setUpgradeFileFunction(nullptr);
        std::filesystem::remove_all(dir);
    }
    BenchRegister(const BenchRegister&) = delete;
    BenchRegister& operator=(const BenchRegister&) = delete;

    // The settings record with its year end and both full-year indicators 'N'.
    static void addSettings(platform::DayNumber yearEnd)
    {
        model::Control().CLEAR();
        model::CNT().YEAR_END() = yearEnd;
        model::CNT().DEPR_IND() = "N";
        model::CNT().TAX_IND() = "N";
        model::Control().ADD();
    }

    // assetCount() assets in one transaction; fill(i, asset) sets the i-th
    // after its number (assetNumber(i)) is set.
    template <class Fill>
    static void addAssets(Fill fill)
    {
        platform::LOGOUT(30, {&model::AssetMaster()});
        for (long i = 0; i < assetCount(); ++i) {
            model::AssetMaster().CLEAR();
            auto ass = model::ASS();
            ass.ASSETNO() = assetNumber(i);
            fill(i, ass);
            model::AssetMaster().ADD();
        }
        platform::COMMIT();
    }
};

}  // namespace benchsupport
