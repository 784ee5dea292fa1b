// Store addresses and numbered image columns: normalisation, store-host extraction and the
// image-column recogniser, each as a table of inputs and answers.
#include <gtest/gtest.h>

#include "csv/image_columns.hpp"
#include "store_address/store_address.hpp"

using namespace velmorada;
using csv::ImageColumnPart;
using store_address::NormalizedDomain;
using Kind = NormalizedDomain::Kind;

// Runs three text recognisers over tables of inputs and expected answers: one sorts a typed domain
// into empty, store host or custom host, one finds a store host inside longer text, and one splits
// an image column header into number and part. No server is involved. Each failure message carries
// the input, so a broken row can be found without counting.
TEST(NormalizeDomain, ClassifiesWhatIsLeftAfterTrimmingCaseSchemeAndSlashes) {
  const std::string S(store_address::STORE_DOMAIN_SUFFIX);
  struct Case {
    std::string input;
    Kind kind;
    std::string host;
  };
  const std::vector<Case> cases = {
      {"  HTTPS://ShOp.Example.COM///  ", Kind::CustomHost, "shop.example.com"},
      {"my-store", Kind::StoreHost, "my-store" + S},
      {"https://my-store/", Kind::StoreHost, "my-store" + S},
      {"http://My-Store-2", Kind::StoreHost, "my-store-2" + S},
      {"https://https://my-store", Kind::StoreHost, "my-store" + S},
      {"Test-Shop" + S, Kind::StoreHost, "test-shop" + S},
      {"", Kind::Empty, ""},
      {"   \t\n", Kind::Empty, ""},
      {"https://", Kind::Empty, ""},
      {"http:///", Kind::Empty, ""},
      // "https://" is looked for first, so behind "http://" it stays.
      {"http://https://shop.example.com", Kind::CustomHost, "https://shop.example.com"},
      {"test-shop" + S + "/admin", Kind::CustomHost, "test-shop" + S + "/admin"},
      {"test-shop" + S + ".evil.com", Kind::CustomHost, "test-shop" + S + ".evil.com"},
      {S, Kind::StoreHost, S},
      {"shop.example.com:8443", Kind::CustomHost, "shop.example.com:8443"},
      {"my store", Kind::StoreHost, "my store" + S},
      {"\u00a0\u2003Caf\u00c9\u3000", Kind::StoreHost, "caf\u00e9" + S},
  };
  for (const auto& c : cases) {
    auto d = store_address::normalize_domain(c.input);
    EXPECT_EQ(d.kind, c.kind) << c.input;
    EXPECT_EQ(d.host, c.host) << c.input;
  }
}

TEST(ExtractStoreHost, TakesTheFirstPlainStoreHostRun) {
  struct Case {
    const char* text;
    std::optional<std::string> host;
  };
  // The suffix must be in lower case, but the label may have capitals and is returned as written.
  // A label with a dot before it, or a suffix with more host text after it, is passed over and the
  // search goes on: in the fourth row cdn.abc.myshopify.com is skipped and abc2.myshopify.com
  // found.
  const std::vector<Case> cases = {
      {"https://abc.myshopify.com/admin/auth", "abc.myshopify.com"},
      {"https://Abc-1.myshopify.com/", "Abc-1.myshopify.com"},
      {"https://ABC.MYSHOPIFY.COM/admin", std::nullopt},
      {"cdn.abc.myshopify.com then abc2.myshopify.com", "abc2.myshopify.com"},
      {"abc.myshopify.com.evil.com", std::nullopt},
      {".myshopify.com", std::nullopt},
      {"Shopify.shop = \"velvet-goods.myshopify.com\";", "velvet-goods.myshopify.com"},
      {"caf\u00e9.myshopify.com", std::nullopt},
      {"ends with abc.myshopify.com", "abc.myshopify.com"},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(store_address::extract_store_host(c.text), c.host) << c.text;
}

TEST(ImageColumn, RecognisesImageNumberAndSrcOrAlt) {
  using Answer = std::optional<std::pair<std::uint32_t, ImageColumnPart>>;
  struct Case {
    const char* header;
    Answer answer;
  };
  // The number must fit 32 bits: 4294967295 is accepted, while 4294967296 gives no answer instead
  // of wrapping round to 0. Zero itself is refused. Leading zeros are allowed, so image01Src and
  // image1Src both mean column 1. The header must match from end to end and in exact case.
  const std::vector<Case> cases = {
      {"image1Src", std::pair{1u, ImageColumnPart::Src}},
      {"image12Alt", std::pair{12u, ImageColumnPart::Alt}},
      {"image01Src", std::pair{1u, ImageColumnPart::Src}},
      {"image4294967295Alt", std::pair{4294967295u, ImageColumnPart::Alt}},
      {"image4294967296Alt", std::nullopt},
      {"image99999999999999999999Src", std::nullopt},
      {"image0Src", std::nullopt},
      {"imageSrc", std::nullopt},
      {"image1src", std::nullopt},
      {"image1alt", std::nullopt},
      {"Image1Src", std::nullopt},
      {"image1Srcs", std::nullopt},
      {"image1Sr", std::nullopt},
      {"image12", std::nullopt},
      {"image", std::nullopt},
      {" image1Src", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(csv::parse_indexed_image_column(c.header), c.answer) << c.header;
}
