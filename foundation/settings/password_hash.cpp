/*
 * Turns a password into one line of text that holds all that is needed to check it later, and
 * checks an entry by deriving the hash again with the salt and iteration count from that line.
 * Parse is the single gate for stored text: both public checks go through it. Because the count is
 * read from the text, hashes made with another count stay valid up to kMaxIterations.
 */
#include "foundation/settings/password_hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>
#include <cstdio>
#include <vector>

namespace settings {
namespace {

constexpr const char* kPrefix = "pbkdf2-sha256$";
constexpr int kIterations = 200000;
// A hash that asks for many more rounds than this program writes is not
// taken: checking it would hold the user-interface thread for seconds.
constexpr int kMaxIterations = 2 * kIterations;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

std::string ToHex(const unsigned char* data, std::size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

// Reads two digits at a time and refuses an odd length. The pointer check catches a half-valid
// pair: in "1g" the conversion succeeds but stops after one digit.
bool FromHex(const std::string& hex, std::vector<unsigned char>* out) {
    if (hex.size() % 2) return false;
    out->clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        unsigned v = 0;
        auto r = std::from_chars(hex.data() + i, hex.data() + i + 2, v, 16);
        if (r.ec != std::errc() || r.ptr != hex.data() + i + 2) return false;
        out->push_back(static_cast<unsigned char>(v));
    }
    return true;
}

struct ParsedHash {
    int iterations = 0;
    std::vector<unsigned char> salt;
    std::vector<unsigned char> hash;
};

// a is the start of the count; b and c are the separators before the salt and the hash. A further
// '$' lands in the hash part and fails there as a bad hex digit.
bool Parse(const std::string& stored, ParsedHash* p) {
    const std::string prefix = kPrefix;
    if (stored.compare(0, prefix.size(), prefix) != 0) return false;
    const std::size_t a = prefix.size();
    const std::size_t b = stored.find('$', a);
    if (b == std::string::npos) return false;
    const std::size_t c = stored.find('$', b + 1);
    if (c == std::string::npos) return false;
    auto r = std::from_chars(stored.data() + a, stored.data() + b, p->iterations);
    // The whole span up to the separator must be digits, so "200x" is refused, as is a count
    // outside 1 to 400000.
    if (r.ec != std::errc() || r.ptr != stored.data() + b || p->iterations < 1 || p->iterations > kMaxIterations)
        return false;
    // The exact hash length matters to CheckPassword, which compares kHashBytes bytes without
    // looking at the size again.
    return FromHex(stored.substr(b + 1, c - b - 1), &p->salt) && FromHex(stored.substr(c + 1), &p->hash) &&
           !p->salt.empty() && p->hash.size() == kHashBytes;
}

std::vector<unsigned char> Derive(const std::string& password, const std::vector<unsigned char>& salt, int iterations) {
    std::vector<unsigned char> out(kHashBytes);
    PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(), static_cast<int>(salt.size()),
                      iterations, EVP_sha256(), kHashBytes, out.data());
    return out;
}

}  // namespace

// The salt is taken as raw bytes and written as hex. A count above kMaxIterations still gives a
// text, but Parse will not accept it.
std::string HashPasswordWith(const std::string& password, const std::string& salt, int iterations) {
    if (password.empty()) return {};
    const std::vector<unsigned char> s(salt.begin(), salt.end());
    const auto hash = Derive(password, s, iterations);
    return kPrefix + std::to_string(iterations) + "$" + ToHex(s.data(), s.size()) + "$" +
           ToHex(hash.data(), hash.size());
}

std::string HashPassword(const std::string& password) {
    unsigned char salt[kSaltBytes];
    if (RAND_bytes(salt, sizeof salt) != 1) return {};
    // The length is passed explicitly because a random salt may contain zero bytes, which would
    // otherwise end the string early.
    return HashPasswordWith(password, std::string(reinterpret_cast<char*>(salt), sizeof salt), kIterations);
}

bool IsPasswordHash(const std::string& stored) {
    ParsedHash p;
    return Parse(stored, &p);
}

bool CheckPassword(const std::string& password, const std::string& storedHash) {
    if (password.empty()) return false;
    ParsedHash p;
    if (!Parse(storedHash, &p)) return false;
    const auto hash = Derive(password, p.salt, p.iterations);
    return CRYPTO_memcmp(hash.data(), p.hash.data(), kHashBytes) == 0;
}

}  // namespace settings
