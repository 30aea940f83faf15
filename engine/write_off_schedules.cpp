// The write-off schedules in memory, read again when their file changes.
#include "engine/write_off_schedules.h"

#include "model/record_buffer.h"
#include "model/write_offs.h"
#include "platform/files/keyed_key_codec.h"
#include "platform/files/transaction.h"
#include "platform/files/view.h"
#include "platform/values/errors.h"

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

template <class ScheduleRecord>
WriteOffSchedule scheduleOf(ScheduleRecord rec)
{
    WriteOffSchedule schedule;
    schedule.years = static_cast<int>(rec.YEARS());
    for (int year = 1; year <= static_cast<int>(schedule.rates.size()); ++year)
        schedule.rates[static_cast<std::size_t>(year - 1)] = rec.RATE(year);
    return schedule;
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
        byKey_.try_emplace(std::move(key), side_ == Side::Book ? scheduleOf(model::VAR()) : scheduleOf(model::TXV()));
    }
    return ERRORCODE() == err::RecordNotAvailable;
}

const WriteOffSchedule* WriteOffSchedules::find() const
{
    const std::string key = keyOfBuffer(side_);
    if (key.empty()) return nullptr;
    const auto it = byKey_.find(key);
    return it == byKey_.end() ? nullptr : &it->second;
}

}  // namespace engine
