// The file-name splitter and the widening of a 16-bit record layout.
#include "upgrade_test_support.h"

#include "platform/files/stored_structure.h"
#include "upgrade/file_names.h"

using namespace platform;
using namespace upgrade;
using namespace upgradetest;

namespace {

TEST(FileNames, NSplit)
{
    struct Case {
        const char* in;
        SplitName want;
    };
    const Case cases[] = {
        {"C:\\DATA\\REG1\\ASS_MAST.DAT", {"C:", "\\DATA\\REG1\\", "ASS_MAST", ".DAT"}},
        {"BARE", {"", "", "BARE", ""}},
        {"C:\\X.Y\\Z", {"C:", "\\X.Y\\", "Z", ""}},
        {"C:NAME.DAT", {"C:", "", "NAME", ".DAT"}},
        {"/srv/tarvel/reg.1/ASS_MAST.DAT", {"", "/srv/tarvel/reg.1/", "ASS_MAST", ".DAT"}},
        {"a.b.c", {"", "", "a.b", ".c"}},
    };
    for (const Case& c : cases) {
        const SplitName s = nSplit(c.in);
        EXPECT_EQ(s.drive, c.want.drive) << c.in;
        EXPECT_EQ(s.directory, c.want.directory) << c.in;
        EXPECT_EQ(s.name, c.want.name) << c.in;
        EXPECT_EQ(s.extension, c.want.extension) << c.in;
    }
}

// The layout section of a stored structure: from its 0x16 header on.
std::string layoutOf(const std::string& structure, bool wide, const FileDeclaration& decl)
{
    // Past the file block, the keys and the memos: the last 0x16 0x00 header
    // whose length runs to the end.
    for (std::size_t at = 0; at + 2 < structure.size(); ++at) {
        if (structure[at] != 0x16 || structure[at + 1] != 0) continue;
        const std::size_t n = wide ? 4 : 2;
        std::size_t length = 0;
        for (std::size_t i = 0; i < n; ++i) length |= std::size_t(std::uint8_t(structure[at + 2 + 2 * n + i])) << (8 * i);
        if (at + length == structure.size()) return structure.substr(at);
    }
    ADD_FAILURE() << "no layout in the structure of " << decl.label();
    return {};
}

TEST(FileNames, ConvertGroupWidensAsTheWriterWrites)
{
    // A 16-bit structure with nested groups, a decimal, strings, a picture and an array.
    FileDeclaration d("Wide", "WID");
    FieldInfo dims = row("WID:RATES", FieldType::Decimal, 3, 34, 2);
    dims.dims[0] = 3;
    d.fields({row("WID:OUTER", FieldType::Group, 14, 0, 0, 4), row("WID:CODE", FieldType::String, 4, 0),
              row("WID:INNER", FieldType::Group, 10, 4, 0, 2), row("WID:NAME", FieldType::String, 40, 4),
              row("WID:NUM", FieldType::Long, 4, 44), row("WID:TAIL", FieldType::Short, 2, 48), dims});
    d.picture("WID:NAME", "@s40");
    const std::string wide = storedStructure(d);
    ASSERT_FALSE(wide.empty());
    FileDeclaration back;
    ASSERT_TRUE(readStoredStructure(wide, back));
    // The same layout in the 16-bit form: every 4-byte number of the header
    // and the groups as 2 bytes, dimensions as one byte each.
    const std::string layout32 = layoutOf(wide, true, d);
    std::string layout16;
    std::size_t at = 0;
    const auto narrow = [&] {
        layout16 += layout32.substr(at, 2);
        at += 4;
    };
    layout16 += layout32.substr(0, 2);
    at = 2;
    narrow(), narrow(), narrow();
    while (at < layout32.size()) {
        const std::uint8_t type = std::uint8_t(layout32[at]), attr = std::uint8_t(layout32[at + 1]);
        layout16 += layout32.substr(at, 2);
        at += 2;
        if (type == 0x16) narrow(), narrow(), narrow();
        if (type == 0x0A) layout16 += layout32.substr(at, 2), at += 2;
        if (type == 0x12) {
            const std::size_t n = std::uint8_t(layout32[at]) < 0x20 ? 1 : std::uint8_t(layout32[at]) < 0x40 ? 2 : 3;
            layout16 += layout32.substr(at, n);
            at += n;
        }
        for (int texts = (attr & 0x04) ? 2 : 1; texts > 0; --texts) {
            const auto end = layout32.find('\0', at);
            layout16 += layout32.substr(at, end + 1 - at);
            at = end + 1;
        }
        if (attr & 0x10) {
            const std::size_t n = std::uint8_t(layout32[at]);
            layout16 += layout32.substr(at, 1 + n);
            at += 1 + n;
        }
    }
    // The 16-bit lengths are the test's own guesses: ConvertGroup measures again.
    layout16[6] = layout16[7] = char(0xEE);
    EXPECT_EQ(ConvertGroup(layout16), layout32);
    EXPECT_EQ(ConvertGroup(layout16.substr(0, layout16.size() - 3)), "") << "cut short";
}

}  // namespace
