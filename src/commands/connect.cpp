#include "commands/connect.hpp"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <span>
#include <vector>

#include <curl/curl.h>
#include <fmt/format.h>

#include "connect/bridge_config.hpp"
#include "connect/cancel.hpp"
#include "connect/form_urlencoded.hpp"
#include "connect/request_head.hpp"
#include "http/http.hpp"
#include "log/log.hpp"
#include "store_address/store_address.hpp"
#include "wire/casing.hpp"
#include "wire/random_token.hpp"
#include "wire/trim.hpp"
#include "wire/utf8.hpp"

namespace velmorada::commands::connect {

const std::string_view kConnectedPage =
    "<html><body style=\"font-family:system-ui;padding:32px\"><h2>Connected.</h2><p>You can close this tab.</p>"
    "<script>window.close()</script></body></html>";

namespace {

constexpr std::string_view kTarget = "velmorada_lib::commands::connect";

// Browsers may open a spare connection and never use it, and any local program can open many,
// silent or trickling a byte now and then. A browser sends its whole request head at once, so a
// connection that has not within a few seconds of being accepted (or, once refused, has not
// closed) is closed, whatever it sends meanwhile. With every place taken, a newcomer still gets
// one: see make_room.
constexpr std::size_t kMaxConnections = 64;
constexpr std::chrono::seconds kConnectionTimeLimit{3};

struct Connection {
  velmorada::connect::Fd fd;
  velmorada::connect::Clock::time_point due{};  // closed then, unless it is done with before
  std::string received;
  bool ended = false;
  // Refused and answered: what the peer still sends is read and dropped until it closes, so that
  // closing on unread data does not reset the connection before the peer has read the answer.
  bool answered = false;
};

std::string answer(std::string_view status, std::string_view content_type, std::string_view body) {
  return fmt::format("HTTP/1.1 {}\r\nContent-Type: {}\r\nContent-Length: {}\r\nConnection: close\r\n\r\n{}", status,
                     content_type, body.size(), body);
}

std::string html_escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// Shown instead of "Connected." when the redirect cannot be taken; the app shows the same text.
std::string failure_page(std::string_view message) {
  return fmt::format(
      "<html><body style=\"font-family:system-ui;padding:32px\"><h2>Connection failed.</h2><p>{}</p>"
      "<p>You can close this tab and try again in Velmorada.</p></body></html>",
      html_escape(message));
}

enum class Step { Keep, Drop, Finish };

// Answers a request that is not the bridge's redirect; the connection then waits for the peer to close.
Step refuse(Connection& c, int status, std::string_view reason, velmorada::connect::Deadline deadline) {
  log::warn(kTarget, "refused loopback request", {{"status", std::to_string(status)}});
  if (!velmorada::connect::send_all(c.fd, answer(fmt::format("{} {}", status, reason), "text/plain", reason),
                                    deadline) ||
      !velmorada::connect::shutdown_write(c.fd))
    return Step::Drop;
  c.answered = true;
  c.received.clear();
  c.due = velmorada::connect::Clock::now() + kConnectionTimeLimit;
  return Step::Keep;
}

AcceptFailure failure(AppError e) { return AcceptFailure{AcceptFailure::Kind::Failed, std::move(e)}; }
AcceptFailure failure(std::string context, AppError cause) {
  return failure(std::move(cause).wrap(std::move(context)));
}
AcceptFailure failure(std::string context, std::string cause) {
  return failure(std::move(context), AppError(std::move(cause)));
}

struct Served {
  Step step = Step::Keep;
  std::expected<Redirect, AcceptFailure> result{};
};

Served finish(std::expected<Redirect, AcceptFailure> r) { return {Step::Finish, std::move(r)}; }

// The redirect's values, or what is missing or wrong.
Result<Redirect> take_redirect(std::string_view query, const Expected& expected) {
  auto pairs = velmorada::connect::parse(query);
  const std::string* shop = velmorada::connect::first(pairs, "shop");
  if (!shop) return fail("missing `shop` in redirect");
  const std::string* token = velmorada::connect::first(pairs, "access_token");
  if (!token) return fail("missing `access_token` in redirect");
  // Decoded from %0d%0a and the like, it would break the header of every request it went with.
  if (http::has_control_character(*token)) return fail("the `access_token` in the redirect holds a control character");
  const std::string* scope = velmorada::connect::first(pairs, "scope");
  Redirect r{*shop, *token, scope ? *scope : std::string()};
  if (expected.check)
    if (auto problem = expected.check(r)) return fail(*problem);
  return r;
}

// One request whose head has fully arrived.
Served handle(Connection& c, const velmorada::connect::Scan& scan, const Expected& expected,
              velmorada::connect::Deadline deadline) {
  std::string_view head(c.received.data(), scan.head_end);
  std::string_view line = head.substr(0, scan.line_end);
  std::optional<std::string_view> target;
  if (velmorada::wire::is_utf8(line)) target = velmorada::connect::request_target(line);
  if (!target) {
    return {refuse(c, 400, "Bad Request", deadline)};
  }
  std::size_t q = target->find('?');
  std::string_view path = target->substr(0, q);
  if (path != expected.path) {
    return {refuse(c, 404, "Not Found", deadline)};
  }
  std::string_view query = q == std::string_view::npos ? std::string_view() : target->substr(q + 1);

  // From here on the peer knew this attempt's secret path: this is the bridge's redirect, and what
  // goes wrong with it ends the attempt.
  for (std::string_view h : velmorada::connect::header_lines(head, scan.line_end))
    if (!velmorada::wire::is_utf8(h))
      return finish(std::unexpected(failure("drain headers", "stream did not contain valid UTF-8")));

  auto redirect = take_redirect(query, expected);
  if (!redirect) {
    // The browser shows why; the answer may not get through, which changes nothing for the app.
    (void)velmorada::connect::send_all(
        c.fd, answer("400 Bad Request", "text/html; charset=utf-8", failure_page(redirect.error().display())),
        deadline);
    (void)velmorada::connect::shutdown_write(c.fd);
    return finish(std::unexpected(failure(redirect.error())));
  }
  std::string page_head =
      fmt::format("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: {}\r\nConnection: close\r\n\r\n",
                  kConnectedPage.size());
  if (auto w = velmorada::connect::send_all(c.fd, page_head, deadline); !w)
    return finish(std::unexpected(failure("write response", w.error())));
  if (auto w = velmorada::connect::send_all(c.fd, kConnectedPage, deadline); !w)
    return finish(std::unexpected(failure("write body", w.error())));
  if (auto w = velmorada::connect::shutdown_write(c.fd); !w)
    return finish(std::unexpected(failure("shutdown socket", w.error())));
  return finish(std::move(*redirect));
}

// Whether the request line (as far as it has arrived) asks for exactly `path`.
bool names_path(std::string_view received, std::string_view path) {
  std::size_t space = received.find(' ');
  if (space == std::string_view::npos) return false;
  std::string_view target = received.substr(space + 1);
  if (!target.starts_with(path)) return false;
  std::string_view after = target.substr(path.size());
  return after.empty() || after.front() == '?' || after.front() == ' ' || after.front() == '\r' ||
         after.front() == '\n';
}

// Closes the connections whose time is up; answers when the next one falls due.
velmorada::connect::Deadline close_late(std::vector<Connection>& conns) {
  auto now = velmorada::connect::Clock::now();
  velmorada::connect::Deadline next;
  std::erase_if(conns, [&](const Connection& c) {
    if (c.due <= now) return true;
    if (!next || c.due < *next) next = c.due;
    return false;
  });
  return next;
}

// With every place taken, the newcomer (the last one) gets the place of another: first one that
// was refused or has sent part of a head, the longest waiting first, as a browser sends its head
// whole; else the silent one accepted last, so a silent connection of the browser's that came
// before a flood keeps its place until its time is up.
void make_room(std::vector<Connection>& conns) {
  if (conns.size() <= kMaxConnections) return;
  auto others = std::span(conns).first(conns.size() - 1);
  auto busy = std::ranges::min_element(
      others, {}, [](const Connection& c) { return std::pair(c.received.empty() && !c.answered && !c.ended, c.due); });
  if (busy->received.empty() && !busy->answered && !busy->ended) busy = others.end() - 1;
  conns.erase(conns.begin() + (busy - others.begin()));
}

// Takes in what the connection has sent and deals with it once its head is there.
Served serve(Connection& c, const Expected& expected, velmorada::connect::Deadline deadline) {
  char buf[4096];
  if (c.answered) {
    for (;;) {
      auto r = velmorada::connect::receive(c.fd, buf, sizeof buf);
      if (!r || (*r && **r == 0)) return {Step::Drop};
      if (!*r) return {Step::Keep};
    }
  }
  while (!c.ended && c.received.size() <= velmorada::connect::kMaxHeadBytes) {
    auto r = velmorada::connect::receive(c.fd, buf, sizeof buf);
    if (!r) return {Step::Drop};  // a broken connection of a peer we know nothing about
    if (!*r) break;
    if (**r == 0) c.ended = true;
    else c.received.append(buf, **r);
  }
  if (c.ended && c.received.empty()) return {Step::Drop};  // opened and closed without a word
  auto scan = velmorada::connect::scan(c.received, c.ended);
  switch (scan.state) {
    case velmorada::connect::State::Incomplete: return {Step::Keep};
    case velmorada::connect::State::TooLarge:
      if (names_path(c.received, expected.path)) {
        // The bridge's redirect, which cannot be taken: waiting on would only run into the deadline.
        (void)refuse(c, 431, "Request Header Fields Too Large", deadline);
        return finish(std::unexpected(failure("callback request refused", "its header block is over 16 KiB")));
      }
      return {refuse(c, 431, "Request Header Fields Too Large", deadline)};
    case velmorada::connect::State::Complete: break;
  }
  return handle(c, scan, expected, deadline);
}

}  // namespace

std::expected<Redirect, AcceptFailure> accept_one(velmorada::connect::Fd listener, const Expected& expected,
                                                  velmorada::connect::Deadline deadline) {
  std::vector<Connection> conns;
  std::vector<pollfd> fds;
  for (;;) {
    if (deadline && velmorada::connect::Clock::now() >= *deadline)
      return std::unexpected(AcceptFailure{AcceptFailure::Kind::TimedOut});
    velmorada::connect::Deadline wake = close_late(conns);
    if (!wake || (deadline && *deadline < *wake)) wake = deadline;
    fds.assign(1, pollfd{listener.get(), POLLIN, 0});
    for (const auto& c : conns) fds.push_back(pollfd{c.fd.get(), POLLIN, 0});
    if (expected.cancel_fd >= 0) fds.push_back(pollfd{expected.cancel_fd, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), velmorada::connect::poll_timeout(wake)) < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(failure("accept loopback connection", velmorada::connect::system_error_text(errno)));
    }
    if (expected.cancel_fd >= 0 && fds.back().revents != 0)
      return std::unexpected(AcceptFailure{AcceptFailure::Kind::Cancelled});
    // Walk backwards so that dropping a connection keeps the remaining indices valid.
    for (std::size_t i = conns.size(); i-- > 0;) {
      if (fds[i + 1].revents == 0) continue;
      Served s = serve(conns[i], expected, deadline);
      if (s.step == Step::Finish) return std::move(s.result);
      if (s.step == Step::Drop) conns.erase(conns.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (fds[0].revents == 0) continue;
    for (;;) {
      auto a = velmorada::connect::accept_pending(listener);
      if (!a) return std::unexpected(failure("accept loopback connection", a.error()));
      if (!*a) break;
      log::info(kTarget, "loopback connection accepted", {{"peer", log::quoted((*a)->peer)}});
      conns.push_back(
          Connection{std::move((*a)->fd), velmorada::connect::Clock::now() + kConnectionTimeLimit, {}, false});
      // What a browser sends usually arrives with the connection: serve it before more are taken.
      Served s = serve(conns.back(), expected, deadline);
      if (s.step == Step::Finish) return std::move(s.result);
      if (s.step == Step::Drop) conns.pop_back();
      else make_room(conns);
    }
  }
}

}  // namespace velmorada::commands::connect

namespace velmorada::commands::connect {
namespace {

// The callback path of one attempt: the configured path followed by 128 random bits, which only
// the browser (through the bridge) learns.
Result<std::string> attempt_path(std::string_view callback_path) {
  auto token = wire::random_token();
  if (!token) return fail(token.error().text);
  std::string path(callback_path);
  if (!path.ends_with('/')) path += '/';
  return path + *token;
}

struct CurlUrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

// {base}/install?shop=…&port=…&path=…
Result<std::string> install_url(std::string_view base, std::string_view shop, std::uint16_t port,
                                std::string_view path) {
  std::string url(base);
  while (url.ends_with('/')) url.pop_back();
  url += "/install";
  std::unique_ptr<CURLU, CurlUrlDeleter> u(curl_url());
  if (!u) return fail("out of memory");
  if (CURLUcode rc = curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0); rc != CURLUE_OK)
    return fail(curl_url_strerror(rc));
  char* out = nullptr;
  if (CURLUcode rc = curl_url_get(u.get(), CURLUPART_URL, &out, 0); rc != CURLUE_OK) return fail(curl_url_strerror(rc));
  std::string text(out);
  curl_free(out);
  // The pairs are appended as written here: the URL parser would re-case their percent escapes.
  text += text.find('?') == std::string::npos ? '?' : '&';
  text +=
      fmt::format("shop={}&port={}&path={}", velmorada::connect::encode(shop), port, velmorada::connect::encode(path));
  return text;
}

velmorada::connect::Deadline deadline_after(std::uint64_t seconds) {
  auto now = velmorada::connect::Clock::now();
  auto room =
      std::chrono::duration_cast<std::chrono::seconds>(velmorada::connect::Clock::time_point::max() - now).count();
  if (seconds >= static_cast<std::uint64_t>(room)) return std::nullopt;  // beyond the clock: no deadline
  return now + std::chrono::seconds(static_cast<std::int64_t>(seconds));
}

}  // namespace

Result<Json> connect_shopify(const args::Args& args, app::App& app) {
  auto read = args::read_all(args.text("shop"));
  if (!read) return std::unexpected(std::move(read.error()));
  auto [typed] = std::move(*read);
  std::string shop = wire::to_lower(wire::trim(typed));
  if (!shop.ends_with(velmorada::store_address::STORE_DOMAIN_SUFFIX))
    return fail(fmt::format("Shop must be a `*{}` domain (got '{}').", velmorada::store_address::STORE_DOMAIN_SUFFIX,
                            velmorada::store_address::shown_address(shop)));

  velmorada::connect::BridgeConfig cfg =
      velmorada::connect::BridgeConfig::from_section(app.plugin_config(velmorada::connect::kBridgeSection));

  // Registered before anything is opened, so a cancel that follows the browser opening finds it.
  auto cancel = velmorada::connect::CancelSignal::open();
  if (!cancel) return std::unexpected(std::move(cancel.error()).wrap("Could not prepare the connect attempt"));

  auto listener = log_err(velmorada::connect::bind_listener(), "failed to bind loopback");
  if (!listener) return std::unexpected(std::move(listener.error()).wrap("Could not bind loopback port"));
  auto port = velmorada::connect::local_port(*listener);
  if (!port) return std::unexpected(port.error());
  log::info(kTarget, "loopback listener bound", {{"port", std::to_string(*port)}});

  auto path = attempt_path(cfg.callback_path);
  if (!path) return std::unexpected(std::move(path.error()).wrap("Could not create the callback secret"));
  auto url = install_url(cfg.base, shop, *port, *path);
  if (!url) return std::unexpected(std::move(url.error()).wrap("invalid BRIDGE base URL"));

  log::info(kTarget, "opening browser for OAuth install", {{"bridge", log::quoted(cfg.base)}});
  if (auto opened = log_err(app.open_url(*url), "failed to open browser"); !opened)
    return std::unexpected(std::move(opened.error()).wrap("Could not open browser"));

  connect::Expected expected{*path,
                             [&shop](const connect::Redirect& r) -> std::optional<std::string> {
                               if (wire::ascii_iequals(r.shop, shop)) return std::nullopt;
                               log::error(kTarget, "shop mismatch in OAuth redirect",
                                          {{"requested", log::quoted(shop)}, {"received", log::quoted(r.shop)}});
                               return fmt::format("OAuth redirect shop mismatch: expected '{}', got '{}'.", shop,
                                                  velmorada::store_address::shown_address(r.shop));
                             },
                             (*cancel)->fd()};
  auto got = connect::accept_one(std::move(*listener), expected, deadline_after(cfg.timeout_seconds));
  if (!got) {
    if (got.error().kind == connect::AcceptFailure::Kind::Cancelled)
      log::info(kTarget, "browser connect cancelled by the user");
    else if (got.error().kind == connect::AcceptFailure::Kind::TimedOut)
      log::warn(kTarget, "user did not complete OAuth in time", {{"timeout", std::to_string(cfg.timeout_seconds)}});
    return std::unexpected(error::from(got.error()));
  }
  log::info(kTarget, "OAuth install complete",
            {{"shop", log::quoted(got->shop)},
             {"token_len", std::to_string(got->access_token.size())},
             {"scope_len", std::to_string(got->scope.size())}});
  return wire::to_json(*got);
}

Result<Json> cancel_connect(const args::Args&, app::App&) {
  std::size_t woken = velmorada::connect::cancel_waiting();
  log::info(kTarget, "cancel of the browser connect requested", {{"waiting", std::to_string(woken)}});
  return Json(nullptr);
}

}  // namespace velmorada::commands::connect

namespace velmorada::error {

AppError from(const commands::connect::AcceptFailure& f) {
  using Kind = commands::connect::AcceptFailure::Kind;
  switch (f.kind) {
    case Kind::Cancelled: return AppError(std::string(commands::connect::kCancelledText));
    case Kind::TimedOut: return AppError(std::string(commands::connect::kTimedOutText));
    case Kind::Failed: break;
  }
  return f.cause ? *f.cause : AppError("internal error");
}

}  // namespace velmorada::error
