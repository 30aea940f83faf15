// The write-off schedules in memory, read again when their file changes.
#include "engine/write_off_schedules.h"

#include "model/write_offs.h"
#include "platform/files/keyed_key_codec.h"
#include "platform/files/transaction.h"
#include "platform/files/view.h"
#include "platform/values/record_codec.h"
#include "platform/values/errors.h"

#include <algorithm>

namespace engine {

using namespace platform;

namespace {

KeyedFile& scheduleFile(Side side) { return side == Side::Book ? model::Variation() : model::TaxVariation(); }

KeyId scheduleKey(Side side)
{
    return scheduleFile(side).KEY(side == Side::Book ? "VAR:ASSET_KEY" : "TXV:ASSET_KEY");
}

// The key of the record in the file's buffer as a map key; empty when the
// key is blank and the key OPT (which leaves such records out).
std::string keyOfBuffer(Side side)
{
    KeyedFile& file = scheduleFile(side);
    const int key = scheduleKey(side).index;
    if (file.declaration().keys()[std::size_t(key)].opt() && keyIsBlank(file.declaration(), key, file.record()))
        return {};
    std::string out;
    appendKeyValues(out, extractKey(file.declaration(), key, file.record()));
    return out;
}

const FieldInfo& fieldOf(Side side, const char* name)
{
    const FileDeclaration& d = scheduleFile(side).declaration();
    const std::string label = std::string(side == Side::Book ? "VAR:" : "TXV:") + name;
    return d.fieldRows()[static_cast<std::size_t>(d.fieldIndex(label))];
}

// A schedule decoded from its record's bytes, as the record's fields read:
// YEARS, then the rates one after another from RATE's offset.
void decode(Side side, const std::string& image, WriteOffSchedule& schedule)
{
    static const FieldInfo& bookYears = fieldOf(Side::Book, "YEARS");
    static const FieldInfo& bookRate = fieldOf(Side::Book, "RATE");
    static const FieldInfo& taxYears = fieldOf(Side::Tax, "YEARS");
    static const FieldInfo& taxRate = fieldOf(Side::Tax, "RATE");
    const FieldInfo& years = side == Side::Book ? bookYears : taxYears;
    const FieldInfo& rate = side == Side::Book ? bookRate : taxRate;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(image.data());
    schedule.years = static_cast<int>(readNumber(years, bytes + years.offset).toInteger());
    const std::size_t count = std::min<std::size_t>(schedule.rates.size(), rate.dims[0]);
    for (std::size_t i = 0; i < count; ++i) schedule.rates[i] = readNumber(rate, bytes + rate.offset + i * rate.size);
}

}  // namespace

void WriteOffSchedules::refresh()
{
    KeyedFile& file = scheduleFile(side_);
    std::string schema;
    if (transactionRoute(&file, schema)) {   // its uncommitted changes are the thread's own
        usable_ = false;
        loaded_ = false;
        return;
    }
    // The stamp is taken before the read: a change during the read shows
    // as a newer stamp at the next refresh.
    const std::uint64_t stamp = file.changeStamp();
    if (loaded_ && usable_ && stamp == stamp_) return;
    usable_ = readAll();
    loaded_ = true;
    stamp_ = stamp;
    clearError();
}

bool WriteOffSchedules::readAll()
{
    byKey_.clear();
    KeyedFile& file = scheduleFile(side_);
    View view(file);
    view.setOrder(scheduleKey(side_));
    view.OPEN();
    if (ERRORCODE() != 0) return false;
    view.SET();
    for (view.NEXT(); ERRORCODE() == 0; view.NEXT()) {
        std::string key = keyOfBuffer(side_);
        if (key.empty()) continue;
        // Equal keys: the first in key order is the one a look-up finds.
        byKey_.try_emplace(std::move(key), file.record());
    }
    return ERRORCODE() == err::RecordNotAvailable;
}

bool WriteOffSchedules::find(WriteOffSchedule& schedule) const
{
    const std::string key = keyOfBuffer(side_);
    if (key.empty()) return false;
    const auto it = byKey_.find(key);
    if (it == byKey_.end()) return false;
    decode(side_, it->second, schedule);
    return true;
}

}  // namespace engine
