// Records: a byte image of a declared layout, with typed access to its fields.
//
// A Record owns one contiguous image of its layout's size (every field in the
// encodings of record_codec.h) and the texts of its memos. Copying a record
// copies its image and memos; two records compare equal when their bytes and
// memos do.
//
// A record can instead be a view over bytes kept elsewhere: a std::string
// image and a vector of memo texts, such as a file's record buffer. Its
// fields then read and write those bytes in place. The view keeps pointers
// to the string and vector objects, never to their contents, so it follows
// them when they are reassigned (a read replacing the buffer's image). Only
// the objects themselves must outlive the view.
//
// For a TARVEL_RECORD type R, a view and a copy are different types: a view
// is an R::View (RecordView below), a copy an R, and one never turns into
// the other by how a variable is declared. Copying a View gives another
// view of the same bytes; snapshot() is the one way to an owning copy;
// assigning a record to a view writes the bytes into the viewed buffer:
//
//   ControlRecord::View cnt(buffer.record, buffer.memos);
//   cnt.DEPREC(3) = x;                    // written into buffer.record
//   ControlRecord saved = cnt.snapshot(); // a copy, independent of it
//   auto also = cnt;                      // another View of the same bytes
//   cnt = saved;                          // the copy written back
//   ControlRecord wrong = cnt;            // does not compile: say snapshot()
//
// Fields are reached through light references (FieldRef and the typed
// TextRef, DecimalRef, IntRef, RealRef, MemoRef) that read and write the
// image in place; a reference is valid while its record lives (for a view:
// while the viewed buffer lives). Array
// subscripts are 1-based, as in the stored programs: rec.DEPREC(3) or
// rec.DEPREC()[3] is the third element; rec.GRID(2, 5) or rec.GRID()[2][5]
// of a two-dimensional array. A subscript outside the declared bounds throws
// std::out_of_range (a programming error, never a quiet write elsewhere). An
// array used without its subscripts, and a GROUP, read and write as text over
// their bytes, as the runtime treats them.
//
// A record type is declared once, as a list of field lines, and the macro
// TARVEL_RECORD turns that list into the layout (offsets, reflection rows)
// and one accessor member function per field:
//
//   #define CONTROL_FIELDS(F)          (each line ending in a backslash)
//       F(STRING,  COY_NAME, 35)
//       F(DECIMAL, VERS_NO, 5, 2)
//       F(LONG,    YEAR_END)
//       F(GROUP,   CODES)
//         F(STRING, CODE_A, 2)
//         F(STRING, CODE_B, 3)
//       F(END)
//       F(DECIMAL, DEPREC, 11, 2, dim(12))
//       F(LONG,    PAIR, over("CODES"))
//       F(MEMO,    NOTES, 2000)
//   TARVEL_RECORD(ControlRecord, "CNT", CONTROL_FIELDS)
//
//   ControlRecord cnt;                    // cleared: blanks and zeros
//   cnt.COY_NAME() = "Acme";              // blank-padded to 35
//   cnt.DEPREC(3) = Decimal(1) / 3;       // stored rounded: 0.33
//   Decimal d = cnt.DEPREC()[3];
//   std::string code = cnt.CODES();       // the group's 5 bytes
//   cnt.field("cnt:vers_no").set("1.5");  // generic access by name
//
// Field lines: F(kind, NAME, type parameters..., modifiers...) with kind one of
// BYTE, SHORT, USHORT, LONG, ULONG, SREAL, REAL, DATE, TIME (no parameters),
// DECIMAL and PDECIMAL (digits, places; a packed field of b bytes holds
// 2b-1 digits, so a 6-byte field with 2 places is DECIMAL 11, 2), STRING,
// CSTRING and PSTRING (size), GROUP (opens a group), END (closes the last open
// group), MEMO (size). Modifiers: dim(d1 [, d2, d3, d4]) and over("NAME"),
// which names a field declared earlier. Names are written without the prefix;
// the reflection rows carry it ("CNT:COY_NAME"). A field name must not be one
// of Record's own members (CLEAR, field, size, data, image, layout, LAYOUT,
// View, isView).
// A broken declaration (an unclosed group, an overlay larger than its target,
// a name used twice) throws std::invalid_argument when the layout is first
// used.
#pragma once

#include "platform/values/decimal.h"
#include "platform/values/field.h"
#include "platform/values/record_layout.h"

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Record;
template <class R>
class RecordView;

// Where a record's bytes are: its own image, or a viewed string. Field
// references carry a copy, so one taken from a view stays good for as long
// as the viewed buffer does, not only as long as the view object.
struct RecordStorage {
    const RecordLayout* layout = nullptr;
    std::uint8_t* own = nullptr;                 // an owning record's image (never resized)
    std::string* viewed = nullptr;               // a view's image
    std::vector<std::string>* memos = nullptr;   // the memo texts, either way

    // The first image byte; a viewed string no longer of the layout's size
    // throws std::logic_error (something outside broke the buffer).
    std::uint8_t* data() const;
};

// A field, an element of an array field, or a memo of one record.
//
// A const reference only reads: the accessors of a const record hand out
// const references, and every writing member is non-const.
class FieldRef {
public:
    FieldRef() = default;
    FieldRef(Record& record, const FieldInfo& info);
    FieldRef(const RecordStorage& storage, const FieldInfo& info);

    bool valid() const { return info_ != nullptr; }
    const FieldInfo& info() const { return *info_; }
    // True when this is a whole array (fewer subscripts given than it has
    // dimensions), which reads and writes as text over its bytes.
    bool isWholeArray() const { return depth_ < info_->dimensionCount(); }

    // The element at 1-based subscript i along the next dimension.
    FieldRef operator[](int i);
    const FieldRef operator[](int i) const;

    // Reading: numbers as numbers; text read as a number; a DATE as its day
    // number, a TIME as its time value.
    Decimal toDecimal() const;
    long long toInteger() const;   // whole part toward zero
    double toDouble() const;
    // Text fields give their text, numbers their default text, a GROUP or a
    // whole array its bytes, a memo its text.
    std::string toText() const;

    // Writing: numbers round to a packed field's places and wrap as stored
    // (record_codec.h); text is blank-padded or cut to a text field's size.
    void set(const Decimal& value);
    void set(std::string_view text);
    void set(const char* text) { set(std::string_view(text)); }
    template <std::integral T>
        requires(!std::same_as<T, char> && !std::same_as<T, bool>)
    void set(T value)
    {
        set(Decimal(static_cast<long long>(value)));
    }
    void setReal(double value);    // a REAL or SREAL keeps the double as it is

    // The runtime's CLEAR of this field: every element, every member of a
    // group. mode 0 blank/zero, -1 lowest, +1 highest (record_codec.h).
    void CLEAR(int mode = 0);

    // The bytes this reference covers in the image (none for a memo).
    const std::uint8_t* bytes() const;
    std::uint32_t byteCount() const;

protected:
    RecordStorage storage_;
    const FieldInfo* info_ = nullptr;
    std::uint32_t offset_ = 0;   // byte offset of the element (or whole field) in the image
    int depth_ = 0;              // subscripts applied so far

private:
    FieldRef subscripted(int i) const;
    // The element's description: the field's row, or for a whole array a
    // STRING-like row over all its bytes.
    FieldInfo viewInfo() const;
    std::uint8_t* at() const;
    std::string* memo() const;
};

// Typed references: a field read and assigned as its natural value. Assigning
// one reference to another copies the value, not the reference.
#define TARVEL_TYPED_REF_COMMON_(Ref)                                              \
    Ref(const FieldRef& f) : FieldRef(f) {}                                        \
    Ref(const Ref&) = default;                                                     \
    Ref operator[](int i) { return Ref(FieldRef::operator[](i)); }                 \
    const Ref operator[](int i) const { return Ref(FieldRef::operator[](i)); }

class TextRef : public FieldRef {
public:
    TARVEL_TYPED_REF_COMMON_(TextRef)
    operator std::string() const { return toText(); }
    std::string str() const { return toText(); }
    TextRef& operator=(std::string_view text) { set(text); return *this; }
    TextRef& operator=(const char* text) { set(text); return *this; }
    TextRef& operator=(const std::string& text) { set(std::string_view(text)); return *this; }
    TextRef& operator=(const TextRef& o) { set(std::string_view(o.toText())); return *this; }
    // The runtime's text comparison: trailing blanks ignored (compareText).
    friend bool operator==(const TextRef& a, std::string_view b);
};

class DecimalRef : public FieldRef {
public:
    TARVEL_TYPED_REF_COMMON_(DecimalRef)
    operator Decimal() const { return toDecimal(); }
    Decimal value() const { return toDecimal(); }
    DecimalRef& operator=(const Decimal& v) { set(v); return *this; }
    DecimalRef& operator=(const DecimalRef& o) { set(o.toDecimal()); return *this; }
    DecimalRef& operator+=(const Decimal& v) { set(toDecimal() + v); return *this; }
    DecimalRef& operator-=(const Decimal& v) { set(toDecimal() - v); return *this; }

    // Arithmetic and comparison read the field's value (exact Decimal).
    friend Decimal operator+(const DecimalRef& a, const Decimal& b) { return a.toDecimal() + b; }
    friend Decimal operator-(const DecimalRef& a, const Decimal& b) { return a.toDecimal() - b; }
    friend Decimal operator*(const DecimalRef& a, const Decimal& b) { return a.toDecimal() * b; }
    friend Decimal operator/(const DecimalRef& a, const Decimal& b) { return a.toDecimal() / b; }
    friend Decimal operator+(const Decimal& a, const DecimalRef& b) { return a + b.toDecimal(); }
    friend Decimal operator-(const Decimal& a, const DecimalRef& b) { return a - b.toDecimal(); }
    friend Decimal operator*(const Decimal& a, const DecimalRef& b) { return a * b.toDecimal(); }
    friend Decimal operator/(const Decimal& a, const DecimalRef& b) { return a / b.toDecimal(); }
    friend Decimal operator+(const DecimalRef& a, const DecimalRef& b) { return a.toDecimal() + b.toDecimal(); }
    friend Decimal operator-(const DecimalRef& a, const DecimalRef& b) { return a.toDecimal() - b.toDecimal(); }
    friend Decimal operator*(const DecimalRef& a, const DecimalRef& b) { return a.toDecimal() * b.toDecimal(); }
    friend Decimal operator/(const DecimalRef& a, const DecimalRef& b) { return a.toDecimal() / b.toDecimal(); }
    friend bool operator==(const DecimalRef& a, const Decimal& b) { return a.toDecimal() == b; }
    friend std::strong_ordering operator<=>(const DecimalRef& a, const Decimal& b)
    {
        return a.toDecimal() <=> b;
    }
};

class IntRef : public FieldRef {
public:
    TARVEL_TYPED_REF_COMMON_(IntRef)
    operator long long() const { return toInteger(); }
    long long value() const { return toInteger(); }
    IntRef& operator=(long long v) { set(v); return *this; }
    IntRef& operator=(const IntRef& o) { set(o.toInteger()); return *this; }
    IntRef& operator+=(long long v) { set(toInteger() + v); return *this; }
    IntRef& operator-=(long long v) { set(toInteger() - v); return *this; }
};

class RealRef : public FieldRef {
public:
    TARVEL_TYPED_REF_COMMON_(RealRef)
    operator double() const { return toDouble(); }
    double value() const { return toDouble(); }
    RealRef& operator=(double v) { setReal(v); return *this; }
    RealRef& operator=(const RealRef& o) { setReal(o.toDouble()); return *this; }
};

class MemoRef : public FieldRef {
public:
    TARVEL_TYPED_REF_COMMON_(MemoRef)
    operator std::string() const { return toText(); }
    std::string str() const { return toText(); }
    // Texts longer than the memo's size are cut to it.
    MemoRef& operator=(std::string_view text) { set(text); return *this; }
    MemoRef& operator=(const char* text) { set(text); return *this; }
    MemoRef& operator=(const std::string& text) { set(std::string_view(text)); return *this; }
    MemoRef& operator=(const MemoRef& o) { set(std::string_view(o.toText())); return *this; }
};

#undef TARVEL_TYPED_REF_COMMON_

class Record {
public:
    // A record of the layout, cleared (mode 0). The layout must outlive it.
    explicit Record(const RecordLayout& layout);
    // A view of the layout over `image` and `memos`, left as they are. The
    // image must hold exactly the layout's size and `memos` one text per
    // memo of the layout; otherwise std::invalid_argument. The layout and
    // both objects must outlive the view.
    Record(const RecordLayout& layout, std::string& image, std::vector<std::string>& memos);
    // Always an owning copy of the bytes and memos, also of a view.
    Record(const Record& other);
    // A typed view copies only by its snapshot(): never by a declaration.
    template <class R>
    Record(const RecordView<R>&) = delete;
    // Copies image and memos of a record of the same layout into this one
    // (into the viewed buffer for a view); a record of another layout throws
    // std::invalid_argument (its bytes would mean something else here).
    Record& operator=(const Record& other);

    const RecordLayout& layout() const { return *layout_; }
    bool isView() const { return storage_.viewed != nullptr; }
    std::uint32_t size() const { return layout_->size(); }
    // The first byte of the image. For a view, valid until the viewed string
    // is next changed; a viewed string of the wrong length throws
    // std::logic_error (something outside broke the buffer).
    std::uint8_t* data() { return storage_.data(); }
    const std::uint8_t* data() const { return storage_.data(); }
    // A copy of the image bytes.
    std::vector<std::uint8_t> image() const { return std::vector<std::uint8_t>(data(), data() + size()); }
    // Replaces the image with bytes of exactly the record's size; anything
    // else leaves the record as it was and answers false.
    bool loadImage(const std::uint8_t* bytes, std::size_t count);
    bool loadImage(std::string_view bytes)
    {
        return loadImage(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    // The image as bytes in a string (what a file stores).
    std::string_view imageBytes() const
    {
        return {reinterpret_cast<const char*>(data()), size()};
    }

    const std::vector<std::string>& memoTexts() const { return *storage_.memos; }
    std::string& memoText(std::uint32_t n) { return storage_.memos->at(n); }

    // A field by name, without regard to case, with or without the prefix
    // ("ASS:ASSETNO", "assetno"); an invalid reference when there is none.
    FieldRef field(std::string_view name);
    const FieldRef field(std::string_view name) const;
    // A field by its reflection row (one of layout().fields() or memos()).
    FieldRef field(const FieldInfo& row) { return FieldRef(storage_, row); }
    const FieldRef field(const FieldInfo& row) const { return FieldRef(storage_, row); }

    // The runtime's CLEAR of the whole record; memos become empty.
    void CLEAR(int mode = 0);

    // Same layout size and the same image bytes (memos not compared).
    bool sameImage(const Record& other) const { return imageBytes() == other.imageBytes(); }
    friend bool operator==(const Record& a, const Record& b)
    {
        return a.sameImage(b) && a.memoTexts() == b.memoTexts();
    }

protected:
    // For generated accessors: declaration line n with its subscripts.
    template <class Ref, class... Index>
    Ref declaredField(std::uint32_t n, Index... subscripts) const
    {
        FieldRef f(storage_, layout_->declared(n));
        ((f = f[static_cast<int>(subscripts)]), ...);
        return Ref(f);
    }

    // The viewed objects, for RecordView's copies; std::logic_error on an
    // owning record.
    std::string& viewedImage() const;
    std::vector<std::string>& viewedMemos() const;

private:
    friend class FieldRef;

    const RecordLayout* layout_;
    // An owning record keeps its image and memos here; a view leaves both
    // empty. storage_ points at whichever holds the bytes.
    std::vector<std::uint8_t> image_;
    std::vector<std::string> memos_;
    RecordStorage storage_;
};

// A view of record type R (a TARVEL_RECORD type) over bytes kept elsewhere:
// R's accessors on the viewed buffer. Copying a RecordView gives another view
// of the same bytes; snapshot() gives an owning R; assigning an R (or
// another view) to it writes the bytes into the buffer. An R is never made
// from a view implicitly (R's constructor from a view is deleted), so
// `R saved = view;` does not compile and `auto` always means a view. Cheap
// to return by value: making or copying one allocates nothing.
template <class R>
class RecordView : public R {
public:
    explicit RecordView(std::string& image, std::vector<std::string>& memos) : R(image, memos) {}
    RecordView(const RecordView& other) : R(other.viewedImage(), other.viewedMemos()) {}
    using R::operator=;
    RecordView& operator=(const RecordView& other)
    {
        R::operator=(other);
        return *this;
    }

    // An owning copy of the viewed bytes and memos, independent of them.
    R snapshot() const { return R(static_cast<const R&>(*this)); }
};

}  // namespace platform

// ---- TARVEL_RECORD: one declaration, layout and accessors ---------------------------
//
// Each field line F(kind, NAME, ...) is expanded three times: into a layout
// line, into an enumerator numbering the line, and into an accessor. END
// lines give only a layout line.

#define TARVEL_RECORD_SPEC_(kind, ...) TARVEL_RECORD_SPEC_##kind(__VA_ARGS__)
#define TARVEL_RECORD_LINE_(kind, ...) TARVEL_RECORD_LINE_##kind(__VA_ARGS__)
#define TARVEL_RECORD_ACCESSOR_(kind, ...) TARVEL_RECORD_ACCESSOR_##kind(__VA_ARGS__)

#define TARVEL_RECORD_MODS_(...) __VA_OPT__(.with({__VA_ARGS__}))
#define TARVEL_RECORD_SCALAR_(name, type, ...) \
    ::platform::FieldSpec::scalar(#name, ::platform::FieldType::type) TARVEL_RECORD_MODS_(__VA_ARGS__),
#define TARVEL_RECORD_SPEC_BYTE(name, ...) TARVEL_RECORD_SCALAR_(name, Byte, __VA_ARGS__)
#define TARVEL_RECORD_SPEC_SHORT(name, ...) TARVEL_RECORD_SCALAR_(name, Short, __VA_ARGS__)
#define TARVEL_RECORD_SPEC_USHORT(name, ...) TARVEL_RECORD_SCALAR_(name, UShort, __VA_ARGS__)
#define TARVEL_RECORD_SPEC_LONG(name, ...) TARVEL_RECORD_SCALAR_(name, Long, __VA_ARGS__)
#define TARVEL_RECORD_SPEC_ULONG(name, ...) TARVEL_RECORD_SCALAR_(name, ULong, __VA_ARGS__)
#define TARVEL_RECORD_SPEC_SREAL(name, ...) TARVEL_RECORD_SCALAR_(name, SReal, __VA_ARGS__)
#define TARVEL_RECORD_SPEC_REAL(name, ...) TARVEL_RECORD_SCALAR_(name, Real, __VA_ARGS__)
#define TARVEL_RECORD_SPEC_DATE(name, ...) TARVEL_RECORD_SCALAR_(name, Date, __VA_ARGS__)
#define TARVEL_RECORD_SPEC_TIME(name, ...) TARVEL_RECORD_SCALAR_(name, Time, __VA_ARGS__)
#define TARVEL_RECORD_SPEC_DECIMAL(name, digits, places, ...) \
    ::platform::FieldSpec::decimal(#name, digits, places) TARVEL_RECORD_MODS_(__VA_ARGS__),
#define TARVEL_RECORD_SPEC_PDECIMAL(name, digits, places, ...) \
    ::platform::FieldSpec::pdecimal(#name, digits, places) TARVEL_RECORD_MODS_(__VA_ARGS__),
#define TARVEL_RECORD_SPEC_STRING(name, size, ...) \
    ::platform::FieldSpec::string(#name, size) TARVEL_RECORD_MODS_(__VA_ARGS__),
#define TARVEL_RECORD_SPEC_CSTRING(name, size, ...) \
    ::platform::FieldSpec::cstring(#name, size) TARVEL_RECORD_MODS_(__VA_ARGS__),
#define TARVEL_RECORD_SPEC_PSTRING(name, size, ...) \
    ::platform::FieldSpec::pstring(#name, size) TARVEL_RECORD_MODS_(__VA_ARGS__),
#define TARVEL_RECORD_SPEC_GROUP(name, ...) ::platform::FieldSpec::group(#name) TARVEL_RECORD_MODS_(__VA_ARGS__),
#define TARVEL_RECORD_SPEC_END() ::platform::FieldSpec::end(),
#define TARVEL_RECORD_SPEC_MEMO(name, size) ::platform::FieldSpec::memo(#name, size),

#define TARVEL_RECORD_LINE_NAMED_(name, ...) line_##name,
#define TARVEL_RECORD_LINE_BYTE TARVEL_RECORD_LINE_NAMED_
#define TARVEL_RECORD_LINE_SHORT TARVEL_RECORD_LINE_NAMED_
#define TARVEL_RECORD_LINE_USHORT TARVEL_RECORD_LINE_NAMED_
#define TARVEL_RECORD_LINE_LONG TARVEL_RECORD_LINE_NAMED_
#define TARVEL_RECORD_LINE_ULONG TARVEL_RECORD_LINE_NAMED_
#define TARVEL_RECORD_LINE_SREAL TARVEL_RECORD_LINE_NAMED_
#define TARVEL_RECORD_LINE_REAL TARVEL_RECORD_LINE_NAMED_
#define TARVEL_RECORD_LINE_DATE TARVEL_RECORD_LINE_NAMED_
#define TARVEL_RECORD_LINE_TIME TARVEL_RECORD_LINE_NAMED_
#define TARVEL_RECORD_LINE_DECIMAL TARVEL_RECORD_LINE_NAMED_
#define TARVEL_RECORD_LINE_PDECIMAL TARVEL_RECORD_LINE_NAMED_
#define TARVEL_RECORD_LINE_STRING TARVEL_RECORD_LINE_NAMED_
#define TARVEL_RECORD_LINE_CSTRING TARVEL_RECORD_LINE_NAMED_
#define TARVEL_RECORD_LINE_PSTRING TARVEL_RECORD_LINE_NAMED_
#define TARVEL_RECORD_LINE_GROUP TARVEL_RECORD_LINE_NAMED_
#define TARVEL_RECORD_LINE_MEMO TARVEL_RECORD_LINE_NAMED_
#define TARVEL_RECORD_LINE_END()

#define TARVEL_RECORD_ACCESS_(Ref, name)                                              \
    template <class... Index>                                                         \
    Ref name(Index... subscripts)                                                     \
    {                                                                                 \
        return declaredField<Ref>(line_##name, subscripts...);                        \
    }                                                                                 \
    template <class... Index>                                                         \
    const Ref name(Index... subscripts) const                                         \
    {                                                                                 \
        return declaredField<Ref>(line_##name, subscripts...);                        \
    }
#define TARVEL_RECORD_ACCESSOR_BYTE(name, ...) TARVEL_RECORD_ACCESS_(::platform::IntRef, name)
#define TARVEL_RECORD_ACCESSOR_SHORT(name, ...) TARVEL_RECORD_ACCESS_(::platform::IntRef, name)
#define TARVEL_RECORD_ACCESSOR_USHORT(name, ...) TARVEL_RECORD_ACCESS_(::platform::IntRef, name)
#define TARVEL_RECORD_ACCESSOR_LONG(name, ...) TARVEL_RECORD_ACCESS_(::platform::IntRef, name)
#define TARVEL_RECORD_ACCESSOR_ULONG(name, ...) TARVEL_RECORD_ACCESS_(::platform::IntRef, name)
#define TARVEL_RECORD_ACCESSOR_DATE(name, ...) TARVEL_RECORD_ACCESS_(::platform::IntRef, name)
#define TARVEL_RECORD_ACCESSOR_TIME(name, ...) TARVEL_RECORD_ACCESS_(::platform::IntRef, name)
#define TARVEL_RECORD_ACCESSOR_SREAL(name, ...) TARVEL_RECORD_ACCESS_(::platform::RealRef, name)
#define TARVEL_RECORD_ACCESSOR_REAL(name, ...) TARVEL_RECORD_ACCESS_(::platform::RealRef, name)
#define TARVEL_RECORD_ACCESSOR_DECIMAL(name, ...) TARVEL_RECORD_ACCESS_(::platform::DecimalRef, name)
#define TARVEL_RECORD_ACCESSOR_PDECIMAL(name, ...) TARVEL_RECORD_ACCESS_(::platform::DecimalRef, name)
#define TARVEL_RECORD_ACCESSOR_STRING(name, ...) TARVEL_RECORD_ACCESS_(::platform::TextRef, name)
#define TARVEL_RECORD_ACCESSOR_CSTRING(name, ...) TARVEL_RECORD_ACCESS_(::platform::TextRef, name)
#define TARVEL_RECORD_ACCESSOR_PSTRING(name, ...) TARVEL_RECORD_ACCESS_(::platform::TextRef, name)
#define TARVEL_RECORD_ACCESSOR_GROUP(name, ...) TARVEL_RECORD_ACCESS_(::platform::TextRef, name)
#define TARVEL_RECORD_ACCESSOR_MEMO(name, ...) TARVEL_RECORD_ACCESS_(::platform::MemoRef, name)
#define TARVEL_RECORD_ACCESSOR_END()

// Declares class Type, a Record of the fields listed by FIELDS(F) with the
// given prefix (a string literal, without the colon).
#define TARVEL_RECORD(Type, prefix, FIELDS)                                           \
    class Type : public ::platform::Record {                                          \
    public:                                                                           \
        Type() : ::platform::Record(LAYOUT()) {}                                      \
        Type(const Type&) = default;                                                  \
        Type& operator=(const Type&) = default;                                       \
        /* A view copies only by its snapshot(), never by a declaration. */           \
        Type(const ::platform::RecordView<Type>&) = delete;                           \
        using View = ::platform::RecordView<Type>;                                    \
        static const ::platform::RecordLayout& LAYOUT()                               \
        {                                                                             \
            using ::platform::dim;                                                    \
            using ::platform::over;                                                   \
            static const ::platform::RecordLayout layout(prefix,                      \
                                                         {FIELDS(TARVEL_RECORD_SPEC_)}); \
            return layout;                                                            \
        }                                                                             \
        enum Line : std::uint32_t { FIELDS(TARVEL_RECORD_LINE_) };                    \
        FIELDS(TARVEL_RECORD_ACCESSOR_)                                               \
                                                                                      \
    protected:                                                                        \
        /* A view over an image and memos kept elsewhere: for View alone. */          \
        explicit Type(std::string& image, std::vector<std::string>& memos)            \
            : ::platform::Record(LAYOUT(), image, memos)                               \
        {                                                                             \
        }                                                                             \
        friend class ::platform::RecordView<Type>;                                    \
    };
