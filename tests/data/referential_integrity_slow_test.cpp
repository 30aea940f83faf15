// Referential integrity against another station's transaction: the update
// waits 2 seconds for the files, then reports the framing error and writes
// nothing.
#include "ri_test_register.h"
#include "data_test_support.h"

#include "data/referential_integrity.h"

#include "platform/windows/window.h"

#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace data;
using namespace shelltest;
using namespace platform;
using testsupport::Child;
namespace Button = platform::Button;

namespace {

TEST(RISlow, AnUpdateThatCannotFrameItsTransactionWritesNothing)
{
    // The first body only adds group 1, "Plant", so the update below has a stored record to read
    // back.
    HeadlessUser u;
    ScratchRegister reg;
    u.start([] {
        FileUse g(model::Group());
        addGroup(1, "Plant");
    });
    // Another station holds a transaction over the asset file.
    Child station([](Child& self) {
        KeyedFile assets(model::assetMasterDeclaration(), model::AssetMaster().NAME());
        assets.OPEN(AccessMode::Shared);
        LOGOUT(1, {&assets});
        // The child answers 'y' only if its transaction over the asset file began without error;
        // pause() then keeps that transaction open until the child is killed.
        self.send(ERRORCODE() == 0 ? 'y' : 'n');
        ::pause();
        return 0;
    });
    ASSERT_TRUE(station.started());
    char c = 0;
    // Waiting for the child's answer makes sure the hold exists before the update tries to frame
    // its own transaction.
    ASSERT_TRUE(station.receive(c));
    ASSERT_EQ(c, 'y');

    int result = -1;
    u.start([&result] {
        FileUse g(model::Group());
        model::GroupRecord rec;
        rec.GRP_CODE().set(1);
        model::storeRecord(rec, model::Group());
        model::Group().GET(model::Group().KEY("GRP:GRP_NO"));
        // The links are saved from the stored record before the description changes, so the update
        // has the original to compare against.
        RISaveLinksGroup();
        model::loadRecord(model::Group(), rec);
        rec.GRP_DESC() = "Changed";
        model::storeRecord(rec, model::Group());
        result = RIUpdateGroup();
    });
    ASSERT_TRUE(u.boxWaiting());
    EXPECT_EQ(u.box().caption, "Transaction Framing Error");
    EXPECT_EQ(u.box().text, "Error: (" + errorText(err::FileLocked) +
                                " (32)) attempting to frame the update transaction on Group.  Update transaction "
                                "cancelled.");
    u.user.answer(Button::OK);
    // The body is still waiting on the box until OK is answered, so result is only set to 1 after
    // that.
    EXPECT_EQ(result, 1);
    station.kill();
    station.wait();
    u.start([] {
        FileUse g(model::Group());
        // The group still reads "Plant" after the hold is gone, so the refused update left nothing
        // behind.
        EXPECT_EQ(groups(), "1:Plant");
    });
}

}  // namespace
