// The span each store-bound command's log lines carry: the dispatcher opens it with the command's
// identifying arguments (the store address as typed and the token's length only), and the command
// adds its own fields to that one span.
#include <gtest/gtest.h>

#include <unistd.h>

#include "fake/fake_admin.hpp"
#include "support/invoke.hpp"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"
#include "support/test_app.hpp"

using namespace velmorada;
using namespace velmorada::testing;

// Runs a table of store-bound commands against a loopback fake and compares the span text at the
// start of each one's first log event with the text expected for it. Each case pairs a command and
// its own arguments with that text; the loop adds the same domain and token, captures the log
// around one invocation and checks its first line. It then searches the whole captured log for the
// token, which must appear nowhere. The fake and the temporary directory are shared by the cases,
// while the capture and the app are made anew for each.
TEST(CommandSpans, FirstEventOfEachStoreBoundCommandCarriesItsOneSpan) {
  FakeAdmin fake;
  TempDir dir;
  // The destination lies in the temporary directory, and the download's span must show this one
  // path twice, as dest_path and as dest.
  const std::string dest = (dir.path() / "out.csv").string();
  // The process id makes the operation id differ between test processes running at the same time,
  // and the expected texts are built from the same variable.
  const std::string op = "gid://shopify/BulkOperation/" + std::to_string(getpid());
  // The address carries a query on purpose: the expected spans show it only up to spans.jsonl, so
  // a command that logged the query would fail its case.
  const std::string result_url = fake.serve_file("/results/spans.jsonl?sig=secret", "");
  // Token_len is 9 because the token given in the loop, shpat_abc, has nine characters. This text
  // only serves commands whose domain and token_len stand side by side. Where op_id, store_id or
  // resource_type comes between the two, the case writes its span out in full, since the order of
  // the fields is compared as well.
  const std::string store = R"(domain="test-shop" token_len=9)";

  struct Case {
    const char* command;
    Json args;         // besides domain and token
    std::string span;  // the span text of the command's first log event
  };
  // Lengths and counts are of the arguments exactly as given. The filter " x " keeps its blanks
  // and gives filter_len=3, the single column gives cols=1, "{}\n" gives jsonl_bytes=3 and
  // "mutation M { x }" gives mutation_len=16. Arguments left out of a case show as None where the
  // span has a field for them, such as after_cursor or market_id.
  const Case cases[] = {
      {"verify_store", Json::object(), "verify_store{" + store + "}"},
      {"get_access_scopes", Json::object(), "get_access_scopes{" + store + "}"},
      {"get_bulk_operations", Json::object(), "get_bulk_operations{" + store + "}"},
      {"cancel_bulk_operation",
       {{"opId", op}},
       R"(cancel_bulk_operation{domain="test-shop" op_id=")" + op + R"(" token_len=9})"},
      {"get_product_metafield_definitions", Json::object(), "get_product_metafield_definitions{" + store + "}"},
      {"get_variant_metafield_definitions", Json::object(), "get_variant_metafield_definitions{" + store + "}"},
      {"get_collection_metafield_definitions", Json::object(), "get_collection_metafield_definitions{" + store + "}"},
      {"list_metaobject_definitions", Json::object(), "list_metaobject_definitions{" + store + "}"},
      {"fetch_metaobjects", {{"typeName", "color"}}, "fetch_metaobjects{" + store + R"( type_name="color"})"},
      {"list_markets", Json::object(), "list_markets{" + store + "}"},
      {"resolve_taxonomy_categories",
       {{"names", {"Shirts"}}},
       "resolve_taxonomy_categories{" + store + R"( names=["Shirts"] count=1})"},
      {"search_products",
       {{"query", "status:active"}},
       "search_products{" + store + R"( query="status:active" q="status:active"})"},
      {"resolve_product_handles",
       {{"handles", {"a", "b"}}},
       "resolve_product_handles{" + store + R"( handles=["a", "b"] count=2})"},
      {"resolve_variant_products",
       {{"variantGids", {"gid://shopify/ProductVariant/1"}}},
       "resolve_variant_products{" + store + R"( variant_gids=["gid://shopify/ProductVariant/1"] count=1})"},
      {"resolve_product_variants",
       {{"productGids", {"gid://shopify/Product/1"}}},
       "resolve_product_variants{" + store + R"( product_gids=["gid://shopify/Product/1"] count=1})"},
      {"resolve_product_media",
       {{"productGids", {"gid://shopify/Product/1"}}},
       "resolve_product_media{" + store + R"( product_gids=["gid://shopify/Product/1"] count=1})"},
      {"probe_max_image_count",
       {{"filter", " status:active "}},
       "probe_max_image_count{" + store + R"( filter=" status:active "})"},
      {"start_bulk_collection_export",
       {{"includeRowHash", false}, {"columns", {"Handle"}}, {"collectionType", "all"}, {"filterQuery", " x "}},
       "start_bulk_collection_export{" + store +
           R"( columns=["Handle"] filter_query=" x " cols=1 filter_len=3 collection_type="all"})"},
      {"start_bulk_import",
       {{"mutationString", "mutation M { x }"}, {"jsonlContent", "{}\n"}},
       "start_bulk_import{" + store +
           R"( mutation_string="mutation M { x }" meta=None jsonl_bytes=3 mutation_len=16})"},
      {"download_bulk_csv",
       {{"url", result_url}, {"destPath", dest}, {"opId", op}, {"storeId", "s1"}},
       R"(download_bulk_csv{domain="test-shop" store_id="s1" op_id=")" + op +
           R"(" token_len=9 url="https://storage.test/results/spans.jsonl" dest_path=")" + dest + R"(" dest=")" + dest +
           R"("})"},
      {"read_collection_members",
       {{"collectionIds", {"gid://shopify/Collection/1"}}},
       "read_collection_members{" + store + " count=1}"},
      {"apply_collection_membership",
       {{"membership", {{{"id", "gid://shopify/Collection/1"}, {"add", Json::array()}, {"remove", Json::array()}}}}},
       "apply_collection_membership{" + store + " collections=1}"},
      {"list_shop_locales", Json::object(), "list_shop_locales{" + store + "}"},
      {"fetch_translatable_resources",
       {{"resourceType", "PRODUCT"}, {"targetLocale", "fr"}, {"first", 10}},
       R"(fetch_translatable_resources{domain="test-shop" resource_type="PRODUCT" target_locale="fr" token_len=9 first=Some(10) after_cursor=None})"},
      {"register_translations",
       {{"resourceId", "gid://shopify/Product/1"}, {"translations", Json::array()}},
       "register_translations{" + store + R"( resource_id="gid://shopify/Product/1" count=0})"},
      {"remove_translations",
       {{"resourceId", "gid://shopify/Product/1"}, {"translationKeys", {"title"}}, {"locales", {"fr"}}},
       "remove_translations{" + store +
           R"( translation_keys=["title"] locales=["fr"] resource_id="gid://shopify/Product/1" key_count=1 locale_count=1})"},
      {"start_translations_bulk_export",
       {{"resourceType", "PRODUCT"}, {"targetLocale", "fr"}},
       R"(start_translations_bulk_export{domain="test-shop" resource_type="PRODUCT" target_locale="fr" token_len=9 market_id=None market_name=None has_market=false})"},
      {"prepare_translations_download",
       {{"url", result_url}, {"opId", op}, {"resourceType", "PRODUCT"}, {"targetLocale", "fr"}},
       R"(prepare_translations_download{domain="test-shop" op_id=")" + op +
           R"(" resource_type="PRODUCT" target_locale="fr" token_len=9 url="https://storage.test/results/spans.jsonl" market_name=None})"},
      {"build_translation_import_plan",
       {{"resourceType", "PRODUCT"}, {"targetLocale", "fr"}, {"headers", Json::array()}, {"rows", Json::array()}},
       R"(build_translation_import_plan{domain="test-shop" resource_type="PRODUCT" target_locale="fr" token_len=9 row_count=0})"},
      {"resolve_filled_columns",
       {{"ownerGids", {"gid://shopify/Collection/1"}}},
       "resolve_filled_columns{" + store + R"( owner_gids=["gid://shopify/Collection/1"] count=1})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // The table is const, so the shared arguments go into a copy.
    Json args = c.args;
    // The bare shop name must come back in the span as it is here, with no domain suffix added.
    args["domain"] = "test-shop";
    args["token"] = "shpat_abc";
    // The capture has to exist before the command runs, and a new one for each case keeps the
    // previous command's lines from being taken for this one's first.
    LogCapture log;
    // The result is not looked at: a case is about the log alone, whether the command succeeds or
    // fails.
    invoke(c.command, args, std::make_shared<TestApp>());
    auto lines = log.lines();
    // An assertion rather than an expectation, because front() on an empty vector is undefined. A
    // failure here ends the whole test, so the cases after it do not run.
    ASSERT_FALSE(lines.empty());
    // The command's span comes first in the chain, right after the level.
    const std::string& first = lines.front();
    // The blank before the name and the brace after it make this match a whole span name, not the
    // tail or the beginning of a longer one. The position found is that of the blank, hence the +
    // 1 below.
    auto at = first.find(std::string(" ") + c.command + "{");
    ASSERT_NE(at, std::string::npos) << first;
    // One character more than the span is compared, so that the colon after the closing brace is
    // checked too and an additional field at the end fails. For verify_store the span has 44
    // characters and 45 are compared.
    EXPECT_EQ(first.substr(at + 1, c.span.size() + 1), c.span + ":") << first;
    // The whole log is searched here, not just the first line, so a later event that spells out
    // the token fails the case too.
    EXPECT_EQ(log.text().find("shpat_abc"), std::string::npos);
  }
}
