// Query, form, JSON and multipart reading.
#include "http/Message.h"

#include <algorithm>
#include <cctype>

namespace server::http {

// Turns raw request text into name and value pairs and builds responses. ReadFields is the main
// entry: it picks the query, a URL-encoded form, JSON or multipart by method and content type, and
// gives the same list of Field for each. Input it cannot read is thrown as HttpError with the
// status to answer. The decoding helpers throw no HttpError themselves: they leave malformed
// escapes as they stand.
std::optional<std::string> Request::Query(const std::string& name) const {
  // With a repeated name the first one wins. A name sent without a value gives an empty string,
  // not nullopt.
  for (const auto& [k, v] : query)
    if (k == name) return v;
  return std::nullopt;
}

Response Response::Json(const nlohmann::json& j, int status) {
  Response r;
  r.status = status;
  // The replace handler puts U+FFFD in place of invalid UTF-8, where the default would throw, so
  // echoed client bytes cannot make the answer fail.
  r.body = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return r;
}

Response Response::Html(std::string html, int status) {
  Response r;
  r.status = status;
  r.contentType = "text/html; charset=utf-8";
  r.body = std::move(html);
  return r;
}

Response Response::Bytes(std::string bytes, std::string contentType) {
  Response r;
  r.contentType = std::move(contentType);
  r.body = std::move(bytes);
  return r;
}

namespace {
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return s.substr(i);
}

// Value of a parameter such as boundary=... or name="..." within a header value.
std::optional<std::string> HeaderParam(const std::string& header, const std::string& key) {
  // Walks the parts between semicolons. In `form-data; name="a"` the first part has no equals sign
  // and is passed over, and the second gives a without its quotes. The key must be given in lower
  // case, since only the header's side is lowered.
  std::size_t pos = 0;
  while (pos < header.size()) {
    std::size_t semi = header.find(';', pos);
    std::string part = Trim(header.substr(pos, semi == std::string::npos ? std::string::npos : semi - pos));
    std::size_t eq = part.find('=');
    if (eq != std::string::npos && AsciiLower(Trim(part.substr(0, eq))) == key) {
      std::string value = Trim(part.substr(eq + 1));
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      return value;
    }
    if (semi == std::string::npos) break;
    pos = semi + 1;
  }
  return std::nullopt;
}
}  // namespace

std::string PercentDecode(const std::string& text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Both digits must lie within the text. A cut-off or non-hex escape such as "%4" or "%zz" is
    // copied unchanged.
    if (c == '%' && i + 2 < text.size()) {
      const int hi = HexValue(text[i + 1]);
      const int lo = HexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += (c == '+' && plusIsSpace) ? ' ' : c;
  }
  return out;
}

std::string PercentEncode(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned, because isalnum is undefined for negative values and the shift below must give an
  // index from 0 to 15. Byte 0xE9 becomes "%E9".
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> ParseUrlEncoded(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> out;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t amp = text.find('&', pos);
    if (amp == std::string::npos) amp = text.size();
    const std::string part = text.substr(pos, amp - pos);
    if (!part.empty()) {
      const std::size_t eq = part.find('=');
      if (eq == std::string::npos) {
        out.emplace_back(PercentDecode(part, true), "");
      } else {
        // Splitting comes before decoding, so an escaped "%26" or "%3D" stays part of its name or
        // value. "a=1&&b" gives a with "1" and b with an empty value.
        out.emplace_back(PercentDecode(part.substr(0, eq), true), PercentDecode(part.substr(eq + 1), true));
      }
    }
    pos = amp + 1;
  }
  return out;
}

std::vector<Field> ParseMultipart(const std::string& body, const std::string& contentTypeRaw) {
  const auto boundary = HeaderParam(contentTypeRaw, "boundary");
  if (!boundary || boundary->empty() || boundary->size() > 200) throw HttpError(400, "Malformed multipart body");
  const std::string delimiter = "--" + *boundary;
  std::vector<Field> fields;
  std::size_t pos = body.find(delimiter);
  if (pos == std::string::npos) throw HttpError(400, "Malformed multipart body");
  pos += delimiter.size();
  // At the top of each round pos stands just past a delimiter: "--" there ends the body, a line
  // break starts another part.
  while (true) {
    if (body.compare(pos, 2, "--") == 0) return fields;  // closing delimiter
    if (body.compare(pos, 2, "\r\n") != 0) throw HttpError(400, "Malformed multipart body");
    pos += 2;
    const std::size_t headerEnd = body.find("\r\n\r\n", pos);
    if (headerEnd == std::string::npos) throw HttpError(400, "Malformed multipart body");
    Field field;
    std::size_t line = pos;
    while (line < headerEnd) {
      std::size_t eol = body.find("\r\n", line);
      if (eol == std::string::npos || eol > headerEnd) eol = headerEnd;
      const std::string header = body.substr(line, eol - line);
      const std::size_t colon = header.find(':');
      if (colon != std::string::npos) {
        const std::string key = AsciiLower(Trim(header.substr(0, colon)));
        const std::string value = Trim(header.substr(colon + 1));
        if (key == "content-disposition") {
          field.name = HeaderParam(value, "name").value_or("");
          if (auto fn = HeaderParam(value, "filename")) {
            field.filename = *fn;
            // The presence of the parameter makes it a file, even when the filename is empty.
            field.isFile = true;
          }
        } else if (key == "content-type") {
          field.contentType = AsciiLower(value);
        }
      }
      line = eol + 2;
    }
    const std::size_t dataStart = headerEnd + 4;
    // The line break before a delimiter belongs to the delimiter, so it is searched for together
    // with it and kept out of the value. Other line breaks in the data are preserved.
    const std::size_t next = body.find("\r\n" + delimiter, dataStart);
    if (next == std::string::npos) throw HttpError(400, "Malformed multipart body");
    field.value = body.substr(dataStart, next - dataStart);
    if (field.name.empty()) throw HttpError(400, "Malformed multipart body");
    fields.push_back(std::move(field));
    // Skips the line break and the delimiter: with boundary "X" that is 2 + 3 characters.
    pos = next + 2 + delimiter.size();
  }
}

std::vector<Field> ReadFields(const Request& request) {
  std::vector<Field> fields;
  auto addPairs = [&](const std::vector<std::pair<std::string, std::string>>& pairs) {
    for (const auto& [k, v] : pairs) fields.push_back(Field{k, v});
  };
  // Only here does the query supply fields; a request with another method and a body is read from
  // the body alone.
  if (request.method == "GET" || request.body.empty()) {
    addPairs(request.query);
    return fields;
  }
  if (request.contentType == "application/x-www-form-urlencoded") {
    addPairs(ParseUrlEncoded(request.body));
  } else if (request.contentType == "application/json") {
    // With exceptions turned off, a parse error comes back as a discarded value and becomes a 400
    // below.
    const auto j = nlohmann::json::parse(request.body, nullptr, false);
    if (j.is_discarded()) throw HttpError(400, "Malformed JSON body");
    if (!j.is_object()) throw HttpError(400, "The JSON body must be an object");
    for (const auto& [k, v] : j.items()) {
      // Only text values are taken, so a number, null or nested object refuses the whole request.
      if (!v.is_string()) throw HttpError(400, "Field " + k + " must be text");
      fields.push_back(Field{k, v.get<std::string>()});
    }
  } else if (request.contentType == "multipart/form-data") {
    // The raw header is needed because a boundary is case-sensitive and contentType has been
    // lowered and cut at the semicolon.
    fields = ParseMultipart(request.body, request.contentTypeRaw);
  } else {
    throw HttpError(415, "Unsupported body type");
  }
  return fields;
}

std::string HtmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    // One pass over the input, so the ampersands it writes are not escaped again. Both quote kinds
    // are covered, for text placed in attribute values.
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string AsciiLower(std::string s) {
  // The unsigned parameter keeps bytes above 127 from reaching tolower as negative numbers, which
  // is undefined.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

}  // namespace server::http
