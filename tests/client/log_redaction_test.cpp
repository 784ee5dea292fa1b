// What reaches the log of an answer: signed links without their query strings, staged-upload
// credentials hidden, never the token.
#include <gtest/gtest.h>

#include "fake/fake_admin.hpp"
#include "graphql/client.hpp"
#include "log/redact.hpp"
#include "support/log_capture.hpp"

using namespace velmorada;
using velmorada::testing::FakeAdmin;
using velmorada::testing::LogCapture;

// Input and expected output are compared as whole strings, so spacing, escapes and key order must
// survive wherever nothing is hidden. Some rows are not JSON or stop in the middle of an object,
// and they must still come back in full, so the result cannot depend on the text parsing.
TEST(RedactSignedUrls, RemovesQueriesAndHidesFormParameters) {
  struct Case {
    const char* what;
    std::string in;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"result url", R"({"url":"https://storage.test/r.jsonl?X-Goog-Signature=abc&X-Goog-Credential=def","n":1})",
       R"({"url":"https://storage.test/r.jsonl","n":1})"},
      {"partial result url", R"({"partialDataUrl":"https://storage.test/p.jsonl?sig=abc"})",
       R"({"partialDataUrl":"https://storage.test/p.jsonl"})"},
      {"escaped ampersand in the query", R"({"url":"https://s.test/a?x=1\u0026sig=secret"})",
       R"({"url":"https://s.test/a"})"},
      {"escaped slashes", R"({"url":"https:\/\/s.test\/a?sig=secret"})", R"({"url":"https:\/\/s.test\/a"})"},
      {"escaped quote ends the link", R"({"m":"see \"https://s.test/a?sig=secret\" now"})",
       R"({"m":"see \"https://s.test/a\" now"})"},
      {"fragment", "https://a.test/b#frag", "https://a.test/b"},
      {"upper-case scheme", "HTTPS://A.test/x?s=1", "HTTPS://A.test/x"},
      {"plain text links", "see https://a.test/b?x=1 and http://c.test/?y", "see https://a.test/b and http://c.test/"},
      {"no query stays", R"({"value":"https://a.test/x","url":null})", R"({"value":"https://a.test/x","url":null})"},
      {"parameters anywhere",
       R"({"parameters":[{"name":"policy","value":"eyJ"},{"name":"x-goog-signature","value":"5ec"}]})",
       R"({"parameters":[{"name":"policy","value":"[redacted]"},{"name":"x-goog-signature","value":"[redacted]"}]})"},
      {"pretty parameters", "{\"parameters\" : [ { \"name\" : \"key\", \"value\" : \"tmp/1\" } ] }",
       "{\"parameters\" : [ { \"name\" : \"key\", \"value\" : \"[redacted]\" } ] }"},
      {"staged targets",
       R"({"stagedTargets":[{"url":"https://s.test/up?sig=1","parameters":[{"name":"acl","value":"private"}]}]})",
       R"({"stagedTargets":[{"url":"[redacted]","parameters":[{"name":"[redacted]","value":"[redacted]"}]}]})"},
      {"not JSON", "<Error><Code>x</Code></Error>", "<Error><Code>x</Code></Error>"},
      // Links found among many h's that start none, and right at the start or end of the text.
      {"h's that start no link", "hash Hh HTTP httpx ahttps://a.test/?s=1 h",
       "hash Hh HTTP httpx ahttps://a.test/?s=1 h"},
      {"link first", "https://a.test/x?s=1 then", "https://a.test/x then"},
      {"link after a run", std::string(100, 'a') + " Http://a.test/x?s=1", std::string(100, 'a') + " Http://a.test/x"},
      {"link last", "see:http://a.test/x#f", "see:http://a.test/x"},
      {"empty", "", ""},
      // The h of a link on either side of a boundary of eight bytes, after many quotes.
      {"link at byte 7", R"({"a":""https://a.test/x?s=1")", R"({"a":""https://a.test/x")"},
      {"link at byte 8", R"({"ab":""https://a.test/x?s=1")", R"({"ab":""https://a.test/x")"},
      {"link at byte 9", R"({"abc":""https://a.test/x?s=1")", R"({"abc":""https://a.test/x")"},
      {"h last", "abcdefgh", "abcdefgh"},
      {"ht last", "abcdefgHT", "abcdefgHT"},
      // The members found anywhere, one or both, or cut short at the end of the text.
      {"staged targets last", R"({"n":1,"x":"y","stagedTargets":[{"url":"https://s.test/up?sig=1"}]})",
       R"({"n":1,"x":"y","stagedTargets":[{"url":"[redacted]"}]})"},
      {"parameters after staged targets",
       R"({"stagedTargets":["a"],"p":{"parameters":[{"value":"v"}]},"u":"http://a.test/?q"})",
       R"({"stagedTargets":["[redacted]"],"p":{"parameters":[{"value":"[redacted]"}]},"u":"http://a.test/"})"},
      {"staged targets key at the end", R"({"stagedTargets")", R"({"stagedTargets")"},
      {"parameters key at the end", R"({"parameters")", R"({"parameters")"},
      {"parameters without a list", R"({"parameters":"https://a.test/?s"})", R"({"parameters":"https://a.test/"})"},
      {"key without its quotes", R"({"stagedTargets2":["a"],"xparameters":[{"value":"v"}]})",
       R"({"stagedTargets2":["a"],"xparameters":[{"value":"v"}]})"},
  };
  // EXPECT lets the remaining rows run after a mismatch, and the row's description tells which one
  // failed.
  for (const auto& c : cases) EXPECT_EQ(log::redact_signed_urls(c.in), c.out) << c.what;
}

// Sends two real queries through the client and inspects what the log pipeline recorded. The
// capture has to exist before the first query, because its constructor installs the sink and
// empties it.
TEST(RawBodyLog, SuccessfulBodiesAreLoggedAtDebugWithoutSecrets) {
  LogCapture log;
  FakeAdmin fake;
  // Both links carry a signature in their query, with different values, so a leak through either
  // field can be told apart in the failure output.
  fake.on_data(
      "bulkOperation",
      {{"bulkOperation",
        {{"id", "gid://shopify/BulkOperation/1"},
         {"status", "COMPLETED"},
         {"url", "https://storage.test/results/op1.jsonl?X-Goog-Algorithm=GOOG4-RSA-SHA256&X-Goog-Signature=0123abcd"},
         {"partialDataUrl", "https://storage.test/results/op1-partial.jsonl?X-Goog-Signature=4567ef"}}}});
  fake.on_data("stagedUploadsCreate",
               {{"stagedUploadsCreate",
                 {{"stagedTargets", Json::array({fake.staged_upload_target("tmp/9/bulk/vars.jsonl")})},
                  {"userErrors", Json::array()}}}});
  // The token is a recognisable literal so that the search at the end can look for it anywhere in
  // the log.
  auto client = *graphql::ShopifyClient::from_raw_domain(FakeAdmin::kShop, "shpat_do_not_log_me");
  // The order of the two queries matters: the checks on raw[0] below expect this answer to be
  // logged first.
  ASSERT_TRUE(client.query("query Op($id: ID!) { bulkOperation(id: $id) { id status url partialDataUrl } }",
                           {{"id", "gid://shopify/BulkOperation/1"}}));
  ASSERT_TRUE(client.query(
      "mutation { stagedUploadsCreate(input: [{resource: BULK_MUTATION_VARIABLES, filename: \"vars.jsonl\", "
      "mimeType: \"text/jsonl\", httpMethod: POST}]) { stagedTargets { url resourceUrl parameters { name value } } "
      "userErrors { field message } } }",
      nullptr));

  auto raw = log.matching({"DEBUG", "velmorada_lib::graphql", "raw GraphQL response"});
  // This must be an ASSERT, since raw[0] is read next and would be out of range if no line
  // matched.
  ASSERT_EQ(raw.size(), 2u) << log.text();
  // The links must still be there up to their path; without these two checks, a log that dropped
  // the whole body would pass the search for secrets.
  EXPECT_NE(raw[0].find("https://storage.test/results/op1.jsonl"), std::string::npos) << raw[0];
  EXPECT_NE(raw[0].find("https://storage.test/results/op1-partial.jsonl"), std::string::npos) << raw[0];
  // The search covers all captured lines, not just the two raw bodies, so a secret written by
  // another module or at another level fails the test as well.
  std::string all = log.text();
  for (const char* secret : {"X-Goog-Signature", "0123abcd", "4567ef", "5e7e60a21b3ff293361cbb3919eccc8ba6385446",
                             "eyJjb25kaXRpb25zIjpbXX0=", "fake-uploads@", "shpat_do_not_log_me"})
    EXPECT_EQ(all.find(secret), std::string::npos) << secret << "\n" << all;
}
