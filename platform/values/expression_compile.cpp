// Compiling run-time expression text into a postfix program.
//
// Two steps: the text is cut into tokens, then a precedence-climbing parser
// (one table of binary operators) emits postfix instructions as it goes.
// Names are checked against the running thread's bindings and functions
// against the function table here, so a filter that cannot work is refused
// when it is set, not on every record.
#include "platform/values/expression_bindings.h"
#include "platform/values/expression_program.h"
#include "platform/values/text.h"

#include <array>
#include <cctype>

namespace platform::expression_detail {

namespace {

enum class Kind { Number, Text, Name, Symbol, End };

struct Token {
    Kind kind = Kind::End;
    std::string_view text;  // as written (Symbol, Name, Number)
    std::string value;      // Text: the unquoted content
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isNamePart(char c) { return isNameStart(c) || isDigit(c) || c == ':'; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Two-character symbols first, so "<=" is not read as "<" and "=".
constexpr std::array<std::string_view, 6> pairSymbols{"<>", "<=", ">=", "=<", "=>", "~="};
constexpr std::string_view singleSymbols = "=<>&+-*/(),";

// Cuts text into tokens ending with an End token; nothing on a character
// that starts no token or an unclosed quote.
std::optional<std::vector<Token>> tokenize(std::string_view s)
{
    std::vector<Token> out;
    std::size_t i = 0;
    while (true) {
        while (i < s.size() && isSpace(s[i])) ++i;
        if (i == s.size()) break;
        const std::size_t start = i;
        Token t;
        const char c = s[i];
        if (isDigit(c) || (c == '.' && i + 1 < s.size() && isDigit(s[i + 1]))) {
            while (i < s.size() && isDigit(s[i])) ++i;
            if (i < s.size() && s[i] == '.') {
                ++i;
                while (i < s.size() && isDigit(s[i])) ++i;
            }
            t.kind = Kind::Number;
        } else if (isNameStart(c)) {
            while (i < s.size() && isNamePart(s[i])) ++i;
            t.kind = Kind::Name;
        } else if (c == '\'') {
            ++i;
            while (true) {
                if (i == s.size()) return std::nullopt;
                if (s[i] == '\'') {
                    if (i + 1 < s.size() && s[i + 1] == '\'') {
                        t.value += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                t.value += s[i++];
            }
            t.kind = Kind::Text;
        } else {
            std::string_view rest = s.substr(i);
            std::size_t length = 0;
            for (auto p : pairSymbols)
                if (rest.starts_with(p)) length = 2;
            if (length == 0 && singleSymbols.find(c) != std::string_view::npos) length = 1;
            if (length == 0) return std::nullopt;
            i += length;
            t.kind = Kind::Symbol;
        }
        t.text = s.substr(start, i - start);
        out.push_back(std::move(t));
    }
    out.push_back(Token{});
    return out;
}

struct BinaryOperator {
    std::string_view symbol;  // upper case for the word operators
    int precedence;           // higher binds tighter
    Op op;
};

// NOT sits between AND and the comparisons: its operand is parsed at
// NotOperand, so "NOT a = b AND c" is (NOT (a = b)) AND c.
constexpr int NotOperand = 3;
// A prefix minus takes only a primary (or another prefix) as its operand.
constexpr int UnaryOperand = 8;

constexpr std::array binaryOperators{
    BinaryOperator{"OR", 1, Op::Or},
    BinaryOperator{"AND", 2, Op::And},
    BinaryOperator{"=", 4, Op::Equal},
    BinaryOperator{"<>", 4, Op::NotEqual},
    BinaryOperator{"~=", 4, Op::NotEqual},
    BinaryOperator{"<", 4, Op::Less},
    BinaryOperator{"<=", 4, Op::LessEqual},
    BinaryOperator{"=<", 4, Op::LessEqual},
    BinaryOperator{">", 4, Op::Greater},
    BinaryOperator{">=", 4, Op::GreaterEqual},
    BinaryOperator{"=>", 4, Op::GreaterEqual},
    BinaryOperator{"&", 5, Op::Concat},
    BinaryOperator{"+", 6, Op::Add},
    BinaryOperator{"-", 6, Op::Subtract},
    BinaryOperator{"*", 7, Op::Multiply},
    BinaryOperator{"/", 7, Op::Divide},
};

bool isWord(const Token& t, std::string_view upperWord)
{
    return t.kind == Kind::Name && UPPER(t.text) == upperWord;
}

const BinaryOperator* binaryOperator(const Token& t)
{
    if (t.kind != Kind::Symbol && t.kind != Kind::Name) return nullptr;
    const std::string upper = UPPER(t.text);
    for (const auto& b : binaryOperators)
        if (upper == b.symbol) return &b;
    return nullptr;
}

class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    std::optional<Program> run()
    {
        if (!expression(0) || peek().kind != Kind::End) return std::nullopt;
        return std::move(program_);
    }

private:
    const Token& peek() const { return tokens_[pos_]; }
    const Token& take() { return tokens_[pos_ < tokens_.size() - 1 ? pos_++ : pos_]; }
    bool takeSymbol(std::string_view symbol)
    {
        if (peek().kind != Kind::Symbol || peek().text != symbol) return false;
        ++pos_;
        return true;
    }

    // Emits one instruction and follows the value stack's depth:
    // pops values, then pushes one.
    void emit(Instruction in, std::size_t pops)
    {
        program_.code.push_back(in);
        depth_ = depth_ - pops + 1;
        program_.maxStack = std::max(program_.maxStack, depth_);
    }

    // An operand, then binary operators binding at least minPrecedence.
    bool expression(int minPrecedence)
    {
        if (++nesting_ > MaxNesting) return false;
        bool ok = prefix();
        while (ok) {
            const BinaryOperator* b = binaryOperator(peek());
            if (!b || b->precedence < minPrecedence) break;
            take();
            ok = expression(b->precedence + 1);
            if (ok) emit({b->op}, 2);
        }
        --nesting_;
        return ok;
    }

    bool prefix()
    {
        if (isWord(peek(), "NOT")) {
            take();
            if (!expression(NotOperand)) return false;
            emit({Op::Not}, 1);
            return true;
        }
        if (takeSymbol("-")) {
            if (!expression(UnaryOperand)) return false;
            emit({Op::Negate}, 1);
            return true;
        }
        if (takeSymbol("+")) return expression(UnaryOperand);
        return primary();
    }

    bool primary()
    {
        const Token& t = take();
        switch (t.kind) {
        case Kind::Number: {
            std::optional<Decimal> d = Decimal::parse(t.text);
            if (!d) return false;
            return pushConstant(Value(std::move(*d)));
        }
        case Kind::Text:
            return pushConstant(Value(t.value));
        case Kind::Name:
            if (binaryOperator(t) || isWord(t, "NOT")) return false;  // a keyword, not an operand
            if (takeSymbol("(")) return call(t.text);
            return pushName(t.text);
        case Kind::Symbol:
            if (t.text == "(") return expression(0) && takeSymbol(")");
            return false;
        case Kind::End:
            return false;
        }
        return false;
    }

    bool call(std::string_view name)
    {
        const Function* f = findFunction(name);
        if (!f) return false;
        int argc = 0;
        if (!takeSymbol(")")) {
            do {
                if (!expression(0)) return false;
                ++argc;
            } while (takeSymbol(","));
            if (!takeSymbol(")")) return false;
        }
        if (argc < f->minArgs || argc > f->maxArgs) return false;
        Instruction in{Op::Call};
        in.function = f;
        in.argc = static_cast<std::uint8_t>(argc);
        emit(in, static_cast<std::size_t>(argc));
        return true;
    }

    bool pushConstant(Value v)
    {
        program_.constants.push_back(std::move(v));
        emit({Op::PushConstant, static_cast<std::uint32_t>(program_.constants.size() - 1)}, 0);
        return true;
    }

    bool pushName(std::string_view name)
    {
        if (!boundSource(name)) return false;
        std::string upper = UPPER(name);
        std::size_t index = 0;
        while (index < program_.names.size() && program_.names[index] != upper) ++index;
        if (index == program_.names.size()) program_.names.push_back(std::move(upper));
        emit({Op::PushName, static_cast<std::uint32_t>(index)}, 0);
        return true;
    }

    std::vector<Token> tokens_;
    std::size_t pos_ = 0;
    int nesting_ = 0;
    std::size_t depth_ = 0;
    Program program_;
};

}  // namespace

std::optional<Program> compileProgram(std::string_view text)
{
    std::optional<std::vector<Token>> tokens = tokenize(text);
    if (!tokens) return std::nullopt;
    return Parser(std::move(*tokens)).run();
}

}  // namespace platform::expression_detail
