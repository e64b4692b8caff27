#include "KeyValues.h"

#include <optional>

namespace installer {

namespace {

enum class Token { Text, Open, Close, End };

class TTokens {
  public:
    explicit TTokens(std::string_view text) : text_(text) {
        if (text_.substr(0, 3) == "\xEF\xBB\xBF")
            at_ = 3;
    }

    // The next token; a Text's bytes are in text(). A text that the end of the input may have
    // cut short is no token: End.
    Token Next() {
        SkipSpaceAndComments();
        if (at_ >= text_.size())
            return Token::End;
        const char c = text_[at_];
        if (c == '{' || c == '}') {
            ++at_;
            return c == '{' ? Token::Open : Token::Close;
        }
        word_.clear();
        quoted_ = c == '"';
        if (quoted_)
            return Quoted() ? Token::Text : Token::End;
        while (at_ < text_.size() && !IsSpace(text_[at_]) && text_[at_] != '"' &&
               text_[at_] != '{' && text_[at_] != '}')
            word_.push_back(text_[at_++]);
        // A bare text that runs into the end may have been cut there.
        return at_ < text_.size() ? Token::Text : Token::End;
    }

    const std::string& text() const { return word_; }
    bool quoted() const { return quoted_; }

  private:
    static bool IsSpace(char c) {
        // A byte 0 between tokens is taken as space: the text around it still counts.
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' ||
               c == '\0';
    }

    void SkipSpaceAndComments() {
        while (at_ < text_.size()) {
            if (IsSpace(text_[at_])) {
                ++at_;
            } else if (text_.substr(at_, 2) == "//") {
                const std::size_t end = text_.find('\n', at_);
                at_ = end == std::string_view::npos ? text_.size() : end + 1;
            } else {
                return;
            }
        }
    }

    bool Quoted() {
        ++at_;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"')
                return true;
            if (c != '\\' || at_ >= text_.size()) {
                word_.push_back(c);
                continue;
            }
            const char escaped = text_[at_++];
            switch (escaped) {
            case '\\':
            case '"':
                word_.push_back(escaped);
                break;
            case 'n':
                word_.push_back('\n');
                break;
            case 't':
                word_.push_back('\t');
                break;
            default:
                // Not an escape Steam writes: both bytes stay.
                word_.push_back('\\');
                word_.push_back(escaped);
            }
        }
        return false;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    std::string word_;
    bool quoted_ = false;
};

// A bare "[$WIN32]"-style condition after a key or value.
bool IsCondition(const TTokens& tokens) {
    const std::string& text = tokens.text();
    return !tokens.quoted() && text.size() >= 2 && text.front() == '[' && text.back() == ']';
}

} // namespace

void ReadKeyValues(std::string_view text, const std::function<void(const TKeyValue&)>& each) {
    TTokens tokens(text);
    std::size_t depth = 0;
    // A key read and waiting for its value or section.
    std::optional<std::string> key;
    for (;;) {
        const Token token = tokens.Next();
        if (token == Token::End)
            return;
        if (token == Token::Close) {
            // A key left without a value is dropped; a brace that closes nothing too.
            key.reset();
            if (depth > 0) {
                --depth;
                each({TKeyValue::Kind::SectionEnd, depth, {}, {}});
            }
            continue;
        }
        if (token == Token::Open) {
            each({TKeyValue::Kind::SectionStart, depth, key.value_or(std::string()), {}});
            key.reset();
            ++depth;
            continue;
        }
        if (IsCondition(tokens))
            continue;
        if (!key) {
            key = tokens.text();
            continue;
        }
        each({TKeyValue::Kind::Value, depth, std::move(*key), tokens.text()});
        key.reset();
    }
}

} // namespace installer
