/*
 * Pins down exact results for reading and writing integers as text, for deriving the settings path
 * from a program path, and for the messages of I/O errors. Tables of inputs and expected results
 * drive one parameterized test for the conversion and one for the path rule; the remaining tests
 * check fixed values directly. The number writer is also checked against the reader, so a change
 * to either can break the round trip. The tests declare no shared state and need no order.
 */
#include "settings_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace
{

struct Conversion {
    std::string text;
    std::int32_t value;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Conversion; failures then show the quoted text.
void PrintTo(const Conversion &c, std::ostream *out)
{
    *out << '"' << c.text << '"';
}

class TextToInt : public testing::TestWithParam<Conversion>
{
};

TEST_P(TextToInt, ConvertsInFullOrGivesZero)
{
    EXPECT_EQ(TextToIntOrZero(GetParam().text), GetParam().value);
}

// The two int32 limits convert, while one step beyond either gives 0 instead of clamping or
// wrapping.
INSTANTIATE_TEST_SUITE_P(Decimal, TextToInt,
    testing::Values(Conversion { "150", 150 }, Conversion { "0", 0 }, Conversion { "-0", 0 },
        Conversion { "+5", 5 }, Conversion { "-7", -7 }, Conversion { "00099", 99 },
        Conversion { "2147483647", INT_MAX }, Conversion { "-2147483648", INT_MIN },
        Conversion { "2147483648", 0 }, Conversion { "-2147483649", 0 },
        Conversion { "99999999999999999999999", 0 }, Conversion { "1e3", 0 },
        Conversion { "12a", 0 }, Conversion { "\xef\xbc\x91", 0 }));

// Spaces are skipped only at the front. A trailing space, a leading tab or line feed, or a gap
// after the sign makes the result 0.
INSTANTIATE_TEST_SUITE_P(Spaces, TextToInt,
    testing::Values(Conversion { "   150", 150 }, Conversion { " -5", -5 },
        Conversion { "150 ", 0 }, Conversion { "\t150", 0 }, Conversion { "\n150", 0 },
        Conversion { "- 5", 0 }, Conversion { "", 0 }, Conversion { "    ", 0 }));

// Values up to FFFFFFFF fit as 32-bit patterns, so those from 80000000 on come out negative.
// Leading zeros do not count against the size, but 100000000 needs a 33rd bit and gives 0.
INSTANTIATE_TEST_SUITE_P(Hexadecimal, TextToInt,
    testing::Values(Conversion { "$64", 100 }, Conversion { "x64", 100 }, Conversion { "X64", 100 },
        Conversion { "0x64", 100 }, Conversion { "0X64", 100 }, Conversion { "$fF", 255 },
        Conversion { "  $10", 16 }, Conversion { "$000000064", 100 },
        Conversion { "$7FFFFFFF", INT_MAX }, Conversion { "$80000000", INT_MIN },
        Conversion { "$FFFFFFFF", -1 }, Conversion { "0xFFFFFFFF", -1 },
        Conversion { "$100000000", 0 }, Conversion { "$6g", 0 }, Conversion { "$ 5", 0 },
        Conversion { "00x5", 0 }, Conversion { "0b1", 0 }));

INSTANTIATE_TEST_SUITE_P(SignOrPrefixAlone, TextToInt,
    testing::Values(Conversion { "+", 0 }, Conversion { "-", 0 }, Conversion { "$", 0 },
        Conversion { "x", 0 }, Conversion { "0x", 0 }, Conversion { "-$5", 0 },
        Conversion { "+$5", 0 }, Conversion { "-0x5", 0 }));

// The lengths are explicit because a string built from a plain literal would stop at the NUL. In
// the third case the literal is split, since "\05" would be one octal escape. The space before the
// NUL in the last case still spoils the number.
INSTANTIATE_TEST_SUITE_P(EndsAtFirstNul, TextToInt,
    testing::Values(Conversion { std::string("12\0junk", 7), 12 },
        Conversion { std::string("$1F\0 ", 5), 31 },
        Conversion { std::string("\0"
                                 "5",
                         2),
            0 },
        Conversion { std::string("12 \0", 4), 0 }));

TEST(IntToText, WritesPlainDecimal)
{
    EXPECT_EQ(IntToText(0), "0");
    EXPECT_EQ(IntToText(100), "100");
    EXPECT_EQ(IntToText(-1), "-1");
    EXPECT_EQ(IntToText(INT_MAX), "2147483647");
    EXPECT_EQ(IntToText(INT_MIN), "-2147483648");
}

TEST(IntToText, RoundTripsThroughTheReader)
{
    // The step lands on both limits: 65535 * 65537 is 2^32 - 1, exactly the distance from INT_MIN
    // to INT_MAX, giving 65536 values. The counter is 64 bits wide because the final addition
    // passes INT_MAX.
    for (std::int64_t v = INT_MIN; v <= INT_MAX; v += 65537) {
        const auto value = static_cast<std::int32_t>(v);
        ASSERT_EQ(TextToIntOrZero(IntToText(value)), value);
    }
}

struct PathCase {
    std::string program;
    std::string settings;
};

void PrintTo(const PathCase &c, std::ostream *out)
{
    *out << c.program;
}

class SettingsPathRule : public testing::TestWithParam<PathCase>
{
};

TEST_P(SettingsPathRule, ReplacesTheFileNameExtension)
{
    EXPECT_EQ(SettingsPathFor(GetParam().program), GetParam().settings);
}

#ifdef _WIN32
// Only a dot after the last backslash or colon starts an extension. In "file.v1:stream" the dot
// comes before the colon, so .INI is appended rather than replacing anything.
INSTANTIATE_TEST_SUITE_P(Windows, SettingsPathRule,
    testing::Values(PathCase { "C:\\Tools\\Wexmoor.exe", "C:\\Tools\\Wexmoor.INI" },
        PathCase { "C:\\my.tools\\wexmoor", "C:\\my.tools\\wexmoor.INI" },
        PathCase { "C:\\x\\a.b.c", "C:\\x\\a.b.INI" },
        PathCase { "C:\\x\\name.", "C:\\x\\name.INI" }, PathCase { "C:wexmoor", "C:wexmoor.INI" },
        PathCase { "C:\\x\\file.v1:stream", "C:\\x\\file.v1:stream.INI" },
        PathCase { "\\\\server\\share.d\\w", "\\\\server\\share.d\\w.INI" },
        PathCase { "C:\\\xe3\x83\x84\xe3\x83\xbc\xe3\x83\xab\\\xe6\x8b\xad.exe",
            "C:\\\xe3\x83\x84\xe3\x83\xbc\xe3\x83\xab\\\xe6\x8b\xad.INI" }));
#else
// The last dot in the file name counts even when it comes first, so ".wexmoor" becomes ".INI";
// dots in folder names are left alone.
INSTANTIATE_TEST_SUITE_P(Posix, SettingsPathRule,
    testing::Values(PathCase { "/usr/bin/wexmoor", "/usr/bin/wexmoor.INI" },
        PathCase { "/opt/w/wexmoor.bin", "/opt/w/wexmoor.INI" },
        PathCase { "/opt/my.app/wexmoor", "/opt/my.app/wexmoor.INI" },
        PathCase { "/x/a.b.c", "/x/a.b.INI" }, PathCase { "/x/wexmoor.", "/x/wexmoor.INI" },
        PathCase { "/x/.wexmoor", "/x/.INI" }, PathCase { "/x/c:d", "/x/c:d.INI" },
        PathCase { "/x/back\\slash", "/x/back\\slash.INI" }, PathCase { "wexmoor", "wexmoor.INI" },
        PathCase { "/\xe3\x83\x84\xe3\x83\xbc\xe3\x83\xab/\xe6\x8b\xad.exe",
            "/\xe3\x83\x84\xe3\x83\xbc\xe3\x83\xab/\xe6\x8b\xad.INI" }));
#endif

TEST(SettingsPath, LiesBesideTheRunningProgram)
{
    const std::string path = SettingsPath();
    // This is tied to the name of the test executable: renaming that program means changing it
    // here too.
    const std::string expectedName = "settings_test.INI";
    // Stops the test on a shorter path, where the unsigned subtraction below would wrap and make
    // substr throw.
    ASSERT_GE(path.size(), expectedName.size());
    EXPECT_EQ(path.substr(path.size() - expectedName.size()), expectedName);
#ifdef _WIN32
    EXPECT_NE(path.find(":\\"), std::string::npos) << path;
#else
    EXPECT_EQ(path.front(), '/') << path;
#endif
}

TEST(InOutError, NamesTheCauseInJapanese)
{
    EXPECT_STREQ(EInOutError(2).what(), "ファイルが見つかりません");
    EXPECT_STREQ(EInOutError(3).what(), "不正なファイル名です");
    EXPECT_STREQ(EInOutError(4).what(), "オープンしたファイルが多すぎます");
    EXPECT_STREQ(EInOutError(5).what(), "ファイルへのアクセスが拒否されました");
    EXPECT_STREQ(EInOutError(32).what(), "I/O エラー (32)");
    // The same code 5 gives the numbered message here, not the access text above, while ErrorCode
    // remains 5.
    EXPECT_STREQ(EInOutError::OtherCause(5).what(), "I/O エラー (5)");
    EXPECT_EQ(EInOutError::OtherCause(5).ErrorCode, 5);
    EXPECT_EQ(EInOutError(32).ErrorCode, 32);
}

} // namespace
