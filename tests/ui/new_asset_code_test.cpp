// The new asset code prompt: refused and accepted codes, and the caller's
// asset kept in the buffer throughout.
#include "tests/ui/frame_fixture.h"

#include "ui/new_asset_code.h"

using namespace platform;
using namespace ui_test;

namespace {

// This must match the prompt's window title character for character, or hasWindow never finds it.
constexpr const char* Title = "New Asset Code Reqiured";

// SetUp stores four assets, and start opens the prompt with asset A1 in the buffer. enter types a
// code and presses OK, and expectRefused answers the box and checks that the prompt stays open.
struct NewCode : FrameFixture {
    // These are read after NewAssCode returns, to show the buffer still holds the caller's asset.
    std::string bufferDesc, bufferCode;

    void SetUp() override
    {
        FrameFixture::SetUp();
        onThread([] {
            data::FileUse use(model::AssetMaster());
            auto add = [](const char* no, const char* sub, const char* ind, const char* desc) {
                // Each add clears the buffer first, so no field carries over from the asset added
                // before it.
                model::AssetMaster().CLEAR();
                model::ASS().ASSETNO() = no;
                model::ASS().SUBCODE() = sub;
                model::ASS().INDICATOR() = ind;
                model::ASS().DESC() = desc;
                model::AssetMaster().ADD();
                EXPECT_EQ(ERRORCODE(), 0) << no;
            };
            add("A1", "", " ", "Caller's asset");
            add("B1", "", " ", "Another asset");
            // C1 carries indicator D and T1 carries T. The first test shows a code held only under
            // D is free, while one held under T is still refused.
            add("C1", "", "D", "Removed asset");
            add("T1", "", "T", "History copy");
        });
    }

    void start()
    {
        // Resetting the flag first means a 1 afterwards proves this run accepted a code.
        model::NewAssetCodeFlag = 0;
        runtime.START([this] {
            data::FileUse use(model::AssetMaster());
            model::AssetMaster().CLEAR();
            model::ASS().ASSETNO() = "A1";
            model::ASS().INDICATOR() = " ";
            // A1 is fetched by the ASS:ASS_NO key, so the buffer holds the caller's asset before
            // the prompt opens.
            model::AssetMaster().GET(model::AssetMaster().KEY("ASS:ASS_NO"));
            ASSERT_EQ(ERRORCODE(), 0);
            ui::NewAssCode();
            // CLIP trims the trailing blanks that fixed-width fields carry.
            bufferDesc = CLIP(std::string(model::ASS().DESC()));
            bufferCode = CLIP(std::string(model::ASS().ASSET_NUM()));
        });
        user.run();
        ASSERT_TRUE(user.hasWindow(Title));
    }

    void enter(const std::string& number, const std::string& sub = "")
    {
        user.window(Title).type("?New_AssNo", number);
        // The sub code is typed even when empty, so a value left from an earlier attempt is
        // overwritten.
        user.window(Title).type("?New_Ass_Sub", sub);
        user.window(Title).press("?OkButton");
    }

    void expectRefused(const std::string& text)
    {
        ASSERT_TRUE(user.messageWaiting());
        EXPECT_EQ(user.message().text, text);
        EXPECT_EQ(user.message().caption, "Administrator");
        user.answer(Button::OK);
        ASSERT_TRUE(user.hasWindow(Title));
        // After a refusal the keyboard goes back to the asset number entry, ready for another
        // code.
        EXPECT_EQ(user.window(Title).window().FOCUS(), user.window(Title).feq("?New_AssNo"));
    }
};

TEST_F(NewCode, RefusedCodesThenAFreeOne)
{
    // Both are cleared so the prompt starts blank. The second test shows the last accepted code is
    // offered again.
    model::New_AssNo.clear();
    model::New_Ass_Sub.clear();
    start();
    enter("B1");
    expectRefused("This Asset code is already in use ");
    enter("T1");
    expectRefused("This Asset code is already in use ");
    enter("");
    expectRefused("Enter the new asset code.");
    enter("C1");
    EXPECT_FALSE(user.hasWindow(Title)) << "a code only a removed asset had is free";
    EXPECT_EQ(model::NewAssetCodeFlag, 1);
    // Only the first two characters are compared, since the stored code may be padded.
    EXPECT_EQ(model::New_AssNo.substr(0, 2), "C1");
    // The caller's code A1 is kept in SavedAssetCode while a new code is chosen.
    EXPECT_EQ(CLIP(model::SavedAssetCode), "A1");
    EXPECT_EQ(bufferDesc, "Caller's asset") << "the refused asset never stays in the buffer";
    EXPECT_EQ(bufferCode, "A1");
}

TEST_F(NewCode, SameNumberOtherSubCodeIsFreeAndTheCodeIsOfferedAgain)
{
    start();
    // A1 with sub code X differs from the stored A1 with an empty sub code, so it is accepted.
    enter("A1", "X");
    EXPECT_EQ(model::NewAssetCodeFlag, 1);
    start();
    EXPECT_EQ(CLIP(user.window(Title).read("?New_AssNo")), "A1") << "last time's code is offered";
    EXPECT_EQ(CLIP(user.window(Title).read("?New_Ass_Sub")), "X");
    user.window(Title).press("?CancelButton");
    // Cancel leaves the flag at 0 and sets GLO_Response to 2.
    EXPECT_EQ(model::NewAssetCodeFlag, 0);
    EXPECT_EQ(model::GLO_Response, 2);
    EXPECT_EQ(bufferDesc, "Caller's asset");
}

TEST_F(NewCode, CancelAfterARefusedCodeLeavesTheCallersAsset)
{
    start();
    enter("B1");
    expectRefused("This Asset code is already in use ");
    user.window(Title).press("?CancelButton");
    EXPECT_EQ(model::NewAssetCodeFlag, 0);
    EXPECT_EQ(bufferDesc, "Caller's asset");
}

}  // namespace
