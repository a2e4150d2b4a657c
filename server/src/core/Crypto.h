// Secrets: random tokens and ids, token digests, Argon2id PIN hashes, one-time codes.
#pragma once

#include <string>
#include <string_view>

namespace server {

// Cost of the PIN hash: Interactive in production; Minimal keeps tests and benches quick.
enum class PinHashCost { Interactive, Minimal };

// Must run once before any other call (idempotent, thread-safe).
void InitCrypto();
// 32 random bytes as 64 hex digits.
std::string NewToken();
// 12 random bytes as 24 hex digits: the ids of players, orders and content.
std::string NewId();
// Digits only, uniformly random.
std::string NewDigits(int count);
// Upper-case letters and digits without look-alikes.
std::string NewCode(int count);
// SHA-256 of the text as 64 hex digits (tokens and codes are stored only as this).
std::string Digest(std::string_view text);
// Constant-time equality of two texts of equal length.
bool SameSecret(std::string_view a, std::string_view b);
// Argon2id string hash; empty on failure (out of memory).
std::string HashPin(std::string_view pin, PinHashCost cost);
bool VerifyPin(std::string_view pin, const std::string& hash);

}  // namespace server
