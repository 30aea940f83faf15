// Typed access to a file's record buffer.
//
// A KeyedFile keeps the current record of each logical thread as a byte
// image with its memo texts (FileBuffer). System code works on that buffer
// in place through a view named after the file's prefix, as the stored
// programs do:
//
//   ASS().ASSETNO() = code;                  // the calling thread's buffer
//   AssetMaster().GET(AssetMaster().KEY("ASS:ASS_NO"));
//   Decimal c = ASS().COST_PRICE();          // what the GET read
//   ASS().DEPREC(3) = c / 10;
//   AssetMaster().PUT();
//
//   AssetMasterRecord saved = ASS().snapshot();   // a copy of the buffer
//   ...                                      // reads replace the buffer
//   ASS() = saved;                           // the copy written back
//
//   auto ass = ASS();                        // a View: keeps following the
//   ass.QTY() = 0;                           //   buffer through later reads
//
// Each accessor returns the record type's View (platform::RecordView): a
// layout and two pointers, cheap to return and copy. It stays on the buffer
// of the logical thread that called it, and follows that buffer when a read
// replaces its image. A copy is taken only by name, with snapshot():
// `AssetMasterRecord saved = ASS();` does not compile, so no declaration
// decides between a view and a copy. A field reference, even one taken from
// a temporary view (auto cost = ASS().COST_PRICE()), stays on the buffer
// too: it reads what is there when used, not what was there when taken.
// Read a value (Decimal cost = ...) to keep one.
//
// CFG's view is CFGREC(): CFG() is the file itself.
//
// loadRecord and storeRecord copy between the buffer and a separate typed
// record in one step (the whole image and every memo):
//
//   AssetMasterRecord ass;
//   loadRecord(AssetMaster(), ass);          // buffer -> record
//   storeRecord(ass, AssetMaster());         // record -> buffer
//
// A record type whose layout is not the file's (another size, prefix or
// number of memos) is a programming error: bufferView, loadRecord and
// storeRecord throw std::invalid_argument and change nothing.
#pragma once

#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/company.h"
#include "model/control.h"
#include "model/declared_only.h"
#include "model/error_list.h"
#include "model/methods.h"
#include "model/movements.h"
#include "model/register_settings.h"
#include "model/suggestions.h"
#include "model/write_offs.h"
#include "platform/files/keyed_file.h"
#include "platform/values/record.h"

namespace model {

void loadRecord(platform::KeyedFile& file, platform::Record& record);
void storeRecord(const platform::Record& record, platform::KeyedFile& file);

// Throws std::invalid_argument unless `layout` is the record of `file`.
void requireRecordOf(const platform::KeyedFile& file, const platform::RecordLayout& layout);

// A view of the calling thread's buffer of `file` as record type R.
template <class R>
typename R::View bufferView(platform::KeyedFile& file)
{
    requireRecordOf(file, R::LAYOUT());
    platform::FileBuffer& b = file.buffer();
    return typename R::View(b.record, b.memos);
}

// The calling thread's buffer of each declared file, by prefix.
AssetMasterRecord::View ASS();
ControlRecord::View CNT();
CostCentreRecord::View COS();
DepartmentRecord::View DEP();
GroupRecord::View GRP();
SalesRecord::View SAL();
TransferRecord::View TRN();
DefaultsRecord::View DEF();
PasswordRecord::View PAS();
VariationRecord::View VAR();
TaxVariationRecord::View TXV();
TaxOveridesRecord::View OVR();
ErrorsRecord::View ERR();
CompanyRecord::View COM();
DepreciationRecord::View DPR();
TaxRecord::View TAX();
SuggestRecord::View SUG();
LabelsRecord::View LAB();
PrintCodeRecord::View PRI();
CFGRecord::View CFGREC();
VersionRecord::View VER();

}  // namespace model
