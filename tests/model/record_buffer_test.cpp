// Typed records on a file's buffer: views written in place reach the file
// through ADD and show what a GET read, each logical thread keeps its own
// buffer, snapshots copy it and write it back; records moved to and from the
// buffer keep image and memos; a record of another layout is refused
// without touching the buffer.
#include "model/record_buffer.h"

#include "platform/values/errors.h"
#include "platform/values/logical_thread.h"
#include "platform/values/text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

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

namespace {

// The process-wide AssetMaster created and opened in a fresh directory.
class OpenAssetMaster {
public:
    OpenAssetMaster()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tarvel-view-XXXXXX").string();
        dir_ = ::mkdtemp(tmpl.data());
        AssetMaster().setName(dir_ + "\\ASS_MAST.DAT");
        AssetMaster().CREATE();
        AssetMaster().OPEN(platform::AccessMode::Shared);
    }
    ~OpenAssetMaster()
    {
        AssetMaster().CLOSE();
        std::filesystem::remove_all(dir_);
    }

private:
    std::string dir_;
};

// Runs the body on another logical thread number, back on thread 1 after.
class OnThread {
public:
    explicit OnThread(int n) { platform::setCurrentLogicalThread(n); }
    ~OnThread() { platform::setCurrentLogicalThread(1); }
};

std::string clipped(const platform::TextRef& f) { return platform::CLIP(f.str()); }

}  // namespace

TEST(RecordBufferView, WritesReachTheFileAndReadsShowThroughIt)
{
    OpenAssetMaster open;
    ASSERT_EQ(ERRORCODE(), 0) << platform::ERROR();
    AssetMaster().CLEAR();
    ASS().ASSETNO() = "2001";
    ASS().SUBCODE() = "B";
    ASS().DESC() = "Forklift";
    ASS().DEPREC(3) = Decimal(1000) / 3;
    ASS().NOTES() = "Kept in the yard";
    AssetMaster().ADD();
    ASSERT_EQ(ERRORCODE(), 0) << platform::ERROR();
    const AssetMasterRecord added = ASS().snapshot();   // a copy of what was added

    auto ass = ASS();                             // a view, held across the reads
    AssetMaster().CLEAR();
    EXPECT_EQ(clipped(ass.DESC()), "");
    ass.ASSETNO() = "2001";
    ass.SUBCODE() = "B";
    AssetMaster().GET(AssetMaster().KEY("ASS:ASS_NO"));
    ASSERT_EQ(ERRORCODE(), 0) << platform::ERROR();
    EXPECT_EQ(clipped(ASS().DESC()), "Forklift");
    EXPECT_EQ(ass.DEPREC(3).value(), Decimal::parse("333.33").value());
    EXPECT_EQ(ASS().NOTES().str(), "Kept in the yard");
    EXPECT_TRUE(ASS() == added);                  // every byte and the memo
    AssetMasterRecord loaded;
    loadRecord(AssetMaster(), loaded);
    EXPECT_EQ(loaded, added);

    // A change through the view, undone by writing the snapshot back.
    ASS().DESC() = "Scrapped";
    ASS().NOTES() = "";
    EXPECT_EQ(clipped(added.DESC()), "Forklift");
    ASS() = added;
    EXPECT_EQ(AssetMaster().record(), added.imageBytes());
    EXPECT_EQ(AssetMaster().memo(0), "Kept in the yard");
}

TEST(RecordBufferView, EachLogicalThreadSeesItsOwnBuffer)
{
    AssetMaster().CLEAR();
    ASS().DESC() = "one";
    auto one = ASS();
    {
        OnThread two(2);
        EXPECT_EQ(clipped(ASS().DESC()), "");     // a fresh buffer of its own
        ASS().DESC() = "two";
        EXPECT_EQ(clipped(one.DESC()), "one");    // a view stays on the thread that took it
        one.DESC() = "one again";
        EXPECT_EQ(clipped(ASS().DESC()), "two");
    }
    EXPECT_EQ(clipped(ASS().DESC()), "one again");
    OnThread two(2);
    EXPECT_EQ(clipped(ASS().DESC()), "two");
}

TEST(RecordBufferView, EveryAccessorViewsItsFilesBuffer)
{
    using View = std::function<std::pair<std::string, const void*>()>;
    auto of = [](auto view) { return std::pair<std::string, const void*>(view.layout().prefix(), view.data()); };
    struct Row { const char* prefix; View view; platform::KeyedFile& (*file)(); };
    const Row rows[] = {
        {"ASS", [&] { return of(ASS()); }, AssetMaster},   {"CNT", [&] { return of(CNT()); }, Control},
        {"COS", [&] { return of(COS()); }, CostCentre},    {"DEP", [&] { return of(DEP()); }, Department},
        {"GRP", [&] { return of(GRP()); }, Group},         {"SAL", [&] { return of(SAL()); }, Sales},
        {"TRN", [&] { return of(TRN()); }, Transfer},      {"DEF", [&] { return of(DEF()); }, Defaults},
        {"PAS", [&] { return of(PAS()); }, Password},      {"VAR", [&] { return of(VAR()); }, Variation},
        {"TXV", [&] { return of(TXV()); }, TaxVariation},  {"OVR", [&] { return of(OVR()); }, TaxOverides},
        {"ERR", [&] { return of(ERR()); }, Errors},        {"COM", [&] { return of(COM()); }, Company},
        {"DPR", [&] { return of(DPR()); }, Depreciation},  {"TAX", [&] { return of(TAX()); }, Tax},
        {"SUG", [&] { return of(SUG()); }, Suggest},       {"LAB", [&] { return of(LAB()); }, Labels},
        {"PRI", [&] { return of(PRI()); }, PrintCode},     {"CFG", [&] { return of(CFGREC()); }, CFG},
        {"VER", [&] { return of(VER()); }, Version},
    };
    for (const Row& row : rows) {
        const auto [prefix, data] = row.view();
        EXPECT_EQ(prefix, row.prefix);
        EXPECT_EQ(data, row.file().buffer().record.data()) << row.prefix;
    }
    EXPECT_THROW(bufferView<ControlRecord>(AssetMaster()), std::invalid_argument);
}
