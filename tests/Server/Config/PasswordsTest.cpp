/*
 * Checks the password-record helpers. HashPassword makes a salted record beginning "b$2a$10$".
 * VerifyPassword accepts only the matching password, against a well-formed record of any allowed
 * cost. SetPasswordRecord either clears an optional record or fills it. Every test compares
 * against one record, hashed once and shared through Record().
 */
#include "Config/Passwords.h"

#include <gtest/gtest.h>

#include <regex>

namespace
{

const std::string PASSWORD = "correct horse \xC3\xA9";

// The record is hashed on the first call and kept in a function-local static, so all tests share
// one record; value() throws std::bad_optional_access if hashing failed.
const std::string& Record()
{
    static const std::string record = HashPassword(PASSWORD).value();
    return record;
}

} // namespace

TEST(PasswordsTest, RecordIsBcrypt2aCost10WithAFreshSalt)
{
    // The 53 characters after the setting are bcrypt's 22-character salt followed by its
    // 31-character hash.
    EXPECT_TRUE(std::regex_match(Record(), std::regex(R"(b\$2a\$10\$[./A-Za-z0-9]{53})"))) << Record();
    EXPECT_EQ(Record().find("correct"), std::string::npos);
    std::optional<std::string> again = HashPassword(PASSWORD);
    ASSERT_TRUE(again);
    // The first 29 characters are the 8-character setting "b$2a$10$" plus the start of the salt,
    // so two hashes of one password must already differ there.
    EXPECT_NE(again->substr(0, 29), Record().substr(0, 29)) << "the salt must differ";
}

TEST(PasswordsTest, OnlyTheSamePasswordVerifies)
{
    EXPECT_TRUE(VerifyPassword(PASSWORD, Record()));
    EXPECT_FALSE(VerifyPassword("correct horse", Record()));
    // An empty password is refused against another password's record, but it verifies against a
    // record made from itself.
    EXPECT_FALSE(VerifyPassword("", Record()));
    EXPECT_TRUE(VerifyPassword("", HashPassword("").value()));
}

TEST(PasswordsTest, MalformedRecordsNeverVerify)
{
    const std::string& good = Record();
    // This is everything after "b$2a$10$", reused to build records that differ from the good one
    // only in their setting.
    std::string saltAndHash = good.substr(8);
    struct Case
    {
        const char* what;
        std::string record;
    };
    const Case cases[] = {
        {"no prefix", good.substr(1)},
        {"other prefix", "a" + good.substr(1)},
        {"version 3", "b$3a$10$" + saltAndHash},
        {"version 1", "b$1a$10$" + saltAndHash},
        {"minor b", "b$2b$10$" + saltAndHash},
        {"missing dollar", "b$2a10$" + saltAndHash},
        {"one-digit cost", "b$2a$9$" + saltAndHash},
        {"cost 3", "b$2a$03$" + saltAndHash},
        {"cost 32", "b$2a$32$" + saltAndHash},
        {"cost not digits", "b$2a$1x$" + saltAndHash},
        {"no dollar after cost", "b$2a$10x" + saltAndHash},
        {"short hash", good.substr(0, good.size() - 1)},
        {"long hash", good + "x"},
        {"changed hash", good.substr(0, good.size() - 1) + (good.back() == 'a' ? "b" : "a")},
        {"empty", ""},
        {"prefix only", "b"},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(VerifyPassword(PASSWORD, c.record)) << c.what << ": " << c.record;
}

TEST(PasswordsTest, KnownRecordOfAnotherCostVerifiesWithItsOwnSetting)
{
    // The published bcrypt test vector for "U*U" at cost 5.
    const std::string record = "b$2a$05$CCCCCCCCCCCCCCCCCCCCC.E5YPO9kmyuRGyh0XouQYb4YMJKvyOeW";
    EXPECT_TRUE(VerifyPassword("U*U", record));
    EXPECT_FALSE(VerifyPassword("U*V", record));
    // The same record with version "2" in place of "2a" is refused.
    EXPECT_FALSE(VerifyPassword("U*U", "b$2$05$CCCCCCCCCCCCCCCCCCCCC.E5YPO9kmyuRGyh0XouQYb4YMJKvyOeW"));
}

TEST(PasswordsTest, SetPasswordRecordClearsOnEmptyAndHashesOtherwise)
{
    std::optional<std::string> record = "bold";
    // An empty password clears the record and still reports success.
    EXPECT_TRUE(SetPasswordRecord(record, ""));
    EXPECT_FALSE(record);
    EXPECT_TRUE(SetPasswordRecord(record, "x"));
    ASSERT_TRUE(record);
    EXPECT_TRUE(VerifyPassword("x", *record));
}
