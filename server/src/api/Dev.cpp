// Dev endpoints of sandbox mode: read codes, settle payments, verify KYC, pay out, answer tickets.
#include "api/Api.h"

#include <contract/Envelope.h>

#include "core/Log.h"

namespace server {

using http::HttpError;
using http::Request;
using http::Response;

// Lets a tester stand in for the outside parties by hand: SMS delivery, the payment gateway, the
// document check, the payout and the support desk. The handlers that take input read it through
// DevForm, which puts the query fields first and adds the body's fields for a POST with a body, so
// an endpoint can be driven from a plain URL or a form. Orders go through SettleAndNotify, the
// path the gateway page also takes, while KYC, withdrawals and tickets are changed here directly.
// Order and KYC answers read the stored state back after the change.
Form DevForm(const Request& r) {
  std::vector<http::Field> fields;
  for (const auto& [k, v] : r.query) fields.push_back(http::Field{k, v});
  if (r.method == "POST" && !r.body.empty())
    for (auto& f : http::ReadFields(r)) fields.push_back(std::move(f));
  return Form(std::move(fields));
}

Response Api::DevIndex(const Request&) {
  json lines = json::array();
  for (const auto& line : DevEndpoints()) lines.push_back(line);
  return Response::Json(json{{"endpoints", lines}});
}

Response Api::DevOtp(const Request& r) {
  const std::string phone = DevForm(r).Text("phone", 20, true);
  // sandboxCodes_ is shared between requests, so the lock is held until the code behind the
  // iterator has been copied into the answer.
  std::lock_guard lock(sandboxMutex_);
  auto it = sandboxCodes_.find(phone);
  if (it == sandboxCodes_.end()) return Response::Json(contract::ErrorEnvelope("No code sent to this phone"), 404);
  return Response::Json(json{{"code", it->second}});
}

// SettleAndNotify does not tell whether it changed anything, so the status is read back
// afterwards. An order already paid keeps SUCCESS even when the outcome asked for is "fail", and
// an unknown id changes nothing and ends in the 404.
Response Api::DevSettleOrder(const Request& r) {
  const Form form = DevForm(r);
  const std::string orderId = form.Text("orderId", 64, true);
  const std::string outcome = form.Text("outcome", 10, true);
  if (outcome != "pay" && outcome != "fail") throw HttpError(400, "outcome must be pay or fail");
  SettleAndNotify(orderId, outcome == "pay");
  return db_.Write([&](Db& d) {
    auto st = Query(d, "SELECT status FROM orders WHERE id = ?", orderId);
    if (!st.executeStep()) return Response::Json(contract::ErrorEnvelope("Order not found"), 404);
    return Ok(json{{"orderId", orderId}, {"status", st.getColumn(0).getString()}});
  });
}

// Approval is the step that settles a manual order; the player's reference does not. The mode is
// checked first so that gateway and UPI orders are turned away here. SettleAndNotify does its own
// db_.Write, so it is called between the two database blocks and not inside one.
Response Api::DevApproveManual(const Request& r) {
  const std::string orderId = DevForm(r).Text("orderId", 64, true);
  const bool manual = db_.Write([&](Db& d) {
    auto st = Query(d, "SELECT 1 FROM orders WHERE id = ? AND mode = 'manual'", orderId);
    return st.executeStep();
  });
  if (!manual) return Response::Json(contract::ErrorEnvelope("Manual order not found"), 404);
  SettleAndNotify(orderId, true);
  return db_.Write([&](Db& d) {
    auto st = Query(d, "SELECT status FROM orders WHERE id = ?", orderId);
    st.executeStep();
    return Ok(json{{"orderId", orderId}, {"status", st.getColumn(0).getString()}});
  });
}

// Marks submitted documents as verified. A document still at "notsubmitted" is left alone even
// when asked for by name: with doc "all", a submitted PAN and no Aadhaar, just pan_status changes.
// Without a doc field both are tried.
Response Api::DevVerifyKyc(const Request& r) {
  const Form form = DevForm(r);
  const std::string playerId = form.Text("playerId", 64, true);
  const std::string doc = form.Get("doc").value_or("all");
  if (doc != "pan" && doc != "aadhaar" && doc != "all") throw HttpError(400, "doc must be pan, aadhaar or all");
  return db_.Write([&](Db& d) {
    auto st = Query(d, "SELECT pan_status, aadhar_status FROM players WHERE id = ?", playerId);
    if (!st.executeStep()) return Response::Json(contract::ErrorEnvelope("Player not found"), 404);
    const bool panReady = st.getColumn(0).getString() != "notsubmitted";
    const bool aadhaarReady = st.getColumn(1).getString() != "notsubmitted";
    st.reset();
    if ((doc != "aadhaar" && panReady))
      Exec(d, "UPDATE players SET pan_status = 'verified' WHERE id = ?", playerId);
    if ((doc != "pan" && aadhaarReady))
      Exec(d, "UPDATE players SET aadhar_status = 'verified' WHERE id = ?", playerId);
    // Read after the updates, so the overall kycStatus in the answer already reflects them.
    json p = ProfileJson(d, playerId);
    return Ok(json{{"panStatus", p["panStatus"]}, {"aadharStatus", p["aadharStatus"]}, {"kycStatus", p["kycStatus"]}});
  });
}

// Finishes what Api::Withdraw began. That call moved the amount from the winnings into the payout
// account; here it leaves that account once, towards the gateway when paid or back to the winnings
// when rejected. Both status updates and the booking share one transaction, so the ledger and the
// statuses cannot drift apart.
Response Api::DevSettleWithdrawal(const Request& r) {
  const Form form = DevForm(r);
  const std::string id = form.Text("id", 64, true);
  const std::string outcome = form.Text("outcome", 10, true);
  if (outcome != "paid" && outcome != "reject") throw HttpError(400, "outcome must be paid or reject");
  return InTransaction(db_, [&](Db& d) {
    auto st = Query(d, "SELECT player_id, journal_id, amount, status FROM withdrawals WHERE id = ?", id);
    if (!st.executeStep()) return Response::Json(contract::ErrorEnvelope("Withdrawal not found"), 404);
    const std::string playerId = st.getColumn(0).getString();
    const long long journalId = st.getColumn(1).getInt64();
    const Paise amount = st.getColumn(2).getInt64();
    // The PROCESSING check keeps a withdrawal from being settled twice, which would take its
    // amount out of the payout account a second time.
    if (st.getColumn(3).getString() != "PROCESSING") throw Refusal("Withdrawal is already settled");
    st.reset();
    const bool paid = outcome == "paid";
    const char* status = paid ? "SUCCESS" : "FAILED";
    Exec(d, "UPDATE withdrawals SET status = ?, settled_at = ? WHERE id = ?", status, static_cast<long long>(Now()), id);
    // The journal of the original request carries the status the player sees in the history, so it
    // has to follow the withdrawal's own status.
    Exec(d, "UPDATE journals SET payment_status = ? WHERE id = ?", status, journalId);
    if (paid) {
      ledger::JournalDef out{playerId, "payout", "", "", "Withdrawal paid out", "payout", "", amount};
      // The history lists visible journals, and the request itself is already there as a debit;
      // showing this one too would make one withdrawal look like two.
      out.visible = false;
      out.refId = journalId;
      BookTransfer(d, out, ledger::kPayouts, ledger::kGateway);
    } else {
      // For a rejected ₹500, 50000 paise go from the payout account back to the winnings pocket
      // they came from, so they can be withdrawn again. refId ties the return to the request's
      // journal.
      ledger::JournalDef back{playerId, "withdraw_return", "", "", "Withdrawal returned", "refund", "credit", amount};
      back.refId = journalId;
      BookTransfer(d, back, ledger::kPayouts, ledger::PlayerAccount(playerId, ledger::Pocket::Winings));
    }
    return Ok(json{{"id", id}, {"status", status}});
  });
}

// The reply text is optional: an empty one adds no message but still sets the status, so this also
// serves to close a ticket silently. A request without a status sets the ticket to "open",
// whatever it was before.
Response Api::DevReplyTicket(const Request& r) {
  const Form form = DevForm(r);
  const std::string ticketId = form.Text("ticketId", 64, true);
  const std::string reply = form.Text("reply", 2000, false, true);
  const std::string status = form.Get("status").value_or("open");
  if (status != "open" && status != "close" && status != "pending") throw HttpError(400, "status must be open, close or pending");
  return db_.Write([&](Db& d) {
    auto st = Query(d, "SELECT 1 FROM tickets WHERE id = ?", ticketId);
    if (!st.executeStep()) return Response::Json(contract::ErrorEnvelope("Ticket not found"), 404);
    if (!reply.empty())
      Exec(d, "INSERT INTO ticket_messages (ticket_id, sender, reply, created_at) VALUES (?,?,?,?)", ticketId, "support",
           reply, static_cast<long long>(Now()));
    Exec(d, "UPDATE tickets SET status = ? WHERE id = ?", status, ticketId);
    return Ok(json{{"ticketId", ticketId}, {"status", status}});
  });
}

}  // namespace server
