// Scroll-bar steps of text and number keys.
#include "ui/scroll_steps.h"

#include "platform/values/text.h"

#include <algorithm>
#include <string_view>

namespace ui {

namespace {

// The punctuation an alphabet with StepFlags::Punctuation takes, blank included.
constexpr std::string_view punctuation = "`!\"\xA3$%^&*()'-=_+][#;~@:/.,?\\| ";

// Only the ASCII letters count, so characters above 127 are never taken as letters.
bool isUpperLetter(unsigned char c) { return c >= 'A' && c <= 'Z'; }
bool isLowerLetter(unsigned char c) { return c >= 'a' && c <= 'z'; }

std::string cut(const std::string& s, int length)
{
    return s.size() > static_cast<std::size_t>(length) ? s.substr(0, static_cast<std::size_t>(length)) : s;
}

}  // namespace

void ScrollSteps::initText(const std::string& low, const std::string& high, int keyLength, int flags,
                           int caseFlag)
{
    // A nonzero caseFlag replaces the flags with plain Letters. Digits, punctuation and lower case
    // are all dropped.
    if (caseFlag != 0) flags = StepFlags::Letters;
    const bool letters = flags & StepFlags::Letters;
    const bool lower = letters && (flags & StepFlags::LowerCase);

    alphabet_.clear();
    // The alphabet keeps character-code order. For example, Digits plus Letters gives "0" to "9"
    // and then "A" to "Z", since digits have lower codes.
    for (int code = 1; code <= 255; ++code) {
        const auto c = static_cast<unsigned char>(code);
        const bool take = ((flags & StepFlags::Digits) && c >= '0' && c <= '9') ||
                          ((flags & StepFlags::Punctuation) &&
                           punctuation.find(static_cast<char>(c)) != std::string_view::npos) ||
                          (letters && isUpperLetter(c)) || (lower && isLowerLetter(c));
        if (take) alphabet_ += static_cast<char>(c);
    }

    std::string lo = cut(low, keyLength);
    std::string hi = cut(high, keyLength);
    const std::size_t clippedHigh = platform::CLIP(hi).size();
    // A high value shorter than the key is padded with the alphabet's last character up to one
    // past the key length. With key length 4 and Letters, "AB" becomes "ABZZZ" (2 kept plus 3 Z),
    // so it sorts above every key that begins "AB".
    if (clippedHigh < static_cast<std::size_t>(keyLength) && !alphabet_.empty()) {
        hi = hi.substr(0, clippedHigh);
        hi.append(static_cast<std::size_t>(keyLength) + 1 - clippedHigh, alphabet_.back());
    }

    // The leading characters shared by both ends are kept whole. For "SMITH" and "SMYTHE" the
    // prefix is "SM", and the steps only vary the next four characters.
    std::size_t i = 0;
    while (i < lo.size() && i < hi.size() && lo[i] == hi[i]) ++i;
    prefix_ = lo.substr(0, i);

    auto part = [&](const std::string& s) {
        std::string p = i < s.size() ? s.substr(i, 4) : std::string();
        p.resize(4, ' ');
        if (letters && !lower) p = platform::UPPER(p);
        return p;
    };
    lowPart_ = part(lo);
    highPart_ = part(hi);
    lowNumber_ = partNumber(lowPart_);
    highNumber_ = partNumber(highPart_);
    // Integer division by 99 spreads 100 steps from low to high. Step 1 is exactly the low part,
    // step 100 exactly the high part, and the rest fall in between.
    stepSize_ = (highNumber_ - lowNumber_) / 99;
    counter_ = 0;
}

// Reads four characters as digits in base alphabet size plus one. Each character's digit is its
// alphabet index plus one, while trailing blanks and characters outside the alphabet count 0. With
// the 26 letters the base is 27, so "B   " is 2 × 27³ = 39366.
long ScrollSteps::partNumber(const std::string& part) const
{
    const long base = static_cast<long>(alphabet_.size()) + 1;
    const std::size_t used = platform::CLIP(part).size();
    long n = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        long digit = 0;
        if (k < used) {
            const std::size_t at = alphabet_.find(part[k]);
            if (at != std::string::npos) digit = static_cast<long>(at) + 1;
        }
        n = n * base + digit;
    }
    return n;
}

std::string ScrollSteps::nextText()
{
    ++counter_;
    std::string four;
    if (counter_ == 1) {
        four = lowPart_;
    } else if (counter_ == 100) {
        four = highPart_;
    } else {
        const long base = static_cast<long>(alphabet_.size()) + 1;
        long value = lowNumber_ + stepSize_ * (counter_ - 1);
        four = "    ";
        for (int k = 0; k < 4; ++k) {
            // Adding the base before the second modulo keeps the digit from 0 to base minus 1 even
            // when the value is negative, as happens when high lies below low.
            const long digit = ((value % base) + base) % base;
            value = (value - digit) / base;
            const char c = digit == 0 ? ' ' : alphabet_[static_cast<std::size_t>(digit - 1)];
            // Digits are taken from the least significant end, so each new character goes in front
            // and the four are kept. A zero digit shows as a blank.
            four = (c + four).substr(0, 4);
        }
    }
    return prefix_ + four;
}

void ScrollSteps::initNumber(double low, double high)
{
    low_ = low;
    high_ = high;
    // The same 100-step scheme as text, in floating point. With low 0 and high 99 the step is 1,
    // so the k-th call returns k − 1.
    step_ = (high - low) / 99.0;
    numberCounter_ = 0;
}

double ScrollSteps::nextNumber()
{
    ++numberCounter_;
    if (numberCounter_ == 1) return low_;
    if (numberCounter_ == 100) return high_;
    return low_ + step_ * static_cast<double>(numberCounter_ - 1);
}

}  // namespace ui
