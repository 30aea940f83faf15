// The suggestion box: the telephone text, adding, changing and removing a
// suggestion through the browse and the form, and the rights that hold.
#include "ui/suggestion_windows.h"

#include "frame_fixture.h"
#include "model/suggestions.h"

namespace ui_test {
namespace {

TEST(SuggestionTelephone, Forms)
{
    struct Case {
        const char *code, *number, *expected;
    } cases[] = {{"011", "1234567", "(011) 123-4567"}, {"", "12345", "1-2345"}, {"", "1234", "1234"},
                 {"  ", "123456 ", "12-3456"},         {"021", "", ""},          {"", "1", "1"}};
    for (const auto& c : cases) EXPECT_EQ(ui::suggestionTelephone(c.code, c.number), c.expected) << c.number;
}

struct SuggestionBox : FrameFixture {
    static constexpr const char* Title = "TARVEL Suggestions";
    std::vector<std::string> messages;

    void SetUp() override
    {
        FrameFixture::SetUp();
        point(model::Suggest());
        ui::setAccessMessage([this](const std::string& key) { messages.push_back(key); });
        onThread([] {
            data::FileUse use(model::Control());
            model::Control().CLEAR();
            model::CNT().COY_NAME() = "A company whose name is longer than the field";
            model::Control().ADD();
            data::FileUse suggestions(model::Suggest());
        });
    }
    void TearDown() override
    {
        onThread([] {
            if (model::Suggest().isOpen()) model::Suggest().CLOSE();
        });
        data::FileOpenCount(model::Suggest()) = 0;
        FrameFixture::TearDown();
    }
    void open()
    {
        model::GLO_Request = 0;
        runtime.START(ui::CallSuggestions);
        user.run();
    }
    DriverWindow browse() { return user.window(Title); }
    std::vector<std::string> stored()
    {
        std::vector<std::string> out;
        onThread([&] {
            data::FileUse use(model::Suggest());
            KeyedFile& f = model::Suggest();
            f.SET();
            for (f.NEXT(); ERRORCODE() == 0; f.NEXT())
                out.push_back(CLIP(model::SUG().CONTACT().str()) + "|" + CLIP(model::SUG().COM_NAME().str()) + "|" +
                              f.memo("SUG:COMMENTS"));
        });
        return out;
    }
};

TEST_F(SuggestionBox, AddChangeAndRemove)
{
    open();
    ASSERT_TRUE(user.hasWindow(Title));
    EXPECT_TRUE(shown(Title).empty());
    EXPECT_FALSE(browse().enabled("?Change"));
    EXPECT_FALSE(browse().enabled("?Select")) << "no Select from the menu";

    browse().press("?Insert");
    user.run();
    ASSERT_TRUE(user.hasWindow("Add Suggestions"));
    auto form = user.window("Add Suggestions");
    EXPECT_EQ(form.read("?SUG:COM_NAME"), "A company whose name is l") << "the company name, cut to 25";
    form.type("?SUG:CONTACT", "Jane");
    form.type("?SUG:TEL_CODE", "011");
    form.type("?SUG:TEL_NUM", "1234567");
    form.pickTab("?CurrentTab", 2);
    form.type("?SUG:COMMENTS", "Print labels\r\nin colour");
    form.press("?OK");
    user.run();
    EXPECT_FALSE(user.hasWindow("Add Suggestions"));
    ASSERT_EQ(browse().rows("?Browse:1").size(), 1u);
    EXPECT_NE(browse().rows("?Browse:1")[0].find("(011) 123-4567"), std::string::npos) << browse().rows("?Browse:1")[0];
    EXPECT_EQ(stored(), (std::vector<std::string>{"Jane|A company whose name is l|Print labels\r\nin colour"}));

    // A change of the memo alone is saved.
    browse().pickRow("?Browse:1", 1);
    browse().press("?Change");
    user.run();
    ASSERT_TRUE(user.hasWindow("Change Suggestions"));
    user.window("Change Suggestions").pickTab("?CurrentTab", 2);
    user.window("Change Suggestions").type("?SUG:COMMENTS", "Print labels");
    user.window("Change Suggestions").press("?OK");
    user.run();
    EXPECT_EQ(stored(), (std::vector<std::string>{"Jane|A company whose name is l|Print labels"}));

    browse().pickRow("?Browse:1", 1);
    browse().press("?Delete");
    user.run();
    ASSERT_TRUE(user.messageWaiting());
    user.answer(user.message().buttonValues().front());
    user.run();
    EXPECT_TRUE(stored().empty());
    browse().press("?Close");
    user.run();
    EXPECT_FALSE(user.hasWindow(Title));
}

TEST_F(SuggestionBox, Rights)
{
    ui::setAccessCheck([](const std::string& key, long) -> long { return key == "SuggestionBrowse" ? 0 : 0x7fffffff; });
    open();
    EXPECT_FALSE(user.hasWindow(Title));
    EXPECT_EQ(messages, std::vector<std::string>{"AccessRestricted"});

    // Access and Insert only; the form without Ok.
    ui::setAccessCheck([](const std::string& key, long) -> long {
        if (key == "SuggestionBrowse") return 1 | 4;
        if (key == "Suggestions") return 1;
        return 0x7fffffff;
    });
    open();
    ASSERT_TRUE(user.hasWindow(Title));
    EXPECT_TRUE(browse().enabled("?Insert"));
    EXPECT_FALSE(browse().enabled("?Change"));
    EXPECT_FALSE(browse().enabled("?Delete"));
    browse().press("?Insert");
    user.run();
    ASSERT_TRUE(user.hasWindow("Add Suggestions"));
    EXPECT_FALSE(user.window("Add Suggestions").enabled("?OK"));
    user.window("Add Suggestions").press("?Cancel");
    user.run();
    EXPECT_TRUE(stored().empty());
    browse().close();
    user.run();
}

}  // namespace
}  // namespace ui_test
