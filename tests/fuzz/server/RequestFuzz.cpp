// Fuzz entry: one request body through the service's readers, as each body type it accepts.
// Besides not crashing, a refusal must be an HttpError with a 4xx status.
#include <cstdint>
#include <string>

#include "http/Message.h"

namespace {

void Require(bool ok) {
  if (!ok) __builtin_trap();
}

void Read(const std::string& body, const std::string& type, const std::string& method) {
  server::http::Request r;
  r.method = method;
  r.path = "/api/v1/players/profile";
  r.contentTypeRaw = type;
  r.contentType = type.substr(0, type.find(';'));
  r.body = body;
  if (method == "GET") r.query = server::http::ParseUrlEncoded(body);
  try {
    // Decoding never makes a value longer than the body it came from.
    for (const auto& f : server::http::ReadFields(r)) Require(method == "GET" || f.value.size() <= body.size());
  } catch (const server::http::HttpError& e) {
    Require(e.status >= 400 && e.status < 500);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  Read(body, "application/x-www-form-urlencoded", "POST");
  Read(body, "application/json", "POST");
  Read(body, "multipart/form-data; boundary=XyZ", "POST");
  Read(body, "text/plain", "POST");
  Read(body, "", "GET");
  const std::string decoded = server::http::PercentDecode(body, true);
  Require(decoded.size() <= body.size());
  return 0;
}
