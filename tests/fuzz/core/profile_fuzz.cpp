// Fuzz entry: a backend answer body through the envelope, both mappings and membership.
#include <cstdint>
#include <string>

#include "core/BackendAnswer.h"
#include "core/Membership.h"
#include "core/RecordMapping.h"

// Wraps the input as the body of a 200 response, so the envelope is read on its success status,
// then applies both mappings to one record, so the second runs over whatever the first left there.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::HttpResponse response;
  response.status = 200;
  response.body.assign(reinterpret_cast<const char*>(data), size);
  const core::BackendAnswer answer = core::BackendAnswer::From(response);
  (void)answer.SuccessIsTrue();
  (void)answer.SuccessIsNotFalse();
  (void)answer.error();
  (void)answer.Text("token");
  core::PlayerData record;
  core::ApplyFullMapping(record, answer.data(), 1);
  core::ApplySaveMapping(record, answer.data(), 2);
  (void)core::MembershipOf(record);
  return 0;
}
