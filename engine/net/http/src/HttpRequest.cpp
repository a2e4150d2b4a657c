// HttpRequest builders and form fields with invariant number text.
#include "engine/net/http/HttpRequest.h"

#include "contract/NumberText.h"

namespace engine {

// The numeric overloads turn their value into text and end up here. Pairs keep the order of the
// calls, and a repeated name adds another entry instead of replacing the first.
FormFields& FormFields::Add(std::string name, std::string_view value) {
  items_.emplace_back(std::move(name), std::string(value));
  return *this;
}

FormFields& FormFields::Add(std::string name, int value) { return Add(std::move(name), std::to_string(value)); }

FormFields& FormFields::Add(std::string name, long long value) {
  return Add(std::move(name), std::to_string(value));
}

// Kept apart from the double overload so that the float is not widened first: 0.1f as a double is
// about 0.100000001490116, and those extra digits could then show in the text.
FormFields& FormFields::Add(std::string name, float value) {
  return Add(std::move(name), contract::FloatText(value));
}

FormFields& FormFields::Add(std::string name, double value) {
  return Add(std::move(name), contract::DoubleText(value));
}

// The pairs are folded into the url at once, so the request keeps no separate copy of the query.
HttpRequest HttpRequest::Get(std::string_view url, const NameValues& query) {
  HttpRequest request;
  request.kind = Kind::Get;
  request.url = AppendQuery(url, query);
  return request;
}

HttpRequest HttpRequest::Form(std::string url, FormFields fields) {
  HttpRequest request;
  request.kind = Kind::Form;
  request.url = std::move(url);
  request.fields = std::move(fields);
  return request;
}

// Form sets Kind::Form, so the kind has to be overwritten after that call, not before it.
HttpRequest HttpRequest::Multipart(std::string url, FormFields fields, std::vector<FilePart> files) {
  HttpRequest request = Form(std::move(url), std::move(fields));
  request.kind = Kind::Multipart;
  request.files = std::move(files);
  return request;
}

HttpRequest HttpRequest::Raw(std::string url, std::string body, std::string contentType) {
  HttpRequest request;
  request.kind = Kind::Raw;
  request.url = std::move(url);
  request.body = std::move(body);
  request.contentType = std::move(contentType);
  return request;
}

// The text is compact and keeps insertion order: b = 1 followed by a = 2 gives {"b":1,"a":2}.
HttpRequest HttpRequest::Json(std::string url, const nlohmann::ordered_json& body) {
  // Replace invalid UTF-8 rather than throw: the text came from an input field.
  return Raw(std::move(url), body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
             "application/json");
}

HttpRequest HttpRequest::Picture(std::string url) {
  HttpRequest request = Get(url);
  request.picture = true;
  return request;
}

// Appends without looking for an earlier header of the same name, so two calls leave two entries.
HttpRequest& HttpRequest::Header(std::string name, std::string value) {
  headers.emplace_back(std::move(name), std::move(value));
  return *this;
}

HttpRequest& HttpRequest::Timeout(std::chrono::milliseconds limit) {
  timeout = limit;
  return *this;
}

}  // namespace engine
