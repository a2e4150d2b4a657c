// Not yet served.
#include "api/Api.h"

#include <contract/Envelope.h>

namespace server {

http::Response Api::Debit(const http::Request& , bool) { return http::Response::Json(contract::ErrorEnvelope("Not available yet"), 501); }
http::Response Api::Reverse(const http::Request& ) { return http::Response::Json(contract::ErrorEnvelope("Not available yet"), 501); }
http::Response Api::CreditBonus(const http::Request& ) { return http::Response::Json(contract::ErrorEnvelope("Not available yet"), 501); }
http::Response Api::Credit(const http::Request& ) { return http::Response::Json(contract::ErrorEnvelope("Not available yet"), 501); }
http::Response Api::SaveLeaderboard(const http::Request& ) { return http::Response::Json(contract::ErrorEnvelope("Not available yet"), 501); }
http::Response Api::GameStatus(const http::Request& ) { return http::Response::Json(contract::ErrorEnvelope("Not available yet"), 501); }
http::Response Api::Online(const http::Request& ) { return http::Response::Json(contract::ErrorEnvelope("Not available yet"), 501); }
http::Response Api::Transactions(const http::Request& ) { return http::Response::Json(contract::ErrorEnvelope("Not available yet"), 501); }

}  // namespace server
