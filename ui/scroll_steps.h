// The 100 scroll-bar steps of a browse's sort order.
//
// A browse never counts its file, so its thumb cannot map onto record
// numbers. Instead the 100 key values spread evenly between the lowest and
// the highest key of the sort order are computed in advance, and thumb
// position p locates on step p.
//
// Text keys: the lowest and highest values share a prefix; the four
// characters after it are read as numbers in base N + 1 over an alphabet of
// N characters (position 1..N, 0 for a blank or a character outside it), and
// the steps run evenly between them:
//
//   ScrollSteps steps;
//   steps.initText("ABC", "ABC", 8, StepFlags::Letters, 0);
//   steps.nextText();   // "ABC"  (the low part: blanks)
//   steps.nextText();   // "ABC   ZG" ... in steps of 5368 in base 27
//
// Number keys run evenly from low to high. Each browse owns its own object,
// so two browses building steps at once cannot mix their states.
#pragma once

#include <string>

namespace ui {

namespace StepFlags {
inline constexpr int Letters = 1;       // upper-case letters
inline constexpr int Punctuation = 2;   // the 30 punctuation characters and blank
inline constexpr int Digits = 4;
inline constexpr int LowerCase = 8;     // lower-case letters too (with Letters only)
}  // namespace StepFlags

class ScrollSteps {
public:
    // low and high: the key field of the first and of the last record;
    // keyLength: that field's length. A non-zero caseFlag makes flags 1.
    void initText(const std::string& low, const std::string& high, int keyLength, int flags, int caseFlag);
    // The next of the 100 steps: the prefix followed by four characters.
    std::string nextText();

    void initNumber(double low, double high);
    double nextNumber();

    // For tests and the benchmark: the state after initText.
    const std::string& alphabet() const { return alphabet_; }
    const std::string& prefix() const { return prefix_; }
    long lowNumber() const { return lowNumber_; }
    long highNumber() const { return highNumber_; }
    long stepSize() const { return stepSize_; }

private:
    long partNumber(const std::string& part) const;

    std::string alphabet_, prefix_, lowPart_, highPart_;
    long lowNumber_ = 0, highNumber_ = 0, stepSize_ = 0, counter_ = 0;
    double low_ = 0, high_ = 0, step_ = 0;
    long numberCounter_ = 0;
};

}  // namespace ui
