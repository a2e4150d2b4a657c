// One deposit coupon of the service's catalogue.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace lobby {

struct CouponData {
  std::string id, name, couponType, calculateType, createdAt, updatedAt, __v, expiryDate, imageUrl;
  float minAmount = 0, maxAmount = 0, couponAmount = 0, usageLimit = 0;
  bool isActive = false, showToAll = false, useOnlyOnce = false;
};

// No side effects. The active coupons of a "data" array in order; texts lose their double quotes.
std::vector<CouponData> ParseCoupons(const nlohmann::json& data);

}  // namespace lobby
