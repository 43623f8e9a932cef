// The administrator password is kept and sent only as a salted hash from a
// slow key-derivation function (PBKDF2-HMAC-SHA256); entered passwords are
// compared through it in constant time.
#pragma once

#include <string>

namespace settings {

// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>"; empty when the
// password is empty (no password set).
std::string HashPassword(const std::string& password);
// The same with a given salt and iteration count (tests, benchmarks).
std::string HashPasswordWith(const std::string& password, const std::string& salt, int iterations);
// True when `stored` is a hash that this program wrote.
bool IsPasswordHash(const std::string& stored);
// True only for a non-empty password that matches a stored hash.
bool CheckPassword(const std::string& password, const std::string& storedHash);

}  // namespace settings
