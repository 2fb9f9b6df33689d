#include "Config/Passwords.h"

#include "Platform/Random.h"

#include <crypt.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <memory>

namespace
{

constexpr char RECORD_PREFIX = 'b';
constexpr const char* BCRYPT_PREFIX = "$2a$";
constexpr unsigned long BCRYPT_COST = 10;
constexpr size_t SALT_BYTES = 16;
// "$2a$10$" is followed by 22 salt and 31 hash characters.
constexpr size_t SALT_AND_HASH_CHARS = 22 + 31;

// crypt_r's scratch space keeps a copy of the phrase: it is wiped when released.
struct SCryptScratch
{
    crypt_data data{};
    ~SCryptScratch() { OPENSSL_cleanse(&data, sizeof(data)); }
};

// bcrypt of the password with the given setting ("$2a$10$<salt>..."), or nullopt.
std::optional<std::string> Bcrypt(std::string_view password, const char* setting)
{
    auto pScratch = std::make_unique<SCryptScratch>();
    std::string phrase(password);
    const char* pHash = crypt_r(phrase.c_str(), setting, &pScratch->data);
    OPENSSL_cleanse(phrase.data(), phrase.size());
    // libxcrypt reports failure as null or as a string starting with '*'.
    if (!pHash || pHash[0] == '*')
        return std::nullopt;
    return std::string(pHash);
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// 'b', "$2", an optional 'a', '$', a two-digit cost 4..31, '$', salt and hash.
bool IsWellFormedRecord(std::string_view record)
{
    size_t i = 0;
    if (record.size() < 3 || record[i++] != RECORD_PREFIX || record[i++] != '$' || record[i++] != '2')
        return false;
    if (i < record.size() && record[i] == 'a')
        ++i;
    if (record.size() < i + 4 || record[i] != '$' || !IsDigit(record[i + 1]) || !IsDigit(record[i + 2]) ||
        record[i + 3] != '$')
        return false;
    int cost = (record[i + 1] - '0') * 10 + (record[i + 2] - '0');
    i += 4;
    return cost >= 4 && cost <= 31 && record.size() - i >= SALT_AND_HASH_CHARS;
}

// Compares every position of the longer text, so the time taken does not tell
// where the first difference is.
bool EqualInConstantTime(std::string_view a, std::string_view b)
{
    size_t length = std::max(a.size(), b.size());
    unsigned difference = a.size() != b.size();
    for (size_t i = 0; i < length; ++i)
    {
        unsigned char x = i < a.size() ? a[i] : 0;
        unsigned char y = i < b.size() ? b[i] : 0;
        difference |= x ^ y;
    }
    return difference == 0;
}

} // namespace

std::optional<std::string> HashPassword(std::string_view password)
{
    unsigned char randomBytes[SALT_BYTES];
    if (!Platform::GetRandomBytes(randomBytes, sizeof(randomBytes)))
        return std::nullopt;
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    const char* pSetting = crypt_gensalt_rn(BCRYPT_PREFIX, BCRYPT_COST, reinterpret_cast<const char*>(randomBytes),
                                            sizeof(randomBytes), setting, sizeof(setting));
    if (!pSetting)
        return std::nullopt;
    std::optional<std::string> hash = Bcrypt(password, pSetting);
    if (!hash)
        return std::nullopt;
    return RECORD_PREFIX + *hash;
}

bool VerifyPassword(std::string_view password, std::string_view record)
{
    if (!IsWellFormedRecord(record))
        return false;
    std::string stored(record.substr(1));
    std::optional<std::string> hash = Bcrypt(password, stored.c_str());
    return hash && EqualInConstantTime(*hash, stored);
}

bool SetPasswordRecord(std::optional<std::string>& record, std::string_view password)
{
    if (password.empty())
    {
        record.reset();
        return true;
    }
    std::optional<std::string> hashed = HashPassword(password);
    if (!hashed)
        return false;
    record = std::move(hashed);
    return true;
}
