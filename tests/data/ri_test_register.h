// A scratch register for the referential-integrity tests and benchmarks:
// the register files named into a temporary directory and created empty,
// with helpers that add and read records through the model's record types.
#pragma once

#include "data_test_files.h"

#include "data/file_use.h"
#include "data/register_names.h"

#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/globals.h"
#include "model/movements.h"
#include "model/record_buffer.h"
#include "model/write_offs.h"

#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "platform/files/transaction.h"

#include <string>
#include <vector>

namespace shelltest {

// The nine register files, in one fixed order: the constructor creates them and the destructor
// closes them.
inline std::vector<platform::KeyedFile*> registerFiles()
{
    return {&model::Group(), &model::Department(), &model::CostCentre(), &model::AssetMaster(),
            &model::Sales(), &model::TaxOverides(), &model::Transfer(), &model::Variation(),
            &model::TaxVariation()};
}

// Each instance gives a test an empty register in its own temporary directory, for the instance's
// lifetime.
class ScratchRegister {
public:
    ScratchRegister()
    {
        // The register path has to be set before SetRegisterFileNames, so that the names it builds
        // point into the temporary directory.
        model::GLO_RegisterPath = dir.path();
        data::SetRegisterFileNames();
        for (platform::KeyedFile* f : registerFiles()) f->CREATE();
    }
    ~ScratchRegister()
    {
        // Any transaction a failed test left open is rolled back before its files are closed.
        platform::ROLLBACK();
        for (platform::KeyedFile* f : registerFiles()) {
            f->CLOSE();
            // The open count is written through a reference. Zeroing it keeps a later
            // ScratchRegister from treating these files as still open.
            data::FileOpenCount(*f) = 0;
        }
    }
    ScratchDir dir;
};

// storeRecord puts the filled record into the Group file's buffer, and ADD then writes that
// buffer, so the two calls must come in this order.
inline void addGroup(int code, const char* desc)
{
    model::GroupRecord g;
    g.GRP_CODE().set(code);
    g.GRP_DESC() = desc;
    model::storeRecord(g, model::Group());
    model::Group().ADD();
}

// Department and cost centre default to 0. The description is derived from the number: for
// example, "A1" gives "asset A1".
inline void addAsset(const char* number, const char* sub, const char* indicator, int group, int dept = 0,
                     int costCentre = 0)
{
    model::AssetMasterRecord a;
    a.ASSETNO() = number;
    a.SUBCODE() = sub;
    a.INDICATOR() = indicator;
    a.DESC() = std::string("asset ") + number;
    a.GROUP().set(group);
    a.DEPTNO().set(dept);
    a.COSTCNTRNO().set(costCentre);
    model::storeRecord(a, model::AssetMaster());
    model::AssetMaster().ADD();
}

// Every asset as "NUMBER/SUB/IND:group", in file order.
inline std::string assets()
{
    std::string out;
    platform::KeyedFile& f = model::AssetMaster();
    model::AssetMasterRecord a;
    // SET goes to the start and each NEXT reads one record. The loop ends at the first nonzero
    // ERRORCODE, such as the end of the file, so an empty file gives "".
    for (f.SET(), f.NEXT(); platform::ERRORCODE() == 0; f.NEXT()) {
        model::loadRecord(f, a);
        out += (out.empty() ? "" : " ") + platform::CLIP(a.ASSETNO().str()) + "/" + platform::CLIP(a.SUBCODE().str()) +
               "/" + platform::CLIP(a.INDICATOR().str()) + ":" + std::to_string(a.GROUP().toInteger());
    }
    return out;
}

// Every record of a file as the text of its first `bytes` bytes, clipped.
inline std::string codes(platform::KeyedFile& f, std::size_t bytes)
{
    std::string out;
    for (f.SET(), f.NEXT(); platform::ERRORCODE() == 0; f.NEXT())
        out += (out.empty() ? "" : " ") + getText(f.record(), 0, bytes);
    return out;
}

// Every group as "code:description", in file order; for example, group 3 described "Plant" gives
// "3:Plant".
inline std::string groups()
{
    std::string out;
    platform::KeyedFile& f = model::Group();
    model::GroupRecord g;
    for (f.SET(), f.NEXT(); platform::ERRORCODE() == 0; f.NEXT()) {
        model::loadRecord(f, g);
        out += (out.empty() ? "" : " ") + std::to_string(g.GRP_CODE().toInteger()) + ":" + platform::CLIP(g.GRP_DESC().str());
    }
    return out;
}

}  // namespace shelltest
