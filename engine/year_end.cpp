// The roll-over of a register into its next financial year.
#include "engine/year_end.h"

#include "data/file_look.h"
#include "data/file_use.h"
#include "data/new_year_mark.h"
#include "engine/calc_dep.h"
#include "engine/depreciation.h"
#include "engine/financial_year.h"
#include "model/asset_master.h"
#include "model/control.h"
#include "model/movements.h"
#include "model/record_buffer.h"
#include "model/write_offs.h"
#include "platform/files/file_users.h"
#include "platform/files/keyed_file_bytes.h"
#include "platform/files/transaction.h"
#include "platform/values/errors.h"

#include <algorithm>

namespace engine {

using namespace platform;

namespace {

// How long the run waits for other stations' transactions on its files.
constexpr int TransactionWaitSeconds = 5;

// The largest amount a DECIMAL(11,2) field holds.
const Decimal& largestAmount()
{
    static const Decimal largest = *Decimal::parse("999999999.99");
    return largest;
}

bool fitsAmount(const Decimal& v) { return v.abs() <= largestAmount(); }

std::string clip(std::string text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
}

char firstChar(const std::string& text) { return text.empty() ? ' ' : text[0]; }

// The run's files; a movement file that does not exist has nothing to
// empty and is left out (the run makes no file).
std::vector<KeyedFile*> transactionFiles()
{
    std::vector<KeyedFile*> files{&model::AssetMaster(), &model::Control(), &model::Variation(),
                                  &model::TaxVariation(), &model::TaxOverides()};
    for (KeyedFile* movements : {&model::Sales(), &model::Transfer()})
        if (movements->isOpen()) files.push_back(movements);
    return files;
}

// The first posted sale or transfer in a period after `periods`, or none.
YearEndFailure movementAfter(int periods)
{
    YearEndFailure found;
    auto scan = [&](KeyedFile& file, const char* name, auto period, auto code) {
        if (found.reason != YearEndFailure::Reason::None) return;
        // Read as it is: a check makes, converts and writes nothing.
        const data::FileLook look(file);
        if (!look.readable()) return;
        file.SET();
        for (file.NEXT(); ERRORCODE() == 0; file.NEXT()) {
            if (period() > periods) {
                found.reason = YearEndFailure::Reason::MovementAfter;
                found.file = name;
                found.asset = code();
                found.period = period();
                return;
            }
        }
    };
    scan(model::Sales(), "Sales", [] { return int(static_cast<long long>(model::SAL().PERIOD())); },
         [] { return model::SAL().ASSET_NUM().str(); });
    scan(model::Transfer(), "Transfer", [] { return int(static_cast<long long>(model::TRN().PERIOD())); },
         [] { return model::TRN().ASSET_NUM().str(); });
    return found;
}

}  // namespace

int shortYearPeriods(DayNumber yearEnd, DayNumber shortYearEnd)
{
    const int mn = MONTH(shortYearEnd);
    const int me = MONTH(yearEnd);
    return mn > me ? mn - me : 12 - (me - mn);
}

IndexedValues indexValues(const Decimal& replacement, const Decimal& replacementIndex, const Decimal& insurance,
                          const Decimal& insuranceIndex)
{
    IndexedValues out{replacement, insurance, true, ""};
    if (!replacementIndex.isZero()) out.replacement = (replacement * replacementIndex / 100).roundTo(2);
    if (!insuranceIndex.isZero()) {
        // An asset insured without a replacement value keeps its own value
        // as the base, instead of losing it to the empty replacement value.
        const Decimal& base = out.replacement.isZero() ? insurance : out.replacement;
        out.insurance = (base * insuranceIndex / 100).roundTo(2);
    }
    if (!fitsAmount(out.replacement)) {
        out.fits = false;
        out.field = "REP_VAL";
    } else if (!fitsAmount(out.insurance)) {
        out.fits = false;
        out.field = "INS_VAL";
    }
    return out;
}

YearEndFailure checkShortYearEnd(DayNumber yearEnd, DayNumber shortYearEnd)
{
    YearEndFailure result;
    const FinancialYear year = financialYearOf(yearEnd);
    if (shortYearEnd < year.yearStart || shortYearEnd > yearEnd) {
        result.reason = YearEndFailure::Reason::OutsideYear;
        result.yearEnd = yearEnd;
        return result;
    }
    return movementAfter(shortYearPeriods(yearEnd, shortYearEnd));
}

YearEndFailure clearTransferMarks()
{
    constexpr long long Mark = 128;
    YearEndFailure result;
    KeyedFile& assets = model::AssetMaster();
    // Inside the caller's transaction, which holds the file open, its end
    // is the caller's; else the marks go in one of their own, the file used
    // for the run whether or not the caller holds it (it closes, after the
    // transaction has ended, when nobody else does).
    const bool own = !inTransaction();
    data::FileUse use;
    if (own) use.count(assets);
    auto failed = [&](YearEndFailure::Reason reason, int code) {
        result.reason = reason;
        result.file = "AssetMaster";
        result.error = code;
        result.asset = model::ASS().ASSET_NUM().str();
        if (own) ROLLBACK();
        return result;
    };
    if (own) {
        LOGOUT(TransactionWaitSeconds, {&assets});
        if (const int code = ERRORCODE(); code != 0) {
            result.reason =
                code == err::FileLocked ? YearEndFailure::Reason::FileInUse : YearEndFailure::Reason::ReadFailed;
            result.file = "AssetMaster";
            result.error = code;
            return result;
        }
    }
    assets.SET();
    for (assets.NEXT(); ERRORCODE() == 0; assets.NEXT()) {
        auto ass = model::ASS();
        const long long type = ass.TAX_TYPE();
        if (type < Mark) continue;
        ass.TAX_TYPE() = type - Mark;
        assets.PUT();
        if (const int code = ERRORCODE(); code != 0) return failed(YearEndFailure::Reason::WriteFailed, code);
    }
    if (const int code = ERRORCODE(); code != err::RecordNotAvailable)
        return failed(YearEndFailure::Reason::ReadFailed, code);
    clearError();
    if (!own) return result;
    COMMIT();
    if (const int code = ERRORCODE(); code != 0) {
        result.reason = YearEndFailure::Reason::WriteFailed;
        result.file = "AssetMaster";
        result.error = code;
    }
    return result;
}

YearEndRun::YearEndRun(DayNumber confirmedYearEnd) : confirmed_(confirmedYearEnd) {}

YearEndRun::YearEndRun(DayNumber confirmedYearEnd, DayNumber shortYearEnd)
    : confirmed_(confirmedYearEnd), shortYearEnd_(shortYearEnd), isShort_(true)
{
}

YearEndRun::~YearEndRun()
{
    if (state_ == State::Held || state_ == State::Reading) ROLLBACK();
    closeMovements();
    // The mark stays, for the next open, unless the new year's
    // recalculation has removed it.
    if (!markDirectory_.empty()) data::letGoOfNewYearMark(markDirectory_);
}

int YearEndRun::percent() const
{
    if (fileBytes_ <= 0) return state_ == State::Committed ? 100 : 0;
    return static_cast<int>(std::min<long long>(100, doneBytes_ * 100 / fileBytes_));
}

void YearEndRun::fail(YearEndFailure::Reason reason, std::string file, int error, std::string asset)
{
    failure_.reason = reason;
    failure_.file = std::move(file);
    failure_.error = error;
    failure_.asset = std::move(asset);
    if (inTransaction()) ROLLBACK();
    closeMovements();
    const bool refused = reason == YearEndFailure::Reason::FileInUse ||
                         reason == YearEndFailure::Reason::AlreadyRolled ||
                         reason == YearEndFailure::Reason::OutsideYear ||
                         reason == YearEndFailure::Reason::MovementAfter ||
                         reason == YearEndFailure::Reason::OpenElsewhere;
    state_ = refused ? State::Refused : State::Failed;
}

// A station that has the register open holds none of its files while it
// is idle, yet it works in the year it loaded when it opened the register
// (its dates, its reports' periods): rolled under it, that year is closed
// while it goes on in it. So the run is refused while another station has
// the register open: asked before anything changes, and again just before
// the commit, for a station that opened the register meanwhile. A station
// announces the register before it reads any of its files, so one that
// read the old year is found.
bool YearEndRun::refusedOpenElsewhere()
{
    std::string who = platform::inUseBy(model::Control().pathOnDisk(), "");
    if (who.empty()) return false;
    failure_.openBy = std::move(who);
    fail(YearEndFailure::Reason::OpenElsewhere, "", 0);
    return true;
}

// A window of this program counting a movement file holds it as well as
// another station would.
bool YearEndRun::refusedHeldHere()
{
    for (auto [file, name] : {std::pair{&model::Transfer(), "Transfer"}, std::pair{&model::Sales(), "Sales"}}) {
        if (data::FileOpenCount(*file) > 0 || file->isOpen()) {
            failure_.heldHere = true;
            fail(YearEndFailure::Reason::FileInUse, name, err::FileLocked);
            return true;
        }
    }
    return false;
}

bool YearEndRun::openMovements()
{
    if (refusedHeldHere()) return false;
    auto open = [this](KeyedFile& file, const char* name, bool& opened) {
        file.OPEN(AccessMode::Exclusive);
        if (ERRORCODE() == err::FileNotFound) {
            // No movement of the year to empty, and nothing made: a run
            // refused later leaves the register as it was.
            clearError();
            return true;
        }
        if (const int code = ERRORCODE(); code != 0) {
            fail(code == err::FileLocked || code == err::AccessDenied ? YearEndFailure::Reason::FileInUse
                                                                      : YearEndFailure::Reason::ReadFailed,
                 name, code);
            return false;
        }
        opened = true;
        return true;
    };
    return open(model::Transfer(), "Transfer", transferOpen_) && open(model::Sales(), "Sales", salesOpen_);
}

void YearEndRun::closeMovements()
{
    if (transferOpen_) model::Transfer().CLOSE();
    if (salesOpen_) model::Sales().CLOSE();
    transferOpen_ = salesOpen_ = false;
}

// The year as stored, read inside the transaction: another station may
// have rolled it since the user confirmed it (the year is rolled once), and
// a short year end must close it.
bool YearEndRun::readControl()
{
    KeyedFile& control = model::Control();
    control.SET();
    control.NEXT();
    if (const int code = ERRORCODE(); code != 0) {
        fail(YearEndFailure::Reason::ReadFailed, "Control", code);
        return false;
    }
    return true;
}

bool YearEndRun::checkYear()
{
    if (!readControl()) return false;
    auto cnt = model::CNT();
    bookIndicator_ = firstChar(cnt.DEPR_IND());
    taxIndicator_ = firstChar(cnt.TAX_IND());
    const DayNumber stored = static_cast<long long>(cnt.YEAR_END());
    if (stored != confirmed_) {
        failure_.yearEnd = stored;
        fail(YearEndFailure::Reason::AlreadyRolled, "Control", 0);
        return false;
    }
    if (isShort_) {
        YearEndFailure refused = checkShortYearEnd(confirmed_, shortYearEnd_);
        if (refused.reason != YearEndFailure::Reason::None) {
            failure_ = refused;
            fail(refused.reason, refused.file, 0, refused.asset);
            return false;
        }
        periods_ = shortYearPeriods(confirmed_, shortYearEnd_);
        newYearEnd_ = nextYearEnd(shortYearEnd_);
    } else {
        periods_ = 12;
        newYearEnd_ = nextYearEnd(confirmed_);
    }
    return true;
}

bool YearEndRun::prepare()
{
    if (!readControl()) return false;
    model::CNT().YEAR_END() = newYearEnd_;
    model::Control().PUT();
    if (const int code = ERRORCODE(); code != 0) {
        fail(YearEndFailure::Reason::WriteFailed, "Control", code);
        return false;
    }
    for (auto [file, name] : {std::pair{&model::Transfer(), "Transfer"}, std::pair{&model::Sales(), "Sales"}}) {
        if (!file->isOpen()) continue;
        file->EMPTY();
        if (const int code = ERRORCODE(); code != 0) {
            fail(YearEndFailure::Reason::WriteFailed, name, code);
            return false;
        }
    }
    return true;
}

YearEndRun::State YearEndRun::check()
{
    if (state_ != State::Idle || checked_) return state_;
    if (refusedOpenElsewhere() || refusedHeldHere()) return state_;
    {
        // A Control that cannot be read as it is is read inside the
        // transaction.
        const data::FileLook control(model::Control());
        if (control.readable() && !checkYear()) return state_;
    }
    checked_ = true;
    return state_;
}

YearEndRun::State YearEndRun::begin()
{
    if (state_ != State::Idle || check() != State::Idle) return state_;
    if (!openMovements()) return state_;
    LOGOUT(TransactionWaitSeconds, transactionFiles());
    if (const int code = ERRORCODE(); code != 0) {
        fail(code == err::FileLocked ? YearEndFailure::Reason::FileInUse : YearEndFailure::Reason::ReadFailed,
             "AssetMaster", code);
        return state_;
    }
    if (!checkYear()) return state_;
    state_ = State::Held;
    if (const YearEndFailure marks = clearTransferMarks(); marks.reason != YearEndFailure::Reason::None) {
        fail(marks.reason, marks.file, marks.error, marks.asset);
        return state_;
    }
    return state_;
}

YearEndRun::State YearEndRun::start()
{
    if (state_ == State::Idle) begin();
    if (state_ != State::Held) return state_;
    state_ = State::Reading;
    if (!prepare()) return state_;

    KeyedFile& assets = model::AssetMaster();
    fileBytes_ = BYTES(assets);
    assets.SET();
    readNext();
    if (atEnd_ && state_ == State::Reading) finish();
    return state_;
}

void YearEndRun::readNext()
{
    model::AssetMaster().NEXT();
    const int code = ERRORCODE();
    if (code == err::RecordNotAvailable) {
        atEnd_ = true;
    } else if (code != 0) {
        fail(YearEndFailure::Reason::ReadFailed, "AssetMaster", code);
    }
}

bool YearEndRun::rollRecord()
{
    KeyedFile& assets = model::AssetMaster();
    auto ass = model::ASS();
    const std::string code = ass.ASSET_NUM();
    const char indicator = firstChar(ass.INDICATOR());
    const bool disposed = firstChar(ass.SAL_IND()) != ' ' && Decimal(ass.QTY()).isZero();
    if (indicator == 'D' || indicator == 'T' || disposed) {
        assets.DELETE();
        if (const int e = ERRORCODE(); e != 0) {
            fail(YearEndFailure::Reason::WriteFailed, "AssetMaster", e, code);
            return false;
        }
        removedCodes_.insert(code);
        return true;
    }
    if (indicator != ' ') return true;

    Decimal book = ass.PR_YR_DEPR();
    Decimal tax = ass.PR_YR_TAX();
    const FoldPeriods fold = foldPeriods(isListed());
    for (int p = 1; p <= fold.book; ++p) book += Decimal(ass.DEPREC(p));
    for (int p = 1; p <= fold.tax; ++p) tax += Decimal(ass.TAX(p));
    const IndexedValues values = indexValues(ass.REP_VAL(), ass.REPINDEX(), ass.INS_VAL(), ass.INSINDEX());
    const char* tooLarge = !fitsAmount(book) ? "PR_YR_DEPR" : !fitsAmount(tax) ? "PR_YR_TAX" : values.field;
    if (!values.fits || *tooLarge) {
        fail(YearEndFailure::Reason::ValueTooLarge, tooLarge, 0, code);
        return false;
    }
    ass.TRANSFER() = 0;
    ass.SAL_IND() = " ";
    ass.PR_YR_DEPR() = book;
    ass.PR_YR_TAX() = tax;
    for (int p = 1; p <= 12; ++p) {
        ass.DEPREC(p) = Decimal{};
        ass.TAX(p) = Decimal{};
    }
    ass.REP_VAL() = values.replacement;
    ass.INS_VAL() = values.insurance;
    assets.PUT();
    if (const int e = ERRORCODE(); e != 0) {
        fail(YearEndFailure::Reason::WriteFailed, "AssetMaster", e, code);
        return false;
    }
    return true;
}

// Whether the asset in the buffer is on the tax-override list (looked up
// only where a short year end needs it).
bool YearEndRun::isListed() const
{
    if (!isShort_) return false;
    const bool listed = listedForTax();
    clearError();
    return listed;
}

// The periods of the asset in the buffer that the closing year charged and
// its prior-year totals take. A year end takes all twelve. A short year
// end takes the periods up to its end, except that
//   - a side whose start date follows the short year's end takes nothing:
//     the asset starts in the new year, where it is charged afresh;
//   - a listed asset whose full first year of tax the short year charged
//     (the list's rule, listingGivesFullYear) takes its whole year of tax;
//     in any later year it takes the short year's periods like any other;
//   - a side that the closing year charged a whole life year takes nothing
//     when the new year charges that same life year whole again. The short
//     year end moves the calendar, and the new year counts life years in
//     its own: a start between the new and the old year-end month falls in
//     an earlier year of the new calendar than of the old, so the life year
//     the short year charged is the one the new year continues. Its share is
//     charged once, whole, in the new year.
// The amounts of the periods not taken are dropped.
YearEndRun::FoldPeriods YearEndRun::foldPeriods(bool listed) const
{
    if (!isShort_) return {12, 12};
    const FinancialYear closing = financialYearOf(confirmed_);
    const FinancialYear next = financialYearOf(newYearEnd_);
    auto periods = [&](DepreciationInput in, auto amount) {
        if (in.startDate > shortYearEnd_) return 0;
        const int taken = listingGivesFullYear(in, closing) ? 12 : periods_;
        const std::optional<int> lifeYear = wholeLifeYear(in, closing);
        if (!lifeYear) return taken;
        for (int p = 1; p <= taken; ++p) in.prior += amount(p);
        return wholeLifeYear(in, next) == lifeYear ? 0 : taken;
    };
    auto ass = model::ASS();
    return {periods(bookInput(bookIndicator_), [&](int p) { return Decimal(ass.DEPREC(p)); }),
            periods(taxInput(taxIndicator_, listed), [&](int p) { return Decimal(ass.TAX(p)); })};
}

namespace {

// Deletes the records of `file` whose code is number + sub, read through
// the key whose first fields are that code; false with the error set.
template <class View>
bool removeCode(KeyedFile& file, const char* key, View (*view)(), const std::string& number,
                const std::string& sub)
{
    file.CLEAR();
    view().ASSETNO() = number;
    view().SUBCODE() = sub;
    file.SET(file.KEY(key), file.KEY(key));
    for (;;) {
        file.NEXT();
        if (ERRORCODE() == err::RecordNotAvailable) return clearError(), true;
        if (ERRORCODE() != 0) return false;
        if (clip(view().ASSETNO().str()) != clip(number) || clip(view().SUBCODE().str()) != clip(sub)) return true;
        file.DELETE();
        if (ERRORCODE() != 0) return false;
    }
}

}  // namespace

bool YearEndRun::removeOrphanedSchedules()
{
    KeyedFile& assets = model::AssetMaster();
    const KeyId byNumber = assets.KEY("ASS:ASS_NO");
    for (const std::string& code : removedCodes_) {
        // Another record of the code (an active asset, a history copy kept
        // for another year) keeps its schedules.
        assets.CLEAR();
        model::ASS().ASSET_NUM() = code;
        assets.SET(byNumber, byNumber);
        assets.NEXT();
        if (ERRORCODE() == 0 && clip(model::ASS().ASSET_NUM().str()) == clip(code)) continue;
        const std::string sub = code.size() > 8 ? code.substr(8) : std::string();
        const std::string num = code.substr(0, std::min<std::size_t>(8, code.size()));
        if (!removeCode(model::Variation(), "VAR:ASSET_KEY", &model::VAR, num, sub))
            return fail(YearEndFailure::Reason::WriteFailed, "Variation", ERRORCODE()), false;
        if (!removeCode(model::TaxVariation(), "TXV:ASSET_KEY", &model::TXV, num, sub))
            return fail(YearEndFailure::Reason::WriteFailed, "TaxVariation", ERRORCODE()), false;
        if (!removeCode(model::TaxOverides(), "OVR:ASS_NO", &model::OVR, num, sub))
            return fail(YearEndFailure::Reason::WriteFailed, "TaxOverides", ERRORCODE()), false;
    }
    return true;
}

void YearEndRun::finish()
{
    if (!removeOrphanedSchedules() || refusedOpenElsewhere()) return;
    // The new year is recalculated after the commit, outside the
    // transaction: until that has ended, the mark tells whoever opens the
    // register after a crash meanwhile. Made before the commit, it means
    // nothing if the commit does not happen.
    markDirectory_ = data::openRegisterDirectory();
    if (const int e = data::makeNewYearMark(markDirectory_, newYearEnd_); e != 0) {
        markDirectory_.clear();
        fail(YearEndFailure::Reason::WriteFailed, std::string(data::NewYearMarkName), err::FileSystemError);
        return;
    }
    COMMIT();
    if (const int code = ERRORCODE(); code != 0) {
        fail(YearEndFailure::Reason::WriteFailed, "AssetMaster", code);
        return;
    }
    closeMovements();
    doneBytes_ = fileBytes_;
    state_ = State::Committed;
    // This station works in the new year from now on.
    setFinancialYearGlobals(newYearEnd_);
}

YearEndRun::State YearEndRun::step(long long bytes)
{
    if (state_ != State::Reading) return state_;
    const long long length = model::AssetMaster().declaration().recordLength();
    for (long long handled = 0; handled < bytes && !atEnd_;) {
        if (!rollRecord()) return state_;
        handled += length;
        doneBytes_ += length;
        readNext();
        if (state_ != State::Reading) return state_;
    }
    if (atEnd_) finish();
    return state_;
}

void YearEndRun::cancel()
{
    if (state_ != State::Held && state_ != State::Reading) return;
    ROLLBACK();
    closeMovements();
    state_ = State::Cancelled;
}

}  // namespace engine
