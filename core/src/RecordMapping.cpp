// Profile answer -> PlayerData, member by member, defensively.
#include "core/RecordMapping.h"

#include <algorithm>

#include "contract/NumberText.h"

namespace core {

// Turns a JSON profile answer into the text fields of a PlayerData. ValueText renders one value,
// MemberText looks a member up and renders it, and the two copy helpers write a table of key and
// field pairs into the record through that lookup. ApplyFullMapping overwrites each field it
// lists, while ApplySaveMapping changes only listed fields the answer carries. Both take the
// avatar from the caller, not from the JSON.
std::string ValueText(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::string:
      return value.get<std::string>();
    case nlohmann::json::value_t::number_integer:
      return std::to_string(value.get<std::int64_t>());
    // Read as unsigned, since a value above the signed 64-bit maximum would not survive the int64
    // path.
    case nlohmann::json::value_t::number_unsigned:
      return std::to_string(value.get<std::uint64_t>());
    case nlohmann::json::value_t::number_float:
      return contract::DoubleText(value.get<double>());
    case nlohmann::json::value_t::boolean:
      return value.get<bool>() ? "true" : "false";
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
      return {};
    // Arrays and objects become their JSON text, so an array of 1 and 2 is stored as [1,2].
    default:
      return value.dump();
  }
}

std::string MemberText(const nlohmann::json& object, const char* member) {
  if (!object.is_object()) return {};
  auto it = object.find(member);
  return it == object.end() ? std::string() : ValueText(*it);
}

namespace {
struct Member {
  const char* key;
  std::string PlayerData::*field;
};

// A member that is absent or null ends up as empty text, so old values of the listed fields do not
// survive.
void Copy(PlayerData& record, const nlohmann::json& data, std::initializer_list<Member> members) {
  for (const Member& m : members) record.*(m.field) = MemberText(data, m.key);
}

// A refusal answers with an empty "data": members it does not carry keep their values.
void CopyPresent(PlayerData& record, const nlohmann::json& data, std::initializer_list<Member> members) {
  for (const Member& m : members) {
    if (data.contains(m.key)) record.*(m.field) = MemberText(data, m.key);
  }
}

std::string WithoutQuotes(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
  return text;
}
}  // namespace

// A non-object leaves the whole record untouched, avatar included. Fields outside the lists, such
// as country, also keep their values.
void ApplyFullMapping(PlayerData& record, const nlohmann::json& data, int avatarValue) {
  if (!data.is_object()) return;
  using P = PlayerData;
  Copy(record, data,
       {{"balance", &P::balance}, {"deposit", &P::deposit}, {"winings", &P::winings},
        {"bonus", &P::bonus}, {"kycStatus", &P::kycStatus}, {"wonCount", &P::wonCount},
        {"joinCount", &P::joinCount}, {"_id", &P::_id}, {"phone", &P::phone},
        {"aadharNumber", &P::aadharNumber}, {"refer_code", &P::refer_code},
        {"email", &P::email}, {"firstName", &P::firstName}, {"lastName", &P::lastName},
        {"gender", &P::gender}, {"state", &P::state}, {"picture", &P::picture}});
  const std::string dob = MemberText(data, "dob");
  // An absent, null or empty dob becomes the word "none"; otherwise every double quote inside the
  // text is dropped.
  record.dob = dob.empty() ? "none" : WithoutQuotes(dob);
  Copy(record, data,
       {{"panNumber", &P::panNumber}, {"membership", &P::membership},
        {"membership_expire", &P::membership_expire}, {"membership_type", &P::membership_type}});
  record.avatar = avatarValue;
  Copy(record, data,
       {{"refer_count", &P::refer_count}, {"refrer_level", &P::refrer_level},
        {"refrer_amount_total", &P::refrer_amount_total},
        {"refer_lvl1_count", &P::refer_lvl1_count}, {"refer_vip_count", &P::refer_vip_count},
        {"refer_deposit_count", &P::refer_deposit_count}});
}

// A member present with null still counts as present and empties its field; a missing one changes
// nothing.
void ApplySaveMapping(PlayerData& record, const nlohmann::json& data, int avatarValue) {
  if (!data.is_object()) return;
  using P = PlayerData;
  CopyPresent(record, data,
       {{"email", &P::email}, {"firstName", &P::firstName}, {"lastName", &P::lastName},
        {"gender", &P::gender}, {"panNumber", &P::panNumber}, {"state", &P::state},
        {"aadharNumber", &P::aadharNumber}, {"country", &P::country}, {"dob", &P::dob}});
  record.avatar = avatarValue;
}

}  // namespace core
