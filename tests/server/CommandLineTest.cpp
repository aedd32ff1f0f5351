// The service's command line, as its operator meets it: the README's synopsis is the
// usage text the program prints, and a number out of its option's range is refused with
// that range before anything starts.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

struct ServerRun {
    // Stays -1 when the pipe can't be opened, and no real exit code is negative, so a failed
    // launch can't pass for the 0 or 2 the tests expect.
    int status = -1;
    std::string output;  // stdout and stderr together
};

ServerRun runServer(const std::string& args) {
    // The shell splits and unquotes args, which is how `--max-pending ''` hands the program an
    // empty value. popen captures stdout alone, hence the redirection of stderr.
    const std::string command = std::string(FZ_BINARY_DIR) + "/server/fizzmarrow-server " + args + " 2>&1";
    ServerRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    // Reads to the end before pclose, so that a long output can't leave the program blocked on a
    // full pipe.
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(CommandLine, TheReadmeSynopsisIsTheUsageText) {
    const ServerRun help = runServer("--help");
    ASSERT_EQ(help.status, 0) << help.output;
    std::ifstream in(std::string(FZ_SOURCE_DIR) + "/server/README.md");
    // An unreadable README gives an empty string, which the first search below then reports.
    const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The README's first block of text.
    const auto from = readme.find("```\n");
    ASSERT_NE(from, std::string::npos);
    const auto to = readme.find("```\n", from + 4);
    ASSERT_NE(to, std::string::npos);
    // The fence and its newline are 4 characters: with from = 10 and to = 50, the 36 characters
    // from 14 on are compared. They include the newline before the closing fence, so the help text
    // must end in one too.
    EXPECT_EQ(readme.substr(from + 4, to - from - 4), help.output)
        << "server/README.md's synopsis differs from what fizzmarrow-server --help prints";
}

TEST(CommandLine, ANumberOutOfItsRangeIsRefusedWithTheRange) {
    const struct {
        const char* args;
        // The start of the expected output; some cases leave off the part that quotes the refused
        // value.
        const char* said;
    } cases[] = {
        {"--threads 0", "--threads takes a whole number from 1 to 1024, not \"0\""},
        {"--threads four", "--threads takes a whole number from 1 to 1024, not \"four\""},
        {"--threads 4x", "--threads takes a whole number from 1 to 1024, not \"4x\""},
        {"--max-connections 99999999999", "--max-connections takes a whole number from 1 to 1000000"},
        {"--max-connections-per-client -1", "--max-connections-per-client takes a whole number from 1 to 1000000"},
        {"--write-threads 5000", "--write-threads takes a whole number from 0 to 4096"},
        {"--listen 127.0.0.1:65536", "--listen's port takes a whole number from 0 to 65535"},
        {"--listen 127.0.0.1", "--listen takes HOST:PORT"},
        {"--max-pending ''", "--max-pending takes a whole number from 0 to 1000000000, not \"\""},
        {"--min-free-disk-mb 99999999999999", "--min-free-disk-mb takes a whole number from 0 to 1000000000"},
        {"--threads", "--threads needs a value"},
        {"--thread 4", "unknown argument --thread"},
    };
    for (const auto& c : cases) {
        const ServerRun run = runServer(c.args);
        EXPECT_EQ(run.status, 2) << c.args << "\n" << run.output;
        // rfind with position 0 can match only at the very start, so the reason must come before
        // the usage text and anything else printed.
        EXPECT_EQ(run.output.rfind(c.said, 0), 0u) << c.args << "\n" << run.output;
        EXPECT_NE(run.output.find("usage: fizzmarrow-server"), std::string::npos) << c.args;
    }
}

}  // namespace
