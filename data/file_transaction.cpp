// A transaction over one file (see file_transaction.h).
#include "data/file_transaction.h"

#include "platform/files/keyed_file.h"
#include "platform/files/transaction.h"
#include "platform/values/errors.h"

namespace data {

using namespace platform;

int InFileTransaction(KeyedFile& file, const std::function<void()>& work)
{
    LOGOUT(2, {&file});
    // A failed LOGOUT, such as the file still locked elsewhere after the wait, returns its error
    // before work runs, so nothing is rolled back.
    if (ERRORCODE() != 0) return ERRORCODE();
    work();
    if (ERRORCODE() != 0) {
        // ROLLBACK may change the error state, so it is saved first and work's error is what gets
        // returned.
        const ErrorState failed = currentErrorState();
        ROLLBACK();
        currentErrorState() = failed;
        return ERRORCODE();
    }
    COMMIT();
    return ERRORCODE();
}

}  // namespace data
