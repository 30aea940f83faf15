// USE variables: the program variable a control shows and edits.
//
// A control bound to a variable holds a ValueRef to it. DISPLAY copies the
// variable into the control (get), an accepted entry copies the control's
// value back (set). Values cross as text in the program's own form: a
// number as its plain digits ("1234.5"), a date as its day number; the
// control's picture turns that into what the screen shows and back.
//
// A variable that cannot hold every value (a record field of so many digits,
// a BYTE) says which values it refuses: an entry keeps text whose value
// its variable would change on storing, instead of storing a cut value.
//
// The referenced variable must outlive the open window that uses it, as a
// procedure's locals and the globals always do. Get and set run as the
// window's own logical thread wherever the input comes from
// (window_thread.h); still, a variable in a per-thread buffer is best bound
// to that buffer as its window is declared, never looked up at each call.
#pragma once

#include "platform/values/decimal.h"
#include "platform/values/field.h"
#include "platform/values/text.h"

#include <concepts>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>

namespace platform {

class ValueRef {
public:
    virtual ~ValueRef() = default;
    virtual std::string get() const = 0;
    virtual void set(const std::string& value) = 0;
    // Numeric variables take a RADIO's ordinal; text ones take its text.
    virtual bool numeric() const = 0;
    // Why the variable cannot take value as it stands (a message for the
    // user); empty when it can.
    virtual std::string refuses(const std::string& value) const { (void)value; return {}; }
};

// The message for a number outside the range a variable holds.
std::string outsideRange(const std::string& value, const Decimal& lowest, const Decimal& highest);
// Why a record field cannot take value (a number over its digits or
// outside its type's range, text longer than the field); empty when it can.
// For the refuses check of a USE bound to a record field.
std::string fieldRefuses(const FieldInfo& field, const std::string& value);

using Use = std::shared_ptr<ValueRef>;

namespace detail {
class TextRef final : public ValueRef {
public:
    explicit TextRef(std::string& v) : v_(v) {}
    std::string get() const override { return v_; }
    void set(const std::string& value) override { v_ = value; }
    bool numeric() const override { return false; }
private:
    std::string& v_;
};

class DecimalRef final : public ValueRef {
public:
    explicit DecimalRef(Decimal& v) : v_(v) {}
    std::string get() const override { return v_.toString(); }
    void set(const std::string& value) override { v_ = textToNumber(value); }
    bool numeric() const override { return true; }
private:
    Decimal& v_;
};

template <std::integral T>
class IntegerRef final : public ValueRef {
public:
    explicit IntegerRef(T& v) : v_(v) {}
    std::string get() const override { return numberToText(static_cast<long long>(v_)); }
    // Whole part toward zero, as storing into an integer variable does.
    void set(const std::string& value) override { v_ = static_cast<T>(textToNumber(value).toInteger()); }
    bool numeric() const override { return true; }
    std::string refuses(const std::string& value) const override
    {
        const Decimal lowest(static_cast<long long>(std::numeric_limits<T>::min()));
        const Decimal highest(static_cast<long long>(std::numeric_limits<T>::max()));
        const Decimal v = textToNumber(value);
        return v < lowest || highest < v ? outsideRange(value, lowest, highest) : std::string();
    }
private:
    T& v_;
};

class AccessorRef final : public ValueRef {
public:
    AccessorRef(std::function<std::string()> get, std::function<void(const std::string&)> set, bool numeric,
                std::function<std::string(const std::string&)> refuses)
        : get_(std::move(get)), set_(std::move(set)), refuses_(std::move(refuses)), numeric_(numeric) {}
    std::string get() const override { return get_(); }
    void set(const std::string& value) override { set_(value); }
    bool numeric() const override { return numeric_; }
    std::string refuses(const std::string& value) const override { return refuses_ ? refuses_(value) : std::string(); }
private:
    std::function<std::string()> get_;
    std::function<void(const std::string&)> set_;
    std::function<std::string(const std::string&)> refuses_;
    bool numeric_;
};
}  // namespace detail

inline Use USE(std::string& v) { return std::make_shared<detail::TextRef>(v); }
inline Use USE(Decimal& v) { return std::make_shared<detail::DecimalRef>(v); }
template <std::integral T>
Use USE(T& v) { return std::make_shared<detail::IntegerRef<T>>(v); }
// A field reached through accessors (a record field, a queue column);
// refuses, when given, names the values the field cannot hold.
inline Use USE(std::function<std::string()> get, std::function<void(const std::string&)> set,
               bool numeric = false, std::function<std::string(const std::string&)> refuses = {})
{
    return std::make_shared<detail::AccessorRef>(std::move(get), std::move(set), numeric, std::move(refuses));
}

}  // namespace platform
