// Custom-domain resolution against the fake: admin redirects first (never followed), then the
// storefront page (redirects followed), with the events that explain each step.
#include <gtest/gtest.h>

#include "fake/fake_admin.hpp"
#include "store_address/store_address.hpp"
#include "support/log_capture.hpp"

using namespace velmorada;
using velmorada::testing::FakeAdmin;
using velmorada::testing::FakeReply;
using velmorada::testing::LogCapture;
using velmorada::testing::RecordedRequest;

namespace {

FakeReply redirect(const std::string& to, int status = 302) {
  FakeReply r = FakeReply::text("", status);
  r.headers.emplace_back("Location", to);
  return r;
}

// Gives the client a failed transfer instead of an HTTP status, which the lookup logs differently
// from an answer that merely lacks a redirect.
FakeReply dropped() {
  FakeReply r;
  r.close_without_answer = true;
  return r;
}

// Keeps the order of arrival, so comparing the whole list proves both the sequence of steps and
// that no further request was made.
std::vector<std::string> paths(const FakeAdmin& fake) {
  std::vector<std::string> out;
  for (const auto& r : fake.requests()) out.push_back(r.host + r.path);
  return out;
}

}  // namespace

TEST(ResolveStoreDomain, AdminRedirectAnswersWithOneRequest) {
  LogCapture log;
  FakeAdmin fake;
  fake.on_path("GET", "/admin",
               [](const RecordedRequest&) { return redirect("https://velvet-goods.myshopify.com/admin"); });
  // The store's name is taken from the Location header alone; velvet-goods.myshopify.com is never
  // contacted, as the single recorded path shows.
  EXPECT_EQ(store_address::resolve_store_domain("shop.example.com"), "velvet-goods.myshopify.com");
  EXPECT_EQ(paths(fake), std::vector<std::string>{"shop.example.com/admin"});
  // The probes carry nothing of ours: no token, no user agent.
  auto r = fake.requests().at(0);
  EXPECT_EQ(r.header("x-shopify-access-token"), "");
  EXPECT_EQ(r.header("user-agent"), "");
  EXPECT_EQ(
      log.matching({" INFO", "resolved via redirect", "velvet-goods.myshopify.com", "https://shop.example.com/admin"})
          .size(),
      1u)
      << log.text();
}

TEST(ResolveStoreDomain, FailedFirstProbeIsWarnedAndTheSecondAnswers) {
  LogCapture log;
  FakeAdmin fake;
  fake.on_path("GET", "/admin", [](const RecordedRequest&) { return dropped(); });
  fake.on_path("GET", "/admin/auth/login", [](const RecordedRequest&) {
    // A 301 counts as a redirect just like the 302 that the helper sends by default.
    return redirect("https://velvet-goods.myshopify.com/admin/auth/login", 301);
  });
  EXPECT_EQ(store_address::resolve_store_domain("shop.example.com"), "velvet-goods.myshopify.com");
  EXPECT_EQ(paths(fake), (std::vector<std::string>{"shop.example.com/admin", "shop.example.com/admin/auth/login"}));
  EXPECT_EQ(log.matching({" WARN", "redirect probe failed", "https://shop.example.com/admin"}).size(), 1u)
      << log.text();
}

TEST(ResolveStoreDomain, StorefrontPageIsReadAfterRedirectsWhenTheProbesGiveNothing) {
  LogCapture log;
  FakeAdmin fake;
  // /admin answers without a redirect; /admin/auth/login redirects to a host that is not a store.
  fake.on_path("GET", "/admin",
               [](const RecordedRequest&) { return FakeReply::text("<html>admin</html>", 200, "text/html"); });
  fake.on_path("GET", "/admin/auth/login",
               [](const RecordedRequest&) { return redirect("https://accounts.example.org/login"); });
  // Both hosts would land here for "/". Only the custom domain redirects; the 404 for others keeps
  // a request to the wrong host from finding the page.
  fake.on_path("GET", "/", [](const RecordedRequest& r) {
    if (r.host == "shop.example.com") return redirect("https://www.example.com/home", 301);
    return FakeReply::text("", 404);
  });
  // This page can be reached only by following the storefront redirect, and its host name stands
  // inside script text, not in a link or header.
  fake.on_path("GET", "/home", [](const RecordedRequest&) {
    return FakeReply::text("<script>Shopify.shop = \"velvet-goods.myshopify.com\";</script>", 200, "text/html");
  });
  EXPECT_EQ(store_address::resolve_store_domain("shop.example.com"), "velvet-goods.myshopify.com");
  EXPECT_EQ(paths(fake), (std::vector<std::string>{"shop.example.com/admin", "shop.example.com/admin/auth/login",
                                                   "shop.example.com/", "www.example.com/home"}));
  EXPECT_EQ(log.matching({"DEBUG", "got redirect location", "https://accounts.example.org/login"}).size(), 1u)
      << log.text();
  EXPECT_EQ(log.matching({" INFO", "resolved via storefront scrape", "velvet-goods.myshopify.com"}).size(), 1u)
      << log.text();
}

TEST(ResolveStoreDomain, NothingFoundOrStorefrontFailureGivesNone) {
  {
    // Each block has its own capture and fake, so counts from one case cannot leak into the next.
    LogCapture log;
    FakeAdmin fake;
    fake.on_path("GET", "/", [](const RecordedRequest&) {
      return FakeReply::text("<html>no store here</html>", 200, "text/html");
    });
    EXPECT_EQ(store_address::resolve_store_domain("shop.example.com"), std::nullopt);
    // Three requests are the two admin probes, which have no handler here, and the storefront
    // page. A page that names no store is an ordinary outcome, hence no ERROR line.
    EXPECT_EQ(fake.requests().size(), 3u);
    EXPECT_TRUE(log.matching({"ERROR"}).empty()) << log.text();
  }
  {
    LogCapture log;
    FakeAdmin fake;
    fake.on_path("GET", "/", [](const RecordedRequest&) { return dropped(); });
    EXPECT_EQ(store_address::resolve_store_domain("shop.example.com"), std::nullopt);
    // A failed storefront fetch is an ERROR where a failed probe is only a WARN: no later step is
    // left to answer.
    EXPECT_EQ(log.matching({"ERROR", "storefront fetch failed", "https://shop.example.com/"}).size(), 1u) << log.text();
  }
  {
    LogCapture log;
    FakeAdmin fake;
    fake.on_path("GET", "/", [](const RecordedRequest&) {
      // The head arrives with status 200, but the body breaks off before its end. This is logged
      // as a body failure, apart from a failed fetch, and yields no store.
      FakeReply r = FakeReply::text(std::string(5000, 'x') + "velvet-goods.myshopify.com", 200, "text/html");
      r.cut_off = true;
      return r;
    });
    EXPECT_EQ(store_address::resolve_store_domain("shop.example.com"), std::nullopt);
    EXPECT_EQ(log.matching({"ERROR", "failed to read storefront body"}).size(), 1u) << log.text();
  }
}
