#pragma once

#include <cstdint>
#include <string_view>

// Converts text to an integer by the rules of TextToIntOrZero while the text streams in, in a
// fixed amount of memory: a value of any length costs nothing to hold.
class IntTextScanner
{
public:
    void feed(std::string_view text);
    void feed(char c);

    // True once no further character can change the value: the text ended at a NUL, or failed.
    bool settled() const { return ended_ || state_ == State::Failed; }
    // The value the text so far denotes, or 0 when it does not convert in full.
    std::int32_t value() const;

private:
    enum class State { LeadingSpaces, Sign, Zero, HexPrefix, HexDigits, Decimal, Failed };

    void decimalDigit(int digit);

    State state_ = State::LeadingSpaces;
    bool ended_ = false;
    bool negative_ = false;
    std::int64_t magnitude_ = 0;
    std::uint32_t hex_ = 0;
};
