/*
 * Creates the company file and the two method-name files when they are missing, and fills each one
 * only while it holds no record. Every file goes through seed, which opens it shared and fills it
 * inside a transaction. It then commits, or rolls back if the fill left an error. The three Seed
 * calls are independent, so a failure in one does not stop the next.
 */
#include "shell/seed_lookup_files.h"

#include "model/company.h"
#include "model/methods.h"
#include "model/record_buffer.h"
#include "platform/files/keyed_file.h"
#include "platform/files/transaction.h"
#include "platform/system/paths.h"
#include "platform/values/errors.h"
#include "platform/windows/message_box.h"

#include <functional>

namespace shell {

using namespace platform;

namespace {

// Makes `file` (known by `lowerName` in the current directory) when it is
// missing, then fills it through `fill` when it holds no record.
void seed(KeyedFile& file, const char* lowerName, const char* shownName, const std::function<void()>& fill)
{
    if (!EXISTS(lowerName)) {
        file.CREATE();
        if (ERRORCODE() != 0) {
            MESSAGE(std::string("Error initializing ") + shownName + " file, " + ERROR());
            return;
        }
    }
    file.OPEN(AccessMode::Shared);
    if (ERRORCODE() != 0) return;   // held by another station: left as it is
    LOGOUT(2, {&file});
    // The record count is taken inside the transaction, so the decision to fill and the fill
    // itself belong to the same transaction. The CLOSE below runs even when LOGOUT failed.
    if (ERRORCODE() == 0) {
        if (file.RECORDS() == 0) fill();
        if (ERRORCODE() == 0)
            COMMIT();
        else
            ROLLBACK();
    }
    file.CLOSE();
}

template <class Names, class Put>
void addMethods(KeyedFile& file, const Names& names, Put put)
{
    for (const auto& m : names) {
        // Clearing the buffer first keeps fields of the previous name from carrying over into the
        // next record.
        file.CLEAR();
        put(m);
        file.ADD();
        // Stops at the first failed ADD and leaves ERRORCODE set, so seed rolls back every record
        // of this fill, not just the failed one.
        if (ERRORCODE() != 0) return;
    }
}

}  // namespace

void SeedCompanyFile()
{
    KeyedFile& company = model::Company();
    seed(company, "company.dat", "Company.dat", [&] {
        company.CLEAR();
        model::COM().COMPANY() = "demo";
        company.ADD();
    });
}

void SeedTaxMethods()
{
    KeyedFile& tax = model::Tax();
    seed(tax, "tax.dat", "Tax.dat", [&] {
        addMethods(tax, model::TaxMethodNames, [](const model::MethodName& m) {
            model::TAX().TAX_TYPE() = m.code;
            model::TAX().TAX_DESC() = m.name;
        });
    });
}

void SeedBookMethods()
{
    KeyedFile& book = model::Depreciation();
    seed(book, "dprec.dat", "dprec.dat", [&] {
        addMethods(book, model::BookMethodNames, [](const model::MethodName& m) {
            model::DPR().DEPR_TYPE() = m.code;
            model::DPR().DEPR_DESC() = m.name;
        });
    });
}

void SeedLookupFiles()
{
    // Each call reports or skips its own failure, so this order only fixes which file is tried
    // first.
    SeedCompanyFile();
    SeedTaxMethods();
    SeedBookMethods();
}

}  // namespace shell
