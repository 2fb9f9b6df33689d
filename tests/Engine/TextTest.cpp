/*
 * Checks the UTF-8 and UTF-16 helpers: conversion both ways, replacement of invalid input with
 * U+FFFD, truncation that never splits a character, C-runtime-style parsing of leading numbers,
 * and case-insensitive comparison.
 */
#include "Engine/Text.h"

#include <gtest/gtest.h>

using namespace Tessel3D;

TEST(Text, ConvertsBetweenUtf8AndUtf16)
{
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"; // a, e-acute, euro, emoji
    std::u16string wide = Utf8ToUtf16(text);
    // Four characters give five units because the emoji needs a surrogate pair.
    EXPECT_EQ(wide.size(), 5u);
    EXPECT_EQ(Utf16ToUtf8(wide), text);
    EXPECT_EQ(Utf16Length(text), 5u);
}

TEST(Text, ReplacesInvalidSequences)
{
    EXPECT_EQ(SanitizeUtf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(SanitizeUtf8("\xC3"), "\xEF\xBF\xBD");      // truncated sequence
    EXPECT_EQ(SanitizeUtf8("\xC0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD"); // overlong NUL
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(Text, TruncatesWithoutSplittingCharacters)
{
    const std::string text = "ab\xF0\x9F\x98\x80" "c"; // the emoji takes two UTF-16 units
    // A limit of 3 units would split the pair at units 2 and 3, so only "ab" is kept. In bytes the
    // emoji spans 2 to 5, so a limit of 4 keeps "ab" and 6 keeps the emoji.
    EXPECT_EQ(TruncateUtf16(text, 3), "ab");
    EXPECT_EQ(TruncateUtf16(text, 4), "ab\xF0\x9F\x98\x80");
    EXPECT_EQ(TruncateUtf8Bytes(text, 4), "ab");
    EXPECT_EQ(TruncateUtf8Bytes(text, 6), "ab\xF0\x9F\x98\x80");
}

TEST(Text, ParsesLeadingNumbersLikeTheCRuntime)
{
    EXPECT_EQ(ParseInt32("  -42abc"), -42);
    EXPECT_EQ(ParseInt32("x1"), 0);
    // A value out of range clamps to INT32_MAX, and text with no leading digits gives 0.
    EXPECT_EQ(ParseInt32("99999999999"), INT32_MAX);
    EXPECT_DOUBLE_EQ(ParseDouble("2.5e1x"), 25.0);
    EXPECT_TRUE(EqualsIgnoreCase("OnPlayerChat", "onplayerCHAT"));
}
