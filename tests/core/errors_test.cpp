// AppError's display texts, chained errors and log_err.
#include <gtest/gtest.h>

#include "error/error.hpp"

using namespace velmorada;

// Checks the text a failure finally shows, whether it began as a plain message, a store error, an
// http error or a parsing error. Errors of the lower layers become an AppError through from, and
// wrap then puts context in front of the text. Texts are compared whole, apart from the long 403
// one, and log_err must hand its argument back unaltered.
TEST(AppError, DisplayTextsAreTheirPayloadsUnchanged) {
  EXPECT_EQ(AppError("").display(), "");
  EXPECT_EQ(AppError("No such file or directory").display(), "No such file or directory");
  EXPECT_EQ(fail("timeout").error().display(), "timeout");
  EXPECT_EQ(error::from(ShopifyError::http_status(401, "body")).display(),
            "Invalid Admin API access token. Please check your token.");
  // The response body must stay out of the text; only the status and its standard phrase are
  // shown.
  EXPECT_EQ(error::from(ShopifyError::http_status(500, "secret body")).display(),
            "Shopify API error: HTTP 500 Internal Server Error");
  EXPECT_EQ(error::from(ShopifyError::http_status(599, std::nullopt)).display(),
            "Shopify API error: HTTP 599 <unknown status code>");
  EXPECT_EQ(error::from(ShopifyError::graphql({"A", "B"})).display(), "Shopify GraphQL error: A, B");
  std::string forbidden = error::from(ShopifyError::http_status(403, std::nullopt)).display();
  // The arithmetic is 201 one-byte characters plus 3 bytes for the dash.
  EXPECT_EQ(forbidden.size(), 204u);  // 202 characters; the dash is three bytes in UTF-8
  EXPECT_NE(forbidden.find("\u2014"), std::string::npos);
}

TEST(AppError, LowerLayersFailuresKeepTheirTextsThroughFrom) {
  EXPECT_EQ(error::from(wire::Error{"missing field `shop`"}).display(), "missing field `shop`");
  EXPECT_EQ(error::from(wire::Error{"missing field `shop`"}).wrap("invalid args `a` for command `c`").display(),
            "invalid args `a` for command `c`: missing field `shop`");
  http::Error timed_out{"Operation timed out after 30000 milliseconds", false, true, false};
  EXPECT_EQ(error::from(timed_out).display(), "Operation timed out after 30000 milliseconds");
  EXPECT_EQ(error::from(ShopifyError::message("plain")).wrap("outer").display(), "outer: plain");
}

TEST(AppError, ChainedErrorsJoinOutermostFirst) {
  EXPECT_EQ(AppError("permission denied").wrap("Could not write keychain").display(),
            "Could not write keychain: permission denied");
  // Each wrap goes in front of what is there, so the last one called is read first.
  EXPECT_EQ(AppError("cause").wrap("inner").wrap("outer").display(), "outer: inner: cause");
  EXPECT_EQ(error::from(ShopifyError::no_data()).wrap("outer").display(),
            "outer: No data returned in GraphQL response");
  EXPECT_EQ(AppError("alone").display(), "alone");
  // A caller names the failure better; the causes stay behind the new outermost text.
  AppError unreadable = AppError("expected value").wrap("unreadable line");
  // Rewording takes the place of the outermost text, where another wrap would have kept
  // "unreadable line" as a cause.
  EXPECT_EQ(std::move(unreadable).reworded("unreadable line 7").display(), "unreadable line 7: expected value");
  // With no causes behind it, the error's only text is the outermost one and is replaced.
  EXPECT_EQ(AppError("alone").reworded("renamed").display(), "renamed");
}

TEST(AppError, LogErrPassesResultsThroughUnchanged) {
  std::expected<int, std::string> ok = 5;
  EXPECT_EQ(*log_err(ok, "ctx"), 5);
  std::expected<int, std::string> bad = std::unexpected(std::string("boom"));
  // The context "ctx" must not find its way into the error that is returned.
  EXPECT_EQ(log_err(bad, "ctx").error(), "boom");
}
