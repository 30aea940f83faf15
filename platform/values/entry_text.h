// Text members for large queues. A queue of a million entries holds a
// million of each member, so each member takes no more room than its text
// needs:
//   ShortText<N>  up to N bytes held in the entry itself (N + 1 bytes in
//                 all, nothing on the heap), for codes and file positions
//                 of a known greatest length. A longer text is refused with
//                 std::length_error, never cut.
//   SharedText    one pointer to a text kept once for the whole process,
//                 for the few texts that many entries repeat (a group's
//                 description in every entry of the group). Every distinct
//                 text ever stored stays kept, so it suits texts that come
//                 from a small set.
// Both read as std::string_view, compare equal byte for byte, and in a
// queue key (queue.h) sort as the runtime's strings.
#pragma once

#include <cstddef>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

template <std::size_t N>
class ShortText {
    static_assert(N > 0 && N < 256, "a short text holds 1 to 255 bytes");

public:
    ShortText() = default;
    explicit ShortText(std::string_view text) { assign(text); }
    ShortText& operator=(std::string_view text)
    {
        assign(text);
        return *this;
    }

    std::string_view view() const { return {text_, size_}; }
    operator std::string_view() const { return view(); }
    std::string str() const { return std::string(view()); }
    operator std::string() const { return str(); }
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }

    friend bool operator==(const ShortText& a, std::string_view b) { return a.view() == b; }
    friend std::string operator+(const ShortText& a, std::string_view b) { return a.str().append(b); }
    friend std::string operator+(std::string_view a, const ShortText& b) { return std::string(a).append(b.view()); }
    friend std::ostream& operator<<(std::ostream& out, const ShortText& t) { return out << t.view(); }

private:
    void assign(std::string_view text)
    {
        if (text.size() > N)
            throw std::length_error("a text of " + std::to_string(text.size()) + " bytes where " +
                                    std::to_string(N) + " fit");
        std::memcpy(text_, text.data(), text.size());
        size_ = static_cast<unsigned char>(text.size());
    }

    char text_[N] = {};
    unsigned char size_ = 0;
};

// Two short texts of any sizes.
template <std::size_t A, std::size_t B>
bool operator==(const ShortText<A>& a, const ShortText<B>& b)
{
    return a.view() == b.view();
}
template <std::size_t A, std::size_t B>
std::string operator+(const ShortText<A>& a, const ShortText<B>& b)
{
    return a.str().append(b.view());
}

class SharedText {
public:
    SharedText() = default;
    explicit SharedText(std::string_view text) : text_(&kept(text)) {}
    SharedText& operator=(std::string_view text)
    {
        text_ = &kept(text);
        return *this;
    }

    const std::string& str() const { return *text_; }
    operator const std::string&() const { return *text_; }
    std::string_view view() const { return *text_; }
    operator std::string_view() const { return *text_; }
    bool empty() const { return text_->empty(); }
    std::size_t size() const { return text_->size(); }

    // Equal texts are kept once, so equal pointers are equal texts.
    friend bool operator==(const SharedText& a, const SharedText& b) { return a.text_ == b.text_; }
    friend bool operator==(const SharedText& a, std::string_view b) { return a.view() == b; }
    friend std::string operator+(const SharedText& a, std::string_view b) { return std::string(a.view()).append(b); }
    friend std::string operator+(std::string_view a, const SharedText& b) { return std::string(a).append(b.view()); }
    friend std::ostream& operator<<(std::ostream& out, const SharedText& t) { return out << t.view(); }

private:
    // The process's one copy of text, made when first asked for.
    static const std::string& kept(std::string_view text);
    static const std::string& none();

    const std::string* text_ = &none();
};

}  // namespace platform
