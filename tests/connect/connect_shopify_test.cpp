// connect_shopify end to end: the command opens the install page, the test's opener plays the
// browser and the bridge, and every request travels over real TCP to the loopback listener.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <thread>

#include "commands/connect.hpp"
#include "connect/browser.hpp"
#include "support/invoke.hpp"
#include "support/log_capture.hpp"
#include "support/test_app.hpp"

using namespace velmorada;
using namespace velmorada::testing;

namespace {

const std::string kConnectedAnswer =
    "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 149\r\nConnection: close\r\n\r\n"
    "<html><body style=\"font-family:system-ui;padding:32px\"><h2>Connected.</h2><p>You can close this tab.</p>"
    "<script>window.close()</script></body></html>";

const std::string kGoodQuery = "shop=test-shop.myshopify.com&access_token=shpat_secret&scope=read_products";

class ConnectShopify : public ::testing::Test {
 protected:
  void SetUp() override {
    logs.clear();
    set_bridge({{"base", "https://bridge.test"}, {"callbackPath", "/cb"}, {"timeoutSeconds", 10}});
  }
  void TearDown() override { join_browser(); }

  void set_bridge(Json section) { app->config["velmorada-bridge"] = std::move(section); }

  // The bridge's part, run on a thread of its own once the command has opened the install page.
  void on_install(std::function<void(const Install&)> play) {
    app->opener = [this, play](const std::string& url) { browser = std::thread(play, parse_install(url)); };
  }
  void join_browser() {
    if (browser.joinable()) browser.join();
  }

  Invocation connect(const std::string& shop = "test-shop.myshopify.com") {
    auto r = invoke("connect_shopify", {{"shop", shop}}, app);
    join_browser();
    return r;
  }

  // Runs one attempt in which the bridge sends the browser back with `query`.
  std::pair<Invocation, std::string> redirect_with(const std::string& query,
                                                   const std::string& shop = "test-shop.myshopify.com") {
    Answers got;
    on_install([&](const Install& i) { got.add(round_trip(i.port, get(i.path + "?" + query, i.port))); });
    auto r = connect(shop);
    auto all = got.all();
    return {r, all.empty() ? std::string() : all.front()};
  }

  // Waits until the listener has taken in `n` connections in all.
  void accepted(std::size_t n) {
    for (int k = 0; k < 3000 && logs.count({"loopback connection accepted"}) < n; ++k)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(logs.count({"loopback connection accepted"}), n);
  }

  std::shared_ptr<TestApp> app = std::make_shared<TestApp>();
  std::thread browser;
  LogCapture& logs = LogCapture::get();
};

}  // namespace

TEST_F(ConnectShopify, AnswersConnectedAndReturnsTheCredentials) {
  auto [r, answer] =
      redirect_with("shop=test-shop.myshopify.com&access_token=shpat_secret&scope=read_products%2Cwrite_products",
                    "  Test-Shop.MYSHOPIFY.com ");
  ASSERT_TRUE(r.ok) << r.json;
  EXPECT_EQ(
      r.json,
      R"({"shop":"test-shop.myshopify.com","accessToken":"shpat_secret","scope":"read_products,write_products"})");
  EXPECT_EQ(answer, kConnectedAnswer);

  // The install page gets the normalised shop, the port and the callback path with this attempt's secret.
  ASSERT_EQ(app->opened_urls().size(), 1u);
  std::smatch m;
  std::string url = app->opened_urls()[0];
  ASSERT_TRUE(std::regex_match(
      url, m,
      std::regex(
          R"(https://bridge\.test/install\?shop=test-shop\.myshopify\.com&port=(\d+)&path=%2Fcb%2F[0-9a-f]{32})")))
      << url;
  EXPECT_EQ(
      logs.count({" INFO ", "velmorada_lib::commands::connect:", "loopback listener bound", "port=" + m[1].str()}), 1u);
  EXPECT_EQ(logs.count({"opening browser for OAuth install", "bridge=\"https://bridge.test\""}), 1u);
  EXPECT_EQ(logs.count({"OAuth install complete", "shop=\"test-shop.myshopify.com\"", "token_len=12", "scope_len=28"}),
            1u);
  EXPECT_FALSE(logs.mentions("shpat_secret"));
}

TEST_F(ConnectShopify, EveryAttemptHasItsOwnCallbackSecret) {
  set_bridge({{"base", "https://bridge.test"}, {"callbackPath", "/cb"}, {"timeoutSeconds", 0}});
  connect();
  connect();
  auto urls = app->opened_urls();
  ASSERT_EQ(urls.size(), 2u);
  EXPECT_NE(parse_install(urls[0]).path, parse_install(urls[1]).path);
}

TEST_F(ConnectShopify, TrailingSlashesOfTheBaseAndOtherCallbackPaths) {
  set_bridge({{"base", "https://bridge.test///"}, {"callbackPath", "/oauth/done/"}, {"timeoutSeconds", 0}});
  connect();
  ASSERT_EQ(app->opened_urls().size(), 1u);
  Install i = parse_install(app->opened_urls()[0]);
  EXPECT_EQ(i.base, "https://bridge.test/install");
  EXPECT_TRUE(std::regex_match(i.path, std::regex("/oauth/done/[0-9a-f]{32}"))) << i.path;
}

TEST_F(ConnectShopify, ChecksTheRedirectBeforeAnswering) {
  struct Case {
    const char* name;
    std::string query;
    std::string result;  // the JSON answer, or the error text
    bool ok;
  };
  const Case cases[] = {
      {"shop differs only in ASCII case", "shop=Test-Shop.MyShopify.com&access_token=t1&scope=read_products",
       R"({"shop":"Test-Shop.MyShopify.com","accessToken":"t1","scope":"read_products"})", true},
      {"no scope", "shop=test-shop.myshopify.com&access_token=t1",
       R"({"shop":"test-shop.myshopify.com","accessToken":"t1","scope":""})", true},
      {"first of repeated pairs",
       "shop=test-shop.myshopify.com&access_token=t1&shop=evil.myshopify.com&access_token=t2&&x",
       R"({"shop":"test-shop.myshopify.com","accessToken":"t1","scope":""})", true},
      {"values decoded", "scope=a+b%2Cc%zz&access_token=%FF%2B&shop=test-shop.myshopify.com",
       "{\"shop\":\"test-shop.myshopify.com\",\"accessToken\":\"\xEF\xBF\xBD+\",\"scope\":\"a b,c%zz\"}", true},
      {"no token", "shop=test-shop.myshopify.com&scope=read_products", "missing `access_token` in redirect", false},
      {"names differ only in case", "Shop=test-shop.myshopify.com&Access_Token=t1", "missing `shop` in redirect",
       false},
      {"no shop", "access_token=t1", "missing `shop` in redirect", false},
      {"empty query", "", "missing `shop` in redirect", false},
      // Decoded, it would add a header to every request it went with.
      {"token with a line break", "shop=test-shop.myshopify.com&access_token=shpat_x%0d%0aX-Injected:+yes",
       "the `access_token` in the redirect holds a control character", false},
      {"token with a bare line feed", "shop=test-shop.myshopify.com&access_token=shpat_x%0A",
       "the `access_token` in the redirect holds a control character", false},
      {"token with a NUL", "shop=test-shop.myshopify.com&access_token=shpat%00x",
       "the `access_token` in the redirect holds a control character", false},
      {"token with a DEL", "shop=test-shop.myshopify.com&access_token=shpat%7Fx",
       "the `access_token` in the redirect holds a control character", false},
      {"another shop", "shop=other-shop.myshopify.com&access_token=t1",
       "OAuth redirect shop mismatch: expected 'test-shop.myshopify.com', got 'other-shop.myshopify.com'.", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    logs.clear();
    auto [r, answer] = redirect_with(c.query);
    EXPECT_EQ(r.ok, c.ok);
    if (c.ok) {
      EXPECT_EQ(r.json, c.result);
      EXPECT_EQ(answer, kConnectedAnswer);
    } else {
      EXPECT_EQ(r.error(), c.result);
      // The browser is told the same, and never "Connected.".
      EXPECT_TRUE(answer.starts_with("HTTP/1.1 400 Bad Request\r\n")) << answer;
      EXPECT_NE(answer.find("Connection failed."), std::string::npos);
      EXPECT_EQ(answer.find("Connected."), std::string::npos);
    }
  }
  EXPECT_EQ(logs.count({"ERROR", "shop mismatch in OAuth redirect", "requested=\"test-shop.myshopify.com\"",
                        "received=\"other-shop.myshopify.com\""}),
            1u);
}

TEST_F(ConnectShopify, FailurePageEscapesWhatTheRedirectCarried) {
  auto [r, answer] = redirect_with("shop=%3Cscript%3Ex.myshopify.com&access_token=t1");
  EXPECT_EQ(r.error(),
            "OAuth redirect shop mismatch: expected 'test-shop.myshopify.com', got '<script>x.myshopify.com'.");
  EXPECT_EQ(answer.find("<script>x"), std::string::npos);
  EXPECT_NE(answer.find("&lt;script&gt;x.myshopify.com"), std::string::npos);
}

TEST_F(ConnectShopify, RefusesOtherRequestsAndKeepsWaiting) {
  struct Case {
    const char* name;
    std::function<std::string(const Install&)> request;
    std::string answer_starts;  // "" when the connection is closed without an answer
  };
  const std::string good = "?" + kGoodQuery;
  const Case cases[] = {
      {"the bare callback path", [&](const Install& i) { return get("/cb" + good, i.port); },
       "HTTP/1.1 404 Not Found\r\n"},
      {"another secret", [&](const Install& i) { return get("/cb/" + std::string(32, '0') + good, i.port); },
       "HTTP/1.1 404 Not Found\r\n"},
      {"the secret with more after it", [&](const Install& i) { return get(i.path + "x" + good, i.port); },
       "HTTP/1.1 404 Not Found\r\n"},
      {"the secret below another path", [&](const Install& i) { return get("/x" + i.path + good, i.port); },
       "HTTP/1.1 404 Not Found\r\n"},
      {"favicon", [&](const Install& i) { return get("/favicon.ico", i.port); }, "HTTP/1.1 404 Not Found\r\n"},
      {"one word", [](const Install&) { return std::string("GET\r\n\r\n"); }, "HTTP/1.1 400 Bad Request\r\n"},
      {"request line not UTF-8", [&](const Install& i) { return "GET " + i.path + "?shop=\xff HTTP/1.1\r\n\r\n"; },
       "HTTP/1.1 400 Bad Request\r\n"},
      {"head too large, on another path",
       [&](const Install&) { return "GET /cb" + good + " HTTP/1.1\r\nX-Pad: " + std::string(20000, 'a') + "\r\n\r\n"; },
       "HTTP/1.1 431 Request Header Fields Too Large\r\n"},
      {"closed without a word", [](const Install&) { return std::string(); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Answers got;
    on_install([&](const Install& i) {
      got.add(round_trip(i.port, c.request(i), /*end_sending=*/true));
      got.add(round_trip(i.port, get(i.path + good, i.port)));
    });
    auto r = connect();
    ASSERT_TRUE(r.ok) << r.json;
    EXPECT_EQ(r.json, R"({"shop":"test-shop.myshopify.com","accessToken":"shpat_secret","scope":"read_products"})");
    auto all = got.all();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_TRUE(all[0].starts_with(c.answer_starts)) << all[0];
    if (c.answer_starts.empty()) {
      EXPECT_EQ(all[0], "");
    }
    EXPECT_EQ(all[1], kConnectedAnswer);
  }
}

TEST_F(ConnectShopify, HeaderBlockEndedByTheStreamIsAnswered) {
  Answers got;
  on_install([&](const Install& i) {
    got.add(round_trip(i.port, "GET " + i.path + "?" + kGoodQuery + " HTTP/1.1\r\nHost: 127.0.0.1\r\n",
                       /*end_sending=*/true));
  });
  auto r = connect();
  ASSERT_TRUE(r.ok) << r.json;
  EXPECT_EQ(got.all().at(0), kConnectedAnswer);
}

TEST_F(ConnectShopify, HeaderNotUtf8OnTheCallbackEndsTheAttempt) {
  Answers got;
  on_install([&](const Install& i) {
    got.add(round_trip(i.port, "GET " + i.path + "?" + kGoodQuery + " HTTP/1.1\r\nX-Name: \xc3\x28\r\n\r\n"));
  });
  auto r = connect();
  EXPECT_EQ(r.error(), "drain headers: stream did not contain valid UTF-8");
  EXPECT_EQ(got.all().at(0), "");
}

TEST_F(ConnectShopify, SilentConnectionRunsIntoTheDeadline) {
  set_bridge({{"base", "https://bridge.test"}, {"callbackPath", "/cb"}, {"timeoutSeconds", 1}});
  std::unique_ptr<Socket> silent;
  on_install([&](const Install& i) { silent = std::make_unique<Socket>(i.port); });
  auto start = std::chrono::steady_clock::now();
  auto r = connect();
  EXPECT_EQ(r.error(), "Install cancelled (no response from browser).");
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
  EXPECT_EQ(logs.count({" WARN ", "user did not complete OAuth in time", "timeout=1"}), 1u);
  // The listener is gone with the attempt.
  EXPECT_EQ(silent->receive_all(), "");
}

TEST_F(ConnectShopify, SilentConnectionDoesNotHoldTheRedirectBack) {
  Answers got;
  on_install([&](const Install& i) {
    Socket silent(i.port);
    got.add(round_trip(i.port, get(i.path + "?" + kGoodQuery, i.port)));
  });
  auto r = connect();
  ASSERT_TRUE(r.ok) << r.json;
  EXPECT_EQ(got.all().at(0), kConnectedAnswer);
}

// A refused callback on the attempt's own secret path ends the attempt at once with its reason,
// instead of leaving the user waiting for the full timeout.
TEST_F(ConnectShopify, RefusedCallbackFailsTheAttemptAtOnce) {
  set_bridge({{"base", "https://bridge.test"}, {"callbackPath", "/cb"}, {"timeoutSeconds", 60}});
  struct Case {
    const char* name;
    std::function<std::string(const Install&)> request;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"header block over 16 KiB",
       [](const Install& i) {
         return "GET " + i.path + "?" + kGoodQuery + " HTTP/1.1\r\nCookie: " + std::string(20000, 'c') + "\r\n\r\n";
       },
       "callback request refused: its header block is over 16 KiB"},
      {"request line over 16 KiB",
       [](const Install& i) {
         return "GET " + i.path + "?" + kGoodQuery + "&pad=" + std::string(20000, 'p') + " HTTP/1.1\r\n\r\n";
       },
       "callback request refused: its header block is over 16 KiB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    on_install([&](const Install& i) { (void)round_trip(i.port, c.request(i), /*end_sending=*/true); });
    auto start = std::chrono::steady_clock::now();
    auto r = connect();
    EXPECT_EQ(r.error(), c.error);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  }
}

// Idle local connections, however many, neither hold back nor push out the browser's callback:
// silent ones are closed after a few seconds instead of the oldest being dropped.
TEST_F(ConnectShopify, AFloodOfSilentConnectionsCannotPushTheCallbackOut) {
  Answers got;
  std::vector<std::unique_ptr<Socket>> flood;
  on_install([&](const Install& i) {
    // The browser's connection opens first and is slow to send, as a busy browser can be.
    Socket browser_socket(i.port);
    for (int k = 0; k < 100; ++k) flood.push_back(std::make_unique<Socket>(i.port));
    browser_socket.send(get(i.path + "?" + kGoodQuery, i.port));
    got.add(browser_socket.receive_all());
  });
  auto r = connect();
  ASSERT_TRUE(r.ok) << r.json;
  EXPECT_EQ(got.all().at(0), kConnectedAnswer);
  // The silent ones were closed by the listener, or went with it.
  for (auto& s : flood) EXPECT_EQ(s->receive_all(), "");
}

// Local programs that have sent part of a request hold no place for good: 64 of them, each
// having taken a place, still leave room for the browser that comes after them.
TEST_F(ConnectShopify, PartialRequestsCannotKeepTheCallbackOut) {
  set_bridge({{"base", "https://bridge.test"}, {"callbackPath", "/cb"}, {"timeoutSeconds", 60}});
  Answers got;
  std::vector<std::unique_ptr<Socket>> tricklers;
  on_install([&](const Install& i) {
    for (int k = 0; k < 64; ++k) {
      tricklers.push_back(std::make_unique<Socket>(i.port));
      tricklers.back()->send("G");
    }
    accepted(64);
    Socket browser_socket(i.port);
    accepted(65);  // taken in before it says a word, as a busy browser's connection can be
    browser_socket.send(get(i.path + "?" + kGoodQuery, i.port));
    got.add(browser_socket.receive_all());
  });
  auto r = connect();
  ASSERT_TRUE(r.ok) << r.json;
  EXPECT_EQ(got.all().at(0), kConnectedAnswer);
}

// A connection that has not sent a whole request head within a few seconds is closed, however
// often it sends another byte; the attempt goes on and takes the real callback.
TEST_F(ConnectShopify, ATricklingConnectionIsClosed) {
  set_bridge({{"base", "https://bridge.test"}, {"callbackPath", "/cb"}, {"timeoutSeconds", 60}});
  Answers got;
  on_install([&](const Install& i) {
    Socket slow(i.port);
    std::string verdict = "still open";
    // A byte of a request line every tenth of a second, for up to half a minute.
    for (int k = 0; k < 300; ++k) {
      slow.send(k == 0 ? "G" : "x");
      if (slow.closed_within(std::chrono::milliseconds(100))) {
        verdict = "closed";
        break;
      }
    }
    got.add(verdict);
    got.add(round_trip(i.port, get(i.path + "?" + kGoodQuery, i.port)));
  });
  auto r = connect();
  ASSERT_TRUE(r.ok) << r.json;
  EXPECT_EQ(got.all().at(0), "closed");
  EXPECT_EQ(got.all().at(1), kConnectedAnswer);
}

TEST_F(ConnectShopify, ZeroTimeoutGivesUpAtOnceAfterOpeningTheBrowser) {
  set_bridge({{"base", "https://bridge.test"}, {"callbackPath", "/cb"}, {"timeoutSeconds", 0}});
  auto r = connect();
  EXPECT_EQ(r.error(), "Install cancelled (no response from browser).");
  EXPECT_EQ(app->opened_urls().size(), 1u);
}

TEST_F(ConnectShopify, RefusedBeforeAnythingOpens) {
  struct Case {
    const char* shop;
    const char* error;
  };
  const Case cases[] = {
      {"my-shop.com", "Shop must be a `*.myshopify.com` domain (got 'my-shop.com')."},
      {"  My-Shop  ", "Shop must be a `*.myshopify.com` domain (got 'my-shop')."},
      {"test-shop.myshopify.com/", "Shop must be a `*.myshopify.com` domain (got 'test-shop.myshopify.com/')."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shop);
    EXPECT_EQ(connect(c.shop).error(), c.error);
  }
  EXPECT_TRUE(app->opened_urls().empty());
  EXPECT_FALSE(logs.mentions("loopback listener bound"));
}

TEST_F(ConnectShopify, BadBaseUrl) {
  set_bridge({{"base", "not a url"}, {"callbackPath", "/cb"}});
  auto r = connect();
  EXPECT_TRUE(r.error().starts_with("invalid BRIDGE base URL: ")) << r.error();
  EXPECT_TRUE(app->opened_urls().empty());
}

namespace {
class NoBrowserApp : public TestApp {
 public:
  Result<void> open_url(const std::string&) override { return fail("no browser found"); }
};
}  // namespace

TEST_F(ConnectShopify, BrowserThatCannotBeStarted) {
  auto r = invoke("connect_shopify", {{"shop", "test-shop.myshopify.com"}}, std::make_shared<NoBrowserApp>());
  EXPECT_EQ(r.error(), "Could not open browser: no browser found");
  EXPECT_EQ(logs.count({"ERROR", "failed to open browser", "no browser found"}), 1u);
}

TEST_F(ConnectShopify, CancelEndsTheWaitAndClosesTheListener) {
  set_bridge({{"base", "https://bridge.test"}, {"callbackPath", "/cb"}, {"timeoutSeconds", 300}});
  std::unique_ptr<Socket> waiting;
  std::uint16_t port = 0;
  Invocation cancelled;
  on_install([&](const Install& i) {
    port = i.port;
    waiting = std::make_unique<Socket>(i.port);
    cancelled = invoke("cancel_connect", Json::object(), app);
  });
  auto r = connect();
  ASSERT_TRUE(cancelled.ok) << cancelled.json;
  EXPECT_EQ(cancelled.json, "null");
  EXPECT_EQ(r.error(), "Install cancelled.");
  EXPECT_EQ(logs.count({"browser connect cancelled by the user"}), 1u);
  // The connection that was waiting is closed, and the port takes no new one.
  EXPECT_EQ(waiting->receive_all(), "");
  EXPECT_THROW(Socket{port}, std::runtime_error);
  // With no attempt waiting, a cancel changes nothing and the next attempt is not affected.
  EXPECT_TRUE(invoke("cancel_connect", Json::object(), app).ok);
  auto [again, answer] = redirect_with(kGoodQuery);
  EXPECT_TRUE(again.ok) << again.json;
}

// The listener's three outcomes without a redirect reach the command's answer only through
// error::from, with the texts the user has always read.
TEST(AcceptFailure, BecomesTheAnswerTextThroughFrom) {
  using commands::connect::AcceptFailure;
  EXPECT_EQ(error::from(AcceptFailure{AcceptFailure::Kind::Cancelled}).display(), "Install cancelled.");
  EXPECT_EQ(error::from(AcceptFailure{AcceptFailure::Kind::TimedOut}).display(),
            "Install cancelled (no response from browser).");
  EXPECT_EQ(
      error::from(AcceptFailure{AcceptFailure::Kind::Failed, AppError("broken pipe").wrap("write body")}).display(),
      "write body: broken pipe");
}
