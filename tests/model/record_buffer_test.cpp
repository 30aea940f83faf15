// Typed records moved to and from a file's buffer: image and memos survive
// a write and a keyed read through the process-wide file, and a record of
// another layout is refused without touching the buffer.
#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/control.h"
#include "model/record_buffer.h"

#include "platform/errors.h"
#include "platform/text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

using namespace model;
using platform::Decimal;
using platform::ERRORCODE;

TEST(RecordBuffer, AssetRoundTripsThroughTheProcessWideFile)
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "tarvel-buffer-XXXXXX").string();
    const std::string dir = ::mkdtemp(tmpl.data());
    platform::KeyedFile& file = AssetMaster();
    file.setName(dir + "\\ASS_MAST.DAT");
    file.CREATE();
    file.OPEN(platform::AccessMode::Shared);
    ASSERT_EQ(ERRORCODE(), 0) << platform::ERROR();

    AssetMasterRecord ass;
    ass.ASSETNO() = "1001";
    ass.SUBCODE() = "A";
    ass.DESC() = "Delivery van";
    ass.COST_PRICE() = Decimal::parse("25000.50").value();
    ass.DEPREC(3) = Decimal(1000) / 3;            // stored rounded: 333.33
    ass.NOTES() = "Bought at auction";
    storeRecord(ass, file);
    file.ADD();
    ASSERT_EQ(ERRORCODE(), 0) << platform::ERROR();

    file.CLEAR();
    AssetMasterRecord key;
    key.ASSETNO() = "1001";
    key.SUBCODE() = "A";
    storeRecord(key, file);
    file.GET(file.KEY("ASS:ASS_NO"));
    ASSERT_EQ(ERRORCODE(), 0) << platform::ERROR();

    AssetMasterRecord read;
    loadRecord(file, read);
    EXPECT_EQ(read, ass);                         // every byte and the memo
    EXPECT_EQ(read.DEPREC(3).value(), Decimal::parse("333.33").value());
    EXPECT_EQ(platform::CLIP(read.DESC().str()), "Delivery van");
    EXPECT_EQ(read.NOTES().str(), "Bought at auction");

    file.CLOSE();
    std::filesystem::remove_all(dir);
}

TEST(RecordBuffer, ARecordOfAnotherLayoutIsRefused)
{
    platform::KeyedFile cc(costCentreDeclaration());
    CostCentreRecord mine;
    mine.CC_DESC() = "Kept";
    storeRecord(mine, cc);
    const std::string before = cc.record();

    DepartmentRecord sameSize;                    // 27 bytes too, but DEP
    ControlRecord otherSize;
    EXPECT_THROW(storeRecord(sameSize, cc), std::invalid_argument);
    EXPECT_THROW(storeRecord(otherSize, cc), std::invalid_argument);
    EXPECT_THROW(loadRecord(cc, otherSize), std::invalid_argument);
    EXPECT_EQ(cc.record(), before);

    CostCentreRecord back;
    loadRecord(cc, back);
    EXPECT_EQ(back, mine);
}
