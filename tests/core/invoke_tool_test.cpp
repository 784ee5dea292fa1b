// velmorada-invoke reads its JSON argument from standard input when it is `-`: the same answer as
// the argument given on the command line (or the command run in this process), and the same
// refusal of text that does not parse.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "support/invoke.hpp"
#include "support/temp_dir.hpp"
#include "support/test_app.hpp"
#include "wire/json_read.hpp"

namespace {

struct ToolRun {
  int status = -1;
  std::string out;
};

ToolRun run_tool(const std::string& command) {
  ToolRun r;
  std::FILE* p = ::popen(command.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
  int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

std::string quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

TEST(InvokeTool, JsonArgumentFromStandardInput) {
  velmorada::testing::TempDir dir;
  const std::string tool = VELMORADA_INVOKE;
  // A small argument, and one of several MB that reaches the tool in many reads, through a file
  // and through a pipe (which hands it over a piece at a time).
  for (const std::size_t title_size : {std::size_t{12}, std::size_t{3} << 20}) {
    const velmorada::Json args = {
        {"headers", {"handle", "title"}},
        {"rows",
         velmorada::Json::array({velmorada::Json::array({"shirt", "Shirt \"blue\"" + std::string(title_size, 'x')}),
                                 velmorada::Json::array({"", ""})})},
        {"collectionMetafieldDefs", velmorada::Json::array()},
        {"productDefs", velmorada::Json::array()},
        {"variantDefs", velmorada::Json::array()},
        {"metaobjectLabels", velmorada::Json::array()},
        {"productHandles", velmorada::Json::array()}};
    const std::string text = args.dump();
    const auto file = dir.path() / "args.json";
    std::ofstream(file) << text;

    // The same command run here, through the same dispatcher (a command line cannot carry MBs).
    auto in_process = velmorada::testing::invoke("build_collection_import_plan", args,
                                                 std::make_shared<velmorada::testing::TestApp>());
    ASSERT_TRUE(in_process.ok) << in_process.json.substr(0, 200);
    const std::string expected = in_process.json + "\n";
    if (title_size < 1000) {
      EXPECT_EQ(run_tool(tool + " build_collection_import_plan " + quoted(text)).out, expected);
    }
    for (const std::string& feed :
         {tool + " build_collection_import_plan - < " + quoted(file.string()),
          "cat " + quoted(file.string()) + " | " + tool + " build_collection_import_plan -"}) {
      ToolRun from_stdin = run_tool(feed);
      EXPECT_EQ(from_stdin.status, 0) << feed;
      EXPECT_EQ(from_stdin.out, expected) << feed;
    }
  }

  std::ofstream(dir.path() / "bad.json") << "{\"headers\": [";
  EXPECT_EQ(run_tool(tool + " build_collection_import_plan - < " + quoted((dir.path() / "bad.json").string()) +
                     " 2>/dev/null")
                .status,
            64);
}
