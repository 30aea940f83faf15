// The program's data files as start-up registers them with the upgrade
// library: label, record prefix and structure version, in registration
// order. A structure version is raised whenever its file's declaration
// changes.
#pragma once

#include "platform/files/keyed_file.h"

#include <array>
#include <functional>
#include <string_view>

namespace upgrade {

struct DataFileRegistration {
    std::string_view label;
    std::string_view prefix;
    int version;
};

inline constexpr std::array<DataFileRegistration, 21> kDataFileRegistrations{{
    {"AssetMaster", "ASS", 11}, {"CFG", "CFG", 0},          {"Company", "COM", 0},      {"Control", "CNT", 3},
    {"CostCentre", "COS", 0},   {"Defaults", "DEF", 0},     {"Department", "DEP", 0},   {"Depreciation", "DPR", 0},
    {"Errors", "ERR", 0},       {"Group", "GRP", 2},        {"Labels", "LAB", 0},       {"Password", "PAS", 1},
    {"PrintCode", "PRI", 0},    {"Sales", "SAL", 12},       {"Suggest", "SUG", 2},      {"Tax", "TAX", 0},
    {"TaxOverides", "OVR", 1},  {"TaxVariation", "TXV", 0}, {"Transfer", "TRN", 7},     {"Variation", "VAR", 0},
    {"Version", "VER", 0},
}};

// The earlier label of TaxOverides, and the disk name (without directory)
// that a file stored under it is taken over by.
inline constexpr std::string_view kTaxOverridesEarlierLabel = "TaxOverwrite";
inline constexpr std::string_view kTaxOverridesFileName = "TXOVR_WR.DAT";

// Registers every data file in the table's order with ds_UsingFile, and
// right after TaxOverides its earlier label with ds_AlternateFileName.
// fileOf gives the program's file of a label.
void registerDataFiles(const std::function<platform::KeyedFile&(std::string_view label)>& fileOf);

}  // namespace upgrade
