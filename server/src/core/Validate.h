// Format checks of player input (phone, PIN, PAN, Aadhaar, e-mail, UPI id, IFSC), no regex engine.
#pragma once

#include <string>

namespace server {

// "91" followed by ten digits.
bool ValidPhone(const std::string& phone);
// Four to eight digits.
bool ValidPin(const std::string& pin);
// Five letters A-Z, four digits, one letter A-Z.
bool ValidPan(const std::string& pan);
// Twelve digits.
bool ValidAadhaar(const std::string& number);
// something@host.tld without spaces.
bool ValidEmail(const std::string& email);
// name@handle, letters, digits, dot, dash, underscore.
bool ValidUpiId(const std::string& upi);
// Four letters, a zero, six letters or digits.
bool ValidIfsc(const std::string& ifsc);
// Six to twenty digits.
bool ValidAccountNumber(const std::string& account);
// The same person's name as two documents write it: letter case, extra spaces and dots do not
// count; the words come in the same order and number; a single letter stands for any word it
// begins ("A. K. Sharma" is "Anil Kumar Sharma"); at least one word is written out on both.
bool SameHolderName(const std::string& a, const std::string& b);

}  // namespace server
