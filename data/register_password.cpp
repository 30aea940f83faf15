// The register password as a hash (see register_password.h).
#include "data/register_password.h"

#include "data/file_transaction.h"
#include "model/record_buffer.h"
#include "model/register_settings.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"

#include <sodium.h>

#include <stdexcept>

namespace data {

using namespace platform;

namespace {

std::string canonical(std::string_view typed) { return UPPER(CLIP(typed)); }

// Writes the buffer's record in a transaction of its own; the error code.
int writeInTransaction(bool add)
{
    KeyedFile& file = model::Password();
    return InFileTransaction(file, [&] {
        if (add) file.ADD();
        else file.PUT();
    });
}

}  // namespace

std::string hashRegisterPassword(std::string_view typed)
{
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
    const std::string password = canonical(typed);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory hashing a password");
    return out;
}

bool ReadRegisterPassword()
{
    KeyedFile& file = model::Password();
    file.SET();
    file.NEXT();
    if (ERRORCODE() == err::RecordNotAvailable) {
        file.CLEAR();
        file.clearCurrentRecord();
        return true;
    }
    if (ERRORCODE() != 0) return false;
    auto pas = model::PAS();
    if (CLIP(std::string(pas.P_HASH())).empty()) {
        const std::string clear = pas.P_WORD();
        pas.P_HASH() = hashRegisterPassword(clear);
        pas.P_WORD() = "";
        // When it cannot be written now (or the file is open only for
        // reading, beside another station's open), the next reading tries
        // again; the compare meanwhile uses the hash in the buffer.
        if ((file.openMode() & 0x0F) != AccessMode::ReadOnly) writeInTransaction(false);
    }
    clearError();
    return true;
}

bool registerPasswordMatches(std::string_view typed)
{
    auto pas = model::PAS();
    const std::string hash = CLIP(std::string(pas.P_HASH()));
    if (hash.empty()) return canonical(std::string(pas.P_WORD())) == canonical(typed);
    if (sodium_init() < 0) return false;
    const std::string password = canonical(typed);
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

int StoreRegisterPassword(std::string_view typed)
{
    KeyedFile& file = model::Password();
    const std::string kept = file.record();
    const bool add = file.buffer().current == 0;
    auto pas = model::PAS();
    pas.P_HASH() = hashRegisterPassword(typed);
    pas.P_WORD() = "";
    const int error = writeInTransaction(add);
    if (error != 0) file.record() = kept;
    return error;
}

}  // namespace data
