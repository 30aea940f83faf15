// The method forms' shared defaults and checks (see method_checks.h).
#include "register/method_checks.h"

#include "model/asset_master.h"
#include "model/control.h"
#include "model/record_buffer.h"
#include "platform/values/decimal.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"
#include "ui/calendar.h"

#include <functional>

namespace reg {

using namespace platform;

namespace {

// The cost, prior-year and residual amounts of one side, book or tax, of the asset buffer.
struct Values {
    Decimal cost, prior, residual;
};

// f.tax picks the tax fields; otherwise the book fields are used.
Values values(const MethodFields& f)
{
    auto ass = model::ASS();
    if (f.tax) return {ass.TAX_COST(), ass.PR_YR_TAX(), ass.TAX_RVAL()};
    return {ass.COST_PRICE(), ass.PR_YR_DEPR(), ass.RES_VALUE()};
}

long long startDate(const MethodFields& f)
{
    auto ass = model::ASS();
    return f.tax ? static_cast<long long>(ass.TAXBEGDT()) : static_cast<long long>(ass.DEPBEGDT());
}

void setStartDate(const MethodFields& f, long long date)
{
    auto ass = model::ASS();
    if (f.tax) ass.TAXBEGDT() = date;
    else ass.DEPBEGDT() = date;
}

}  // namespace

MethodFields methodFields(bool tax)
{
    // Field names for each side; prefixed with "?" they give the control names used below.
    if (tax) return {true, "ASS:TAX_RATE", "ASS:TAXBEGDT", "ASS:PR_YR_TAX", "ASS:TAX_RVAL"};
    return {false, "ASS:DEP_RATE", "ASS:DEPBEGDT", "ASS:PR_YR_DEPR", "ASS:RES_VALUE"};
}

void applyOpeningDefaults(const MethodFields& f)
{
    auto ass = model::ASS();
    // A start date of 0 takes the buy date. The residual is filled from the control record's
    // default only while it is still zero.
    if (startDate(f) == 0) setStartDate(f, static_cast<long long>(ass.BUYDATE()));
    if (!values(f).residual.isZero()) return;
    auto cnt = model::CNT();
    if (f.tax) ass.TAX_RVAL() = Decimal(cnt.RVAL_TDP());
    else ass.RES_VALUE() = Decimal(cnt.RVAL_BDP());
}

long long startDateEvent(Window& w, const MethodFields& f, int event)
{
    const int entry = w.FEQ("?" + f.start);
    const long long bought = model::ASS().BUYDATE();
    // Only Accepted reads the entry. The start is filled from the buy date when it is empty and a
    // buy date exists.
    if (event == Event::Accepted) w.UPDATE(entry);
    if (startDate(f) == 0 && bought != 0) {
        setStartDate(f, bought);
        w.DISPLAY(entry);
    }
    const long long start = startDate(f);
    // The warning comes only on Accepted and does not change the date.
    if (event == Event::Accepted && start != 0 && start < bought)
        MESSAGE("The depreciation start is earlier than|the date the asset was purchased.");
    return start;
}

void pickStartDate(Window& w, const MethodFields& f)
{
    // The calendar opens on the current start, and its answer becomes the new start.
    setStartDate(f, ui::SelectDate(DayNumber(startDate(f))));
    w.DISPLAY(w.FEQ("?" + f.start));
}

namespace {

// A refused amount: a beep, the message, the amount made 0 and its entry
// focused again.
void refuse(Window& w, int entry, const char* text, const std::function<void()>& clear)
{
    BEEP();
    MESSAGE(text);
    clear();
    w.DISPLAY(entry);
    w.SELECT(entry);
}

}  // namespace

void priorYearAccepted(Window& w, const MethodFields& f)
{
    const int entry = w.FEQ("?" + f.prior);
    w.UPDATE(entry);
    const Values v = values(f);
    // Refused when prior exceeds cost less residual. Example: cost 1000, residual 100, prior 950 >
    // 900 is refused and prior becomes 0.
    if (!(v.prior > v.cost - v.residual)) return;
    refuse(w, entry, "The Prior Year Depreciation value |cannot be greater than the Cost|Price less the Residual Value.",
           [&f] {
               if (f.tax) model::ASS().PR_YR_TAX() = Decimal(0);
               else model::ASS().PR_YR_DEPR() = Decimal(0);
           });
}

bool percentRefused(Window& w, int entry, const Decimal& value, const std::string& what)
{
    // Both bounds are inclusive: 0 and 100 pass, while -0.01 and 100.01 are refused.
    if (!(value < Decimal(0)) && !(Decimal(100) < value)) return false;
    BEEP();
    MESSAGE("The " + what + " must be|between 0 and 100 %.");
    w.SELECT(entry);
    return true;
}

bool lifeRefused(Window& w, int entry, long long years)
{
    // Both bounds are inclusive: 1 to 99 years pass, 0 and 100 are refused.
    if (years >= 1 && years <= 99) return false;
    BEEP();
    MESSAGE("The asset life must be|between 1 and 99 years.");
    w.SELECT(entry);
    return true;
}

bool residualRefused(Window& w, const MethodFields& f)
{
    const int entry = w.FEQ("?" + f.residual);
    w.UPDATE(entry);
    const Values v = values(f);
    // Mirrors the prior-year check: cost 1000, prior 300, residual 800 > 700 is refused and the
    // residual becomes 0.
    if (!(v.residual > v.cost - v.prior)) return false;
    refuse(w, entry, "The Residual Value cannot be|greater than the Cost Price less|the Prior Year Depreciation.",
           [&f] {
               if (f.tax) model::ASS().TAX_RVAL() = Decimal(0);
               else model::ASS().RES_VALUE() = Decimal(0);
           });
    return true;
}

}  // namespace reg
