// Reading the coupon catalogue.
#include "lobby/CouponData.h"

#include "contract/NumberText.h"
#include "lobby/TransactionListStore.h"

namespace lobby {

namespace {
// Turns the coupon catalogue's JSON array into CouponData records, keeping the active ones in
// their original order. Text, Number and Flag read one key each and fall back to an empty string,
// 0 or false when it is missing or of an unexpected type, so one odd field does not stop the
// parse.
std::string Text(const nlohmann::json& e, const char* key) {
  auto it = e.find(key);
  if (it == e.end()) return {};
  if (it->is_string()) return StripQuotes(it->get<std::string>());
  if (it->is_number()) return it->dump();
  return {};
}
float Number(const nlohmann::json& e, const char* key) {
  auto it = e.find(key);
  if (it == e.end()) return 0;
  if (it->is_number()) return it->get<float>();
  // An amount sent as text is accepted too: "250" becomes 250, and text that is no number becomes
  // 0.
  if (it->is_string()) return static_cast<float>(contract::ParseNumber(StripQuotes(it->get<std::string>())).value_or(0.0));
  return 0;
}
bool Flag(const nlohmann::json& e, const char* key) {
  auto it = e.find(key);
  // Only a JSON true counts; the string "true" or the number 1 reads as false.
  return it != e.end() && it->is_boolean() && it->get<bool>();
}
}  // namespace

std::vector<CouponData> ParseCoupons(const nlohmann::json& data) {
  std::vector<CouponData> out;
  if (!data.is_array()) return out;
  for (const auto& e : data) {
    if (!e.is_object()) continue;
    CouponData c;
    c.id = Text(e, "_id");
    c.name = Text(e, "name");
    c.minAmount = Number(e, "minAmount");
    c.maxAmount = Number(e, "maxAmount");
    c.couponAmount = Number(e, "couponAmount");
    c.isActive = Flag(e, "active");
    c.couponType = Text(e, "couponType");
    c.calculateType = Text(e, "calculateType");
    c.createdAt = Text(e, "createdAt");
    c.updatedAt = Text(e, "updatedAt");
    c.__v = Text(e, "__v");
    c.expiryDate = Text(e, "expiryDate");
    c.showToAll = Flag(e, "showToAll");
    c.usageLimit = Number(e, "usageLimit");
    c.useOnlyOnce = Flag(e, "useOnlyOnce");
    c.imageUrl = Text(e, "imageUrl");
    // Inactive coupons are dropped here, so users of the list need not check isActive again.
    if (c.isActive) out.push_back(std::move(c));
  }
  return out;
}

}  // namespace lobby
