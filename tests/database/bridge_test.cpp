// quilby-bridge: one request per line in, one answer per line out, through the real
// dispatcher, with 64-bit integers passed through exactly.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <thread>

#include "store_support.hpp"

namespace quilby::test {
namespace {

using nlohmann::json;

// Starts the bridge program as a child process on an empty data folder, pipes a whole session of
// JSON requests into it and checks the answers. run_bridge handles the process and both pipes; the
// test splits the output into lines and files them by id. The order of requests matters: db_init
// opens the store for those after it, and the last count shows what the failed batches left
// behind.
const std::filesystem::path BRIDGE =
    std::filesystem::path(QUILBY_BINARY_DIR) / "tools" / "quilby-bridge";

// Runs the bridge with XDG_DATA_HOME=<data_home>, feeds it `input`, answers its output.
std::string run_bridge(const std::filesystem::path& data_home, const std::string& input) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe");
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        // The child must drop its copy of the input's write end, or it would never see end of
        // input.
        close(in[0]), close(in[1]), close(out[0]), close(out[1]);
        setenv("XDG_DATA_HOME", data_home.c_str(), 1);
        execl(BRIDGE.c_str(), "quilby-bridge", nullptr);
        // Reached only when execl fails; _exit skips the exit handlers copied from the parent, and
        // 127 fails the status check.
        _exit(127);
    }
    close(in[0]);
    // While the parent held this write end, the read loop below would never see end of output.
    close(out[1]);
    // Writing on a second thread avoids a deadlock in which both processes block on full pipes.
    std::thread writer([&] {
        (void)!write(in[1], input.data(), input.size());
        // End of input is what tells the bridge that the session is over.
        close(in[1]);
    });
    std::string output;
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
        output.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    writer.join();
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    return output;
}

TEST(Bridge, AnswersEachLineThroughTheDispatcher) {
    ASSERT_TRUE(std::filesystem::exists(BRIDGE)) << "build the quilby-bridge target first";
    TempDir temp;
    // The delimiter req is needed because the SQL contains a parenthesis followed by a quote.
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold;
    // 18446744073709551615 is 2^64 - 1, too big for a signed 64-bit integer.
    const std::string input = R"req({"id":1,"cmd":"db_query","args":{"sql":"SELECT 1","params":[]}}
{"id":2,"cmd":"db_init","args":{}}
{"id":"three","cmd":"db_execute","args":{"sql":"INSERT INTO sync_changelog (table_name, record_id, operation, change_data, hlc_timestamp) VALUES (?, ?, ?, ?, ?)","params":["transactions","t-1","insert","{\"total\":15000}",9007199254740993]}}
{"id":4,"cmd":"db_query","args":{"sql":"SELECT hlc_timestamp AS hlc, change_data AS data, ? AS big, ? AS huge FROM sync_changelog","params":[9223372036854775807, 18446744073709551615]}}
{"id":5,"cmd":"db_query","args":{"sql":"SELECT CAST(x'ff' AS TEXT) AS bad, 'é' AS good","params":[]}}
{"id":6,"cmd":"no_such_command","args":{}}
{"id":7,"cmd":"db_tx","args":{"statements":[["DELETE FROM sync_changelog",[],"extra"]]}}
{"id":8,"cmd":"get_app_version"}
this is not json

{"id":9,"cmd":"db_tx","args":{"statements":[["DELETE FROM sync_changelog",[]],["INSERT INTO nope VALUES (1)",[]]]}}
{"id":10,"cmd":"db_query","args":{"sql":"SELECT count(*) AS n FROM sync_changelog","params":[]}}
)req";
    const std::string output = run_bridge(temp.path(), input);

    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = output.find('\n', at)) != std::string::npos;
         at = end + 1) {
        lines.push_back(output.substr(at, end - at));
    }
    // Twelve lines go in, but the blank one gets no answer.
    ASSERT_EQ(lines.size(), 11u) << output;
    std::map<std::string, json> by_id;
    for (const auto& line : lines) {
        const json answer = json::parse(line);
        // Keys are the ids as JSON text, so the string id keeps its quotes and the unparsable line
        // is filed under null.
        by_id[answer["id"].dump()] = answer;
    }
    // Request 1 comes before db_init, so no store is there yet.
    EXPECT_NE(by_id["1"]["error"].get<std::string>().find("state not managed"), std::string::npos);
    EXPECT_EQ(by_id["2"], json::parse(R"({"id":2,"ok":null})"));
    EXPECT_EQ(by_id["\"three\""], json::parse(R"({"id":"three","ok":1})"));
    // The exact digits on the wire: no path through a double.
    EXPECT_NE(lines[3].find(R"("hlc":9007199254740993)"), std::string::npos) << lines[3];
    EXPECT_NE(lines[3].find(R"("big":9223372036854775807)"), std::string::npos) << lines[3];
    // The change data went in as a string and comes back as a parsed object.
    EXPECT_EQ(by_id["4"]["ok"][0]["data"], json::parse(R"({"total":15000})"));
    // Beyond the signed 64-bit range the parameter comes back as a floating-point number.
    EXPECT_TRUE(by_id["4"]["ok"][0]["huge"].is_number_float());
    // The byte FF is not valid UTF-8, so that column turns null while its neighbour is kept.
    EXPECT_EQ(by_id["5"]["ok"], json::parse(R"([{"bad":null,"good":"é"}])"));
    EXPECT_EQ(by_id["6"]["error"], "command no_such_command not found");
    EXPECT_NE(by_id["7"]["error"].get<std::string>().find("statements"), std::string::npos);
    EXPECT_EQ(by_id["8"]["ok"], "0.2.6");
    EXPECT_EQ(by_id["null"]["error"], "Bad request: not a JSON text");
    EXPECT_EQ(by_id["9"]["error"],
              "Batch execute 'INSERT INTO nope VALUES (1)': no such table: nope");
    // Still one row: the batch in request 9 deleted it first, and the failing insert rolled that
    // back.
    EXPECT_EQ(by_id["10"]["ok"], json::parse(R"([{"n":1}])"));

    EXPECT_TRUE(std::filesystem::exists(temp.path() / "id.quilby.pos" / "quilby.db"));
}

}  // namespace
}  // namespace quilby::test
