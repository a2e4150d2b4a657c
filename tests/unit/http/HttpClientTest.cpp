// HTTP client against a real loopback server: request shapes, the error flag, delivery order,
// owners and cancels, picture download.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <thread>

#include "testsupport/LoopbackServer.h"
#include "engine/net/http/HttpClient.h"
#include "engine/net/http/PictureDecoder.h"

using namespace std::chrono_literals;
using engine::FormFields;
using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using engine::MainQueue;

namespace {

// Drains the queue as a frame loop would, until done or the limit passes.
bool PumpUntil(MainQueue& queue, const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
  // The deadline is fixed once, on the steady clock, so changes to the wall clock cannot stretch
  // or cut the wait.
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // Callbacks run inside this call, on the calling thread. The condition is tested after the
    // drain and before the clock, so an answer that arrives in the last pass still counts as
    // success.
    queue.Drain();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(2ms);
  }
}

// Waits, without draining, until n answers are queued for the main thread.
bool WaitQueued(const MainQueue& queue, std::size_t n) {
  // Reads only the count and never drains, which lets a test hold the state "answer queued but not
  // delivered". Calling PumpUntil here would run the callbacks and destroy that state.
  const auto end = std::chrono::steady_clock::now() + 5s;
  while (queue.Pending() < n) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Gives each test its own loopback server, main queue and client, so paths, seen requests and
// pending answers do not carry over from one test to the next. The test body plays the main
// thread: callbacks wait in the queue until it drains.
class Http : public ::testing::Test {
 protected:
  // Sends and pumps until the answer arrives.
  HttpResponse Exchange(HttpRequest request) {
    // An optional tells "no answer yet" apart from an answer whose fields all have default values,
    // such as an empty body.
    std::optional<HttpResponse> answer;
    client->Send(std::move(request), [&](const HttpResponse& r) { answer = r; });
    EXPECT_TRUE(PumpUntil(queue, [&] { return answer.has_value(); }));
    // After a time-out the expectation above has already failed the test; the default response
    // only lets the caller's remaining checks run.
    return answer.value_or(HttpResponse{});
  }
  SeenRequest LastSeen() {
    auto seen = server.Seen();
    EXPECT_FALSE(seen.empty());
    // EXPECT does not stop the function, so the empty case is handled again here: back() on an
    // empty vector is undefined.
    return seen.empty() ? SeenRequest{} : seen.back();
  }

  // The order of these members matters. The client is built on the queue, and members are
  // destroyed in reverse, so the client goes first, then the queue, then the server. The client
  // sits behind a pointer so that a test can destroy it early.
  LoopbackServer server;
  MainQueue queue;
  std::unique_ptr<HttpClient> client = std::make_unique<HttpClient>(queue);
};

TEST(PercentEncoding, QueriesAndFormText) {
  // Letters, digits and - . _ ~ stay as they are; everything else is escaped byte by byte. A space
  // becomes %20 and not +, ā is two UTF-8 bytes and gives %C4%81, and % itself becomes %25, so
  // text that is already encoded would be encoded twice.
  EXPECT_EQ(engine::PercentEncode("aZ09-._~ /?&=+%\"ā"), "aZ09-._~%20%2F%3F%26%3D%2B%25%22%C4%81");
  const engine::NameValues q = {{"phone", "9198"}, {"deviceToken", "a b"}};
  // The joining character depends on the address: ? when it has no query, & after an existing one,
  // and nothing after a bare trailing ?. A fragment stays last, so #top moves behind the new
  // query, and an empty list adds not even a ?.
  EXPECT_EQ(engine::AppendQuery("http://h/p", q), "http://h/p?phone=9198&deviceToken=a%20b");
  EXPECT_EQ(engine::AppendQuery("http://h/p?x=1", q), "http://h/p?x=1&phone=9198&deviceToken=a%20b");
  EXPECT_EQ(engine::AppendQuery("http://h/p?", q), "http://h/p?phone=9198&deviceToken=a%20b");
  EXPECT_EQ(engine::AppendQuery("http://h/p#top", {{"a", "1"}}), "http://h/p?a=1#top");
  EXPECT_EQ(engine::AppendQuery("http://h/p", {}), "http://h/p");
}

TEST_F(Http, GetSendsTheEncodedQuery) {
  server.Serve("/api/v1/auth/getbyphone", {200, R"({"success":true})", "application/json"});
  auto r = Exchange(HttpRequest::Get(server.Url("/api/v1/auth/getbyphone"),
                                     {{"phone", "91 98&7"}, {"deviceToken", "ä/?="}}));
  EXPECT_FALSE(r.error) << r.errorText;
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, R"({"success":true})");
  auto seen = LastSeen();
  EXPECT_EQ(seen.method, "GET");
  // The & inside the phone value arrives as %26 and the = inside the token as %3D; sent raw, they
  // would split or end the values on the server's side.
  EXPECT_EQ(seen.target, "/api/v1/auth/getbyphone?phone=91%2098%267&deviceToken=%C3%A4%2F%3F%3D");
}

TEST_F(Http, FormPostKeepsFieldOrderAndShortNumbers) {
  server.Serve("/form", {});
  FormFields fields;
  // Covers how each number type is written: 12.5f as 12.5, 10.0f as 10 without a fraction, and
  // 1234567.0 in full, where six-digit default formatting would give 1.23457e+06. The empty note
  // must still be sent, as "note=".
  fields.Add("firstName", "Rām K&c=").Add("amount", 12.5f).Add("count", 10).Add("whole", 10.0f)
      .Add("big", 1234567.0).Add("note", "");
  auto r = Exchange(HttpRequest::Form(server.Url("/form"), fields));
  EXPECT_FALSE(r.error) << r.errorText;
  auto seen = LastSeen();
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.headers["content-type"], "application/x-www-form-urlencoded");
  EXPECT_EQ(seen.body, "firstName=R%C4%81m%20K%26c%3D&amount=12.5&count=10&whole=10&big=1234567&note=");
  // With an Expect header a client may wait for the server's go-ahead before it sends the body, so
  // the form must go out without one.
  EXPECT_EQ(seen.headers.count("expect"), 0u);
}

TEST_F(Http, MultipartCarriesTheFieldsThenTheFile) {
  server.Serve("/api/v1/players/ticket/add", {});
  // The length is given because the data holds a zero byte, at which a plain C string would end.
  // The line break followed by -- resembles the start of a boundary line, and must come through as
  // ordinary file content.
  const std::string bytes("\xFF\xD8\xFF\0jpeg\r\n--x", 13);
  auto r = Exchange(HttpRequest::Multipart(server.Url("/api/v1/players/ticket/add"),
                                           FormFields{{"subject", "Deposit"}, {"description", "two\nlines"}},
                                           {{"file", "p1Ticket.jpg", bytes, "image/jpeg"}}));
  EXPECT_FALSE(r.error) << r.errorText;
  auto seen = LastSeen();
  const std::string& type = seen.headers["content-type"];
  // rfind with position 0 is a prefix test. The boundary after the prefix is not fixed, so the
  // checks below look for whole parts and not for one exact body.
  ASSERT_EQ(type.rfind("multipart/form-data; boundary=", 0), 0u) << type;
  const std::string& body = seen.body;
  const auto subject = body.find("Content-Disposition: form-data; name=\"subject\"\r\n\r\nDeposit\r\n");
  const auto description = body.find("name=\"description\"\r\n\r\ntwo\nlines\r\n");
  const auto file = body.find("Content-Disposition: form-data; name=\"file\"; filename=\"p1Ticket.jpg\"\r\n"
                              "Content-Type: image/jpeg\r\n\r\n" + bytes + "\r\n");
  ASSERT_NE(subject, std::string::npos) << body;
  ASSERT_NE(description, std::string::npos) << body;
  ASSERT_NE(file, std::string::npos) << body;
  // The three offsets come from separate searches, so comparing them is what proves the order:
  // subject, description, then file.
  EXPECT_LT(subject, description);
  EXPECT_LT(description, file);
}

TEST_F(Http, JsonPostKeepsMemberOrder) {
  server.Serve("/api/v1/auth/player/verify", {});
  // An ordered_json keeps members as they were inserted. The plain json type sorts its keys and
  // would put "code" before "phone", failing the exact comparison below.
  nlohmann::ordered_json body;
  body["phone"] = "919876543210";
  body["code"] = "4821";
  body["deviceType"] = "android";
  body["gamecode"] = "";
  body["name"] = "রাম \"q\"";
  auto r = Exchange(HttpRequest::Json(server.Url("/api/v1/auth/player/verify"), body));
  EXPECT_FALSE(r.error) << r.errorText;
  auto seen = LastSeen();
  EXPECT_EQ(seen.headers["content-type"], "application/json");
  EXPECT_EQ(seen.body,
            R"({"phone":"919876543210","code":"4821","deviceType":"android","gamecode":"","name":"রাম \"q\""})");
}

TEST_F(Http, HeadersAreSentAndUnsafeOnesRefused) {
  server.Serve("/h", {});
  auto r = Exchange(HttpRequest::Get(server.Url("/h"))
                        .Header("Authorization", "Bearer tok.123")
                        .Header("X-Custom", "v 1")
                        .Header("X-Empty", ""));
  EXPECT_FALSE(r.error) << r.errorText;
  auto seen = LastSeen();
  EXPECT_EQ(seen.headers["authorization"], "Bearer tok.123");
  EXPECT_EQ(seen.headers["x-custom"], "v 1");
  // Counted before it is indexed: indexing a map creates a missing entry with an empty value, so
  // the next check alone would pass even if the header had never been sent.
  ASSERT_EQ(seen.headers.count("x-empty"), 1u);
  EXPECT_EQ(seen.headers["x-empty"], "");

  // A value with a line break would smuggle in a header of its own: refused, not sent.
  const std::size_t before = server.Seen().size();
  for (auto [name, value] : {std::pair<std::string, std::string>{"Authorization", "Bearer a\r\nX-Evil: 1"},
                             {"Bad Name", "x"}, {"", "x"}}) {
    // A refused request still calls its callback through the queue, with the error flag and a
    // text, so callers need no second path for requests that were never sent.
    auto refused = Exchange(HttpRequest::Get(server.Url("/h")).Header(name, value));
    EXPECT_TRUE(refused.error) << name;
    EXPECT_FALSE(refused.errorText.empty());
  }
  // An unchanged count shows that the refusal came before anything reached the server.
  EXPECT_EQ(server.Seen().size(), before);
}

TEST_F(Http, ErrorFlagForFailedTransfersAndErrorStatuses) {
  server.Serve("/500", {500, R"({"success":false,"error":"boom"})", "application/json"});
  server.Serve("/302", {302, "", "text/plain"});
  server.Serve("/204", {204, "", "text/plain"});
  // This path is held and not released in this test, so only the request's own 150 ms limit can
  // end it.
  server.Hold("/never");
  struct Case {
    const char* what;
    HttpRequest request;
    bool error;
    long status;
    const char* body;
  };
  const std::string refused = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x";
  // The rows fix one rule: error is set when no HTTP answer came, and then the status is 0, or
  // when the status is 404 or 500, and then status and body are kept. A 302 without a target and a
  // 204 are answers without error.
  Case cases[] = {
      {"HTTP 500 keeps its body", HttpRequest::Get(server.Url("/500")), true, 500, R"({"success":false,"error":"boom"})"},
      {"HTTP 404", HttpRequest::Form(server.Url("/missing"), {}), true, 404, "not found"},
      {"redirect without a target is an answer", HttpRequest::Get(server.Url("/302")), false, 302, ""},
      {"HTTP 204", HttpRequest::Get(server.Url("/204")), false, 204, ""},
      {"refused connection", HttpRequest::Get(refused), true, 0, ""},
      {"own time-out", HttpRequest::Get(server.Url("/never")).Timeout(150ms), true, 0, ""},
      {"not an address", HttpRequest::Get("no scheme at all"), true, 0, ""},
      {"other scheme", HttpRequest::Get("file:///etc/passwd"), true, 0, ""},
  };
  for (auto& c : cases) {
    // The request is copied and not moved, so the row stays intact for the messages below.
    auto r = Exchange(c.request);
    EXPECT_EQ(r.error, c.error) << c.what << ": " << r.errorText;
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.body, c.body) << c.what;
    // Ties the two together in both directions: a text exactly when there is an error.
    EXPECT_EQ(r.errorText.empty(), !c.error) << c.what << ": " << r.errorText;
  }
}

TEST_F(Http, SeveralInFlightAreDeliveredOnTheMainThreadInArrivalOrder) {
  // Each reply's body is its own path, so the recorded bodies show which request was delivered
  // when.
  for (const char* path : {"/a", "/b", "/c"}) server.Hold(path, {200, path, "text/plain"});
  std::vector<std::string> order;
  std::vector<std::thread::id> threads;
  for (const char* path : {"/a", "/b", "/c"}) {
    client->Send(HttpRequest::Get(server.Url(path)), [&](const HttpResponse& r) {
      order.push_back(r.body);
      threads.push_back(std::this_thread::get_id());
    });
  }
  // All three reach the server before any is answered: they run at once.
  for (const char* path : {"/a", "/b", "/c"}) ASSERT_TRUE(server.WaitHeld(path, 1)) << path;
  EXPECT_EQ(client->InFlight(), 3u);
  std::size_t queued = 0;
  // One release at a time, each waiting until its answer is queued (1, then 2, then 3). Released
  // together, the transfers could finish in any order and the expected order would mean nothing.
  for (const char* path : {"/b", "/c", "/a"}) {
    server.Release(path);
    ASSERT_TRUE(WaitQueued(queue, ++queued)) << path;
  }
  EXPECT_TRUE(order.empty());  // nothing runs until the main thread drains
  queue.Drain();
  EXPECT_EQ(order, (std::vector<std::string>{"/b", "/c", "/a"}));
  for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_EQ(client->InFlight(), 0u);
}

TEST_F(Http, GoneOwnersCancelsAndGoneClientsDeliverNothing) {
  server.Hold("/held");
  server.Serve("/ok", {});
  int late = 0;
  // 1: owner destroyed while the request runs. 2: owner ended with the answer already queued.
  auto owner1 = std::make_unique<engine::Lifetime>();
  // The first owner is on the heap so that it can be destroyed mid-test; this one stays alive and
  // is ended by a call, so both ways of losing an owner are covered.
  engine::Lifetime owner2;
  client->Send(HttpRequest::Get(server.Url("/held")), *owner1, [&](const HttpResponse&) { ++late; });
  client->Send(HttpRequest::Get(server.Url("/held")), owner2, [&](const HttpResponse&) { ++late; });
  // 3: cancelled while running. 4: cancelled with the answer queued.
  auto cancel3 = client->Send(HttpRequest::Get(server.Url("/held")), [&](const HttpResponse&) { ++late; });
  auto cancel4 = client->Send(HttpRequest::Get(server.Url("/held")), [&](const HttpResponse&) { ++late; });
  // All four must have reached the server before the owner goes and the cancel comes, or cases 1
  // and 3 would not happen during a running transfer.
  ASSERT_TRUE(server.WaitHeld("/held", 4));
  owner1.reset();
  cancel3.Cancel();
  for (int i = 0; i < 4; ++i) server.Release("/held");
  // Destroying an owner does not stop its transfer: the first request's answer is among the three
  // and is dropped only at delivery.
  ASSERT_TRUE(WaitQueued(queue, 3));  // cancel3's transfer was stopped, so three answers come
  owner2.End();
  cancel4.Cancel();
  EXPECT_TRUE(cancel3.Finished());
  EXPECT_TRUE(cancel4.Finished());
  // A live request still gets its answer: the queue did run.
  bool delivered = false;
  client->Send(HttpRequest::Get(server.Url("/ok")), [&](const HttpResponse&) { delivered = true; });
  ASSERT_TRUE(PumpUntil(queue, [&] { return delivered; }));
  queue.Drain();
  EXPECT_EQ(late, 0);
  EXPECT_EQ(client->InFlight(), 0u);

  // 5: the client itself goes away with an answer queued.
  client->Send(HttpRequest::Get(server.Url("/ok")), [&](const HttpResponse&) { ++late; });
  ASSERT_TRUE(WaitQueued(queue, 1));
  // The queue outlives the client here, so the drain that follows meets an answer whose client no
  // longer exists and must skip its callback.
  client.reset();
  queue.Drain();
  EXPECT_EQ(late, 0);
}

// Makes a real PNG by saving a surface to a temporary file and reading it back. The pixels must be
// packed row by row from the top, four bytes each, width * height * 4 in all.
std::string PngBytes(int width, int height, const std::vector<std::uint8_t>& rgba) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  for (int y = 0; y < height; ++y) {
    // Copied by row because the surface's pitch may be larger than width * 4; one copy of the
    // whole block would then shift every row after the first.
    std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch, &rgba[y * width * 4], width * 4);
  }
  // The process id keeps test processes that run at the same time from overwriting each other's
  // file.
  const auto file = std::filesystem::temp_directory_path() / ("vantrelo-http-" + std::to_string(getpid()) + ".png");
  EXPECT_EQ(IMG_SavePNG(surface, file.c_str()), 0) << IMG_GetError();
  SDL_FreeSurface(surface);
  std::ifstream in(file, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::filesystem::remove(file);
  return bytes;
}

TEST_F(Http, PictureDownloadDecodesIntoASprite) {
  const std::vector<std::uint8_t> pixels = {
      255, 0, 0, 255,  0, 255, 0, 255,  0, 0, 255, 255,  // top row: red, green, blue
      255, 255, 255, 0,  10, 20, 30, 128,  0, 0, 0, 255,  // bottom row
  };
  server.Serve("/assets/img/profile-picture/p1.png", {200, PngBytes(3, 2, pixels), "image/png"});
  server.Serve("/text", {200, "<html>not a picture</html>", "text/html"});
  const std::string url = server.Url("/assets/img/profile-picture/p1.png");

  auto r = Exchange(HttpRequest::Picture(url));
  ASSERT_FALSE(r.error) << r.errorText;
  ASSERT_NE(r.picture, nullptr);
  EXPECT_EQ(r.picture->width, 3);
  EXPECT_EQ(r.picture->height, 2);
  // An exact match of all 24 bytes (3 x 2 x 4). It also shows that rows run from the top and that
  // colour is not multiplied by alpha: the pixel with alpha 128 keeps 10, 20, 30.
  EXPECT_EQ(r.picture->rgba, pixels);
  EXPECT_EQ(r.picture->pivotX, 0.5f);
  EXPECT_EQ(r.picture->pivotY, 0.5f);
  EXPECT_EQ(r.picture->name, url);

  // Two different failures with one outcome: the first is an HTTP error, while the second is a
  // successful 200 whose body cannot be decoded, which must set the error flag as well.
  for (const char* path : {"/missing.png", "/text"}) {
    auto failed = Exchange(HttpRequest::Picture(server.Url(path)));
    EXPECT_TRUE(failed.error) << path;
    EXPECT_EQ(failed.picture, nullptr) << path;
    EXPECT_FALSE(failed.errorText.empty()) << path;
  }
  auto refused = Exchange(HttpRequest::Picture("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/p.png"));
  EXPECT_TRUE(refused.error);
  EXPECT_EQ(refused.picture, nullptr);
}

TEST(PictureDecoder, DecodesJpegAndRefusesWhatIsNotASafePicture) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 5, 4, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 200, 40, 40, 255));
  const auto file = std::filesystem::temp_directory_path() / ("vantrelo-jpeg-" + std::to_string(getpid()) + ".jpg");
  ASSERT_EQ(IMG_SaveJPG(surface, file.c_str(), 90), 0) << IMG_GetError();
  SDL_FreeSurface(surface);
  std::ifstream in(file, std::ios::binary);
  const std::string jpeg{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::filesystem::remove(file);
  auto sprite = engine::DecodePicture(jpeg, "photo.jpg");
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->width, 5);
  EXPECT_EQ(sprite->height, 4);
  // JPEG has no alpha, so the decoder must fill in 255. The colours are not compared, because JPEG
  // compression may change them slightly.
  EXPECT_EQ(sprite->rgba[3], 255);

  // Takes ints because values above 127 in a braced list of char would be a narrowing error where
  // char is signed. Zero bytes are kept, as the string grows by push_back.
  auto bytes = [](std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
  };
  // A 9 x 4 palette PNG with a transparency chunk before its pixels.
  const std::string png(
      "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x09\x00\x00\x00\x04"
      "\x02\x03\x00\x00\x00\x21\x61\xfd\x5d\x00\x00\x00\x0c\x50\x4c\x54\x45\xff\x00\x00\x00\xff\x00\x00"
      "\x00\xff\xfa\xfa\xfa\xf0\xd6\xa2\xd7\x00\x00\x00\x02\x74\x52\x4e\x53\x00\x80\x9b\x2b\x4e\x18\x00"
      "\x00\x00\x10\x49\x44\x41\x54\x08\x99\x63\x60\x90\x66\x00\x22\x30\x01\xa2\x01\x04\xb4\x00\xa3\xcb"
      "\xa7\x3b\x0d\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
      111);
  // The whole picture must decode first; otherwise the shortened copies below could fail for some
  // reason other than the cut.
  auto whole = engine::DecodePicture(png, "palette.png");
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->width, 9);
  EXPECT_EQ(whole->height, 4);

  struct Case {
    const char* what;
    std::string bytes;
    const char* says;
  };
  // The two oversized pictures consist of headers only, so the size must be refused from the
  // header, before any pixels are decoded. The PNG cuts follow the format's layout: 33 bytes are
  // the 8-byte signature and the 25-byte header chunk, and the end chunk takes 12.
  const Case cases[] = {
      {"empty", "", "no bytes"},
      {"a drawing", "<svg xmlns='http://www.w3.org/2000/svg' width='1' height='1'/>", "neither PNG nor JPEG"},
      {"a PNG of 100000 x 1", bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                     0, 1, 0x86, 0xa0, 0, 0, 0, 1, 8, 6, 0, 0, 0}), "4096"},
      {"a JPEG of 5000 x 5000", bytes({0xFF, 0xD8, 0xFF, 0xC0, 0, 17, 8, 0x13, 0x88, 0x13, 0x88, 3, 1, 0x22, 0}), "4096"},
      {"a JPEG head hiding a drawing", bytes({0xFF, 0xD8, 0xFF, 0xC0, 0xC1, 0x11, 0x0C, 0x02, 0x0D, 0x01, 0x32}) +
                                           "<svg<svg width='9'/>", "not a picture"},
      {"a JPEG cut short", jpeg.substr(0, jpeg.size() / 2), "not a picture"},
      // The PNG reader goes on reading past the end of the bytes it is given, seeing the last
      // chunk again and again: a PNG must be whole before it gets there.
      {"a PNG cut inside a chunk's check sum", png.substr(0, 69), "PNG cut short"},
      {"a PNG chunk longer than the file", png.substr(0, 33) + bytes({0x7f, 0, 0, 0, 't', 'R', 'N', 'S', 0, 0}), "PNG cut short"},
      {"a PNG without its end chunk", png.substr(0, png.size() - 12), "PNG cut short"},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_EQ(engine::DecodePicture(c.bytes, c.what, &why), nullptr) << c.what;
    // Matching a fragment of the reason shows that the intended check refused the bytes, since a
    // null result alone could come from any of them.
    EXPECT_NE(why.find(c.says), std::string::npos) << c.what << ": " << why;
  }
}

}  // namespace
