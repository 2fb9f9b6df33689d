#pragma once
// Password records: passwords are never kept in clear text. A record is the byte
// 'b' followed by a bcrypt string of version 2a with cost 10 ("$2a$10$" + 22 salt
// + 31 hash characters) over the password's UTF-8 bytes, with a fresh salt from
// the system's random source. An absent record means "no password".

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The longest password bcrypt accepts (libxcrypt's limit); no longer one can match.
constexpr size_t MAX_PASSWORD_BYTES = 512;
// The bytes of a password bcrypt reads: later bytes do not change the hash.
constexpr size_t BCRYPT_PASSWORD_BYTES = 72;

// The record of a password, or nullopt when no salt or hash could be made.
std::optional<std::string> HashPassword(std::string_view password);

// Whether the password matches the record. Malformed records never match.
bool VerifyPassword(std::string_view password, std::string_view record);

// Sets a password record from a password: an empty password clears it, any other
// is hashed. False (and the record unchanged) when hashing failed.
bool SetPasswordRecord(std::optional<std::string>& record, std::string_view password);
