// Not yet served.
#include "api/Api.h"

#include <contract/Envelope.h>

namespace server {

http::Response Api::PaymentRequest(const http::Request& , const std::string&) { return http::Response::Json(contract::ErrorEnvelope("Not available yet"), 501); }
http::Response Api::ConfirmDeposit(const http::Request& , bool) { return http::Response::Json(contract::ErrorEnvelope("Not available yet"), 501); }
http::Response Api::PaymentReference(const http::Request& ) { return http::Response::Json(contract::ErrorEnvelope("Not available yet"), 501); }
http::Response Api::SaveBank(const http::Request& ) { return http::Response::Json(contract::ErrorEnvelope("Not available yet"), 501); }
http::Response Api::SaveWallet(const http::Request& ) { return http::Response::Json(contract::ErrorEnvelope("Not available yet"), 501); }
http::Response Api::Withdraw(const http::Request& ) { return http::Response::Json(contract::ErrorEnvelope("Not available yet"), 501); }
http::Response Api::GatewayPage(const http::Request& ) { return http::Response::Json(contract::ErrorEnvelope("Not available yet"), 501); }
http::Response Api::GatewayAction(const http::Request& ) { return http::Response::Json(contract::ErrorEnvelope("Not available yet"), 501); }
http::Response Api::GatewaySubmit(const http::Request& ) { return http::Response::Json(contract::ErrorEnvelope("Not available yet"), 501); }
bool Api::SettleOrder(Db&, const std::string&, bool, std::string*, json*) { return false; }
void Api::SettleAndNotify(const std::string&, bool) {}

}  // namespace server
