// libsodium behind the service's secret handling.
#include "core/Crypto.h"

#include <sodium.h>

#include <mutex>
#include <stdexcept>

namespace server {

// Wraps libsodium for random ids and codes, digests and PIN hashes. InitCrypto has to succeed
// before the rest is used; tokens, ids and digests then all pass through Hex.
void InitCrypto() {
  static std::once_flag once;
  std::call_once(once, [] {
    // A throw leaves the once flag unset, so a later call tries again.
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to start");
  });
}

namespace {
std::string Hex(const unsigned char* bytes, std::size_t n) {
  // sodium_bin2hex also writes a terminating zero, which needs the extra byte and is dropped
  // afterwards.
  std::string out(n * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), bytes, n);
  out.pop_back();
  return out;
}
std::string RandomHex(std::size_t n) {
  // Bounds n to 64; the callers here ask for 32 and 12.
  unsigned char buf[64];
  randombytes_buf(buf, n);
  return Hex(buf, n);
}
}  // namespace

std::string NewToken() { return RandomHex(32); }
std::string NewId() { return RandomHex(12); }

std::string NewDigits(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += static_cast<char>('0' + randombytes_uniform(10));
  return out;
}

std::string NewCode(int count) {
  static constexpr char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::string out;
  // The subtraction keeps the literal's terminating zero out of the draw.
  for (int i = 0; i < count; ++i) out += kAlphabet[randombytes_uniform(sizeof kAlphabet - 1)];
  return out;
}

std::string Digest(std::string_view text) {
  unsigned char out[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(out, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  return Hex(out, sizeof out);
}

bool SameSecret(std::string_view a, std::string_view b) {
  // sodium_memcmp compares equal lengths, so a differing length ends the check early.
  if (a.size() != b.size()) return false;
  return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string HashPin(std::string_view pin, PinHashCost cost) {
  char out[crypto_pwhash_STRBYTES];
  const auto ops = cost == PinHashCost::Interactive ? crypto_pwhash_OPSLIMIT_INTERACTIVE : crypto_pwhash_OPSLIMIT_MIN;
  const auto mem = cost == PinHashCost::Interactive ? crypto_pwhash_MEMLIMIT_INTERACTIVE : crypto_pwhash_MEMLIMIT_MIN;
  // The result string carries its own salt and cost, so VerifyPin needs neither. An empty result
  // on failure is one VerifyPin rejects for every PIN.
  if (crypto_pwhash_str_alg(out, pin.data(), pin.size(), ops, mem, crypto_pwhash_ALG_ARGON2ID13) != 0) return {};
  return out;
}

bool VerifyPin(std::string_view pin, const std::string& hash) {
  if (hash.empty()) return false;
  return crypto_pwhash_str_verify(hash.c_str(), pin.data(), pin.size()) == 0;
}

}  // namespace server
