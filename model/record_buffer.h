// Typed access to a file's record buffer.
//
// A KeyedFile keeps the current record of each logical thread as a byte
// image with its memo texts (FileBuffer). System code works on a typed
// record (AssetMasterRecord and the rest) and moves it across in one step:
//
//   AssetMasterRecord ass;
//   ass.ASSETNO() = code;
//   storeRecord(ass, AssetMaster());         // record -> buffer: the key values
//   AssetMaster().GET(AssetMaster().KEY("ASS:ASS_NO"));
//   loadRecord(AssetMaster(), ass);          // buffer -> record: what was read
//   ass.QTY() = 0;
//   storeRecord(ass, AssetMaster());
//   AssetMaster().PUT();
//
// Both copy the whole image and every memo of the calling thread's buffer.
// A record whose layout is not the file's (another size, prefix or number of
// memos) is a programming error: both throw std::invalid_argument and change
// nothing.
#pragma once

#include "platform/keyed_file.h"
#include "platform/record.h"

namespace model {

void loadRecord(platform::KeyedFile& file, platform::Record& record);
void storeRecord(const platform::Record& record, platform::KeyedFile& file);

}  // namespace model
