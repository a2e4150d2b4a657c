// One HTTP request: GET with a query, form POST, multipart POST with files, raw POST.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/net/http/PercentEncoding.h"

namespace engine {

// Named text fields in the order they are added; numbers take their short invariant
// form ("12.5", "10") whatever the process locale.
class FormFields {
 public:
  FormFields() = default;
  FormFields(std::initializer_list<std::pair<std::string, std::string>> fields) : items_(fields) {}

  // Appends a field; no other side effects.
  FormFields& Add(std::string name, std::string_view value);
  FormFields& Add(std::string name, const char* value) { return Add(std::move(name), std::string_view(value)); }
  FormFields& Add(std::string name, int value);
  FormFields& Add(std::string name, long long value);
  FormFields& Add(std::string name, float value);
  FormFields& Add(std::string name, double value);

  const NameValues& Items() const { return items_; }

 private:
  NameValues items_;
};

// A file part of a multipart form.
struct FilePart {
  std::string field;                                     // form field name, e.g. "file"
  std::string fileName;                                  // as the receiver will see it
  std::string bytes;                                     // the file's content
  std::string contentType = "application/octet-stream";
};

struct HttpRequest {
  enum class Kind { Get, Form, Multipart, Raw };

  Kind kind = Kind::Get;
  std::string url;                 // the query, when any, is already appended
  NameValues headers;              // sent as given, in order
  FormFields fields;               // Form and Multipart
  std::vector<FilePart> files;     // Multipart, after the fields
  std::string body;                // Raw
  std::string contentType;         // Raw
  bool picture = false;            // decode the answer into HttpResponse::picture
  std::optional<std::chrono::milliseconds> timeout;  // whole transfer; a failure when exceeded

  // Builders; no side effects.
  static HttpRequest Get(std::string_view url, const NameValues& query = {});
  static HttpRequest Form(std::string url, FormFields fields);
  static HttpRequest Multipart(std::string url, FormFields fields, std::vector<FilePart> files);
  static HttpRequest Raw(std::string url, std::string body, std::string contentType);
  // Members in their stored order, as UTF-8, with "Content-Type" "application/json".
  static HttpRequest Json(std::string url, const nlohmann::ordered_json& body);
  // A GET whose answer is decoded into a sprite.
  static HttpRequest Picture(std::string url);

  // Adds a header (later ones with the same name are sent as well); returns *this.
  HttpRequest& Header(std::string name, std::string value);
  // Sets the whole-transfer time-out; returns *this.
  HttpRequest& Timeout(std::chrono::milliseconds limit);
};

}  // namespace engine
