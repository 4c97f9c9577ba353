#include "tables/file_digest.h"
#include "tables/sha256.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/error.h"
#include "support/temp_folder.h"

namespace pontexa::tables {
namespace {

namespace fs = std::filesystem;

// Published test vectors, and lengths around the 56- and 64-byte edges where
// the padding takes one block or two (values from an independent SHA-256).
TEST(Sha256, KnownDigests) {
  struct Case {
    std::string bytes;
    const char* digest;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {std::string(63, 'a'), "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {std::string(119, 'a'), "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
      {std::string(120, 'a'), "2f3d335432c70b580af0e8e1b3674a7c020d683aa5f73aaaedfdc55af904c21c"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    Sha256 whole;
    whole.Add(c.bytes);
    EXPECT_EQ(whole.HexDigest(), c.digest);
    // The same bytes in uneven pieces give the same digest.
    Sha256 pieces;
    for (std::size_t at = 0, step = 1; at < c.bytes.size(); at += step, step = step * 3 % 97 + 1)
      pieces.Add(std::string_view(c.bytes).substr(at, step));
    EXPECT_EQ(pieces.HexDigest(), c.digest);
  }
}

// Values of the reference implementation (the system's libxxhash), around
// the 32-byte stripes and the 8- and 4-byte tails.
TEST(ContentHash, KnownValues) {
  std::string mixed;
  for (int i = 0; i < 10240; ++i) mixed += static_cast<char>(i % 256);
  struct Case {
    std::string bytes;
    std::uint64_t value;
  };
  const Case cases[] = {
      {"", 0xef46db3751d8e999ULL},
      {"a", 0xd24ec4f1a98c6e5bULL},
      {"abc", 0x44bc2cf5ad770999ULL},
      {std::string(31, 'a'), 0xfe47067cda802916ULL},
      {std::string(32, 'a'), 0x856e843298f99ad7ULL},
      {std::string(33, 'a'), 0x18f3ff0c21e3b24bULL},
      {std::string(63, 'a'), 0x6ad86a2f6c603cc9ULL},
      {std::string(100, 'a'), 0x375041e8b1decfb3ULL},
      {mixed, 0x58b820aa7970dbe2ULL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    ContentHash whole;
    whole.Add(c.bytes);
    EXPECT_EQ(whole.Value(), c.value);
    ContentHash pieces;
    for (std::size_t at = 0, step = 1; at < c.bytes.size(); at += step, step = step * 3 % 97 + 1)
      pieces.Add(std::string_view(c.bytes).substr(at, step));
    EXPECT_EQ(pieces.Value(), c.value);
  }
  EXPECT_EQ(HashHex(0x0123456789abcdefULL), "0123456789abcdef");
  EXPECT_EQ(HashHex(0x5ULL), "0000000000000005");
}

// A file is read in pieces: one longer than a piece, not a multiple of it.
TEST(FileDigest, OfAFileReadInPieces) {
  test_support::TempFolder folder;
  std::string bytes;
  for (int i = 0; i < 200003; ++i) bytes += static_cast<char>(i * 7 % 251);
  test_support::WriteBytes(folder / "t.dbf", bytes);
  ContentHash expected;
  expected.Add(bytes);
  const FileDigest digest = DigestOfFile(folder / "t.dbf");
  EXPECT_EQ(digest.size, bytes.size());
  EXPECT_EQ(digest.hash, HashHex(expected.Value()));
  EXPECT_TRUE(IsHashHex(digest.hash));
  EXPECT_THROW(DigestOfFile(folder / "falta.dbf"), pontexa::Error);
}

}  // namespace
}  // namespace pontexa::tables
