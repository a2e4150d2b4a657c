// Requests and answers as the handlers see them, independent of Beast.
#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace server::http {

// One named value of a form, a JSON body or a multipart body.
struct Field {
  std::string name;
  std::string value;
  std::string filename;     // multipart file parts only
  std::string contentType;  // multipart file parts only
  bool isFile = false;
};

// A refusal with an HTTP status (malformed input, missing token, unknown path).
struct HttpError : std::runtime_error {
  HttpError(int s, const std::string& message) : std::runtime_error(message), status(s) {}
  int status;
};

struct Request {
  std::string method;  // "GET", "POST", ...
  std::string path;    // decoded path without the query
  std::vector<std::pair<std::string, std::string>> query;
  std::string contentType;    // lower-case media type without parameters
  std::string contentTypeRaw;
  std::string authorization;  // the header as sent
  std::string body;
  std::string peer;           // remote address, for the log

  // First query value of that name.
  std::optional<std::string> Query(const std::string& name) const;
};

struct Response {
  int status = 200;
  std::string contentType = "application/json; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;

  static Response Json(const nlohmann::json& j, int status = 200);
  static Response Html(std::string html, int status = 200);
  static Response Bytes(std::string bytes, std::string contentType);
};

std::string PercentDecode(const std::string& text, bool plusIsSpace);
std::string PercentEncode(const std::string& text);
std::vector<std::pair<std::string, std::string>> ParseUrlEncoded(const std::string& text);

// The request's named values: a form post, a JSON object (every member must be text; a
// JSON number, boolean or null is refused with 400) or a multipart body. GET reads the query.
// Throws HttpError(400/415) for a body that cannot be read.
std::vector<Field> ReadFields(const Request& request);

// Splits a multipart/form-data body; throws HttpError(400) when it is malformed.
std::vector<Field> ParseMultipart(const std::string& body, const std::string& contentTypeRaw);

// Escapes text for HTML pages.
std::string HtmlEscape(const std::string& text);
// No side effects. The text with ASCII letters in lower case (header names, media types).
std::string AsciiLower(std::string s);

}  // namespace server::http
