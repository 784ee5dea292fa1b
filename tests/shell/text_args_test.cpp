// A command that reads its arguments as text (the import planner, whose rows can be millions of
// cells) answers every message exactly as it answers the same arguments read into a JSON tree:
// the same plans, the same refusals in the same order, the same repeated-key rule.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "shell/bridge_message.hpp"
#include "shell/router.hpp"
#include "support/test_app.hpp"

using namespace velmorada;
using namespace velmorada::shell;

namespace {

struct Fixture {
  PermissionTable permissions;
  Router router{permissions, {}, std::make_shared<velmorada::testing::TestApp>()};

  dispatch::Answer route(BridgeCall call) {
    auto promise = std::make_shared<std::promise<dispatch::Answer>>();
    router.route(std::move(call), "main", true, [promise](dispatch::Answer a) { promise->set_value(std::move(a)); });
    auto future = promise->get_future();
    EXPECT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    return future.get();
  }

  // The plan's answer to the message as text, which must be the answer to its arguments as a tree.
  std::string plan_as_the_tree_does(const std::string& text) {
    auto call = parse_bridge_message(text);
    EXPECT_TRUE(call) << text << ": " << call.error().display();
    if (!call) return {};
    EXPECT_TRUE(call->text) << "read into a tree: " << text;
    dispatch::Answer got = route(std::move(*call));
    auto tree = wire::parse(text);
    EXPECT_TRUE(tree) << text;
    if (!tree) return {};
    dispatch::Answer want = route(BridgeCall{"build_import_plan", (*tree)["args"]});
    EXPECT_EQ(got.ok, want.ok) << text;
    EXPECT_EQ(got.json, want.json) << text;
    return got.json;
  }
};

const std::string kHeaders = R"("headers":["title","weight","weightUnit","TYPE","ORDER","id","COMMAND"])";
const std::string kRest = R"("productMetafieldDefs":[],"variantMetafieldDefs":[],"metaobjectLabels":[],)"
                          R"("categoryLabels":[],"variantProducts":[])";
const std::string kRows = R"([["Tee","2","g","PRODUCT","","","CREATE"],["","2","g","PRODUCT_VARIANT","1","",""]])";

std::string plan_message(const std::string& args) { return R"({"cmd":"build_import_plan","args":{)" + args + "}}"; }
std::string with_rows(const std::string& rows) { return plan_message(kHeaders + ",\"rows\":" + rows + "," + kRest); }

TEST(TextArguments, AnswerAsTheTreeDoes) {
  const std::string deep_ok = std::string(126, '[') + std::string(126, ']');
  const std::string too_deep = std::string(127, '[') + std::string(127, ']');
  struct Case {
    std::string message;
    const char* refused;  // the message's own refusal; none: answered as the tree path answers
  };
  const Case cases[] = {
      {with_rows(kRows), nullptr},
      // Cells that need unescaping, raw UTF-8, white space between every token.
      {" {\n \"cmd\" : \"build_import_plan\" ,\t\"args\" : { " + kHeaders +
           " , \"rows\" : [ [ \"T\\\"e\\\\e\\n\\u00e9"
           "\\ud83d\\ude00 \xc3\xa9\" , \"2\",\"g\",\"PRODUCT\",\"\",\"\",\"CREATE\" ] ] , " +
           kRest + " } } ",
       nullptr},
      // Rows shorter and longer than the header, none at all.
      {with_rows(R"([["Tee","2"],["","2","g","PRODUCT_VARIANT","1","","","extra"]])"), nullptr},
      {with_rows("[]"), nullptr},
      // Misshapen rows, each refused with its own text.
      {with_rows("5"), nullptr},
      {with_rows("{\"a\":[]}"), nullptr},
      {with_rows("[[1]]"), nullptr},
      {with_rows("[[1.5e3]]"), nullptr},
      {with_rows(R"([["a",null]])"), nullptr},
      {with_rows(R"([[["a"]]])"), nullptr},
      {with_rows(R"([["a"],"b"])"), nullptr},
      {with_rows(R"([["a"],{}])"), nullptr},
      // Rows that turn out misshapen only after cells were read, some of them unescaped.
      {with_rows(R"([["T\"e","2","g","PRODUCT","","","CREATE"],["a\\b",["c"]]])"), nullptr},
      {with_rows(R"([["Tee","2","g","PRODUCT","","","CREATE"],["",2]])"), nullptr},
      // The last of repeated arguments counts.
      {plan_message(kHeaders + ",\"rows\":5,\"rows\":" + kRows + "," + kRest), nullptr},
      {plan_message(kHeaders + ",\"rows\":" + kRows + ",\"rows\":5," + kRest), nullptr},
      {plan_message(R"("headers":7,)" + kHeaders + ",\"rows\":" + kRows + "," + kRest), nullptr},
      // Missing or misshapen arguments, refused in the order the command reads them.
      {plan_message(kHeaders + "," + kRest), nullptr},
      {plan_message("\"rows\":5," + kRest), nullptr},
      {plan_message(kHeaders + ",\"rows\":" + kRows + R"(,"productMetafieldDefs":[{"id":"x"}])"), nullptr},
      {R"({"cmd":"build_import_plan","args":[]})", nullptr},
      {R"({"cmd":"build_import_plan","args":5})", nullptr},
      {R"({"cmd":"build_import_plan","args":null})", nullptr},
      {R"({"cmd":"build_import_plan"})", nullptr},
      // The name escaped, other members around it, arguments unknown to the command.
      {"{\"args\":{" + kHeaders + ",\"rows\":" + kRows + ",\"x\":" + deep_ok + "," + kRest +
           "},\"extra\":[1],\"cmd\":\"build\\u005fimport_plan\"}",
       nullptr},
      // Arguments that are no object, or an empty one.
      {R"({"cmd":"build_import_plan","args":"{\"rows\":[]}"})", nullptr},
      {R"({"cmd":"build_import_plan","args":true})", nullptr},
      {R"({"cmd":"build_import_plan","args":[{)" + kHeaders + ",\"rows\":" + kRows + "," + kRest + "}]}", nullptr},
      {R"({"cmd":"build_import_plan","args":{}})", nullptr},
      // Members named like arguments deeper down count for nothing: not inside another argument
      // (after the real one, where the last would win), nor inside rows, nor under another
      // outer member or a nested `args`.
      {plan_message(kHeaders + ",\"rows\":" + kRows + R"(,"x":{"rows":5,"headers":7},)" + kRest), nullptr},
      {plan_message(kHeaders + ",\"rows\":" + kRows + R"(,"args":{"rows":5},)" + kRest), nullptr},
      {with_rows(R"([["args","rows"],{"args":{"rows":5}}])"), nullptr},
      {R"({"meta":{"args":{"rows":5}},"cmd":"build_import_plan","args":{)" + kHeaders + ",\"rows\":" + kRows + "," +
           kRest + R"(},"more":[{"args":{"rows":5}}]})",
       nullptr},
      // Escaped names of arguments and of `args` itself.
      {R"({"cmd":"build_import_plan","\u0061rgs":{)" + kHeaders + ",\"r\\u006fws\":" + kRows + "," + kRest + "}}",
       nullptr},
      {plan_message(kHeaders + ",\"rows\":" + kRows + ",\"r\\u006fws\":5," + kRest), nullptr},
      // White space of every kind JSON allows, around and inside the arguments.
      {"\r\n{\"cmd\":\"build_import_plan\",\"args\"\t:\r\n{\r\n" + kHeaders + "\n,\t\"rows\"\r:\n" + kRows + " ,\n" +
           kRest + "\t}\r\n}\t",
       nullptr},
      {"{\"cmd\":\"build_import_plan\",\"args\": { \n\t } }", nullptr},
      // Messages refused before any command runs.
      {"\xef\xbb\xbf" + with_rows(kRows), "invalid bridge message: not JSON"},
      {R"({"cmd":"build_import_plan","args":)"
       "\xef\xbb\xbf{" +
           kHeaders + "}}",
       "invalid bridge message: not JSON"},
      {R"({"cmd":"build_import_plan","args":{)" + kHeaders + "\f}}", "invalid bridge message: not JSON"},
      {R"({"cmd":"build_import_plan","args":{)" + kHeaders + "\xc2\xa0}}", "invalid bridge message: not JSON"},
      {R"({"cmd":"build_import_plan","args":{)" + kHeaders + ",\"ro\xffws\":" + kRows + "}}",
       "invalid bridge message: not JSON"},
      {with_rows("[[\"\xc0\xaf\"]]"), "invalid bridge message: not JSON"},
      {with_rows("[[\"\xed\xa0\x80\"]]"), "invalid bridge message: not JSON"},
      {with_rows("[[\"\xe2\x82\"]]"), "invalid bridge message: not JSON"},
      {"{\"cmd\":\"build_import_plan\",\"args\":{\"headers\":[\"\xf4\x90\x80\x80\"]}}",
       "invalid bridge message: not JSON"},
      {R"({"cmd":"build_import_plan","args":{},"args":5})", "invalid bridge message: `args` given twice"},
      {with_rows(R"([["a)"
                 "\xff"
                 R"("]])"),
       "invalid bridge message: not JSON"},
      {with_rows(R"([["\ud800"]])"), "invalid bridge message: not JSON"},
      {with_rows(R"([["a"],])"), "invalid bridge message: not JSON"},
      {with_rows(R"([["a"],["b\q"]])"), "invalid bridge message: not JSON"},
      {with_rows(R"([["a"],["b",]])"), "invalid bridge message: not JSON"},
      {with_rows(kRows).substr(0, 80), "invalid bridge message: not JSON"},
      {with_rows(kRows) + "x", "invalid bridge message: not JSON"},
      {plan_message(kHeaders + ",\"rows\":" + kRows + ",\"x\":" + too_deep + "," + kRest),
       "invalid bridge message: not JSON"},
      {R"({"cmd":"build_import_plan","cmd":"build_import_plan","args":{}})",
       "invalid bridge message: `cmd` given twice"},
      {R"({"cmd":"build_import_plan","args":{},"args":{}})", "invalid bridge message: `args` given twice"},
  };
  Fixture f;
  for (const auto& c : cases) {
    auto call = parse_bridge_message(c.message);
    if (c.refused) {
      ASSERT_FALSE(call) << c.message;
      EXPECT_EQ(call.error().display(), c.refused) << c.message;
      continue;
    }
    ASSERT_TRUE(call) << c.message << ": " << call.error().display();
    EXPECT_TRUE(call->text) << "read into a tree: " << c.message;
    dispatch::Answer got = f.route(std::move(*call));

    auto tree = wire::parse(c.message);
    ASSERT_TRUE(tree) << c.message;
    Json args = tree->contains("args") ? (*tree)["args"] : Json::object();
    dispatch::Answer want = f.route(BridgeCall{(*tree)["cmd"].get<std::string>(), std::move(args)});
    EXPECT_EQ(got.ok, want.ok) << c.message;
    EXPECT_EQ(got.json, want.json) << c.message;
  }
}

// The store lookup `storeFilled`, read in place from the text when it is a plain list of entries,
// names the same emptied cells as the tree does, and is refused, when misshapen, with the same text.
TEST(TextArguments, StoreLookupAnswersAsTheTreeDoes) {
  const std::string headers =
      R"("headers":["title","vendor","weight","weightUnit","variantsCount","TYPE","ORDER","id","COMMAND"])";
  const std::string rows = R"("rows":[["Tee","","","","1","PRODUCT","","gid://shopify/Product/1","UPDATE"],)"
                           R"(["","","","","","PRODUCT_VARIANT","1","gid://shopify/ProductVariant/2",""]])";
  auto message = [&](const std::string& store_filled) {
    return plan_message(headers + "," + rows + "," + kRest + store_filled);
  };
  const std::string product = R"({"ownerId":"gid://shopify/Product/1","columns":["title","vendor"]})";
  const std::string variant = R"({"ownerId":"gid://shopify/ProductVariant/2","columns":["weight","sku"]})";
  const std::string cases[] = {
      message(""),
      message(R"(,"storeFilled":null)"),
      message(R"(,"storeFilled":[])"),
      message(",\"storeFilled\":[" + product + "," + variant + "]"),
      // Escaped texts, members in the other order, white space, an owner given twice.
      message(R"(,"storeFilled":[ {"columns":["v\u0065ndor"], "ownerId":"gid:\/\/shopify\/Product\/1"} ])"),
      message(",\"storeFilled\":[" + product + R"(,{"ownerId":"gid://shopify/Product/1","columns":["weight"]},)" +
              R"({"ownerId":"gid://shopify/ProductVariant/2","columns":[]},)" + variant + "]"),
      // Other shapes, read or refused by the record reader.
      message(R"(,"storeFilled":[{"ownerId":"gid://shopify/Product/1","columns":["vendor"],"x":1}])"),
      message(R"(,"storeFilled":[{"ownerId":"gid://shopify/Product/1","ownerId":"b","columns":[]}])"),
      message(R"(,"storeFilled":[["gid://shopify/Product/1",["vendor"]]])"),
      message(R"(,"storeFilled":[{"ownerId":"gid://shopify/Product/1"}])"),
      message(R"(,"storeFilled":[{"ownerId":5,"columns":[]}])"),
      message(R"(,"storeFilled":[{"ownerId":"a","columns":[1]}])"),
      message(R"(,"storeFilled":[{"ownerId":"a","columns":"vendor"}])"),
      message(R"(,"storeFilled":[5])"),
      message(R"(,"storeFilled":{"ownerId":"a","columns":[]})"),
      message(R"(,"storeFilled":5)"),
      // The last of repeated arguments counts.
      message(",\"storeFilled\":5,\"storeFilled\":[" + product + "]"),
      message(",\"storeFilled\":[" + product + "],\"storeFilled\":null"),
  };
  Fixture f;
  bool named = false;
  for (const auto& text : cases)
    named = named ||
            f.plan_as_the_tree_does(text).find("Empty cells keep the store's value: vendor of") != std::string::npos;
  EXPECT_TRUE(named) << "no case named an emptied cell";
}

// The store lookup `productMedia`, read in place from the text when every record is an object of
// its own members, places the same files as the tree does, and is refused, when misshapen, with
// the same text.
TEST(TextArguments, MediaLookupAnswersAsTheTreeDoes) {
  const std::string headers = R"("headers":["title","image1Src","image1Alt","image2Src","variantsCount","TYPE",)"
                              R"("ORDER","id","COMMAND"])";
  const std::string rows =
      R"("rows":[["Tee","https://cdn.example.com/a.jpg?v=2","Front","https://cdn.example.com/new.jpg","1",)"
      R"("PRODUCT","","gid://shopify/Product/1","UPDATE"]])";
  auto message = [&](const std::string& media) { return plan_message(headers + "," + rows + "," + kRest + media); };
  const std::string image = R"({"id":"gid://shopify/MediaImage/1","mediaContentType":"IMAGE",)"
                            R"("url":"https://cdn.example.com/a.jpg?v=1","alt":"Old"})";
  const std::string video = R"({"id":"gid://shopify/Video/2","mediaContentType":"VIDEO","url":null})";
  auto product = [](const std::string& media) {
    return R"({"productId":"gid://shopify/Product/1","media":)" + media + "}";
  };
  const std::string cases[] = {
      message(""),
      message(R"(,"productMedia":null)"),
      message(R"(,"productMedia":[])"),
      message(",\"productMedia\":[" + product("[" + image + "," + video + "]") + "]"),
      message(",\"productMedia\":[" + product("[]") + "]"),
      message(",\"productMedia\":[" + product("null") + "]"),
      message(R"(,"productMedia":[{"productId":"gid://shopify/Product/1"}])"),
      // Escaped texts, members in another order, white space, no alt, a null alt, a product twice.
      message(R"(,"productMedia":[ {"media":[{"alt":null,"url":"https:\/\/cdn.example.com\/a.jpg",)"
              R"("mediaContentType":"IM\u0041GE","id":"gid://shopify/MediaImage/1"}],)"
              R"( "productId":"gid://shopify/Product/1"} ])"),
      message(",\"productMedia\":[" + product("[" + video + "]") + "," + product("[" + image + "]") + "]"),
      // Other shapes, read or refused by the record reader.
      message(",\"productMedia\":[[\"gid://shopify/Product/1\",[" + image + "]]]"),
      message(",\"productMedia\":[" + product(R"([["gid://shopify/MediaImage/1","IMAGE","https://x/a.jpg"]])") + "]"),
      message(R"(,"productMedia":[{"productId":"gid://shopify/Product/1","media":[],"x":1}])"),
      message(",\"productMedia\":[" + product(R"([{"id":"a","mediaContentType":"IMAGE","x":1}])") + "]"),
      message(R"(,"productMedia":[{"productId":"gid://shopify/Product/1","productId":"b","media":[]}])"),
      message(",\"productMedia\":[" + product(R"([{"id":"a","id":"b","mediaContentType":"IMAGE"}])") + "]"),
      message(R"(,"productMedia":[{"media":[]}])"),
      message(R"(,"productMedia":[{"productId":5,"media":[]}])"),
      message(",\"productMedia\":[" + product(R"([{"id":"a"}])") + "]"),
      message(",\"productMedia\":[" + product(R"([{"id":"a","mediaContentType":"IMAGE","url":5}])") + "]"),
      message(",\"productMedia\":[" + product(R"([{"id":"a","mediaContentType":"IMAGE","alt":false}])") + "]"),
      message(",\"productMedia\":[" + product("[5]") + "]"),
      message(",\"productMedia\":[" + product(R"({"id":"a"})") + "]"),
      message(R"(,"productMedia":[5])"),
      message(R"(,"productMedia":{"productId":"a","media":[]})"),
      message(R"(,"productMedia":5)"),
      // The last of repeated arguments counts.
      message(",\"productMedia\":5,\"productMedia\":[" + product("[" + image + "]") + "]"),
      message(",\"productMedia\":[" + product("[" + image + "]") + "],\"productMedia\":null"),
  };
  Fixture f;
  bool placed = false;
  for (const auto& text : cases)
    placed = placed || f.plan_as_the_tree_does(text).find("gid://shopify/MediaImage/1") != std::string::npos;
  EXPECT_TRUE(placed) << "no case kept the store's image by its id";
}

// Every other command still gets its arguments as a tree.
TEST(TextArguments, OnlyForTheCommandsThatReadText) {
  for (const char* text : {R"({"cmd":"verify_store","args":{"domain":"a"}})", R"({"cmd":"plugin:store|load"})",
                           R"({"cmd":"no_such_command","args":{"rows":[]}})"}) {
    auto call = parse_bridge_message(text);
    ASSERT_TRUE(call) << text;
    EXPECT_FALSE(call->text) << text;
  }
}

}  // namespace
