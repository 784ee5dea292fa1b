// velmorada-invoke reads its JSON argument from standard input when it is `-`: the same answer as
// the argument given on the command line, and the same refusal of text that does not parse.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "support/temp_dir.hpp"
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
  const velmorada::Json args = {{"headers", {"handle", "title"}},
                                {"rows", velmorada::Json::array({velmorada::Json::array({"shirt", "Shirt \"blue\""}),
                                                                 velmorada::Json::array({"", ""})})},
                                {"collectionMetafieldDefs", velmorada::Json::array()},
                                {"productDefs", velmorada::Json::array()},
                                {"variantDefs", velmorada::Json::array()},
                                {"metaobjectLabels", velmorada::Json::array()},
                                {"productHandles", velmorada::Json::array()}};
  const std::string text = args.dump();
  const auto file = dir.path() / "args.json";
  std::ofstream(file) << text;
  const std::string tool = VELMORADA_INVOKE;

  ToolRun inline_arg = run_tool(tool + " build_collection_import_plan " + quoted(text));
  ToolRun from_stdin = run_tool(tool + " build_collection_import_plan - < " + quoted(file.string()));
  ASSERT_EQ(inline_arg.status, 0) << inline_arg.out;
  EXPECT_EQ(from_stdin.status, 0);
  EXPECT_EQ(from_stdin.out, inline_arg.out);

  std::ofstream(dir.path() / "bad.json") << "{\"headers\": [";
  EXPECT_EQ(run_tool(tool + " build_collection_import_plan - < " + quoted((dir.path() / "bad.json").string()) +
                     " 2>/dev/null")
                .status,
            64);
}
