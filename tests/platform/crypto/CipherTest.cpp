/*
 * Compares the project's MD5, Triple DES and Base64 code with the openssl command line, then
 * checks the value cipher built from them. That cipher hashes the key text with MD5, uses the 16
 * bytes as a two-key Triple DES key in ECB mode, and stores the result as Base64; decryption takes
 * the same steps backwards. One set of sample texts and keys feeds the comparisons and the round
 * trips. The comparisons need an openssl program that the shell can find, while the tests of
 * errors, lengths and white space run without it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/Error.h"
#include "platform/crypto/Base64.h"
#include "platform/crypto/Md5.h"
#include "platform/crypto/TripleDes.h"
#include "platform/crypto/ValueCipher.h"

namespace fs = std::filesystem;
using engine::crypto::Base64;
using engine::crypto::Md5;
using engine::crypto::TripleDes;
using engine::crypto::ValueCipher;

namespace {

// The openssl command line is the independent implementation the bytes are checked
// against. Files live in a private temporary folder; only fixed arguments and hex
// digits reach the command.
class OpensslCli {
  public:
    OpensslCli() {
        std::string pattern = (fs::temp_directory_path() / "fz-cipher-XXXXXX").string();
        // mkdtemp() overwrites the X's in place, so it needs a writable buffer, and `pattern`
        // holds the real folder name afterwards.
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        dir_ = pattern;
    }
    ~OpensslCli() { fs::remove_all(dir_); }

    // dgst takes its input file as an argument, the other commands through -in.
    std::string run(const std::string& args, const std::string& input) {
        // The input travels through a file, so zero bytes, quotes and line breaks in a sample
        // never meet the shell.
        write(dir_ / "in", input);
        // Without this, a command that wrote nothing would be judged by the output of the run
        // before it.
        fs::remove(dir_ / "out");
        bool positional = args.rfind("dgst", 0) == 0;
        std::string cmd = "openssl " + args + " -out '" + (dir_ / "out").string() + "' " +
                          (positional ? "'" : "-in '") + (dir_ / "in").string() + "' 2>/dev/null";
        // The marker matches no expected result, so a failing or absent openssl makes the
        // comparison fail instead of passing unnoticed.
        if (std::system(cmd.c_str()) != 0) return "<openssl failed>";
        return read(dir_ / "out");
    }

  private:
    // The temporary stream is closed at the end of the statement, so the data is on file before
    // openssl opens it.
    static void write(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    fs::path dir_;
};

// High half of the byte first, as openssl expects after -K: the byte 0x3f becomes "3f".
std::string hex(const Md5::Digest& d) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (auto b : d) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// The raw 16 bytes, for comparison with the output of -binary; hex() is only for passing a key on
// the command line.
std::string asString(const Md5::Digest& d) { return std::string(d.begin(), d.end()); }

// Lengths sit around the 8-byte cipher block (0, 7 and 8 bytes), with multi-byte UTF-8 and a text
// of 1004 bytes for many blocks.
const std::vector<std::string> kTexts = {
    "",
    "1234567",
    "12345678",
    "0,00000375",
    "2024-03-01 09:15:42",
    "Ñandú über 日本語 🎮",
    std::string(1000, 'a') + "tail",
};

// Keys may have any length because they are hashed to 16 bytes before the cipher sees them.
const std::vector<std::string> kKeys = {"KV_PLOW_BRICK_ZEN_YAXH", "", "x", "clé ñ 鍵"};

}  // namespace

TEST(Md5, MatchesTheOpensslCommandLine) {
    OpensslCli cli;
    for (const auto& s : kTexts) EXPECT_EQ(asString(Md5::digest(s)), cli.run("dgst -md5 -binary", s)) << s;
    for (const auto& s : kKeys) EXPECT_EQ(asString(Md5::digest(s)), cli.run("dgst -md5 -binary", s)) << s;
}

TEST(TripleDes, MatchesTheOpensslCommandLineBothWays) {
    OpensslCli cli;
    for (const auto& key : kKeys) {
        Md5::Digest k = Md5::digest(key);
        for (const auto& text : kTexts) {
            // -K hands over the digest as the key itself, so openssl derives nothing from a
            // password; 32 hex digits are the two 8-byte halves.
            std::string theirs = cli.run("enc -des-ede-ecb -K " + hex(k), text);
            EXPECT_EQ(TripleDes::encrypt(k, text), theirs) << "key '" << key << "' text '" << text << "'";
            // Decrypts openssl's output and not our own, so a mistake made alike in both
            // directions can't cancel itself out.
            EXPECT_EQ(TripleDes::decrypt(k, theirs), text);
            // Padding adds 1 to 8 bytes, a full block when the text already fits: 7 bytes give 8,
            // and 8 bytes give 16.
            EXPECT_EQ(theirs.size(), 8 * (text.size() / 8 + 1));
        }
    }
}

TEST(Base64, MatchesTheOpensslCommandLine) {
    OpensslCli cli;
    std::vector<std::string> inputs = kTexts;
    // The explicit length is needed because the text starts with a zero byte, where a plain C
    // string would end.
    inputs.push_back(std::string("\0\xff\xfe\x01", 4));
    inputs.push_back("a");
    // With "a" this covers the groups that need fill: one byte ends in "==" and two bytes end in
    // "=".
    inputs.push_back("ab");
    for (const auto& s : inputs) {
        std::string theirs = cli.run("base64 -A", s);
        EXPECT_EQ(Base64::encode(s), theirs) << s;
        EXPECT_EQ(Base64::decode(theirs), s);
    }
}

TEST(Base64, SkipsWhiteSpaceInside) {
    EXPECT_EQ(Base64::decode(" aGVs\tbG8g\r\nd29y bGQ= \n"), "hello world");
    EXPECT_EQ(Base64::decode(""), "");
    EXPECT_EQ(Base64::decode(" \n"), "");
}

TEST(Base64, RejectsMalformedText) {
    // Covers characters outside the alphabet, lengths that aren't a multiple of four, and fill
    // that is too long, misplaced or followed by more text. The vertical tab is refused too: only
    // space, tab, carriage return and line feed are skipped in these tests.
    for (const char* bad : {"aGVsbG8*", "aGVsbG8", "aGVsbG", "a===", "====", "aG=sbG8=", "aGVs=G8=", "ab==cdef",
                            "aGVsbG8g\xC3\xA9", "aGVs\vbG8="}) {
        EXPECT_THROW(Base64::decode(bad), engine::Error) << bad;
    }
}

TEST(ValueCipher, StoredLengthFollowsTheBlockCount) {
    const std::string key = "KV_PLOW_BRICK_ZEN_YAXH";
    // Padding makes 0 to 7 bytes one block of 8, which Base64 writes as 12 characters; 8 to 15
    // bytes make 16 and 24, and 16 bytes make 24 and 32.
    EXPECT_EQ(ValueCipher::encrypt(std::string(), key).size(), 12u);
    EXPECT_EQ(ValueCipher::encrypt(std::string(7, '1'), key).size(), 12u);
    EXPECT_EQ(ValueCipher::encrypt(std::string(8, '1'), key).size(), 24u);
    EXPECT_EQ(ValueCipher::encrypt(std::string(15, '1'), key).size(), 24u);
    EXPECT_EQ(ValueCipher::encrypt(std::string(16, '1'), key).size(), 32u);
}

TEST(ValueCipher, RoundTripsAndIsDeterministic) {
    for (const auto& key : kKeys) {
        for (const auto& text : kTexts) {
            std::string stored = ValueCipher::encrypt(text, key);
            // ECB has no initialisation vector and nothing random goes in, so equal texts under
            // one key are stored alike.
            EXPECT_EQ(stored, ValueCipher::encrypt(text, key));
            EXPECT_EQ(ValueCipher::decrypt(stored, key), text);
        }
    }
}

TEST(ValueCipher, MatchesTheOpensslCommandLineEndToEnd) {
    OpensslCli cli;
    const std::string key = "KV_PLOW_BRICK_ZEN_YAXH";
    // The inner command encrypts and the outer one encodes its raw output, the same order as in
    // ValueCipher.
    std::string viaCli = cli.run("base64 -A", cli.run("enc -des-ede-ecb -K " + hex(Md5::digest(key)), "5"));
    EXPECT_EQ(ValueCipher::encrypt(std::string("5"), key), viaCli);
}

TEST(ValueCipher, DecryptSkipsWhiteSpace) {
    std::string stored = ValueCipher::encrypt(std::string("0.00000375"), std::string("k"));
    // Position 5 is inside the second group of four characters, so the white space has to be
    // dropped before the groups are formed.
    std::string spaced = stored.substr(0, 5) + " \n\t" + stored.substr(5) + "\r\n";
    EXPECT_EQ(ValueCipher::decrypt(spaced, std::string("k")), "0.00000375");
}

TEST(ValueCipher, DecryptErrors) {
    const std::string key = "KV_PLOW_BRICK_ZEN_YAXH";
    std::string good = ValueCipher::encrypt(std::string("12345"), key);
    // The optionals let a case leave out the text or the key altogether, which is an error of its
    // own and not the same as an empty string.
    struct Case {
        const char* name;
        std::optional<std::string> text;
        std::optional<std::string> key;
    };
    // A wrong key is noticed only through the padding of the decrypted block. Garbage can end in
    // valid padding by chance, so a changed text or key in those cases may no longer throw.
    const std::vector<Case> cases = {
        {"empty text fails the padding check", std::string(), key},
        {"bad character", "AAAA*AAAAAAA", key},
        {"bad length", good.substr(0, 11), key},
        {"misplaced fill", "AAAA=AAAAAAA", key},
        {"not a whole block", Base64::encode("1234567"), key},
        {"wrong key", good, std::string("some other key")},
        {"fallback key against another", good, std::string("KV_PLOW_BRICK_ZEN_YAXI")},
        {"missing text", std::nullopt, key},
        {"missing key", good, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_THROW(ValueCipher::decrypt(c.text, c.key), engine::Error) << c.name;
    EXPECT_THROW(ValueCipher::encrypt(std::nullopt, key), engine::Error);
    EXPECT_THROW(ValueCipher::encrypt(std::string("1"), std::nullopt), engine::Error);
}

TEST(ValueCipher, IllFormedUtf8ComesBackAsReplacementCharacters) {
    auto k = Md5::digest("k");
    // Built from the lower layers so that raw bytes that aren't UTF-8 get into the stored value.
    // The literal is split because a "b" right after \xFF would be read as part of the hex escape.
    std::string stored = Base64::encode(TripleDes::encrypt(k,
                                                           "a\xFF"
                                                           "b\xE2\x82"));
    // The cut-off sequence E2 82 becomes one replacement character and not one for each byte.
    EXPECT_EQ(ValueCipher::decrypt(stored, std::string("k")),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
}
