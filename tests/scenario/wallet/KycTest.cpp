// The KYC panel against the service: each document not submitted, under review and verified, the
// form's own checks (nothing is sent on them) and the service's refusal shown as it words it.
#include "WalletKit.h"
#include "lobby/KYCVerification.h"

namespace wallet {
namespace {

constexpr const char* kKycPanel = "Main/parentObj/KYCVerification";

class Kyc : public WalletTest {
 protected:
  void Open() {
    app->Call([&] { menu().OpenKYCPanel(); });
    ASSERT_TRUE(Active(kKycPanel));
    EXPECT_TRUE(Active(std::string(kKycPanel) + "/selectionPage"));
    EXPECT_FALSE(Active(std::string(kKycPanel) + "/panPage"));
    EXPECT_FALSE(Active(std::string(kKycPanel) + "/aadharPage"));
  }
  void Close() {
    Press(std::string(kKycPanel) + "/BackButtonClick");
    Frames(0.05);
    ASSERT_EQ(Node(kKycPanel), nullptr);
  }
  std::string Page(const std::string& doc) { return std::string(kKycPanel) + "/" + doc + "Page/" + doc; }
  void ShowPage(const std::string& doc) {
    if (Active(std::string(kKycPanel) + "/" + doc + "Page")) return;
    for (const char* other : {"pan", "aadhar"})
      if (Active(std::string(kKycPanel) + "/" + other + "Page")) Press(std::string(kKycPanel) + "/" + other + "Page/BackToSelection");
    Press(std::string(kKycPanel) + (doc == "pan" ? "/selectionPage/PanButton" : "/selectionPage/AadharButton"));
    ASSERT_TRUE(Active(std::string(kKycPanel) + "/" + doc + "Page"));
  }
  // Caption, usable, verified mark.
  std::tuple<std::string, bool, bool> State(const std::string& doc) {
    const std::string button = Page(doc) + "VerifyButton";
    auto* b = Node(button) ? Node(button)->GetComponent<engine::ui::Button>() : nullptr;
    auto* mark = Node(Page(doc) + "VerifiedObj");
    return {Shown(button + "/caption"), b && b->interactable, mark && mark->activeSelf()};
  }
  std::string Message() { return Shown(std::string(kKycPanel) + "/errorText"); }
  std::string Status(const char* member) { return Profile()[member].get<std::string>(); }
};

using State = std::tuple<std::string, bool, bool>;
const State kNotSubmitted{"Verify", true, false}, kReview{"Processing", false, false}, kVerified{"Verified", false, true};

TEST_F(Kyc, FormChecksStopAtTheClientAndSendNothing) {
  OpenLobby("9811100011");
  Open();
  ASSERT_TRUE(Until([&] { return !dm().playerData._id.empty(); }));
  Frames(0.2);
  EXPECT_EQ(State("pan"), kNotSubmitted);
  EXPECT_EQ(State("aadhar"), kNotSubmitted);
  struct Case {
    const char* doc;
    const char* name;
    const char* number;
    const char* message;
  };
  const Case cases[] = {
      {"pan", "", "ABCDE1234F", "Please enter the required information."},
      {"pan", "Asha", "", "Please enter the required information."},
      {"pan", "Asha", "ABCD12345E", "Invalid PAN format. Please enter a valid PAN number."},
      {"pan", "Asha", "ABCDE1234", "Invalid PAN format. Please enter a valid PAN number."},
      {"aadhar", "", "123456789012", "Please enter the required information."},
      {"aadhar", "Asha", "12345678901", "Invalid Aadhar format. Please enter a valid Aadhar number."},
      {"aadhar", "Asha", "1234567890123", "Invalid Aadhar format. Please enter a valid Aadhar number."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.doc) + " '" + c.name + "' '" + c.number + "'");
    ShowPage(c.doc);
    Type(Page(c.doc) + "NameInput", c.name);
    Type(Page(c.doc) + "NumberInput", c.number);
    Press(Page(c.doc) + "VerifyButton");
    EXPECT_EQ(Message(), c.message);
    // The message goes after its second.
    Frames(1.1);
    EXPECT_EQ(Message(), "");
  }
  EXPECT_EQ(Status("panStatus"), "notsubmitted");
  EXPECT_EQ(Status("aadharStatus"), "notsubmitted");
  EXPECT_EQ(State("pan"), kNotSubmitted);
  Close();
}

TEST_F(Kyc, EachDocumentFromNotSubmittedThroughProcessingToVerified) {
  OpenLobby("9811100012");
  Open();
  ShowPage("pan");
  // Typed in lower case, upper-cased as typed and accepted.
  Type(Page("pan") + "NameInput", "Asha Rao");
  Type(Page("pan") + "NumberInput", "abcde1234f");
  EXPECT_EQ(Typed(Page("pan") + "NumberInput"), "ABCDE1234F");
  Press(Page("pan") + "VerifyButton");
  EXPECT_EQ(Message(), "PAN verification successful!");
  ASSERT_TRUE(Until([&] { return State("pan") == kReview; }));
  EXPECT_EQ(prefs.GetInt("PANVerificationStatus"), 1);
  EXPECT_EQ(prefs.GetString("PANNumber"), "ABCDE1234F");
  EXPECT_EQ(prefs.GetString("PANName"), "Asha Rao");
  EXPECT_EQ(Status("panStatus"), "processing");

  // Twelve characters of any kind pass the client; the service's refusal is shown as it words it.
  ShowPage("aadhar");
  Type(Page("aadhar") + "NameInput", "Asha Rao");
  Type(Page("aadhar") + "NumberInput", "1234 5678 90");
  Press(Page("aadhar") + "VerifyButton");
  EXPECT_EQ(Message(), "Aadhar verification successful!");
  ASSERT_TRUE(Until([&] { return Message() == "Invalid Aadhar format. Please enter a valid Aadhar number."; })) << Message();
  EXPECT_EQ(State("aadhar"), kNotSubmitted);
  EXPECT_FALSE(prefs.HasKey("AadharVerificationStatus"));
  EXPECT_EQ(Status("aadharStatus"), "notsubmitted");
  Type(Page("aadhar") + "NumberInput", "123456789012");
  Press(Page("aadhar") + "VerifyButton");
  ASSERT_TRUE(Until([&] { return State("aadhar") == kReview; }));
  EXPECT_EQ(Status("kycStatus"), "processing");
  Close();
  EXPECT_TRUE(menu().screenObj.empty());

  // Opened again: what this device sent is under review, with the fields as typed.
  Open();
  ASSERT_TRUE(Until([&] { return State("pan") == kReview && State("aadhar") == kReview; }));
  EXPECT_EQ(Typed(Page("pan") + "NumberInput"), "ABCDE1234F");
  EXPECT_EQ(Typed(Page("aadhar") + "NameInput"), "Asha Rao");
  Close();

  // The service verifies the PAN only.
  ASSERT_TRUE(service().PostForm("/dev/kyc/verify?playerId=" + player.id + "&doc=pan", {}).success());
  Open();
  ASSERT_TRUE(Until([&] { return State("pan") == kVerified; }));
  EXPECT_EQ(State("aadhar"), kReview);
  Close();

  // Signed out and back on this device: the records are gone. The verified PAN still shows
  // verified (with empty fields); the Aadhaar under review reads as not submitted here.
  for (const char* key : {"PANVerificationStatus", "PANNumber", "PANName", "AadharVerificationStatus", "AadharNumber",
                          "AadharName"})
    prefs.DeleteKey(key);
  Open();
  ASSERT_TRUE(Until([&] { return State("pan") == kVerified; }));
  EXPECT_EQ(Typed(Page("pan") + "NumberInput"), "");
  ASSERT_TRUE(Until([&] { return State("aadhar") == kNotSubmitted; }));
  Close();
  ASSERT_TRUE(service().PostForm("/dev/kyc/verify?playerId=" + player.id + "&doc=aadhaar", {}).success());
  EXPECT_EQ(Status("kycStatus"), "verified");
}

}  // namespace
}  // namespace wallet
