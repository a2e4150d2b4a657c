// The player record: profile read and save, KYC submissions, referrals.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "api/Api.h"
#include "core/Crypto.h"
#include "core/Validate.h"

namespace server {

using http::HttpError;
using http::Request;
using http::Response;

namespace {

// Takes its argument by value, so the caller's text stays as it was. The unsigned char parameter
// matters: std::toupper is undefined for a negative char, which a byte of non-ASCII input can be.
std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

// "DD-MM-YYYY", a real calendar day, not in the future.
bool ValidDob(const std::string& dob, Millis now) {
  auto digits = [&](std::size_t from, std::size_t n) {
    for (std::size_t i = from; i < from + n; ++i)
      if (i >= dob.size() || dob[i] < '0' || dob[i] > '9') return false;
    return true;
  };
  // The shape is settled before any conversion, so std::stoi below sees only two or four digits
  // and cannot throw.
  if (dob.size() != 10 || dob[2] != '-' || dob[5] != '-' || !digits(0, 2) || !digits(3, 2) || !digits(6, 4)) return false;
  const int day = std::stoi(dob.substr(0, 2)), month = std::stoi(dob.substr(3, 2)), year = std::stoi(dob.substr(6, 4));
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month range has to be checked before kDays is indexed: month 0 would read kDays[-1].
  if (month < 1 || month > 12 || day < 1 || year < 1900) return false;
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  // February of 2024 gives 28 + 1 = 29, so 29-02-2024 passes; 1900 divides by 100 but not by 400,
  // so 29-02-1900 is refused.
  const int length = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  if (day > length) return false;
  char iso[64];
  std::snprintf(iso, sizeof iso, "%04d-%02d-%02dT00:00:00.000Z", year, month, day);
  const auto at = ParseIsoTime(iso);
  // The day counts from its midnight in UTC, so today's UTC date still passes and tomorrow's does
  // not.
  return at && *at <= now;
}

// rfind with position 0 can match only at the start, which makes it a prefix test; it is
// case-sensitive.
bool IsAddress(const std::string& s) { return s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0; }

}  // namespace

Response Api::GetProfile(const Request& r) {
  return ReadSignedIn(r, [&](Db& d, const std::string& self) { return Ok(ProfileJson(d, self)); });
}

// Each field is optional: an absent one leaves its column alone, an empty one clears it. The
// format checks all run before the transaction opens, so a refused form changes nothing, not even
// its valid fields.
Response Api::SaveProfile(const Request& r) {
  const Form form(http::ReadFields(r));
  const auto firstName = form.OptText("firstName", 50);
  const auto lastName = form.OptText("lastName", 50);
  const auto gender = form.OptText("gender", 20);
  const auto email = form.OptText("email", 200);
  auto state = form.OptText("state", 100);
  const auto country = form.OptText("country", 50);
  const auto dob = form.OptText("dob", 20);
  auto pan = form.OptText("panNumber", 20);
  const auto aadhaar = form.OptText("aadharNumber", 20);
  const auto picture = form.OptText("picture", 1000);
  form.OptText("phone", 20);  // the phone changes only through a verified code
  std::optional<std::string> pictureAddress;
  // With picture "Kerala" and no state, state becomes "Kerala" and the picture column is left
  // untouched. If a state was sent too, it wins and the picture text is dropped.
  if (picture) {
    // The sign-in name step sends its state choice under "picture".
    if (IsAddress(*picture) || picture->empty()) pictureAddress = picture;
    else if (!state) state = picture;
  }
  if (email && !email->empty() && !ValidEmail(*email)) return Refuse("Invalid email address");
  // "none" skips the date check because it is the client's way to clear the date; it is stored as
  // an empty string below.
  if (dob && !dob->empty() && *dob != "none" && !ValidDob(*dob, Now()))
    return Refuse("Please enter a valid DOB in the format DD-MM-YYYY");
  // Uppercased before both the check and the save, as SubmitDoc does, so the same PAN compares
  // equal however it was typed.
  if (pan) pan = Upper(*pan);
  if (pan && !pan->empty() && !ValidPan(*pan)) return Refuse("Invalid PAN number");
  if (aadhaar && !aadhaar->empty() && !ValidAadhaar(*aadhaar)) return Refuse("Invalid Aadhaar number");

  return InTransaction(db_, [&](Db& d) {
    const std::string self = Authed(d, r);
    // The column name is spliced into the SQL, so pass only literals here, never request text; the
    // value itself is bound.
    auto set = [&](const char* column, const std::optional<std::string>& value) {
      if (!value) return;
      const std::string sql = std::string("UPDATE players SET ") + column + " = ? WHERE id = ?";
      Exec(d, sql.c_str(), *value, self);
    };
    set("first_name", firstName);
    set("last_name", lastName);
    set("gender", gender);
    set("email", email);
    set("state", state);
    set("country", country);
    set("dob", dob && *dob == "none" ? std::optional<std::string>("") : dob);
    set("picture", pictureAddress);
    // A verified document keeps its number.
    auto statusOf = Query(d, "SELECT pan_status, aadhar_status FROM players WHERE id = ?", self);
    statusOf.executeStep();
    // Any status but "notsubmitted" locks the number, including the "processing" that SubmitDoc
    // sets. A locked number in the form is skipped without an error, and the other fields are
    // still saved.
    const bool panLocked = statusOf.getColumn(0).getString() != "notsubmitted";
    const bool aadhaarLocked = statusOf.getColumn(1).getString() != "notsubmitted";
    statusOf.reset();
    if (!panLocked) set("pan_number", pan);
    if (!aadhaarLocked) set("aadhar_number", aadhaar);
    Exec(d, "UPDATE players SET updated_at = ? WHERE id = ?", static_cast<long long>(Now()), self);
    // Read back inside the same transaction, so the reply shows the values just written.
    return Ok(ProfileJson(d, self));
  });
}

namespace {
// Shared steps of the two KYC submissions.
struct KycDoc {
  const char* nameField;
  const char* numberField;
  // The three column names go straight into SQL text, so they must stay fixed literals.
  const char* nameColumn;
  const char* numberColumn;
  const char* statusColumn;
  const char* label;
};
}  // namespace

// Checks the form first, then in one transaction refuses a verified document or a number in use
// elsewhere, and otherwise stores name and number as "processing". A document in any state but
// "verified" can be sent again and overwrites the earlier submission.
static Response SubmitDoc(Database& db, const Request& r, const KycDoc& doc,
                          const std::function<std::string(Db&)>& authed, Millis now) {
  const Form form(http::ReadFields(r));
  const std::string name = form.Text(doc.nameField, 100, true);
  std::string number = form.Text(doc.numberField, 20, true);
  // The label also picks the validator: anything other than exactly "PAN" is checked as Aadhaar.
  const bool pan = std::string(doc.label) == "PAN";
  if (pan) number = Upper(number);
  if (name.find_first_not_of(' ') == std::string::npos) return Refuse("Please enter the name on the card");
  if (pan ? !ValidPan(number) : !ValidAadhaar(number))
    return Refuse(pan ? "Invalid PAN format. Please enter a valid PAN number."
                      : "Invalid Aadhar format. Please enter a valid Aadhar number.");
  return InTransaction(db, [&](Db& d) {
    const std::string self = authed(d);
    const std::string sqlStatus = std::string("SELECT ") + doc.statusColumn + " FROM players WHERE id = ?";
    auto st = Query(d, sqlStatus.c_str(), self);
    st.executeStep();
    if (st.getColumn(0).getString() == "verified") throw Refusal(std::string(doc.label) + " is already verified");
    st.reset();
    // A number merely saved through SaveProfile keeps the status "notsubmitted" and does not block
    // others; a submitted one does. The player's own row is left out so that a resubmission
    // passes.
    const std::string sqlTaken = std::string("SELECT 1 FROM players WHERE ") + doc.numberColumn + " = ? AND " +
                                 doc.statusColumn + " != 'notsubmitted' AND id != ?";
    auto taken = Query(d, sqlTaken.c_str(), number, self);
    if (taken.executeStep()) throw Refusal(std::string(doc.label) + " is already used by another account");
    const std::string sqlSet = std::string("UPDATE players SET ") + doc.nameColumn + " = ?, " + doc.numberColumn +
                               " = ?, " + doc.statusColumn + " = 'processing', updated_at = ? WHERE id = ?";
    Exec(d, sqlSet.c_str(), name, number, static_cast<long long>(now), self);
    return Ok(json{{"status", "processing"}});
  });
}

Response Api::SubmitPan(const Request& r) {
  static const KycDoc kPan{"panName", "panNumber", "pan_name", "pan_number", "pan_status", "PAN"};
  return SubmitDoc(db_, r, kPan, [&](Db& d) { return Authed(d, r); }, Now());
}

Response Api::SubmitAadhaar(const Request& r) {
  static const KycDoc kAadhaar{"aadharName", "aadharNumber", "aadhar_name", "aadhar_number", "aadhar_status", "Aadhaar"};
  return SubmitDoc(db_, r, kAadhaar, [&](Db& d) { return Authed(d, r); }, Now());
}

Response Api::Refer(const Request& r) {
  const Form form(http::ReadFields(r));
  // Case and outer spaces are forgiven: " ab12 " is looked up as "AB12".
  std::string code = Upper(form.Text("referId", 40, true));
  while (!code.empty() && code.back() == ' ') code.pop_back();
  while (!code.empty() && code.front() == ' ') code.erase(code.begin());
  return InTransaction(db_, [&](Db& d) {
    const std::string self = Authed(d, r);
    auto st = Query(d, "SELECT id FROM players WHERE refer_code = ?", code);
    // An empty code is refused before the query is stepped, so it can never match a player row
    // whose refer_code is empty.
    if (code.empty() || !st.executeStep()) throw Refusal("Invalid Refer Code");
    const std::string referrer = st.getColumn(0).getString();
    if (referrer == self) throw Refusal("You cannot use your own referral code");
    auto done = Query(d, "SELECT 1 FROM referrals WHERE player_id = ?", self);
    if (done.executeStep()) throw Refusal("A referral code is already applied");
    // The arguments are swapped on purpose: if A already applied B's code, B entering A's code
    // finds the row (A, B) and is refused. Only this direct pair is tested.
    auto loop = Query(d, "SELECT 1 FROM referrals WHERE player_id = ? AND referrer_id = ?", referrer, self);
    if (loop.executeStep()) throw Refusal("Invalid Refer Code");
    // No reward columns are set here; MyReferrals shows the row only once its rewarded is 1.
    Exec(d, "INSERT INTO referrals (player_id, referrer_id, created_at) VALUES (?,?,?)", self, referrer,
         static_cast<long long>(Now()));
    return Ok(json{{"referrer", referrer}});
  });
}

Response Api::MyReferrals(const Request& r) {
  return db_.Write([&](Db& d) {
    const std::string self = Authed(d, r);
    json rows = json::array();
    // The join follows player_id, so name and picture are those of the invited player, although
    // the reply calls that object "referer_playerId".
    auto st = Query(d,
                    "SELECT p.id, p.first_name, p.picture, r.reward_amount, r.rewarded_at FROM referrals r"
                    " JOIN players p ON p.id = r.player_id WHERE r.referrer_id = ? AND r.rewarded = 1"
                    " ORDER BY r.rewarded_at DESC",
                    self);
    while (st.executeStep()) {
      // "createdAt" carries rewarded_at, the time of the reward, not the time the code was
      // applied.
      rows.push_back(json{{"referer_playerId",
                           json{{"_id", st.getColumn(0).getString()},
                                {"firstName", st.getColumn(1).getString()},
                                {"picture", st.getColumn(2).getString()}}},
                          {"amount", RupeesText(st.getColumn(3).getInt64())},
                          {"createdAt", IsoTimeMs(st.getColumn(4).getInt64())}});
    }
    return Ok(rows);
  });
}

}  // namespace server
