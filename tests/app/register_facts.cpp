// tarvel-register-facts: what a register holds, in a few lines, for walks
// that compare a register before and after something befell the program.
//
//   tarvel-register-facts CODE
//
// Opens the register CODE of the data directory the program uses (Tarvel.ini's
// datadir, else $XDG_DATA_HOME/tarvel) as the program opens it, and prints
// the stored year end, then, for each file of the year end, its record
// count and a digest (64-bit FNV-1a) of its records' images and memos in
// file order. Two runs print the same lines exactly when those files hold
// the same records. Exits 1 when the register or one of its files does not
// open.
#include "data/file_use.h"
#include "data/register_directory.h"
#include "data/register_names.h"
#include "model/asset_master.h"
#include "model/control.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "model/movements.h"
#include "model/write_offs.h"
#include "platform/files/keyed_file.h"
#include "platform/system/paths.h"
#include "platform/values/dates.h"
#include "platform/values/errors.h"
#include "platform/values/picture.h"
#include "shell/program_start.h"
#include "upgrade/upgrade.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

using namespace platform;

namespace {

std::uint64_t digestOf(std::uint64_t h, const std::string& bytes)
{
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: tarvel-register-facts CODE\n", stderr);
        return 2;
    }
    shell::ReadIniSettings();
    const std::string dataDir = SHORTPATH(PATH());
    const std::optional<std::string> directory = data::RegisterDirectory(dataDir, argv[1]);
    if (!directory || !EXISTS(*directory)) {
        std::fprintf(stderr, "tarvel-register-facts: no register %s in %s\n", argv[1], dataDir.c_str());
        return 1;
    }
    model::GLO_ProgramDir = dataDir;
    model::GLO_RegisterPath = *directory;
    upgrade::ds_SetUPGPath(*directory, false);
    data::SetRegisterFileNames();
    const std::pair<KeyedFile*, const char*> files[] = {
        {&model::AssetMaster(), "AssetMaster"}, {&model::Control(), "Control"},
        {&model::Sales(), "Sales"},             {&model::Transfer(), "Transfer"},
        {&model::Variation(), "Variation"},     {&model::TaxVariation(), "TaxVariation"},
        {&model::TaxOverides(), "TaxOverides"}};
    for (auto [file, name] : files) {
        data::FileUse use(*file);
        if (!file->isOpen()) {
            std::fprintf(stderr, "tarvel-register-facts: %s does not open: %s\n", name, ERROR().c_str());
            return 1;
        }
        if (file == &model::Control()) {
            file->SET();
            file->NEXT();
            std::printf("year end %s\n", FORMAT(static_cast<long long>(model::CNT().YEAR_END()), "@d6").c_str());
        }
        std::uint64_t digest = 14695981039346656037ull;
        long records = 0;
        file->SET();
        for (file->NEXT(); ERRORCODE() == 0; file->NEXT()) {
            ++records;
            digest = digestOf(digest, file->record());
            for (const std::string& memo : file->buffer().memos) digest = digestOf(digest, memo);
        }
        std::printf("%s %ld records, digest %016llx\n", name, records, static_cast<unsigned long long>(digest));
    }
    return 0;
}
