// The signed-in player's account record, as the backend last reported it.
#pragma once

#include <string>

namespace core {

// Every field is text except avatar; amounts and counters are decimal texts as the
// backend sends them. Member names mirror the backend's keys.
struct PlayerData {
  std::string role;
  std::string balance;
  std::string kycStatus;
  std::string picture;
  std::string wonCount;
  std::string joinCount;
  std::string deposit;
  std::string winings;
  std::string bonus;
  std::string _id;
  std::string phone;
  std::string status;
  std::string countryCode;
  std::string createdAt;
  std::string deviceType;
  std::string aadharNumber;
  std::string country;
  std::string dob;
  std::string email;
  std::string firstName;
  std::string lastName;
  std::string gender;
  std::string panNumber;
  int avatar = 0;
  std::string refer_code;
  std::string membership;
  std::string membership_expire;
  std::string membership_type;
  std::string state;
  std::string refer_count;
  std::string refrer_level;
  std::string refrer_amount_total;
  std::string refer_lvl1_count;
  std::string refer_vip_count;
  std::string refer_deposit_count;
};

}  // namespace core
