// USE variables: the program variable a control shows and edits.
//
// A control bound to a variable holds a ValueRef to it. DISPLAY copies the
// variable into the control (get), an accepted entry copies the control's
// value back (set). Values cross as text in the program's own form: a
// number as its plain digits ("1234.5"), a date as its day number; the
// control's picture turns that into what the screen shows and back.
//
// The referenced variable must outlive the open window that uses it, as a
// procedure's locals and the globals always do.
#pragma once

#include "platform/values/decimal.h"
#include "platform/values/text.h"

#include <concepts>
#include <functional>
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
};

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
private:
    T& v_;
};

class AccessorRef final : public ValueRef {
public:
    AccessorRef(std::function<std::string()> get, std::function<void(const std::string&)> set, bool numeric)
        : get_(std::move(get)), set_(std::move(set)), numeric_(numeric) {}
    std::string get() const override { return get_(); }
    void set(const std::string& value) override { set_(value); }
    bool numeric() const override { return numeric_; }
private:
    std::function<std::string()> get_;
    std::function<void(const std::string&)> set_;
    bool numeric_;
};
}  // namespace detail

inline Use USE(std::string& v) { return std::make_shared<detail::TextRef>(v); }
inline Use USE(Decimal& v) { return std::make_shared<detail::DecimalRef>(v); }
template <std::integral T>
Use USE(T& v) { return std::make_shared<detail::IntegerRef<T>>(v); }
// A field reached through accessors (a record field, a queue column).
inline Use USE(std::function<std::string()> get, std::function<void(const std::string&)> set,
               bool numeric = false)
{
    return std::make_shared<detail::AccessorRef>(std::move(get), std::move(set), numeric);
}

}  // namespace platform
