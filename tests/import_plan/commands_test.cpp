// The two plan commands at the dispatcher: argument reading, the exact text of what they send,
// messages that quote what users typed, and independence from the process locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

#include "plan_fixture.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace plan_fixture;
using velmorada::testing::invoke;

// Returns a new TestApp on each call, so the refusal cases that pass it to invoke share no
// application state.
std::shared_ptr<velmorada::app::App> app() { return std::make_shared<velmorada::testing::TestApp>(); }

// Builds a complete set of arguments for build_import_plan: the given headers and rows plus an
// empty list for each of the five lookup keys. A test can then break or fill a single key and know
// the outcome comes from that key. The optional productMedia key is left out, and the plans in
// this file are built without it.
Json product_args(Json headers, Json rows) {
  return {{"headers", std::move(headers)},         {"rows", std::move(rows)},
          {"productMetafieldDefs", Json::array()}, {"variantMetafieldDefs", Json::array()},
          {"metaobjectLabels", Json::array()},     {"categoryLabels", Json::array()},
          {"variantProducts", Json::array()}};
}

// The same for build_collection_import_plan, whose lookup keys differ. The optional
// collectionMembers key is left out.
Json collection_args(Json headers, Json rows) {
  return {{"headers", std::move(headers)},  {"rows", std::move(rows)},      {"collectionMetafieldDefs", Json::array()},
          {"productDefs", Json::array()},   {"variantDefs", Json::array()}, {"metaobjectLabels", Json::array()},
          {"productHandles", Json::array()}};
}

// Each case spoils otherwise valid arguments and compares the whole error text, so the key named,
// the command name and the wording are all pinned.
TEST(PlanCommands, RefuseMissingOrMisshapenArgumentsInTheirOrder) {
  struct Case {
    std::string command;
    Json args;
    std::string error;
  };
  Json p = product_args(Json::array(), Json::array());
  Json c = collection_args(Json::array(), Json::array());
  // Takes the arguments by value: the copy loses the key while p and c stay intact for the cases
  // that follow.
  auto without = [](Json j, const char* key) {
    j.erase(key);
    return j;
  };
  // Adds or replaces a key on a copy. Nested inside or around without, it lets one case carry two
  // mistakes at once.
  auto with = [](Json j, const char* key, Json v) {
    j[key] = std::move(v);
    return j;
  };
  // The second case shows the reading order: variantProducts is missing and rows is the number 5,
  // yet only rows is reported, because rows is read first and the first failure ends the reading.
  // A later case drops variantProducts alone and gets the message for that key. The list entries
  // with one field missing or mistyped show that elements are checked too, not just the outer
  // type.
  const std::vector<Case> cases = {
      {"build_import_plan", without(p, "headers"),
       "invalid args `headers` for command `build_import_plan`: command build_import_plan missing required key "
       "headers"},
      {"build_import_plan", with(without(p, "variantProducts"), "rows", 5),
       "invalid args `rows` for command `build_import_plan`: invalid type: integer `5`, expected a sequence"},
      {"build_import_plan", with(p, "productMetafieldDefs", Json::array({{{"id", "x"}}})),
       "invalid args `productMetafieldDefs` for command `build_import_plan`: missing field `namespace`"},
      {"build_import_plan", with(p, "metaobjectLabels", Json::array({{{"gid", "g"}}})),
       "invalid args `metaobjectLabels` for command `build_import_plan`: missing field `displayName`"},
      {"build_import_plan", with(p, "categoryLabels", Json::array({{{"fullName", 1}}})),
       "invalid args `categoryLabels` for command `build_import_plan`: invalid type: integer `1`, expected a string"},
      {"build_import_plan", without(p, "variantProducts"),
       "invalid args `variantProducts` for command `build_import_plan`: command build_import_plan missing required key "
       "variantProducts"},
      {"build_collection_import_plan", without(c, "productHandles"),
       "invalid args `productHandles` for command `build_collection_import_plan`: command build_collection_import_plan "
       "missing required key productHandles"},
      {"build_collection_import_plan", with(c, "productHandles", Json::array({{{"gid", "g"}}})),
       "invalid args `productHandles` for command `build_collection_import_plan`: missing field `handle`"},
      {"build_collection_import_plan", with(c, "rows", Json::array({Json::array({1})})),
       "invalid args `rows` for command `build_collection_import_plan`: invalid type: integer `1`, expected a string"},
  };
  for (const auto& k : cases) {
    auto r = invoke(k.command, k.args, app());
    // A refused command still counts as handled; refusal shows only in ok and the error text. The
    // ASSERT leaves the test at once, while the two EXPECTs after it let the remaining cases run.
    ASSERT_TRUE(r.handled);
    EXPECT_FALSE(r.ok) << k.command;
    EXPECT_EQ(r.error(), k.error);
  }
}

TEST(PlanCommands, LabelRowsMayLeaveOutTheHandleOrSendItAsNull) {
  // The cell names Navy, the label whose handle is null, so the plan has to find that label by its
  // display name to stay silent about the metafield.
  Json args = product_args(Json::array({"metafields.custom.m", "TYPE", "ORDER", "id", "COMMAND"}),
                           Json::array({Json::array({"Navy", "PRODUCT", "", "", "CREATE"})}));
  // Red has no handle, Navy has a null one, and Sky has no handle but carries a key the command
  // does not know, which is ignored. A missing displayName, by contrast, is refused in the test
  // above.
  args["metaobjectLabels"] =
      Json::array({{{"gid", "gid://shopify/Metaobject/1"}, {"displayName", "Red"}},
                   {{"gid", "gid://shopify/Metaobject/2"}, {"displayName", "Navy"}, {"handle", nullptr}},
                   {{"gid", "gid://shopify/Metaobject/3"}, {"displayName", "Sky"}, {"extra", 1}}});
  args["productMetafieldDefs"] = definitions(Json{{"custom.m", "metaobject_reference"}});
  Json plan = run_command("build_import_plan", args);
  // The row has no title, so the create is refused; no metafield message precedes it.
  EXPECT_EQ(plan["coercionErrors"].size(), 1u);
}

// Numbers the lines must carry with their JSON type: a weight is a float even when written "2",
// a position an integer; the unit is the platform's enum value.
TEST(PlanCommands, WeightsTravelAsFloatsAndPositionsAsIntegers) {
  Json args = product_args(Json::array({"title", "weight", "weightUnit", "TYPE", "ORDER", "id", "COMMAND"}),
                           Json::array({Json::array({"Tee", "2", "g", "PRODUCT", "", "", "CREATE"}),
                                        Json::array({"", "2", "g", "PRODUCT_VARIANT", "1", "", ""})}));
  Json plan = run_command("build_import_plan", args);
  std::string jsonl = plan["upsert"]["jsonl"];
  // The search runs on the raw text because nlohmann's JSON compares 2 and 2.0 as equal once
  // parsed, which would hide a weight sent as an integer. The cell "g" has to arrive as GRAMS.
  EXPECT_NE(jsonl.find(R"("measurement":{"weight":{"unit":"GRAMS","value":2.0}})"), std::string::npos) << jsonl;
  EXPECT_NE(jsonl.find(R"("position":1)"), std::string::npos) << jsonl;
}

// What a user typed into a cell shows in a message only in quoted form, so a line break or quote
// in a cell cannot make a message read as two or pass for the program's own text.
TEST(PlanCommands, MessagesQuoteCellsWithTheirControlCharactersEscaped) {
  // Each row yields one message, in row order. In the literals a hex escape takes in every hex
  // digit after it, so "\x01o" and "\x7fid" work only because o and i are not hex digits; a letter
  // from a to f there would change the byte.
  Json args = product_args(
      Json::array({"title", "category", "inventoryTracked", "TYPE", "ORDER", "id", "COMMAND"}),
      Json::array({Json::array({"Tee\"\n2", "Cat\\x\t\u00ad\u200b", "", "PRODUCT", "", "gid://shopify/Product/1", ""}),
                   Json::array({"B", "", "n\x01o", "PRODUCT", "", "", "CREATE"}),
                   Json::array({"", "", "", "PRODUCT", "", "bad\x7fid", "DELETE"})}));
  Json plan = run_command("build_import_plan", args);
  EXPECT_EQ(plan["coercionErrors"],
            Json::array({"product \"Tee\\\"\\n2\": category \"Cat\\\\x\\t\\u{ad}\\u{200b}\" not found in the Shopify "
                         "taxonomy — fix the category name or untick the category column; product skipped",
                         "inventoryTracked: \"n\\u{1}o\" is not 1/0 (or true/false); tracking not written",
                         "DELETE: product row needs a Product GID in `id` to delete (got \"bad\\u{7f}id\"); skipped"}));
}

TEST(PlanCommands, EveryPlanMutationValidatesAgainstTheSchema) {
  // The fixtures hand each step's mutation to the schema check; this covers the steps a fixture
  // might not reach, straight from one plan of each kind that fills every step.
  Json headers = Json::array({"title", "metafields.custom.n", "TYPE", "ORDER", "id", "COMMAND"});
  // The variant DELETE fills variantDelete and the product DELETE fills delete; the Tee row, with
  // its title and its metafield value, is left to fill upsert and metafields.
  Json rows = Json::array({Json::array({"", "", "PRODUCT_VARIANT", "", "gid://shopify/ProductVariant/9", "DELETE"}),
                           Json::array({"Tee", "1", "PRODUCT", "", "gid://shopify/Product/1", ""}),
                           Json::array({"Gone", "", "PRODUCT", "", "gid://shopify/Product/2", "DELETE"})});
  Json args = product_args(headers, rows);
  args["productMetafieldDefs"] = definitions(Json{{"custom.n", "number_integer"}});
  // The deleted variant stands above every product row, so the file itself does not say whose it
  // is. This entry supplies the owner: variant 9 belongs to product 3.
  args["variantProducts"] =
      Json::array({{{"variantId", "gid://shopify/ProductVariant/9"}, {"productId", "gid://shopify/Product/3"}}});
  Json plan = run_command("build_import_plan", args);
  for (const char* part : {"upsert", "delete", "variantDelete", "metafields"}) {
    // The check has to come before the mutation is read, since get<std::string> throws when the
    // step is null.
    ASSERT_TRUE(plan[part].is_object()) << part;
    velmorada::testing::record_document(plan[part]["mutation"].get<std::string>());
  }
  // One row per step: CREATE without an id, a blank COMMAND with an id, which is planned as an
  // update, and DELETE with an id.
  Json cargs = collection_args(Json::array({"title", "TYPE", "id", "COMMAND"}),
                               Json::array({Json::array({"A", "COLLECTION", "", "CREATE"}),
                                            Json::array({"B", "COLLECTION", "gid://shopify/Collection/2", ""}),
                                            Json::array({"C", "COLLECTION", "gid://shopify/Collection/3", "DELETE"})}));
  Json cplan = run_command("build_collection_import_plan", cargs);
  for (const char* part : {"create", "update", "delete"}) {
    ASSERT_TRUE(cplan[part].is_object()) << part;
    velmorada::testing::record_document(cplan[part]["mutation"].get<std::string>());
  }
}

// Casing and number reading must not follow the process locale: in a Turkish locale "I" lowers to
// a dotless i, and in a German one the decimal point is a comma.
class ForeignLocale : public ::testing::Test {
 protected:
  // Compiles both locales into the temporary directory, so the test does not depend on which ones
  // the machine has installed. Each goes into a folder named like tr_TR.UTF-8, the name setlocale
  // is later asked for.
  void SetUp() override {
    for (const char* name : {"tr_TR", "de_DE"}) {
      std::string cmd = std::string("localedef -i ") + name + " -f UTF-8 " + dir_.path().string() + "/" + name +
                        ".UTF-8 >/dev/null 2>&1";
      // Skipping returns from SetUp and the test body does not run, but GoogleTest still calls
      // TearDown.
      if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "localedef could not build " << name;
    }
    // glibc looks for locales under LOCPATH, so this has to be set before the body first calls
    // setlocale.
    setenv("LOCPATH", dir_.path().c_str(), 1);
  }
  // The locale and the environment belong to the whole process; left as they are, they would leak
  // into whichever test runs next, also when the body ends early.
  void TearDown() override {
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
  }
  // As a member it exists from before SetUp until after TearDown, so the compiled locales are
  // still there when the body loads them.
  velmorada::testing::TempDir dir_;
};

TEST_F(ForeignLocale, CasingTrimmingAndNumbersStayTheSame) {
  Json headers = Json::array({"title", "category", "metafields.custom.m", "metafields.custom.b", "weight", "weightUnit",
                              "TYPE", "ORDER", "id", "COMMAND"});
  // The cells differ from the labels in case and contain a capital I: lowered the Turkish way,
  // LINEN would not match Linen. The weight 1.5 is for the German locale, where a locale-bound
  // parser would stop at the point and read 1. The commands are in lowercase to put their matching
  // to the test as well.
  Json rows = Json::array(
      {Json::array({"Tee", "APPAREL > SHIRTS", "LINEN", "TRUE", "1.5", "kg", "PRODUCT", "", "gid://shopify/Product/1",
                    "delete"}),
       Json::array({"Tee", "APPAREL > SHIRTS", "LINEN", "TRUE", "1.5", "kg", "PRODUCT", "", "", "create"})});
  Json args = product_args(headers, rows);
  args["categoryLabels"] =
      Json::array({{{"fullName", "Apparel > Shirts"}, {"gid", "gid://shopify/TaxonomyCategory/1"}}});
  args["metaobjectLabels"] = Json::array({{{"gid", "gid://shopify/Metaobject/1"}, {"displayName", "Linen"}}});
  args["productMetafieldDefs"] = definitions(Json{{"custom.m", "metaobject_reference"}, {"custom.b", "boolean"}});

  // The reference plan is built before any locale is switched. The two counts make sure it holds
  // real work, since two empty plans would compare equal as well.
  Json expected = run_command("build_import_plan", args);
  ASSERT_EQ(expected["upsertProductCount"], 1);
  ASSERT_EQ(expected["deleteProductCount"], 1);
  for (const char* locale : {"tr_TR.UTF-8", "de_DE.UTF-8"}) {
    // On failure setlocale returns null and keeps the current locale, so the comparison would pass
    // without testing anything.
    ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << locale;
    EXPECT_EQ(run_command("build_import_plan", args), expected) << locale;
    std::setlocale(LC_ALL, "C");
  }
  // Equal plans alone would not show a lookup that fails in every locale. These searches pin the
  // reference: the category and the label became ids, TRUE became the string "true", and the
  // weight stayed a bare number.
  std::string jsonl = expected["upsert"]["jsonl"];
  EXPECT_NE(jsonl.find(R"("category":"gid://shopify/TaxonomyCategory/1")"), std::string::npos);
  EXPECT_NE(jsonl.find(R"("value":"gid://shopify/Metaobject/1")"), std::string::npos);
  EXPECT_NE(jsonl.find(R"("value":"true")"), std::string::npos);
  EXPECT_NE(jsonl.find(R"("value":1.5)"), std::string::npos);
}

}  // namespace
